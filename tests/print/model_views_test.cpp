// Frames and extents of the 3D views on sheets, the cache bits, and the
// elevations and storey top views drawn on a small built model.
#include <functional>

#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>

#include "model3d/render/render_state.h"
#include "model3d/render/view_settings.h"
#include "model3d/store/face_marks.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/store_fixture.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/object_store.h"
#include "plan/model/storey_extents.h"
#include "platform/draw/canvas.h"
#include "platform/draw/dc.h"
#include "platform/draw/picturebox.h"
#include "print/model_views.h"
#include "print/view_pictures.h"
#include "support/box_model.h"
#include "sheets/document/sheet_settings.h"

using namespace PrinterModule;

namespace {

// Checks the 3D views placed on sheets in two stages. The first fixture never renders: it feeds
// model bounds, storey extents and the scale through globals and compares the resulting frames,
// extents and cache bits. The second builds a real block model, draws views onto small images and
// judges them by dark pixels, by the count of renders and by the bits of the pictures still
// current. The code under test keeps its state in globals, so both fixtures save the scale, storey
// extents and room mask, set known values and put the saved ones back on teardown.
class ModelViewsTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        savedScale = gRitumenScale;
        savedExtents = gStoreyExtents;
        savedMask = gStoreyRoomMask;
        // Zeroed because ComputeViewFrames leaves some slots untouched; a frame left over from an
        // earlier test would otherwise pass for a computed one.
        gViewFrames = {};
        gViewExtents = {};
        gViewBits = {};
    }
    void TearDown() override
    {
        gRitumenScale = savedScale;
        gStoreyExtents = savedExtents;
        gStoreyRoomMask = savedMask;
        // Marks the model as not built, so the bounds and face count set by builtModel are not
        // taken for a model by a later test.
        gModelBuilt = 0;
        StoreTest::TearDown();
    }
    // A built model of the given bounds, as the build leaves it.
    static void builtModel(int32_t width, int32_t height, int32_t depth)
    {
        // The lower bound of -500 lies below ground on purpose: the elevation extents expect a
        // height of 7000, not 7500, so they measure from the ground at 0 up to the top.
        TDModule::SetModelBounds(0, -500, 0, width, height, depth);
        // Only the count is raised, no face is stored. That is enough for the frame computation,
        // which asks whether there are faces, but not for a render.
        gTDFaceCount = gTDRenderFirst + 6;
        gModelBuilt = 1;
    }
    static void expectFrame(const ViewFrame& f, ViewFrame e)
    {
        EXPECT_EQ(f.X1, e.X1);
        EXPECT_EQ(f.Y1, e.Y1);
        EXPECT_EQ(f.X2, e.X2);
        EXPECT_EQ(f.Y2, e.Y2);
    }

    int32_t savedScale = 0;
    std::array<StoreyExtent, 4> savedExtents{};
    int16_t savedMask = 0;
};

TEST_F(ModelViewsTest, ViewBitsPutTheElevationsOutOfOrderAndEveryPictureOnItsOwnBit)
{
    EXPECT_FALSE(ResetViewBits());
    // Slots 0 to 3 are the elevations by direction, 5 to 7 the storey top views and 8 to 11 the
    // sections. The first four bits are permuted, so a slot number must be looked up here and
    // never shifted into a bit: slot 0 has bit 4, not 1.
    const int16_t bits[12] = {4, 2, 8, 1, 16, 32, 64, 128, 256, 512, 1024, 2048};
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(gViewBits[size_t(k)], bits[k]) << k;
    builtModel(10000, 7000, 8000);
    EXPECT_FALSE(ResetViewBits()) << "a perspective frame never has an image";
    // Clearing the low four bits makes exactly the elevations stale.
    int16_t elevations = 0;
    // The four elevation bits joined give 4 + 2 + 8 + 1 = 15, which is why a mask of 15 can
    // address the elevations without touching another picture.
    for (int k = 0; k < 4; ++k)
        elevations = int16_t(elevations | gViewBits[size_t(k)]);
    EXPECT_EQ(elevations, 15);
}

