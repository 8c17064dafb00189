// Library items dragged from the pane onto the sheet, and files, pictures
// and captions dropped from other programs.
#include <cstdlib>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMimeData>
#include <QUrl>

#include "elements/fittings/sumbnail_control.h"
#include "plan/geometry/plan_geometry.h"
#include "platform/ui/drag.h"
#include "platform/ui/filelists.h"
#include "sheet_tools_fixture.h"
#include "support/colour_mean.h"
#include "support/control_input.h"
#include "support/drag_input.h"

using namespace CADModule;

namespace {

// 1000 x 500 pixels at 254 dpi: 100 x 50 mm.
QImage picture254()
{
    // At 10000 dots a metre 1000 pixels are 100 mm, and at 1440 units an inch the picture is
    // 5669.29 sheet units wide and 2834.65 high. The positions and sizes expected below are built
    // on these numbers.
    QImage img(1000, 500, QImage::Format_RGB32);
    img.fill(Qt::yellow);
    img.setDotsPerMeterX(10000);
    img.setDotsPerMeterY(10000);
    return img;
}

// A part file of one line from (1000, 2000) to (3000, 2600).
QByteArray partFile()
{
    // The number after "xline" says how many line records follow. The damaged file of a later test
    // announces five and holds one cut-off record; the emptied one has no such section. The line
    // here spans 2000 by 600 units.
    return QByteArray("\"infon\",1\r\n\"scale\",1\r\n\"infos\",1\r\n\"name\",\"p\"\r\n\"xline\",1\r\n"
                      "1000,2000,3000,2600,0,0,0\r\n\"rrend\",1\r\n\"ln\",0,0,0\r\n\"end\",0\r\n");
}

} // namespace

