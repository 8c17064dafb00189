// The library pane of the sheet window: opened and closed by "kLib", its
// tabs, display options and folder lists, driven as the user drives them.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTabBar>
#include <QTemporaryDir>

#include "editor/sheet_window_fixture.h"
#include "elements/fittings/sumbnail_control.h"
#include "platform/io/user_data.h"
#include "platform/ui/filelists.h"
#include "support/item_input.h"
#include "support/user_input.h"

using namespace CADModule;

namespace {

QStringList listed(const SumbnailControl& t)
{
    QStringList names;
    for (int i = 0; i < t.ListCount(); ++i)
        names << t.List(i);
    names.sort();
    return names;
}

} // namespace

class SheetLibraryPaneTest : public SheetWindowTest {
protected:
    void SetUp() override
    {
        SheetWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        shipped = QDir(QStringLiteral(VOZUR_SOURCE_DIR "/data/部品")).entryList({QStringLiteral("*.qsp")}, QDir::Files);
        shipped.sort();
        ASSERT_EQ(shipped.size(), 3);
        QDir().mkpath(data.path() + QStringLiteral("/部品"));
        for (const QString& f : shipped)
            ASSERT_TRUE(QFile::copy(QStringLiteral(VOZUR_SOURCE_DIR "/data/部品/") + f,
                                    data.path() + QStringLiteral("/部品/") + f));
        ASSERT_TRUE(drawings.isValid());
        gVozurFolder = drawings.path();
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::green);
        for (const char* f : {"a.jpg", "b.bmp", "c.jpeg", "d.png"})
            ASSERT_TRUE(img.save(drawings.filePath(QString::fromLatin1(f)), f[3] == 'e' ? "JPEG" : nullptr));
        QDir(drawings.path()).mkdir(QStringLiteral("sub"));
        makeBook(QStringLiteral("平面図"), 1);
        open(0);
        ui->calls.clear();
    }
    SumbnailControl& thumbs() { return *dynamic_cast<SumbnailControl*>(form().LibraryThumbs); }
    void chooseTab(int index)
    {
        QTabBar* bar = form().TabStrip1->tabBar();
        EXPECT_EQ(userinput::click(bar, Qt::LeftButton, {}, bar->tabRect(index).center()).toStdString(), "");
    }
    QString partsFolder() const { return data.path() + QStringLiteral("/部品/"); }

    QStringList shipped;
    QTemporaryDir drawings;
};

