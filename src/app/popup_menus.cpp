// The canvas's popup menus: hidden top menus whose items are enabled from the
// selection each time one opens, and the selection counts they rest on.
#include <QAction>
#include <QMenu>

#include "app/plan_services.h"
#include "app/vozur_form.h"
#include "elements/fixtures/bihin_module.h"
#include "elements/structure/gridlines/hojyo_module.h"
#include "plan/hit/hit_test.h"
#include "plan/model/copy_buffer.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/undo.h"
#include "platform/draw/picturebox.h"
#include "platform/ui/menu.h"

using platform::MenuItem;

namespace {
// Kind byte without the selected bit and bit &H80: a node hidden for undo
// keeps bit &H40 and so matches no kind.
inline int16_t kindOf(const DrawNode& d) { return int16_t(d.Kind & KindFlag::TestMask); }

// Hands the visitor the node number together with the live record in gDrawNode, not a copy. The
// visitors here take the record as const and only count or compare.
template <typename F>
void forEachSelected(int16_t list, F&& visit)
{
    for (const int16_t n : SelectedNodesOf(list))
        visit(n, gDrawNode[n]);
}

// The kind is tested before the category, so a code is looked up as a fixture definition only for
// nodes that are fixtures. Codes of other kinds are never passed to that lookup.
int countCategory(int16_t list, int16_t category)
{
    int count = 0;
    forEachSelected(list, [&](int16_t, const DrawNode& d) {
        if (kindOf(d) == ObjKind::Bihin && BihinModule::GetBihinDefCategory(d.Code) == category)
            ++count;
    });
    return count;
}
} // namespace

// Both kind and code must match. The kind is compared through kindOf, so the selected bit carried
// by the nodes in the chain does not spoil the match.
int VozurForm::CountSelectedOfKindAndCode(int16_t list, int16_t kind, int16_t code) const
{
    int count = 0;
    forEachSelected(list, [&](int16_t, const DrawNode& d) {
        if (kindOf(d) == kind && d.Code == code)
            ++count;
    });
    return count;
}

// Adds up the stored counts of lists 1 to 14 without walking the nodes, skipping lists that have
// no chain. A selection in list 15 is not part of the total.
int VozurForm::CountAllSelected() const
{
    int count = 0;
    for (int16_t list = 1; list <= 14; ++list)
        if (const DrawLink* chain = gSelectChain.find(list))
            count += chain->Count;
    return count;
}

int VozurForm::CountSelectedBihin1004(int16_t list) const { return countCategory(list, 1004); }
int VozurForm::CountSelectedBihin1006(int16_t list) const { return countCategory(list, 1006); }

// Counts groups rather than nodes, by marking each matching head the first time a member leads to
// it. Three selected members sharing one head of headKind give 1: the first marks the head, and
// the other two then fail the comparison. The marks must be clear on entry, since a head already
// marked would be missed, and they are cleared again before returning.
int VozurForm::CountSelectedGroups(int16_t list, int16_t headKind)
{
    // One list of node numbers serves both passes, so the clearing pass visits the same nodes that
    // the counting pass did.
    const std::vector<int16_t> chain = SelectedNodesOf(list);
    int count = 0;
    for (const int16_t n : chain) {
        const DrawNode& d = gDrawNode[n];
        // A node with no next member is not treated as part of a group and adds nothing, even if
        // its own kind is headKind.
        if (d.GroupNext == -1)
            continue;
        // If the stored head is not a usable node number, the node stands in as its own head,
        // which keeps the access below within the store.
        const int16_t head = IsNodeIndex(d.GroupHead) ? d.GroupHead : n;
        DrawNode& h = gDrawNode[head];
        // Bit &H80 marks a head already counted, so it no longer matches.
        if ((h.Kind & ~KindFlag::Selected) == headKind) {
            ++count;
            h.Kind = int16_t(h.Kind | KindFlag::Mark1);
        }
    }
    // Heads of unselected members are marked too when a chain is broken;
    // clear every head reached, not only the chain's nodes.
    for (const int16_t n : chain) {
        DrawNode& d = gDrawNode[n];
        // Also covers the nodes that stood in as their own head above, which the GroupHead test
        // below would not reach.
        d.Kind = int16_t(d.Kind & ~KindFlag::Mark1);
        if (d.GroupNext != -1 && IsNodeIndex(d.GroupHead))
            gDrawNode[d.GroupHead].Kind = int16_t(gDrawNode[d.GroupHead].Kind & ~KindFlag::Mark1);
    }
    return count;
}

