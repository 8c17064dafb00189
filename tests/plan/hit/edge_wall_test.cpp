// Edge finders near a point and the classification of walls against rooms.
#include <array>
#include <vector>

#include "hit_fixture.h"
#include "plan/model/edge_finders.h"
#include "plan/model/storey_levels.h"
#include "plan/model/wall_class.h"

using namespace CommonETCModule;

TEST_F(HitTest, EdgeFinderTolerance)
{
    const int16_t r = withPoints(makeElement(1, ObjKind::Room), rect(0, 0, 5000, 5000));
    PlanPoint p{-1, -1}, q{-1, -1};
    // 27 / 10 * 50 = 135 mm.
    EXPECT_EQ(FindEdgeNearPoint(Drawlinks[1].First, 2500, 134, 0, 50, p, q, -1), r);
    EXPECT_EQ(p, (PlanPoint{0, 0}));
    EXPECT_EQ(q, (PlanPoint{5000, 0}));
    p = q = {-1, -1};
    EXPECT_EQ(FindEdgeNearPoint(Drawlinks[1].First, 2500, 135, 0, 50, p, q, -1), -1);
    EXPECT_EQ(p, (PlanPoint{-1, -1}));
    // Coarse span: 5 mm beyond an end still passes.
    EXPECT_EQ(FindEdgeNearPoint(Drawlinks[1].First, 5005, -20, 0, 50, p, q, -1), r);
}

TEST_F(HitTest, EdgeFinderSides)
{
    // Two parallel edges: the room's top edge (0,0)->(5000,0) and the
    // bottom edge of a room above it running (5000,-300)->(0,-300).
    const int16_t below = withPoints(makeElement(1, ObjKind::Room), rect(0, 0, 5000, 5000));
    const int16_t above = withPoints(makeElement(1, ObjKind::Room), rect(0, -3000, 5000, -300));
    PlanPoint p, q;
    gViewScaleX = 100; // tolerance 500 at f 50
    EXPECT_EQ(FindEdgeNearPoint(Drawlinks[1].First, 2500, -100, 0, 50, p, q, -1), below);
    EXPECT_EQ(FindEdgeNearPoint(Drawlinks[1].First, 2500, -200, 0, 50, p, q, -1), above);
    // Between the rooms the point has a positive line value against both
    // edges: side 1 (D <= 0) finds nothing, side 2 the nearer.
    EXPECT_EQ(FindEdgeNearPoint(Drawlinks[1].First, 2500, -100, 1, 50, p, q, -1), -1);
    EXPECT_EQ(FindEdgeNearPoint(Drawlinks[1].First, 2500, -100, 2, 50, p, q, -1), below);
    // Inside the lower room: side 1 takes its own edge, side 2 skips it for
    // the farther edge of the room above.
    EXPECT_EQ(FindEdgeNearPoint(Drawlinks[1].First, 2500, 100, 1, 50, p, q, -1), below);
    EXPECT_EQ(FindEdgeNearPoint(Drawlinks[1].First, 2500, 100, 2, 50, p, q, -1), above);
}

TEST_F(HitTest, ObjectEdgeFallsBackToWalls)
{
    const int16_t w = wall(7, {0, 0}, {5000, 0});
    PlanPoint p, q;
    EXPECT_EQ(FindObjectEdgeNearPoint(1, 2500, 50, 0, 50, 0, p, q, -1), -1);
    EXPECT_EQ(FindObjectEdgeNearPoint(1, 2500, 50, 0, 50, -1, p, q, -1), w);
    const int16_t r = withPoints(makeElement(1, ObjKind::Room), rect(0, 100, 5000, 5000));
    EXPECT_EQ(FindObjectEdgeNearPoint(1, 2500, 50, 0, 50, -1, p, q, -1), r);
    EXPECT_EQ(FindEdgeForFitting(r, 2500, 120, 0, 50, p, q), 0);
    EXPECT_EQ(FindEdgeForFitting(r, 2500, 400, 0, 50, p, q), -1);
}

TEST_F(HitTest, StoreyOutlinesAndRoofFaces)
{
    const int16_t g = withPoints(makeElement(8, ObjKind::Gaisyu), rect(0, 0, 5000, 5000));
    PlanPoint p, q;
    EXPECT_EQ(FindEdgeInList(8, 5050, 2500, 0, 50, p, q), g);
    EXPECT_TRUE(MakeStoreyPerimeterRegion(4, -10).isNull());
    EXPECT_TRUE(MakeStoreyPerimeterRegion(1, -10).isNull());
    const PlanRegion rgn = MakeStoreyPerimeterRegion(2, -10);
    ASSERT_FALSE(rgn.isNull());
    EXPECT_TRUE(rgn.contains(5005, 2500));
    EXPECT_FALSE(rgn.contains(5015, 2500));

    const int16_t roof = withPoints(makeElement(10, ObjKind::YanePlane, 2), rect(0, 0, 4000, 4000));
    int16_t node = Drawlinks[10].First;
    EXPECT_EQ(HitTestListObjects(2, node, {4005, 100}), roof);
    EXPECT_EQ(node, roof);
    node = Drawlinks[10].First;
    EXPECT_EQ(HitTestListObjects(1, node, {100, 100}), -1);
    EXPECT_EQ(node, -1);
    EXPECT_TRUE(PointInObjectPolygon(gDrawNode[roof].Points, 4, 0, 100, 100));
    EXPECT_FALSE(PointInObjectPolygon(gDrawNode[roof].Points, 4, 0, 4005, 100));
}

