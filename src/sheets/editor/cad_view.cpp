// The sheet view: the picture's mapping, zoom, scroll bars and the page draw.
#include <cmath>
#include <climits>

#include "elements/fixtures/shikichi_module.h"
#include "elements/fixtures/shitazu_module.h"
#include "model3d/store/td_class.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/storey_extents.h"
#include "platform/draw/picturebox.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "program/program_globals.h"
#include "sheets/document/cad_module.h"
#include "sheets/document/printer_access.h"
#include "sheets/document/sheet_settings.h"
#include "sheets/editor/cad_form.h"

namespace {

// Keeps the picture's sheet coordinates in step with the zoom and the scroll bars, and draws the
// page. ZoomRate is sheet twips per twip of screen, so a larger value shows more of the sheet.
// Zooming and fitting set the picture's scale and pass its origin to the bars through
// SyncScrollBars; AllDraw then rebuilds the mapping from ZoomRate and the bars, paints the
// background by style, draws the current part and places the controls over it. While DrawLock is
// not zero, AllDraw and OnScrollChange return at once.
constexpr platform::COLORREF rgb(int r, int g, int b) { return platform::COLORREF(r | (g << 8) | (b << 16)); }
// The scroll bars count in pixels of this size: a bar at 100 puts the view's edge at 1500 twips.
constexpr double kScreenTwipsPerPixel = 15.0;

template <class F>
void skipFailure(F&& f)
{
    try {
        f();
    } catch (const vb::RuntimeError&) {
    }
}

// The paper (W, H) and the printable area's offsets and size, in twips.
struct PaperGeometry {
    float W = 0, H = 0, OX = 0, OY = 0, w = 0, h = 0;
};

// Turns the printable area's four edges into an offset and a size. The sheet's origin is the
// corner of the printable area, so the paper itself begins at (-OX, -OY).
PaperGeometry paperGeometry()
{
    PaperGeometry g;
    PrinterModule::GetPaperSize(g.W, g.H);
    float l = 0, t = 0, r = 0, b = 0;
    PrinterModule::GetPrintableArea(l, t, r, b);
    g.OX = l;
    g.OY = t;
    g.w = r - l;
    g.h = b - t;
    return g;
}

// Clamped before the cast, because converting a double beyond the int32 range is undefined. In the
// default rounding mode halves go to the even number, so 2.5 gives 2.
int32_t roundLong(double v)
{
    return int32_t(std::nearbyint(std::clamp(v, double(INT32_MIN), double(INT32_MAX))));
}

} // namespace

// Rebuilds the whole mapping from ZoomRate and the bars, so an origin set on the picture alone is
// lost at the next draw. A picture 9000 twips wide at a rate of 1.2 spans 10800 on the sheet.
void CADForm::setPictureScale()
{
    // Truncated towards zero, as the properties take them.
    Picture1->setScaleWidth(std::trunc(Picture1->Width() * ZoomRate));
    Picture1->setScaleHeight(std::trunc(Picture1->Height() * ZoomRate));
    Picture1->setScaleLeft(std::trunc(HScroll1->Value() * kScreenTwipsPerPixel));
    Picture1->setScaleTop(std::trunc(VScroll1->Value() * kScreenTwipsPerPixel));
}

