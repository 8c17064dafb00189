// Plan symbols of sliding windows and swing doors, read back from the pixels
// of an image canvas at 10 mm per pixel with a 120 mm wall (12 px, hw 6,
// inset 7) and compared with small golden images.
#include <cmath>

#include <QPrinter>
#include <QTemporaryDir>

#include "symbol_fixture.h"

using namespace TateguModule;

namespace {

TEST_F(SymbolTest, WidthGivesTheLengthUnlessTheWallIsLeftOut)
{
    struct Case {
        int16_t modify;
        int32_t width;
        float symLen;
        int left, right; // device columns of the frame's ends
    };
    // Points 2000 mm apart from pixel 50; the width overrides their distance.
    const Case cases[] = {
        {0, 1820, 194, 57, 237}, {1, 1820, 182, 57, 225}, {2, 1820, 182, 50, 232}, {0, 0, 200, 57, 243},
    };
    for (const auto& c : cases) {
        reset(400, 200);
        gTateguModifyOption = c.modify;
        draw(Hikichigai, 1, 0, 0, c.width);
        EXPECT_FLOAT_EQ(SymbolLength(), c.symLen) << c.modify << " " << c.width;
        EXPECT_EQ(at(c.left, 100), kBlack) << c.modify;
        EXPECT_EQ(at(c.left - 1, 100), kBackground) << c.modify;
        EXPECT_EQ(at(c.right, 100), kBlack) << c.modify;
        EXPECT_EQ(at(c.right + 1, 100), kBackground) << c.modify;
        EXPECT_EQ(at((c.left + c.right) / 2, 100), kWhite) << c.modify;
    }
}

TEST_F(SymbolTest, CornerBayAndOpeningKeepTheDistanceOfThePoints)
{
    // Their symbols come later, but the frame already ignores their width.
    draw(Kaikou, 1, 0, 0, 1820);
    EXPECT_FLOAT_EQ(SymbolLength(), 200);
    draw(CornerDemado, 1, 0, 0, 1820);
    EXPECT_FLOAT_EQ(SymbolLength(), 200);
}

TEST_F(SymbolTest, SashDivisionsFloorInThePlainSashAndRoundWithShoji)
{
    // 23 px long: the one division lies at u = (23 - 14) / 2 + 7 = 11.5.
    for (int16_t kind : {Hikichigai, HikichigaiSyouji}) {
        reset(120, 200);
        draw(kind, 2, 0, 0, 0, {500, 1000}, {730, 1000});
        const int want = kind == Hikichigai ? 61 : 62;
        const int other = kind == Hikichigai ? 62 : 61;
        // v = -8, outside the wall band on the inner side.
        EXPECT_EQ(at(want, 92), kBlack) << kind;
        EXPECT_NE(at(other, 92), kBlack) << kind;
    }
}

TEST_F(SymbolTest, OptionBitsDrawStormShutterRollingShutterAndGrille)
{
    struct Case {
        int16_t kind, flag, dir;
        int x, y;       // a pixel that must be black
        int nx, ny;     // and one that must not
    };
    // Points 2000 -> 4000 mm: pixels 200 -> 400, SymLen 200, maisu 2: the
    // storm-shutter box stands 100 px beyond the far end, 80 mm (8 px)
    // outside the outer face.
    const Case cases[] = {
        {Hikichigai, 0x02, 0, 500, 110, 500, 86},    // box beyond the far end, outer side
        {Hikichigai, 0x02, 1, 100, 110, 500, 110},   // mirrored along: beyond the first point
        {Hikichigai, 0x02, 2, 100, 90, 100, 110},    // turned: first point, other side
        {Hikichigai, 0x02, 3, 500, 90, 500, 110},    // mirrored across
        {Hikichigai, 0x02, 7, 500, 110, 100, 110},   // a code outside 0..3 draws as 0
        {Hikichigai, 0x10, 0, 300, 92, 500, 110},    // rolling type alone: no box
        {Hikichigai, 0x12, 0, 300, 92, 500, 110},    // rolling: no box
        {Hikichigai, 0x20, 0, 250, 110, 500, 110},   // grille, middle line solid
        {HikichigaiSyouji, 0x02, 0, 500, 110, 500, 86},
        {HikichigaiSyouji, 0x02, 0, 450, 114, 450, 86},
    };
    for (const auto& c : cases) {
        reset(600, 200);
        draw(c.kind, 2, c.flag, c.dir, 0, {2000, 1000}, {4000, 1000});
        EXPECT_EQ(at(c.x, c.y), kBlack) << c.kind << " flag " << c.flag << " dir " << c.dir;
        EXPECT_NE(at(c.nx, c.ny), kBlack) << c.kind << " flag " << c.flag << " dir " << c.dir;
    }
}

TEST_F(SymbolTest, RollingShutterLineIsDottedAndGrilleHasThreeLines)
{
    reset(600, 200);
    draw(Hikichigai, 2, 0x12, 0, 0, {2000, 1000}, {4000, 1000});
    int black = 0, other = 0;
    for (int x = 210; x < 390; ++x)
        (at(x, 114) == kBlack ? black : other)++;
    EXPECT_GT(black, 20);
    EXPECT_GT(other, 20);

    reset(600, 200);
    draw(Hikichigai, 2, 0x20, 0, 0, {2000, 1000}, {4000, 1000});
    int solid = 0;
    for (int x = 210; x < 390; ++x)
        solid += at(x, 110) == kBlack;
    EXPECT_EQ(solid, 180);
    for (int row : {109, 111}) {
        int dots = 0;
        for (int x = 210; x < 390; ++x)
            dots += at(x, row) == kBlack;
        EXPECT_GT(dots, 20) << row;
        EXPECT_LT(dots, 180) << row;
    }
}

TEST_F(SymbolTest, NoLeavesMeansNoStormShutterBox)
{
    for (int16_t kind : {Hikichigai, HikichigaiSyouji})
        for (int16_t maisu : {0, -3}) {
            reset(600, 200);
            draw(kind, maisu, 0x02, 0, 0, {2000, 1000}, {4000, 1000});
            EXPECT_EQ(at(300, 100), kWhite) << kind << " " << maisu;   // the frame is there
            // Nothing 80 mm outside the wall beyond the frame, nor a box post.
            for (int x = kind == Hikichigai ? 0 : 400; x < 600; ++x)
                ASSERT_NE(at(x, 114), kBlack) << kind << " " << maisu << " x " << x;
            for (int x = 400; x < 600; ++x)
                ASSERT_NE(at(x, 110), kBlack) << kind << " " << maisu << " x " << x;
        }
}

TEST_F(SymbolTest, ShojiWindowHasDeepFrameAndSashesOnRails)
{
    // 2000 mm at 10 mm/px: frame to 80 mm outside (v 14), face line at v 6,
    // sashes on the rails v -2 and v +2 (hw / 4 rounded) overlapping by 10 px.
    draw(HikichigaiSyouji, 2, 0, 0, 0, {2000, 1000}, {4000, 1000});
    EXPECT_EQ(at(300, 114), kBlack);   // deep frame edge
    EXPECT_EQ(at(300, 106), kBlack);   // face line
    EXPECT_EQ(at(220, 98), kBlack);    // first sash, rail -1
    EXPECT_EQ(at(309, 98), kBlack);    // runs past the middle by thickPx
    EXPECT_NE(at(320, 98), kBlack);
    EXPECT_EQ(at(290, 102), kBlack);   // second sash starts before the middle
    EXPECT_NE(at(280, 102), kBlack);
}

TEST_F(SymbolTest, SymbolsLeaveThePenAndBrushAsTheyFoundThem)
{
    platform::Dc& dc = canvas->hDC();
    const platform::Pen pen = platform::CreatePen(platform::PS_DASH, 1, 0x0000FF);
    const platform::Brush brush = platform::CreateHatchBrush(platform::HS_CROSS, 0x00FF00);
    dc.SelectPen(pen);
    dc.SelectBrush(brush);
    for (int16_t kind : {0, 1, 4, 5, 6, 7, 12, 13})
        for (int16_t maisu = 1; maisu <= 8; ++maisu)
            for (int16_t flag : {0, 0x02, 0x12, 0x20, 0x32}) {
                draw(kind, maisu, flag, int16_t(maisu % 4));
                ASSERT_EQ(dc.currentPen(), pen) << kind << " " << maisu << " " << flag;
                ASSERT_EQ(dc.currentBrush(), brush) << kind << " " << maisu << " " << flag;
            }
    EXPECT_EQ(gPenStackTop, 0);
}

TEST_F(SymbolTest, SymbolTakesTheCallersColour)
{
    draw(KatabirakiDoor, 1, 0, 0, 0, {500, 1000}, {2500, 1000}, 0x0000FF);
    int red = 0, black = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            red += at(x, y) == 0xFFFF0000;
            black += at(x, y) == kBlack;
        }
    EXPECT_GT(red, 100);
    EXPECT_EQ(black, 0);
}

