/*
 * Finds the visible roofs that come down over an area and cuts a roof's outline at a given level.
 * A roof on list 13 has its height worked out through its QueryLink, which leads to the node
 * holding the plane record, while the floor level added comes from the roof's own Code. Both the
 * search and the cut rest on that height. Nothing here changes the plan.
 */
#include "model3d/builders/interior_roofs.h"

#include <algorithm>
#include <vector>

#include "model3d/builders/coplanar_cut.h"
#include "model3d/builders/wall_faces.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/storey_levels.h"
#include "platform/vb/numeric.h"

namespace {

constexpr int16_t kYaneList = 10, kVisibleYaneList = 13;
constexpr int32_t kUnderRoof = 20;

// Null for a bad index or a node of another kind, so a broken link reads as "no plane" to the
// callers.
const YanePlaneRec* planeOf(int16_t node)
{
    if (!IsNodeIndex(node) || !IsKindOf(gDrawNode[node], ObjKind::YanePlane))
        return nullptr;
    return gYaneRec.find(gDrawNode[node].RecIndex);
}

double planeHeight(const YanePlaneRec& r, PlanPoint p)
{
    return CommonETCModule::PlaneHeightAt(r.PlaneA, r.PlaneB, r.PlaneC, r.PlaneD, p);
}

// Clamped to the points really stored, so loops up to this count stay inside Points.
int16_t pointCount(const DrawNode& d) { return int16_t(std::clamp<int32_t>(d.PointCount, 0, int32_t(d.Points.size()))); }

} // namespace

namespace NaikanModule {

int32_t GetYaneHeightAt(int16_t node, PlanPoint p)
{
    if (!IsNodeIndex(node))
        return 0;
    const YanePlaneRec* plane = planeOf(gDrawNode[node].QueryLink);
    if (!plane)
        return 0;
    return vb::CLng(planeHeight(*plane, p) + CommonETCModule::GetFloorLevel(gDrawNode[node].Code));
}

vb::Array<int16_t> FindYaneOver(int32_t level, const PointArray& pts, int16_t n)
{
    // The first of floor levels 1 to 3 at or above level, else level 3. With floors at 500, 3300
    // and 6100, a level of 3000 gives 3300 and one of 7000 gives 6100.
    int32_t top = CommonETCModule::GetFloorLevel(3);
    for (int16_t k = 1; k <= 3; ++k)
        if (CommonETCModule::GetFloorLevel(k) >= level) {
            top = CommonETCModule::GetFloorLevel(k);
            break;
        }
    std::vector<int16_t> taken;
    auto result = [&taken] {
        // The size is an upper bound, which leaves the spare entry and keeps the array valid when
        // no roof is taken.
        vb::Array<int16_t> found(int32_t(taken.size()));
        std::copy(taken.begin(), taken.end(), found.begin());
        return found;
    };
    if (n <= 0 || pts.size() == 0)
        return result();
    PlanPoint mn, mx;
    CommonETCModule::GetPointsBounds(pts, std::min<int16_t>(n, int16_t(std::min<std::size_t>(pts.size(), INT16_MAX))),
                                     mn, mx);
    ForEachOnList(kVisibleYaneList, [&](int16_t node) {
        const DrawNode& d = gDrawNode[node];
        const int16_t m = pointCount(d);
        if (!IsKindOf(d, ObjKind::YanePlane) || m == 0 || !planeOf(d.QueryLink))
            return;
        PlanPoint rmn, rmx;
        CommonETCModule::GetPointsBounds(d.Points, m, rmn, rmx);
        // Bounding boxes are compared, not the outlines themselves.
        if (Make3D3Module::RectsOverlap(mn, mx, rmn, rmx, 1) == 0)
            return;
        // A plane is highest and lowest at corners of its outline, so the corners alone give the
        // range.
        int32_t low = 300000, high = -300000;
        for (int16_t i = 0; i < m; ++i) {
            const int32_t h = GetYaneHeightAt(node, d.Points[i]);
            low = std::min(low, h);
            high = std::max(high, h);
        }
        // With top at 3300, a roof from 3000 to 5000 is taken and one starting at 3400 is not.
        if (high > CommonETCModule::GetStoreyBaseLevel(d.Code) && low <= top)
            taken.push_back(node);
    });
    return result();
}

void GetYanePartBelow(int16_t node, int32_t level, PointArray& out, int16_t& count)
{
    count = 0;
    if (!IsNodeIndex(node))
        return;
    const DrawNode& d = gDrawNode[node];
    const int16_t m = pointCount(d);
    if (m < 3)
        return;
    const YanePlaneRec* own = d.List == kYaneList ? planeOf(node) : nullptr;
    vb::Array<TDVertex> poly(m - 1);
    for (int16_t i = 0; i < m; ++i) {
        const PlanPoint p = d.Points[i];
        int32_t h = 0;
        if (d.List == kVisibleYaneList)
            h = GetYaneHeightAt(node, p) - kUnderRoof;
        else if (own)
            h = vb::CLng(CommonETCModule::GetFloorLevel(d.Code) + planeHeight(*own, p) - kUnderRoof);
        poly[i] = {p.x, h, p.y};
    }
    vb::Array<TDVertex> lower, upper;
    int16_t nLower = 0, nUpper = 0;
    Make3DModule::SplitPolygonAtHeight(poly, m, level, lower, nLower, upper, nUpper);
    // Fewer than three points enclose no area; out then keeps its old contents, so callers must go
    // by count.
    if (nLower <= 2)
        return;
    out.redim(nLower - 1);
    for (int16_t i = 0; i < nLower; ++i)
        out[i] = {lower[i].X, lower[i].Y};
    count = nLower;
}

} // namespace NaikanModule
