// Cutting wall polygons by height.
#include <gtest/gtest.h>

#include <vector>

#include "model3d/builders/wall_faces.h"
#include "model3d/builders/wall_fixture.h"
#include "model3d/store/face_mark_apply.h"
#include "plan/model/storey_levels.h"
#include "platform/vb/numeric.h"

namespace {

// vb::Array takes its highest index, not its length, so a list of four points is built with 3 and
// fills places 0 to 3.
vb::Array<TDVertex> polygon(std::initializer_list<TDVertex> pts)
{
    vb::Array<TDVertex> a(int32_t(pts.size()) - 1);
    int i = 0;
    for (const TDVertex& p : pts)
        a[i++] = p;
    return a;
}

// The split gives its count apart from the array, so just the first n vertices are compared; n
// must not exceed the array's length.
std::vector<TDVertex> part(const vb::Array<TDVertex>& a, int16_t n) { return {a.begin(), a.begin() + n}; }

// A vertex is X, Height, Y, and the cut is made on the middle number. The lists are compared in
// order, so they also fix where each part starts: an uncut square comes back from its last vertex
// on, as d, a, b, c. In the rounded row the edge from (0, 0) to (1000, 3) meets height 1 at 1000 *
// 1 / 3, which is kept as 333.
TEST(SplitPolygonAtHeight, PartsBelowAndAboveWithCrossingsAndPointsAtTheHeight)
{
    const TDVertex a{0, 0, 0}, b{1000, 0, 0}, c{1000, 1000, 0}, d{0, 1000, 0};
    const TDVertex bottom{500, 0, 0}, right{1000, 500, 0}, top{500, 1000, 0}, left{0, 500, 0};
    struct Case {
        const char* what;
        vb::Array<TDVertex> poly;
        int32_t h;
        std::vector<TDVertex> lower, upper;
    } cases[] = {
        {"square cut", polygon({a, b, c, d}), 400, {{0, 400, 0}, a, b, {1000, 400, 0}}, {d, {0, 400, 0}, {1000, 400, 0}, c}},
        {"rounded crossing", polygon({a, {1000, 3, 0}, {0, 3, 0}}), 1, {{0, 1, 0}, a, {333, 1, 0}},
         {{0, 3, 0}, {0, 1, 0}, {333, 1, 0}, {1000, 3, 0}}},
        {"diamond, corners at the height", polygon({bottom, right, top, left}), 500, {left, bottom, right}, {right, top, left}},
        {"wholly below", polygon({a, b, c, d}), 1000, {d, a, b, c}, {}},
        {"wholly above", polygon({a, b, c, d}), -1, {}, {{0, 1000, 0}, a, b, c}},
    };
    for (Case& k : cases) {
        vb::Array<TDVertex> lower, upper;
        int16_t nLower = -1, nUpper = -1;
        Make3DModule::SplitPolygonAtHeight(k.poly, int16_t(k.poly.size()), k.h, lower, nLower, upper, nUpper);
        EXPECT_EQ(nLower, int16_t(k.lower.size())) << k.what;
        EXPECT_EQ(nUpper, int16_t(k.upper.size())) << k.what;
        // A wrong count has already failed above; comparing the vertices as well could read past
        // the end of the array.
        if (nLower == int16_t(k.lower.size()))
            EXPECT_EQ(part(lower, nLower), k.lower) << k.what;
        if (nUpper == int16_t(k.upper.size()))
            EXPECT_EQ(part(upper, nUpper), k.upper) << k.what;
    }
}

class WallFacesTest : public WallTest {};

// The rows take the band as 3000 to 3200, gDouHeight being its lower edge and gDouWidth its
// height. Serials count the faces that are really made, from the bottom up, so a side wholly above
// gets wall2 with serial 1. When the side has both wall faces, the returned one is the lower on
// storey 1 and the upper on storey 2.
TEST_F(WallFacesTest, SideIsCutIntoOuterWallBandAndUpperFacesKeyedInThatOrder)
{
    using F = Face;
    struct Case {
        const char* what;
        int16_t storey, douHeight, douWidth;
        int32_t bottom, top;
        std::vector<Face> faces;
        int result;   // index into faces, -1 none
    } cases[] = {
        {"straddling a 200 mm band", 1, 3000, 200, 0, 5000,
         {F{6, 1, "wall1"}, F{13, 2, "band"}, F{6, 3, "wall2"}}, 0},
        {"the same on storey 2: the upper face", 2, 3000, 200, 0, 5000,
         {F{6, 1, "wall1"}, F{13, 2, "band"}, F{6, 3, "wall2"}}, 2},
        {"wholly below the band", 1, 3000, 200, 0, 2000, {F{6, 1, "wall1"}}, 0},
        {"wholly above, no band", 1, 3000, 0, 3500, 5000, {F{6, 1, "wall2"}}, 0},
        {"up into the band", 1, 3000, 200, 0, 3100, {F{6, 1, "wall1"}, F{13, 2, "band"}}, 0},
        {"within the band", 3, 3000, 200, 3050, 3150, {F{13, 1, "band"}}, 0},
    };
    for (const Case& c : cases) {
        TDModule::InitModel();
        // Serials go on from the value set here, so each row starts again at 0 and its first face
        // gets 1.
        Make3DModule::SetMarkOwner(owner, 0);
        gDouHeight = c.douHeight;
        gDouWidth = c.douWidth;
        const int32_t first = gTDFaceCount;
        const vb::Array<TDVertex> poly = side(c.bottom, c.top);
        const int32_t r = Make3DModule::MakeWallFaces(c.storey, poly, 4, 6, false);
        EXPECT_EQ(facesFrom(first), c.faces) << c.what;
        EXPECT_EQ(r, c.result == -1 ? -1 : first + c.result) << c.what;
    }
}

TEST_F(WallFacesTest, BandHeightVertexGoesToBothPartsAndShapesTheFaces)
{
    gDouHeight = 3000;
    gDouWidth = 0;
    // A gable-like side whose apex lies exactly at the band height.
    vb::Array<TDVertex> poly(2);
    poly[0] = {0, 2000, 0};
    poly[1] = {2000, 2000, 0};
    poly[2] = {1000, 3000, 0};
    const int32_t first = gTDFaceCount;
    // With no band width the cut at 3000 leaves the apex alone in the upper part. One point has no
    // area, so the lower face alone comes out and its index is returned.
    EXPECT_EQ(Make3DModule::MakeWallFaces(1, poly, 3, 12, false), first);
    ASSERT_EQ(facesFrom(first), (std::vector<Face>{{12, 1, "wall1"}})) << "nothing lies above the apex";
}

TEST_F(WallFacesTest, TextureRepeatsPerStoreyUnlessSizedOrSetByTheUser)
{
    gDouHeight = 10000;
    gDouWidth = 0;
    const int16_t map = TDModule::RegisterTextureMap(QStringLiteral("wall1.bmp"), QString(), 0);
    // Builds the same side under the same owner and serial each time, so the face meets the mark
    // of the build before it. The map index taken above stays usable after InitModel.
    auto build = [&](bool sized) {
        TDModule::InitModel();
        gTDTextureMap[map].sizeFromMaterial = sized ? 1 : 0;
        Make3DModule::SetMarkOwner(owner, 0);
        const int32_t f = Make3DModule::MakeWallFaces(2, side(3500, 6000), 4, 6, false);
        EXPECT_EQ(gTDFace[f].Texture, map);
        return f;
    };
    const int32_t height = CommonETCModule::GetStoreyHeight(2), pixels = gTDTextureMap[map].height;

    int32_t f = build(true);
    const int32_t sizedScale = gTDFace[f].TextureScaleV;
    EXPECT_EQ(sizedScale, gTDTextureMap[map].sizeY * 32768 / pixels) << "a real height keeps its scale";

    f = build(false);
    // A scale of 32768 is one millimetre a pixel: 64 pixels over a storey of 3200 mm would give 50
    // * 32768 = 1638400.
    EXPECT_EQ(gTDFace[f].TextureScaleV, vb::CLng(double(height) * 32768 / pixels)) << "once per storey height";
    EXPECT_NE(gTDFace[f].TextureScaleV, sizedScale);
    EXPECT_EQ(gTDFace[f].TextureOffsetV, CommonETCModule::GetFloorLevel(2) - 3500) << "seam at the storey's top";
    const FaceMarkRec& m = gFaceMarks[gTDFace[f].Mark];
    EXPECT_EQ(m.scaleV, gTDFace[f].TextureScaleV) << "the mark keeps the placement";
    EXPECT_EQ(m.offsetV, gTDFace[f].TextureOffsetV);

    // The user's own scale on the face is what a rebuild shows.
    gTDFace[f].TextureScaleV = 777777;
    // Stores the changed scale in the mark. The next build starts with InitModel and makes the
    // face anew, so the mark is what carries 777777 into it.
    TDMarkModule::StoreFaceMark(f);
    f = build(false);
    EXPECT_EQ(gTDFace[f].TextureScaleV, 777777);
}

TEST_F(WallFacesTest, VerticalPanelHasTwoOppositeFacesOnConsecutiveSerials)
{
    Make3DModule::SetMarkOwner(owner, 4);
    const int32_t first = gTDFaceCount;
    // The last argument is a height above the 500, not a top level, so the panel ends at 500 +
    // 1100 = 1600.
    Make3DModule::MakeVerticalPanel3D({0, 0}, {1000, 0}, 500, 1100);
    ASSERT_EQ(facesFrom(first), (std::vector<Face>{{25, 5, "handrail"}, {25, 6, "handrail"}}));
    const TDFace &a = gTDFace[first], &b = gTDFace[first + 1];
    EXPECT_EQ(a.VertexMax, 4);
    // The panel runs along x, so its normal lies along the plan's y, the third number.
    EXPECT_DOUBLE_EQ(std::fabs(a.Plane[2]), 1.0);
    EXPECT_DOUBLE_EQ(a.Plane[2], -b.Plane[2]) << "wound the other way";
    int32_t lo = INT32_MAX, hi = INT32_MIN;
    for (int j = 0; j < 4; ++j) {
        lo = std::min(lo, gTDVertex[a.Vertex[j]].Height);
        hi = std::max(hi, gTDVertex[a.Vertex[j]].Height);
    }
    EXPECT_EQ(lo, 500);
    EXPECT_EQ(hi, 1600);
}

} // namespace
