// Rows drawn side by side on the band pool: the same picture, byte for byte,
// as the one drawn on the calling thread, with every effect on.
#include "scene_fixture.h"

#include "model3d/render/drop_shadows.h"
#include "model3d/render/point_lights.h"
#include "model3d/store/env_map.h"

namespace {

struct PoolCase {
    const char* name;
    bool dib;
    bool antiAlias;
    bool parallel;       // parallel projection, black-and-white outlines
};

void PrintTo(const PoolCase& c, std::ostream* os) { *os << c.name; }

} // namespace

class BandPoolTest : public SceneTest, public ::testing::WithParamInterface<PoolCase> {
protected:
    void TearDown() override
    {
        TDModule::SetRenderThreads(0);
        gAllFacesCastShadows = 0;
        gLightTbl.erase();
        TDX3Module::ClearEnvMap();
        SceneTest::TearDown();
    }

    // A yard of boxes with every kind of face: a checker, a picture with a
    // key colour, glass, a mirror, a lamp; over a floor, under a roof.
    void buildYard()
    {
        QImage checker(8, 8, QImage::Format_RGB32);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                checker.setPixel(x, y, (x + y) % 2 ? qRgb(200, 40, 40) : qRgb(240, 220, 160));
        ASSERT_TRUE(checker.save(path("checker.bmp"), "BMP"));
        const int16_t chequered = TDModule::RegisterTextureMap(QStringLiteral("checker.bmp"), QString(), 0);
        QImage lattice(8, 8, QImage::Format_RGB32);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                lattice.setPixel(x, y, x % 4 == 0 || y % 4 == 0 ? qRgb(90, 60, 30) : qRgb(0, 0, 255));
        ASSERT_TRUE(lattice.save(path("lattice.bmp"), "BMP"));
        const int16_t keyed = TDModule::RegisterTextureMap(QStringLiteral("lattice.bmp"), QString(), 0);
        gTDTextureMap[keyed].transe = 0x0000FF;
        const int16_t glass = mapOf("glass.bmp", qRgb(150, 200, 230));
        gTDMapAttr[glass].flags = MAT_TRANSLUCENT;
        const int16_t mirror = mapOf("mirror.bmp", qRgb(180, 180, 190));
        gTDMapAttr[mirror].flags = MAT_SPECULAR;
        gTDMapAttr[mirror].fade_power = 0.3f;
        const int16_t lamp = mapOf("lamp.bmp", qRgb(255, 255, 240));
        MapAttrRec& a = gTDMapAttr[lamp];
        a.flags = MAT_AREALIGHT;
        a.fade_distance = 2000;
        a.fade_power = 2;
        a.colorLevel = 1;

        quad({{-8000, 0, -8000}, {-8000, 0, 8000}, {8000, 0, 8000}, {8000, 0, -8000}}, chequered);   // floor
        for (int i = 0; i < 4; ++i) {
            const int32_t x = -6000 + 3200 * i;
            const int16_t map = i == 0 ? chequered : i == 1 ? keyed : i == 2 ? mirror : plain;
            box(x, 0, -1000 - 400 * i, x + 2000, 1500 + 500 * i, 1000, map);
        }
        quad({{-3000, 2600, 1500}, {3000, 2600, 1500}, {3000, 200, 1500}, {-3000, 200, 1500}}, glass);
        quad({{-1000, 4500, -1000}, {1000, 4500, -1000}, {1000, 4500, 1000}, {-1000, 4500, 1000}}, lamp);
        quad({{-7000, 5000, -7000}, {7000, 5000, -7000}, {7000, 5000, -3000}, {-7000, 5000, -3000}}, keyed);

        QImage sky(256, 128, QImage::Format_RGB32);
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 256; ++x)
                sky.setPixel(x, y, qRgb(x, y * 2, 255 - x));
        ASSERT_TRUE(sky.save(path("sky.bmp"), "BMP"));
        TDX3Module::LoadEnvMap(path("sky.bmp"));
        gEnvMapOff = 0;
        TDX5Module::MakeLightList();
        ASSERT_EQ(gLightCount, 1);
    }

    QImage render(const PoolCase& c, int32_t threads)
    {
        TDModule::SetRenderThreads(threads);
        auto target = picture(240, 360);
        if (c.dib)
            gTDDibMode = -1;
        aim(target.get());
        gTDCameraHeight = 3500;
        gTDEyeDistance = 22000;
        gTDViewPitch = 0.15;
        TDModule::SetLightingEnabled(-1);
        TDModule::SetFogParams(-1, 15000, 30000);
        gTDDropShadow = -1;
        gAllFacesCastShadows = -1;
        TDModule::SetOutlineMode(-1);
        gTDAntiAlias = c.antiAlias ? -1 : 0;
        if (c.parallel) {
            TDModule::SetPerspectiveMode(0);
            TDModule::SetParallelScale(0.008);
            gRitumenBW = -1;
        }
        TDModule::RenderView(25, -1);
        EXPECT_EQ(gTDRenderAborted, 0);
        EXPECT_EQ(gTDRenderNesting, 0);
        runs = TDModule::LastRenderRuns();
        const QImage img = pixelsOf(*target);
        gTDDibMode = 0;
        TDModule::SetViewTarget(nullptr);
        return img;
    }

    int32_t runs = 0;
};

TEST_P(BandPoolTest, PoolDrawsTheOneThreadPictureByteForByte)
{
    const PoolCase& c = GetParam();
    buildYard();
    const QImage one = render(c, 1);
    EXPECT_EQ(runs, 1);
    // Enough happened on the picture to tell runs apart: many colours.
    QSet<QRgb> colours;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x)
            colours.insert(one.pixel(x, y));
    EXPECT_GT(colours.size(), c.parallel ? 1 : 50);
    for (const int32_t threads : {2, 3, 8}) {
        const QImage many = render(c, threads);
        EXPECT_GT(runs, 1) << threads;
        ASSERT_EQ(one.size(), many.size());
        int differ = 0;
        for (int y = 0; y < one.height(); ++y)
            for (int x = 0; x < one.width(); ++x)
                if (one.pixel(x, y) != many.pixel(x, y) && differ++ < 5)
                    ADD_FAILURE() << threads << " threads: pixel " << x << "," << y << " differs: " << std::hex << one.pixel(x, y) << " " << many.pixel(x, y) << std::dec;
        EXPECT_EQ(differ, 0) << threads << " threads";
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, BandPoolTest,
                         ::testing::Values(PoolCase{"Bands", false, false, false}, PoolCase{"Dib", true, false, false},
                                           PoolCase{"BandsAntiAliased", false, true, false},
                                           PoolCase{"DibAntiAliased", true, true, false},
                                           PoolCase{"ParallelBlackAndWhite", false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });
