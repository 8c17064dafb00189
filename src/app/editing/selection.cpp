// Selection state of the plan window: clearing, toggling (whole groups),
// rectangle selection and moving the selected elements with their rubber
// bands.
#include <algorithm>
#include <vector>

#include "program/program_globals.h"
#include "app/plan_services.h"
#include "app/vozur_form.h"
#include "elements/fixtures/bihin_module.h"
#include "elements/structure/gridlines/hojyo_module.h"
#include "plan/geometry/layer_codes.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/hit/hit_test.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "platform/sys/uihooks.h"

namespace {
// The head of the node's group ring, or the node itself when it is alone.
int16_t groupHeadOf(int16_t node)
{
    // Follows GroupHead until a node names itself, or no valid head. If the links run in a circle,
    // the guard ends the walk and the starting node is returned.
    int16_t n = node;
    for (int guard = 0; guard <= gDrawNode.ubound(); ++guard) {
        const DrawNode* d = gDrawNode.find(n);
        if (!d || d->GroupHead < 0 || !IsNodeIndex(d->GroupHead) || d->GroupHead == n)
            return n;
        n = d->GroupHead;
    }
    return node;
}

bool inGroup(int16_t node)
{
    const DrawNode* d = gDrawNode.find(node);
    return d && d->GroupNext != -1;
}

void toggleOne(int16_t node)
{
    DrawNode* d = gDrawNode.find(node);
    if (!d)
        return;
    // Looked up before the bit is touched: without a chain nothing changes, so the bit and the
    // chain stay in step.
    DrawLink* chain = gSelectChain.find(d->List);
    if (!chain)
        return;
    if (d->Kind & KindFlag::Selected) {
        d->Kind = int16_t(d->Kind & ~KindFlag::Selected);
        CommonETCModule::RemoveFromSelection(node);
    } else {
        d->Kind = int16_t(d->Kind | KindFlag::Selected);
        // New selections go in at the head, so a chain runs from the latest selected to the
        // earliest.
        d->SelectNext = chain->First;
        chain->First = node;
        ++chain->Count;
    }
}

// Takes every node whose selected bit is clear off the list's chain.
void keepSelectedOnChain(int16_t list)
{
    // One pass relinks the chain and counts it afresh. With 7, 4, 9 on the chain and the bit of 4
    // cleared, 7 is linked to 9, the link of 4 becomes -1 and Count becomes 2.
    DrawLink& chain = gSelectChain[list];
    int16_t prev = -1;
    int16_t n = chain.First;
    int16_t count = 0;
    for (int guard = 0; n != -1 && guard <= gDrawNode.ubound(); ++guard) {
        DrawNode* d = gDrawNode.find(n);
        if (!d)
            break;
        const int16_t next = d->SelectNext;
        if (d->Kind & KindFlag::Selected) {
            // prev advances over kept nodes alone, so several dropped in a row are all bridged
            // from the same predecessor.
            prev = n;
            ++count;
        } else {
            if (prev == -1)
                chain.First = next;
            else
                gDrawNode[prev].SelectNext = next;
            d->SelectNext = -1;
        }
        n = next;
    }
    chain.Count = count;
}

// Nodes of these kinds can be picked by rectangle only when they lie on the current layer.
bool layerBound(int16_t kind)
{
    return kind == 1 || kind == 2 || kind == 5 || kind == 17 || kind == 24 || kind == 26;
}

bool onCurrentLayer(int16_t node)
{
    // A node without a layer entry counts as not on the current layer.
    const int16_t* l = gNodeLayer.find(node);
    return l && *l == gCurLayer;
}

bool pointsInside(int16_t node, const PlanRect& r)
{
    const DrawNode* d = gDrawNode.find(node);
    if (!d)
        return false;
    // A node without points passes as inside. The right and bottom edges of the rectangle do not
    // belong to it.
    const int count = std::min<int>(d->PointCount, int(d->Points.ubound()) + 1);
    for (int i = 0; i < count; ++i) {
        const PlanPoint& p = d->Points[i];
        if (p.x < r.x1 || p.x >= r.x2 || p.y < r.y1 || p.y >= r.y2)
            return false;
    }
    return true;
}

template <class Accept>
void rectToggle(VozurForm& f, int16_t list, int16_t kind, Accept&& accept)
{
    // pointsInside needs x1 below x2 and y1 below y2, so the two input points are normalized
    // first; if that reports failure, nothing is toggled.
    PlanRect r{f.inputPt1.x, f.inputPt1.y, f.inputPt2.x, f.inputPt2.y};
    if (!CommonETCModule::NormalizeRect(r))
        return;
    const DrawLink* head = Drawlinks.find(list);
    if (!head)
        return;
    // Candidates first: toggling a group member toggles its whole ring, so
    // each ring is taken once.
    std::vector<int16_t> heads;
    std::vector<bool> taken(gDrawNode.size(), false);
    int16_t n = head->First;
    for (int guard = 0; n != -1 && guard <= gDrawNode.ubound(); ++guard) {
        const DrawNode* d = gDrawNode.find(n);
        if (!d)
            break;
        const int16_t k = int16_t(d->Kind & KindFlag::TestMask);
        // A kind of -1 takes every kind. The caller's test and the layer rule apply to the node
        // met on the list, not to the other members of its group.
        if ((kind == -1 || k == kind) && accept(n, *d) && (!layerBound(k) || onCurrentLayer(n))) {
            const int16_t h = inGroup(n) ? groupHeadOf(n) : n;
            bool inside = true;
            // A group counts as inside only if each of its members is; one point outside leaves
            // the whole group as it was.
            if (inGroup(n))
                ForEachGroupMember(h, [&](int16_t m) { inside = inside && pointsInside(m, r); });
            else
                inside = pointsInside(n, r);
            // Several members can lead to the same head, and a second toggle would undo the first.
            if (inside && IsNodeIndex(h) && !taken[std::size_t(h)]) {
                taken[std::size_t(h)] = true;
                heads.push_back(h);
            }
        }
        n = d->Next;
    }
    // Deselections first, in one pass over each chain: taking elements off
    // the chain one by one walks it for each of them.
    std::vector<bool> dropLists(kDrawListCount, false);
    std::vector<int16_t> toSelect;
    for (int16_t h : heads) {
        // The head's bit decides for the whole group. Nodes to be selected wait in toSelect until
        // the deselections are done.
        if (!(gDrawNode[h].Kind & KindFlag::Selected)) {
            toSelect.push_back(h);
            continue;
        }
        auto drop = [&](int16_t m) {
            DrawNode& d = gDrawNode[m];
            d.Kind = int16_t(d.Kind & ~KindFlag::Selected);
            if (d.List >= 0 && d.List < kDrawListCount)
                dropLists[std::size_t(d.List)] = true;
        };
        if (inGroup(h))
            ForEachGroupMember(h, drop);
        else
            drop(h);
    }
    // The chains are put right before SetSelect adds to them, so it meets chains that agree with
    // the selected bits.
    for (int16_t l = 0; l < kDrawListCount; ++l)
        if (dropLists[std::size_t(l)])
            keepSelectedOnChain(l);
    for (int16_t h : toSelect)
        f.SetSelect(h, 0);
}
} // namespace

