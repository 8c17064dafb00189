// Verge panels, their placement and the caps over ridges and hips.
#include <gtest/gtest.h>

#include <cmath>

#include "model3d/builders/mark_owner.h"
#include "model3d/builders/roof_join_caps.h"
#include "model3d/builders/roof_verges.h"
#include "model3d/store/face_marks.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/store_fixture.h"
#include "model3d/support/test_house.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/storey_levels.h"

namespace {

class RoofPiecesTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        FileIOModule::InitDrawingData();
        TDModule::InitModel();
        TDMarkModule::ClearMarks();
        savedAtumi = gYaneAtumi;
        gYaneAtumi = 200;
        Make3DModule::SetMarkOwner(77, 0);
    }
    void TearDown() override
    {
        gYaneAtumi = savedAtumi;
        TDMarkModule::ClearMarks();
        StoreTest::TearDown();
    }
    int32_t added() const { return gTDFaceCount - gTDRenderFirst; }
    TDVertex vertex(int32_t face, int k) const { return gTDVertex[gTDFace[face].Vertex[k]]; }
    const FaceMarkRec& markOf(int32_t face) const { return gFaceMarks[gTDFace[face].Mark]; }
    // A roof plane rising 0.4 along +y from height 0 at y = 0.
    int16_t roof(int16_t mode = 0, int32_t ownThickness = 0)
    {
        const int16_t n = TestHouse::element(10, ObjKind::YanePlane, {{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}}, 1);
        YanePlaneRec& r = gYaneRec[gDrawNode[n].RecIndex];
        r.Pitch = 0.4;
        r.PlaneA = 0;
        r.PlaneB = -1;
        r.PlaneC = 0.4;
        r.PlaneD = 0;
        r.Value1 = mode;
        if (gYaneAttrB.ubound() < gDrawNode[n].RecIndex)
            gYaneAttrB.redimPreserve(gDrawNode[n].RecIndex);
        gYaneAttrB[gDrawNode[n].RecIndex].Value1 = ownThickness;
        return n;
    }

    int32_t savedAtumi = 0;
};

// A verge along +x from (0,0) at top 1000 to (3000,0) at top 2200: the panel
// lies in the plane y = 0, so each vertex reads back as (profile x, 1000 + profile y).
struct VergeCase {
    const char* name;
    bool edgePanel;
    int16_t order;
    int16_t dist;
    std::vector<PlanPoint> profile;
};

TEST_F(RoofPiecesTest, VergePanelsFollowTheirProfile)
{
    const double tvv = 200 * std::sqrt(0.4 * 0.4 + 1);
    const VergeCase cases[] = {
        {"soffit panel", false, -1, 600, {{0, -200}, {600, -200}, {600, 25}, {3000, 985}, {3000, 1200}, {0, 0}}},
        {"order false reverses", false, 0, 600, {{0, 0}, {3000, 1200}, {3000, 985}, {600, 25}, {600, -200}, {0, -200}}},
        {"dist past the edge is cut to it", false, -1, 5000, {{0, -200}, {3000, -200}, {3000, 985}, {3000, 1200}, {0, 0}}},
        {"no soffit depth", false, -1, 0, {{0, -200}, {0, -215}, {3000, 985}, {3000, 1200}, {0, 0}}},
        {"edge panel over a box", true, -1, 600, {{539, 0}, {3000, 985}, {3000, 1200}, {0, 0}}},
        {"edge panel reversed", true, 0, 600, {{0, 0}, {3000, 1200}, {3000, 985}, {539, 0}}},
    };
    for (const VergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        TDModule::InitModel();
        TDMarkModule::ClearMarks();
        Make3DModule::SetMarkOwner(77, 5);
        if (c.edgePanel)
            Make3DModule::MakeKerabaEdgePanel({0, 0}, {3000, 0}, 1000, 2200, c.order, c.dist, tvv, 200);
        else
            Make3DModule::MakeKerabaSoffitPanel({0, 0}, {3000, 0}, 1000, 2200, c.order, c.dist, tvv, 200);
        ASSERT_EQ(added(), 1);
        const int32_t f = gTDRenderFirst;
        ASSERT_EQ(gTDFace[f].VertexMax, int16_t(c.profile.size()));
        for (size_t k = 0; k < c.profile.size(); ++k) {
            const TDVertex want{c.profile[k].x, 1000 + c.profile[k].y, 0};
            EXPECT_EQ(vertex(f, int(k)), want) << k;
        }
        EXPECT_EQ(markOf(f).owner, 77);
        EXPECT_EQ(markOf(f).markType, 17);
        EXPECT_EQ(markOf(f).serial, 6);
    }
}

