// File, folder and drive lists; menu items.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/ui/filelists.h"
#include "platform/ui/menu.h"
#include "platform/vb/error.h"
#include "support/test_helpers.h"

using namespace platform;

namespace {

// Creates an empty file, or empties one that exists. The ASSERT leaves only this function, which
// must return void for it, so the calling test goes on after a failure.
void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

} // namespace

TEST(UiFileListBox, PatternsMatchWithoutCaseAndSkipHiddenFiles)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    for (const char* n : {"b.tdd", "A.QS3", "c.txt", ".hidden.qs3", "門扉.qs3"})
        touch(tmp.filePath(QString::fromUtf8(n)));
    // A folder whose name fits the pattern must stay out of the file list. It also serves as the
    // empty folder at the end.
    QDir(tmp.path()).mkdir(QStringLiteral("sub.qs3"));

    FileListBox f;
    int pathChanges = 0, clicks = 0;
    f.PathChange = [&] { ++pathChanges; };
    f.Click = [&] { ++clicks; };
    f.setPattern(QStringLiteral("*.qs3;*.tdd"));
    f.setPath(tmp.path());
    QStringList names;
    for (int i = 0; i < f.ListCount(); ++i)
        names << f.List(i);
    // ".hidden.qs3" and "sub.qs3" fit the pattern too, but one is hidden and the other a folder;
    // "c.txt" fits neither part of it.
    EXPECT_EQ(names, (QStringList{"A.QS3", "b.tdd", "門扉.qs3"}));
    // Only the new path counts: setting the pattern before it raised no PathChange.
    EXPECT_EQ(pathChanges, 1);
    EXPECT_EQ(f.ListIndex(), -1);
    EXPECT_EQ(f.FileName(), QString());

    f.setListIndex(2);
    EXPECT_EQ(f.FileName(), QStringLiteral("門扉.qs3"));
    // Choosing a row from code raises Click, as a choice by the user would.
    EXPECT_EQ(clicks, 1);
    f.setPattern(QStringLiteral("*.*"));
    // "c.txt" joins the three names from before; the hidden file and the folder stay out even with
    // this pattern. The selection is kept by name, since a row's number can change on a refill.
    EXPECT_EQ(f.ListCount(), 4);
    EXPECT_EQ(f.FileName(), QStringLiteral("門扉.qs3")) << "the selection survives a refill";

    EXPECT_EQ(errorOf([&] { f.setListIndex(9); }), 380);
    EXPECT_EQ(errorOf([&] { f.setPath(tmp.filePath(QStringLiteral("missing"))); }), 76);
    // The path that was refused has left the earlier one in place.
    EXPECT_EQ(f.Path(), QDir(tmp.path()).absolutePath());
    // A backslash path from a data file works as well.
    f.setPath(tmp.path() + QStringLiteral("\\sub.qs3"));
    // The separator was understood: the list moved from four files to the empty folder.
    EXPECT_EQ(f.ListCount(), 0);
}

TEST(UiDirListBox, ListsSubFoldersAndRaisesChange)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QDir d(tmp.path());
    d.mkdir(QStringLiteral("部品"));
    d.mkdir(QStringLiteral("テクスチャ"));
    touch(tmp.filePath(QStringLiteral("file.txt")));
    DirListBox dir;
    int changes = 0;
    dir.Change = [&] { ++changes; };
    dir.setPath(tmp.path());
    // The two folders count, "file.txt" does not.
    EXPECT_EQ(dir.ListCount(), 2);
    // Index -1 stands for the current folder itself, while the rows from 0 on are its sub-folders,
    // given with their full path.
    EXPECT_EQ(dir.List(-1), QDir(tmp.path()).absolutePath());
    EXPECT_TRUE(dir.List(0).startsWith(QDir(tmp.path()).absolutePath() + QLatin1Char('/')));
    dir.setPath(tmp.path());
    // Setting the same path a second time raises no further Change.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(errorOf([&] { dir.setPath(tmp.filePath(QStringLiteral("nope"))); }), 76);
}

TEST(UiDriveListBox, DriveIsTheMountHoldingAPath)
{
    DriveListBox drives;
    ASSERT_GE(drives.ListCount(), 1);
    QTemporaryDir tmp;
    drives.setDrive(tmp.path());
    // Holds whatever the machine's mounts are: the drive is "/tmp" if that is a mount of its own
    // and "/" if not, and both begin the path.
    EXPECT_TRUE(QDir(tmp.path()).absolutePath().startsWith(drives.Drive()));
    drives.setDrive(QStringLiteral("/"));
    EXPECT_EQ(drives.Drive(), QStringLiteral("/"));
}

