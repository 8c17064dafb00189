/*
 * Keeps the drawing's elements as slots of one node table, linked by index into draw lists and
 * selection chains. In Drawlinks[0], First heads the chain of freed slots and Count tells how many
 * slots were ever handed out; element lists are doubly linked through Prev and Next. AddDrawLink
 * takes a slot and puts it at the head of a list, and DeleteDrawObject releases its record,
 * unlinks it and returns the slot. Selection chains run apart through SelectNext and are not
 * mended by DeleteDrawObject, so its callers have to see to them.
 */
#include "plan/model/object_store.h"

#include <algorithm>
#include <vector>

#include "plan/geometry/layer_codes.h"
#include "plan/model/kind_records.h"
#include "plan/model/undo.h"
#include "program/program_globals.h"
#include "plan/model/bihin_catalog.h"
#include "model3d/store/td_mark_module.h"
#include "platform/sys/uihooks.h"

vb::Array<DrawNode> gDrawNode(100);
int16_t gDrawNodeMax = 100;
// Layer of the node with the same index, so this table has to grow whenever gDrawNode does.
vb::Array<int16_t> gNodeLayer(100);
vb::Array<DrawLink> Drawlinks(kDrawListCount - 1);
vb::Array<DrawLink> gSelectChain(kDrawListCount - 1);

namespace {

// Upper limit of any walk: no sane chain visits more nodes than the table has.
int32_t walkLimit() { return int32_t(gDrawNode.size()); }

bool isElementList(int32_t list) { return list >= 1 && list < kDrawListCount; }

// Puts n at the head of the selection chain of `list`.
void pushOnChain(int16_t list, int16_t n)
{
    // The old head must be saved in SelectNext before First moves. KindFlag::Selected is not set
    // here.
    DrawLink& chain = gSelectChain[list];
    gDrawNode[n].SelectNext = chain.First;
    chain.First = n;
    ++chain.Count;
}

// Walks a draw list from First through Next, stopping on a bad link or when
// the walk grows longer than the table (a cycle).
template <typename F>
void walkList(int16_t list, F&& visit)
{
    int32_t n = Drawlinks[list].First;
    for (int32_t steps = 0; IsNodeIndex(n) && steps < walkLimit(); ++steps) {
        // Read before the visit, so a visit that changes the node's links cannot lead the walk
        // astray.
        const int32_t next = gDrawNode[n].Next;
        visit(int16_t(n));
        n = next;
    }
}

// Adds the matching nodes to whatever the chain already holds. Pushing at the head turns the order
// round: list nodes 4, 7, 9 end up on the chain as 9, 7, 4.
template <typename Pred>
void selectWhere(int16_t list, Pred&& pred)
{
    walkList(list, [&](int16_t n) {
        if (pred(gDrawNode[n]))
            pushOnChain(list, n);
    });
}

} // namespace

void ResetObjectStore()
{
    // The undo record names slots of the table emptied here.
    UndoModule::DropRecord();
    gDrawNodeMax = 100;
    gDrawNode.redim(100);
    gNodeLayer.redim(100);
    Drawlinks.redim(kDrawListCount - 1);
    gSelectChain.redim(kDrawListCount - 1);
    gChangeStamp.redim(kChangeStampCount - 1);
    gChangeStampSaved.redim(kChangeStampCount - 1);
    gChangeStampBackup.redim(kChangeStampCount - 1);
}

