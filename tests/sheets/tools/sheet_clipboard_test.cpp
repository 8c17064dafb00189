// Copy, cut and paste of sheet elements and pictures of other programs,
// and the arrow keys, on the real sheet window.
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "sheet_canvas_fixture.h"

using namespace CADModule;

namespace {

// Sends the copy, cut, paste and arrow keys to the sheet window and reads the outcome from the
// page's element records. A paste has two possible sources, the program's own clip page, filled by
// copy or cut, and a picture on the system clipboard, so the latter is emptied before and after
// each test. Changes are taken back through a single undo page, whose presence also tells whether
// a key counted as a change.
class SheetClipboard : public SheetCanvasTest {
protected:
    void SetUp() override
    {
        SheetCanvasTest::SetUp();
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override
    {
        QGuiApplication::clipboard()->clear();
        SheetCanvasTest::TearDown();
    }
    // Two lines, both selected.
    void twoSelectedLines()
    {
        addLine({1000, 1000}, {3000, 1000});
        addLine({2000, 2000}, {2000, 4000});
        SelectAllElements(page);
    }
    static void offerPng(int w, int h, int dotsPerMeter)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::green);
        img.setDotsPerMeterX(dotsPerMeter);
        img.setDotsPerMeterY(dotsPerMeter);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        img.save(&buffer, "PNG");
        auto* data = new QMimeData;
        data->setData("image/png", bytes);
        QGuiApplication::clipboard()->setMimeData(data);
    }
};

TEST_F(SheetClipboard, CopyThenPastePutsSelectedCopiesAtTheViewsTopLeft)
{
    twoSelectedLines();
    key(Qt::Key_C);
    key(Qt::Key_V);
    ASSERT_EQ(count(), 4);
    EXPECT_FALSE(selected(0));
    EXPECT_FALSE(selected(1));
    EXPECT_TRUE(selected(2));
    EXPECT_TRUE(selected(3));
    PlanPoint mn, mx;
    GetSelectionBounds(mn, mx);
    EXPECT_EQ(mn, (PlanPoint{-1500, -1500}));
    EXPECT_EQ(line(2).x2 - line(2).x1, 2000);
    // The vertical line began 1000 below the horizontal one and must do so again: the copies move
    // as a group.
    EXPECT_EQ(line(3).y1, line(2).y1 + 1000);
    EXPECT_EQ(line(0).x1, 1000);   // the originals stay
    // Copies are new records, not the originals'.
    EXPECT_NE(entry(2).Record, entry(0).Record);

    key(Qt::Key_V);
    EXPECT_EQ(count(), 6);
    undo();
    EXPECT_EQ(count(), 4);
}

TEST_F(SheetClipboard, PasteOnAPageOfAnotherScaleKeepsTheSizes)
{
    gCadPart[page].Scale = 0.01f;
    twoSelectedLines();
    key(Qt::Key_C);
    // Doubled between copy and paste: a paste that allowed for the scale would give a length of
    // 1000 or 4000 instead of 2000.
    gCadPart[page].Scale = 0.02f;
    key(Qt::Key_V);
    ASSERT_EQ(count(), 4);
    EXPECT_EQ(line(2).x2 - line(2).x1, 2000);
    EXPECT_EQ(line(3).y2 - line(3).y1, 2000);
}

TEST_F(SheetClipboard, PictureOfAnotherProgramIsCentredAtItsSizeOnPaper)
{
    addLine({1000, 1000}, {3000, 1000});
    SelectAllElements(page);
    offerPng(1000, 500, 10000);   // 254 dpi
    key(Qt::Key_V);
    ASSERT_EQ(count(), 2);
    ASSERT_EQ(entry(1).Type, kCadEntryImage);
    const CadImageRec& m = image(1);
    // 1000 pixels at 10000 to the metre are 100 mm, and 100 / 25.4 * 1440 = 5669.3 units; 500
    // pixels are 50 mm, or 2834.6, rounded to 2835.
    EXPECT_EQ(m.Width, 5669);
    EXPECT_EQ(m.Height, 2835);
    const platform::PictureBox& pic = *form().Picture1;
    EXPECT_EQ(m.x, vb::CLng(pic.ScaleLeft() + (pic.ScaleWidth() - 5669) / 2.0));
    EXPECT_EQ(m.y, vb::CLng(pic.ScaleTop() + (pic.ScaleHeight() - 2835) / 2.0));
    EXPECT_TRUE(selected(0));   // the selection is left alone
    EXPECT_FALSE(selected(1));
    undo();
    EXPECT_EQ(count(), 1);
}

