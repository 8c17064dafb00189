// The select tool's mouse-down (picking, bands, moves), the area zoom's two
// clicks and the clicks on form objects.
#include <cmath>

#include "platform/draw/picturebox.h"
#include "platform/ui/comctl.h"
#include "program/pending.h"
#include "program/program_globals.h"
#include "sheets/document/cad_module.h"
#include "sheets/editor/cad_form.h"
#include "sheets/tools/cad_tools.h"

using namespace CADModule;

void CADForm::SelectToolMouseDown(int16_t, int16_t, float, float)
{
    // Picking, bands and moves of the select tool come with the selection
    // by point.
    NotePendingService("CADForm::CadSelect");
}

// Area zoom: a band in two clicks; another button without a band leaves it.
void CADForm::AreaZoomMouseDown(int16_t button, float x, float y)
{
    platform::OverlayShape& band = Picture1->Shape(QStringLiteral("Shape2"));
    if (ZoomBandOn) {
        if (button & 1) {
            const int32_t x1 = int32_t(std::nearbyint(band.Left)), y1 = int32_t(std::nearbyint(band.Top));
            const int32_t x2 = int32_t(std::nearbyint(band.Width + x1)), y2 = int32_t(std::nearbyint(band.Height + y1));
            ZoomToRectAndDraw({x1, y1}, {x2, y2});
        }
        ZoomBandOn = false;
        band.Visible = false;
    } else if (button & 1) {
        ZoomStart = {sheettools::toInt(x), sheettools::toInt(y)};
        band.FillStyle = 1;
        band.BorderStyle = 3;
        band.Left = ZoomStart.x;
        band.Top = ZoomStart.y;
        band.Width = 1;
        band.Height = 1;
        ZoomBandOn = true;
    } else {
        platform::ToolbarButton& zoom = Toolbar1->Buttons(QStringLiteral("kAreaZoom"));
        zoom.setValue(platform::tbrUnpressed);
        OnToolbar1ButtonClick(zoom);
    }
}

void CADForm::ObjectStateMouseDown(int16_t button, float x, float y)
{
    if (button & 1)
        ClickObject(x, y, false);
    else if ((button & 2) && gDebug)
        ClickObject(x, y, true);
}
