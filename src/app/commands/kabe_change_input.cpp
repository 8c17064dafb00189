// Wall-type change (command 8): a stretch of one edge of the
// storey perimeter becomes a segment with a wall type of its own; a
// segment under the pointer is highlighted and a click offers to delete it.
#include "app/plan_services.h"
#include "app/vozur_form.h"
#include "estimate/sheet_module.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/hit/hit_test.h"
#include "plan/model/edge_finders.h"
#include "plan/model/grid_table.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/storey_levels.h"
#include "plan/model/undo.h"
#include "platform/draw/picturebox.h"
#include "platform/draw/vb_units.h"
#include "platform/sys/uihooks.h"
#include "platform/vb/numeric.h"

namespace {
// Turns two clicks on the same perimeter edge into a two-point node with a linked record; cmdStep
// tells which click comes next. Mouse moves first run the hover, which keeps the segment under the
// pointer in selectNode, and while that is set a left click leads to the delete question instead
// of drawing. Otherwise moves put the snapped foot of the pointer into inputPt1 or inputPt2 and
// stretch the overlay line. The second click tests edge and length before anything is added, then
// sets an undo point and returns to step 0.
constexpr int16_t kSegmentCode = 1;

bool isSegment(int16_t node)
{
    // The selection flag is masked out so that a segment still counts while it is highlighted;
    // otherwise a hovered one could be neither released nor deleted.
    const DrawNode* d = gDrawNode.find(node);
    return d && (d->Kind & ~KindFlag::Selected) == ObjKind::Kabe && d->Code == kSegmentCode;
}

platform::OverlayLine& lineShape0(platform::PictureBox& c)
{
    return c.OverlayLineItem(QStringLiteral("LineShape"), 0);
}

// Tolerance of the perimeter pick: half a grid pitch, in tenths of a pixel.
int16_t halfPitch() { return int16_t(vb::CInt(gGridPitch / 2)); }
} // namespace

void VozurForm::DrawKabesiyouHenkouSelect(int16_t dp)
{
    if (dp == selectNode)
        return;
    // The old highlight is taken off before a new one is set; selectNode is reset last because the
    // redraw still needs its number.
    if (selectNode != -1 && isSegment(selectNode)) {
        ClearAllSelect();
        planServices().DrawObject(*mainCanvas, selectNode, 1);
        mainCanvas->Refresh();
        selectNode = -1;
    }
    if (dp != -1 && isSegment(dp)) {
        selectNode = dp;
        SetSelect(dp, 1);
        planServices().DrawObject(*mainCanvas, dp, 1);
        mainCanvas->Refresh();
    }
}

void VozurForm::KabeChangeHover(float x, float y)
{
    const PlanPoint p{RoundToLong(x), RoundToLong(y)};
    PlanPoint a, b;
    int16_t h = CommonVozurModule::HitTestEdgesOfKind(p, GetGaisyuType(), ObjKind::Kabe, kSegmentCode, a, b, 0, -1);
    // Near an end the pointer may start a new segment there.
    if (h != -1) {
        // With a pitch of 910, the outer 91 at each end of a segment do not count as a hit, so a
        // click there draws instead of asking to delete.
        const double near = gGridPitch / 10;
        if (CommonModule::Distance(p, a) <= near || CommonModule::Distance(p, b) <= near)
            h = -1;
    }
    DrawKabesiyouHenkouSelect(h);
}

// The pointer's foot on the nearest perimeter edge, snapped; false when no
// edge is near. The edge's element goes to perimeter.
bool VozurForm::KabeChangeEdgePoint(float x, float y, int shift, PlanPoint& out, int16_t& perimeter)
{
    PlanPoint s, e;
    perimeter = CommonETCModule::FindEdgeInList(GetGaisyuType(), RoundToLong(x), RoundToLong(y), 0, halfPitch(), s, e);
    if (perimeter == -1)
        return false;
    double la = 0, lb = 0, lc = 0;
    CommonETCModule::LineEquation(s, e, la, lb, lc);
    float px = x, py = y;
    CommonETCModule::ProjectPointOnLineF(la, lb, lc, px, py);
    // Snapping after the projection can move the point off the edge again, one reason why
    // KabeChangeMouseMove still tests the pair with KabeChangeOnOneEdge.
    SnapToGridOrAux(px, py, out, shift);
    return true;
}

bool VozurForm::KabeChangeOnOneEdge(int16_t perimeter, PlanPoint a, PlanPoint b) const
{
    const DrawNode* d = gDrawNode.find(perimeter);
    return d && CommonVozurModule::ClassifySegmentOnPolygon(d->Points, d->PointCount, a, b) == 4;
}

