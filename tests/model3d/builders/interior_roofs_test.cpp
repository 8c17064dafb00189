// The roofs the interior follows: which visible roofs come down over an
// area, the part of a roof under a level, and a roof's height at a point.
#include <gtest/gtest.h>

#include <algorithm>

#include "model3d/builders/interior_roofs.h"
#include "model3d/builders/room_shell.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/store_fixture.h"
#include "model3d/support/test_house.h"
#include "plan/model/storey_levels.h"

namespace {

class InteriorRoofsTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        FileIOModule::InitDrawingData();
    }
    // A roof plane of list 10 with h = slope * x + lift above its storey's level.
    static int16_t plane(int16_t storey, double slope, double lift, int32_t x1 = 0, int32_t x2 = 2000)
    {
        const int16_t n = TestHouse::element(10, ObjKind::YanePlane, {{x1, 0}, {x2, 0}, {x2, 1000}, {x1, 1000}}, storey);
        YanePlaneRec& r = gYaneRec[gDrawNode[n].RecIndex];
        r.PlaneA = slope;
        r.PlaneB = -1;
        r.PlaneC = 0;
        r.PlaneD = lift;
        return n;
    }
    // Its visible copy on list 13.
    static int16_t visible(int16_t source, int32_t x1 = 0, int32_t x2 = 2000)
    {
        const int16_t n = TestHouse::element(13, ObjKind::YanePlane, {{x1, 0}, {x2, 0}, {x2, 1000}, {x1, 1000}},
                                             gDrawNode[source].Code);
        gDrawNode[n].QueryLink = source;
        return n;
    }
    static std::vector<int16_t> over(int32_t level, int32_t x1 = 0, int32_t x2 = 1000)
    {
        PointArray pts(3);
        pts[0] = {x1, 0};
        pts[1] = {x2, 0};
        pts[2] = {x2, 1000};
        pts[3] = {x1, 1000};
        const vb::Array<int16_t> found = NaikanModule::FindYaneOver(level, pts, 4);
        return std::vector<int16_t>(found.begin(), found.begin() + found.ubound());
    }
    // Those of nodes on list 13, in list order.
    static std::vector<int16_t> inListOrder(std::initializer_list<int16_t> nodes)
    {
        std::vector<int16_t> out;
        ForEachOnList(13, [&](int16_t n) {
            if (std::find(nodes.begin(), nodes.end(), n) != nodes.end())
                out.push_back(n);
        });
        return out;
    }
};

TEST_F(InteriorRoofsTest, HeightComesFromTheLinkedPlaneAboveTheStoreyLevel)
{
    const int16_t p = plane(1, 0.5, 100);
    const int16_t v = visible(p);
    EXPECT_EQ(NaikanModule::GetYaneHeightAt(v, {1000, 0}), CommonETCModule::GetFloorLevel(1) + 600);
    gDrawNode[v].QueryLink = -1;
    EXPECT_EQ(NaikanModule::GetYaneHeightAt(v, {1000, 0}), 0);
    gDrawNode[v].QueryLink = TestHouse::wall(1, {0, 0}, {10, 0}, 0);
    EXPECT_EQ(NaikanModule::GetYaneHeightAt(v, {1000, 0}), 0);
}

TEST_F(InteriorRoofsTest, RoofsOverAnAreaDownToTheStoreyTopAboveTheLevel)
{
    const int32_t l1 = CommonETCModule::GetFloorLevel(1), l2 = CommonETCModule::GetFloorLevel(2),
                  l3 = CommonETCModule::GetFloorLevel(3);
    // Flat roofs of storey 1 whose lowest point lies just over a storey top.
    const int16_t overTop2 = visible(plane(1, 0, l2 + 1 - l1));
    const int16_t atTop3 = visible(plane(1, 0, l3 - l1));
    const int16_t overTop3 = visible(plane(1, 0, l3 + 1 - l1));
    // Storey 2 roofs whose highest point is at / just over storey 2's base.
    const int16_t atBase = visible(plane(2, 0, CommonETCModule::GetStoreyBaseLevel(2) - l2));
    const int16_t overBase = visible(plane(2, 0, CommonETCModule::GetStoreyBaseLevel(2) + 1 - l2));
    // Boxes missing the area's box by 1 mm and by 100 mm.
    const int16_t near = visible(plane(1, 0, 1000), 1001, 2000);
    visible(plane(1, 0, 1000), 1100, 2000);
    const int32_t between = (l1 + l2) / 2;
    EXPECT_EQ(over(between), inListOrder({overBase, near}));
    EXPECT_EQ(over(l2 + 1), inListOrder({overTop2, atTop3, overBase, near}));
    EXPECT_EQ(over(l3 + 500), inListOrder({overTop2, atTop3, overBase, near}));
    (void)overTop3;
    (void)atBase;
    EXPECT_TRUE(over(between, 50000, 51000).empty());
}

