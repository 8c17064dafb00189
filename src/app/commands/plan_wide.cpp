// Operations of the plan window on the draw lists as a whole: drawing order
// of one element, the exchange of two storeys, moving, turning and mirroring
// the whole drawing;
// opening a picture as the storey's underlay.
#include <cmath>
#include <vector>

#include "app/plan_services.h"
#include "app/vozur_form.h"
#include "elements/fixtures/shitazu_form.h"
#include "elements/structure/gridlines/hojyo_module.h"
#include "model3d/store/pers_view_module.h"
#include "platform/draw/picturebox.h"
#include "plan/editing/edit_kaiten_form.h"
#include "plan/geometry/placement.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/grid_table.h"
#include "plan/hit/hit_test.h"
#include "plan/model/object_store.h"
#include "plan/dispatch/paste_refit.h"

namespace {
// Works on whole chains of nodes. They hang in doubly linked lists whose head holds the first
// index and a count; drawing order is changed by relinking, and two storeys are exchanged by
// swapping heads and renumbering nodes. Moving, turning and mirroring first put elements on the
// selection chains, take one common extent, apply a single transform unless that extent is empty,
// and clear the chains again. The underlay command stands apart from the lists: it runs its window
// and sets or clears the placement mode.
bool linked(int32_t n) { return IsNodeIndex(n); }

// Nodes of a list in link order, bounded by the table size.
std::vector<int16_t> nodesOf(int16_t list)
{
    std::vector<int16_t> out;
    ForEachOnList(list, [&](int16_t n) { out.push_back(n); });
    return out;
}

// Kinds on the shared lists that carry their storey in the code.
bool carriesStorey(int16_t kind)
{
    switch (kind) {
    case 4: case 6: case 7: case 8: case 9: case 10: case 13: case 14: case 16:
        return true;
    default:
        return false;
    }
}
} // namespace

void VozurForm::MoveTop(int16_t dp)
{
    DrawNode* d = gDrawNode.find(dp);
    if (!d)
        return;
    DrawLink* head = Drawlinks.find(d->List);
    if (!head || head->Count == 1 || !linked(d->Prev))
        return;
    if (linked(d->Next))
        gDrawNode[d->Next].Prev = d->Prev;
    // Unlinking is complete before the node goes in at the front: in A, B, C, moving C gives
    // B.Next = -1 and A.Prev = C, and the order becomes C, A, B. Count does not change.
    gDrawNode[d->Prev].Next = d->Next;
    if (linked(head->First))
        gDrawNode[head->First].Prev = dp;
    d->Next = head->First;
    d->Prev = -1;
    head->First = dp;
}

void VozurForm::MoveBottom(int16_t dp)
{
    DrawNode* d = gDrawNode.find(dp);
    if (!d)
        return;
    DrawLink* head = Drawlinks.find(d->List);
    if (!head || head->Count == 1 || !linked(d->Next))
        return;
    gDrawNode[d->Next].Prev = d->Prev;
    // When the node was the first, the head must move on to its successor; otherwise it would
    // still name dp, whose Next becomes -1, and the rest of the list would be lost.
    if (head->First == dp)
        head->First = d->Next;
    else if (linked(d->Prev))
        gDrawNode[d->Prev].Next = d->Next;
    int32_t last = head->First;
    // dp is already out of the chain here, so last cannot be dp itself. The step limit ends the
    // walk if the links form a loop.
    for (int32_t steps = 0; linked(gDrawNode[last].Next) && steps < int32_t(gDrawNode.size()); ++steps)
        last = gDrawNode[last].Next;
    gDrawNode[last].Next = dp;
    d->Prev = int16_t(last);
    d->Next = -1;
}

