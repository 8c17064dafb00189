// Mouse move and mouse up on the sheet picture: the marker on the snapped
// point, rubber lines and bands with their real sizes, the move outline,
// the zoom band, the site tool's rubber sides, the hover of dimensions and
// the focus of form objects; mouse up ends a move of the selection.
#include <algorithm>
#include <cmath>

#include "elements/structure/dimensions/sunpou_module.h"
#include "estimate/formula/field_codes.h"
#include "plan/geometry/plan_geometry.h"
#include "platform/draw/picturebox.h"
#include "platform/ui/twips.h"
#include "platform/vb/error.h"
#include "program/program_globals.h"
#include "sheets/document/cad_module.h"
#include "sheets/editor/cad_form.h"
#include "sheets/tools/cad_tools.h"

using namespace CADModule;
using sheettools::toInt;

namespace {

// Snaps by the handler table: a move of the selection lands its anchor on
// the grid, the select tool rounds to the grid, the others take the nearest
// vertex with Ctrl.
void snapPointer(const CADForm& f, int16_t shift, float& x, float& y)
{
    // Takes off the offset between the grabbed place and the selection's anchor, so the anchor
    // does not jump to the pointer. With GrabX 1030, an origin of 1000 and the pointer at 1530, x
    // becomes 1500. Shift skips the grid.
    if (f.ToolState == 11 && f.SelMode == 2) {
        x = x - f.GrabX + float(f.MoveOrigin.x);
        y = y - f.GrabY + float(f.MoveOrigin.y);
        if (!(shift & 1)) {
            x = f.ongrid(x);
            y = f.ongrid(y);
        }
    } else if (f.ToolState == 11 || !(shift & 2)) {
        x = f.ongrid(x);
        y = f.ongrid(y);
    } else {
        f.GetOnEdge(x, y);
    }
}

} // namespace

