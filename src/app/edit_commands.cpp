// The Edit menu's and the popups' commands on the selection: select all,
// duplicate, copy, paste, delete, undo, mirror copy, rotate and ordering.
#include "app/plan_services.h"
#include "app/vozur_form.h"
#include "elements/fixtures/bihin_module.h"
#include "model3d/store/td_module.h"
#include "plan/model/copy_buffer.h"
#include "plan/model/object_store.h"
#include "plan/model/storeys.h"
#include "plan/model/undo.h"
#include "platform/draw/vb_units.h"
#include "platform/ui/menu.h"

namespace {
// A group member other than its head: selecting the head takes the group.
bool isGroupMember(int16_t n)
{
    const DrawNode& d = gDrawNode[n];
    // A group head of -1 marks a node that is a head or stands alone, and a node naming itself
    // counts as a head too. With head 5, node 6 whose GroupHead is 5 is a member.
    return d.GroupHead >= 0 && d.GroupHead != n;
}

int16_t kindOf(int16_t n) { return int16_t(gDrawNode[n].Kind & KindFlag::TestMask); }
} // namespace

// Binds each menu item to its handler by name. Items with the same action share one, such as the
// two paste entries and the four delete entries. The handlers capture this, so the form must
// outlive its menu items.
void VozurForm::buildEditCommands()
{
    auto on = [this](const char* name, std::function<void()> f) { mnu(QString::fromLatin1(name)).Click = std::move(f); };
    on("mnuAllSelect", [this] { OnMnuAllSelectClick(); });
    on("mnuCopy", [this] { CmdCopy(); });
    on("mnuCopy3", [] { VozurModule::CopySelection(); });
    on("mnuPaste", [this] { OnMnuPasteClick(); });
    on("mnuPaste1", [this] { OnMnuPasteClick(); });
    for (const char* n : {"mnuDelete", "mnuDeleteFig", "mnuDeleteKabe", "mnuDeleteSekisan"})
        on(n, [this] { CmdDeleteSelected(); });
    on("mnuDeleteGaikou", [this] {
        CmdDeleteSelected();
        if (curCmd == 33)
            GaikouSelectForm.get().SetMode(0);
    });
    on("mnuUndo", [this] { OnMnuUndoClick(); });
    on("mnuKaiten", [this] { CmdKaiten(); });
    on("mnuRevCopyUp", [this] { ExecRevCopy(0); });
    on("mnuRevCopyRight", [this] { ExecRevCopy(1); });
    on("mnuRevCopyDown", [this] { ExecRevCopy(2); });
    on("mnuRevCopyLeft", [this] { ExecRevCopy(3); });
    on("mnuMoveTop", [this] { OnMnuMoveTopClick(); });
    on("mnuMoveBottom", [this] { OnMnuMoveBottomClick(); });
    on("mnuKabeMoveTop", [this] { OnMnuKabeMoveTopClick(); });
    on("mnuKabeMoveBottom", [this] { OnMnuKabeMoveBottomClick(); });
    on("mnuBihinChange", [this] { CmdChangeBihin(); });
    on("mnuKaidanChange", [this] { OnMnuKaidanChangeClick(); });
    on("mnuKaikouConnect", [this] { CmdKaikouConnect(); });
    on("mnuRoomConnect", [this] { CmdRoomConnect(); });
    on("mnuSunpouValue", [this] { OnMnuSunpouValueClick(); });
    on("mnuModifyValue", [this] {
        // Acts only when the first node selected on the current list is of kind Sunpou; with
        // nothing selected there the click does nothing.
        const int16_t d = gSelectChain[GetRoomType()].First;
        if (IsNodeIndex(d) && kindOf(d) == ObjKind::Sunpou)
            OnMnuSunpouValueClick();
    });
    on("mnuGrayColor", [this] { OnMnuGrayColorClick(); });
}

