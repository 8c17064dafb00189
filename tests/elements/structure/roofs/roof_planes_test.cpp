// Roof objects, roof planes drawn by hand and roof planes generated from an
// eaves outline.
#include <cmath>
#include <random>

#include "roof_fixture.h"
#include "plan/model/naikan_tables.h"

using namespace YaneModule;

namespace {

using RoofPlanes = RoofTest;

// Checks the thickness entries kept beside the roof records: each allocation must give its entry
// the defaults, a reused record must not show its former values, and the table must end at the
// same index as the record table.
TEST_F(RoofPlanes, AttributeEntriesAreResetOnEveryAllocationAndFollowTheTableSize)
{
    gYaneAtumi = 180;
    InitYaneAttrTableB(0);
    std::vector<int16_t> recs;
    for (int i = 0; i < 11; ++i)
        recs.push_back(FileIOModule::AllocYaneRec());
    EXPECT_EQ(gYaneAttrB.ubound(), gYaneRec.Max);
    // Two markers: 999 sits on the record about to be freed and must be gone after its reuse,
    // while 555 sits on a record that stays in use and must survive.
    gYaneAttrB[recs[3]].Value1 = 999;
    gYaneAttrB[recs[0]].Value1 = 555;
    CommonETCModule::FreeKindRecord(0, recs[3], ObjKind::YanePlane);
    const int16_t again = FileIOModule::AllocYaneRec();
    // The freed index has to come back here. With a fresh index instead, the next check would say
    // nothing about clearing old values.
    EXPECT_EQ(again, recs[3]);
    EXPECT_EQ(gYaneAttrB[again], (YaneAttrRec{180, 180, 0, 0}));
    EXPECT_EQ(gYaneAttrB[recs[0]].Value1, 555);   // growing kept the others
    CopyYaneAttrB(recs[0], recs[1]);
    EXPECT_EQ(gYaneAttrB[recs[1]].Value1, 555);
    CopyYaneAttrB(recs[0], 32000);                 // out of range: nothing
}

// A storey begins exactly at its floor level: one unit below l2 still gives 1, l2 itself gives 2.
// Heights far above the third level stay at 3.
TEST_F(RoofPlanes, FixtureStoreyFromItsInteriorHeight)
{
    const int32_t l2 = CommonETCModule::GetFloorLevel(2), l3 = CommonETCModule::GetFloorLevel(3);
    struct Case {
        int32_t h;
        int16_t storey;
    } cases[] = {{0, 1}, {l2 - 1, 1}, {l2, 2}, {l3 - 1, 2}, {l3, 3}, {l3 + 5000, 3}};
    for (const Case& c : cases) {
        const int16_t n = element(11, ObjKind::Bihin, 0, {{0, 0}});
        // Index 5 must exist before it is written. Taking the larger of the two bounds keeps the
        // table from shrinking if it is already longer.
        gNaikanBihin.redimPreserve(std::max<int32_t>(gNaikanBihin.ubound(), 5));
        gDrawNode[n].RecIndex = 5;
        gNaikanBihin[5].Offset = c.h;
        EXPECT_EQ(GetBihinFloorNo(n), c.storey) << c.h;
    }
}

TEST_F(RoofPlanes, HandDrawnPlaneFallsInTheFlowDirection)
{
    const int32_t level = CommonETCModule::GetFloorLevel(1);
    PointArray poly;
    poly.redim(3);
    // Counter-clockwise on the screen: stored reversed.
    const Poly ccw{{-2000, -2000}, {-2000, 2000}, {2000, 2000}, {2000, -2000}};
    for (int i = 0; i < 4; ++i)
        poly[i] = ccw[std::size_t(i)];
    // The last two points give the flow direction, here towards +y. The pitch is handed over in
    // tenths, so 4.0 is stored as 0.4.
    AddYanePlane(1, poly, 4, level, 4.0, -1, {0, 0}, {0, 1000});
    const int16_t n = nodes(10, ObjKind::YanePlane).front();
    const YanePlaneRec& r = planeRec(n);
    // The record keeps its height relative to the storey's floor level, so passing the level
    // itself stores 0. GetYanePlaneHeightAt gives absolute heights, which is why the checks below
    // subtract the level.
    EXPECT_EQ(r.BaseHeight, 0);
    EXPECT_DOUBLE_EQ(r.Pitch, 0.4);
    EXPECT_EQ(r.EaveStart, (PlanPoint{0, 0}));
    // The eave runs across the flow, a quarter turn from it: (0, 1000) becomes (-1000, 0).
    EXPECT_EQ(r.EaveEnd, (PlanPoint{-1000, 0}));
    EXPECT_GT(r.PlaneB, 0);
    // The outline handed in has a negative shoelace sum; a positive one here shows that the points
    // were turned round when stored.
    EXPECT_GT(CommonETCModule::PolygonArea2(gDrawNode[n].Points, gDrawNode[n].PointCount), 0);
    // 1000 along the flow at 0.4 lies 400 below the reference line, and the same distance against
    // it 400 above.
    EXPECT_EQ(GetYanePlaneHeightAt(n, {0, 1000}) - level, -400);
    EXPECT_EQ(GetYanePlaneHeightAt(n, {0, -1000}) - level, 400);
    EXPECT_EQ(gDrawNode[n].Source, n);
    EXPECT_EQ(r.Value1, -1);   // level soffit

    // A new reference line and pitch on the same plane.
    SetYanePlaneEave(n, level + 100, 2.0, 0, {0, 0}, {1000, 0});
    // The line now lies at +100 and the pitch is 0.2, so 1000 downstream gives 100 - 200 = -100
    // and 1000 upstream 100 + 200 = 300.
    EXPECT_EQ(GetYanePlaneHeightAt(n, {1000, 0}) - level, -100);
    EXPECT_EQ(GetYanePlaneHeightAt(n, {-1000, 0}) - level, 300);
    EXPECT_EQ(GetYanePlaneHeightAt(n, {0, 1000}) - level, 100);   // level across the flow
}

TEST_F(RoofPlanes, VertexHeightsRoundAfterTheHalfShift)
{
    // Height 2.0 at the vertex becomes 2 (2.5 to even), 3.0 becomes 4.
    struct Case {
        int32_t base;
        int32_t want;
    } cases[] = {{2, 2}, {3, 4}};
    for (const Case& c : cases) {
        const int16_t n = element(10, ObjKind::YanePlane, 1, rect(0, 0, 1000, 1000));
        gDrawNode[n].RecIndex = FileIOModule::AllocYaneRec();
        YanePlaneRec& r = gYaneRec[gDrawNode[n].RecIndex];
        r.EaveStart = {0, 0};
        r.EaveEnd = {1000, 0};
        r.BaseHeight = c.base;
        r.Pitch = 0;
        MakeYanePlanePoints(r, n, 4);
        // Solves the plane equation for the height at the middle of the square. With pitch 0 the
        // plane is level, so the result shows the rounding of the vertex heights and nothing of
        // the slope.
        EXPECT_NEAR(-(r.PlaneA * 500 + r.PlaneC * 500 + r.PlaneD) / r.PlaneB, c.want, 1e-9) << c.base;
    }
}

TEST_F(RoofPlanes, FarOutlinesKeepTheirPlane)
{
    // 400 km from the origin: the Newell products do not fit 32 bits.
    const int16_t n = element(10, ObjKind::YanePlane, 1, rect(400000000, 400000000, 400008000, 400005000));
    gDrawNode[n].RecIndex = FileIOModule::AllocYaneRec();
    YanePlaneRec& r = gYaneRec[gDrawNode[n].RecIndex];
    r.EaveStart = {400000000, 400000000};
    r.EaveEnd = {400008000, 400000000};
    r.Pitch = 0.4;
    MakeYanePlanePoints(r, n, 4);
    // A slope of 0.4 has the normal (0.4, 1) before scaling, of length sqrt(1.16), so its vertical
    // part is about 0.928. For scale, a side of 8000 times a coordinate sum of 800000000 is
    // 6.4e12.
    EXPECT_NEAR(r.PlaneB, 1 / std::sqrt(1.16), 1e-6);
}

TEST_F(RoofPlanes, UpperPlaneByRankAndOnlyOfTheStorey)
{
    const int16_t a = element(10, ObjKind::YanePlane, 1, rect(0, 0, 4000, 4000));
    const int16_t b = element(10, ObjKind::YanePlane, 1, rect(0, 0, 4000, 4000));
    // Same outline on another storey and newest in the list, so it would win the tie below if the
    // storey were not compared.
    element(10, ObjKind::YanePlane, 2, rect(0, 0, 4000, 4000));
    // Equal ranks: the first in list order (b, the newer, stands first).
    EXPECT_EQ(FindUpperYaneAt({2000, 2000}, 1), b);
    // The point lies 3000 to the right of a's first edge, 2000 of b's.
    gDrawNode[a].Points[0] = {4000, 0};
    // Together the four points are the same square begun one corner later. The covered area is
    // unchanged; what moves is the first edge, from which the rank is measured.
    gDrawNode[a].Points[1] = {4000, 4000};
    gDrawNode[a].Points[2] = {0, 4000};
    gDrawNode[a].Points[3] = {0, 0};
    EXPECT_EQ(FindUpperYaneAt({1000, 2000}, 1), a);
    EXPECT_EQ(FindUpperYaneAt({9000, 9000}, 1), -1);
    EXPECT_EQ(FindUpperYaneAt({2000, 2000}, 3), -1);
}

// ---- generation ---------------------------------------------------------------

struct PlaneWant {
    Poly pts;
    // Start and end of the plane's eave line, compared with EaveStart and EaveEnd.
    PlanPoint base, dir;
};

// Compares generated planes with the expected ones by position, so the order of the planes counts
// as well as their contents. baseH is relative to the storey's floor level and koubai is the
// stored pitch, a tenth of the one given to the eaves.
void expectPlanes(const std::vector<int16_t>& got, const std::vector<PlaneWant>& want, int32_t baseH, double koubai)
{
    // Must stop here on a mismatch, since the loop indexes got by the length of want. It leaves
    // this helper, not the calling test.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        const DrawNode& d = gDrawNode[got[i]];
        // The starting point counts too: the same polygon begun at another corner fails.
        EXPECT_EQ(Poly(d.Points.data(), d.Points.data() + d.PointCount), want[i].pts) << "plane " << i;
        const YanePlaneRec& r = gYaneRec[d.RecIndex];
        EXPECT_EQ(r.EaveStart, want[i].base) << i;
        EXPECT_EQ(r.EaveEnd, want[i].dir) << i;
        EXPECT_EQ(r.BaseHeight, baseH) << i;
        EXPECT_DOUBLE_EQ(r.Pitch, koubai) << i;
        EXPECT_GT(r.PlaneB * (koubai >= 0 ? 1 : 1), 0);
    }
}

