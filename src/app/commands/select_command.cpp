// The selection command (0): picking by click in a fixed order of hit tests,
// Ctrl toggling, rubber-band rectangle selection, dragging the selection
// with snapping, and inserting a vertex into a selected room with Alt.
#include <algorithm>

#include "app/plan_services.h"
#include "app/vozur_form.h"
#include "plan/geometry/layer_codes.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/dispatch/hit_symbols.h"
#include "plan/hit/hit_test.h"
#include "plan/model/object_store.h"
#include "plan/model/storeys.h"
#include "plan/model/undo.h"
#include "platform/draw/picturebox.h"

namespace {
// Turns mouse input on the plan into selection changes, with cmdStep as the shared state: 0 waits
// for a press, 1 stretches a rectangle, 5 drags the selection. A press runs a hit test; a miss
// starts the rectangle, and a plain press on a selected element starts the drag. The select
// commands of one kind come through the same handlers but use their own hit test, rectangle and
// follow-up. inputPt1 holds the press point, while inputPt2 or the drag offsets hold what was last
// drawn, so moves that change nothing are dropped.
constexpr int kLeft = 1;
constexpr int kRight = 2;
constexpr int kShiftCtrl = 2;
constexpr int kShiftAlt = 4;

bool isSelected(int16_t node)
{
    const DrawNode* d = gDrawNode.find(node);
    return d && (d->Kind & KindFlag::Selected);
}
} // namespace

// The order of the tests is the priority: the first that hits ends the search, and -1 means that
// nothing was hit. Moving a test changes which of two overlapping elements a click takes.
int16_t VozurForm::HitTestSelect(PlanPoint p, int shift, PlanPoint& e1, PlanPoint& e2, bool& edgeHit)
{
    using namespace CommonVozurModule;
    const int16_t r = GetRoomType();
    const int16_t t = GetTateguType();
    const int16_t w = GetGaisyuType();
    const int16_t layer = gCurLayer;
    // Without a storey table the tests that take L get -1 in place of the current layer.
    const int16_t L = FileIOModule::IsStoreyTableSet(curKai, -1) ? gCurLayer : int16_t(-1);
    PlanPoint a, b;
    int16_t node = -1;
    edgeHit = false;
    if (shift & kShiftAlt) {
        // This test alone writes e1 and e2; the later ones use the scratch points a and b. The
        // caller may therefore use the edge's ends only when edgeHit is true.
        node = HitTestEdgesOfKind(p, r, ObjKind::Room, -1, e1, e2, 0, layer);
        edgeHit = node != -1;
    }
    if (node == -1)
        node = HitTestDimensionList(p, r, layer);
    if (node == -1)
        node = HitTestEdgesOfKind(p, r, ObjKind::Polygon, 0, a, b, 0, layer);
    if (node == -1)
        node = HitTestEdgesInList(p, r, ObjKind::Polygon, layer);
    if (node == -1)
        node = PickObjectAt(p, w);
    if (node == -1)
        node = HitTestEdges(p, t, 0, layer);
    if (node == -1)
        node = HitTestFixture(p, r, 0, 1000, layer);
    if (node == -1) {
        node = HitTestEdgesOfKind(p, w, ObjKind::Kabe, 0, a, b, 0, layer);
        if (node != -1) {
            // A fixture mounted on the wall wins over the wall.
            const int16_t f = HitTestFixture(p, r, 2000, 3000, L);
            if (f != -1)
                node = f;
        }
    }
    if (node == -1)
        node = HitTestListPolygons(p, r, ObjKind::Kaidan, layer);
    if (node == -1)
        node = HitTestFixture(p, 11, 0, 1000, -1);
    if (node == -1)
        node = HitTestPartObject(p, curKai, layer);
    // The same range was tried above only after a wall was hit; this catches the fixtures away
    // from walls.
    if (node == -1)
        node = HitTestFixture(p, r, 2000, 3000, L);
    // A room's interior is tried late, because a click on something standing in the room also lies
    // inside the room.
    if (node == -1)
        node = HitTestListPolygons(p, r, ObjKind::Room, L);
    if (node == -1)
        node = HitTestObjectInLayer(p, r);
    return node;
}

