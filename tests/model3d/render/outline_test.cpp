// The outline pass and the black-and-white elevation look.
#include "scene_fixture.h"

#include <cmath>

#include "support/golden.h"

namespace {

// Sets a face's plane to the normal at `degrees` from up, about the x axis.
void tilt(int32_t f, double degrees, double d = 0)
{
    const double r = degrees * 3.14159265358979 / 180;
    gTDFace[f].Plane[0] = 0;
    gTDFace[f].Plane[1] = std::cos(r);
    gTDFace[f].Plane[2] = std::sin(r);
    gTDFace[f].Plane[3] = d;
}

} // namespace

class OutlineTest : public SceneTest {
protected:
    // A 64 x 48 picture that sees the model as an elevation from the south,
    // 1500 mm up, at 0.008 pixels a millimetre.
    std::unique_ptr<platform::PictureBox> elevationPicture()
    {
        auto target = picture(64, 48);
        aim(target.get());
        gTDCameraHeight = 1500;
        TDModule::SetPerspectiveMode(0);
        TDModule::SetParallelScale(0.008);
        return target;
    }
};

TEST_F(OutlineTest, FaceNormalAngleDecidesWhichPairsOutline)
{
    const int32_t a = quad({{0, 0, 0}, {0, 0, 1000}, {1000, 0, 1000}, {1000, 0, 0}});
    const int32_t b = quad({{0, 0, 0}, {0, 0, 1000}, {1000, 0, 1000}, {1000, 0, 0}});
    gTDPerspective = -1;
    auto angle = [&] { return TDModule::FaceNormalAngle(a, b); };
    tilt(a, 0);
    tilt(b, 40);
    ASSERT_TRUE(angle());
    EXPECT_LT(*angle(), 0.7f);
    tilt(b, 41);
    EXPECT_GE(*angle(), 0.7f);
    EXPECT_EQ(TDModule::FaceNormalAngle(a, a), 0.0f);
    EXPECT_EQ(TDModule::FaceNormalAngle(a, -1), 3.14159f);
    tilt(b, 41, 6);   // planes apart
    EXPECT_EQ(angle(), 3.14159f);
    tilt(b, 90);      // perpendicular: no angle, no outline
    gTDFace[b].Plane[1] = 0, gTDFace[b].Plane[2] = 1;
    EXPECT_FALSE(angle());
    gTDFace[b].Plane[1] = 1.0000001;   // rounding: 1 - g^2 below 0
    gTDFace[b].Plane[2] = 0;
    gTDFace[a].Plane[1] = 1.0000001;
    EXPECT_FALSE(angle());
    tilt(a, 0);
    tilt(b, 41);
    gTDFace[a].NormalFlag = gTDFace[b].NormalFlag = -1;   // both smooth
    EXPECT_EQ(angle(), 0.0f);
    gTDFace[a].NormalFlag = gTDFace[b].NormalFlag = 0;
    const int16_t glass = mapOf("glass.bmp", qRgb(100, 200, 250));
    gTDMapAttr[glass].flags = MAT_TRANSLUCENT;
    gTDFace[b].Texture = glass;
    EXPECT_EQ(angle(), 0.0f);   // translucent, in perspective
    gTDPerspective = 0;
    EXPECT_EQ(angle(), 3.14159f);   // another map
}

TEST_F(OutlineTest, FaceAgainstBackgroundIsBlackInBothProjections)
{
    box(-2000, 0, -1000, 2000, 2000, 1000);
    for (const int16_t perspective : {int16_t(-1), int16_t(0)}) {
        auto target = picture(64, 48);
        aim(target.get());
        gTDCameraHeight = 1000;
        TDModule::SetPerspectiveMode(perspective);
        TDModule::SetParallelScale(0.008);
        TDModule::SetOutlineMode(-1);
        TDModule::RenderView(0, -1);
        const QImage img = pixelsOf(*target);
        // The first face pixel of the middle row from the left is black.
        int x = 0;
        const QRgb bg = img.pixel(0, 24);
        while (x < 64 && img.pixel(x, 24) == bg)
            ++x;
        ASSERT_LT(x, 40) << perspective;
        EXPECT_EQ(img.pixel(x, 24) & 0xFFFFFF, 0u) << perspective;
        EXPECT_NE(img.pixel(32, 24) & 0xFFFFFF, 0u) << perspective;
    }
}

