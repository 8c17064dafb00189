// Auxiliary and grid lines on the canvas: selection (35), a line by two
// points (36) and a parallel line at the palette's distance (37).
#include <cmath>
#include <cstdlib>

#include "app/plan_services.h"
#include "app/vozur_form.h"
#include "elements/structure/gridlines/hojyo_module.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/object_store.h"
#include "platform/draw/picturebox.h"
#include "platform/draw/vb_units.h"
#include "platform/ui/menu.h"

namespace {
int sgn(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

platform::OverlayLine& lineShape0(platform::PictureBox& c)
{
    return c.OverlayLineItem(QStringLiteral("LineShape"), 0);
}

// Asks hasOverlay first, so nothing is requested from lineShape0 when the line does not exist yet.
void hideLineShape0(platform::PictureBox& c)
{
    if (c.hasOverlay(QStringLiteral("LineShape"), 0))
        lineShape0(c).Visible = false;
}
} // namespace

void VozurForm::CmdMoveHojyosen() {}

// Opened by HojyoSelectMouseDown on a right press in step 0; during the box the right button
// cancels instead.
void VozurForm::ShowHojyoPopup()
{
    platform::PopupMenu(mnu(QStringLiteral("mnuPopupHojyoEdit")));
}

// ---- 35: selection ------------------------------------------------------------

void VozurForm::HojyoSelectMouseDown(int button, int shift, float x, float y)
{
    // Bit 2 of shift is the Ctrl key and bit 1 the Shift key, here and in the handlers below.
    const bool ctrl = shift & 2;
    platform::OverlayShape& rect = mainCanvas->Shape(QStringLiteral("rectShape"));
    if (cmdStep == 0) {
        if (button == platform::vbRightButton) {
            ShowHojyoPopup();
            return;
        }
        if (button != platform::vbLeftButton)
            return;
        // The point is rounded but not snapped, so the hit test works where the mouse really is.
        inputPt1 = {RoundToLong(x), RoundToLong(y)};
        const int16_t l = HojyoModule::HitTestHojyoLine(inputPt1, curKai);
        if (l == -1) {
            // With Ctrl the lines already selected stay, and the box adds to them.
            if (!ctrl) {
                HojyoModule::ClearHojyoSelection();
                mainCanvas->Refresh();
            }
            cmdStep = 1;
            inputPt2 = inputPt1;
            rect.BorderWidth = 1;
            rect.BorderStyle = 3;
            DrawRect(inputPt1, inputPt2);
        } else {
            // A plain press on a selected line changes nothing, so a group of lines survives it. A
            // plain press on an unselected line selects that line alone, and with Ctrl the others
            // stay.
            const bool selected = HojyoModule::IsHojyoLineSelected(l);
            if (!selected && !ctrl)
                HojyoModule::ClearHojyoSelection();
            if (!selected || ctrl) {
                HojyoModule::SelectHojyoLine(l);
                dragNode = l;
                // The marks are counted from zero again, so only those of the pressed line remain.
                handleCount = 0;
                MakeHojyoHandleMark(l, 0);
            }
        }
        DrawVozur();
        return;
    }
    if (cmdStep != 1)
        return;
    if (button == platform::vbLeftButton) {
        cmdStep = 0;
        rect.Visible = false;
        // The far corner is inputPt2 as it was last set, not the position of this press.
        HojyoModule::SelectHojyoLinesInRect(inputPt1, inputPt2, curKai);
        DrawVozur();
    } else if (button == platform::vbRightButton) {
        cmdStep = 0;
        inputPt1 = {RoundToLong(x), RoundToLong(y)};
        rect.Visible = false;
    }
}

// ---- 36: two points -------------------------------------------------------------

void VozurForm::HojyoInput2MouseMove(int button, int shift, float x, float y)
{
    (void)button;
    PlanPoint p{OnXGrid(x), OnYGrid(y)};
    if (shift & 2)
        SnapToGridOrAux(x, y, p, shift);
    if (cmdStep == 0) {
        inputPt1 = p;
        DrawPointMark(inputPt1);
        return;
    }
    if (shift & 1) {
        inputPt2 = p;
    } else {
        // Without Shift the line keeps to 0, 45 or 90 degrees.
        const float dx = x - float(inputPt1.x), dy = y - float(inputPt1.y);
        const float ax = std::fabs(dx), ay = std::fabs(dy);
        // True when the shorter side is more than 0.6 of the longer, about 31 to 59 degrees. For
        // dx 1000 and dy 700, 425 > 300 holds and the end lies at (+1000, +1000), with no grid
        // snap. For dy 500, 375 > 500 fails and the line becomes horizontal.
        if ((ax + ay) / 4 > std::fabs(ax - ay))
            inputPt2 = {RoundToLong(double(inputPt1.x) + dx), RoundToLong(double(ax) * sgn(dy) + inputPt1.y)};
        else if (ay >= ax)
            inputPt2 = {inputPt1.x, p.y};
        else
            inputPt2 = {p.x, inputPt1.y};
    }
    platform::OverlayLine& l = lineShape0(*mainCanvas);
    // The overlay holds the last end shown, so nothing is updated while the constrained end stays
    // the same.
    if (l.X2 != double(inputPt2.x) || l.Y2 != double(inputPt2.y)) {
        l.X2 = inputPt2.x;
        l.Y2 = inputPt2.y;
        DrawPointMark(inputPt2);
    }
}

void VozurForm::HojyoInput2MouseDown(int button, int shift, float x, float y)
{
    platform::PictureBox& c = *mainCanvas;
    if (cmdStep == 0) {
        if (button != platform::vbLeftButton)
            return;
        hideLineShape0(c);
        // With Ctrl, inputPt1 keeps the point that HojyoInput2MouseMove snapped to an auxiliary
        // line; the plain grid point would discard that snap.
        if (!(shift & 2))
            inputPt1 = {OnXGrid(x), OnYGrid(y)};
        inputPt2 = inputPt1;
        platform::OverlayLine& l = lineShape0(c);
        l.X1 = inputPt1.x;
        l.Y1 = inputPt1.y;
        l.X2 = inputPt2.x;
        l.Y2 = inputPt2.y;
        l.DrawMode = 7;
        l.BorderColor = 0xFFFF;
        l.BorderWidth = 1;
        const bool grid = HojyoForm.get().GetLineType() == HojyoModule::kGridLine;
        // Style 4 is dash-dot for a grid line and 3 is dotted for the others.
        l.BorderStyle = grid ? 4 : 3;
        c.Shape(QStringLiteral("rectShape")).Visible = false;
        l.Visible = true;
        cmdStep = 1;
        return;
    }
    // The second press ends the input with any button, but only a left one with two distinct
    // points adds a line, ending at inputPt2 from the last move.
    cmdStep = 0;
    hideLineShape0(c);
    SizeLabel(0).Visible = false;
    if (button == platform::vbLeftButton && CommonModule::Distance(inputPt1, inputPt2) > 0.001) {
        // The type is read again, so a change in the palette between the two presses counts for
        // the stored line.
        HojyoModule::AddHojyoLine(inputPt1, inputPt2, curKai, HojyoForm.get().GetLineType());
        DrawVozur();
    }
}

// ---- 37: parallel at a distance ---------------------------------------------------

void VozurForm::HojyoOffsetMouseMove(int button, int shift, float x, float y)
{
    (void)button, (void)shift;
    if (cmdStep != 1)
        return;
    // The distance is read on each move, so a new value in the palette shows at once.
    const float d = HojyoForm.get().GetOffset();
    platform::OverlayLine& l = lineShape0(*mainCanvas);
    // On success inputPt1 and inputPt2 are the ends of the parallel, and HojyoOffsetMouseDown
    // stores just these.
    if (HojyoModule::OffsetSelectedHojyoLine(curKai, x, y, d, inputPt1, inputPt2)) {
        l.BorderColor = 0xFFFF;
        l.BorderWidth = 1;
        l.BorderStyle = 4;
        l.X1 = inputPt1.x;
        l.Y1 = inputPt1.y;
        l.X2 = inputPt2.x;
        l.Y2 = inputPt2.y;
        l.Visible = true;
    } else {
        // Hiding the line also tells HojyoOffsetMouseDown that there is no parallel to add.
        l.Visible = false;
    }
}

// Step 0 picks the base line. Step 1 then adds one parallel per left press until a right press
// ends it.
void VozurForm::HojyoOffsetMouseDown(int button, int shift, float x, float y)
{
    (void)shift;
    platform::PictureBox& c = *mainCanvas;
    if (cmdStep == 0) {
        if (button != platform::vbLeftButton)
            return;
        inputPt1 = {RoundToLong(x), RoundToLong(y)};
        // Cleared before the hit test, so at most the line just hit is selected and a press on
        // empty canvas leaves none.
        HojyoModule::ClearHojyoSelection();
        const int16_t l = HojyoModule::HitTestHojyoLine(inputPt1, curKai);
        if (l != -1) {
            HojyoModule::SelectHojyoLine(l);
            cmdStep = 1;
            HojyoForm.get().NextOffset();
        }
        DrawVozur();
        return;
    }
    if (button == platform::vbLeftButton) {
        // Right after the pick inputPt1 is still the pick point and not an end of a parallel, so a
        // line is added only once a move has shown one.
        if (c.hasOverlay(QStringLiteral("LineShape"), 0) && lineShape0(c).Visible) {
            // The parallel takes over the kind of its base line, which has to be read before the
            // selection is cleared.
            const int16_t kind = HojyoModule::GetSelectedHojyoKind();
            const int16_t n = HojyoModule::AddHojyoLine(inputPt1, inputPt2, curKai, kind);
            HojyoModule::ClearHojyoSelection();
            // The next parallel starts from the line just made.
            if (n != -1)
                HojyoModule::SelectHojyoLine(n);
            HojyoForm.get().NextOffset();
        }
    } else if (button == platform::vbRightButton) {
        HojyoModule::ClearHojyoSelection();
        cmdStep = 0;
    }
    // Hidden after each press, so a second left press without a move in between adds no duplicate.
    hideLineShape0(c);
    DrawVozur();
}
