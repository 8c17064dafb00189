#include "plan/model/storey_levels.h"

#include <algorithm>
#include <cmath>

#include "plan/geometry/plan_geometry.h"
#include "plan/model/grid_table.h"
#include "plan/model/kind_records.h"
#include "elements/fixtures/bihin_module.h"
#include "elements/structure/stairs/kaidan_module.h"
#include "plan/model/design_outline.h"
#include "plan/model/naikan_tables.h"
#include "plan/model/object_store.h"
#include "plan/model/storeys.h"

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
    return RoundToLong(double(gFloorLevel(k)) - double(gFloorLevel(k - 1)));
}

int32_t GetStoreyBaseLevel(int16_t storey)
{
    if (storey == 1)
        return saturate(int64_t(GetFloorLevel(0)) + gDodai);
    return GetFloorLevel(int16_t(storey - 1));
}

void PlaneFromPoints(const vb::Array<PlanPoint3>& pts, double& a, double& b, double& c, double& d)
{
    a = b = c = d = 0;
    if (pts.size() < 3)
        return;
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
    return RoundToLong(PlaneHeightAt(rec->PlaneA, rec->PlaneB, rec->PlaneC, rec->PlaneD, p)
                       + GetFloorLevel(node.Code));
}

int32_t GetBihinBottomLevel(int16_t node, int16_t& storey)
{
    if (!IsNodeIndex(node))
        return 0;
    const DrawNode& d = gDrawNode[node];
    const int16_t def = BihinModule::FindBihinDef(d.Code);
    if (def < 0)
        return 0;
    const NaikanBihinRec* interior = gNaikanBihin.find(d.RecIndex);
    if (!interior)
        return 0;
    if (storey == -1)
        storey = GetObjectStorey(node);
    const int16_t* layerPtr = gNodeLayer.find(node);
    const int16_t layer = layerPtr ? *layerPtr : 0;

    switch (interior->HeightMode) {
    case 0:
    case 1: {
        PlanPoint centre;
        if (!BihinModule::GetObjectCenter(node, centre))
            return 0;
        int16_t room = -1;
        const int32_t floor = KaidanModule::GetFloorLevelAt(centre, ClampStorey(storey), storey, room, layer,
                                                            0x200, -1);
        if (interior->HeightMode == 0)
            return saturate(int64_t(floor) + interior->Offset);
        const int32_t defHeight = gBihinDef[def].Height;
        float scale = 1.0f;
        if (interior->OwnHeight > 0)
            scale = defHeight != 0 ? float(interior->OwnHeight) / float(defHeight) : 1.0f;
        if (room == -1)
            return floor;
        const int64_t base = (gDrawNode[room].Code & 0x80) ? GetStoreyBaseLevel(storey) : floor;
        const RoomRec* rr = gRoomRec.find(gDrawNode[room].RecIndex);
        const double wall = rr ? rr->WallHeight : 0;
        return RoundToLong(double(base) + wall - double(scale) * defHeight - interior->Offset);
    }
    case 2:
        return interior->Offset;
    case 3:
        return saturate(int64_t(FileIOModule::GetStoreyTableValue(storey, layer)) + GetStoreyBaseLevel(storey)
                        + interior->Offset);
    default:
        return 0;
    }
}

} // namespace CommonETCModule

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
    switch (d.Code & 0xF) {
    case 0: case 3: case 7: {
        rec.Width = saturate16(Distance(p3, p0));
        rec.Depth = saturate16(Distance(p2, p1));
        const double step = double(gModule) / 4;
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
