// The thumbnail list control on folders of images and part files, shown
// offscreen and clicked as a user clicks it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include "app/app_globals.h"
#include "elements/fittings/sumbnail_control.h"
#include "model3d/store/td_class.h"
#include "plan/model/project_controls.h"
#include "print/printer_module.h"
#include "platform/ui/controls.h"
#include "platform/ui/drag.h"
#include "platform/ui/filelists.h"
#include "sheets/document/cad_module.h"
#include "support/user_input.h"

namespace {

// Shows the real control over a temporary folder and checks what it paints, reports and raises. A
// test writes its files, makes the control, sets the folder and then grabs the picture box to look
// at its pixels. The build driver in PrinterModule is global, so it is cleared before and after
// each test.
class Thumbnails : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        gDebug = 0;
        PrinterModule::SetTDClass(nullptr);
    }
    void TearDown() override { PrinterModule::SetTDClass(nullptr); }

    void jpeg(const QString& name, int w, int h, QColor c = Qt::red)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(c);
        // The bytes are JPEG whatever the name ends in, which lets the same helper make b.bmp and
        // c.png.
        ASSERT_TRUE(img.save(dir.filePath(name), "JPEG", 95));
    }
    void file(const QString& name, const QByteArray& bytes)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A part of one line from (0, 0) to (w, -h) and a frame around it.
    QByteArray part(int w, int h)
    {
        return QStringLiteral("\"infon\",1\r\n\"scale\",1\r\n\"xline\",2\r\n0,0,%1,%2,0,0,0\r\n0,%2,%1,%2,0,0,0\r\n"
                              "\"rrend\",2\r\n\"ln\",0,0,0\r\n\"ln\",1,0,0\r\n")
            .arg(w)
            .arg(-h)
            .toLatin1();
    }
    SumbnailControl& control(int w, int h)
    {
        // The fixture owns the control, so a second call in one test destroys the first and its
        // reference must not be used again.
        c = std::make_unique<SumbnailControl>();
        c->resize(w, h);
        c->show();
        // A function that returns a value cannot use the ASSERT macros, so a window that does not
        // appear is recorded and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(c.get()));
        return *c;
    }
    QImage grab() { return c->Picture1->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // Box of the pixels that are clearly red in the rectangle.
    static QRect redBox(const QImage& img, QRect in)
    {
        // Starts as a null rectangle and grows by one pixel at a time; it stays empty if nothing
        // is red. Pale or blended edge pixels miss the limits, so callers allow a pixel of
        // difference.
        QRect box;
        for (int y = in.top(); y <= in.bottom() && y < img.height(); ++y)
            for (int x = in.left(); x <= in.right() && x < img.width(); ++x) {
                const QColor p = img.pixelColor(x, y);
                if (p.red() > 200 && p.green() < 60 && p.blue() < 60)
                    box |= QRect(x, y, 1, 1);
            }
        return box;
    }

    QTemporaryDir dir;
    std::unique_ptr<SumbnailControl> c;
};

TEST_F(Thumbnails, CellsAreAtLeast104PixelsWideWhateverTheImageSize)
{
    const struct {
        int imageSize;
        int cellWidth;
    } cases[] = {{64, 104}, {100, 104}, {150, 154}};
    SumbnailControl& t = control(400, 300);
    for (const auto& k : cases) {
        // The folder comes first because setting it puts the image size back to 64 and would undo
        // setImageSize.
        t.setPath(dir.path());
        t.setImageSize(k.imageSize);
        t.ResizeCalc();
        // The cases fit the image size plus 4 with a floor of 104: 64 + 4 = 68 becomes 104, 100 +
        // 4 is just 104, and 150 + 4 gives 154.
        EXPECT_EQ(t.cellWidth(), k.cellWidth) << k.imageSize;
    }
    // Setting the folder brings the size back to 64.
    t.setPath(dir.path());
    EXPECT_EQ(t.ImageSize(), 64);
}

TEST_F(Thumbnails, APathGetsItsSeparatorOnce)
{
    SumbnailControl& t = control(300, 200);
    t.setPath(dir.path());
    EXPECT_EQ(t.Path(), dir.path() + QLatin1Char('/'));
    t.setPath(dir.path() + QLatin1Char('/'));
    EXPECT_EQ(t.Path(), dir.path() + QLatin1Char('/'));
}

