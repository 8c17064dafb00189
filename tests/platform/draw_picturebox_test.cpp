/*
 * Checks the drawing behaviour of PictureBox and of the canvases over a caller's image or a
 * printer, by drawing and then reading back pixels, positions or mapped coordinates. Many tests
 * switch the box to pixel scale so that drawing coordinates equal image pixels, and read through a
 * helper that flushes the device context first. The box's own methods and direct calls on its Dc
 * share one image, so several tests alternate between them, also after the image was resized or
 * replaced. Overlays show in a grab of the widget and not in the image, so their tests look at
 * both. The last tests cover extreme coordinates and compare grouped text with text printed piece
 * by piece.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include "platform/draw/picturebox.h"
#include "platform/vb/error.h"

using namespace platform;

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;
// A COLORREF keeps red in its lowest byte. The same red read from a QImage as QRgb, with alpha
// masked off, is 0xFF0000, which is why checks that read a grab or an image directly compare with
// that value.
constexpr COLORREF kRed = 0x0000FF;

// Takes image pixels, whatever the scale mode, and returns the colour in COLORREF byte order so
// that it compares directly with the constants above. The flush comes first so that drawing still
// pending in the device context is in the image when it is read.
COLORREF pixel(PictureBox& pb, int x, int y)
{
    pb.hDC().GdiFlush();
    const QRgb p = pb.Image().pixel(x, y);
    return RgbColor(qRed(p), qGreen(p), qBlue(p));
}

} // namespace

// At 96 dots and 1440 twips per inch a pixel is 15 twips, so a box 200 pixels wide reports a
// ScaleWidth of 3000.
TEST(DrawPictureBox, TwipsByDefaultAndPixelMode)
{
    PictureBox pb;
    pb.resize(200, 100);
    EXPECT_EQ(pb.ScaleMode(), vbTwips);
    EXPECT_DOUBLE_EQ(pb.ScaleWidth(), 200 * 15);
    EXPECT_DOUBLE_EQ(pb.ScaleHeight(), 100 * 15);
    EXPECT_DOUBLE_EQ(pb.ScaleX(1440, vbTwips, vbPixels), 96);
    EXPECT_DOUBLE_EQ(pb.ScaleY(10, vbPixels, vbTwips), 150);
    // 25.4 mm is one inch, so 96 pixels; the tolerance absorbs floating-point rounding in the
    // millimetre factor.
    EXPECT_NEAR(pb.ScaleX(25.4, vbMillimeters, vbPixels), 96, 1e-9);
    pb.setScaleMode(vbPixels);
    EXPECT_DOUBLE_EQ(pb.ScaleWidth(), 200);
    EXPECT_DOUBLE_EQ(pb.ScaleHeight(), 100);
    // In a standard mode the scale size follows the widget, and the image grows along with it.
    pb.resize(300, 50);
    EXPECT_DOUBLE_EQ(pb.ScaleWidth(), 300);
    EXPECT_EQ(pb.Image().width(), 300);
}

// A pixel is (value - scale origin) * pixel size / scale size. For (5, 2.5) that is (5 + 10) * 200
// / 20 = 150 across and (2.5 - 5) * 100 / -10 = 25 down; the negative height is what turns the y
// axis upwards.
TEST(DrawPictureBox, UserScaleWithYUpMapsPointsToPixels)
{
    PictureBox pb;
    pb.resize(200, 100);
    // x from -10 to 10 across, y from 5 (top) down to -5 (bottom).
    pb.Scale(-10, 5, 10, -5);
    EXPECT_EQ(pb.ScaleMode(), vbUser);
    EXPECT_DOUBLE_EQ(pb.ScaleLeft(), -10);
    EXPECT_DOUBLE_EQ(pb.ScaleTop(), 5);
    EXPECT_DOUBLE_EQ(pb.ScaleWidth(), 20);
    EXPECT_DOUBLE_EQ(pb.ScaleHeight(), -10);
    EXPECT_EQ(pb.toPixel(0, 0), QPointF(100, 50));
    EXPECT_EQ(pb.toPixel(-10, 5), QPointF(0, 0));
    EXPECT_EQ(pb.toPixel(5, 2.5), QPointF(150, 25));
    EXPECT_EQ(pb.fromPixel(150, 25), QPointF(5, 2.5));
    pb.PSet(5, 2.5, kRed);
    EXPECT_EQ(pixel(pb, 150, 25), kRed);
    // This is the mirror image of the point: with y growing downwards it would have landed on row
    // 75.
    EXPECT_EQ(pixel(pb, 150, 75), kWhite);
    EXPECT_EQ(pb.Point(5, 2.5), static_cast<std::int64_t>(kRed));
    // x = 50 maps to pixel 600, outside the 200-pixel image, and Point reports that as -1. The
    // comparisons use a signed 64-bit value, which holds -1 apart from any colour.
    EXPECT_EQ(pb.Point(50, 0), -1);
    // Lengths: 1 unit is 10 pixels across, and -10 pixels downwards.
    EXPECT_DOUBLE_EQ(pb.ScaleX(1, vbUser, vbPixels), 10);
    // Converting a length applies the factor without the origin, so the sign of the scale height
    // survives.
    EXPECT_DOUBLE_EQ(pb.ScaleY(1, vbUser, vbPixels), -10);

    // The properties one by one give the same mapping.
    PictureBox pb2;
    pb2.resize(200, 100);
    pb2.setScaleLeft(-10);
    pb2.setScaleTop(5);
    pb2.setScaleWidth(20);
    pb2.setScaleHeight(-10);
    EXPECT_EQ(pb2.toPixel(5, 2.5), QPointF(150, 25));
    // A zero scale width would leave nothing to divide by when mapping to pixels, so it raises a
    // runtime error. Scale(1, 1, 1, 2) gives the same zero width through equal left and right
    // edges.
    EXPECT_THROW(pb2.setScaleWidth(0), vb::RuntimeError);
    EXPECT_THROW(pb2.Scale(1, 1, 1, 2), vb::RuntimeError);
}

// Growing keeps the drawing at the top left on the back colour; a cleared
// image is one colour all over at the new size, and a line drawn after it
// shows (the drawing context follows the new image).
TEST(DrawPictureBox, GrowingKeepsTheDrawingAndClearingCoversIt)
{
    PictureBox pb;
    pb.setScaleMode(vbPixels);
    pb.resize(20, 10);
    pb.Line(0, 0, 5, 0, kRed);
    pb.resize(40, 30);
    EXPECT_EQ(pixel(pb, 2, 0), kRed);
    EXPECT_EQ(pixel(pb, 30, 20), pb.BackColor() & 0xFFFFFF);
    // The size is listed twice on purpose: the first pass clears after growing, the second after a
    // resize that changes nothing.
    for (const QSize size : {QSize(60, 45), QSize(60, 45)}) {
        pb.resize(size);
        const QImage& im = pb.ClearedImage(kBlack);
        ASSERT_EQ(im.size(), size);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                ASSERT_EQ(im.pixel(x, y) & 0xFFFFFFu, 0u) << x << "," << y;
        pb.Line(1, 1, 8, 1, kRed);
        EXPECT_EQ(pixel(pb, 4, 1), kRed);
    }
}

TEST(DrawPictureBox, LineBoxAndFilledBox)
{
    PictureBox pb;
    pb.resize(50, 50);
    pb.setScaleMode(vbPixels);
    pb.Line(5, 5, 20, 5, kBlack);
    EXPECT_EQ(pixel(pb, 5, 5), kBlack);
    EXPECT_EQ(pixel(pb, 19, 5), kBlack);
    // Line leaves the current point at its end, (20, 5), and LineTo starts there, so the next line
    // runs down column 20 and passes through (20, 10).
    EXPECT_EQ(pb.CurrentX(), 20);
    pb.LineTo(20, 15, kRed); // from the current point
    EXPECT_EQ(pixel(pb, 20, 10), kRed);

    pb.Line(10, 20, 30, 40, kBlack, PictureBox::LineBox::B);
    EXPECT_EQ(pixel(pb, 10, 20), kBlack);
    EXPECT_EQ(pixel(pb, 30, 40), kBlack); // both corners belong to the box
    EXPECT_EQ(pixel(pb, 20, 30), kWhite); // FillStyle is transparent
    // The filled box includes both corners, 12 to 28 across and 22 to 38 down. Pixel (29, 39) is
    // one step outside it and still inside the outline drawn before, so it must stay white.
    pb.Line(12, 22, 28, 38, kRed, PictureBox::LineBox::BF);
    EXPECT_EQ(pixel(pb, 12, 22), kRed);
    EXPECT_EQ(pixel(pb, 28, 38), kRed);
    EXPECT_EQ(pixel(pb, 29, 39), kWhite);
}

// XOR with the same colour twice gives back the old value, so a second pass over the same shapes
// must restore the image exactly, even where the shapes cross. That holds as long as both passes
// touch the same pixels.
TEST(DrawPictureBox, XorDrawModeTwiceRestores)
{
    PictureBox pb;
    pb.resize(80, 60);
    pb.setScaleMode(vbPixels);
    pb.Line(0, 0, 79, 59, RgbColor(10, 200, 30));
    pb.Circle(40, 30, 15, RgbColor(200, 20, 10));
    pb.hDC().GdiFlush();
    // A deep copy, so that the drawing below cannot change the picture it is compared with.
    const QImage before = pb.Image().copy();
    pb.setDrawMode(R2_XORPEN);
    pb.setDrawWidth(3);
    for (int i = 0; i < 2; ++i) {
        pb.Line(5, 50, 75, 5, RgbColor(0x55, 0xAA, 0xFF));
        pb.Line(10, 10, 30, 30, RgbColor(1, 2, 3), PictureBox::LineBox::B);
        pb.Circle(40, 30, 20, RgbColor(0x80, 0, 0x80));
        // After one pass the image has to differ; otherwise drawing nothing at all would pass the
        // final comparison.
        if (i == 0) {
            pb.hDC().GdiFlush();
            EXPECT_NE(pb.Image(), before);
        }
    }
    pb.hDC().GdiFlush();
    EXPECT_EQ(pb.Image(), before);
    // Binary raster operations are numbered 1 to 16, so 17 is the first value past the range.
    EXPECT_THROW(pb.setDrawMode(17), vb::RuntimeError);
}

// Angles run anticlockwise from the right, in radians. A negative angle keeps its size and also
// asks for a radius line to that end, so -pi/2 draws the line from the centre straight up while
// the start at 0 gets none.
TEST(DrawPictureBox, CircleArcsAndRadiusLines)
{
    PictureBox pb;
    pb.resize(101, 101);
    pb.setScaleMode(vbPixels);
    // A quarter from angle 0 to pi/2 with the radius to the end: negative end.
    pb.Circle(50, 50, 40, kBlack, 0.0, -M_PI / 2);
    EXPECT_EQ(pixel(pb, 50, 30), kBlack); // the radius line going up
    EXPECT_EQ(pixel(pb, 70, 50), kWhite); // no radius to the start
    EXPECT_EQ(pixel(pb, 10, 50), kWhite); // the left half is not drawn
    // Searches the upper right quarter for a black pixel instead of naming one, since the exact
    // pixels of an arc depend on rounding. The scan starts at column 51 to leave out the radius
    // line in column 50.
    bool arc = false;
    for (int y = 5; y < 50; ++y)
        for (int x = 51; x < 95; ++x)
            arc = arc || pixel(pb, x, y) == kBlack;
    EXPECT_TRUE(arc);
    EXPECT_DOUBLE_EQ(pb.CurrentX(), 50);

    // A full filled circle.
    pb.Cls();
    // Pixel (50, 20) lies 30 above the centre, outside this circle of radius 20, but on the
    // earlier radius line. Finding it white therefore also shows that Cls removed the old drawing.
    pb.setFillStyle(vbFSSolid);
    pb.setFillColor(kRed);
    pb.Circle(50, 50, 20, kBlack);
    EXPECT_EQ(pixel(pb, 50, 50), kRed);
    EXPECT_EQ(pixel(pb, 50, 20), kWhite);
}

TEST(DrawPictureBox, PrintMovesTheCurrentPosition)
{
    PictureBox pb;
    pb.resize(200, 100);
    pb.setScaleMode(vbPixels);
    pb.Font().Name = QStringLiteral("ＭＳ ゴシック");
    pb.Font().Size = 12;
    pb.setCurrentX(10);
    pb.setCurrentY(5);
    // 12 points at 96 dots per inch are 16 pixels, the least a line of this font can take.
    const double h = pb.TextHeight(QStringLiteral("図"));
    EXPECT_GE(h, 16);
    EXPECT_EQ(pb.TextHeight(QStringLiteral("a\r\nb")), 2 * h);
    // With false the position stays on the line, just after the text. The next Print leaves the
    // argument out, so it ends the line: x returns to 0 and y moves down by one text height.
    pb.Print(QStringLiteral("図面"), false);
    EXPECT_NEAR(pb.CurrentX(), 10 + pb.TextWidth(QStringLiteral("図面")), 0.5);
    EXPECT_DOUBLE_EQ(pb.CurrentY(), 5);
    pb.Print(QStringLiteral("!"));
    EXPECT_DOUBLE_EQ(pb.CurrentX(), 0);
    EXPECT_NEAR(pb.CurrentY(), 5 + h, 0.5);
    pb.hDC().GdiFlush();
    // Counts changed pixels where the text should be; a low threshold proves that glyphs were
    // drawn without depending on their exact shape.
    int ink = 0;
    for (int y = 5; y < 5 + h; ++y)
        for (int x = 10; x < 50; ++x)
            ink += pixel(pb, x, y) != kWhite;
    EXPECT_GT(ink, 20);
}

TEST(DrawPictureBox, GdiAndPictureDrawingMix)
{
    PictureBox pb;
    pb.resize(40, 40);
    pb.setScaleMode(vbPixels);
    Dc& dc = pb.hDC();
    dc.SelectBrush(CreateSolidBrush(kRed));
    dc.SelectPen(NullPen());
    dc.Rectangle(0, 0, 11, 11);
    EXPECT_EQ(pb.Point(5, 5), static_cast<std::int64_t>(kRed));
    pb.PSet(5, 5, kBlack);
    EXPECT_EQ(dc.GetPixel(5, 5), kBlack);
    // Growing the picture keeps the drawing and the same DC.
    pb.resize(80, 80);
    // The address is compared because a caller may hold the reference across a resize; the same Dc
    // must go on working on the larger image.
    EXPECT_EQ(&pb.hDC(), &dc);
    EXPECT_EQ(dc.GetPixel(5, 5), kBlack);
    EXPECT_EQ(dc.GetPixel(70, 70), kWhite);
    pb.Cls();
    EXPECT_EQ(dc.GetPixel(5, 5), kWhite);
    // Painting on the image with a painter of one's own, between calls.
    pb.Line(0, 0, 10, 0, kRed);
    {
        // A QImage accepts one painter at a time, so this one becomes active only if the box has
        // none open on the image. The inner block ends it before the box draws or reads again.
        QPainter own(&pb.Image());
        ASSERT_TRUE(own.isActive());
        own.fillRect(QRect(20, 20, 2, 2), Qt::black);
    }
    EXPECT_EQ(pb.Point(20, 20), static_cast<std::int64_t>(kBlack));
    EXPECT_EQ(pb.Point(5, 0), static_cast<std::int64_t>(kRed));
}

TEST(DrawPictureBox, DeviceContextFollowsTheProperties)
{
    PictureBox pb;
    pb.resize(40, 40);
    pb.setScaleMode(vbPixels);
    pb.setForeColor(kRed);
    pb.setDrawWidth(3);
    pb.setDrawMode(R2_XORPEN);
    Dc& dc = pb.hDC();
    EXPECT_EQ(dc.currentPen().color, kRed);
    EXPECT_EQ(dc.currentPen().width, 3);
    EXPECT_EQ(dc.GetROP2(), R2_XORPEN);
    EXPECT_EQ(dc.GetTextColor(), kRed);
    EXPECT_EQ(dc.GetBkMode(), TRANSPARENT);
    pb.setFontTransparent(false);
    EXPECT_EQ(dc.GetBkMode(), OPAQUE);
    pb.setFillStyle(vbFSSolid);
    pb.setFillColor(kBlack);
    EXPECT_EQ(dc.currentBrush(), CreateSolidBrush(kBlack));
    pb.Font().Name = QStringLiteral("ＭＳ 明朝");
    pb.Font().Size = 12;
    // The font is changed through the reference Font() returns, with no setter call on the box, so
    // the device context is asked for again before its font is read.
    EXPECT_EQ(pb.hDC().currentFont().faceName, QStringLiteral("ＭＳ 明朝"));
    // 12 points * 96 / 72 = 16 pixels; the minus sign marks an em height rather than a cell
    // height.
    EXPECT_EQ(pb.hDC().currentFont().height, -16);
    // A GDI selection stays until a property changes again, and the picture
    // box's own methods leave it alone.
    dc.SelectPen(CreatePen(PS_SOLID, 1, kBlack));
    pb.Line(0, 0, 10, 0);
    EXPECT_EQ(dc.currentPen(), CreatePen(PS_SOLID, 1, kBlack));
    // Changing a pen property builds the pen from the box's properties again, so the black pen
    // selected above gives way to the red ForeColor.
    pb.setDrawStyle(vbDot);
    EXPECT_EQ(dc.currentPen().color, kRed);
}

// The scale runs 0 to 100 across 200 pixels and 100 down to 0 over 100 pixels. Pixel (50, 25) is
// therefore x = 50 * 100 / 200 = 25 and y = 100 - 25 = 75.
TEST(DrawPictureBox, MouseEventsCarryScaleUnitsAndVbCodes)
{
    PictureBox pb;
    pb.resize(200, 100);
    pb.Scale(0, 100, 100, 0);
    int button = -1, shift = -1;
    double mx = 0, my = 0;
    pb.onMouseDown = [&](int b, int s, double x, double y) {
        button = b;
        shift = s;
        mx = x;
        my = y;
    };
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 25), QPointF(50, 25), Qt::RightButton,
                      Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier);
    QApplication::sendEvent(&pb, &press);
    EXPECT_EQ(button, vbRightButton);
    EXPECT_EQ(shift, vbShiftMask | vbCtrlMask);
    EXPECT_DOUBLE_EQ(mx, 25);
    EXPECT_DOUBLE_EQ(my, 75);

    // A Qt move event names no single button, so the value passed on has to come from the set of
    // buttons held down, here left and middle together.
    int moveButtons = -1;
    pb.onMouseMove = [&](int b, int, double, double) { moveButtons = b; };
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), QPointF(10, 10), Qt::NoButton,
                     Qt::LeftButton | Qt::MiddleButton, Qt::AltModifier);
    QApplication::sendEvent(&pb, &move);
    EXPECT_EQ(moveButtons, vbLeftButton | vbMiddleButton);
}

TEST(DrawPictureBox, OverlaysPaintOverTheImage)
{
    PictureBox pb;
    pb.resize(100, 100);
    pb.setScaleMode(vbPixels);
    // Asking for an overlay by name and index creates it and returns a reference, so the fields
    // are set in place. The lookups below show that names ignore case and that index 2 does not
    // exist just because 3 does.
    OverlayShape& s = pb.Shape(QStringLiteral("Shape1"), 3);
    s.Left = 10;
    s.Top = 10;
    s.Width = 30;
    s.Height = 30;
    s.FillStyle = vbFSSolid;
    s.FillColor = kRed;
    OverlayLine& l = pb.OverlayLineItem(QStringLiteral("Line1"), 0);
    l.X1 = 0;
    l.Y1 = 80;
    l.X2 = 99;
    l.Y2 = 80;
    l.BorderColor = kBlack;
    EXPECT_TRUE(pb.hasOverlay(QStringLiteral("shape1"), 3));
    EXPECT_FALSE(pb.hasOverlay(QStringLiteral("Shape1"), 2));
    QImage shot = pb.grab().toImage();
    EXPECT_EQ(shot.pixel(25, 25) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(shot.pixel(50, 80) & 0xFFFFFF, 0u);
    // The image itself is not drawn on.
    EXPECT_EQ(pixel(pb, 25, 25), kWhite);
    // Two ways to make an overlay disappear: hiding keeps the item, unloading removes it. Both
    // must uncover the untouched white image.
    s.Visible = false;
    pb.UnloadOverlay(QStringLiteral("Line1"), 0);
    shot = pb.grab().toImage();
    EXPECT_EQ(shot.pixel(25, 25) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(shot.pixel(50, 80) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(DrawPictureBox, XorOverlayLinesShowOnAnyBackgroundAndLeaveTheImage)
{
    PictureBox pb;
    pb.resize(40, 20);
    pb.setScaleMode(vbPixels);
    pb.Line(0, 10, 19, 19, kBlack, Canvas::LineBox::BF); // left half black
    OverlayLine& band = pb.OverlayLineItem(QStringLiteral("LineShape"), 0);
    band.X1 = 0;
    band.Y1 = 15;
    band.X2 = 39;
    band.Y2 = 15;
    band.BorderColor = 0x0000FFFF; // yellow
    band.DrawMode = R2_XORPEN;
    // Yellow XOR black stays yellow, and yellow XOR white gives blue, so the band contrasts with
    // either half.
    const QImage shot = pb.grab().toImage();
    EXPECT_EQ(shot.pixel(5, 15) & 0xFFFFFF, qRgb(255, 255, 0) & 0xFFFFFF);  // on black
    EXPECT_EQ(shot.pixel(30, 15) & 0xFFFFFF, qRgb(0, 0, 255) & 0xFFFFFF);   // on white
    EXPECT_EQ(pixel(pb, 30, 15), kWhite);
    // A dotted band leaves gaps; an invisible one nothing.
    band.BorderStyle = 3;
    const QImage dotted = pb.grab().toImage();
    // Counts 19 pixels of the band over the white half. More than 3 and fewer than 17 must be
    // coloured, which requires both dots and gaps without fixing where the pattern starts.
    int ink = 0;
    for (int x = 20; x < 39; ++x)
        ink += (dotted.pixel(x, 15) & 0xFFFFFF) != 0xFFFFFFu;
    EXPECT_GT(ink, 3);
    EXPECT_LT(ink, 17);
    band.Visible = false;
    EXPECT_EQ(pb.grab().toImage().pixel(30, 15) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(DrawPictureBox, PaintHandlerRedrawsWithoutAskingForMorePaints)
{
    PictureBox pb;
    pb.resize(30, 30);
    pb.setScaleMode(vbPixels);
    pb.setAutoRedraw(false);
    int paints = 0;
    // The handler draws through the box and through its Dc, since either path could ask for a
    // repaint. If one did, painting would trigger itself without end.
    pb.onPaint = [&] {
        ++paints;
        pb.Line(0, 5, 29, 5, kRed);
        pb.hDC().SetPixel(3, 3, kBlack);
    };
    const QImage shot = pb.grab().toImage();
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(shot.pixel(10, 5) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(shot.pixel(3, 3) & 0xFFFFFF, 0u);
    // A repaint queued by the handler would be delivered here and raise the count to 2.
    QCoreApplication::processEvents();
    EXPECT_EQ(paints, 1);
}

// Image() hands out the picture's image, and its owner may put another one
// in its place. The device context taken before keeps drawing on it: every
// drawing path finds the new format and size (ASan catches a write past the
// pixels of a narrower format).
TEST(DrawPictureBox, DeviceContextFollowsAReplacedImage)
{
    // Fills in 32-bit colour first and converts afterwards, so that the palette formats get a
    // colour table in which white exists.
    const auto white = [](int w, int h, QImage::Format f) {
        QImage im(w, h, QImage::Format_RGB32);
        im.fill(Qt::white);
        return im.convertToFormat(f);
    };
    struct Replacement {
        const char* name;
        QImage image;
    };
    const Replacement replacements[] = {
        {"24-bit, same size", white(40, 40, QImage::Format_RGB888)},
        {"8-bit palette", white(40, 40, QImage::Format_Indexed8)},
        {"1-bit", white(40, 40, QImage::Format_MonoLSB)},
        {"8-bit grey, larger", white(64, 64, QImage::Format_Grayscale8)},
        {"16-bit, smaller", white(12, 12, QImage::Format_RGB16)},
        {"64-bit", white(40, 40, QImage::Format_RGBA64)},
    };
    // 0xFFFFFF ^ 0x0000FF = 0xFFFF00, which is cyan in COLORREF order.
    constexpr COLORREF kXorOnWhite = kWhite ^ kRed;
    struct Drawing {
        const char* name;
        std::function<void(Dc&)> draw;
        COLORREF at55; // the pixel (5, 5) afterwards
    };
    const Drawing drawings[] = {
        {"FillRect", [](Dc& dc) { dc.FillRect(GdiRect{2, 2, 8, 8}, CreateSolidBrush(kRed)); }, kRed},
        {"SetPixel", [](Dc& dc) { dc.SetPixel(5, 5, kRed); }, kRed},
        {"XOR line",
         [](Dc& dc) {
             dc.SetROP2(R2_XORPEN);
             dc.SelectPen(CreatePen(PS_SOLID, 1, kRed));
             dc.MoveToEx(0, 5);
             dc.LineTo(39, 5);
         },
         kXorOnWhite},
        {"XOR box",
         [](Dc& dc) {
             dc.SetROP2(R2_XORPEN);
             dc.SelectPen(NullPen());
             dc.SelectBrush(CreateSolidBrush(kRed));
             dc.Rectangle(0, 0, 40, 40);
         },
         kXorOnWhite},
        {"Ellipse",
         [](Dc& dc) {
             dc.SelectPen(NullPen());
             dc.SelectBrush(CreateSolidBrush(kRed));
             dc.Ellipse(0, 0, 11, 11);
         },
         kRed},
        {"BitBlt",
         [](Dc& dc) {
             Dc mem = Dc::createDibSection(40, 40);
             mem.FillRect(GdiRect{0, 0, 40, 40}, CreateSolidBrush(kRed));
             dc.BitBlt(0, 0, 40, 40, mem, 0, 0, SRCCOPY);
         },
         kRed},
        {"GetDIBits",
         [](Dc& dc) {
             // The buffer starts with a value other than white, so a white entry proves that it
             // was written. The negative height asks for rows from the top down, which puts pixel
             // (5, 5) at index 5 * 40 + 5 = 205; the size is passed in bytes, 1600 * 4 = 6400.
             std::vector<std::uint32_t> rows(40 * 40, 0xDEADBEEFu);
             EXPECT_GT(dc.GetDIBits(0, 40, rows.data(), rows.size() * 4, DibInfo{40, -40, 32}), 0);
             EXPECT_EQ(rows[5 * 40 + 5], 0xFFFFFFu);
         },
         kWhite},
    };
    for (const Replacement& r : replacements) {
        for (const Drawing& dr : drawings) {
            SCOPED_TRACE(std::string(r.name) + ", " + dr.name);
            // A fresh box for each pairing keeps raster modes, pens and pixels of one drawing out
            // of the next.
            PictureBox pb;
            pb.resize(40, 40);
            pb.setScaleMode(vbPixels);
            Dc& dc = pb.hDC();
            // The order matters: the Dc is taken before the image is swapped and used after it,
            // with no call on the box in between that could bring it up to date.
            pb.Image() = r.image;
            dr.draw(dc);
            EXPECT_EQ(dc.GetPixel(5, 5), dr.at55);
            // Whether the replacement was 64 or 12 pixels wide, the image is back at the size of
            // the widget after drawing.
            EXPECT_EQ(pb.Image().size(), QSize(40, 40));
            EXPECT_EQ(pixel(pb, 5, 5), dr.at55);
        }
    }
}

TEST(DrawPictureBox, PaintPictureStretchesWithARasterOp)
{
    PictureBox pb;
    pb.resize(40, 40);
    pb.setScaleMode(vbPixels);
    QImage pic(2, 2, QImage::Format_RGB32);
    pic.fill(Qt::white);
    pic.setPixel(0, 0, qRgb(255, 0, 0));
    // Stretching 2 by 2 pixels to 20 by 20 makes each source pixel a 10 by 10 block: (5, 5) falls
    // in the red one and (15, 15) in a white one.
    pb.PaintPicture(pic, 0, 0, 20.0, 20.0);
    EXPECT_EQ(pixel(pb, 5, 5), kRed);
    EXPECT_EQ(pixel(pb, 15, 15), kWhite);
    pb.Line(0, 30, 39, 30, kBlack);
    // Covers rows 25 to 34, and (30, 30) takes its colour from a white source pixel. White AND
    // black is black, so the line underneath stays.
    pb.PaintPicture(pic, 0, 25, 40.0, 10.0, {}, {}, {}, {}, SRCAND);
    EXPECT_EQ(pixel(pb, 30, 30), kBlack); // white ANDs away
    EXPECT_THROW(pb.PaintPicture(QImage(), 0, 0), vb::RuntimeError);
}

TEST(DrawCanvas, ImageCanvasDrawsOnTheCallersImage)
{
    QImage im(100, 50, QImage::Format_RGB32);
    im.fill(Qt::white);
    {
        ImageCanvas canvas(&im);
        EXPECT_DOUBLE_EQ(canvas.ScaleWidth(), 1500);
        EXPECT_DOUBLE_EQ(canvas.Width(), 1500);
        // 20 units over 100 pixels and 10 over 50 make 5 pixels per unit, so the point (10, 5) is
        // pixel (50, 25). That pixel is read from the caller's image after the canvas is gone.
        canvas.Scale(0, 10, 20, 0);
        canvas.setDrawWidth(1);
        canvas.Line(5, 5, 15, 5, kRed);
        EXPECT_EQ(canvas.Point(10, 5), static_cast<std::int64_t>(kRed));
    }
    EXPECT_EQ(im.pixel(50, 25) & 0xFFFFFF, 0xFF0000u);
}

TEST(DrawCanvas, PrinterCanvasWorksInItsOwnResolution)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("page.pdf")));
    DeviceCanvas canvas(&printer);
    const double dpi = printer.logicalDpiX();
    // Without a resolution above 96 the checks below could not tell the printer's own units from
    // screen units.
    ASSERT_GT(dpi, 96);
    EXPECT_DOUBLE_EQ(canvas.TwipsPerPixel(), 1440.0 / dpi);
    EXPECT_NEAR(canvas.ScaleX(1440, vbTwips, vbPixels), dpi, 1e-9);
    EXPECT_NEAR(canvas.Width(), printer.width() * 1440.0 / dpi, 1e-6);
    canvas.setScaleMode(vbMillimeters);
    canvas.Font().Name = QStringLiteral("ＭＳ 明朝");
    canvas.Font().Size = 10;
    // 10 points are about 3.5 mm of text height on paper too.
    EXPECT_NEAR(canvas.TextHeight(QStringLiteral("見")), 3.5 * 1.0, 1.5);
    canvas.Line(10, 10, 100, 10);
    canvas.Print(QStringLiteral("見積書"));
    EXPECT_EQ(canvas.Point(10, 10), -1); // paper cannot be read back
    EXPECT_TRUE(canvas.NewPage());
    canvas.Circle(50, 50, 20);
    // The document is ended before the file size is read, so that the PDF has been written out.
    // The size check shows that something was produced, not what the pages look like.
    canvas.EndDoc();
    EXPECT_GT(QFileInfo(dir.filePath(QStringLiteral("page.pdf"))).size(), 500);
}

// Drawing with NaN, infinite or huge coordinates must return without an exception, and reading at
// NaN gives -1. A NaN radius is refused with a runtime error, as is an angle of 7.0, which is more
// than a full turn of about 6.28.
TEST(DrawCanvas, AbsurdCoordinatesNeitherCrashNorHang)
{
    QImage im(64, 64, QImage::Format_RGB32);
    im.fill(Qt::white);
    ImageCanvas canvas(&im);
    canvas.setScaleMode(vbPixels);
    const double nan = std::nan("");
    const double inf = INFINITY;
    canvas.Line(nan, 0, 10, inf);
    canvas.Line(-1e300, -1e300, 1e300, 1e300, kBlack, Canvas::LineBox::BF);
    canvas.Circle(32, 32, 1e30);
    // A small arc of an enormous circle with both radius lines, so the line ends lie far outside
    // the image as well.
    canvas.Circle(32, 32, 1e9, kBlack, -0.5, -1.0);
    canvas.setFillStyle(vbFSSolid);
    canvas.Circle(1e12, -1e12, 5);
    canvas.PSet(inf, nan);
    EXPECT_EQ(canvas.Point(nan, 0), -1);
    canvas.setDrawMode(R2_XORPEN);
    canvas.setDrawWidth(5);
    canvas.Line(-1e9, 32, 1e9, 32);
    EXPECT_THROW(canvas.Circle(0, 0, nan), vb::RuntimeError);
    EXPECT_THROW(canvas.Circle(0, 0, 5, kBlack, 7.0, 1.0), vb::RuntimeError);
    canvas.Print(QString(2000, QChar(0x56F3)));
    SUCCEED();
}

// A text group (a label and its halo) must leave the pixels printing its
// texts one by one leaves: the first time it is drawn piece by piece, after
// that as one cached picture, so every case draws it at several places.
TEST(DrawCanvas, TextGroupsDrawWhatPrintingEachTextDraws)
{
    struct Case {
        const char* name;
        const char* face;
        double size;
        bool bold, italic, underline;
        bool transparent;
        bool clip;
        bool run;
        bool viewport;
        const char16_t* text;
    };
    const Case cases[] = {
        {"plain", "ＭＳ Ｐゴシック", 9, false, false, false, true, false, false, false, u"洋室6.0帖"},
        {"large bold", "ＭＳ ゴシック", 20, true, false, false, true, false, true, false, u"LDK 20.5帖"},
        {"italic underlined", "ＭＳ 明朝", 14, false, true, true, true, false, false, false, u"fjgy 和室"},
        {"clipped, in a run", "ＭＳ Ｐゴシック", 12, false, false, false, true, true, true, false, u"浴室"},
        {"viewport origin", "ＭＳ Ｐゴシック", 12, false, false, false, true, true, false, true, u"玄関"},
        {"opaque background", "ＭＳ ゴシック", 10, false, false, false, false, false, false, false, u"納戸"},
        {"vertical face", "@ＭＳ ゴシック", 10, false, false, false, true, false, false, false, u"廊下"},
        {"two lines", "ＭＳ ゴシック", 10, false, false, false, true, false, false, false, u"洋室\r\n6帖"},
        {"empty", "ＭＳ ゴシック", 10, false, false, false, true, false, false, false, u""},
    };
    // Halo offsets, then the text: as the plan labels draw them.
    const QPoint halo[] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}, {0, 0}};
    // The first place returns as the fifth, so the same spot is drawn again from the cached
    // picture. (-12, -6) starts beyond the top left corner and (150, 88) lies close to the bottom
    // right one, which tests cutting at the edges.
    const QPoint places[] = {{20, 15}, {90, 40}, {-12, -6}, {150, 88}, {20, 15}, {60, 70}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PictureBox grouped, single;
        // Both boxes get identical settings, so a difference in pixels can come only from the way
        // the text is drawn.
        for (PictureBox* pb : {&grouped, &single}) {
            pb->resize(180, 100);
            pb->setScaleMode(vbTwips); // positions go through the scale as labels' do
            pb->setBackColor(0xC0E0F0);
            pb->Font().Name = QString::fromUtf8(c.face);
            pb->Font().Size = c.size;
            pb->Font().Bold = c.bold;
            pb->Font().Italic = c.italic;
            pb->Font().Underline = c.underline;
            pb->setFontTransparent(c.transparent);
            if (c.clip) {
                const Region r = CreateEllipticRgn(10, 5, 150, 95);
                pb->hDC().SelectClipRgn(&r);
            }
            if (c.viewport)
                pb->hDC().SetViewportOrgEx(7, -3);
            if (c.run)
                pb->beginTextRun();
        }
        const QString text = QString::fromUtf16(c.text);
        // The places and halo offsets are in pixels while the boxes work in twips, so each
        // position is multiplied by this factor.
        const double tw = grouped.TwipsPerPixel();
        for (const QPoint& at : places) {
            std::vector<Canvas::TextPiece> pieces;
            // The four white halo pieces come first and the coloured text last at offset (0, 0),
            // so the text lies on top. Another order would let the halo cover it.
            for (int i = 0; i < 5; ++i)
                pieces.push_back({text, (at.x() + halo[i].x()) * tw, (at.y() + halo[i].y()) * tw,
                                  i < 4 ? kWhite : COLORREF(0x2040A0)});
            grouped.PrintGroup(pieces.data(), int(pieces.size()));
            // The reference drawing: the same pieces in the same order, with colour and position
            // set through the properties before each Print.
            for (const auto& p : pieces) {
                single.setForeColor(p.colour);
                single.setCurrentX(p.x);
                single.setCurrentY(p.y);
                single.Print(p.text, false);
            }
            // The group must also leave the current position where the last single Print leaves
            // it, so that later printing continues from the same point.
            EXPECT_NEAR(grouped.CurrentX(), single.CurrentX(), 1e-9);
            EXPECT_NEAR(grouped.CurrentY(), single.CurrentY(), 1e-9);
        }
        // The text run is closed on both boxes before their images are read.
        if (c.run) {
            grouped.endTextRun();
            single.endTextRun();
        }
        grouped.hDC().GdiFlush();
        single.hDC().GdiFlush();
        const QImage a = grouped.Image(), b = single.Image();
        ASSERT_EQ(a.size(), b.size());
        // Pixels must match exactly, with no tolerance. Ink is what differs from the background:
        // COLORREF 0xC0E0F0 reads as 0xF0E0C0 in QRgb, where red and blue change places. The ink
        // count stops two blank images from passing as equal, except for the empty text, which
        // draws nothing.
        int differ = 0, ink = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                differ += a.pixel(x, y) != b.pixel(x, y);
                ink += (b.pixel(x, y) & 0xFFFFFF) != 0xF0E0C0u;
            }
        EXPECT_EQ(differ, 0);
        if (!text.isEmpty())
            EXPECT_GT(ink, 40);
    }
}
