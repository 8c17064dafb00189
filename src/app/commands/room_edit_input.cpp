// Room commands that work on rooms already drawn: a room with an arc side
// joined to its neighbour (53), the division of a room along a polyline
// (21), and moving marked outline points by an exact distance (34).
#include <cmath>
#include <unordered_set>

#include "app/vozur_form.h"
#include "estimate/rooms/room_module.h"
#include "plan/draw/labels.h"
#include "app/dialogs/point_move_form.h"
#include "plan/geometry/arcs.h"
#include "plan/geometry/layer_codes.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/hit/hit_test.h"
#include "plan/model/edge_finders.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/undo.h"
#include "model3d/store/td_module.h"
#include "platform/draw/picturebox.h"
#include "platform/sys/uihooks.h"

namespace {
constexpr int kLeft = 1;
constexpr int kRight = 2;
constexpr int kCtrl = 2;

// The name with GetPlainText applied, so that SelectArcNeighbourRoom compares both names in the
// same form. A missing node or a missing room record gives an empty string.
QString plainRoomName(int16_t node)
{
    const DrawNode* d = gDrawNode.find(node);
    if (!d)
        return {};
    const RoomRec* rec = gRoomRec.find(d->RecIndex);
    return rec ? CommonVozurModule::GetPlainText(rec->RoomName) : QString();
}

PlanPoint rounded(float x, float y) { return {RoundToLong(x), RoundToLong(y)}; }
} // namespace

// ---- room with an arc side ---------------------------------------------------------------

void VozurForm::drawPendingArc()
{
    // Mode 7 is XOR, so a second call with the same end points and bulge wipes what the first one
    // drew. A caller must therefore erase before it changes inputPt1, inputPt2 or arcBulge, or the
    // old arc stays on the canvas. The mode is left at 7; callers set 13 again.
    platform::PictureBox& c = *mainCanvas;
    c.setDrawMode(7);
    c.setForeColor(0xFFFF);
    Geom2Module::DrawChordArc(c, inputPt1, inputPt2, arcBulge);
}

// The pointer sets a different value at each step: the first end at 0, the second end at 1, and
// the bulge at 2 while both ends stay fixed.
void VozurForm::ArcInputMouseMove(int button, int shift, float x, float y)
{
    (void)button;
    PlanPoint p;
    SnapToGridOrAux(x, y, p, shift);
    platform::PictureBox& c = *mainCanvas;
    switch (cmdStep) {
    case 0:
        inputPt1 = p;
        DrawPointMark(inputPt1);
        break;
    case 1: {
        if (p == inputPt2)
            return;
        inputPt2 = p;
        platform::OverlayLine& l = c.OverlayLineItem(QStringLiteral("LineShape"), 0);
        l.X2 = p.x;
        l.Y2 = p.y;
        DrawPointMark(inputPt2);
        break;
    }
    case 2: {
        double a = 0, b = 0, k = 0;
        CommonETCModule::LineEquation(inputPt1, inputPt2, a, b, k);
        drawPendingArc();   // XOR: the old arc goes
        // The bulge is the pointer's distance from the line through both ends, with the sign
        // telling the side. Dividing by len turns the line equation's value into a length: for a
        // chord from (0,0) to (1000,0) and the pointer at (500,300) the bulge is 300 in size. A
        // line without direction gives 0 and no division.
        const double len = std::sqrt(a * a + b * b);
        arcBulge = len > 0 ? float(-(a * p.x + b * p.y + k) / len) : 0.0f;
        drawPendingArc();
        c.setDrawMode(13);
        c.Refresh();
        break;
    }
    default:
        break;
    }
}