// Puts the foot of the perpendicular from the press point into the outline, right after e1. For
// the edge (0,0) to (100,0) and a press at (40,7) the new point is (40,0), so the edge keeps its
// direction apart from rounding.
void VozurForm::InsertVertexOnEdge(int16_t node, PlanPoint e1, PlanPoint e2)
{
    DrawNode* d = gDrawNode.find(node);
    if (!d)
        return;
    double a = 0, b = 0, c = 0;
    CommonETCModule::LineEquation(e1, e2, a, b, c);
    const double q = a * a + b * b;
    // Coinciding ends give no line, and q divides the formulas below.
    if (q <= 0.001)
        return;
    const double x0 = inputPt1.x, y0 = inputPt1.y;
    const PlanPoint foot{RoundToLong((b * b * x0 - a * b * y0 - a * c) / q),
                         RoundToLong((a * a * y0 - a * b * x0 - b * c) / q)};
    const int count = std::min<int>(d->PointCount, int(d->Points.ubound()) + 1);
    int i = 0;
    while (i < count && !(d->Points[i] == e1))
        ++i;
    // An edge whose start is not a point of the element has nowhere to
    // take the new point.
    if (i >= count || count >= INT16_MAX)
        return;
    // The shift and the insertion write up to index count, so the array has to reach it first.
    d->Points.redimPreserve(count);
    // Runs from the end backwards so that no point is overwritten before it is copied. With four
    // points and i = 1, points 3 and 2 move to 4 and 3, and the foot takes index 2. On the closing
    // edge nothing moves and the foot is appended.
    for (int k = count; k > i + 1; --k)
        d->Points[k] = d->Points[k - 1];
    d->Points[i + 1] = foot;
    d->PointCount = int16_t(count + 1);
    // The outline changed: the drawing counts as modified.
    CommonModule::BumpStampsForList(d->List);
}

void VozurForm::SelectByRect()
{
    const int16_t r = GetRoomType();
    // The level is lowered for the batch and raised again before the one DrawVozur; a return in
    // between would leave it unbalanced.
    --gDrawLevel;
    SetRectSelect(r, ObjKind::Polygon, 0, 0, 0);
    SetRectSelect(r, ObjKind::Sunpou, 0, 0, 0);
    SetRectSelect(r, 27, 0, 0, 0);
    SetRectSelect(r, ObjKind::Room, 0, 0, 0);
    SetRectSelect(r, ObjKind::Kaidan, 0, 0, 0);
    SetRectSelect(GetTateguType(), ObjKind::Tategu, 0, 0, 0);
    SetRectSelect(r, ObjKind::Bihin, 0, 0, 3000);
    SetRectSelectWithSub(GetGaisyuType(), ObjKind::Kabe, 0, int16_t(0xFFFF));
    SetRectSelect(11, ObjKind::Bihin, 0, 0, 1000);
    ++gDrawLevel;
    DrawVozur();
}

