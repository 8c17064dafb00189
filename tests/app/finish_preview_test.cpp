// The finish schedule and the per-room estimate as the user opens them from
// the plan window's 印刷 menu: pages and tabs, the paper checks, zoom, page
// buttons, printing a range to the PDF printer and the text output.
#include <QFile>
#include <QMenu>
#include <QTest>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "elements/fittings/estimate_db.h"
#include "estimate/finish/preview_heya_dat.h"
#include "plan/model/sheet_rows.h"
#include "plan_window_fixture.h"
#include "platform/draw/picturebox.h"
#include "platform/draw/printer.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "platform/vb/cp932.h"
#include "sample_house.h"
#include "support/focus_input.h"
#include "support/item_input.h"
#include "support/menu_input.h"
#include "support/opened.h"

namespace {

// Runs the external pdfinfo tool on a PDF and returns its standard output as text. A missing tool
// is recorded as a test failure and gives an empty string, so the caller's own checks on the text
// fail as well.
QString pdfInfo(const QString& pdf)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()) {
        ADD_FAILURE() << "pdfinfo is missing: install poppler-utils (scripts/setup-deps.sh)";
        return {};
    }
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Gives each test a temporary folder holding the estimate database and the printed PDF, and puts
// the current printer into a known state. The printer, the database path and the sheet database
// live outside the fixture, so TearDown has to undo what a test changed there.
class FinishPreviewTest : public PlanWindowTest {
protected:
    void SetUp() override
    {
        PlanWindowTest::SetUp();
        gMasterDBPath = dir.filePath(QStringLiteral("qs_Engine3.mfl"));
        // A fatal assertion in SetUp makes the test body be skipped, while TearDown still runs.
        ASSERT_TRUE(MakeEstimateDb(gMasterDBPath));
        SheetModule::OpenSheetDatabase();
        ASSERT_TRUE(platform::SelectCurrentPrinter(platform::kPdfPrinterName));
        platform::Printer& p = platform::CurrentPrinter();
        p.setOutputFileName(dir.filePath(QStringLiteral("out.pdf")));
        // Every test starts from A4 upright (9, 1). A test that needs another sheet sets it before
        // opening the preview, because the paper check happens on opening.
        p.setPaperSize(9);
        p.setOrientation(1);
    }
    void TearDown() override
    {
        // A test may have closed the preview itself or never opened one, so existing() can be null
        // here. The preview goes before the sheet database is closed and the plan window is torn
        // down.
        if (PreviewHeyaDat* w = PreviewHeyaDat::existing())
            w->unloadForm();
        QCoreApplication::processEvents();
        // The failing switch sits on the current printer, not in the fixture, so it is cleared for
        // every test; left on, it would carry over to the next one.
        platform::CurrentPrinter().setFailingForTests(false);
        SheetModule::CloseSheetDatabase();
        gMasterDBPath.clear();
        PlanWindowTest::TearDown();
    }
    // Puts n equal squares of 910 by 910 at the same place, because the tests care about the
    // number of rooms and not their layout. The first argument of element() cycles through 1, 2
    // and 3: 22 rooms give eight with 1 and seven each with 2 and 3.
    void rooms(int n)
    {
        for (int k = 0; k < n; ++k) {
            const int16_t r = SampleHouse::element(int16_t(1 + k % 3), ObjKind::Room,
                                                   {{0, 0}, {910, 0}, {910, 910}, {0, 910}});
            // element() returns a node index; the room's own data is reached through that node's
            // RecIndex.
            gRoomRec[gDrawNode[r].RecIndex].LabelText = QStringLiteral("部屋");
            gRoomRec[gDrawNode[r].RecIndex].RoomId = 1;
        }
    }
    // Opened from the 印刷 menu of the plan window's bar.
    PreviewHeyaDat& open(const char* item)
    {
        chooseItem(item);
        PreviewHeyaDat& w = testsupport::opened(PreviewHeyaDat::existing(), std::string("the preview of ") + item);
        // press() clicks by position, so the window has to be on screen before a test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        return w;
    }
    // The preview's toolbar key by its key name, clicked by position.
    static void press(PreviewHeyaDat& w, const char* key)
    {
        // An empty string means the click went through; otherwise the returned text appears in the
        // failure together with the key name.
        EXPECT_EQ(userinput::click(w.BtnMenu->Buttons(QString::fromLatin1(key)).widget()), QString()) << key;
    }
    // An item of the preview's own menu bar.
    static void choose(PreviewHeyaDat& w, platform::MenuItem* item)
    {
        // In a helper this assertion leaves only choose(), not the calling test, which goes on
        // after the recorded failure.
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(userinput::chooseMenuItem(&w, item->action()), QString()) << item->Caption().toStdString();
    }
    // Removed with its files when the fixture is destroyed, which is after TearDown has closed the
    // database.
    QTemporaryDir dir;
};

} // namespace