// Left clicks lead from the first end to the second end to the bulge, and the third one makes the
// room. A right click goes back one step.
void VozurForm::ArcInputMouseDown(int button, int shift, float x, float y)
{
    PlanPoint p;
    SnapToGridOrAux(x, y, p, shift);
    platform::PictureBox& c = *mainCanvas;
    if (cmdStep == 0) {
        inputPt1 = p;
        if (button == kLeft) {
            ShowLineShape(0, inputPt1, inputPt1);
            c.OverlayLineItem(QStringLiteral("LineShape"), 0).BorderColor = 0xFFFF;
            // Both ends start equal, so the move handler waits for a real change, and a second
            // click on the same spot is caught as a chord of no length.
            inputPt2 = inputPt1;
            cmdStep = 1;
        }
        return;
    }
    if (cmdStep == 1) {
        inputPt2 = p;
        if (button == kLeft) {
            if (inputPt2 == inputPt1) {
                vb::Beep();
                return;
            }
            c.Shape(QStringLiteral("rectShape")).Visible = false;
            platform::OverlayLine& l = c.OverlayLineItem(QStringLiteral("LineShape"), 0);
            l.X2 = inputPt2.x;
            l.Y2 = inputPt2.y;
            // The arc has to be on the canvas before step 2 begins, because each move there starts
            // by erasing the previous one. Without this first drawing the first move would draw an
            // arc instead of removing it.
            arcBulge = 100;
            drawPendingArc();
            c.setDrawMode(13);
            cmdStep = 2;
        } else if (button == kRight) {
            c.OverlayLineItem(QStringLiteral("LineShape"), 0).Visible = false;
            cmdStep = 0;
        }
        return;
    }
    if (cmdStep != 2)
        return;
    drawPendingArc();   // erase
    c.setDrawMode(13);
    c.Refresh();
    if (button == kLeft) {
        if (arcBulge == 0) {
            vb::Beep();
            // The arc was erased above for either button. As the command stays at step 2, it is
            // drawn again so that the next move has something to erase.
            drawPendingArc();
            c.setDrawMode(13);
            c.Refresh();
            return;
        }
        cmdStep = 0;
        c.OverlayLineItem(QStringLiteral("LineShape"), 0).Visible = false;
        RoomPalette& palette = RoomSelectForm.get();
        // The neighbours are selected first and the new room is added to them below, so both are
        // in the selection when CmdRoomConnectSub runs. If no room can be made, that selection is
        // released again.
        SelectArcNeighbourRoom(GetRoomType(), palette.GetRoomName(), inputPt1, inputPt2);
        const int16_t n = SetDrawArc(GetRoomType());
        if (n == -1) {
            ClearAllSelect();
            return;
        }
        InitNewRoom(n, -1);
        SetSelect(n, 0);
        int16_t id = palette.GetRoomIndex();
        CmdRoomConnectSub(id);
        UndoPoint(QStringLiteral("部屋の入力"));
        ClearAllSelect();
        // The joined room replaces rooms that the undo record cannot bring
        // back: nothing of it is offered for undo.
        UndoModule::CommitUndo();
        DrawVozur();
        c.Refresh();
    } else if (button == kRight) {
        // The chord line was not hidden on entering step 2, so the second end follows the pointer
        // again at once.
        cmdStep = 1;
    }
}

// Looks for a room edge near each end of the chord and selects the rooms found whose plain name
// equals the wanted one. Up to two rooms can be taken, one per end.
void VozurForm::SelectArcNeighbourRoom(int16_t list, const QString& name, PlanPoint p, PlanPoint q)
{
    PlanPoint e1, e2;
    const int16_t a = CommonETCModule::FindObjectEdgeNearPoint(list, p.x, p.y, 0, 300, 0, e1, e2, -1);
    const int16_t b = CommonETCModule::FindObjectEdgeNearPoint(list, q.x, q.y, 0, 300, 0, e1, e2, -1);
    const QString wanted = CommonVozurModule::GetPlainText(name);
    auto take = [&](int16_t n) {
        if (n != -1 && plainRoomName(n) == wanted && !(gDrawNode[n].Kind & KindFlag::Selected))
            SetSelect(n, 0);
    };
    if (a == -1 && b == -1)
        return;
    take(a);
    // One room often lies along both ends; it is handled once.
    if (b != a)
        take(b);
}

// ---- room division -------------------------------------------------------------------

bool VozurForm::divideEdgePoint(float x, float y, PlanPoint& out)
{
    // Drops the pointer onto the line of the nearest room edge and then snaps the result. The
    // shift state is passed as 0, so held keys play no part here. When no edge is near, out keeps
    // its old value and the caller has to supply a point itself.
    PlanPoint e1, e2;
    const int16_t n = CommonETCModule::FindObjectEdgeNearPoint(GetRoomType(), RoundToLong(x), RoundToLong(y), 0,
                                                               100, 0, e1, e2, -1);
    if (n == -1)
        return false;
    double a = 0, b = 0, k = 0;
    CommonETCModule::LineEquation(e1, e2, a, b, k);
    float px = x, py = y;
    CommonETCModule::ProjectPointOnLineF(a, b, k, px, py);
    SnapToGridOrAux(px, py, out, 0);
    return true;
}