TEST_F(SheetLibraryPaneTest, OpensBesideTheToolBarWithTheFileNamesOfTheParts)
{
    CADForm& f = form();
    click(tool("kLib"));
    platform::SSSplitter& s = *f.SSSplitter1;
    ASSERT_TRUE(s.hasPane(QStringLiteral("Pane ImgList")));
    EXPECT_EQ(s.PaneControl(QStringLiteral("Pane ImgList")), f.Picture2);
    EXPECT_EQ(s.PaneControl(QStringLiteral("Pane A")), f.SSPanel5);
    EXPECT_EQ(s.PaneWidth(QStringLiteral("Pane A")), 765);
    EXPECT_TRUE(s.LockWidth(QStringLiteral("Pane A")));
    EXPECT_FALSE(s.LockWidth(QStringLiteral("Pane ImgList")));
    EXPECT_LT(f.SSPanel5->mapTo(&f, QPoint()).x(), f.Picture2->mapTo(&f, QPoint()).x()) << "the pane opens to the right of the tool bar";
    EXPECT_TRUE(f.Picture4->isVisible());
    EXPECT_TRUE(f.LibraryThumbs->isVisible());
    EXPECT_GT(f.LibraryThumbs->width(), 0) << "the thumbnails fill the lower area";

    ASSERT_EQ(f.TabStrip1->TabCount(), 2);
    EXPECT_EQ(f.TabStrip1->SelectedItem()->Key(), "parts");
    EXPECT_EQ(f.TabStrip1->Tabs(2).Caption(), "画像");
    EXPECT_TRUE(f.SSPanel16->isVisible());
    EXPECT_TRUE(f.Option1[0]->Value());
    EXPECT_EQ(thumbs().DispStyle(), 1);
    EXPECT_EQ(thumbs().FileType(), 1);
    EXPECT_EQ(thumbs().Path(), partsFolder());
    EXPECT_EQ(listed(thumbs()), shipped);
    EXPECT_EQ(QDir(f.Dir1->Path()), QDir(partsFolder()));

    // Pictures and the drawings folder; then elsewhere.
    EXPECT_EQ(userinput::click(f.Option1[1], Qt::LeftButton, {}, QPoint(5, f.Option1[1]->height() / 2)).toStdString(), "");
    EXPECT_EQ(thumbs().DispStyle(), 0);
    chooseTab(1);
    EXPECT_EQ(f.TabStrip1->SelectedItem()->Key(), "image");
    EXPECT_EQ(thumbs().FileType(), 0);
    EXPECT_EQ(QDir(thumbs().Path()), QDir(gVozurFolder));
    EXPECT_EQ(listed(thumbs()), (QStringList{"a.jpg", "b.bmp", "c.jpeg"}));
    f.Dir1->setPath(drawings.filePath(QStringLiteral("sub")));
    EXPECT_EQ(QDir(thumbs().Path()), QDir(drawings.filePath(QStringLiteral("sub"))));

    // Back to the parts, wherever the user had browsed.
    chooseTab(0);
    EXPECT_EQ(thumbs().Path(), partsFolder());
    EXPECT_EQ(thumbs().FileType(), 1);
    EXPECT_EQ(thumbs().DispStyle(), 0) << "the tab leaves the display option";

    // Closed on the picture tab: no library pane, the tool bar at 765
    // twips, locked.
    chooseTab(1);
    click(tool("kLib"));
    EXPECT_FALSE(s.hasPane(QStringLiteral("Pane ImgList")));
    EXPECT_EQ(s.PaneControl(QStringLiteral("Pane A")), f.SSPanel5);
    EXPECT_EQ(s.PaneWidth(QStringLiteral("Pane A")), 765);
    EXPECT_TRUE(s.LockWidth(QStringLiteral("Pane A")));
    EXPECT_FALSE(f.Picture4->isVisible());

    // Opened again after イメージ, the picture tab and another folder:
    // parts, file names.
    click(tool("kLib"));
    EXPECT_EQ(f.TabStrip1->SelectedItem()->Key(), "parts");
    EXPECT_TRUE(f.Option1[0]->Value());
    EXPECT_EQ(thumbs().DispStyle(), 1);
    EXPECT_EQ(thumbs().Path(), partsFolder());
    EXPECT_EQ(listed(thumbs()), shipped);
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 0);
    EXPECT_EQ(s.paneNames().count(QStringLiteral("Pane ImgList")), 1);
}

// Parts the user registered go to the user's copy of "部品": the library
// lists them with the installed parts, and reads each from where it is.
TEST_F(SheetLibraryPaneTest, PartsTheUserRegisteredAreListedWithTheInstalledOnes)
{
    const QString own = platform::userDataFolderPath() + QStringLiteral("/部品");
    ASSERT_TRUE(QDir().mkpath(own));
    ASSERT_TRUE(QFile::copy(partsFolder() + shipped[0], own + QStringLiteral("/mine.qsp")));
    click(tool("kLib"));
    QStringList expected = shipped;
    expected << QStringLiteral("mine.qsp");
    expected.sort();
    EXPECT_EQ(listed(thumbs()), expected);
    EXPECT_EQ(thumbs().filePath(QStringLiteral("mine.qsp")), own + QStringLiteral("/mine.qsp"));
    EXPECT_EQ(thumbs().filePath(shipped[0]), partsFolder() + shipped[0]);
}