bool VozurForm::IsKindAndCodeSelected(int16_t list, int16_t kind, int16_t code) const
{
    return CountSelectedOfKindAndCode(list, kind, code) > 0;
}

// Gives the first node of the lowest-numbered list that has a selection, or -1 when lists 1 to 14
// are all empty. With nodes selected in lists 3 and 10, the one from list 3 is returned.
int16_t VozurForm::GetSelectedAnyDP() const
{
    for (int16_t list = 1; list <= 14; ++list)
        if (const DrawLink* chain = gSelectChain.find(list); chain && chain->First != -1)
            return chain->First;
    return -1;
}

// Builds every popup once and registers the items by name, which is how the rest of the code finds
// them through mnu(). Items made with hidden() exist from the start and can be enabled or checked
// while invisible. Menus whose items depend on the selection get a handler that runs just before
// they open, so the states set here are only starting values. The command builders run last, when
// all the menus above are in place.
void VozurForm::buildPopupMenus()
{
    auto top = [&](const char* name, const char* caption) -> MenuItem& {
        // The vector owns the menu through a pointer, so the address stored in menus_ stays valid
        // when later menus make the vector grow.
        topMenus_.push_back(std::make_unique<MenuItem>(QString::fromUtf8(caption)));
        MenuItem& m = *topMenus_.back();
        m.setVisible(false);
        menus_.insert(QString::fromLatin1(name), &m);
        return m;
    };
    auto hidden = [&](MenuItem& parent, const char* name, const char* caption) -> MenuItem& {
        MenuItem& m = addItem(parent, QString::fromLatin1(name), QString::fromUtf8(caption));
        m.setVisible(false);
        return m;
    };
    auto item = [&](MenuItem& parent, const char* name, const char* caption) -> MenuItem& {
        return addItem(parent, QString::fromLatin1(name), QString::fromUtf8(caption));
    };
    auto onShow = [this](MenuItem& m, void (VozurForm::*handler)()) {
        // aboutToShow fires before the menu appears, so the user sees states computed from the
        // current selection. The handler is captured by value because the connection outlives this
        // call, and giving the form as context ends the connection when the form is destroyed.
        QObject::connect(m.menu(), &QMenu::aboutToShow, this, [this, handler] { (this->*handler)(); });
    };

    MenuItem& edit = top("mnuPopupEdit", "編集");
    item(edit, "mnuUndo", "元に戻す").setEnabled(false);
    item(edit, "", "-");
    item(edit, "mnuCopy", "複製");
    item(edit, "mnuCopy3", "コピー");
    item(edit, "mnuPaste1", "貼り付け");
    {
        MenuItem& rev = hidden(edit, "mnuRevCopy", "反転複製");
        item(rev, "mnuRevCopyUp", "上へ");
        item(rev, "mnuRevCopyDown", "下へ");
        item(rev, "mnuRevCopyRight", "右へ");
        item(rev, "mnuRevCopyLeft", "左へ");
    }
    item(edit, "mnuKaiten", "回転");
    item(edit, "", "-");
    item(edit, "mnuDelete", "削除");
    item(edit, "", "-");
    hidden(edit, "mnuGrayColor", "グレー表示");
    item(edit, "mnuRoomConnect", "部屋合成");
    {
        MenuItem& disp = item(edit, "mnuDispRoomName", "部屋名表示");
        item(disp, "mnuRoomNameOnly", "サイズ表示なし");
        item(disp, "mnuRoomNameSizeOnly", "サイズのみ表示");
        item(disp, "mnuRoomNameSize", "帖数を表示");
        item(disp, "mnuRoomNameHide", "非表示");
    }
    item(edit, "mnuEditRoomName", "部屋名変更");
    hidden(edit, "mnuHabakiMawaribuchi", "幅木・廻り縁...");
    hidden(edit, "mnuRoomAttrChange", "部屋属性変更...");
    hidden(edit, "mnuEditTenjyou", "天井編集");
    hidden(edit, "mnuKaikouConnect", "開口合成");
    item(edit, "mnuTateguChange", "建具変更");
    item(edit, "mnuBihinChange", "備品変更");
    hidden(edit, "mnuChangeColor", "備品色変更");
    item(edit, "mnuKaidanChange", "階段情報変更");
    hidden(edit, "mnuSunpouValue", "寸法値変更");
    hidden(edit, "mnuMoveTop", "最前面へ");
    hidden(edit, "mnuMoveBottom", "最背面へ");
    onShow(edit, &VozurForm::OnMnuPopupEditClick);

    MenuItem& yane = top("mnuPopupYaneEdit", "屋根編集");
    item(yane, "mnuDeleteYane", "削除");
    item(yane, "", "-");
    hidden(yane, "mnuYaneCopy", "複製");
    hidden(yane, "mnuYaneMove", "移動");
    item(yane, "mnuYaneKaiten", "回転");
    hidden(yane, "mnuRemodelYane", "リモデル対象");
    hidden(yane, "mnuNokiChange", "軒設定変更...");
    {
        MenuItem& kazari = hidden(yane, "mnuModifyYaneKazari", "変更");
        item(kazari, "mnuModifyYaneKazariHafu", "破風");
        item(kazari, "mnuModifyYaneKazariToi", "樋");
    }
    item(yane, "mnuYanePointHeight", "３点高さ指定");
    hidden(yane, "mnuYaneModify", "高さ基準・流れ変更");
    onShow(yane, &VozurForm::OnMnuPopupYaneEditClick);

    MenuItem& kabe = top("mnuPopupKabeEdit", "壁編集");
    item(kabe, "mnuDeleteKabe", "削除");
    hidden(kabe, "", "-");
    hidden(kabe, "mnuKabeMoveTop", "最前面へ");
    hidden(kabe, "mnuKabeMoveBottom", "最背面へ");

    MenuItem& gaikou = top("mnuPopupGaikouEdit", "外構編集");
    item(gaikou, "mnuDeleteGaikou", "削除");
    item(gaikou, "", "-");
    hidden(gaikou, "mnuGaikouReset", "元のサイズに戻す");
    item(gaikou, "mnuJimenPointHeight", "３点高さ指定");

    MenuItem& fig = top("mnuPopupFigEdit", "記入編集");
    item(fig, "mnuDeleteFig", "削除");
    item(fig, "", "-");
    item(fig, "mnuModifyValue", "記入値の変更");
    onShow(fig, &VozurForm::OnMnuPopupFigEditClick);

    item(top("mnuPopupSekisan", "積算"), "mnuDeleteSekisan", "削除");

    MenuItem& delOnly = top("mnuPopupDeleteOnly", "削除");
    item(delOnly, "mnuDeleteOnly", "削除");
    item(delOnly, "", "-");

    MenuItem& hojyo = top("mnuPopupHojyoEdit", "補助線");
    {
        static const char* const captions[] = {"削除", "-", "補助通り心", "補助線⇔通り芯", "移動"};
        // The position in captions is also the command number that OnMnuHojyoCmdClick switches on,
        // so inserting or reordering a caption changes which action runs.
        for (int i = 0; i < 5; ++i) {
            // The index becomes part of the name, so entry 3 is found as "mnuHojyoCmd(3)". The
            // temporary byte array lives until the whole statement ends, which is long enough for
            // the item to be added.
            MenuItem& h = item(hojyo, QStringLiteral("mnuHojyoCmd(%1)").arg(i).toLatin1().constData(), captions[i]);
            h.setIndex(i);
            // Shows entries 0, 1 and 3, that is delete, the separator and the grid line toggle; 2
            // and 4 start out invisible.
            h.setVisible(i != 2 && i != 4);
            // The number is captured by value because the click comes long after the loop variable
            // is gone.
            h.Click = [this, i] { OnMnuHojyoCmdClick(int16_t(i)); };
        }
    }
    onShow(hojyo, &VozurForm::OnMnuPopupHojyoEditClick);

    MenuItem& taiheki = top("mnuPopupTaihekiEdit", "耐力壁");
    item(taiheki, "mnuDeleteTaiheki", "削除");
    hidden(taiheki, "", "-");
    hidden(taiheki, "mnuConnectTaiheki", "接続");
    hidden(taiheki, "mnuChangeDirTaiheki", "方向変更");

    MenuItem& kanki = top("mnuPopupKankiTategu", "換気");
    item(kanki, "mnuKankiYajirusiMove", "移動");
    item(kanki, "", "-");
    item(kanki, "mnuKankiTateguAuto", "自動設定");
    item(kanki, "mnuKankiDirDisp", "矢印の表示");
    item(kanki, "mnuKankiReverse", "方向を反転");

    MenuItem& pointMove = top("mnuPopupPointMove", "ポイント移動");
    // Choosing this entry or the cancel entry only sets its check mark; the choice is left there
    // to be read and nothing is moved here.
    item(pointMove, "mnuMoveStart", "移動開始").Click = [this] { mnu(QStringLiteral("mnuMoveStart")).setChecked(true); };
    item(pointMove, "", "-");
    item(pointMove, "mnuMoveCancel", "中止する").Click = [this] {
        mnu(QStringLiteral("mnuMoveCancel")).setChecked(true);
    };

    top("mnuPopupSelect", "選択");

    buildEditCommands();
    buildRoofCommands();
    buildRoomLabelCommands();
}