TEST_F(ModelViewsTest, ElevationExtentsAndFramesFollowTheModelAndTheScale)
{
    builtModel(10000, 7000, 8000);
    gRitumenScale = 1000;
    ASSERT_TRUE(ResetViewBitsAndCamera());
    // An extent is the model's side plus 200 mm, 100 mm on each end, in millimetres; the frame is
    // the same in twips, mm × 567 / scale, rounded. Slot 0: 10000 + 200 = 10200 mm, and 10200 ×
    // 567 / 1000 = 5783.4, so 5783. Slots 0 and 2 look along the depth and take the width, slots 1
    // and 3 take the depth: 8200 mm gives 4649.
    const struct {
        int slot;
        ViewFrame extent, frame;
    } cases[] = {
        {0, {0, 0, 10200, 7000}, {0, 0, 5783, 3969}},
        {1, {0, 0, 8200, 7000}, {0, 0, 4649, 3969}},
        {2, {0, 0, 10200, 7000}, {0, 0, 5783, 3969}},
        {3, {0, 0, 8200, 7000}, {0, 0, 4649, 3969}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        expectFrame(gViewExtents[size_t(c.slot)], c.extent);
        expectFrame(gViewFrames[size_t(c.slot)], c.frame);
    }
    expectFrame(gViewFrames[4], {0, 0, 0, 0});

    // The scale enters the frame only, so the extent in millimetres has to stay as it was while
    // the frame shrinks by a third.
    gRitumenScale = 1500;
    ComputeViewFrames();
    expectFrame(gViewExtents[0], {0, 0, 10200, 7000});
    expectFrame(gViewFrames[0], {0, 0, 3856, 2646});   // 3855.6, 2646

    // A scale of zero would be a division by zero in the frame formula; the frames of the last
    // valid scale are kept instead.
    gRitumenScale = 0;
    ComputeViewFrames();
    expectFrame(gViewFrames[0], {0, 0, 3856, 2646});
}

TEST_F(ModelViewsTest, StoreyFramesStartAMetreBeforeTheRoomsAndLeaveTheExtentsAlone)
{
    builtModel(10000, 7000, 8000);
    gRitumenScale = 1000;
    // A storey frame starts at -567 twips, 1000 mm at 1/100, wherever the rooms lie, and spans the
    // rooms plus 2000 mm. Storey 1: 9100 + 2000 = 11100 mm gives 6294 twips, and -567 + 6294 =
    // 5727. Storey 3 starts at 910 mm but has the same origin.
    gStoreyExtents[0] = {0, 0, 9100, 7280};
    gStoreyExtents[1] = {};
    gStoreyExtents[2] = {910, 910, 1820, 1820};
    // Bits 1 and 4, so storeys 1 and 3 have rooms. Storey 2 has none, and slot 6 must keep the
    // marker values set next.
    gStoreyRoomMask = 5;
    gViewFrames[6] = {1, 2, 3, 4};
    ComputeViewFrames();
    // The second call is deliberate: if the metre of margin were added to the stored extents
    // rather than to a copy, the frames would grow with each call.
    ComputeViewFrames();
    expectFrame(gViewFrames[5], {-567, -567, 5727, 4695});
    expectFrame(gViewFrames[6], {1, 2, 3, 4});
    expectFrame(gViewFrames[7], {-567, -567, -567 + 1650, -567 + 1650});   // 2910 mm: 1649.97
    EXPECT_EQ(gStoreyExtents[0].MinX, 0);
    EXPECT_EQ(gStoreyExtents[0].MaxX, 9100);
    EXPECT_EQ(gStoreyExtents[0].MaxY, 7280);
}

TEST_F(ModelViewsTest, WithoutABuiltModelWithFacesTheFramesStay)
{
    gRitumenScale = 1000;
    gStoreyExtents[0] = {0, 0, 9100, 7280};
    gStoreyRoomMask = 1;
    gViewFrames[0] = {0, 0, 11, 12};
    gViewFrames[5] = {1, 2, 3, 4};
    const struct {
        int16_t built;
        int32_t faces;
    } cases[] = {{0, 20}, {1, 0}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.built);
        TDModule::SetModelBounds(0, 0, 0, 10000, 7000, 8000);
        gModelBuilt = c.built;
        gTDFaceCount = c.faces;
        // Cleared on each turn so that the 4 found afterwards was written by this call and not by
        // the one before.
        gViewBits = {};
        EXPECT_FALSE(ResetViewBitsAndCamera());
        EXPECT_EQ(gViewBits[0], 4) << "the bits are filled all the same";
        expectFrame(gViewFrames[0], {0, 0, 11, 12});
        expectFrame(gViewFrames[5], {1, 2, 3, 4});
    }
}

} // namespace

