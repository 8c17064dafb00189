// The environment picture: loaded at a quarter of its size, its arctangent
// table, and a failed load that keeps the picture in force.
#include "store_fixture.h"

#include <QImage>

#include "model3d/store/env_map.h"

namespace {

// Top rows red, bottom rows blue, as a 2:1 panorama.
QImage panorama(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, y < h / 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    return img;
}

} // namespace

class EnvMapTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // The picture lives in globals that outlast a test, so it is cleared before and after each
        // one. Otherwise an earlier picture could satisfy a check on a load that did nothing.
        TDX3Module::ClearEnvMap();
        ASSERT_TRUE(panorama(256, 128).save(path("sky.bmp"), "BMP"));
    }
    void TearDown() override
    {
        TDX3Module::ClearEnvMap();
        StoreTest::TearDown();
    }
};

TEST_F(EnvMapTest, LoadsAQuarterSizeWithItsTurnsAndTable)
{
    TDX3Module::LoadEnvMap(path("sky.bmp"));
    ASSERT_EQ(gEnvWidth, 64);
    ASSERT_EQ(gEnvHeight, 32);
    EXPECT_EQ(gEnvQuarterTurn, 512);
    EXPECT_EQ(gEnvHalfTurn, 1024);
    EXPECT_EQ(gEnvFullTurn, 2048);
    // The bound is 2048 while the last pixel has index 2047, so one entry is spare.
    EXPECT_EQ(gEnvPixels.ubound(), 64 * 32);
    EXPECT_EQ(gEnvPixels[0], 0xFF0000u);            // top row red, the top byte cleared
    EXPECT_EQ(gEnvPixels[31 * 64 + 5], 0x0000FFu);  // bottom row blue
    EXPECT_EQ(gEnvAtanTable[0], 0);
    EXPECT_EQ(gEnvAtanTable[512], 256);             // 45 degrees: half a quarter turn
    // Index 256 stands for the ratio 0.5: about 26.57 of 90 degrees, times 512, gives 151.
    EXPECT_EQ(gEnvAtanTable[256], int16_t(std::nearbyint(std::atan(0.5) / (std::atan(1.0) * 2) * 512)));
}

TEST_F(EnvMapTest, ArctangentBySideAndSign)
{
    TDX3Module::LoadEnvMap(path("sky.bmp"));
    struct Case {
        float a, b;
        std::optional<int32_t> want;
    };
    // The sign of b does not matter, so results stay within -512 to 512. For (2, -1) the larger
    // side is a, so the table is read at 1/2 and the result is 512 - 151 = 361. Two zeros have no
    // angle.
    for (const Case& c : {Case{1, 0, 512}, Case{-1, 0, -512}, Case{0, 1, 0}, Case{0, -1, 0}, Case{1, 1, 256},
                          Case{-1, 1, -256}, Case{2, -1, 512 - gEnvAtanTable[256]}, Case{0, 0, std::nullopt}})
        EXPECT_EQ(TDX3Module::EnvMapAtan(c.a, c.b), c.want) << c.a << "," << c.b;
}

TEST_F(EnvMapTest, FailedLoadKeepsThePictureInForce)
{
    TDX3Module::LoadEnvMap(path("sky.bmp"));
    ASSERT_EQ(gEnvWidth, 64);
    const auto pixels = gEnvPixels;
    // Two kinds of failure are tried: a file that is absent, and one that exists but cannot be
    // decoded.
    TDX3Module::LoadEnvMap(path("missing.jpg"));
    QFile bad(path("bad.jpg"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    TDX3Module::LoadEnvMap(path("bad.jpg"));
    EXPECT_EQ(gEnvWidth, 64);
    EXPECT_EQ(gEnvHeight, 32);
    EXPECT_EQ(gEnvPixels, pixels);
    EXPECT_EQ(gEnvQuarterTurn, 512);
}

TEST_F(EnvMapTest, ModelResetLoadsTheDataFoldersMap)
{
    // InitModel is given no path, so the picture must lie in the data folder under the name it
    // looks for.
    ASSERT_TRUE(QFile::copy(path("sky.bmp"), path("envmap.bmp")));
    TDModule::InitModel();
    EXPECT_EQ(gEnvWidth, 64);
}
