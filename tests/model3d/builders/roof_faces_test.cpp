// Roof slabs: the square-cut slab, the level-soffit eaves and the eaves box.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "model3d/builders/build_driver.h"
#include "model3d/builders/eaves_box.h"
#include "model3d/builders/mark_owner.h"
#include "model3d/builders/roof_faces.h"
#include "model3d/store/face_marks.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/td_class.h"
#include "model3d/store/store_fixture.h"
#include "model3d/support/model_check.h"
#include "model3d/support/test_house.h"
#include "plan/model/design_outline.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/storey_levels.h"
#include "plan/polygons/edge_list.h"
#include "platform/sys/uihooks.h"
#include "program/program_globals.h"

namespace {

constexpr int32_t kFloor = 1000;

class RoofFacesTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        FileIOModule::InitDrawingData();
        TDModule::InitModel();
        TDMarkModule::ClearMarks();
        savedAtumi = gYaneAtumi;
        savedOverhang = gGaiyou.Siyou[1];
        gYaneAtumi = 200;
        gGaiyou.Siyou[1] = 600;
        gNoTateguModel = 0;
    }
    void TearDown() override
    {
        gYaneAtumi = savedAtumi;
        gGaiyou.Siyou[1] = savedOverhang;
        gNoTateguModel = 0;
        TDMarkModule::ClearMarks();
        StoreTest::TearDown();
    }
    int32_t added() const { return gTDFaceCount - gTDRenderFirst; }
    TDVertex vertex(int32_t face, int k) const { return gTDVertex[gTDFace[face].Vertex[k]]; }
    const FaceMarkRec& markOf(int32_t face) const { return gFaceMarks[gTDFace[face].Mark]; }
    std::vector<int> marks() const
    {
        std::vector<int> out;
        for (int32_t f = gTDRenderFirst; f < gTDFaceCount; ++f)
            out.push_back(markOf(f).markType);
        return out;
    }
    std::vector<int> serials() const
    {
        std::vector<int> out;
        for (int32_t f = gTDRenderFirst; f < gTDFaceCount; ++f)
            out.push_back(markOf(f).serial);
        return out;
    }
    // Every directed edge of the faces [first, end) is met by its reverse:
    // the faces close a solid with their rings all wound the same way.
    bool closed(int32_t first, int32_t end) const
    {
        std::vector<int32_t> faces;
        for (int32_t f = first; f < end; ++f)
            faces.push_back(f);
        return closed(faces);
    }
    bool closed(const std::vector<int32_t>& faces) const
    {
        std::multiset<std::pair<int32_t, int32_t>> edges;
        for (int32_t f : faces) {
            const int16_t n = gTDFace[f].VertexMax;
            for (int k = 0; k < n; ++k)
                edges.insert({gTDFace[f].Vertex[k], gTDFace[f].Vertex[(k + 1) % n]});
        }
        for (const auto& [a, b] : edges)
            if (edges.count({b, a}) != edges.count({a, b}))
                return false;
        return true;
    }
    // A roof rising by slope along +y from height 0 at y = 0, its eave along +x.
    int16_t roof(std::initializer_list<PlanPoint> pts, int16_t mode = 0, double slope = 0.4, int32_t own = 0)
    {
        node = TestHouse::element(10, ObjKind::YanePlane, pts, 1);
        rec = gDrawNode[node].RecIndex;
        YanePlaneRec& r = gYaneRec[rec];
        r.Pitch = slope;
        r.PlaneA = 0;
        r.PlaneB = 1;
        r.PlaneC = -slope;
        r.PlaneD = 0;
        r.Value1 = mode;
        r.EaveStart = {0, 0};
        r.EaveEnd = {1000, 0};
        if (gYaneAttrB.ubound() < rec)
            gYaneAttrB.redimPreserve(rec);
        gYaneAttrB[rec].Value1 = own;
        piece = gDrawNode[node].Points;
        n = gDrawNode[node].PointCount;
        Make3DModule::SetMarkOwner(node, 0);
        return rec;
    }
    int16_t build() { return Make3DModule::MakeYane3D(rec, piece, n, kFloor, 1); }

    int16_t node = 0, rec = 0, n = 0;
    PointArray piece;
    int32_t savedAtumi = 0;
    float savedOverhang = 0;
};