TEST_F(SymbolTest, RemappedKindsDrawAsTheirSymbol)
{
    struct Case {
        int16_t kind, maisu, flag;
        int16_t asKind, asMaisu, asFlag;
    };
    const Case cases[] = {
        {GenkanHikido, 2, 0x22, Hikichigai, 2, 0},  {GenkanHikido, 3, 0, Hikichigai, 3, 0},
        {FixMado, 1, 0x22, Hikichigai, 1, 0},       {HirakiMado, 1, 0x22, KatabirakiDoor, 2, 0},
        {HirakiMado, 2, 0x22, Hikichigai, 1, 0},    {GenkanDoor, 1, 0, KatabirakiDoor, 1, 0},
        {GenkanDoor, 2, 0, RyouBirakiDoor, 1, 0},   {GenkanDoor, 3, 0, RyouBirakiDoor, 2, 0},
        {GenkanDoor, 4, 0, RyouBirakiDoor, 3, 0},   {GenkanDoor, 5, 0, RyouBirakiDoor, 4, 0},
        {GenkanDoor, 6, 0, RyouBirakiDoor, 3, 0},   {GenkanDoor, 7, 0, RyouBirakiDoor, 5, 0},
    };
    for (const auto& c : cases)
        for (int16_t dir = 0; dir < 4; ++dir) {
            reset(400, 200);
            draw(c.kind, c.maisu, c.flag, dir);
            const QImage got = image.copy();
            reset(400, 200);
            draw(c.asKind, c.asMaisu, c.asFlag, dir);
            EXPECT_TRUE(got == image) << c.kind << " v" << c.maisu << " dir " << dir;
        }
}