void VozurForm::CmdExchangeKai(int16_t kai1, int16_t kai2)
{
    CancelCommand(curCmd);
    if (kai1 < 1 || kai1 > 3 || kai2 < 1 || kai2 > 3) {
        DrawVozur();
        return;
    }
    if (kai1 != kai2) {
        for (int16_t base : {0, 3, 6}) {
            // Lists 1 to 9 come in groups of three, one list for each storey: exchanging storeys 1
            // and 3 swaps list 1 with 3, 4 with 6 and 7 with 9.
            const int16_t a = int16_t(base + kai1), b = int16_t(base + kai2);
            std::swap(Drawlinks[a].First, Drawlinks[b].First);
            std::swap(Drawlinks[a].Count, Drawlinks[b].Count);
            for (int16_t list : {a, b}) {
                // Only the heads were swapped, so the nodes still name their old list, and MoveTop
                // and MoveBottom find the head through that field.
                ForEachOnList(list, [&](int16_t n) { gDrawNode[n].List = list; });
                CommonModule::BumpStampsForList(list);
            }
        }
        for (int16_t list : {10, 12, 15}) {
            ForEachOnList(list, [&](int16_t n) {
                DrawNode& d = gDrawNode[n];
                if (!carriesStorey(int16_t(d.Kind & ~KindFlag::Selected & 0xFF)))
                    return;
                // The else matters: with two separate tests, a code just changed from 1 to 3 would
                // be turned back to 1.
                if (d.Code == kai1)
                    d.Code = kai2;
                else if (d.Code == kai2)
                    d.Code = kai1;
            });
            CommonModule::BumpStampsForList(list);
        }
    }
    DrawVozur();
}

void VozurForm::ConvSelectData(const Matrix3& m)
{
    for (int16_t list = 1; list <= 14; ++list) {
        const DrawLink* chain = gSelectChain.find(list);
        if (!chain)
            continue;
        int32_t n = chain->First;
        for (int32_t steps = 0; linked(n) && steps < int32_t(gDrawNode.size()); ++steps) {
            // Read before the call, so the walk does not rely on SelectNext surviving the
            // transform.
            const int32_t next = gDrawNode[n].SelectNext;
            CommonVozurModule::FitObjectAfterPaste(int16_t(n), m);
            n = next;
        }
    }
}

void VozurForm::CmdAllMove(int16_t md)
{
    for (int16_t list = 1; list <= 14; ++list)
        for (int16_t n : nodesOf(list))
            CommonETCModule::AddToSelection(n);
    for (int16_t i = 0; i < gHojyoCount; ++i)
        HojyoModule::SelectHojyoLine(i);
    PlanPoint mn, mx;
    CommonVozurModule::GetSelectionExtent(mn, mx);
    // With no element there is no extent to move by; the auxiliary lines
    // stay where they are too.
    if (mn.x <= mx.x && mn.y <= mx.y) {
        // At least 1, because it is a divisor below.
        const int32_t m = gModule > 0 ? gModule : 1;
        int32_t tx = 0, ty = 0;
        if (md != 0) {
            // A corner snapped to 5460 with a module of 910 gives bx = 6; if OnXGrid(30000)
            // returns 30030, tx is -5460 - 30030 = -35490, which takes the corner to -30030.
            const int32_t bx = OnXGrid(mn.x) / m;
            const int32_t by = OnYGrid(mn.y) / m;
            tx = -(m * bx) - OnXGrid(30000);
            ty = -OnYGrid(30000) - m * by;
        } else {
            const int32_t cx = OnXGrid((float(mn.x) + float(mx.x)) / 2.0f);
            const int32_t cy = OnYGrid((float(mn.y) + float(mx.y)) / 2.0f);
            // Integer division cuts the centre down to whole modules: 5000 with a module of 910
            // gives 5, so tx is -4550 and the centre ends at 450.
            tx = -m * (cx / m);
            ty = -m * (cy / m);
        }
        Matrix3 mat;
        CommonModule::SetIdentityMatrix(mat);
        mat[2][0] = tx;
        mat[2][1] = ty;
        ConvSelectData(mat);
        // The same shift as in mat, for the two calls that take a plain array; if they differed,
        // the auxiliary lines would part from the elements.
        const double h[3][3] = {{1, 0, 0}, {0, 1, 0}, {double(tx), double(ty), 1}};
        HojyoModule::TransformSelectedHojyoLines(h);
        PersViewModule::TransformPersViews(h);
    }
    ClearAllSelect();
    HojyoModule::ClearHojyoSelection();
    CmdDispFit();
}

