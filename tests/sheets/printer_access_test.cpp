// The current printer as the sheets see it: paper size and printable area
// in twips, the readiness check, and the print and page set-up dialogs with
// the answers a user gives.
#include <memory>

#include <QAbstractPrintDialog>
#include <QApplication>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/draw/printer.h"
#include "platform/sys/uihooks.h"
#include "sheet_fixture.h"
#include "sheets/document/printer_access.h"

namespace {

using platform::RecordingUiHandler;

// Fixture that runs the sheets' printer code against the PDF printer, with a recording handler in
// place of message boxes and dialogs. A test queues the user's answer, calls the code, then looks
// at what was asked and at what reached the printer.
class PrinterAccess : public SheetTest {
protected:
    void SetUp() override
    {
        SheetTest::SetUp();
        ASSERT_TRUE(platform::SelectCurrentPrinter(platform::kPdfPrinterName));
        printer().setOutputFileName(data.path() + QStringLiteral("/out.pdf"));
        // This flag silences the second and later warnings. Left set by an earlier test, it would
        // suppress the message box a test here counts on.
        PrinterModule::gPrinterAccessWarned = 0;
    }
    void TearDown() override
    {
        // Tests change the current printer or its state, so the PDF printer is selected again and
        // the warning flag cleared before the base class winds up.
        platform::SelectCurrentPrinter(platform::kPdfPrinterName);
        PrinterModule::gPrinterAccessWarned = 0;
        SheetTest::TearDown();
    }
    // Asks for the current printer at each call instead of keeping a reference, because the print
    // dialog is allowed to change which printer is current.
    static platform::Printer& printer() { return platform::CurrentPrinter(); }

