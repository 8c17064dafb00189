// Printing from the sheet window: the paper frame of the printer's paper,
// paper set-up, the print job and the wait panel it shares.
#include <QApplication>
#include <QFileInfo>

#include "model3d/store/td_class.h"
#include "platform/draw/picturebox.h"
#include "platform/draw/printer.h"
#include "platform/io/folders.h"
#include "platform/ui/comctl.h"
#include "platform/ui/threed.h"
#include "platform/vb/error.h"
#include "program/program_globals.h"
#include "sheets/document/cad_module.h"
#include "sheets/document/paper_sizes.h"
#include "sheets/document/printer_access.h"
#include "sheets/document/sheet_settings.h"
#include "sheets/editor/cad_form.h"

using namespace CADModule;

namespace {

// WaitSetValue throws this number and PrintOut tests for it, which is how a cancelled job is told
// from a failed one.
constexpr int kAbortError = 32755;
constexpr uint32_t PD_NOSELECTION = 0x4;
constexpr uint32_t PD_HIDEPRINTTOFILE = 0x100000;

// Swallows vb::RuntimeError alone; other exceptions still pass. Wrap steps one by one, since a
// failure skips the rest of the same lambda.
template <class F>
void skipFailure(F&& f)
{
    try {
        f();
    } catch (const vb::RuntimeError&) {
    }
}

} // namespace

// ---- the wait panel -------------------------------------------------------------

void CADForm::WaitMessage(const QString& text) { WaitMsgPanel->setCaption(text); }

// Clears the abort flag of an earlier job and locks the window. Each call needs a WaitHide on
// every way out, or the window stays disabled.
void CADForm::WaitShow()
{
    Toolbar1->setEnabled(false);
    Picture1->setEnabled(false);
    AbortFlag = 0;
    WaitPanel->setVisible(true);
    WaitBarPanel->setFloodPercent(0);
    setEnabled(false);
    WaitPanel->move((width() - WaitPanel->width()) / 2, (height() - WaitPanel->height()) / 2);
    WaitPanel->raise();
    // The flag keeps the application-wide filter from being installed twice and tells WaitHide
    // whether there is one to remove.
    if (!escFilter_) {
        qApp->installEventFilter(this);
        escFilter_ = true;
    }
    // Lets the panel paint before the caller's long work holds the event loop.
    QCoreApplication::processEvents();
}

void CADForm::WaitHide()
{
    WaitPanel->setVisible(false);
    if (escFilter_) {
        qApp->removeEventFilter(this);
        escFilter_ = false;
    }
    setEnabled(true);
    Picture1->setEnabled(true);
    Toolbar1->setEnabled(true);
}

void CADForm::WaitMax(int16_t steps) { WaitMaxValue = steps; }

// Both progress display and cancel point: a long job can be stopped only where it calls this, and
// the caller must be ready for the exception.
void CADForm::WaitSetValue(int16_t step)
{
    // A maximum of 0 shows 0 percent instead of dividing by it. Step 1 of 3 gives 33, as the
    // fraction is cut off.
    const int percent = WaitMaxValue ? int(double(step) / WaitMaxValue * 100) : 0;
    WaitBarPanel->setFloodPercent(percent);
    if (AbortFlag)
        throw vb::RuntimeError(kAbortError, QStringLiteral("ESCキーが押されました。"));
    if (waitStepHook)
        waitStepHook(percent);
    // Events run after the flag test, so an abort raised during them is thrown by the next call.
    QCoreApplication::processEvents();
}

// ---- the printer and its paper frame --------------------------------------------

void CADForm::SetupPrinterInfo(bool store)
{
    platform::ToolbarButton& print = Toolbar1->Buttons(QStringLiteral("kPrint"));
    if (platform::PrinterNames().isEmpty()) {
        print.setEnabled(false);
        return;
    }
    print.setEnabled(true);
    try {
        platform::Printer& prn = platform::CurrentPrinter();
        // Having no device context joins the other printer errors: the catch below disables the
        // print button.
        if (!prn.hDC())
            throw vb::RuntimeError(482);
        if (WorkLayer != -1)
            CADSubModule::ApplyBookPrinterSettings(FindBookOfPart(WorkLayer), store ? -1 : 0);
        // Paper size 9 in orientation 2 gives 用紙枠/9L.qsp; in another orientation it gives
        // 用紙枠/9.qsp.
        const QString name = QStringLiteral("用紙枠/%1%2.qsp")
                                 .arg(prn.PaperSize())
                                 .arg(prn.Orientation() == 2 ? QStringLiteral("L") : QString());
        const QString path = platform::resolveInFolder(gDataFolder, name).value_or(gDataFolder + QLatin1Char('/') + name);
        // The old frame goes before a new one is allocated under the same name, because PrintOut
        // finds the frame by that name.
        const int16_t old = FindPart(QStringLiteral("用紙枠"));
        if (old >= 0)
            ReleasePart(old);
        const int16_t part = AllocPart(QStringLiteral("用紙枠"));
        if (part == -1)
            return;
        SetPartHoldFlag(part);
        SetPartFlag4(part, -1);
        // A paper without a frame file prints without a frame.
        int16_t fileNo = 0;
        if (QFileInfo::exists(path))
            LoadPartFile(path, part, fileNo);
    } catch (const vb::RuntimeError&) {
        print.setEnabled(false);
    }
}