TEST_F(OutlineTest, AntiAliasedOutlinesStayInTheirRows)
{
    box(-2000, 0, -1000, 2000, 2000, 1000);
    auto target = picture(64, 48);
    aim(target.get());
    gTDCameraHeight = 1000;
    TDModule::SetOutlineMode(-1);
    gTDAntiAlias = -1;
    TDModule::RenderView(20, -1);
    const QImage img = pixelsOf(*target);
    // The fold of black outline pixels leaves dark pixels at the edges.
    int dark = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            dark += qGray(img.pixel(x, y)) < 60;
    EXPECT_GT(dark, 0);
}

TEST_F(OutlineTest, BlackAndWhiteElevationOfTwoBoxes)
{
    box(-3000, 0, -1000, -500, 2000, 1000, mapOf("red.bmp", qRgb(200, 40, 40)));
    box(500, 0, -1000, 3000, 3000, 1000, mapOf("blue.bmp", qRgb(40, 40, 200)));
    auto target = elevationPicture();
    TDModule::SetOutlineMode(-1);
    gRitumenBW = -1;
    TDModule::RenderView(0, -1);
    const QImage img = pixelsOf(*target);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const uint32_t p = img.pixel(x, y) & 0xFFFFFF;
            ASSERT_TRUE(p == 0 || p == 0xFFFFFF) << x << "," << y;
        }
    EXPECT_EQ(img.pixel(44, 24) & 0xFFFFFF, 0xFFFFFFu);   // inside the right box
    EXPECT_TRUE(MatchesGoldenFile(img, QStringLiteral(VOZUR_TEST_DATA "/render/render_golden/bw_elevation_two_boxes.png")));
}

TEST_F(OutlineTest, WhiteFaceModeDrawsTheBlackAndWhiteLineDrawing)
{
    box(-3000, 0, -1000, -500, 2000, 1000, mapOf("red.bmp", qRgb(200, 40, 40)));
    box(500, 0, -1000, 3000, 3000, 1000, mapOf("blue.bmp", qRgb(40, 40, 200)));
    auto target = elevationPicture();
    TDModule::SetWhiteFaceMode(-1);
    EXPECT_EQ(gRitumenBW, kWhiteFaceDrawing);
    EXPECT_EQ(gTDOutlineMode, -1) << "the outlines are the drawing";
    TDModule::RenderView(0, -1);
    EXPECT_TRUE(MatchesGoldenFile(pixelsOf(*target),
                                  QStringLiteral(VOZUR_TEST_DATA "/render/render_golden/bw_elevation_two_boxes.png")));

    TDModule::SetWhiteFaceMode(0);
    EXPECT_EQ(gRitumenBW, 0);
    EXPECT_EQ(gTDOutlineMode, -1) << "the outline switch stays as it was";
}

// A textured face (siding, brick) of a white-face drawing is white inside
// its outline: its grain is not turned into black specks.
TEST_F(OutlineTest, WhiteFaceModeFillsTexturedFacesWhite)
{
    const int16_t map = checkerOf("grain.bmp", 16, qRgb(180, 120, 90), qRgb(120, 80, 60));
    for (const int32_t f : box(-2000, 0, -1000, 2000, 3000, 1000, map))
        gTDFace[f].TextureScaleU = gTDFace[f].TextureScaleV = 20 * 32768;
    auto target = elevationPicture();
    TDModule::SetWhiteFaceMode(-1);
    TDModule::RenderView(0, -1);
    const QImage img = pixelsOf(*target);
    int dark = 0, inside = 0;
    for (int y = 14; y < 34; ++y)
        for (int x = 20; x < 44; ++x, ++inside)
            dark += (img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFFu;
    EXPECT_EQ(dark, 0) << "of " << inside << " pixels inside the face";
    // Its outline is drawn all the same.
    int outline = 0;
    for (int x = 0; x < 64; ++x)
        outline += (img.pixel(x, 24) & 0xFFFFFF) == 0;
    EXPECT_GE(outline, 2);
}
