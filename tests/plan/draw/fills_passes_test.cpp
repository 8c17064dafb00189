// Hatch and tile fills, the list passes and the wall band, with small golden
// images where the look itself is the point.
#include "draw_fixture.h"
#include "plan/draw/hatch.h"
#include "plan/draw/draw_handover.h"
#include "plan/draw/plan_draw_part_attr.h"

namespace {
constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;
}

using FillTest = DrawTest;

TEST_F(FillTest, PatternFillReturnsPitchAndLeavesNoClip)
{
    const PointArray square = [] {
        PointArray p(3);
        p[0] = {540, 540};
        p[1] = {2700, 540};
        p[2] = {2700, 2700};
        p[3] = {540, 2700};
        return p;
    }();
    for (int16_t kind : {3, -1, 9}) {
        int32_t spacing = 0;
        float sx = 0, sy = 0;
        CommonVozurModule::PatternFillPolygon(*canvas, square, 4, kind, spacing, 0xFF0000, 0, sx, sy);
        EXPECT_EQ(spacing, 228) << kind;
        EXPECT_EQ(sx, 27.0f);
        EXPECT_EQ(sy, 27.0f);
    }
    // Nothing outside the square, and afterwards drawing is not clipped.
    EXPECT_EQ(pixel(150, 150), kWhite);
    canvas->Line(4000, 4000, 5000, 4000, 0);
    EXPECT_EQ(pixel(160, 148), kBlack);
    float sx = 27, sy = 27;
    CommonVozurModule::HatchFillPolygon(*canvas, square, 4, 6, 100, 0xFF0000, 0, sx, sy);
    canvas->Line(4000, 166 * 27, 5000, 166 * 27, 0);
    EXPECT_EQ(pixel(160, 166), kBlack);
}

TEST_F(FillTest, HatchCoversTallAndWidePolygons)
{
    for (auto r : {rect(540, 270, 1080, 5130), rect(270, 540, 5130, 1080)}) {
        canvas->Cls();
        PointArray p(3);
        for (int i = 0; i < 4; ++i)
            p[i] = r[std::size_t(i)];
        float sx = 27, sy = 27;
        CommonVozurModule::HatchFillPolygon(*canvas, p, 4, 5, 135, 0xFF0000, 0, sx, sy);
        // Diagonal lines every 5 pixels reach all parts of the polygon.
        const int x1 = r[0].x / 27, y1 = r[0].y / 27, x2 = r[2].x / 27, y2 = r[2].y / 27;
        for (int y = y1 + 2; y < y2 - 6; y += 7)
            for (int x = x1 + 2; x < x2 - 6; x += 7) {
                int hit = 0;
                for (int dy = 0; dy < 6; ++dy)
                    for (int dx = 0; dx < 6; ++dx)
                        hit += pixel(x + dx, y + dy) == 0xFF0000u;
                ASSERT_GT(hit, 0) << x << "," << y;
            }
        EXPECT_EQ(pixel(x2 + 3, y2 + 3), kWhite);
    }
}

TEST_F(FillTest, NegativeCoordinatesTruncateTowardZero)
{
    // With the canvas 2000 mm left of the origin a brick fill of a polygon at
    // -1000 starts its cells at trunc(-1000 / 228) * 228 - 228 = -1140: a
    // vertical joint lies at x = -1140 + 114 = -1026 in the odd rows only,
    // and one at -1140 + 228 = -912 in the even rows.
    setCanvas(200, 200, 8, -2000, 0);
    PointArray p(3);
    p[0] = {-1000, 0};
    p[1] = {-200, 0};
    p[2] = {-200, 700};
    p[3] = {-1000, 700};
    int32_t spacing = 0;
    float sx = 8, sy = 8;
    CommonVozurModule::PatternFillPolygon(*canvas, p, 4, 1, spacing, 0x0000FF, 0, sx, sy);
    // Row y = 0: bars at y 0 and 114; joints between them at x = -1140 + k*228.
    EXPECT_EQ(at(-912, 50), 0x0000FFu);
    EXPECT_EQ(at(-912 + 114, 50), kWhite);
    EXPECT_EQ(at(-912 + 114, 170), 0x0000FFu);
}

