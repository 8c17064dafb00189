// Plain slot-by-slot versions of the edge list's cleaning operations,
// transcribed straight from their definitions: the optimised operations must
// leave the list exactly as these do.
#include "edge_list_reference.h"

#include <cmath>
#include <cstdlib>

#include "plan/geometry/edge_list.h"
#include "plan/geometry/edge_list_internal.h"
#include "plan/geometry/polygon_math.h"

namespace edge_ref {

using namespace GaisyuMath;
using GaisyuModule::detail::near;
using GaisyuModule::detail::removeEdge;
using GaisyuModule::detail::removePair;

namespace {

// The reference points into the vector's storage and is void after an edge is appended.
inline GaisyuEdge& edgeAt(int i) { return gGaisyuEdges.edges[std::size_t(i)]; }

// |dx| <= m and |dy| <= m against the start or the end of e.
inline bool nearEnd(PlanPoint p, const GaisyuEdge& e, int32_t m)
{
    // The coordinates are widened before subtracting: 2000000000 and -2000000000 differ by
    // 4000000000, which does not fit in 32 bits.
    const bool s = std::llabs(int64_t(p.x) - e.sx) <= m && std::llabs(int64_t(p.y) - e.sy) <= m;
    const bool t = std::llabs(int64_t(p.x) - e.ex) <= m && std::llabs(int64_t(p.y) - e.ey) <= m;
    return s || t;
}

// True when b runs the same way back: each start lies near the other's end, within t.
inline bool opposite(const GaisyuEdge& a, const GaisyuEdge& b, int32_t t)
{
    return near(a.sx, a.sy, b.ex, b.ey, t) && near(a.ex, a.ey, b.sx, b.sy, t);
}

// True when both run in the same direction; a reversed copy does not count.
inline bool same(const GaisyuEdge& a, const GaisyuEdge& b, int32_t t)
{
    return near(a.sx, a.sy, b.sx, b.sy, t) && near(a.ex, a.ey, b.ex, b.ey, t);
}

// Piece X -> end appended with e's tag, e keeps its start and ends at X.
inline void splitAt(int i, PlanPoint X)
{
    // Copied before e is shortened, so the piece keeps the old end. Splitting (0,0)-(100,0) at
    // (40,0) leaves (0,0)-(40,0) in slot i and appends (40,0)-(100,0).
    GaisyuEdge piece = edgeAt(i);
    piece.sx = X.x;
    piece.sy = X.y;
    GaisyuModule::detail::appendEdge(piece); // may reallocate: index again below
    GaisyuEdge& e = edgeAt(i);
    e.ex = X.x;
    e.ey = X.y;
}

} // namespace

// Cuts edges where they cross and where an end of one rests on another. The result compares the
// number of edges before and after, with short edges already removed.
bool SplitEdgesAtCrossings()
{
    GaisyuEdgeList& L = gGaisyuEdges;
    const int F = L.frameStart();
    const int E = L.count;
    int i = F;
    // The count is read anew each time, so appended pieces get their own turn as i.
    while (i < L.count) {
    restart:
        // Fixed for one pass: pieces appended meanwhile are not met as j until a restart takes a
        // new limit.
        const int lim = L.count;
        for (int j = F; j < lim; ++j) {
        again:
            {
                // Copies, because splitAt may move the storage while they are in use.
                const GaisyuEdge ei = edgeAt(i);
                const GaisyuEdge ej = edgeAt(j);
                PlanPoint X;
                if (IntersectLines(ei.start(), ei.end(), ej.start(), ej.end(), X) &&
                    IsPointOnSegment(X, ei.start(), ei.end(), 3) &&
                    IsPointOnSegment(X, ej.start(), ej.end(), 3)) {
                    bool splitJ = false;
                    // A crossing within 4 of an end in both x and y counts as a corner and makes
                    // no cut, which also keeps a fresh cut from being repeated.
                    if (!nearEnd(X, ej, 4)) {
                        splitAt(j, X);
                        splitJ = true;
                    }
                    if (!nearEnd(X, edgeAt(i), 4)) {
                        splitAt(i, X);
                        // Edge i is now shorter and there are new pieces, so it is compared with
                        // all edges from the frame start again.
                        goto restart;
                    }
                    // When j alone was cut, the same pair is looked at once more; X is now the end
                    // of j.
                    if (splitJ)
                        goto again;
                }
            }
            {
                // When j is i itself, the point is one of its own ends, so nearEnd prevents a cut.
                const PlanPoint s = edgeAt(j).start();
                const GaisyuEdge ei = edgeAt(i);
                if (IsPointOnSegment(s, ei.start(), ei.end(), 2) && !nearEnd(s, ei, 5))
                    splitAt(i, s);
            }
            {
                const PlanPoint t = edgeAt(j).end();
                // Read again, because the step above may just have shortened edge i.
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

// Two edges running opposite ways along the same line, within 5, both disappear; of edges running
// the same way one stays.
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
                    // Slot i now holds a different edge, which has not been compared with anything
                    // yet, so the scan begins again.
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
                // Goes on without advancing j, as removal has put another edge into that slot.
                continue;
            }
            ++j;
        }
        ++i;
    }
}

// Drops an edge while another with the same direction remains. Of three equal edges two go and the
// last stays, and opposite pairs are left alone.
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
        // After a removal a stays put, so the edge that took the slot is tested too.
        if (found)
            removeEdge(a);
        else
            ++a;
    }
}

// Starts at slot 0, so edges before the frame start take part as well. Reversed copies count as
// duplicates, but unlike in CancelSharedEdges one of the pair remains.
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