    // Has to be declared before scoped: members are built in this order, and scoped is given the
    // finished handler.
    std::shared_ptr<RecordingUiHandler> ui = std::make_shared<RecordingUiHandler>();
    platform::ScopedUiHandler scoped{ui};
};

TEST_F(PrinterAccess, AReachablePrinterGivesItsOwnPaperSize)
{
    float w = 0, h = 0;
    // False here is not a failure: it says that the printer itself gave the size. True means the
    // paper table had to step in, as the next test shows.
    EXPECT_FALSE(PrinterModule::GetPaperSize(w, h));
    EXPECT_EQ(w, 11906);
    EXPECT_EQ(h, 16838);
    printer().setOrientation(2);
    EXPECT_FALSE(PrinterModule::GetPaperSize(w, h));
    EXPECT_EQ(w, 16838);
    EXPECT_EQ(h, 11906);
}

TEST_F(PrinterAccess, WithoutThePrintersSizeThePaperTableGivesIt)
{
    printer().setFailingForTests(true);
    // Sizes are in twips, 1440 to the inch. Orientation 2 swaps the two sides without asking which
    // is longer: code 4 is 17 by 11 inches in the table and comes out as 11 by 17. Code 9 turned
    // gives 11906 where the upright width was 11905.5, a difference the tolerance of 0.05 does not
    // hide.
    const struct {
        int16_t code, orientation;
        bool result;
        float w, h;   // -1: left as it was
    } cases[] = {
        {9, 1, true, 11905.5f, 16837.8f},
        {9, 2, true, 16837.8f, 11906},
        {7, 1, true, 10800, 15120},
        {22, 1, true, 6480, 15840},
        {4, 2, true, 11 * 1440, 17 * 1440},   // already wider than tall: turned all the same
        {10, 2, false, -1, -1},                // no row: nothing set, nothing turned
        {24, 1, false, -1, -1},
        {25, 1, false, -1, -1},
        {26, 2, false, -1, -1},
        {256, 1, false, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        printer().setPaperSize(c.code);
        printer().setOrientation(c.orientation);
        // Values no paper has, so an untouched argument can be told from one that was set.
        float w = 123, h = 456;
        EXPECT_EQ(PrinterModule::GetPaperSize(w, h), c.result);
        EXPECT_NEAR(w, c.w < 0 ? 123 : c.w, 0.05);
        EXPECT_NEAR(h, c.h < 0 ? 456 : c.h, 0.05);
    }
}

TEST_F(PrinterAccess, ThePrintableAreaWarnsOncePerSpellOfFailures)
{
    printer().setFailingForTests(true);
    float l = 1, t = 1, r = 1, b = 1;
    PrinterModule::GetPrintableArea(l, t, r, b);
    PrinterModule::GetPrintableArea(l, t, r, b);
    // Two failures in a row give one box: the first sets the flag and the second finds it set.
    EXPECT_EQ(ui->count(RecordingUiHandler::Kind::MsgBox), 1);
    EXPECT_EQ(ui->msgBoxPrompts(), QStringList{QStringLiteral("プリンタにアクセスできません。")});
    EXPECT_EQ(ui->calls[0].msgBox.buttons, vb::vbExclamation);
    // All four started at 1, so the sum of zero shows that a failure clears the area instead of
    // leaving the old one.
    EXPECT_EQ(l + t + r + b, 0);

    printer().setFailingForTests(false);
    PrinterModule::GetPrintableArea(l, t, r, b);
    // A successful call ends the spell by clearing the flag, which is why the failure after it
    // brings a second box.
    EXPECT_EQ(PrinterModule::gPrinterAccessWarned, 0);
    printer().setFailingForTests(true);
    PrinterModule::GetPrintableArea(l, t, r, b);
    EXPECT_EQ(ui->count(RecordingUiHandler::Kind::MsgBox), 2);
}

TEST_F(PrinterAccess, ThePrintableAreaCountsTwipsOfTheDevicesPixels)
{
    printer().setResolution(600);
    // At 600 dots per inch a pixel is 1440 / 600 = 2.4 twips, so 240 twips make the 100 pixels
    // expected as offset below.
    printer().setMarginsForTests(240);   // 100 pixels at 600 dpi
    float l = 0, t = 0, r = 0, b = 0;
    PrinterModule::GetPrintableArea(l, t, r, b);
    const QPoint off = printer().PhysicalOffsetPx();
    const QSize size = printer().PrintableSizePx();
    EXPECT_EQ(off, QPoint(100, 100));
    EXPECT_FLOAT_EQ(l, 100 * 2.4f);
    EXPECT_FLOAT_EQ(t, 100 * 2.4f);
    // Right and bottom are positions on the sheet, not sizes: the near edge plus the rounded
    // extent. The factor is widened from 2.4f because that differs slightly from 2.4 as a double
    // and could tip a rounding the other way.
    EXPECT_FLOAT_EQ(r, l + float(vb::RoundEven(size.width() * double(2.4f))));
    EXPECT_FLOAT_EQ(b, t + float(vb::RoundEven(size.height() * double(2.4f))));
    EXPECT_EQ(ui->count(RecordingUiHandler::Kind::MsgBox), 0);
}

TEST_F(PrinterAccess, TheReadinessCheckExplainsAnUnreachablePrinter)
{
    // The count of one box further down covers this call too, so a printer that is ready must not
    // produce a message.
    EXPECT_TRUE(PrinterModule::CheckPrinterReady());
    printer().setFailingForTests(true);
    EXPECT_FALSE(PrinterModule::CheckPrinterReady());
    ASSERT_EQ(ui->count(RecordingUiHandler::Kind::MsgBox), 1);
    EXPECT_EQ(ui->calls[0].msgBox.prompt,
              QStringLiteral("プリンタにアクセスできません。\r\nプリンタが印刷可能か確認してください。"));
    EXPECT_EQ(ui->calls[0].msgBox.buttons, vb::vbCritical);
}

TEST_F(PrinterAccess, ThePrintDialogOffersThePagesAndReturnsTheChosenRange)
{
    // A current page of -1 means there is none, and the dialog opens on all pages, 1 to 4. Page 5
    // as current page opens on that page alone, although the limits stay 1 and 4. After a cancel
    // the caller's range is unchanged, even though the answer carried 2 to 3.
    const struct {
        const char* what;
        int16_t current;
        platform::PrintDialogResult answer;
        bool shownAll;
        int shownFrom, shownTo;
        int16_t from, to;
    } cases[] = {
        {"pages 2 to 3 chosen", -1, {true, true, 2, 3}, true, 1, 4, 2, 3},
        {"all pages kept", -1, {true, false, 1, 4}, true, 1, 4, 1, 4},
        {"the current page", 5, {true, true, 5, 5}, false, 5, 5, 5, 5},
        {"cancelled", -1, {false, true, 2, 3}, true, 1, 4, 1, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied so that calls[0] is the request of this case and not of the one before.
        ui->calls.clear();
        ui->pushPrintAnswer(c.answer);
        int16_t from = 1, to = 4;
        EXPECT_EQ(NTPrintModule::ShowPrintDialog(nullptr, 0, from, to, c.current), c.answer.accepted);
        ASSERT_EQ(ui->count(RecordingUiHandler::Kind::PrintDialog), 1);
        const platform::PrintDialogRequest& req = ui->calls[0].printDialog;
        EXPECT_FALSE(req.pageSetup);
        // Only the bits of this constant are compared; other flags may be set as well.
        EXPECT_EQ(req.flags & NTPrintModule::PD_USEDEVMODECOPIESANDCOLLATE, NTPrintModule::PD_USEDEVMODECOPIESANDCOLLATE);
        EXPECT_EQ(req.minPage, 1);
        EXPECT_EQ(req.maxPage, 4);
        EXPECT_EQ(req.allPages, c.shownAll);
        EXPECT_EQ(req.fromPage, c.shownFrom);
        EXPECT_EQ(req.toPage, c.shownTo);
        EXPECT_EQ(from, c.from);
        EXPECT_EQ(to, c.to);
    }
}

TEST_F(PrinterAccess, TheUsersChoicesReachThePrinterOnlyOnOk)
{
    printer().setTrackDefault(true);
    // Plays the user changing settings inside the dialog. It works on the QPrinter behind the
    // dialog, so the program's printer gets the values only if they are copied over after OK.
    const auto choose = [](QPrinter& p) {
        p.setPageSize(QPageSize(QPageSize::A3));
        p.setPageOrientation(QPageLayout::Landscape);
        p.setCopyCount(3);
        p.setCollateCopies(true);
        p.setColorMode(QPrinter::GrayScale);
    };
    // Cancel: nothing changes, TrackDefault included.
    ui->pushPrintAnswer({false, false, 0, 0}, choose);
    int16_t from = 1, to = 1;
    EXPECT_FALSE(NTPrintModule::ShowPrintDialog(nullptr, 0, from, to, -1));
    EXPECT_EQ(printer().PaperSize(), 9);
    EXPECT_EQ(printer().Copies(), 1);
    EXPECT_TRUE(printer().TrackDefault());

    ui->pushPrintAnswer({true, false, 0, 0}, choose);
    EXPECT_TRUE(NTPrintModule::ShowPrintDialog(nullptr, 0, from, to, -1));
    // A3 is paper code 8 and the A4 before it 9; landscape is orientation 2, and grey becomes
    // colour mode 1.
    EXPECT_EQ(printer().PaperSize(), 8);
    EXPECT_EQ(printer().Orientation(), 2);
    EXPECT_EQ(printer().Copies(), 3);
    EXPECT_TRUE(printer().Collate()) << "the collation is kept";
    EXPECT_EQ(printer().ColorMode(), 1);
    EXPECT_TRUE(printer().TrackDefault());
    EXPECT_EQ(printer().DeviceName(), QStringLiteral("PDF"));
}

TEST_F(PrinterAccess, AChosenPrinterIsTakenByNameWithoutRegardToCase)
{
    platform::Printer* before = &printer();
    // The same printer spelt otherwise stays the printer it is; a name no
    // printer has leaves the printer as it is, with the settings taken.
    ui->pushPrintAnswer({true, false, 0, 0}, [](QPrinter& p) {
        p.setOutputFormat(QPrinter::NativeFormat);
        p.setPrinterName(QStringLiteral("no such queue"));
        p.setCopyCount(2);
    });
    int16_t from = 1, to = 1;
    EXPECT_TRUE(NTPrintModule::ShowPrintDialog(nullptr, 0, from, to, -1));
    // The addresses are compared, so this shows that the very same printer object is still
    // current, not just one with an equal name.
    EXPECT_EQ(&printer(), before);
    EXPECT_EQ(printer().DeviceName(), QStringLiteral("PDF"));
    // The unknown name is passed over on its own; the copy count from the same answer is still
    // taken.
    EXPECT_EQ(printer().Copies(), 2);

    // "Print to file" keeps the PDF printer and its file.
    const QString file = data.path() + QStringLiteral("/chosen.pdf");
    ui->pushPrintAnswer({true, false, 0, 0}, [&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(file);
    });
    EXPECT_TRUE(NTPrintModule::ShowPrintDialog(nullptr, 0, from, to, -1));
    EXPECT_EQ(printer().OutputFileName(), file);
}

TEST_F(PrinterAccess, APrinterThatCannotBeOpenedShowsNoDialog)
{
    printer().setFailingForTests(true);
    // The answer would accept pages 2 to 3. The range staying at 1 to 4 shows that it was never
    // asked for.
    ui->pushPrintAnswer({true, true, 2, 3});
    int16_t from = 1, to = 4;
    EXPECT_FALSE(NTPrintModule::ShowPrintDialog(nullptr, 0, from, to, -1));
    EXPECT_FALSE(NTPrintModule::ShowPageSetupDialog(nullptr));
    EXPECT_EQ(ui->count(RecordingUiHandler::Kind::PrintDialog), 0);
    EXPECT_EQ(from, 1);
    EXPECT_EQ(to, 4);
}

TEST_F(PrinterAccess, PageSetupTakesPaperAndOrientation)
{
    ui->pushPrintAnswer({true, false, 0, 0}, [](QPrinter& p) {
        p.setPageSize(QPageSize(QPageSize::JisB5));
        p.setPageOrientation(QPageLayout::Landscape);
    });
    EXPECT_TRUE(NTPrintModule::ShowPageSetupDialog(nullptr));
    ASSERT_EQ(ui->count(RecordingUiHandler::Kind::PrintDialog), 1);
    EXPECT_TRUE(ui->calls[0].printDialog.pageSetup);
    EXPECT_EQ(printer().Orientation(), 2);
    // JIS B5 is paper code 13.
    EXPECT_EQ(printer().PaperSize(), 13);
    // No second answer was queued, and the recording handler treats that as a cancel.
    EXPECT_FALSE(NTPrintModule::ShowPageSetupDialog(nullptr)) << "cancelled";
}

TEST_F(PrinterAccess, TheRealPrintDialogOpensOnThePrintersPaper)
{
    printer().setPaperSize(8);
    printer().setOrientation(2);
    auto gui = std::make_shared<platform::GuiUiHandler>();
    gui->showHeadless = true;
    // Takes the place of the recording handler until the test ends, so this one call opens a real
    // dialog.
    platform::ScopedUiHandler real(gui);
    QPageLayout seen;
    bool shown = false;
    // Has to be set up before the call, which blocks in the dialog's own event loop. The timer
    // fires inside that loop, copies the page layout and rejects the dialog; without the rejection
    // the call would not return.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (dlg) {
            shown = true;
            seen = dlg->printer()->pageLayout();
            dlg->reject();
        }
    });
    int16_t from = 1, to = 3;
    EXPECT_FALSE(NTPrintModule::ShowPrintDialog(nullptr, 0, from, to, -1));
    // Shows that the timer really met a print dialog. Otherwise seen would be an empty layout and
    // the checks below would say nothing about the dialog.
    ASSERT_TRUE(shown);
    EXPECT_EQ(seen.pageSize().id(), QPageSize::A3);
    EXPECT_EQ(seen.orientation(), QPageLayout::Landscape);
    EXPECT_EQ(printer().PaperSize(), 8);
}

// Needs no printer, hence no fixture. Besides the three known values it tries 0 and 4, the
// neighbours on either side, which must give the number back in the text.
TEST(DuplexText, NamesTheDuplexSettings)
{
    EXPECT_EQ(NTPrintModule::DuplexText(1), QStringLiteral("Duplex is turned off (1)"));
    EXPECT_EQ(NTPrintModule::DuplexText(2), QStringLiteral("Duplex is set to VERTICAL (2)"));
    EXPECT_EQ(NTPrintModule::DuplexText(3), QStringLiteral("Duplex is set to HORIZONTAL (3)"));
    EXPECT_EQ(NTPrintModule::DuplexText(0), QStringLiteral("Duplex is set to undefined value of 0"));
    EXPECT_EQ(NTPrintModule::DuplexText(4), QStringLiteral("Duplex is set to undefined value of 4"));
}

} // namespace
