/*
 * Works out heights in the drawing and the sizes of new stairs. The rounded floor levels and the
 * sill give each storey a base; a point's floor level adds the height of the room found there and
 * the value of that room's layer. Roof heights come from a plane equation kept in the roof's
 * record, measured from a floor level. Sums that could leave their integer type are clamped
 * instead of wrapping.
 */
#include "plan/model/storey_levels.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "plan/geometry/plan_geometry.h"
#include "plan/model/grid_table.h"
#include "plan/model/kind_records.h"
#include "plan/model/design_outline.h"
#include "plan/model/object_store.h"
#include "plan/model/storeys.h"
#include "plan/polygons/polygon_offset.h"
#include "platform/vb/error.h"
#include "program/program_globals.h"

// Enters only the base level of storey 1, in GetStoreyBaseLevel.
int32_t gDodai = 105;

namespace {
int32_t saturate(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}
int16_t saturate16(int64_t v)
{
    return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

int16_t layerOfNode(int16_t node)
{
    const int16_t* l = gNodeLayer.find(node);
    return l ? *l : int16_t(0);
}

// Non-zero winding test of a closed outline; points on the boundary count.
bool outlineHolds(const std::vector<PlanPoint>& pts, PlanPoint p)
{
    const std::size_t n = pts.size();
    if (n < 3)
        return false;
    int winding = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const PlanPoint& a = pts[i];
        const PlanPoint& b = pts[(i + 1) % n];
        const double cross = double(b.x - a.x) * double(p.y - a.y) - double(p.x - a.x) * double(b.y - a.y);
        // A zero cross product only puts p on the edge's endless line; the box test limits that to
        // the edge itself.
        if (cross == 0 && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y
            && p.y <= std::max(a.y, b.y))
            return true;
        // The lower end counts and the upper does not, so a corner level with p is not counted
        // twice. For the square (0,0) (10,0) (10,10) (0,10) and p (5,5), only the edge at x = 10
        // counts, giving winding 1.
        if (a.y <= p.y) {
            if (b.y > p.y && cross > 0)
                ++winding;
        } else if (b.y <= p.y && cross < 0) {
            --winding;
        }
    }
    return winding != 0;
}
} // namespace

namespace CommonETCModule {

int32_t GetFloorLevel(int16_t k)
{
    if (k < 0 || k > 3)
        return 0;
    return RoundToLong(gFloorLevel(k));
}

int32_t GetStoreyHeight(int16_t k)
{
    if (k == 0)
        return RoundToLong(gFloorLevel(0));
    if (k < 1 || k > 3)
        return 0;
    // Subtracts before rounding, so the result can differ from two rounded levels: 100.4 and
    // 2900.6 give 2800, not 2901 - 100 = 2801.
    return RoundToLong(double(gFloorLevel(k)) - double(gFloorLevel(k - 1)));
}

int32_t GetStoreyBaseLevel(int16_t storey)
{
    // Storey 1 stands on the sill: level 0 at 500 and a sill of 105 give 605. Higher storeys start
    // at the level with the index below theirs.
    if (storey == 1)
        return saturate(int64_t(GetFloorLevel(0)) + gDodai);
    return GetFloorLevel(int16_t(storey - 1));
}

void PlaneFromPoints(const vb::Array<PlanPoint3>& pts, double& a, double& b, double& c, double& d)
{
    a = b = c = d = 0;
    if (pts.size() < 3)
        return;
    // The field y is the height and z the plan's y, so b belongs to the height and c to the plan's
    // y.
    const PlanPoint3 p[3] = {pts[pts.lbound()], pts[pts.lbound() + 1], pts[pts.lbound() + 2]};
    // Edges P2->P0, P0->P1, P1->P2; x, h, y are the three coordinates.
    const int order[3][2] = {{2, 0}, {0, 1}, {1, 2}};
    for (const auto& e : order) {
        const PlanPoint3& i = p[e[0]];
        const PlanPoint3& j = p[e[1]];
        a += (double(i.y) - j.y) * (double(i.z) + j.z);
        b += (double(i.z) - j.z) * (double(i.x) + j.x);
        c += (double(i.x) - j.x) * (double(i.y) + j.y);
    }
    const double len = std::sqrt(a * a + b * b + c * c);
    if (len == 0) {
        // Collinear points span no plane.
        a = b = c = 0;
        return;
    }
    a /= len;
    b /= len;
    c /= len;
    // Chosen so that the first point satisfies a*x + b*y + c*z + d = 0. Points (0,0,0),
    // (1000,0,0), (0,500,1000) give a and d 0, b about -0.894 and c about 0.447, hence height 500
    // at plan y 1000.
    d = -(a * p[0].x + b * p[0].y + c * p[0].z);
}

double PlaneHeightAt(double a, double b, double c, double d, PlanPoint p)
{
    if (b == 0)
        return 0;   // a vertical plane has no single height
    return -(a * p.x + c * p.y + d) / b;
}

int32_t GetRoofHeightAt(PlanPoint p, int16_t roofNode)
{
    if (!IsNodeIndex(roofNode))
        return 0;
    const DrawNode& node = gDrawNode[roofNode];
    const YanePlaneRec* rec = gYaneRec.find(node.RecIndex);
    if (!rec)
        return 0;
    // The plane is relative to the floor level that the node's code selects; a code outside 0 to 3
    // adds nothing.
    return RoundToLong(PlaneHeightAt(rec->PlaneA, rec->PlaneB, rec->PlaneC, rec->PlaneD, p)
                       + GetFloorLevel(node.Code));
}

} // namespace CommonETCModule

