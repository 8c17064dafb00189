/*
 * Finds which plan object lies under a point; the searches return a node index, or -1 for none.
 * They walk a chain of nodes, filter by properties such as kind, code and layer, and then either
 * take the first outline that contains the point or keep the nearest edge within a tolerance.
 * Default tolerances are pixels turned into millimetres through gViewScaleX, so the reach of a
 * pick follows the current view scale. Some searches start at a given node, which lets a caller
 * resume behind an earlier hit.
 */
#include "plan/hit/hit_test.h"

#include <cmath>
#include <cstdlib>
#include <span>

#include "plan/draw/columns.h"
#include "plan/hit/hit_test_detail.h"
#include "plan/geometry/layer_codes.h"
#include "plan/geometry/outline_loops.h"
#include "plan/draw/plan_draw.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/polygons/polygon_debug.h"
#include "plan/polygons/polygon_debug_switch.h"
#include "plan/polygons/polygon_offset.h"
#include "plan/geometry/view_mapping.h"
#include "plan/model/kind_records.h"
#include "plan/model/storeys.h"

// The ends of the segment last accepted by HitTestEdgesInList; a search without a hit leaves the
// previous pair in place.
std::array<PlanPoint, 2> gHitSegment{};

namespace HitTestDetail {

bool PointInOutline(const PointArray& pts, int32_t n, int32_t x, int32_t y)
{
    if (n < 3 || !pts.inRange(n - 1) || !pts.inRange(0))
        return false;
    // data() points at the array's lower bound, so the pointer is shifted to make p[0] the element
    // with index 0.
    const PlanPoint* p = pts.data() + (0 - pts.lbound());
    int32_t x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (int32_t i = 1; i < n; ++i) {
        x0 = std::min(x0, p[i].x);
        x1 = std::max(x1, p[i].x);
        y0 = std::min(y0, p[i].y);
        y1 = std::max(y1, p[i].y);
    }
    // The box is half-open: for an outline from 0 to 10, x 0 goes on to the winding test and x 10
    // is outside. Any non-zero winding then counts as inside, whichever way the outline runs.
    if (x < x0 || x >= x1 || y < y0 || y >= y1)
        return false;
    return OutlineWinding(p, std::size_t(n), x, y) != 0;
}

// A layer of -1 accepts every node; for a specific layer, a node without a layer entry fails.
bool PassesLayer(int16_t node, int16_t layer)
{
    if (layer == -1)
        return true;
    const int16_t* l = gNodeLayer.find(node);
    return l && *l == layer;
}

// The horizontal scale is used for both axes. At the starting scale of 27, 10 pixels are 270 mm.
int32_t PixelsToMm(double pixels) { return RoundToLong(pixels * gViewScaleX); }

} // namespace HitTestDetail

using namespace HitTestDetail;

