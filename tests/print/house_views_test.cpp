// Views of the house in sheet rectangles: scale, placement, switches and the
// words of views without a picture.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "model3d/store/model_tables.h"
#include "plan/geometry/view_mapping.h"
#include "plan/model/model_fixture.h"
#include "plan/model/storey_extents.h"
#include "platform/draw/canvas.h"
#include "platform/vb/error.h"
#include "print/house_views.h"
#include "print/plan_views.h"
#include "sheets/document/cad_module.h"
#include "sheets/document/sheet_settings.h"

using namespace PrinterModule;

namespace {

// The frame on the sheet, in twips: 1 cm in, 10 cm by 8 cm.
constexpr int32_t kX1 = 567, kY1 = 567, kX2 = 567 + 5670, kY2 = 567 + 4536;

// Draws house views into an off-screen image and observes them in two ways: by pixels, and by the
// trace hook that the plan drawing calls at each step. Plan scales and display switches are
// globals, so they are saved in SetUp and put back in TearDown.
class HouseViewsTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        CADModule::ResetSheetDocumentGlobals();
        saved = {gDispSunpou, gDispToorisin, gDispHasira, gDispGaikou};
        savedScales = {gPlanScale, gRitumenScale};
        gDispSunpou = gDispToorisin = gDispGaikou = 0;
        gDispHasira = -1;
        gModelBuilt = 0;
        // Storey 1 and 2 rooms.
        room(1, 0, 0, 9100, 7280);
        // Smaller than the room below and shifted by 910, so a view that used the wrong storey's
        // extents would miss the frame corner.
        room(2, 910, 910, 5460, 4550);
        // Has to follow the rooms, since the extents are taken from them.
        PrinterModule::CalcStoreyExtents();
        // At 15 twips to the pixel this is 9000 by 7500 twips, enough for the frame, which ends at
        // 6237 by 5103.
        image = QImage(600, 500, QImage::Format_RGB32);
        image.fill(Qt::white);
        canvas = std::make_unique<platform::ImageCanvas>(&image);
        canvas->setScaleMode(1);   // the sheet in twips, as the page renderer leaves it at kx 1
        // The hook captures this fixture, so TearDown must clear it before the object goes away.
        gDrawPlanTrace = [this](int16_t step, int16_t node) { onTrace(step, node); };
    }
    void TearDown() override
    {
        gDrawPlanTrace = nullptr;
        canvas.reset();
        // The order has to match the one in which SetUp filled the tuple.
        std::tie(gDispSunpou, gDispToorisin, gDispHasira, gDispGaikou) = saved;
        std::tie(gPlanScale, gRitumenScale) = savedScales;
        CADModule::ResetSheetDocumentGlobals();
        ModelTest::TearDown();
    }
    static void room(int16_t list, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
    {
        const int16_t n = makeElement(list, ObjKind::Room);
        gDrawNode[n].Points.redim(4);
        gDrawNode[n].Points[0] = {x0, y0};
        gDrawNode[n].Points[1] = {x1, y0};
        gDrawNode[n].Points[2] = {x1, y1};
        gDrawNode[n].Points[3] = {x0, y1};
        gDrawNode[n].PointCount = 4;
    }
    // Adds a new sheet element for the frame and stores the view code as its group, which is where
    // DrawHouseView gets it from.
    int16_t frame(int16_t code)
    {
        const int16_t e = CADModule::AddRectElement({kX1, kY1}, {kX2, kY2});
        CADModule::SetElementGroup(e, code);
        return e;
    }
    void draw(int16_t code, float kx = 1.0f)
    {
        trace.clear();
        // Clears the measurements but keeps the storey, which the test sets beforehand as an
        // input.
        seen = Seen{false, seen.storey};
        const int16_t e = frame(code);
        DrawHouseView(*canvas, CADModule::gCadCurPart, e, kx, kx);
    }
    // What the plan drawing sees when it starts drawing the rooms.
    void onTrace(int16_t step, int16_t node)
    {
        trace.emplace_back(step, node);
        // Step 5 comes while the view's own scale is still on the canvas. DrawHouseView puts the
        // old scale back before it returns, so measuring afterwards would be too late.
        if (step != 5)
            return;
        seen.drawn = true;
        seen.mmTwips = canvas->ScaleX(1000, 0, 1);
        const StoreyExtent& e = gStoreyExtents[size_t(seen.storey)];
        // ScaleX converts lengths, not positions, so the canvas origin is subtracted first.
        seen.cornerTwipsX = canvas->ScaleX(e.MinX - canvas->ScaleLeft(), 0, 1);
        seen.cornerTwipsY = canvas->ScaleY(e.MinY - canvas->ScaleTop(), 0, 1);
        seen.sunpou = gDispSunpou;
        seen.viewScaleX = gViewScaleX;
    }
    // A step that never came gives trace.size(), which the tests use to check for absence.
    size_t firstOf(int16_t step) const
    {
        for (size_t i = 0; i < trace.size(); ++i)
            if (trace[i].first == step)
                return i;
        return trace.size();
    }
    bool blank() const
    {
        // QImage equality also compares formats, so the white image takes the same one.
        QImage white(image.size(), image.format());
        white.fill(Qt::white);
        return image == white;
    }
    // Dark pixels inside a box of sheet twips.
    int darkIn(double x1, double y1, double x2, double y2) const
    {
        int dark = 0;
        // One pixel is 15 twips. The end row and column are left out, and boxes that reach past
        // the image are cut at its far edges.
        for (int y = int(y1 / 15); y < int(y2 / 15) && y < image.height(); ++y)
            for (int x = int(x1 / 15); x < int(x2 / 15) && x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        return dark;
    }

    struct Seen {
        bool drawn = false;
        int storey = 0;
        double mmTwips = 0, cornerTwipsX = 0, cornerTwipsY = 0, viewScaleX = 0;
        int16_t sunpou = 0;
    } seen;
    std::vector<std::pair<int16_t, int16_t>> trace;
    std::tuple<int16_t, int16_t, int16_t, int16_t> saved;
    std::tuple<int32_t, int32_t> savedScales;
    // Declared before the canvas, which holds a pointer to it, so that it is destroyed later.
    QImage image;
    std::unique_ptr<platform::ImageCanvas> canvas;
};

TEST_F(HouseViewsTest, APlanViewPutsTheStoreysCornerOnTheFrameAtItsScale)
{
    // Multiples of 32 in the code choose the scale. A scale of 1000 means 1:100: 1000 mm become 1
    // cm, or 567 twips; 500 gives 1134 and 2500 gives 226.8. The row with 7 * 32 reuses the scale
    // of the row before it, so the order of the rows matters.
    const struct {
        int16_t code;
        float kx;
        int storey;
        int32_t scale;
        double mmTwips;   // 1000 mm of the house on paper, in device twips
    } cases[] = {
        {10, 1.0f, 0, 1000, 567},
        {10, 2.0f, 0, 1000, 283.5},          // half the size, same paper place
        {11 + 15 * 32, 1.0f, 1, 500, 1134},
        {11 + 7 * 32, 1.0f, 1, 500, 1134},   // the previous frame's scale
        {12 + 3 * 32, 1.0f, 2, 2500, 226.8},
        {18 + 2 * 32, 1.0f, 0, 2000, 283.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        seen.storey = c.storey;
        // The view mapping must come back exactly; the canvas scale is converted on the way and
        // gets a small tolerance.
        const double viewX = gViewScaleX, viewY = gViewScaleY;
        const double left = canvas->ScaleLeft(), width = canvas->ScaleWidth();
        draw(c.code, c.kx);
        // Without a drawn plan the measurements would all be zero and the checks below would
        // mislead.
        ASSERT_TRUE(seen.drawn);
        EXPECT_EQ(gSheetPlanScale, c.scale);
        EXPECT_NEAR(seen.mmTwips, c.mmTwips, 0.01);
        // The canvas is kx times coarser, so at kx 2 the corner at 567 is found at 283.5.
        EXPECT_NEAR(seen.cornerTwipsX, kX1 / c.kx, 0.01);
        EXPECT_NEAR(seen.cornerTwipsY, kY1 / c.kx, 0.01);
        EXPECT_EQ(gViewScaleX, viewX);
        EXPECT_EQ(gViewScaleY, viewY);
        EXPECT_NEAR(canvas->ScaleLeft(), left, 1e-3);
        EXPECT_NEAR(canvas->ScaleWidth(), width, 1e-2);
    }
}

TEST_F(HouseViewsTest, OwnSwitchesHoldForTheViewOnlyEvenWhenItFails)
{
    gDispSunpou = 0;
    // 0x200 makes the view use its own switches, and 0x800 is the one that turns gDispSunpou on.
    // The hook sees -1 while the global is 0 again afterwards.
    draw(10 + 0x200 + 0x800);
    EXPECT_EQ(seen.sunpou, -1);
    EXPECT_EQ(gDispSunpou, 0);
    EXPECT_FALSE(trace.empty());

    // Without bit 9 the sheet's switch holds.
    draw(10 + 0x800);
    EXPECT_EQ(seen.sunpou, 0);

    // No scale at all: the set-up fails and the failure reaches the renderer,
    // with the switches and the scale put back first.
    gPlanScale = 0;
    const double width = canvas->ScaleWidth();
    // 7 * 32 asks for the previous scale, which is the 0 set above, so no usable scale is left.
    const int16_t e = frame(10 + 0x200 + 0x800 + 7 * 32);
    EXPECT_THROW(DrawHouseView(*canvas, CADModule::gCadCurPart, e, 1.0f, 1.0f), vb::RuntimeError);
    EXPECT_EQ(gDispSunpou, 0);
    EXPECT_NEAR(canvas->ScaleWidth(), width, 1e-2);
}

TEST_F(HouseViewsTest, ExteriorWorksDrawSiteObjectsFirstAndPartObjectsAfterThePlan)
{
    const int16_t site = makeElement(11, ObjKind::Site);
    const int16_t part = makeElement(11, ObjKind::Buhin, 0);
    draw(10 + 0x600);
    const size_t siteAt = firstOf(kTraceSiteObjects), plan = firstOf(5), parts = firstOf(kTracePartObjects);
    // Also guards the indexing below, since a missing step would give an index past the end.
    ASSERT_LT(parts, trace.size());
    EXPECT_LT(siteAt, plan);
    EXPECT_LT(plan, parts);
    EXPECT_EQ(trace[siteAt].second, site);
    EXPECT_EQ(trace[parts].second, part);
    EXPECT_LT(parts, firstOf(kTraceSunpouLabels));

    // Without 0x200 the view's 0x400 has no effect; gDispGaikou decides, and SetUp turned it off.
    draw(10 + 0x400);
    EXPECT_EQ(firstOf(kTraceSiteObjects), trace.size());
    EXPECT_EQ(firstOf(kTracePartFixtures), trace.size());
}

TEST_F(HouseViewsTest, ViewsWithoutAPictureShowTheirFrameAndWord)
{
    const struct {
        int16_t code;
    } cases[] = {{13 + 0x200}, {13}, {16}, {17}, {0x100B}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The image is shared by all rows, so an earlier frame would otherwise satisfy the checks.
        image.fill(Qt::white);
        draw(c.code);
        // The box on the frame's edges, the word in its top-left corner.
        EXPECT_GT(darkIn(kX1 - 30, kY1 + 600, kX1 + 30, kY2 - 600), 20);
        EXPECT_GT(darkIn(kX1 + 600, kY2 - 30, kX2 - 600, kY2 + 30), 100);
        EXPECT_GT(darkIn(kX1 + 30, kY1 + 30, kX1 + 600, kY1 + 300), 5);
        // The middle stays empty: a word is shown, not a plan.
        EXPECT_EQ(darkIn(kX1 + 1000, kY1 + 1000, kX2 - 1000, kY2 - 1000), 0);
        EXPECT_TRUE(trace.empty());
    }
}

TEST_F(HouseViewsTest, FramesOnlySetTheScaleAndEmptyCodesDoNothing)
{
    // Codes 25 and 4100 set gPlanScale, with 7 * 32 keeping the previous value. The other codes
    // leave it alone even when they carry a scale choice, as 4099 + 15 * 32 does.
    const struct {
        int16_t code;
        int32_t before, after;
    } cases[] = {
        {25, 2500, 1000},
        {25 + 7 * 32, 2500, 2500},
        {4100 + 15 * 32, 1000, 500},
        {0, 1500, 1500},
        {4099, 1500, 1500},
        {4099 + 15 * 32, 1500, 1500},
        {31, 1500, 1500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        gPlanScale = c.before;
        gRitumenScale = 1000;
        const double left = canvas->ScaleLeft(), top = canvas->ScaleTop(), width = canvas->ScaleWidth();
        draw(c.code);
        // The image is never refilled in this loop, so a mark left by one row would also fail the
        // rows after it.
        EXPECT_TRUE(blank());
        EXPECT_TRUE(trace.empty());
        EXPECT_EQ(gPlanScale, c.after);
        EXPECT_EQ(gRitumenScale, 1000);
        EXPECT_NEAR(canvas->ScaleLeft(), left, 1e-3);
        EXPECT_NEAR(canvas->ScaleTop(), top, 1e-3);
        EXPECT_NEAR(canvas->ScaleWidth(), width, 1e-2);
    }
}

TEST_F(HouseViewsTest, AStoreyWithoutRoomsDrawsNothingInsideTheFrame)
{
    // A wall on storey 3, which has no rooms.
    const int16_t n = makeElement(9, ObjKind::Kabe);
    gDrawNode[n].Points.redim(2);
    gDrawNode[n].Points[0] = {0, 0};
    gDrawNode[n].Points[1] = {5000, 0};
    gDrawNode[n].PointCount = 2;
    // The hook uses this to index the extents, so it must match the storey of code 12.
    seen.storey = 2;
    draw(12);
    EXPECT_EQ(darkIn(kX1, kY1, kX2, kY2), 0);
}

TEST_F(HouseViewsTest, DeletedOrOutsideEntriesDrawNothing)
{
    const int16_t e = frame(10);
    // Deleting only sets a flag; the element keeps its index, so the call still reaches it.
    CADModule::gCadPart[CADModule::gCadCurPart].Elems[e].Type |= CADModule::kCadDeleted;
    DrawHouseView(*canvas, CADModule::gCadCurPart, e, 1.0f, 1.0f);
    // An element index past the last one and part indexes on both sides of the range must return
    // quietly, without an exception.
    DrawHouseView(*canvas, CADModule::gCadCurPart, int16_t(e + 5), 1.0f, 1.0f);
    DrawHouseView(*canvas, int16_t(-1), 0, 1.0f, 1.0f);
    DrawHouseView(*canvas, int16_t(999), 0, 1.0f, 1.0f);
    EXPECT_TRUE(trace.empty());
    EXPECT_TRUE(blank());
}

} // namespace
