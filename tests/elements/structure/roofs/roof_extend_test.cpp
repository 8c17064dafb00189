// Edges of a roof plane that run under a higher plane of the same eaves
// outline are moved outward under it.
#include "roof_fixture.h"

using namespace YaneModule;

namespace {

using RoofExtend = RoofTest;

// Lays level roof planes side by side, runs the roof builders on storey 1 and reads the moved
// corners or the new wall lines back from list 10. The planes have pitch 0, so the step between
// two neighbours is simply the difference of their heights. The first two tests write node and
// record directly, which lets them choose the outline number in Source; the edge line test goes
// through AddYanePlane instead.
int16_t flatPlane(const Poly& pts, int32_t height, int16_t source)
{
    const int16_t n = RoofTest::element(10, ObjKind::YanePlane, 1, pts);
    gDrawNode[n].Source = source;
    gDrawNode[n].RecIndex = FileIOModule::AllocYaneRec();
    YanePlaneRec& r = gYaneRec[gDrawNode[n].RecIndex];
    r.Owner = n;
    r.EaveStart = pts[0];
    r.EaveEnd = pts[1];
    r.BaseHeight = height;
    r.Pitch = 0;
    MakeYanePlanePoints(r, n, int16_t(pts.size()));
    return n;
}

// The neighbour starts at x = 4000 and spans y from -1000 to 5000, past both ends of the edge
// under test. A step of 101 moves that edge by the fixture's overhang of 600 to x = 4600, while a
// step of 100 leaves it, so the difference has to exceed 100.
TEST_F(RoofExtend, EdgeMovesOnlyUnderAClearlyHigherPlaneOfItsOwnOutline)
{
    struct Case {
        int32_t higher;
        int16_t otherSource;
        int32_t verge;   // a gable line 300 beyond the edge with this distance (0: none)
        int32_t wantRight;
    } cases[] = {
        {101, 7, 0, 4600},   // the design outline's eaves projection
        {100, 7, 0, 4000},
        {1, 7, 0, 4000},     // equal height: a shared edge
        {500, 8, 0, 4000},   // another outline's plane
        {500, 7, 300, 4300}, // the gable line's verge distance
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.higher);
        FileIOModule::InitDrawingData();
        const int16_t e = flatPlane(rect(0, 0, 4000, 4000), 0, 7);
        flatPlane(rect(4000, -1000, 8000, 5000), c.higher, c.otherSource);
        if (c.verge)
            gable(1, {4300, 0}, {4300, 4000}, c.verge);
        ExtendYaneEdgesUnderHigher(1, 0);
        EXPECT_EQ(pointsOf(e), rect(0, 0, c.wantRight, 4000));
    }
}

// A step of 500 within one outline is over the limit, so only the -1 keeps the edge at 4000.
TEST_F(RoofExtend, KeepWorksTheDistancesOutAndMovesNothing)
{
    const int16_t e = flatPlane(rect(0, 0, 4000, 4000), 0, 7);
    flatPlane(rect(4000, -1000, 8000, 5000), 500, 7);
    ExtendYaneEdgesUnderHigher(1, -1);
    EXPECT_EQ(pointsOf(e), rect(0, 0, 4000, 4000));
}

} // namespace

namespace {

using RoofEdgeLines = RoofTest;

TEST_F(RoofEdgeLines, WallRisesWhereALowerPlaneMeetsAHigherOne)
{
    const int32_t level = CommonETCModule::GetFloorLevel(1);
    auto flat = [&](const Poly& p, int32_t h) {
        PointArray a;
        // redim takes the highest index, not the count: four corners need 3.
        a.redim(int32_t(p.size()) - 1);
        for (std::size_t i = 0; i < p.size(); ++i)
            a[int32_t(i)] = p[i];
        AddYanePlane(1, a, int16_t(p.size()), level + h, 0.0, 0, p[0], p[1]);
    };
    struct Case {
        int32_t step;
        std::size_t lines;
    } cases[] = {{1000, 1}, {9, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        FileIOModule::InitDrawingData();
        flat(rect(0, 0, 4000, 4000), 0);
        flat(rect(4000, 0, 8000, 4000), c.step);
        MakeYaneEdgeLines(1);
        const auto lines = nodes(10, ObjKind::YaneEdge, 1);
        ASSERT_EQ(lines.size(), c.lines);
        for (int16_t l : lines) {
            EXPECT_EQ(gDrawNode[l].Generated, -1);
            const Poly p = pointsOf(l);
            EXPECT_EQ(p[0].x, 4000);
            EXPECT_EQ(p[1].x, 4000);
            // The line covers the whole shared side; abs accepts either direction.
            EXPECT_EQ(std::abs(p[1].y - p[0].y), 4000);
        }
    }
}

} // namespace
