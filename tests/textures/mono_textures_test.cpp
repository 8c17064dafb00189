// Elevation patterns built from the materials' attribute files, on a private
// data and text folder.
#include <gtest/gtest.h>

#include <array>

#include <QDir>
#include <QFile>
#include <QImage>

#include "model3d/store/face_marks.h"
#include "model3d/store/model_access.h"
#include "model3d/store/store_fixture.h"
#include "model3d/store/texture_maps.h"
#include "platform/io/ini.h"
#include "platform/draw/picturebox.h"
#include "textures/mono_text_form.h"
#include "textures/ritumen_module.h"

namespace {

// Checks how material pictures are matched to monochrome elevation patterns. The helpers write
// pattern bitmaps and attribute files into the fixture's folder and register the materials, then
// LoadMonoTextures(-1) fills the global pattern table and the index that leads from a texture map
// to its entry. Patterns and materials therefore have to exist before that call. The last two
// tests leave the table alone and cover the fit mode of a face mark and the pattern preview.
class MonoTextures : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        TDMarkModule::ClearMarks();
    }
    void TearDown() override
    {
        // Mode 0 empties the global pattern table, which would otherwise carry its entries and
        // mode into the next test.
        RitumenModule::LoadMonoTextures(0);
        TDMarkModule::ClearMarks();
        StoreTest::TearDown();
    }
    // A pattern of the library, w x h pixels.
    void pattern(const QString& name, int w, int h, QRgb colour = qRgb(0, 0, 0))
    {
        const QString file = dir.filePath(QStringLiteral("立面/テクスチャ/") + name);
        // A failed ASSERT in this void helper leaves the helper but not the calling test, which
        // runs on without the pattern.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(colour);
        ASSERT_TRUE(img.save(file, "BMP"));
    }
    // A material of the model whose attribute file names `mimage` (none when
    // empty).
    int16_t material(const QString& picture, const QString& mimage)
    {
        QImage img(4, 4, QImage::Format_RGB32);
        img.fill(Qt::gray);
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(img.save(dir.filePath(picture), "BMP"));
        if (!mimage.isEmpty())
            platform::WritePrivateProfileString(QStringLiteral("Attribute"), QStringLiteral("mimage"), mimage,
                                                dir.filePath(RitumenModule::AttributeFileOf(picture)));
        return TDModule::RegisterTextureMap(picture, QString(), 0);
    }
};

TEST_F(MonoTextures, EachMaterialGetsItsPatternAndSharedNamesShareAnEntry)
{
    pattern(QStringLiteral("模様/無地.bmp"), 8, 8, qRgb(255, 255, 255));
    pattern(QStringLiteral("外壁/横.bmp"), 300, 70);
    pattern(QStringLiteral("屋根/wide.bmp"), 1500, 3);
    struct Case {
        const char* picture;
        const char* mimage;
        int entry;   // -1 none
    };
    // Row order matters, as entry numbers follow first use after the plain pattern's 0: a takes 1,
    // b reuses it and f takes 2.
    const Case cases[] = {
        {"a.bmp", "外壁\\横.bmp", 1},
        {"b.bmp", "外壁\\横.jpg", 1},     // same name but for the last three characters
        {"開口.bmp", "外壁\\横.bmp", -1},  // openings keep their own picture
        {"c.bmp", "", 0},                 // no key: the plain pattern
        {"d.bmp", "外壁\\none.bmp", 0},   // cannot be loaded
        {"e.bmp", "..\\..\\x.bmp", 0},     // outside the library
        {"f.bmp", "屋根\\wide.bmp", 2},
    };
    std::vector<int16_t> maps;
    for (const Case& c : cases)
        maps.push_back(material(QString::fromUtf8(c.picture), QString::fromUtf8(c.mimage)));

    RitumenModule::LoadMonoTextures(-1);
    EXPECT_EQ(gMonoTextureMode, -1);
    ASSERT_EQ(gMonoTextureCount, 3);
    // The index table is addressed by the registered map number, not by the row of the case.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(gMonoTextureIndex[maps[i]], cases[i].entry) << cases[i].picture;

    const TextureMapRec& plain = gMonoTextures[0];
    EXPECT_EQ(plain.name, QStringLiteral("模様\\無地.bmp"));
    // 8 x 8 gives 64 pixels, stored without the alpha byte that qRgb sets.
    EXPECT_EQ(plain.pixels, std::vector<uint32_t>(64, 0xFFFFFFu));

    const TextureMapRec& e = gMonoTextures[1];
    // The 300 x 70 picture grows to powers of two, 512 x 128, and the sizes are four times that.
    // The expected scaleU equals 65536 * 512 / (2 * 300), about 55924; scaleV equals 65536 * 128 /
    // (2 * 70), rounded to 59919.
    EXPECT_EQ((std::array<int32_t, 9>{e.nextSmaller, e.nextLarger, e.width, e.height, e.sizeX, e.sizeY, e.sizeKnown,
                                      e.transe, e.scaleU}),
              (std::array<int32_t, 9>{1, 1, 512, 128, 2048, 512, 1, -1, 55924}));
    EXPECT_EQ(e.scaleV, 59919);
    EXPECT_EQ(e.pixels.size(), 512u * 128u);
    // 1500 comes down to 1024 while the height of 3 goes up to 4.
    EXPECT_EQ(gMonoTextures[2].width, 1024);   // wider pictures are stretched down
    EXPECT_EQ(gMonoTextures[2].height, 4);

    RitumenModule::LoadMonoTextures(0);
    EXPECT_EQ(gMonoTextureMode, 0);
    EXPECT_EQ(gMonoTextureCount, 0);
}