class Generation : public RoofTest {
protected:
    // Runs clockwise on the screen, the direction the generator needs. An overhang of 600 widens
    // it to -600..8600 by -600..5600.
    const Poly box = rect(0, 0, 8000, 5000);
};

TEST_F(Generation, HipRoofOfARectangleInItsFourPlanes)
{
    // Both signs expect the same outlines and the same base height; the sign shows in the stored
    // pitch.
    for (float pitch : {4.0f, -4.0f}) {
        SCOPED_TRACE(pitch);
        FileIOModule::InitDrawingData();
        const int16_t o = eaves(1, box, CommonETCModule::GetFloorLevel(1), pitch, 600);
        generate(o, 1);
        // The widened outline is 6200 deep, so the hips meet 3100 in from each side: the ridge
        // runs from x = -600 + 3100 = 2500 to 8600 - 3100 = 5500 at y = 2500. The eaves lie 600 x
        // 0.4 = 240 below the level, and the ridge at -240 + 3100 x 0.4 = 1000.
        expectPlanes(planesInOrder(),
                     {{{{5500, 2500}, {2500, 2500}, {-600, -600}, {8600, -600}}, {-600, -600}, {8600, -600}},
                      {{{5500, 2500}, {8600, -600}, {8600, 5600}}, {8600, -600}, {8600, 5600}},
                      {{{2500, 2500}, {5500, 2500}, {8600, 5600}, {-600, 5600}}, {8600, 5600}, {-600, 5600}},
                      {{{2500, 2500}, {-600, 5600}, {-600, -600}}, {-600, 5600}, {-600, -600}}},
                     -240, pitch / 10.0);
        for (int16_t p : planesInOrder())
            EXPECT_EQ(gDrawNode[p].Source, o);
        // The ridge at 1000 above the eaves level for the positive pitch.
        if (pitch > 0)
            EXPECT_EQ(GetYanePlaneHeightAt(planesInOrder()[0], {4000, 2500}) - CommonETCModule::GetFloorLevel(1), 1000);
    }
}

