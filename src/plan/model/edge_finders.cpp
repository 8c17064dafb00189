/*
 * Finds the outline edge closest to a plan point and tests points against outlines. The finders
 * walk a draw list, or the points of one node, drop what fails the kind, layer or side test, and
 * keep the nearest edge inside a tolerance that follows the view scale. Room edges are measured in
 * single precision; walls, fittings and storey outlines share a helper that works with rounded
 * distances. The region functions build a polygon, often offset, and take a runtime error as no
 * region or no hit. List walks are limited by the size of the node table, so a chain that loops
 * still ends.
 */
#include "plan/model/edge_finders.h"

#include <cmath>
#include <cstdlib>
#include <span>

#include "plan/geometry/outline_loops.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/polygons/polygon_offset.h"
#include "plan/geometry/view_mapping.h"
#include "plan/model/object_store.h"

namespace {

// With gViewScaleX 20 and f 50 the result is 100. With 0.1 and 30 the 0.3 rounds to 0 and is
// raised to 1: edges must be strictly nearer than the tolerance, so 0 would refuse even a point on
// the edge.
int32_t tolerance(int16_t f)
{
    const int32_t t = RoundToLong(gViewScaleX / 10.0 * f);
    return t < 1 ? 1 : t;
}

// D is the line equation's value at the point, and only its sign counts. D = 0 passes for both
// sides; a side other than 0, 1 or 2 passes nothing.
bool sideOk(int16_t side, double D) { return side == 0 || (side == 1 && D <= 0) || (side == 2 && D >= 0); }

bool passesLayer(int16_t node, int16_t layer)
{
    if (layer == -1)
        return true;
    // A node without an entry in the layer table fails when a particular layer is asked for.
    const int16_t* l = gNodeLayer.find(node);
    return l && *l == layer;
}

// Rounded forms (walls, fittings, storey outlines): D rounded, distance
// rounded; hypot by fast table or plain square root.
bool roundedEdge(PlanPoint P, PlanPoint Q, int32_t x, int32_t y, int16_t side, bool fast, int32_t& dist)
{
    double a, b, c;
    CommonETCModule::LineEquation(P, Q, a, b, c);
    // Rounding comes before the side test, so a D of 0.4 becomes 0 and the edge passes for side 1
    // as well as side 2.
    const int32_t D = RoundToLong(a * x + b * y + c);
    if (!sideOk(side, D))
        return false;
    // Written as a negated test below so that NaN is refused along with 0 before the division.
    const double h = fast ? double(CommonModule::FastHypot(float(a), float(b))) : std::sqrt(a * a + b * b);
    if (!(h > 0))
        return false;
    // With a = 3, b = 4 and D = 52, h is 5 and the distance 10.4 becomes 10.
    dist = RoundToLong(std::fabs(double(D)) / h);
    return true;
}

// The nearest rounded edge so far; best starts at the tolerance. An edge in
// span and on the asked side takes its place when strictly nearer.
struct NearestRoundedEdge {
    int32_t best;
    // p and q are the caller's own variables, overwritten at each improvement and left alone when
    // no edge is accepted.
    PlanPoint& p;
    PlanPoint& q;

    bool offer(PlanPoint P, PlanPoint Q, int32_t x, int32_t y, int32_t spanTol, int16_t side, bool fast)
    {
        int32_t dist = 0;
        // The order of the tests matters: dist holds a distance only after roundedEdge succeeds.
        // Among equally near edges the first offered stays.
        if (!EdgeSpansPoint(P, Q, x, y, spanTol) || !roundedEdge(P, Q, x, y, side, fast, dist) || dist >= best)
            return false;
        best = dist;
        p = P;
        q = Q;
        return true;
    }
};

} // namespace