TEST_F(MonoTextures, WithoutThePlainPatternFailuresStillMapToAnEmptyFirstEntry)
{
    const int16_t map = material(QStringLiteral("a.bmp"), QStringLiteral("外壁\\none.bmp"));
    RitumenModule::LoadMonoTextures(-1);
    EXPECT_EQ(gMonoTextureCount, 0);
    EXPECT_EQ(gMonoTextureIndex[map], 0);
    // Entry 0 must be addressable even with a count of 0, since failed materials point to it.
    ASSERT_TRUE(gMonoTextures.inRange(0));
    EXPECT_TRUE(gMonoTextures[0].pixels.empty());
    // Later map indexes grow the index table.
    EXPECT_EQ(RitumenModule::AddMonoTexture(QStringLiteral("外壁\\none.bmp"), 40), 0);
    EXPECT_GE(gMonoTextureIndex.ubound(), 40);
}

TEST_F(MonoTextures, FitModeComesFromTheFaceMark)
{
    const int32_t m = TDMarkModule::AllocMark();
    gFaceMarks[m].fit = 2;
    // A value no mark holds here, so the 2 below must come from the call.
    int16_t mode = -7;
    EXPECT_TRUE(RitumenModule::GetMarkFitMode(m, mode));
    EXPECT_EQ(mode, 2);
    // Marks were cleared in SetUp, so m + 1 lies just past the single allocated one.
    for (int32_t bad : {-1, m + 1, 100000})
        EXPECT_FALSE(RitumenModule::GetMarkFitMode(bad, mode)) << bad;
}

// Tiles are half the picture's size, but never narrower than a pixel: a
// one-pixel pattern still fills the preview.
TEST_F(MonoTextures, OnePixelPatternFillsThePreview)
{
    pattern(QStringLiteral("模様/点.bmp"), 1, 1, qRgb(10, 20, 30));
    MonoTextForm& f = MonoTextForm::instance();
    ASSERT_TRUE(f.DrawPicture(dir.filePath(QStringLiteral("立面/テクスチャ/模様/点.bmp")), false));
    const QImage& img = f.Picture1->Image();
    // The far corner shows that tiling reached both edges; 10, 20, 30 is 0A 14 1E in hex, and the
    // mask drops alpha.
    EXPECT_EQ(img.pixel(img.width() - 1, img.height() - 1) & 0xFFFFFF, 0x0A141Eu);
    EXPECT_FALSE(f.DrawPicture(dir.filePath(QStringLiteral("none.bmp")), false));
    MonoTextForm::unload();
}

} // namespace
