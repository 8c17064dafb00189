// Whole pictures of a small textured model: both output paths, the sky, the
// white of parallel projection, anti-aliasing and the failures of a render.
#include "render_fixture.h"

#include "model3d/store/face_building.h"
#include "model3d/store/material_categories.h"
#include "platform/sys/rastel_loader.h"
#include "platform/ui/form.h"
#include "support/golden.h"

namespace {

QImage pixelsOf(platform::PictureBox& box)
{
    return box.Image().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class PictureTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // A 4 x 4 checker of two colours.
        QImage checker(4, 4, QImage::Format_RGB32);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                checker.setPixel(x, y, (x + y) % 2 ? qRgb(200, 40, 40) : qRgb(240, 220, 160));
        ASSERT_TRUE(checker.save(path("checker.bmp"), "BMP"));
        texture = TDModule::RegisterTextureMap(QStringLiteral("checker.bmp"), QString(), 0);
        gTDBackFaceFile.clear();
    }

    int32_t quad(std::initializer_list<TDVertex> corners)
    {
        vb::Array<TDVertex> p(3);
        int32_t i = 0;
        for (const TDVertex& v : corners)
            p[i++] = v;
        const int32_t f = TDModule::AddQuadFace(p, 0, 1, 2, 3, texture, 0);
        gTDFace[f].TextureScaleU = gTDFace[f].TextureScaleV = 1000 * 32768;   // a texel a metre
        return f;
    }

    // A box of 8 m by 8 m, 5 m high, seen from the front at an angle.
    void buildHouse()
    {
        quad({{-4000, 0, 4000}, {4000, 0, 4000}, {4000, 5000, 4000}, {-4000, 5000, 4000}});
        quad({{4000, 0, 4000}, {4000, 0, -4000}, {4000, 5000, -4000}, {4000, 5000, 4000}});
        quad({{-4000, 5000, 4000}, {4000, 5000, 4000}, {4000, 5000, -4000}, {-4000, 5000, -4000}});
        quad({{-4000, 0, -4000}, {-4000, 0, 4000}, {-4000, 5000, 4000}, {-4000, 5000, -4000}});
    }

    void aim(platform::PictureBox* box)
    {
        TDModule::SetViewTarget(box);
        gTDTwoSided = -1;
        gTDCameraHeight = 2500;
        gTDEyeDistance = 30000;
    }

    int16_t texture = 0;
};

TEST_F(PictureTest, DibAndBandsGiveTheSamePicture)
{
    buildHouse();
    auto banded = picture(64, 48);
    aim(banded.get());
    TDModule::SetLightingEnabled(-1);
    TDModule::SetFogParams(-1, 20000, 30000);
    TDModule::RenderView(30, -1);
    EXPECT_EQ(gTDRenderAborted, 0);
    const QImage a = pixelsOf(*banded);

    auto dib = picture(64, 48);
    gTDDibMode = -1;
    aim(dib.get());
    TDModule::RenderView(30, -1);
    const QImage b = pixelsOf(*dib);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(a, b);
    // The renderer's rows hold no alpha; the picture shown is opaque.
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            ASSERT_EQ(qAlpha(b.pixel(x, y)), 255) << x << "," << y;
    EXPECT_TRUE(MatchesGoldenFile(b, QStringLiteral(VOZUR_TEST_DATA "/render/render_golden/small_house.png")));
    EXPECT_EQ(gTDVertexCount, 8);   // the corners of the box, shared
    EXPECT_EQ(gTDRenderNesting, 0);
}

// A target attached for the whole-picture path and then drawn in bands (the
// elevation window turns the picture path off after attaching): the bands
// fit their rows again, and every row is drawn.
TEST_F(PictureTest, BandsAfterAnAttachForTheWholePictureDrawEveryRow)
{
    buildHouse();
    auto banded = picture(400, 300);
    aim(banded.get());
    TDModule::SetLightingEnabled(-1);
    TDModule::RenderView(30, -1);
    const QImage a = pixelsOf(*banded);

    auto late = picture(400, 300);
    gTDDibMode = -1;
    aim(late.get());
    gTDDibMode = 0;
    TDModule::RenderView(30, -1);
    EXPECT_EQ(pixelsOf(*late), a);
}