// Adds to the sheet fixture a temporary folder, a view in which pixels and sheet units convert by
// a round factor, and helpers that act as the user: a drag from the library pane or a drop from
// another program. The two ways place an item differently, centred on the point or with its top
// left corner on it, and some tests run both.
class SheetDropsTest : public SheetToolsTest {
protected:
    void SetUp() override
    {
        SheetToolsTest::SetUp();
        // An ASSERT that fails in the base SetUp() ends only that function, so without this check
        // the lines below would run on a half-made window.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(files.isValid());
        // The pane's 画像 tab lists the drawings folder, its 部品 tab the data folder's parts.
        gVozurFolder = files.path();
        ASSERT_TRUE(QDir().mkpath(partsFolder()));
        CADForm& f = form();
        f.resize(1200, 1000);
        QApplication::processEvents();
        // Twenty sheet units a pixel, the picture's top left at (4500,
        // 4500): the drop points lie on the screen, where a drag reaches them.
        f.ZoomRate = 4.0f / 3.0f;
        // A scroll value of 300 gives 4500 units, 15 for each step. With 20 units to a pixel the
        // drop point (10000, 10000) lies 275 pixels from the left and top edges of the picture.
        f.HScroll1->setValue(300);
        f.VScroll1->setValue(300);
        f.AllDraw();
        ASSERT_NEAR(f.Picture1->ScaleLeft(), 4500, 1e-9);
        ASSERT_NEAR(f.Picture1->ScaleTop(), 4500, 1e-9);
        ASSERT_NEAR(f.Picture1->ScaleWidth(), 20.0 * f.Picture1->width(), 1e-6);
        ASSERT_GT(f.Picture1->height(), 560);
        // Forgets what the set-up itself recorded, so that a test can expect exactly one message
        // box.
        ui->calls.clear();
    }
    static QString partsFolder() { return gDataFolder + QStringLiteral("/部品"); }
    // Gives back the path for use in a drop. The file is closed when `out` goes out of scope on
    // return, so the caller finds it written in full. EXPECT is used because ASSERT cannot stand
    // in a function that returns a value.
    QString write(const QString& name, const QByteArray& bytes, const QString& folder = {})
    {
        QFile out((folder.isEmpty() ? files.path() : folder) + QLatin1Char('/') + name);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return out.fileName();
    }
    QString writePicture(const QString& name)
    {
        const QString path = files.filePath(name);
        EXPECT_TRUE(picture254().save(path, "JPEG"));
        return path;
    }
    // A drop from another program at sheet point (x, y), delivered to the
    // window at that point; true when the sheet took the drop.
    bool dropFromOutside(const QMimeData& data, double x, double y)
    {
        const userinput::OutsideDrop r = userinput::dropFromOutside(form().Picture1, pixel(x, y), data);
        EXPECT_EQ(r.why.toStdString(), "");
        // Being let in is not being taken: a file of an unknown kind still enters and is refused
        // on the release, which shows in `dropped`.
        EXPECT_TRUE(r.entered) << "the sheet takes every drag in";
        return r.dropped;
    }
    static QMimeData* filesData(const QStringList& paths)
    {
        auto* d = new QMimeData;
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls << QUrl::fromLocalFile(p);
        d->setUrls(urls);
        return d;
    }
    // The library pane opened by its tool key on the tab of pictures (the
    // drawings folder) or of parts (the data folder's), showing them as
    // pictures, as the user sets it.
    SumbnailControl& openPane(int16_t fileType)
    {
        CADForm& f = form();
        if (!f.SSSplitter1->hasPane(QStringLiteral("Pane ImgList")))
            click(tool("kLib"));
        // The tabs run against the type numbers: pictures are type 0 on tab 1, parts type 1 on tab
        // 0. The check of FileType() below confirms that the right list came up.
        EXPECT_USER_TAB(f.TabStrip1->tabBar(), fileType == 0 ? 1 : 0);
        platform::OptionButton* pictures = f.Option1[1];   // イメージ
        EXPECT_EQ(userinput::click(pictures, Qt::LeftButton, {}, QPoint(5, pictures->height() / 2)).toStdString(), "");
        QApplication::processEvents();
        auto& t = *dynamic_cast<SumbnailControl*>(f.LibraryThumbs);
        EXPECT_EQ(t.FileType(), fileType);
        return t;
    }
    // The user presses on the pane's first picture, drags it over the sheet
    // to (x, y) and lets go there; `whileOver` runs before the release.
    void dragFromPane(int16_t fileType, double x, double y, const std::function<void()>& whileOver = {})
    {
        SumbnailControl& t = openPane(fileType);
        // dragTo() runs the function with the pointer over the target and the button still down.
        // That is the moment to look at the outline or to change the file behind the item. An
        // empty `whileOver` is skipped, since calling an empty std::function throws.
        const QString why = userinput::dragTo(t.Picture1, QPoint(30, 30), form().Picture1, pixel(x, y), [&] {
            EXPECT_EQ(platform::dragSource(), &t) << "the press on the picture starts the drag";
            if (whileOver)
                whileOver();
        });
        EXPECT_EQ(why.toStdString(), "");
        EXPECT_EQ(platform::dragSource(), nullptr) << "the release ends the drag";
    }
    // Entries of the page of a kind.
    std::vector<int> entriesOf(int16_t type) const
    {
        std::vector<int> out;
        for (int i = 0; i < count(); ++i)
            if (entry(i).Type == type)
                out.push_back(i);
        return out;
    }
    void pageExtent(PlanPoint& mn, PlanPoint& mx) const
    {
        // Reset on every call, because a test may pass the same two points again after clearing
        // the page.
        CommonModule::ResetBounds(mn, mx);
        GetPartExtent(page, mn, mx);
    }
    int16_t undoCount() const
    {
        // -1 means that no snapshot exists, 0 that there is one of an empty page; the tests tell
        // the two apart.
        const int16_t u = FindPart(QStringLiteral("$$undo$$"));
        return u < 0 ? -1 : GetPartElementCount(u);
    }

    QTemporaryDir files;
};

