// Point lights of area-light materials: their cube depth maps and the light
// that reaches a surface point.
#include "scene_fixture.h"

#include <QTimer>

#include "model3d/render/point_lights.h"

class PointLightTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // A room of 4 m by 4 m, 2.4 m high, seen from inside.
        quad({{0, 0, 0}, {0, 0, 4000}, {4000, 0, 4000}, {4000, 0, 0}});              // floor, up
        quad({{0, 2400, 0}, {4000, 2400, 0}, {4000, 2400, 4000}, {0, 2400, 4000}});  // ceiling, down
        quad({{0, 0, 0}, {4000, 0, 0}, {4000, 2400, 0}, {0, 2400, 0}});              // walls, inwards
        quad({{4000, 0, 0}, {4000, 0, 4000}, {4000, 2400, 4000}, {4000, 2400, 0}});
        quad({{4000, 0, 4000}, {0, 0, 4000}, {0, 2400, 4000}, {4000, 2400, 4000}});
        quad({{0, 0, 4000}, {0, 0, 0}, {0, 2400, 0}, {0, 2400, 4000}});
        lamp = mapOf("lamp.bmp", qRgb(255, 255, 240));
        MapAttrRec& a = gTDMapAttr[lamp];
        a.flags = MAT_AREALIGHT;
        a.fade_distance = 1000;
        a.fade_power = 2;
        a.colorLevel = 1;
        // A lamp panel at 2 m, its centre over (2000, 2000).
        quad({{1900, 2000, 1900}, {2100, 2000, 1900}, {2100, 2000, 2100}, {1900, 2000, 2100}}, lamp);
    }
    void TearDown() override
    {
        gLightTbl.erase();
        SceneTest::TearDown();
    }
    int32_t shadeAt(float x, float h, float y) const
    {
        const float p[3] = {x, h, y}, n[3] = {0, 1, 0};
        return TDX5Module::LightAtPoint(0, p, n, plain);
    }
    int16_t lamp = 0;
};

TEST_F(PointLightTest, AreaLightBecomesALightWithSixMaps)
{
    TDX5Module::MakeLightList();
    ASSERT_EQ(gLightCount, 1);
    const LightRec& L = gLightTbl[0];
    EXPECT_EQ(L.x, 2000);
    EXPECT_EQ(L.height, 2000);
    EXPECT_EQ(L.y, 2000);
    EXPECT_EQ(L.kind, 0);
    EXPECT_EQ(L.sampleOrigin, 3268608);
    for (const auto& m : L.maps)
        EXPECT_EQ(m.ubound(), 401 * 401);
    EXPECT_EQ(gPointLightsOn, -1);
    EXPECT_FLOAT_EQ(gShadowedLightWeight, 40.96f);
    // Straight down (the second map) the floor lies 2 m away, at the centre.
    const int32_t floorDepth = L.maps[1][200 * 401 + 200];
    EXPECT_NEAR(floorDepth, 2000, 40);
    // Up, the ceiling 0.4 m away.
    EXPECT_NEAR(L.maps[0][200 * 401 + 200], 400, 20);
}

TEST_F(PointLightTest, FloorBelowIsLitAndAPlateShadowsIt)
{
    TDX5Module::MakeLightList();
    // ambient 102 + 1024 x 2 / ((2000 / 1000)^2 + 1)
    EXPECT_EQ(shadeAt(2000, 0, 2000), 512);
    // A table top at 1 m over the point.
    gLightTbl.erase();
    quad({{1500, 1000, 1500}, {1500, 1000, 2500}, {2500, 1000, 2500}, {2500, 1000, 1500}});
    TDX5Module::MakeLightList();
    EXPECT_EQ(shadeAt(2000, 0, 2000), 102 + 41);
    // Shadowless lights pass it.
    gTDMapAttr[lamp].flags = int16_t(MAT_AREALIGHT | MAT_SHADOWLESS);
    TDX5Module::MakeLightList();
    EXPECT_EQ(gLightTbl[0].kind, 1);
    EXPECT_TRUE(gLightTbl[0].maps[0].empty());
    EXPECT_EQ(shadeAt(2000, 0, 2000), 512);
}

TEST_F(PointLightTest, FarPointsAndBackFacesGetNothing)
{
    TDX5Module::MakeLightList();
    EXPECT_EQ(shadeAt(2000, 0, 102100), 102);
    const float p[3] = {2000, 0, 2000}, down[3] = {0, -1, 0};
    EXPECT_EQ(TDX5Module::LightAtPoint(0, p, down, plain), 102);
}