TEST_F(Generation, GableRoofWithVergeOverhang)
{
    const int16_t o = eaves(1, box, CommonETCModule::GetFloorLevel(1), 4.0f, 600);
    // The gable lines lie on the short sides and run the same way as the outline.
    gable(1, {8000, 0}, {8000, 5000}, 300);
    gable(1, {0, 5000}, {0, 0}, 300);
    generate(o, 1);
    // The two gable sides get no plane of their own. The ridge runs through to the verges, 300
    // beyond the walls at x = -300 and 8300, while the eaves keep their 600.
    expectPlanes(planesInOrder(),
                 {{{{8300, 2500}, {-300, 2500}, {-300, -600}, {8300, -600}}, {-300, -600}, {8300, -600}},
                  {{{-300, 2500}, {8300, 2500}, {8300, 5600}, {-300, 5600}}, {8300, 5600}, {-300, 5600}}},
                 -240, 0.4);
}

TEST_F(Generation, GableWithoutVergeDistanceKeepsTheEavesOverhang)
{
    const int16_t o = eaves(1, box, CommonETCModule::GetFloorLevel(1), 4.0f, 600);
    gable(1, {8000, 0}, {8000, 5000}, 0);
    gable(1, {0, 5000}, {0, 0}, 0);
    generate(o, 1);
    const auto planes = planesInOrder();
    ASSERT_EQ(planes.size(), 2u);
    // A verge distance of 0 falls back to the eaves overhang, so the ridge ends at -600 and 8600
    // and not at the walls.
    EXPECT_EQ(pointsOf(planes[0]), (Poly{{8600, 2500}, {-600, 2500}, {-600, -600}, {8600, -600}}));
}