TEST_F(FillTest, BrickAndHatchGolden)
{
    setCanvas(128, 64, 10, 0, 0);
    PointArray left(3), right(3);
    left[0] = {50, 50};
    left[1] = {600, 50};
    left[2] = {600, 590};
    left[3] = {50, 590};
    right[0] = {680, 50};
    right[1] = {1230, 50};
    right[2] = {1230, 590};
    right[3] = {680, 590};
    int32_t spacing = 0;
    float sx = 0, sy = 0;
    CommonVozurModule::PatternFillPolygon(*canvas, left, 4, 1, spacing, 0x404040, 0, sx, sy);
    CommonVozurModule::HatchFillPolygon(*canvas, right, 4, 5, 100, 0x0000C0, 0, sx, sy);
    canvas->hDC().GdiFlush();
    EXPECT_TRUE(MatchesGolden(canvas->Image(), "bricks_and_hatch"));
}

TEST_F(FillTest, DirectionArrowAndSwatch)
{
    setCanvas(200, 200, 10, 0, 0);
    CommonVozurModule::DrawDirectionArrow(*canvas, {200, 1000}, {1800, 1000}, 0, false, 13, 2.0f);
    EXPECT_EQ(canvas->DrawMode(), 13);
    EXPECT_EQ(at(690, 1000), kBlack);   // 500 mm shaft
    EXPECT_EQ(at(750, 1000), kWhite);
    EXPECT_EQ(at(600, 920), kBlack); // head 200 long, 320 wide: from (700, 1000) to (500, 840)
    canvas->Cls();
    CommonVozurModule::DrawDirectionArrow(*canvas, {200, 1000}, {1800, 1000}, 0, true, 13, 1.0f);
    EXPECT_EQ(at(1750, 1000), kBlack);

    platform::PictureBox box;
    box.resize(40, 30);
    box.Image();
    box.setScaleMode(platform::vbPixels);
    CommonVozurModule::DrawPatternSwatch(box, 14, 0xFF0000, 0x00FF00);
    box.hDC().GdiFlush();
    EXPECT_EQ(box.Image().pixel(20, 15) & 0xFFFFFF, 0x00FF00u);
    CommonVozurModule::DrawPatternSwatch(box, 6, 0xFF0000, 0x00FF00);
    box.hDC().GdiFlush();
    EXPECT_EQ(box.Image().pixel(20, 15) & 0xFFFFFF, 0x0000FFu); // QRgb: blue is low
}

TEST_F(FillTest, NumericKeyFilter)
{
    struct Case {
        int16_t in, out;
    } cases[] = {{'5', '5'}, {8, 8}, {9, 9}, {13, 0}, {10, 0}, {'a', 0}, {'.', 0}, {32, 32}};
    for (const Case& c : cases) {
        int16_t k = c.in;
        CommonVozurModule::NumericKeyFilter(k);
        EXPECT_EQ(k, c.out) << c.in;
    }
}

using PassTest = DrawTest;

TEST_F(PassTest, FirstRoomEndsOnTopAndType13RoomsAboveAll)
{
    // Nodes go to the head of their list: b first, a last; a is drawn last.
    const int16_t a = room(1, rect(540, 540, 3240, 3240), 6, 0x00FFFF);
    const int16_t b = room(1, rect(2160, 2160, 4860, 4860), 6, 0xFF00FF);
    (void)a;
    (void)b;
    CommonVozurModule::DrawDrawList(*canvas, 1, -1);
    EXPECT_EQ(at(2800, 2800), 0xFF00FFu); // b is first in the list
    canvas->Cls();
    const int16_t top = room(1, rect(2700, 2700, 3780, 3780), 6, 0x00FF00, 13);
    (void)top;
    // The type-13 room is first in the list anyway; put an ordinary room
    // over it to see the second pass.
    const int16_t cover = room(1, rect(2600, 2600, 4000, 4000), 6, 0x0000FF);
    (void)cover;
    CommonVozurModule::DrawDrawList(*canvas, 1, -1);
    EXPECT_EQ(at(3240, 3240), 0x00FF00u);
}

TEST_F(PassTest, RemodelGrayRoomsLieUnderneath)
{
    gRemodelMode = -1;
    const int16_t newer = room(1, rect(540, 540, 3240, 3240), 6, 0x00FFFF, 0, 5);
    const int16_t older = room(1, rect(2160, 2160, 4860, 4860), 6, 0xFF00FF, 0, 0);
    (void)newer;
    (void)older;
    CommonVozurModule::DrawDrawList(*canvas, 1, -1);
    // The old room is first in the list but drawn in the earlier pass.
    EXPECT_EQ(at(2800, 2800), 0x00FFFFu);
}