void VozurForm::SelectMouseDown(int button, int shift, float x, float y)
{
    if (curCmd == 0 && (cmdStep == 2 || cmdStep == 3)) {
        ChangeInPlaceMouseDown(button, shift, x, y);
        return;
    }
    if ((curCmd == 10 || curCmd == 33 || curCmd == 68) && cmdStep >= 11 && cmdStep <= 13) {
        PointHeightMouseDown(button, shift, x, y);
        return;
    }
    const PlanPoint p{RoundToLong(x), RoundToLong(y)};
    platform::OverlayShape& rect = mainCanvas->Shape(QStringLiteral("rectShape"));
    if (cmdStep == 0) {
        inputPt1 = p;
        if (button == kLeft) {
            // Closes the preceding undo step before this press can insert a vertex or start a
            // drag.
            UndoModule::CommitUndo();
            PlanPoint e1, e2;
            bool edge = false;
            const int16_t node =
                curCmd == 0 ? HitTestSelect(p, shift, e1, e2, edge) : HitTestOfKind(p, shift, e1, e2, edge);
            // Only an element that is already selected gets a vertex; an Alt press on an
            // unselected one just selects it below.
            if (edge && isSelected(node))
                InsertVertexOnEdge(node, e1, e2);
            --gDrawLevel;
            const bool ctrl = shift & kShiftCtrl;
            const bool alt = shift & kShiftAlt;
            if (node == -1) {
                if (!ctrl) {
                    ClearAllSelect();
                    mainCanvas->Refresh();
                }
                cmdStep = 1;
                inputPt2 = inputPt1;
                rect.BorderWidth = 1;
                rect.BorderStyle = 3;
                DrawRect(inputPt1, inputPt2);
            } else {
                const bool selected = isSelected(node);
                // A plain press on an unselected element replaces the selection. On a selected one
                // it must leave the selection alone, or a group could not be dragged by one of its
                // members.
                if (!ctrl && !selected) {
                    ClearAllSelect();
                    SetSelect(node, 0);
                } else {
                    if (!ctrl && !alt && selected) {
                        dragNode = node;
                        inputPt1 = p;
                        dragOffsetX = 0;
                        dragOffsetY = 0;
                        moveLineCount = 0;
                        MakeSelectMoveLines();
                        cmdStep = 5;
                    }
                    if (ctrl)
                        SetSelect(node, 0);
                }
            }
            SelectOfKindFollowUp();
            ++gDrawLevel;
            setFocus();
            DrawVozur();
        } else if (button == kRight) {
            OpenCommandPopup(false, x, y);
        }
    } else if (cmdStep == 1) {
        if (button == kLeft) {
            cmdStep = 0;
            rect.Visible = false;
            if (curCmd == 0)
                SelectByRect();
            else
                SelectByRectOfKind();
            mainCanvas->Refresh();
            inputPt1 = p;
        } else if (button == kRight) {
            cmdStep = 0;
            inputPt1 = p;
            rect.Visible = false;
        }
    }
    SelectDisp();
    setFocus();
}

void VozurForm::SelectMouseMove(int button, int shift, float x, float y)
{
    (void)button;
    if (curCmd == 0 && (cmdStep == 2 || cmdStep == 3)) {
        ChangeInPlaceMouseMove(button, shift, x, y);
        return;
    }
    if (cmdStep == 0) {
        const int16_t room = FindSelectedRoomAt(x, y);
        if (room != -1) {
            MakeRoomNameMark(room);
        } else if (gDispTateguKosyouFlag) {
            // A selected fitting's call name is grabbed as a room's name is.
            const platform::StdFont font = mainCanvas->Font();
            float fx = x, fy = y;
            const int16_t fitting = FindSelectedCallNameAt(*mainCanvas, fx, fy);
            // The search is handed the canvas itself, so its font is put back for later drawing.
            mainCanvas->setFont(font);
            if (fitting != -1)
                MakeTateguCallNameMark(fitting);
        }
    } else if (cmdStep == 1) {
        const PlanPoint p{RoundToLong(x), RoundToLong(y)};
        if (p == inputPt2)
            return;
        inputPt2 = p;
        DrawRect(inputPt1, inputPt2);
    } else if (cmdStep == 5) {
        if (dragNode == -1)
            return;
        PlanPoint s;
        // What is snapped is the distance from the press point, not the pointer's position.
        SnapToGridOrAux(x - float(inputPt1.x), y - float(inputPt1.y), s, shift);
        if (s.x == dragOffsetX && s.y == dragOffsetY)
            return;
        // Passes the old offset minus the new one: going from 100 to 150 gives -50. The offsets
        // are totals since the press, so they are updated only after this call.
        ShiftSelection({dragOffsetX - s.x, dragOffsetY - s.y}, shift);
        dragOffsetX = s.x;
        dragOffsetY = s.y;
    }
}
