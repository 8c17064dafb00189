/*
 * Asks the current printer for its printable area and paper size in twips, and carries the user's
 * dialog choices back into it. Both dialogs take the same path: the current printer is copied into
 * a temporary QPrinter, the UI handler edits that copy, and after an accepted dialog takeChoices
 * moves the device and then the settings into the current printer. Default tracking, print quality
 * and paper bin do not come from the dialog; they are saved before it opens and written back at
 * the end, because the device may have changed in between.
 */
#include "sheets/document/printer_access.h"

#include <algorithm>

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include "platform/draw/printer.h"
#include "platform/sys/uihooks.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "sheets/document/paper_sizes.h"

namespace PrinterModule {

int16_t gPrinterAccessWarned = 0;

void GetPrintableArea(float& left, float& top, float& right, float& bottom)
{
    try {
        platform::Printer& p = platform::CurrentPrinter();
        // A missing device context is raised as an error so that it ends in the same handler as a
        // failing call below, with one warning and a zero rectangle.
        if (!p.hDC())
            throw vb::RuntimeError(482);
        const QPoint offset = p.PhysicalOffsetPx();
        const QSize size = p.PrintableSizePx();
        const float tx = float(p.TwipsPerPixelX()), ty = float(p.TwipsPerPixelY());
        left = float(offset.x()) * tx;
        top = float(offset.y()) * ty;
        // The extent is rounded to whole twips before the offset is added: at 2.4 twips per pixel,
        // 4961 pixels make 11906.4, so right becomes left + 11906.
        right = left + float(vb::RoundEven(double(size.width()) * tx));
        bottom = top + float(vb::RoundEven(double(size.height()) * ty));
        gPrinterAccessWarned = 0;
    } catch (const vb::RuntimeError&) {
        if (!gPrinterAccessWarned) {
            vb::MsgBox(QStringLiteral("プリンタにアクセスできません。"), vb::vbExclamation);
            gPrinterAccessWarned = -1;
        }
        left = top = right = bottom = 0;
    }
}

bool CheckPrinterReady()
{
    if (platform::CurrentPrinter().hDC())
        return true;
    vb::MsgBox(QStringLiteral("プリンタにアクセスできません。\r\nプリンタが印刷可能か確認してください。"), vb::vbCritical);
    return false;
}

bool GetPaperSize(float& width, float& height)
{
    platform::Printer& p = platform::CurrentPrinter();
    try {
        // A printer that refuses even its own orientation raises an error here, and the size is
        // then looked up in the paper table below.
        p.setOrientation(p.Orientation());
        // Both sides are read before either result is assigned, so a failure on the second one
        // leaves the caller's values as they were.
        const int32_t w = p.Width(), h = p.Height();
        width = float(w);
        height = float(h);
        return false;
    } catch (const vb::RuntimeError&) {
    }
    try {
        const int code = p.PaperSize();
        const CADSubModule::PaperRow* row = CADSubModule::FindPaperRow(code);
        if (code == 24 || code == 25 || code == 26 || code == 256)
            return false;
        // A code without a size of its own leaves the caller's values as
        // they are, in either orientation.
        if (!row || !(row->w > 0))
            return false;
        // A twip is 1/1440 inch, so a row in millimetres is scaled by 1440 / 25.4: 210 mm becomes
        // about 11905.5 twips.
        const double unit = row->inches ? 1440.0 : 1440.0 / 25.4;
        width = float(row->w * unit);
        height = float(row->h * unit);
        // Landscape exchanges the two sides of the row. A sheet of 210 x 297 mm gives a width of
        // about 16837.8 and a height of 11906, as the new height alone is rounded to a whole twip.
        if (p.Orientation() == 2) {
            const float was = width;
            width = height;
            height = float(vb::CLng(double(was)));
        }
        return true;
    } catch (const vb::RuntimeError&) {
        return false;
    }
}

} // namespace PrinterModule

