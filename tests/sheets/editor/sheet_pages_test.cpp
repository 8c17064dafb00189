// Pages of the sheet window's books as the user manages them: "ページ管理",
// saving a page as a print form and taking undo snapshots.
#include <QTimer>
#include <QTreeWidget>

#include "support/menu_input.h"
#include "plan/model/drawing_reset.h"
#include "platform/io/binstream.h"
#include "sheet_window_fixture.h"
#include "sheets/document/book_form.h"

using namespace CADModule;

namespace {

// Gives the centre of a tree node in the tree widget's own coordinates. visualItemRect answers in
// viewport coordinates, hence the mapping; the scroll comes first so that the node lies inside the
// viewport when its rectangle is read.
QPoint nodeCentre(platform::Node& n)
{
    QTreeWidget* tree = n.item()->treeWidget();
    tree->scrollToItem(n.item());
    return tree->viewport()->mapTo(tree, tree->visualItemRect(n.item()).center());
}

// While "ページ管理" is open: `steps` runs in it, then "閉じる" is clicked.
void inPageDialog(const std::function<void(BookForm&)>& steps, bool& ran)
{
    // Must be called before the menu click: that click stays inside the modal dialog, and the
    // queued timer runs in the dialog's event loop. `steps` is copied, but `ran` is held by
    // reference and has to outlive the timer.
    QTimer::singleShot(0, [steps, &ran] {
        BookForm* d = BookForm::existing();
        if (!d || !QTest::qWaitFor([d] { return d->isVisible(); }, 2000))
            return;
        steps(*d);
        // Stays false when the dialog did not appear within two seconds. A failed ASSERT inside
        // `steps` only leaves that lambda, so this line and the closing click still run.
        ran = true;
        EXPECT_USER_CLICK(&d->Command1(0));
    });
}

} // namespace

TEST_F(SheetWindowTest, APageChosenInPageManagementIsShownAndAnAddedOneOutlivesWindowAndFile)
{
    // Two pages to begin with, so the added one is "ページ3" and stands at index 2 of Pages.
    makeBook(QStringLiteral("平面図"), 2);
    CADForm& f = open(0);
    const int16_t book = f.CurBook;
    bool ran = false;
    inPageDialog(
        [](BookForm& d) {
            QTreeWidget* tree = d.TreeView1->treeWidget();
            platform::Node& top = d.TreeView1->Nodes(QStringLiteral("k0"));
            EXPECT_EQ(userinput::click(tree, Qt::LeftButton, Qt::NoModifier, nodeCentre(top)), QString());
            EXPECT_USER_CLICK(&d.Command1(1));
            // The new page is chosen.
            platform::Node* added = d.TreeView1->SelectedItem();
            ASSERT_TRUE(added);
            EXPECT_EQ(added->Text(), QStringLiteral("ページ3"));
            EXPECT_EQ(userinput::click(tree, Qt::LeftButton, Qt::NoModifier, nodeCentre(*added)), QString());
        },
        ran);
    EXPECT_USER_MENU(&f, QStringLiteral("ページ管理"));
    ASSERT_TRUE(ran);
    ASSERT_EQ(gCadBook[book].PageCount, 3);
    const int16_t added = FindPart(gCadBook[book].Pages[2].PartName);
    ASSERT_GE(added, 0);
    EXPECT_EQ(f.WorkLayer, added) << "the page chosen in the dialog is the page shown";
    EXPECT_EQ(GetCurrentPart(), added);
    EXPECT_TRUE(f.Caption().endsWith(QStringLiteral(" - ページ3"))) << f.Caption().toStdString();

    // Something on the new page, then the window closes and opens again.
    AddLineElement({0, 0}, {5000, 5000}, 1, 0, 0);
    EXPECT_USER_MENU(&f, QStringLiteral("ファイル(&F)"), QStringLiteral("閉じる"));
    QCoreApplication::processEvents();
    CADForm::unload();
    QCoreApplication::processEvents();
    CADForm& again = open(0);
    ASSERT_EQ(gCadBook[again.CurBook].PageCount, 3);
    const int16_t kept = FindPart(gCadBook[again.CurBook].Pages[2].PartName);
    ASSERT_GE(kept, 0) << "the added page's part is gone";
    EXPECT_EQ(GetPartElementCount(kept), 1);

    // Saved with the drawing and read back.
    CADForm::unload();
    QCoreApplication::processEvents();
    platform::BinaryWriter w = platform::BinaryWriter::toMemory();
    WriteSheetData(w, false);
    // The document is emptied between writing and reading, so the three pages found below can only
    // come from the written bytes.
    ResetSheetDocument();
    platform::BinaryReader r = platform::BinaryReader::fromBytes(w.data() + QByteArray("\xfd\xff\x35\x00", 4));
    ASSERT_NO_THROW(ReadSheetDataOrDefaults(r, gFileVersion));
    // The book is looked up by name again, because an index taken before the reset need not hold
    // after reading.
    const int16_t b = FindBook(QStringLiteral("平面図"));
    ASSERT_GE(b, 0);
    ASSERT_EQ(gCadBook[b].PageCount, 3);
    const int16_t read = FindPart(gCadBook[b].Pages[2].PartName);
    ASSERT_GE(read, 0);
    EXPECT_EQ(GetPartElementCount(read), 1);
}