void VozurForm::CmdOpenShitazu()
{
    ShitazuForm& form = ShitazuForm::instance();
    QString name;
    if (form.OpenShitazu(name)) {
        // Cleared before showing, so that an OK left from an earlier use is not taken for this
        // one.
        form.setOK(false);
        form.showModal();
        // Placed by the next click on the canvas while the window stays loaded.
        if (ShitazuForm::existing() && ShitazuForm::instance().OK()) {
            shitazuSetMode = true;
            return;
        }
        shitazuSetMode = false;
        ShitazuForm::unload();
        mainCanvas->Shape(QStringLiteral("ZoomShape")).Visible = false;
        return;
    }
    ShitazuForm::unload();
    if (shitazuSetMode) {
        mainCanvas->Shape(QStringLiteral("ZoomShape")).Visible = false;
        shitazuSetMode = false;
    }
}

void VozurForm::RotateAllStoreys()
{
    CancelCommand(curCmd);
    KaitenSetForm& dlg = KaitenSetForm::instance();
    dlg.showModal();
    if (KaitenSetForm::existing() && dlg.OK()) {
        // Every element of every storey, roof items and fixtures included,
        // goes on its list's chain; none is marked selected.
        for (int16_t list = 1; list <= 14; ++list)
            for (int16_t n : nodesOf(list))
                CommonETCModule::AddToSelection(n);
        const double rad = double(dlg.GetRad());
        const double c = std::cos(rad), s = std::sin(rad);
        PlanPoint mn, mx;
        CommonModule::ResetBounds(mn, mx);
        for (int16_t list = 1; list <= 14; ++list) {
            int32_t n = gSelectChain[list].First;
            for (int32_t steps = 0; linked(n) && steps < int32_t(gDrawNode.size()); ++steps) {
                CommonModule::BumpStampsForList(list);
                const DrawNode& d = gDrawNode[n];
                CommonModule::ExtendBoundsByPoints(mn, mx, d.Points, d.PointCount);
                n = d.SelectNext;
            }
        }
        if (mn.x <= mx.x && mn.y <= mx.y)
            RotateSelected(mn, mx, c, s);
    }
    KaitenSetForm::unload();
    for (int16_t list = 0; list <= 14; ++list)
        CommonModule::ClearSelectionChain(list);
    UndoPoint(QStringLiteral("全階層回転"));
    DrawVozur();
}

void VozurForm::MirrorAllStoreys(int16_t index)
{
    // Checked before the running command is cancelled, so a bad index changes nothing; it also
    // guards the four-entry table below.
    if (index < 0 || index > 3)
        return;
    CancelCommand(curCmd);
    ClearAllSelect();
    --gDrawLevel;
    for (int16_t list = 1; list <= 14; ++list) {
        for (int16_t n : nodesOf(list)) {
            const DrawNode& d = gDrawNode[n];
            const int16_t kind = int16_t(d.Kind & 0xFF & ~KindFlag::Selected);
            // Fixtures, part objects and site objects keep their places.
            if ((d.Kind & KindFlag::Selected) || kind == ObjKind::Bihin || kind == ObjKind::Buhin
                || kind == ObjKind::Site)
                continue;
            SetSelect(n, 0);
        }
    }
    ++gDrawLevel;
    // The extent covers the selection made above, so the kinds left out do not influence the box
    // given to MakeRevMatrix.
    PlanPoint mn, mx;
    CommonVozurModule::GetSelectionExtent(mn, mx);
    for (int16_t list = 1; list <= 14; ++list)
        if (gSelectChain[list].Count > 0)
            CommonModule::BumpStampsForList(list);
    if (mn.x <= mx.x && mn.y <= mx.y) {
        static constexpr int16_t kDirection[4] = {0, 2, 1, 3};
        Matrix3 m{};
        CommonModule::SetIdentityMatrix(m);
        // Indices 1 and 2 change places: 1 is passed as 2 and 2 as 1, while 0 and 3 go through
        // unchanged.
        MakeRevMatrix(kDirection[index], mn, mx, m);
        ConvSelectData(m);
    }
    ClearAllSelect();
    DrawVozur();
    UndoPoint(QStringLiteral("全層反転"));
}
