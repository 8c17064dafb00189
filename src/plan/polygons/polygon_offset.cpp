#include "plan/polygons/polygon_offset.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>
#include <cstdlib>

#include "plan/polygons/edge_list.h"
#include "plan/polygons/edge_list_internal.h"
#include "plan/polygons/polygon_debug.h"
#include "plan/polygons/polygon_debug_switch.h"
#include "plan/geometry/outline_loops.h"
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

std::size_t clampCount(std::span<const PlanPoint> pts, int16_t n)
{
    return n <= 0 ? 0 : std::min<std::size_t>(std::size_t(n), pts.size());
}

// Midpoint with each halving truncated toward zero.
inline PlanPoint midpoint(const GaisyuEdge& e)
{
    return {int32_t((int64_t(e.sx) + e.ex) / 2), int32_t((int64_t(e.sy) + e.ey) / 2)};
}

void removeEdgesByRegion(const PlanRegion& R, int16_t tag, bool inside, bool debugMark)
{
    GaisyuEdgeList& L = gGaisyuEdges;
    const RegionBox box = R.bounds();
    debugMark = debugMark && tag == -1 && polygonDebugMode();
    int i = L.frameStart();
    while (i < L.count) {
        const GaisyuEdge& e = L.edges[std::size_t(i)];
        const PlanPoint M = midpoint(e);
        if (debugMark)
            DebugDrawPoint(M.x, M.y, 0xFF);
        if (tag != -1 && e.tag == tag) {
            ++i;
            continue;
        }
        const bool in = M.x >= box.left && M.x < box.right && M.y >= box.top && M.y < box.bottom &&
                        R.contains(M);
        if (in == inside)
            detail::removeEdge(i);
        else
            ++i;
    }
}

} // namespace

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
        {
            // A right-angled corner between axis-parallel sides: cos is 0,
            // the along shift is d and the unit vector of u is a signed unit,
            // so the double arithmetic below gives these whole numbers.
            const int64_t ux = int64_t(pred.x) - P.x, uy = int64_t(pred.y) - P.y;
            const int64_t vx = int64_t(succ.x) - P.x, vy = int64_t(succ.y) - P.y;
            if (((ux == 0) != (uy == 0)) && ((vx == 0) != (vy == 0)) && ((ux == 0) != (vx == 0))) {
                const int64_t hx = GaisyuMath::sgn(ux), hy = GaisyuMath::sgn(uy);
                // The sign of the cross product (one of its terms is 0).
                const int64_t cross = hx * GaisyuMath::sgn(vy) - hy * GaisyuMath::sgn(vx);
                const int64_t s = cross >= 0 ? -int64_t(d16) : int64_t(d16);
                const int64_t x = P.x + s * hx + d16 * hy, y = P.y + s * hy - d16 * hx;
                if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX)
                    throw vb::RuntimeError(vb::ErrOverflow);
                dst[std::size_t(i)] = {int32_t(x), int32_t(y)};
                continue;
            }
        }
        const double ux = double(pred.x) - P.x, uy = double(pred.y) - P.y;
        const double vx = double(succ.x) - P.x, vy = double(succ.y) - P.y;
        const double Lu = std::sqrt(ux * ux + uy * uy), Lv = std::sqrt(vx * vx + vy * vy);
        const double cosT = Lu * Lv >= 0.001 ? (ux * vx + uy * vy) / (Lu * Lv) : -1.0;
        double s = 0;
        if (!(std::fabs(cosT) > 0.999))
            s = d / std::sqrt((1 - cosT) / (1 + cosT));
        if (ux * vy - uy * vx >= 0)
            s = -s;
        if (Lu >= 0.001) {
            const double hx = ux / Lu, hy = uy / Lu;
            dst[std::size_t(i)] = {roundCoord(P.x + s * hx + d * hy), roundCoord(P.y + s * hy - d * hx)};
        } else if (i > 0) {
            dst[std::size_t(i)] = dst[std::size_t(i - 1)];
        } else {
            firstRepeats = true; // takes the last vertex's result below
        }
    }
    if (firstRepeats)
        dst[0] = dst[std::size_t(n - 1)];
}

