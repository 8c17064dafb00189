// Box input (a rectangle by two corners) and polygon input (a closed outline
// point by point) on the plan canvas, and the completion of a new room.
#include <cmath>
#include <cstdlib>

#include "app/plan_services.h"
#include "app/vozur_form.h"
#include "elements/structure/roofs/yane_module.h"
#include "estimate/rooms/room_module.h"
#include "plan/model/naikan_tables.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/storeys.h"
#include "plan/model/undo.h"
#include "platform/draw/picturebox.h"
#include "platform/sys/uihooks.h"
#include "platform/vb/numeric.h"

namespace {
// Builds rectangles and polygons from mouse input and hands the finished outline to the running
// command, which makes a room, eave line, site, figure, ceiling shape or roof plane of it. In box
// input cmdStep 1 means that the first corner is set; in polygon input a positive cmdStep is the
// number of points laid, and line shape cmdStep - 1 is the rubber edge. A roof plane needs two
// more presses, for the eave point and the direction, which both inputs pass to
// RoofPlaneEaveMouseDown. Rooms, drawn or retyped, are completed by InitNewRoom.
constexpr int kLeft = 1;
constexpr int kRight = 2;

// v to the nearest whole number, halved toward zero.
double half(double v) { return double(vb::CLng(v) / 2); }

// A palette value as a whole millimetre count; values beyond 32 bits read 0.
int32_t toLong(double v)
{
    // Written as a negated comparison so that a NaN, which fails every comparison, also gives 0.
    if (!(std::fabs(v) < 2147483647.0))
        return 0;
    return vb::CLng(v);
}

QString number(int64_t v) { return QString::number(v); }
} // namespace

// ---- box input ------------------------------------------------------------------------

void VozurForm::BoxInputMouseMove(int button, int shift, float x, float y)
{
    (void)button;
    PlanPoint p;
    SnapToGridOrAux(x, y, p, shift);
    // Step 1 stretches the rectangle and step 3 the direction arrow; the other two only track the
    // snapped point. Steps 2 and 3 belong to command 38.
    switch (cmdStep) {
    case 0:
    case 2:
        inputPt1 = p;
        DrawPointMark(inputPt1);
        break;
    case 1: {
        // Snapping maps many pointer positions to one point, so an unchanged point needs no
        // redraw.
        if (p == inputPt2)
            return;
        inputPt2 = p;
        DrawRect(inputPt1, inputPt2);
        // DrawRect has to come first, because the labels below are placed from this shape's
        // position and size.
        const platform::OverlayShape& r = mainCanvas->Shape(QStringLiteral("rectShape"));
        // Widened to 64 bits, since two 32-bit coordinates can differ by more than 32 bits hold.
        const int64_t dx = std::llabs(int64_t(inputPt1.x) - inputPt2.x);
        const int64_t dy = std::llabs(int64_t(inputPt1.y) - inputPt2.y);
        SetSizeLabelCaption(0, number(dx));
        platform::OverlayLabel& w = SizeLabel(0);
        // Centres the label: with a rectangle 1000 wide and a label 301 wide, half(699) puts it
        // 349 from the left edge. A label wider than the rectangle gets a negative offset and
        // sticks out on both sides.
        w.Left = r.Left + half(r.Width - w.Width);
        w.Top = r.Top - (w.Height + 45);
        w.Visible = true;
        SetSizeLabelCaption(1, number(dy));
        platform::OverlayLabel& h = SizeLabel(1);
        h.Left = r.Left - (h.Width + 90);
        h.Top = r.Top + half(r.Height - h.Height);
        h.Visible = true;
        if (curCmd == 1) {
            // The sides are multiplied as doubles, because two sides near 4294967295 would
            // overflow a signed 64-bit product.
            const float a = RoomModule::EvalRoomArea(double(dx) * double(dy), -1);
            if (a < 0.00001f) {
                SizeLabel(2).Visible = false;
            } else {
                SetSizeLabelCaption(2, vb::CStr(a) + QStringLiteral("帖"));
                platform::OverlayLabel& t = SizeLabel(2);
                t.Left = r.Left + half(r.Width - t.Width);
                t.Top = r.Top + half(r.Height - t.Height);
                t.Visible = true;
            }
        }
        break;
    }
    case 3:
        // Drawing the same arrow a second time erases it. inputPt2 must therefore still hold the
        // old end here, and is changed only before the second call.
        planServices().DrawMeasureLine(*mainCanvas, basePt, inputPt2, 0xFFFF00, 7, 1.0f);
        inputPt2 = p;
        DrawPointMark(inputPt2);
        planServices().DrawMeasureLine(*mainCanvas, basePt, inputPt2, 0xFFFF00, 7, 1.0f);
        break;
    default:
        break;
    }
}

