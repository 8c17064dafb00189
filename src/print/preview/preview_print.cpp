// Printing the preview: the drawing page, or a range of list pages, on the
// current printer with a wait panel, progress and Esc.
#include "plan/geometry/view_mapping.h"
#include "platform/draw/printer.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/form.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "print/lists/list_print_module.h"
#include "print/preview/preview_renderer.h"
#include "print/preview/preview_vozur_form.h"
#include "sheets/document/sheet_settings.h"

namespace {

// Puts the view scales, the magnification and the panel back on every way
// out of a job.
class JobScope {
public:
    // Takes its copies at construction, so it has to exist before the job first assigns Bairitu or
    // the view scales.
    explicit JobScope(PreviewVozurForm& form)
        : form_(form), viewX_(gViewScaleX), viewY_(gViewScaleY), bairitu_(form.Bairitu)
    {
    }
    // Since the scope lives inside the try block of PrintAll, this runs before the catch body: the
    // wait panel is already gone when an error message box opens.
    ~JobScope()
    {
        gViewScaleX = viewX_;
        gViewScaleY = viewY_;
        form_.Bairitu = bairitu_;
        form_.WaitHide();
    }

private:
    PreviewVozurForm& form_;
    double viewX_, viewY_;
    float bairitu_;
};

} // namespace

