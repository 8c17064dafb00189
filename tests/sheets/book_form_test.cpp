// Paper strings of books and the page management dialog, driven through its
// tree and buttons.
#include <QPrinter>
#include <QTest>
#include <QTreeWidget>

#include "platform/draw/printer.h"
#include "sheet_fixture.h"
#include "sheets/document/book_form.h"
#include "support/user_input.h"

using namespace CADModule;

namespace {

// Checks how a book's four-character paper string becomes a display name and printer settings,
// then drives the page dialog with simulated clicks. In the dialog tests, book() prepares the
// pages and the current part before the form is shown, and click() selects a tree node. That
// selection decides whether Command1(1), which adds a page, and Command1(2), which deletes one,
// are enabled. Results are read from both gCadBook and the tree, which must agree.
class PaperSizes : public SheetTest {};

TEST_F(PaperSizes, PaperStringsAreNamed)
{
    // Three characters of paper code, then the orientation, 1 for 縦 and 2 for 横: "0092" splits
    // into 009, A4, and 2. The halves are judged separately, so "x9x2" keeps its 横 although the
    // paper is unknown, while "0100" ends in neither digit and gets no suffix.
    const struct {
        const char* paper;
        const char16_t* name;
    } cases[] = {
        {"0092", u"A4、210 x 297 mm 横"},
        {"0091", u"A4、210 x 297 mm 縦"},
        {"0100", u"未知の用紙"},
        {"2561", u"ユーザ定義 縦"},
        {"0082", u"A3、297 x 420 mm 横"},
        {"0411", u"ドイツ リーガル ファンフォールド、8 1/2 x 13 インチ 縦"},
        {"x9x2", u"未知の用紙 横"},
        {"9", u"未知の用紙"},
        {"", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CADSubModule::GetPaperSizeName(QString::fromLatin1(c.paper)), QString::fromUtf16(c.name)) << c.paper;
}

TEST_F(PaperSizes, BooksCarryTheirPaperToThePrinter)
{
    platform::Printer pdf(platform::kPdfPrinterName);
    QPrinter& printer = pdf.qprinter();
    printer.setPageSize(QPageSize(QPageSize::A3));
    printer.setPageOrientation(QPageLayout::Landscape);
    const int16_t b = FindOrAddBook(QStringLiteral("平面図"));
    // With -1 the settings go from the printer to the book, so the A3 landscape set above arrives
    // as 0082; the calls below pass 0 and go the other way.
    CADSubModule::ApplyBookPrinterSettings(b, -1, pdf);
    EXPECT_EQ(gCadBook[b].Paper, QStringLiteral("0082"));

    const struct {
        const char* paper;
        QPageSize::PageSizeId size;
        QPageLayout::Orientation orientation;
    } cases[] = {
        {"0091", QPageSize::A4, QPageLayout::Portrait},
        {"0132", QPageSize::JisB5, QPageLayout::Landscape},
        {"0101", QPageSize::A3, QPageLayout::Portrait},   // unknown code: the size stays
        {"abc2", QPageSize::A3, QPageLayout::Landscape},
        {"", QPageSize::A3, QPageLayout::Landscape},       // no paper: nothing changes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paper);
        // Each case starts from A3 landscape again, so a setting left alone is visible: "0101"
        // turns the page to portrait but keeps A3.
        printer.setPageSize(QPageSize(QPageSize::A3));
        printer.setPageOrientation(QPageLayout::Landscape);
        gCadBook[b].Paper = QString::fromLatin1(c.paper);
        CADSubModule::ApplyBookPrinterSettings(b, 0, pdf);
        EXPECT_EQ(printer.pageLayout().pageSize().id(), c.size);
        EXPECT_EQ(printer.pageLayout().orientation(), c.orientation);
    }
    CADSubModule::ApplyBookPrinterSettings(-1, -1, pdf);
}

// ---- page management dialog ------------------------------------------------------------

class BookFormTest : public SheetTest {
protected:
    void TearDown() override
    {
        BookForm::unload();
        // Deferred deletions wait for an event loop, which does not run between tests, so they are
        // delivered before the base teardown.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SheetTest::TearDown();
    }

    // A book of `pages` pages; the part of page `current` is the current part.
    static int16_t book(int pages, int current)
    {
        const int16_t b = FindOrAddBook(QStringLiteral("平面図"));
        // Starts at 1 because a new book already has its first page: book(3, 2) adds two, and
        // current, counted from 0, picks the third.
        for (int i = 1; i < pages; ++i)
            FindOrAddBookPage(b, CreateTempPart());
        SelectPart(FindPart(gCadBook[b].Pages[current].PartName));
        return b;
    }

    static void click(platform::Node& n)
    {
        QTreeWidget* tree = n.item()->treeWidget();
        // The click uses viewport coordinates, so an item scrolled out of view could not be hit.
        tree->scrollToItem(n.item());
        const QRect r = tree->visualItemRect(n.item());
        EXPECT_EQ(userinput::click(tree->viewport(), Qt::LeftButton, {}, r.center()).toStdString(), "");
    }

    static QStringList pageTexts(platform::Node& bookNode)
    {
        QStringList out;
        // The text counts from 1 and the tag from 0, so the third page reads ページ3|000002.
        for (platform::Node* c = bookNode.Child(); c; c = c->Next())
            out << c->Text() + QLatin1Char('|') + c->Tag;
        return out;
    }
};

TEST_F(BookFormTest, AddingAPageMakesATemporaryPartPage)
{
    const int16_t b = book(2, 0);
    gCadBook[b].Paper = QStringLiteral("0092");
    BookForm& f = BookForm::instance();
    f.show();
    platform::Node& top = f.TreeView1->Nodes(QStringLiteral("k0"));
    EXPECT_EQ(top.Text(), QStringLiteral("平面図 A4、210 x 297 mm 横"));
    EXPECT_EQ(f.TreeView1->SelectedItem(), &top);
    click(top);
    ASSERT_TRUE(f.Command1(1).isEnabled());
    // The book node allows adding but not deleting. Adding moves the selection to the new page's
    // node, where the two buttons swap.
    EXPECT_FALSE(f.Command1(2).isEnabled());
    EXPECT_EQ(userinput::click(&f.Command1(1)).toStdString(), "");

    ASSERT_EQ(gCadBook[b].PageCount, 3);
    const int16_t t = FindPart(gCadBook[b].Pages[2].PartName);
    ASSERT_GE(t, 0);
    EXPECT_EQ(part(t).Name, QStringLiteral("$$temp%1$$").arg(t));
    EXPECT_EQ(part(t).Scale, 0.01f);
    EXPECT_TRUE(part(t).Flags & kCadPartHold);
    EXPECT_EQ(pageTexts(top).last(), QStringLiteral("ページ3|000002"));
    EXPECT_EQ(f.TreeView1->SelectedItem()->Text(), QStringLiteral("ページ3"));
    EXPECT_FALSE(f.Command1(1).isEnabled());
    EXPECT_TRUE(f.Command1(2).isEnabled());
}

TEST_F(BookFormTest, DeletingTheFirstPageRetitlesAndRetagsTheRest)
{
    const int16_t b = book(3, 2);
    // Looked up before the deletion, because the pages then move down and Pages[0] names another
    // part.
    const int16_t first = FindPart(gCadBook[b].Pages[0].PartName);
    const QString secondName = gCadBook[b].Pages[1].PartName;
    BookForm& f = BookForm::instance();
    f.show();
    platform::Node& top = f.TreeView1->Nodes(QStringLiteral("k0"));
    click(*top.Child());
    ASSERT_TRUE(f.Command1(2).isEnabled());
    EXPECT_EQ(userinput::click(&f.Command1(2)).toStdString(), "");

    EXPECT_EQ(pageTexts(top), (QStringList{QStringLiteral("ページ1|000000"), QStringLiteral("ページ2|000001")}));
    ASSERT_EQ(gCadBook[b].PageCount, 2);
    EXPECT_EQ(gCadBook[b].Pages[0].PartName, secondName);
    EXPECT_EQ(part(first).UseCount, 0);
}

TEST_F(BookFormTest, ThePageShownCannotBeDeleted)
{
    // Index 1 holds the current part, so the second node locks the delete button and the first
    // does not.
    book(3, 1);
    BookForm& f = BookForm::instance();
    f.show();
    platform::Node& top = f.TreeView1->Nodes(QStringLiteral("k0"));
    click(*top.Child()->Next());
    EXPECT_FALSE(f.Command1(2).isEnabled());
    EXPECT_FALSE(f.Command1(1).isEnabled());
    click(*top.Child());
    EXPECT_TRUE(f.Command1(2).isEnabled());
}

TEST_F(BookFormTest, APageWithoutItsPartLeavesTheBookWhenDeleted)
{
    const int16_t b = book(3, 2);
    // No part answers to this name, yet the page must still be removable.
    gCadBook[b].Pages[0].PartName = QStringLiteral("消えた");
    BookForm& f = BookForm::instance();
    f.show();
    platform::Node& top = f.TreeView1->Nodes(QStringLiteral("k0"));
    click(*top.Child());
    EXPECT_EQ(userinput::click(&f.Command1(2)).toStdString(), "");
    ASSERT_EQ(gCadBook[b].PageCount, 2);
    // The remaining nodes still name the pages they show.
    EXPECT_EQ(FindPart(gCadBook[b].Pages[1].PartName), gCadCurPart);
    // The former third page is now at index 1 and still current, so deleting stays locked. A tag
    // left at 000002 would point past the two remaining pages.
    click(*top.Child()->Next());
    EXPECT_FALSE(f.Command1(2).isEnabled());
}

} // namespace