TEST_F(RoofPiecesTest, VergePanelTurnsAlongItsEdge)
{
    // The same verge running along +y: profile x becomes plan y.
    Make3DModule::MakeKerabaSoffitPanel({500, 100}, {500, 3100}, 1000, 2200, -1, 600, 0, 200);
    ASSERT_EQ(added(), 1);
    EXPECT_EQ(vertex(gTDRenderFirst, 2), (TDVertex{500, 1025, 700}));
    EXPECT_EQ(vertex(gTDRenderFirst, 3), (TDVertex{500, 1985, 3100}));
}

TEST_F(RoofPiecesTest, CollapsedVergePanelTakesItsSerialButNoFace)
{
    Make3DModule::MakeKerabaSoffitPanel({0, 0}, {0, 0}, 1000, 1000, -1, 600, 0, 200);
    Make3DModule::MakeKerabaEdgePanel({0, 0}, {3000, 0}, 1000, 1000, -1, 600, 215.4, 200);
    EXPECT_EQ(added(), 0);
    EXPECT_EQ(Make3DModule::GetMarkSerial(), 2);
    Make3DModule::MakeKerabaSoffitPanel({0, 0}, {3000, 0}, 1000, 2200, -1, 600, 0, 200);
    ASSERT_EQ(added(), 1);
    EXPECT_EQ(markOf(gTDRenderFirst).serial, 3);
}

TEST_F(RoofPiecesTest, TiltTurnPointsRotatesAsItsMatrix)
{
    vb::Array<TDVertex> pts(1);
    pts[0] = {100, 20, -7};
    pts[1] = {-3, 5, 40};
    Make3DModule::TiltTurnPoints(pts, 2, 0, 1, 0, 1);
    EXPECT_EQ(pts[0], (TDVertex{100, 20, -7}));
    EXPECT_EQ(pts[1], (TDVertex{-3, 5, 40}));
    Make3DModule::TiltTurnPoints(pts, 2, 1, 0, 0, 1);
    EXPECT_EQ(pts[0], (TDVertex{-20, 100, -7}));
    EXPECT_EQ(pts[1], (TDVertex{-5, -3, 40}));
    // A quarter turn alone takes x towards -y.
    pts[0] = {100, 20, 0};
    Make3DModule::TiltTurnPoints(pts, 1, 0, 1, 1, 0);
    EXPECT_EQ(pts[0], (TDVertex{0, 20, -100}));
}

TEST_F(RoofPiecesTest, RidgeCapIsFiveFacesSunkIntoTheTop)
{
    const int16_t r = roof();
    Make3DModule::SetMarkOwner(55, 0);
    Make3DModule::MakeJoinLineCap3D({0, 3000}, {4000, 3000}, r, 3000);
    ASSERT_EQ(added(), 5);
    // Top at the ridge: 1200 + 3000 + 200 * sqrt(1.16), less 30.
    const int32_t low = 4415 - 30;
    const int32_t f = gTDRenderFirst;
    EXPECT_EQ(vertex(f, 0), (TDVertex{0, low + 100, 3040}));
    EXPECT_EQ(vertex(f, 1), (TDVertex{0, low, 3060}));
    EXPECT_EQ(vertex(f, 2), (TDVertex{4000, low, 3060}));
    EXPECT_EQ(vertex(f + 1, 0), (TDVertex{0, low + 100, 2960}));
    for (int s = 0; s < 5; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(gTDFace[f + s].VertexMax, 4);
        EXPECT_EQ(markOf(f + s).owner, 55);
        EXPECT_EQ(markOf(f + s).markType, 21);
        EXPECT_EQ(markOf(f + s).serial, s);
    }
    EXPECT_GT(gTDFace[f + 1].Plane[1], 0.99) << "the cap's top faces up";
}