TEST_F(HitTest, WallLineTypes)
{
    EXPECT_EQ(VozurModule::IsKabeType(19), 0);
    EXPECT_EQ(VozurModule::IsKabeType(20), 0);
    EXPECT_EQ(VozurModule::IsKabeType(21), -1);
    EXPECT_EQ(VozurModule::IsKabeType(40), -1);
    EXPECT_EQ(VozurModule::IsSagariKabeType(4), -1);
    EXPECT_EQ(KabeModule::IsSameKabeFamily(12, 26), -1);
    EXPECT_EQ(KabeModule::IsSameKabeFamily(13, 27), -1);
    EXPECT_EQ(KabeModule::IsSameKabeFamily(0, 11), 0);
    EXPECT_EQ(KabeModule::IsSameKabeFamily(2, 2), -1);
    EXPECT_EQ(KabeModule::IsKabeType18To27(20), 0);
    EXPECT_EQ(KabeModule::IsKabeType24To27(25), -1);
    const int16_t w = wall(7, {0, 0}, {100, 0}, 256);
    const int16_t r = gDrawNode[w].RecIndex;
    EXPECT_EQ(KabeModule::IsKabe(r), -1);
    EXPECT_EQ(KabeModule::IsKabeBit8Clear(r), 0);
    EXPECT_EQ(KabeModule::IsWhiteFillKabe(r), 0);
    gKabeRec[r].LineType = 16;
    EXPECT_EQ(KabeModule::IsWhiteFillKabe(r), -1);
}

TEST_F(HitTest, WallClassification)
{
    const int32_t H = CommonETCModule::GetStoreyHeight(1);
    const int16_t full = wall(7, {0, 100}, {1000, 100}, 0, 0);
    const int16_t low = wall(7, {1000, 2000}, {3000, 2000}, 0, 1000);
    const int16_t rail = wall(7, {0, 900}, {100, 900}, 1, 0);
    const int16_t hang = wall(7, {0, 800}, {100, 800}, 4, 0);
    const int16_t column = wall(7, {0, 700}, {100, 700}, 7, 0);
    KabeModule::ClassifyKabeByRegion(1);
    EXPECT_TRUE(KabeModule::IsKabeMarked2(full));
    EXPECT_FALSE(KabeModule::IsKabeMarked2(low));
    EXPECT_EQ(gKabeClass[gDrawNode[low].RecIndex], -1);
    EXPECT_EQ(gKabeClassLevel[gDrawNode[low].RecIndex], H);
    for (int16_t n : {rail, hang, column})
        EXPECT_EQ(gKabeClass[gDrawNode[n].RecIndex], 0);

    // A room holding the wall's midpoint with a wall height of 1000.
    const int16_t room = withPoints(makeElement(1, ObjKind::Room), rect(0, 0, 4000, 4000));
    gRoomRec[gDrawNode[room].RecIndex].WallHeight = 1000;
    KabeModule::ClassifyKabeByRegion(1);
    EXPECT_TRUE(KabeModule::IsKabeMarked2(low));
    // Not for a room of code 0x100, nor one on another layer.
    gDrawNode[room].Code = 0x100;
    KabeModule::ClassifyKabeByRegion(1);
    EXPECT_FALSE(KabeModule::IsKabeMarked2(low));
    gDrawNode[room].Code = 0;
    gNodeLayer[room] = 5;
    KabeModule::ClassifyKabeByRegion(1);
    EXPECT_FALSE(KabeModule::IsKabeMarked2(low));
    // A wall record made after the classification is not marked.
    const int16_t later = wall(7, {0, 0}, {10, 0}, 0, 0);
    EXPECT_FALSE(KabeModule::IsKabeMarked2(later));
}

// Every room is looked at for every open wall: the lowest room holding a
// wall's midpoint decides, whatever the order of rooms and walls.
TEST_F(HitTest, WallClassificationTakesTheLowestRoomOverTheMidpoint)
{
    struct Case {
        PlanPoint a, b;
        int32_t height;
        bool marked;
    };
    // Rooms, in list order: a tall one over everything, a low one at the
    // right, a middle one at the left, a lowest one far off.
    const std::array<std::pair<std::array<int32_t, 4>, int32_t>, 4> rooms{
        {{{0, 0, 20000, 4000}, 2400}, {{12000, 0, 20000, 4000}, 800}, {{0, 0, 6000, 4000}, 1500}, {{40000, 0, 44000, 4000}, 100}}};
    for (const auto& [box, h] : rooms) {
        const int16_t r = withPoints(makeElement(1, ObjKind::Room), rect(box[0], box[1], box[2], box[3]));
        gRoomRec[gDrawNode[r].RecIndex].WallHeight = h;
    }
    const std::array<Case, 6> cases{{
        {{1000, 2000}, {3000, 2000}, 1500, true},    // left: 1500 reaches it
        {{1000, 3000}, {3000, 3000}, 1400, false},   // left: 1500 is above it
        {{14000, 2000}, {18000, 2000}, 800, true},   // right: the low room
        {{8000, 2000}, {10000, 2000}, 2000, false},  // middle: only the tall room
        {{8000, 1000}, {10000, 1000}, 2400, true},   // middle: the tall room reaches it
        {{30000, 2000}, {32000, 2000}, 100, false},  // under no room
    }};
    std::vector<int16_t> walls;
    for (const Case& c : cases)
        walls.push_back(wall(7, c.a, c.b, 0, c.height));
    KabeModule::ClassifyKabeByRegion(1);
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(bool(KabeModule::IsKabeMarked2(walls[i])), cases[i].marked) << i;
}