// Paints from back to front: desk, paper, shadow, grid, outlines and the optional paper frame. A
// changed order would let a filled box cover what was drawn before it.
void CADForm::drawDesk(platform::PictureBox& pic)
{
    pic.setBackColor(rgb(100, 100, 100));
    pic.Cls();
    const PaperGeometry g = paperGeometry();
    pic.setDrawWidth(1);
    pic.setDrawStyle(0);
    pic.setFillStyle(1);
    using LB = platform::Canvas::LineBox;
    pic.Line(-g.OX, -g.OY, g.W - g.OX, g.H - g.OY, rgb(255, 255, 255), LB::BF);
    // 150 twips measured on the sheet, so the shadow grows and shrinks with the page.
    const double s = 10 * kScreenTwipsPerPixel;
    pic.Line(g.W - g.OX, s - g.OY, g.W - g.OX + s, g.H - g.OY + s, rgb(50, 50, 50), LB::BF);
    pic.Line(s - g.OX, g.H - g.OY, g.W - g.OX + s, g.H - g.OY + s, rgb(50, 50, 50), LB::BF);
    // The test for a positive pitch also keeps the loops below finite, as a step of 0 would not
    // advance them.
    if (FormStyle != 12 && GridPitch > 0) {
        // At a rate of 2 a pixel covers 30 twips, so a pitch of 20 is skipped while its fivefold
        // lines, 100 apart, are still drawn.
        const double minStep = kScreenTwipsPerPixel * ZoomRate;   // one screen pixel in sheet units
        // The fine lines come first, so that the darker line at every fifth step is drawn over
        // them.
        for (const auto& [step, colour] : {std::pair{double(GridPitch), rgb(250, 250, 250)},
                                            std::pair{5.0 * GridPitch, rgb(220, 220, 220)}}) {
            if (step < minStep)
                continue;   // finer than the screen shows
            for (double v = 0; v <= g.h; v += step) {
                const double y = std::trunc(v + 0.5);
                pic.Line(0, y, g.w, y, colour);
            }
            for (double v = 0; v <= g.w; v += step)
                pic.Line(v, 0, v, g.h, colour);
        }
    }
    pic.Line(-g.OX, -g.OY, g.W - g.OX, g.H - g.OY, rgb(0, 0, 0), LB::B);
    pic.Line(0, 0, g.w, g.h, rgb(200, 200, 200), LB::B);
    // A fresh object for this pass, and the printer module is given the same one. AllDraw makes
    // another before it draws the page.
    g3Ddata = std::make_shared<TDClass>();
    PrinterModule::SetTDClass(g3Ddata);
    if (StyleShowsPaperFrame(FormStyle) && gUsePaperFrame) {
        const int16_t frame = CADModule::FindPart(QStringLiteral("用紙枠"));
        if (frame >= 0)
            CADModule::DrawSheetPart(pic, frame, 1.0f);
    }
}

void CADForm::ShowUndoState() { Toolbar1->Buttons(QStringLiteral("kUndo")).setEnabled(CADModule::HasUndoPart()); }

