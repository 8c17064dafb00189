// The exterior wall builders on small drawings made for each case: the
// storey skin along the perimeter with its porch walls and soffits, the
// walls under roof-edge lines, and the gable ornament.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "model3d/builders/exterior_walls.h"
#include "model3d/builders/roof_edge_walls.h"
#include "model3d/builders/wall_fixture.h"
#include "model3d/support/model_check.h"
#include "model3d/support/test_house.h"
#include "plan/model/storey_levels.h"
#include "plan/model/storeys.h"

namespace {

// Puts perimeters, rooms, roof planes and walls into a small drawing, runs one builder and
// compares the faces it appends with expected extents, corners, marks and textures. The first new
// index is noted or derived beforehand, because the builders add to a global face store. Setting
// the mark owner comes before the wall builders and starts their serials at 1. Plan lines are wall
// centres, so the expected boxes lie 60 outside them, and heights are taken from the storey levels
// instead of being fixed numbers.
struct Box3 {
    int32_t minX, maxX, minH, maxH, minY, maxY;
    bool operator==(const Box3&) const = default;
};

// Lets a failed comparison print the extents in readable form.
std::ostream& operator<<(std::ostream& os, const Box3& b)
{
    return os << "x " << b.minX << ".." << b.maxX << " h " << b.minH << ".." << b.maxH << " y " << b.minY << ".."
              << b.maxY;
}

Box3 boxOf(int32_t f)
{
    const TDFace& face = gTDFace[f];
    // The limits start inverted so that the first corner sets all six. A face without corners
    // keeps them inverted and so matches no real box.
    Box3 b{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};
    for (int j = 0; j < face.VertexMax; ++j) {
        const TDVertex& v = gTDVertex[face.Vertex[j]];
        // The new limits are all computed from the old box before it is replaced.
        b = {std::min(b.minX, v.X), std::max(b.maxX, v.X), std::min(b.minH, v.Height),
             std::max(b.maxH, v.Height), std::min(b.minY, v.Y), std::max(b.maxY, v.Y)};
    }
    return b;
}

// Returns the corners in stored order, so a comparison also covers the starting corner and the
// direction round the face, which boxOf loses.
std::vector<TDVertex> ringOf(int32_t f)
{
    std::vector<TDVertex> out;
    const TDFace& face = gTDFace[f];
    for (int j = 0; j < face.VertexMax; ++j)
        out.push_back(gTDVertex[face.Vertex[j]]);
    return out;
}

class ExteriorWallsTest : public WallTest {
protected:
    void SetUp() override
    {
        WallTest::SetUp();
        gDouHeight = 30000;   // one face per side unless a case sets a band
        gDouWidth = 0;
    }
    // With PlaneB at 1 and PlaneC at 0, the height above the storey's floor level is -(a * x + d).
    // For a = -1/3 and d = -3000 that is 3000 at x = 0 and 4000 at x = 3000.
    static int16_t roof(int16_t storey, std::initializer_list<PlanPoint> pts, double a, double c, double d)
    {
        const int16_t n = TestHouse::element(10, ObjKind::YanePlane, pts, storey);
        YanePlaneRec& r = gYaneRec[gDrawNode[n].RecIndex];
        r.PlaneA = a;
        r.PlaneB = 1;
        r.PlaneC = c;
        r.PlaneD = d;
        return n;
    }
    static int16_t perimeter(int16_t storey, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
    {
        // The storey enters through the first argument alone, 7 for storey 1 and 8 for storey 2,
        // whereas roof passes its storey separately.
        return TestHouse::element(int16_t(storey + 6), ObjKind::Gaisyu, {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}});
    }
};

TEST_F(ExteriorWallsTest, GableOrnamentSitsAtTheApexOnTheRoofsProud)
{
    const int32_t L = CommonETCModule::GetFloorLevel(1);
    // Two planes rising to a ridge over x = 3000, 1000 above their eaves.
    roof(1, {{-600, -1000}, {3000, -1000}, {3000, 1000}, {-600, 1000}}, -1.0 / 3, 0, -3000);
    roof(1, {{3000, -1000}, {6600, -1000}, {6600, 1000}, {3000, 1000}}, 1.0 / 3, 0, -5000);
    // A five-cornered gable: the floor line, two sides up to 3000 and the apex between them.
    // Moving apexX to 6000 puts the apex straight above the right-hand corner, so that side has no
    // slope.
    auto profile = [&](int32_t apex, int32_t apexX = 3000) {
        vb::Array<TDVertex> p(4);
        p[0] = {0, L, 0};
        p[1] = {6000, L, 0};
        p[2] = {6000, L + 3000, 0};
        p[3] = {apexX, L + apex, 0};
        p[4] = {0, L + 3000, 0};
        return p;
    };
    struct Case {
        const char* what;
        vb::Array<TDVertex> profile;
        int16_t abo;
        int16_t gap;   // -1: no ornament
    } cases[] = {
        {"gable 1000 above its eaves", profile(4000), 0, 1},
        {"with the -abo switch: in the wall face", profile(4000), -1, 0},
        {"apex only 50 above a neighbour", profile(3050), 0, -1},
        {"vertical side under the apex", profile(4000, 6000), 0, -1},
    };
    for (const Case& c : cases) {
        // The switch is global and differs between cases; it is put back to 0 after the loop for
        // the tests that follow.
        gNoTateguModel = c.abo;
        // Faces of earlier cases stay in the store, so the expected index is the count just before
        // the call.
        const int32_t first = gTDFaceCount;
        const int32_t f = Make3DModule::MakeGableOrnament(1, c.profile, 5);
        // A refused ornament must return -1 and also leave the store as it was.
        if (c.gap < 0) {
            EXPECT_EQ(f, -1) << c.what;
            EXPECT_EQ(gTDFaceCount, first) << c.what;
            continue;
        }
        ASSERT_EQ(f, first) << c.what;
        // At x = 2500 the left plane stands at 3000 + 2500/3, and at x = 3500 the right one at
        // 5000 - 3500/3, which is the same 3833 after whole-number division. The gap is the
        // ornament's y: 1 in front of the wall, or 0 in its face.
        const int32_t g = c.gap, side = L + 3000 + 2500 / 3;   // the roofs 500 either side of the ridge
        EXPECT_EQ(ringOf(f), (std::vector<TDVertex>{{2500, L + 3500, g},
                                                    {3500, L + 3500, g},
                                                    {3500, side, g},
                                                    {3000, L + 4000, g},
                                                    {2500, side, g}}))
            << c.what << ": 1000 x 500 without a real size, the top corner at the apex";
        EXPECT_EQ(faceAt(f).texture, QStringLiteral("ornament"));
    }
    gNoTateguModel = 0;
    // The array still holds five corners; the count of 0 passed with it makes the profile empty.
    EXPECT_EQ(Make3DModule::MakeGableOrnament(1, profile(4000), 0), -1) << "an empty profile";
}

TEST_F(ExteriorWallsTest, StoreySkinIsSetOutHalfAWallWithMitresAndFacesOut)
{
    const int16_t per = perimeter(1, 0, 0, 4000, 3000);
    TestHouse::room(1, 0, 0, 4000, 3000);
    Make3DModule::SetMarkOwner(per, 0);
    const int32_t first = gTDFaceCount;
    Make3DModule::MakeGaisyu3D(1, per);
    const int32_t l0 = CommonETCModule::GetFloorLevel(0), l1 = CommonETCModule::GetFloorLevel(1);
    ASSERT_EQ(gTDFaceCount - first, 4);
    // The faces start with the side at y = 3000, then come x = 4000, y = 0 and x = 0. Each is
    // moved out by 60 and also lengthened by 60 at both ends, so neighbours meet at the corners:
    // 0..4000 becomes -60..4060.
    const Box3 expect[] = {{-60, 4060, l0, l1, 3060, 3060},
                           {4060, 4060, l0, l1, -60, 3060},
                           {-60, 4060, l0, l1, -60, -60},
                           {-60, -60, l0, l1, -60, 3060}};
    for (int k = 0; k < 4; ++k) {
        const int32_t f = first + k;
        EXPECT_EQ(boxOf(f), expect[k]) << "edge " << k;
        EXPECT_EQ(faceAt(f), (Face{12, int16_t(k + 1), QStringLiteral("wall1")})) << "edge " << k;
        // The outward normal points away from the storey's middle.
        const Box3 b = boxOf(f);
        // The offset from the middle (2000, 1500) to the face's centre must point the same way as
        // the normal. For the first edge the centre is (2000, 3060), giving (0, 1560). The faces
        // are vertical, so the height part of the plane is not needed.
        const double cx = (b.minX + b.maxX) / 2.0 - 2000, cy = (b.minY + b.maxY) / 2.0 - 1500;
        EXPECT_GT(gTDFace[f].Plane[0] * cx + gTDFace[f].Plane[2] * cy, 0) << "edge " << k;
    }
}

TEST_F(ExteriorWallsTest, RoomReachingOutsideGetsHangingWallsAndASoffit)
{
    // Room heights count from the storey's base level while the hanging walls end at the floor
    // level above; the two are asked for separately.
    const int32_t base = CommonETCModule::GetStoreyBaseLevel(1), l1 = CommonETCModule::GetFloorLevel(1);
    struct Case {
        const char* what;
        int16_t code;
        int walls;
        bool soffit;
        // The level where the hanging walls begin, which is also the height of the soffit.
        int32_t cut;
    } cases[] = {
        {"porch", 0, 3, true, base + 2000},
        {"without a floor: no soffit", 0x200, 3, false, base + 2000},
        {"without a ceiling: nothing", 0x100, 0, false, 0},
        {"type 13: nothing", 13, 0, false, 0},
        {"type 12: cut at its layer's value and floor", 12, 3, true, base + 150},
    };
    // Drawing and model start empty for each case, so the porch of one case cannot add faces to
    // the next.
    for (const Case& c : cases) {
        FileIOModule::InitDrawingData();
        TDModule::InitModel();
        const int16_t per = perimeter(1, 0, 0, 4000, 3000);
        TestHouse::room(1, 0, 0, 4000, 3000);
        // The porch shares its edge at x = 4000 with the storey, which leaves three edges to carry
        // hanging walls.
        const int16_t porch = TestHouse::room(1, 4000, 0, 5000, 1000, c.code);
        // Sets the cut to base + 2000. Type 12 does not follow this value and is expected at base
        // + 150.
        gRoomRec[gDrawNode[porch].RecIndex].WallHeight = 2000;
        Make3DModule::SetMarkOwner(per, 0);
        Make3DModule::MakeGaisyu3D(1, per);
        const int32_t first = gTDRenderFirst + 4;   // after the skin's four faces
        ASSERT_GE(gTDFaceCount, first) << c.what;
        const std::vector<Face> faces = facesFrom(first);
        // Where nothing is expected the list is empty, and both checks below are skipped.
        ASSERT_EQ(int(faces.size()), c.walls + (c.soffit ? 1 : 0)) << c.what;
        for (int k = 0; k < c.walls; ++k) {
            EXPECT_EQ(faces[k].markType, 12) << c.what;
            const Box3 b = boxOf(first + k);
            EXPECT_EQ(b.minH, c.cut) << c.what << ": from the room's height up";
            EXPECT_EQ(b.maxH, l1) << c.what;
            EXPECT_TRUE(b.maxX == 5060 || b.minY == -60 || b.maxY == 1060) << c.what << ": only the outside edges";
        }
        if (c.soffit) {
            // The serial runs on from the skin and the walls: 4 + 3 + 1 = 8 with three walls.
            EXPECT_EQ(faces.back(), (Face{14, int16_t(4 + c.walls + 1), QStringLiteral("soffit")})) << c.what;
            // The soffit reaches 60 beyond the room on all four sides, and so to 3940 on the side
            // towards the house.
            EXPECT_EQ(boxOf(gTDFaceCount - 1), (Box3{3940, 5060, c.cut, c.cut, -60, 1060}))
                << c.what << ": out to the wall faces";
        }
    }
}

TEST_F(ExteriorWallsTest, RoofEdgeWallRisesFromTheLowestEavesAndClosesItsFreeEndOnly)
{
    const int32_t L2 = CommonETCModule::GetFloorLevel(2);
    for (const bool eaves : {false, true}) {
        FileIOModule::InitDrawingData();
        TDModule::InitModel();
        perimeter(2, 0, 0, 4000, 3000);
        // A flat plane with d = -1000 lies 1000 above the storey's floor level and gives the top
        // of the wall.
        roof(2, {{-1000, -1000}, {5000, -1000}, {5000, 6000}, {-1000, 6000}}, 0, 0, -1000);
        if (eaves) {
            const int16_t e = TestHouse::element(10, ObjKind::Noki, {{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}}, 2);
            // The eaves node is given a record of its own before its height can be written.
            gDrawNode[e].RecIndex = FileIOModule::AllocNokiRec();
            gNokiRec[gDrawNode[e].RecIndex].NokiHeight = L2 - 300;
        }
        // The line starts at y = 1000 inside the perimeter and ends at y = 5000, beyond its side
        // at y = 3000, so one end is enclosed and the other free.
        const int16_t line = TestHouse::element(10, ObjKind::YaneEdge, {{2000, 1000}, {2000, 5000}}, 2);
        Make3DModule::SetMarkOwner(line, 0);
        Make3DModule::MakeYaneEdgeLine3D(2, {2000, 1000}, {2000, 5000});
        // With eaves in the drawing the wall starts at their height, 300 below the floor level;
        // without them it starts at the floor level.
        const int32_t bottom = eaves ? L2 - 300 : L2;
        ASSERT_EQ(facesFrom(gTDRenderFirst), (std::vector<Face>{{12, 1, QStringLiteral("wall1")}, {12, 2, QStringLiteral("wall1")}}))
            << "the main side and the end at B";
        // The main side lies 60 beside the line at x = 1940 and is lengthened by 60 at both ends,
        // 940..5060.
        EXPECT_EQ(boxOf(gTDRenderFirst), (Box3{1940, 1940, bottom, L2 + 1000, 940, 5060}));
        EXPECT_EQ(boxOf(gTDRenderFirst + 1), (Box3{1940, 2060, bottom, L2 + 1000, 5060, 5060}))
            << "the end at A lies inside the storey and stays open";
    }
}

TEST_F(ExteriorWallsTest, FreeWallSpansItsShiftedHeightsAndHangingWallHangsFromTheTop)
{
    const int32_t l0 = CommonETCModule::GetFloorLevel(0), l1 = CommonETCModule::GetFloorLevel(1);
    const int16_t w = TestHouse::wall(1, {0, 0}, {1000, 0}, 0);
    Make3DModule::SetMarkOwner(w, 0);
    int32_t first = gTDFaceCount;
    // With height 2000, shift 100 and raise 50 the top comes to 2100 and the bottom to 150 above
    // the floor level; the raise moves only the bottom.
    Make3DModule::MakeKabe3D(1, {0, 0}, {1000, 0}, 2000, 100, 50, -1, 0, 0, 0, 0);
    const std::vector<Face> faces = facesFrom(first);
    ASSERT_EQ(faces.size(), 6u);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(faces[k], (Face{6, int16_t(k + 1), QStringLiteral("wall1")}));
    EXPECT_EQ(faces[4], (Face{7, 5, QStringLiteral("wall1")})) << "base + height below the band";
    EXPECT_EQ(faces[5], (Face{44, 6, QStringLiteral("wall2")})) << "the bottom always outer wall 2";
    EXPECT_EQ(boxOf(first + 4), (Box3{-60, 1060, l0 + 2100, l0 + 2100, -60, 60})) << "top: base + height + shift";
    EXPECT_EQ(boxOf(first + 5), (Box3{-60, 1060, l0 + 150, l0 + 150, -60, 60})) << "bottom: base + shift + raise";
    std::vector<int32_t> solid;
    for (int32_t f = first; f < gTDFaceCount; ++f)
        solid.push_back(f);
    // An empty text means no findings: the four sides, top and bottom must close without gaps.
    EXPECT_EQ(ModelCheck::Text(ModelCheck::CheckClosedSolid(solid, false)), "");

    const int16_t h = TestHouse::wall(1, {0, 2000}, {1000, 2000}, 4, 400);
    // Naming a new owner starts the serials again, so the underside of this wall gets 5, not 11.
    Make3DModule::SetMarkOwner(h, 0);
    // The faces of the free wall are still in the store, so the start index has to be taken
    // afresh.
    first = gTDFaceCount;
    Make3DModule::MakeSagariKabe3D(1, {0, 2000}, {1000, 2000}, 400, 0);
    // Four sides and an underside; no top face is made where the wall meets the floor level above.
    ASSERT_EQ(gTDFaceCount - first, 5);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(faceAt(first + k).markType, 8);
        EXPECT_EQ(boxOf(first + k).minH, l1 - 400) << "raised to the hanging height";
        EXPECT_EQ(boxOf(first + k).maxH, l1);
    }
    EXPECT_EQ(faceAt(first + 4), (Face{9, 5, QStringLiteral("wall1")}));
    EXPECT_EQ(boxOf(first + 4), (Box3{-60, 1060, l1 - 400, l1 - 400, 1940, 2060}));
    solid.clear();
    for (int32_t f = first; f < gTDFaceCount; ++f)
        solid.push_back(f);
    // The flag allows the missing top; the other edges must still close.
    EXPECT_EQ(ModelCheck::Text(ModelCheck::CheckClosedSolid(solid, true)), "") << "open at its top";
}

} // namespace
