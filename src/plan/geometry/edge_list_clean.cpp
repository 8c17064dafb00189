// Cleaning the edge list: splitting at crossings, cancelling shared edges,
// removing repeated, short and tagged edges, merging collinear ones.
#include <cmath>
#include <cstdlib>

#include "plan/geometry/edge_list.h"
#include "plan/geometry/edge_list_internal.h"
#include "plan/geometry/polygon_math.h"

namespace GaisyuModule {

using namespace GaisyuMath;
using detail::near;
using detail::removeEdge;
using detail::removePair;

namespace {

// The reference is good only until the list changes: an append may move the storage, and a removal
// puts another edge into the slot.
inline GaisyuEdge& edgeAt(int i) { return gGaisyuEdges.edges[std::size_t(i)]; }

// |dx| <= m and |dy| <= m against the start or the end of e.
inline bool nearEnd(PlanPoint p, const GaisyuEdge& e, int32_t m)
{
    // Inclusive, unlike near: with m = 4 a difference of 4 still counts as touching, while near
    // with t = 4 stops at 3.
    const bool s = std::llabs(int64_t(p.x) - e.sx) <= m && std::llabs(int64_t(p.y) - e.sy) <= m;
    const bool t = std::llabs(int64_t(p.x) - e.ex) <= m && std::llabs(int64_t(p.y) - e.ey) <= m;
    return s || t;
}

// The same stretch run the other way, as two outlines side by side have it along a common wall.
inline bool opposite(const GaisyuEdge& a, const GaisyuEdge& b, int32_t t)
{
    return near(a.sx, a.sy, b.ex, b.ey, t) && near(a.ex, a.ey, b.sx, b.sy, t);
}

inline bool same(const GaisyuEdge& a, const GaisyuEdge& b, int32_t t)
{
    return near(a.sx, a.sy, b.sx, b.sy, t) && near(a.ex, a.ey, b.ex, b.ey, t);
}

// Piece X -> end appended with e's tag, e keeps its start and ends at X.
inline void splitAt(int i, PlanPoint X)
{
    GaisyuEdge piece = edgeAt(i);
    piece.sx = X.x;
    piece.sy = X.y;
    detail::appendEdge(piece); // may reallocate: index again below
    GaisyuEdge& e = edgeAt(i);
    e.ex = X.x;
    e.ey = X.y;
}

} // namespace

// Tests each edge i against the list and cuts both where they cross. Pieces go to the end, so the
// outer loop reaches them later. Example: (0,0)-(100,0) and (50,-50)-(50,50) meet at (50,0); each
// keeps its first half and appends its second, so two edges become four. True when the count after
// the short edges have gone differs from the count at entry.
bool SplitEdgesAtCrossings()
{
    GaisyuEdgeList& L = gGaisyuEdges;
    const int F = L.frameStart();
    const int E = L.count;
    int i = F;
    while (i < L.count) {
    restart:
        // Fixed for this pass: pieces appended during it become partners of i only after a
        // restart.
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
                    if (!nearEnd(X, ej, 4)) {
                        splitAt(j, X);
                        splitJ = true;
                    }
                    if (!nearEnd(X, edgeAt(i), 4)) {
                        splitAt(i, X);
                        // Edge i now ends at X, so it is compared again from the first partner,
                        // this time with the new pieces included. X is now an end of the edge,
                        // which keeps nearEnd from allowing the same cut twice.
                        goto restart;
                    }
                    if (splitJ)
                        goto again;
                }
            }
            {
                // An end of j resting on i cuts i there. This also serves collinear overlaps,
                // which have no single crossing point.
                const PlanPoint s = edgeAt(j).start();
                const GaisyuEdge ei = edgeAt(i);
                if (IsPointOnSegment(s, ei.start(), ei.end(), 2) && !nearEnd(s, ei, 5))
                    splitAt(i, s);
            }
            {
                const PlanPoint t = edgeAt(j).end();
                // Read again because the step above may have shortened i.
                const GaisyuEdge ei = edgeAt(i);
                if (IsPointOnSegment(t, ei.start(), ei.end(), 2) && !nearEnd(t, ei, 5))
                    splitAt(i, t);
            }
        }
        ++i;
    }
    RemoveShortEdges(3);
    return L.count != E;
}