namespace {

// The predicate runs before the outline test, so geometry is examined only for nodes that already
// qualify. Returning true ends the walk, which makes the earliest match in the chain win over
// later ones that also contain p.
template <typename Pred>
int16_t firstHolding(int16_t start, PlanPoint p, Pred pred)
{
    int16_t found = -1;
    WalkFrom(start, [&](int16_t n, const DrawNode& node) {
        if (pred(n, node) && PointInOutline(node.Points, node.PointCount, p.x, p.y)) {
            found = n;
            return true;
        }
        return false;
    });
    return found;
}

// Distance of p from the line through a and b, measured only when p lies
// within the edge's span on its main axis. -1 when not measured.
int64_t edgeDistance(PlanPoint p, PlanPoint a, PlanPoint b, int32_t deadZone)
{
    if (!EdgeSpansPoint(a, b, p.x, p.y, deadZone))
        return -1;
    double la, lb, lc;
    CommonETCModule::LineEquation(a, b, la, lb, lc);
    // The line's normal is not of unit length, so the equation's value is divided by it. The
    // length comes from the hypot table, which must have been filled. A zero normal, as from
    // coinciding ends, counts as not measured.
    const float h = CommonModule::FastHypot(float(la), float(lb));
    if (!(h > 0))
        return -1;
    return RoundToLong(std::fabs(la * p.x + lb * p.y + lc) / h);
}

bool isCurve(const DrawNode& node)
{
    // Codes 12 to 15 and 40 to 43 qualify, for example: 12 / 4 is 3, and 40 / 4 is 10, which
    // leaves 3 after division by 7.
    return node.PointCount == 4 && ((node.Code / 4) % 7) == 3;
}

// The shared walk of the edge tests of a kind.
int16_t chainEdges(PlanPoint p, int16_t start, int16_t kind, int16_t code, PlanPoint& e1, PlanPoint& e2,
                   int32_t tolerance, int16_t layer, bool curves)
{
    // best starts as the tolerance and shrinks with each closer edge. The comparison is strict, so
    // an edge exactly at the tolerance is not hit and the earlier of two equally near edges stays.
    int32_t best = tolerance >= 1 ? tolerance : PixelsToMm(10);
    int16_t result = -1;
    // The callback returns false on every path, so the whole chain is searched for the nearest
    // edge. e1 and e2 are written only on a hit and keep the caller's values otherwise.
    WalkFrom(start, [&](int16_t n, const DrawNode& node) {
        if (!PassesLayer(n, layer) || (code != -1 && node.Code != code) || !IsKindOf(node, kind))
            return false;
        const int32_t cnt = node.PointCount;
        if (cnt < 1 || !node.Points.inRange(cnt - 1))
            return false;
        if (!curves && polygonDebugMode()) {
            uint32_t green = 0x00FF00;
            platform::PictureBox* canvas = nullptr;
            GaisyuModule::DebugDrawPolygon({node.Points.data(), std::size_t(cnt)}, int16_t(cnt), green, canvas, 0);
        }
        // A curve is tested as a whole and reports its first and last points as the edge, so the
        // straight lines between its control points do not count as sides.
        if (curves && isCurve(node)) {
            if (CommonVozurModule::IsNearBezierCurve(node.Points, p, best)) {
                result = n;
                e1 = node.Points[0];
                e2 = node.Points[3];
            }
            return false;
        }
        auto side = [&](PlanPoint a, PlanPoint b) {
            const int64_t d = edgeDistance(p, a, b, 0);
            // The test against 0 keeps the -1 of an unmeasured edge from passing as the nearest
            // distance.
            if (d >= 0 && d < best) {
                best = int32_t(d);
                result = n;
                e1 = a;
                e2 = b;
            }
        };
        const std::span<const PlanPoint> pts(node.Points.data(), std::size_t(cnt));
        if (OutlineLoops::HasSeveral(pts)) {
            // An outline round courtyards: each loop's own sides.
            OutlineLoops::ForEachSide(pts, side);
            return false;
        }
        // The modulo adds the closing side from the last point back to the first.
        for (int32_t i = 0; i < cnt; ++i)
            side(node.Points[i], node.Points[(i + 1) % cnt]);
        return false;
    });
    return result;
}

} // namespace