namespace FileIOModule {

// Hands out the slot freed last, or else the next unused one. Reused slots keep their old
// contents, and AddDrawLink resets only the links and a few state fields, so its caller has to
// fill in the rest, such as Points and Code.
int16_t AllocObjectNode()
{
    DrawLink& freeList = Drawlinks[0];
    if (freeList.First != -1) {
        const int16_t n = freeList.First;
        if (IsNodeIndex(n)) {
            freeList.First = gDrawNode[n].Next;
            return n;
        }
        // A damaged free chain is dropped rather than followed.
        freeList.First = -1;
    }
    // Stands after the free chain, so freed slots can still be handed out when the table may no
    // longer grow.
    if (gDrawNodeMax > kNodeLimit)
        return -1;
    if (freeList.Count < 0)
        return -1;
    // With the starting bound of 100, slots 0 to 99 go out without growth. At Count = 100 the
    // bound becomes 200, slot 100 is returned and Count goes to 101.
    if (freeList.Count >= gDrawNodeMax || freeList.Count > gDrawNode.ubound()) {
        const int32_t bound = int32_t(freeList.Count) + 100;
        gDrawNode.redimPreserve(bound);
        gDrawNodeMax = int16_t(bound);
        gNodeLayer.redimPreserve(bound);
    }
    return freeList.Count++;
}

void CheckDrawLinks()
{
    if (!gDebug)
        return;
    // Debug aid: reports the first inconsistency of each list and of the
    // free lists of the room and fitting records.
    std::vector<int16_t> owner(gDrawNode.size(), -1);
    for (int16_t list = 1; list < kDrawListCount; ++list) {
        int32_t n = Drawlinks[list].First;
        int32_t count = 0;
        while (n != -1) {
            if (!IsNodeIndex(n)) {
                vb::MsgBox(QStringLiteral("Out of array Drawlinks(%1)").arg(list));
                break;
            }
            // owner holds the list that last claimed a node. Meeting the same list again means a
            // cycle, as in 5, 3, 5; meeting another list means that two lists share the node.
            if (owner[std::size_t(n)] == list) {
                vb::MsgBox(QStringLiteral("endless loop Drawlinks(%1)").arg(list));
                break;
            }
            if (owner[std::size_t(n)] != -1) {
                vb::MsgBox(QStringLiteral("dup ref Drawlinks(%1)").arg(list));
                break;
            }
            owner[std::size_t(n)] = list;
            ++count;
            n = gDrawNode[n].Next;
        }
        // Compared only when the walk reached the end mark -1, since a walk broken off early has
        // no meaningful count.
        if (n == -1 && count != Drawlinks[list].Count)
            vb::MsgBox(QStringLiteral("Count missmatch Drawlinks(%1)").arg(list));
    }

    // Records on a free list must not belong to a live node of their kind.
    auto checkFree = [&](int16_t head, int32_t handedOut, auto linkOf, int16_t kind, int16_t firstList,
                         const QString& name) {
        // handedOut is the smaller of Count and the array size, so an index below it can be used
        // on both isFree and the record table.
        std::vector<bool> isFree(std::size_t(std::max<int32_t>(handedOut, 0)), false);
        for (int32_t r = head, steps = 0; r != -1 && steps <= handedOut; ++steps) {
            if (r < 0 || r >= handedOut) {
                vb::MsgBox(QStringLiteral("Out of array in %1:%2").arg(name).arg(r));
                return;
            }
            if (isFree[std::size_t(r)])
                break;   // a cycle
            isFree[std::size_t(r)] = true;
            r = linkOf(r);
        }
        // Each kind has three consecutive lists: rooms 1 to 3, fittings 4 to 6.
        for (int16_t list = firstList; list < firstList + 3; ++list) {
            int32_t n = Drawlinks[list].First;
            for (int32_t steps = 0; IsNodeIndex(n) && steps < walkLimit(); ++steps) {
                const DrawNode& d = gDrawNode[n];
                if ((d.Kind & KindFlag::KindMask) == kind && d.RecIndex >= 0 && d.RecIndex < handedOut
                    && isFree[std::size_t(d.RecIndex)]) {
                    vb::MsgBox(QStringLiteral("Alive link in %1:%2").arg(name).arg(d.RecIndex));
                    return;
                }
                n = d.Next;
            }
        }
    };
    checkFree(gTateguRec.Free, std::min<int32_t>(gTateguRec.Count, int32_t(gTateguRec.Rec.size())),
              [](int32_t r) { return int32_t(gTateguRec[r].Owner); }, ObjKind::Tategu, 4,
              QStringLiteral("gTateguRecFree"));
    checkFree(gRoomRec.Free, std::min<int32_t>(gRoomRec.Count, int32_t(gRoomRec.Rec.size())),
              [](int32_t r) { return int32_t(gRoomRec[r].Owner); }, ObjKind::Room, 1, QStringLiteral("gRoomRecFree"));
}

} // namespace FileIOModule

