// The sheet debug view: its part table and what "表示" leaves behind in the
// sheet document.
#include <gtest/gtest.h>

#include <QTableWidget>
#include <QTimer>
#include <QTest>

#include "platform/sys/uihooks.h"
#include "platform/ui/controls.h"
#include "sheet_fixture.h"
#include "sheets/editor/cad_form.h"
#include "sheets/tools/cad_info_form.h"
#include "support/user_input.h"

namespace {

// The tests build parts, open the debug view on them and press its buttons. A part's index is also
// its row in the table, so the value returned by partOf() can go straight to clickRow().
class CADInfoView : public SheetTest {
protected:
    void SetUp() override
    {
        SheetTest::SetUp();
        ui = std::make_shared<platform::RecordingUiHandler>();
        scoped = std::make_unique<platform::ScopedUiHandler>(ui);
    }
    void TearDown() override
    {
        // The view is a shared instance and is unloaded before the sheet data it lists is taken
        // down.
        CADInfoForm::unload();
        QCoreApplication::processEvents();
        SheetTest::TearDown();
    }
    // A part of n lines.
    static int16_t partOf(const QString& name, int n)
    {
        const int16_t p = CADModule::FindOrAddPart(name, 1);
        // addLine takes no part, so the new part is selected while the lines are added and the
        // former one put back.
        const int16_t prev = CADModule::SelectPart(p);
        for (int i = 0; i < n; ++i)
            addLine(i * 10);
        CADModule::SelectPart(prev);
        return p;
    }
    CADInfoForm& open()
    {
        CADInfoForm& d = CADInfoForm::instance();
        d.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
        return d;
    }
    // What the sheet window showed while it was open.
    struct Shown {
        // The defaults tell a window that never opened from one that showed real values, since
        // valid indexes and counts are not negative.
        bool open = false;
        int16_t style = -1, workLayer = -1, elements = -1;
        QString book;
    };
    // Clicks "表示" and closes the sheet window as soon as it shows.
    Shown show(CADInfoForm& d)
    {
        // The click on "表示" returns only when the sheet window has closed, because that window
        // runs its own modal loop. The timer fires inside that loop, reads the values and closes
        // the window; without it the click would not return.
        Shown seen;
        QTimer poll;
        poll.setInterval(10);
        int tries = 0;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            CADForm* f = CADForm::existing();
            // After 500 ticks of 10 ms, about five seconds, the poll gives up and hides a window
            // that exists, so a failure shows as open = false and not as a hanging test.
            if (++tries > 500) {
                poll.stop();
                if (f)
                    f->hide();
                return;
            }
            // A visible window may not have entered its modal loop yet. Closing waits for the
            // loop, so that the close is what ends it.
            if (!f || !f->isVisible() || !f->inModalLoop())
                return;
            // Stopped before the values are read, so that no further tick can run while the window
            // closes.
            poll.stop();
            seen.open = true;
            seen.style = f->FormStyle;
            seen.workLayer = f->WorkLayer;
            seen.elements = CADModule::gCadPart[f->WorkLayer].Count;
            // The book has to be looked up while the window is open, because a book made for the
            // display is gone afterwards. A negative index means that the part is in no book.
            const int16_t b = CADModule::FindBookOfPart(f->WorkLayer);
            seen.book = b >= 0 ? CADModule::gCadBook[b].Name : QString();
            f->close();
        });
        poll.start();
        EXPECT_EQ(userinput::click(d.Command2).toStdString(), "");
        // Needed when the click returned without a window; the callback refers to locals of this
        // function.
        poll.stop();
        // Lets the closing finish before the caller checks whether the form is still loaded.
        QCoreApplication::processEvents();
        return seen;
    }
    static void clickRow(CADInfoForm& d, int row)
    {
        // visualRect gives viewport coordinates, so the click goes to the viewport and not to the
        // table widget.
        QTableWidget* g = d.TDBGrid1;
        EXPECT_EQ(userinput::click(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(row, 0)).center()).toStdString(), "");
    }

    std::shared_ptr<platform::RecordingUiHandler> ui;
    std::unique_ptr<platform::ScopedUiHandler> scoped;
};

} // namespace

TEST_F(CADInfoView, ListsEverySlotWithItsCountAndFreeSlotsAsDeleted)
{
    const int16_t a = partOf(QStringLiteral("a"), 3);
    const int16_t b = partOf(QStringLiteral("b"), 0);
    const int16_t c = partOf(QStringLiteral("c"), 1);
    // The freed slot lies between two used ones, so the test shows that it keeps its row and that
    // the row after it does not move up.
    CADModule::ReleasePart(b);
    CADInfoForm& d = open();
    ASSERT_EQ(d.TDBGrid1->rowCount(), CADModule::gCadPartCount);
    EXPECT_EQ(d.TDBGrid1->horizontalHeaderItem(0)->text(), QStringLiteral("レイヤ名"));
    EXPECT_EQ(d.TDBGrid1->horizontalHeaderItem(1)->text(), QStringLiteral("データ数"));
    EXPECT_EQ(d.TDBGrid1->item(a, 1)->text(), QStringLiteral("3"));
    EXPECT_EQ(d.TDBGrid1->item(b, 0)->text(), QStringLiteral("b"));
    EXPECT_EQ(d.TDBGrid1->item(b, 1)->text(), QStringLiteral("削除"));
    EXPECT_EQ(d.TDBGrid1->item(c, 1)->text(), QStringLiteral("1"));
}

