// Rooms and site objects: the closed polygon elements that carry a fill.
#include <algorithm>
#include <cmath>

#include "estimate/rooms/room_module.h"
#include "plan/dispatch/draw_object.h"
#include "plan/dispatch/plan_draw_kinds.h"
#include "plan/draw/hatch.h"
#include "plan/geometry/view_mapping.h"
#include "plan/model/kind_records.h"
#include "program/program_globals.h"
#include "platform/draw/canvas.h"

namespace PlanDrawDetail {

namespace {

// Values 0 to 5 are the GDI hatch styles; 6 and 7, the other values three bits can hold, give a
// solid brush.
platform::Brush floorBrush(int p, int32_t colour)
{
    if (p >= 6)
        return platform::CreateSolidBrush(platform::COLORREF(colour) & 0xFFFFFF);
    return platform::CreateHatchBrush(p, platform::COLORREF(colour) & 0xFFFFFF);
}

} // namespace

// Paints in layers: a white base, then one path for fill and wall outline, then the inner lines.
// Gray rooms skip base and fill, so what lies beneath them stays visible.
void DrawRoom(platform::Canvas& canvas, int16_t index, bool gray)
{
    const DrawNode& node = gDrawNode[index];
    const RoomRec& rec = gRoomRec[node.RecIndex];
    const int16_t count = node.PointCount;
    RequirePoints(node, count);
    if (IsRemodel() && rec.SheetId < 1)
        gray = true;
    canvas.setDrawMode(platform::R2_COPYPEN);
    const int32_t penColour = gray ? gDottedLineColor : kPlanBlack;
    int32_t width = (gray && gShitazuDrawn != 0) ? 1 : CommonVozurModule::WallPenWidth();
    {
        DcGuard guard(canvas);
        platform::Dc& dc = guard.dc();
        CommonETCModule::ToViewPointsAt(canvas.ScaleLeft(), canvas.ScaleTop(), node.Points, count, gViewScaleX, gViewScaleY);
        if (!gray) {
            // The white base hides what was drawn earlier; a hatch brush alone would let it show
            // through the gaps, as DcGuard sets a transparent background.
            const platform::Region rgn = platform::CreatePolygonRgn(gViewPoints.data(), count, platform::WINDING);
            dc.FillRgn(rgn, platform::CreateSolidBrush(kPlanWhite));
        }
        if (node.Code & 0x80) {
            // A gray thin room gets a third of the wall width: with thickness 120 and scale 10,
            // 120 / 3 / 10 + 0.5 is 4.5, cut to 4 and made odd, 5. Either branch replaces the
            // width chosen above, except that a gray room without a positive scale gets 1.
            if (gray && gViewScaleX > 0)
                width = int32_t(std::trunc(gKabeAtu[0] / 3.0 / gViewScaleX + 0.5)) | 1;
            else
                width = 1;
        }
        BuildOutlinePath(dc, count, true);
        platform::Brush brush;
        const int p = rec.FillStyle & 7;
        if (gray) {
            brush = platform::CreateSolidBrush(kPlanWhite);
        } else if (gHighlightAllMode == 1) {
            brush = platform::CreateHatchBrush(platform::HS_BDIAGONAL, kPlanRed);
        } else if (gHighlightAllMode == 2) {
            // On a white floor the hatch lines turn black; value 6 is caught first because
            // floorBrush would fill it solid in that black.
            const int32_t c = DispYokaWhite ? kPlanWhite : rec.Color;
            if (DispYukamoyou)
                brush = p == 6 ? platform::CreateSolidBrush(platform::COLORREF(c) & 0xFFFFFF)
                               : floorBrush(p, DispYokaWhite ? kPlanBlack : rec.Color);
            else
                brush = platform::CreateSolidBrush(platform::COLORREF(c) & 0xFFFFFF);
        } else {
            brush = floorBrush(p, rec.Color);
        }
        dc.SelectBrush(brush);
        dc.SetMiterLimit(2.0f);
        dc.SelectPen(GeometricPen(platform::PS_ENDCAP_SQUARE, platform::PS_JOIN_MITER, width, penColour));
        // Highlight mode 1 fills without an outline. The white brush of a gray room has no effect,
        // since only its stroke is drawn.
        if (gray)
            dc.StrokePath();
        else if (gHighlightAllMode == 1)
            dc.FillPath();
        else
            dc.StrokeAndFillPath();
        dc.AbortPath();
    }
    // The inner lines come after the fill, which would cover them, and outside the guard, so they
    // start from the restored DC.
    if (!(gHighlightAllMode == 2 && DispTatamimoyou == 0))
        RoomModule::DrawRoomInnerLines(canvas, index);
    canvas.setDrawMode(platform::R2_COPYPEN);
}

void DrawSiteObject(platform::Canvas& canvas, int16_t index, bool gray)
{
    const DrawNode& node = gDrawNode[index];
    const int16_t count = node.PointCount;
    RequirePoints(node, count);
    const bool selected = IsSelected(node);
    int32_t colour = gray ? gDottedLineColor : kPlanBlack;
    if (selected || gHighlightAllMode == 1)
        colour = kPlanRed;
    if (!gray && !selected) {
        const SiteSubRec& sub = gSiteSub[node.RecIndex];
        if (sub.FillFlags & 1) {
            // Mask pen combines the fill with what is already drawn instead of covering it. The
            // mode has to be chosen before the guard reads it.
            canvas.setDrawMode(gHighlightAllMode == 2 ? platform::R2_COPYPEN : platform::R2_MASKPEN);
            DcGuard guard(canvas);
            platform::Dc& dc = guard.dc();
            CommonETCModule::ToViewPointsAt(canvas.ScaleLeft(), canvas.ScaleTop(), node.Points, count, gViewScaleX, gViewScaleY);
            auto fillPath = [&](const platform::Brush& b) {
                BuildOutlinePath(dc, count, true);
                dc.SelectBrush(b);
                dc.FillPath();
                dc.AbortPath();
            };
            const int32_t code = sub.Pattern;
            if (code == 0) {
                fillPath(platform::CreateSolidBrush(platform::COLORREF(sub.FillColor) & 0xFFFFFF));
            } else {
                // The background goes down first; hatch and patterns are then drawn over it with
                // copy pen. The guard has already read the old mode, hence the syncRop.
                fillPath(platform::CreateSolidBrush(platform::COLORREF(sub.BackColor) & 0xFFFFFF));
                canvas.setDrawMode(platform::R2_COPYPEN);
                guard.syncRop();
                int32_t spacing = 0;
                float sx = 0, sy = 0;
                if (code >= 1 && code <= 5) {
                    fillPath(platform::CreateHatchBrush(code - 1, platform::COLORREF(sub.FillColor) & 0xFFFFFF));
                } else if (code == 6) {
                    BuildOutlinePath(dc, count, true);
                    canvas.setDrawWidth(1);
                    // The path becomes the clip region, which holds grid and pattern inside the
                    // outline. It is lifted afterwards, or later drawing would be cut off at this
                    // polygon.
                    dc.SelectClipPath(platform::RGN_COPY);
                    CommonVozurModule::DrawGridPattern(canvas, index, sub.FillColor);
                    CommonVozurModule::PatternFillPolygon(canvas, node.Points, count, -1, spacing, sub.FillColor,
                                                          sub.BackColor, sx, sy);
                    dc.SelectClipRgn(nullptr);
                } else if (code >= 7) {
                    // Pattern 9 asks for kind 2; the cap keeps a large value from wrapping in the
                    // 16-bit parameter.
                    const int32_t kind = code - 7;
                    CommonVozurModule::PatternFillPolygon(canvas, node.Points, count,
                                                          int16_t(std::min<int32_t>(kind, INT16_MAX)), spacing,
                                                          sub.FillColor, sub.BackColor, sx, sy);
                    dc.SelectClipRgn(nullptr);
                }
            }
        }
    }
    if (node.Code > 0) {
        // Converted again because a selected or unfilled object has not passed the conversion
        // above.
        CommonETCModule::ToViewPointsAt(canvas.ScaleLeft(), canvas.ScaleTop(), node.Points, count, gViewScaleX, gViewScaleY);
        if (!gray) {
            if (selected) {
                DcGuard guard(canvas);
                const platform::Region rgn = platform::CreatePolygonRgn(gViewPoints.data(), count, platform::WINDING);
                guard.dc().FillRgn(rgn, platform::CreateHatchBrush(platform::HS_BDIAGONAL, kPlanRed));
            } else {
                switch (node.Code) {
                case 1: colour = platform::RgbColor(128, 0, 0); break;
                case 2: colour = platform::RgbColor(128, 128, 192); break;
                case 64: colour = platform::RgbColor(0, 100, 255); break;
                default: colour = platform::RgbColor(0, 0, 255); break;
                }
            }
        }
    }
    // DrawStyle is left alone here, so a gray object of width 1 keeps the dotted line that
    // requested it.
    canvas.setDrawWidth(node.Code == 64 ? 3 : 1);
    DrawClosedPolyline(canvas, node, colour);
}

} // namespace PlanDrawDetail