namespace {

PlanRegion offsetLoopRgn(std::span<const PlanPoint> pts, int16_t n, int16_t d)
{
    vb::Array<PlanPoint> Q;
    int16_t m = 0;
    CopyWithoutRepeatedVertices(pts, n, Q, m);
    vb::Array<PlanPoint> R(n < 0 ? 0 : n);
    OffsetPolygon(std::span<const PlanPoint>(Q.data(), Q.size()), std::span<PlanPoint>(R.data(), R.size()), m, d);
    return CreatePolygonRgn(std::span<const PlanPoint>(R.data(), R.size()), m, kRgnWinding);
}

} // namespace

PlanRegion CreateOffsetPolygonRgn(std::span<const PlanPoint> pts, int16_t n, int16_t d)
{
    const std::span<const PlanPoint> all = pts.first(std::min<std::size_t>(pts.size(), std::size_t(std::max<int16_t>(n, 0))));
    if (!OutlineLoops::HasSeveral(all))
        return offsetLoopRgn(pts, n, d);
    // Several loops (a storey perimeter with separate buildings or a
    // courtyard): those running as the first one does, less those running
    // the other way, each offset along its own sides.
    const auto loops = OutlineLoops::Split(all);
    const bool firstPositive = OutlineLoops::Area2(loops.front()) >= 0;
    PlanRegion outer, holes;
    for (const auto& loop : loops) {
        if (loop.size() < 3)
            continue;
        const PlanRegion r = offsetLoopRgn(loop, int16_t(loop.size()), d);
        PlanRegion& into = (OutlineLoops::Area2(loop) >= 0) == firstPositive ? outer : holes;
        into = into.isNull() ? r : PlanRegion::united(into, r);
    }
    if (outer.isNull())
        return PlanRegion::empty();
    return holes.isNull() ? outer : PlanRegion::subtracted(outer, holes);
}

namespace {

inline bool nearPt(PlanPoint a, PlanPoint b, int32_t t) { return detail::near(a.x, a.y, b.x, b.y, t); }

// A polygon whose own edges the outline procedure would leave as they are
// (no split, nothing cancelled, no edge inside the polygon shrunk by 4 mm)
// and chain back into the same cycle (every vertex a corner, no two
// vertices within 1 mm) has itself as its one outline loop. The region is
// then the offset polygon's, whichever vertex the chaining starts at.
bool outlineIsThePolygon(std::span<const PlanPoint> pts, int16_t n, PlanRegion& R4)
{
    using namespace GaisyuMath;
    const int cnt = int(clampCount(pts, n));
    if (cnt < 5 || cnt > 64 || gGaisyuEdges.frameTop >= 4 || gGaisyuEdges.count > INT16_MAX - cnt)
        return false;
    for (int k = 0; k < cnt; ++k) // where the distance arithmetic is exact
        if (std::abs(pts[std::size_t(k)].x) > (1 << 24) || std::abs(pts[std::size_t(k)].y) > (1 << 24))
            return false;
    struct Ed {
        PlanPoint s, e;
    };
    Ed ed[64];
    for (int k = 0; k < cnt; ++k)
        ed[k] = {pts[std::size_t(k == 0 ? cnt - 1 : k - 1)], pts[std::size_t(k)]};
    auto nearEnd = [](PlanPoint p, const Ed& e, int32_t m) {
        return (std::llabs(int64_t(p.x) - e.s.x) <= m && std::llabs(int64_t(p.y) - e.s.y) <= m) ||
               (std::llabs(int64_t(p.x) - e.e.x) <= m && std::llabs(int64_t(p.y) - e.e.y) <= m);
    };
    for (int a = 0; a < cnt; ++a) {
        // No short edge (the split ends by removing those), no two
        // vertices within 1 mm, every vertex a corner.
        if (nearPt(ed[a].s, ed[a].e, 3))
            return false;
        for (int b = a + 1; b < cnt; ++b)
            if (nearPt(pts[std::size_t(a)], pts[std::size_t(b)], 2))
                return false;
        double ux, uy, vx, vy;
        UnitDirection(ed[a].s, ed[a].e, ux, uy);
        const Ed& nx = ed[(a + 1) % cnt];
        UnitDirection(nx.s, nx.e, vx, vy);
        if (std::fabs(Cross2D(ux, uy, vx, vy)) < 0.001)
            return false;
    }
    for (int i = 0; i < cnt; ++i) {
        for (int j = 0; j < cnt; ++j) {
            if (i == j)
                continue;
            const Ed& ei = ed[i];
            const Ed& ej = ed[j];
            // Every test below needs the two edges within 8 mm of each other.
            if (std::min(ei.s.x, ei.e.x) - 16 > std::max(ej.s.x, ej.e.x) ||
                std::min(ej.s.x, ej.e.x) - 16 > std::max(ei.s.x, ei.e.x) ||
                std::min(ei.s.y, ei.e.y) - 16 > std::max(ej.s.y, ej.e.y) ||
                std::min(ej.s.y, ej.e.y) - 16 > std::max(ei.s.y, ei.e.y))
                continue;
            // No step of the split would act on the pair (the split's own
            // tests, integer ones for axis-parallel edges).
            const GaisyuEdge gi{ei.s.x, ei.s.y, ei.e.x, ei.e.y, 0}, gj{ej.s.x, ej.s.y, ej.e.x, ej.e.y, 0};
            const int ai = detail::axisOf(gi), aj = detail::axisOf(gj);
            PlanPoint X;
            if (detail::crossingOnBoth(gi, ai, gj, aj, X) && (!nearEnd(X, ej, 4) || !nearEnd(X, ei, 4)))
                return false;
            for (PlanPoint p : {ej.s, ej.e})
                if (detail::onSegment(p, gi, ai, 2) && !nearEnd(p, ei, 5))
                    return false;
            // Nothing opposite or equal to cancel.
            if ((nearPt(ei.s, ej.e, 5) && nearPt(ei.e, ej.s, 5)) || (nearPt(ei.s, ej.s, 5) && nearPt(ei.e, ej.e, 5)))
                return false;
        }
    }
    // No edge inside the polygon shrunk by 4 mm.
    R4 = CreateOffsetPolygonRgn(pts, n, 4);
    for (int k = 0; k < cnt; ++k) {
        const GaisyuEdge e{ed[k].s.x, ed[k].s.y, ed[k].e.x, ed[k].e.y, 0};
        if (R4.contains(midpoint(e)))
            return false;
    }
    return true;
}


// A list of several loops is an outline already (a storey perimeter): its
// courtyards stay out, which a union of resolved loops would fill.
bool severalLoops(std::span<const PlanPoint> pts, int16_t n)
{
    return OutlineLoops::HasSeveral(pts.first(std::min<std::size_t>(pts.size(), std::size_t(std::max<int16_t>(n, 0)))));
}

} // namespace