TEST_F(Generation, ShedRoofRisesToTheFarGable)
{
    const int16_t o = eaves(1, box, CommonETCModule::GetFloorLevel(1), 4.0f, 600);
    gable(1, {8000, 0}, {8000, 5000}, 300);
    gable(1, {8000, 5000}, {0, 5000}, 300);
    gable(1, {0, 5000}, {0, 0}, 300);
    generate(o, 1);
    // One side is left as an eave, so a single plane climbs from y = -600 to the far verge at 5000
    // + 300 = 5300.
    expectPlanes(planesInOrder(), {{{{8300, 5300}, {-300, 5300}, {-300, -600}, {8300, -600}}, {-300, -600}, {8300, -600}}},
                 -240, 0.4);
}

TEST_F(Generation, FlatRoofForPitchZeroOrGablesAllRound)
{
    for (int variant = 0; variant < 2; ++variant) {
        SCOPED_TRACE(variant);
        FileIOModule::InitDrawingData();
        // A freed record of a sloped plane with a level soffit comes back first.
        const int16_t stale = FileIOModule::AllocYaneRec();
        gYaneRec[stale].Value1 = -1;
        gYaneRec[stale].Value4 = 7;
        CommonETCModule::FreeKindRecord(0, stale, ObjKind::YanePlane);
        const int16_t o = eaves(1, box, CommonETCModule::GetFloorLevel(1) + 200, variant == 0 ? 0.0f : 4.0f, 600);
        // Variant 1 has a pitch of 4 but no side left as an eave to rise from, so it must give the
        // same level plane as pitch 0.
        if (variant == 1)
            for (int i = 0; i < 4; ++i)
                gable(1, box[std::size_t(i)], box[std::size_t((i + 1) % 4)], 0);
        generate(o, 1);
        // Without a slope the overhang brings no drop, so the base stays at the 200 given to the
        // eaves. The eave line here is the first wall side, not the overhanging edge.
        expectPlanes(planesInOrder(), {{rect(-600, -600, 8600, 5600), {0, 0}, {8000, 0}}}, 200, 0);
        // The -1 and 7 left in the freed record must not reach the new plane.
        EXPECT_EQ(planeRec(planesInOrder()[0]).Value1, 0);
        EXPECT_EQ(planeRec(planesInOrder()[0]).Value4, 0);
    }
}