// The first left press sets a corner and the second completes the shape; a right press in between
// drops the rectangle.
void VozurForm::BoxInputMouseDown(int button, int shift, float x, float y)
{
    if (curCmd == 42)
        return;
    PlanPoint p;
    SnapToGridOrAux(x, y, p, shift);
    platform::OverlayShape& r = mainCanvas->Shape(QStringLiteral("rectShape"));
    if (cmdStep == 0) {
        if (button != kLeft)
            return;
        cmdStep = 1;
        inputPt1 = p;
        // Equal corners start the rectangle at zero size, and the next move to another point
        // stretches it.
        inputPt2 = inputPt1;
        r.BorderWidth = 1;
        r.BorderStyle = 3;
        DrawRect(inputPt1, inputPt2);
        return;
    }
    if (cmdStep != 1) {
        if (curCmd == 38 && (cmdStep == 2 || cmdStep == 3))
            RoofPlaneEaveMouseDown(button, p);
        return;
    }
    if (button == kLeft) {
        // The step goes back before the switch, so a case that gives up with break leaves the
        // input ready for a new box. Command 38 sets its own step afterwards.
        cmdStep = 0;
        r.Visible = false;
        HideSizeLabels(2);
        switch (curCmd) {
        case 1: {
            const int16_t n = SetDrawRect(GetRoomType());
            if (n == -1)
                break;
            // The -1 lets InitNewRoom also create the fixture that belongs to the room type;
            // ChangeRoomName passes 0 and gets none.
            InitNewRoom(n, -1);
            if (gRemodelMode != 0) {
                DrawNode& node = gDrawNode[n];
                // In this mode a drawn room gets bit 0x20, in the node and the record alike: 0x03
                // becomes 0x23. ChangeRoomName clears the same bit.
                node.Code = int16_t(node.Code | 0x20);
                if (RoomRec* rec = gRoomRec.find(node.RecIndex))
                    rec->Flags = node.Code;
            }
            UndoPoint(QStringLiteral("部屋の入力"));
            DrawVozur();
            mainCanvas->Refresh();
            break;
        }
        case 6: {
            const int16_t n = SetDrawRect(10);
            if (n == -1)
                break;
            gDrawNode[n].Kind = 0;
            UndoPoint(QStringLiteral("軒線の入力"));
            DrawVozur();
            break;
        }
        case 55: {
            const int16_t n = SetDrawRect(GetRoomType());
            if (n == -1)
                break;
            gDrawNode[n].Kind = ObjKind::Polygon;
            gDrawNode[n].Code = 1;
            UndoPoint(QStringLiteral("四角の入力"));
            // InitNewRoom records rooms for undo itself, but a plain figure does not pass through
            // it and is recorded here.
            UndoModule::RecordNewAdded(n);
            DrawVozur();
            break;
        }
        case 57:
            break;
        case 28: {
            const int16_t n = SetDrawRect(10);
            if (n == -1)
                break;
            SetupNokiBase(n);
            UndoPoint(QStringLiteral("軒線の入力"));
            DrawVozur();
            break;
        }
        case 38: {
            // The outline waits for the eave point and the direction.
            PlanRect box{inputPt1.x, inputPt1.y, inputPt2.x, inputPt2.y};
            if (!CommonETCModule::NormalizeRect(box))
                break;
            polyPtCapacity = 4;
            polyPts.redim(polyPtCapacity);
            polyPts[0] = {box.x1, box.y1};
            polyPts[1] = {box.x2, box.y1};
            polyPts[2] = {box.x2, box.y2};
            polyPts[3] = {box.x1, box.y2};
            polyPtCount = 4;
            // Replaces the 0 set above, so that the next presses go to RoofPlaneEaveMouseDown.
            cmdStep = 2;
            for (int16_t i = 0; i < 4; ++i)
                LoadLineShape(i, 3, 1, 13, 0xFFFF);
            ShowLineShape(0, polyPts[3], polyPts[0]);
            for (int16_t i = 1; i < 4; ++i)
                ShowLineShape(i, polyPts[i - 1], polyPts[i]);
            YaneSelectForm.get().YaneInputState(1);
            UndoPoint(QStringLiteral("屋根の入力"));
            break;
        }
        case 45: {
            const int16_t n = SetDrawRect(11);
            if (n == -1)
                break;
            InitSiteObject(n, 0, true);
            UndoPoint(QStringLiteral("地面の入力"));
            DrawVozur();
            break;
        }
        case 66: {
            if (inputPt1 == inputPt2)
                break;
            PointArray corners;
            MakeRectPoints(inputPt1, inputPt2, corners);
            if (!AddTenjyouPolygon(corners, 4))
                break;
            UndoPoint(QStringLiteral("天井四角の入力"));
            DrawVozur();
            break;
        }
        default:
            break;
        }
        inputPt1 = p;
        DrawPointMark(inputPt1);
    } else if (button == kRight) {
        cmdStep = 0;
        inputPt1 = p;
        r.Visible = false;
        DrawPointMark(inputPt1);
        HideSizeLabels(2);
    }
}

