// Drop shadows: the volumes of the casters and the rows they darken.
#include "scene_fixture.h"

#include "model3d/render/drop_shadows.h"
#include "model3d/store/face_mark_apply.h"
#include "model3d/store/face_marks.h"

class DropShadowTest : public SceneTest {
protected:
    void TearDown() override
    {
        gAllFacesCastShadows = 0;
        SceneTest::TearDown();
    }
    // A light straight above, unturned by the view.
    void lightFromAbove()
    {
        gTDLightVector[0] = 0, gTDLightVector[1] = 1, gTDLightVector[2] = 0;
        gTDLightMode = -1;
    }
};

TEST_F(DropShadowTest, OnlyCastersTurnedFromTheLightGetAVolume)
{
    gAllFacesCastShadows = -1;
    lightFromAbove();
    quad({{0, 1000, 0}, {0, 1000, 1000}, {1000, 1000, 1000}, {1000, 1000, 0}});   // faces up
    const int32_t count = gTDFaceCount;
    gTDRenderFaceCount = count;
    TDX3Module::MakeShadowVolumes();
    EXPECT_EQ(gTDRenderFaceCount, count);

    const int32_t down = quad({{0, 500, 0}, {1000, 500, 0}, {1000, 500, 1000}, {0, 500, 1000}});
    const int32_t n = gTDFaceCount;
    TDX3Module::MakeShadowVolumes();
    ASSERT_EQ(gTDRenderFaceCount, n + 6);   // two caps, four sides
    for (int32_t f = n; f < n + 6; ++f) {
        EXPECT_EQ(gTDFace[f].Flags, kFaceTwoSided);
        EXPECT_EQ(gTDFace[f].ParentIndex, f);
    }
    EXPECT_EQ(gTDFace[n].Vertex[0], gTDFace[down].Vertex[3]);   // the near cap reversed
    EXPECT_EQ(gTDVertex[gTDFace[n + 1].Vertex[0]].Height, 500 - 30000);
}

TEST_F(DropShadowTest, EqualConsecutiveVerticesMakeNoSide)
{
    gAllFacesCastShadows = -1;
    lightFromAbove();
    const int32_t f = quad({{0, 500, 0}, {1000, 500, 0}, {1000, 500, 1000}, {0, 500, 1000}});
    gTDFace[f].Vertex[2] = gTDFace[f].Vertex[1];   // a ring 0, 1, 1, 3
    gTDRenderFaceCount = gTDFaceCount;
    TDX3Module::MakeShadowVolumes();
    EXPECT_EQ(gTDRenderFaceCount, gTDFaceCount + 2 + 3);
}

TEST_F(DropShadowTest, SoftShadingTurnsTheCasterTypesRound)
{
    const int32_t wall = quad({{0, 500, 0}, {1000, 500, 0}, {1000, 500, 1000}, {0, 500, 1000}});
    const int32_t ridge = quad({{0, 600, 0}, {1000, 600, 0}, {1000, 600, 1000}, {0, 600, 1000}});
    TDMarkModule::ClearMarks();
    TDMarkModule::ApplyFaceMark(1, 1, 1, wall);    // type 1 casts
    TDMarkModule::ApplyFaceMark(2, 21, 1, ridge);  // type 21 does not
    auto caster = [](int32_t f) { return (gTDFace[f].Flags & kFaceShadowCaster) != 0; };
    gTDRenderFaceCount = gTDFaceCount;
    TDX3Module::MakeShadowVolumes();
    EXPECT_TRUE(caster(wall));
    EXPECT_FALSE(caster(ridge));
    gTDSoftShading = -1;
    TDX3Module::MakeShadowVolumes();
    EXPECT_FALSE(caster(wall));
    EXPECT_TRUE(caster(ridge));
}

TEST_F(DropShadowTest, NoVolumeOnTheRowLeavesItsShade)
{
    vb::Array<int16_t> shade(10);
    for (int x = 0; x <= 10; ++x)
        shade[x] = 1000;
    gTDFace[3].ActiveNext = 3;
    gShadowCounters.redim(10);
    gShadowCounters[4] = 7;
    TDX3Module::CountShadowRows(0, shade);
    EXPECT_EQ(shade[4], 1000);
    EXPECT_EQ(gShadowCounters[4], 7);
}

// A plate floating over a floor, seen straight down in parallel projection:
// the open floor keeps its shade, the plate's shadow is darker.
TEST_F(DropShadowTest, BirdsEyeParallelShadowLeavesOpenGround)
{
    gAllFacesCastShadows = -1;
    quad({{-8000, 0, -8000}, {-8000, 0, 8000}, {8000, 0, 8000}, {8000, 0, -8000}});
    box(-1000, 1500, -1000, 1000, 2000, 1000);
    auto target = picture(64, 48);
    TDModule::SetViewTarget(target.get());
    TDModule::SetPerspectiveMode(0);
    TDModule::SetParallelScale(0.006);
    gTDViewPitch = 3.1415927 / 2;
    gTDCameraHeight = 5000;
    TDModule::SetLightingEnabled(-1);
    lightFromAbove();
    gTDLightVector[0] = 1;
    const int32_t faces = gTDFaceCount;
    TDModule::RenderView(0, -1);
    const QImage plain = pixelsOf(*target);
    gTDDropShadow = -1;
    TDModule::RenderView(0, -1);
    const QImage shadowed = pixelsOf(*target);
    EXPECT_EQ(gTDFaceCount, faces);   // the volumes are gone after the render
    if (qEnvironmentVariableIsSet("VOZUR_KEEP_PICTURES")) {
        plain.save(QStringLiteral("/tmp/i46/shadow_off.png"));
        shadowed.save(QStringLiteral("/tmp/i46/shadow_on.png"));
    }
    int darker = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            darker += qRed(shadowed.pixel(x, y)) < qRed(plain.pixel(x, y));
    EXPECT_GT(darker, 30);
    EXPECT_EQ(shadowed.pixel(2, 2), plain.pixel(2, 2));
    EXPECT_EQ(shadowed.pixel(61, 45), plain.pixel(61, 45));
}
