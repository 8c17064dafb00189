// Fittings, fixtures, part objects, stair pieces and dimension lines: the
// colour and line settings are decided here, the symbols are drawn by their
// own subsystems.
#include "elements/fixtures/bihin_module.h"
#include "elements/structure/stairs/kaidan_module.h"
#include "elements/structure/dimensions/sunpou_module.h"
#include "elements/fittings/tategu_module.h"
#include "plan/dispatch/plan_draw_kinds.h"
#include "plan/draw/plan_draw.h"
#include "plan/geometry/view_mapping.h"
#include "plan/model/kind_records.h"
#include "platform/draw/canvas.h"

namespace PlanDrawDetail {

void DrawFitting(platform::Canvas& canvas, int16_t index, bool gray)
{
    DrawNode& node = gDrawNode[index];
    int16_t rec = node.RecIndex;
    TateguRec& t = gTateguRec[rec];
    RequirePoints(node, 2);
    canvas.setDrawMode(platform::R2_COPYPEN);
    canvas.setDrawWidth(1);
    // A gray request comes in as a dotted canvas; the symbol itself is drawn solid and shows gray
    // by colour alone.
    canvas.setDrawStyle(platform::vbSolid);
    int32_t colour = gray ? gDottedLineColor : kPlanBlack;
    if (IsSelected(node) || gHighlightAllMode == 1)
        colour = kPlanRed;
    // Fittings that existed before the remodel stay gray even when selected.
    if (IsRemodel() && t.SheetId < 1)
        colour = gDottedLineColor;
    TateguModule::DrawTateguSymbol(canvas, t.TypeCode, node.Points[0].x, node.Points[0].y, node.Points[1].x,
                                   node.Points[1].y, node.Code, t.PanelCount, colour, t.Options, t.Width, rec);
}

void DrawFixture(platform::Canvas& canvas, int16_t index, bool gray)
{
    DrawNode& node = gDrawNode[index];
    BihinRec& rec = gBihinRec[node.RecIndex];
    // Record and side sit in two tables under the same RecIndex.
    int16_t& side = gBihinSub[node.RecIndex];
    RequirePoints(node, 2);
    int32_t colour = kPlanBlack;
    // Width 1 is set for gray only; otherwise the symbol starts with the width the canvas already
    // has. The style ends up solid in both cases.
    if (gray) {
        canvas.setDrawWidth(1);
        canvas.setDrawStyle(platform::vbSolid);
        colour = gDottedLineColor;
    }
    // Selection and highlight are tested after the gray choice and win over it; there is no
    // remodel test here as in DrawFitting.
    if (IsSelected(node) || gHighlightAllMode == 1)
        colour = kPlanRed;
    canvas.setForeColor(platform::COLORREF(colour));
    canvas.setDrawStyle(platform::vbSolid);
    BihinModule::DrawBihinSymbol(canvas, node.Code, node.Points[0].x, node.Points[0].y, node.Points[1].x,
                                 node.Points[1].y, colour, rec.Width, rec.Depth, side);
}

void DrawPartObject(platform::Canvas& canvas, int16_t index, bool gray)
{
    DrawNode& node = gDrawNode[index];
    BuhinRec& rec = gBuhinRec[node.RecIndex];
    RequirePoints(node, 2);
    int32_t colour = gray ? gDottedLineColor : kPlanBlack;
    if (IsSelected(node) || gHighlightAllMode == 1)
        colour = kPlanRed;
    // Copies, so the node's points stay put whatever the symbol drawer does with its arguments.
    PlanPoint p1 = node.Points[0], p2 = node.Points[1];
    BihinModule::DrawBihinLineSymbol(canvas, p1, p2, rec, colour);
}

void DrawStairPiece(platform::Canvas& canvas, int16_t index, bool gray)
{
    DrawNode& node = gDrawNode[index];
    KaidanRec& rec = gKaidanRec[node.RecIndex];
    if (IsRemodel()) {
        // A piece is judged by the stairs record of its group head.
        int16_t sheet = rec.SheetId;
        // With the piece's own SheetId 5 and the head's 0, sheet becomes 0 and the piece is gray,
        // so a group of stair pieces shares one state. A GroupHead of -1 leaves the piece's own
        // record in charge.
        if (node.GroupHead != -1) {
            const DrawNode& head = gDrawNode[node.GroupHead];
            sheet = gKaidanRec[head.RecIndex].SheetId;
        }
        if (sheet < 1)
            gray = true;
    }
    int32_t colour = gray ? gDottedLineColor : kPlanBlack;
    if (IsSelected(node) || gHighlightAllMode == 1)
        colour = kPlanRed;
    // The canvas may still have the dotted style of the request; a piece that is not gray never
    // arrives dotted.
    if (gray)
        canvas.setDrawStyle(platform::vbSolid);
    // The drawer gets the next part's shape along with this piece's own data, so a change to one
    // piece can alter how its neighbour looks.
    int16_t next = KaidanModule::GetNextKaidanPartShape(index);
    int16_t flag = -1;
    int16_t count = node.PointCount;
    KaidanModule::DrawKaidan(canvas, node.Points, count, node.Code, rec.Width, colour, rec.Steps, rec.Flags, next,
                             flag);
}

void DrawDimension(platform::Canvas& canvas, int16_t index, bool gray)
{
    // Dimension lines are left out of gray drawings altogether instead of changing colour.
    if (gray)
        return;
    SunpouModule::DrawSunpouElement(canvas, index);
}

} // namespace PlanDrawDetail
