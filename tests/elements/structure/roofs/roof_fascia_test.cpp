// The fascia and gutter commands on the roof of a storey.
#include "roof_fixture.h"
#include "plan/model/drawing_file_sections.h"

using namespace YaneModule;

namespace {

// Builds a roof on storey 1 through the full rebuild, runs MakeAutoHahuToi on it and counts the
// roof lines by their LineType: 3 for gutters, made with kFalse, and 2 for fascia, made with
// kTrue. The planes must exist before the command runs, because the lines are made along their
// edges. Both setting strings are filled before each test and cleared after it, since they are
// globals that would otherwise reach later tests.
class RoofFascia : public RoofTest {
protected:
    void SetUp() override
    {
        RoofTest::SetUp();
        gHafuSetting = QStringLiteral("破風");
        gToiSetting = QStringLiteral("樋");
    }
    void TearDown() override
    {
        gHafuSetting.clear();
        gToiSetting.clear();
        RoofTest::TearDown();
    }
    static std::vector<int16_t> linesOf(int16_t state)
    {
        std::vector<int16_t> out;
        for (int16_t n : nodes(10, ObjKind::YaneLine, 1))
            if (lineRec(n).LineType == state)
                out.push_back(n);
        return out;
    }
    // Height of the plane at a point, measured from the floor level of storey 1. The drawn
    // outlines here have their eaves at that level, so the result is also the height above the
    // eaves.
    static int32_t rel(int16_t plane, PlanPoint p) { return GetYanePlaneHeightAt(plane, p) - CommonETCModule::GetFloorLevel(1); }
};

TEST_F(RoofFascia, GuttersOnEveryEavesEdgeOfADrawnHipRoofOnceAndNoFascia)
{
    eaves(1, rect(0, 0, 8000, 5000), CommonETCModule::GetFloorLevel(1), 4.0f, 600);
    CommonVozurModule::RebuildDerivedObjects();
    ASSERT_EQ(nodes(10, ObjKind::YanePlane, 1).size(), 4u);
    // The second run has to replace the gutters of the first: adding to them would give 8.
    for (int run = 0; run < 2; ++run) {
        MakeAutoHahuToi(1, kFalse);
        const auto gutters = linesOf(3);
        ASSERT_EQ(gutters.size(), 4u) << "run " << run;
        for (int16_t g : gutters) {
            const DrawNode& d = gDrawNode[g];
            EXPECT_EQ(d.Generated, 0);
            const int16_t plane = int16_t(lineRec(g).Value1);
            ASSERT_TRUE(IsKindOf(gDrawNode[plane], ObjKind::YanePlane));
            // The gutter lies 600 outside the outline, and at a pitch of 4 in 10 the plane has
            // dropped 600 * 0.4 = 240 there.
            EXPECT_EQ(rel(plane, d.Points[0]), -240);
            EXPECT_EQ(rel(plane, d.Points[1]), -240);
        }
    }
    MakeAutoHahuToi(1, kTrue);
    EXPECT_TRUE(linesOf(2).empty());
    EXPECT_EQ(linesOf(3).size(), 4u);   // fascia leave the gutters alone
}

TEST_F(RoofFascia, FasciaOnTheVergesOfAGableRoof)
{
    eaves(1, rect(0, 0, 8000, 5000), CommonETCModule::GetFloorLevel(1), 4.0f, 600);
    gable(1, {8000, 0}, {8000, 5000}, 300);
    gable(1, {0, 5000}, {0, 0}, 300);
    CommonVozurModule::RebuildDerivedObjects();
    ASSERT_EQ(nodes(10, ObjKind::YanePlane, 1).size(), 2u);
    MakeAutoHahuToi(1, kTrue);
    const auto fascia = linesOf(2);
    // Two planes with a verge at each end make four. With a verge distance of 300 they lie at x =
    // 0 - 300 and x = 8000 + 300.
    ASSERT_EQ(fascia.size(), 4u);
    for (int16_t f : fascia) {
        const DrawNode& d = gDrawNode[f];
        EXPECT_EQ(d.Points[0].x, d.Points[1].x);   // along a verge
        EXPECT_TRUE(d.Points[0].x == -300 || d.Points[0].x == 8300);
    }
    MakeAutoHahuToi(1, kFalse);
    EXPECT_EQ(linesOf(3).size(), 2u);
    // An empty fascia setting only clears the storey's fascia.
    gHafuSetting.clear();
    MakeAutoHahuToi(1, kTrue);
    EXPECT_TRUE(linesOf(2).empty());
    EXPECT_EQ(linesOf(3).size(), 2u);
}

// The roof has four planes like the drawn hip roof above, but it comes from a room alone, without
// a drawn outline.
TEST_F(RoofFascia, AutomaticRoofsGetNothing)
{
    room(1, rect(0, 0, 8000, 5000));
    CommonVozurModule::RebuildDerivedObjects();
    ASSERT_EQ(nodes(10, ObjKind::YanePlane, 1).size(), 4u);
    MakeAutoHahuToi(1, kFalse);
    MakeAutoHahuToi(1, kTrue);
    EXPECT_TRUE(linesOf(2).empty());
    EXPECT_TRUE(linesOf(3).empty());
}

// Each of the other two lines differs from the first in one respect only, the state or the storey.
TEST_F(RoofFascia, SelectByStateTakesOnlyThatStateOfTheStorey)
{
    const int16_t a = gable(1, {0, 0}, {1000, 0}, 0, 3);
    gable(1, {0, 0}, {1000, 0}, 0, 2);
    gable(2, {0, 0}, {1000, 0}, 0, 3);
    SelectYaneLinesOfState(1, 3);
    EXPECT_EQ(gSelectChain[10].Count, 1);
    EXPECT_EQ(gSelectChain[10].First, a);
}

} // namespace