TEST_F(RoofFacesTest, SquareCutSlabPullsBackOnlyTheEave)
{
    // The same gable piece in both windings gives the same slab.
    const std::initializer_list<PlanPoint> windings[] = {
        {{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}},
        {{0, 3000}, {4000, 3000}, {4000, 0}, {0, 0}},
    };
    for (const auto& pts : windings) {
        SCOPED_TRACE(pts.begin()->y);
        TDModule::InitModel();
        TDMarkModule::ClearMarks();
        roof(pts);
        const int16_t top = build();
        ASSERT_EQ(top, gTDRenderFirst);
        EXPECT_EQ(marks(), (std::vector<int>{15, 14, 16, 16, 16, 16}));
        EXPECT_EQ(serials(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
        // Top: the piece reversed, tv = 200 * sqrt(1.16) above the plane.
        EXPECT_EQ(vertex(top, 3), (TDVertex{0, 1215, 0}));
        EXPECT_EQ(vertex(top, 0), (TDVertex{0, 2415, 3000}));
        EXPECT_GT(gTDFace[top].Plane[1], 0) << "the top faces up";
        // Underside: only the eave moved up the slope by 200 * 0.4 / sqrt(1.16) = 74.
        const int32_t under = top + 1;
        EXPECT_EQ(vertex(under, 0), (TDVertex{0, 1030, 74}));
        EXPECT_EQ(vertex(under, 1), (TDVertex{4000, 1030, 74}));
        EXPECT_EQ(vertex(under, 2), (TDVertex{4000, 2200, 3000}));
        EXPECT_EQ(vertex(under, 3), (TDVertex{0, 2200, 3000}));
        EXPECT_LT(gTDFace[under].Plane[1], 0) << "the underside faces down";
        // The eave's edge face: underside 0, top of P0, top of P1, underside 1.
        EXPECT_EQ(vertex(top + 2, 1), (TDVertex{0, 1215, 0}));
        EXPECT_EQ(vertex(top + 2, 3), (TDVertex{4000, 1030, 74}));
        EXPECT_EQ(gTDFace[top + 2].ParentIndex, top + 2);
        EXPECT_EQ(gTDFace[top + 2].NextSub, -1);
        EXPECT_TRUE(closed(top, gTDFaceCount));
    }
}

TEST_F(RoofFacesTest, SlabThicknessAndPullBackCases)
{
    struct Case {
        const char* name;
        std::initializer_list<PlanPoint> pts;
        int16_t mode;
        double slope;
        int32_t own;
        TDVertex top0;     // the top vertex of P0 (the top ring's last entry)
        TDVertex under0;   // underside vertex 0
    } cases[] = {
        {"flat with a mode: square cut, own thickness", {{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}}, 1, 0, 150,
         {0, kFloor + 150, 0}, {0, kFloor, 0}},
        {"flat without a mode: default thickness", {{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}}, 0, 0, 150,
         {0, kFloor + 200, 0}, {0, kFloor, 0}},
        {"sloped mode 0 ignores its own thickness", {{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}}, 0, 0.4, 300,
         {0, 1215, 0}, {0, 1030, 74}},
        {"an eave of 10 mm stays", {{0, 0}, {10, 0}, {10, 3000}, {0, 3000}}, 0, 0.4, 0, {0, 1215, 0},
         {0, kFloor, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDModule::InitModel();
        roof(c.pts, c.mode, c.slope, c.own);
        const int16_t top = build();
        ASSERT_EQ(added(), 6);
        EXPECT_EQ(vertex(top, 3), c.top0);
        EXPECT_EQ(vertex(top + 1, 0), c.under0);
    }
}

TEST_F(RoofFacesTest, NotchedPieceKeepsItsFacesInTheRoofPlane)
{
    // A piece round three sides of an upper storey: its top and underside
    // rings hold corners rounded to the millimetre along the eave and exact
    // ones along the notch. Fitted on those rings alone the plane tilts by a
    // third of a thousandth, on the test house enough to leave a corner more
    // than a millimetre off; both faces take the roof's own plane.
    for (int16_t mode : {0, -1}) {
        SCOPED_TRACE(mode);
        TDModule::InitModel();
        TDMarkModule::ClearMarks();
        roof({{-600, 0}, {7880, 0}, {7880, 3330}, {7280, 3330}, {7280, 600}, {0, 600}, {0, 3330}, {-600, 3330}}, mode);
        const int32_t top = build();
        ASSERT_EQ(top, gTDRenderFirst);
        EXPECT_EQ(ModelCheck::Text(ModelCheck::CheckFaces(gTDRenderFirst, gTDFaceCount)), "");
        const double b = 1 / std::sqrt(1.16), c = -0.4 / std::sqrt(1.16);
        for (int32_t f : {top, top + 1}) {
            const double sign = f == top ? 1 : -1;   // the top up, the underside down
            EXPECT_NEAR(gTDFace[f].Plane[0], 0, 1e-12) << f;
            EXPECT_NEAR(gTDFace[f].Plane[1], sign * b, 1e-12) << f;
            EXPECT_NEAR(gTDFace[f].Plane[2], sign * c, 1e-12) << f;
        }
        if (mode == 0) {
            std::vector<int32_t> slab;
            for (int32_t f = gTDRenderFirst; f < gTDFaceCount; ++f)
                slab.push_back(f);
            EXPECT_EQ(ModelCheck::Text(ModelCheck::CheckClosedSolid(slab, false)), "");
        }
    }
}

TEST_F(RoofFacesTest, NothingMadeGivesMinusOne)
{
    struct Case {
        const char* name;
        int16_t points;
        double planeB;
    } cases[] = {{"no points", 0, 1}, {"two points", 2, 1}, {"vertical plane", 4, 0},
                 {"plane facing down", 4, -1}, {"no plane", 4, std::nan("")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDModule::InitModel();
        roof({{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}});
        gYaneRec[rec].PlaneB = c.planeB;
        EXPECT_EQ(Make3DModule::MakeYane3D(rec, piece, c.points, kFloor, 1), -1);
        EXPECT_EQ(added(), 0);
        EXPECT_EQ(Make3DModule::GetMarkSerial(), 0);
    }
    EXPECT_EQ(Make3DModule::MakeYane3D(-1, piece, 4, kFloor, 1), -1) << "no record";
    EXPECT_EQ(Make3DModule::MakeYane3D(int16_t(gYaneRec.Rec.ubound() + 1), piece, 4, kFloor, 1), -1);
}

TEST_F(RoofFacesTest, TopFacePastSixteenBitsIsNotKept)
{
    roof({{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}});
    const int32_t saved = gTDFaceCount;
    gTDFaceCount = 40000;
    EXPECT_EQ(build(), -1);
    EXPECT_EQ(gTDFaceCount, 40000);
    gTDFaceCount = saved;
}

TEST_F(RoofFacesTest, LevelSoffitFacesComeInOutlineOrder)
{
    // The palette's checked box (-1) and a stored 1 are the same level soffit.
    for (int16_t mode : {1, -1}) {
        SCOPED_TRACE(mode);
        TDModule::InitModel();
        TDMarkModule::ClearMarks();
        roof({{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}}, mode);
        const int16_t top = build();
        // top, underside; eave: fascia, soffit, back board; rising verge;
        // ridge: fascia only; falling verge.
        EXPECT_EQ(marks(), (std::vector<int>{15, 14, 16, 14, 14, 17, 16, 17}));
        EXPECT_EQ(serials(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
        // tv = T = 200: the eave top at 1200, the fascia 200 high, the soffit
        // 600 deep at 1000.
        EXPECT_EQ(vertex(top + 2, 0), (TDVertex{0, 1000, 0}));
        EXPECT_EQ(vertex(top + 2, 1), (TDVertex{0, 1200, 0}));
        EXPECT_EQ(vertex(top + 3, 3), (TDVertex{0, 1000, 600}));
        EXPECT_EQ(vertex(top + 3, 2), (TDVertex{4000, 1000, 600}));
        // The back board rises to the roof underside over the soffit's inner edge.
        EXPECT_EQ(vertex(top + 4, 2), (TDVertex{4000, kFloor + 240, 600}));
        // The rising verge (4000,0)->(4000,3000): six points, 600 deep.
        EXPECT_EQ(gTDFace[top + 5].VertexMax, 6);
    }
}

TEST_F(RoofFacesTest, EdgeRisingMoreThan100IsAVerge)
{
    // Slope 0.04: 2500 deep rises 100 (level edges, fascias), 2525 rises 101.
    struct Case {
        int32_t depth;
        std::vector<int> marks;
    } cases[] = {{2500, {15, 14, 16, 14, 14, 16, 16, 16}}, {2525, {15, 14, 16, 14, 14, 17, 16, 17}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        TDModule::InitModel();
        TDMarkModule::ClearMarks();
        roof({{0, 0}, {4000, 0}, {4000, c.depth}, {0, c.depth}}, 1, 0.04);
        build();
        EXPECT_EQ(marks(), c.marks);
    }
}

TEST_F(RoofFacesTest, OverhangFallsToTheRoofDepthAndKeepsItsSize)
{
    // 450 deep: the eave's soffit reaches 450, not 600.
    roof({{0, 0}, {4000, 0}, {4000, 450}, {0, 450}}, 1);
    int16_t top = build();
    EXPECT_EQ(vertex(top + 3, 3), (TDVertex{0, 1000, 450}));

    // A negative overhang on the roof's eaves outline only says "makes
    // roofs": its size is the depth.
    TDModule::InitModel();
    TDMarkModule::ClearMarks();
    gGaiyou.Siyou[1] = 900;
    roof({{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}}, 1);
    const int16_t noki = TestHouse::element(10, ObjKind::Noki, {{0, 0}, {4000, 0}, {4000, 3000}});
    const int16_t nokiRec = FileIOModule::AllocNokiRec();
    gNokiRec[nokiRec].Owner = noki;
    gNokiRec[nokiRec].Overhang = -600;
    gDrawNode[noki].RecIndex = nokiRec;
    gDrawNode[node].Source = noki;
    gYaneRec[rec].Owner = node;
    top = build();
    EXPECT_EQ(vertex(top + 3, 3), (TDVertex{0, 1000, 600}));
}

TEST_F(RoofFacesTest, VergeWithoutEaveDirectionGetsAFascia)
{
    roof({{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}}, 1);
    gYaneRec[rec].EaveEnd = gYaneRec[rec].EaveStart;
    build();
    EXPECT_EQ(marks(), (std::vector<int>{15, 14, 16, 14, 14, 16, 16, 16}));

    // Verges running almost along the eave line: 600 / s past 16 bits.
    TDModule::InitModel();
    TDMarkModule::ClearMarks();
    roof({{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}}, 1);
    gYaneRec[rec].EaveEnd = {1, 1000000};
    build();
    EXPECT_EQ(marks(), (std::vector<int>{15, 14, 16, 14, 14, 16, 16, 16}));
}

TEST_F(RoofFacesTest, CrossAndRaise)
{
    EXPECT_FLOAT_EQ(Make3DModule::CrossOfDirections({0, 0}, {10, 0}, {0, 10}), 1);
    EXPECT_FLOAT_EQ(Make3DModule::CrossOfDirections({0, 0}, {10, 0}, {0, -10}), -1);
    EXPECT_FLOAT_EQ(Make3DModule::CrossOfDirections({0, 0}, {0, 0}, {0, -10}), 0);
    const int32_t v = TDModule::AddVertexWithBounds({5, 100, 7});
    EXPECT_EQ(gTDVertex[Make3DModule::RaiseVertex(v, -30.5)], (TDVertex{5, 70, 7}));
    EXPECT_EQ(Make3DModule::RaiseVertex(v, 0), v);
}

TEST_F(RoofFacesTest, TestHouseRoofsStandOnTheirRecords)
{
    auto ui = std::make_shared<platform::RecordingUiHandler>();
    platform::ScopedUiHandler scoped(ui);
    Make3DModule::InstallBuildDriver();
    // Square cut, level soffit as the palette sets it, boxed eaves.
    for (int16_t mode : {0, -1, 2}) {
        SCOPED_TRACE(mode);
        TestHouse::Build();
        TestHouse::SlopeRoofs(4.0, mode);
        TDClass driver;
        int16_t all = 0;
        driver.Make3DAllData(all);
        EXPECT_TRUE(ui->calls.empty());
        int tops = 0;
        for (int16_t r = 0; r < gYaneRec.Count; ++r) {
            const YanePlaneRec& rec = gYaneRec[r];
            if (!IsNodeIndex(rec.Owner) || gDrawNode[rec.Owner].RecIndex != r)
                continue;
            SCOPED_TRACE(r);
            ASSERT_GE(rec.Value4, gTDRenderFirst);
            ++tops;
            EXPECT_EQ(markOf(rec.Value4).markType, 15);
            EXPECT_EQ(markOf(rec.Value4).owner, rec.Owner);
            if (mode != 0)
                continue;
            // Its square-cut slabs are closed.
            std::vector<int32_t> slab;
            for (int32_t f = gTDRenderFirst; f < gTDFaceCount; ++f)
                if (gTDFace[f].Mark >= 0 && markOf(f).owner == rec.Owner)
                    slab.push_back(f);
            EXPECT_TRUE(closed(slab));
        }
        EXPECT_EQ(tops, 6);
        std::set<int> kinds;
        int caps = 0;
        for (int32_t f = gTDRenderFirst; f < gTDFaceCount; ++f) {
            if (gTDFace[f].Mark < 0)
                continue;
            const FaceMarkRec& m = markOf(f);
            kinds.insert(m.markType);
            if (m.markType == 15)
                EXPECT_GT(gTDFace[f].Plane[1], 0.5) << f << ": roof tops face up";
            else if (m.markType == 14 && mode == 0)
                EXPECT_LT(gTDFace[f].Plane[1], -0.5) << f << ": undersides face down";
            else if (m.markType == 21)
                ++caps;
        }
        EXPECT_GT(caps, 0) << "the ridges are capped";
        EXPECT_EQ(kinds.count(17), mode == 0 ? 0u : 1u) << "verge panels";
    }
}

class EavesBoxTest : public RoofFacesTest {
protected:
    void perimeter(std::initializer_list<PlanPoint> pts)
    {
        TestHouse::element(7, ObjKind::Gaisyu, pts, 1);
    }
    void box()
    {
        PointArray strip(3);
        strip[0] = {0, 0};
        strip[1] = {4000, 0};
        strip[2] = {4000, 800};
        strip[3] = {0, 800};
        Make3DModule::SetMarkOwner(node, 2);
        Make3DModule::MakeNokiBox3D(1, rec, strip, 4, 1200, 200);
    }
};

TEST_F(EavesBoxTest, BoxStandsOutsideTheWalls)
{
    roof({{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}}, 2);
    perimeter({{-2000, 600}, {6000, 600}, {6000, 5000}, {-2000, 5000}});
    box();
    // Soffit, top, the two ends and the side along the wall.
    EXPECT_EQ(marks(), (std::vector<int>{14, 14, 16, 16, 16}));
    EXPECT_EQ(serials(), (std::vector<int>{3, 4, 5, 6, 7}));
    const int32_t soffit = gTDRenderFirst;
    ASSERT_EQ(gTDFace[soffit].VertexMax, 4);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(vertex(soffit, k).Height, 1000);
        EXPECT_LE(vertex(soffit, k).Y, 600);
        EXPECT_EQ(vertex(soffit + 1, k).Height, 1200);
    }
    EXPECT_EQ(gTDFace[soffit].Flags, 2);
    EXPECT_EQ(gTDFace[soffit + 2].Flags, 0);
    EXPECT_LT(gTDFace[soffit].Plane[1], 0) << "the soffit faces down";
    EXPECT_GT(gTDFace[soffit + 1].Plane[1], 0) << "the top faces up";
}

TEST_F(EavesBoxTest, BoxPiecesFollowThePerimeter)
{
    struct Case {
        const char* name;
        bool withPerimeter;
        std::initializer_list<PlanPoint> outline;
        int faces;
    } cases[] = {
        {"strip inside the walls", true, {{-2000, -100}, {6000, -100}, {6000, 5000}, {-2000, 5000}}, 0},
        {"no perimeter", false, {}, 0},
        {"two pieces: the second without the eave start gets four sides", true,
         {{-2000, 600}, {1500, 600}, {1500, -100}, {2500, -100}, {2500, 600}, {6000, 600}, {6000, 5000},
          {-2000, 5000}},
         5 + 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileIOModule::InitDrawingData();
        TDModule::InitModel();
        roof({{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}}, 2);
        if (c.withPerimeter)
            perimeter(c.outline);
        box();
        EXPECT_EQ(added(), c.faces);
        EXPECT_EQ(GaisyuModule::GetEdgeCount(), 0);
    }
}

TEST_F(EavesBoxTest, BoxedRoofBuildsBoxesOnlyUpTheSlope)
{
    perimeter({{-2000, 600}, {6000, 600}, {6000, 2400}, {-2000, 2400}});
    roof({{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}}, 2);
    build();
    // top, underside, eave fascia, its box (soffit, top, three sides), the
    // verge panel, the ridge fascia (no box), the other verge panel.
    EXPECT_EQ(marks(), (std::vector<int>{15, 14, 16, 14, 14, 16, 16, 16, 17, 16, 17}));
    EXPECT_EQ(gTDFace[gTDRenderFirst + 8].VertexMax, 4);
}

TEST_F(EavesBoxTest, WallsRunningUpTheSlopeFillTheGableAboveTheBox)
{
    struct Case {
        const char* name;
        bool withSource;
        std::initializer_list<PlanPoint> walls;
        int triangles;
    } cases[] = {
        // The two side walls (grown to x = 540 and 3460) fall towards the eave
        // and cross the box line y = 500: one triangle each. The walls along
        // the eave and the far wall do not.
        {"gable walls", true, {{600, 600}, {3400, 600}, {3400, 6000}, {600, 6000}}, 2},
        {"no source outline", false, {}, 0},
        // Side walls beyond the roof's sides: their lower ends are not under it.
        {"walls outside the roof", true, {{-900, 600}, {4900, 600}, {4900, 6000}, {-900, 6000}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileIOModule::InitDrawingData();
        TDModule::InitModel();
        TDMarkModule::ClearMarks();
        roof({{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}}, 2);
        perimeter({{-2000, 600}, {6000, 600}, {6000, 5000}, {-2000, 5000}});
        if (c.withSource)
            gDrawNode[node].Source = TestHouse::element(12, ObjKind::Noki, c.walls, 1);
        else
            gDrawNode[node].Source = -1;
        box();
        const int32_t under = int32_t(std::lround(0.4 * 540 + CommonETCModule::GetFloorLevel(1)));
        std::set<int32_t> xs;
        int faces = 0;
        for (int32_t f = gTDRenderFirst; f < gTDFaceCount; ++f) {
            if (markOf(f).markType != 12)
                continue;
            ++faces;
            for (int k = 0; k < gTDFace[f].VertexMax; ++k) {
                const TDVertex v = vertex(f, k);
                xs.insert(v.X);
                EXPECT_GE(v.Y, 500);
                EXPECT_LE(v.Y, 540);
                EXPECT_GE(v.Height, std::min(1200, under));
                EXPECT_LE(v.Height, std::max(1200, under));
            }
        }
        // The box comes first, as without infill.
        const std::vector<int> all = marks();
        ASSERT_GE(all.size(), 5u);
        EXPECT_EQ(std::vector<int>(all.begin(), all.begin() + 5), (std::vector<int>{14, 14, 16, 16, 16}));
        if (c.triangles == 0) {
            EXPECT_EQ(faces, 0);
        } else {
            EXPECT_GE(faces, c.triangles);
            EXPECT_EQ(xs, (std::set<int32_t>{540, 3460}));
        }
    }
}

} // namespace