TEST_F(SymbolTest, DoorVariantWithoutLeavesDrawsTheOpeningBoxOnly)
{
    // The band of the wall is rows 94..106; leaves open outside it.
    for (int16_t maisu : {0, 7, 9, -1}) {
        reset(400, 200);
        draw(RyouBirakiDoor, maisu, 0);
        EXPECT_EQ(at(150, 100), kWhite) << maisu;
        EXPECT_EQ(countOutsideRows(kBlack, 94, 106), 0) << maisu;
    }
    reset(400, 200);
    draw(RyouBirakiDoor, 1, 0);
    EXPECT_GT(countOutsideRows(kBlack, 94, 106), 50);
}

TEST_F(SymbolTest, LongDoorAtFineZoomKeepsItsLeavesOnTheOuterSide)
{
    // 20 m at 0.5 mm/px is 40000 px: more than 16 bits hold.
    reset(400, 400, 0.5);
    draw(RyouBirakiDoor, 2, 0, 0, 0, {5, 5}, {20005, 5});
    // hw 120, inset 121: the leaf hinged at the start runs from v 120 down.
    const int x = 10 + 121;
    for (int y = 10 + 121; y < 400; ++y)
        ASSERT_EQ(at(x, y), kBlack) << y;
}

TEST_F(SymbolTest, PointsOnOnePixelDrawNothing)
{
    const QImage before = image.copy();
    draw(KatabirakiDoor, 1, 0, 0, 1820, {500, 1000}, {502, 1001});
    EXPECT_TRUE(image == before);
}

TEST_F(SymbolTest, PrinterTakesTheViewScalesNotItsOwnScale)
{
    QImage page(400, 200, QImage::Format_RGB32);
    page.fill(kBackground);
    {
        platform::DeviceCanvas printer(&page);
        printer.Scale(0, 0, 1, 1);   // its own scale says nothing of the plan
        gViewScaleX = 10;
        gViewScaleY = 10;
        int16_t dir = 0, rec = -1, maisu = 1;
        int32_t colour = 0;
        TateguModule::DrawTateguSymbol(printer, Hikichigai, 500, 1000, 2500, 1000, dir, maisu, colour, 0, 1820, rec);
        EXPECT_FLOAT_EQ(SymbolLength(), 194);
        printer.EndDoc();
    }
    // The frame from pixel 57 to 237, blanked white.
    EXPECT_EQ(page.pixel(150, 100), kWhite);
    EXPECT_EQ(page.pixel(150, 80), kBackground);
    EXPECT_EQ(page.pixel(260, 100), kBackground);

    QTemporaryDir dir;
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(dir.filePath("p.pdf"));
    platform::DeviceCanvas printer(&pdf);
    gViewScaleX = 2.5;
    gViewScaleY = 2.5;
    int16_t code = 0, rec = -1;
    int32_t colour = 0;
    TateguModule::DrawTateguSymbol(printer, Hikichigai, 0, 0, 1000, 0, code, 1, colour, 0, 1820, rec);
    EXPECT_FLOAT_EQ(SymbolLength(), 1940 / 2.5f);
    printer.EndDoc();
}

// The drawing helpers the later symbol kinds share, in the frame of a
// symbol (kind 17 sets the frame up and draws nothing): origin at pixel
// (100, 100), u to the right, v down.
class SymbolHelpers : public SymbolTest {
protected:
    void SetUp() override
    {
        SymbolTest::SetUp();
        draw(17, 1, 0, 0, 0, {1000, 1000}, {3000, 1000});
        dc().SelectPen(platform::CreatePen(platform::PS_SOLID, 1, 0));
    }
    platform::Dc& dc() { return canvas->hDC(); }
    bool blackNear(int x, int y)
    {
        dc().GdiFlush();
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (at(x + dx, y + dy) == kBlack)
                    return true;
        return false;
    }
};

