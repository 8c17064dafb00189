/*
 * Reads the plane stored for a roof element, finds the roof above a plan point and adds join lines
 * to draw list 13. AddYaneJoinLine asks YanePlaneHeightAt for a height on each of the two roofs,
 * whereas FindYaneAtPoint goes by the plan outline and reads no plane.
 */
#include "plan/derived/perimeter_join.h"

#include <cmath>

#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/polygons/polygon_offset.h"
#include "plan/polygons/regions.h"
#include "platform/vb/error.h"

namespace Make3DModule {

bool YanePlaneHeightAt(int16_t element, PlanPoint p, double& h)
{
    if (!IsNodeIndex(element))
        return false;
    const YanePlaneRec* rec = gYaneRec.find(gDrawNode[element].RecIndex);
    // Written as a negated comparison so that a NaN is refused along with a plane too steep to
    // divide by PlaneB.
    if (!rec || !(std::fabs(rec->PlaneB) > 1e-12))
        return false;
    // Solves A*x + B*h + C*y + D = 0 for h. With A -0.5, B 1, C 0 and D -3000, the point x 2000
    // lies at height 4000.
    h = -(rec->PlaneA * p.x + rec->PlaneC * p.y + rec->PlaneD) / rec->PlaneB;
    return std::isfinite(h);
}

int16_t FindYaneAtPoint(int16_t start, PlanPoint p, int16_t storey, int16_t tolerance, int16_t upper)
{
    int32_t n = start;
    // The step limit ends the walk if the links form a ring.
    for (int32_t steps = 0; IsNodeIndex(n) && steps < int32_t(gDrawNode.size()); ++steps) {
        const DrawNode& d = gDrawNode[n];
        // With the flag, roofs of higher storeys count besides the storey's own.
        const bool codeOk = upper != 0 ? d.Code >= storey : d.Code == storey;
        if (codeOk && IsKindOf(d, ObjKind::YanePlane) && d.PointCount >= 3 && d.Points.inRange(d.PointCount - 1)) {
            const std::span<const PlanPoint> pts(d.Points.data(), std::size_t(d.PointCount));
            try {
                const PlanRegion rgn = tolerance != 0 ? GaisyuModule::CreateOffsetPolygonRgn(pts, d.PointCount, tolerance)
                                                      : CreatePolygonRgn(pts, d.PointCount, kRgnWinding);
                if (PtInRegion(rgn, p.x, p.y))
                    return int16_t(n);
            } catch (const vb::RuntimeError&) {
                // an outline that cannot be offset holds no point
            }
        }
        n = d.Next;
    }
    return -1;
}

void AddYaneJoinLine(PlanPoint start, PlanPoint end, int16_t a, int16_t b, int16_t storey)
{
    double ha = 0, hb = 0;
    // If either height cannot be read, the check is passed over and the line is made.
    const bool known = YanePlaneHeightAt(a, start, ha) && YanePlaneHeightAt(b, end, hb);
    const bool axis = start.x == end.x || start.y == end.y;
    if (known && std::fabs(ha - hb) >= 6 && axis)
        return;
    const int16_t n = CommonETCModule::AddDrawLink(13);
    if (n == -1)
        return;
    DrawNode& node = gDrawNode[n];
    node.Kind = ObjKind::YaneJoin;
    node.Points.redim(1);
    node.Points[0] = start;
    node.Points[1] = end;
    node.PointCount = 2;
    node.Generated = -1;
    node.Code = storey;
    node.QueryLink = a;
    node.Source = b;
}

} // namespace Make3DModule
