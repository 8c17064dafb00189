// The true ends of a fitting's opening in its wall.
#include <gtest/gtest.h>

#include "model3d/builders/fitting_openings.h"
#include "model3d/store/outline_points.h"
#include "program/program_globals.h"

namespace {

class FittingOpeningsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = gKabeAtu;
        gKabeAtu = {120, 60};
        TDModule::ClearOutlinePoints();
    }
    void TearDown() override
    {
        gKabeAtu = saved;
        TDModule::ClearOutlinePoints();
    }
    void outlinePoint(int16_t storey, PlanPoint p, int16_t endFlag)
    {
        OutlinePointRec& r = gOutlinePoints[gOutlinePointCount++];
        r.storey = storey;
        r.point = p;
        r.endFlag = endFlag;
    }
    std::array<int16_t, 2> saved{};
};

TEST_F(FittingOpeningsTest, EndsAreFittedToTheWall)
{
    // A flagged point at the first end (within 10 mm), an unflagged one at
    // the second, and a flagged one of another storey at the second.
    outlinePoint(1, {5, -5}, -1);
    outlinePoint(1, {1800, 0}, 0);
    outlinePoint(2, {1800, 0}, -1);
    struct Case {
        const char* name;
        int16_t storey, type, code, value;
        PlanPoint a, b;
        bool open;
        PlanPoint wantA, wantB;
        int16_t bits;
    } cases[] = {
        {"free window", 3, 0, 0, 2, {0, 0}, {1800, 0}, false, {60, 0}, {1740, 0}, 0},
        {"opening of the second row, code 0", 3, 11, 0, 6, {0, 0}, {900, 0}, false, {60, 0}, {960, 0}, 0},
        {"opening of the second row, code 1", 3, 11, 1, 6, {0, 0}, {900, 0}, false, {-60, 0}, {840, 0}, 0},
        {"opening of the second row, code 2", 3, 11, 2, 5, {0, 0}, {900, 0}, false, {-60, 0}, {840, 0}, 0},
        {"opening of the first row", 3, 11, 1, 4, {0, 0}, {900, 0}, false, {60, 0}, {840, 0}, 0},
        {"flagged first end", 1, 0, 0, 2, {0, 0}, {1800, 0}, false, {60, 0}, {1740, 0}, 1},
        {"flagged first end, open", 1, 0, 0, 2, {0, 0}, {1800, 0}, true, {-60, 0}, {1740, 0}, 1},
        {"flagged second end of storey 2, open", 2, 0, 0, 2, {0, 0}, {1800, 0}, true, {60, 0}, {1860, 0}, 2},
        {"vertical fitting", 3, 0, 0, 2, {0, 1800}, {0, 0}, false, {0, 1740}, {0, 60}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlanPoint a = c.a, b = c.b;
        EXPECT_EQ(Make3D4Module::GetKabeEndOffsets(c.storey, c.type, c.code, c.value, a, b, c.open), c.bits);
        EXPECT_EQ(a, c.wantA);
        EXPECT_EQ(b, c.wantB);
    }
}

} // namespace
