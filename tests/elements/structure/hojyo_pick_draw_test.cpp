// Picking, snapping to and drawing of auxiliary and grid lines.
#include <gtest/gtest.h>

#include <QImage>

#include "app/app_globals.h"
#include "elements/structure/gridlines/hojyo_module.h"
#include "structure_golden.h"
#include "plan/draw/plan_draw.h"
#include "plan/model/drawing_reset.h"
#include "platform/draw/picturebox.h"
#include "structure_fixture.h"

using namespace HojyoModule;

namespace {

// Checks how auxiliary and grid lines are picked, snapped to and drawn. The tests fill the global
// line table through AddHojyoLine and then query it by plan point and storey, or draw it on an
// off-screen canvas and count pixels of a colour inside plan boxes. Grid lines answer on storeys
// other than the one they were added for, auxiliary lines only on their own, and freed lines on
// none. The drawing tests depend on the canvas scale and gViewScaleX agreeing at 30 plan units a
// pixel.
class HojyoPick : public StructureTest {
};

TEST_F(HojyoPick, PickToleratesTenPixelsBesideTheLine)
{
    const int16_t l = AddHojyoLine({0, 0}, {1000, 0}, 1, kAuxLine);
    struct Case {
        PlanPoint p;
        int16_t want;
    };
    // Ten pixels come to 270 plan units here and the limit itself is outside: 269 beside the line
    // hits, 270 misses. Along the line both end points count, but one unit past either end does
    // not.
    for (const Case& c : {Case{{500, 200}, l}, Case{{1000, 0}, l}, Case{{500, 270}, -1}, Case{{1001, 0}, -1},
                          Case{{0, -269}, l}, Case{{-1, 0}, -1}})
        EXPECT_EQ(HitTestHojyoLine(c.p, 1), c.want) << c.p.x << "," << c.p.y;
    EXPECT_EQ(HitTestHojyoLine({500, 200}, 2), -1);
}

// Both lines lie 100 from the point, so the tie falls to the lower index. Once that line is freed
// the other is found, although the freed record is still in the table.
TEST_F(HojyoPick, LowerIndexWinsAmongEqualDistancesAndFreedLinesAreNotPicked)
{
    const int16_t a = AddHojyoLine({0, 100}, {1000, 100}, 1, kAuxLine);
    const int16_t b = AddHojyoLine({0, -100}, {1000, -100}, 1, kAuxLine);
    EXPECT_EQ(HitTestHojyoLine({500, 0}, 1), a);
    DeleteHojyoLine(a);
    EXPECT_EQ(HitTestHojyoLine({500, 0}, 1), b);
    // A grid line added for storey 1 is found from storey 3.
    const int16_t g = AddHojyoLine({3000, 0}, {3000, 5000}, 1, kGridLine);
    EXPECT_EQ(HitTestHojyoLine({3050, 2000}, 3), g);
}

TEST_F(HojyoPick, SnapTakesTheNearestCrossingWithinTolerance)
{
    AddHojyoLine({1000, 0}, {1000, 9000}, 1, kAuxLine);
    AddHojyoLine({0, 1000}, {9000, 1000}, 1, kAuxLine);
    struct Case {
        PlanPoint p;
        bool lines;
        bool want;
        PlanPoint s;
    };
    // The first point is 100 and 150 off the two lines and still reaches their crossing, while 200
    // off both is too far. A failed snap must leave the caller's point alone, which the start
    // value (7, 7) shows.
    for (const Case& c : {Case{{1100, 1150}, false, true, {1000, 1000}}, Case{{1200, 1200}, false, false, {7, 7}},
                          Case{{5000, 5000}, true, false, {7, 7}}}) {
        PlanPoint s{7, 7};
        EXPECT_EQ(SnapToHojyoLines(c.p, 1, 100, s, c.lines), c.want) << c.p.x;
        EXPECT_EQ(s, c.s) << c.p.x;
    }
}

// The point passed in as s is input as well as output, so the caller has to fill it first. With
// the same first argument, s at 90 from the line is moved onto it, and s at exactly 100 is refused
// and kept. Without the lines flag only crossings count, and a single line has none.
TEST_F(HojyoPick, SnapSlidesTheCallersPointOntoASingleLine)
{
    AddHojyoLine({1000, 0}, {1000, 9000}, 1, kAuxLine);
    PlanPoint s{910, 5000};
    EXPECT_TRUE(SnapToHojyoLines({1100, 5000}, 1, 100, s, true));
    EXPECT_EQ(s, (PlanPoint{1000, 5000}));
    s = {1100, 5000};
    EXPECT_FALSE(SnapToHojyoLines({1100, 5000}, 1, 100, s, true));
    EXPECT_EQ(s, (PlanPoint{1100, 5000}));
    s = {910, 5000};
    EXPECT_FALSE(SnapToHojyoLines({1100, 5000}, 1, 100, s, false));
}

// Both lines stop at y = 900 and would meet at (1000, 1000), so the crossing is computed on their
// extensions and not only within the drawn parts.
TEST_F(HojyoPick, ExtensionsOfObliqueLinesCross)
{
    AddHojyoLine({0, 0}, {900, 900}, 1, kAuxLine);
    AddHojyoLine({2000, 0}, {1100, 900}, 1, kAuxLine);
    PlanPoint s{};
    EXPECT_TRUE(SnapToHojyoLines({1000, 950}, 1, 100, s, false));
    EXPECT_EQ(s, (PlanPoint{1000, 1000}));
}

class HojyoDraw : public HojyoPick {
protected:
    std::unique_ptr<platform::PictureBox> canvas;
    // The scale maps 420 x 380 pixels to plan units at 30 a pixel, so plan point (0, 0) falls on
    // pixel (50, 50). count() and the stray pixel check repeat the same origin and factor and must
    // change together with it.
    void SetUp() override
    {
        HojyoPick::SetUp();
        canvas = std::make_unique<platform::PictureBox>();
        canvas->resize(420, 380);
        canvas->Image();
        canvas->setBackColor(0xFFFFFF);
        // 30 mm a pixel, the plan from (-1500, -1500).
        canvas->Scale(-1500, -1500, -1500 + 420 * 30.0, -1500 + 380 * 30.0);
        gViewScaleX = gViewScaleY = 30.0;
        canvas->Font().Name = QStringLiteral("ＭＳ ゴシック");
    }
    void TearDown() override
    {
        canvas.reset();
        HojyoPick::TearDown();
    }
    // Pixels of the colour inside the plan box [x0, x1) x [y0, y1).
    int count(uint32_t colour, double x0, double y0, double x1, double y1)
    {
        // Drawing may still be queued, so it is flushed before the pixels are read.
        canvas->hDC().GdiFlush();
        const QImage& img = canvas->Image();
        int n = 0;
        for (int py = 0; py < img.height(); ++py)
            for (int px = 0; px < img.width(); ++px) {
                const double x = -1500 + px * 30.0, y = -1500 + py * 30.0;
                if (x < x0 || x >= x1 || y < y0 || y >= y1)
                    continue;
                const QRgb c = img.pixel(px, py);
                if ((uint32_t(qRed(c)) | (uint32_t(qGreen(c)) << 8) | (uint32_t(qBlue(c)) << 16)) == colour)
                    ++n;
            }
        return n;
    }
};

TEST_F(HojyoDraw, EmptyTableLeavesTheSurfaceGrayAndSolid)
{
    // The surface starts with values that differ from the expected ones, so the checks show that
    // drawing sets style, mode and width even when there are no lines.
    canvas->setDrawStyle(2);
    canvas->setDrawMode(7);
    canvas->setDrawWidth(3);
    DrawHojyoLines(*canvas, 1, 0);
    EXPECT_EQ(canvas->DrawStyle(), 0);
    EXPECT_EQ(canvas->DrawMode(), 13);
    EXPECT_EQ(canvas->DrawWidth(), 1);
    EXPECT_EQ(canvas->ForeColor(), 0x808080u);
    EXPECT_EQ(count(0x808080, -1e9, -1e9, 1e9, 1e9), 0);
}

// A last argument of 0 keeps the caller's font size, here 7. Passing 27 at a view scale of 27
// replaces it with 10.
TEST_F(HojyoDraw, TextSizeFollowsTheViewScale)
{
    canvas->Font().Size = 7;
    DrawHojyoLines(*canvas, 1, 0);
    EXPECT_EQ(canvas->Font().Size, 7);
    gViewScaleX = 27;
    DrawHojyoLines(*canvas, 1, 27);
    EXPECT_EQ(canvas->Font().Size, 10);
}

// The labels sit above the start and one text height below the end of a
// vertical line, left of the start and one width right of the end of a
// horizontal one, whichever way the line was drawn.
TEST_F(HojyoDraw, LabelsLandAtBothEnds)
{
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        FileIOModule::InitDrawingData();
        // Without clearing, the pixels of the first pass would satisfy the label checks of the
        // second.
        canvas->Cls();
        const PlanPoint top{1000, 0}, bottom{1000, 8000}, left{0, 4000}, right{9000, 4000};
        AddHojyoLine(reversed ? bottom : top, reversed ? top : bottom, 1, kGridLine);
        AddHojyoLine(reversed ? right : left, reversed ? left : right, 1, kGridLine);
        canvas->Font().Size = 12;
        DrawHojyoLines(*canvas, 1, 0);
        const double w1 = canvas->TextWidth("1"), h = canvas->TextHeight("1"), wA = canvas->TextWidth("A");
        struct Box {
            double x0, y0, x1, y1;
        };
        // The boxes are built from the measured text size plus one pixel, 30 units, of margin.
        // With a single line in each direction the labels are "1" and "A", in the order top,
        // bottom, left, right.
        const std::vector<Box> labels = {
            {1000 - w1 / 2 - 30, -h - 30, 1000 + w1 / 2 + 30, 0},
            {1000 - w1 / 2 - 30, 8000 + h - 30, 1000 + w1 / 2 + 30, 8000 + 2 * h + 30},
            {-wA - 30, 4000 - h / 2 - 30, 0, 4000 + h / 2 + 30},
            {9000 + wA - 30, 4000 - h / 2 - 30, 9000 + 2 * wA + 30, 4000 + h / 2 + 30}};
        std::vector<Box> allowed = labels;
        // The line itself may be one pixel off to either side; the added 1 lets the half-open box
        // take in the end at 8000.
        allowed.push_back({1000 - 30, 0, 1000 + 30, 8000 + 1});
        allowed.push_back({0, 4000 - 30, 9000 + 1, 4000 + 30});
        for (const Box& b : labels)
            EXPECT_GT(count(0x808080, b.x0, b.y0, b.x1, b.y1), 3);
        // No gray pixel outside the lines and the four label boxes.
        canvas->hDC().GdiFlush();
        const QImage& img = canvas->Image();
        int stray = 0;
        for (int py = 0; py < img.height(); ++py)
            for (int px = 0; px < img.width(); ++px) {
                if ((img.pixel(px, py) & 0xFFFFFF) != 0x808080)
                    continue;
                const double x = -1500 + px * 30.0, y = -1500 + py * 30.0;
                bool in = false;
                for (const Box& b : allowed)
                    in = in || (x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1);
                stray += in ? 0 : 1;
            }
        EXPECT_EQ(stray, 0);
    }
}