// Redraws the view from the form's state: mapping, background, current part, then the controls and
// overlays, which need the finished mapping. A call made while the lock is held is dropped, not
// queued.
void CADForm::AllDraw()
{
    if (DrawLock != 0)
        return;
    ++AllDrawCount;
    HoverMark = 0;
    // Any nonzero value locks, so holders can nest, each taking one and giving it back. The
    // destructor of the guard releases it even when an exception leaves the function.
    --DrawLock;
    struct Unlock {
        int16_t& lock;
        ~Unlock() { ++lock; }
    } unlock{DrawLock};
    platform::PictureBox& pic = *Picture1;
    const int savedMode = pic.DrawMode();
    // 13 is VB's Copy Pen, which writes colours as they are. A tool may have left another mode, so
    // the old one is put back after drawing.
    pic.setDrawMode(13);
    // Each drawing step is shielded on its own, so a runtime error in one does not keep the later
    // ones from running.
    skipFailure([this] { setPictureScale(); });

    // The first group gets a plain cleared background, the second the desk with its paper. Any
    // other style is drawn over what the picture already shows.
    switch (FormStyle) {
    case 1:
    case 4:
    case 5:
    case 10:
    case 11:
        skipFailure([&] {
            pic.setBackColor(gDebug ? rgb(240, 240, 230) : rgb(255, 255, 255));
            pic.Cls();
        });
        break;
    case 0:
    case 2:
    case 3:
    case 6:
    case 7:
    case 8:
    case 9:
    case 12: skipFailure([&] { drawDesk(pic); }); break;
    default: break;
    }

    skipFailure([this, &pic] {
        g3Ddata = std::make_shared<TDClass>();
        PrinterModule::SetTDClass(g3Ddata);
        // The TDClass events (Begin, Progress, Done) reach OnG3Ddata* once
        // the 3D builder raises them; the driver raises none yet.
        CADModule::DrawSheetPart(pic, CADModule::GetCurrentPart(), 1.0f);
    });
    // Takes the origin from the bars once more, so the controls below are placed by the scroll
    // position even if drawing the part moved it.
    skipFailure([this] {
        Picture1->setScaleLeft(std::trunc(HScroll1->Value() * kScreenTwipsPerPixel));
        Picture1->setScaleTop(std::trunc(VScroll1->Value() * kScreenTwipsPerPixel));
    });

    // The controls over the picture.
    for (int i = 0; i < 2; ++i)
        if (Text2[i]->isVisible()) {
            const QPointF at = pic.toPixel(SizeBoxAt[i].x, SizeBoxAt[i].y);
            Text2[i]->move(at.toPoint());
        }
    if (pic.hasOverlay(QStringLiteral("Shape1"), 0)) {
        platform::OverlayShape& s = pic.Shape(QStringLiteral("Shape1"));
        if (s.Visible) {
            s.Left = OutlineX;
            s.Top = OutlineY;
        }
    }
    // The lines are numbered from 0 without gaps, so the first missing number ends the loop. Each
    // visible line gets its ends by way of its segment's two point numbers; a missing segment or
    // point ends the loop as well.
    for (int i = 0; pic.hasOverlay(QStringLiteral("Line1"), i); ++i) {
        platform::OverlayLine& l = pic.OverlayLineItem(QStringLiteral("Line1"), i);
        if (!l.Visible)
            continue;
        const SegmentPair* seg = SiteSegments.find(i);
        const PlanPoint* a = seg ? SitePoints.find(seg->a) : nullptr;
        const PlanPoint* b = seg ? SitePoints.find(seg->b) : nullptr;
        if (!a || !b)
            break;
        l.X1 = a->x;
        l.Y1 = a->y;
        l.X2 = b->x;
        l.Y2 = b->y;
    }
    for (int i = 0; i < 2; ++i)
        if (pic.hasOverlay(QStringLiteral("Label2"), i))
            pic.Label(QStringLiteral("Label2"), i).Visible = false;
    if (HandleCount)
        RePosHandle();
    if (GuideCount)
        MoveAllGuide(0, 0);
    if (Text1->isVisible()) {
        // The Tag holds the number of the guide label being edited. If it is no number, or that
        // label does not exist, the box stays where it is.
        bool ok = false;
        const int i = Text1->Tag.toInt(&ok);
        if (ok && pic.hasOverlay(QStringLiteral("GuideLabel"), i)) {
            const platform::OverlayLabel& g = pic.Label(QStringLiteral("GuideLabel"), i);
            const QPointF a = pic.toPixel(g.Left, g.Top);
            const QPointF b = pic.toPixel(g.Left + g.Width, g.Top + g.Height);
            Text1->setGeometry(QRectF(a, b).toRect());
            Text1->SetFocus();
        }
    }
    if (EditObject && CADModule::gCadObject.find(EditObjectIndex)) {
        const CADModule::CadObjectRec& r = CADModule::gCadObject[EditObjectIndex];
        QFont f = EditObject->font();
        // Keeps the text in proportion to the sheet: 8 points at a rate of 1, 4 at 2, 6.66 at 1.2
        // after the cut to hundredths. It does not go below 1 point.
        f.setPointSizeF(std::max(1.0, std::trunc(8.0 / ZoomRate * 100) / 100));
        EditObject->setFont(f);
        const QPointF a = pic.toPixel(r.x, r.y);
        const QPointF b = pic.toPixel(double(r.x) + r.Width, double(r.y) + r.Height);
        // A combo box keeps its own height; only its position and width follow the record.
        if (qobject_cast<QComboBox*>(EditObject.data()))
            EditObject->setGeometry(int(a.x()), int(a.y()), int(b.x() - a.x()), EditObject->height());
        else
            EditObject->setGeometry(QRectF(a, b).toRect());
        EditObject->setFocus();
    }
    pic.setDrawMode(savedMode);

    ShowFillSwitch();
    ShowUndoState();
    if (SSPanel7->isVisible()) {
        for (int k = 0; k < 3; ++k) {
            platform::ToolbarButton& b = Toolbar3->Buttons(QStringLiteral("k%1F").arg(k + 1));
            // Unless the Tag is "3", bit k of the mask enables button k+1: a mask of 5, binary
            // 101, enables k1F and k3F. With "3" the button depends on whether ShitazuModule has
            // an entry for that number.
            if (Command4->Tag != QStringLiteral("3"))
                b.setEnabled((gStoreyMask >> k) & 1);
            else
                b.setEnabled(ShitazuModule::ExistShitazu(int16_t(k + 1), 0));
        }
    }
    if (SSPanel10->isVisible()) {
        for (int i = 1; i <= Toolbar5->ButtonCount(); ++i) {
            platform::ToolbarButton& b = Toolbar5->Buttons(i);
            // Only keys of the form "kT2F" are touched: the second letter one of TKSJC and the
            // third a digit from 1 to 3, which picks the mask bit, here bit 1. Other buttons keep
            // their state.
            const QString key = b.Key();
            if (key.size() == 4 && key.endsWith(QLatin1Char('F')) && QStringLiteral("TKSJC").contains(key[1]) &&
                key[2] >= QLatin1Char('1') && key[2] <= QLatin1Char('3'))
                b.setEnabled((gStoreyMask >> (key[2].unicode() - '1')) & 1);
        }
    }
    pic.Refresh();
}