TEST_F(Thumbnails, JpegsShrinkToTheImageSizeKeepingTheirShape)
{
    jpeg(QStringLiteral("a.jpg"), 400, 200);
    jpeg(QStringLiteral("b.JPG"), 100, 300);
    SumbnailControl& t = control(400, 300);
    t.setPath(dir.path());
    EXPECT_EQ(t.ListCount(), 2);
    const QImage img = grab();
    const int cw = t.cellWidth(), ch = t.cellHeight();
    const QRect a = redBox(img, QRect(0, 0, cw, ch));
    const QRect b = redBox(img, QRect(cw, 0, cw, ch));
    // The longer side becomes 64: 400 x 200 shrinks to 64 x 32, and 100 x 300 to 21 x 64. The
    // second file also shows that a .JPG ending in capitals is listed.
    EXPECT_NEAR(a.width(), 64, 1);
    EXPECT_NEAR(a.height(), 32, 1);
    EXPECT_NEAR(b.height(), 64, 1);
    EXPECT_NEAR(b.width(), 21, 1);
    // Centred across the cell.
    EXPECT_NEAR(a.left(), 1 + (cw - 64) / 2, 1);
    ASSERT_NE(t.item(0), nullptr);
    // The item keeps the size of the file's image, not that of the shrunk picture.
    EXPECT_EQ(t.item(0)->Width, 400);
    EXPECT_EQ(t.item(0)->Height, 200);
}

TEST_F(Thumbnails, AClickSelectsTheCellAndRaisesItsName)
{
    jpeg(QStringLiteral("a.jpg"), 50, 50);
    jpeg(QStringLiteral("b.jpg"), 50, 50);
    SumbnailControl& t = control(400, 300);
    // With dragging off, the press is handled as a click and not as the start of a drag.
    t.setDragEnabled(false);
    t.setPath(dir.path());
    grab();
    QStringList clicked;
    t.Click = [&](QString& f) { clicked << f; };
    ASSERT_EQ(userinput::click(t.Picture1, Qt::LeftButton, {}, QPoint(t.cellWidth() + 30, 30)).toStdString(), "");
    EXPECT_EQ(t.ListIndex(), 1);
    EXPECT_EQ(clicked, QStringList{QStringLiteral("b.jpg")});
    const QImage img = grab();
    // The red frame of the selected cell.
    EXPECT_EQ(img.pixelColor(t.cellWidth() + 2, 40), QColor(255, 0, 0));
    // Off the cells: nothing selected, and the event carries no name.
    ASSERT_EQ(userinput::click(t.Picture1, Qt::LeftButton, {}, QPoint(30, t.cellHeight() + 5)).toStdString(), "");
    EXPECT_EQ(t.ListIndex(), -1);
    EXPECT_EQ(clicked.last(), QString());
}

TEST_F(Thumbnails, APressStartsADragThatNamesTheFileAndItsSize)
{
    file(QStringLiteral("p.qsp"), part(600, 300));
    SumbnailControl& t = control(400, 300);
    // Type 1 lists the .qsp part files in place of images.
    t.setFileType(1);
    t.setPath(dir.path());
    grab();
    ASSERT_EQ(userinput::press(t.Picture1, Qt::LeftButton, {}, QPoint(30, 30)).toStdString(), "");
    EXPECT_EQ(t.dragTag(), dir.filePath(QStringLiteral("p.qsp")));
    EXPECT_EQ(t.GetFileName(), dir.filePath(QStringLiteral("p.qsp")));
    EXPECT_EQ(t.GetWidth(), 600);
    EXPECT_EQ(t.GetHeight(), 300);
    // The press left a drag under way; it is cancelled before the button is released.
    platform::Drag(&t, platform::vbDragCancel);
    EXPECT_EQ(userinput::release(t.Picture1, Qt::LeftButton, {}, QPoint(30, 30)).toStdString(), "");
}

TEST_F(Thumbnails, PartFilesAreDrawnAndTheBuildDriverComesBack)
{
    file(QStringLiteral("p.qsp"), part(600, 300));
    // Announces five lines but holds one, with two numbers in place of seven.
    file(QStringLiteral("broken.qsp"), QByteArray("\"xline\",5\r\n1,2\r\n"));
    const int16_t currentPart = CADModule::gCadCurPart;
    auto before = std::make_shared<TDClass>();
    // A driver of the test's own is set so that the check after painting can tell it was put back
    // and not merely cleared.
    PrinterModule::SetTDClass(before);
    SumbnailControl& t = control(400, 300);
    t.setFileType(1);
    t.setPath(dir.path());
    const QImage img = grab();
    EXPECT_EQ(PrinterModule::GetTDClass(), before);
    // The broken file (first by name) gets no picture and no caption; the
    // part's lines are drawn in the second cell.
    int dark = 0, darkInBroken = 0;
    for (int y = 1; y < 64; ++y) {
        for (int x = t.cellWidth() + 1; x < 2 * t.cellWidth() - 1; ++x)
            dark += qGray(img.pixel(x, y)) < 100;
        for (int x = 1; x < t.cellWidth() - 1; ++x)
            darkInBroken += qGray(img.pixel(x, y)) < 100;
    }
    EXPECT_GT(dark, 40);
    EXPECT_EQ(darkInBroken, 0);
    // Accepts either no item or an item without a name for the broken file.
    EXPECT_EQ(t.item(0) ? t.item(0)->FileName : QString(), QString());
    EXPECT_EQ(t.item(1)->FileName, QStringLiteral("p.qsp"));
    EXPECT_EQ(CADModule::gCadCurPart, currentPart);
}