// ---- drawing the views ----------------------------------------------------------------

namespace {

constexpr QRgb kGrey = 0xFFA0A0A0;

// The limit separates drawn lines from both backgrounds: white is 255 and kGrey is 160, well above
// 80.
bool isDark(QRgb c) { return qGray(c) < 80; }

// Renders real views of a small block. The drawing data is reset before the model because that
// reset discards it, and the box is added only after the marks and the render state are cleared.
// The cache bits and the render counter start at zero, so a test can read directly how many
// renders its own calls caused.
class DrawViewsTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        FileIOModule::InitDrawingData();
        TDModule::InitModel();   // the drawing reset discards the model
        TDMarkModule::ClearMarks();
        TDModule::ResetRenderStateForTests();
        savedScale = gRitumenScale;
        savedExtents = gStoreyExtents;
        savedMask = gStoreyRoomMask;
        gRitumenScale = 1000;
        gViewCacheValid = 0;
        gSheetViewRenders = 0;
        gNaikanExists = -1;   // no interior build inside these views
        gViewFrames = {};
        // A 10 m x 8 m block standing from 1000 to 7000 mm: the ground line
        // at the bottom of the frame is not the block's lower edge.
        map = BoxModel::plainMap();
        BoxModel::box(0, 1000, 0, 10000, 7000, 8000, map);
        gModelBuilt = -1;
    }
    void TearDown() override
    {
        // The rendered pictures outlive a test like the globals do; they are released along with
        // the cache bits, which are zeroed below, so that no bit vouches for a picture that is
        // gone.
        ReleaseViewPictures();
        TDModule::ResetRenderStateForTests();
        TDMarkModule::ClearMarks();
        FileIOModule::InitDrawingData();
        gRitumenScale = savedScale;
        gStoreyExtents = savedExtents;
        gStoreyRoomMask = savedMask;
        gViewCacheValid = 0;
        gModelBuilt = 0;
        gNaikanExists = 0;
        StoreTest::TearDown();
    }
    // A white sheet at 96 dpi whose unit is one paper twip.
    struct Sheet {
        explicit Sheet(int w = 500, int h = 360, double dpi = 96)
            : image(w, h, QImage::Format_RGB32)
        {
            // QImage stores its resolution in dots per metre: 96 / 0.0254 is 3779.5, rounded to
            // 3780. The canvas needs it to turn twips into pixels, 1440 / 96 = 15 twips a pixel.
            image.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
            image.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
            image.fill(Qt::white);
        }
        QImage image;
    };
    static void twips(platform::Canvas& c) { c.setScaleMode(platform::vbTwips); }
    // The canvas's drawing brought into its image.
    static void flush(platform::Canvas& c) { c.hDC().GdiFlush(); }
    // Columns between x1 and x2 with a dark pixel on row y or a row next to it.
    static int darkInRow(const QImage& img, int y, int x1, int x2)
    {
        int n = 0;
        for (int x = std::max(0, x1); x < std::min(x2, img.width()); ++x)
            for (int yy = std::max(0, y - 1); yy <= std::min(y + 1, img.height() - 1); ++yy)
                if (isDark(img.pixel(x, yy))) {
                    ++n;
                    break;
                }
        return n;
    }
    // Rows between y1 and y2 with a dark pixel on column x or one next to it.
    static int darkInColumn(const QImage& img, int x, int y1, int y2)
    {
        int n = 0;
        for (int y = std::max(0, y1); y < std::min(y2, img.height()); ++y)
            for (int xx = std::max(0, x - 1); xx <= std::min(x + 1, img.width() - 1); ++xx)
                if (isDark(img.pixel(xx, y))) {
                    ++n;
                    break;
                }
        return n;
    }
    static int darkIn(const QImage& img)
    {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += isDark(img.pixel(x, y));
        return n;
    }

    int16_t map = 0;
    int32_t savedScale = 0;
    std::array<StoreyExtent, 4> savedExtents{};
    int16_t savedMask = 0;
};