TEST_F(SheetClipboard, CopyClearsThePictureOfAnotherProgram)
{
    twoSelectedLines();
    offerPng(100, 50, 10000);
    // The picture was put there last, so a copy that left it would let the paste bring in an
    // image.
    key(Qt::Key_C);
    key(Qt::Key_V);
    ASSERT_EQ(count(), 4);
    EXPECT_EQ(entry(2).Type, kCadEntryLine);
    EXPECT_EQ(entry(3).Type, kCadEntryLine);
}

TEST_F(SheetClipboard, ArrowKeysMoveTheSelectionAGridStep)
{
    form().GridPitch = 56.69f;
    addLine({1000, 1000}, {3000, 1000});
    addLine({1000, 5000}, {3000, 5000});
    SetElementSelected(0, 1);
    key(Qt::Key_Right);
    // 1000 + 56.69 = 1056.69, rounded to 1057, and both ends move by the same step. Upwards it is
    // 1000 - 56.69 = 943.31, rounded to 943.
    EXPECT_EQ(line(0).x1, 1057);
    EXPECT_EQ(line(0).x2, 3057);
    EXPECT_EQ(line(1).x1, 1000);
    undo();
    EXPECT_EQ(line(0).x1, 1000);
    key(Qt::Key_Up);
    EXPECT_EQ(line(0).y1, 943);

    form().SelMove(1, 1);   // right only
    EXPECT_EQ(line(0).x1, 1057);
    EXPECT_EQ(line(0).y1, 943);
}

TEST_F(SheetClipboard, NothingSelectedTakesNoSnapshot)
{
    addLine({1000, 1000}, {3000, 1000});
    ResetUndoPart();
    key(Qt::Key_X);
    key(Qt::Key_Right);
    key(Qt::Key_V);   // the clip page is empty
    EXPECT_FALSE(HasUndoPart());
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(line(0).x1, 1000);
}

TEST_F(SheetClipboard, CutRemovesTheSelectionAndPasteBringsItBack)
{
    twoSelectedLines();
    key(Qt::Key_X);
    EXPECT_EQ(count(), 0);
    key(Qt::Key_V);
    EXPECT_EQ(count(), 2);
    undo();
    EXPECT_EQ(count(), 0);
    undo();   // one level: the undo of the paste is the state before it
    EXPECT_EQ(count(), 2);
}

TEST_F(SheetClipboard, FailingPasteLeavesPageAndUndoPageAsTheyWere)
{
    // A line as wide as the coordinate range cannot be moved to the view.
    addLine({-2000000000, 0}, {2000000000, 0});
    SelectAllElements(page);
    key(Qt::Key_C);
    ClearCurrentSelection();
    addLine({1000, 1000}, {3000, 1000});
    SetElementSelected(1, 1);
    form().GridPitch = 56.69f;
    key(Qt::Key_Left);   // the undo page holds the line at 1000
    ASSERT_EQ(line(1).x1, 943);
    const CadPartRec undoBefore = gCadPart[FindPart("$$undo$$")];
    // Bringing the left end to about -1500 would put the right end near 4000000000, beyond a
    // signed 32-bit number, so the paste fails and has to leave no trace.
    key(Qt::Key_V);
    ASSERT_EQ(count(), 2);
    EXPECT_FALSE(selected(0));
    EXPECT_TRUE(selected(1));
    ASSERT_NE(FindPart("$$undo$$"), -1);
    EXPECT_EQ(gCadPart[FindPart("$$undo$$")].Count, undoBefore.Count);
    EXPECT_EQ(line(1).x1, 943);
    undo();
    EXPECT_EQ(count(), 2);
    // 1000 and not 943 shows that the undo page still holds the state before the arrow key, not
    // one taken by the failed paste.
    EXPECT_EQ(line(1).x1, 1000);
}

} // namespace