void VozurForm::ClearAllSelect()
{
    DisposeHandleMark();
    for (int16_t list = 1; list <= 15; ++list) {
        // Walks all nodes of the list, not its selection chain, so a selected bit is also cleared
        // on a node that is missing from the chain.
        for (int16_t n = Drawlinks[list].First, guard = 0; n != -1 && guard <= gDrawNode.ubound(); ++guard) {
            DrawNode* node = gDrawNode.find(n);
            if (!node)
                break;
            node->Kind = int16_t(node->Kind & ~KindFlag::Selected);
            n = node->Next;
        }
        CommonModule::ClearSelectionChain(list);
    }
    movePts.redim(1);
    movePtCount = 0;
}

namespace {
// True only while SetSelect toggles the members of a group one by one.
bool gExpandingGroup = false;
} // namespace

// Toggles, so calling it on a selected node deselects it. A grouped node takes its whole ring
// along, and that branch redraws; for a lone node the redraw is left to the caller.
void VozurForm::SetSelect(int16_t node, int16_t noHandle)
{
    if (node < 0 || !IsNodeIndex(node))
        return;
    DrawNode& d = gDrawNode[node];
    // While a ring is being expanded the inner calls skip this branch; otherwise each member would
    // start the expansion again without end.
    if (!gExpandingGroup && d.GroupNext != -1) {
        // Any member passes the call on to the head, so the ring is walked from there.
        if (d.GroupHead != -1 && d.GroupHead != node && IsNodeIndex(d.GroupHead)) {
            SetSelect(d.GroupHead, noHandle);
            return;
        }
        gExpandingGroup = true;
        // Lowered during the member calls and restored before the one redraw that follows them.
        --gDrawLevel;
        ForEachGroupMember(node, [&](int16_t m) { SetSelect(m, noHandle); });
        gExpandingGroup = false;
        ++gDrawLevel;
        DrawVozur();
        return;
    }
    // Read before the toggle, since marks are made just for an element that has become selected.
    const bool wasSelected = d.Kind & KindFlag::Selected;
    toggleOne(node);
    if (!wasSelected && !noHandle)
        MakeHandleMark(node, 0);
}