TEST_F(DrawViewsTest, AScreenElevationIsRenderedOnceAndStretchedAtAnotherScale)
{
    Sheet s;
    platform::ImageCanvas c(&s.image);
    twips(c);
    Draw3DView(c, 0, false);
    flush(c);
    if (qEnvironmentVariableIsSet("VOZUR_KEEP_PICTURES"))
        s.image.save(QStringLiteral("elevation_screen.png"));
    EXPECT_EQ(gSheetViewRenders, 1);
    // Bit 4 belongs to slot 0, direction 0.
    EXPECT_EQ(gViewCacheValid, 4);
    // The frame of the picture just rendered, 1 mm larger: 10201 x 7001 mm.
    EXPECT_EQ(gViewFrames[0].X2, 5784);
    EXPECT_EQ(gViewFrames[0].Y2, 3970);
    // 15 twips a pixel: the block's left edge 100 mm in, its top at the
    // frame's top, its lower edge 1000 mm above the ground line.
    const int left = int(100 * 0.567 / 15), bottom = int(3970 / 15), lower = int((7000 - 1000) * 0.567 / 15);
    // With these numbers left is 3, bottom 264 and lower 226. The rows searched run from 20 to
    // 221, clear of the horizontal edges, so only the vertical edge can reach the count.
    EXPECT_GT(darkInColumn(s.image, left, 20, lower - 5), 100);
    EXPECT_FALSE(isDark(s.image.pixel(190, 130))) << "faces are white";
    EXPECT_GT(darkInRow(s.image, bottom, 10, 370), 300) << "ground line";
    // Row 244 lies between the block's lower edge at 226 and the ground line at 264; a dark pixel
    // here would mean the outline had been carried down to the ground.
    EXPECT_EQ(darkInRow(s.image, bottom - 20, 10, 370), 0) << "the block's outline ends 1000 mm above the ground";
    EXPECT_GT(darkInRow(s.image, lower + 1, 10, 370), 300) << "the block's lower edge";

    Draw3DView(c, 0, false);
    EXPECT_EQ(gSheetViewRenders, 1) << "a current picture is painted only";

    // Doubling the scale halves the frame, but the picture's bit stays set, so the picture already
    // held is stretched into the new frame.
    gRitumenScale = 2000;
    Sheet half;
    platform::ImageCanvas h(&half.image);
    twips(h);
    Draw3DView(h, 0, false);
    flush(h);
    EXPECT_EQ(gSheetViewRenders, 1) << "a scale change needs no render";
    EXPECT_EQ(gViewFrames[0].X2, 2892);   // 10200 mm at 1/200
    EXPECT_GT(darkInRow(half.image, 1985 / 15, 5, 190), 150) << "ground line over the half-size frame";
    // The frame ends at 2892 / 15, about pixel 192, so nothing may be drawn from 200 on.
    EXPECT_EQ(darkInRow(half.image, 1985 / 15, 200, 500), 0);
}

TEST_F(DrawViewsTest, ElevationAndSectionOfADirectionRenderTheSameImageIntoTwoPictures)
{
    Sheet s;
    platform::ImageCanvas c(&s.image);
    twips(c);
    Draw3DView(c, 0, false);
    Draw3DView(c, 0, true);
    EXPECT_EQ(gSheetViewRenders, 2);
    // Direction 0 uses slot 0 with bit 4 as an elevation and slot 8 with bit 256 as a section. The
    // images are equal, yet each is rendered and kept on its own, hence two renders.
    EXPECT_EQ(gViewCacheValid, 4 | 256);
    EXPECT_EQ(ViewPicture(0).Image(), ViewPicture(8).Image());
    EXPECT_GT(darkIn(ViewPicture(0).Image()), 500) << "the picture holds the drawing";

    for (int16_t d = 1; d < 4; ++d)
        Draw3DView(c, d, false);
    EXPECT_EQ(gViewCacheValid, 15 | 256) << "bits 4, 2, 8, 1 by direction";
    // Drops the elevations as a group. The section's bit 256 survives, so the count stays at the
    // two earlier renders plus three for directions 1 to 3.
    gViewCacheValid = int16_t(gViewCacheValid & ~15);
    Draw3DView(c, 0, true);
    EXPECT_EQ(gSheetViewRenders, 5) << "clearing the elevations' bits leaves the section current";
}

