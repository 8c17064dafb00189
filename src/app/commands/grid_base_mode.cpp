// The grid-origin mode (command 26): while the grid dialog shows its base
// point page, the base points of its grid entry are marked on the plan and a
// left click hands the snapped point to the dialog. The mode interrupts the
// running command without ending it and gives it back, step and feedback
// untouched, when the dialog leaves the page.
#include <cmath>

#include "app/vozur_form.h"
#include "plan/draw/plan_draw.h"
#include "app/dialogs/grid_form.h"
#include "plan/model/grid_table.h"
#include "platform/draw/picturebox.h"

namespace {
constexpr uint32_t kOnGridColour = 0xFF0000;    // blue
constexpr uint32_t kOffGridColour = 0x404040;   // dark grey
constexpr uint32_t kMarkerColour = 0xFFFF00;    // cyan, drawn in XOR

// Five screen pixels in millimetres. A zoom past one pixel per millimetre
// keeps its scale as a negative number, so the radius comes from the real
// millimetres per pixel and never falls to zero.
int32_t markRadius()
{
    const double mmPerPixel = gViewScaleX > 0 ? gViewScaleX : 1.0 / (1.0 - gViewScaleX);
    const double r = std::nearbyint(mmPerPixel * 5);
    return r < 1 ? 1 : int32_t(r);
}
} // namespace

void VozurForm::GridBaseModeStart()
{
    if (curCmd == 26)
        return;
    gridBaseSavedCmd = curCmd;
    gridBaseSavedStep = cmdStep;
    curCmd = 26;
    cmdStep = 0;
    gridBaseMarker = inputPt1;
    gridBaseMode = true;
    // Another tool now would end the command the mode gives back.
    HeimenToolButtons(0);
    DrawVozur();
}

void VozurForm::GridBaseModeCancel()
{
    if (gridBaseMode)
        HeimenToolButtons(-1);
    if (curCmd != 26)
        return;
    curCmd = gridBaseSavedCmd;
    cmdStep = gridBaseSavedStep;
    gridBaseMode = false;
    DrawVozur();
}

void VozurForm::GridBaseModeEnd()
{
    if (curCmd == 26)
        GridBaseModeCancel();
}

void VozurForm::CmdInputGridBase(int16_t grid)
{
    cmdStep = 1;
    gridBaseEntry = grid;
    DrawVozur();
}

void VozurForm::CmdChangeGridBase(int16_t grid)
{
    cmdStep = 2;
    gridBaseEntry = grid;
    DrawVozur();
}

void VozurForm::CancelGridBase()
{
    DrawGridBaseMarkAt(gridBaseMarker, -1, kMarkerColour);
    if (gridBaseMode)
        HeimenToolButtons(-1);
    if (curCmd != 26)
        return;
    // The interrupted command ends with its own step, so its pending
    // feedback is cleared as when it is ended directly.
    const int16_t saved = gridBaseSavedCmd;
    curCmd = saved;
    cmdStep = gridBaseSavedStep;
    CancelCommand(saved);
    curCmd = saved;
    cmdStep = 0;
    gridBaseMode = false;
    DrawVozur();
}

void VozurForm::GridBaseMouseMove(int button, int shift, float x, float y)
{
    (void)button;
    if (cmdStep != 1)
        return;
    PlanPoint p;
    SnapToGridOrAux(x, y, p, shift);
    mainCanvas->setDrawMode(7);
    if (p == gridBaseMarker)
        return;
    DrawGridBaseMarkAt(gridBaseMarker, -1, kMarkerColour);
    gridBaseMarker = p;
    DrawGridBaseMarkAt(gridBaseMarker, -1, kMarkerColour);
}

void VozurForm::GridBaseMouseDown(int button, int shift, float x, float y)
{
    if (button != platform::vbLeftButton)
        return;
    // The point clicked is the one handed over, also when no move brought
    // the marker there first; in step 1 the marker goes with it.
    PlanPoint p;
    SnapToGridOrAux(x, y, p, shift);
    if (cmdStep == 1 && p != gridBaseMarker) {
        mainCanvas->setDrawMode(7);
        DrawGridBaseMarkAt(gridBaseMarker, -1, kMarkerColour);
        gridBaseMarker = p;
        DrawGridBaseMarkAt(gridBaseMarker, -1, kMarkerColour);
    }
    if (GridForm* dlg = GridForm::existing(); dlg && dlg->isLoaded())
        dlg->SetNewBase(p.x, p.y);
}

void VozurForm::DrawCurGridBaseMark()
{
    platform::PictureBox& c = *mainCanvas;
    c.setDrawMode(13);
    if (const GridRec* g = gGridTable.find(gridBaseEntry)) {
        for (int16_t i = 0; i < g->OriginCount; ++i) {
            const PlanPoint* o = g->Origins.find(i);
            if (!o)
                break;
            const bool onGrid = OnXGrid(o->x) == o->x && OnYGrid(o->y) == o->y;
            DrawGridBaseMarkAt(*o, i, onGrid ? kOnGridColour : kOffGridColour);
        }
    }
    if (curCmd == 26) {
        c.setDrawMode(7);
        DrawGridBaseMarkAt(gridBaseMarker, -1, kMarkerColour);
    }
}

void VozurForm::DrawGridBaseMarkAt(PlanPoint p, int16_t label, uint32_t colour)
{
    platform::PictureBox& c = *mainCanvas;
    c.setDrawStyle(0);
    c.setDrawWidth(1);
    const int32_t r = markRadius();
    c.Circle(p.x, p.y, r, colour);
    if (label < 0)
        return;
    c.setForeColor(0);
    const QString text = label == 0 ? QStringLiteral("原点") : QString::number(label);
    c.setCurrentX(p.x + c.TextHeight(text));
    c.setCurrentY(double(p.y) + r);
    c.Print(text);
}
