/*
 * Keeps the shared list of directed edges that outlines are built on, and offers the basic
 * operations of filling, searching and emptying it. Polygons enter edge by edge through
 * appendEdge, and removals close the gap with edges from the tail, so any index a caller holds may
 * name another edge after a removal. A frame is no more than a start index on a small stack.
 * FindEdge, GetEdge, DeleteEdge and the pop functions ignore it and work on the whole list.
 */
#include "plan/polygons/edge_list.h"

#include <algorithm>
#include <stdexcept>

#include "plan/polygons/edge_list_internal.h"
#include "plan/geometry/outline_loops.h"
#include "plan/geometry/polygon_math.h"
#include "platform/vb/error.h"

GaisyuEdgeList gGaisyuEdges;

namespace GaisyuModule {

using namespace GaisyuMath;

namespace detail {

// The vector holds one slot more than the capacity. With capacity 100 the 101st edge raises it to
// 120 and the vector to 121 slots; from 32760 the step is cut to end at 32767. Growth also starts
// from 0, so appending works after FreeEdgeList.
void appendEdge(const GaisyuEdge& e)
{
    GaisyuEdgeList& L = gGaisyuEdges;
    if (L.count >= L.capacity) {
        // 20 more slots, at most up to the 32767 edges a 16-bit count holds.
        if (L.capacity >= INT16_MAX)
            throw vb::RuntimeError(vb::ErrOverflow);
        L.capacity = int16_t(std::min<int32_t>(int32_t(L.capacity) + 20, INT16_MAX));
        L.edges.resize(std::size_t(L.capacity) + 1);
    }
    if (L.count == INT16_MAX)
        throw vb::RuntimeError(vb::ErrOverflow);
    L.edges[std::size_t(L.count)] = e;
    ++L.count;
}

// Does not check i. A loop that removes while scanning must look at slot i again, since it now
// holds the former last edge.
void removeEdge(int i)
{
    GaisyuEdgeList& L = gGaisyuEdges;
    --L.count;
    L.edges[std::size_t(i)] = L.edges[std::size_t(L.count)];
}

// Needs two different valid slots. With 10 edges, removing 2 and 5 puts slot 8 into 5 and slot 9
// into 2, leaving 8. PartnerIndex::removeBoth mirrors these moves, so both must change together.
void removePair(int i, int j)
{
    GaisyuEdgeList& L = gGaisyuEdges;
    const int c = L.count;
    const int last = c - 1, second = c - 2;
    const int nc = c - 2;
    // Movers: the last two slots that are neither i nor j, in the order
    // second-to-last, last; freed: i and j where below the new count.
    const bool iFree = i < nc, jFree = j < nc;
    const bool secondMoves = second != i && second != j;
    const bool lastMoves = last != i && last != j;
    if (iFree && jFree) {
        // both movers exist
        const GaisyuEdge es = L.edges[std::size_t(second)];
        const GaisyuEdge el = L.edges[std::size_t(last)];
        L.edges[std::size_t(j)] = es;
        L.edges[std::size_t(i)] = el;
    } else if (iFree || jFree) {
        const int slot = iFree ? i : j;
        // One of the pair sits in the two slots being cut off, so the other of those slots moves.
        // With 10 edges, removing 2 and 9 moves slot 8 into 2; removing 2 and 8 moves slot 9.
        const int from = secondMoves ? second : last;
        (void)lastMoves;
        L.edges[std::size_t(slot)] = L.edges[std::size_t(from)];
    }
    L.count = int16_t(nc);
}


} // namespace detail

using detail::appendEdge;
using detail::removeEdge;

// Also puts insideOffset back to 4, dropping a value set through SetInsideOffset; FreeEdgeList
// leaves it alone.
void InitEdgeList()
{
    GaisyuEdgeList& L = gGaisyuEdges;
    L.edges.assign(101, GaisyuEdge{});
    L.count = 0;
    L.capacity = 100;
    for (auto& f : L.frameStack)
        f = 0;
    L.frameTop = 0;
    L.insideOffset = 4;
}

void FreeEdgeList()
{
    GaisyuEdgeList& L = gGaisyuEdges;
    L.edges.clear();
    L.edges.shrink_to_fit();
    L.count = 0;
    L.capacity = 0;
    for (auto& f : L.frameStack)
        f = 0;
    L.frameTop = 0;
}

void PushEdgeFrame()
{
    GaisyuEdgeList& L = gGaisyuEdges;
    if (L.frameTop >= 4)
        throw std::logic_error("edge list: too many frames");
    ++L.frameTop;
    L.frameStack[L.frameTop] = L.count;
}

// Drops the frame's edges by setting the count back to where the frame began. This assumes the
// older slots were untouched meanwhile; a whole-list removal would move frame edges into them.
void PopEdgeFrame()
{
    GaisyuEdgeList& L = gGaisyuEdges;
    if (L.frameTop <= 0)
        throw std::logic_error("edge list: no frame to pop");
    L.count = L.frameStack[L.frameTop];
    --L.frameTop;
}

// Keeps the edges, which now belong to the frame below. At frame 0 it does nothing, where
// PopEdgeFrame throws.
void JoinEdgeFrame()
{
    GaisyuEdgeList& L = gGaisyuEdges;
    if (L.frameTop > 0)
        --L.frameTop;
}

void AddEdge(PlanPoint start, PlanPoint end, int16_t tag)
{
    appendEdge(GaisyuEdge{start.x, start.y, end.x, end.y, tag});
}

static int clampCount(std::span<const PlanPoint> pts, int16_t n)
{
    if (n <= 0)
        return 0;
    return int(std::min<std::size_t>(std::size_t(n), pts.size()));
}

void AddPolygonEdges(std::span<const PlanPoint> pts, int16_t n16, int16_t tag)
{
    const int n = clampCount(pts, n16);
    if (n == 0)
        return;
    // Each loop is closed on its own last point, so no edge runs from one loop to the next.
    if (OutlineLoops::HasSeveral(pts.first(std::size_t(n)))) {
        for (const auto& loop : OutlineLoops::Split(pts.first(std::size_t(n))))
            AddPolygonEdges(loop, int16_t(loop.size()), tag);
        return;
    }
    // Starting from the last point makes the closing edge come first. A single point gives one
    // edge of zero length.
    PlanPoint prev = pts[std::size_t(n - 1)];
    for (int i = 0; i < n; ++i) {
        const PlanPoint p = pts[std::size_t(i)];
        appendEdge(GaisyuEdge{prev.x, prev.y, p.x, p.y, tag});
        prev = p;
    }
}

// Visits the points in the same order as AddPolygonEdges and swaps the ends, so triangle A, B, C
// gives A->C, B->A, C->B.
void AddPolygonEdgesReversed(std::span<const PlanPoint> pts, int16_t n16, int16_t tag)
{
    const int n = clampCount(pts, n16);
    if (n == 0)
        return;
    if (OutlineLoops::HasSeveral(pts.first(std::size_t(n)))) {
        for (const auto& loop : OutlineLoops::Split(pts.first(std::size_t(n))))
            AddPolygonEdgesReversed(loop, int16_t(loop.size()), tag);
        return;
    }
    PlanPoint prev = pts[std::size_t(n - 1)];
    for (int i = 0; i < n; ++i) {
        const PlanPoint p = pts[std::size_t(i)];
        appendEdge(GaisyuEdge{p.x, p.y, prev.x, prev.y, tag});
        prev = p;
    }
}

// Returns the lowest matching slot and does not tell which direction matched.
int16_t FindEdge(PlanPoint p, PlanPoint q)
{
    const GaisyuEdgeList& L = gGaisyuEdges;
    for (int i = 0; i < L.count; ++i) {
        const GaisyuEdge& e = L.edges[std::size_t(i)];
        if (detail::near(e.sx, e.sy, p.x, p.y, 10) && detail::near(e.ex, e.ey, q.x, q.y, 10))
            return int16_t(i);
        if (detail::near(e.ex, e.ey, p.x, p.y, 10) && detail::near(e.sx, e.sy, q.x, q.y, 10))
            return int16_t(i);
    }
    return -1;
}

bool HasEdge(PlanPoint p, PlanPoint q) { return FindEdge(p, q) >= 0; }

void DeleteEdge(int16_t index)
{
    if (index < 0 || index >= gGaisyuEdges.count)
        throw vb::RuntimeError(vb::ErrSubscript);
    removeEdge(index);
}

// Not an upper bound for GetEdge or DeleteEdge while a frame is open, since their indexes count
// from slot 0.
int16_t GetEdgeCount()
{
    const GaisyuEdgeList& L = gGaisyuEdges;
    return int16_t(L.count - L.frameStart());
}

// Takes slot 0, which the last edge then fills, so edges A, B, C, D come out as A, D, C, B. On an
// empty list the outputs stay unchanged.
bool PopEdgeWithTag(PlanPoint& start, PlanPoint& end, int16_t& tag)
{
    GaisyuEdgeList& L = gGaisyuEdges;
    if (L.count <= 0)
        return false;
    const GaisyuEdge e = L.edges[0];
    start = e.start();
    end = e.end();
    tag = e.tag;
    removeEdge(0);
    return true;
}

bool PopEdge(PlanPoint& start, PlanPoint& end)
{
    int16_t tag = 0;
    return PopEdgeWithTag(start, end, tag);
}

bool GetEdge(int16_t index, PlanPoint& start, PlanPoint& end, int16_t& tag)
{
    const GaisyuEdgeList& L = gGaisyuEdges;
    if (index < 0 || index >= L.count)
        return false;
    const GaisyuEdge& e = L.edges[std::size_t(index)];
    start = e.start();
    end = e.end();
    tag = e.tag;
    return true;
}

void SetEdgeTag(int16_t index, int16_t tag)
{
    if (index < 0 || index >= gGaisyuEdges.count)
        throw vb::RuntimeError(vb::ErrSubscript);
    gGaisyuEdges.edges[std::size_t(index)].tag = tag;
}

int16_t SetInsideOffset(int16_t offset)
{
    const int16_t prev = gGaisyuEdges.insideOffset;
    gGaisyuEdges.insideOffset = offset;
    return prev;
}

} // namespace GaisyuModule
