#include "plan/model/undo.h"

#include <bitset>
#include <vector>

#include "plan/model/object_store.h"

namespace UndoModule {

int16_t gUndoState = UndoNone;
vb::Array<int16_t> gUndoNodes;
int16_t gUndoCount = 0;
int16_t gUndoMax = 0;

namespace {

int16_t gHeldNode = -1;

void append(int16_t node)
{
    if (gUndoCount >= gUndoMax) {
        // The record cannot outgrow the node table, whose bound is 30000.
        if (gUndoMax > kNodeLimit)
            return;
        gUndoMax = int16_t(gUndoMax + 3);
        gUndoNodes.redimPreserve(gUndoMax);
    }
    gUndoNodes[gUndoCount++] = node;
}

// Hiding and showing elements changes what a save or a backup writes, so
// the stamps of their lists move (once per list).
void bumpLists(const std::bitset<kDrawListCount>& lists)
{
    for (int16_t l = 1; l < kDrawListCount; ++l)
        if (lists.test(std::size_t(l)))
            CommonModule::BumpStampsForList(l);
}

void clearRecord()
{
    gUndoNodes.erase();
    gUndoCount = 0;
    gUndoMax = 0;
    gUndoState = UndoNone;
}

} // namespace

int16_t CanUndo() { return gUndoState != UndoNone ? int16_t(-1) : int16_t(0); }

void HoldNode(int16_t node) { gHeldNode = node; }
int16_t HeldNode() { return gHeldNode; }

void DropRecord()
{
    clearRecord();
    gHeldNode = -1;
}

void CommitUndo()
{
    // Taken off the record first: the deletions below call ForgetNode.
    std::vector<int16_t> nodes(gUndoNodes.begin(), gUndoNodes.begin() + gUndoCount);
    clearRecord();
    std::vector<bool> done(gDrawNode.size(), false);
    for (const int16_t n : nodes) {
        if (!IsNodeIndex(n) || done[std::size_t(n)] || n == gHeldNode)
            continue;
        done[std::size_t(n)] = true;
        if (gDrawNode[n].Kind & KindFlag::Hidden)
            CommonETCModule::DeleteDrawObject(n);
    }
}

void BeginAddRecord()
{
    CommitUndo();
    gUndoState = UndoAdded;
}

void RecordAdded(int16_t node)
{
    if (IsNodeIndex(node))
        append(node);
}

void RecordNewAdded(int16_t node)
{
    CommitUndo();
    gUndoState = UndoAdded;
    RecordAdded(node);
}

void RecordDeleted(int16_t list, bool appendToRecord)
{
    if (!appendToRecord) {
        CommitUndo();
        gUndoState = UndoDeleted;
    }
    if (list < 1 || list >= kDrawListCount)
        return;
    DrawLink& chain = gSelectChain[list];
    int32_t n = chain.First;
    bool any = false;
    for (int32_t steps = 0; IsNodeIndex(n) && steps < int32_t(gDrawNode.size()); ++steps) {
        DrawNode& d = gDrawNode[n];
        // A node standing twice on the chain, or hidden already, is on the
        // record once.
        if (!(d.Kind & KindFlag::Hidden)) {
            append(int16_t(n));
            d.Kind = int16_t(d.Kind | KindFlag::Hidden);
            any = true;
        }
        n = d.SelectNext;
    }
    chain = DrawLink{};
    if (any)
        CommonModule::BumpStampsForList(list);
}

void Undo()
{
    std::bitset<kDrawListCount> lists;
    // A node listed twice turns over once.
    std::vector<bool> seen(gDrawNode.size(), false);
    const auto each = [&](auto&& f) {
        for (int32_t i = 0; i < gUndoCount; ++i) {
            const int16_t n = gUndoNodes[i];
            if (!IsNodeIndex(n) || n == gHeldNode || seen[std::size_t(n)])
                continue;
            seen[std::size_t(n)] = true;
            DrawNode& d = gDrawNode[n];
            if (d.List >= 1 && d.List < kDrawListCount)
                lists.set(std::size_t(d.List));
            f(n, d);
        }
    };
    // Each listed node turns over: an addition hides, a deletion shows. For a
    // record of one kind this is the same for all; a record that holds both
    // (a drawn element that replaced others) swaps them, and undoing again
    // swaps them back.
    const auto turnOver = [](int16_t, DrawNode& d) { d.Kind = int16_t(d.Kind ^ KindFlag::Hidden); };
    switch (gUndoState) {
    case UndoAdded:
        each(turnOver);
        gUndoState = UndoAddedUndone;
        break;
    case UndoAddedUndone:
    case UndoDeleted:
        // The restored nodes lose their selected bit with the clearing below.
        each(turnOver);
        gUndoState = UndoAdded;
        break;
    default:
        break;
    }
    bumpLists(lists);
    // An undo ends with nothing selected. Hidden-and-selected nodes are not
    // on any chain, so the selected bit is cleared on every listed node too.
    for (int32_t i = 0; i < gUndoCount; ++i)
        if (DrawNode* d = gUndoNodes[i] != gHeldNode ? gDrawNode.find(gUndoNodes[i]) : nullptr)
            d->Kind = int16_t(d->Kind & ~KindFlag::Selected);
    for (int16_t l = 1; l < kDrawListCount; ++l)
        CommonModule::ClearSelectionChain(l);
}

void ForgetNode(int16_t node)
{
    if (node == gHeldNode)
        gHeldNode = -1;
    int16_t k = 0;
    for (int16_t i = 0; i < gUndoCount; ++i)
        if (gUndoNodes[i] != node)
            gUndoNodes[k++] = gUndoNodes[i];
    gUndoCount = k;
}

} // namespace UndoModule