namespace NTPrintModule {

namespace {

// Takes the device and the settings chosen in the dialog's printer into
// the current printer; each setting the printer refuses is passed over.
void takeChoices(const QPrinter& chosen, bool track, int16_t quality, int16_t bin)
{
    const QString device =
        chosen.outputFormat() == QPrinter::PdfFormat ? platform::kPdfPrinterName : chosen.printerName();
    // The device is selected again only if its name differs, ignoring case. If no installed
    // printer matches, the current one stays and still receives the settings below.
    if (device.compare(platform::CurrentPrinter().DeviceName(), Qt::CaseInsensitive) != 0) {
        QString match;
        for (const QString& n : platform::PrinterNames())
            if (n.toUpper() == device.toUpper())
                match = n;   // the last one wins
        if (!match.isEmpty())
            platform::SelectCurrentPrinter(match);
    }
    // Fetched after the selection above, so that the settings go to the newly chosen printer and
    // not to the previous one.
    platform::Printer& p = platform::CurrentPrinter();
    if (p.DriverName() == QStringLiteral("PDF") && chosen.outputFormat() == QPrinter::PdfFormat &&
        !chosen.outputFileName().isEmpty())
        p.setOutputFileName(chosen.outputFileName());
    const QPageLayout layout = chosen.pageLayout();
    const int code = layout.pageSize().windowsId();
    const auto step = [](auto&& f) {
        try {
            f();
        } catch (const vb::RuntimeError&) {
        }
    };
    // The count is limited before it is narrowed to 16 bits: 40000 copies become 32767 instead of
    // a negative number, and 0 becomes 1.
    step([&] { p.setCopies(int16_t(std::clamp(chosen.copyCount(), 1, 32767))); });
    // A PDF has no duplex to choose: the printer keeps its own.
    if (chosen.outputFormat() == QPrinter::NativeFormat)
        step([&] {
            // Short side gives 3 and none gives 1; the long side and Qt's automatic choice both
            // end as 2. DuplexText names the same three values.
            p.setDuplex(chosen.duplex() == QPrinter::DuplexShortSide ? 3
                        : chosen.duplex() == QPrinter::DuplexNone   ? 1
                                                                    : 2);
        });
    step([&] { p.setOrientation(layout.orientation() == QPageLayout::Landscape ? 2 : 1); });
    // A paper without a Windows code from 1 to 255 is passed on as 256, a code for which
    // GetPaperSize gives no size from the table.
    step([&] { p.setPaperSize(int16_t(code > 0 && code < 256 ? code : 256)); });
    step([&] { p.setColorMode(chosen.colorMode() == QPrinter::GrayScale ? 1 : 2); });
    step([&] { p.setPrintQuality(quality); });
    step([&] { p.setPaperBin(bin); });
    p.setCollate(chosen.collateCopies());
    p.setTrackDefault(track);
}

} // namespace

// The two page references have two roles: on entry they are the limits of the choice, on return
// they may hold the chosen range. A caller that reuses the variables must set the limits again.
bool ShowPrintDialog(QWidget*, uint32_t flags, int16_t& fromPage, int16_t& toPage, int16_t currentPage)
{
    platform::Printer& p = platform::CurrentPrinter();
    if (!p.hDC())
        return false;
    const bool track = p.TrackDefault();
    const int16_t quality = p.PrintQuality(), bin = p.PaperBin();
    // The dialog edits a copy: a cancel leaves the printer untouched.
    QPrinter copy(QPrinter::HighResolution);
    p.copyTo(copy);
    platform::PrintDialogRequest req;
    req.printer = &copy;
    req.flags = flags | PD_USEDEVMODECOPIESANDCOLLATE;
    req.minPage = fromPage;
    req.maxPage = toPage;
    if (currentPage == -1) {
        req.fromPage = fromPage;
        req.toPage = toPage;
        req.allPages = true;
    } else {
        req.fromPage = req.toPage = currentPage;
        req.allPages = false;
    }
    const platform::PrintDialogResult r = platform::uiHandler().printDialog(req);
    if (!r.accepted)
        return false;
    takeChoices(copy, track, quality, bin);
    // Without a chosen range the two references keep the limits they came in with.
    if (r.pageRange) {
        fromPage = int16_t(r.fromPage);
        toPage = int16_t(r.toPage);
    }
    return true;
}

bool ShowPageSetupDialog(QWidget*)
{
    platform::Printer& p = platform::CurrentPrinter();
    if (!p.hDC())
        return false;
    const bool track = p.TrackDefault();
    const int16_t quality = p.PrintQuality(), bin = p.PaperBin();
    QPrinter copy(QPrinter::HighResolution);
    p.copyTo(copy);
    platform::PrintDialogRequest req;
    req.printer = &copy;
    req.pageSetup = true;
    if (!platform::uiHandler().printDialog(req).accepted)
        return false;
    takeChoices(copy, track, quality, bin);
    return true;
}

QString DuplexText(int32_t value)
{
    switch (value) {
    case 1: return QStringLiteral("Duplex is turned off (1)");
    case 2: return QStringLiteral("Duplex is set to VERTICAL (2)");
    case 3: return QStringLiteral("Duplex is set to HORIZONTAL (3)");
    default: return QStringLiteral("Duplex is set to undefined value of ") + QString::number(value);
    }
}

} // namespace NTPrintModule
