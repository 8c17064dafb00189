// The fitting plan of a storey drawn as a sheet page and a print page draw
// it: grey wall bands, grey symbols, openings blanked and circled marks.
#include <QPrinter>
#include <QTemporaryDir>

#include "elements/fittings/tategu_list_module.h"
#include "plan_fixture.h"

using namespace TateguModule;

namespace {

constexpr QRgb kGrey = 0xFFA0A0A0;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kRed = 0xFFFF0000;

// Storey 1 at 10 mm/px from (-500, -500): a room 3640 x 2730 (top wall on
// row 50), a window on the top wall with the mark "W" 1 (centre (232, 50)),
// an opening on the bottom wall (columns 141..232, row 323), a room without
// walls and a deleted room to the right.
class FittingPlan : public FittingDrawingTest {
protected:
    void SetUp() override
    {
        FittingDrawingTest::SetUp();
        addRoom(1, {{0, 0}, {3640, 0}, {3640, 2730}, {0, 2730}});
        window = addFitting(4, {910, 0}, {2730, 0}, Hikichigai, 2, 0);
        rec(window).Text2 = QStringLiteral("W");
        rec(window).Value4 = 1;
        opening = addFitting(4, {910, 2730}, {1820, 2730}, Kaikou, 1, 0);
        addRoom(1, {{4000, 0}, {5000, 0}, {5000, 1000}, {4000, 1000}}, 0x80);
        const int16_t deleted = addRoom(1, {{4000, 1500}, {5000, 1500}, {5000, 2500}, {4000, 2500}});
        gDrawNode[deleted].Kind |= KindFlag::Hidden;
        makeCanvas(600, 400, -500, -500, 10);
        TateguListModule::SetHighlightIndex(-1);
        TateguListModule::SetSheetScale(10, 10);
    }
    void TearDown() override
    {
        TateguListModule::SetHighlightIndex(-1);
        FittingDrawingTest::TearDown();
    }
    void drawPlan(platform::Canvas& target, int16_t storey = 1)
    {
        TateguListModule::DrawTateguPlan(target, storey);
        target.hDC().GdiFlush();
    }
    // Pixels of a colour in the square of half size r about (x, y).
    int countNear(const QImage& img, QRgb c, int x, int y, int r) const
    {
        int n = 0;
        for (int j = y - r; j <= y + r; ++j)
            for (int i = x - r; i <= x + r; ++i)
                n += img.pixel(i, j) == c;
        return n;
    }
    int16_t window = -1, opening = -1;
};

TEST_F(FittingPlan, WallsAreGreyBandsOfOddWidthCentredOnTheRoomEdges)
{
    drawPlan(*canvas);
    // 120 mm at 10 mm/px is 12 px, widened to 13: rows 44..56 of the top wall.
    for (int y = 44; y <= 56; ++y)
        EXPECT_EQ(at(70, y), kGrey) << y;
    EXPECT_EQ(at(70, 43), kWhite);
    EXPECT_EQ(at(70, 57), kWhite);
    // The left wall, columns 44..56.
    EXPECT_EQ(at(44, 200), kGrey);
    EXPECT_EQ(at(56, 200), kGrey);
    EXPECT_EQ(at(57, 200), kWhite);
    // Neither the room without walls nor the deleted room gets a band.
    for (int y = 40; y < 310; ++y)
        ASSERT_NE(at(450, y), kGrey) << y;
}

TEST_F(FittingPlan, OpeningBlanksTheBandLeavingHalfAWallAndAPixelAtEachEnd)
{
    drawPlan(*canvas);
    // B = 6: the band stays from column 141 to 147 and again from 226 on.
    EXPECT_EQ(at(147, 323), kGrey);
    EXPECT_EQ(at(148, 323), kWhite);
    EXPECT_EQ(at(190, 317), kWhite);
    EXPECT_EQ(at(190, 329), kWhite);
    EXPECT_EQ(at(225, 323), kWhite);
    EXPECT_EQ(at(226, 323), kGrey);
    // No mark for an opening: nothing black around its middle.
    EXPECT_EQ(countNear(image, kBlack, 186, 323, 28), 0);
}

TEST_F(FittingPlan, SymbolsAreGreyAndMarksBlackWithTheirTexts)
{
    drawPlan(*canvas);
    // The window's frame blanks the band white, edged grey.
    EXPECT_EQ(at(150, 50), kWhite);
    EXPECT_GT(countNear(image, kGrey, 150, 50, 8), 5);
    // Circle of 300 mm about (232, 50) and its middle line, in black.
    EXPECT_GT(countNear(image, kBlack, 232, 20, 1), 0);
    EXPECT_GT(countNear(image, kBlack, 232, 80, 1), 0);
    EXPECT_GT(countNear(image, kBlack, 262, 50, 1), 0);
    EXPECT_EQ(at(215, 50), kBlack);
    // "W" above the line and "1" below it.
    EXPECT_GT(countNear(image, kBlack, 232, 42, 6), 3);
    EXPECT_GT(countNear(image, kBlack, 232, 60, 6), 3);
    EXPECT_EQ(countNear(image, kRed, 232, 50, 32), 0);
}

TEST_F(FittingPlan, EmptyListMarkLeavesTheUpperHalfEmptyOverZero)
{
    rec(window).Text2.clear();
    rec(window).Value4 = 0;
    drawPlan(*canvas);
    int above = 0, below = 0;
    for (int y = 30; y <= 48; ++y)
        for (int x = 222; x <= 242; ++x)
            above += at(x, y) == kBlack;
    for (int y = 52; y <= 70; ++y)
        for (int x = 222; x <= 242; ++x)
            below += at(x, y) == kBlack;
    EXPECT_EQ(above, 0);
    EXPECT_GT(below, 3);
}

TEST_F(FittingPlan, HighlightIsRedOnAnImageAndBlackOnThePrinter)
{
    TateguListModule::SetHighlightIndex(window);
    drawPlan(*canvas);
    EXPECT_GT(countNear(image, kRed, 232, 80, 1), 0);
    EXPECT_EQ(countNear(image, kBlack, 232, 80, 1), 0);

    QImage page(600, 400, QImage::Format_RGB32);
    page.fill(kWhite);
    {
        platform::DeviceCanvas printer(&page);
        printer.Scale(-500, -500, 5500, 3500);
        drawPlan(printer);
        printer.EndDoc();
    }
    EXPECT_GT(countNear(page, kBlack, 232, 80, 1), 0);
    EXPECT_EQ(countNear(page, kRed, 232, 50, 32), 0);
}

TEST_F(FittingPlan, StoreyWithoutRoomsStillDrawsSymbolsAndMarks)
{
    addFitting(5, {910, 0}, {2730, 0}, KatabirakiDoor, 1, 0);
    drawPlan(*canvas, 2);
    EXPECT_EQ(at(70, 50), kWhite);                      // no wall band
    EXPECT_GT(countNear(image, kGrey, 150, 50, 8), 5);   // the door's symbol
    EXPECT_GT(countNear(image, kBlack, 232, 80, 1), 0);  // its mark
}

TEST_F(FittingPlan, ViewScalesAreRestoredAfterImageAndPdfPages)
{
    gViewScaleX = 33;
    gViewScaleY = 44;
    drawPlan(*canvas);
    EXPECT_EQ(gViewScaleX, 33);
    EXPECT_EQ(gViewScaleY, 44);

    QTemporaryDir dir;
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(dir.filePath("plan.pdf"));
    {
        platform::DeviceCanvas printer(&pdf);
        printer.Scale(-500, -500, 20000, 28000);
        TateguListModule::SetSheetScale(2.5, 2.5);
        drawPlan(printer);
        printer.EndDoc();
    }
    EXPECT_EQ(gViewScaleX, 33);
    EXPECT_EQ(gViewScaleY, 44);
    EXPECT_GT(QFileInfo(dir.filePath("plan.pdf")).size(), 500);
}

TEST_F(FittingPlan, NoScaleDrawsNothing)
{
    TateguListModule::SetSheetScale(0, 10);
    const QImage before = image.copy();
    drawPlan(*canvas);
    EXPECT_TRUE(image == before);
}

TEST_F(FittingPlan, OutlineWallBandsMeetAtTheCorners)
{
    const int16_t room = addRoom(2, {{0, 0}, {3000, 0}, {3000, 2000}, {0, 2000}});
    DrawOutlineWallBands(*canvas, room, 0x0000FF);
    canvas->hDC().GdiFlush();
    // e = 6: each band spans 5 px either side of its edge and 5 px past its ends.
    EXPECT_EQ(at(150, 45), kRed);
    EXPECT_EQ(at(150, 55), kRed);
    EXPECT_EQ(at(150, 44), kWhite);
    EXPECT_EQ(at(150, 56), kWhite);
    EXPECT_EQ(at(45, 45), kRed);     // the corner is covered
    EXPECT_EQ(at(44, 50), kWhite);
    EXPECT_EQ(at(355, 255), kRed);
    EXPECT_EQ(at(356, 150), kWhite);
    EXPECT_EQ(at(150, 150), kWhite);
    EXPECT_EQ(gPenStackTop, 0);
}

TEST(FittingListMark, TheRecordsMarkElseTheCallNameTakenApart)
{
    struct Case {
        const char* listMark;
        int16_t listNo;
        const char* callName;
        const char* mark;
        const char* number;
        const char* symbol;
    };
    const Case cases[] = {
        {"W", 1, "AW-1", "W", "1", "W1"},            // the record's own mark wins
        {"W", 0, "", "W", "0", "W"},
        {"", 0, "AW-1", "AW", "1", "AW-1"},
        {"", 7, "WD-182", "WD", "182", "WD-182"},    // a number without a mark is no mark
        {"", 0, "SD１２", "SD", "１２", "SD１２"},
        {"", 0, "SD_3", "SD", "3", "SD_3"},
        {"", 0, "玄関ドア", "玄関ドア", "", "玄関ドア"},
        {"", 0, "12", "", "12", "12"},
        {"", 0, "", "", "0", ""},                    // nothing to show: the record's fields
    };
    for (const Case& c : cases) {
        TateguRec r;
        r.Text2 = QString::fromUtf8(c.listMark);
        r.Value4 = c.listNo;
        r.NameText = QString::fromUtf8(c.callName);
        const TateguListModule::ListMark m = TateguListModule::GetListMark(r);
        EXPECT_EQ(m.mark, QString::fromUtf8(c.mark)) << c.callName;
        EXPECT_EQ(m.number, QString::fromUtf8(c.number)) << c.callName;
        EXPECT_EQ(TateguListModule::GetListSymbol(r), QString::fromUtf8(c.symbol)) << c.callName;
    }
}

} // namespace