void VozurForm::DivideInputMouseMove(int button, int shift, float x, float y)
{
    (void)button;
    platform::PictureBox& c = *mainCanvas;
    if (cmdStep == 0) {
        // The visible mark doubles as a flag: DivideInputMouseDown starts a division only while
        // rectShape is shown, that is, while inputPt1 holds a point found on an edge.
        if (divideEdgePoint(x, y, inputPt1))
            DrawPointMark(inputPt1);
        else
            c.Shape(QStringLiteral("rectShape")).Visible = false;
        return;
    }
    PlanPoint snapped;
    SnapToGridOrAux(x, y, snapped, shift);
    if (snapped == inputPt2)
        return;
    // An edge nearby wins over the plain snap, so that the line can end on the outline.
    if (!divideEdgePoint(x, y, inputPt2))
        inputPt2 = snapped;
    platform::OverlayLine& l = c.OverlayLineItem(QStringLiteral("LineShape"), cmdStep - 1);
    l.X2 = inputPt2.x;
    l.Y2 = inputPt2.y;
}

// While cmdStep is n, 1 or more, polyPts holds n corners, and overlay line n - 1 is the open
// segment that starts at the last corner and ends at the pointer. Steps that add or remove a
// corner change the count, the step and the overlay lines together. The position comes from
// inputPt1 and inputPt2 as the move handler left them, not from the arguments.
void VozurForm::DivideInputMouseDown(int button, int shift, float x, float y)
{
    (void)shift, (void)x, (void)y;
    platform::PictureBox& c = *mainCanvas;
    const int16_t n = cmdStep;
    if (n == 0) {
        if (button != kLeft || !c.Shape(QStringLiteral("rectShape")).Visible)
            return;
        polyPtCapacity = 10;
        polyPts.redim(polyPtCapacity);
        polyPts[0] = inputPt1;
        polyPtCount = 1;
        inputPt2 = inputPt1;
        LoadLineShape(0, 1, 1, 7, 0xFFFF);
        ShowLineShape(0, inputPt1, inputPt1);
        platform::OverlayLine& l = c.OverlayLineItem(QStringLiteral("LineShape"), 0);
        l.BorderWidth = 1;
        l.BorderColor = 0xFFFF;
        cmdStep = 1;
        return;
    }
    if (button == kRight) {
        if (n == 1) {
            c.OverlayLineItem(QStringLiteral("LineShape"), 0).Visible = false;
            DrawPointMark(inputPt2);
            cmdStep = 0;
        } else {
            cmdStep = int16_t(n - 1);
            c.UnloadOverlay(QStringLiteral("LineShape"), n - 1);
            platform::OverlayLine& l = c.OverlayLineItem(QStringLiteral("LineShape"), n - 2);
            l.X2 = inputPt2.x;
            l.Y2 = inputPt2.y;
            --polyPtCount;
        }
        lineShapeCount = cmdStep;
        return;
    }
    if (button != kLeft)
        return;
    platform::OverlayLine& line = c.OverlayLineItem(QStringLiteral("LineShape"), n - 1);
    const PlanPoint s0 = rounded(float(line.X1), float(line.Y1));
    const PlanPoint e = inputPt2;
    if (e == s0)
        return;
    line.X2 = e.x;
    line.Y2 = e.y;
    // The middle of the segment tells which room is being divided, since an end on the outline may
    // belong to two rooms at once. The first segment fixes divideRoomNode and the later ones must
    // stay in that room.
    const PlanPoint mid{RoundToLong(double(s0.x) + e.x) / 2, RoundToLong(double(s0.y) + e.y) / 2};
    const int16_t list = GetRoomType();
    const int16_t under = CommonVozurModule::HitTestListPolygons(mid, list, ObjKind::Room, gCurLayer);
    if (n == 1)
        divideRoomNode = under;
    else if (under != divideRoomNode) {
        vb::Beep();
        return;
    }
    if (divideRoomNode == -1)
        return;
    const DrawNode& room = gDrawNode[divideRoomNode];
    PlanPoint f1, f2;
    const bool onOutline = CommonETCModule::FindEdgeForFitting(divideRoomNode, e.x, e.y, 0, 2, f1, f2) != -1;
    // The last corner is left out of the count, because the segment before this one ends exactly
    // where this one starts and would be reported as a crossing. With three corners only the
    // segment from the first to the second is tested.
    const int16_t selfCrossings =
        CommonModule::IntersectPolylineWithLine(polyPts, int16_t(polyPtCount - 1), false, s0, e);
    const int16_t outlineCrossings =
        CommonModule::IntersectPolylineWithLine(room.Points, room.PointCount, true, s0, e);

    // The division is complete when the segment ends on the outline without crossing the earlier
    // ones. A single segment must also meet the outline more than once, as it has to run from side
    // to side.
    if (onOutline && selfCrossings == 0 && (n > 1 || outlineCrossings > 1)) {
        if (polyPtCount > polyPts.ubound())
            polyPts.redimPreserve(polyPtCount);
        polyPts[polyPtCount++] = e;
        std::vector<PlanPoint> pts(polyPts.data(), polyPts.data() + polyPtCount);
        // The old room is deleted only after the split has succeeded; on failure it stays as it
        // was. The overlay lines go either way.
        if (RoomModule::SplitRoomByPolyline(divideRoomNode, pts, polyPtCount)) {
            SetSelect(divideRoomNode, 0);
            CommonETCModule::DeleteSelectedObjects(list);
            DrawVozur();
        }
        ClearLineShapes();
        return;
    }
    // A corner that does not finish the line must lie in the room being divided.
    if (CommonVozurModule::HitTestListPolygons(e, list, ObjKind::Room, -1) != divideRoomNode) {
        vb::Beep();
        return;
    }
    // Meetings with the outline at its own corners are taken off, one for each end of the segment
    // that coincides with a corner. The first segment may then meet the outline once, where it
    // starts; later ones may not meet it at all. Starting in the middle of an edge gives 1 - 0 - 0
    // = 1, which passes for n = 1 and is refused for n = 2.
    const int16_t k = int16_t(outlineCrossings - CommonModule::CountPointOccurrences(room.Points, room.PointCount, s0)
                              - CommonModule::CountPointOccurrences(room.Points, room.PointCount, e));
    if (selfCrossings != 0 || !((n == 1 && k < 2) || (n > 1 && k == 0))) {
        vb::Beep();
        return;
    }
    if (polyPtCount == polyPtCapacity) {
        polyPtCapacity = int16_t(polyPtCapacity + 10);
        polyPts.redimPreserve(polyPtCapacity);
    }
    polyPts[polyPtCount++] = e;
    // The next open segment starts with no length at the new corner, and the move handler
    // stretches it.
    LoadLineShape(n, 1, 1, 7, 0xFFFF);
    ShowLineShape(n, e, e);
    platform::OverlayLine& next = c.OverlayLineItem(QStringLiteral("LineShape"), n);
    next.BorderWidth = 1;
    next.BorderColor = 0xFFFF;
    cmdStep = int16_t(n + 1);
}

