#pragma once
// A two-storey box house for the wall builders' tests: one 7280 x 5460 room
// on storeys 1 and 2, walls of line type 0 along every room side, a no-walls
// porch room cut into storey 1's front left corner (so storey 2 overhangs
// it), and a gable roof over storey 2: two planes meeting at a ridge along
// x, the gable ends on the short sides, 600 mm eaves. Built through the
// store's operations, then the derived elements (perimeters) made.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "model3d/support/test_house.h"
#include "plan/derived/rebuild.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/design_outline.h"

namespace BoxHouse {

constexpr int32_t kWidth = 7280, kDepth = 5460;
constexpr int32_t kPorchWidth = 1820, kPorchDepth = 1365;
constexpr int32_t kEaves = 600;
constexpr int32_t kRidgeY = kDepth / 2;

struct BoxOptions {
    bool porch = true;
    bool gable = true;
    int16_t bandHeight = 4000;
    int16_t bandWidth = 200;
};

struct Nodes {
    int16_t room1 = -1, room2 = -1, porch = -1;
    int16_t frontRoof = -1, backRoof = -1;
    std::vector<int16_t> walls1, walls2;
};

// Walls along a closed outline of the storey, one per side.
inline std::vector<int16_t> wallsAround(int16_t storey, std::initializer_list<PlanPoint> pts)
{
    std::vector<int16_t> out;
    const std::vector<PlanPoint> v(pts);
    for (size_t i = 0; i < v.size(); ++i)
        out.push_back(TestHouse::wall(storey, v[i], v[(i + 1) % v.size()], 0));
    return out;
}

// A new drawing holding the house.
inline Nodes Build(BoxOptions o = {})
{
    YaneModule::InstallRoofBuilders();
    FileIOModule::InitDrawingData();
    gGaiyou.Gaiheki[0] = o.bandHeight;
    gGaiyou.Gaiheki[1] = o.bandWidth;
    Nodes n;
    const int32_t W = kWidth, D = kDepth, pw = kPorchWidth, pd = kPorchDepth;
    if (o.porch) {
        // Storey 1 is an L round the porch.
        n.room1 = TestHouse::element(1, ObjKind::Room, {{pw, 0}, {W, 0}, {W, D}, {0, D}, {0, pd}, {pw, pd}});
        RoomRec& r = gRoomRec[gDrawNode[n.room1].RecIndex];
        r.RoomName = r.LabelText = QStringLiteral("洋室");
        r.LabelPos = {W / 2, D / 2};
        r.FloorHeight = 150;
        n.walls1 = wallsAround(1, {{pw, 0}, {W, 0}, {W, D}, {0, D}, {0, pd}, {pw, pd}});
        n.porch = TestHouse::room(1, 0, 0, pw, pd, int16_t(0x80 | 6));
    } else {
        n.room1 = TestHouse::room(1, 0, 0, W, D);
        n.walls1 = wallsAround(1, {{0, 0}, {W, 0}, {W, D}, {0, D}});
    }
    n.room2 = TestHouse::room(2, 0, 0, W, D);
    n.walls2 = wallsAround(2, {{0, 0}, {W, 0}, {W, D}, {0, D}});
    if (o.gable) {
        const int32_t e = kEaves, level = CommonETCModule::GetFloorLevel(2);
        n.frontRoof = TestHouse::element(10, ObjKind::YanePlane,
                                         {{-e, -e}, {W + e, -e}, {W + e, kRidgeY}, {-e, kRidgeY}}, 2);
        n.backRoof = TestHouse::element(10, ObjKind::YanePlane,
                                        {{-e, kRidgeY}, {W + e, kRidgeY}, {W + e, D + e}, {-e, D + e}}, 2);
        // Each plane falls from the ridge to its eave, at the storey's top.
        YaneModule::SetYanePlaneEave(n.frontRoof, level, 4.0, 0, {-e, -e}, {-e, -e - 1000});
        YaneModule::SetYanePlaneEave(n.backRoof, level, 4.0, 0, {-e, D + e}, {-e, D + e + 1000});
    }
    CommonVozurModule::RebuildDerivedObjects();
    return n;
}

// True when the node's outline runs with its inside on the left (positive
// doubled area), as the offsets and the builders take it.
inline bool WindsPositive(int16_t node)
{
    return IsNodeIndex(node) && CommonETCModule::PolygonArea2(gDrawNode[node].Points, gDrawNode[node].PointCount) > 0;
}

} // namespace BoxHouse