TEST_F(RoofPiecesTest, HipCapFollowsTheSlope)
{
    const int16_t r = roof();
    Make3DModule::MakeJoinLineCap3D({0, 0}, {3000, 3000}, r, 0);
    ASSERT_EQ(added(), 5);
    const double t = 200 * std::sqrt(1.16);
    // Face 4 runs (1, 2, 6, 5): its first two vertices are the lower corners at Q.
    const int32_t endQ = gTDRenderFirst + 4, endP = gTDRenderFirst + 3;
    const TDVertex q1 = vertex(endQ, 0), q2 = vertex(endQ, 1);
    EXPECT_NEAR((q1.X + q2.X) / 2.0, 3000, 1);
    EXPECT_NEAR((q1.Y + q2.Y) / 2.0, 3000, 1);
    EXPECT_NEAR(q1.Height, 1200 + t - 30, 1);
    EXPECT_NEAR(q2.Height, 1200 + t - 30, 1);
    const TDVertex p3 = vertex(endP, 0), p0 = vertex(endP, 1);
    EXPECT_NEAR(p3.Height, t - 30, 1);
    EXPECT_NEAR(p0.Height, t - 30, 1);
}

TEST_F(RoofPiecesTest, CapHeightFollowsTheSoffitMode)
{
    struct Case {
        int16_t mode;
        int32_t own;
        int32_t low;   // lower corners at P (level 0, plane height 1200)
    } cases[] = {{0, 0, 1200 + 215 - 30}, {1, 0, 1200 - 30}, {1, 300, 1200 + 300 - 30}, {0, 300, 1200 + 215 - 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.own);
        TDModule::InitModel();
        const int16_t r = roof(c.mode, c.own);
        Make3DModule::MakeJoinLineCap3D({0, 3000}, {4000, 3000}, r, 0);
        ASSERT_EQ(added(), 5);
        EXPECT_EQ(vertex(gTDRenderFirst, 1).Height, c.low);
    }
}

TEST_F(RoofPiecesTest, CapIsSkippedWithoutLengthOrHeights)
{
    const int16_t r = roof();
    Make3DModule::MakeJoinLineCap3D({10, 10}, {10, 10}, r, 0);
    EXPECT_EQ(added(), 0) << "a point";
    gYaneRec[gDrawNode[r].RecIndex].PlaneB = 0;
    Make3DModule::MakeJoinLineCap3D({0, 0}, {100, 0}, r, 0);
    EXPECT_EQ(added(), 0) << "a vertical plane";
    const int16_t bare = TestHouse::element(10, ObjKind::Bihin, {{0, 0}, {1, 1}});
    Make3DModule::MakeJoinLineCap3D({0, 0}, {100, 0}, bare, 0);
    gDrawNode[bare].RecIndex = -1;
    Make3DModule::MakeJoinLineCap3D({0, 0}, {100, 0}, bare, 0);
    Make3DModule::MakeJoinLineCap3D({0, 0}, {100, 0}, -5, 0);
    EXPECT_EQ(added(), 0) << "no roof record";
    EXPECT_EQ(Make3DModule::GetMarkSerial(), 0);
}

TEST_F(RoofPiecesTest, EveryJoinLineOfTheListGetsItsCap)
{
    const int16_t r = roof();
    const int16_t a = TestHouse::element(13, ObjKind::YaneJoin, {{0, 3000}, {4000, 3000}}, 2);
    gDrawNode[a].QueryLink = r;
    const int16_t b = TestHouse::element(13, ObjKind::YaneJoin, {{0, 0}, {3000, 3000}}, 2);
    gDrawNode[b].QueryLink = r;
    gDrawNode[b].Kind |= KindFlag::Selected;
    TestHouse::element(13, ObjKind::YanePlane, {{0, 0}, {5, 0}, {5, 5}}, 2);   // not a join line
    Make3DModule::MakeYaneJoinLines3D();
    ASSERT_EQ(added(), 10);
    // New elements go to the list's head: b's cap first.
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(markOf(gTDRenderFirst + k).owner, k < 5 ? b : a);
        EXPECT_EQ(markOf(gTDRenderFirst + k).serial, k % 5);
    }
    EXPECT_GT(gTDVertex[gTDFace[gTDRenderFirst].Vertex[0]].Height, CommonETCModule::GetFloorLevel(2));
}

} // namespace
