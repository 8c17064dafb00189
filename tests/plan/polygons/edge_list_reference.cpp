// Plain slot-by-slot versions of the edge list's cleaning operations,
// transcribed straight from their definitions: the optimised operations must
// leave the list exactly as these do.
#include "edge_list_reference.h"

#include <cmath>
#include <cstdlib>

#include "plan/polygons/edge_list.h"
#include "plan/polygons/edge_list_internal.h"
#include "plan/geometry/polygon_math.h"

namespace edge_ref {

using namespace GaisyuMath;
using GaisyuModule::detail::near;
using GaisyuModule::detail::removeEdge;
using GaisyuModule::detail::removePair;
using GaisyuModule::detail::edgeAt;
using GaisyuModule::detail::nearEnd;
using GaisyuModule::detail::opposite;
using GaisyuModule::detail::same;
using GaisyuModule::detail::splitAt;

// Cleans the global edge list in place by comparing slots pair by pair. Splitting cuts edges where
// they cross or touch, so that partly shared sides become matching edges which the cancelling and
// duplicate passes can pair up. A removal refills the freed slot from the end of the list, so slot
// order is part of the result and a refilled slot has to be examined again. RemoveDuplicateEdges
// starts at slot 0, the other passes at the current frame's first slot.
bool SplitEdgesAtCrossings()
{
    GaisyuEdgeList& L = gGaisyuEdges;
    const int F = L.frameStart();
    const int E = L.count;
    int i = F;
    while (i < L.count) {
    restart:
        // Fixed for this pass: slots that a split adds past lim are met as j only after a restart
        // or at the next i.
        const int lim = L.count;
        for (int j = F; j < lim; ++j) {
        again:
            {
                const GaisyuEdge ei = edgeAt(i);
                const GaisyuEdge ej = edgeAt(j);
                PlanPoint X;
                if (IntersectLines(ei.start(), ei.end(), ej.start(), ej.end(), X) &&
                    IsPointOnSegment(X, ei.start(), ei.end(), 3) &&
                    IsPointOnSegment(X, ej.start(), ej.end(), 3)) {
                    bool splitJ = false;
                    // A crossing within 4 of an end counts as that end: an edge from (0,0) to
                    // (0,1000) crossed at y = 4 stays whole, at y = 5 it is cut.
                    if (!nearEnd(X, ej, 4)) {
                        splitAt(j, X);
                        splitJ = true;
                    }
                    // Slot i is read afresh because j can equal i, and then the split above has
                    // changed it.
                    if (!nearEnd(X, edgeAt(i), 4)) {
                        splitAt(i, X);
                        goto restart;
                    }
                    if (splitJ)
                        goto again;
                }
            }
            {
                const PlanPoint s = edgeAt(j).start();
                const GaisyuEdge ei = edgeAt(i);
                if (IsPointOnSegment(s, ei.start(), ei.end(), 2) && !nearEnd(s, ei, 5))
                    splitAt(i, s);
            }
            {
                const PlanPoint t = edgeAt(j).end();
                const GaisyuEdge ei = edgeAt(i);
                if (IsPointOnSegment(t, ei.start(), ei.end(), 2) && !nearEnd(t, ei, 5))
                    splitAt(i, t);
            }
        }
        ++i;
    }
    GaisyuModule::RemoveShortEdges(3);
    return L.count != E;
}

void CancelSharedEdges()
{
    GaisyuEdgeList& L = gGaisyuEdges;
    const int F = L.frameStart();
    int i = F;
    while (i < L.count) {
        int j = F;
        while (j < L.count) {
            if (j != i && opposite(edgeAt(i), edgeAt(j), 5)) {
                removePair(i, j);
                if (i < L.count) {
                    // Slot i holds another edge now, so its search starts over. With four edges,
                    // removing slots 0 and 2 brings the former slot 3 into slot 0.
                    j = F;
                    continue;
                }
                break;
            }
            if (j != i && same(edgeAt(i), edgeAt(j), 5)) {
                removeEdge(j);
                // When i was the last slot it has just moved into slot j:
                // it stays there (one of equal edges remains).
                if (i >= L.count)
                    break;
                // j stays put, since the former last edge may have moved into this slot
                // unexamined.
                continue;
            }
            ++j;
        }
        ++i;
    }
}

void RemoveRepeatedEdges()
{
    GaisyuEdgeList& L = gGaisyuEdges;
    const int F = L.frameStart();
    int a = F;
    while (a < L.count) {
        bool found = false;
        for (int b = F; b < L.count; ++b) {
            if (b != a && same(edgeAt(a), edgeAt(b), 5)) {
                found = true;
                break;
            }
        }
        // Dropping a, not its match, keeps the later copy; a advances only once its slot has no
        // equal left.
        if (found)
            removeEdge(a);
        else
            ++a;
    }
}

// An edge and its reverse count as duplicates here: (0,0)->(100,0) followed by its reverse leaves
// just the reverse, moved into slot 0.
void RemoveDuplicateEdges(int32_t t)
{
    GaisyuEdgeList& L = gGaisyuEdges;
    int a = 0;
    while (a < L.count) {
        bool found = false;
        for (int b = 0; b < L.count; ++b) {
            if (b != a && (same(edgeAt(a), edgeAt(b), t) || opposite(edgeAt(a), edgeAt(b), t))) {
                found = true;
                break;
            }
        }
        if (found)
            removeEdge(a);
        else
            ++a;
    }
}

} // namespace edge_ref