TEST_F(CADInfoView, ADocumentWithoutPartSlotsListsNothingAndItsButtonsDoNothing)
{
    CADModule::ClearSheetData();
    // Counted after the clearing, so a book added by one of the buttons would show.
    const int16_t books = CADModule::gCadBookCount;
    CADInfoForm& d = open();
    EXPECT_EQ(d.TDBGrid1->rowCount(), 0);
    EXPECT_EQ(userinput::click(d.Command1).toStdString(), "");
    EXPECT_EQ(userinput::click(d.Command2).toStdString(), "");
    EXPECT_FALSE(CADForm::existing());
    EXPECT_EQ(CADModule::gCadBookCount, books);
}

TEST_F(CADInfoView, DebugChecksEveryPartSlotAndReportsEachBrokenOne)
{
    partOf(QStringLiteral("sound"), 2);
    const int16_t a = partOf(QStringLiteral("brokenA"), 1);
    const int16_t b = partOf(QStringLiteral("brokenB"), 1);
    for (const int16_t p : {a, b}) {
        int16_t part = p;
        // The reference points one past the last line in the list, to an element that does not
        // exist. The call gets its own copy of the index because the loop variable is const.
        CADModule::AddElementRef(CADModule::kCadEntryLine, CADModule::gCadLineHead.Count + 1, part);
    }
    CADInfoForm& d = open();
    EXPECT_EQ(userinput::click(d.Command1).toStdString(), "");
    const QStringList prompts = ui->msgBoxPrompts();
    // Exactly two messages: the check goes on after the first broken part, and the sound part
    // brings none.
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_TRUE(prompts[0].contains(QStringLiteral("\r\nbrokenA\r\n")));
    EXPECT_TRUE(prompts[1].contains(QStringLiteral("\r\nbrokenB\r\n")));
}

TEST_F(CADInfoView, ShowLeavesThePartWithItsElementsAndUseCountAndNoFormBook)
{
    const int16_t p = partOf(QStringLiteral("form"), 25);
    // The use count and the number of books are taken before the display, so any reference or book
    // it leaves behind shows as a difference.
    const int16_t uses = CADModule::gCadPart[p].UseCount;
    const int16_t books = CADModule::gCadBookCount;
    CADInfoForm& d = open();
    clickRow(d, p);
    const Shown seen = show(d);
    EXPECT_TRUE(seen.open);
    EXPECT_EQ(seen.style, 9);
    EXPECT_EQ(seen.workLayer, p);
    EXPECT_EQ(seen.elements, 25);
    // The part belongs to this book only while the window is open; the checks below find the book
    // removed and the part's elements and use count unchanged.
    EXPECT_EQ(seen.book, QStringLiteral("印刷フォーム"));
    EXPECT_FALSE(CADForm::isInstanceLoaded());
    EXPECT_EQ(CADModule::gCadPart[p].Count, 25);
    EXPECT_EQ(CADModule::gCadPart[p].UseCount, uses);
    EXPECT_EQ(CADModule::FindBook(QStringLiteral("印刷フォーム")), -1);
    EXPECT_EQ(CADModule::gCadBookCount, books);
    EXPECT_EQ(CADModule::FindPart(QStringLiteral("印刷フォーム:ページ1")), -1) << "its own first page is released";
}

TEST_F(CADInfoView, ShowKeepsAFormBookTheUserHasWithItsPagesAndStyle)
{
    const int16_t kept = partOf(QStringLiteral("kept page"), 2);
    const int16_t book = CADModule::FindOrAddBook(QStringLiteral("印刷フォーム"));
    // Pages the book already has are removed, so that "kept page" is its only one and the page
    // count below can be exactly 1.
    CADSubModule::ClearBookPages(book);
    CADModule::FindOrAddBookPage(book, kept);
    // A style other than the 9 the sheet window has while showing, so a change left in the user's
    // book would be noticed.
    CADModule::gCadBook[book].Style = 4;
    const int16_t p = partOf(QStringLiteral("shown"), 5);
    const int16_t uses = CADModule::gCadPart[p].UseCount;
    // Taken after the page was added, so the count includes the book's own reference to it.
    const int16_t keptUses = CADModule::gCadPart[kept].UseCount;

    CADInfoForm& d = open();
    clickRow(d, p);
    EXPECT_TRUE(show(d).open);
    const int16_t after = CADModule::FindBook(QStringLiteral("印刷フォーム"));
    // The same index shows that the user's book was kept and not removed and made anew in another
    // slot.
    ASSERT_EQ(after, book);
    EXPECT_EQ(CADModule::gCadBook[book].Style, 4);
    ASSERT_EQ(CADModule::gCadBook[book].PageCount, 1);
    EXPECT_EQ(CADModule::gCadBook[book].Pages[0].PartName, QStringLiteral("kept page"));
    EXPECT_EQ(CADModule::gCadPart[p].Count, 5);
    EXPECT_EQ(CADModule::gCadPart[p].UseCount, uses);
    EXPECT_EQ(CADModule::gCadPart[kept].UseCount, keptUses);

    // A page of the book shown again stays, and so does its use count.
    clickRow(d, kept);
    EXPECT_TRUE(show(d).open);
    EXPECT_EQ(CADModule::gCadBook[book].PageCount, 1);
    EXPECT_EQ(CADModule::gCadPart[kept].UseCount, keptUses);
    EXPECT_EQ(CADModule::gCadPart[kept].Count, 2);
}
