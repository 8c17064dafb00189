// The drawing primitives: polylines with fill and end marks, images and
// their placeholder, field-image parameters and texts in a box. Polylines
// are drawn in pixel units (the matrix maps one unit to one pixel).
#include <memory>

#include <QImage>

#include "plan/geometry/placement.h"
#include "plan/geometry/view_mapping.h"
#include "platform/draw/canvas.h"
#include "sheet_fixture.h"
#include "sheets/document/sheet_settings.h"

using namespace CADModule;

namespace {

// QRgb keeps the alpha byte, and an opaque white pixel reads back as 0xFFFFFFFF, so blank paper
// can be compared with this value directly.
constexpr QRgb kWhite = 0xFFFFFFFFu;
// Drawing colours hold red in the low byte, the reverse of QRgb: kRed passed as an override reads
// back as qRgb(255, 0, 0). Green has the same value in both orders.
constexpr int32_t kRed = 0x0000FF, kGreen = 0x00FF00;

// Draws through an ImageCanvas into an in-memory image and judges the result by single pixels. A
// test adds a record with poly, draws it with FillPathPolygon under the identity matrix, then asks
// at or inked, so the coordinates in the checks are those of the points.
class SheetPrimitives : public SheetTest {
protected:
    void SetUp() override
    {
        SheetTest::SetUp();
        img = QImage(400, 300, QImage::Format_RGB32);
        img.fill(Qt::white);
        canvas = std::make_unique<platform::ImageCanvas>(&img);
        canvas->setScaleMode(platform::vbPixels);
        CommonModule::SetIdentityMatrix(m);
        // The display settings are globals that FillPathPolygon reads. They are zeroed here and
        // again in TearDown, so a test that sets them cannot colour the next one.
        gDispYokaWhite = gDispBihinSheetColor = gBihinKeepFill = 0;
    }
    void TearDown() override
    {
        gDispYokaWhite = gDispBihinSheetColor = gBihinKeepFill = 0;
        // The canvas was built on the address of img, so it goes while the image still exists.
        canvas.reset();
        SheetTest::TearDown();
    }
    // A polyline record through the points, width 9 pt (12 px: scale 0.25
    // gives a 3-pixel pen), black, with the end marks given.
    int32_t poly(std::initializer_list<PlanPoint> points, int16_t flags = 0, int32_t startType = 0,
                 int32_t endType = 0, int32_t ratio = 0, int32_t fill = kGreen)
    {
        // vb::Array takes its highest index, not its length: three points need the bound 2.
        vb::Array<PlanPoint> pts(int32_t(points.size()) - 1);
        int32_t k = 0;
        for (PlanPoint p : points)
            pts[k++] = p;
        // The call returns an element number. The marks live in the polyline record, so
        // GetElementRecord must translate it before gCadPolyPts can be indexed.
        const int16_t e = AddPolylineElement(pts, int16_t(points.size()), 0, fill, 9, flags);
        const int32_t r = GetElementRecord(e);
        CadPolyPtsRec& a = gCadPolyPts[r];
        a.StartType = startType;
        a.EndType = endType;
        // One ratio serves both ends. It is the spread in thousandths of the mark's length, so 500
        // on a 15-pixel arrow gives a width of 7.5.
        a.StartRatio = a.EndRatio = ratio;
        return r;
    }
    QRgb at(int x, int y)
    {
        // GDI may batch drawing calls, so they are flushed before the pixels are read; without
        // this a check could see the image from before the drawing.
        canvas->hDC().GdiFlush();
        return img.pixel(x, y);
    }
    bool inked(int x, int y) { return at(x, y) != kWhite; }
    // Returns a deep copy, so the picture stays as it was when the image is cleared or drawn on
    // afterwards.
    QImage picture()
    {
        canvas->hDC().GdiFlush();
        return img.copy();
    }
    void clear()
    {
        // Flushing before the fill keeps pending drawing from landing on the freshly whitened
        // image.
        canvas->hDC().GdiFlush();
        img.fill(Qt::white);
    }

