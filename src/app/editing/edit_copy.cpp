// Copy, mirror copy and deletion of the selection, and the start of the
// wall-type change (壁仕様変更).
#include <array>

#include "app/vozur_form.h"
#include "estimate/rooms/room_module.h"
#include "plan/hit/hit_test.h"
#include "plan/model/grid_table.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/dispatch/paste_refit.h"
#include "plan/model/undo.h"
#include "plan/derived/rebuild.h"

namespace {
// Pastes every selected element of lists 1-14 through m, deselects the
// originals and selects the copies.
void copySelection(VozurForm& f, const Matrix3& m)
{
    // One chain head per list, -1 for an empty chain. The copies are strung together through
    // TempLink so that they are selected only after the originals have been deselected.
    std::array<int16_t, 16> copies;
    copies.fill(-1);
    for (int16_t list = 1; list <= 14; ++list) {
        int16_t n = gSelectChain[list].First;
        for (int guard = 0; n != -1 && guard <= gDrawNode.ubound(); ++guard) {
            const DrawNode* d = gDrawNode.find(n);
            if (!d)
                break;
            const int16_t next = d->SelectNext;
            const int16_t c = CommonVozurModule::PasteObject(n, m, -1);
            if (IsNodeIndex(c)) {
                DrawNode& copy = gDrawNode[c];
                if (IsKindOf(copy, ObjKind::Room))
                    RoomModule::UpdateRoomLabel(c);
                const int16_t target = copy.List >= 0 && copy.List < 16 ? copy.List : list;
                // A copy goes to the front of its chain: 40 and then 41 pasted into list 5 leave
                // copies[5] at 41, with 41 linking to 40 and 40 to -1.
                copy.TempLink = copies[std::size_t(target)];
                copies[std::size_t(target)] = c;
            }
            n = next;
        }
        CommonModule::ClearSelectionChain(list);
    }
    // Below level 0 DrawHandleSquare and PlaceHandleMark return at once, so the level must be
    // raised again after the loop or marks stay suppressed.
    --f.gDrawLevel;
    for (int16_t list = 0; list <= 14; ++list) {
        int32_t c = copies[std::size_t(list)];
        for (int guard = 0; IsNodeIndex(c) && guard <= gDrawNode.ubound(); ++guard) {
            const int32_t next = gDrawNode[c].TempLink;
            if (!(gDrawNode[c].Kind & KindFlag::Selected))
                f.SetSelect(int16_t(c), 0);
            c = next;
        }
    }
    ++f.gDrawLevel;
}
} // namespace

void VozurForm::CmdCopy()
{
    Matrix3 m{};
    CommonModule::SetIdentityMatrix(m);
    // The shift sits in the third row, as in MakeRevMatrix, and moves the copies one gModule in x
    // and in y.
    m[2][0] = gModule;
    m[2][1] = gModule;
    copySelection(*this, m);
    UndoPoint(QStringLiteral("複製"));
    DrawVozur();
}

// Mirrors across a line through one of the corners. With corner2.x at 5000, direction 1 turns x
// 4000 into -4000 + 10000 = 6000. A direction outside 0 to 3 leaves m as the caller filled it.
void VozurForm::MakeRevMatrix(int16_t direction, PlanPoint corner1, PlanPoint corner2, Matrix3& m)
{
    if (direction < 0 || direction > 3)
        return;
    for (auto& row : m)
        row.fill(0);
    m[2][2] = 1;
    // Doubled in 64 bits: a drawing near the coordinate limit would overflow.
    switch (direction) {
    case 0: m[0][0] = 1; m[1][1] = -1; m[2][1] = double(2 * int64_t(corner1.y)); break;
    case 1: m[0][0] = -1; m[1][1] = 1; m[2][0] = double(2 * int64_t(corner2.x)); break;
    case 2: m[0][0] = 1; m[1][1] = -1; m[2][1] = double(2 * int64_t(corner2.y)); break;
    case 3: m[0][0] = -1; m[1][1] = 1; m[2][0] = double(2 * int64_t(corner1.x)); break;
    default: break;
    }
}

void VozurForm::ExecRevCopy(int16_t direction)
{
    PlanPoint mn, mx;
    CommonVozurModule::GetSelectionExtent(mn, mx);
    // An inverted extent ends the command with no copy and no undo point.
    if (mx.x < mn.x || mx.y < mn.y)
        return;
    // The mirror line runs one gModule outside the selection, which leaves two between original
    // and copy: with gModule 910 and mx.x 3000 the line is x = 3910, and the edge at 3000 lands on
    // 4820.
    const PlanPoint c1{int32_t(int64_t(mn.x) - gModule), int32_t(int64_t(mn.y) - gModule)};
    const PlanPoint c2{int32_t(int64_t(mx.x) + gModule), int32_t(int64_t(mx.y) + gModule)};
    Matrix3 m{};
    CommonModule::SetIdentityMatrix(m);
    MakeRevMatrix(direction, c1, c2, m);
    copySelection(*this, m);
    UndoPoint(QStringLiteral("反転複製"));
    DrawVozur();
}

void VozurForm::ChangeMarkBToSelect(int16_t list)
{
    --gDrawLevel;
    ForEachOnList(list, [&](int16_t n) {
        const DrawNode& d = gDrawNode[n];
        if (!(d.Kind & KindFlag::Selected) && (d.Kind & KindFlag::Mark2))
            SetSelect(n, 0);
    });
    ++gDrawLevel;
}

void VozurForm::CmdDeleteSelected()
{
    CommonModule::BumpChangeStamp(StampTag::Nodes);
    auto record = [](std::initializer_list<int16_t> lists) {
        bool append = false;
        for (int16_t l : lists) {
            // The first list is recorded with append false and the later ones with true, so that
            // they join the same record.
            UndoModule::RecordDeleted(l, append);
            append = true;
        }
    };
    switch (curCmd) {
    case 0:
        RoomModule::MarkTateguOfSelectedRooms(GetRoomType(), GetTateguType());
        // Must come before the recording: it turns the Mark2 marks into a selection, so that
        // marked fittings are selected by the time their list is recorded.
        ChangeMarkBToSelect(GetTateguType());
        record({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 11});
        break;
    case 4: case 59: case 63:
        CommonETCModule::DeleteSelectedObjects(GetRoomType());
        break;
    case 10:
        // The roof lines hanging on a deleted roof plane follow it once the
        // roof subsystem links them; the planes themselves go now.
        record({10, 12, 7, 8, 9});
        break;
    case 20:
        CommonETCModule::DeleteSelectedObjects(GetGaisyuType());
        break;
    case 33:
        record({11});
        break;
    default:
        return;
    }
    // The marks carry node indices in their tags, so they are dropped before the redraw.
    DisposeHandleMark();
    UndoPoint(QStringLiteral("削除"));
    DrawVozur();
}

void VozurForm::CmdChangeKabeAttr()
{
    CancelCommand(8);
    CommonVozurModule::RebuildStoreyWalls();
    // Set after CancelCommand and the wall rebuild, so that command 8 starts at step 0 with no
    // node chosen.
    curCmd = 8;
    cmdStep = 0;
    selectNode = -1;
    DrawVozur();
}
