// Plan symbols of bay windows, sliding and folding doors, openings,
// shutters, fixed, projected and zigzag fittings: key pixels at the scales
// where their fixed depths and fractions show, and golden sheets of every
// variant and direction.
#include <set>
#include <vector>

#include "symbol_fixture.h"

using namespace TateguModule;

namespace {

class SymbolKinds : public SymbolTest {
protected:
    // A horizontal fitting from pixel (x0, y0), len pixels long, on a canvas
    // of mmPerPixel; the symbol's u runs right and v down.
    void drawAt(double mmPerPixel, int w, int h, int x0, int y0, int len, int16_t kind, int16_t maisu,
                int16_t flag = 0, int16_t dir = 0)
    {
        reset(w, h, mmPerPixel);
        draw(kind, maisu, flag, dir, 0, {int32_t(std::lround(x0 * mmPerPixel)), int32_t(std::lround(y0 * mmPerPixel))},
             {int32_t(std::lround((x0 + len) * mmPerPixel)), int32_t(std::lround(y0 * mmPerPixel))});
    }
    // The lowest row with a black pixel in column x.
    int lowestBlack(int x) const
    {
        for (int y = image.height() - 1; y >= 0; --y)
            if (at(x, y) == kBlack)
                return y;
        return -1;
    }
    // Columns where a run of black pixels starts on row y between x0 and x1.
    std::vector<int> blackRuns(int y, int x0, int x1) const
    {
        std::vector<int> runs;
        bool in = false;
        for (int x = x0; x <= x1; ++x) {
            const bool b = at(x, y) == kBlack;
            if (b && !in)
                runs.push_back(x);
            in = b;
        }
        return runs;
    }
};

TEST_F(SymbolKinds, BayDepthsDivideByTheScaleRoundedToWholeMillimetres)
{
    // 27.3 mm/px: T = 4, hw = 2; depths 500, 300, 250 and 200 mm become
    // 18, 11, 9 and 7 px beyond the outer face (v = hw).
    struct Case {
        int16_t maisu;
        int depth;
    };
    // The triangles' apex lies at the middle; the boxes are measured off the
    // middle, where their division line reaches further.
    for (const Case c : {Case{1, 18}, Case{2, 11}, Case{5, 9}, Case{6, 7}}) {
        drawAt(27.3, 300, 120, 20, 40, 200, Demado, c.maisu);
        EXPECT_EQ(lowestBlack(c.maisu == 1 || c.maisu == 5 ? 120 : 60), 40 + 2 + c.depth) << c.maisu;
    }
}

TEST_F(SymbolKinds, ShortTriangleBayTakesHalfItsLength)
{
    // 10 mm/px: 600 \ 10 + inset 7 = 67 px; a 60 px bay is below it.
    drawAt(10, 200, 120, 20, 30, 60, Demado, 1);
    EXPECT_EQ(lowestBlack(50), 30 + 6 + 30);
}

TEST_F(SymbolKinds, BowWithoutChordDrawsNothing)
{
    // 100 mm at 10 mm/px: SymLen 10 is shorter than the wall's 12 px.
    drawAt(10, 100, 100, 40, 50, 10, Demado, 4);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(at(x, y), kBackground) << x << "," << y;
}

TEST_F(SymbolKinds, CornerBayProjectsByTheWholeMillimetreDivisor)
{
    // 2.5 mm/px rounds to 2 (halves to even): 300 mm is 150 px; T 48, hw 24.
    drawAt(2.5, 420, 260, 20, 40, 200, CornerDemado, 1);
    EXPECT_EQ(lowestBlack(100), 40 + 24 + 150);
    // The inner line lies (300 - 120) \ 2 = 90 px beyond the outer face.
    EXPECT_EQ(at(100, 40 + 24 + 90), kBlack);
    EXPECT_EQ(at(100, 40 + 24 + 120), kWhite);
}

TEST_F(SymbolKinds, FineTargetsDrawTheFixedDepthsWithoutDividingByZero)
{
    // 0.4 mm/px: round(0.4) = 0, so 300 mm is round(300 / 0.4) = 750 px.
    for (int16_t maisu = 1; maisu <= 7; ++maisu) {
        drawAt(0.4, 1400, 1200, 50, 50, 1000, Demado, maisu);
        EXPECT_EQ(at(500, 60), kWhite) << maisu;
    }
    drawAt(0.4, 1400, 1200, 50, 50, 1000, Demado, 2);
    EXPECT_EQ(at(500, 50 + 150 + 750), kBlack);      // the box's front
    EXPECT_EQ(at(500, 50 + 150 + 751), kBackground);
    drawAt(0.4, 1400, 1200, 50, 50, 500, CornerDemado, 1);
    EXPECT_EQ(at(300, 50 + 150 + 750), kBlack);
}

TEST_F(SymbolKinds, FoldingMarksFallOnTheirFractions)
{
    // SymLen 100, T 12: hw 6, inset 7, openPx 86.
    // The two lines of a mark end at its tip, so the deepest painted row is
    // one above the tip.
    drawAt(10, 200, 120, 50, 60, 100, OriDo, 2);
    EXPECT_EQ(lowestBlack(50 + 18), 60 + 16 - 1);   // P1 (18, round(15.5) = 16)
    EXPECT_EQ(lowestBlack(50 + 82), 60 + 16 - 1);   // P4: E 93 - round(10.75) = 82
    EXPECT_LT(lowestBlack(50 + 16), 60 + 16 - 2);
    drawAt(10, 200, 120, 50, 60, 100, OriDo, 1);
    EXPECT_EQ(lowestBlack(50 + 72), 60 + 38 - 1);   // P1 (round(71.5) = 72, 38), not 37
}

TEST_F(SymbolKinds, JalousieSlatsSlantOneInsetForward)
{
    // M = 50: slats 43-50, 36-43, 50-57 from v -6 to v 7.
    drawAt(10, 200, 120, 50, 60, 100, JalousieMado, 1);
    for (int u : {43, 36, 50})
        EXPECT_EQ(at(50 + u, 60 - 5), kBlack) << u;
    EXPECT_EQ(blackRuns(60, 50 + 8, 50 + 92).size(), 3u);
    // Each slat reaches the row v 6 one inset further on.
    for (int u : {49, 42, 56})
        EXPECT_EQ(at(50 + u, 60 + 6), kBlack) << u;
}

TEST_F(SymbolKinds, ProjectedWindowLinesLeaveAtQuarterPoints)
{
    // SymLen 100: (75, 0)-(4, 71) and (25, 0)-(50, 25).
    drawAt(10, 200, 140, 50, 30, 100, HirakiMado, 3);
    EXPECT_EQ(at(50 + 5, 30 + 70), kBlack);
    EXPECT_EQ(at(50 + 3, 30 + 72), kBackground);
    EXPECT_EQ(at(50 + 49, 30 + 24), kBlack);
    EXPECT_NE(at(50 + 51, 30 + 26), kBlack);
    EXPECT_EQ(at(50 + 40, 30 + 35), kBlack);   // the long line crosses v 35 at u 40
}

TEST_F(SymbolKinds, ZigzagCrossesTheWallNineTimes)
{
    // Points at u 7, 17, 26, 36, 45, 55, 64, 74, 83, 93: the strokes cross
    // the centre line halfway between them.
    drawAt(10, 200, 120, 50, 60, 100, 16, 1);
    const std::vector<int> runs = blackRuns(60, 50 + 8, 50 + 92);
    ASSERT_EQ(runs.size(), 9u);
    const double mids[] = {12, 21.5, 31, 40.5, 50, 59.5, 69, 78.5, 88};
    for (std::size_t i = 0; i < runs.size(); ++i)
        EXPECT_NEAR(runs[i] - 50, mids[i], 1.0) << i;
}

TEST_F(SymbolKinds, InnerBoxOfACutOpeningSpansTwoPixelsEachWayAtHalfWallFive)
{
    // 12 mm/px: T 10, hw 5; the inner box spans v -2..2, edged grey.
    drawAt(12, 200, 120, 50, 60, 100, Kaikou, 4);
    EXPECT_EQ(at(100, 60 - 2), 0xFF808080u);
    EXPECT_EQ(at(100, 60 + 2), 0xFF808080u);
    EXPECT_EQ(at(100, 60), 0xFFC8C8C8u);
    EXPECT_EQ(at(100, 60 - 3), kWhite);
    EXPECT_EQ(at(100, 60 + 3), kWhite);
}

TEST_F(SymbolKinds, VariantsWithoutASymbolDrawNothing)
{
    struct Case {
        int16_t kind, maisu;
    };
    for (const Case c : {Case{HikichigaiDo, 9}, Case{HikichigaiDo, 0}, Case{Demado, 8}, Case{Demado, 0},
                         Case{Demado, -1}, Case{17, 1}, Case{-1, 1}}) {
        reset(200, 120);
        draw(c.kind, c.maisu, 0, 0, 0, {500, 600}, {1500, 600});
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ASSERT_EQ(at(x, y), kBackground) << c.kind << " v" << c.maisu;
    }
}

TEST_F(SymbolKinds, EveryKindLeavesThePenBrushAndPenStackAsFound)
{
    platform::Dc& dc = canvas->hDC();
    const platform::Pen pen = platform::CreatePen(platform::PS_DASH, 1, 0x0000FF);
    const platform::Brush brush = platform::CreateHatchBrush(platform::HS_CROSS, 0x00FF00);
    dc.SelectPen(pen);
    dc.SelectBrush(brush);
    for (int16_t kind = 0; kind <= 16; ++kind)
        for (int16_t maisu = 0; maisu <= 9; ++maisu)
            for (int16_t dir = 0; dir < 4; ++dir) {
                draw(kind, maisu, 0x32, dir);
                ASSERT_EQ(dc.currentPen(), pen) << kind << " " << maisu;
                ASSERT_EQ(dc.currentBrush(), brush) << kind << " " << maisu;
                ASSERT_EQ(gPenStackTop, 0) << kind << " " << maisu;
            }
}

// Golden sheets: each symbol runs 60 px at 10 mm/px (T 12, hw 6, inset 7)
// from x 70 of its 200 x 120 cell.
QImage Sheet(const std::vector<std::array<int16_t, 4>>& cells)
{
    const int columns = 4;
    const int rows = int(cells.size() + columns - 1) / columns;
    QImage img(200 * columns, 120 * rows, QImage::Format_RGB32);
    img.fill(0xFFC0D0E0);
    platform::ImageCanvas canvas(&img);
    canvas.Scale(0, 0, img.width() * 10.0, img.height() * 10.0);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const int cx = int(i % columns) * 200, cy = int(i / columns) * 120;
        int16_t dir = cells[i][3], rec = -1;
        int32_t colour = 0;
        TateguModule::DrawTateguSymbol(canvas, cells[i][0], (cx + 70) * 10, (cy + 60) * 10, (cx + 130) * 10,
                                       (cy + 60) * 10, dir, cells[i][1], colour, cells[i][2], 0, rec);
    }
    canvas.hDC().GdiFlush();
    return img;
}