// The folder list shows the folders above the one listed: a double click
// on one goes up to it, one on a sub-folder comes back down, and the
// thumbnails follow.
TEST_F(SheetLibraryPaneTest, TheFolderListGoesUpAndBackDown)
{
    CADForm& f = form();
    click(tool("kLib"));
    ASSERT_EQ(QDir(f.Dir1->Path()), QDir(partsFolder()));
    // The row of a folder, found by its path: a name alone may stand on
    // several rows (a temporary folder inside another "tmp").
    auto rowOf = [&](const QString& path) {
        const int above = f.Dir1->count() - f.Dir1->ListCount();
        for (int r = 0; r < f.Dir1->count(); ++r)
            if (QDir(f.Dir1->List(r - above)) == QDir(path)) {
                EXPECT_EQ(f.Dir1->item(r)->text().trimmed(), QDir(path).dirName()) << "the row shows its name";
                return r;
            }
        return -1;
    };
    const int up = rowOf(data.path());
    ASSERT_GE(up, 0) << "the folder holding 部品 is listed";
    EXPECT_EQ(userinput::clickRow(f.Dir1, up, true).toStdString(), "");
    EXPECT_EQ(QDir(f.Dir1->Path()), QDir(data.path()));
    EXPECT_EQ(QDir(thumbs().Path()), QDir(data.path()));
    EXPECT_TRUE(listed(thumbs()).isEmpty()) << "no part file lies in the data folder itself";

    // On the picture tab's list of the drawings folder the same way up.
    chooseTab(1);
    const int drawingsUp = rowOf(QFileInfo(drawings.path()).dir().path());
    ASSERT_GE(drawingsUp, 0);
    EXPECT_EQ(userinput::clickRow(f.Dir1, drawingsUp, true).toStdString(), "");
    EXPECT_EQ(QDir(thumbs().Path()), QFileInfo(drawings.path()).dir());
    const int down = rowOf(drawings.path());
    ASSERT_GT(down, drawingsUp) << "its sub-folders follow it";
    EXPECT_EQ(userinput::clickRow(f.Dir1, down, true).toStdString(), "");
    EXPECT_EQ(QDir(thumbs().Path()), QDir(drawings.path()));
    EXPECT_EQ(listed(thumbs()), (QStringList{"a.jpg", "b.bmp", "c.jpeg"}));

    // Back on the parts tab, up to the data folder and down into 部品.
    chooseTab(0);
    EXPECT_EQ(userinput::clickRow(f.Dir1, rowOf(data.path()), true).toStdString(), "");
    const int parts = rowOf(partsFolder());
    ASSERT_GE(parts, 0);
    EXPECT_EQ(userinput::clickRow(f.Dir1, parts, true).toStdString(), "");
    EXPECT_EQ(QDir(thumbs().Path()), QDir(partsFolder()));
    EXPECT_EQ(listed(thumbs()), shipped);
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 0);
}

TEST_F(SheetLibraryPaneTest, AMissingPartsFolderIsReportedAndTheListsStay)
{
    QDir(data.path() + QStringLiteral("/部品")).removeRecursively();
    CADForm& f = form();
    click(tool("kLib"));
    ASSERT_GE(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 1);
    EXPECT_EQ(ui->calls.front().msgBox.buttons & vb::vbCritical, vb::vbCritical);
    EXPECT_TRUE(f.SSSplitter1->hasPane(QStringLiteral("Pane ImgList")));
    EXPECT_EQ(thumbs().ListCount(), 0);
}

TEST_F(SheetLibraryPaneTest, ADriveThatCannotBeReadStopsAndKeepsTheFolder)
{
    CADForm& f = form();
    click(tool("kLib"));
    const QString folder = f.Dir1->Path();
    const QString listedPath = thumbs().Path();
    f.Drive1->addItem(data.path() + QStringLiteral("/no-such-drive"));
    f.Drive1->setCurrentIndex(f.Drive1->count() - 1);
    ASSERT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 1);
    EXPECT_EQ(ui->calls.back().msgBox.buttons & vb::vbCritical, vb::vbCritical);
    EXPECT_EQ(ui->calls.back().msgBox.prompt, vb::RuntimeError(68).description());
    EXPECT_EQ(f.Dir1->Path(), folder);
    EXPECT_EQ(thumbs().Path(), listedPath);
    int cancel = 0;
    f.Drive1->Validate(cancel);
    EXPECT_EQ(cancel, -1);
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 2);
}
