// Finding the roof plane over a plan point.
#include <gtest/gtest.h>

#include "model3d/store/store_fixture.h"
#include "model3d/support/test_house.h"
#include "model3d/builders/wall_profile.h"
#include "plan/derived/perimeter_join.h"
#include "plan/model/storey_levels.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/object_store.h"

namespace {

class RoofLookupTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        FileIOModule::InitDrawingData();
    }
    // A roof of the storey over x 0..4000, y 0..3000 whose eaves line runs
    // along y = 0, base high at the eaves and rising by pitch inwards.
    static int16_t roof(int16_t storey, int32_t base, double pitch = 0, int32_t x2 = 4000)
    {
        const int16_t n = TestHouse::element(10, ObjKind::YanePlane, {{0, 0}, {x2, 0}, {x2, 3000}, {0, 3000}}, storey);
        YanePlaneRec& r = gYaneRec[gDrawNode[n].RecIndex];
        r.EaveStart = {0, 0};
        r.EaveEnd = {x2, 0};
        r.BaseHeight = base;
        r.Pitch = pitch;
        return n;
    }
};

TEST_F(RoofLookupTest, FindsRoofsOfTheStoreyAndWithTheFlagAlsoHigherOnes)
{
    const int16_t roof = TestHouse::element(10, ObjKind::YanePlane, {{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}}, 2);
    struct Case {
        int16_t storey, upper;
        PlanPoint p;
        int16_t tolerance;
        int16_t expect;
    } cases[] = {
        {2, 0, {2000, 1500}, 0, roof},
        {2, -1, {2000, 1500}, 0, roof},   // its own storey counts with the flag set
        {1, -1, {2000, 1500}, 0, roof},   // a higher storey's roof
        {1, 0, {2000, 1500}, 0, -1},
        {3, -1, {2000, 1500}, 0, -1},     // lower storeys never
        {2, 0, {4003, 1500}, 0, -1},
        {2, 0, {4003, 1500}, -5, roof},   // grown by 5 mm
    };
    for (const Case& c : cases)
        EXPECT_EQ(Make3DModule::FindYaneAtPoint(Drawlinks[10].First, c.p, c.storey, c.tolerance, c.upper), c.expect)
            << "storey " << c.storey << " upper " << c.upper << " at " << c.p.x << "," << c.p.y;
}

TEST_F(RoofLookupTest, OutlineItselfIsTestedByTheWindingRule)
{
    // A five-pointed star: its centre is wound twice, inside by the winding
    // rule and outside by the alternate one.
    const int16_t roof = TestHouse::element(
        10, ObjKind::YanePlane, {{0, 1000}, {588, -809}, {-951, 309}, {951, 309}, {-588, -809}}, 1);
    EXPECT_EQ(Make3DModule::FindYaneAtPoint(Drawlinks[10].First, {0, 0}, 1, 0, 0), roof);
}

TEST_F(RoofLookupTest, RoofAboveAPointIsTheLowestReachingTheMinimum)
{
    const int32_t l1 = CommonETCModule::GetFloorLevel(1);
    // New nodes go to the head of the list: it runs sloped, low, high, tie.
    roof(2, 0);                                    // another storey's: never
    const int16_t tie = roof(1, 2000);
    const int16_t high = roof(1, 2000);
    const int16_t low = roof(1, 1000);
    const int16_t sloped = roof(1, 500, 0.5);      // 500 + y / 2 above level 1
    EXPECT_EQ(Make3DModule::EavesLineHeightAt(sloped, {100, 1000}, 1), l1 + 1000);
    struct Case {
        PlanPoint p;
        int16_t storey;
        int32_t min;
        int16_t expect;
    } cases[] = {
        {{100, 400}, 1, 0, sloped},                // 700 is the lowest
        {{100, 2000}, 1, 0, low},                  // the slope is at 1500 here
        {{100, 2000}, 1, l1 + 1600, high},         // the earlier of equals
        {{100, 2000}, 1, l1 + 2001, -1},
        {{4003, 2000}, 1, 0, low},                 // on the outline grown by 5 mm
        {{4006, 2000}, 1, 0, -1},
        {{100, 400}, 0, 0, -1},
        {{100, 400}, -1, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Make3DModule::FindYaneAbovePoint(c.p, c.storey, c.min), c.expect)
            << c.p.x << "," << c.p.y << " storey " << c.storey << " min " << c.min;
    EXPECT_EQ(Make3DModule::FindHighestYaneAtPoint({100, 2000}, 1), high);   // not the later tie
    EXPECT_EQ(Make3DModule::FindHighestYaneAtPoint({100, 2990}, 1), high);   // 1995 on the slope
    EXPECT_EQ(Make3DModule::FindHighestYaneAtPoint({100, 2000}, 0), -1);
    (void)tie;
}

} // namespace