TEST_F(Generation, LShapeWingEndPlane)
{
    const Poly L{{0, 0}, {10000, 0}, {10000, 6000}, {4000, 6000}, {4000, 9000}, {0, 9000}};
    const int16_t o = eaves(1, L, CommonETCModule::GetFloorLevel(1), 4.0f, 600);
    generate(o, 1);
    const auto planes = planesInOrder();
    ASSERT_EQ(planes.size(), 6u);
    bool found = false;
    // Looks for the end plane by its points, so its place among the six does not matter. The wing
    // is 4000 + 2 x 600 = 5200 wide, which puts the tip 2600 in from its sides and end: x = -600 +
    // 2600 = 2000, y = 9600 - 2600 = 7000.
    for (int16_t p : planes)
        if (pointsOf(p) == Poly{{2000, 7000}, {4600, 9600}, {-600, 9600}}) {
            found = true;
            EXPECT_EQ(planeRec(p).EaveStart, (PlanPoint{4600, 9600}));
            EXPECT_EQ(planeRec(p).EaveEnd, (PlanPoint{-600, 9600}));
        }
    EXPECT_TRUE(found);
}

TEST_F(Generation, NegativelyOrientedOutlineMakesNoRoof)
{
    Poly ccw = box;
    std::reverse(ccw.begin(), ccw.end());
    const int16_t o = eaves(1, ccw, CommonETCModule::GetFloorLevel(1), 4.0f, 600);
    generate(o, 1);
    EXPECT_TRUE(planesInOrder().empty());
    // The eaves outline itself remains as the one object in the list.
    EXPECT_EQ(Drawlinks[10].Count, 1);
}

} // namespace

namespace {

// Jagged outlines the wavefront may not close cleanly: whatever becomes of
// them, no roof plane is left without record or with fewer than 3 points,
// and the run ends.
TEST_F(Generation, JaggedOutlinesLeaveNoBrokenPlanes)
{
    // A fixed seed gives the same outlines on every run, so a failing round can be repeated.
    std::mt19937 rng(11);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        FileIOModule::InitDrawingData();
        const int n = 5 + int(rng() % 9);
        Poly p;
        for (int k = 0; k < n; ++k) {
            // Clockwise on the screen (positive shoelace), radius varying.
            const double a = 2 * M_PI * k / n;
            const double r = 3000 + double(rng() % 5000);
            p.push_back({int32_t(std::lround(r * std::cos(a))), int32_t(std::lround(r * std::sin(a)))});
        }
        // Pitches run from 1 to 8 and overhangs from 0 to 899, so pitch 0 with its flat roof does
        // not occur here.
        const int16_t o = eaves(1, p, CommonETCModule::GetFloorLevel(1), float(1 + rng() % 8), int32_t(rng() % 900));
        generate(o, 1);
        // No number of planes is expected; a round that yields none passes.
        for (int16_t plane : nodes(10, ObjKind::YanePlane)) {
            EXPECT_GE(gDrawNode[plane].PointCount, 3);
            EXPECT_GE(gDrawNode[plane].RecIndex, 0);
            // The record must name this plane as its owner, which fails if two planes share a
            // record or one points at a record of another.
            EXPECT_EQ(gYaneRec[gDrawNode[plane].RecIndex].Owner, plane);
        }
    }
}

} // namespace
