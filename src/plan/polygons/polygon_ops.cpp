/*
 * Cleans, subtracts and intersects polygons by loading their sides into the one global edge list,
 * splitting them where they cross, cancelling shared ones and filtering the rest by midpoint
 * against offset regions. Each operation starts the list afresh, so edges left by an earlier one
 * must be read before the next call. Cleaning chains the surviving edges back into a polygon and
 * frees the list, while the other two leave their edges there for the caller.
 */
#include "plan/polygons/polygon_ops.h"

#include <cstdlib>

#include "plan/polygons/edge_list.h"
#include "plan/polygons/polygon_debug.h"
#include "plan/geometry/polygon_math.h"
#include "plan/polygons/polygon_offset.h"

namespace GaisyuModule {

void CleanPolygon(vb::Array<PlanPoint>& P, int16_t& n)
{
    InitEdgeList();
    const int16_t cnt = int16_t(std::min<int64_t>(n < 0 ? 0 : n, int64_t(P.size())));
    AddPolygonEdges(std::span<const PlanPoint>(P.data(), P.size()), cnt, 0);
    if (gGaisyuEdges.count > 0) {
        SplitEdgesAtCrossings();
        CancelSharedEdges();
        // The filter reads the polygon before the chain replaces it.
        const vb::Array<PlanPoint> original = P;
        RemoveEdgesInsidePolygon(std::span<const PlanPoint>(original.data(), original.size()), cnt, 0, -1);
        ChainEdgesToPolygon(P, n);
    }
    // Freed on the empty path too, where P and n stay as the caller passed them.
    FreeEdgeList();
}

bool SubtractPolygonEdges(std::span<const PlanPoint> A, int16_t nA, std::span<const PlanPoint> B, int16_t nB)
{
    InitEdgeList();
    AddPolygonEdges(A, nA, 1);
    // The sides of a triangle cannot cross one another, so the split is needed only from four
    // vertices on.
    if (nA > 3)
        SplitEdgesAtCrossings();
    CancelSharedEdges();
    PushEdgeFrame();
    // B runs backwards so that its part inside A bounds the difference in the same sense as A's
    // own sides.
    AddPolygonEdgesReversed(B, nB, 2);
    SplitEdgesAtCrossings();
    CancelSharedEdges();
    JoinEdgeFrame();
    RemoveShortEdges(3);
    // Only this split, made after the two frames are joined, decides the crossing part of the
    // result; the earlier ones do not count.
    const bool c = SplitEdgesAtCrossings();
    CancelSharedEdges();
    RemoveEdgesOutsidePolygon(A, nA, 0, -1);
    RemoveEdgesInsidePolygon(B, nB, 0, -1);
    return gGaisyuEdges.count > 0 && c;
}

bool IntersectPolygonEdges(std::span<const PlanPoint> A, int16_t nA, std::span<const PlanPoint> B, int16_t nB)
{
    InitEdgeList();
    AddPolygonEdges(B, nB, 1);
    SplitEdgesAtCrossings();
    CancelSharedEdges();
    PushEdgeFrame();
    AddPolygonEdges(A, nA, 2);
    SplitEdgesAtCrossings();
    CancelSharedEdges();
    JoinEdgeFrame();
    RemoveShortEdges(3);
    SplitEdgesAtCrossings();
    {
        uint32_t red = 0xFF, cyan = 0xFFFF00, red2 = 0xFF;
        platform::PictureBox* canvas = nullptr;
        DebugDrawPolygon(B, nB, red, canvas, 0);
        DebugDrawEdges(cyan, canvas);
        DebugDrawPolygon(A, nA, red2, canvas, 0);
    }
    RemoveEdgesOutsidePolygon(A, nA, 0, -1);
    RemoveEdgesOutsidePolygon(B, nB, 0, -1);
    // Where A and B share a side in the same direction, both copies pass the two filters, so one
    // has to go.
    RemoveRepeatedEdges();
    return gGaisyuEdges.count > 0;
}

int16_t FindEdgeContainingSegment(PlanPoint p, PlanPoint q, int16_t k)
{
    using GaisyuMath::sgn;
    const GaisyuEdgeList& L = gGaisyuEdges;
    const bool horizontal = std::llabs(int64_t(q.x) - p.x) > std::llabs(int64_t(q.y) - p.y);
    for (int i = k < 0 ? 0 : k; i < L.count; ++i) {
        const GaisyuEdge& e = L.edges[std::size_t(i)];
        // The product is at most 0 when p lies between the edge's ends on the main axis or level
        // with one: ends 0 and 100 with p at 40 give -1, with p at 120 give 1.
        const bool qualifies = horizontal
                                   ? sgn(int64_t(e.sx) - p.x) * sgn(int64_t(e.ex) - p.x) <= 0
                                   : sgn(int64_t(e.ey) - p.y) * sgn(int64_t(e.sy) - p.y) <= 0;
        if (qualifies && GaisyuMath::IsPointOnSegment(p, e.start(), e.end(), 3) &&
            GaisyuMath::IsPointOnSegment(q, e.start(), e.end(), 3))
            return int16_t(i);
    }
    return -1;
}

} // namespace GaisyuModule