// What is selected depends on the command mode: 0 takes the plan's elements from three lists, 10
// takes the roof elements of the current storey. In any other mode the selection is only cleared.
void VozurForm::OnMnuAllSelectClick()
{
    ClearAllSelect();
    // Lowered while the nodes are selected and raised again before the redraw. The two must stay
    // paired, since a return in between would leave the level one too low for all later drawing.
    --gDrawLevel;
    if (curCmd == 0) {
        ForEachOnList(GetRoomType(), [&](int16_t n) {
            if (isGroupMember(n))
                return;
            const int16_t k = kindOf(n);
            if (k == ObjKind::Room || k == ObjKind::Kaidan || k == 24 || k == 26 || k == 27) {
                SetSelect(n, 0);
            } else if (k == ObjKind::Bihin) {
                // Catalogue fixtures of the higher categories are symbols and
                // marks, not furniture: they stay out.
                const int16_t cat = BihinModule::GetBihinDefCategory(gDrawNode[n].Code);
                // Both ends count: category 999 is selected and 1000 is not. A negative category
                // stays out too.
                if (cat >= 0 && cat <= 999)
                    SetSelect(n, 0);
            }
        });
        ForEachOnList(GetTateguType(), [&](int16_t n) {
            if (!isGroupMember(n) && kindOf(n) == ObjKind::Tategu)
                SetSelect(n, 0);
        });
        ForEachOnList(GetGaisyuType(), [&](int16_t n) {
            // Walls with any other code than 0 are left unselected.
            if (!isGroupMember(n) && kindOf(n) == ObjKind::Kabe && gDrawNode[n].Code == 0)
                SetSelect(n, 0);
        });
    } else if (curCmd == 10) {
        ForEachOnList(10, [&](int16_t n) {
            const int16_t k = kindOf(n);
            // For these kinds Code is compared with the current storey, so elements of other
            // storeys on the same list stay out.
            if ((k == ObjKind::YanePlane || k == ObjKind::Noki) && gDrawNode[n].Code == curKai)
                SetSelect(n, 0);
        });
        ForEachOnList(12, [&](int16_t n) {
            const int16_t k = kindOf(n);
            if ((k == ObjKind::Douma || k == ObjKind::Entotu || k == ObjKind::RoofWind) && gDrawNode[n].Code == curKai)
                SetSelect(n, 0);
        });
    }
    ++gDrawLevel;
    DrawVozur();
}

// Selects a given storey's plan elements whatever the command mode. Unlike the menu command it
// takes Bihin nodes of every category, and it does not redraw, which is left to the caller.
void VozurForm::AllSelectHeimen(int16_t storey)
{
    ClearAllSelect();
    --gDrawLevel;
    ForEachOnList(CommonETCModule::ClampStorey(storey), [&](int16_t n) {
        const int16_t k = kindOf(n);
        if (!isGroupMember(n)
            && (k == ObjKind::Room || k == ObjKind::Bihin || k == ObjKind::Kaidan || k == 24 || k == 26 || k == 27))
            SetSelect(n, 0);
    });
    ForEachOnList(CommonETCModule::GetTateguListOfStorey(storey), [&](int16_t n) {
        if (!isGroupMember(n) && kindOf(n) == ObjKind::Tategu)
            SetSelect(n, 0);
    });
    ForEachOnList(CommonETCModule::GetKabeListOfStorey(storey), [&](int16_t n) {
        if (!isGroupMember(n) && kindOf(n) == ObjKind::Kabe && gDrawNode[n].Code == 0)
            SetSelect(n, 0);
    });
    ++gDrawLevel;
}

// The menus undo whatever the toolbar button shows.
void VozurForm::OnMnuUndoClick()
{
    // An element being changed in place is no input yet: the change ends as
    // a press with another button ends it (the element shows again and
    // leaves the undo hold), so the undo turns the record over with it.
    if (curCmd == 0 && (cmdStep == 2 || cmdStep == 3))
        ChangeInPlaceMouseDown(platform::vbRightButton, 0, 0, 0);
    // The model is dropped before the plan changes, so none built from the undone state remains.
    TDModule::DiscardModel();
    UndoModule::Undo();
    // The selection refers to nodes by index, and after the undo an index may stand for another
    // element or none.
    ClearAllSelect();
    SelectDisp();
    DrawVozur();
}

void VozurForm::OnMnuPasteClick()
{
    ClearAllSelect();
    VozurModule::PasteCopyBuffer(curKai);
    // The undo point is set after the paste, so the pasted elements belong to the step it records.
    UndoPoint(QStringLiteral("貼り付け"));
    DrawVozur();
}

namespace {
int16_t fixtureOrderTarget(int16_t roomList)
{
    // A selection on the room list wins over one on list 11. The result is -1 when both are empty,
    // which callers must test before they move anything.
    const int16_t room = gSelectChain[roomList].First;
    return room != -1 ? room : gSelectChain[11].First;
}
} // namespace

void VozurForm::OnMnuMoveTopClick()
{
    const int16_t n = fixtureOrderTarget(GetRoomType());
    if (n == -1)
        return;
    // Only the first selected node is moved; the rest of the selection keeps its order.
    MoveTop(n);
    DrawVozur();
}

void VozurForm::OnMnuMoveBottomClick()
{
    const int16_t n = fixtureOrderTarget(GetRoomType());
    if (n == -1)
        return;
    MoveBottom(n);
    DrawVozur();
}

// Walls are drawn from the list's head, so the one drawn last is the tail.
void VozurForm::OnMnuKabeMoveTopClick()
{
    const int16_t n = gSelectChain[GetKabeType()].First;
    if (n == -1)
        return;
    MoveBottom(n);
    DrawVozur();
}

void VozurForm::OnMnuKabeMoveBottomClick()
{
    const int16_t n = gSelectChain[GetKabeType()].First;
    if (n == -1)
        return;
    // The opposite of the command above: at the head of the list the wall is drawn first, so the
    // others lie over it.
    MoveTop(n);
    DrawVozur();
}

void VozurForm::StartKabeAttrChange() { CmdChangeKabeAttr(); }

