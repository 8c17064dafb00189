// Walls, handrails, columns, storey perimeters and foundation lines.
#include "plan/dispatch/draw_object.h"
#include "plan/dispatch/plan_draw_kinds.h"
#include "plan/draw/columns.h"
#include "plan/geometry/outline_loops.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/geometry/view_mapping.h"
#include "plan/model/kind_records.h"
#include "plan/model/storey_levels.h"
#include "plan/model/storeys.h"
#include "plan/model/wall_class.h"
#include "platform/draw/canvas.h"

namespace PlanDrawDetail {

namespace {

// Lists 7, 8 and 9 stand for storeys 1, 2 and 3; for another list the height of storey 0 is asked
// for.
int32_t storeyHeightOfList(int16_t list)
{
    const int16_t storey = list == 7 ? 1 : list == 8 ? 2 : list == 9 ? 3 : 0;
    return CommonETCModule::GetStoreyHeight(storey);
}

} // namespace

// The colour is settled first, by line type, then gray, then selection. Column types leave early
// through DrawColumnSymbol, and what remains is stroked as a two-point path with a geometric pen.
void DrawWallFamily(platform::Canvas& canvas, int16_t index, bool gray)
{
    const DrawNode& node = gDrawNode[index];
    const int16_t r = node.RecIndex;
    const KabeRec& rec = gKabeRec[r];
    RequirePoints(node, 2);
    // The switch below compares the whole word, while the column test uses its low byte alone. A
    // word of 0x105 matches no case and stays black, yet is still drawn as a type 5 column.
    const int16_t word = rec.LineType;
    const int16_t type = int16_t(word & 0xFF);
    int32_t colour = kPlanBlack;
    // A wall with no height entered, or one at least as high as its storey, is black; a lower wall
    // takes the lighter colour passed in.
    auto heightColour = [&](int32_t lower) {
        const int32_t h = rec.Heights1.inRange(0) ? rec.Heights1[0] : 0;
        return (h == 0 || h >= storeyHeightOfList(node.List)) ? kPlanBlack : lower;
    };
    switch (word) {
    case 0:
        canvas.setDrawMode(platform::R2_COPYPEN);
        colour = heightColour(platform::RgbColor(128, 128, 128));
        break;
    case 1:
        canvas.setDrawMode(platform::R2_COPYPEN);
        colour = platform::RgbColor(128, 128, 128);
        break;
    case 2: colour = platform::RgbColor(64, 64, 64); break;
    case 4:
        canvas.setDrawMode(platform::R2_COPYPEN);
        colour = heightColour(platform::RgbColor(200, 200, 200));
        break;
    default: break;
    }
    if (gray)
        colour = gDottedLineColor;
    // Tested after gray, so a selected wall stays red even in a grayed plan.
    if (IsSelected(node) || gHighlightAllMode == 1)
        colour = kPlanRed;

    const PlanPoint p0 = node.Points[0], p1 = node.Points[1];
    if (type == 3 || (type >= 5 && type <= 10)) {
        Geom2Module::DrawColumnSymbol(canvas, type, p0.x, p0.y, p1.x, p1.y, platform::COLORREF(colour));
        return;
    }

    int32_t band = 0;
    bool havePen = false;
    int cap = platform::PS_ENDCAP_SQUARE;
    const bool isKabe = KabeModule::IsKabe(r) != 0;
    if (isKabe || word == 0 || word == 2 || word == 4) {
        band = CommonVozurModule::WallPenWidth();
        havePen = true;
    } else if (word == 1) {
        // 100 mm in pixels, with the lowest bit set to make the width odd. At 10 mm per pixel 10
        // becomes 11, and the white core of 9 then leaves one pixel on either side.
        band = gViewScaleX > 0 ? (RoundToLong(100.0 / gViewScaleX) | 1) : 1;
        havePen = true;
        cap = platform::PS_ENDCAP_ROUND;
    } else if (word == 20) {
        band = 0;
        havePen = true;
        cap = platform::PS_ENDCAP_ROUND;
    }
    const int32_t penColour = KabeModule::IsWhiteFillKabe(r) ? kPlanWhite : colour;

    DcGuard guard(canvas);
    platform::Dc& dc = guard.dc();
    // Fills the view points that BuildOutlinePath reads, so it has to come before the path is
    // built.
    CommonETCModule::ToViewPointsAt(canvas.ScaleLeft(), canvas.ScaleTop(), node.Points, 2, gViewScaleX, gViewScaleY);
    BuildOutlinePath(dc, 2, false);
    if (havePen)
        dc.SelectPen(GeometricPen(cap, platform::PS_JOIN_ROUND, band, penColour));
    // Stroking uses the pen selected at this moment and consumes the path, which is why the
    // handrail core builds its path a second time.
    dc.StrokePath();
    dc.AbortPath();
    if (word == 1) {
        // The handrail's white core leaves its two edges as parallel lines.
        BuildOutlinePath(dc, 2, false);
        dc.SelectPen(GeometricPen(platform::PS_ENDCAP_ROUND, platform::PS_JOIN_ROUND, band - 2, kPlanWhite));
        dc.StrokePath();
        dc.AbortPath();
    }
}

void DrawStoreyPerimeter(platform::Canvas& canvas, int16_t index)
{
    const DrawNode& node = gDrawNode[index];
    if (node.PointCount < 1)
        return;
    RequirePoints(node, node.PointCount);
    // Each loop (separate buildings, courtyards) on its own.
    auto sides = [&](int64_t colour) {
        OutlineLoops::ForEachSide({node.Points.data(), std::size_t(node.PointCount)},
                                  [&](PlanPoint a, PlanPoint b) { canvas.Line(a.x, a.y, b.x, b.y, colour); });
    };
    canvas.setDrawMode(platform::R2_COPYPEN);
    canvas.setDrawWidth(1);
    canvas.setDrawStyle(platform::vbSolid);
    // The white solid pass wipes what lies under the sides, so the gaps between the dots of the
    // second pass show white.
    sides(kPlanWhite);
    canvas.setDrawStyle(platform::vbDot);
    sides(-1);
}

void DrawFoundationLine(platform::Canvas& canvas, int16_t index)
{
    const DrawNode& node = gDrawNode[index];
    RequirePoints(node, 2);
    canvas.setDrawMode(platform::R2_COPYPEN);
    canvas.setDrawWidth(3);
    // Colour values hold red in the lowest byte: 0xFF is red for code 0 and 0xFF00 is green for
    // code 1.
    const int32_t colour = node.Code == 0 ? 0xFF : node.Code == 1 ? 0xFF00 : kPlanBlack;
    canvas.Line(node.Points[0].x, node.Points[0].y, node.Points[1].x, node.Points[1].y, colour);
}

} // namespace PlanDrawDetail