// Opens the named menu at a position given in the canvas's drawing coordinates. The result is
// false when the name is unknown or there is no canvas; true means the menu was opened, not that
// an item was chosen.
bool VozurForm::ShowPopupMenu(const QString& name, double x, double y)
{
    MenuItem* m = findMenu(name);
    if (!m || !mainCanvas)
        return false;
    // Two conversions are needed: from drawing coordinates to pixels within the canvas, then to
    // screen coordinates, which is what a popup position is given in. Fractions of a pixel are cut
    // off.
    const QPointF px = mainCanvas->toPixel(x, y);
    const QPoint at = mainCanvas->mapToGlobal(QPoint(int(px.x()), int(px.y())));
    platform::PopupMenu(*m, &at);
    return true;
}

// Picks the popup from the current command and from whether the click fell on a handle mark.
// Commands 51, 59, 63 and 68 open a menu in only one of the two cases, and where no name is chosen
// nothing opens.
void VozurForm::OpenCommandPopup(bool onHandleMark, double x, double y)
{
    const char* name = nullptr;
    switch (curCmd) {
    case 0: name = "mnuPopupEdit"; break;
    case 10: name = "mnuPopupYaneEdit"; break;
    case 18: name = "mnuPopupDeleteOnly"; break;
    case 20: name = "mnuPopupKabeEdit"; break;
    case 33:
        // The outdoor menu gets no show handler in buildPopupMenus, so its height item has to be
        // set before the menu opens. Here exactly one selected node in list 11 is required; on a
        // handle mark the item keeps its earlier state.
        if (!onHandleMark)
            mnu(QStringLiteral("mnuJimenPointHeight")).setEnabled(gSelectChain[11].Count == 1);
        name = "mnuPopupGaikouEdit";
        break;
    case 43: name = "mnuPopupSekisan"; break;
    case 51: name = onHandleMark ? "mnuPopupSekisan" : nullptr; break;
    case 59: name = onHandleMark ? nullptr : "mnuPopupFigEdit"; break;
    case 63: name = onHandleMark ? nullptr : "mnuPopupSekisan"; break;
    case 68:
        // Command 68 looks at list 15 and accepts any number of nodes above zero, unlike command
        // 33. The state is updated even when a handle mark keeps the menu from opening.
        mnu(QStringLiteral("mnuJimenPointHeight")).setEnabled(gSelectChain[15].Count > 0);
        name = onHandleMark ? nullptr : "mnuPopupGaikouEdit";
        break;
    default: break;
    }
    if (name)
        ShowPopupMenu(QString::fromLatin1(name), x, y);
}