TEST_F(PassTest, LayerFilterAndThinRoomsFirst)
{
    const int16_t r = room(1, rect(540, 540, 3240, 3240), 6, 0x00FFFF);
    gNodeLayer[r] = 3;
    CommonVozurModule::DrawDrawList(*canvas, 1, 2);
    EXPECT_EQ(countColour(0x00FFFF), 0);
    CommonVozurModule::DrawDrawList(*canvas, 1, 3);
    EXPECT_GT(countColour(0x00FFFF), 100);
}

TEST_F(PassTest, FixtureCategories)
{
    struct Recorder {
        int calls = 0;
    } rec;
    SetSymbolHandOverObserver([&](const char*, platform::Canvas&, int32_t) { ++rec.calls; });
    auto fixture = [&](int16_t code) {
        const int16_t n = withPoints(makeElement(1, ObjKind::Bihin, code), {{0, 0}, {900, 0}});
        gBihinSub.redimPreserve(std::max<int32_t>(gBihinSub.ubound(), gDrawNode[n].RecIndex));
        return n;
    };
    gBihinDef.redim(2);
    gBihinDef[0] = {300, "a", "", 0, 0, 1500, 1};
    gBihinDef[1] = {301, "b", "", 0, 0, 4500, 1};
    gBihinDef[2] = {302, "c", "", 0, 0, 3500, 1};
    fixture(300);
    fixture(301);
    fixture(302);
    fixture(5); // built-in: category 0
    CommonVozurModule::DrawFixtureList(*canvas, 1, 0, -1);
    EXPECT_EQ(rec.calls, 2); // 4500 and the built-in one
    SetSymbolHandOverObserver({});
}

TEST_F(PassTest, WallBandWithFaceLines)
{
    setCanvas(128, 128, 10, 0, 0);
    const int16_t r = room(1, rect(200, 200, 1080, 1080));
    CommonVozurModule::DrawObjectOutline(*canvas, r, 0);
    EXPECT_EQ(canvas->DrawMode(), 13);
    // 120 / 10 = 12 -> 13 pixels of wall colour around y = 20.
    EXPECT_EQ(verticalRun(64, 20, uint32_t(gKabeColor) & 0xFFFFFF), 13);
    canvas->hDC().GdiFlush();
    EXPECT_TRUE(MatchesGolden(canvas->Image(), "wall_band"));
    canvas->Cls();
    gDrawNode[r].Code = 0x80;
    CommonVozurModule::DrawObjectOutline(*canvas, r, 0);
    EXPECT_EQ(verticalRun(64, 20, uint32_t(gKabeColor) & 0xFFFFFF), 1);
}

TEST_F(FillTest, HugePolygonsCostOnlyTheVisibleLineWork)
{
    // A site-sized outline far larger than the window, at a fine spacing:
    // only the lines that can reach the canvas are drawn (no hang).
    PointArray p(3);
    p[0] = {-2000000000, -2000000000};
    p[1] = {2000000000, -2000000000};
    p[2] = {2000000000, 2000000000};
    p[3] = {-2000000000, 2000000000};
    for (int16_t style : {0, 1, 2, 3, 4, 5}) {
        canvas->Cls();
        float sx = 27, sy = 27;
        CommonVozurModule::HatchFillPolygon(*canvas, p, 4, style, 54, 0xFF0000, 0, sx, sy);
        EXPECT_GT(countColour(0xFF0000), 1000) << style;
    }
    int32_t spacing = 0;
    float sx = 27, sy = 27;
    canvas->Cls();
    CommonVozurModule::PatternFillPolygon(*canvas, p, 4, 1, spacing, 0xFF0000, 0, sx, sy);
    EXPECT_GT(countColour(0xFF0000), 1000);
}

TEST_F(PassTest, WallBandOverAnUnderlayAndInRemodelMode)
{
    setCanvas(128, 128, 10, 0, 0);
    const int16_t r = room(1, rect(200, 200, 1080, 1080), 6, kWhite, 0, 0);
    gShitazuDrawn = -1;
    canvas->setDrawStyle(2);
    CommonVozurModule::DrawObjectOutline(*canvas, r, 0);
    EXPECT_EQ(verticalRun(64, 20, platform::RgbColor(50, 50, 50)), 3);
    gShitazuDrawn = 0;
    canvas->setDrawStyle(0);
    canvas->Cls();
    gRemodelMode = -1;
    CommonVozurModule::DrawObjectOutline(*canvas, r, 0);
    EXPECT_EQ(verticalRun(64, 20, 0xC8C8C8), 13);
}