TEST_F(DrawViewsTest, TheSheetShowsThroughTheWhiteOnImagesAndOnPaper)
{
    const struct {
        const char* name;
        double dpi;
        bool printer;
    } cases[] = {{"screen", 96, false}, {"paper", 600, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        gViewCacheValid = 0;
        const double px = k.dpi / 1440;   // pixels a twip
        Sheet s(int(6000 * px), int(4200 * px), k.dpi);
        {
            // The inner block ends this painter before a canvas is opened on the same image; Qt
            // allows one active painter on a paint device at a time.
            QPainter p(&s.image);
            p.fillRect(QRectF(1000 * px, 1000 * px, 2000 * px, 1500 * px), QColor(kGrey));
        }
        std::unique_ptr<platform::Canvas> c;
        if (k.printer)
            c = std::make_unique<platform::DeviceCanvas>(&s.image);
        else
            c = std::make_unique<platform::ImageCanvas>(&s.image);
        twips(*c);
        const int32_t before = gSheetViewRenders;
        Draw3DView(*c, 0, false);
        // Drawing twice tells the two paths apart: the screen reuses its picture and renders once,
        // a device canvas renders both times.
        Draw3DView(*c, 0, false);
        flush(*c);
        // The canvas goes before the pixels are read, so nothing is still drawing into the image.
        c.reset();
        EXPECT_EQ(gSheetViewRenders - before, k.printer ? 2 : 1) << "paper is rendered afresh each time";
        // Both samples lie on the block's white face, which spans about 57 to 5727 twips across
        // and down to 3402. The point at 2000, 2000 is inside the grey patch and the one at 4000,
        // 2000 beside it, so a face painted opaque would turn the first one white.
        EXPECT_EQ(s.image.pixel(int(2000 * px), int(2000 * px)), kGrey) << "grey under a white face";
        EXPECT_EQ(s.image.pixel(int(4000 * px), int(2000 * px)), 0xFFFFFFFFu);
        const int bottom = int(gViewFrames[0].Y2 * px);
        EXPECT_GT(darkInRow(s.image, bottom, 0, int(5700 * px)), int(5000 * px)) << "ground line";
        EXPECT_LE(WorkPicture().Image().width(), 1) << "the work picture is emptied";
    }
}

TEST_F(DrawViewsTest, PrintedPicturesAreAtMost1024PixelsASide)
{
    const struct {
        int32_t w, h, fw, fh;
    } cases[] = {{3000, 1500, 1024, 512}, {800, 2000, 410, 1024}, {1024, 1024, 1024, 1024}, {500, 300, 500, 300}};
    for (const auto& k : cases) {
        int32_t w = k.w, h = k.h;
        FitPrintPictureSize(w, h);
        EXPECT_EQ(w, k.fw) << k.w << "x" << k.h;
        EXPECT_EQ(h, k.fh) << k.w << "x" << k.h;
    }
}

// What a perspective needs from the renderer, as the perspective window
// leaves it.
struct RendererModes {
    int16_t perspective, lighting, white, outline, soft, dib, background;
    double pitch, scale;
    int32_t cx, ch, cy;
    platform::PictureBox* target;
    bool operator==(const RendererModes&) const = default;
    // The braces fill the members by position, so this list must keep the order of the
    // declarations above; the camera goes in as X, height, Y. The target is compared as a pointer,
    // so an equal but different box would count as a change.
    static RendererModes now()
    {
        return {gTDPerspective, gTDLightingOn, gRitumenBW, gTDOutlineMode, gTDSoftShading, gTDDibMode,
                TDModule::GetBackgroundPictureMode(), gTDViewPitch, gTDParallelScale, gTDCameraX, gTDCameraHeight,
                gTDCameraY, gTDTarget};
    }
};

TEST_F(DrawViewsTest, EveryViewLeavesTheRendererAsItFoundIt)
{
    auto pers = std::make_unique<platform::PictureBox>();
    pers->resize(160, 120);
    pers->setScaleMode(platform::vbPixels);
    pers->setAutoRedraw(true);
    TDModule::SetViewTarget(pers.get());
    TDModule::SetPerspectiveMode(-1);
    TDModule::SetLightingEnabled(-1);
    TDModule::SetCameraPosition(5000, 2500, -20000);
    gTDEyeDistance = 30000;
    gTDViewPitch = 0.1;
    // Paints onto white each time, so a picture left from the first run cannot hide a render that
    // drew nothing. The copy is taken because the box's own image is painted again later.
    const auto render = [&] {
        pers->Image().fill(Qt::white);
        TDModule::RenderView(0, -1);
        return pers->Image().copy();
    };
    const QImage first = render();
    const RendererModes before = RendererModes::now();

    gStoreyExtents[0] = {0, 0, 10000, 8000};
    gStoreyRoomMask = 1;
    Sheet s;
    platform::ImageCanvas screen(&s.image);
    twips(screen);
    // At 600 dpi this sheet is only 1200 by 864 twips, so the view runs off it. That does not
    // matter here, since only the renderer's state is examined.
    Sheet p(500, 360, 600);
    platform::DeviceCanvas paper(&p.image);
    twips(paper);
    const std::function<void()> views[] = {
        [&] { Draw3DView(screen, 1, false); },
        [&] { Draw3DView(paper, 1, false); },
        [&] { Draw3DViewWithMarks(screen, 0); },
        [&] { gBitmapMag = 2; Draw3DView(screen, 2, false); gBitmapMag = 0; },
    };
    for (size_t i = 0; i < std::size(views); ++i) {
        SCOPED_TRACE(i);
        views[i]();
        EXPECT_TRUE(RendererModes::now() == before);
    }
    // One render for each of the four views: the paper view does not reuse the screen picture of
    // the same direction.
    EXPECT_EQ(gSheetViewRenders, 4);
    EXPECT_EQ(render(), first) << "a perspective after the views looks as before";
}

TEST_F(DrawViewsTest, AStoreyTopViewShowsOnlyItsStoreyAndThenEveryFaceAgain)
{
    // Removes the fixture's block, which would otherwise stand among the two storeys.
    TDModule::InitModel();
    TDMarkModule::ClearMarks();
    // Storey 1 reaches 500 mm further west and north than storey 2.
    const auto room = [](int16_t storey) {
        const int16_t n = CommonETCModule::AddDrawLink(storey);
        gDrawNode[n].Kind = ObjKind::Room;
        return n;
    };
    const int16_t r1 = room(1), r2 = room(2);
    BoxModel::box(-500, 0, -500, 9100, 2800, 7280, map, r1);
    BoxModel::box(0, 2800, 0, 4550, 5600, 3640, map, r2);
    gModelBuilt = -1;
    gNaikanExists = -1;
    gStoreyExtents[0] = {-500, -500, 9100, 7280};
    gStoreyExtents[1] = {0, 0, 4550, 3640};
    gStoreyRoomMask = 3;

    Sheet s;
    platform::ImageCanvas c(&s.image);
    c.setScaleMode(platform::vbTwips);
    // The frame starts 1000 mm before the rooms: (0, 0) is 1000 mm in.
    c.setScaleLeft(-600);
    c.setScaleTop(-600);
    Draw3DViewWithMarks(c, 1);
    flush(c);
    EXPECT_EQ(gSheetViewRenders, 1);
    EXPECT_EQ(gViewCacheValid, 64);
    EXPECT_EQ(gViewFrames[6].X1, -567);
    EXPECT_EQ(gViewFrames[6].X2, -567 + 3714);   // 6551 mm: 3714.4
    // In pixels: x = (twips + 600) / 15. Storey 2's west wall at 0 mm, storey
    // 1's at -500 mm.
    const int west2 = 600 / 15, west1 = int((600 - 500 * 0.567) / 15);
    // From 500 to 3000 mm, rows 58 to 153: inside storey 2's depth of 3640 mm and away from its
    // cross walls, so the 50 rows wanted can only come from the west wall itself.
    const int y1 = int((600 + 500 * 0.567) / 15), y2 = int((600 + 3000 * 0.567) / 15);
    if (qEnvironmentVariableIsSet("VOZUR_KEEP_PICTURES"))
        s.image.save(QStringLiteral("storey_top_view.png"));
    EXPECT_GT(darkInColumn(s.image, west2, y1, y2), 50);
    EXPECT_EQ(darkInColumn(s.image, west1, y1, y2), 0) << "storey 1 is not shown";
    // The view hides the other storey by setting flags on the shared faces; if one stayed set,
    // later views would miss that face.
    for (int32_t f = gTDRenderFirst; f < gTDFaceCount; ++f)
        EXPECT_EQ(gTDFace[f].Flags & kFaceHidden, 0) << "face " << f << " shown again";
    EXPECT_EQ(gStoreyExtents[1].MinX, 0) << "the extents are not widened in place";
}

} // namespace
