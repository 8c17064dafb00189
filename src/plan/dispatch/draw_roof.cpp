// Roof planes, eaves outlines, roof lines, dormers, chimneys, roof windows.
#include "elements/structure/roofs/yane_module.h"
#include "plan/dispatch/plan_draw_kinds.h"
#include "plan/draw/hatch.h"
#include "plan/draw/plan_draw.h"
#include "plan/draw/plan_draw_points.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/geometry/view_mapping.h"
#include "plan/model/kind_records.h"
#include "platform/draw/canvas.h"

namespace PlanDrawDetail {

// A gray plane gets its outline only; otherwise the hatch comes first and the outline over it. The
// hatched region is made from gViewPoints in pixels, while outline, circle and arrow are drawn
// from plan points.
void DrawRoofPlane(platform::Canvas& canvas, int16_t index, bool gray)
{
    const DrawNode& node = gDrawNode[index];
    const int16_t count = node.PointCount;
    RequirePoints(node, count);
    canvas.setDrawMode(platform::R2_COPYPEN);
    int32_t colour = kPlanBlack;
    if (!gray) {
        canvas.setDrawWidth(4);
    } else {
        canvas.setDrawWidth(1);
        canvas.setDrawStyle(platform::vbSolid);
        colour = gDottedLineColor;
    }
    CommonETCModule::ToViewPointsAt(canvas.ScaleLeft(), canvas.ScaleTop(), node.Points, count, gViewScaleX, gViewScaleY);
    if (!gray) {
        // On list 13 the plane record belongs to the node QueryLink points at, while hatch
        // direction and outline still go by this node.
        const int16_t planeNode = node.List == 13 ? node.QueryLink : index;
        const YanePlaneRec& plane = gYaneRec[gDrawNode[planeNode].RecIndex];
        const int hatch = CommonVozurModule::GetRoofHatchStyle(index) == 1 ? platform::HS_VERTICAL
                                                                           : platform::HS_HORIZONTAL;
        const platform::Region rgn = platform::CreatePolygonRgn(gViewPoints.data(), count, platform::WINDING);
        if (IsSelected(node)) {
            {
                // The guard ends before the circle and arrow, so these canvas calls find the DC's
                // former pen, brush and raster operation again.
                DcGuard guard(canvas);
                guard.dc().FillRgn(rgn, platform::CreateHatchBrush(hatch, kPlanRed));
            }
            canvas.Circle(plane.EaveStart.x, plane.EaveStart.y, 100, 0xFFFF00);
            // The arrow stands at right angles to the eave and is as long: for an eave from (0, 0)
            // to (1000, 0), dx is 1000 and the tip is (0, -1000). The sums run in 64 bits, and a
            // tip outside the 32-bit range drops the arrow.
            const int64_t dx = int64_t(plane.EaveEnd.x) - plane.EaveStart.x;
            const int64_t dy = int64_t(plane.EaveEnd.y) - plane.EaveStart.y;
            const int64_t tx = plane.EaveStart.x + dy, ty = plane.EaveStart.y - dx;
            if (tx >= INT32_MIN && tx <= INT32_MAX && ty >= INT32_MIN && ty <= INT32_MAX)
                CommonVozurModule::DrawDirectionArrow(canvas, plane.EaveStart, {int32_t(tx), int32_t(ty)}, 0xFFFF00,
                                                      false, platform::R2_XORPEN, 1.0f);
        } else {
            DcGuard guard(canvas);
            const int32_t c = node.Generated != 0 ? platform::RgbColor(0, 100, 100) : platform::RgbColor(0, 0, 255);
            guard.dc().FillRgn(rgn, platform::CreateHatchBrush(hatch, platform::COLORREF(c)));
        }
    }
    if (gHighlightAllMode == 1)
        colour = kPlanRed;
    // The arrow is asked for with R2_XORPEN, so copy mode is set again before the outline.
    canvas.setDrawMode(platform::R2_COPYPEN);
    // Dots show only at width 1, which the gray branch has set; of the gray planes just the
    // generated ones are dotted.
    canvas.setDrawStyle(gray && node.Generated != 0 ? platform::vbDot : platform::vbSolid);
    DrawClosedPolyline(canvas, node, colour);
}

void DrawEavesOutline(platform::Canvas& canvas, int16_t index)
{
    const DrawNode& node = gDrawNode[index];
    canvas.setDrawMode(platform::R2_COPYPEN);
    canvas.setDrawWidth(2);
    // Generated outlines are cyan, the others blue: the low byte of a colour value is red.
    DrawClosedPolyline(canvas, node, node.Generated != 0 ? 0xFFFF00 : 0xFF0000);
}

void DrawRoofLine(platform::Canvas& canvas, int16_t index)
{
    const DrawNode& node = gDrawNode[index];
    const YaneLineRec& rec = gYaneLineRec[node.RecIndex];
    RequirePoints(node, 2);
    canvas.setDrawMode(platform::R2_COPYPEN);
    canvas.setDrawWidth(2);
    const PlanPoint a = node.Points[0], b = node.Points[1];
    PlanVec u;
    double len = 0;
    CommonETCModule::VectorAndLength(a, b, u, len);
    int32_t colour;
    // A LineType outside 1 to 4 draws nothing.
    switch (rec.LineType) {
    case 1: colour = platform::RgbColor(0, 255, 0); break;
    case 2: colour = platform::RgbColor(255, 125, 0); break;
    case 3: colour = 0xFF00FF; break;
    case 4: colour = platform::RgbColor(255, 125, 125); break;
    default: return;
    }
    // The line is moved sideways along (-u.y, u.x): with u = (1, 0) and both scales 10, oy is 20
    // plan units, two pixels.
    const double ox = -2.0 * u.y * gViewScaleY, oy = 2.0 * u.x * gViewScaleX;
    canvas.Line(a.x + ox, a.y + oy, b.x + ox, b.y + oy, colour);
}

void DrawRoofItem(platform::Canvas& canvas, int16_t index, bool gray)
{
    const DrawNode& node = gDrawNode[index];
    RequirePoints(node, 2);
    const int16_t kind = node.Kind & KindFlag::KindMask;
    // Entotu keeps black in a gray drawing.
    int32_t colour = (gray && kind != ObjKind::Entotu) ? gDottedLineColor : kPlanBlack;
    if (IsSelected(node) || gHighlightAllMode == 1)
        colour = kPlanRed;
    PlanPoint p1 = node.Points[0], p2 = node.Points[1];
    // RecIndex counts in a different table for each kind, so the kind has to be settled before a
    // record is read.
    if (kind == ObjKind::Douma) {
        YaneModule::DrawDouma(canvas, p1, p2, gDoumaRec[node.RecIndex], colour);
    } else if (kind == ObjKind::Entotu) {
        YaneModule::DrawEntotu(canvas, p1, p2, gEntotuRec[node.RecIndex], colour);
    } else {
        RoofWindRec& rec = gRoofWindRec[node.RecIndex];
        YaneModule::DrawRoofWindow(canvas, p1, p2, rec, colour, gRoofWindText[node.RecIndex]);
    }
}

} // namespace PlanDrawDetail