void VozurForm::SetRectSelect(int16_t list, int16_t kind, int16_t noHandle, int16_t categoryFrom, int16_t categoryTo)
{
    (void)noHandle;
    --gDrawLevel;
    rectToggle(*this, list, kind, [&](int16_t, const DrawNode& d) {
        if ((d.Kind & KindFlag::TestMask) != ObjKind::Bihin)
            return true;
        // Other kinds pass without a category test. The upper bound is left out: from 1000 to 1100
        // takes 1099 but not 1100.
        const int16_t cat = BihinModule::GetBihinDefCategory(d.Code);
        return cat >= categoryFrom && cat < categoryTo;
    });
    ++gDrawLevel;
    DrawVozur();
}

void VozurForm::SetRectSelectWithSub(int16_t list, int16_t kind, int16_t code, int16_t codeMask)
{
    --gDrawLevel;
    rectToggle(*this, list, kind, [&](int16_t n, const DrawNode& d) {
        // code must already be limited to the mask's bits, or nothing matches. With mask 0xF0 and
        // code 0x20, a node code of 0x23 passes and 0x31 does not.
        if ((d.Code & codeMask) != code)
            return false;
        return (d.Kind & KindFlag::TestMask) != ObjKind::Kabe || onCurrentLayer(n);
    });
    ++gDrawLevel;
    DrawVozur();
}

// Walks lists and chains in the same order as ShiftSelection, which counts its way through the
// rubber lines; each element finds its own bands again only while the two orders agree.
void VozurForm::MakeSelectMoveLines()
{
    for (int16_t list = 1; list <= 15; ++list) {
        int16_t n = gSelectChain[list].First;
        for (int guard = 0; n != -1 && guard <= gDrawNode.ubound(); ++guard) {
            const DrawNode* node = gDrawNode.find(n);
            if (!node)
                break;
            MakeDragLines(n, 0);
            n = node->SelectNext;
        }
    }
}

void VozurForm::MakeSelectHojyoMoveLines()
{
    int16_t i = gHojyoSelHead;
    // This chain runs through the auxiliary lines' own SelNext links, and any negative index ends
    // it.
    for (int guard = 0; i >= 0 && guard <= gHojyoLines.ubound(); ++guard) {
        const HojyoLine* h = gHojyoLines.find(i);
        if (!h)
            break;
        MakeHojyoDragLine(i);
        i = h->SelNext;
    }
}