TEST_F(FinishPreviewTest, ScheduleOpensOnA3WithOneTabPerPage)
{
    // On A3 sideways, 22 rooms are enough to spill onto a second page, which the tab and page
    // button checks depend on.
    rooms(22);
    platform::CurrentPrinter().setPaperSize(8);
    platform::CurrentPrinter().setOrientation(2);
    PreviewHeyaDat& w = open("mnuPrintSiagehyou");
    EXPECT_EQ(w.windowTitle(), QStringLiteral("仕上げ一覧表"));
    EXPECT_EQ(w.PageCount, 2);
    ASSERT_EQ(w.IndexTab->TabCount(), 2);
    EXPECT_EQ(w.IndexTab->Tabs(1).Caption(), QStringLiteral("1"));
    EXPECT_EQ(w.IndexTab->Tabs(2).Caption(), QStringLiteral("2"));
    EXPECT_EQ(w.IndexTab->Tabs(2).ToolTipText(), QStringLiteral("2ﾍﾟｰｼﾞ"));
    EXPECT_TRUE(ui->msgBoxPrompts().isEmpty());
    EXPECT_EQ(platform::CurrentPrinter().PaperSize(), 8);
    EXPECT_EQ(platform::CurrentPrinter().Orientation(), 2);
    EXPECT_TRUE(w.mnuFIle_Text->Visible());
    // First of two pages: previous off, next on; then the last page.
    EXPECT_FALSE(w.mnuDisp_Previous->Enabled());
    EXPECT_TRUE(w.mnuDisp_Next->Enabled());
    press(w, "Next");
    EXPECT_EQ(w.CurrentPage, 2);
    EXPECT_TRUE(w.mnuDisp_Previous->Enabled());
    EXPECT_FALSE(w.mnuDisp_Next->Enabled());

}

// A paper the printer can take is left alone, even when it differs from the preview's own default.
// Otherwise one warning appears and both size and orientation are replaced: the schedule turns 256
// upright into A3 sideways (8, 2), the estimate turns 256 sideways into A4 upright (9, 1).
TEST_F(FinishPreviewTest, ThePreviewsKeepThePaperChosenAndWarnOnlyForOneThePrinterCannotTake)
{
    rooms(2);
    struct Case {
        const char* item;
        int16_t paper, orientation;   // as chosen
        int16_t wantPaper, wantOrientation;
        const char* warning;          // empty: none
    };
    const Case cases[] = {
        {"mnuPrintSiagehyou", 9, 1, 9, 1, ""},
        {"mnuPrintHeyabetuMitumori", 8, 2, 8, 2, ""},
        {"mnuPrintHeyabetuMitumori", 12, 1, 12, 1, ""},
        // A user-defined paper: a code the printer keeps without a size.
        {"mnuPrintSiagehyou", 256, 1, 8, 2, "一時的に，用紙をＡ３横に設定します．"},
        {"mnuPrintHeyabetuMitumori", 256, 2, 9, 1, "一時的に，用紙をＡ４縦に設定します．"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + std::to_string(c.paper));
        platform::Printer& p = platform::CurrentPrinter();
        p.setPaperSize(c.paper);
        p.setOrientation(c.orientation);
        // Checks the premise of the case: the printer must call the paper unavailable exactly
        // where a warning is expected.
        ASSERT_EQ(p.PaperAvailable(), !*c.warning);
        // The recorded calls pile up over the loop, so they are emptied to count the prompts of
        // this case alone.
        ui->calls.clear();
        open(c.item);
        EXPECT_EQ(p.PaperSize(), c.wantPaper);
        EXPECT_EQ(p.Orientation(), c.wantOrientation);
        const QStringList prompts = ui->msgBoxPrompts();
        if (*c.warning) {
            ASSERT_EQ(prompts.size(), 1);
            EXPECT_TRUE(prompts[0].startsWith(QStringLiteral("無効な用紙サイズが設定されています．")));
            EXPECT_TRUE(prompts[0].contains(QString::fromUtf8(c.warning)));
        } else {
            EXPECT_TRUE(prompts.isEmpty()) << prompts.join(QLatin1Char('|')).toStdString();
        }
    }
}