// ---- point move ------------------------------------------------------------------------

namespace {
// The lists whose element points the point move marks and moves.
std::array<int16_t, 3> pointMoveLists(int16_t storey) { return {storey, int16_t(storey + 3), int16_t(storey + 6)}; }

// The mask strips the flag bits from Kind before the comparison. Marking and moving both use this
// test, so the elements that offer points are the ones that move.
bool movesWithPoints(const DrawNode& d)
{
    const int16_t k = int16_t(d.Kind & KindFlag::TestMask);
    return (d.Kind & KindFlag::Hidden) == 0 && (k == 1 || k == 2 || k == 3 || k == 27);
}

// The smaller of the stored count and the array's size, so that a loop up to it stays inside the
// array.
int32_t pointCount(const DrawNode& d) { return std::min<int32_t>(d.PointCount, int32_t(d.Points.size())); }

struct PointHash {
    std::size_t operator()(PlanPoint p) const noexcept
    {
        // x fills the upper half of the key and y the lower. The cast to unsigned keeps a negative
        // y from spreading its sign into x's half: y = -1 gives FFFFFFFF below and leaves the
        // upper half alone.
        return std::hash<int64_t>()((int64_t(p.x) << 32) ^ uint32_t(p.y));
    }
};
} // namespace

// Two left clicks span the rectangle whose points get marked; a right click in between drops it.
// With no rectangle open, a right click shows the distance dialog, provided at least one point is
// marked. Ctrl counts at the second click.
void VozurForm::PointMoveMouseDown(int button, int shift, float x, float y)
{
    platform::PictureBox& c = *mainCanvas;
    if (cmdStep == 0) {
        if (button == kLeft) {
            cmdStep = 1;
            inputPt1 = rounded(x, y);
            inputPt2 = inputPt1;
            platform::OverlayShape& r = c.Shape(QStringLiteral("rectShape"));
            r.BorderWidth = 1;
            r.BorderStyle = 3;
            DrawRect(inputPt1, inputPt2);
        } else if (button == kRight && movePtCount != 0) {
            PointMoveForm& dlg = PointMoveForm::instance();
            dlg.showModal();
            PointMoveForm::unload();
        }
        return;
    }
    if (button == kLeft) {
        cmdStep = 0;
        c.Shape(QStringLiteral("rectShape")).Visible = false;
        SizeLabel(0).Visible = false;
        SizeLabel(1).Visible = false;
        MarkMovePoints(inputPt1, inputPt2, (shift & kCtrl) != 0);
    } else if (button == kRight) {
        cmdStep = 0;
        SnapToGridOrAux(x, y, inputPt1, shift);
        c.Shape(QStringLiteral("rectShape")).Visible = false;
        DrawPointMark(inputPt1);
        SizeLabel(0).Visible = false;
        SizeLabel(1).Visible = false;
    }
}