// Copies the picture's origin to the bars. The lock is held meanwhile, because a redraw set off by
// the first bar would take the old value of the second.
void CADForm::SyncScrollBars()
{
    --DrawLock;
    auto set = [](platform::ScrollBar& bar, double value) {
        const double v = std::nearbyint(value);
        // A position outside the bar's range is ignored and the bar stays put, so the next AllDraw
        // returns to the bar's place.
        if (v >= bar.Min() && v <= bar.Max())
            bar.setValue(int(v));
    };
    skipFailure([&] { set(*HScroll1, Picture1->ScaleLeft() / kScreenTwipsPerPixel); });
    skipFailure([&] { set(*VScroll1, Picture1->ScaleTop() / kScreenTwipsPerPixel); });
    auto step = [](double v) { return std::max(1, int(std::min(32767.0, std::nearbyint(v)))); };
    // A large step is a fifth of the view and a small one a tenth: 12000 twips give 160 and 80
    // pixels. `step` keeps them between 1 and 32767.
    HScroll1->setLargeChange(step(Picture1->ScaleWidth() / 5 / kScreenTwipsPerPixel));
    HScroll1->setSmallChange(step(Picture1->ScaleWidth() / 10 / kScreenTwipsPerPixel));
    VScroll1->setLargeChange(step(Picture1->ScaleHeight() / 5 / kScreenTwipsPerPixel));
    VScroll1->setSmallChange(step(Picture1->ScaleHeight() / 10 / kScreenTwipsPerPixel));
    ++DrawLock;
}

// Zooms by a factor of 1.2 around (x, y), given in sheet units, so that this point keeps its place
// on the screen.
void CADForm::CadZoom(bool zoomIn, float x, float y)
{
    if (zoomIn) {
        // The limit is tested before the step, so the last step may pass it; after that further
        // calls do nothing. The same holds for 10 on the way out, where 9.9 becomes 11.88.
        if (ZoomRate <= 0.02f)
            return;
        ZoomRate /= 1.2f;
    } else {
        if (ZoomRate >= 10.0f)
            return;
        ZoomRate *= 1.2f;
    }
    platform::PictureBox& pic = *Picture1;
    // The point's distance from the view's corner in screen twips, worked out before the scale
    // changes. With left 0, both widths 8000 and x at 4000, dx is 4000; zooming in from rate 1
    // then gives a left edge of about 667 and a width of about 6667, with x still in the middle.
    const double dx = (x - pic.ScaleLeft()) * pic.Width() / pic.ScaleWidth();
    const double dy = (y - pic.ScaleTop()) * pic.Height() / pic.ScaleHeight();
    pic.setScaleMode(platform::vbUser);
    pic.setScaleWidth(pic.Width() * ZoomRate);
    pic.setScaleHeight(pic.Height() * ZoomRate);
    pic.setScaleLeft(x - ZoomRate * dx);
    pic.setScaleTop(y - ZoomRate * dy);
    // Has to come before AllDraw, which reads the origin back from the bars.
    SyncScrollBars();
    AllHandleClear();
    MakePickHandle();
    AllDraw();
}

