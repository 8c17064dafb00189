/*
 * Shifts polygon outlines sideways, turns them into regions, and uses such regions to remove edges
 * from the shared edge list. The plain path drops repeated vertices, offsets each corner and
 * builds a winding region. Outlines of more than four points go through a temporary frame of the
 * global edge list, where they are split, filtered and chained into loops that are offset and
 * united. That frame has to be popped before the removal functions can work on the caller's own
 * edges.
 */
#include "plan/geometry/polygon_offset.h"

#include <cmath>

#include "plan/geometry/edge_list.h"
#include "plan/geometry/edge_list_internal.h"
#include "plan/geometry/polygon_debug.h"
#include "plan/geometry/polygon_math.h"
#include "platform/vb/error.h"

namespace GaisyuModule {

namespace {

int32_t roundCoord(double v)
{
    int32_t r;
    if (!GaisyuMath::roundToLong(v, r))
        throw vb::RuntimeError(vb::ErrOverflow);
    return r;
}

// A negative count becomes 0 and a count beyond the span is cut to its size, so the loops stay
// within the points given.
std::size_t clampCount(std::span<const PlanPoint> pts, int16_t n)
{
    return n <= 0 ? 0 : std::min<std::size_t>(std::size_t(n), pts.size());
}

// Midpoint with each halving truncated toward zero.
inline PlanPoint midpoint(const GaisyuEdge& e)
{
    // The sum is taken in 64 bits because two 32-bit coordinates can overflow before they are
    // halved.
    return {int32_t((int64_t(e.sx) + e.ex) / 2), int32_t((int64_t(e.sy) + e.ey) / 2)};
}

// Judges each edge of the current frame by its midpoint alone and leaves outer frames untouched. A
// tag other than -1 spares the edges that carry it; -1 spares none.
void removeEdgesByRegion(const PlanRegion& R, int16_t tag, bool inside, bool debugMark)
{
    GaisyuEdgeList& L = gGaisyuEdges;
    const RegionBox box = R.bounds();
    int i = L.frameStart();
    while (i < L.count) {
        const GaisyuEdge& e = L.edges[std::size_t(i)];
        const PlanPoint M = midpoint(e);
        if (debugMark && tag == -1)
            DebugDrawPoint(M.x, M.y, 0xFF);
        if (tag != -1 && e.tag == tag) {
            ++i;
            continue;
        }
        const bool in = M.x >= box.left && M.x < box.right && M.y >= box.top && M.y < box.bottom &&
                        R.contains(M);
        // After a removal i stays put, so the edge that now occupies the slot is tested too.
        if (in == inside)
            detail::removeEdge(i);
        else
            ++i;
    }
}

} // namespace

// Each vertex moves d across its incoming edge and s along it, where s is d over the tangent of
// half the corner angle. With pred (0,100), P (0,0), succ (100,0) and d 10, cosT is 0, s is 10 and
// the result is (10,10). Travelled the other way round, the same corner gives (-10,-10), so the
// sign of d only has a meaning together with the outline's direction.
void OffsetPolygon(std::span<const PlanPoint> src, std::span<PlanPoint> dst, int16_t n16, int16_t d16)
{
    const int n = int(std::min(clampCount(src, n16), dst.size()));
    if (n <= 0)
        return;
    const double d = d16;
    bool firstRepeats = false;
    for (int i = 0; i < n; ++i) {
        const PlanPoint P = src[std::size_t(i)];
        const PlanPoint pred = src[std::size_t(i == 0 ? n - 1 : i - 1)];
        const PlanPoint succ = src[std::size_t(i == n - 1 ? 0 : i + 1)];
        const double ux = double(pred.x) - P.x, uy = double(pred.y) - P.y;
        const double vx = double(succ.x) - P.x, vy = double(succ.y) - P.y;
        const double Lu = std::sqrt(ux * ux + uy * uy), Lv = std::sqrt(vx * vx + vy * vy);
        const double cosT = Lu * Lv >= 0.001 ? (ux * vx + uy * vy) / (Lu * Lv) : -1.0;
        double s = 0;
        // Straight corners and sharp spikes keep s at 0 and are only shifted sideways; for a spike
        // the divisor would approach zero and throw the point far away.
        if (!(std::fabs(cosT) > 0.999))
            s = d / std::sqrt((1 - cosT) / (1 + cosT));
        if (ux * vy - uy * vx >= 0)
            s = -s;
        if (Lu >= 0.001) {
            const double hx = ux / Lu, hy = uy / Lu;
            dst[std::size_t(i)] = {roundCoord(P.x + s * hx + d * hy), roundCoord(P.y + s * hy - d * hx)};
        } else if (i > 0) {
            // A vertex on top of its predecessor has no edge direction, so it shares the
            // predecessor's result.
            dst[std::size_t(i)] = dst[std::size_t(i - 1)];
        } else {
            firstRepeats = true; // takes the last vertex's result below
        }
    }
    if (firstRepeats)
        dst[0] = dst[std::size_t(n - 1)];
}

PlanRegion CreateOffsetPolygonRgn(std::span<const PlanPoint> pts, int16_t n, int16_t d)
{
    vb::Array<PlanPoint> Q;
    int16_t m = 0;
    // Repeated vertices go first because a zero-length edge gives no direction to offset along.
    CopyWithoutRepeatedVertices(pts, n, Q, m);
    vb::Array<PlanPoint> R(n < 0 ? 0 : n);
    OffsetPolygon(std::span<const PlanPoint>(Q.data(), Q.size()), std::span<PlanPoint>(R.data(), R.size()), m, d);
    return CreatePolygonRgn(std::span<const PlanPoint>(R.data(), R.size()), m, kRgnWinding);
}

PlanRegion CreateOutlineOffsetRgn(std::span<const PlanPoint> pts, int16_t n, int16_t d)
{
    if (n <= 4)
        return CreateOffsetPolygonRgn(pts, n, d);
    GaisyuEdgeList& L = gGaisyuEdges;
    PushEdgeFrame();
    PlanRegion result;
    try {
        AddPolygonEdges(pts, n, 0);
        // Splitting has to come before the midpoint test below, since a piece that ran from inside
        // to outside would be judged wrongly by one point.
        SplitEdgesAtCrossings();
        CancelSharedEdges();
        {
            // For an outline of positive area, +4 moves the boundary inward, so pieces running
            // through the interior are caught while those on the outer boundary stay.
            const PlanRegion R4 = CreateOffsetPolygonRgn(pts, n, 4);
            removeEdgesByRegion(R4, -1, true, false);
        }
        // Termination relies on ChainEdgesToPolygon using up edges of the frame; loops of fewer
        // than three points are discarded.
        while (GetEdgeCount() > 0) {
            vb::Array<PlanPoint> loop;
            int16_t m = 0;
            ChainEdgesToPolygon(loop, m);
            if (m < 3)
                continue;
            vb::Array<PlanPoint> off(m);
            OffsetPolygon(std::span<const PlanPoint>(loop.data(), loop.size()),
                          std::span<PlanPoint>(off.data(), off.size()), m, d);
            const PlanRegion r = CreatePolygonRgn(std::span<const PlanPoint>(off.data(), off.size()), m, kRgnWinding);
            result = result.isNull() ? r : PlanRegion::united(result, r);
        }
    } catch (...) {
        if (L.frameTop > 0)
            PopEdgeFrame();
        throw;
    }
    PopEdgeFrame();
    return result;
}

void RemoveEdgesInsidePolygon(std::span<const PlanPoint> pts, int16_t n, int16_t offset, int16_t tag)
{
    const int16_t d = offset != 0 ? offset : gGaisyuEdges.insideOffset;
    // The temporary frame is already popped when this returns, so the removal below acts on the
    // caller's edges.
    const PlanRegion R = CreateOutlineOffsetRgn(pts, n, d);
    removeEdgesByRegion(R, tag, true, true);
}

void RemoveEdgesOutsidePolygon(std::span<const PlanPoint> pts, int16_t n, int16_t offset, int16_t tag)
{
    // The default is negated here, which moves the boundary to the opposite side from the one used
    // for inside removal.
    const int16_t d = offset != 0 ? offset : int16_t(-gGaisyuEdges.insideOffset);
    const PlanRegion R = CreateOutlineOffsetRgn(pts, n, d);
    removeEdgesByRegion(R, tag, false, false);
}

} // namespace GaisyuModule