// Modes 3 and 4 print list pages firstPage to lastPage, counted from 1; other modes print one
// drawing page and ignore the range. The first output, the drawing and EndDoc sit in one try
// block, so a runtime error in them ends in KillDoc.
void PreviewVozurForm::PrintAll(int16_t& firstPage, int16_t& lastPage)
{
    // A PDF file whose name the user does not give is not printed.
    if (!platform::CurrentPrinter().StartDoc())
        return;
    WaitMessage(QStringLiteral("印刷中です．．． ") + QStringLiteral("\r\n") + QStringLiteral(" [ESC]キーで中止します。"));
    WaitShow();
    platform::Printer& printer = platform::CurrentPrinter();
    try {
        JobScope scope(*this);
        // The first output opens the job: an unreachable printer fails here.
        if (!printer.hDC())
            throw vb::RuntimeError(482);
        platform::Canvas& p = printer.canvas();
        // f is a local copy; a change of name or size reaches the canvas with the next setFont.
        platform::StdFont f = p.Font();
        f.Name = QStringLiteral("ＭＳ 明朝");
        f.Size = 10;
        p.setFont(f);
        p.Print(QStringLiteral(" "));
        // Printing the blank moved the current position, so it goes back to the origin before the
        // page is drawn.
        p.setCurrentX(0);
        p.setCurrentY(0);
        f.Name = QStringLiteral("ＭＳ Ｐゴシック");
        f.Size = 12;
        p.setFont(f);
        p.setFontTransparent(true);
        if (PreviewMode == 3 || PreviewMode == 4) {
            Bairitu = 1;
            // Pages 3 to 5 give a maximum of 3.
            WaitMax(int16_t(lastPage - firstPage + 1));
            if (PreviewMode == 3)
                ListPrintModule::SetupTateguListColumns(*this);
            else
                ListPrintModule::SetupBihinListColumns(*this);
            // Fits the columns that the setup call for this mode has just laid out, so it has to
            // follow it.
            ListPrintModule::FitColumnsToWidth(*this, vb::CLng(PrintWidth));
            p.setScaleMode(platform::vbTwips);
            // DrawOnePage counts from 0, so page 3 is passed as 2. The first page stays outside
            // the loop because NewPage belongs between pages: pages 3 to 5 call it twice.
            DrawOnePage(p, int16_t(firstPage - 1));
            // A 32-bit counter lets the loop end at lastPage 32767; a 16-bit one could not pass
            // that value.
            for (int32_t i = firstPage + 1; i <= lastPage; ++i) {
                WaitSetValue(int16_t(i - firstPage + 1));
                printer.NewPage();
                // The scale mode is set again after NewPage, so that every page is drawn in twips.
                p.setScaleMode(platform::vbTwips);
                DrawOnePage(p, int16_t(i - 1));
            }
            // For a single page the loop does not run, and this alone brings the progress to 1 of
            // 1.
            WaitSetValue(int16_t(lastPage - firstPage + 1));
        } else {
            // The ten steps: 1 for the frame and the perspective, 2 to 5 for the elevations, 6 to
            // 8 for the DrawHeimen items, 9 for the DrawString labels, 10 for DrawMensekihyou.
            WaitMax(10);
            Bairitu = 1;
            DrawYousiwaku(p);
            p.setScaleMode(platform::vbTwips);
            if (ViewShow & ViewBit[4])
                DrawPers(p);
            WaitSetValue(1);
            int16_t step = 2;
            for (int16_t v = 3; v >= 0; --v) {
                if (ViewShow & ViewBit[std::size_t(v)]) {
                    p.setScaleMode(platform::vbTwips);
                    DrawRitumen(p, v);
                }
                // Advances for hidden views too, so that the fixed values 9 and 10 below still
                // follow on.
                WaitSetValue(step++);
            }
            for (int16_t k = 0; k < 3; ++k) {
                // An item has to be both switched on and present; either mask alone is not enough.
                if ((KaiShow & KaiBit[std::size_t(k)]) && (KaiExist & KaiBit[std::size_t(k)])) {
                    SetPrintEnv(p, k, float(printer.TwipsPerPixelX()), float(printer.TwipsPerPixelY()));
                    DrawHeimen(p, k);
                }
                WaitSetValue(step++);
            }
            // Puts the canvas back to twips with its origin at 0 after the per-item SetPrintEnv,
            // before the labels are placed.
            p.setScaleMode(platform::vbTwips);
            p.setScaleLeft(0);
            p.setScaleTop(0);
            Bairitu = 1;
            if (gDispKai)
                for (int16_t k = 0; k < 3; ++k)
                    if ((KaiShow & KaiBit[std::size_t(k)]) && (KaiExist & KaiBit[std::size_t(k)]))
                        DrawString(p, k);
            WaitSetValue(9);
            // DrawString shares one index range: 0 to 2 are the KaiBit items above, 3 to 6 the
            // elevations, so v = 3 is passed as 6.
            if (gDispRitumen)
                for (int16_t v = 3; v >= 0; --v)
                    if (ViewShow & ViewBit[std::size_t(v)])
                        DrawString(p, int16_t(v + 3));
            if (MensekiShow)
                DrawMensekihyou(p);
            WaitSetValue(10);
        }
        // A job that fails to close raises the same error as a missing device context, and so
        // takes the same way out through KillDoc.
        if (!printer.EndDoc())
            throw vb::RuntimeError(482);
    } catch (const vb::RuntimeError& e) {
        platform::setScreenMousePointer(0);
        printer.KillDoc();
        // An abort ends without a message, but only after the job has been killed.
        if (e.number() == kAbortError)
            return;
        if (e.number() >= 482 && e.number() <= 484)
            vb::MsgBox(e.description() + QStringLiteral("\r\n") + QStringLiteral("処理を中止しました。"), vb::vbOKOnly);
        else
            vb::MsgBox(QStringLiteral("エラーが発生し処理を中止しました。") + QStringLiteral("\r\n")
                           + QStringLiteral("（エラー内容：") + e.description() + QStringLiteral("）"),
                       vb::vbCritical);
    }
}

// Paints the finished picture of one view into its page rectangle; an index outside 0 to 4 is
// ignored.
void PreviewVozurForm::PrintImage(int16_t index)
{
    if (index < 0 || index > 4)
        return;
    const Rect32& r = ViewRect[std::size_t(index)];
    platform::Canvas& p = platform::CurrentPrinter().canvas();
    // Index 4 is the perspective; the others are elevations.
    PreviewRenderer::PaintViewPicture(p, Picture4[std::size_t(index)]->Image(), r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1,
                                      index == 4 ? PreviewRenderer::ViewPictureKind::Colours
                                                 : PreviewRenderer::ViewPictureKind::Lines);
}