TEST_F(InteriorRoofsTest, PartBelowALevelFollowsTheRightPlane)
{
    const int32_t l1 = CommonETCModule::GetFloorLevel(1);
    const int16_t own = plane(1, 0.5, 0);             // h = x / 2
    const int16_t flat = plane(1, 0, 100);
    const int16_t copy = visible(flat);               // its outline is own's, its plane flat's
    gDrawNode[copy].QueryLink = own;
    struct Case {
        int16_t node;
        int32_t level;
        int16_t count;
        int32_t maxX;
    } cases[] = {
        {own, l1 + 500 - 20, 4, 1000},   // cut where x / 2 reaches 500
        {copy, l1 + 500 - 20, 4, 1000},  // the copy's plane is own's
        {flat, l1 + 500, 4, 2000},       // wholly below
        {flat, l1, 0, 0},                // wholly above
        {own, 0, 0, 0},
    };
    for (const Case& c : cases) {
        PointArray out;
        int16_t count = -1;
        NaikanModule::GetYanePartBelow(c.node, c.level, out, count);
        ASSERT_EQ(count, c.count) << c.node << " at " << c.level;
        int32_t maxX = 0;
        for (int i = 0; i < count; ++i)
            maxX = std::max(maxX, out[i].x);
        EXPECT_EQ(maxX, c.maxX) << c.node;
    }
}

// A wall under a roof that slopes down along it: the wall's face steps down
// where the roof's sides cross it and follows the roof between them, however
// many corners the roof has away from the wall.
TEST_F(InteriorRoofsTest, WallUnderARoofFollowsItBetweenTheSidesThatCrossItWhateverTheFarSide)
{
    const int32_t l1 = CommonETCModule::GetFloorLevel(1);
    const int32_t top = l1 + 2400;
    auto ringUnder = [&](bool sawFarSide) {
        FileIOModule::InitDrawingData();
        TDModule::InitModel();
        const int16_t copy = visible(plane(1, 0.5, 1000));   // h = x / 2 + 1000 over x 0..2000
        if (sawFarSide) {
            // The side away from the wall a saw of 40 teeth.
            std::vector<PlanPoint> outline{{0, 0}, {2000, 0}, {2000, 1000}};
            for (int k = 1; k < 40; ++k)
                outline.push_back({2000 - k * 50, k % 2 ? 1100 : 1000});
            outline.push_back({0, 1000});
            DrawNode& d = gDrawNode[copy];
            d.Points.redim(int32_t(outline.size()) - 1);
            for (std::size_t i = 0; i < outline.size(); ++i)
                d.Points[int32_t(i)] = outline[i];
            d.PointCount = int16_t(outline.size());
        }
        int32_t b = 0, t = 0;
        const vb::Array<int32_t> r = NaikanModule::SplitKabeSegment(1, {-1000, 500}, {3000, 500}, l1, top, b, t);
        std::vector<TDVertex> pts;
        for (int i = 0; i < r.ubound(); ++i)
            pts.push_back(gTDVertex[r[i]]);
        return pts;
    };
    const std::vector<TDVertex> under = ringUnder(false);
    auto heightsAt = [&](int32_t x) {
        std::vector<int32_t> h;
        for (const TDVertex& v : under)
            if (v.X == x && v.Y == 500)
                h.push_back(v.Height);
        std::sort(h.begin(), h.end());
        return h;
    };
    EXPECT_EQ(heightsAt(0), (std::vector<int32_t>{l1 + 1000, top})) << "stepping down at the roof's near side";
    EXPECT_EQ(heightsAt(2000), (std::vector<int32_t>{l1 + 2000, top})) << "and up at its far side";
    EXPECT_EQ(heightsAt(3000), (std::vector<int32_t>{l1, top}));
    EXPECT_EQ(ringUnder(true), under);
}

} // namespace
