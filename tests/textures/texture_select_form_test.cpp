// The texture browser on a small library in a temporary folder, driven as a
// user drives it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "platform/io/ini.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "platform/vb/cp932.h"
#include "program/program_globals.h"
#include "textures/texture_select_form.h"
#include "support/user_input.h"

namespace {

// Each test builds a small picture library on disk, opens the browser form on it and compares the
// tree, the preview, the OK button and the cache file with what the library holds. The fixture
// points the program's global folders at a temporary directory before the form is created, and
// puts them back only after the form is unloaded. The form is one shared instance, and creating it
// is enough to write the cache, so a test has to arrange its files before it first asks for the
// form. Clicks go through the real tree widget, while the lookups use the node wrappers on top of
// it.
class TextureBrowser : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // TearDown reads these back by index, so the order data, text, temporary must stay the
        // same in both places.
        saved = {gDataFolder, gTextFolder, gTempFolder};
        savedDebug = gDebug;
        gDataFolder = dir.filePath(QStringLiteral("data"));
        gTextFolder = dir.filePath(QStringLiteral("text"));
        gTempFolder = dir.filePath(QStringLiteral("tmp"));
        for (const QString& f : {gDataFolder, gTextFolder, gTempFolder})
            ASSERT_TRUE(QDir().mkpath(f));
        // The order given here is the order in which the tests expect the roots. The data folder
        // has to exist by now, as the ini file is written into it.
        setFolders({QStringLiteral("A"), QStringLiteral("背景")});
        // Folders come before pictures because saving an image does not create missing
        // directories. A/C stays empty unless a test fills it, so it also stands for a folder
        // without pictures.
        mkdir(QStringLiteral("A/B"));
        mkdir(QStringLiteral("A/C"));
        mkdir(QStringLiteral("背景"));
        picture(QStringLiteral("A/x.jpg"), 40, 30);
        picture(QStringLiteral("A/y.bmp"), 16, 8);
        picture(QStringLiteral("A/B/b.bmp"), 8, 8);
        picture(QStringLiteral("背景/sky.jpg"), 20, 10);
        text(QStringLiteral("A/notes.txt"), "not a picture");
        // The attributes are split on purpose: name and sizex are in the picture's own file, sizey
        // only in the folder's default.atd. A preview that shows both sizes has therefore read
        // both files.
        platform::WritePrivateProfileString(QStringLiteral("Attribute"), QStringLiteral("name"),
                                            QStringLiteral("レンガ"), gTextFolder + QStringLiteral("/A/x.atd"));
        platform::WritePrivateProfileString(QStringLiteral("Attribute"), QStringLiteral("sizex"),
                                            QStringLiteral("900"), gTextFolder + QStringLiteral("/A/x.atd"));
        platform::WritePrivateProfileString(QStringLiteral("Attribute"), QStringLiteral("sizey"),
                                            QStringLiteral("450"), gTextFolder + QStringLiteral("/A/default.atd"));
    }
    void TearDown() override
    {
        // The form goes first and queued events run next, while the globals still name the
        // temporary folders. Restoring the globals earlier would let late work of the form reach
        // the real ones.
        TextureSelectForm::unload();
        QCoreApplication::processEvents();
        gDataFolder = saved[0];
        gTextFolder = saved[1];
        gTempFolder = saved[2];
        gDebug = savedDebug;
    }
    void setFolders(const QStringList& folders)
    {
        const QString ini = gDataFolder + QStringLiteral("/heimen.ini");
        // Clearing the section first keeps keys of a longer earlier list from surviving. With an
        // empty list the loop writes nothing, and the section is left without any folder key.
        platform::DeletePrivateProfileSection(QStringLiteral("TextureFolder"), ini);
        for (int i = 0; i < folders.size(); ++i)
            platform::WritePrivateProfileString(QStringLiteral("TextureFolder"), QStringLiteral("Folder%1").arg(i + 1),
                                                folders[i], ini);
    }
    // A failed ASSERT in this and the other helpers leaves only the helper. The test body goes on,
    // with the failure recorded.
    void mkdir(const QString& rel) { ASSERT_TRUE(QDir().mkpath(gTextFolder + QLatin1Char('/') + rel)); }
    void picture(const QString& rel, int w, int h)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::red);
        // The image format follows from the suffix, so a .jpg and a .bmp are both real files that
        // can be decoded.
        ASSERT_TRUE(img.save(gTextFolder + QLatin1Char('/') + rel));
    }
    void text(const QString& rel, const QByteArray& bytes)
    {
        QFile f(gTextFolder + QLatin1Char('/') + rel);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray cache()
    {
        QFile f(TextureSelectForm::CacheFilePath());
        // A missing file and an empty one both give an empty array, so a test that needs to know
        // whether the file exists has to ask for that separately.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QStringList children(platform::Node* n)
    {
        QStringList out;
        // A null node gives an empty list, so a folder missing from the tree shows up as a failed
        // comparison and not as a crash.
        for (platform::Node* c = n ? n->Child() : nullptr; c; c = c->Next())
            out << c->Text();
        return out;
    }
    static QStringList roots(TextureSelectForm& f)
    {
        QStringList out;
        QTreeWidget* w = f.TreeView1->treeWidget();
        for (int i = 0; i < w->topLevelItemCount(); ++i)
            out << w->topLevelItem(i)->text(0);
        return out;
    }
    static platform::Node* child(platform::Node* n, const QString& text)
    {
        // Only direct children are searched. A null parent gives null, which lets calls be nested
        // to walk down a path, as in child(child(a, "B"), "b.bmp").
        for (platform::Node* c = n ? n->Child() : nullptr; c; c = c->Next())
            if (c->Text() == text)
                return c;
        return nullptr;
    }
    static void clickNode(TextureSelectForm& f, platform::Node* n, bool twice = false)
    {
        QTreeWidget* w = f.TreeView1->treeWidget();
        // The node must be scrolled into view and its parents opened before its rectangle is
        // taken, since an item that is not laid out has no usable one. The rectangle is in
        // viewport coordinates, so the clicks go to the viewport and not to the tree widget
        // itself.
        n->EnsureVisible();
        const QPoint at = w->visualItemRect(n->item()).center();
        // The input helpers return an error text, and an empty one means the click was delivered.
        EXPECT_EQ(userinput::click(w->viewport(), Qt::LeftButton, {}, at).toStdString(), "") << n->Text().toStdString();
        if (twice)
            EXPECT_EQ(userinput::doubleClick(w->viewport(), Qt::LeftButton, {}, at).toStdString(), "");
    }
    TextureSelectForm& open(const QString& name)
    {
        TextureSelectForm& f = TextureSelectForm::instance();
        // The name is set before the form is shown, so the tests see the tree already opened at
        // it. The wait is an EXPECT because an ASSERT cannot be used in a function that returns a
        // value.
        f.SetInitName(name);
        f.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&f));
        return f;
    }

    QTemporaryDir dir;
    QStringList saved;
    int16_t savedDebug = 0;
};

