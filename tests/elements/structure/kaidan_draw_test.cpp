// Plan drawing of stair parts on images and on a 600-dpi page.
#include <QImage>

#include "elements/structure/stairs/kaidan_module.h"
#include "plan/model/drawing_reset.h"
#include "platform/draw/canvas.h"
#include "structure_fixture.h"
#include "structure_golden.h"

namespace {

constexpr int32_t kBlack = 0;
// COLORREF keeps red in the low byte, so 255 is pure red.
constexpr int32_t kRed = 255;
constexpr int32_t kGreen = 0x00C000;   // COLORREF: green channel

// Holds the arguments of one DrawKaidan call. The defaults give a black part without treads, flags
// or neighbour, so a test sets just the fields it is about. pts has upper bound 4 and so five
// slots, of which count uses four.
struct Part {
    PointArray pts{4};
    int16_t count = 4;
    int16_t code = 0;
    int16_t width = 910;
    int32_t colour = kBlack;
    int16_t steps = 0;
    int16_t flags = 0;
    int16_t neighbour = -1;
    int16_t unused = -1;
    void draw(platform::Canvas& c)
    {
        KaidanModule::DrawKaidan(c, pts, count, code, width, colour, steps, flags, neighbour, unused);
    }
};

// A straight part climbing up the screen from (x, y + len): P0 bottom left.
Part straightUp(int32_t x, int32_t y, int32_t len, int16_t code, int16_t steps)
{
    Part p;
    // Screen y grows downward, so the larger y is the bottom end. P0 to P1 is the direction of
    // climb, and P3 lies across the width from P0.
    p.pts[0] = {x, y + len};
    p.pts[1] = {x, y};
    p.pts[2] = {x + 910, y};
    p.pts[3] = {x + 910, y + len};
    p.code = code;
    p.steps = steps;
    return p;
}

// A turning part entered from below: P0 bottom right, P1 bottom left.
Part turnUp(int32_t x, int32_t y, int16_t code, int16_t steps)
{
    Part p;
    p.pts[0] = {x + 910, y + 910};
    p.pts[1] = {x, y + 910};
    p.pts[2] = {x, y};
    p.pts[3] = {x + 910, y};
    p.code = code;
    p.steps = steps;
    return p;
}

// The climb runs along +x from the origin and the width along +y, so a distance u along the part
// and v across it read off directly as pixel x and y once the margin of 10 is added.
Part alongX(int32_t len, int16_t code, int16_t steps)
{
    Part p;
    p.pts[0] = {0, 0};
    p.pts[1] = {len, 0};
    p.pts[2] = {len, 910};
    p.pts[3] = {0, 910};
    p.code = code;
    p.steps = steps;
    return p;
}

bool dark(const QImage& img, int x, int y)
{
    // Red lines and light fills fail this test, because at least one of their channels is 100 or
    // more.
    const QRgb c = img.pixel(x, y);
    return qRed(c) < 100 && qGreen(c) < 100 && qBlue(c) < 100;
}

class KaidanDrawTest : public StructureTest {
protected:
    void SetUp() override
    {
        StructureTest::SetUp();
        // DrawKaidan depends on these globals and some tests overwrite them, so they are set
        // before each test and put back after it.
        gKabeAtu = {120, 60};
        gKaidanBackColor = -1;
    }
    void TearDown() override
    {
        gKabeAtu = {120, 60};
        gKaidanBackColor = -1;
        StructureTest::TearDown();
    }
    QImage image{200, 80, QImage::Format_RGB32};
    std::unique_ptr<platform::ImageCanvas> canvas(QImage& img, double left = -270, double top = -270)
    {
        // Each call wipes the image, so a test that draws in a loop starts every round on a blank
        // sheet. The canvas draws through the pointer to img, which therefore has to outlive it.
        img.fill(Qt::white);
        auto c = std::make_unique<platform::ImageCanvas>(&img);
        c->setScaleMode(platform::vbPixels);
        // The margins are in plan units. At the starting scale of 27 units to a pixel, -270 puts
        // the plan origin at pixel 10.
        c->setScaleLeft(left);
        c->setScaleTop(top);
        return c;
    }
};

TEST_F(KaidanDrawTest, AllShapesMatchTheGolden)
{
    QImage img(420, 250, QImage::Format_RGB32);
    auto c = canvas(img, -200, -200);
    // This has to follow canvas(), which has just painted the image white.
    img.fill(QColor(0xE0, 0xE0, 0xE0));
    gKaidanBackColor = 0xF0D0B0;
    // Indexed by shape code. Of 0 to 7 only 0, 3, 4 and 7 are straight, so only those entries are
    // read: eight treads for 0, 3 and 7, none for 4. Codes 8 and 9 are turns and take the other
    // branch below.
    const int16_t straightSteps[] = {8, 0, 0, 8, 0, 0, 0, 8};
    for (int16_t code = 0; code <= 9; ++code) {
        // A pitch of 1100 leaves 190 units between parts 910 wide. The last column ends at 10810,
        // which is pixel 408 with the margin of 200 and still inside the 420 of the image.
        const int32_t x = code * 1100;
        for (int row = 0; row < 2; ++row) {
            const int16_t flags = row == 1 ? KaidanModule::BackFill : 0;
            const int16_t wo = row == 1 ? KaidanModule::WallOffset : 0;
            // A turn is 910 high and a straight part 1820, so the turn starts 910 lower to bring
            // both bottoms onto one line.
            Part p = KaidanModule::IsKaidanTurnPart(code) ? turnUp(x, row * 2100 + 910, int16_t(code | wo), 3)
                                                          : straightUp(x, row * 2100, 1820, int16_t(code | wo),
                                                                       straightSteps[code < 8 ? code : 0]);
            p.flags = flags;
            p.draw(*c);
        }
    }
    // Rails on both sides, and winders of one to three treads.
    struct {
        // The cast is needed because 0x8005 does not fit int16_t and braces refuse the narrowing.
        // It is shape 5 with the sign bit set, which IsKaidanTurnPart ignores, so it is still laid
        // out as a turn.
        int16_t code, steps, flags, neighbour;
    } third[] = {{0, 8, 3, -1}, {3, 8, 3, -1}, {7, 8, 3, -1}, {1, 0, 3, -1}, {5, 3, 3, -1}, {6, 3, 3, -1},
                 {5, 1, 0, -1}, {5, 2, 0, 3},  {int16_t(0x8005), 2, 0, 3}, {int16_t(0x8005), 2, 0, 5}};
    for (int i = 0; i < 10; ++i) {
        const int32_t x = i * 1100;
        Part p = KaidanModule::IsKaidanTurnPart(third[i].code) ? turnUp(x, 4200 + 910, third[i].code, third[i].steps)
                                                               : straightUp(x, 4200, 1820, third[i].code,
                                                                            third[i].steps);
        p.flags = third[i].flags;
        p.neighbour = third[i].neighbour;
        p.draw(*c);
    }
    EXPECT_TRUE(MatchesStructureGolden(img, "stair_parts", 0));
}

TEST_F(KaidanDrawTest, TwelveTreadsDrawThirteenLines)
{
    auto c = canvas(image);
    Part p = alongX(2730, KaidanModule::StraightRun, 12);
    p.draw(*c);
    // Along the row a quarter width in, every tread line crosses once.
    int runs = 0;
    bool inRun = false;
    for (int x = 0; x < image.width(); ++x) {
        // Row v = 8 keeps clear of the long sides at v = 0 and 34. The lines stand about 101 / 12
        // = 8.4 pixels apart, so neighbours cannot merge into one run.
        const bool d = dark(image, x, 10 + 8);
        // Counts changes from light to dark, so a line several pixels wide still counts once.
        runs += d && !inRun;
        inRun = d;
    }
    EXPECT_EQ(runs, 13);
}

TEST_F(KaidanDrawTest, NoTreadsOutsideOneToFortyEight)
{
    // The two values just outside the accepted range of 1 to 48.
    for (int16_t steps : {0, 49}) {
        auto c = canvas(image);
        Part p = alongX(2730, KaidanModule::StraightRun, steps);
        p.draw(*c);
        int runs = 0;
        bool inRun = false;
        for (int x = 0; x < image.width(); ++x) {
            const bool d = dark(image, x, 10 + 8);
            runs += d && !inRun;
            inRun = d;
        }
        EXPECT_EQ(runs, 2) << "only the outline's ends, steps " << steps;
    }
}

TEST_F(KaidanDrawTest, TheBarbIsSevenPixelsAtTheStartingScale)
{
    auto c = canvas(image);
    Part p = alongX(2730, KaidanModule::StraightEntrance, 0);
    p.draw(*c);
    // L = 101, W = 34: the shaft runs along v = 17 to u = 101 - 4; the barb
    // goes from there 7 pixels back and 7 across (below the shaft).
    int tip = -1;
    // The scan stops at x = 109, short of the outline's end line at 10 + 101 = 111, which would
    // otherwise be taken for the tip.
    for (int x = 0; x < 10 + 100; ++x)
        if (dark(image, x, 10 + 17))
            tip = x;
    EXPECT_NEAR(tip, 10 + 97, 1);
    int minX = 1000, maxX = -1, minY = 1000, maxY = -1;
    // The window starts one row below the shaft at v = 17 and ends before the long side at v = 34
    // and the end line at u = 101, so the barb alone can be dark in it.
    for (int y = 10 + 18; y < 10 + 33; ++y)
        for (int x = 10 + 80; x < 10 + 100; ++x)
            if (dark(image, x, y)) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    EXPECT_EQ(maxX - minX + 1, 7);
    EXPECT_EQ(maxY - minY + 1, 7);
    EXPECT_TRUE(dark(image, 10 + 6, 10 + 17)) << "shaft starts at W \\ 5";
    EXPECT_FALSE(dark(image, 10 + 5, 10 + 17));
}

TEST_F(KaidanDrawTest, ZoomedInAPartKeepsArrowAndRails)
{
    // At 0.4 units to a pixel the 40 units of length become 100 pixels, the margin of -4 again 10
    // pixels, and the wall of 20 becomes 50.
    gViewScaleX = gViewScaleY = 0.4;
    gKabeAtu = {20, 10};
    QImage img(200, 200, QImage::Format_RGB32);
    auto c = canvas(img, -4, -4);
    Part p = alongX(40, KaidanModule::StraightEntrance, 0);
    // 60 / 0.4 gives the 150 pixels used below. The outline is still 910 deep, or 2275 pixels, so
    // its far side falls outside the image.
    p.width = 60;
    p.flags = KaidanModule::RailLeft;
    p.draw(*c);
    // wallPx = 50: the rail runs along v = 50 from u = 0 to 100.
    EXPECT_TRUE(dark(img, 10 + 60, 10 + 50));
    // W = 150: the shaft runs along v = 75 from u = 30.
    EXPECT_TRUE(dark(img, 10 + 50, 10 + 75));
}

TEST_F(KaidanDrawTest, SelectedPartsAreRedAndNotFilled)
{
    gKaidanBackColor = kGreen;
    for (int32_t colour : {kBlack, kRed}) {
        auto c = canvas(image);
        // Zero treads keep the inside free of lines, so the pixel probed in the middle shows the
        // fill or the bare paper.
        Part p = alongX(2730, int16_t(KaidanModule::StraightRun | KaidanModule::WallOffset), 0);
        p.flags = KaidanModule::BackFill;
        p.colour = colour;
        p.draw(*c);
        const QRgb inside = image.pixel(10 + 50, 10 + 17);
        if (colour == kBlack)
            EXPECT_EQ(inside, qRgb(0, 0xC0, 0)) << "black parts get the background";
        else
            EXPECT_EQ(inside, qRgb(255, 255, 255)) << "a selected part stays unfilled";
        // A side line two pixels in (half the wall of 4.4 px).
        EXPECT_EQ(image.pixel(10 + 50, 10 + 2), colour == kRed ? qRgb(255, 0, 0) : qRgb(0, 0, 0));
    }
}

TEST_F(KaidanDrawTest, PartsShorterThanATenthOfAPixelDrawNothing)
{
    auto c = canvas(image);
    // 2 / 27 is about 0.07 pixels, just under the limit of a tenth.
    Part p = alongX(2, KaidanModule::StraightRun, 8);
    p.draw(*c);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(image.pixel(x, y), qRgb(255, 255, 255));
}

TEST_F(KaidanDrawTest, BadOutlinesEndOnlyThatPart)
{
    // A wall-offset winder with two equal corners takes a distance along a
    // zero-length edge; a point list without four points.
    auto c = canvas(image);
    Part p = turnUp(0, 0, int16_t(KaidanModule::LeftTurn | KaidanModule::WallOffset), 3);
    p.pts[2] = p.pts[1];
    p.draw(*c);
    Part q;
    // The upper bound 1 leaves two points while count still says 4. An error that got out of this
    // draw or the one before would fail the test here.
    q.pts.redim(1);
    q.pts[0] = {0, 0};
    q.pts[1] = {1000, 0};
    q.draw(*c);
    Part r = alongX(2730, KaidanModule::StraightRun, 12);
    // Taken after the two bad parts, so the comparison below shows that a normal part on the same
    // canvas leaves the pen as it found it.
    const platform::Pen before = c->hDC().currentPen();
    r.draw(*c);
    EXPECT_EQ(c->hDC().currentPen(), before) << "the line pen is released";
    EXPECT_TRUE(dark(image, 10 + 50, 10));
}

TEST_F(KaidanDrawTest, APrinterPenIsATenthOfAMillimetreOddAtLeastOne)
{
    QImage page(400, 300, QImage::Format_RGB32);
    // 600 / 0.0254 m is 23622 dots per metre. A tenth of a millimetre is then 2.36 pixels, and the
    // odd width expected for it is 3.
    page.setDotsPerMeterX(23622);   // 600 dpi
    page.setDotsPerMeterY(23622);
    page.fill(Qt::white);
    {
        // The inner block ends the canvas before the pixels of the page are read.
        platform::DeviceCanvas c(&page);
        c.setScaleMode(platform::vbPixels);
        c.setScaleLeft(-270);
        c.setScaleTop(-270);
        Part p = alongX(2730, KaidanModule::StraightRun, 1);
        p.draw(c);
        c.hDC().EndDoc();
    }
    // The tread line at the top end (u = L = 101, vertical) is drawn with the
    // 3-pixel line pen; the outline's long side (v = 0) is 1 pixel.
    int across = 0;
    // Columns 100 to 119 cross just the end line, which stands around 10 + 101 = 111.
    for (int x = 100; x < 120; ++x)
        across += dark(page, x, 10 + 17);
    EXPECT_EQ(across, 3);
    int side = 0;
    // Column 60 is well away from both ends, and rows 0 to 19 reach the long side at y = 10 but
    // not the other one at 44.
    for (int y = 0; y < 20; ++y)
        side += dark(page, 60, y);
    EXPECT_EQ(side, 1);
}

} // namespace