std::vector<std::array<int16_t, 4>> Variants(int16_t kind, std::initializer_list<int16_t> maisus, int16_t flag,
                                             int16_t mirroredMaisu)
{
    std::vector<std::array<int16_t, 4>> cells;
    for (int16_t m : maisus)
        cells.push_back({kind, m, flag, 0});
    for (int16_t dir = 1; dir < 4; ++dir)
        cells.push_back({kind, mirroredMaisu, flag, dir});
    return cells;
}

TEST_F(SymbolKinds, BayWindowsMatchTheirGolden)
{
    auto cells = Variants(Demado, {1, 2, 3, 4, 5, 6, 7}, 0, 7);
    for (int16_t dir = 0; dir < 4; ++dir)
        cells.push_back({CornerDemado, 1, 0, dir});
    EXPECT_TRUE(MatchesSymbolGolden(Sheet(cells), "bay"));
}

TEST_F(SymbolKinds, SlidingDoorsMatchTheirGolden)
{
    auto cells = Variants(HikichigaiDo, {1, 2, 3, 4, 5, 6, 7, 8}, 0, 5);
    for (int16_t dir = 1; dir < 4; ++dir)
        cells.push_back({HikichigaiDo, 7, 0, dir});
    EXPECT_TRUE(MatchesSymbolGolden(Sheet(cells), "sliding_doors"));
}