// Runs each time the edit menu is about to open: it first counts the selection by kind, then
// derives every item's state from those counts. Items that work on a single object ask for a count
// of exactly 1, while delete, copy and rotate accept any number.
void VozurForm::OnMnuPopupEditClick()
{
    for (const char* n : {"mnuDelete", "mnuRoomConnect", "mnuTateguChange", "mnuBihinChange"})
        mnu(QString::fromLatin1(n)).setEnabled(false);
    // L and T are list numbers, not kinds: rooms, stairs and dimensions are counted in list L, and
    // doors and windows in list T.
    const int16_t L = GetRoomType(), T = GetTateguType();
    const int R = CountSelectedOfKind(L, ObjKind::Room);
    const int P = CountSelectedOfKind(T, ObjKind::Tategu);
    // Fixtures can lie in the current room list or in list 11, so both are added before the tests
    // for a single fixture.
    const int B = CountSelectedOfKind(L, ObjKind::Bihin) + CountSelectedOfKind(11, ObjKind::Bihin);
    // Collects what can be deleted and copied but has no change command of its own here: walls
    // from lists 7 to 9, three further kinds from list L, and parts and site objects from list 11.
    int O = 0;
    for (int16_t k = 7; k <= 9; ++k)
        O += CountSelectedOfKind(k, ObjKind::Kabe);
    O += CountSelectedOfKind(L, 24) + CountSelectedOfKind(L, 26) + CountSelectedOfKind(L, 27);
    O += CountSelectedOfKind(11, ObjKind::Buhin) + CountSelectedOfKind(11, ObjKind::Site);
    const int S = CountSelectedOfKind(L, ObjKind::Kaidan) + CountSelectedOfKind(11, ObjKind::Bihin);
    const int D = CountSelectedOfKind(L, ObjKind::Sunpou);
    const int X = CountSelectedBihin1004(L);
    // This is -1 when the catalogue has no north mark, and then the search below is meant to find
    // nothing.
    const int16_t northCode = planServices().NorthMarkCode();
    bool N = false;
    forEachSelected(11, [&](int16_t, const DrawNode& d) {
        if (kindOf(d) == ObjKind::Bihin && d.Code == northCode)
            N = true;
    });
    // A staircase may consist of several nodes, so the groups are counted. Four selected nodes of
    // one flight give 1, and the stair change item is enabled.
    const int G = CountSelectedGroups(L, ObjKind::Kaidan);
    const bool any = R != 0 || O != 0 || P != 0 || B != 0;
    // Stairs count for del but not for any. With a single stair node selected in list L and
    // nothing else, any is false and del is true, so delete, duplicate and rotate are enabled
    // while mnuCopy3 stays off.
    const bool del = any || S != 0;
    auto set = [this](const char* n, bool on) { mnu(QString::fromLatin1(n)).setEnabled(on); };

    // The item is built hidden, so its state is left alone until something makes it visible.
    if (mnu(QStringLiteral("mnuSunpouValue")).Visible())
        set("mnuSunpouValue", X == 0 && D == 1);
    set("mnuDelete", del);
    set("mnuCopy", del && !N);
    set("mnuKaiten", del);
    set("mnuRoomConnect", R > 0);
    set("mnuTateguChange", P == 1);
    set("mnuBihinChange", R == 0 && X == 0 && B == 1);
    set("mnuChangeColor", R == 0 && X == 0 && B == 1);
    set("mnuRoomAttrChange", R == 1);
    set("mnuUndo", UndoModule::CanUndo() != 0);
    set("mnuEditRoomName", R == 1);
    set("mnuKaidanChange", G == 1);
    set("mnuKaikouConnect", CheckKaikouSelect());
    set("mnuHabakiMawaribuchi", R == 1);
    set("mnuMoveTop", B == 1);
    set("mnuMoveBottom", B == 1);
    set("mnuDispRoomName", R == 1);
    set("mnuEditTenjyou", R == 1);
    set("mnuPaste1", VozurModule::HasCopyData() != 0);
    set("mnuCopy3", any && !N);

    // The check marks describe one room's label, so they are refreshed only when exactly one room
    // is selected. Otherwise they keep their old state, while the parent item is disabled.
    if (R == 1) {
        // The order follows LabelMode, not the order in the menu: mode 1 checks mnuRoomNameSize
        // and mode 2 checks mnuRoomNameSizeOnly. Changing this order would check the wrong item.
        static const char* const items[] = {"mnuRoomNameOnly", "mnuRoomNameSize", "mnuRoomNameSizeOnly",
                                            "mnuRoomNameHide"};
        for (const char* n : items)
            mnu(QString::fromLatin1(n)).setChecked(false);
        // The node, its room record and the mode's range are each tested before use; if one fails,
        // all four items stay unchecked.
        const int16_t room = CommonVozurModule::FindObjectOfKind(gSelectChain[L], ObjKind::Room);
        if (IsNodeIndex(room))
            if (const RoomRec* rec = gRoomRec.find(gDrawNode[room].RecIndex))
                if (rec->LabelMode >= 0 && rec->LabelMode <= 3)
                    mnu(QString::fromLatin1(items[rec->LabelMode])).setChecked(true);
    }
}