// ---- polygon input ----------------------------------------------------------------------

void VozurForm::PolygonInputMouseMove(int button, int shift, float x, float y)
{
    (void)button;
    PlanPoint p;
    SnapToGridOrAux(x, y, p, shift);
    // Zero means no outline yet, a positive value counts the points laid, and -1 and -2 are the
    // eave point and direction steps.
    const int16_t n = cmdStep;
    if (n == 0) {
        inputPt1 = p;
        DrawPointMark(inputPt1);
        SizeLabel(0).Visible = false;
        SizeLabel(1).Visible = false;
        return;
    }
    if (n == -2) {
        // The direction arrow follows the pointer.
        planServices().DrawMeasureLine(*mainCanvas, basePt, inputPt2, 0xFFFF00, 7, 1.0f);
        inputPt2 = p;
        DrawPointMark(inputPt2);
        planServices().DrawMeasureLine(*mainCanvas, basePt, inputPt2, 0xFFFF00, 7, 1.0f);
        return;
    }
    if (n < 0) {
        inputPt2 = p;
        DrawPointMark(inputPt2);
        return;
    }
    if (p == inputPt2)
        return;
    inputPt2 = p;
    DrawPointMark(inputPt2);
    // The last fixed point and the rubber edge share the index n - 1, so with three points laid
    // both are number 2.
    const PlanPoint* last = polyPts.find(n - 1);
    platform::OverlayLine& line = mainCanvas->OverlayLineItem(QStringLiteral("LineShape"), n - 1);
    const double x1 = line.X1, y1 = line.Y1;
    if (last) {
        // Command 46 shows the edge's true length in one label; the others show its horizontal and
        // vertical extents in two.
        if (curCmd == 46) {
            SetSizeLabelCaption(0, number(CommonModule::Distance(*last, inputPt2)));
            platform::OverlayLabel& l = SizeLabel(0);
            // Centres the label on the edge: from 1000 to 2000 with a label 200 wide it starts at
            // 1400.
            l.Left = x1 + half(inputPt2.x - x1 - l.Width);
            l.Top = y1 + half(inputPt2.y - y1 - l.Height);
            l.Visible = true;
        } else {
            const int64_t dx = std::llabs(int64_t(inputPt2.x) - last->x);
            const int64_t dy = std::llabs(int64_t(inputPt2.y) - last->y);
            SetSizeLabelCaption(0, number(dx));
            platform::OverlayLabel& w = SizeLabel(0);
            w.Left = x1 + half(inputPt2.x - x1 - w.Width);
            w.Top = y1 + 45;
            // A horizontal or vertical edge has one extent of zero, and that label is hidden.
            w.Visible = dx != 0;
            SetSizeLabelCaption(1, number(dy));
            platform::OverlayLabel& h = SizeLabel(1);
            h.Left = x1 + 90;
            h.Top = y1 + half(inputPt2.y - y1 - h.Height);
            h.Visible = dy != 0;
        }
    }
    line.X2 = inputPt2.x;
    line.Y2 = inputPt2.y;
    line.BorderColor = 0xFFFF;
}