TEST_F(SheetDropsTest, APictureFromThePaneIsCentredAndSelectedFromOutsideItsCornerIsOnThePoint)
{
    const QString file = writePicture(QStringLiteral("p.jpg"));
    // Starts as false, so the check after the drag also fails if the function below was not run.
    bool outlined = false;
    dragFromPane(0, 10000, 10000, [&] {
        EXPECT_TRUE(form().Picture1->Shape(QStringLiteral("Shape1")).Visible);
        EXPECT_NEAR(form().Picture1->Shape(QStringLiteral("Shape1")).Left, 10000 - 2834.65, 0.01);
        outlined = form().Picture1->Shape(QStringLiteral("Shape1")).Width > 0;
    });
    EXPECT_TRUE(outlined);
    EXPECT_FALSE(form().Picture1->Shape(QStringLiteral("Shape1")).Visible);
    std::vector<int> images = entriesOf(kCadEntryImage);
    ASSERT_EQ(images.size(), 1u);
    const CadImageRec& a = gCadImage[entry(images[0]).Record];
    // 10000 - 2834.65 = 7165.35 and 10000 - 1417.32 = 8582.68, stored as the whole units 7165 and
    // 8583; the size 5669.29 by 2834.65 becomes 5669 by 2835.
    EXPECT_EQ(a.x, 7165);
    EXPECT_EQ(a.y, 8583);
    EXPECT_EQ(a.Width, 5669);
    EXPECT_EQ(a.Height, 2835);
    EXPECT_TRUE(entry(images[0]).Flags & kCadSelected);
    EXPECT_GT(form().HandleCount, 0) << "the new picture shows its handles";

    std::unique_ptr<QMimeData> d(filesData({file}));
    EXPECT_TRUE(dropFromOutside(*d, 10000, 10000));
    images = entriesOf(kCadEntryImage);
    ASSERT_EQ(images.size(), 2u);
    const CadImageRec& b = gCadImage[entry(images[1]).Record];
    EXPECT_EQ(b.x, 10000);
    EXPECT_EQ(b.y, 10000);
    EXPECT_EQ(b.Width, 5669);
    EXPECT_EQ(b.Height, 2835);
    EXPECT_FALSE(entry(images[1]).Flags & kCadSelected);
}

// A photograph dropped on the sheet and shown smaller than its pixels (at
// this zoom a screen pixel stands for three or four of them) is averaged:
// leaving rows and columns out would break it up into its pixels' colours.
TEST_F(SheetDropsTest, ADroppedPictureShownSmallerShowsTheMeanOfItsPixels)
{
    // Two strong colours, each pixel the other from its neighbours.
    QImage paint = picture254();
    // A chequerboard: skipping pixels would show one of the two colours or a pattern, while
    // averaging gives (230 + 60) / 2 = 145, (200 + 120) / 2 = 160 and (60 + 230) / 2 = 145.
    for (int y = 0; y < paint.height(); ++y)
        for (int x = 0; x < paint.width(); ++x)
            paint.setPixel(x, y, (x + y) % 2 ? qRgb(230, 200, 60) : qRgb(60, 120, 230));
    // BMP keeps the pixels as they were set; JPEG would blend neighbouring colours before the
    // sheet draws them.
    const QString file = files.filePath(QStringLiteral("paint.bmp"));
    ASSERT_TRUE(paint.save(file, "BMP"));
    std::unique_ptr<QMimeData> d(filesData({file}));
    ASSERT_TRUE(dropFromOutside(*d, 10000, 10000));
    const std::vector<int> images = entriesOf(kCadEntryImage);
    ASSERT_EQ(images.size(), 1u);
    const CadImageRec& r = gCadImage[entry(images[0]).Record];
    const QPoint a = pixel(r.x, r.y), b = pixel(double(r.x) + r.Width, double(r.y) + r.Height);
    ASSERT_GT(b.x() - a.x(), 20);
    ASSERT_LT((b.x() - a.x()) * 2, paint.width()) << "shown smaller than its pixels";
    // The checked area is drawn in by a few pixels, since those on the edge can mix with the page
    // around the picture.
    const colourmean::Check m = colourmean::offTheMean(
        form().Picture1->Image(), QRect(QPoint(a.x() + 2, a.y() + 2), QPoint(b.x() - 3, b.y() - 3)), qRgb(145, 160, 145),
        16, 2);
    // With nothing checked, the number of pixels off the mean would be 0 as well.
    EXPECT_GT(m.checked, 100);
    EXPECT_EQ(m.off, 0) << "pixels off the mean 145,160,145 of " << m.checked << "; the first " << m.first.toStdString();
}