void RemoveShortEdges(int32_t t)
{
    GaisyuEdgeList& L = gGaisyuEdges;
    int i = L.frameStart();
    while (i < L.count) {
        const GaisyuEdge& e = edgeAt(i);
        // Both differences have to be below t, so this is a box and not a length: with t = 3, an
        // edge of (2, 2) goes and one of (3, 0) stays.
        if (std::llabs(int64_t(e.sx) - e.ex) < t && std::llabs(int64_t(e.sy) - e.ey) < t)
            removeEdge(i);
        else
            ++i;
    }
}

// Edges running opposite ways cancel and both go; for a match in the same direction only j is
// dropped. Slots before frameStart are left alone.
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
                    // Slot i now holds a different edge, which has to meet every partner from the
                    // start.
                    j = F;
                    continue;
                }
                break;
            }
            if (j != i && same(edgeAt(i), edgeAt(j), 5)) {
                removeEdge(j);
                continue;
            }
            ++j;
        }
        ++i;
    }
}

// Unlike CancelSharedEdges, this covers the whole list and removes both edges of a same-direction
// match too. Of three identical edges one is left, of four none.
void RemoveEdgePairs()
{
    GaisyuEdgeList& L = gGaisyuEdges;
    int i = 0;
    while (i < L.count) {
        int j = i + 1;
        while (j < L.count) {
            if (opposite(edgeAt(i), edgeAt(j), 5) || same(edgeAt(i), edgeAt(j), 5)) {
                removePair(i, j);
                j = i + 1;
                continue;
            }
            ++j;
        }
        ++i;
    }
}

// Drops an edge as long as another with the same direction remains, so one of three identical
// edges survives. Opposite edges are no match here.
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
        if (found)
            removeEdge(a);
        else
            ++a;
    }
}

// Direction doesn't matter here and the slots before frameStart take part as well; one edge of
// each identical set stays.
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

// Lengthens edge c by later edges that start at its end and run the same way: (0,0)-(100,0) and
// (100,0)-(250,0) become (0,0)-(250,0).
void MergeJoinedEdges(int32_t t)
{
    GaisyuEdgeList& L = gGaisyuEdges;
    for (int c = 0; c < L.count; ++c) {
        double ux, uy, len;
        VectorAndLength(edgeAt(c).start(), edgeAt(c).end(), ux, uy, len);
        if (!(len > 0.0001))
            ux = uy = 0; // shorter than 0.0001 mm: no direction
        int m = c + 1;
        while (m <= L.count - 1) {
            const GaisyuEdge& ec = edgeAt(c);
            const GaisyuEdge& em = edgeAt(m);
            if (near(em.sx, em.sy, ec.sx, ec.sy, t)) {
                ++m;
                continue;
            }
            if (near(em.sx, em.sy, ec.ex, ec.ey, t)) {
                double vx, vy, lv;
                VectorAndLength(em.start(), em.end(), vx, vy, lv);
                if (!(lv > 0.0001))
                    vx = vy = 0;
                // Compares unit vectors, so length plays no part and an edge turning straight back
                // doesn't match.
                if (std::fabs(ux - vx) < 0.001 && std::fabs(uy - vy) < 0.001) {
                    GaisyuEdge& c2 = edgeAt(c);
                    // em refers to slot m, so its end has to be copied before removeEdge refills
                    // that slot.
                    c2.ex = em.ex;
                    c2.ey = em.ey;
                    removeEdge(m);
                    continue;
                }
            }
            ++m;
        }
    }
}

// Starts at frameStart, so earlier edges stay even when they carry the tag.
void RemoveEdgesWithTag(int16_t tag)
{
    GaisyuEdgeList& L = gGaisyuEdges;
    int i = L.frameStart();
    while (i < L.count) {
        if (edgeAt(i).tag == tag)
            removeEdge(i);
        else
            ++i;
    }
}

// Starts at slot 0, so edges before frameStart also go unless they carry the tag.
void KeepEdgesWithTag(int16_t tag)
{
    GaisyuEdgeList& L = gGaisyuEdges;
    int i = 0;
    while (i < L.count) {
        if (edgeAt(i).tag != tag)
            removeEdge(i);
        else
            ++i;
    }
}

} // namespace GaisyuModule
