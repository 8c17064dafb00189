// Several closed loops in one point list: splitting, joining, the steps
// between loops.
#include <gtest/gtest.h>

#include <vector>

#include "plan/geometry/outline_loops.h"

namespace {

using Poly = std::vector<PlanPoint>;

Poly rect(int x1, int y1, int x2, int y2) { return {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}; }

std::vector<Poly> split(const Poly& pts)
{
    std::vector<Poly> out;
    for (const auto& l : OutlineLoops::Split(pts))
        out.emplace_back(l.begin(), l.end());
    return out;
}

} // namespace

TEST(OutlineLoops, JoinAndSplitRoundTripAndALoneLoopStaysBare)
{
    const Poly a = rect(0, 0, 10, 10), b = rect(20, 0, 30, 10), hole{{2, 2}, {2, 4}, {4, 4}, {4, 2}};
    EXPECT_EQ(OutlineLoops::Join({a}), a);
    EXPECT_EQ(split(a), std::vector<Poly>{a});
    EXPECT_FALSE(OutlineLoops::HasSeveral(a));

    const Poly ab = OutlineLoops::Join({a, b, hole});
    EXPECT_EQ(ab.size(), 15u); // each loop closed by its first point again
    EXPECT_EQ(split(ab), (std::vector<Poly>{a, b, hole}));
    EXPECT_TRUE(OutlineLoops::HasSeveral(ab));
    // The loops' signed areas: the hole runs the other way.
    EXPECT_EQ(OutlineLoops::Area2(a), 200);
    EXPECT_EQ(OutlineLoops::Area2(hole), -8);

    const std::vector<bool> between = OutlineLoops::StepsBetweenLoops(ab);
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < between.size(); ++i)
        if (between[i])
            at.push_back(i);
    EXPECT_EQ(at, (std::vector<std::size_t>{4, 9, 14}));
    int sides = 0;
    OutlineLoops::ForEachSide(ab, [&](PlanPoint, PlanPoint) { ++sides; });
    EXPECT_EQ(sides, 12);
}

TEST(OutlineLoops, ABareLoopTouchingItsFirstPointIsOneLoop)
{
    // A figure eight through its first point, not ending on it.
    const Poly eight{{0, 0}, {10, 0}, {10, 10}, {0, 0}, {-10, 0}, {-10, -10}};
    EXPECT_EQ(split(eight), std::vector<Poly>{eight});
    EXPECT_FALSE(OutlineLoops::HasSeveral(eight));
    for (bool b : OutlineLoops::StepsBetweenLoops(eight))
        EXPECT_FALSE(b);
    EXPECT_TRUE(split({}).empty());
}

// The area of a list of loops is the loops' own, summed: the steps between
// the loops' first points are no sides. From three loops on they close a
// polygon of their own, here the triangle (0,0) (20,5) (3,30) of twice the
// area 585, which a shoelace over the whole list adds.
TEST(OutlineLoops, LoopsAreaAddsBuildingsAndTakesCourtyardsOff)
{
    const Poly a = rect(0, 0, 10, 10), b = rect(20, 5, 26, 9), c = rect(3, 30, 8, 32);
    const Poly hole{{2, 2}, {2, 4}, {4, 4}, {4, 2}};
    const struct {
        const char* what;
        std::vector<Poly> loops;
        double area2;
    } cases[] = {
        {"one bare loop", {a}, 200},
        {"a courtyard", {a, hole}, 192},
        {"two buildings", {a, b}, 248},
        {"three buildings", {a, b, c}, 268},
        {"three buildings, one round a courtyard", {a, hole, b, c}, 260},
        {"the courtyard last", {b, c, a, hole}, 260},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(OutlineLoops::LoopsArea2(OutlineLoops::Join(k.loops)), k.area2);
    }
    EXPECT_EQ(OutlineLoops::LoopsArea2({}), 0);
}

// Loops grouped by building: each courtyard goes with the smallest building
// round it (a house standing in another's courtyard takes its own), one
// inside no building is dropped, and buildings may run either way round as
// long as their courtyards run the other.
TEST(OutlineLoops, CourtyardsGoWithTheSmallestBuildingRoundThem)
{
    auto hole = [](int x1, int y1, int x2, int y2) { return Poly{{x1, y1}, {x1, y2}, {x2, y2}, {x2, y1}}; };
    const Poly big = rect(0, 0, 100, 100), court = hole(10, 10, 90, 90), inner = rect(30, 30, 70, 70),
               innerCourt = hole(40, 40, 60, 60), apart = rect(200, 0, 250, 50), stray = hole(300, 0, 310, 10);
    using Groups = std::vector<std::vector<Poly>>;
    EXPECT_EQ(OutlineLoops::Buildings({big}), (Groups{{big}}));
    EXPECT_EQ(OutlineLoops::Buildings({innerCourt, big, court, inner, apart}),
              (Groups{{big, court}, {inner, innerCourt}, {apart}}));
    EXPECT_EQ(OutlineLoops::Buildings({big, stray}), (Groups{{big}}));
    // All reversed: the largest loop still decides which way buildings run.
    auto reversed = [](Poly p) {
        std::reverse(p.begin(), p.end());
        return p;
    };
    EXPECT_EQ(OutlineLoops::Buildings({reversed(court), reversed(big)}), (Groups{{reversed(big), reversed(court)}}));
    EXPECT_TRUE(OutlineLoops::Buildings({}).empty());
}