void CADForm::onKeyYousi()
{
    // A failure to apply the book's settings is ignored so that the set-up dialog still opens.
    skipFailure([this] { CADSubModule::ApplyBookPrinterSettings(FindBookOfPart(WorkLayer), 0); });
    if (NTPrintModule::ShowPageSetupDialog(this))
        SetupPrinterInfo(true);
    AllDraw();
}

void CADForm::onKeyPrint()
{
    const int16_t book = FindBookOfPart(WorkLayer);
    int16_t from = 1;
    // Without a book the working part prints alone, as page 1 of 1.
    int16_t to = book == -1 ? 1 : GetBookPageCount(book);
    if (NTPrintModule::ShowPrintDialog(this, PD_NOSELECTION | PD_HIDEPRINTTOFILE, from, to, -1))
        PrintOut(book, from, to);
}

// Runs the job between StartDoc and either EndDoc or KillDoc. Failures inside the loop arrive as
// vb::RuntimeError at one catch, which drops the document, reports and restores the selected part.
void CADForm::PrintOut(int16_t book, int16_t fromPage, int16_t toPage)
{
    platform::Printer& prn = platform::CurrentPrinter();
    // A PDF file whose name the user does not give is not printed.
    if (!prn.StartDoc())
        return;
    setMousePointer(11);
    WaitMessage(QStringLiteral("印刷中です．．． \r\n [ESC]キーで中止します。"));
    WaitShow();
    printJob_ = true;
    // One step more than there are pages, so the bar does not show full before EndDoc: pages 2 to
    // 4 give a maximum of 4 and steps at 25, 50 and 75 percent.
    WaitMax(int16_t(toPage - fromPage + 2));
    const int16_t orientation = prn.Orientation();
    const int16_t paper = prn.PaperSize();
    // A colour mode of 0 is kept as 2, so the restore below does not set 0.
    const int16_t colour = prn.ColorMode() == 0 ? int16_t(2) : prn.ColorMode();
    const int16_t quality = prn.PrintQuality();
    const int16_t savedPart = GetCurrentPart();
    const CadBookRec* b = gCadBook.find(book);
    const bool frame = gUsePaperFrame && (book == -1 || (b && StyleShowsPaperFrame(b->Style)));

    try {
        for (int16_t page = fromPage; page <= toPage; ++page) {
            WaitSetValue(int16_t(page - fromPage + 1));
            int16_t part = WorkLayer;
            if (book != -1) {
                const CadBookRec& rec = gCadBook[book];
                // Pages count from 1 and the array from 0. The check must precede the subscript; 9
                // is Visual Basic's "subscript out of range".
                if (page < 1 || page > rec.PageCount)
                    throw vb::RuntimeError(9);
                part = FindPart(rec.Pages[page - 1].PartName);
            }
            SelectPart(part);
            platform::Canvas& c = prn.canvas();
            c.Font().Name = QStringLiteral("ＭＳ 明朝");
            c.Font().Size = 10;
            c.Print(QStringLiteral(" "), false);
            // Printing the blank moved the position, so it returns to the corner before the sheet
            // is drawn.
            c.setCurrentX(0);
            c.setCurrentY(0);
            c.Font().Name = QStringLiteral("ＭＳ Ｐゴシック");
            c.Font().Size = 12;
            c.setFontTransparent(true);
            c.setScaleMode(platform::vbTwips);
            // Each page starts with a fresh object, so 3D data from the page before is not carried
            // over.
            g3Ddata = std::make_shared<TDClass>();
            PrinterModule::SetTDClass(g3Ddata);
            // The frame is drawn first, so the sheet's own content lies over it. If no frame part
            // was loaded, the page prints without one.
            if (frame) {
                const int16_t f = FindPart(QStringLiteral("用紙枠"));
                if (f >= 0)
                    DrawSheetPart(c, f, 1.0f);
            }
            DrawSheetPart(c, GetCurrentPart(), 1.0f);
            // Called between pages and not after the last, which would add a blank sheet: three
            // pages make two calls.
            if (page < toPage && !prn.NewPage())
                throw vb::RuntimeError(482, QStringLiteral("改ページできませんでした。"));
        }
        // Closing can fail too; throwing here sends it down the same path as a page error.
        if (!prn.EndDoc())
            throw vb::RuntimeError(75, QStringLiteral("印刷データを書き込めませんでした。"));
    } catch (const vb::RuntimeError& e) {
        setMousePointer(0);
        prn.KillDoc();
        const QString message =
            e.number() == kAbortError
                ? e.description() + QStringLiteral("\r\n処理を中止しました。")
                : QStringLiteral("エラーが発生し処理を中止しました。\r\n（エラー内容：") + e.description() + QStringLiteral("）");
        // Cleared before the message box, which waits for the user after the job has already been
        // dropped.
        printJob_ = false;
        vb::MsgBox(message, vb::vbCritical);
        skipFailure([&] { SelectPart(savedPart); });
        WaitHide();
        return;
    }
    printJob_ = false;
    // Each setting has its own wrapper, so one the printer refuses does not stop the others or the
    // closing of the wait panel.
    skipFailure([&] { prn.setOrientation(orientation); });
    skipFailure([&] { prn.setPaperSize(paper); });
    skipFailure([&] { prn.setColorMode(colour); });
    skipFailure([&] { prn.setPrintQuality(quality); });
    skipFailure([&] { SelectPart(savedPart); });
    WaitHide();
    setMousePointer(0);
}