// Runs in three stages: a pressed handle takes the event, then the point is snapped and the marker
// placed, then the current tool updates its rubber overlay from the snapped point.
void CADForm::OnPicture1MouseMove(int16_t button, int16_t shift, float x, float y)
{
    // The pressed handle keeps the mouse until the release.
    if (DragHandle >= 0) {
        OnHandleMouseMove(DragHandle, button, shift, x, y);
        return;
    }
    platform::PictureBox& pic = *Picture1;
    ChangingCursor();
    if (ToolState == 13 || NoSnap) {
        // Shape1 is the snap marker, the selection band and the move outline in turn, so it is not
        // hidden while the select tool is using it for one of the latter two.
        if (pic.hasOverlay(QStringLiteral("Shape1"), 0) && sheettools::shape1(pic).Visible &&
            !(ToolState == 11 && SelMode != 0))
            sheettools::shape1(pic).Visible = false;
    } else {
        snapPointer(*this, shift, x, y);
        // Pointer moves that snap to the same point as before end here, which spares the overlay
        // work below.
        if (x == LastPointerX && y == LastPointerY)
            return;
        if (ToolState != 11 && ToolState != 15 && SelMode != 2) {
            // The marker is 3 pixels scaled by the zoom and centred on the point. With sx = 45 it
            // starts 22 left of x and is 46 wide.
            const double sx = ZoomRate * 3 * platform::kTwipsPerPixel;
            const double sy = sx;
            platform::OverlayShape& marker = sheettools::shape1(pic);
            marker.Left = x - std::trunc(std::nearbyint(sx) / 2);
            marker.Width = sx + 1;
            marker.Top = y - std::trunc(std::nearbyint(sy) / 2);
            marker.Height = sy + 1;
            OutlineX = toInt(marker.Left);
            OutlineY = toInt(marker.Top);
        }
        LastPointerX = x;
        LastPointerY = y;
    }

    switch (ToolState) {
    case 2:
    case 24: rubberLine(shift, x, y); break;
    case 4: {
        // Index PolyCount is the vertex that follows the pointer and PolyCount - 1 the last one
        // placed. With Shift, Flating is applied against the placed one before the moving vertex
        // is stored.
        if (shift & 1) {
            const PlanPoint* last = PolyPoints.find(PolyCount - 1);
            if (last)
                Flating(last->x, last->y, x, y, shift);
        }
        if (PlanPoint* moving = PolyPoints.find(PolyCount)) {
            *moving = {toInt(x), toInt(y)};
            sheettools::moveRubberVertex(pic, PolyPoints, PolyCount);
        }
        break;
    }
    case 11:
        if (SelMode == 0) {
            hoverSelect(x, y);
        } else if (SelMode == 1) {
            const PlanPoint q{toInt(x), toInt(y)};
            // The band is rebuilt only when its free corner really moved; SitePoints[0] stays as
            // the fixed corner.
            if (SitePoints.inRange(1) && !(q == SitePoints[1])) {
                SitePoints[1] = q;
                PlanRect r;
                CommonETCModule::MakeRect(SitePoints[0], SitePoints[1], r);
                platform::OverlayShape& band = sheettools::shape1(pic);
                band.Left = r.x1;
                band.Top = r.y1;
                // The extra pixel keeps a band without width or height visible.
                band.Width = r.x2 - r.x1 + pic.ScaleX(1, platform::vbPixels);
                band.Height = r.y2 - r.y1 + pic.ScaleY(1, platform::vbPixels);
                OutlineX = r.x1;
                OutlineY = r.y1;
                band.Visible = true;
            }
        } else if (SelMode == 2 && (button & 1) && !(OutlineFrozen & 1)) {
            // Only the position follows the pointer; the outline keeps the size it already has.
            platform::OverlayShape& frame = sheettools::shape1(pic);
            frame.Left = x;
            frame.Top = y;
            OutlineX = toInt(x);
            OutlineY = toInt(y);
            frame.Visible = true;
        }
        break;
    case 13: {
        platform::OverlayShape& band = pic.Shape(QStringLiteral("Shape2"));
        if (ZoomBandOn) {
            // The smaller coordinate becomes the top left, so the band can be pulled in any
            // direction. Tool 13 works on the unsnapped pointer.
            band.Left = x > ZoomStart.x ? ZoomStart.x : x;
            band.Top = y > ZoomStart.y ? ZoomStart.y : y;
            band.Width = std::fabs(ZoomStart.x - x + 1);
            band.Height = std::fabs(ZoomStart.y - y + 1);
            band.Visible = true;
        } else {
            band.Visible = false;
        }
        break;
    }
    case 15:
    case 26: rubberRect(x, y); break;
    case 17: siteBase(shift, x, y); break;
    case 18:
    case 21:
        if (SitePoints.inRange(2)) {
            SitePoints[2] = {toInt(x), toInt(y)};
            for (int k = 1; k <= 2; ++k) {
                platform::OverlayLine& l = sheettools::line1(pic, k);
                l.X2 = x;
                l.Y2 = y;
                l.Visible = true;
            }
        }
        break;
    case 27: {
        const int16_t index = SearchObject(x, y);
        // The focus is set only when another object, or none, comes under the pointer.
        if (index != FocusObj) {
            FocusObj = index;
            SetObjFocus(FocusObj);
        }
        break;
    }
    default: break;
    }
}

