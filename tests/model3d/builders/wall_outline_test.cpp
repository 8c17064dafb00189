// Wall outlines: the slab of a wall line, its ends lengthened by half a wall
// unless they stand on a room, its corners fitted to the neighbour met first.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "model3d/builders/wall_outline.h"
#include "model3d/store/store_fixture.h"
#include "model3d/support/test_house.h"
#include "plan/model/drawing_reset.h"
#include "program/program_globals.h"

namespace {

// Checks the four corners of a wall's slab on drawings built through TestHouse. For a wall along x
// from the origin, corners 0 and 1 are its start and end on the +y side, 2 and 3 its end and start
// on the -y side. The storey tables have to be built again after walls are added, which outline()
// does before each calculation. The thickness globals outlive a test, so SetUp keeps their values
// and TearDown puts them back.
class WallOutlineTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        FileIOModule::InitDrawingData();
        saved = gKabeAtu;
        savedHalf = gKabeAtuHalf;
        gKabeAtu = {120, 60};
        gKabeAtuHalf = 60;
    }
    void TearDown() override
    {
        gKabeAtu = saved;
        gKabeAtuHalf = savedHalf;
        TDModule::ClearOutlinePoints();
        StoreTest::TearDown();
    }
    // The tables built, then the wall's outline (empty when none).
    static std::vector<PlanPoint> outline(int16_t wall)
    {
        Make3D4Module::BuildStoreyTables();
        // The bound is the last index, so this holds four points, 0 to 3.
        PointArray out(3);
        if (!Make3D4Module::CalcWallOutline(1, wall, out, -1))
            return {};
        return {out[0], out[1], out[2], out[3]};
    }

    std::array<int16_t, 2> saved{};
    int16_t savedHalf = 0;
};

using Pts = std::vector<PlanPoint>;

TEST_F(WallOutlineTest, FreeWallIsLengthenedByHalfAWallAndEndsOnRoomsAreNot)
{
    const int16_t free = TestHouse::wall(1, {0, 0}, {1000, 0}, 0);
    EXPECT_EQ(outline(free), (Pts{{-60, 60}, {1060, 60}, {1060, -60}, {-60, -60}}));

    FileIOModule::InitDrawingData();
    // The room spans x 0 to 1000, so both wall ends stand on its edges and the corners stay at x =
    // 0 and 1000.
    TestHouse::room(1, 0, -2000, 1000, 2000);
    const int16_t onRooms = TestHouse::wall(1, {0, 0}, {1000, 0}, 0);
    EXPECT_EQ(outline(onRooms), (Pts{{0, 60}, {1000, 60}, {1000, -60}, {0, -60}}));
}

TEST_F(WallOutlineTest, LCornerMeetsItsNeighbourInsideAndOutside)
{
    const int16_t a = TestHouse::wall(1, {0, 0}, {1000, 0}, 0);
    TestHouse::wall(1, {0, 0}, {0, -1000}, 0);
    // The neighbour covers x -60 to 60, so corner 3 moves from the default -60 to 60, while the
    // outer corner 0 falls on the default point anyway.
    EXPECT_EQ(outline(a), (Pts{{-60, 60}, {1060, 60}, {1060, -60}, {60, -60}}));
}

TEST_F(WallOutlineTest, NeighbourMetFirstByAngleThenByRegistration)
{
    // The list is walked from the wall linked last: c is registered before b.
    const int16_t a = TestHouse::wall(1, {0, 0}, {1000, 0}, 0);
    const int16_t b = TestHouse::wall(1, {0, 0}, {0, -1000}, 0);
    const int16_t c = TestHouse::wall(1, {0, 0}, {-1000, -1000}, 0);
    Make3D4Module::BuildStoreyTables();
    // Seen from a, b lies 90 degrees round towards -y and c 135; turning the other way c comes at
    // 225 and b at 270.
    EXPECT_EQ(Make3D4Module::FindJunctionKabe(1, a, {0, 0}, {1000, 0}, -1), b) << "b turns first to -y";
    EXPECT_EQ(Make3D4Module::FindJunctionKabe(1, a, {0, 0}, {1000, 0}, 1), c) << "c turns first to +y";
    // The corner is fitted to b; the side line of c would cross y = -60 near x = 25 instead.
    EXPECT_EQ(outline(a)[3], (PlanPoint{60, -60}));

    // Two at one angle: the one registered first.
    const int16_t b2 = TestHouse::wall(1, {0, 0}, {0, -500}, 0);
    Make3D4Module::BuildStoreyTables();
    EXPECT_EQ(Make3D4Module::FindJunctionKabe(1, a, {0, 0}, {1000, 0}, -1), b2);
    EXPECT_EQ(Make3D4Module::FindJunctionKabe(1, a, {1000, 0}, {0, 0}, 1), -1) << "nothing at the far end";
}

TEST_F(WallOutlineTest, NeighboursOfAnotherKindLeaveTheDefaultCorner)
{
    struct Case {
        const char* name;
        std::function<void(int16_t node)> change;
    };
    const Case cases[] = {
        {"another family", [](int16_t n) { gKabeRec[gDrawNode[n].RecIndex].LineType = 14; }},
        {"another layer", [](int16_t n) { gNodeLayer[n] = 1; }},
        {"another code", [](int16_t n) { gDrawNode[n].Code = 1; }},
        {"another first-end top", [](int16_t n) { gKabeRec[gDrawNode[n].RecIndex].Heights2[0] = 2000; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileIOModule::InitDrawingData();
        const int16_t a = TestHouse::wall(1, {0, 0}, {1000, 0}, 0);
        c.change(TestHouse::wall(1, {0, 0}, {0, -1000}, 0));
        // Corner 3 stays at x = -60; a neighbour accepted as matching would have moved it to 60.
        EXPECT_EQ(outline(a), (Pts{{-60, 60}, {1060, 60}, {1060, -60}, {-60, -60}}));
    }
}

TEST_F(WallOutlineTest, OuterWallSidesUseTheOuterHalfThicknessAndFittedCornersTheWallOne)
{
    // Set apart from the 60 in gKabeAtu, so that the expected numbers show which of the two was
    // used.
    gKabeAtuHalf = 180;
    const int16_t a = TestHouse::wall(1, {0, 0}, {1000, 0}, 24);   // outer thickness on both sides
    EXPECT_EQ(outline(a), (Pts{{-60, 180}, {1060, 180}, {1060, -180}, {-60, -180}}));
    TestHouse::wall(1, {0, 0}, {0, -1000}, 24);
    // Fitting moves this corner from (-60, -180) to (60, -60): both coordinates now come from 60,
    // not 180.
    EXPECT_EQ(outline(a)[3], (PlanPoint{60, -60}));
}

TEST_F(WallOutlineTest, WallWithoutLengthGivesNoOutlineAndLeavesThePoints)
{
    const int16_t a = TestHouse::wall(1, {500, 500}, {500, 500}, 0);
    Make3D4Module::BuildStoreyTables();
    PointArray out(3);
    // Marker values, so that a write made before the refusal would show.
    out[0] = {1, 2};
    out[3] = {7, 8};
    EXPECT_FALSE(Make3D4Module::CalcWallOutline(1, a, out, 0));
    EXPECT_EQ(out[0], (PlanPoint{1, 2}));
    EXPECT_EQ(out[3], (PlanPoint{7, 8}));
    // Nor for a node that is no wall.
    const int16_t room = TestHouse::room(1, 0, 0, 100, 100);
    EXPECT_FALSE(Make3D4Module::CalcWallOutline(1, room, out, 0));
}

} // namespace