void VozurForm::KabeChangeMouseMove(int button, int shift, float x, float y)
{
    (void)button;
    platform::PictureBox& c = *mainCanvas;
    KabeChangeHover(x, y);
    int16_t perimeter = -1;
    if (cmdStep == 0) {
        PlanPoint p;
        if (!KabeChangeEdgePoint(x, y, shift, p, perimeter) || selectNode != -1) {
            c.Shape(QStringLiteral("rectShape")).Visible = false;
            return;
        }
        inputPt1 = p;
        DrawPointMark(inputPt1);
        return;
    }
    if (selectNode != -1)
        return;
    PlanPoint p;
    if (!KabeChangeEdgePoint(x, y, shift, p, perimeter))
        return;
    inputPt2 = p;
    // The line's end follows only while both points lie on one edge; past a corner it stays at the
    // last valid end.
    if (KabeChangeOnOneEdge(perimeter, inputPt1, inputPt2)) {
        platform::OverlayLine& l = lineShape0(c);
        l.X2 = inputPt2.x;
        l.Y2 = inputPt2.y;
        l.Visible = true;
        DrawPointMark(inputPt2);
    }
}

void VozurForm::KabeChangeAskDelete()
{
    if (!isSegment(selectNode))
        return;
    if (vb::MsgBox(QStringLiteral("削除しますか?"), vb::vbYesNo | vb::vbExclamation) != vb::vbYes)
        return;
    // Reset before the deletion, so that the next hover does not take a removed node for the
    // current highlight. What gets deleted is the selection the hover made with SetSelect.
    selectNode = -1;
    CommonETCModule::DeleteSelectedObjects(GetGaisyuType());
    UndoModule::CommitUndo();
    DrawVozur();
}

void VozurForm::KabeChangeMouseDown(int button, int shift, float x, float y)
{
    platform::PictureBox& c = *mainCanvas;
    const PlanPoint p{RoundToLong(x), RoundToLong(y)};
    PlanPoint s, e;
    if (cmdStep == 0) {
        if (!(button & platform::vbLeftButton))
            return;
        if (selectNode != -1) {
            KabeChangeAskDelete();
            return;
        }
        if (CommonETCModule::FindEdgeInList(GetGaisyuType(), p.x, p.y, 0, halfPitch(), s, e) == -1)
            return;
        SnapToGridOrAux(x, y, inputPt1, shift);
        platform::OverlayLine& l = lineShape0(c);
        l.X1 = inputPt1.x;
        l.Y1 = inputPt1.y;
        l.X2 = inputPt1.x;
        l.Y2 = inputPt1.y;
        l.BorderColor = 0xFFFF;
        l.BorderWidth = 2;
        l.Visible = true;
        cmdStep = 1;
        return;
    }
    if (c.hasOverlay(QStringLiteral("LineShape"), 0))
        lineShape0(c).Visible = false;
    if (!(button & platform::vbLeftButton)) {
        if (button & platform::vbRightButton)
            cmdStep = 0;
        return;
    }
    if (selectNode != -1) {
        KabeChangeAskDelete();
        // Whatever the answer was, step 1 goes on with its first point, so the line hidden above
        // is shown again.
        lineShape0(c).Visible = true;
        return;
    }
    const int16_t perimeter = CommonETCModule::FindEdgeInList(GetGaisyuType(), p.x, p.y, 0, halfPitch(), s, e);
    if (perimeter == -1)
        return;
    SnapToGridOrAux(x, y, inputPt2, shift);
    // A refused second click keeps step 1 and the first point; the next move along the same edge
    // shows the line again. The length test refuses two clicks on the same spot.
    if (!KabeChangeOnOneEdge(perimeter, inputPt1, inputPt2) || CommonModule::Distance(inputPt1, inputPt2) < 1)
        return;

    const int16_t node = CommonETCModule::AddDrawLink(GetGaisyuType());
    if (node == -1) {
        cmdStep = 0;
        return;
    }
    DrawNode& d = gDrawNode[node];
    d.Kind = ObjKind::Kabe;
    d.Code = kSegmentCode;
    d.PointCount = 2;
    d.Points.redim(2);
    d.Points[0] = inputPt1;
    d.Points[1] = inputPt2;
    // The node exists before its record, so a failure here has to take the node out again;
    // RecIndex is set only once the record is known to exist.
    const int16_t r = FileIOModule::AllocKabeRec();
    KabeRec* rec = gKabeRec.find(r);
    if (!rec) {
        // No record to hold the segment's values: no segment.
        CommonETCModule::DeleteDrawObject(node);
        cmdStep = 0;
        return;
    }
    d.RecIndex = r;
    {
        // Owner and RecIndex point at each other and must be kept in step. Both height entries
        // start equal, at the storey height of curKai.
        rec->Owner = node;
        rec->LineType = 2;
        const int32_t h = CommonETCModule::GetStoreyHeight(curKai);
        rec->Heights1[0] = h;
        rec->Heights1[1] = h;
        rec->SheetId = SheetModule::GetOtherDefaultSheet(3);
        rec->Value1 = SheetModule::GetOtherDefaultSheet(4);
    }
    UndoPoint(QStringLiteral("仕様変更の入力"));
    UndoModule::RecordNewAdded(node);
    DrawVozur();
    cmdStep = 0;
}
