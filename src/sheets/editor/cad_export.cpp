// The current page as a picture: JPEG or TIFF at 120 pixels per inch as it
// prints, and any part as a Windows bitmap at a magnification.
#include <cmath>

#include <QApplication>
#include <QImage>

#include "model3d/store/td_class.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/gaiyo.h"
#include "platform/draw/canvas.h"
#include "platform/io/registry.h"
#include "platform/sys/images.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/threed.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "program/program_globals.h"
#include "program/settings_files.h"
#include "sheets/document/cad_module.h"
#include "sheets/document/printer_access.h"
#include "sheets/document/sheet_settings.h"
#include "sheets/editor/cad_form.h"

using namespace CADModule;

namespace {

// Renders sheet parts into an off-screen image and saves it. The menu command draws the current
// page at paper size, in the order grid, paper frame, page, and gathers errors in one text that is
// shown at the end. CadToBMP draws a chosen part cropped to its extent, at a magnification, and
// reports a failed save by throwing. Both set the canvas scale in twips before calling
// DrawSheetPart, so the drawing code works in sheet coordinates whatever the pixel size.
constexpr platform::COLORREF rgb(int r, int g, int b) { return platform::COLORREF(r | (g << 8) | (b << 16)); }
// With 1440 twips to the inch, one pixel covers 12 twips.
constexpr double kPictureDpi = 120.0;
constexpr int kJpegQuality = 95;

// The grid in steps of `step` twips over 0..w × 0..h; a step under one twip
// would never advance and is not drawn.
void drawGrid(platform::Canvas& c, double step, double w, double h, platform::COLORREF colour)
{
    if (step < 1)
        return;
    for (double y = 0; y <= h; y += step)
        c.Line(0, y, w, y, colour);
    for (double x = 0; x <= w; x += step)
        c.Line(x, 0, x, h, colour);
}

} // namespace

void CADForm::OnMnuWriteImageFileClick()
{
    try {
        CommonDialog1.FileName = CommonDialog1.FileName.isEmpty() ? QString() : Gaiyo::PathRemoveExt(CommonDialog1.FileName);
        CommonDialog1.Flags = 14;
        CommonDialog1.Filter = QStringLiteral("JPEG|*.jpg|TIFF|*.tif");
        // Makes a cancelled dialog throw, which is how the handler below leaves without writing.
        CommonDialog1.CancelError = true;
        CommonDialog1.ShowSave();
    } catch (const vb::RuntimeError&) {
        return;   // cancelled: no file
    }
    const QString file = CommonDialog1.FileName;
    const int filter = CommonDialog1.FilterIndex;
    setMousePointer(11);
    WaitMessage(QStringLiteral("保存中です．．． \r\n"));
    WaitShow();
    QString failure;
    try {
        float pw = 0, ph = 0, l = 0, t = 0, r = 0, b = 0;
        PrinterModule::GetPaperSize(pw, ph);
        PrinterModule::GetPrintableArea(l, t, r, b);
        // The image runs from the left printable edge to the paper's width: 11906 twips less a
        // margin of 240 gives 972 pixels. At least one pixel is kept.
        const int wPx = std::max(1, int(std::lround((double(pw) - l) * kPictureDpi / 1440)));
        const int hPx = std::max(1, int(std::lround((double(ph) - t) * kPictureDpi / 1440)));
        QImage image(wPx, hPx, QImage::Format_RGB32);
        platform::ImageCanvas picture5(&image, kPictureDpi);
        // The left edge of the image gets coordinate -l, so sheet coordinate 0 lies l twips in: a
        // margin of 240 is 20 pixels.
        picture5.setScaleLeft(-l);
        picture5.setScaleTop(-t);
        picture5.setScaleWidth(double(pw) - l);
        picture5.setScaleHeight(double(ph) - t);
        const QColor back = palette().color(QPalette::Window);
        picture5.setBackColor(rgb(back.red(), back.green(), back.blue()));
        picture5.Cls();

        const QString widthMm = CommonModule::GetIniString(QStringLiteral("PROGRAM"), QStringLiteral("PrintGridW"),
                                                           QStringLiteral("0.1"), gDataFolder + QStringLiteral("/heimen.ini"));
        // Millimetres to pixels: the default 0.1 gives 0.47, which rounds to 0, and the next line
        // raises it to 1.
        const int lineWidth = int(std::lround(vb::Val(widthMm) * kPictureDpi / 25.4));
        picture5.setDrawWidth(std::max(1, lineWidth));
        if (vb::Val(vb::GetSetting(QStringLiteral("TAMRIX2"), QStringLiteral("Vozur"), QStringLiteral("PrintGrid"),
                                   QStringLiteral("1"))) != 0) {
            // Half-pitch lines come first in the lighter grey. Every second one coincides with a
            // full-pitch line, so the reverse order would paint over the darker grid.
            drawGrid(picture5, std::nearbyint(GridPitch / 2.0), double(r) - l, double(b) - t, rgb(180, 180, 180));
            drawGrid(picture5, std::nearbyint(double(GridPitch)), double(r) - l, double(b) - t, rgb(140, 140, 140));
        }
        // The grid's line width must not carry over into the parts drawn next.
        picture5.setDrawWidth(1);
        g3Ddata = std::make_shared<TDClass>();
        PrinterModule::SetTDClass(g3Ddata);
        const int16_t book = FindBookOfPart(GetCurrentPart());
        const CadBookRec* rec = gCadBook.find(book);
        // A page in no book gets the frame too; a page in a book gets it only if the book's style
        // shows it. The frame is drawn before the page, so page content lies on top.
        if (gUsePaperFrame && (book == -1 || (rec && StyleShowsPaperFrame(rec->Style)))) {
            const int16_t frame = FindPart(QStringLiteral("用紙枠"));
            if (frame >= 0)
                DrawSheetPart(picture5, frame, 1.0f);
        }
        DrawSheetPart(picture5, GetCurrentPart(), 1.0f);
        // Finishes pending drawing before the pixels are read from the image.
        picture5.hDC().GdiFlush();

        QImage out = image.convertToFormat(QImage::Format_RGB888);
        // 120 pixels per inch is 4724 per metre; stored in the file, it lets the picture keep its
        // paper size.
        const int dotsPerMetre = int(std::lround(kPictureDpi / 0.0254));
        out.setDotsPerMeterX(dotsPerMetre);
        out.setDotsPerMeterY(dotsPerMetre);
        WaitBarPanel->setFloodPercent(50);
        // Filter entries count from 1, so 2 is TIFF; any other value is saved as JPEG.
        const bool saved = filter == 2
                               ? platform::SaveImage(out, file, platform::ImageFormat::Tiff, -1, &failure)
                               : platform::SaveImage(out, file, platform::ImageFormat::Jpeg, kJpegQuality, &failure);
        // From here on an empty text means success, so a failure without a message is given a
        // general one.
        if (saved)
            failure.clear();
        else if (failure.isEmpty())
            failure = QStringLiteral("書き込みに失敗しました。");
        WaitBarPanel->setFloodPercent(100);
    } catch (const vb::RuntimeError& e) {
        failure = vb::errorDescription(e.number());
    }
    // Reached after success and after a caught error alike, so the wait display and the pointer
    // are put back in both cases.
    WaitHide();
    setMousePointer(0);
    // A picture that was not written is never passed over in silence.
    if (!failure.isEmpty())
        vb::MsgBox(QStringLiteral("「") + file + QStringLiteral("」を保存できませんでした。\n") + failure,
                   vb::vbExclamation);
}