// No rooms are made, yet the schedule still opens, with a single page. The sheet size is then
// fixed: 42 × 567 = 23814 wide and 29.7 × 567, about 16840, high, which is A3 sideways.
TEST_F(FinishPreviewTest, UnreachablePrinterGivesTheFixedSheetAndItsMessage)
{
    platform::CurrentPrinter().setPaperSize(8);
    platform::CurrentPrinter().setOrientation(2);
    platform::CurrentPrinter().setFailingForTests(true);
    PreviewHeyaDat& w = open("mnuPrintSiagehyou");
    ASSERT_EQ(ui->msgBoxPrompts().size(), 1) << ui->msgBoxPrompts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(ui->msgBoxPrompts()[0].contains(QStringLiteral("「仕上表」")));
    EXPECT_EQ(w.PaperKind, 8);
    EXPECT_FLOAT_EQ(w.PageWidth, 42 * 567);
    EXPECT_FLOAT_EQ(w.PageHeight, float(29.7 * 567));
    // One page: both page commands off.
    EXPECT_FALSE(w.mnuDisp_Previous->Enabled());
    EXPECT_FALSE(w.mnuDisp_Next->Enabled());
}

TEST_F(FinishPreviewTest, ZoomFromTheListChecksTheMenuEntryAndPrintingKeepsIt)
{
    rooms(22);
    platform::CurrentPrinter().setPaperSize(8);
    platform::CurrentPrinter().setOrientation(2);
    PreviewHeyaDat& w = open("mnuPrintSiagehyou");
    EXPECT_EQ(userinput::chooseComboRow(w.Combo1, 3), QString());   // " 70%"
    EXPECT_FLOAT_EQ(w.ZoomFactor, 0.7f);
    // The index into mnuDisp_Mags is the percentage divided by ten, so 70% checks entry 7 and
    // entry 5 below sets 50%.
    EXPECT_TRUE(w.mnuDisp_Mags[7]->Checked());
    EXPECT_FALSE(w.mnuDisp_Mags[10]->Checked());
    choose(w, w.mnuDisp_Mags[5]);
    EXPECT_EQ(w.Combo1->Text(), QStringLiteral(" 50%"));
    // The column positions at 50% are kept for comparison, since printing must not leave the
    // screen layout at the printer's scale.
    const auto grid = w.ColumnX;

    platform::PrintDialogResult pages;
    pages.accepted = true;
    pages.pageRange = true;
    pages.fromPage = 1;
    pages.toPage = 2;
    // Both answers are queued before the key is pressed, because the print and file dialogs ask
    // for them while the press is being handled.
    ui->pushPrintAnswer(pages);
    platform::FileDialogResult file;
    file.accepted = true;
    file.fileName = dir.filePath(QStringLiteral("out.pdf"));
    ui->pushFileAnswer(file);
    press(w, "Print");
    const QString info = pdfInfo(dir.filePath(QStringLiteral("out.pdf")));
    // The line break in the pattern ends the number, so 20 pages would not pass for 2.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n")))) << info.toStdString();
    // A3 sideways in points, 420 mm / 25.4 × 72 = 1190.55; the size is accepted either with
    // decimals or rounded.
    EXPECT_TRUE(info.contains(QStringLiteral("1190.55 x 841.89")) || info.contains(QStringLiteral("1191 x 842")))
        << info.toStdString();
    EXPECT_FLOAT_EQ(w.ZoomFactor, 0.5f);
    EXPECT_EQ(w.ColumnX, grid);
}

TEST_F(FinishPreviewTest, EstimateOpensOnlyWithRoomsAndHasNoTextOutput)
{
    // Uses chooseItem() directly, as open() expects a window and here none may appear: without
    // rooms the estimate stays closed.
    chooseItem("mnuPrintHeyabetuMitumori");
    EXPECT_EQ(PreviewHeyaDat::existing(), nullptr);
    rooms(1);
    PreviewHeyaDat& w = open("mnuPrintHeyabetuMitumori");
    EXPECT_EQ(w.windowTitle(), QStringLiteral("部屋別見積書"));
    EXPECT_EQ(w.PreviewMode, 2);
    EXPECT_FALSE(w.mnuFIle_Text->Visible());
    EXPECT_EQ(platform::CurrentPrinter().PaperSize(), 9);
}