// d is old place minus new place and is subtracted: d.x = -30 moves the selection 30 to the right.
void VozurForm::ShiftSelection(PlanPoint d, int shift)
{
    int16_t line = 0;
    for (int16_t list = 1; list <= 15; ++list) {
        const DrawLink* chain = gSelectChain.find(list);
        if (!chain)
            continue;
        int16_t n = chain->First;
        for (int guard = 0; n != -1 && guard <= gDrawNode.ubound(); ++guard) {
            DrawNode* node = gDrawNode.find(n);
            if (!node)
                break;
            const int16_t kind = int16_t(node->Kind & KindFlag::TestMask);
            int count = std::min<int>(node->PointCount, int(node->Points.ubound()) + 1);
            // Without Shift just the first two points of such a fixture move, and any further ones
            // stay where they are; category 1006 moves whole.
            if (kind == ObjKind::Bihin && !(shift & 1) && BihinModule::GetBihinDefCategory(node->Code) != 1006)
                count = std::min(count, 2);
            for (int i = 0; i < count; ++i) {
                node->Points[i].x -= d.x;
                node->Points[i].y -= d.y;
            }
            if (kind == ObjKind::Room)
                if (RoomRec* rec = gRoomRec.find(node->RecIndex)) {
                    // The label's place is stored apart from the outline, so it has to be moved
                    // with the room.
                    rec->LabelPos.x -= d.x;
                    rec->LabelPos.y -= d.y;
                }
            // The running index of the next element's first band, held at the 16-bit limit.
            line = int16_t(std::min<int>(INT16_MAX, line + UpdateDragLines(line, n)));
            n = node->SelectNext;
        }
    }
}

// Looks through the selection chain for the current room type and returns the first room whose
// region holds the point, or -1 if there is none.
int16_t VozurForm::FindSelectedRoomAt(float x, float y)
{
    const PlanPoint p{RoundToLong(x), RoundToLong(y)};
    const DrawLink* chain = gSelectChain.find(GetRoomType());
    if (!chain)
        return -1;
    int16_t n = chain->First;
    for (int guard = 0; n != -1 && guard <= gDrawNode.ubound(); ++guard) {
        const DrawNode* node = gDrawNode.find(n);
        if (!node)
            break;
        if (IsKindOf(*node, ObjKind::Room) && CommonVozurModule::PointInObjectRegion(n, 0, p))
            return n;
        n = node->SelectNext;
    }
    return -1;
}

void VozurForm::CheckSelectionChains()
{
    if (!gDebug)
        return;
    // Debug aid: every node on a list's selection chain carries the selected
    // bit, and every selected node of the list is on the chain.
    for (int16_t list = 1; list <= 15; ++list) {
        std::vector<bool> onChain(gDrawNode.size(), false);
        const DrawLink& chain = gSelectChain[list];
        int16_t n = chain.First;
        int count = 0;
        bool bad = false;
        for (; n != -1 && count <= gDrawNode.ubound(); ++count) {
            const DrawNode* d = gDrawNode.find(n);
            // Meeting a node twice means the chain loops. A clear bit or a node of another list is
            // a mismatch too.
            if (!d || onChain[std::size_t(n)] || !(d->Kind & KindFlag::Selected) || d->List != list) {
                bad = true;
                break;
            }
            onChain[std::size_t(n)] = true;
            n = d->SelectNext;
        }
        // Also catches a stored Count that differs from the number of nodes walked.
        bad = bad || count != chain.Count;
        // The reverse check, from the list to the chain; skipped once a mismatch is known. The
        // result is one message per list, and nothing is repaired.
        for (int16_t m = Drawlinks[list].First, guard = 0; !bad && m != -1 && guard <= gDrawNode.ubound(); ++guard) {
            const DrawNode* d = gDrawNode.find(m);
            if (!d)
                break;
            if ((d->Kind & KindFlag::Selected) && !onChain[std::size_t(m)])
                bad = true;
            m = d->Next;
        }
        if (bad)
            vb::MsgBox(QStringLiteral("Select chain missmatch(%1)").arg(list));
    }
}