    QImage img;
    std::unique_ptr<platform::ImageCanvas> canvas;
    Matrix3 m;
};

TEST_F(SheetPrimitives, MarksAreSizedFromThePenWidth)
{
    // 3-pixel pen: open arrows 15 long, dots of radius 4; a spread of 500
    // makes an arrow half as wide as long.
    const int32_t r = poly({{100, 150}, {300, 150}}, 0, -1, -3, 500);
    // Type -1 puts a dot at the start and -3 an open arrow with its tip at x = 300. The pen is 12
    // pixels * 0.25 = 3, and the arrow is five pens long, 15.
    FillPathPolygon(*canvas, r, m, 0.25f, 0, 0, 0, 0);
    EXPECT_TRUE(inked(285, 146));   // barb end: 15 back, 4 (7.5 / 2) aside
    EXPECT_TRUE(inked(285, 154));
    EXPECT_FALSE(inked(282, 146));
    // 13 pixels behind the tip the barb is 13 / 4, about 3 pixels, off the axis. The pixel 7 aside
    // would be reached only by an arrow as wide as it is long.
    EXPECT_FALSE(inked(287, 143));
    EXPECT_TRUE(inked(100, 146));   // dot of radius 4 around the start
    EXPECT_TRUE(inked(96, 150));
    EXPECT_FALSE(inked(100, 145));
    EXPECT_FALSE(inked(95, 150));

    // A filled arrow with spread 500 is a triangle 15 long and 7.5 wide.
    clear();
    const int32_t f = poly({{100, 150}, {300, 150}}, 0, 0, -2, 500);
    FillPathPolygon(*canvas, f, m, 0.25f, 0, 0, 0, 0);
    // The start values make an empty column fail: with nothing inked the height would be -1 - 300
    // + 1 = -300. At x = 286, 14 behind the tip, the head is 14 / 2 = 7 wide, and rasterising may
    // add a pixel or two.
    int top = 300, bottom = -1;
    for (int y = 130; y < 170; ++y)
        if (inked(286, y)) {
            top = std::min(top, y);
            bottom = y;
        }
    EXPECT_NEAR(bottom - top + 1, 8, 1);
    // Row 147 lies outside the 3-pixel line, which covers 149 to 151, so only the head could ink
    // this pixel.
    EXPECT_FALSE(inked(284, 147)) << "the head ends 15 back";
}

TEST_F(SheetPrimitives, AFilledArrowMovesTheLineEndIntoItsHeadAnOpenOneDoesNot)
{
    // With no spread the head itself has no area: what is left shows where
    // the outline starts.
    int32_t r = poly({{100, 150}, {300, 150}}, 0, -2, 0, 0);
    FillPathPolygon(*canvas, r, m, 0.25f, 0, 0, 0, 0);
    // The head is 15 long and the line starts halfway along it, near x = 108. That leaves 104
    // blank and 110 inked; the open arrow below keeps the start at 100.
    EXPECT_FALSE(inked(104, 150));
    EXPECT_TRUE(inked(110, 150));
    clear();
    r = poly({{100, 150}, {300, 150}}, 0, -3, 0, 0);
    FillPathPolygon(*canvas, r, m, 0.25f, 0, 0, 0, 0);
    EXPECT_TRUE(inked(101, 150));

    platform::GdiPoint e{100, 150};
    // The end point is passed by reference and a filled arrow moves it: 100 + 15 / 2 = 107.5,
    // which rounds to 108. The caller then starts the outline there.
    DrawEndMark(canvas->hDC(), -2, e, 0, 15, 0, 3, 1, 0);
    EXPECT_EQ(e, (platform::GdiPoint{108, 150}));   // halfway to the base, halves to even
    // The call above has moved e, so it must be set again before the open arrow is tried.
    e = {100, 150};
    DrawEndMark(canvas->hDC(), -3, e, 0, 15, 0, 3, 1, 0);
    EXPECT_EQ(e, (platform::GdiPoint{100, 150}));
}

TEST_F(SheetPrimitives, ClosedPolylinesGetNoMarksAndOpenFilledOnesAFullFill)
{
    // Flag 1 closes the figure, and both ends ask for a dot that must then be left out. A dot
    // would reach up to y = 96, while the outline alone stops at 99.
    const int32_t closed = poly({{100, 100}, {200, 100}, {200, 200}, {100, 200}}, 1, -1, -1, 0);
    FillPathPolygon(*canvas, closed, m, 0.25f, 0, 0, 0, 0);
    EXPECT_FALSE(inked(100, 96)) << "no dot on a closed polyline";
    EXPECT_TRUE(inked(150, 100));

    clear();
    // Flag 2 fills the figure without closing it: the fill covers the triangle of the three
    // points, but only the two given edges are stroked.
    const int32_t open = poly({{100, 100}, {200, 100}, {200, 200}}, 2);
    FillPathPolygon(*canvas, open, m, 0.25f, 0, 0, 0, 0);
    EXPECT_EQ(at(170, 130), qRgb(0, 255, 0)) << "filled as a closed figure";
    EXPECT_EQ(at(150, 101), qRgb(0, 0, 0)) << "outlined";
    // (150, 150) lies on the diagonal from the last point back to the first. It may be filled or
    // blank, but black would mean that the edge was drawn.
    EXPECT_NE(at(150, 150), qRgb(0, 0, 0)) << "the closing edge is not outlined";
    // On the far side of that diagonal: 60 down but only 20 across from the first point, so the
    // fill must not reach it.
    EXPECT_EQ(at(120, 160), kWhite);
}

TEST_F(SheetPrimitives, OverridesAndRasterModesColourOutlineAndMarks)
{
    // Each row pairs an override and a draw mode with the colours expected. Override 0 leaves the
    // record its own colours; any other value here also suppresses the fill. Mode 9 is the mask
    // pen, which turns outline and marks grey even under an override, and 13 is the ordinary copy
    // pen.
    const struct {
        const char* what;
        int32_t override;
        int drawMode;
        QRgb outline, fill;
    } cases[] = {
        {"own colours", 0, 13, qRgb(0, 0, 0), qRgb(0, 255, 0)},
        {"override: no fill", kRed, 13, qRgb(255, 0, 0), kWhite},
        {"mask mode: grey whatever the override", kRed, 9, qRgb(100, 100, 100), kWhite},
        {"mask mode keeps the fill", 0, 9, qRgb(100, 100, 100), qRgb(0, 255, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        canvas->setDrawMode(c.drawMode);
        const int32_t r = poly({{100, 100}, {200, 100}, {200, 200}}, 2, -1, 0, 0);
        FillPathPolygon(*canvas, r, m, 0.25f, 0, c.override, 0, 0);
        // The 3-pixel outline along y = 100 covers rows 99 to 101, so this is its upper row.
        EXPECT_EQ(at(150, 99), c.outline);
        // Three above the start point is beyond the outline but within the dot's radius of 4, so
        // this pixel shows the colour of the mark alone.
        EXPECT_EQ(at(100, 97), c.outline) << "the dot";
        EXPECT_EQ(at(170, 130), c.fill);
    }
    canvas->setDrawMode(13);
}

TEST_F(SheetPrimitives, FigureSettingsWhitenFillsAndGreyDottedOutlines)
{
    const auto draw = [&](int16_t figure) {
        // A dark grey ground lets a white fill be told from paper that was never painted; on white
        // the two would look alike.
        img.fill(qRgb(50, 50, 50));
        // Flags 1 and 2 together: closed and filled.
        const int32_t r = poly({{100, 100}, {200, 100}, {200, 200}, {100, 200}}, 3);
        FillPathPolygon(*canvas, r, m, 0.25f, 0, 0, figure, 0);
    };
    gDispYokaWhite = -1;
    draw(-1);
    EXPECT_EQ(at(150, 150), qRgb(255, 255, 255));
    // Keeping the fill wins over whitening: gDispYokaWhite is still -1 here, yet green comes back.
    gBihinKeepFill = -1;
    draw(-1);
    EXPECT_EQ(at(150, 150), qRgb(0, 255, 0)) << "a fixture that keeps its fill";
    gBihinKeepFill = 0;
    draw(0);
    EXPECT_EQ(at(150, 150), qRgb(0, 255, 0)) << "not a figure";
    draw(1);
    EXPECT_EQ(at(150, 150), qRgb(0, 255, 0)) << "only -1 is a figure";

    // The grey outline needs both this setting and a dotted canvas. The solid drawing below runs
    // with the same setting and stays black.
    gDispBihinSheetColor = -1;
    canvas->setDrawStyle(platform::vbDot);
    draw(-1);
    EXPECT_EQ(at(150, 100), qRgb(200, 200, 200));
    canvas->setDrawStyle(platform::vbSolid);
    draw(-1);
    EXPECT_EQ(at(150, 100), qRgb(0, 0, 0)) << "a solid target keeps the colour";
}

TEST_F(SheetPrimitives, UnknownMarksDrawNothingAndAZeroEndSegmentOnlyADot)
{
    // Draws the points without marks as a reference. The picture is taken before the second clear,
    // which leaves white paper for the drawing to be compared.
    const auto plain = [&](std::initializer_list<PlanPoint> points) {
        clear();
        FillPathPolygon(*canvas, poly(points), m, 0.25f, 0, 0, 0, 0);
        const QImage p = picture();
        clear();
        return p;
    };
    const QImage two = plain({{100, 150}, {200, 150}});
    // Type 5 is no known mark, so the result must match the unmarked line pixel for pixel.
    FillPathPolygon(*canvas, poly({{100, 150}, {200, 150}}, 0, 5, 5), m, 0.25f, 0, 0, 0, 0);
    EXPECT_EQ(picture(), two);

    const QImage three = plain({{100, 150}, {200, 150}, {200, 150}});
    // The last two points coincide, so the end segment gives the arrow no direction to follow, and
    // the head must leave no trace beyond the plain line.
    FillPathPolygon(*canvas, poly({{100, 150}, {200, 150}, {200, 150}}, 0, 0, -2, 500), m, 0.25f, 0, 0, 0, 0);
    EXPECT_EQ(picture(), three) << "an arrow on a zero segment collapses";
    clear();
    FillPathPolygon(*canvas, poly({{100, 150}, {200, 150}, {200, 150}}, 0, 0, -1), m, 0.25f, 0, 0, 0, 0);
    // A dot needs no direction, so it appears even on the zero segment: 150 - 4 = 146 is its top
    // row.
    EXPECT_TRUE(inked(200, 146));
}

TEST_F(SheetPrimitives, AnImageWithoutPictureIsARedDottedCrossedBox)
{
    // Solid and 3 wide are deliberately not what the placeholder uses. The checks after the call
    // show that DrawImageElement sets dotted and width 1 itself and leaves them on the canvas.
    canvas->setDrawStyle(platform::vbSolid);
    canvas->setDrawWidth(3);
    const int16_t e = AddImageElement({100, 50}, 200, 100, QStringLiteral("missing.bmp"), nullptr);
    DrawImageElement(*canvas, GetElementRecord(e));
    EXPECT_EQ(canvas->DrawStyle(), platform::vbDot);
    EXPECT_EQ(canvas->DrawWidth(), 1);
    // Red pixels within one pixel of a line, and the pixels without.
    const auto along = [&](QPoint a, QPoint b, int& red, int& gaps) {
        red = gaps = 0;
        // Takes 101 evenly spaced samples from a to b. A sample counts as red if its pixel or the
        // one above or below it is red, which absorbs rounding differences between this integer
        // walk and the drawn line.
        for (int k = 0; k <= 100; ++k) {
            const int x = a.x() + (b.x() - a.x()) * k / 100, y = a.y() + (b.y() - a.y()) * k / 100;
            bool hit = false;
            for (int dy = -1; dy <= 1; ++dy)
                hit = hit || at(x, y + dy) == qRgb(255, 0, 0);
            (hit ? red : gaps) += 1;
        }
    };
    int red = 0, gaps = 0;
    along({100, 50}, {300, 150}, red, gaps);
    EXPECT_GT(red, 30) << "one diagonal";
    // Red and gaps must both occur: a solid line would have no gaps, a missing one no red.
    EXPECT_GT(gaps, 5) << "dotted";
    along({300, 50}, {100, 150}, red, gaps);
    EXPECT_GT(red, 30) << "the other";
    along({100, 50}, {300, 50}, red, gaps);
    EXPECT_GT(red, 30) << "the frame";
    // 20 below the top edge and 30 above the crossing of the diagonals at (200, 100), so the box
    // is not filled.
    EXPECT_EQ(at(200, 70), kWhite);
}

TEST_F(SheetPrimitives, ImagesStretchIntoTheirFrameUnmirrored)
{
    QImage two(2, 1, QImage::Format_RGB32);
    two.setPixel(0, 0, qRgb(255, 0, 0));
    two.setPixel(1, 0, qRgb(0, 0, 255));
    const int16_t e = AddImageElement({100, 50}, 200, 100, QString(), &two);
    // A negative width counts by its size only: the picture still runs from x = 100 to 300 with
    // its left pixel on the left.
    gCadImage[GetElementRecord(e)].Width = -200;
    DrawImageElement(*canvas, GetElementRecord(e));
    // The two source pixels fill 100 columns each. The samples sit near the outer edges, away from
    // the middle where the colours meet.
    EXPECT_EQ(at(110, 100), qRgb(255, 0, 0)) << "red on the left, from x to the right";
    EXPECT_EQ(at(290, 100), qRgb(0, 0, 255));
    EXPECT_EQ(at(90, 100), kWhite) << "nothing mirrored to the left";
}

TEST_F(SheetPrimitives, AOnePixelImageIsLoadedAndItsPixelsChangeWithTheGeneration)
{
    // The file says green; the record already holds its one red pixel.
    QImage file(4, 4, QImage::Format_RGB32);
    file.fill(Qt::green);
    // The file has to exist and be readable; otherwise a red result would only show that loading
    // failed.
    ASSERT_TRUE(file.save(data.path() + QStringLiteral("/dot.bmp")));
    QImage one(1, 1, QImage::Format_RGB32);
    one.fill(Qt::red);
    const int16_t e = AddImageElement({100, 100}, 50, 50, data.path() + QStringLiteral("/dot.bmp"), &one);
    const int32_t r = GetElementRecord(e);
    ASSERT_FALSE(gCadImage[r].FileName.isEmpty());
    DrawImageElement(*canvas, r);
    EXPECT_EQ(at(120, 120), qRgb(255, 0, 0));
    LoadImageElementBitmap(r);   // as the plan symbols ask before each drawing
    // Still one pixel, not the four across that the file has: a record that already holds pixels
    // is not loaded over.
    EXPECT_EQ(gCadImage[r].PixelWidth, 1);
    EXPECT_EQ(gCadImage[r].Pixels.size(), 1u);

    // Redrawn after the pixels changed in place.
    gCadImage[r].Pixels[0] = 0x0000FF;
    // Pixels edited in place are announced by raising the generation, after which the next drawing
    // shows them. Stored pixels have blue in the low byte, so 0x0000FF is blue here, although the
    // same number is red as a drawing colour.
    ++gCadImageGeneration;
    DrawImageElement(*canvas, r);
    EXPECT_EQ(at(120, 120), qRgb(0, 0, 255));
}

TEST_F(SheetPrimitives, FieldImagesHoldAtLeastSevenParameters)
{
    const int16_t e = AddImageElement({0, 0}, 10, 10, QString(), nullptr);
    const int32_t r = GetElementRecord(e);
    // A leading character with code 1 marks the name as field parameters separated by commas
    // instead of a file name.
    gCadImage[r].FileName = QString(QChar(1)) + QStringLiteral("A,B");
    EXPECT_TRUE(IsFieldImage(r));
    // Two given parameters come back as eight entries, six of them empty, and the plain file name
    // below gives seven. Index 6 can therefore be read in both cases.
    EXPECT_EQ(SplitFieldImageName(r),
              (QStringList{QStringLiteral("A"), QStringLiteral("B"), {}, {}, {}, {}, {}, {}}));
    gCadImage[r].FileName = QStringLiteral("a.bmp");
    EXPECT_FALSE(IsFieldImage(r));
    EXPECT_EQ(SplitFieldImageName(r).size(), 7);
}

// ---- texts ----------------------------------------------------------------------------

class TextInABox : public SheetPrimitives {
protected:
    void SetUp() override
    {
        SheetPrimitives::SetUp();
        // The boxes are given in twips, 15 to a pixel at 96 dpi. The tolerance of 15 in the checks
        // is thus one pixel.
        canvas->setScaleMode(platform::vbTwips);
        platform::StdFont f;
        f.Name = QStringLiteral("ＭＳ ゴシック");
        f.Size = 12;
        canvas->setFont(f);
        // Measured on the canvas after the font is set, so the expected positions follow whatever
        // font the system really supplies.
        lineH = canvas->TextHeight(QStringLiteral("Ab"));
        textW = canvas->TextWidth(QStringLiteral("Ab"));
    }
    // Prints "Ab" in the box (1500, 1500)-(4500, 3000); returns the end.
    QPointF print(const QString& text, int16_t code)
    {
        double x = 0, y = 0;
        DrawTextAt(*canvas, text, {1500, 1500}, {4500, 3000}, code, x, y);
        return {x, y};
    }
    double lineH = 0, textW = 0;
};

TEST_F(TextInABox, TheCodePlacesTheTextInItsBox)
{
    const double H = lineH;
    // The code splits into code / 8 for the height (0 middle, 1 top, 2 bottom, 3 as it is) and the
    // rest for the side (0 left, 1 right, 2 centred). The end is the right edge and top of the
    // last line: with H = 240, code 0 ends at y = 1500 + 1260 / 2 = 2130.
    const struct {
        int16_t code;
        double endX, endY;
    } cases[] = {
        {0, 1500 + textW, 1500 + (1500 - H) / 2},       // left, middle
        {1, 4500, 1500 + (1500 - H) / 2},               // right
        {2, 3000 + textW / 2, 1500 + (1500 - H) / 2},   // centred both ways
        {8, 1500 + textW, 1500},                        // top
        {12, 1500 + textW, 3000 - H},                   // 12 / 8 rounds to 2: bottom
        {16, 1500 + textW, 3000 - H},
        {24, 1500 + textW, 777},                        // the current height kept
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // 777 lies outside the box, so only code 24 can end there. It is set anew for each row
        // because printing may move the current position.
        canvas->setCurrentY(777);
        const QPointF end = print(QStringLiteral("Ab"), c.code);
        EXPECT_NEAR(end.x(), c.endX, 15);
        EXPECT_NEAR(end.y(), c.endY, 15);
    }
    // The drawing must hand the canvas back with its scale as it was.
    EXPECT_DOUBLE_EQ(canvas->ScaleLeft(), 0);
    EXPECT_EQ(canvas->ScaleMode(), platform::vbTwips);
}

TEST_F(TextInABox, AlignmentThreePrintsNothing)
{
    const QImage before = picture();
    print(QStringLiteral("Ab"), 3);
    EXPECT_EQ(picture(), before);
    // The counter-check: alignment 0 does leave ink, so the unchanged picture above is not due to
    // a canvas that prints nothing.
    print(QStringLiteral("Ab"), 0);
    EXPECT_NE(picture(), before);
}

TEST_F(TextInABox, LinesEndAtCarriageReturns)
{
    // A CR breaks the line and takes the character after it along (the
    // line feed it is meant to have); a trailing CR LF leaves an empty last
    // line one line further down.
    const QPointF two = print(QStringLiteral("Ab\r-Ab"), 8);
    // The hyphen after the CR is swallowed, so the second line is just "Ab" and ends one text
    // width from the left. If it were kept, x would be larger.
    EXPECT_NEAR(two.y(), 1500 + lineH, 15);
    EXPECT_NEAR(two.x(), 1500 + textW, 15);
    const QPointF trailing = print(QStringLiteral("Ab\r\n"), 8);
    EXPECT_NEAR(trailing.y(), 1500 + lineH, 15);
    EXPECT_NEAR(trailing.x(), 1500, 15);
    // Three lines centred: the block's middle on the box's middle.
    const QPointF three = print(QStringLiteral("Ab\r\nAb\r\nAb"), 0);
    // The block starts 1.5 lines above the middle at 2250, and the third line starts two lines
    // further down, at 2250 + lineH / 2.
    EXPECT_NEAR(three.y(), 2250 - 1.5 * lineH + 2 * lineH, 15);
}

TEST_F(TextInABox, CornersAreTakenAsGiven)
{
    // Right alignment counts from the first corner: a box given right to
    // left puts the text left of x1.
    double x = 0, y = 0;
    // Right-aligned at the top. The signed width is 1500 - 4500 = -3000, so the text ends at 4500
    // - 3000 = 1500; sorting the corners first would end it at 4500.
    DrawTextAt(*canvas, QStringLiteral("Ab"), {4500, 1500}, {1500, 3000}, 1 + 8, x, y);
    EXPECT_NEAR(x, 1500, 15);
}

} // namespace