// Answering No leads back to the file dialog instead of giving up. The sequence is dialog, No,
// dialog with the same name, Yes, and only then is the file written, hence two file answers and
// two prompts.
TEST_F(FinishPreviewTest, TextOutputAsksBeforeOverwritingAndNoAsksAgain)
{
    rooms(2);
    PreviewHeyaDat& w = open("mnuPrintSiagehyou");
    const QString target = dir.filePath(QStringLiteral("schedule.txt"));
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    platform::FileDialogResult chosen;
    chosen.accepted = true;
    chosen.fileName = target;
    ui->pushFileAnswer(chosen);
    ui->pushFileAnswer(chosen);
    // Empties only the record of past calls; the file answers queued just above are still used.
    ui->calls.clear();
    ui->pushMsgBoxAnswer(vb::vbNo);
    ui->pushMsgBoxAnswer(vb::vbYes);
    choose(w, w.mnuFIle_Text);
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::FileDialog), 2);
    const QStringList prompts = ui->msgBoxPrompts();
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_EQ(prompts[0], QStringLiteral("同じ名前のテキストファイルが存在します．\r「schedule.txt」に上書きしますか？"));
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is compared as CP932 bytes, and its beginning shows that the former content "old"
    // is gone.
    EXPECT_TRUE(f.readAll().startsWith(vb::toCp932(QStringLiteral("設計概要書\r\n"))));
}

TEST_F(FinishPreviewTest, ThePlanWindowsMenuKeysDoNotReachItWhileThePreviewIsInFront)
{
    rooms(3);
    form->show();
    PreviewHeyaDat& w = open("mnuPrintSiagehyou");
    QApplication::setActiveWindow(&w);
    ASSERT_EQ(QApplication::activeWindow(), &w);
    const int16_t before = Drawlinks[1].Count;
    // With nothing in the drawing, an unchanged count would prove nothing about whether it was
    // replaced.
    ASSERT_GT(before, 0);
    // The plan window's 新規図面 key and its ファイル menu key, typed in the preview.
    EXPECT_USER_KEY_TO(&w, Qt::Key_N, Qt::ControlModifier);
    EXPECT_USER_KEY_TO(&w, Qt::Key_F, Qt::AltModifier);
    // Lets any command the keys may have queued run before the drawing is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(Drawlinks[1].Count, before) << "the drawing was replaced behind the preview";
    QMenu* file = form->mnu(QStringLiteral("mnuFile")).menu();
    EXPECT_FALSE(file && file->isVisible());
    // Should the menu have opened after all, it is closed so that the popup does not stay up
    // during the teardown.
    if (file)
        file->close();
    w.unloadForm();
    QCoreApplication::processEvents();
}

TEST_F(FinishPreviewTest, ThePerRoomEstimateOpensMaximisedAndRestoresOverThePlanWindow)
{
    rooms(2);
    // The plan window as a user left it, smaller than the screen.
    form->show();
    // A size well below the screen's, so that the restored size can be told from the maximised
    // one.
    form->resize(520, 380);
    QCoreApplication::processEvents();
    const QRect plan = form->geometry();
    chooseItem("mnuPrintHeyabetuMitumori");
    PreviewHeyaDat* w = PreviewHeyaDat::existing();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("部屋別見積書"));
    EXPECT_EQ(w->WindowState(), platform::vbMaximized);
    // Restored by the window system, it stands where the plan window stands
    // (the window system may nudge it by a few pixels).
    w->showNormal();
    QCoreApplication::processEvents();
    EXPECT_EQ(w->geometry().size(), plan.size());
    // The size must match exactly, but the position is judged by the centres of the framed
    // windows, allowing 8 pixels of horizontal and vertical offset together.
    EXPECT_LE((w->frameGeometry().center() - form->frameGeometry().center()).manhattanLength(), 8)
        << "at " << w->x() << "," << w->y() << ", the plan window at " << plan.x() << "," << plan.y();
}