// A left press adds a point, or closes the outline when it falls on the first one; a right press
// takes back the last point. Points, lines and cmdStep have to change together, since the other
// handlers take their indexes from cmdStep.
void VozurForm::PolygonInputMouseDown(int button, int shift, float x, float y)
{
    PlanPoint p;
    SnapToGridOrAux(x, y, p, shift);
    platform::PictureBox& c = *mainCanvas;
    const int16_t n = cmdStep;
    if (n == 0) {
        if (button != kLeft)
            return;
        inputPt1 = p;
        polyPtCapacity = 10;
        polyPts.redim(polyPtCapacity);
        polyPtCount = 1;
        polyPts[0] = inputPt1;
        ShowLineShape(0, inputPt1, inputPt1);
        c.OverlayLineItem(QStringLiteral("LineShape"), 0).BorderColor = 0xFFFF;
        cmdStep = 1;
        return;
    }
    if (n < 0) {
        if (curCmd == 39 || curCmd == 65)
            RoofPlaneEaveMouseDown(button, p);
        return;
    }
    inputPt2 = p;
    if (button == kRight) {
        if (n == 1) {
            c.OverlayLineItem(QStringLiteral("LineShape"), 0).Visible = false;
            DrawPointMark(inputPt2);
            cmdStep = 0;
            lineShapeCount = 0;
        } else {
            cmdStep = int16_t(n - 1);
            c.UnloadOverlay(QStringLiteral("LineShape"), n - 1);
            // The redraw places the lines still in use.
            lineShapeCount = int16_t(n - 1);
            platform::OverlayLine& l = c.OverlayLineItem(QStringLiteral("LineShape"), n - 2);
            l.X2 = inputPt2.x;
            l.Y2 = inputPt2.y;
            --polyPtCount;
        }
        HideSizeLabels(2);
        return;
    }
    if (button != kLeft)
        return;
    const PlanPoint* lastP = polyPts.find(n - 1);
    if (!lastP)
        return;
    const PlanPoint last = *lastP;
    // A second press on the same point would add an edge of zero length.
    if (inputPt2 == last)
        return;
    platform::OverlayLine& rubber = c.OverlayLineItem(QStringLiteral("LineShape"), n - 1);
    rubber.X2 = inputPt2.x;
    rubber.Y2 = inputPt2.y;
    if (curCmd == 61 && n == 1)
        return;

    // Three points are the least that enclose an area, so with fewer a press on the first point
    // does not close.
    if (inputPt2 == inputPt1 && n > 2) {
        // Closing on the first point.
        if (!(std::fabs(CommonETCModule::PolygonArea2(polyPts, n)) > 1)
            || CommonModule::IntersectPolylineWithLine(polyPts, int16_t(n - 1), false, last, inputPt1) > 1) {
            vb::Beep();
            return;
        }
        switch (curCmd) {
        case 2: {
            const int16_t node = SetDrawPolygon(GetRoomType(), polyPts);
            if (node == -1)
                break;
            InitNewRoom(node, -1);
            if (gRemodelMode != 0) {
                DrawNode& e = gDrawNode[node];
                e.Code = int16_t(e.Code | 0x20);
                if (RoomRec* rec = gRoomRec.find(e.RecIndex))
                    rec->Flags = e.Code;
            }
            UndoPoint(QStringLiteral("部屋の入力"));
            DrawVozur();
            c.Refresh();
            break;
        }
        case 7: {
            const int16_t node = SetDrawPolygon(10, polyPts);
            if (node == -1)
                break;
            gDrawNode[node].Kind = 0;
            DrawVozur();
            break;
        }
        case 29: {
            const int16_t node = SetDrawPolygon(10, polyPts);
            if (node == -1)
                break;
            SetupNokiBase(node);
            DrawVozur();
            break;
        }
        case 46: {
            const int16_t node = SetDrawPolygon(11, polyPts);
            if (node == -1)
                break;
            InitSiteObject(node, gGaikouType, false);
            UndoPoint(QStringLiteral("地面の入力"));
            DrawVozur();
            break;
        }
        case 67:
            if (!AddTenjyouPolygon(polyPts, n))
                break;
            UndoPoint(QStringLiteral("天井多角の入力"));
            DrawVozur();
            break;
        default:
            break;
        }
        // Command 39 has no case in the switch, because its plane is made only after the direction
        // is known. It returns before the lines are cleared.
        if (curCmd == 39) {
            // The outline stays on the canvas until the eave point and the
            // direction are given.
            if (PlanPoint* q = polyPts.find(n))
                *q = inputPt2;
            // The closing point, if there is room for it, lies just past the counted points and is
            // not one of them.
            polyPtCount = n;
            cmdStep = -1;
            HideSizeLabels(2);
            YaneSelectForm.get().YaneInputState(1);
            return;
        }
        ClearLineShapes();
        return;
    }

    // Adding a point.
    const PlanPoint before = n == 1 ? last : polyPts[n - 2];
    // An ordinary edge may not meet the outline at all, whereas the closing edge is allowed one
    // hit, as it ends on the first point. The second test refuses a point lying back on the
    // preceding edge, within a tolerance of 3.
    if (CommonModule::IntersectPolylineWithLine(polyPts, int16_t(n - 1), false, last, inputPt2) > 0
        || (n > 1 && CommonModule::IsPointOnSegment(inputPt2, before, last, 3))) {
        vb::Beep();
        return;
    }
    // Space is made before the write, ten points at a time, and the points already laid are kept.
    if (polyPtCount >= polyPtCapacity) {
        polyPtCapacity = int16_t(polyPtCapacity + 10);
        polyPts.redimPreserve(polyPtCapacity);
    }
    polyPts[polyPtCount] = inputPt2;
    ++polyPtCount;
    // A zero-length line at the new point becomes the next rubber edge, which the following moves
    // stretch.
    ShowLineShape(n, inputPt2, inputPt2);
    c.OverlayLineItem(QStringLiteral("LineShape"), n).BorderColor = 0xFFFF;
    cmdStep = int16_t(n + 1);
    // Command 54 draws a single line, so it is finished at the second point without being closed.
    if (curCmd == 54 && cmdStep == 2) {
        const int16_t node = SetDrawPolygon(GetRoomType(), polyPts);
        if (node == -1) {
            ClearLineShapes();
            return;
        }
        gDrawNode[node].Kind = ObjKind::Polygon;
        gDrawNode[node].Code = 0;
        UndoPoint(QStringLiteral("線の入力"));
        UndoModule::RecordNewAdded(node);
        DrawVozur();
        ClearLineShapes();
    }
}