void VozurForm::OnMnuPopupYaneEditClick()
{
    for (const char* n : {"mnuNokiChange", "mnuDeleteYane", "mnuYaneKaiten"})
        mnu(QString::fromLatin1(n)).setEnabled(false);
    // Both tests are needed: the first allows a single node in list 10, and the second requires
    // that node to be of kind Noki.
    if (gSelectChain[10].Count == 1 && CountSelectedOfKind(10, ObjKind::Noki) == 1)
        mnu(QStringLiteral("mnuNokiChange")).setEnabled(true);
    // Looks beyond the roof list, so a selection in any of lists 1 to 14 enables delete and
    // rotate.
    if (CountAllSelected() > 0) {
        mnu(QStringLiteral("mnuDeleteYane")).setEnabled(true);
        mnu(QStringLiteral("mnuYaneKaiten")).setEnabled(true);
    }
    mnu(QStringLiteral("mnuYanePointHeight")).setEnabled(CountSelectedOfKind(10, ObjKind::YanePlane) > 0);
}

void VozurForm::OnMnuPopupFigEditClick()
{
    const int16_t L = GetRoomType();
    // Either count being exactly 1 is enough, so one fixture of category 1004 selected beside
    // three dimensions still enables the item.
    mnu(QStringLiteral("mnuModifyValue"))
        .setEnabled(CountSelectedBihin1004(L) == 1 || CountSelectedOfKind(L, ObjKind::Sunpou) == 1);
}