namespace CommonETCModule {

// Returns the new node's index, or -1 when the list is not an element list or no slot can be had.
// Nothing is linked in either case.
int16_t AddDrawLink(int16_t list)
{
    if (!isElementList(list))
        return -1;
    const int16_t n = FileIOModule::AllocObjectNode();
    if (n == -1)
        return -1;
    if (gNodeLayer.ubound() < n)
        gNodeLayer.redimPreserve(std::max<int32_t>(gDrawNodeMax, n));
    gNodeLayer[n] = gCurLayer;
    CommonModule::BumpChangeStamp(StampTag::Nodes);

    // These references are taken after the allocation because growing the table can move its
    // nodes.
    DrawLink& head = Drawlinks[list];
    DrawNode& node = gDrawNode[n];
    // Example: with 7 at the head and 12 as the new slot, 7 gets Prev = 12 and 12 gets Next = 7. A
    // head equal to n is not linked, as the node would then follow itself.
    if (IsNodeIndex(head.First) && head.First != n) {
        gDrawNode[head.First].Prev = n;
        node.Prev = -1;
        node.Next = head.First;
    } else {
        node.Prev = -1;
        node.Next = -1;
    }
    head.First = n;
    node.List = list;
    node.GroupHead = -1;
    node.GroupNext = -1;
    // The node starts hidden and without a record; the caller gives it its kind and RecIndex.
    node.Kind = KindFlag::Hidden;
    node.Generated = 0;
    node.RecIndex = -1;
    ++head.Count;
    if (gDebug)
        FileIOModule::CheckDrawLinks();
    return n;
}

// Must be called once per live node. A second call would find the slot at the head of the free
// chain and link it to itself, which is why the selection deletes keep a done table.
void DeleteDrawObject(int16_t n, bool dropMarks)
{
    if (!IsNodeIndex(n))
        return;
    UndoModule::ForgetNode(n);
    DrawNode& node = gDrawNode[n];
    if (node.Generated == 0)
        CommonModule::BumpChangeStamp(StampTag::Nodes);
    const int16_t list = node.List;

    if (dropMarks)
        TDMarkModule::DeleteElementMarks(n);
    const int16_t kind = int16_t(node.Kind & KindFlag::KindMask);
    // Gives back one use of the fixture's definition, except for category 1004. Codes below 200
    // get category 0 and pass this test, but ChangeBihinUseCount then ignores them.
    if (kind == ObjKind::Bihin && BihinModule::GetBihinDefCategory(node.Code) != 1004)
        BihinModule::ChangeBihinUseCount(node.Code, 0);
    if (node.RecIndex != -1)
        FreeKindRecord(0, node.RecIndex, kind);

    if (isElementList(list)) {
        DrawLink& head = Drawlinks[list];
        // The last node empties the list whatever its links say. Otherwise both neighbours are
        // joined, and Prev = -1 marks the head, whose successor becomes First.
        if (head.Count == 1) {
            head.First = -1;
        } else {
            if (IsNodeIndex(node.Next))
                gDrawNode[node.Next].Prev = node.Prev;
            if (node.Prev == -1)
                head.First = node.Next;
            else if (IsNodeIndex(node.Prev))
                gDrawNode[node.Prev].Next = node.Next;
        }
        if (head.Count > 0)
            --head.Count;
    }
    // Next now serves the free chain, so a caller walking the list must have read it before the
    // delete. This slot is the next one handed out.
    node.Next = Drawlinks[0].First;
    Drawlinks[0].First = n;
}

void AddToSelection(int16_t node)
{
    if (!IsNodeIndex(node))
        return;
    const int16_t list = gDrawNode[node].List;
    if (list < 0 || list >= kDrawListCount)
        return;
    pushOnChain(list, node);
}

// Copies content, not position: List, Prev, Next, GroupHead, SelectNext and RecIndex of d stay its
// own. The two must be different nodes, because d's points are discarded before those of s are
// read.
void CopyNodeFields(const DrawNode& s, DrawNode& d)
{
    d.Points.redim(s.PointCount);
    for (int32_t i = 0; i < s.PointCount && s.Points.inRange(i); ++i)
        d.Points[i] = s.Points[i];
    d.PointCount = s.PointCount;
    d.QueryLink = s.QueryLink;
    d.GroupNext = s.GroupNext;
    // The copy is not on a selection chain, so it must not carry the flag.
    d.Kind = int16_t(s.Kind & ~KindFlag::Selected);
    d.Code = s.Code;
    d.Generated = s.Generated;
    d.TempLink = s.TempLink;
    d.Source = s.Source;
}

void RemoveFromSelection(int16_t node)
{
    if (!IsNodeIndex(node))
        return;
    const int16_t list = gDrawNode[node].List;
    DrawLink* chain = gSelectChain.find(list);
    if (!chain)
        return;
    // The chain has no back links, so the predecessor is carried along. The first entry found is
    // taken out, and the Selected flag stays as it was.
    int16_t prev = -1;
    int16_t cur = chain->First;
    for (int32_t guard = 0; cur != -1 && guard <= gDrawNode.ubound(); ++guard) {
        DrawNode* c = gDrawNode.find(cur);
        if (!c)
            return;
        if (cur == node) {
            if (prev == -1)
                chain->First = c->SelectNext;
            else
                gDrawNode[prev].SelectNext = c->SelectNext;
            c->SelectNext = -1;
            chain->Count = int16_t(std::max(0, chain->Count - 1));
            return;
        }
        prev = cur;
        cur = c->SelectNext;
    }
}

void SelectObjectsOfKind(int16_t list, int16_t kind)
{
    selectWhere(list, [kind](const DrawNode& d) { return IsKindOf(d, kind); });
}

void SelectObjectsOfKindAndCode(int16_t list, int16_t kind, int16_t code)
{
    selectWhere(list, [kind, code](const DrawNode& d) { return IsKindOf(d, kind) && d.Code == code; });
}

// The flag meant here is Generated, the field that also keeps DeleteDrawObject from bumping the
// node stamp.
void SelectFlaggedObjects(int16_t list)
{
    selectWhere(list, [](const DrawNode& d) { return d.Generated != 0; });
}

void SelectFlaggedObjectsOfKind(int16_t list, int16_t kind)
{
    selectWhere(list, [kind](const DrawNode& d) { return d.Generated != 0 && IsKindOf(d, kind); });
}

void SelectFlaggedObjectsOfKindAndCode(int16_t list, int16_t kind, int16_t code)
{
    selectWhere(list, [kind, code](const DrawNode& d) {
        return d.Generated != 0 && IsKindOf(d, kind) && d.Code == code;
    });
}

void DeleteSelectedObjects(int16_t list)
{
    DrawLink& chain = gSelectChain[list];
    // A node selected twice stands on the chain twice; it is deleted once.
    std::vector<bool> done(gDrawNode.size(), false);
    int32_t n = chain.First;
    for (int32_t steps = 0; IsNodeIndex(n) && steps < walkLimit(); ++steps) {
        const int32_t next = gDrawNode[n].SelectNext;
        if (!done[std::size_t(n)]) {
            done[std::size_t(n)] = true;
            DeleteDrawObject(int16_t(n));
        }
        n = next;
    }
    // Emptied in one step, since the slots it named are now free.
    chain = DrawLink{};
}

void DeleteSelectedObjectsOfKind(int16_t list, int16_t kind)
{
    DrawLink& chain = gSelectChain[list];
    std::vector<bool> done(gDrawNode.size(), false);
    int32_t p = -1;
    int32_t c = chain.First;
    for (int32_t steps = 0; IsNodeIndex(c) && steps < walkLimit(); ++steps) {
        // The done test also takes out a repeated entry of a node already deleted, whose Kind may
        // no longer tell. Example: on the chain 4, 7, 9 with only 7 of this kind, 4 is linked to 9
        // and Count drops from 3 to 2.
        if (IsKindOf(gDrawNode[c], kind) || done[std::size_t(c)]) {
            const int16_t t = gDrawNode[c].SelectNext;
            if (p == -1)
                chain.First = t;
            else
                gDrawNode[p].SelectNext = t;
            if (!done[std::size_t(c)]) {
                done[std::size_t(c)] = true;
                DeleteDrawObject(int16_t(c));
            }
            if (chain.Count > 0)
                --chain.Count;
            c = t;
        } else {
            p = c;
            c = gDrawNode[c].SelectNext;
        }
    }
}

} // namespace CommonETCModule