// Attaching and sizing a target of the same size one after the other keep
// one picture; once a render has drawn on it, sizing it again clears it.
TEST_F(PictureTest, ResizingTheDibToItsOwnSizeKeepsItAndClearsItAfterARender)
{
    buildHouse();
    auto box = picture(64, 48);
    gTDDibMode = -1;
    aim(box.get());
    const uchar* first = gTDDibBitmap.constBits();
    TDModule::ResizeViewTarget(box.get());
    EXPECT_EQ(gTDDibBitmap.constBits(), first);
    TDModule::RenderView(30, -1);
    ASSERT_NE(gTDDibBitmap.pixel(32, 30) & 0xFFFFFFu, 0u);
    TDModule::ResizeViewTarget(box.get());
    EXPECT_EQ(gTDDibBitmap.constBits(), first);
    for (int y = 0; y < gTDDibBitmap.height(); ++y)
        for (int x = 0; x < gTDDibBitmap.width(); ++x)
            ASSERT_EQ(gTDDibBitmap.pixel(x, y) & 0xFFFFFFu, 0u) << x << "," << y;
    // A render after it draws the same picture as on a new target.
    TDModule::RenderView(30, -1);
    const QImage again = pixelsOf(*box);
    auto fresh = picture(64, 48);
    aim(fresh.get());
    TDModule::RenderView(30, -1);
    EXPECT_EQ(again, pixelsOf(*fresh));
}

TEST_F(PictureTest, TopRowIsTheUpperSkyColour)
{
    buildHouse();
    gUpColor[0] = 300;   // out of range: held at 255, not carried into green
    auto box = picture(64, 48);
    gTDDibMode = -1;
    aim(box.get());
    TDModule::RenderView(30, -1);
    const QImage img = pixelsOf(*box);
    for (int x = 0; x < 64; ++x)
        ASSERT_EQ(img.pixel(x, 0) & 0xFFFFFFu, uint32_t(255 << 16 | gUpColor[1] << 8 | gUpColor[2])) << x;
    EXPECT_NE(img.pixel(32, 30) & 0xFFFFFF, img.pixel(32, 0) & 0xFFFFFF);
}

// The endless ground under the depth cue, with a light sky and a light
// ground: far off it fades into the sky at the horizon instead of turning
// black, near by it keeps its own colour, in every output path.
TEST_F(PictureTest, GroundUnderTheDepthCueMeetsTheSkyWithoutADarkBand)
{
    QImage light(4, 4, QImage::Format_RGB32);
    light.fill(qRgb(200, 190, 160));
    ASSERT_TRUE(light.save(path("ground.bmp"), "BMP"));
    struct KeepTable {
        vb::Array<QString> saved = gTextureTable;
        ~KeepTable() { gTextureTable = saved; }
    } keep;
    gTextureTable.redimPreserve(std::max(gTextureTable.ubound(), 4));
    gTextureTable[4] = QStringLiteral("ground.bmp");
    const struct {
        const char* name;
        bool dib, antiAlias, lighting;
    } cases[] = {{"bands", false, false, false}, {"dib", true, false, false},
                 {"dib, shaded", true, false, true}, {"anti-aliased", true, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TDModule::ResetRenderStateForTests();
        for (int k = 0; k < 3; ++k)
            gUpColor[k] = 230, gDnColor[k] = 210;
        auto box = picture(160, 120);
        gTDDibMode = c.dib ? -1 : 0;
        aim(box.get());
        gTDAntiAlias = c.antiAlias ? -1 : 0;
        gTDGroundOn = -1;
        TDModule::SetLightingEnabled(c.lighting ? -1 : 0);
        TDModule::SetFogParams(-1, 5000, 5000);   // the perspective window's depth cue
        TDModule::RenderView(0, -1);
        ASSERT_EQ(gTDRenderAborted, 0);
        const QImage img = pixelsOf(*box);
        auto darkest = [&](int y) {
            int m = 255;
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y);
                m = std::min({m, qRed(p), qGreen(p), qBlue(p)});
            }
            return m;
        };
        // The horizon lies at the centre row; the rows below it are ground.
        for (int y = img.height() / 2 + 1; y < img.height(); ++y)
            ASSERT_GT(darkest(y), 120) << "row " << y;
        // At the horizon the ground is the sky's colour.
        const QRgb h = img.pixel(80, img.height() / 2 + 2);
        EXPECT_NEAR(qRed(h), 210, 12);
        EXPECT_NEAR(qGreen(h), 210, 12);
        EXPECT_NEAR(qBlue(h), 210, 12);
    }
}