// The pane opens on the file names: a name pressed and moved with the button
// held drags that part, which lands centred on the drop point.
TEST_F(SheetDropsTest, APartFileNameDraggedFromTheListLandsCentred)
{
    write(QStringLiteral("A.QSP"), partFile(), partsFolder());
    write(QStringLiteral("B.qsp"), partFile(), partsFolder());
    CADForm& f = form();
    click(tool("kLib"));
    auto& t = *dynamic_cast<SumbnailControl*>(f.LibraryThumbs);
    ASSERT_EQ(t.DispStyle(), 1) << "the file names";
    QListWidget* names = t.File1;
    const QList<QListWidgetItem*> rows = names->findItems(QStringLiteral("A.QSP"), Qt::MatchExactly);
    ASSERT_EQ(rows.size(), 1);
    // visualItemRect() is in viewport coordinates, so the press goes to the viewport and not to
    // the list widget, whose frame would shift it.
    const QString why = userinput::dragTo(names->viewport(), names->visualItemRect(rows[0]).center(), f.Picture1,
                                          pixel(5000, 5000), [&] {
                                              EXPECT_EQ(platform::dragSource(), &t) << "the name is being dragged";
                                              EXPECT_TRUE(f.Picture1->Shape(QStringLiteral("Shape1")).Visible);
                                          });
    EXPECT_EQ(why.toStdString(), "");
    EXPECT_EQ(platform::dragSource(), nullptr);
    PlanPoint mn, mx;
    pageExtent(mn, mx);
    EXPECT_EQ(mn, (PlanPoint{4000, 4700}));
    EXPECT_EQ(mx, (PlanPoint{6000, 5300}));
    EXPECT_EQ(CountSelectedElements(), 1);
    EXPECT_EQ(undoCount(), 0) << "one undo step: the page as it was";
}

TEST_F(SheetDropsTest, APartLandsCentredFromThePaneAndByItsCornerFromOutside)
{
    const QString file = write(QStringLiteral("A.QSP"), partFile(), partsFolder());
    dragFromPane(1, 5000, 5000);
    PlanPoint mn, mx;
    pageExtent(mn, mx);
    EXPECT_EQ(mn, (PlanPoint{4000, 4700}));
    EXPECT_EQ(mx, (PlanPoint{6000, 5300}));
    EXPECT_EQ(CountSelectedElements(), 1);

    gCadPartClear();
    std::unique_ptr<QMimeData> d(filesData({file, writePicture(QStringLiteral("second.jpg"))}));
    EXPECT_TRUE(dropFromOutside(*d, 5000, 5000));
    pageExtent(mn, mx);
    // The part keeps its size but not its place in the file: its corner (1000, 2000) moves to the
    // drop point and its far corner (3000, 2600) to (7000, 5600).
    EXPECT_EQ(mn, (PlanPoint{5000, 5000}));
    EXPECT_EQ(mx, (PlanPoint{7000, 5600}));
    EXPECT_TRUE(entriesOf(kCadEntryImage).empty()) << "only the first file is used";
}

TEST_F(SheetDropsTest, ExtensionsAreComparedInLowerCaseAndOthersIgnored)
{
    // Both files hold a valid part, so only their names can be the reason for refusing them.
    write(QStringLiteral("noext"), partFile());
    write(QStringLiteral("c.txt"), partFile());
    for (const char* name : {"noext", "c.txt"}) {
        std::unique_ptr<QMimeData> d(filesData({files.filePath(QString::fromLatin1(name))}));
        EXPECT_FALSE(dropFromOutside(*d, 5000, 5000)) << name;
    }
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(undoCount(), -1) << "nothing dropped, no snapshot";
    const QString jpeg = files.filePath(QStringLiteral("B.JPEG"));
    ASSERT_TRUE(picture254().save(jpeg, "JPEG"));
    std::unique_ptr<QMimeData> d(filesData({jpeg}));
    EXPECT_TRUE(dropFromOutside(*d, 5000, 5000));
    EXPECT_EQ(entriesOf(kCadEntryImage).size(), 1u);
}