// Margins are in millimetres. Mode 1 crops to the fit extent, other modes to the part's own
// extent.
void CADForm::CadToBMP(int16_t part, const QString& file, float marginX, float marginY, float magnification,
                       int16_t mode)
{
    const int16_t previous = SelectPart(part);
    // Puts back the selected part and clears gBitmapScale on every way out, including the early
    // return and the throw at the end. Errors are swallowed because an exception leaving a
    // destructor would end the program.
    struct Restore {
        int16_t previous;
        ~Restore()
        {
            QCoreApplication::processEvents();
            try {
                SelectPart(previous);
            } catch (const vb::RuntimeError&) {
            }
            gBitmapScale = 0;
        }
    } restore{previous};

    PlanPoint p1, p2;
    if (mode == 1) {
        GetFitExtent(p1, p2);
    } else {
        CommonModule::ResetBounds(p1, p2);
        GetPartExtent(part, p1, p2);
    }
    // An empty extent ends here with no file written and no error raised.
    if (!(p2.x > p1.x && p2.y > p1.y))
        return;
    const double mx = marginX * 1440.0 / 25.4;
    const double my = marginY * 1440.0 / 25.4;
    // Fifteen twips to the pixel, or 96 pixels per inch, before magnification.
    const double px = 15.0, py = 15.0;
    gBitmapScale = magnification;
    const double w = std::nearbyint(2 * mx + (double(p2.x) - p1.x));
    const double h = std::nearbyint(2 * my + (double(p2.y) - p1.y));
    // A width of 4134 twips at magnification 2 gives 551 pixels.
    const int wPx = std::max(1, int(std::lround(w * magnification / px)));
    const int hPx = std::max(1, int(std::lround(h * magnification / py)));
    QImage image(wPx, hPx, QImage::Format_RGB32);
    platform::ImageCanvas work(&image);
    work.setBackColor(rgb(255, 255, 255));
    work.setForeColor(rgb(255, 255, 255));
    // The scale stays in unmagnified twips while the pixel count grows, and that is what enlarges
    // the drawing. Mode 1 adds one pixel's worth of twips.
    work.setScaleWidth(std::trunc(mode * px + w));
    work.setScaleHeight(std::trunc(mode * py + h));
    // Starts one margin before the extent's corner, which leaves the margin blank on that side.
    work.setScaleLeft(std::trunc(p1.x - mx));
    work.setScaleTop(std::trunc(p1.y - my));
    work.Cls();
    work.setForeColor(0);
    DrawSheetPart(work, part, 1.0f);
    work.hDC().GdiFlush();
    if (!platform::SaveImage(image.convertToFormat(QImage::Format_RGB888), file, platform::ImageFormat::Bmp))
        throw vb::RuntimeError(75);
}