namespace CommonETCModule {

// Returns the number of the room node that owns the edge, not the edge's index.
int16_t FindEdgeNearPoint(int16_t firstNode, int32_t x, int32_t y, int16_t side, int16_t f, PlanPoint& p,
                          PlanPoint& q, int16_t layer)
{
    const int32_t tol = tolerance(f);
    float best = float(tol);
    int16_t result = -1;
    int32_t guard = int32_t(gDrawNode.size());
    for (int16_t n = firstNode; IsNodeIndex(n) && guard-- > 0; n = gDrawNode[n].Next) {
        const DrawNode& node = gDrawNode[n];
        if (!IsKindOf(node, ObjKind::Room) || !passesLayer(n, layer))
            continue;
        const int32_t cnt = node.PointCount;
        if (cnt < 1 || !node.Points.inRange(cnt - 1))
            continue;
        for (int32_t i = 0; i < cnt; ++i) {
            // The remainder closes the outline: with 4 points, edge 3 runs from point 3 back to
            // point 0.
            const PlanPoint P = node.Points[i], Q = node.Points[(i + 1) % cnt];
            if (!EdgeSpansPoint(P, Q, x, y, tol))
                continue;
            double a, b, c;
            LineEquation(P, Q, a, b, c);
            // Unlike in roundedEdge, D stays unrounded here, so a slight offset from the line
            // already decides the side.
            const float D = float(a) * float(x) + float(b) * float(y) + float(c);
            if (!sideOk(side, D))
                continue;
            const float h = std::sqrt(float(a) * float(a) + float(b) * float(b));
            if (!(h > 0))
                continue;
            const float dist = std::fabs(D) / h;
            if (dist < best) {
                // best is kept as a whole number while dist is compared unrounded: after 10.4 it
                // holds 10, and a later edge must come below 10.
                best = float(RoundToLong(dist));
                p = P;
                q = Q;
                result = n;
            }
        }
    }
    return result;
}

int16_t FindObjectEdgeNearPoint(int16_t storey, int32_t x, int32_t y, int16_t side, int16_t f, int16_t walls,
                                PlanPoint& p, PlanPoint& q, int16_t layer)
{
    // Lists 1 to 3 hold the rooms of the storeys; another storey gives a start of -1, and the room
    // search ends at once.
    const DrawLink* rooms = (storey >= 1 && storey <= 3) ? Drawlinks.find(storey) : nullptr;
    int16_t result = FindEdgeNearPoint(rooms ? rooms->First : int16_t(-1), x, y, side, f, p, q, layer);
    // A room edge within tolerance wins even if a wall is nearer. Walls are searched only for
    // walls = -1, not for other nonzero values.
    if (result != -1 || walls != -1)
        return result;
    if (storey < 1 || storey > 3)
        return -1;
    const int32_t tol = tolerance(f);
    NearestRoundedEdge nearest{tol, p, q};
    int32_t guard = int32_t(gDrawNode.size());
    // For storey 2 this is list 8. These lists also carry the Gaisyu outlines, hence the kind
    // test.
    for (int16_t n = Drawlinks[6 + storey].First; IsNodeIndex(n) && guard-- > 0; n = gDrawNode[n].Next) {
        const DrawNode& node = gDrawNode[n];
        if (!IsKindOf(node, ObjKind::Kabe) || node.Code != 0 || !passesLayer(n, layer) || node.PointCount < 2 ||
            !node.Points.inRange(1))
            continue;
        // A wall counts as the single segment between its first two points, with no closing edge.
        if (nearest.offer(node.Points[0], node.Points[1], x, y, tol, side, false))
            result = n;
    }
    return result;
}

// Returns the index of the edge within the node's outline, unlike the list searches, which return
// a node number. Kind and layer are not looked at.
int16_t FindEdgeForFitting(int16_t node, int32_t x, int32_t y, int16_t side, int16_t f, PlanPoint& p, PlanPoint& q)
{
    if (!IsNodeIndex(node))
        return -1;
    const DrawNode& obj = gDrawNode[node];
    const int32_t cnt = obj.PointCount;
    if (cnt < 1 || !obj.Points.inRange(cnt - 1))
        return -1;
    NearestRoundedEdge nearest{tolerance(f), p, q};
    int16_t result = -1;
    for (int32_t i = 0; i < cnt; ++i) {
        if (nearest.offer(obj.Points[i], obj.Points[(i + 1) % cnt], x, y, 0, side, true))
            result = int16_t(i);
    }
    return result;
}

int16_t FindEdgeInList(int16_t list, int32_t x, int32_t y, int16_t side, int16_t f, PlanPoint& p, PlanPoint& q)
{
    const DrawLink* head = Drawlinks.find(list);
    if (!head)
        return -1;
    // Declared outside the walk so that each outline has to beat the best distance of those before
    // it.
    NearestRoundedEdge nearest{tolerance(f), p, q};
    int16_t result = -1;
    int32_t guard = int32_t(gDrawNode.size());
    for (int16_t n = head->First; IsNodeIndex(n) && guard-- > 0; n = gDrawNode[n].Next) {
        const DrawNode& node = gDrawNode[n];
        if (!IsKindOf(node, ObjKind::Gaisyu))
            continue;
        const int32_t cnt = node.PointCount;
        if (cnt < 1 || !node.Points.inRange(cnt - 1))
            continue;
        OutlineLoops::ForEachSide(std::span<const PlanPoint>(node.Points.data(), std::size_t(cnt)),
                                  [&](PlanPoint a, PlanPoint b) {
                                      if (nearest.offer(a, b, x, y, 0, side, false))
                                          result = n;
                                  });
    }
    return result;
}

// node is both start and result: on a hit it stays on the face found, so a caller looking for the
// next one must step to its Next first.
int16_t HitTestListObjects(int16_t code, int16_t& node, PlanPoint pt)
{
    int32_t guard = int32_t(gDrawNode.size());
    while (node != -1 && guard-- > 0) {
        if (!IsNodeIndex(node)) {
            node = -1;
            break;
        }
        const DrawNode& obj = gDrawNode[node];
        if (obj.Code == code && IsKindOf(obj, ObjKind::YanePlane) && obj.PointCount > 0 &&
            obj.Points.inRange(obj.PointCount - 1)) {
            // A face whose shrunken outline raises an error counts as not hit, and the walk goes
            // on.
            try {
                const PlanRegion rgn = GaisyuModule::CreateOffsetPolygonRgn(
                    std::span<const PlanPoint>(obj.Points.data(), std::size_t(obj.PointCount)), obj.PointCount, -10);
                if (PtInRegion(rgn, pt.x, pt.y))
                    return node;
            } catch (const vb::RuntimeError&) {
            }
        }
        node = obj.Next;
    }
    return node == -1 ? int16_t(-1) : node;
}

PlanRegion MakeStoreyPerimeterRegion(int16_t storey, int16_t offset)
{
    if (storey < 1 || storey > 3)
        return {};
    int32_t guard = int32_t(gDrawNode.size());
    for (int16_t n = Drawlinks[6 + storey].First; IsNodeIndex(n) && guard-- > 0; n = gDrawNode[n].Next) {
        const DrawNode& obj = gDrawNode[n];
        if (!IsKindOf(obj, ObjKind::Gaisyu))
            continue;
        // Only the first Gaisyu outline in the list is used; if it has no usable points the result
        // is an empty region and later ones are not tried.
        if (obj.PointCount < 1 || !obj.Points.inRange(obj.PointCount - 1))
            return {};
        try {
            return GaisyuModule::CreateOffsetPolygonRgn(
                std::span<const PlanPoint>(obj.Points.data(), std::size_t(obj.PointCount)), obj.PointCount, offset);
        } catch (const vb::RuntimeError&) {
            return {};
        }
    }
    return {};
}

bool PointInObjectPolygon(const PointArray& pts, int16_t n, int16_t offset, int32_t x, int32_t y)
{
    // n may be less than the array holds; only the first n points form the polygon.
    if (n < 1 || !pts.inRange(n - 1))
        return false;
    const std::span<const PlanPoint> span(pts.data(), std::size_t(n));
    try {
        // Offset 0 skips the offsetting and uses the outline as it stands, filled by the winding
        // rule.
        const PlanRegion rgn = offset != 0 ? GaisyuModule::CreateOffsetPolygonRgn(span, n, offset)
                                           : CreatePolygonRgn(span, n, kRgnWinding);
        return PtInRegion(rgn, x, y);
    } catch (const vb::RuntimeError&) {
        return false;
    }
}

} // namespace CommonETCModule