TEST_F(SymbolKinds, FoldingDoorsAndOpeningsMatchTheirGolden)
{
    auto cells = Variants(OriDo, {1, 2, 3, 4, 5}, 0, 5);
    for (int16_t m = 1; m <= 8; ++m)
        cells.push_back({Kaikou, m, 0, 0});
    cells.push_back({Kaikou, 8, 0, 2});
    EXPECT_TRUE(MatchesSymbolGolden(Sheet(cells), "folding_openings"));
}

TEST_F(SymbolKinds, ShuttersWindowsAndZigzagsMatchTheirGolden)
{
    std::vector<std::array<int16_t, 4>> cells;
    for (int16_t kind : {Shutter, AgesageMado, JalousieMado}) {
        cells.push_back({kind, 1, 0, 0});
        cells.push_back({kind, 1, 0x20, 0});
        cells.push_back({kind, 1, 0x20, 2});
    }
    for (int16_t m : {2, 3, 5})
        cells.push_back({FixMado, m, 0, 0});
    cells.push_back({FixMado, 3, 0, 1});
    cells.push_back({HirakiMado, 3, 0, 0});
    cells.push_back({HirakiMado, 3, 0, 3});
    for (int16_t m : {1, 2, 3, 5, 6})
        cells.push_back({16, m, 0, 0});
    cells.push_back({16, 5, 0, 2});
    EXPECT_TRUE(MatchesSymbolGolden(Sheet(cells), "windows_zigzag"));
}

} // namespace
