#pragma once
// Slot primitives of the edge list shared by its operations.
#include <cstdint>
#include <cstdlib>

#include "plan/polygons/edge_list.h"
#include "plan/geometry/polygon_math.h"

namespace GaisyuModule::detail {

// Append at slot count (grows by 20 slots; error 6 beyond 32767 edges).
void appendEdge(const GaisyuEdge& e);
// Remove slot i: the last edge of the list moves into it.
void removeEdge(int i);
// Remove slots i and j at once (i examined, j its partner): the former
// second-to-last edge goes to j and the former last to i where they fill a
// freed slot below the new count.
void removePair(int i, int j);
// |dx| < t and |dy| < t.
inline bool near(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t t)
{
    const int64_t dx = int64_t(ax) - bx, dy = int64_t(ay) - by;
    return dx < t && -dx < t && dy < t && -dy < t;
}

// Tests of the split on one pair of edges, with integer arithmetic for
// axis-parallel edges. Only for coordinates within +-2^24 mm, where the
// line arithmetic of the general tests is exact and gives the same answers.
// Axis-parallel edges (1 horizontal, 2 vertical, 0 other or zero length).
// Within the exact coordinate range the line arithmetic on them comes out
// as whole numbers, so the same answers follow from integer tests.
inline int axisOf(const GaisyuEdge& e)
{
    if (e.sy == e.ey)
        return e.sx != e.ex ? 1 : 0;
    return e.sx == e.ex ? 2 : 0;
}

// Between the ends, or strictly within tol of one (tol >= 1).
inline bool alongWithin(int32_t p, int32_t a, int32_t b, int32_t tol)
{
    const int32_t lo = a < b ? a : b, hi = a < b ? b : a;
    return lo - tol < p && p < hi + tol;
}

inline bool onSegment(PlanPoint p, const GaisyuEdge& e, int axis, int32_t tol)
{
    if (axis == 1)
        return std::abs(p.y - e.sy) <= tol && alongWithin(p.x, e.sx, e.ex, tol);
    if (axis == 2)
        return std::abs(p.x - e.sx) <= tol && alongWithin(p.y, e.sy, e.ey, tol);
    return GaisyuMath::IsPointOnSegment(p, e.start(), e.end(), tol);
}

inline bool nearEnd32(PlanPoint p, const GaisyuEdge& e, int32_t m)
{
    return (std::abs(p.x - e.sx) <= m && std::abs(p.y - e.sy) <= m) ||
           (std::abs(p.x - e.ex) <= m && std::abs(p.y - e.ey) <= m);
}

// Step 1 of the split: a crossing X of i and j on both. X lies on the line
// of an axis-parallel edge, so only its position along it is tested.
inline bool crossingOnBoth(const GaisyuEdge& a, int ax, const GaisyuEdge& b, int bx, PlanPoint& X)
{
    if (ax != 0 && bx != 0) {
        if (ax == bx)
            return false; // parallel
        if (ax == 1) {
            X = {b.sx, a.sy};
            return alongWithin(X.x, a.sx, a.ex, 3) && alongWithin(X.y, b.sy, b.ey, 3);
        }
        X = {a.sx, b.sy};
        return alongWithin(X.y, a.sy, a.ey, 3) && alongWithin(X.x, b.sx, b.ex, 3);
    }
    return GaisyuMath::IntersectLines(a.start(), a.end(), b.start(), b.end(), X) && onSegment(X, a, ax, 3) &&
           onSegment(X, b, bx, 3);
}

// Small steps shared by the cleaning sweeps and their plain reference versions.
inline GaisyuEdge& edgeAt(int i) { return gGaisyuEdges.edges[std::size_t(i)]; }

// |dx| <= m and |dy| <= m against the start or the end of e.
inline bool nearEnd(PlanPoint p, const GaisyuEdge& e, int32_t m)
{
    const bool s = std::llabs(int64_t(p.x) - e.sx) <= m && std::llabs(int64_t(p.y) - e.sy) <= m;
    const bool t = std::llabs(int64_t(p.x) - e.ex) <= m && std::llabs(int64_t(p.y) - e.ey) <= m;
    return s || t;
}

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
    appendEdge(piece); // may reallocate: index again below
    GaisyuEdge& e = edgeAt(i);
    e.ex = X.x;
    e.ey = X.y;
}

} // namespace GaisyuModule::detail
