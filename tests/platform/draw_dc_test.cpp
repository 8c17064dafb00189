/*
 * Draws through a Dc onto small images, a pixmap, a caller's painter and a PDF printer, then
 * checks single pixels, ink boxes or whole pictures against values worked out beforehand. Results
 * are read from the image itself or through GetPixel, which answers 0xFFFFFFFF outside the device
 * or the clip. Later tests draw the same case twice, with the direct pixel route on and off, and
 * demand equal pictures. The switch for that route and the counter of its figures belong to the Dc
 * class and not to one Dc, so the tests put the switch back and compare the counter before and
 * after a drawing.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <QFileInfo>

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QTemporaryDir>

#include "platform/draw/dc.h"
#include "support/outside_tool.h"

using namespace platform;

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kRed = 0x0000FF;   // COLORREF is BGR
constexpr COLORREF kBlue = 0xFF0000;

// The colour is taken apart channel by channel because COLORREF has red in its lowest byte while
// QColor expects red, green and blue as separate values.
QImage blank(int w, int h, COLORREF c = kWhite)
{
    QImage im(w, h, QImage::Format_RGB32);
    im.fill(QColor(RedOf(c), GreenOf(c), BlueOf(c)));
    return im;
}

// A busy background, so raster ops meet many different pixels.
QImage gradient(int w, int h)
{
    QImage im(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            im.setPixel(x, y, qRgb((x * 7) & 255, (y * 13) & 255, (x * y) & 255));
    return im;
}

COLORREF at(Dc& dc, int x, int y) { return dc.GetPixel(x, y); }

// Counts the pixels that differ from c. Both sides get full alpha before they are compared, so a
// colour given without alpha, such as 0, works as well as 0xFFFFFFFF.
int countNot(const QImage& im, QRgb c)
{
    int n = 0;
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x)
            if ((im.pixel(x, y) | 0xFF000000u) != (c | 0xFF000000u))
                ++n;
    return n;
}

} // namespace

TEST(DrawDc, ColorrefIsBgr)
{
    QImage im = blank(4, 4);
    Dc dc(&im);
    dc.SetPixel(1, 1, RgbColor(10, 20, 30));
    // The image holds red in the third byte and COLORREF holds it in the first. Reading the raw
    // pixel as well as GetPixel catches a swap made both in writing and in reading, which would
    // cancel out in the second check.
    EXPECT_EQ(im.pixel(1, 1) & 0xFFFFFF, qRgb(10, 20, 30) & 0xFFFFFF);
    EXPECT_EQ(dc.GetPixel(1, 1), RgbColor(10, 20, 30));
    // A COLORREF uses 24 bits, so this value cannot be mistaken for a colour. Column 4 is the
    // first one past an image 4 wide.
    EXPECT_EQ(dc.GetPixel(-1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(dc.GetPixel(4, 0), 0xFFFFFFFFu);
}

TEST(DrawDc, LineToLeavesOutLastPixelAndMovesCurrentPosition)
{
    QImage im = blank(20, 10);
    Dc dc(&im);
    dc.SelectPen(CreatePen(PS_SOLID, 1, kBlack));
    dc.MoveToEx(2, 3);
    // The line covers x = 2 to 9. The current position still becomes (10, 3), the pixel that was
    // left out, so a following line starts there and the chain has neither a gap nor a pixel drawn
    // twice.
    dc.LineTo(10, 3);
    EXPECT_EQ(at(dc, 2, 3), kBlack);
    EXPECT_EQ(at(dc, 9, 3), kBlack);
    EXPECT_EQ(at(dc, 10, 3), kWhite);
    EXPECT_EQ(dc.GetCurrentPositionEx(), (GdiPoint{10, 3}));
    dc.LineTo(10, 8); // goes on from the current position and now takes (10, 3)
    EXPECT_EQ(at(dc, 10, 3), kBlack);
    EXPECT_EQ(at(dc, 10, 7), kBlack);
    EXPECT_EQ(at(dc, 10, 8), kWhite);
}

TEST(DrawDc, RectangleLeavesOutRightAndBottomEdge)
{
    QImage im = blank(20, 20);
    Dc dc(&im);
    dc.SelectPen(CreatePen(PS_SOLID, 1, kBlack));
    dc.SelectBrush(CreateSolidBrush(kRed));
    // The outline takes columns 2 to 7 and rows 2 to 5, and the brush fills what is inside it,
    // columns 3 to 6 and rows 3 to 4.
    dc.Rectangle(2, 2, 8, 6);
    EXPECT_EQ(at(dc, 2, 2), kBlack);
    EXPECT_EQ(at(dc, 7, 5), kBlack);
    EXPECT_EQ(at(dc, 7, 2), kBlack);
    EXPECT_EQ(at(dc, 2, 5), kBlack);
    EXPECT_EQ(at(dc, 3, 3), kRed);
    EXPECT_EQ(at(dc, 6, 4), kRed);
    EXPECT_EQ(at(dc, 8, 3), kWhite);
    EXPECT_EQ(at(dc, 4, 6), kWhite);

    // Without a pen the fill stops one pixel short on the right and bottom.
    QImage im2 = blank(20, 20);
    Dc dc2(&im2);
    dc2.SelectPen(NullPen());
    dc2.SelectBrush(CreateSolidBrush(kRed));
    // The fill now covers columns 2 to 6 and rows 2 to 4: the left and top edges, where the pen
    // would have been, are filled, while column 7 and row 5 stay paper.
    dc2.Rectangle(2, 2, 8, 6);
    EXPECT_EQ(at(dc2, 2, 2), kRed);
    EXPECT_EQ(at(dc2, 6, 4), kRed);
    EXPECT_EQ(at(dc2, 7, 4), kWhite);
    EXPECT_EQ(at(dc2, 6, 5), kWhite);
}

TEST(DrawDc, XorDrawnTwiceRestoresTheImage)
{
    const QImage original = gradient(120, 90);
    QImage im = original;
    Dc dc(&im);
    dc.SetROP2(R2_XORPEN);
    const GdiPoint star[] = {{60, 5}, {75, 80}, {10, 30}, {110, 30}, {45, 80}};
    // The lambda selects its pens and brushes itself, so the second pass starts from the same
    // state as the first. The shapes may overlap: a pixel met several times in one pass is met as
    // often in the next, and p ^ c ^ c gives p again.
    auto drawAll = [&] {
        dc.SelectPen(CreatePen(PS_SOLID, 1, RgbColor(200, 100, 50)));
        dc.SelectBrush(NullBrush());
        dc.MoveToEx(3, 3);
        dc.LineTo(117, 70);
        dc.Rectangle(5, 40, 60, 85);
        dc.SelectPen(CreatePen(PS_DOT, 1, kBlue));
        dc.Ellipse(20, 10, 100, 60);
        dc.SelectPen(ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_SQUARE | PS_JOIN_MITER, 5, LogBrush{BS_SOLID, kRed, 0}));
        dc.SelectBrush(CreateSolidBrush(RgbColor(1, 2, 3)));
        dc.Polygon(star, 5);
        dc.SelectBrush(CreateHatchBrush(HS_DIAGCROSS, RgbColor(9, 99, 199)));
        dc.Pie(0, 0, 50, 50, 50, 25, 25, 0);
        dc.Arc(60, 40, 118, 88, 118, 60, 60, 88);
    };
    drawAll();
    // Here pixels other than black are counted, so this says the picture is not blank; the
    // comparison below shows that the first pass changed something.
    EXPECT_GT(countNot(im, 0) , 0);
    EXPECT_NE(im, original);
    drawAll();
    dc.GdiFlush();
    EXPECT_EQ(im, original);

    // R2_NOT inverts whatever the pen colour is.
    dc.SetROP2(R2_NOT);
    dc.SelectBrush(CreateSolidBrush(kRed));
    dc.Rectangle(10, 10, 50, 50);
    // The brush is red, yet the result must be the complement of the pixel below. A second
    // inversion then brings the original back, with the outline left by the wide pen of drawAll
    // taking part too.
    EXPECT_EQ(im.pixel(20, 20) & 0xFFFFFF, ~original.pixel(20, 20) & 0xFFFFFF);
    dc.Rectangle(10, 10, 50, 50);
    EXPECT_EQ(im, original);
}

TEST(DrawDc, XorPolylineTouchesEveryJointOnce)
{
    QImage im = blank(20, 20);
    Dc dc(&im);
    dc.SetROP2(R2_XORPEN);
    dc.SelectPen(CreatePen(PS_SOLID, 1, kRed));
    const GdiPoint pts[] = {{2, 2}, {12, 2}, {12, 12}, {2, 12}};
    dc.Polyline(pts, 4);
    // 0xFFFFFF ^ 0x0000FF = 0xFFFF00. A pixel touched twice would be white again, so this colour
    // at a joint proves an odd number of touches.
    const COLORREF inverted = kWhite ^ kRed;
    EXPECT_EQ(dc.GetPixel(2, 2), inverted);
    EXPECT_EQ(dc.GetPixel(12, 2), inverted); // the joint, once
    EXPECT_EQ(dc.GetPixel(12, 12), inverted);
    EXPECT_EQ(dc.GetPixel(2, 12), kWhite); // the end point is left out
    EXPECT_EQ(dc.GetPixel(7, 2), inverted);
    // A rectangle outline in XOR: corners once each.
    dc.SelectBrush(NullBrush());
    // This outline lies within the polyline and shares no pixel with it, so the lines drawn before
    // do not disturb the check. Its corners are at 4 and 8, since the right and bottom bounds of 9
    // are left out.
    dc.Rectangle(4, 4, 9, 9);
    for (const GdiPoint c : {GdiPoint{4, 4}, GdiPoint{8, 4}, GdiPoint{8, 8}, GdiPoint{4, 8}})
        EXPECT_EQ(dc.GetPixel(c.x, c.y), inverted) << c.x << "," << c.y;
    EXPECT_EQ(dc.GetPixel(9, 9), kWhite);
    EXPECT_EQ(dc.GetPixel(6, 6), kWhite);
}

TEST(DrawDc, BinaryRasterOpsCombinePenAndPixel)
{
    // In the red bytes, 0x0F and 0x33 are 00001111 and 00110011, so the four pairings of a pixel
    // bit and a pen bit occur there. Two different raster ops therefore cannot give the same
    // result by chance.
    const COLORREF dst = RgbColor(0x0F, 0x3C, 0xA5);
    const COLORREF pen = RgbColor(0x33, 0x55, 0xF0);
    // The expected values are worked out in 32 bits. The complements set the top byte as well,
    // which is why the checks mask with 0xFFFFFF. For XOR the red byte is 0x0F ^ 0x33 = 0x3C.
    const std::uint32_t D = dst, P = pen;
    struct Case {
        int rop;
        std::uint32_t expect;
    } cases[] = {
        {R2_BLACK, 0},        {R2_NOTMERGEPEN, ~(D | P)}, {R2_MASKNOTPEN, D & ~P}, {R2_NOTCOPYPEN, ~P},
        {R2_MASKPENNOT, P & ~D}, {R2_NOT, ~D},            {R2_XORPEN, D ^ P},     {R2_NOTMASKPEN, ~(D & P)},
        {R2_MASKPEN, D & P},  {R2_NOTXORPEN, ~(D ^ P)},   {R2_NOP, D},            {R2_MERGENOTPEN, D | ~P},
        {R2_COPYPEN, P},      {R2_MERGEPENNOT, P | ~D},   {R2_MERGEPEN, D | P},   {R2_WHITE, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        QImage im = blank(10, 10, dst);
        Dc dc(&im);
        dc.SetROP2(c.rop);
        dc.SelectPen(CreatePen(PS_SOLID, 1, pen));
        dc.MoveToEx(1, 5);
        dc.LineTo(8, 5);
        dc.SelectPen(NullPen());
        dc.SelectBrush(CreateSolidBrush(pen));
        // Without a pen this fills columns 2 to 3 and rows 7 to 8, clear of the line in row 5, so
        // pen and brush are tested on separate pixels. The pixel read, (3, 8), is the last one of
        // the fill.
        dc.Rectangle(2, 7, 5, 10);
        EXPECT_EQ(dc.GetPixel(4, 5), c.expect & 0xFFFFFF) << "line, rop " << c.rop;
        EXPECT_EQ(dc.GetPixel(3, 8), c.expect & 0xFFFFFF) << "fill, rop " << c.rop;
        EXPECT_EQ(dc.GetPixel(4, 2), dst) << "untouched, rop " << c.rop;
    }
}

TEST(DrawDc, HatchRepeatsEveryEightPixelsAlignedToTheDevice)
{
    // The loop counts on the hatch constants being consecutive numbers.
    for (int hatch = HS_HORIZONTAL; hatch <= HS_DIAGCROSS; ++hatch) {
        QImage a = blank(40, 40);
        Dc dc(&a);
        dc.SetBkMode(OPAQUE);
        dc.SetBkColor(kBlue);
        dc.FillRect(GdiRect{0, 0, 40, 40}, CreateHatchBrush(hatch, kRed));
        int fg = 0, bg = 0;
        // The scan stops at 32 because it also looks 8 pixels ahead: 31 + 8 = 39 is the last row
        // and column of the image.
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const COLORREF c = dc.GetPixel(x, y);
                ASSERT_TRUE(c == kRed || c == kBlue) << hatch;
                (c == kRed ? fg : bg)++;
                EXPECT_EQ(c, dc.GetPixel(x + 8, y)) << hatch << " at " << x << "," << y;
                EXPECT_EQ(c, dc.GetPixel(x, y + 8)) << hatch << " at " << x << "," << y;
            }
        }
        EXPECT_GT(fg, 0);
        // The lines must cover less than half of the cell, so swapped line and gap colours would
        // show here, which the repeat check alone would not notice.
        EXPECT_GT(bg, fg);

        // A shape elsewhere, drawn with the pen-and-brush path, shows the same
        // pattern at the same device pixels; transparent mode leaves the gaps.
        QImage b = blank(40, 40);
        Dc dc2(&b);
        dc2.SetBkMode(TRANSPARENT);
        dc2.SelectPen(NullPen());
        dc2.SelectBrush(CreateHatchBrush(hatch, kRed));
        // The corner (3, 5) is no multiple of 8, so a pattern anchored to the shape instead of the
        // device would appear shifted. Without a pen the fill ends at column 35 and row 36, and
        // the loops below stop there.
        dc2.Rectangle(3, 5, 37, 38);
        for (int y = 5; y < 37; ++y)
            for (int x = 3; x < 36; ++x) {
                const COLORREF want = dc.GetPixel(x, y) == kRed ? kRed : kWhite;
                EXPECT_EQ(dc2.GetPixel(x, y), want) << hatch << " at " << x << "," << y;
            }
    }
}

TEST(DrawDc, HatchStylesHaveTheirDirections)
{
    // Paints one 8 x 8 cell from the device origin with the gaps left white. The cell holds the
    // whole pattern, so the directions can be read from it.
    auto pattern = [](int hatch) {
        QImage im = blank(8, 8);
        Dc dc(&im);
        dc.SetBkMode(TRANSPARENT);
        dc.FillRect(GdiRect{0, 0, 8, 8}, CreateHatchBrush(hatch, kBlack));
        return im;
    };
    const QImage h = pattern(HS_HORIZONTAL), v = pattern(HS_VERTICAL);
    const QImage f = pattern(HS_FDIAGONAL), b = pattern(HS_BDIAGONAL);
    auto ink = [](const QImage& im, int x, int y) { return (im.pixel(x, y) & 0xFFFFFF) == 0; };
    // The line may lie at any offset in the cell. The first loop finds it from one column or row,
    // and the second demands ink along its full length; -1 means that none was found.
    int row = -1, col = -1;
    for (int i = 0; i < 8; ++i) {
        if (ink(h, 0, i))
            row = i;
        if (ink(v, i, 0))
            col = i;
    }
    ASSERT_GE(row, 0);
    ASSERT_GE(col, 0);
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(ink(h, i, row));
        EXPECT_TRUE(ink(v, col, i));
    }
    // Forward diagonal runs down to the right (\), backward up to the right (/).
    int fx = -1, bx = -1;
    for (int x = 0; x < 8; ++x) {
        if (ink(f, x, 0))
            fx = x;
        if (ink(b, x, 0))
            bx = x;
    }
    ASSERT_GE(fx, 0);
    ASSERT_GE(bx, 0);
    // One row down, a forward diagonal has moved one column to the right. The pattern repeats
    // after 8 columns, so & 7 wraps the step: from column 7 it goes to 0.
    EXPECT_TRUE(ink(f, (fx + 1) & 7, 1));
    // Adding 7 and masking is one step to the left without a negative index: column 0 goes to 7.
    EXPECT_TRUE(ink(b, (bx + 7) & 7, 1));
}

TEST(DrawDc, ArcRunsCounterClockwiseByDefaultAndClockwiseWhenAsked)
{
    // From the ray to the right to the ray upwards.
    auto draw = [](int dir) {
        QImage im = blank(101, 101);
        Dc dc(&im);
        dc.SelectPen(CreatePen(PS_SOLID, 1, kBlack));
        // With 0 the direction is not set at all, so the first picture shows what a new Dc does by
        // itself.
        if (dir)
            dc.SetArcDirection(dir);
        // The box has its centre near (50, 50). The start point (100, 50) and the end point (50,
        // 0) only give the directions of two rays; counter-clockwise between them lies the upper
        // right quarter, clockwise the other three.
        dc.Arc(0, 0, 101, 101, 100, 50, 50, 0);
        return im;
    };
    auto inkIn = [](const QImage& im, bool top, bool right) {
        int n = 0;
        for (int y = 0; y < 101; ++y)
            for (int x = 0; x < 101; ++x) {
                if ((im.pixel(x, y) & 0xFFFFFF) != 0)
                    continue;
                // Pixels count when they lie in the asked quarter and outside the band from 45 to
                // 55 in both directions. The band holds the ends of the arc, where a pixel or two
                // over the axis would otherwise count for the neighbouring quarter.
                if ((y < 45) == top && (x > 55) == right && (y > 55 || y < 45) && (x > 55 || x < 45))
                    ++n;
            }
        return n;
    };
    const QImage ccw = draw(0);
    EXPECT_GT(inkIn(ccw, true, true), 20);
    EXPECT_EQ(inkIn(ccw, true, false), 0);
    EXPECT_EQ(inkIn(ccw, false, false), 0);
    EXPECT_EQ(inkIn(ccw, false, true), 0);

    const QImage cw = draw(AD_CLOCKWISE);
    EXPECT_EQ(inkIn(cw, true, true), 0);
    EXPECT_GT(inkIn(cw, true, false), 20);
    EXPECT_GT(inkIn(cw, false, false), 20);
    EXPECT_GT(inkIn(cw, false, true), 20);
}

TEST(DrawDc, PieAndChordFillTheirSlices)
{
    // Both shapes have the same arc, centred near (20, 20) with a radius of about 20. The chord
    // runs from (40, 20) to (20, 0), and the pie adds the triangle between it and the centre.
    for (bool pie : {true, false}) {
        QImage im = blank(41, 41);
        Dc dc(&im);
        dc.SelectPen(NullPen());
        dc.SelectBrush(CreateSolidBrush(kRed));
        // The quarter from the ray to the right to the ray upwards.
        if (pie)
            dc.Pie(0, 0, 41, 41, 40, 20, 20, 0);
        else
            dc.Chord(0, 0, 41, 41, 40, 20, 20, 0);
        EXPECT_EQ(dc.GetPixel(32, 8), kRed) << pie;   // near the arc
        EXPECT_EQ(dc.GetPixel(8, 32), kWhite) << pie; // the opposite quarter
        // The point lies 5 right of and 5 above the centre. The chord runs where these two
        // distances add up to 20, so 10 is on the side of the centre and belongs to the pie alone;
        // (32, 8) gives 24 and belongs to both.
        EXPECT_EQ(dc.GetPixel(25, 15) == kRed, pie) << pie; // beside the centre: only the pie
    }
}

TEST(DrawDc, RegionsKeepLeftAndTopEdgesAndLeaveOutRightAndBottom)
{
    const GdiPoint square[] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
    // Three ways to the same square must agree on columns and rows 10 to 19, whichever fill rule
    // is used; a single square gives both rules the same inside.
    const Region regions[] = {CreatePolygonRgn(square, 4, WINDING), CreatePolygonRgn(square, 4, ALTERNATE),
                              CreateRectRgn(10, 10, 20, 20)};
    for (const Region& r : regions) {
        EXPECT_TRUE(PtInRegion(r, 10, 10));
        EXPECT_TRUE(PtInRegion(r, 19, 19));
        EXPECT_TRUE(PtInRegion(r, 10, 19));
        EXPECT_FALSE(PtInRegion(r, 20, 15));
        EXPECT_FALSE(PtInRegion(r, 15, 20));
        EXPECT_FALSE(PtInRegion(r, 9, 15));
        GdiRect box;
        EXPECT_EQ(GetRgnBox(r, &box), SIMPLEREGION);
        EXPECT_EQ(box, (GdiRect{10, 10, 20, 20}));
    }
    // Too few points: a valid but empty region; none at all fails to combine.
    const Region two = CreatePolygonRgn(square, 2, WINDING);
    // An empty region still counts as a region and reports NULLREGION. A default-made one is null,
    // and combining with it is an error.
    EXPECT_FALSE(two.isNull());
    EXPECT_FALSE(PtInRegion(two, 10, 10));
    // The box may be left out when only the kind of the region is wanted.
    EXPECT_EQ(GetRgnBox(two, nullptr), NULLREGION);
    Region none;
    Region out;
    EXPECT_EQ(CombineRgn(out, none, regions[0], RGN_OR), RGN_ERROR);
    EXPECT_FALSE(PtInRegion(none, 0, 0));
}

TEST(DrawDc, PolyPolygonRegionsFollowTheFillRule)
{
    // An outer square and an inner one; the inner runs the same way (cw) or
    // the other way (ccw) round.
    const GdiPoint same[] = {{0, 0}, {30, 0}, {30, 30}, {0, 30}, {10, 10}, {20, 10}, {20, 20}, {10, 20}};
    const GdiPoint reversed[] = {{0, 0}, {30, 0}, {30, 30}, {0, 30}, {10, 10}, {10, 20}, {20, 20}, {20, 10}};
    const int counts[] = {4, 4};
    EXPECT_FALSE(PtInRegion(CreatePolyPolygonRgn(same, counts, 2, ALTERNATE), 15, 15));
    // At (15, 15) both squares wind round the same way, which gives 2, and WINDING takes anything
    // but 0 as inside. ALTERNATE counts two crossings and leaves the hole. With the inner square
    // reversed the sum is 1 - 1 = 0, so WINDING leaves the hole as well.
    EXPECT_TRUE(PtInRegion(CreatePolyPolygonRgn(same, counts, 2, WINDING), 15, 15));
    EXPECT_FALSE(PtInRegion(CreatePolyPolygonRgn(reversed, counts, 2, WINDING), 15, 15));
    for (const GdiPoint* pts : {same, reversed}) {
        for (int mode : {ALTERNATE, WINDING}) {
            const Region r = CreatePolyPolygonRgn(pts, counts, 2, mode);
            EXPECT_TRUE(PtInRegion(r, 5, 5));
            EXPECT_TRUE(PtInRegion(r, 0, 15));
            EXPECT_TRUE(PtInRegion(r, 25, 25));
            EXPECT_FALSE(PtInRegion(r, 30, 15));
            EXPECT_FALSE(PtInRegion(r, 31, 31));
        }
    }
    const int bad[] = {4, -1};
    // A negative number of points gives a null region instead of one built from the valid first
    // polygon.
    EXPECT_TRUE(CreatePolyPolygonRgn(same, bad, 2, WINDING).isNull());
    // Elliptic regions keep the same edge rule.
    const Region e = CreateEllipticRgn(0, 0, 20, 10);
    EXPECT_TRUE(PtInRegion(e, 10, 5));
    // The corner of the bounding box lies outside the curve, and x = 20 is the bound that is left
    // out.
    EXPECT_FALSE(PtInRegion(e, 0, 0));
    EXPECT_FALSE(PtInRegion(e, 20, 5));
}

TEST(DrawDc, CombineRegions)
{
    const Region a = CreateRectRgn(0, 0, 10, 10);
    const Region b = CreateRectRgn(5, 5, 15, 15);
    // The three points stand for the three areas: (0, 0) lies in a alone, (7, 7) in both and (12,
    // 12) in b alone. The kind tells a single rectangle from a shape that needs several.
    struct Case {
        int mode;
        bool in00, in77, in1212;
        int kind;
    } cases[] = {
        {RGN_OR, true, true, true, COMPLEXREGION},
        {RGN_AND, false, true, false, SIMPLEREGION},
        {RGN_DIFF, true, false, false, COMPLEXREGION},
        {RGN_XOR, true, false, true, COMPLEXREGION},
        {RGN_COPY, true, true, false, SIMPLEREGION},
    };
    for (const Case& c : cases) {
        Region r;
        EXPECT_EQ(CombineRgn(r, a, b, c.mode), c.kind) << c.mode;
        EXPECT_EQ(PtInRegion(r, 0, 0), c.in00) << c.mode;
        EXPECT_EQ(PtInRegion(r, 7, 7), c.in77) << c.mode;
        EXPECT_EQ(PtInRegion(r, 12, 12), c.in1212) << c.mode;
    }
    Region r;
    // Two squares that do not meet have an empty intersection, which is a valid result and not an
    // error.
    EXPECT_EQ(CombineRgn(r, CreateRectRgn(0, 0, 5, 5), CreateRectRgn(10, 10, 15, 15), RGN_AND), NULLREGION);
}

TEST(DrawDc, WindingFillsTheCentreOfAStarAlternateDoesNot)
{
    // A five-pointed star drawn in one stroke overlaps itself in the middle.
    const GdiPoint star[] = {{50, 2}, {79, 95}, {2, 36}, {98, 36}, {21, 95}};
    for (int mode : {ALTERNATE, WINDING}) {
        QImage im = blank(100, 100);
        Dc dc(&im);
        dc.SelectPen(NullPen());
        dc.SelectBrush(CreateSolidBrush(kBlack));
        dc.SetPolyFillMode(mode);
        dc.Polygon(star, 5);
        const Region rgn = CreatePolygonRgn(star, 5, mode);
        // The middle of the star is wound round twice: WINDING fills it, ALTERNATE takes the even
        // number as outside.
        const bool centre = mode == WINDING;
        EXPECT_EQ(dc.GetPixel(50, 50) == kBlack, centre) << mode;
        EXPECT_EQ(PtInRegion(rgn, 50, 50), centre) << mode;
        EXPECT_EQ(dc.GetPixel(50, 15), kBlack) << mode; // a point of the star
        EXPECT_TRUE(PtInRegion(rgn, 50, 15)) << mode;
        EXPECT_NE(dc.GetPixel(5, 90), kBlack);
        // The drawn fill and the region agree but for a few pixels where a
        // slanted edge passes exactly through a pixel corner.
        int differ = 0;
        // Compares the drawn polygon with the region made from the same points, pixel by pixel,
        // since the two are asked for by separate calls and should still cover the same area.
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                if ((dc.GetPixel(x, y) == kBlack) != PtInRegion(rgn, x, y))
                    ++differ;
        EXPECT_LE(differ, 8) << mode;
    }
}

TEST(DrawDc, SaveAndRestoreBringBackPenBrushAndModes)
{
    QImage im = blank(10, 10);
    Dc dc(&im);
    const Pen p1 = CreatePen(PS_DASH, 1, kRed);
    const Brush b1 = CreateHatchBrush(HS_CROSS, kBlue);
    dc.SelectPen(p1);
    dc.SelectBrush(b1);
    dc.SetROP2(R2_XORPEN);
    const int level1 = dc.SaveDC();
    // The level returned is the number of saved states. It is kept to go back over several states
    // at once later on.
    EXPECT_EQ(level1, 1);
    dc.SelectPen(CreatePen(PS_SOLID, 3, kBlack));
    dc.SelectBrush(NullBrush());
    dc.SetROP2(R2_COPYPEN);
    dc.SetTextAlign(TA_RIGHT | TA_BASELINE);
    EXPECT_EQ(dc.SaveDC(), 2);
    dc.SelectPen(NullPen());
    // A negative number counts back from the newest state, so -1 restores what the second SaveDC
    // kept: the black pen of width 3, not the null pen selected after it.
    EXPECT_TRUE(dc.RestoreDC(-1));
    EXPECT_EQ(dc.currentPen(), CreatePen(PS_SOLID, 3, kBlack));
    EXPECT_TRUE(dc.RestoreDC(level1));
    EXPECT_EQ(dc.currentPen(), p1);
    EXPECT_EQ(dc.currentBrush(), b1);
    EXPECT_EQ(dc.GetROP2(), R2_XORPEN);
    // The alignment was changed after the first save, so going back to that level must bring the
    // default again.
    EXPECT_EQ(dc.GetTextAlign(), TA_LEFT | TA_TOP);
    // Restoring level 1 used that state up, and the same number no longer names one.
    EXPECT_FALSE(dc.RestoreDC(1)); // nothing left to restore
    EXPECT_FALSE(dc.RestoreDC(0));
}

TEST(DrawDc, SelectReturnsThePreviousObject)
{
    // A Dc made without a target still keeps its selected objects; only drawing and reading pixels
    // fail.
    Dc dc;
    const Pen old = dc.SelectPen(CreatePen(PS_SOLID, 2, kRed));
    EXPECT_EQ(dc.SelectPen(old), CreatePen(PS_SOLID, 2, kRed));
    EXPECT_EQ(dc.currentPen(), old);
    // A null DC draws nothing and says so.
    EXPECT_TRUE(dc.isNull());
    EXPECT_FALSE(dc.Rectangle(0, 0, 5, 5));
    EXPECT_EQ(dc.GetPixel(0, 0), 0xFFFFFFFFu);
}

TEST(DrawDc, WidePensKeepCapsAndClassicWidePensDrawSolid)
{
    // Flat caps stop at the end point; square caps go half the width beyond.
    auto ends = [](int cap) {
        QImage im = blank(40, 20);
        Dc dc(&im);
        // Half of the width 6 is 3. With square caps the line from 10 to 30 begins at 7 and ends
        // at pixel 32; with flat caps it runs from 10 to pixel 29. The checks allow one pixel
        // either way for rounding.
        dc.SelectPen(ExtCreatePen(PS_GEOMETRIC | cap, 6, LogBrush{BS_SOLID, kBlack, 0}));
        dc.MoveToEx(10, 10);
        dc.LineTo(30, 10);
        // The first and last black pixel in the row of the line; both stay -1 when nothing was
        // drawn.
        int first = -1, last = -1;
        for (int x = 0; x < 40; ++x)
            if (dc.GetPixel(x, 10) == kBlack) {
                if (first < 0)
                    first = x;
                last = x;
            }
        return std::pair<int, int>(first, last);
    };
    const auto flat = ends(PS_ENDCAP_FLAT);
    const auto square = ends(PS_ENDCAP_SQUARE);
    EXPECT_NEAR(flat.first, 10, 1);
    EXPECT_NEAR(flat.second, 29, 1);
    EXPECT_NEAR(square.first, 7, 1);
    EXPECT_NEAR(square.second, 32, 1);

    // CreatePen turns a dotted style into a solid one when the pen is wider than one pixel, and at
    // width 1 it keeps the dots.
    EXPECT_EQ(CreatePen(PS_DOT, 3, kRed).style & PS_STYLE_MASK, PS_SOLID);
    EXPECT_EQ(CreatePen(PS_DOT, 1, kRed).style & PS_STYLE_MASK, PS_DOT);
    // A cosmetic pen is one pixel wide whatever width is asked for.
    EXPECT_EQ(ExtCreatePen(PS_COSMETIC | PS_SOLID, 7, LogBrush{}).width, 1);
}

TEST(DrawDc, DottedCosmeticPenLeavesGaps)
{
    QImage im = blank(60, 5);
    Dc dc(&im);
    dc.SetBkMode(TRANSPARENT);
    dc.SelectPen(CreatePen(PS_DOT, 1, kBlack));
    dc.MoveToEx(0, 2);
    dc.LineTo(60, 2);
    int ink = 0;
    for (int x = 0; x < 60; ++x)
        ink += dc.GetPixel(x, 2) == kBlack;
    // The exact dot pattern is left open. Between a quarter and three quarters of the 60 pixels
    // must be ink, which rules out a solid line and a nearly empty one.
    EXPECT_GT(ink, 15);
    EXPECT_LT(ink, 45);
}

TEST(DrawDc, PathsFillStrokeAndClip)
{
    QImage im = blank(50, 50);
    Dc dc(&im);
    dc.SelectBrush(CreateSolidBrush(kRed));
    dc.SelectPen(CreatePen(PS_SOLID, 1, kBlack));
    dc.BeginPath();
    dc.MoveToEx(10, 10);
    dc.LineTo(40, 10);
    dc.LineTo(40, 40);
    dc.LineTo(10, 40);
    dc.CloseFigure();
    // Nothing is drawn while the path is open.
    EXPECT_EQ(dc.GetPixel(10, 10), kWhite);
    dc.EndPath();
    EXPECT_TRUE(dc.FillPath());
    EXPECT_EQ(dc.GetPixel(20, 20), kRed);
    // FillPath uses the brush without the pen, so the corner (10, 10) is red and not black, and
    // the right and bottom bounds at 40 are left out.
    EXPECT_EQ(dc.GetPixel(10, 10), kRed);
    EXPECT_EQ(dc.GetPixel(40, 40), kWhite);
    EXPECT_FALSE(dc.FillPath()); // the path is used up

    // Clip to a triangle: a full fill lands only inside it.
    QImage im2 = blank(50, 50);
    Dc dc2(&im2);
    dc2.BeginPath();
    const GdiPoint tri[] = {{0, 0}, {50, 0}, {0, 50}};
    // Between BeginPath and EndPath the polygon goes into the path instead of onto the image.
    dc2.Polygon(tri, 3);
    dc2.EndPath();
    EXPECT_TRUE(dc2.SelectClipPath(RGN_COPY));
    dc2.FillRect(GdiRect{0, 0, 50, 50}, CreateSolidBrush(kBlue));
    EXPECT_EQ(dc2.GetPixel(45, 45), 0xFFFFFFFFu); // outside the clip
    // The clip has to go before the pixels outside the triangle can be read; with it in place they
    // answer 0xFFFFFFFF whatever the image holds.
    dc2.SelectClipRgn(nullptr);
    EXPECT_EQ(dc2.GetPixel(5, 5), kBlue);
    EXPECT_EQ(dc2.GetPixel(48, 0), kBlue);
    EXPECT_EQ(dc2.GetPixel(45, 45), kWhite);
    // The slanted side runs where x + y = 50. The sum here is 52, just outside, while (48, 0)
    // above gives 48 and is filled.
    EXPECT_EQ(dc2.GetPixel(26, 26), kWhite);
    // Fills a spot the triangle kept out, which shows that removing the clip also frees drawing
    // and not just reading.
    dc2.FillRect(GdiRect{40, 40, 50, 50}, CreateSolidBrush(kBlue));
    EXPECT_EQ(dc2.GetPixel(45, 45), kBlue);

    // Stroke and fill together, with an open figure closed for the fill.
    QImage im3 = blank(50, 50);
    Dc dc3(&im3);
    dc3.SelectBrush(CreateSolidBrush(kRed));
    dc3.SelectPen(CreatePen(PS_SOLID, 1, kBlack));
    dc3.BeginPath();
    const GdiPoint open[] = {{5, 5}, {45, 5}, {45, 45}, {5, 45}};
    dc3.Polyline(open, 4);
    dc3.EndPath();
    EXPECT_TRUE(dc3.StrokeAndFillPath());
    EXPECT_EQ(dc3.GetPixel(25, 25), kRed);
    EXPECT_EQ(dc3.GetPixel(25, 5), kBlack);
    // The polyline has three sides. The left one, from (5, 45) to (5, 5), exists only because the
    // figure was closed.
    EXPECT_EQ(dc3.GetPixel(5, 25), kBlack); // the closing edge is stroked
}

TEST(DrawDc, ClipRegionLimitsDrawingAndFillRgnPaints)
{
    QImage im = blank(30, 30);
    Dc dc(&im);
    const Region clip = CreateRectRgn(10, 0, 20, 30);
    // The region is handed over by pointer, so that a null pointer can mean no clip at all.
    dc.SelectClipRgn(&clip);
    dc.SelectPen(CreatePen(PS_SOLID, 1, kBlack));
    dc.MoveToEx(0, 5);
    dc.LineTo(30, 5);
    EXPECT_EQ(dc.GetPixel(9, 5), 0xFFFFFFFFu); // outside the clip reads as invalid
    GdiRect box;
    EXPECT_EQ(dc.GetClipBox(&box), SIMPLEREGION);
    EXPECT_EQ(box, (GdiRect{10, 0, 20, 30}));
    dc.SelectClipRgn(nullptr);
    // Without a clip the box is the whole device, still as a simple region.
    EXPECT_EQ(dc.GetClipBox(&box), SIMPLEREGION);
    EXPECT_EQ(box, (GdiRect{0, 0, 30, 30}));
    // Reading after the clip is gone shows that the line from 0 to 30 left ink in columns 10 to 19
    // only.
    EXPECT_EQ(dc.GetPixel(9, 5), kWhite);
    EXPECT_EQ(dc.GetPixel(10, 5), kBlack);
    EXPECT_EQ(dc.GetPixel(19, 5), kBlack);
    EXPECT_EQ(dc.GetPixel(20, 5), kWhite);

    const GdiPoint tri[] = {{0, 10}, {29, 10}, {0, 29}};
    dc.FillRgn(CreatePolygonRgn(tri, 3, WINDING), CreateSolidBrush(kRed));
    EXPECT_EQ(dc.GetPixel(1, 11), kRed);
    EXPECT_EQ(dc.GetPixel(28, 28), kWhite);
}

TEST(DrawDc, TextInTheSubstitutedJapaneseFontDrawsPixels)
{
    QImage im = blank(200, 60);
    Dc dc(&im);
    LogFont lf;
    // A negative height asks for the size of the character body without the extra room above and
    // below. Three full-width characters of 24 pixels then make a width of 72.
    lf.height = -24;
    lf.charSet = SHIFTJIS_CHARSET;
    lf.faceName = QStringLiteral("ＭＳ ゴシック");
    dc.SelectFont(lf);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(kBlack);
    dc.TextOut(10, 10, QStringLiteral("平面図"));
    dc.GdiFlush();
    EXPECT_GT(countNot(im, 0xFFFFFFFF), 60);
    const GdiSize ext = dc.textExtent(QStringLiteral("平面図"));
    EXPECT_NEAR(ext.cx, 72, 6); // full-width characters are one em wide
    EXPECT_GE(ext.cy, 24);
    // Ink stays inside the text cell.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            if ((im.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                EXPECT_GE(x, 10);
                EXPECT_LT(x, 10 + ext.cx + 1);
                EXPECT_GE(y, 10);
                EXPECT_LT(y, 10 + ext.cy + 1);
            }
}

TEST(DrawDc, TextAlignmentPlacesTheReferencePoint)
{
    auto inkBox = [](unsigned align, int esc = 0) {
        QImage im = blank(300, 200);
        Dc dc(&im);
        LogFont lf;
        lf.height = -20;
        lf.escapement = esc;
        lf.faceName = QStringLiteral("ＭＳ Ｐゴシック");
        dc.SelectFont(lf);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextAlign(align);
        dc.TextOut(150, 100, QStringLiteral("ABCあいう"));
        dc.GdiFlush();
        QRect r;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                if ((im.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                    r |= QRect(x, y, 1, 1);
        return r;
    };
    const QRect lt = inkBox(TA_LEFT | TA_TOP);
    // The same point (150, 100) is the upper left corner of the text here and its lower right
    // corner in the next case, so the ink must lie on opposite sides of it.
    EXPECT_GE(lt.left(), 150);
    EXPECT_GE(lt.top(), 100);
    const QRect rb = inkBox(TA_RIGHT | TA_BOTTOM);
    EXPECT_LE(rb.right(), 150);
    EXPECT_LE(rb.bottom(), 100);
    const QRect cb = inkBox(TA_CENTER | TA_BASELINE);
    EXPECT_NEAR((cb.left() + cb.right()) / 2.0, 150, 4);
    // With the baseline at 100 the letters stand above it, and only short parts may hang a few
    // pixels below.
    EXPECT_LE(cb.top(), 90);
    EXPECT_LE(cb.bottom(), 104);
    // Escapement 900 turns the text to run upwards.
    const QRect up = inkBox(TA_LEFT | TA_BASELINE, 900);
    EXPECT_GT(up.height(), up.width());
    EXPECT_LE(up.bottom(), 101);
}

TEST(DrawDc, VerticalFaceTurnsJapaneseCharacters)
{
    // "一" is one horizontal stroke: lying on its side it becomes vertical.
    auto inkBox = [](const char16_t* face) {
        QImage im = blank(100, 100);
        Dc dc(&im);
        LogFont lf;
        lf.height = -40;
        lf.faceName = QString::fromUtf16(face);
        dc.SelectFont(lf);
        dc.SetBkMode(TRANSPARENT);
        dc.TextOut(20, 20, QStringLiteral("一"));
        dc.GdiFlush();
        QRect r;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                if ((im.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                    r |= QRect(x, y, 1, 1);
        return r;
    };
    const QRect flat = inkBox(u"ＭＳ ゴシック");
    // The @ before the face name asks for the vertical variant, in which Japanese characters lie
    // on their side.
    const QRect turned = inkBox(u"@ＭＳ ゴシック");
    EXPECT_GT(flat.width(), 3 * flat.height());
    EXPECT_GT(turned.height(), 3 * turned.width());
    // The turned stroke must stay in its 40-pixel cell from (20, 20), with one pixel to spare: the
    // turn is made within the cell and not round the text's starting point.
    EXPECT_TRUE(QRect(20, 20, 41, 41).contains(turned));
}

TEST(DrawDc, OpaqueTextFillsItsCell)
{
    QImage im = blank(100, 40);
    Dc dc(&im);
    LogFont lf;
    lf.height = -16;
    lf.faceName = QStringLiteral("ＭＳ 明朝");
    dc.SelectFont(lf);
    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(kBlue);
    dc.TextOut(5, 5, QStringLiteral("図"));
    // The corner of the cell has no ink of the character, so the background colour there shows
    // that the whole cell was filled.
    EXPECT_EQ(dc.GetPixel(5, 5), kBlue);
}

TEST(DrawDc, DrawTextMeasuresWrapsAndAligns)
{
    QImage im = blank(200, 100);
    Dc dc(&im);
    LogFont lf;
    lf.height = -16;
    lf.faceName = QStringLiteral("ＭＳ ゴシック");
    dc.SelectFont(lf);
    dc.SetBkMode(TRANSPARENT);
    QString text = QStringLiteral("一行目\r\n二行目");
    // The bottom starts at 0 because DT_CALCRECT writes the measured size back. The carriage
    // return and line feed count as one break, giving two lines, and three characters of 16 pixels
    // give a width near 48.
    GdiRect r{0, 0, 200, 0};
    const int h = dc.DrawText(text, r, DT_LEFT | DT_CALCRECT);
    EXPECT_EQ(h, 2 * dc.textExtent(QStringLiteral("一")).cy);
    EXPECT_EQ(r.bottom, h);
    EXPECT_NEAR(r.right, 48, 3);
    EXPECT_EQ(countNot(im, 0xFFFFFFFF), 0); // measuring draws nothing

    QString longText = QStringLiteral("あいうえおかきくけこさしすせそ");
    GdiRect narrow{0, 0, 64, 0};
    dc.DrawText(longText, narrow, DT_WORDBREAK | DT_CALCRECT);
    // Fifteen characters of 16 pixels are 240 wide and have to break in a rectangle 64 wide,
    // though the text has no spaces.
    EXPECT_GE(narrow.bottom, 3 * 16);

    QString right = QStringLiteral("右");
    GdiRect box{0, 0, 200, 50};
    dc.DrawText(right, box, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
    dc.GdiFlush();
    QRect ink;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            if ((im.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                ink |= QRect(x, y, 1, 1);
    // A character 16 wide set against the right side at 200 begins at about 184, and in a height
    // of 50 it lies well clear of top and bottom.
    EXPECT_GT(ink.left(), 180);
    EXPECT_GT(ink.top(), 10);
    EXPECT_LT(ink.bottom(), 40);

    // With an ellipsis the text that does not fit is shortened in place.
    QString cut = QStringLiteral("あいうえおかきくけこさしすせそ");
    GdiRect one{0, 60, 64, 80};
    // DT_MODIFYSTRING writes the shortened text back into cut, so the string itself can be
    // checked: it has lost characters, ends in the dots and fits the width of 64 with them.
    dc.DrawText(cut, one, DT_WORDBREAK | DT_WORD_ELLIPSIS | DT_MODIFYSTRING);
    EXPECT_LT(cut.size(), 15);
    EXPECT_TRUE(cut.endsWith(QStringLiteral("..."))) << cut.toStdString();
    EXPECT_LE(dc.textExtent(cut).cx, 64);
}

// Rectangles reaching to the ends of the int range, and more lines than an
// int of pixels holds: measures saturate, drawing lands where it should.
TEST(DrawDc, DrawTextAtTheEndsOfTheCoordinateRange)
{
    QImage im = blank(40, 40);
    Dc dc(&im);
    LogFont lf;
    lf.height = -16;
    dc.SelectFont(lf);
    dc.SetBkMode(TRANSPARENT);
    QString text = QStringLiteral("図面");
    const int lineH = dc.textExtent(text).cy;

    // Only 5 pixels remain to the right and 1 below, less than the text needs, so the sides stop
    // at INT32_MAX instead of wrapping to negative numbers. The height returned is still the true
    // line height.
    GdiRect measure{INT32_MAX - 5, INT32_MAX - 1, INT32_MAX, INT32_MAX};
    EXPECT_EQ(dc.DrawText(text, measure, DT_SINGLELINE | DT_CALCRECT), lineH);
    EXPECT_EQ(measure.right, INT32_MAX);
    EXPECT_EQ(measure.bottom, INT32_MAX);

    // Off the device at either end: nothing drawn.
    GdiRect farDown{0, INT32_MIN, 40, INT32_MIN};
    dc.DrawText(text, farDown, DT_SINGLELINE | DT_BOTTOM | DT_NOCLIP);
    GdiRect farLeft{INT32_MIN, 0, INT32_MIN, 40};
    dc.DrawText(text, farLeft, DT_RIGHT | DT_NOCLIP);
    // Left lies beyond right and top beyond bottom, so both width and height are negative and too
    // large for an int as well.
    GdiRect farRight{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    dc.DrawText(text, farRight, DT_CENTER | DT_WORDBREAK | DT_END_ELLIPSIS);
    dc.GdiFlush();
    EXPECT_EQ(countNot(im, 0xFFFFFFFF), 0);

    // Centred in the whole range: the text sits on the origin.
    GdiRect all{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    // The middle of the range is half a pixel from 0, so about the lower right quarter of the text
    // is on the image. It reaches some 16 pixels across, which leaves (30, 30) white.
    dc.DrawText(text, all, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    dc.GdiFlush();
    EXPECT_GT(countNot(im, 0xFFFFFFFF), 10);
    EXPECT_EQ(im.pixel(30, 30) | 0xFF000000u, 0xFFFFFFFFu);

    // Lines whose total height is beyond an int.
    LogFont tall;
    tall.height = -10000;
    dc.SelectFont(tall);
    // 250000 lines of at least 10000 pixels come to 2.5 thousand million, beyond the 2147483647 an
    // int can hold.
    QString many(250000, u'\n');
    GdiRect r{0, 0, 10, 10};
    EXPECT_EQ(dc.DrawText(many, r, DT_CALCRECT), INT32_MAX);
    EXPECT_EQ(r.bottom, INT32_MAX);
}

// The escapement is any int; the most negative one turns the text as the
// same angle within a turn does.
TEST(DrawDc, TextTurnsAtAnyEscapement)
{
    // Draws the text turned about the middle of the image and returns its ink box, so that two
    // angles can be compared by the place of their ink.
    const auto inkWith = [](std::int32_t escapement) {
        QImage im = blank(60, 60);
        Dc dc(&im);
        LogFont lf;
        lf.height = -16;
        lf.escapement = escapement;
        dc.SelectFont(lf);
        dc.SetBkMode(TRANSPARENT);
        dc.TextOut(30, 30, QStringLiteral("図面"));
        dc.GdiFlush();
        QRect ink;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x)
                if ((im.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                    ink |= QRect(x, y, 1, 1);
        return ink;
    };
    // INT32_MIN is -848 tenths of a degree short of whole turns.
    const QRect most = inkWith(INT32_MIN);
    const QRect same = inkWith(-848);
    ASSERT_FALSE(same.isEmpty());
    EXPECT_NEAR(most.left(), same.left(), 1);
    EXPECT_NEAR(most.top(), same.top(), 1);
    EXPECT_NEAR(most.right(), same.right(), 1);
    EXPECT_NEAR(most.bottom(), same.bottom(), 1);
    EXPECT_FALSE(inkWith(INT32_MAX).isEmpty());
}

// Regions keep to the coordinate range, so their boxes, tests and moves
// never overflow, whatever the viewport origin.
TEST(DrawDc, RegionsStayInTheCoordinateRange)
{
    const Region box = CreateRectRgn(0, 0, 5, 5);
    // An empty rectangle touches nothing, and the one across the whole range, wider than an int
    // can tell, still finds the region.
    EXPECT_FALSE(RectInRegion(box, GdiRect{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN}));
    EXPECT_TRUE(RectInRegion(box, GdiRect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}));

    // Moving out of the range fails and leaves the region.
    Region moved = CreateRectRgn(0, 0, 5, 5);
    // The first move, to 33554432, is accepted and a second one of the same size is refused. A
    // limit is thus kept well below the end of the int range, and the box read below proves that
    // the three failed moves changed nothing.
    EXPECT_EQ(OffsetRgn(moved, 1 << 25, 0), SIMPLEREGION);
    EXPECT_EQ(OffsetRgn(moved, 1 << 25, 0), RGN_ERROR);
    EXPECT_EQ(OffsetRgn(moved, INT32_MAX, INT32_MAX), RGN_ERROR);
    EXPECT_EQ(OffsetRgn(moved, INT32_MIN, INT32_MIN), RGN_ERROR);
    GdiRect b;
    EXPECT_EQ(GetRgnBox(moved, &b), SIMPLEREGION);
    EXPECT_EQ(b, (GdiRect{1 << 25, 0, (1 << 25) + 5, 5}));

    // An ellipse at the end of the int range covers nothing.
    const Region far = CreateEllipticRgn(INT32_MAX - 100, INT32_MAX - 100, INT32_MAX, INT32_MAX);
    EXPECT_EQ(GetRgnBox(far, &b), NULLREGION);

    QImage im = blank(10, 10);
    Dc dc(&im);
    for (const GdiPoint org : {GdiPoint{INT32_MIN, INT32_MIN}, GdiPoint{INT32_MAX, INT32_MAX}}) {
        dc.SetViewportOrgEx(org.x, org.y);
        // The list needs one pointer type. moved is not const like the others, hence the cast.
        for (const Region* clip : {&box, static_cast<const Region*>(&moved), &far}) {
            dc.SelectClipRgn(clip);
            dc.GetClipBox(&b);
            // The kind and place of the clip box are left open here; an origin at either end must
            // merely not wrap it so that left passes right.
            EXPECT_LE(b.left, b.right);
        }
    }
    dc.SetViewportOrgEx(0, 0);
    dc.SelectClipRgn(&box);
    GdiRect clipBox;
    // After the extreme origins a normal one gives the plain clip again, so no trace of them stays
    // in the Dc.
    EXPECT_EQ(dc.GetClipBox(&clipBox), SIMPLEREGION);
    EXPECT_EQ(clipBox, (GdiRect{0, 0, 5, 5}));
}

TEST(DrawDc, BlitsCombineSourceAndDestination)
{
    Dc mem = Dc::createDibSection(16, 16);
    ASSERT_FALSE(mem.isNull());
    ASSERT_NE(mem.bits(), nullptr);
    std::uint32_t* px = mem.bits();
    for (int i = 0; i < 256; ++i)
        px[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x010203);
    const QImage original = gradient(32, 32);
    QImage im = original;
    Dc dc(&im);
    // SRCINVERT is an XOR of source and destination, so the same blit twice restores the image.
    EXPECT_TRUE(dc.BitBlt(4, 4, 16, 16, mem, 0, 0, SRCINVERT));
    EXPECT_NE(im, original);
    EXPECT_TRUE(dc.BitBlt(4, 4, 16, 16, mem, 0, 0, SRCINVERT));
    EXPECT_EQ(im, original);

    EXPECT_TRUE(dc.BitBlt(0, 0, 16, 16, mem, 0, 0, SRCCOPY));
    EXPECT_EQ(im.pixel(5, 3), px[3 * 16 + 5] | 0xFF000000u);
    const QRgb before = original.pixel(20, 20);
    EXPECT_TRUE(dc.BitBlt(16, 16, 16, 16, mem, 0, 0, SRCAND));
    // Destination (20, 20) lies 4 right of and 4 below the corner of the blit, which is source
    // pixel 4 * 16 + 4 = 68. The original value can be used because the copy before stayed in the
    // upper left quarter.
    EXPECT_EQ(im.pixel(20, 20) & 0xFFFFFF, before & px[4 * 16 + 4] & 0xFFFFFF);
    EXPECT_FALSE(dc.BitBlt(0, 0, 4, 4, mem, 0, 0, 0x12345678)); // unknown op
}

// A plain copy must give exactly what the general raster-op path gives:
// black, then the source ORed in. Sources written without alpha, partly
// outside their image, behind a viewport origin, clipped, or the
// destination itself are all covered.
TEST(DrawDc, PlainCopyMatchesTheRasterOpPath)
{
    struct Case {
        const char* name;
        int x, y, w, h, sx, sy;
        int srcOrg, dstOrg; // viewport origins
        bool clip, self;
    };
    const Case cases[] = {
        {"inside", 3, 5, 20, 17, 2, 1, 0, 0, false, false},
        {"whole source", 0, 0, 24, 24, 0, 0, 0, 0, false, false},
        {"destination off the edge", 30, -4, 24, 24, 0, 0, 0, 0, false, false},
        {"source partly outside", 2, 2, 20, 20, 10, -3, 0, 0, false, false},
        {"viewport origins", 1, 2, 12, 12, 3, 4, 5, 3, false, false},
        {"clipped", 0, 0, 24, 24, 0, 0, 0, 0, true, false},
        {"onto itself", 4, 3, 16, 16, 0, 0, 0, 0, false, true},
    };
    int splitCases = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dc mem = Dc::createDibSection(24, 24);
        ASSERT_NE(mem.bits(), nullptr);
        // Renderer rows carry no alpha.
        for (int i = 0; i < 24 * 24; ++i)
            mem.bits()[i] = static_cast<std::uint32_t>(i * 0x01F3A7) & 0xFFFFFFu;
        mem.SetViewportOrgEx(c.srcOrg, c.srcOrg);
        // The three images begin alike: one takes the plain copy, one the long way round and one
        // the copy in row ranges.
        QImage fast = gradient(40, 32), slow = fast, split = fast;
        Dc a(&fast), b(&slow), r(&split);
        for (Dc* dc : {&a, &b, &r}) {
            dc->SetViewportOrgEx(c.dstOrg, c.dstOrg);
            if (c.clip)
                dc->IntersectClipRect(5, 6, 17, 30);
        }
        EXPECT_TRUE(a.BitBlt(c.x, c.y, c.w, c.h, c.self ? a : mem, c.sx, c.sy, SRCCOPY));
        // The same copy with its rows in ranges of three, last first, each
        // on a thread of its own.
        int ranges = 0;
        // The callback gets the number of rows and a function that copies the rows from one number
        // up to, but without, another. It must have all of them copied when it returns, so the
        // threads, which hold copy by reference, are joined inside it.
        EXPECT_TRUE(r.BitBltRows(c.x, c.y, c.w, c.h, c.self ? r : mem, c.sx, c.sy,
                                 [&](int rows, const std::function<void(int, int)>& copy) {
                                     std::vector<std::thread> threads;
                                     // The first range starts at the highest multiple of 3 below
                                     // the row count: 17 rows start at 15 and 24 rows at 21. min()
                                     // shortens the last range, so 17 rows end with 15 and 16.
                                     for (int from = (rows - 1) / 3 * 3; from >= 0; from -= 3, ++ranges)
                                         threads.emplace_back([&copy, from, rows] { copy(from, std::min(rows, from + 3)); });
                                     for (std::thread& t : threads)
                                         t.join();
                                 }));
        EXPECT_EQ(split, fast);
        splitCases += ranges > 1 ? 1 : 0;   // a copy that is not a plain one goes the other way
        if (c.self) {
            // Overlapping rows read the source as it was before the copy.
            for (int yy = 0; yy < c.h; ++yy)
                for (int xx = 0; xx < c.w; ++xx)
                    slow.setPixel(c.x + xx, c.y + yy, gradient(40, 32).pixel(c.sx + xx, c.sy + yy));
        } else {
            // BLACKNESS makes the area 0 and SRCPAINT ORs the source in, and 0 | s = s: the result
            // of a copy by way of two general raster ops.
            EXPECT_TRUE(b.BitBlt(c.x, c.y, c.w, c.h, mem, c.sx, c.sy, BLACKNESS));
            EXPECT_TRUE(b.BitBlt(c.x, c.y, c.w, c.h, mem, c.sx, c.sy, SRCPAINT));
        }
        EXPECT_EQ(fast, slow);
        // Guards against both ways doing nothing and being equal for that reason.
        EXPECT_NE(fast, gradient(40, 32));
        // Equality of RGB32 images ignores alpha: the copy must still set it.
        int clear = 0;
        for (int yy = 0; yy < fast.height(); ++yy)
            for (int xx = 0; xx < fast.width(); ++xx)
                clear += qAlpha(reinterpret_cast<const QRgb*>(fast.constScanLine(yy))[xx]) != 255;
        EXPECT_EQ(clear, 0);
    }
    // If no copy were split any more, the comparisons above would pass without testing the ranges;
    // at least four of the seven cases must have been.
    EXPECT_GE(splitCases, 4);
}

TEST(DrawDc, StretchDibitsReadsTopDownAndBottomUpRows)
{
    // 2x2 BGRA: red, green / blue, white (rows top-down).
    const std::uint32_t topDown[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    QImage im = blank(8, 8, kBlack);
    Dc dc(&im);
    // A negative height means that the first row in memory is the top one. Each source pixel fills
    // a block of 4 x 4, and the return value is the number of source rows, not of rows drawn.
    DibInfo info{2, -2, 32};
    EXPECT_EQ(dc.StretchDIBits(0, 0, 8, 8, 0, 0, 2, 2, topDown, sizeof topDown, info, SRCCOPY), 2);
    EXPECT_EQ(dc.GetPixel(1, 1), kRed);
    EXPECT_EQ(dc.GetPixel(6, 1), RgbColor(0, 255, 0));
    EXPECT_EQ(dc.GetPixel(1, 6), kBlue);
    EXPECT_EQ(dc.GetPixel(6, 6), kWhite);

    // The same rows stored bottom-up give the same picture.
    const std::uint32_t bottomUp[] = {0xFF0000FF, 0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00};
    QImage im2 = blank(8, 8, kBlack);
    Dc dc2(&im2);
    EXPECT_EQ(dc2.StretchDIBits(0, 0, 8, 8, 0, 0, 2, 2, bottomUp, sizeof bottomUp, DibInfo{2, 2, 32}, SRCCOPY), 2);
    EXPECT_EQ(im2, im);

    // Bad headers are refused.
    EXPECT_EQ(dc.StretchDIBits(0, 0, 8, 8, 0, 0, 2, 2, topDown, sizeof topDown, DibInfo{2, -2, 24}, SRCCOPY), 0);
    EXPECT_EQ(dc.StretchDIBits(0, 0, 8, 8, 0, 0, 2, 2, nullptr, 16, info, SRCCOPY), 0);
    EXPECT_EQ(dc.StretchDIBits(0, 0, 8, 8, 0, 0, 2, 2, topDown, sizeof topDown, DibInfo{0, -2, 32}, SRCCOPY), 0);
    EXPECT_EQ(dc.StretchDIBits(0, 0, 8, 8, 0, 0, 2, 2, topDown, sizeof topDown - 4, info, SRCCOPY), 0);
}

TEST(DrawDc, SetDibitsToDevicePutsABandOfRows)
{
    // A band of 3 rows, 4 wide, top-down, put at rows 5..7 from column 1.
    std::vector<std::uint32_t> band(12);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            band[static_cast<size_t>(r * 4 + c)] = 0xFF000000u | static_cast<std::uint32_t>((r + 1) * 40) << 8 | static_cast<std::uint32_t>(c * 50);
    QImage im = blank(10, 10);
    Dc dc(&im);
    // Starting at source column 1, three of the four columns are left, so columns 0 to 2 are
    // written although a width of 10 is asked for. The last of them in row 7 is row 2, column 3 of
    // the band.
    EXPECT_EQ(dc.SetDIBitsToDevice(0, 5, 10, 3, 1, 0, 0, 3, band.data(), band.size() * 4, DibInfo{4, -3, 32}), 3);
    EXPECT_EQ(im.pixel(0, 5) & 0xFFFFFF, band[1] & 0xFFFFFF);
    EXPECT_EQ(im.pixel(2, 7) & 0xFFFFFF, band[2 * 4 + 3] & 0xFFFFFF);
    EXPECT_EQ(im.pixel(3, 6) & 0xFFFFFF, 0xFFFFFFu); // past the DIB's width
    EXPECT_EQ(im.pixel(0, 4) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(im.pixel(0, 8) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(DrawDc, SetDibitsToDeviceReadsBottomUpRowsFromTheBottom)
{
    // Bottom-up, 1 wide, 4 high: memory holds the rows lowest first.
    const std::uint32_t rows[] = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004};
    QImage im = blank(3, 6);
    Dc dc(&im);
    EXPECT_EQ(dc.SetDIBitsToDevice(1, 1, 1, 4, 0, 0, 0, 4, rows, sizeof rows, DibInfo{1, 4, 32}), 4);
    EXPECT_EQ(im.pixel(1, 1) & 0xFF, 4u); // the top row is the last in memory
    EXPECT_EQ(im.pixel(1, 4) & 0xFF, 1u);
    // Only rows 2..3 (from the bottom) in the buffer: they land at the top.
    QImage im2 = blank(3, 6);
    Dc dc2(&im2);
    // The pointer goes to the third row in memory and the start row 2 says which rows of the whole
    // picture these are. The picture is placed as if complete, so its upper two rows land at y = 1
    // and 2 and the rest stays white.
    EXPECT_EQ(dc2.SetDIBitsToDevice(1, 1, 1, 4, 0, 0, 2, 2, rows + 2, 8, DibInfo{1, 4, 32}), 2);
    EXPECT_EQ(im2.pixel(1, 1) & 0xFF, 4u);
    EXPECT_EQ(im2.pixel(1, 2) & 0xFF, 3u);
    EXPECT_EQ(im2.pixel(1, 3) & 0xFFFFFF, 0xFFFFFFu);
}

// Offsets and sizes anywhere in the int range: rows are placed without
// overflow and what lands off the device is simply not seen.
TEST(DrawDc, SetDibitsToDeviceTakesAnyOffsetAndSize)
{
    const std::uint32_t rows[] = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004};
    const QImage white = blank(6, 6);
    // drawn is the expected return value, which does not tell whether something was visible: rows
    // set off the device still count as 4, while a source position outside the DIB gives 0.
    struct Case {
        const char* name;
        int x, y, w, h, sx, sy;
        int dibHeight;
        int drawn;
    };
    const Case cases[] = {
        {"source column far left", 0, 0, 1, 4, INT32_MIN, 0, -4, 0},
        {"source row far below, top-down", 0, 0, 1, 4, 0, INT32_MAX, -4, 0},
        {"source row far above, top-down", 0, 0, 1, 4, 0, INT32_MIN, -4, 0},
        {"source row far below, bottom-up", 0, 0, 1, 4, 0, INT32_MAX, 4, 0},
        {"source row far above, bottom-up", 0, 0, 1, 4, 0, INT32_MIN, 4, 0},
        {"destination far right and down", INT32_MAX, INT32_MAX, 1, 4, 0, 0, -4, 4},
        {"destination far left and up", INT32_MIN, INT32_MIN, 1, 4, 0, 0, 4, 4},
        {"bottom-up rows at the foot of a huge band", 0, 0, INT32_MAX, INT32_MAX, 0, 0, 4, 4},
        {"huge band reaching down from far above", 0, INT32_MIN, 1, INT32_MAX, 0, 0, -4, 4},
    };
    for (const Case& c : cases) {
        QImage im = white;
        Dc dc(&im);
        EXPECT_EQ(dc.SetDIBitsToDevice(c.x, c.y, c.w, c.h, c.sx, c.sy, 0, 4, rows, sizeof rows,
                                       DibInfo{1, c.dibHeight, 32}),
                  c.drawn)
            << c.name;
        EXPECT_EQ(im, white) << c.name;
    }
    // A destination taller than the DIB: top-down rows from its top,
    // bottom-up rows at its foot.
    QImage im = white;
    Dc dc(&im);
    // The asked height is 6 and the DIB has 4 rows. Top-down they take rows 0 to 3; bottom-up they
    // take rows 2 to 5, the first in memory at the foot.
    EXPECT_EQ(dc.SetDIBitsToDevice(1, 0, 1, 6, 0, 0, 0, 4, rows, sizeof rows, DibInfo{1, -4, 32}), 4);
    EXPECT_EQ(dc.SetDIBitsToDevice(3, 0, 1, 6, 0, 0, 0, 4, rows, sizeof rows, DibInfo{1, 4, 32}), 4);
    EXPECT_EQ(im.pixel(1, 0) & 0xFF, 1u);
    EXPECT_EQ(im.pixel(1, 3) & 0xFF, 4u);
    EXPECT_EQ(im.pixel(1, 4) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(im.pixel(3, 1) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(im.pixel(3, 2) & 0xFF, 4u);
    EXPECT_EQ(im.pixel(3, 5) & 0xFF, 1u);
}

TEST(DrawDc, GetDibitsReadsRowsBackEitherWay)
{
    QImage im = blank(3, 2);
    Dc dc(&im);
    dc.SetPixel(0, 0, kRed);
    dc.SetPixel(2, 1, kBlue);
    std::uint32_t buf[8] = {};
    // The buffer is 4 wide and the image 3, so the fourth pixel of a row comes back as 0. The top
    // byte is 0 for real pixels too.
    EXPECT_EQ(dc.GetDIBits(0, 2, buf, sizeof buf, DibInfo{4, -2, 32}), 2);
    EXPECT_EQ(buf[0], 0x00FF0000u); // red as BGRA bytes
    EXPECT_EQ(buf[3], 0u);          // past the image
    EXPECT_EQ(buf[4 + 2], 0x000000FFu);
    EXPECT_EQ(dc.GetDIBits(0, 2, buf, sizeof buf, DibInfo{4, 2, 32}), 2);
    // Bottom-up, row 1 of the image comes first, so its blue pixel moves from index 6 to 2 and the
    // red one from 0 to 4.
    EXPECT_EQ(buf[2], 0x000000FFu); // bottom row first
    EXPECT_EQ(buf[4], 0x00FF0000u);
    // Two rows of four pixels take exactly the 32 bytes of buf; one byte less is refused before
    // anything is read back.
    EXPECT_EQ(dc.GetDIBits(0, 2, buf, sizeof buf - 1, DibInfo{4, 2, 32}), 0); // too small
    EXPECT_EQ(dc.GetDIBits(0, 2, buf, sizeof buf, DibInfo{4, 2, 24}), 0);
}

TEST(DrawDc, StretchBltScalesAndMirrors)
{
    Dc mem = Dc::createDibSection(2, 1);
    mem.bits()[0] = 0xFFFF0000; // red
    mem.bits()[1] = 0xFF0000FF; // blue
    QImage im = blank(10, 2);
    Dc dc(&im);
    EXPECT_TRUE(dc.StretchBlt(0, 0, 10, 2, mem, 0, 0, 2, 1, SRCCOPY));
    EXPECT_EQ(dc.GetPixel(0, 0), kRed);
    EXPECT_EQ(dc.GetPixel(9, 1), kBlue);
    // A negative width runs to the left from x = 9 and so covers columns 0 to 9 again, mirrored:
    // the first source pixel, red, is now at the right end.
    EXPECT_TRUE(dc.StretchBlt(9, 0, -10, 2, mem, 0, 0, 2, 1, SRCCOPY));
    EXPECT_EQ(dc.GetPixel(0, 0), kBlue);
    EXPECT_EQ(dc.GetPixel(9, 0), kRed);
}

TEST(DrawDc, ViewportOriginShiftsDrawingAndHatchStaysOnTheDevice)
{
    QImage im = blank(20, 20);
    Dc dc(&im);
    dc.SetViewportOrgEx(5, 6);
    dc.SelectPen(CreatePen(PS_SOLID, 1, kBlack));
    dc.MoveToEx(0, 0);
    dc.LineTo(3, 0);
    // With the origin at 0 again, the coordinates read below are those of the device. The line of
    // three pixels from (0, 0) must lie at x = 5 to 7, y = 6.
    dc.SetViewportOrgEx(0, 0);
    EXPECT_EQ(dc.GetPixel(5, 6), kBlack);
    EXPECT_EQ(dc.GetPixel(7, 6), kBlack);
    EXPECT_EQ(dc.GetPixel(0, 0), kWhite);
}

TEST(DrawDc, NonImageTargetsDrawRasterOpsAsCopyPen)
{
    QPixmap pm(20, 20);
    pm.fill(Qt::white);
    {
        Dc dc(static_cast<QPaintDevice*>(&pm));
        EXPECT_FALSE(dc.isNull());
        EXPECT_EQ(dc.GetDeviceCaps(HORZRES), 20);
        dc.SetROP2(R2_XORPEN);
        dc.SelectPen(CreatePen(PS_SOLID, 1, kRed));
        dc.MoveToEx(0, 10);
        dc.LineTo(20, 10);
        // A line of no length at the current position, which must do no harm.
        dc.LineTo(20, 10);
    }
    const QImage im = pm.toImage();
    // XOR with white would have left cyan; plain red shows that the pen was copied. The Dc has
    // ended by then, so the pixmap is free to be read.
    EXPECT_EQ(im.pixel(5, 10) & 0xFFFFFF, qRgb(255, 0, 0) & 0xFFFFFF);
}

TEST(DrawDc, OutsidePainterKeepsItsTransformAsDeviceSpace)
{
    QImage im = blank(30, 30);
    QPainter painter(&im);
    // The shift was set by the caller before the Dc began. The Dc works on top of it: its (0, 0)
    // is pixel (10, 5), and the line of length 5 ends at pixel 14.
    painter.translate(10, 5);
    {
        Dc dc(&painter);
        dc.SelectPen(CreatePen(PS_SOLID, 1, kBlack));
        dc.SelectBrush(CreateSolidBrush(kRed));
        dc.MoveToEx(0, 0);
        dc.LineTo(5, 0);
        dc.Rectangle(0, 5, 6, 11);
    }
    painter.end();
    EXPECT_EQ(im.pixel(10, 5) & 0xFFFFFF, 0u);
    EXPECT_EQ(im.pixel(14, 5) & 0xFFFFFF, 0u);
    EXPECT_EQ(im.pixel(15, 5) & 0xFFFFFF, 0xFFFFFFu);
    // Minus the shift this is (2, 7), inside the rectangle from (0, 5), so the brush follows the
    // caller's transform as the pen does.
    EXPECT_EQ(im.pixel(12, 12) & 0xFFFFFF, 0xFF0000u);
}

TEST(DrawDc, PrinterTargetPrintsPagesToTheEnd)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("out.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    Dc dc(static_cast<QPaintDevice*>(&printer));
    // A resolution above that of a screen shows that the values come from the printer.
    EXPECT_GT(dc.GetDeviceCaps(LOGPIXELSX), 96);
    EXPECT_GT(dc.GetDeviceCaps(PHYSICALWIDTH), dc.GetDeviceCaps(PHYSICALOFFSETX));
    dc.SetROP2(R2_XORPEN); // drawn as copy pen on paper
    dc.SelectPen(CreatePen(PS_SOLID, 5, kBlack));
    dc.MoveToEx(100, 100);
    EXPECT_TRUE(dc.LineTo(1000, 1000));
    dc.GdiFlush(); // keeps the job open
    EXPECT_TRUE(dc.NewPage());
    LogFont lf;
    lf.height = -100;
    lf.faceName = QStringLiteral("ＭＳ 明朝");
    dc.SelectFont(lf);
    EXPECT_TRUE(dc.TextOut(100, 100, QStringLiteral("見積書")));
    dc.EndDoc();
    // Once the document has ended, drawing fails instead of starting a new one.
    EXPECT_FALSE(dc.LineTo(0, 0));
    EXPECT_GT(QFileInfo(file).size(), 500);
}

// A small picture stretched over paper with AND (a sheet's elevation) goes
// into the document at its own size, the device scaling it: its white lets
// what is under it show, its other pixels cover it.
TEST(DrawDc, APictureAndedOntoPaperKeepsItsOwnSize)
{
    REQUIRE_OUTSIDE_TOOLS(QStringLiteral("pdfimages"), QStringLiteral("pdftoppm"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("out.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    QImage picture(16, 8, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int y = 0; y < 8; ++y)
        for (int x = 8; x < 16; ++x)
            picture.setPixel(x, y, qRgb(255, 0, 0));   // right half red, left half white
    {
        Dc dc(static_cast<QPaintDevice*>(&printer));
        dc.SelectPen(CreatePen(PS_NULL, 0, kBlack));
        dc.SelectBrush(CreateSolidBrush(kBlack));
        // The black ground makes the AND visible: white over it leaves black, and red has to cover
        // it. Without the ground the white half could not be told from a white picture that hides
        // what is below.
        EXPECT_TRUE(dc.Rectangle(0, 0, 3200, 1600));
        EXPECT_TRUE(dc.DrawImage(0, 0, 3200, 1600, picture, 0, 0, 16, 8, SRCAND));
        dc.EndDoc();
    }
    QString list;
    ASSERT_TRUE(outsidetool::runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file}, &list));
    const QStringList lines = list.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 3) << list.toStdString();
    // The first two lines of the listing are its heading and a rule. Columns 3 and 4 hold width
    // and height, which must be the 16 x 8 of the source and not the 3200 x 1600 of the target.
    for (int i = 2; i < lines.size(); ++i) {
        const QStringList cols = lines[i].simplified().split(QLatin1Char(' '));
        ASSERT_GE(cols.size(), 5);
        EXPECT_EQ(cols[3], QStringLiteral("16")) << lines[i].toStdString();
        EXPECT_EQ(cols[4], QStringLiteral("8")) << lines[i].toStdString();
    }
    // The page at 50 dpi: black under the white half, red over the rest.
    ASSERT_TRUE(outsidetool::runTool(QStringLiteral("pdftoppm"),
                                     {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-png"),
                                      QStringLiteral("-singlefile"), file, dir.filePath(QStringLiteral("page"))}));
    const QImage page(dir.filePath(QStringLiteral("page.png")));
    ASSERT_FALSE(page.isNull());
    // Device coordinates are scaled down to the 50 dpi page: at 1200 dots an inch k is 1/24, so
    // 800 becomes 33 and 2400 becomes 100. These are the middles of the left and the right half.
    const double k = 50.0 / printer.resolution();   // page pixels a device pixel
    // The rendered page includes the margins while the Dc counts from the printable area, so its
    // corner has to be added.
    const QPoint origin = printer.pageLayout().paintRectPixels(50).topLeft();
    EXPECT_EQ(page.pixel(origin + QPoint(int(800 * k), int(800 * k))) & 0xFFFFFF, 0u);
    EXPECT_EQ(page.pixel(origin + QPoint(int(2400 * k), int(800 * k))) & 0xFFFFFF, 0xFF0000u);
}

TEST(DrawDc, HugeCoordinatesDoNotOverflow)
{
    QImage im = blank(10, 10);
    Dc dc(&im);
    dc.SelectPen(CreatePen(PS_SOLID, 1, kBlack));
    dc.SelectBrush(CreateSolidBrush(kRed));
    dc.MoveToEx(INT32_MIN, INT32_MIN);
    dc.LineTo(INT32_MAX, INT32_MAX);
    // The width, INT32_MAX - INT32_MIN, does not fit an int. Many calls here have no expected
    // picture: what counts is that the arithmetic on their arguments stays defined.
    dc.Rectangle(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    dc.Ellipse(-5, -5, INT32_MAX, 3);
    // Both the current position left by the calls above and the new end point are now moved by an
    // origin at the ends of the range.
    dc.SetViewportOrgEx(INT32_MAX, INT32_MIN);
    dc.LineTo(0, 0);
    const GdiPoint pts[] = {{INT32_MIN, 0}, {INT32_MAX, 0}, {0, INT32_MAX}};
    Dc mem = Dc::createDibSection(4, 4);
    dc.BitBlt(INT32_MAX, INT32_MIN, 4, 4, mem, INT32_MIN, INT32_MAX, SRCCOPY); // lands nowhere
    // INT32_MIN has no positive counterpart in an int, so a mirrored size of this amount cannot
    // simply be negated; the call answers false.
    EXPECT_FALSE(dc.StretchBlt(0, 0, INT32_MIN, 4, mem, INT32_MAX, 0, INT32_MIN, 4, SRCCOPY));
    EXPECT_FALSE(dc.DrawImage(INT32_MAX, 0, INT32_MIN, INT32_MIN, im, INT32_MIN, 0, INT32_MIN, 2, SRCCOPY));
    const std::uint32_t px[4] = {};
    EXPECT_EQ(dc.StretchDIBits(INT32_MIN, 0, 4, 4, INT32_MAX, 0, INT32_MIN, 2, px, sizeof px, DibInfo{2, 2, 32}, SRCCOPY), 0);
    EXPECT_TRUE(dc.PatBlt(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, PATCOPY));
    const Region huge = CreatePolygonRgn(pts, 3, WINDING);
    EXPECT_FALSE(huge.isNull());
    // The triangle is as wide as the range, with its top side at y = 0. A point just below that
    // side is inside and one just above is not, so the shape is kept although its corners lie far
    // out.
    EXPECT_TRUE(PtInRegion(huge, 0, 10));
    EXPECT_FALSE(PtInRegion(huge, 0, -10));
    const int counts[] = {3};
    EXPECT_TRUE(PtInRegion(CreatePolyPolygonRgn(pts, counts, 1, ALTERNATE), 0, 10));
    EXPECT_FALSE(CreateEllipticRgn(INT32_MIN, 0, INT32_MAX, 10).isNull());
}

// Axis-aligned figures are written straight into the pixels; every figure
// must come out exactly as the painter draws it. Random figures, pens,
// brushes, clips and origins are drawn both ways and compared pixel by pixel.
namespace {

// Covers one scope with the direct route off and turns it on at the end, also when an assertion
// leaves the scope early.
struct DirectOff {
    DirectOff() { Dc::setDirectPixels(false); }
    ~DirectOff() { Dc::setDirectPixels(true); }
};

enum class Call { StrokePath, FillPath, StrokeAndFillPath, Polyline, Polygon, LineTo, Rectangle };

// Holds what drawCase needs to draw the same picture twice; the random choices are made before, so
// both ways get equal input.
struct Case {
    std::vector<std::vector<GdiPoint>> figures;
    std::vector<bool> closeFigure;
    std::vector<int> extra; // paths: 1 a stray move first, 2 a line on after closing
    Call call = Call::StrokePath;
    Pen pen;
    Brush brush;
    float miter = 10.0f;
    int bkMode = TRANSPARENT;
    int rop = R2_COPYPEN;
    int clip = 0; // 0 none, 1 one rectangle, 2 two rectangles
    GdiPoint origin{0, 0};
};

// Right-angle outlines with the odd straight run, turn back or slant mixed in.
std::vector<GdiPoint> figure(std::mt19937& rng, int kind)
{
    // Both limits are included, so c(0, 5) has six outcomes.
    auto c = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<GdiPoint> p;
    const int x = c(-10, 60), y = c(-10, 50);
    switch (kind) {
    case 0: { // rectangle, either turn
        const int w = c(0, 30), h = c(0, 25);
        p = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
        if (c(0, 1))
            p = {{x, y}, {x, y + h}, {x + w, y + h}, {x + w, y}};
        break;
    }
    case 1: // segment along an axis, either way
        p = c(0, 1) ? std::vector<GdiPoint>{{x, y}, {x + c(-30, 30), y}}
                    : std::vector<GdiPoint>{{x, y}, {x, y + c(-30, 30)}};
        break;
    case 2: { // staircase of right angles, sometimes going straight on
        p.push_back({x, y});
        int cx = x, cy = y;
        const int n = c(2, 6);
        for (int i = 0; i < n; ++i) {
            // For i = 0 the step is sideways unless the draw gives 0; for i = 1 it is upright
            // unless the draw gives 0. Steps of length 0 may occur and leave doubled points.
            if ((i % 2 == 0) != (c(0, 5) == 0))
                cx += c(-20, 20);
            else
                cy += c(-20, 20);
            p.push_back({cx, cy});
        }
        break;
    }
    case 3: // turn back on itself
        // Goes 20 to the right and 15 back over its own line, so pixels there could be drawn
        // twice, which matters in XOR.
        p = {{x, y}, {x + 20, y}, {x + 5, y}};
        break;
    default: // slanted
        p = {{x, y}, {x + c(1, 30), y + c(1, 30)}, {x, y + c(5, 30)}};
        break;
    }
    return p;
}

Case randomCase(std::mt19937& rng)
{
    // Draws are sequenced in statements, so every compiler makes the same cases.
    auto c = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto colourOf = [&] {
        const int r = c(0, 255), g = c(0, 255);
        return RgbColor(r, g, c(0, 255));
    };
    Case k;
    const int figs = c(0, 5) == 0 ? 2 : 1;
    for (int i = 0; i < figs; ++i) {
        // The slanted and turning kinds are rare on purpose of the odds: 1 in 16 figures for the
        // two together, against 1 in 2 for rectangles.
        const int kind = c(0, 9) < 5 ? 0 : c(0, 9) < 5 ? 1 : c(0, 3) < 3 ? 2 : c(3, 4);
        k.figures.push_back(figure(rng, kind));
        k.closeFigure.push_back(c(0, 2) > 0);
        const int e = c(0, 5);
        k.extra.push_back(e < 2 ? e + 1 : 0);
    }
    k.call = static_cast<Call>(c(0, 6));
    const int caps[] = {PS_ENDCAP_SQUARE, PS_ENDCAP_FLAT, PS_ENDCAP_ROUND};
    const int joins[] = {PS_JOIN_MITER, PS_JOIN_ROUND, PS_JOIN_BEVEL};
    // PS_SOLID stands three times among seven entries, so nearly half of the pens are solid.
    const int styles[] = {PS_SOLID, PS_SOLID, PS_SOLID, PS_INSIDEFRAME, PS_DASH, PS_DOT, PS_NULL};
    const COLORREF colour = colourOf();
    const int style = styles[c(0, 6)];
    if (c(0, 3) == 0) {
        const int width = c(0, 4);
        k.pen = CreatePen(style, width, colour);
    } else {
        LogBrush lb;
        lb.style = BS_SOLID;
        lb.color = colour;
        const int cap = caps[c(0, 2)];
        const int join = joins[c(0, 2)];
        const int width = c(1, 7);
        k.pen = ExtCreatePen(PS_GEOMETRIC | style | cap | join, width, lb);
    }
    const COLORREF fill = colourOf();
    switch (c(0, 3)) {
    case 0: k.brush = CreateSolidBrush(fill); break;
    case 1: k.brush = NullBrush(); break;
    default: k.brush = CreateHatchBrush(c(0, 5), fill); break;
    }
    const float miters[] = {1.0f, 2.0f, 10.0f};
    k.miter = miters[c(0, 2)];
    k.bkMode = c(0, 1) ? TRANSPARENT : OPAQUE;
    k.rop = c(0, 7) == 0 ? R2_XORPEN : R2_COPYPEN;
    k.clip = c(0, 5) == 0 ? 1 : c(0, 9) == 0 ? 2 : 0;
    k.origin = c(0, 2) == 0 ? GdiPoint{c(-15, 15), c(-15, 15)} : GdiPoint{0, 0};
    return k;
}

void drawCase(QImage& im, const Case& k)
{
    Dc dc(&im);
    // The whole state is set before the clip and the figures, in the same order for both pictures.
    dc.SelectPen(k.pen);
    dc.SelectBrush(k.brush);
    dc.SetMiterLimit(k.miter);
    dc.SetBkMode(k.bkMode);
    dc.SetBkColor(RgbColor(10, 200, 30));
    dc.SetROP2(k.rop);
    dc.SetViewportOrgEx(k.origin.x, k.origin.y);
    if (k.clip == 1) {
        const Region r = CreateRectRgn(5, 8, 50, 40);
        dc.SelectClipRgn(&r);
    } else if (k.clip == 2) {
        Region r = CreateRectRgn(5, 8, 30, 30);
        // The region is both source and result. Its two rectangles leave a gap between columns 30
        // and 35, so a figure across it is cut twice.
        CombineRgn(r, r, CreateRectRgn(35, 20, 70, 55), RGN_OR);
        dc.SelectClipRgn(&r);
    }
    const bool path = k.call == Call::StrokePath || k.call == Call::FillPath || k.call == Call::StrokeAndFillPath;
    if (path) {
        dc.BeginPath();
        for (size_t i = 0; i < k.figures.size(); ++i) {
            const auto& f = k.figures[i];
            // A move directly followed by another move adds no line, yet it stands in the path and
            // must not upset either way of drawing.
            if (k.extra[i] == 1)
                dc.MoveToEx(f[0].y, f[0].x);
            dc.MoveToEx(f[0].x, f[0].y);
            for (size_t j = 1; j < f.size(); ++j)
                dc.LineTo(f[j].x, f[j].y);
            if (k.closeFigure[i])
                dc.CloseFigure();
            if (k.extra[i] == 2)
                dc.LineTo(f.back().x, f.back().y + 12);
        }
        dc.EndPath();
        if (k.call == Call::StrokePath)
            dc.StrokePath();
        else if (k.call == Call::FillPath)
            dc.FillPath();
        else
            dc.StrokeAndFillPath();
        return;
    }
    for (const auto& f : k.figures) {
        const int n = static_cast<int>(f.size());
        switch (k.call) {
        case Call::Polyline: dc.Polyline(f.data(), n); break;
        case Call::Polygon: dc.Polygon(f.data(), n); break;
        case Call::LineTo: dc.MoveToEx(f[0].x, f[0].y); dc.LineTo(f[1].x, f[1].y); break;
        // Rectangle needs two opposite corners. For a figure of two points the index 2 % 2 is 0,
        // which asks for an empty rectangle.
        default: dc.Rectangle(f[0].x, f[0].y, f[2 % n].x, f[2 % n].y); break;
        }
    }
}

} // namespace

TEST(DrawDcDirect, AxisAlignedFiguresDrawAsThePainterDraws)
{
    std::mt19937 rng(20261214);
    int differing = 0;
    // Cases the direct route drew (a figure or more) and cases it left to the
    // painter: with only one kind the comparison would show nothing.
    int directCases = 0, painterCases = 0;
    for (int i = 0; i < 6000; ++i) {
        const Case k = randomCase(rng);
        QImage direct = gradient(80, 64), painted = gradient(80, 64);
        // The counter never starts from 0 here, as earlier drawings have raised it; only the
        // change during this drawing tells whether the direct route took part.
        const std::uint64_t before = Dc::directPixelFigures();
        drawCase(direct, k);
        // A case with two figures counts as direct when at least one of them went that way.
        ++(Dc::directPixelFigures() != before ? directCases : painterCases);
        {
            DirectOff off;
            const std::uint64_t offBefore = Dc::directPixelFigures();
            drawCase(painted, k);
            // If the switch had no effect, both pictures would come from the same route and be
            // equal for the wrong reason.
            EXPECT_EQ(Dc::directPixelFigures(), offBefore) << "case " << i << " went direct while switched off";
        }
        if (direct != painted) {
            int bad = 0, fx = -1, fy = -1;
            for (int y = 0; y < direct.height(); ++y)
                for (int x = 0; x < direct.width(); ++x)
                    if (direct.pixel(x, y) != painted.pixel(x, y) && bad++ == 0) {
                        fx = x;
                        fy = y;
                    }
            if (++differing <= 20)
                ADD_FAILURE() << "case " << i << ": call " << int(k.call) << ", pen style 0x" << std::hex
                              << k.pen.style << std::dec << " width " << k.pen.width << ", brush "
                              << k.brush.style << ", miter " << k.miter << ", figure 0 of "
                              << k.figures[0].size() << " points from (" << k.figures[0][0].x << ","
                              << k.figures[0][0].y << "), " << bad << " pixels differ, first at (" << fx << ","
                              << fy << ") direct " << std::hex << direct.pixel(fx, fy) << " painted "
                              << painted.pixel(fx, fy) << std::dec << " pts " << [&] {
                                     std::string t;
                                     for (const auto& f : k.figures) {
                                         for (const auto& q : f)
                                             t += "(" + std::to_string(q.x) + "," + std::to_string(q.y) + ")";
                                         t += " | ";
                                     }
                                     return t;
                                 }() << " origin " << k.origin.x << "," << k.origin.y << " clip " << k.clip;
        }
    }
    EXPECT_EQ(differing, 0);
    // The limits keep the comparison meaningful on both sides: if nearly everything went one way,
    // equal pictures would say little.
    EXPECT_GE(directCases, 500) << painterCases << " went to the painter";
    EXPECT_GE(painterCases, 500) << directCases << " went direct";
}

// One-pixel slanted polylines in copy mode (a line view's outlines) are set
// straight into the pixels too, and must match the painter pixel for pixel:
// at the joints, where a clip rectangle cuts them, at the image's edges and
// where they leave the image altogether.
namespace {

enum class ThinCall { PolylineTo, Polyline, LineTo };

// A chain of points, the call that draws it, and where it lands. The pen is always solid and one
// pixel wide.
struct ThinCase {
    std::vector<GdiPoint> pts;
    ThinCall call = ThinCall::PolylineTo;
    bool clip = false; // the rectangle (10, 8)-(30, 22)
    GdiPoint origin{0, 0};
};

// A small image, so that lines often meet its edges and the clip rectangle.
constexpr int kThinW = 40, kThinH = 30;

// The three calls should draw the same chain: PolylineTo and LineTo start from the current
// position, Polyline brings its own first point.
void drawThin(QImage& im, const ThinCase& k, COLORREF colour)
{
    Dc dc(&im);
    const Pen pen = CreatePen(PS_SOLID, 1, colour);
    dc.SelectPen(pen);
    dc.SetViewportOrgEx(k.origin.x, k.origin.y);
    if (k.clip) {
        const Region r = CreateRectRgn(10, 8, 30, 22);
        dc.SelectClipRgn(&r);
    }
    const int n = static_cast<int>(k.pts.size());
    switch (k.call) {
    case ThinCall::PolylineTo:
        dc.MoveToEx(k.pts[0].x, k.pts[0].y);
        // The first point has gone into MoveToEx, so the array begins at the second and is one
        // shorter.
        dc.PolylineTo(k.pts.data() + 1, n - 1);
        break;
    case ThinCall::Polyline: dc.Polyline(k.pts.data(), n); break;
    case ThinCall::LineTo:
        dc.MoveToEx(k.pts[0].x, k.pts[0].y);
        for (int i = 1; i < n; ++i)
            dc.LineTo(k.pts[i].x, k.pts[i].y);
        break;
    }
}

std::string describe(const ThinCase& k)
{
    std::string t = "call " + std::to_string(int(k.call)) + (k.clip ? " clipped" : "") + " origin " +
                    std::to_string(k.origin.x) + "," + std::to_string(k.origin.y) + " pts";
    for (const GdiPoint& p : k.pts)
        t += " (" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    return t;
}

// Draws the case both ways; true when the direct route took it.
bool compareThin(const ThinCase& k, COLORREF colour, int& differing)
{
    QImage direct = gradient(kThinW, kThinH), painted = gradient(kThinW, kThinH);
    // The counter is read before and after the first drawing alone; the second runs with the route
    // off and must not enter the answer.
    const std::uint64_t before = Dc::directPixelFigures();
    drawThin(direct, k, colour);
    const bool tookDirect = Dc::directPixelFigures() != before;
    {
        DirectOff off;
        drawThin(painted, k, colour);
    }
    if (direct != painted) {
        int bad = 0;
        std::string where;
        for (int y = 0; y < kThinH; ++y)
            for (int x = 0; x < kThinW; ++x)
                if (direct.pixel(x, y) != painted.pixel(x, y) && bad++ < 4)
                    where += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
        if (++differing <= 20)
            ADD_FAILURE() << describe(k) << ": " << bad << " pixels differ, at" << where;
    }
    return tookDirect;
}

} // namespace

TEST(DrawDcDirect, ThinSlantedPolylinesDrawAsThePainterDraws)
{
    // A small scene: outlines inside, cut by the clip, wholly outside the
    // clip, on and past the image's edges, with short and doubled segments.
    const struct {
        std::vector<GdiPoint> pts;
        bool clip;
        GdiPoint origin;
        // Checked besides the picture, because a line the painter takes by mistake would still
        // look right and merely be slow.
        bool direct; // whether the direct route should take it
    } scene[] = {
        {{{3, 25}, {3, 4}, {30, 9}, {22, 25}, {3, 25}}, false, {0, 0}, true},     // closed outline
        {{{2, 2}, {36, 27}, {5, 20}, {33, 3}}, true, {0, 0}, true},               // cut by the clip
        {{{1, 1}, {8, 26}, {2, 28}}, true, {0, 0}, true},                         // wholly outside the clip
        {{{-1, -1}, {41, 31}, {-1, 30}, {40, -1}}, false, {0, 0}, true},          // corner to corner, past the edges
        {{{-1, 4}, {-1, 27}, {20, 31}}, false, {0, 0}, true},                     // outside the image, inside a pixel
        {{{5, 5}, {6, 6}, {7, 6}, {20, 12}, {6, 5}, {5, 5}}, false, {0, 0}, true}, // short steps and a turn back
        {{{8, 8}, {8, 8}, {15, 20}, {15, 20}, {9, 9}}, true, {0, 0}, true},       // doubled points
        {{{12, 3}, {30, 28}, {12, 3}}, false, {0, 0}, true},                       // there and back
        {{{4, 4}, {20, 17}, {35, 6}}, false, {-5, 3}, true},                       // moved by the origin
        {{{-20, 5}, {25, 14}, {30, 40}}, false, {0, 0}, false},                    // leaves the image: the painter's
        {{{3, 3}, {25, 14}, {9, 2}}, false, {40, 0}, true},                        // moved off the image
        {{{-20, 5}, {-3, 14}, {-30, 40}}, true, {0, 0}, true},                     // wholly past the left edge
    };
    int differing = 0;
    for (const auto& s : scene) {
        for (const ThinCall call : {ThinCall::PolylineTo, ThinCall::Polyline, ThinCall::LineTo}) {
            ThinCase k;
            k.pts = s.pts;
            k.call = call;
            k.clip = s.clip;
            k.origin = s.origin;
            // The route is expected to be the same for the three calls. For LineTo, false means
            // that not one of the separate segments went direct.
            EXPECT_EQ(compareThin(k, RgbColor(200, 30, 90), differing), s.direct) << describe(k);
        }
    }

    // Random polylines in every direction, mostly within a pixel of the image.
    std::mt19937 rng(20261215);
    auto c = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    int directCases = 0;
    for (int i = 0; i < 4000; ++i) {
        ThinCase k;
        const int n = c(2, 7);
        // One chain in ten is spread far past the image; the others stay at most a pixel or so
        // outside, where the direct route is expected.
        const bool far = c(0, 9) == 0;
        for (int j = 0; j < n; ++j) {
            if (j > 0 && c(0, 4) == 0)
                k.pts.push_back({k.pts.back().x + c(-2, 2), k.pts.back().y + c(-2, 2)});
            else if (far)
                k.pts.push_back({c(-200, 240), c(-200, 230)});
            else
                k.pts.push_back({c(-1, kThinW + 1), c(-1, kThinH + 1)});
        }
        if (c(0, 1))
            k.pts.push_back(k.pts[0]);
        k.call = static_cast<ThinCall>(c(0, 2));
        k.clip = c(0, 3) == 0;
        if (c(0, 4) == 0) {
            k.origin = {c(-3, 3), c(-3, 3)};
            for (GdiPoint& p : k.pts) {
                // Taking the origin off the points keeps their place on the device: x = 10 with an
                // origin of 3 is stored as 7 and drawn at 10. The image edges are thus met as
                // often as without an origin.
                p.x -= k.origin.x;
                p.y -= k.origin.y;
            }
        }
        const int r = c(0, 255), g = c(0, 255);
        directCases += compareThin(k, RgbColor(r, g, c(0, 255)), differing);
    }
    EXPECT_EQ(differing, 0);
    // Three quarters must go direct, or the random part would mostly compare the painter with
    // itself.
    EXPECT_GE(directCases, 3000);
}

// A drawing of 1-pixel lines shrunk 3:1: the DC's own stretch mode keeps
// every line wherever it falls among the three pixels that become one, as
// does white on black for light lines; colour on colour drops the rows and
// columns it leaves out, so some of the lines go.
TEST(DrawDc, ShrinkingKeepsThinLinesInTheDefaultStretchMode)
{
    struct Case {
        const char* name;
        int mode;   // 0: as the DC comes
        COLORREF paper, ink;
        bool allKept;
    };
    const Case cases[] = {
        {"default", 0, kWhite, kBlack, true},
        {"BLACKONWHITE", BLACKONWHITE, kWhite, kBlack, true},
        {"WHITEONBLACK", WHITEONBLACK, kBlack, kWhite, true},
        {"COLORONCOLOR", COLORONCOLOR, kWhite, kBlack, false},
    };
    for (const Case& c : cases) {
        for (const bool dib : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (dib ? " StretchDIBits" : " StretchBlt"));
            int kept = 0;
            // Nine positions put the line on the first, middle and last of the three source pixels
            // in each target pixel; at = 4 is the middle one of target 1.
            for (int at = 0; at < 9; ++at) {
                // A 9 x 9 picture with a vertical line in column `at` and a
                // horizontal one in row `at`, shrunk to 3 x 3.
                Dc mem = Dc::createDibSection(9, 9);
                for (int y = 0; y < 9; ++y)
                    for (int x = 0; x < 9; ++x) {
                        const COLORREF v = (x == at || y == at) ? c.ink : c.paper;
                        // The bits hold red in the third byte, so the COLORREF is taken apart and
                        // put together in the other order.
                        mem.bits()[y * 9 + x] = 0xFF000000u | (RedOf(v) << 16) | (GreenOf(v) << 8) | BlueOf(v);
                    }
                // The target starts in the opposite of the paper, which is the ink colour. A pixel
                // the stretch did not write would therefore read as ink and fail the paper check
                // below.
                QImage im = blank(3, 3, c.paper == kWhite ? kBlack : kWhite);
                Dc dc(&im);
                // For mode 0 nothing is set, so the case shows what a new Dc does by itself.
                if (c.mode)
                    dc.SetStretchBltMode(c.mode);
                if (dib) {
                    // The second way in takes the same 81 pixels from plain memory, so both calls
                    // are held to the same stretch mode.
                    std::vector<std::uint32_t> bits(mem.bits(), mem.bits() + 81);
                    ASSERT_EQ(dc.StretchDIBits(0, 0, 3, 3, 0, 0, 9, 9, bits.data(), bits.size() * 4,
                                               DibInfo{9, -9, 32}, SRCCOPY),
                              9);
                } else {
                    ASSERT_TRUE(dc.StretchBlt(0, 0, 3, 3, mem, 0, 0, 9, 9, SRCCOPY));
                }
                bool all = true;
                for (int k = 0; k < 3; ++k)
                    all = all && dc.GetPixel(at / 3, k) == c.ink && dc.GetPixel(k, at / 3) == c.ink;
                kept += all ? 1 : 0;
                if (c.allKept) {
                    EXPECT_TRUE(all) << "the lines through pixel " << at;
                    // Nothing but the lines turns to ink.
                    for (int y = 0; y < 3; ++y)
                        for (int x = 0; x < 3; ++x)
                            if (x != at / 3 && y != at / 3)
                                EXPECT_EQ(dc.GetPixel(x, y), c.paper) << x << "," << y;
                }
            }
            if (!c.allKept)
                EXPECT_LT(kept, 9) << "colour on colour keeps only the sampled lines";
        }
    }
}