namespace CommonVozurModule {

// Considers only visible nodes on the current layer gCurLayer that have more than two points.
int16_t HitTestObjectInLayer(PlanPoint p, int16_t list)
{
    return firstHolding(FirstOf(list), p, [](int16_t n, const DrawNode& node) {
        const int16_t* l = gNodeLayer.find(n);
        return l && *l == gCurLayer && node.PointCount > 2 && (node.Kind & KindFlag::Hidden) == 0;
    });
}

// Works from a chain head supplied by the caller; HitTestListPolygons looks the head up by list
// number and returns -1 for an unknown list.
int16_t HitTestChainPolygons(PlanPoint p, const DrawLink& head, int16_t kind, int16_t layer)
{
    return firstHolding(head.First, p,
                        [&](int16_t n, const DrawNode& node) { return IsKindOf(node, kind) && PassesLayer(n, layer); });
}

int16_t HitTestListPolygons(PlanPoint p, int16_t list, int16_t kind, int16_t layer)
{
    const DrawLink* h = Drawlinks.find(list);
    return h ? HitTestChainPolygons(p, *h, kind, layer) : int16_t(-1);
}

// Accepts visible nodes with exactly this code whose Generated field is 0. HitTestListRegion is
// the same test by list number.
int16_t HitTestChainRegion(PlanPoint p, const DrawLink& head, int16_t code)
{
    return firstHolding(head.First, p, [&](int16_t, const DrawNode& node) {
        return (node.Kind & KindFlag::Hidden) == 0 && node.Code == code && node.Generated == 0;
    });
}

int16_t HitTestListRegion(PlanPoint p, int16_t list, int16_t code)
{
    const DrawLink* h = Drawlinks.find(list);
    return h ? HitTestChainRegion(p, *h, code) : int16_t(-1);
}

// Filters by kind in addition to code and Generated, and does not check the Hidden flag itself as
// HitTestChainRegion does.
int16_t HitTestListRegionOfKind(PlanPoint p, int16_t list, int16_t kind, int16_t code)
{
    return firstHolding(FirstOf(list), p, [&](int16_t, const DrawNode& node) {
        return IsKindOf(node, kind) && node.Generated == 0 && node.Code == code;
    });
}

// An offset of 0 tests the outline itself; any other value tests a region built from the shifted
// outline. Bad node indexes and outlines without points give kFalse.
int16_t PointInObjectRegion(int16_t node, int16_t offset, PlanPoint p)
{
    if (!IsNodeIndex(node))
        return kFalse;
    const DrawNode& obj = gDrawNode[node];
    const int32_t n = obj.PointCount;
    if (n < 1 || !obj.Points.inRange(n - 1))
        return kFalse;
    if (offset == 0)
        return truth(PointInOutline(obj.Points, n, p.x, p.y));
    // Outward: against the outline's own direction of travel.
    const std::span<const PlanPoint> pts(obj.Points.data(), std::size_t(n));
    try {
        // OffsetPolygon moves an outline of positive area inward for a positive distance, so the
        // sign is flipped to make a positive offset enlarge the object.
        const PlanRegion rgn = GaisyuModule::CreateOffsetPolygonRgn(pts, int16_t(n), int16_t(-offset));
        return truth(PtInRegion(rgn, p.x, p.y));
    } catch (const vb::RuntimeError&) {
        // An offset coordinate that does not fit 32 bits raises an error, which is answered as no
        // hit.
        return kFalse;
    }
}

// Measures only visible nodes of exactly two points and keeps the nearest; longer outlines belong
// to the edge searches by kind.
int16_t HitTestEdges(PlanPoint p, int16_t list, int32_t tolerance, int16_t layer)
{
    int32_t best = tolerance >= 1 ? tolerance : PixelsToMm(10);
    // At a very small scale the default can round to 0: 10 pixels at 0.04 mm are 0.4 mm. Since
    // distances must be strictly below best, 1 is the least value that still lets a direct hit
    // through.
    if (best < 1)
        best = 1;
    // An end within one pixel's worth of millimetres counts as level.
    const int32_t dead = std::max<int32_t>(1, RoundToLong(gViewScaleX));
    int16_t result = -1;
    WalkFrom(FirstOf(list), [&](int16_t n, const DrawNode& node) {
        if ((node.Kind & KindFlag::Hidden) || node.PointCount != 2 || !PassesLayer(n, layer) ||
            !node.Points.inRange(1))
            return false;
        const int64_t d = edgeDistance(p, node.Points[0], node.Points[1], dead);
        if (d >= 0 && d < best) {
            best = int32_t(d);
            result = n;
        }
        return false;
    });
    return result;
}

// Searches a list from its first node and treats curve nodes as curves. edgeStart and edgeEnd
// receive the nearest edge.
int16_t HitTestEdgesOfKind(PlanPoint p, int16_t list, int16_t kind, int16_t code, PlanPoint& edgeStart,
                           PlanPoint& edgeEnd, int32_t tolerance, int16_t layer)
{
    return chainEdges(p, FirstOf(list), kind, code, edgeStart, edgeEnd, tolerance, layer, true);
}

// The start node itself is included, so a caller continuing after a hit passes that node's Next.
// Here four-point curve nodes are measured by their straight sides.
int16_t HitTestChainEdges(PlanPoint p, int16_t startNode, int16_t kind, int16_t code, PlanPoint& edgeStart,
                          PlanPoint& edgeEnd, int32_t tolerance, int16_t layer)
{
    return chainEdges(p, startNode, kind, code, edgeStart, edgeEnd, tolerance, layer, false);
}

// Compares Kind for equality instead of through IsKindOf, looks only at the first two points, and
// uses a fixed reach of 5 pixels. The winning segment is also left in gHitSegment.
int16_t HitTestEdgesInList(PlanPoint p, int16_t list, int16_t kind, int16_t layer)
{
    int32_t best = PixelsToMm(5);
    int16_t result = -1;
    WalkFrom(FirstOf(list), [&](int16_t n, const DrawNode& node) {
        if (node.Kind != kind || !PassesLayer(n, layer) || node.PointCount < 2 || !node.Points.inRange(1))
            return false;
        const int64_t d = edgeDistance(p, node.Points[0], node.Points[1], 0);
        if (d >= 0 && d < best) {
            best = int32_t(d);
            result = n;
            gHitSegment = {node.Points[0], node.Points[1]};
        }
        return false;
    });
    return result;
}

// The tested line runs parallel to p1-p2 at the distance set by p3. With p1 (0,0), p2 (100,0), p3
// (0,30) and p (40,33), offset is 30, along is 40 and gap is 3.
int16_t HitTestDimensionChain(PlanPoint p, int16_t startNode, int16_t layer)
{
    int32_t best = PixelsToMm(10);
    int16_t result = -1;
    WalkFrom(startNode, [&](int16_t n, const DrawNode& node) {
        if (!PassesLayer(n, layer) || !IsKindOf(node, ObjKind::Sunpou) || node.PointCount < 3 ||
            !node.Points.inRange(2))
            return false;
        const PlanPoint p1 = node.Points[0], p2 = node.Points[1], p3 = node.Points[2];
        PlanVec u;
        double L = 0;
        CommonETCModule::VectorAndLength(p1, p2, u, L);
        // Coinciding base points give no direction to measure along.
        if (L < 0.0001)
            return false;
        const float ux = float(u.x), uy = float(u.y);
        const int32_t offset = RoundToLong(ux * float(int64_t(p3.y) - p1.y) - uy * float(int64_t(p3.x) - p1.x));
        const int32_t along = RoundToLong(ux * float(int64_t(p.x) - p1.x) + uy * float(int64_t(p.y) - p1.y));
        // The point must project onto the base: its start counts, its end at L does not.
        if (along < 0 || !(along < L))
            return false;
        const int64_t gap = std::llabs(int64_t(offset) -
                                       RoundToLong(ux * float(int64_t(p.y) - p1.y) - uy * float(int64_t(p.x) - p1.x)));
        if (gap < best) {
            best = int32_t(gap);
            result = n;
        }
        return false;
    });
    return result;
}

int16_t HitTestDimensionList(PlanPoint p, int16_t list, int16_t layer)
{
    return HitTestDimensionChain(p, FirstOf(list), layer);
}

// Takes the nearest edge, then checks the type in its record, and on a mismatch resumes behind
// that node. edgeStart and edgeEnd may therefore hold a rejected edge when the result is -1.
int16_t HitTestYaneLine(PlanPoint p, int16_t code, int16_t type, PlanPoint& edgeStart, PlanPoint& edgeEnd)
{
    int16_t r = HitTestEdgesOfKind(p, 10, ObjKind::YaneLine, code, edgeStart, edgeEnd, 0, -1);
    // No chain has more distinct nodes than gDrawNode, so this count bounds the loop even if the
    // Next links form a ring.
    int32_t guard = int32_t(gDrawNode.size());
    while (r != -1 && guard-- > 0) {
        const YaneLineRec* rec = gYaneLineRec.find(gDrawNode[r].RecIndex);
        if (rec && rec->LineType == type)
            return r;
        r = HitTestChainEdges(p, gDrawNode[r].Next, ObjKind::YaneLine, code, edgeStart, edgeEnd, 0, -1);
    }
    return -1;
}

// Gathers hits from two sources into one array: the YaneLine nodes of list 10 whose code is the
// storey, then Kabe nodes with code 0 on layer 2 in that storey's own list.
vb::Array<int16_t> CollectYaneLineHits(PlanPoint p, int16_t storey)
{
    vb::Array<int16_t> hits(0);
    int32_t count = 0;
    auto store = [&](int16_t n) {
        // The slot must exist before it is written, so room is added in steps and the array is cut
        // back to count at the end.
        if (count >= hits.ubound())
            hits.redimPreserve(count + 10);
        hits[count++] = n;
    };
    PlanPoint a, b;
    auto collect = [&](int16_t list, int16_t kind, int16_t code, int16_t layer) {
        // Each round takes the nearest hit in the rest of the chain and goes on behind it, so the
        // hits of one source come out in chain order.
        int16_t r = HitTestEdgesOfKind(p, list, kind, code, a, b, 0, layer);
        int32_t guard = int32_t(gDrawNode.size());
        while (r != -1 && guard-- > 0) {
            store(r);
            r = HitTestChainEdges(p, gDrawNode[r].Next, kind, code, a, b, 0, layer);
        }
    };
    collect(10, ObjKind::YaneLine, storey, -1);
    collect(CommonETCModule::GetKabeListOfStorey(storey), ObjKind::Kabe, 0, 2);
    hits.redimPreserve(count);
    return hits;
}

// Compares p with the first point of each Kabe node and takes the first one closer than the
// tolerance, not the nearest. If the list itself has no match, lists 8 and 9 fall back to lower
// lists with narrower type filters.
int16_t PickObjectInList(PlanPoint p, int16_t list, int16_t tolerance)
{
    auto pick = [&](int16_t l, auto typeOk) {
        int16_t found = -1;
        WalkFrom(FirstOf(l), [&](int16_t n, const DrawNode& node) {
            if (!IsKindOf(node, ObjKind::Kabe) || node.PointCount < 1 || !node.Points.inRange(0))
                return false;
            // The type that decides is stored in the record, so a node without one cannot match.
            const KabeRec* rec = gKabeRec.find(node.RecIndex);
            if (!rec || !typeOk(rec->LineType))
                return false;
            if (CommonModule::Distance(p, node.Points[0]) < tolerance) {
                found = n;
                return true;
            }
            return false;
        });
        return found;
    };
    const int16_t r = pick(list, [](int16_t t) { return Geom2Module::IsHasiraType(t, kFalse) != 0; });
    if (r != -1)
        return r;
    if (list == 8)
        return pick(7, [](int16_t t) { return t == 5 || t == 9; });
    if (list == 9) {
        // List 7 is tried before list 8, so a type 9 node there wins over a type 5 node in list 8.
        const int16_t q = pick(7, [](int16_t t) { return t == 9; });
        return q != -1 ? q : pick(8, [](int16_t t) { return t == 5; });
    }
    return -1;
}

int16_t PickObjectAt(PlanPoint p, int16_t list)
{
    const int32_t t = PixelsToMm(10);
    // The tolerance parameter has 16 bits: at 4000 mm per pixel, 10 pixels are 40000 mm, which is
    // held at 32767 instead of wrapping to a negative number.
    return PickObjectInList(p, list, int16_t(std::clamp<int32_t>(t, INT16_MIN, INT16_MAX)));
}

// The given node is examined too, so to step past a match, pass its Next.
int16_t FindNextObjectOfKindAndCode(int16_t node, int16_t kind, int16_t code)
{
    int16_t found = -1;
    WalkFrom(node, [&](int16_t n, const DrawNode& obj) {
        if (IsKindOf(obj, kind) && obj.Code == code) {
            found = n;
            return true;
        }
        return false;
    });
    return found;
}

int16_t FindObjectOfKindAndCode(int16_t list, int16_t kind, int16_t code)
{
    return FindNextObjectOfKindAndCode(FirstOf(list), kind, code);
}

// Follows the SelectNext links of a selection instead of the Next links of a list; the guard ends
// the walk if they form a ring.
int16_t FindObjectOfKind(const DrawLink& selectChain, int16_t kind)
{
    int16_t n = selectChain.First;
    int32_t guard = int32_t(gDrawNode.size());
    while (IsNodeIndex(n) && guard-- > 0) {
        if (IsKindOf(gDrawNode[n], kind))
            return n;
        n = gDrawNode[n].SelectNext;
    }
    return -1;
}

// The array's upper bound of 3 gives room for the four corners. When no rectangle can be made from
// the segment, the answer is kFalse.
int16_t PointInQuadRegion(PlanPoint p, PlanPoint a, PlanPoint b, int32_t width, int32_t height)
{
    PointArray quad(3);
    if (!MakeRectAlongSegment(a, b, width, height, quad))
        return kFalse;
    return truth(PointInOutline(quad, 4, p.x, p.y));
}

// Splits the plane by the segment's line and by the perpendicular through its middle. m is the
// position along the segment measured from the middle, and s tells the side. For (0,0) to (100,0)
// and the point (20,-5), m is -30 and s is -5, which gives 2. A segment without length gives 0,
// the same value as the far half with s at or above 0.
int16_t GetSegmentQuadrant(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t px, int32_t py)
{
    const float dx = float(int64_t(x1) - x0), dy = float(int64_t(y1) - y0);
    const float L = CommonModule::FastHypot(dx, dy);
    if (!(L > 0.0001f))
        return 0;
    const float ux = dx / L, uy = dy / L;
    const int32_t m = RoundToLong(double(float(int64_t(px) - x0) * ux + float(int64_t(py) - y0) * uy - L / 2));
    const int32_t s = RoundToLong(double(uy * float(int64_t(x0) - px) + ux * float(int64_t(py) - y0)));
    if (m < 0)
        return s >= 0 ? 1 : 2;
    return s < 0 ? 3 : 0;
}

} // namespace CommonVozurModule