// Sets zoom and origin so that the rectangle fits with a margin of 5 percent, and does not draw.
// p1 must be the upper left corner.
void CADForm::ZoomToRect(PlanPoint p1, PlanPoint p2)
{
    platform::PictureBox& pic = *Picture1;
    pic.setScaleMode(platform::vbUser);
    if (pic.Width() <= 0 || pic.Height() <= 0)
        return;
    // Widened to double before the subtraction, so that corners far apart cannot overflow.
    ZoomRate = float((double(p2.x) - p1.x) * 1.05 / pic.Width());
    const float r = float((double(p2.y) - p1.y) * 1.05 / pic.Height());
    // The larger rate wins, so both sides fit: a square of 10000 on a picture of 10500 by 5250
    // needs 1 across and 2 down, and takes 2.
    if (r > ZoomRate)
        ZoomRate = r;
    // A tiny or empty rectangle stops here at 0.2, although CadZoom can go on to about a tenth of
    // that.
    if (ZoomRate <= 0.2f)
        ZoomRate = 0.2f;
    if (ZoomRate >= 10.0f)
        ZoomRate = 10.0f;
    pic.setScaleWidth(pic.Width() * ZoomRate);
    pic.setScaleHeight(pic.Height() * ZoomRate);
    // Half the difference centres the rectangle: 10000 wide in a view of 10500 starts the view 250
    // before p1.
    pic.setScaleLeft(p1.x + vb::CLng(((double(p2.x) - p1.x) - pic.ScaleWidth()) / 2));
    pic.setScaleTop(p1.y + vb::CLng(((double(p2.y) - p1.y) - pic.ScaleHeight()) / 2));
    SyncScrollBars();
}

void CADForm::ZoomToRectAndDraw(PlanPoint p1, PlanPoint p2)
{
    ZoomToRect(p1, p2);
    AllHandleClear();
    MakePickHandle();
    AllDraw();
}

// Grows an initially empty box over all that has to be seen. Styles 1, 5, 10 and 11 count the
// current part only, with a box of 1000 by 1000 when it has no elements; the others add the work
// page and the whole paper. A box that stays inverted tells the callers there is nothing to fit.
void CADForm::GetFitExtent(PlanPoint& p1, PlanPoint& p2)
{
    CommonModule::ResetBounds(p1, p2);
    if (FormStyle == 1 || FormStyle == 5 || FormStyle == 10 || FormStyle == 11) {
        if (CADModule::GetPartElementCount(CADModule::GetCurrentPart()) == 0) {
            p1 = {0, 0};
            p2 = {1000, 1000};
        }
    } else {
        CADModule::GetPartExtent(WorkLayer, p1, p2);
        // If the printer cannot be asked, the fit goes on with the extent of the elements alone.
        skipFailure([&] {
            const PaperGeometry g = paperGeometry();
            const PlanPoint a{roundLong(-g.OX), roundLong(-g.OY)};
            const PlanPoint b{roundLong(g.W - g.OX), roundLong(g.H - g.OY)};
            for (const PlanPoint& p : {a, b}) {
                p1.x = std::min(p1.x, p.x);
                p1.y = std::min(p1.y, p.y);
                p2.x = std::max(p2.x, p.x);
                p2.y = std::max(p2.y, p.y);
            }
        });
    }
    CADModule::GetPartExtent(CADModule::GetCurrentPart(), p1, p2);
}

void CADForm::CadFitDisp()
{
    PlanPoint p1, p2;
    GetFitExtent(p1, p2);
    if (p1.x > p2.x || p1.y > p2.y)
        return;   // nothing to fit to
    ZoomToRectAndDraw(p1, p2);
}

// The same fit for callers that draw later themselves; the handles are not renewed either.
void CADForm::CadFitNoDisp()
{
    PlanPoint p1, p2;
    GetFitExtent(p1, p2);
    if (p1.x > p2.x || p1.y > p2.y)
        return;
    ZoomToRect(p1, p2);
}

void CADForm::OnScrollChange()
{
    if (DrawLock != 0)
        return;
    AllHandleClear();
    AllDraw();
    // Made after AllDraw, which has by then taken the new origin from the bars. CadZoom sets the
    // mapping itself and so can make them before drawing.
    MakePickHandle();
}