// ---- eave point and direction of a roof plane ------------------------------------------------

// The two clicks after a roof plane's outline (command 38 by two corners,
// steps 2 and 3; command 39 by points, steps -1 and -2), and the two clicks
// that give a selected roof plane a new eave (command 65, steps -1 and -2).
void VozurForm::RoofPlaneEaveMouseDown(int button, PlanPoint p)
{
    // Polygon input uses negative steps because its positive ones count points; box input has no
    // such count and goes on with 2 and 3.
    const bool box = curCmd == 38;
    const int16_t pickStep = box ? 2 : -1, directionStep = box ? 3 : -2;
    platform::PictureBox& c = *mainCanvas;
    // One call draws the arrow and an identical one erases it, so each path below has to leave it
    // in the state that the next move expects.
    const auto arrow = [&] { planServices().DrawMeasureLine(c, basePt, inputPt2, 0xFFFF00, 7, 1.0f); };
    if (cmdStep == pickStep) {
        if (button == kLeft) {
            inputPt2 = p;
            // Both ends start at the press, and the first move erases exactly this arrow.
            basePt = inputPt2;
            cmdStep = directionStep;
            YaneSelectForm.get().YaneInputState(2);
            arrow();
        } else if (button == kRight) {
            if (box) {
                // The outline is given up; the second corner is asked again
                // from a first corner where the pointer was.
                cmdStep = 4;
                // Called while cmdStep equals the number of lines, here 4, and only then is the
                // step set to 1. The end of this method keeps the same order with polyPtCount.
                ClearLineShapes();
                cmdStep = 1;
                inputPt2 = p;
                platform::OverlayShape& r = c.Shape(QStringLiteral("rectShape"));
                r.BorderWidth = 1;
                r.BorderStyle = 3;
                DrawRect(inputPt1, inputPt2);
                YaneSelectForm.get().YaneInputState(0);
            } else if (curCmd == 65) {
                CmdYaneSelect();
                YaneSelectForm.get().ChangeSubPanel();
                DrawVozur();
            } else {
                // The outline is open again: its closing edge is the rubber line.
                cmdStep = polyPtCount;
                inputPt2 = p;
                if (polyPtCount > 0 && c.hasOverlay(QStringLiteral("LineShape"), polyPtCount - 1)) {
                    platform::OverlayLine& l = c.OverlayLineItem(QStringLiteral("LineShape"), polyPtCount - 1);
                    l.X2 = inputPt2.x;
                    l.Y2 = inputPt2.y;
                }
                YaneSelectForm.get().YaneInputState(0);
            }
        }
        return;
    }
    if (cmdStep != directionStep)
        return;
    // Erases the arrow at its old end, so it has to come before inputPt2 changes.
    arrow();
    if (box || button == kLeft)
        inputPt2 = p;
    // Goes back one step, to choosing the eave point; the arrow is already erased.
    if (button == kRight) {
        cmdStep = pickStep;
        YaneSelectForm.get().YaneInputState(1);
        return;
    }
    if (button != kLeft) {
        // Another button changes nothing, so the erased arrow is put back.
        arrow();
        return;
    }
    // Equal points give no direction for the slope.
    if (basePt == inputPt2) {
        vb::Beep();
        // Drawn again, so the next move erases it as it expects.
        arrow();
        return;
    }
    YanePalette& palette = YaneSelectForm.get();
    const int32_t height = toLong(palette.GetNokiHeight());
    const double pitch = float(palette.GetKoubai());
    const int16_t soffit = palette.GetSuiheiNokiUra();
    // Command 65 gives an existing plane its new eave and has no outline to clear, so it returns
    // before the part that adds a plane.
    if (curCmd == 65) {
        YaneModule::SetYanePlaneEave(selectNode, height, pitch, soffit, basePt, inputPt2);
        CommonModule::BumpChangeStamp(StampTag::YanePlane);
        CmdYaneSelect();
        YaneSelectForm.get().ChangeSubPanel();
        DrawVozur();
        return;
    }
    if (box)
        c.Shape(QStringLiteral("rectShape")).Visible = false;
    // Remembered to tell whether AddYanePlane added anything: if the head stays the same, no roof
    // data is replaced.
    const int16_t head = Drawlinks[10].First;
    YaneModule::AddYanePlane(curKai, polyPts, polyPtCount, height, pitch, soffit, basePt, inputPt2);
    // The new plane stands at the head of the list.
    if (const int16_t plane = Drawlinks[10].First; plane != head && IsNodeIndex(plane))
        replaceAutoRoofData(plane);
    CommonModule::BumpChangeStamp(StampTag::YanePlane);
    // Set back from the direction step to the number of lines for ClearLineShapes; it becomes 0
    // only after the redraw.
    cmdStep = polyPtCount;
    ClearLineShapes();
    DrawVozur();
    cmdStep = 0;
    YaneSelectForm.get().YaneInputState(0);
}