PlanRegion CreateOutlineOffsetRgn(std::span<const PlanPoint> pts, int16_t n, int16_t d)
{
    if (n <= 4 || severalLoops(pts, n))
        return CreateOffsetPolygonRgn(pts, n, d);
    PlanRegion R4;
    if (outlineIsThePolygon(pts, n, R4)) {
        // No vertex repeats here, so the test's own region is the answer for
        // the usual inside offset.
        if (d == 4)
            return R4;
        const std::size_t cnt = clampCount(pts, n);
        std::vector<PlanPoint> off(cnt);
        OffsetPolygon(pts.first(cnt), off, int16_t(cnt), d);
        return CreatePolygonRgn(off, int16_t(cnt), kRgnWinding);
    }
    return detail::CreateOutlineOffsetRgnByEdges(pts, n, d);
}

PlanRegion detail::CreateOutlineOffsetRgnByEdges(std::span<const PlanPoint> pts, int16_t n, int16_t d)
{
    if (n <= 4 || severalLoops(pts, n))
        return CreateOffsetPolygonRgn(pts, n, d);
    GaisyuEdgeList& L = gGaisyuEdges;
    PushEdgeFrame();
    PlanRegion result;
    try {
        AddPolygonEdges(pts, n, 0);
        SplitEdgesAtCrossings();
        CancelSharedEdges();
        {
            const PlanRegion R4 = CreateOffsetPolygonRgn(pts, n, 4);
            removeEdgesByRegion(R4, -1, true, false);
        }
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

// Whether any midpoint of the current frame (of an edge the filter would
// test) lies in the polygon's box widened by the farthest an offset corner
// can move: a corner moves by d across its side and at most d / tan(half
// the corner) along it, and corners sharper than |cos| 0.999 move across
// only, so along it at most 44.7 d; outline loops of a polygon of more than
// four vertices have their corners on its sides or within 8 mm of them. When
// no midpoint lies in that box, the inside filter cannot remove anything.
namespace {

struct MidBox {
    int64_t x0, y0, x1, y1;
};

// The polygon's box widened by the farthest an offset corner can move; an
// empty polygon gives no box (the filter itself then decides).
bool midpointBox(std::span<const PlanPoint> pts, int16_t n, int16_t d, MidBox& b)
{
    const std::size_t cnt = clampCount(pts, n);
    if (cnt == 0)
        return false;
    int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
    for (std::size_t k = 0; k < cnt; ++k) {
        x0 = std::min<int64_t>(x0, pts[k].x);
        y0 = std::min<int64_t>(y0, pts[k].y);
        x1 = std::max<int64_t>(x1, pts[k].x);
        y1 = std::max<int64_t>(y1, pts[k].y);
    }
    const int64_t m = 16 + 46 * int64_t(std::abs(int32_t(d)));
    b = {x0 - m, y0 - m, x1 + m, y1 + m};
    return true;
}

} // namespace

static bool midpointNearPolygon(std::span<const PlanPoint> pts, int16_t n, int16_t d, int16_t tag)
{
    MidBox b;
    if (!midpointBox(pts, n, d, b))
        return true; // let the filter itself decide
    const GaisyuEdgeList& L = gGaisyuEdges;
    for (int i = L.frameStart(); i < L.count; ++i) {
        const GaisyuEdge& e = L.edges[std::size_t(i)];
        if (tag != -1 && e.tag == tag)
            continue;
        const PlanPoint M = midpoint(e);
        if (M.x >= b.x0 && M.x <= b.x1 && M.y >= b.y0 && M.y <= b.y1)
            return true;
    }
    return false;
}

void RemoveEdgesInsidePolygon(std::span<const PlanPoint> pts, int16_t n, int16_t offset, int16_t tag)
{
    const int16_t d = offset != 0 ? offset : gGaisyuEdges.insideOffset;
    // Outside debug mode (which marks every midpoint) a polygon far from
    // every edge needs no region.
    if (!polygonDebugMode() && !midpointNearPolygon(pts, n, d, tag))
        return;
    const PlanRegion R = CreateOutlineOffsetRgn(pts, n, d);
    removeEdgesByRegion(R, tag, true, true);
}

void RemoveEdgesInsidePolygons(std::span<const PolygonRef> polys)
{
    // Edges are only removed from here on, so a polygon whose box holds no
    // midpoint of the frame as it stands now removes nothing later either.
    // (Debug mode marks every midpoint of every polygon's pass: no skipping.)
    const int16_t d = gGaisyuEdges.insideOffset;
    const bool screen = !polygonDebugMode();
    thread_local std::vector<PlanPoint> mids;
    mids.clear();
    if (screen) {
        const GaisyuEdgeList& L = gGaisyuEdges;
        for (int i = L.frameStart(); i < L.count; ++i)
            mids.push_back(midpoint(L.edges[std::size_t(i)]));
        std::sort(mids.begin(), mids.end(), [](PlanPoint a, PlanPoint b) { return a.x < b.x; });
    }
    for (const PolygonRef& p : polys) {
        MidBox b;
        if (screen && midpointBox(p.pts, p.n, d, b)) {
            auto it = std::lower_bound(mids.begin(), mids.end(), b.x0,
                                       [](PlanPoint m, int64_t x) { return m.x < x; });
            bool near = false;
            for (; it != mids.end() && it->x <= b.x1 && !near; ++it)
                near = it->y >= b.y0 && it->y <= b.y1;
            if (!near)
                continue;
            // Near an edge as the frame stood: the region decides (whether
            // an edge near it is still there only saves building it).
            const PlanRegion R = CreateOutlineOffsetRgn(p.pts, p.n, d);
            removeEdgesByRegion(R, -1, true, false);
            continue;
        }
        RemoveEdgesInsidePolygon(p.pts, p.n, 0, -1);
    }
}

void RemoveEdgesOutsidePolygon(std::span<const PlanPoint> pts, int16_t n, int16_t offset, int16_t tag)
{
    const int16_t d = offset != 0 ? offset : int16_t(-gGaisyuEdges.insideOffset);
    const PlanRegion R = CreateOutlineOffsetRgn(pts, n, d);
    removeEdgesByRegion(R, tag, false, false);
}

} // namespace GaisyuModule