namespace CommonModule {

// Takes the Selected flag off the chained nodes and then empties the chain. The nodes themselves
// stay in their draw list.
void ClearSelectionChain(int16_t list)
{
    DrawLink& chain = gSelectChain[list];
    if (chain.Count > 0) {
        int32_t n = chain.First;
        for (int32_t i = 0; i < chain.Count && IsNodeIndex(n); ++i) {
            DrawNode& d = gDrawNode[n];
            d.Kind = int16_t(d.Kind & ~KindFlag::Selected);
            n = d.SelectNext;
        }
    }
    chain = DrawLink{};
}

void ClearMarkBits(int16_t list)
{
    walkList(list, [](int16_t n) {
        DrawNode& d = gDrawNode[n];
        d.Kind = int16_t(d.Kind & ~(KindFlag::Mark1 | KindFlag::Mark2));
    });
}

void RemoveMarkedObjects(int16_t list)
{
    // Has to come first: afterwards the chain could name slots that were freed below.
    ClearSelectionChain(list);
    int32_t p = -1;
    int32_t c = Drawlinks[list].First;
    for (int32_t steps = 0; IsNodeIndex(c) && steps < walkLimit(); ++steps) {
        // DeleteDrawObject overwrites Next with the free chain, so the successor is kept here.
        const int16_t t = gDrawNode[c].Next;
        if (gDrawNode[c].Kind & KindFlag::Mark2) {
            // p is the last node kept. With 4, 7, 9 and marks on 4 and 7, p stays -1 while First
            // moves to 7 and then to 9. Mark1 alone does not remove a node.
            if (p == -1)
                Drawlinks[list].First = t;
            else
                gDrawNode[p].Next = t;
            CommonETCModule::DeleteDrawObject(int16_t(c));
        } else {
            p = c;
        }
        c = t;
    }
}

// Marks the list's own kind as changed and the node table with it: list 5 bumps Tategu and Nodes.
// A list outside 1 to 11 bumps Nodes alone.
void BumpStampsForList(int16_t list)
{
    if (list >= 1 && list <= 3)
        BumpChangeStamp(StampTag::Room);
    else if (list >= 4 && list <= 6)
        BumpChangeStamp(StampTag::Tategu);
    else if (list >= 7 && list <= 9)
        BumpChangeStamp(StampTag::Kabe);
    else if (list == 10)
        BumpChangeStamp(StampTag::YanePlane);
    else if (list == 11)
        BumpChangeStamp(StampTag::Bihin);
    BumpChangeStamp(StampTag::Nodes);
}

} // namespace CommonModule