// Moves the free end of the line from SitePoints[0] and shows its real length. Shift is applied
// before the comparison with the last end, so a constrained line that did not change is not
// redrawn.
void CADForm::rubberLine(int16_t shift, float x, float y)
{
    platform::PictureBox& pic = *Picture1;
    if (!SitePoints.inRange(1))
        return;
    if (shift & 1)
        Flating(SitePoints[0].x, SitePoints[0].y, x, y, shift);
    if (x == float(SitePoints[1].x) && y == float(SitePoints[1].y))
        return;
    SitePoints[1] = {toInt(x), toInt(y)};
    platform::OverlayLine& l = sheettools::line1(pic, 0);
    l.X2 = x;
    l.Y2 = y;
    l.Visible = true;
    // The length is measured between the stored whole-number points, so the caption matches the
    // points kept in SitePoints.
    const int32_t d = CommonModule::Distance(SitePoints[1], SitePoints[0]);
    platform::OverlayLabel& label = sheettools::label2(pic, 0);
    label.Caption = sheettools::realLength(d, CurScale, true);
    sheettools::autoSizeLabel(pic, label);
    // The label's corner sits at the middle of the line. Adding as double keeps the sum of two
    // large coordinates from overflowing.
    label.Left = (double(SitePoints[0].x) + SitePoints[1].x) / 2;
    label.Top = (double(SitePoints[0].y) + SitePoints[1].y) / 2;
    label.Visible = true;
}

// Stretches the rectangle from SitePoints[0] to the pointer and labels two of its sides: the width
// on the top edge, the height on the left edge.
void CADForm::rubberRect(float x, float y)
{
    platform::PictureBox& pic = *Picture1;
    if (!SitePoints.inRange(1))
        return;
    if (x == float(SitePoints[1].x) && y == float(SitePoints[1].y))
        return;
    SitePoints[1] = {toInt(x), toInt(y)};
    PlanRect r;
    CommonETCModule::MakeRect(SitePoints[0], SitePoints[1], r);
    const double w = double(r.x2) - r.x1, h = double(r.y2) - r.y1;
    platform::OverlayShape& band = sheettools::shape1(pic);
    band.Left = r.x1;
    band.Top = r.y1;
    band.Width = w + pic.ScaleX(1, platform::vbPixels);
    band.Height = h + pic.ScaleY(1, platform::vbPixels);
    OutlineX = r.x1;
    OutlineY = r.y1;
    band.Visible = true;
    platform::OverlayLabel& wl = sheettools::label2(pic, 0);
    wl.Caption = sheettools::realLength(w, CurScale, false);
    sheettools::autoSizeLabel(pic, wl);
    // The label must be sized before it is centred, as its width enters the sum: corners at 1000
    // and 3000 with a label 400 wide give 1800.
    wl.Left = (double(SitePoints[0].x) + SitePoints[1].x - wl.Width) / 2;
    wl.Top = r.y1;
    wl.Visible = true;
    platform::OverlayLabel& hl = sheettools::label2(pic, 1);
    hl.Caption = sheettools::realLength(h, CurScale, false);
    sheettools::autoSizeLabel(pic, hl);
    hl.Left = r.x1;
    hl.Top = (double(SitePoints[0].y) + SitePoints[1].y - hl.Height) / 2;
    hl.Visible = true;
}

// Highlights the fixed dimension under the pointer. HoverMark remembers which one was drawn, so a
// resting pointer does not paint it again.
void CADForm::hoverSelect(float x, float y)
{
    platform::PictureBox& pic = *Picture1;
    // The tolerance is 5 pixels converted to sheet units, so it feels the same at any zoom.
    float tol = float(pic.ScaleX(5, platform::vbPixels));
    int16_t start = -1;
    const int16_t index = HitTestElement(x, y, start, tol);
    int16_t type = 0, flags = 0;
    int32_t record = 0;
    if (index != -1)
        GetElementEntry(index, type, record, flags, int16_t(-1));
    // In debug mode a text element shows its field codes expanded as a tooltip; over anything else
    // the tooltip is cleared.
    if (gDebug) {
        const CadTextRec* t = type == kCadEntryText ? gCadText.find(record) : nullptr;
        if (t) {
            FormStringModule::ExpandFieldCodes(t->Text);
            pic.setToolTip(FormStringModule::GetLastExpansion());
        } else {
            pic.setToolTip(QString());
        }
    }
    if (index != -1 && type == kCadEntryDim && (flags & kCadFixed)) {
        // The complement of the record number is stored so that record 0 gives -1 and stays
        // distinct from 0, which means no highlight.
        if (HoverMark != ~record) {
            const double kx = pic.width() > 0 ? pic.ScaleWidth() / pic.width() : 1.0;
            SunpouModule::DrawCadSunpou(pic, record, float(kx), 1, GetCurrentPartScale());
            pic.Refresh();
            HoverMark = ~record;
        }
    } else if (index == -1 && HoverMark != 0) {
        // The highlight is painted into the picture itself and comes off only with a full redraw,
        // so this is done only when one was drawn.
        AllDraw();
    }
}

