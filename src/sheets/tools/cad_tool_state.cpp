// Starting a tool of the sheet canvas, the pointer per tool state, the
// horizontal or vertical constraint and the head of the mouse-down event,
// which snaps the point and hands it to the tool of the state.
#include <cmath>

#include "elements/fixtures/shikichi_module.h"
#include "platform/draw/picturebox.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "program/program_globals.h"
#include "sheets/document/cad_module.h"
#include "sheets/editor/cad_form.h"
#include "sheets/tools/cad_tools.h"

using namespace CADModule;

void CADForm::NewCommand(int16_t tool)
{
    platform::PictureBox& pic = *Picture1;
    if (ToolState == 11) {
        ClearAllGuide();
        if (hasMenu(QStringLiteral("mnuKoutaiKyori")))
            mnu(QStringLiteral("mnuKoutaiKyori")).setChecked(false);
    } else if (ToolState == 13) {
        // The area zoom ends as its button would end it.
        platform::ToolbarButton& zoom = Toolbar1->Buttons(QStringLiteral("kAreaZoom"));
        zoom.setValue(platform::tbrUnpressed);
        OnToolbar1ButtonClick(zoom);
    } else if (ToolState == 27) {
        pic.Shape(QStringLiteral("Shape2")).Visible = false;
    }
    Text1->setVisible(false);
    for (auto* box : Text2)
        box->setVisible(false);
    if (SiteSegments.ubound() > 0)
        for (int k = SiteSegments.ubound(); k >= 1; --k)
            if (pic.hasOverlay(QStringLiteral("Line1"), k))
                pic.UnloadOverlay(QStringLiteral("Line1"), k);
    sheettools::line1(pic, 0).Visible = false;
    sheettools::label2(pic, 0).Visible = false;
    sheettools::label2(pic, 1).Visible = false;
    // An open polygon's rubber band goes with the tool.
    sheettools::showRubberPolygon(pic, PolyPoints, -1);
    NoSnap = false;
    SelMode = 0;

    switch (tool) {
    case 1:
    case 2: ToolState = 1; break;
    case 3:
    case 4: ToolState = 3; break;
    case 9:
    case 10: ToolState = 9; break;
    case 11:
        ToolState = 11;
        NoSnap = true;
        break;
    case 12: ToolState = 12; break;
    case 13:
        ToolState = 13;
        NoSnap = true;
        break;
    case 14:
    case 15: ToolState = 14; break;
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 22:
        if (tool == 16)
            sheettools::MarkSiteBoundary();
        if (ShikichiModule::HasShikichiBoundary()) {
            ToolState = 20;
            NoSnap = true;
        } else {
            ToolState = 16;
        }
        for (int k = 1; k <= 2; ++k)
            if (!pic.hasOverlay(QStringLiteral("Line1"), k))
                sheettools::line1(pic, k).Visible = false;
        break;
    case 23:
    case 24: ToolState = 23; break;
    case 25:
    case 26: ToolState = 25; break;
    case 27: FocusObj = -1; break;
    default: break;
    }
    pic.setDrawMode(13);
    // A polygon left open keeps no persistent image of its own any more.
    pic.setAutoRedraw(true);
    LastPointerX = LastPointerY = -1.0e9f;
    pic.Refresh();
}

void CADForm::ChangingCursor()
{
    const int16_t s = ToolState;
    if ((s >= 1 && s <= 4) || (s >= 14 && s <= 21) || (s >= 23 && s <= 26))
        Picture1->setCursor(Qt::CrossCursor);
    else if (s == 9 || s == 10)
        Picture1->setCursor(Qt::IBeamCursor);
    else if (s == 11)
        Picture1->setCursor(Qt::ArrowCursor);
}

void CADForm::Flating(int32_t refX, int32_t refY, float& x, float& y, int16_t shift)
{
    const float dx = x - float(refX);
    const float dy = y - float(refY);
    if (std::fabs(dy) >= std::fabs(dx))
        x = float(refX);
    else
        y = float(refY);
    if (SnapOn == 1 && (shift & 2))
        GetOnEdge(x, y);
}

void CADForm::OnPicture1MouseDown(int16_t button, int16_t shift, float x, float y)
{
    // A handle lies over the page: it takes the press in every state.
    if (PressOnHandle(button, shift, x, y))
        return;
    if (PressOnGuideLabel(x, y))
        return;
    if (ToolState != 13 && !NoSnap && SnapOn == 1) {
        if (shift & 2) {
            GetOnEdge(x, y);
        } else {
            x = ongrid(x);
            y = ongrid(y);
        }
    }
    switch (ToolState) {
    case 1:
    case 2:
    case 23:
    case 24: lineToolDown(button, x, y); break;
    case 3:
    case 4: polygonToolDown(button, x, y); break;
    case 9:
    case 10:
        textToolDown(button, x, y);
        return;   // the text tool ends the handler itself
    case 11: SelectToolMouseDown(button, shift, x, y); break;
    case 13: AreaZoomMouseDown(button, x, y); break;
    case 14:
    case 15:
    case 25:
    case 26: boxToolDown(button, x, y); break;
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 22:
        if (!siteToolDown(button, x, y))
            return;   // a click beside every boundary edge ends here
        break;
    case 27: ObjectStateMouseDown(button, x, y); break;
    default: return;   // 5 to 8, 12 and unknown states: nothing at all
    }
    ChangingCursor();
}