TEST_F(PointLightTest, ShadowFillIsTheSameWhateverTheNumberOfLights)
{
    quad({{1500, 1000, 1500}, {1500, 1000, 2500}, {2500, 1000, 2500}, {2500, 1000, 1500}});
    quad({{1950, 1990, 1950}, {2050, 1990, 1950}, {2050, 1990, 2050}, {1950, 1990, 2050}}, lamp);
    TDX5Module::MakeLightList();
    ASSERT_EQ(gLightCount, 2);
    gAmbientFactor = 0;
    EXPECT_EQ(shadeAt(2000, 0, 2000), 41);
}

TEST_F(PointLightTest, AbortAfterTheFirstLightLeavesNone)
{
    quad({{500, 2000, 500}, {700, 2000, 500}, {700, 2000, 700}, {500, 2000, 700}}, lamp);
    int32_t countInside = -1;
    QTimer::singleShot(0, [&] {
        TDX5Module::MakeLightList();   // nested: returns at once
        countInside = gLightCount;
        TDX5Module::AbortLightSetup();
    });
    TDX5Module::MakeLightList();
    EXPECT_EQ(countInside, 1);
    EXPECT_EQ(gLightCount, 0);
    EXPECT_EQ(gLightSetupAbort, 0);
}

TEST_F(PointLightTest, DepthMapLeavesTheViewAsItWas)
{
    auto target = picture(64, 48);
    TDModule::SetViewTarget(target.get());
    gTDCameraHeight = 1500;
    gTDTwoSided = -1;
    TDViewSettings before, after;
    platform::PictureBox* t = nullptr;
    TDModule::GetViewSettings(before, t);
    vb::Array<int32_t> map(401 * 401);
    KabeModule::RenderDepthMap({2000, 1000, 2000}, 90, 0, 400, 400, 400, map, 401);
    TDModule::GetViewSettings(after, t);
    EXPECT_EQ(after, before);
    EXPECT_EQ(gTDTwoSided, -1);
    EXPECT_EQ(gTDShadeOff, 0);
    EXPECT_EQ(gTDTarget, target.get());
    // Looking along +x the wall 2 m away fills the centre.
    EXPECT_NEAR(map[200 * 401 + 200], 2000, 40);
}

// A pane shows the lamp light that falls on it from the side away from the
// eye, where the lamp sees it across no more than a wall: the room's own
// window, not one of a room beyond another wall.
TEST_F(PointLightTest, LampLightFallsThroughAPaneOnlyFromItsOwnRoom)
{
    struct Case {
        const char* name;
        float y;          // the pane, in a plane of constant y at x 2000, 1.2 m up
        float eyeSide;    // +1: the eye lies towards +y, -1: towards -y
        bool shadowless;
        double light;
    };
    // The lamp 0.8 m above and 2.12 m in front of the pane in the outer face
    // of the 120 mm wall at y = 0: 2 / ((2.266 m / 1 m)^2 + 1).
    const double ownRoom = 2 / ((800.0 * 800 + 2120.0 * 2120) / 1e6 + 1);
    const double beyond = 2 / ((800.0 * 800 + 4000.0 * 4000) / 1e6 + 1);
    const Case cases[] = {
        {"seen from outside", -120, -1, false, ownRoom},
        {"seen from the lamp's side", -120, +1, false, 0},
        {"behind a wall 2 m nearer the lamp", -2000, -1, false, 0},
        {"a shadowless lamp through that wall", -2000, -1, true, beyond},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gTDMapAttr[lamp].flags = int16_t(MAT_AREALIGHT | (c.shadowless ? MAT_SHADOWLESS : 0));
        TDX5Module::MakeLightList();
        ASSERT_EQ(gLightCount, 1);
        const float p[3] = {2000, 1200, c.y}, n[3] = {0, 0, -1}, v[3] = {0, 0, c.eyeSide};
        EXPECT_NEAR(TDX5Module::LightBehindPane(p, n, v), c.light, 0.001);
        // Which way the face's normal points does not matter.
        const float flipped[3] = {0, 0, 1};
        EXPECT_NEAR(TDX5Module::LightBehindPane(p, flipped, v), c.light, 0.001);
    }
}