// Without keep, the points inside replace the earlier marks; with keep, they are toggled. A
// rectangle with no width or no height changes no marks, and the plan is just redrawn.
void VozurForm::MarkMovePoints(PlanPoint p, PlanPoint q, bool keep)
{
    PlanRect r{p.x, p.y, q.x, q.y};
    if (CommonETCModule::NormalizeRect(r) && r.x1 != r.x2 && r.y1 != r.y2) {
        if (!keep)
            movePtCount = 0;
        const int16_t before = movePtCount;
        std::unordered_set<PlanPoint, PointHash> marked;
        for (int16_t i = 0; i < movePtCount; ++i)
            marked.insert(movePts[i]);
        // Points inside taken in list and point order, each once.
        std::vector<PlanPoint> fresh;
        for (int16_t list : pointMoveLists(curKai)) {
            ForEachOnList(list, [&](int16_t n) {
                const DrawNode& d = gDrawNode[n];
                if (!movesWithPoints(d))
                    return;
                for (int32_t i = 0; i < pointCount(d); ++i) {
                    const PlanPoint pt = d.Points[i];
                    // Corners shared by several elements give one mark, and so do points marked
                    // earlier, because the insert fails for both. One mark is enough, as
                    // MovePoints moves all points at that position.
                    if (CommonModule::RectContainsPoint(r, pt) && marked.insert(pt).second)
                        fresh.push_back(pt);
                }
            });
        }
        for (const PlanPoint& pt : fresh) {
            if (movePtCount > movePts.ubound())
                movePts.redimPreserve(movePts.ubound() + 10);
            movePts[movePtCount++] = pt;
        }
        if (keep) {
            // Old marks inside go: a Ctrl-rectangle toggles.
            int16_t i = 0;
            int16_t old = before;
            while (i < old) {
                if (CommonModule::RectContainsPoint(r, movePts[i])) {
                    // The last mark fills the gap. With old marks A and B and a new one C, where A
                    // lies inside, C takes A's slot and the result is C, B. C is inside the
                    // rectangle too, so the loop must step past it, or it would be removed again.
                    // Once the new marks are used up, the mark moved in is an old one and needs
                    // its own test.
                    movePts[i] = movePts[movePtCount - 1];
                    --movePtCount;
                    if (movePtCount < old) {
                        // The mark moved in was old itself: this slot again.
                        old = movePtCount;
                        continue;
                    }
                }
                ++i;
            }
        }
    }
    DrawVozur();
}

// Shifts the points that sit exactly on a mark, in all three lists, so corners shared by
// neighbouring elements stay together. The marks are matched by position and not by element.
void VozurForm::MovePoints(int32_t dx, int32_t dy)
{
    std::unordered_set<PlanPoint, PointHash> marked;
    for (int16_t i = 0; i < movePtCount; ++i)
        marked.insert(movePts[i]);
    bool moved = false;
    for (int16_t list : pointMoveLists(curKai)) {
        ForEachOnList(list, [&](int16_t n) {
            DrawNode& d = gDrawNode[n];
            if (!movesWithPoints(d))
                return;
            bool any = false;
            for (int32_t i = 0; i < pointCount(d); ++i) {
                if (marked.count(d.Points[i])) {
                    d.Points[i] = {d.Points[i].x + dx, d.Points[i].y + dy};
                    any = true;
                }
            }
            if (!any)
                return;
            moved = true;
            CommonModule::BumpStampsForList(list);
            // The label is updated after the loop over the points, when the room has its final
            // outline.
            if (IsKindOf(d, ObjKind::Room))
                RoomModule::UpdateRoomLabel(n);
        });
    }
    // The marks travel with their points, so a further move finds them again: after a shift of 50
    // in x, a mark at (1000,2000) is at (1050,2000), like the corner it stands for.
    for (int16_t i = 0; i < movePtCount; ++i)
        movePts[i] = {movePts[i].x + dx, movePts[i].y + dy};
    // Not undoable, but a change all the same: the save prompt, the backup
    // and the 3D model see it.
    if (moved)
        TDModule::DiscardModel();
    UndoPoint(QStringLiteral("ポイント移動"));
    DrawVozur();
}
