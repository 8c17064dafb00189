// The per-pixel pass of a face's span: the environment picture reflected on
// a specular face and blended by the viewing angle.
#include "render_fixture.h"

#include "model3d/store/env_map.h"
#include "model3d/store/face_building.h"

class EnvFaceTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        TDX3Module::ClearEnvMap();
        QImage sky(256, 128, QImage::Format_RGB32);
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 256; ++x)
                sky.setPixel(x, y, y < 64 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
        ASSERT_TRUE(sky.save(path("sky.bmp"), "BMP"));
        TDX3Module::LoadEnvMap(path("sky.bmp"));
        ASSERT_EQ(gEnvWidth, 64);

        vb::Array<TDVertex> p(3);
        p[0] = {0, 0, 0};
        p[1] = {0, 0, 1000};
        p[2] = {1000, 0, 1000};
        p[3] = {1000, 0, 0};
        face = TDModule::AddQuadFace(p, 0, 1, 2, 3, 0, 0);
        gTDMapAttr[gTDFace[face].Texture].flags = MAT_SPECULAR;
        gEnvMapOff = 0;

        // One 64-pixel band row, looking straight down (pitch 90 degrees).
        gTDRenderView = TDRenderViewRec{0, 0, 63, 47, 32, 24, 100};
        gTDCosYaw = 1, gTDSinYaw = 0, gTDCosPitch = 0, gTDSinPitch = 1;
        gTDBandPixels.redim(64);
        gTDRowOffset = 0;
        gTDFaceRow.redim(64);
        gTDDepthRow.redim(65);
        for (int x = 0; x <= 63; ++x)
            gTDFaceRow[x] = face;
        gTDShadeRow.redim(64);
        gTDEdgeCount = 2;
    }
    void TearDown() override
    {
        TDX3Module::ClearEnvMap();
        RenderTest::TearDown();
    }
    // The pass over columns first..last of row 24 (the centre row).
    void span(float first, float last)
    {
        TDModule::BandRows R;
        R.faceRow = &gTDFaceRow;
        R.depthRow = &gTDDepthRow;
        R.shadeRow = &gTDShadeRow;
        R.antiAliasRows = &gTDAntiAliasRows;
        R.bandPixels = &gTDBandPixels;
        R.rowOffset = gTDRowOffset;
        TDX3Module::DrawEnvMappedFace(R, face, 24, 0, 1, first, last);
    }
    uint32_t out(int x) const { return gTDBandPixels[x] & 0xFFFFFFu; }
    int32_t face = 0;
};

TEST_F(EnvFaceTest, FloorReflectingStraightUpReadsTheTopRow)
{
    gTDMapAttr[gTDFace[face].Texture].fade_power = 3;   // base alpha 255: the reflection alone
    span(31.5f, 33.5f);                                  // columns 32 to 34
    EXPECT_EQ(out(32), 0xFF0000u);
    EXPECT_EQ(out(33), 0xFF0000u);
    EXPECT_EQ(out(31), 0u);                              // outside the span
    EXPECT_EQ(out(34), 0u);                              // the blend ends before the last column
}

TEST_F(EnvFaceTest, AlphaGrowsTowardsGrazingAngles)
{
    // Head-on (c = 1) with base alpha 0: nothing shows.
    span(31.5f, 33.5f);
    EXPECT_EQ(out(32), 0u);
    // A wall seen edge-on (c = 0): alpha 40 of the reflection (a blue picture).
    QImage blue(256, 128, QImage::Format_RGB32);
    blue.fill(qRgb(0, 0, 255));
    ASSERT_TRUE(blue.save(path("blue.bmp"), "BMP"));
    TDX3Module::LoadEnvMap(path("blue.bmp"));
    gTDFace[face].Plane[0] = 1, gTDFace[face].Plane[1] = 0, gTDFace[face].Plane[2] = 0;
    span(31.5f, 33.5f);
    EXPECT_EQ(out(32), uint32_t((255 * 40) >> 7));
}

TEST_F(EnvFaceTest, PixelsOfAnotherFaceAreLeftAloneAndNoSpanBelowTwoColumns)
{
    gTDMapAttr[gTDFace[face].Texture].fade_power = 3;
    gTDFaceRow[32] = face + 1;
    span(31.5f, 34.5f);
    EXPECT_EQ(out(32), 0u);
    EXPECT_EQ(out(33), 0xFF0000u);
    span(39.6f, 40.4f);                                  // xL = xR
    EXPECT_EQ(out(40), 0u);
}

TEST_F(EnvFaceTest, PictureNotTwiceAsWideWrapsWithinItself)
{
    QImage square(400, 400, QImage::Format_RGB32);
    square.fill(qRgb(10, 200, 10));
    ASSERT_TRUE(square.save(path("square.bmp"), "BMP"));
    TDX3Module::LoadEnvMap(path("square.bmp"));
    ASSERT_EQ(gEnvWidth, 100);
    gTDMapAttr[gTDFace[face].Texture].fade_power = 3;
    // Tilted normals and a slanted view send the reflection all round.
    gTDCosPitch = 0.6, gTDSinPitch = 0.8;
    for (const double yaw : {0.3, 2.0, 3.5, 5.0}) {
        gTDCosYaw = std::cos(yaw), gTDSinYaw = std::sin(yaw);
        gTDFace[face].Plane[0] = 0.6, gTDFace[face].Plane[1] = 0, gTDFace[face].Plane[2] = -0.8;
        span(0, 63);
    }
    EXPECT_EQ(out(10), 0x0AC80Au);
}