TEST_F(SheetDropsTest, TextWithAPictureBecomesACaptionCentredUnderIt)
{
    QMimeData d;
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    picture254().save(&buf, "PNG");
    d.setData(QStringLiteral("image/png"), png);
    d.setText(QStringLiteral("南側立面"));
    EXPECT_TRUE(dropFromOutside(d, 10000, 10000));
    ASSERT_EQ(entriesOf(kCadEntryImage).size(), 1u);
    const std::vector<int> texts = entriesOf(kCadEntryText);
    ASSERT_EQ(texts.size(), 1u);
    const CadTextRec& t = gCadText[entry(texts[0]).Record];
    EXPECT_EQ(t.Text, QStringLiteral("南側立面"));
    // The caption begins at the lower edge of the picture, 2835 below its top. The middle of the
    // picture is 10000 + 2834.65 = 12834.65; 2 units are allowed because the text frame is in
    // whole units.
    EXPECT_EQ(t.y1, 10000 + 2835);
    EXPECT_NEAR((t.x1 + t.x2) / 2.0, 10000 + 5669.29 / 2, 2.0) << "centred on the picture";
    EXPECT_GT(t.x2, t.x1);

    // The file manager's own text beside a file list is no caption.
    gCadPartClear();
    const QString file = writePicture(QStringLiteral("q.jpg"));
    std::unique_ptr<QMimeData> f(filesData({file}));
    f->setText(QUrl::fromLocalFile(file).toString());
    EXPECT_TRUE(dropFromOutside(*f, 10000, 10000));
    EXPECT_TRUE(entriesOf(kCadEntryText).empty());
}

TEST_F(SheetDropsTest, ADamagedPartAddsNothingKeepsTheUndoPageAndSaysWhy)
{
    AddLineElement({0, 0}, {100, 100}, 0, 0, 0);
    SaveUndo();
    const int16_t undoBefore = undoCount();
    const QString bad = write(QStringLiteral("bad.qsp"), QByteArray("\"xline\",5\r\n1,2\r\n"));
    std::unique_ptr<QMimeData> d(filesData({bad}));
    EXPECT_FALSE(dropFromOutside(*d, 5000, 5000));
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(undoCount(), undoBefore);
    ASSERT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 1);
    EXPECT_EQ(ui->calls.back().msgBox.prompt, LastPartFileError());
    EXPECT_TRUE(ui->calls.back().msgBox.prompt.contains(QStringLiteral("bad.qsp")));
    // Masked, so further button bits in the message box do not matter.
    EXPECT_EQ(ui->calls.back().msgBox.buttons & vb::vbCritical, vb::vbCritical);
}

TEST_F(SheetDropsTest, APartEmptiedSinceTheListWasDrawnAddsNothingAndKeepsTheUndoPage)
{
    AddLineElement({0, 0}, {100, 100}, 0, 0, 0);
    SaveUndo();
    // Drawn after the snapshot, so that the page has two elements and the undo part one. A new
    // snapshot would bring the undo part to 2 and be noticed.
    AddLineElement({0, 100}, {100, 200}, 0, 0, 0);
    const int16_t undoBefore = undoCount();
    ASSERT_EQ(undoBefore, 1);
    const QString file = write(QStringLiteral("p.qsp"), partFile(), partsFolder());
    dragFromPane(1, 5000, 5000, [&] {
        // The pane has already drawn the part and the sheet takes its contents on the release, so
        // the file is emptied in between. `out` is closed at the end of this function, before the
        // button is let go.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write("\"infon\",1\r\n\"scale\",1\r\n\"infos\",1\r\n\"name\",\"p\"\r\n\"end\",0\r\n");
    });
    // An empty part is no error: unlike the damaged file, it must bring up no message.
    EXPECT_FALSE(ui->msgBoxPrompts().join(QLatin1Char('|')).contains(QStringLiteral("p.qsp")))
        << "the emptied part file loads";
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(undoCount(), undoBefore) << "a drop that adds nothing takes no snapshot";
}