TEST_F(HojyoDraw, StoreysSelectionAndGolden)
{
    AddHojyoLine({1000, 0}, {1000, 8000}, 1, kGridLine);
    AddHojyoLine({4000, 0}, {4000, 8000}, 2, kGridLine);
    AddHojyoLine({0, 4000}, {9000, 4000}, 1, kGridLine);
    AddHojyoLine({0, 0}, {9000, 8000}, 1, kAuxLine);
    const int16_t other = AddHojyoLine({0, 6000}, {9000, 6000}, 2, kAuxLine);
    const int16_t gone = AddHojyoLine({0, 7000}, {9000, 7000}, 1, kAuxLine);
    DeleteHojyoLine(gone);
    canvas->Font().Size = 12;
    DrawHojyoLines(*canvas, 1, 0);
    // The probe strips are one pixel thick and placed where no other line passes: between the grid
    // lines at x = 1000 and 4000, and clear of the diagonal, which is at about y = 3467 when x =
    // 3900.
    EXPECT_EQ(count(0x808080, 1100, 6000 - 15, 3900, 6000 + 15), 0);   // other storey
    EXPECT_EQ(count(0x808080, 1100, 7000 - 15, 3900, 7000 + 15), 0);   // freed
    EXPECT_GT(count(0x808080, 4000 - 15, 1000, 4000 + 15, 3000), 0);   // grid lines on every storey
    // Index 3 is the diagonal auxiliary line, the fourth one added. The line of storey 2 is
    // selected too, yet must not turn red when storey 1 is drawn.
    SelectHojyoLine(3);
    SelectHojyoLine(other);
    DrawSelectedHojyoLines(*canvas, 1);
    // The diagonal runs from about y = 1778 to 2667 across this box, so red here can come only
    // from it.
    EXPECT_GT(count(0x0000FF, 2000, 1500, 3000, 3000), 0);
    EXPECT_EQ(count(0x0000FF, 1100, 6000 - 15, 3900, 6000 + 15), 0);
    EXPECT_EQ(canvas->ForeColor(), 0x0000FFu);
    canvas->hDC().GdiFlush();
    EXPECT_TRUE(MatchesStructureGolden(canvas->Image(), "hojyo_lines", 40));
}

} // namespace