TEST_F(PictureTest, ParallelProjectionIsOnWhite)
{
    buildHouse();
    auto box = picture(64, 48);
    aim(box.get());
    TDModule::SetPerspectiveMode(0);
    TDModule::SetParallelScale(0.004);
    TDModule::RenderView(30, -1);
    const QImage img = pixelsOf(*box);
    EXPECT_EQ(img.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(img.pixel(63, 47) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_NE(img.pixel(32, 24) & 0xFFFFFF, 0xFFFFFFu);

    // A scale of 0 shows no face, and nothing fails.
    TDModule::SetParallelScale(0);
    TDModule::RenderView(30, -1);
    EXPECT_EQ(pixelsOf(*box).pixel(32, 24) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(PictureTest, AntiAliasingLeavesTheViewAsItWas)
{
    buildHouse();
    auto box = picture(64, 48);
    gTDDibMode = -1;
    aim(box.get());
    gTDAntiAlias = -1;
    gTDParallelScale = 0.5;
    gTDParallelInverse = 2;
    const TDViewport vp = gTDViewport;
    const int16_t cx = gTDScreenCenterX, cy = gTDScreenCenterY, scale = gTDViewScale;
    TDModule::RenderView(30, -1);
    EXPECT_EQ(gTDViewport.x2, vp.x2);
    EXPECT_EQ(gTDViewport.y2, vp.y2);
    EXPECT_EQ(gTDScreenCenterX, cx);
    EXPECT_EQ(gTDScreenCenterY, cy);
    EXPECT_EQ(gTDViewScale, scale);
    EXPECT_EQ(gTDParallelScale, 0.5);
    EXPECT_EQ(gTDParallelInverse, 2);
    EXPECT_EQ(gTDRenderView.x2, 128);
    EXPECT_EQ(gTDRenderView.y2, 96);
    EXPECT_EQ(gTDRenderView.scale, 128);
    // The half-size picture holds the house too.
    const QImage img = pixelsOf(*box);
    EXPECT_NE(img.pixel(32, 30) & 0xFFFFFF, img.pixel(32, 0) & 0xFFFFFF);
}

TEST_F(PictureTest, MissingLibraryFailsTheRenderOnceAndKeepsThePicture)
{
    buildHouse();
    auto box = picture(64, 48);
    gTDDibMode = -1;
    aim(box.get());
    TDModule::RenderView(30, -1);
    const QImage before = pixelsOf(*box);
    const int32_t vertices = gTDVertexCount, faces = gTDFaceCount;
    gTDGroundOn = -1;   // the render appends the ground's axis vertices
    platform::SetRastelLibraryPath(QStringLiteral("/nonexistent/libRastel.so"));
    int errors = 0;
    try {
        TDModule::RenderView(30, -1);
    } catch (const vb::RuntimeError& e) {
        EXPECT_EQ(e.number(), 53);
        ++errors;
    }
    platform::SetRastelLibraryPath(QString());
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(pixelsOf(*box), before);
    EXPECT_EQ(gTDVertexCount, vertices);
    EXPECT_EQ(TDModule::FindVertex(100, 0, 0), -1);
    EXPECT_EQ(gTDFaceCount, faces);
    EXPECT_EQ(gTDRenderNesting, 0);
    EXPECT_EQ(TDModule::IsRendering(), 0);
    EXPECT_EQ(platform::screenMousePointer(), 0);
}

TEST_F(PictureTest, OneFaceRefreshRedrawsOnlyItsRows)
{
    buildHouse();
    auto box = picture(64, 48);
    aim(box.get());
    TDModule::RenderView(30, -1);
    const QImage whole = pixelsOf(*box);
    box->Image().fill(qRgb(255, 0, 255));
    const int32_t front = gTDRenderFirst;   // the front wall
    TDModule::RenderView(30, front);
    const QImage part = pixelsOf(*box);
    int top = -1, bottom = -1;
    for (int y = 0; y < 48; ++y) {
        const bool drawn = (part.pixel(0, y) & 0xFFFFFF) != 0xFF00FFu;
        if (drawn) {
            EXPECT_EQ(part.pixel(20, y), whole.pixel(20, y)) << y;
            bottom = y;
            if (top < 0)
                top = y;
        }
    }
    EXPECT_GT(top, 0);
    EXPECT_LT(bottom, 47);
    EXPECT_GT(bottom, top);
}

TEST_F(PictureTest, FaceWithABrokenVertexIsLeftOut)
{
    buildHouse();
    auto box = picture(64, 48);
    gTDDibMode = -1;
    aim(box.get());
    TDModule::RenderView(30, -1);
    const QImage good = pixelsOf(*box);
    const int32_t f = quad({{-1000, 0, 6000}, {1000, 0, 6000}, {1000, 1000, 6000}, {-1000, 1000, 6000}});
    gTDFace[f].Vertex[2] = 1 << 30;
    TDModule::RenderView(30, -1);
    EXPECT_EQ(pixelsOf(*box), good);
}
