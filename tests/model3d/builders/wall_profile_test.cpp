// Splitting a wall side's segment at the outlines that decide its top, and
// the side profile that follows the roofs and stops under the storey above.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "model3d/builders/wall_fixture.h"
#include "model3d/builders/wall_profile.h"
#include "model3d/builders/wall_split.h"
#include "model3d/support/test_house.h"
#include "plan/model/storey_levels.h"

namespace {

using Piece = std::pair<PlanPoint, PlanPoint>;

// Cuts the plan segment of a wall side into pieces and checks both the pieces and the side profile
// traced over them. The pieces live in global arrays with a count, so split() clears them, runs
// the splitter and then has pieces() copy them out as start and end pairs. Roofs, rooms and
// perimeters are placed in the drawing first, because splitting and tracing read them from there.
// Profile tests call the tracer directly and compare only the vertices it counted, given as x,
// height, y.
std::vector<Piece> pieces()
{
    std::vector<Piece> out;
    for (int16_t k = 0; k < gWallPieceCount; ++k)
        out.emplace_back(gWallPieceStart[k], gWallPieceEnd[k]);
    return out;
}

// Takes the count from the tracer and not the array's size, since a test may reuse one array for a
// shorter profile.
std::vector<TDVertex> profileOf(const vb::Array<TDVertex>& p, int16_t n) { return {p.begin(), p.begin() + n}; }

class WallProfileTest : public WallTest {
protected:
    // A roof plane of the storey over the rectangle, h = base + slope * y
    // above the storey's level.
    static int16_t roof(int16_t storey, int32_t x1, int32_t y1, int32_t x2, int32_t y2, double base, double slope = 0)
    {
        const int16_t n = TestHouse::element(10, ObjKind::YanePlane, {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}, storey);
        YanePlaneRec& r = gYaneRec[gDrawNode[n].RecIndex];
        // The plane reads A * x + B * height + C * y + D = 0, so with B = 1 both slope and base go
        // in negated. Base 1000 and slope 0.5 give 1500 at y = 1000.
        r.PlaneA = 0;
        r.PlaneB = 1;
        r.PlaneC = -slope;
        r.PlaneD = -base;
        r.Pitch = slope;
        return n;
    }
    static int16_t perimeter(int16_t storey, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
    {
        return TestHouse::element(int16_t(storey + 6), ObjKind::Gaisyu, {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}});
    }
    static std::vector<Piece> split(int16_t per, int16_t storey, PlanPoint a, PlanPoint b, bool* result = nullptr)
    {
        // Without this, pieces of an earlier call could be counted with the new ones.
        Make3DModule::ClearWallPieces();
        const bool r = Make3DModule::SplitSegmentAtPerimeter(per, storey, a.x, a.y, b.x, b.y);
        if (result)
            *result = r;
        return pieces();
    }
};

TEST_F(WallProfileTest, PerimeterSplitsAwayFromTheEndsOnly)
{
    // Segments along y = 1000 cross this rectangle at x = 0 and x = 4000. With the end at x = 3
    // the crossing at 0 is too near to cut; at x = 4 it cuts.
    const int16_t per = perimeter(2, 0, 0, 4000, 3000);
    const PlanPoint a{-1000, 1000};
    struct Case {
        const char* what;
        int16_t perimeter;
        PlanPoint b;
        std::vector<Piece> expect;
    } cases[] = {
        {"crossing 3 mm from the end", per, {3, 1000}, {{a, {3, 1000}}}},
        {"crossing 4 mm in x from the end", per, {4, 1000}, {{a, {0, 1000}}, {{0, 1000}, {4, 1000}}}},
        {"through both sides, in order", per, {5000, 1000},
         {{a, {0, 1000}}, {{0, 1000}, {4000, 1000}}, {{4000, 1000}, {5000, 1000}}}},
        {"no storey above", -1, {5000, 1000}, {{a, {5000, 1000}}}},
    };
    for (const Case& c : cases) {
        bool ok = false;
        EXPECT_EQ(split(c.perimeter, 1, a, c.b, &ok), c.expect) << c.what;
        EXPECT_TRUE(ok) << c.what;
    }
    // Starts as true so that the false below must come from the call.
    bool ok = true;
    EXPECT_TRUE(split(per, 1, a, a, &ok).empty());
    EXPECT_FALSE(ok) << "ends that coincide give no piece";
}

TEST_F(WallProfileTest, RoofsSplitAtTheirEdgeLinesAndTheListGrows)
{
    // The side passes beside the roof: the line of its edge still cuts it.
    roof(1, 0, 0, 2000, 2000, 1000);
    // The side runs at x = 3000, 1000 beyond the roof, yet is cut at y = 0 and y = 2000, where the
    // extended edges meet it.
    EXPECT_EQ(split(-1, 1, {3000, -1000}, {3000, 3000}),
              (std::vector<Piece>{{{3000, -1000}, {3000, 0}}, {{3000, 0}, {3000, 2000}}, {{3000, 2000}, {3000, 3000}}}));

    // Six roofs along the side: twelve crossings, thirteen pieces.
    FileIOModule::InitDrawingData();
    // Each roof gives two crossings, at 1000 * k and 1000 * k + 500, so the cuts run from x = 0 to
    // x = 5500.
    for (int k = 0; k < 6; ++k)
        roof(1, 1000 * k, 0, 1000 * k + 500, 500, 1000);
    const std::vector<Piece> got = split(-1, 1, {-100, 250}, {6000, 250});
    ASSERT_EQ(got.size(), 13u);
    int32_t x = -100;
    // Each piece must start where the one before ended, which proves order and the absence of gaps
    // together.
    for (const Piece& p : got) {
        EXPECT_EQ(p.first, (PlanPoint{x, 250}));
        x = p.second.x;
    }
    EXPECT_EQ(x, 6000);
    EXPECT_GE(gWallPieceCap, 13);
}

TEST_F(WallProfileTest, PieceCutByARoomWithoutWallsAboveIsNotCutAgainBelow)
{
    const PlanPoint a{-500, 500}, b{2000, 500};
    TestHouse::room(1, 500, 0, 1500, 1000, 0x80);
    EXPECT_EQ(split(-1, 1, a, b),
              (std::vector<Piece>{{a, {500, 500}}, {{500, 500}, {1500, 500}}, {{1500, 500}, b}}))
        << "the storey's own room without walls";
    // The lower room is still there, but its edges at x = 500 and 1500 no longer cut, not even in
    // the last piece, which lies outside the room above.
    TestHouse::room(2, 0, 0, 1000, 1000, 0x80);
    EXPECT_EQ(split(-1, 1, a, b), (std::vector<Piece>{{a, {0, 500}}, {{0, 500}, {1000, 500}}, {{1000, 500}, b}}))
        << "the room above decides alone";
}

TEST_F(WallProfileTest, SideTopFollowsTheRoofOverEachPiece)
{
    const int32_t L = CommonETCModule::GetFloorLevel(1);
    roof(1, -600, -600, 4600, 1000, 1000, 0.5);   // 1000 at y 0, 1500 at y 1000
    roof(1, -600, 1000, 4600, 2600, 2000);        // level
    const PlanPoint P{0, 0}, Q{0, 2000};
    vb::Array<TDVertex> prof;
    int16_t n = 0;
    // The bottom height 400 is absolute, while roof heights count from L. The side is split at y =
    // 1000, where the roofs give 1500 and 2000, so two vertices stand at that y.
    Make3DModule::TraceWallSide(1, P, Q, 400, prof, n, 0, 0, false);
    EXPECT_EQ(profileOf(prof, n), (std::vector<TDVertex>{{0, 400, 0},
                                                         {0, 400, 2000},
                                                         {0, L + 2000, 2000},
                                                         {0, L + 2000, 1000},
                                                         {0, L + 1500, 1000},
                                                         {0, L + 1000, 0}}))
        << "from Q back to P, a step where the roofs meet";

    // The split at y = 1000 remains, but both pieces now have the same top there, so one vertex is
    // left and the profile has five instead of six.
    Make3DModule::TraceWallSide(1, P, Q, 400, prof, n, 0, L + 700, true);
    EXPECT_EQ(profileOf(prof, n),
              (std::vector<TDVertex>{{0, 400, 0}, {0, 400, 2000}, {0, L + 700, 2000}, {0, L + 700, 1000}, {0, L + 700, 0}}))
        << "no-roof flag: the default top on every piece";
}

TEST_F(WallProfileTest, SideUnderTheStoreyAboveStopsThereAndUnderItsRoomsFloor)
{
    // L serves as the zero for the roofs of storey 1 and for the base of storey 2, so the room's
    // floor above comes out at L + 150.
    const int32_t L = CommonETCModule::GetFloorLevel(1);
    roof(1, -1000, -1000, 5000, 4000, 3000);
    perimeter(2, 0, 0, 4000, 3000);
    TestHouse::room(1, 0, 0, 4000, 3000);
    TestHouse::room(2, 0, 0, 4000, 3000);   // floor 150 above its base
    struct Case {
        const char* what;
        int32_t x;   // the side runs along it; its test point lies 85 mm further in x
        int32_t top;
    } cases[] = {
        {"test point 100 mm outside: the roof", -185, L + 3000},
        {"50 mm outside, within the grown outline: the default top", -135, L + 1000},
        {"inside, under a room above: its floor", -60, L + 150},
    };
    // Adding 85 to x puts the test points at -100, -50 and 25 against the outline's edge at x = 0.
    // Roof, default and floor heights all differ, so the top tells which rule was applied. No edge
    // falls strictly between y = 0 and 3000, hence four vertices.
    for (const Case& c : cases) {
        vb::Array<TDVertex> prof;
        int16_t n = 0;
        Make3DModule::TraceWallSide(1, {c.x, 0}, {c.x, 3000}, 400, prof, n, 0, L + 1000, false);
        EXPECT_EQ(profileOf(prof, n),
                  (std::vector<TDVertex>{{c.x, 400, 0}, {c.x, 400, 3000}, {c.x, c.top, 3000}, {c.x, c.top, 0}}))
            << c.what;
    }
}

TEST_F(WallProfileTest, RoofOfTheStoreyAboveOverTheLevelCutsTheSideToIt)
{
    const int32_t L = CommonETCModule::GetFloorLevel(1);
    roof(2, -1000, -1000, 5000, 4000, 100);
    vb::Array<TDVertex> prof;
    int16_t n = 0;
    Make3DModule::TraceWallSide(1, {0, 0}, {0, 3000}, 400, prof, n, 0, L + 5000, false);
    EXPECT_EQ(prof[2].Height, L + 5000) << "no roof of its own storey: the default top";
    // The storey's own roof, at L + 10000, is what brings the limit into play: the same call now
    // gives L instead of the default L + 5000.
    roof(1, -1000, -1000, 5000, 4000, 10000);
    Make3DModule::TraceWallSide(1, {0, 0}, {0, 3000}, 400, prof, n, 0, L + 5000, false);
    // Stops the test before the top vertices are read if the profile has another shape.
    ASSERT_EQ(n, 4);
    EXPECT_EQ(prof[2].Height, L);
    EXPECT_EQ(prof[3].Height, L);
}

} // namespace
