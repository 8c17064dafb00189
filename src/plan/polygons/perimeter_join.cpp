/*
 * Stores a line between two elements as a draw node, after comparing the height of the first
 * element's plane at the start with the second's at the end.
 */
#include "plan/polygons/perimeter_join.h"

#include <cmath>

#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"

namespace Make3DModule {

bool YanePlaneHeightAt(int16_t element, PlanPoint p, double& h)
{
    if (!IsNodeIndex(element))
        return false;
    const YanePlaneRec* rec = gYaneRec.find(gDrawNode[element].RecIndex);
    if (!rec || !(std::fabs(rec->PlaneB) > 1e-12))
        return false;
    // Solves A x + B h + C y + D = 0 for h; a B near 0 (a vertical plane) was refused above.
    h = -(rec->PlaneA * p.x + rec->PlaneC * p.y + rec->PlaneD) / rec->PlaneB;
    return std::isfinite(h);
}

void AddYaneJoinLine(PlanPoint start, PlanPoint end, int16_t a, int16_t b, int16_t storey)
{
    double ha = 0, hb = 0;
    const bool known = YanePlaneHeightAt(a, start, ha) && YanePlaneHeightAt(b, end, hb);
    const bool axis = start.x == end.x || start.y == end.y;
    // Only an axis-parallel line is dropped for a height step; an unknown height still lets it
    // through.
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