// ---- new rooms ------------------------------------------------------------------------------

namespace {
} // namespace

// Turns an outline node into a room: takes a record, fills it from the room palette, sets the trim
// heights and records the result for undo. A nonzero fixtureFlag also asks for the room type's
// fixture. An index without a node is ignored.
void VozurForm::InitNewRoom(int16_t node, int16_t fixtureFlag)
{
    DrawNode* n = gDrawNode.find(node);
    if (!n)
        return;
    // Has to happen before Kind is overwritten, since the assignment below drops the Selected bit
    // and the node would stay in the selection chain.
    if (n->Kind & KindFlag::Selected)
        CommonETCModule::RemoveFromSelection(node);
    n->Kind = ObjKind::Room;
    const int16_t r = FileIOModule::AllocRoomRec(node);
    n = &gDrawNode[node];
    n->RecIndex = r;
    RoomRec& rec = gRoomRec[r];
    // A record taken from the free list still holds the values of the room
    // it belonged to; a new room starts from a fresh record, so a room type
    // missing from the room list leaves the allocation's values only.
    {
        RoomRec fresh;
        // These four values come from the allocation and are carried over; the other fields return
        // to their defaults.
        fresh.Owner = rec.Owner;
        fresh.Area = rec.Area;
        fresh.SheetId = rec.SheetId;
        fresh.EstimateFlag = rec.EstimateFlag;
        rec = fresh;
    }
    rec.LabelText.clear();
    const RoomTypeInfo info = RoomSelectForm.get().GetRoomInfo();
    rec.RoomName = info.name;
    rec.RoomId = info.roomId;
    // The name and id are stored in either case, but the remaining values only for a type found in
    // the list.
    if (info.found) {
        rec.WallHeight = info.wallHeight;
        rec.SheetId = info.sheetId;
        rec.FillStyle = info.style;
        rec.FloorHeight = info.floorHeight;
        rec.Color = info.colour;
        rec.LabelMode = info.sizeDisplay;
        rec.Flags = info.flags;
    }
    // The node's Code repeats the record's Flags, so code that changes one has to change the
    // other, as the callers do for bit 0x20.
    n->Code = rec.Flags;
    RoomModule::UpdateRoomLabel(node);
    int16_t fixture = -1;
    if (fixtureFlag != 0 && info.fixture >= 0) {
        int16_t code = info.fixture;
        // A copy rather than a reference, because MakeBihinObject can add a node to the same
        // store.
        const DrawNode ref = gDrawNode[node];
        const int16_t head = Drawlinks[GetRoomType()].First;
        MakeBihinObject(code, ref, 0);
        // A changed head shows that a fixture was made, and the head is that fixture.
        if (Drawlinks[GetRoomType()].First != head)
            fixture = Drawlinks[GetRoomType()].First;
    }
    const int16_t flags = gRoomRec[r].Flags;
    // The moulding is 35 high unless bit 0x100 is set. The skirting is 60 unless bit 0x200 is set
    // or the low four bits are 0xB: flags 0x003 give 35 and 60, flags 0x10B give 0 and 0.
    int16_t crown = (flags & 0x100) ? 0 : 35;
    int16_t skirting = (flags & 0x200) ? 0 : (flags & 0xF) == 0xB ? 0 : 60;
    // A storey with its table set gets neither trim, whatever the flags say.
    if (FileIOModule::IsStoreyTableSet(curKai, -1)) {
        crown = 0;
        skirting = 0;
    }
    if (NaikanRoomRec* in = gNaikanRooms.find(r)) {
        in->MouldingHeight = crown;
        in->SkirtingHeight = skirting;
    }
    // Recorded last, when the node and its record are complete.
    UndoModule::RecordNewAdded(node);
    // The room's fixture goes with the room on undo.
    if (fixture != -1)
        UndoModule::RecordAdded(fixture);
}