// Delete and the grid line toggle need only some auxiliary line selected. Entry 2 also needs the
// selected kind to be 2, and setting its state does not make it visible.
void VozurForm::OnMnuPopupHojyoEditClick()
{
    const bool sel = HojyoModule::HasHojyoSelection();
    mnu(QStringLiteral("mnuHojyoCmd(0)")).setEnabled(sel);
    mnu(QStringLiteral("mnuHojyoCmd(3)")).setEnabled(sel);
    mnu(QStringLiteral("mnuHojyoCmd(2)")).setEnabled(sel && HojyoModule::GetSelectedHojyoKind() == 2);
}

void VozurForm::OnMnuHojyoCmdClick(int16_t index)
{
    // Each case that changes the lines redraws the plan afterwards, since the window would
    // otherwise go on showing the old ones. The toggle works on the storey in curKai.
    switch (index) {
    case 0:
        HojyoModule::DeleteSelectedHojyoLines();
        DrawVozur();
        break;
    case 3:
        HojyoModule::ToggleHojyoGridLines(curKai);
        DrawVozur();
        break;
    default: break;   // 移動 moves nothing yet; 1 and 2 have no action
    }
}

void VozurForm::OnMnuSelItemClick(int16_t index)
{
    MenuItem& list = mnu(QStringLiteral("mnuPopupSelect"));
    // An index outside the list is ignored, so the menu may hold fewer items than the caller
    // expects.
    if (index >= 0 && index < list.ItemCount())
        list.Item(index).setChecked(true);
}

void VozurForm::EnableDeleteOnlyMenu()
{
    // Takes the chain's total count without looking at kinds, so any single node enables the
    // change item.
    const int16_t count = gSelectChain[GetRoomType()].Count;
    mnu(QStringLiteral("mnuBihinChange")).setEnabled(count == 1);
    mnu(QStringLiteral("mnuDeleteOnly")).setEnabled(count != 0);
}

void VozurForm::EnableTateguChangeMenu()
{
    // Uses the total of the list, whereas OnMnuPopupEditClick counts only nodes of kind Tategu.
    // The edit menu sets this item again whenever it opens, so the state given here lasts until
    // then.
    mnu(QStringLiteral("mnuTateguChange")).setEnabled(gSelectChain[GetTateguType()].Count == 1);
}