// Lays a base of the fixed length SiteSides[0] from SitePoints[0]; the pointer gives only its
// direction.
void CADForm::siteBase(int16_t shift, float x, float y)
{
    platform::PictureBox& pic = *Picture1;
    if (!SitePoints.inRange(1))
        return;
    if (shift & 1)
        Flating(SitePoints[0].x, SitePoints[0].y, x, y, shift);
    // Without a positive length there is no base to show. The negated test also catches a NaN.
    if (!(SiteSides[0] > 0)) {
        sheettools::line1(pic, 0).Visible = false;
        return;
    }
    const float dx = x - float(SitePoints[0].x), dy = y - float(SitePoints[0].y);
    const float len = std::sqrt(dx * dx + dy * dy);
    // With the pointer on the start there is no direction, so the base runs along positive x.
    // Otherwise the offset is scaled to the side: a length of 500 and a pointer offset of (30, 40)
    // give (300, 400).
    if (len <= 0.0001f)
        SitePoints[1] = {toInt(SitePoints[0].x + double(SiteSides[0])), SitePoints[0].y};
    else
        SitePoints[1] = {toInt(SitePoints[0].x + double(dx) / len * SiteSides[0]),
                         toInt(SitePoints[0].y + double(dy) / len * SiteSides[0])};
    platform::OverlayLine& l = sheettools::line1(pic, 0);
    l.X1 = SitePoints[0].x;
    l.Y1 = SitePoints[0].y;
    l.X2 = SitePoints[1].x;
    l.Y2 = SitePoints[1].y;
    l.Visible = true;
}

// Ends a move of the selection. Other tools and modes return without a change once a pressed
// handle has been served.
void CADForm::OnPicture1MouseUp(int16_t button, int16_t shift, float x, float y)
{
    if (DragHandle >= 0) {
        OnHandleMouseUp(DragHandle, button, shift, x, y);
        return;
    }
    // The release point is snapped by the same rule as the moves, so the selection lands where the
    // outline was last shown.
    if (ToolState != 13 && !NoSnap)
        snapPointer(*this, shift, x, y);
    if (!(ToolState == 11 && SelMode == 2))
        return;
    if (!(OutlineFrozen & 1)) {
        sheettools::shape1(*Picture1).Visible = false;
        // The shift is measured from the anchor's place at the start: an anchor going from 1000 to
        // 1500 moves the elements by 500.
        const float dx = x - float(MoveOrigin.x), dy = y - float(MoveOrigin.y);
        // A click that moved nothing keeps the last undo step: a snapshot
        // here would replace it with the page as it is.
        if (dx != 0 || dy != 0) {
            SaveUndo();
            try {
                // The guides follow only after the elements have moved; an error in the first call
                // skips them, so the two stay together.
                MoveSelection(dx, dy, -1);
                MoveAllGuide(toInt(dx), toInt(dy));
            } catch (const vb::RuntimeError&) {
                // A move that would leave the coordinate range moves nothing.
            }
        }
    }
    // The handles still belong to the old place, so they are cleared and made again before the
    // page is drawn. This also runs when the outline was frozen and nothing moved.
    AllHandleClear();
    MakePickHandle();
    AllDraw();
    // The next pointer moves take the unsnapped path, which hides the marker while the select tool
    // is back to hovering.
    NoSnap = true;
    SelMode = 0;
}