namespace KaidanModule {

int16_t FindRoomAt(PlanPoint p, int16_t roomList, int16_t layer, int16_t codeMask)
{
    if (roomList < 0 || roomList > 15)
        return -1;
    const int16_t half = gKabeAtu[1];
    int16_t found = -1;
    ForEachOnList(roomList, [&](int16_t n) {
        // The walk has no early exit, so later nodes are skipped here. Where grown rooms overlap
        // along a wall, the first on the list wins.
        if (found != -1)
            return;
        const DrawNode& d = gDrawNode[n];
        if (layer != -1 && layerOfNode(n) != layer)
            return;
        if ((d.Code & codeMask) != 0 || (d.Kind & KindFlag::TestMask) != ObjKind::Room)
            return;
        const int16_t cnt = int16_t(std::min<int32_t>(d.PointCount, int32_t(d.Points.size())));
        if (cnt < 3 || d.Points.lbound() != 0)
            return;
        // Grow the outline by half a wall whichever way it runs.
        const int16_t grow = CommonETCModule::PolygonArea2(d.Points, cnt) >= 0 ? int16_t(-half) : half;
        std::vector<PlanPoint> grown(static_cast<std::size_t>(cnt));
        // An outline that cannot be offset is passed over, and the search goes on with the next
        // room.
        try {
            GaisyuModule::OffsetPolygon(std::span<const PlanPoint>(d.Points.data(), std::size_t(cnt)), grown,
                                        cnt, grow);
        } catch (const vb::RuntimeError&) {
            return;
        }
        if (outlineHolds(grown, p)) {
            found = n;
        }
    });
    return found;
}

int32_t GetFloorLevelAt(PlanPoint p, int16_t roomList, int16_t storey, int16_t& roomOut, int16_t layer,
                        int16_t codeMask, int16_t givenRoom)
{
    // Held in 64 bits so that the sums below cannot overflow before the clamp.
    const int64_t base = CommonETCModule::GetStoreyBaseLevel(storey);
    int16_t room = givenRoom;
    // A given room is used as it is, without testing that p lies in it.
    if (room == -1)
        room = FindRoomAt(p, roomList, layer, codeMask);
    roomOut = IsNodeIndex(room) ? room : int16_t(-1);
    if (roomOut == -1)
        return storey == 1 ? 0 : int32_t(base);
    const DrawNode& d = gDrawNode[roomOut];
    const RoomRec* rec = gRoomRec.find(d.RecIndex);
    const int64_t f = rec && d.RecIndex >= 0 ? rec->FloorHeight : 0;
    const int64_t v = FileIOModule::GetStoreyTableValue(storey, layerOfNode(roomOut));
    // Code bit 0x80 on storey 1 leaves out the base: with base 605, f 50 and v 0 the level is 50
    // instead of 655.
    const int64_t level = (d.Code & 0x80) && storey == 1 ? v + f : base + f + v;
    return int32_t(std::clamp<int64_t>(level, INT32_MIN, INT32_MAX));
}

} // namespace KaidanModule

namespace CommonModule {

void CreateKaidanRecord(int16_t node)
{
    if (!IsNodeIndex(node))
        return;
    const int16_t r = FileIOModule::AllocKaidanRec(node);
    gDrawNode[node].RecIndex = r;
    DrawNode& d = gDrawNode[node];
    KaidanRec& rec = gKaidanRec[r];
    rec.CodeCopy = d.Code;
    rec.Flags = 0;

    if (d.Points.size() < 4 || d.Points.lbound() != 0)
        return;   // an outline without its four corners keeps the fresh sides
    const PlanPoint p0 = d.Points[0], p1 = d.Points[1], p2 = d.Points[2], p3 = d.Points[3];
    // The low four bits pick which outline edges give width and depth; values 10 to 15 leave both,
    // and the steps, as allocated.
    switch (d.Code & 0xF) {
    case 0: case 3: case 7: {
        rec.Width = saturate16(Distance(p3, p0));
        rec.Depth = saturate16(Distance(p2, p1));
        const double step = double(gModule) / 4;
        // One step per full quarter module along the edge from corner 1 to 0: a module of 910
        // gives 227.5, so 2730 makes 12 steps. A remainder is dropped, and a module of zero or
        // less gives 0.
        rec.Steps = step > 0 ? saturate16(int64_t(std::floor(Distance(p1, p0) / step))) : int16_t(0);
        break;
    }
    case 1: case 5: case 8:
        rec.Width = saturate16(Distance(p1, p0));
        rec.Depth = saturate16(Distance(p0, p3));
        rec.Steps = 3;
        break;
    case 2: case 6: case 9:
        rec.Width = saturate16(Distance(p1, p0));
        rec.Depth = saturate16(Distance(p2, p1));
        rec.Steps = 3;
        break;
    case 4:
        rec.Width = saturate16(Distance(p3, p0));
        rec.Depth = saturate16(Distance(p2, p1));
        rec.Steps = 0;
        break;
    default:
        break;
    }
}

} // namespace CommonModule