// The cache lists sub-folder blocks before their folder's block, in the
// order `find TOP -depth -type d` walks them, each with its pictures only.
TEST_F(TextureBrowser, WritesTheCacheDepthFirstAndShowsFoldersBeforePictures)
{
    TextureSelectForm& f = open(QString());
    const QByteArray c = cache();
    QStringList blocks;
    // A block starts with a line of ">" and the folder's path in code page 932. Splitting at "\n"
    // leaves the "\r" behind, and trimmed() drops it: ">A\B\r" becomes "A\B".
    for (const QByteArray& line : c.split('\n'))
        if (line.startsWith('>'))
            blocks << vb::fromCp932(line.mid(1).trimmed());
    QProcess find;
    find.setWorkingDirectory(gTextFolder);
    // Siblings come in directory order, which differs between file systems, so the expected order
    // is taken from the tool and not written down. Running it inside the text folder makes the
    // paths start with "A", as in the cache.
    find.start(QStringLiteral("find"), {QStringLiteral("A"), QStringLiteral("-depth"), QStringLiteral("-type"),
                                        QStringLiteral("d")});
    ASSERT_TRUE(find.waitForFinished());
    QStringList expected = QString::fromUtf8(find.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    expected.replaceInStrings(QStringLiteral("/"), QStringLiteral("\\"));
    // The second top folder has no sub-folders, so its single block is simply added at the end.
    expected << QStringLiteral("背景");
    EXPECT_EQ(blocks, expected);
    EXPECT_TRUE(c.contains(">A\r\n")) << c.constData();
    EXPECT_TRUE(c.endsWith("<\r\n"));
    EXPECT_FALSE(c.contains("notes.txt"));
    EXPECT_TRUE(c.contains(vb::toCp932(QStringLiteral(">背景\r\nsky.jpg\r\n<\r\n"))));

    EXPECT_EQ(roots(f), (QStringList{QStringLiteral("A"), QStringLiteral("背景")}));
    platform::Node* a = f.TreeView1->findNode(QStringLiteral("A"));
    const QStringList shown = children(a);
    // The four are B, C, x.jpg and y.bmp. Block paths are cut after their first component to match
    // the node texts, so "A\B" is compared as "B".
    ASSERT_EQ(shown.size(), 4);
    // Sub-folders first, in the order their blocks came; then the pictures.
    EXPECT_EQ(QStringList(shown.mid(0, 2)), (QStringList{blocks[0].section('\\', 1), blocks[1].section('\\', 1)}));
    EXPECT_TRUE(shown.mid(2).contains(QStringLiteral("x.jpg")) && shown.mid(2).contains(QStringLiteral("y.bmp")));
    // A node's text is only the last component, while its Tag carries the whole path below the
    // text folder, with backslashes.
    EXPECT_EQ(child(child(a, QStringLiteral("B")), QStringLiteral("b.bmp"))->Tag, QStringLiteral("A\\B\\b.bmp"));
}

// A picture whose name's code-page bytes hold a backslash gets the folder's
// lighting in its own attribute file when the cache is written; the folder
// defaults are found whatever the letter case of their file name.
TEST_F(TextureBrowser, BackslashNamesTakeTheFolderLightingIntoTheirOwnFile)
{
    const QString folder = gTextFolder + QStringLiteral("/A/B");
    // The capitals in the file name are what the test is about. The file sets ambient but not
    // diffuse, so the second key shows what is written for a missing default.
    platform::WritePrivateProfileString(QStringLiteral("Attribute"), QStringLiteral("ambient"), QStringLiteral("300"),
                                        folder + QStringLiteral("/Default.ATD"));
    picture(QStringLiteral("A/B/ソファ.jpg"), 8, 8);   // "ソ" ends in 0x5C
    picture(QStringLiteral("A/C/ソファ.jpg"), 8, 8);
    picture(QStringLiteral("A/C/sofa.jpg"), 8, 8);
    // No click is needed, as the attribute files are written while the form builds its cache. All
    // pictures and defaults must therefore be in place before this call.
    open(QString());
    const auto value = [](const QString& key, const QString& file) {
        return platform::profileValue(QStringLiteral("Attribute"), key, file).value_or(QStringLiteral("<none>"));
    };
    EXPECT_EQ(value(QStringLiteral("ambient"), folder + QStringLiteral("/ソファ.atd")), QStringLiteral("300"));
    EXPECT_EQ(value(QStringLiteral("diffuse"), folder + QStringLiteral("/ソファ.atd")), QString());
    // Without folder defaults the keys are written empty; plain names get no file.
    EXPECT_EQ(value(QStringLiteral("ambient"), gTextFolder + QStringLiteral("/A/C/ソファ.atd")), QString());
    EXPECT_FALSE(QFile::exists(gTextFolder + QStringLiteral("/A/C/sofa.atd")));
}

TEST_F(TextureBrowser, OpensAtAFolderWithNothingToConfirm)
{
    // The trailing backslash names a folder: its node is expanded but not selected, and the name
    // box still shows the given text.
    TextureSelectForm& f = open(QStringLiteral("背景\\"));
    EXPECT_TRUE(f.TreeView1->findNode(QStringLiteral("背景"))->Expanded());
    EXPECT_EQ(f.TreeView1->SelectedItem(), nullptr);
    EXPECT_FALSE(f.SSCommand1[0]->isEnabled());
    EXPECT_EQ(f.Combo1->Text(), QStringLiteral("背景\\"));
}

// Components compare without letter case and up to their first "."; a path
// that is gone stops the walk with nothing selected.
TEST_F(TextureBrowser, OpensAtAPictureAndPreviewsItsName)
{
    // In the second case "a" matches "A" and "X" matches "x", while ".png" is not compared, so
    // A\x.jpg is found. The fourth case fails at its second component and the fifth already at its
    // first; neither falls back to a nearby node.
    struct Case {
        QString name;
        QString selected;   // empty: nothing
    } cases[] = {
        {QStringLiteral("A\\x.jpg"), QStringLiteral("A\\x.jpg")},
        {QStringLiteral("a\\X.png"), QStringLiteral("A\\x.jpg")},
        {QStringLiteral("A\\B\\b.bmp"), QStringLiteral("A\\B\\b.bmp")},
        {QStringLiteral("A\\gone\\b.bmp"), QString()},
        {QStringLiteral("Z\\x.jpg"), QString()},
    };
    for (const Case& c : cases) {
        TextureSelectForm& f = open(c.name);
        EXPECT_EQ(f.GetFileName(), c.selected) << c.name.toStdString();
        EXPECT_EQ(f.SSCommand1[0]->isEnabled(), !c.selected.isEmpty()) << c.name.toStdString();
        // Each case starts from a newly opened form, so a selection left by the case before cannot
        // make the next one pass.
        TextureSelectForm::unload();
        QCoreApplication::processEvents();
    }
    TextureSelectForm& f = open(QStringLiteral("A\\x.jpg"));
    EXPECT_EQ(f.Text2->Text(), QStringLiteral("レンガ"));
    EXPECT_FALSE(f.Image1->Picture().isNull());
    TextureSelectForm::unload();
    QCoreApplication::processEvents();

    // The flag is set before the form is opened, and TearDown restores it. With it on, the preview
    // adds the sizes below the name, here 900 from x.atd and 450 from default.atd.
    gDebug = -1;
    TextureSelectForm& g = open(QStringLiteral("A\\x.jpg"));
    EXPECT_EQ(g.Text2->Text(), QStringLiteral("レンガ\r\nsizex=900\r\nsizey=450"));
}

TEST_F(TextureBrowser, ClickingAFolderDisablesOkAndAPictureEnablesIt)
{
    TextureSelectForm& f = open(QString());
    platform::Node* a = f.TreeView1->findNode(QStringLiteral("A"));
    clickNode(f, child(a, QStringLiteral("y.bmp")));
    EXPECT_TRUE(f.SSCommand1[0]->isEnabled());
    EXPECT_EQ(f.Combo1->Text(), QStringLiteral("A\\y.bmp"));
    clickNode(f, child(a, QStringLiteral("C")));
    EXPECT_FALSE(f.SSCommand1[0]->isEnabled());
    // The name box keeps the last picture when a folder is clicked, so its text alone does not
    // tell whether there is something to confirm.
    EXPECT_EQ(f.Combo1->Text(), QStringLiteral("A\\y.bmp"));
    // A damaged picture cannot be confirmed.
    text(QStringLiteral("A/broken.jpg"), "no jpeg");
    // Files are listed by name, so the damaged one appears in the tree after a refresh and only
    // fails when it is selected. The folder node is looked up again afterwards because nodes from
    // before the refresh may be gone.
    EXPECT_USER_CLICK(f.SSCommand3);
    clickNode(f, child(f.TreeView1->findNode(QStringLiteral("A")), QStringLiteral("broken.jpg")));
    EXPECT_FALSE(f.SSCommand1[0]->isEnabled());
}

// The cache outlives the browser: a new picture shows after the refresh only.
TEST_F(TextureBrowser, RefreshRereadsTheLibrary)
{
    // Creating the form is enough to write the cache, and unloading it leaves the file. The
    // picture added next is therefore on disk but not in the cache.
    TextureSelectForm::instance();
    TextureSelectForm::unload();
    QCoreApplication::processEvents();
    picture(QStringLiteral("A/new.jpg"), 4, 4);
    TextureSelectForm& f = open(QStringLiteral("A\\new.jpg"));
    EXPECT_EQ(child(f.TreeView1->findNode(QStringLiteral("A")), QStringLiteral("new.jpg")), nullptr);
    EXPECT_FALSE(f.SSCommand1[0]->isEnabled());
    EXPECT_USER_CLICK(f.SSCommand3);
    EXPECT_NE(child(f.TreeView1->findNode(QStringLiteral("A")), QStringLiteral("new.jpg")), nullptr);
    // Nothing was clicked in the tree: the refresh goes back to the name the form was opened with,
    // which can now be found.
    EXPECT_EQ(f.GetFileName(), QStringLiteral("A\\new.jpg"));
    EXPECT_TRUE(f.SSCommand1[0]->isEnabled());
    EXPECT_TRUE(cache().contains("new.jpg"));
}

TEST_F(TextureBrowser, WithoutAWritableTemporaryFolderTheTreeComesFromTheWalk)
{
    // The parent "missing" is never created, so the cache file cannot be opened for writing.
    gTempFolder = dir.filePath(QStringLiteral("missing/tmp"));
    TextureSelectForm& f = open(QStringLiteral("A\\x.jpg"));
    EXPECT_EQ(f.GetFileName(), QStringLiteral("A\\x.jpg"));
    EXPECT_FALSE(QFile::exists(TextureSelectForm::CacheFilePath()));
}

TEST_F(TextureBrowser, WithoutFolderKeysTheTreeIsEmpty)
{
    // This removes both folders that SetUp had entered, before the form reads them.
    setFolders({});
    TextureSelectForm& f = open(QStringLiteral("A\\x.jpg"));
    EXPECT_EQ(f.TreeView1->NodeCount(), 0);
    EXPECT_FALSE(f.SSCommand1[0]->isEnabled());
    EXPECT_TRUE(cache().isEmpty());
}

// A hand-made cache: a folder with a "." in its name must not make the reader
// loop, a block of "DL部品" alone is skipped, downloaded folders become roots.
TEST_F(TextureBrowser, ReadsDottedFoldersAndDownloadBlocks)
{
    // The file is written before the form exists, so the form reads it and does not walk the disk.
    // The path can be asked for without an instance.
    QFile c(TextureSelectForm::CacheFilePath());
    ASSERT_TRUE(c.open(QIODevice::WriteOnly));
    c.write(vb::toCp932(QStringLiteral(">A\\v1.2\r\np.jpg\r\n<\r\n>A\r\n<\r\n>A\\v1.2\r\nq.jpg\r\n<\r\n"
                                       ">DL部品\r\nloose.jpg\r\n<\r\n>DL部品\\Net\r\nd.dt1\r\n<\r\n")));
    // Closing flushes the bytes, without which the form could read a partial file.
    c.close();
    TextureSelectForm& f = open(QString());
    platform::Node* a = f.TreeView1->findNode(QStringLiteral("A"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(children(a), QStringList{QStringLiteral("v1.2")});
    // A\v1.2 has two blocks, one before and one after its parent's. Both must land in one node,
    // with the pictures in the order read.
    EXPECT_EQ(children(child(a, QStringLiteral("v1.2"))), (QStringList{QStringLiteral("p.jpg"), QStringLiteral("q.jpg")}));
    // 背景 is on disk but not among the roots, which shows that the tree came from the cache. "Net"
    // loses its first component as a root, while the Tags below it keep the full path.
    EXPECT_EQ(roots(f), (QStringList{QStringLiteral("A"), QStringLiteral("Net")}));
    EXPECT_EQ(child(f.TreeView1->findNode(QStringLiteral("Net")), QStringLiteral("d.dt1"))->Tag,
              QStringLiteral("DL部品\\Net\\d.dt1"));
}

// The caller's protocol: a double-clicked picture comes back as its path
// relative to the text folder.
TEST_F(TextureBrowser, ADoubleClickedPictureIsConfirmed)
{
    // open() is not used here because showModal() shows the form itself and returns only when it
    // is closed.
    TextureSelectForm& f = TextureSelectForm::instance();
    f.SetInitName(QStringLiteral("A\\"));
    bool acted = false;
    // The timer fires inside the modal loop. Capturing by reference works because the locals live
    // until showModal() has returned.
    QTimer::singleShot(50, [&] {
        acted = true;
        clickNode(f, child(f.TreeView1->findNode(QStringLiteral("A")), QStringLiteral("x.jpg")), true);
        // If the double click did not close the form, hiding it ends the modal loop, so the test
        // fails at the checks below and does not hang.
        if (f.isVisible())
            f.hide();
    });
    f.showModal();
    EXPECT_TRUE(acted);
    EXPECT_EQ(f.OK(), -1);
    EXPECT_EQ(f.GetFileName(), QStringLiteral("A\\x.jpg"));
}

// "p.jpeg" shows that the cut is not a fixed three letters, and "b.c" that a dot in a folder name
// stays untouched.
TEST(TextureAttributeFile, ReplacesEverythingAfterTheLastDot)
{
    EXPECT_EQ(TextureSelectForm::AttributeFileOf(QStringLiteral("a/p.jpeg")), QStringLiteral("a/p.atd"));
    EXPECT_EQ(TextureSelectForm::AttributeFileOf(QStringLiteral("a/b.c/p.jpg")), QStringLiteral("a/b.c/p.atd"));
}

} // namespace

// Links back up the library tree are walked once: the walk ends and each real
// folder is listed once.
TEST_F(TextureBrowser, LinksBackToTheParentEndTheWalk)
{
    // Both links point at A from inside it, so a walk that followed them blindly would go
    // A/B/up/B/up and so on. They have to exist before the form is created.
    ASSERT_TRUE(QFile::link(gTextFolder + QStringLiteral("/A"), gTextFolder + QStringLiteral("/A/B/up")));
    ASSERT_TRUE(QFile::link(gTextFolder + QStringLiteral("/A"), gTextFolder + QStringLiteral("/A/C/up")));
    TextureSelectForm& f = open(QString());
    const QByteArray c = cache();
    EXPECT_EQ(c.count(">A\r\n"), 1) << c.constData();
    EXPECT_EQ(c.count("b.bmp"), 1) << c.constData();
    // The size limit also catches a walk that ends late and lists the same folders under longer
    // and longer paths.
    EXPECT_LT(c.size(), 4096);
    EXPECT_NE(f.TreeView1->findNode(QStringLiteral("A")), nullptr);
}
