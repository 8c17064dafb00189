// Changes made to the selection rather than by the mouse: selected rooms
// take the room palette's type, and the check and marking of openings to
// join.
#include <vector>

#include "app/vozur_form.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/undo.h"

// Rebuilds each selected room by freeing its record and letting InitNewRoom fill another from the
// room palette; undo is committed once, after the whole loop. KaikouConnect works on storeys 1 to
// 3: it counts the selected openings with code 11 and, unless it only checks, also marks them. The
// check and the command are thin calls that differ only in that choice.
void VozurForm::ChangeRoomName()
{
    if (curCmd != 0 && curCmd != 4)
        return;
    const int16_t list = GetRoomType();
    if (gSelectChain[list].Count <= 0)
        return;
    for (int16_t n : SelectedNodesOf(list)) {
        if (!IsKindOf(gDrawNode[n], ObjKind::Room))
            continue;
        if (gRoomRec.find(gDrawNode[n].RecIndex) && gDrawNode[n].RecIndex >= 0)
            FileIOModule::FreeRoomRec(gDrawNode[n].RecIndex);
        gDrawNode[n].RecIndex = -1;
        InitNewRoom(n, 0);
        if (gRemodelMode != 0) {
            DrawNode& d = gDrawNode[n];
            // Bit 0x20 is taken off the room and its record together, so the two copies agree:
            // 0x2B becomes 0x0B.
            d.Code = int16_t(d.Code & ~0x20);
            if (RoomRec* rec = gRoomRec.find(d.RecIndex))
                rec->Flags = d.Code;
        }
    }
    UndoModule::CommitUndo();
    DrawVozur();
}

bool VozurForm::KaikouConnect(bool checkOnly)
{
    if (curKai < 1 || curKai > 3)
        return false;
    const int16_t list = GetTateguType();
    CommonModule::ClearMarkBits(list);
    int count = 0;
    for (int16_t n : SelectedNodesOf(list)) {
        DrawNode& d = gDrawNode[n];
        if (!IsKindOf(d, ObjKind::Tategu) || d.Code != 11)
            continue;
        ++count;
        if (!checkOnly && !(d.Kind & KindFlag::Mark1))
            d.Kind = int16_t(d.Kind | KindFlag::Mark1);
    }
    // One opening has no partner to join, so two are the least that count as success.
    return count > 1;
}

bool VozurForm::CheckKaikouSelect() { return KaikouConnect(true); }

void VozurForm::CmdKaikouConnect() { KaikouConnect(false); }