TEST(UiMenu, ItemsClickCheckAndSeparators)
{
    MenuItem popup(QStringLiteral("mnuPopupHojyoEdit"));
    MenuItem& del = popup.AddItem(QStringLiteral("削除"));
    MenuItem& sep = popup.AddItem(QStringLiteral("-"));
    MenuItem& line = popup.AddItem(QStringLiteral("補助通り心"));
    // The separator counts as an item and takes up an index.
    EXPECT_EQ(popup.ItemCount(), 3);
    EXPECT_EQ(sep.Caption(), QStringLiteral("-"));
    int clicks = 0;
    del.Click = [&] { ++clicks; };
    del.trigger();
    del.setEnabled(false);
    del.trigger();
    // Two triggers but one click: the second came while the item was disabled.
    EXPECT_EQ(clicks, 1);
    line.setChecked(true);
    EXPECT_TRUE(line.Checked());
    // A click leaves the check mark to the handler: one that inverts it
    // inverts it once.
    line.trigger();
    // With no handler set, nothing changes the mark. If the click flipped it as well, the handler
    // below would flip it back and seem to do nothing.
    EXPECT_TRUE(line.Checked());
    line.Click = [&] { line.setChecked(!line.Checked()); };
    line.trigger();
    EXPECT_FALSE(line.Checked());
    line.trigger();
    EXPECT_TRUE(line.Checked());
    line.setVisible(false);
    EXPECT_FALSE(line.Visible());
    // A hidden item keeps its index, so the valid ones are still 0 to 2 and 3 raises an error.
    EXPECT_EQ(popup.Item(2).Caption(), QStringLiteral("補助通り心"));
    EXPECT_EQ(errorOf([&] { popup.Item(3); }), 9);
    popup.RemoveItem(0);
    // The items after the removed one move down, so the separator goes from 1 to 0.
    EXPECT_EQ(popup.Item(0).Caption(), QStringLiteral("-"));
    popup.ClearItems();
    EXPECT_EQ(popup.ItemCount(), 0);
    PopupMenu(popup); // nothing to show: returns at once
}

namespace {
// Clicks the item with the caption in the popup menu that opens next.
void clickInNextPopup(const QString& caption)
{
    // Call this before PopupMenu, which returns only once the menu is closed: the timer fires from
    // the event loop that runs meanwhile. The caption is captured by value because this function
    // has returned by then.
    QTimer::singleShot(0, [caption] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* a : menu->actions())
            if (a->text() == caption) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                return;
            }
        // With no such caption the menu is closed, or PopupMenu would wait on and the test would
        // hang.
        menu->close();
    });
}
} // namespace

TEST(UiMenu, AClickLeavesTheCheckMarkToTheHandler)
{
    MenuItem popup(QStringLiteral("mnuPopup"));
    MenuItem& plain = popup.AddItem(QStringLiteral("表示しない"));
    MenuItem& counted = popup.AddItem(QStringLiteral("非表示の解除"));
    plain.setChecked(true);
    int clicks = 0;
    plain.Click = [&] { ++clicks; };
    counted.setChecked(false);
    counted.Click = [&] { counted.setChecked(!counted.Checked()); };

    clickInNextPopup(QStringLiteral("表示しない"));
    PopupMenu(popup);
    EXPECT_EQ(clicks, 1);
    // This click goes through the open menu, not through trigger(), and must leave the mark alone
    // as well.
    EXPECT_TRUE(plain.Checked());

    // A handler that toggles its own check toggles it once.
    clickInNextPopup(QStringLiteral("非表示の解除"));
    PopupMenu(popup);
    EXPECT_TRUE(counted.Checked());
    // The same handler run without a menu: the mark goes from true back to false.
    counted.trigger();
    EXPECT_FALSE(counted.Checked());
}

// A shortcut runs the open handler of its menu before it chooses the item,
// as opening the menu would: an item that handler enables works by its key,
// one it disables does not.
TEST(UiMenu, AShortcutRunsTheMenusOpenHandlerFirst)
{
    QWidget window;
    platform::MenuItem edit(QStringLiteral("編集(&E)"));
    platform::MenuItem& undo = edit.AddItem(QStringLiteral("元に戻す"));
    undo.action()->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
    // Starts disabled, so the first key press can only click if the open handler has enabled the
    // item before.
    undo.setEnabled(false);
    int clicks = 0, opened = 0;
    bool canUndo = true;
    undo.Click = [&] { ++clicks; };
    QObject::connect(edit.menu(), &QMenu::aboutToShow, [&] {
        ++opened;
        undo.setEnabled(canUndo);
    });
    // The menu hangs on no menu bar here, so the window needs the action itself for the shortcut
    // to work in it.
    window.addAction(undo.action());
    window.show();
    window.activateWindow();
    // Shortcuts reach only the active window, so sending keys earlier could fail.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(clicks, 1);
    // The item is still enabled from the first press, so only the open handler can stop this one:
    // opened goes to 2 and clicks stays at 1.
    canUndo = false;
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(undo.Enabled());
}