TEST_F(SymbolHelpers, SwingsDrawTheLeafAndItsArcAndKeepThePenStack)
{
    const platform::Pen pen = dc().currentPen();
    const platform::Brush brush = dc().currentBrush();
    TateguModule::DrawSwingLeft(dc(), 10, 60, 6, float(M_PI / 2), 0);
    EXPECT_TRUE(blackNear(110, 106 + 25));             // leaf up from the hinge at u 10
    EXPECT_TRUE(blackNear(110 + 35, 106 + 35));        // arc at 45 degrees, radius 50
    EXPECT_FALSE(blackNear(110 - 35, 106 + 35));
    TateguModule::DrawSwingRight(dc(), 70, 120, 6, float(M_PI / 2), 0);
    EXPECT_TRUE(blackNear(220, 106 + 25));             // leaf at the end u 120
    EXPECT_TRUE(blackNear(220 - 35, 106 + 35));
    EXPECT_EQ(gPenStackTop, 0);
    EXPECT_EQ(dc().currentPen(), pen);
    EXPECT_EQ(dc().currentBrush(), brush);
}

TEST_F(SymbolHelpers, BoxLineAndPolygonUseTheFrame)
{
    platform::GdiPoint box[4];
    TateguModule::MakeSymbolBox(box, 7, 7, 6);   // SymLen 200
    EXPECT_EQ(box[0], (platform::GdiPoint{107, 94}));
    EXPECT_EQ(box[2], (platform::GdiPoint{293, 106}));
    TateguModule::FillSymbolPolygon(dc(), box, 4, 0, 0x0000FF);
    dc().GdiFlush();
    EXPECT_EQ(at(200, 100), 0xFFFF0000);   // filled red
    EXPECT_EQ(at(200, 94), kBlack);        // outlined edge by edge with the pen
    TateguModule::DrawSymbolLine(dc(), 0, 20, 200, 20);
    EXPECT_TRUE(blackNear(150, 120));
}

// A sheet of symbols in cells of 200 x 120 px; each symbol runs 60 px from
// x 70 of its cell along the cell's middle.
struct Cell {
    int16_t kind, maisu, flag, dir;
};

QImage DrawSheet(const std::vector<Cell>& cells, int columns)
{
    const int rows = int(cells.size() + columns - 1) / columns;
    QImage img(200 * columns, 120 * rows, QImage::Format_RGB32);
    img.fill(0xFFC0D0E0);
    platform::ImageCanvas canvas(&img);
    canvas.Scale(0, 0, img.width() * 10.0, img.height() * 10.0);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const int cx = int(i % columns) * 200, cy = int(i / columns) * 120;
        int16_t dir = cells[i].dir, rec = -1;
        int32_t colour = 0;
        TateguModule::DrawTateguSymbol(canvas, cells[i].kind, (cx + 70) * 10, (cy + 60) * 10, (cx + 130) * 10,
                                       (cy + 60) * 10, dir, cells[i].maisu, colour, cells[i].flag, 0, rec);
    }
    canvas.hDC().GdiFlush();
    return img;
}

TEST_F(SymbolTest, SlidingWindowsMatchTheirGolden)
{
    std::vector<Cell> cells;
    for (int16_t kind : {Hikichigai, HikichigaiSyouji}) {
        for (int16_t maisu = 1; maisu <= 4; ++maisu)
            cells.push_back({kind, maisu, 0, 0});
        for (int16_t flag : {0x02, 0x12, 0x20, 0x32})
            cells.push_back({kind, 2, flag, 0});
        for (int16_t dir = 1; dir <= 3; ++dir)
            cells.push_back({kind, 3, 0x02, dir});
        cells.push_back({kind, 6, 0x22, 0});
    }
    EXPECT_TRUE(MatchesSymbolGolden(DrawSheet(cells, 4), "sliding"));
}

TEST_F(SymbolTest, SwingDoorsMatchTheirGolden)
{
    std::vector<Cell> cells;
    cells.push_back({GenkanDoor, 9, 0, 0});          // symbol kind 5
    for (int16_t dir = 0; dir < 4; ++dir)
        cells.push_back({KatabirakiDoor, 1, 0, dir});
    cells.push_back({KatabirakiDoor, 2, 0, 0});
    cells.push_back({HirakiMado, 1, 0, 3});
    for (int16_t maisu = 1; maisu <= 6; ++maisu)
        cells.push_back({RyouBirakiDoor, maisu, 0, 0});
    for (int16_t dir = 1; dir < 4; ++dir)
        cells.push_back({RyouBirakiDoor, 1, 0, dir});
    EXPECT_TRUE(MatchesSymbolGolden(DrawSheet(cells, 4), "swing"));
}

} // namespace