TEST_F(Thumbnails, AnEmptyFolderDrawsNothingAndCannotScroll)
{
    SumbnailControl& t = control(300, 200);
    t.setPath(dir.path());
    // Selecting in an empty list must do no harm, and no red selection frame may appear in the
    // grab below.
    t.setListIndex(0);
    EXPECT_EQ(t.ListCount(), 0);
    EXPECT_EQ(t.VScroll1->Max(), 0);
    const QImage img = grab();
    EXPECT_TRUE(redBox(img, img.rect()).isEmpty());
}

TEST_F(Thumbnails, ScrollingIsKeptOnlyWhileThereAreRowsBelow)
{
    for (int i = 0; i < 20; ++i)
        jpeg(QStringLiteral("f%1.jpg").arg(i, 2, 10, QLatin1Char('0')), 8, 8);
    SumbnailControl probe;
    const int sbw = probe.VScroll1->width();
    // Room for three columns of 104 beside the scroll bar, whose width is taken from a control
    // that is not shown.
    SumbnailControl& t = control(3 * 104 + sbw + 10, 200);
    t.setPath(dir.path());
    const int ch = t.cellHeight();
    // One and a half cells high: the row cut in half counts, so rows() is 2.
    t.resize(t.width(), ch * 3 / 2);
    QApplication::processEvents();
    ASSERT_EQ(t.columns(), 3);
    ASSERT_EQ(t.rows(), 2);
    // 20 files in 3 columns make 7 rows, and the last of them can be scrolled to the top, so the
    // maximum is 6. The bar counts rows and topIndex counts files: 2 gives 2 * 3 = 6.
    EXPECT_EQ(t.VScroll1->Max(), 6);
    t.VScroll1->setValue(2);
    EXPECT_EQ(t.topIndex(), 6);
    t.ResizeCalc();
    EXPECT_EQ(t.topIndex(), 6);
    t.VScroll1->setValue(1);
    EXPECT_EQ(t.topIndex(), 3);

    // Five files: one row below at most, fewer than the rows shown.
    QDir d(dir.path());
    for (int i = 5; i < 20; ++i)
        d.remove(QStringLiteral("f%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
    // The file list has to read the folder again before the grid is worked out from its count.
    t.File1->Refresh();
    t.ResizeCalc();
    // Five files make two rows, and both are shown, so the old top index of 3 is dropped.
    EXPECT_EQ(t.topIndex(), 0);
    EXPECT_EQ(t.VScroll1->Max(), 1);
}

TEST_F(Thumbnails, TheFileNameStyleListsTheNamesAndKeepsTheSelection)
{
    jpeg(QStringLiteral("a.jpg"), 8, 8);
    jpeg(QStringLiteral("b.bmp"), 8, 8);
    jpeg(QStringLiteral("c.png"), 8, 8);   // not an image type of the list
    SumbnailControl& t = control(300, 200);
    t.setPath(dir.path());
    EXPECT_EQ(t.ListCount(), 2);
    t.setDispStyle(1);
    EXPECT_FALSE(t.Picture1->isVisible());
    EXPECT_TRUE(t.File1->isVisible());
    // The selection is made in the name list, read through the control, and must survive the
    // change back to pictures.
    t.File1->setListIndex(1);
    EXPECT_EQ(t.ListIndex(), 1);
    t.setDispStyle(0);
    EXPECT_TRUE(t.Picture1->isVisible());
    EXPECT_EQ(t.ListIndex(), 1);
}

} // namespace

namespace {

TEST(ThumbnailClass, WindowsCreateTheControlByItsClassName)
{
    // Has to come before AddProjectControl, which is given the class only as a string.
    SumbnailControl::RegisterClass();
    QWidget window;
    QWidget* box = new QWidget(&window);
    QWidget* made = VozurModule::AddProjectControl(&window, QStringLiteral("SumbnailControl"),
                                                   QStringLiteral("SumbnailControl1"), box);
    auto* control = dynamic_cast<SumbnailControl*>(made);
    // The cast also gives null for a widget of another class, so this covers both a failed and a
    // wrong creation.
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->objectName(), QStringLiteral("SumbnailControl1"));
    // The control belongs in the container passed last, not directly in the window; Qt deletes
    // both along with the window.
    EXPECT_EQ(control->parentWidget(), box);
}

} // namespace