TEST_F(SheetDropsTest, AThumbnailWhoseFileVanishedAddsNothing)
{
    const QString file = writePicture(QStringLiteral("gone.jpg"));
    // The file goes while the drag is under way, after the pane has shown it. The release must
    // still hide the outline, and it takes no snapshot for a picture it cannot add.
    dragFromPane(0, 10000, 10000, [&] { QFile::remove(file); });
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(undoCount(), -1);
    EXPECT_FALSE(form().Picture1->Shape(QStringLiteral("Shape1")).Visible);
}

TEST_F(SheetDropsTest, DraggingOverTheSheetMovesTheOutlineWithoutRedrawingAndLeavingHidesIt)
{
    writePicture(QStringLiteral("p.jpg"));
    CADForm& f = form();
    SumbnailControl& t = openPane(0);
    // The drag is made step by step here, since dragTo() would end it with a release over the
    // sheet.
    ASSERT_EQ(userinput::beginDrag(t.Picture1, QPoint(30, 30)).toStdString(), "");
    ASSERT_EQ(platform::dragSource(), &t);
    // A mark no drawing of the page makes: a redraw would wipe it.
    f.Picture1->Image().setPixel(3, 3, qRgb(1, 2, 3));
    EXPECT_EQ(userinput::dragOver(f.Picture1, pixel(10000, 10000)).toStdString(), "");
    EXPECT_EQ(userinput::dragOver(f.Picture1, pixel(11000, 10000)).toStdString(), "");
    platform::OverlayShape& outline = f.Picture1->Shape(QStringLiteral("Shape1"));
    EXPECT_TRUE(outline.Visible);
    EXPECT_NEAR(outline.Left, 11000 - 2834.65, 0.01);
    EXPECT_NEAR(outline.Width, 5669.29, 0.01);
    EXPECT_EQ(f.Picture1->Image().pixel(3, 3), qRgb(1, 2, 3)) << "the page is not drawn again";
    // Back over the pane: the outline goes, and letting go there drops nothing.
    EXPECT_EQ(userinput::dragOver(t.Picture1, QPoint(30, 30)).toStdString(), "");
    EXPECT_FALSE(outline.Visible);
    EXPECT_EQ(userinput::endDrag().toStdString(), "");
    EXPECT_EQ(platform::dragSource(), nullptr);
    EXPECT_EQ(count(), 0);
}

// Runs without the window fixture, so it resets the document globals itself before and after. Each
// figure is loaded into a temporary part of its own, which is released before the next one.
TEST(SheetLibraryFigures, TheShippedFiguresLoad)
{
    const QDir dir(QStringLiteral(VOZUR_SOURCE_DIR "/data/部品"));
    const QStringList names = dir.entryList({QStringLiteral("*.qsp")}, QDir::Files);
    // A missing folder gives an empty list and a loop that checks nothing; the count catches that.
    // It has to be changed when a figure is added or taken away.
    EXPECT_EQ(names.size(), 3);
    ResetSheetDocumentGlobals();
    for (const QString& n : names) {
        SCOPED_TRACE(n.toStdString());
        const int16_t t = CreateTempPart();
        int16_t fileNo = 0;
        ASSERT_TRUE(LoadPartFile(dir.filePath(n), t, fileNo)) << LastPartFileError().toStdString();
        EXPECT_GT(GetPartElementCount(t), 2);
        PlanPoint mn, mx;
        CommonModule::ResetBounds(mn, mx);
        GetPartExtent(t, mn, mx);
        EXPECT_GT(mx.x - mn.x, 0);
        EXPECT_GT(mx.y - mn.y, 0);
        ReleasePart(t);
    }
    ResetSheetDocumentGlobals();
}
