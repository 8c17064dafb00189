// The plan view: fit, zoom, zoom to a rectangle, scrolling and area zoom.
#include <algorithm>
#include <cmath>

#include "app/app_globals.h"
#include "elements/fittings/tategu_module.h"
#include "elements/structure/dimensions/sunpou_chains.h"
#include "plan/draw/labels.h"
#include "plan/draw/plan_draw.h"
#include "plan/draw/plan_extent.h"
#include "app/plan_services.h"
#include "app/view_math.h"
#include "app/vozur_form.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "platform/draw/picturebox.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/vb/numeric.h"

namespace {
// The view's top-left corner stays where the scroll bars can reach it.
double clampOrigin(double v)
{
    // Scroll bar values are half plan units, as the change handlers double them, so the limits are
    // doubled here to match.
    return std::clamp(v, 2.0 * ViewMath::kScrollMin, 2.0 * ViewMath::kScrollMax);
}

// Widens the box by the points of every node of a list (hidden nodes left out).
void addListBounds(int16_t list, PlanPoint& mn, PlanPoint& mx)
{
    const DrawLink* head = Drawlinks.find(list);
    if (!head)
        return;
    int16_t n = head->First;
    // The guard allows one step per slot of the node table, so a list linked into a cycle still
    // ends. A link to a node that does not exist ends it too.
    for (int guard = 0; n != -1 && guard <= gDrawNode.ubound(); ++guard) {
        const DrawNode* node = gDrawNode.find(n);
        if (!node)
            break;
        if (!(node->Kind & KindFlag::Hidden)) {
            // The count is cut to the points really stored: a PointCount of 6 with an upper bound
            // of 3 reads four points.
            const int count = std::min<int>(node->PointCount, int(node->Points.ubound()) + 1);
            for (int i = 0; i < count; ++i) {
                const PlanPoint& p = node->Points[i];
                mn.x = std::min(mn.x, p.x);
                mn.y = std::min(mn.y, p.y);
                mx.x = std::max(mx.x, p.x);
                mx.y = std::max(mx.y, p.y);
            }
        }
        n = node->Next;
    }
}

// Widens the box by what the canvas draws of a list beyond the points:
// fixtures and part objects across their base line, fitting symbols
// (swinging leaves, bays, shutter boxes), room labels and fitting names.
void addDrawnBounds(platform::PictureBox& canvas, int16_t list, PlanPoint& mn, PlanPoint& mx)
{
    const DrawLink* head = Drawlinks.find(list);
    if (!head)
        return;
    CommonVozurModule::GetPlanExtent(&list, 1, mn, mx);
    int16_t n = head->First;
    for (int guard = 0; n != -1 && guard <= gDrawNode.ubound(); ++guard) {
        const DrawNode* node = gDrawNode.find(n);
        if (!node)
            break;
        if (!(node->Kind & KindFlag::Hidden)) {
            if (IsKindOf(*node, ObjKind::Tategu)) {
                TateguModule::AddTateguSymbolExtent(n, mn, mx);
            } else if (IsKindOf(*node, ObjKind::Room)) {
                // The label's rectangle, as the label code measured it.
                if (const RoomRec* r = gRoomRec.find(node->RecIndex); r && r->Value1 > 0 && r->Value2 > 0) {
                    // The sum is formed in 64 bits and capped: a label at 2147483000 with a width
                    // of 1000 ends at 2147483647 instead of wrapping to a negative corner.
                    const PlanPoint far{int32_t(std::min<int64_t>(int64_t(r->LabelPos.x) + r->Value1, INT32_MAX)),
                                        int32_t(std::min<int64_t>(int64_t(r->LabelPos.y) + r->Value2, INT32_MAX))};
                    mn = {std::min(mn.x, r->LabelPos.x), std::min(mn.y, r->LabelPos.y)};
                    mx = {std::max(mx.x, far.x), std::max(mx.y, far.y)};
                }
            }
        }
        n = node->Next;
    }
    // Called once after the walk, as it takes the whole list. It needs the canvas to measure the
    // names as text.
    CommonVozurModule::AddTateguNameExtents(canvas, list, ViewMath::LabelBaseSize(), mn, mx);
}
} // namespace

// The scale is plan units per pixel, so larger values show more. The limits equal those in
// CmdZoomIn and CmdZoomOut: at 6 one more step in leads to 2 and disables kZoomUp, and at 44 a
// step out leads to 48 and disables kZoomDown.
void VozurForm::SetEnabledZoomButton()
{
    if (auto* b = SSPanelTop->findButton(QStringLiteral("kZoomDown")))
        b->setEnabled(gViewScaleX < 48);
    if (auto* b = SSPanelTop->findButton(QStringLiteral("kZoomUp")))
        b->setEnabled(gViewScaleX >= 6);
}

void VozurForm::CmdDispFit()
{
    // The box starts inside out so that the first point can set both corners. If nothing is added
    // it stays that way, and ZoomToBox passes on a width of -30000 - 30000 = -60000.
    PlanPoint mn{30000, 30000};
    PlanPoint mx{-30000, -30000};
    if (snapMode != 0)
        planServices().GetHojyoExtents(curKai, mn, mx);
    planServices().AddShitazuExtent(curKai, mn, mx);
    // Each list's points, then what is drawn beyond them: a fit shows the
    // whole drawing, doors swinging out and dimension figures included.
    auto addList = [&](int16_t list) {
        addListBounds(list, mn, mx);
        addDrawnBounds(*mainCanvas, list, mn, mx);
    };
    auto addDimensions = [&] {
        if (!gDispSunpouFlag)
            return;
        // Snap modes 0 and 5 use the room dimensions; the others use those of the guide lines.
        if (snapMode == 0 || snapMode == 5)
            SunpouModule::AddRoomSunpouExtent(curKai, mn, mx);
        else
            SunpouModule::AddHojyoSunpouExtent(curKai, mn, mx);
    };
    switch (curCmd) {
    case 25:
        addList(1);
        addList(4);
        addDimensions();
        break;
    case 32: case 33: case 45: case 46: case 48: case 49: case 60:
        addList(GetRoomType());
        addList(11);
        addDimensions();
        break;
    case 66: case 67: case 68:
        if (const DrawNode* room = gDrawNode.find(editNode)) {
            // While a single room is edited, what was gathered so far is thrown away and the view
            // fits that room's points alone. If editNode is not found, the earlier box is kept.
            mn = {30000, 30000};
            mx = {-30000, -30000};
            const int count = std::min<int>(room->PointCount, int(room->Points.ubound()) + 1);
            for (int i = 0; i < count; ++i) {
                mn.x = std::min(mn.x, room->Points[i].x);
                mn.y = std::min(mn.y, room->Points[i].y);
                mx.x = std::max(mx.x, room->Points[i].x);
                mx.y = std::max(mx.y, room->Points[i].y);
            }
        }
        break;
    default:
        addList(GetRoomType());
        addList(GetTateguType());
        addDimensions();
        break;
    }
    ZoomToBox(mn, mx, 4, false);
}

void VozurForm::ZoomToRect(PlanPoint p1, PlanPoint p2) { ZoomToBox(p1, p2, 2, true); }

void VozurForm::ZoomToBox(PlanPoint mn, PlanPoint mx, int32_t extra, bool changed)
{
    const int w = mainCanvas->width();
    const int h = mainCanvas->height();
    // The difference of two 32-bit coordinates may not fit in 32 bits, so it is taken in 64 and
    // then limited to what FitScale accepts.
    const int64_t dx = int64_t(mx.x) - mn.x;
    const int64_t dy = int64_t(mx.y) - mn.y;
    const int32_t s = ViewMath::FitScale(int32_t(std::clamp<int64_t>(dx, INT32_MIN, INT32_MAX)),
                                         int32_t(std::clamp<int64_t>(dy, INT32_MIN, INT32_MAX)), w, h, extra);
    // Both axes get the same scale, which keeps the plan's proportions.
    gViewScaleX = gViewScaleY = s;
    SetEnabledZoomButton();
    --gDrawLevel;
    // The view is the canvas less 4 pixels, in plan units: 804 pixels at scale 10 give 8000.
    const double vw = (w - 4) * double(s);
    const double vh = (h - 4) * double(s);
    mainCanvas->setScaleWidth(vw);
    mainCanvas->setScaleHeight(vh);
    mainCanvas->setScaleLeft(clampOrigin(ViewMath::CentredOrigin(mn.x, mx.x, vw)));
    mainCanvas->setScaleTop(clampOrigin(ViewMath::CentredOrigin(mn.y, mx.y, vh)));
    // The scroll bars are brought into line with the new origin while the level is lowered. Their
    // change handlers lower and raise it in turn, so those steps nest inside this pair.
    const int16_t hv = ViewMath::ScrollValueFor(mainCanvas->ScaleLeft());
    const int16_t vv = ViewMath::ScrollValueFor(mainCanvas->ScaleTop());
    if (hv != HScroll1->Value())
        HScroll1->setValue(hv);
    if (vv != VScroll1->Value())
        VScroll1->setValue(vv);
    ++gDrawLevel;
    if (changed)
        gDispChangeFlag = -1;
    DrawVozur();
}

// Adds delta to the scale; a negative delta zooms in. The range is left to the callers: CmdZoomIn
// requires at least 6 for its step of -4, so the scale cannot fall below 2. At 804 pixels, going
// from 10 to 6 shrinks the view from 8000 to 4800 units.
void VozurForm::ZoomStep(double delta)
{
    const double s = gViewScaleX;
    const int w = mainCanvas->width();
    const int h = mainCanvas->height();
    --gDrawLevel;
    gViewScaleX += delta;
    gViewScaleY += delta;
    const double vw = (w - 4) * gViewScaleX;
    const double vh = (h - 4) * gViewScaleY;
    mainCanvas->setScaleWidth(vw);
    mainCanvas->setScaleHeight(vh);
    // Both origins are worked out from the scroll values before the bars are moved below, and need
    // the old scale s as well as the new one.
    const double left = clampOrigin(ViewMath::ZoomedOrigin(HScroll1->Value(), w, s, s + delta));
    const double top = clampOrigin(ViewMath::ZoomedOrigin(VScroll1->Value(), h, s, s + delta));
    mainCanvas->setScaleLeft(left);
    mainCanvas->setScaleTop(top);
    HScroll1->setValue(ViewMath::ZoomScrollValue(left, vw, HScroll1->Min(), HScroll1->Max()));
    VScroll1->setValue(ViewMath::ZoomScrollValue(top, vh, VScroll1->Min(), VScroll1->Max()));
    ++gDrawLevel;
    DrawVozur();
}

void VozurForm::CmdZoomIn()
{
    if (gViewScaleX >= 6)
        ZoomStep(-4);
    SetEnabledZoomButton();
}

void VozurForm::CmdZoomOut()
{
    if (gViewScaleX < 48)
        ZoomStep(4);
    SetEnabledZoomButton();
}

// ---- scrolling -----------------------------------------------------------------

void VozurForm::MoveControls(int32_t oldx, int32_t oldy, int32_t newx, int32_t newy)
{
    // The canvas keeps its overlays in plan units, so they stay over the plan
    // points they mark when the origin moves: no shift is needed here (a
    // shift by the origin's change is what keeps them in place where
    // overlays sit at fixed pixels).
    (void)oldx, (void)oldy, (void)newx, (void)newy;
    platform::PictureBox& c = *mainCanvas;
    if (handleCount > 0)
        for (int i = 0; c.hasOverlay(QStringLiteral("MarkObj"), i); ++i)
            c.Label(QStringLiteral("MarkObj"), i).Visible = true;
    if (curCmd == 22) {
        // During command 22 the sheet labels and lines are hidden when the view is scrolled.
        for (int i = 0; c.hasOverlay(QStringLiteral("SheetLabel"), i); ++i)
            c.Label(QStringLiteral("SheetLabel"), i).Visible = false;
        for (int i = 0; c.hasOverlay(QStringLiteral("LineShape"), i); ++i)
            c.OverlayLineItem(QStringLiteral("LineShape"), i).Visible = false;
    }
    c.Refresh();
}

void VozurForm::OnHScroll1Change()
{
    --gDrawLevel;
    const int32_t oldx = int32_t(std::nearbyint(mainCanvas->ScaleLeft()));
    const int32_t oldy = int32_t(std::nearbyint(mainCanvas->ScaleTop()));
    // One scroll step is two plan units, so a value of 150 puts the left edge at 300.
    const int32_t newx = 2 * HScroll1->Value();
    MoveControls(oldx, oldy, newx, oldy);
    mainCanvas->setScaleLeft(newx);
    ++gDrawLevel;
    DrawVozur();
}

void VozurForm::OnVScroll1Change()
{
    // Mirrors the horizontal handler: the top edge changes, the left edge is passed through
    // unchanged, and the redraw waits until the level is restored.
    --gDrawLevel;
    const int32_t oldx = int32_t(std::nearbyint(mainCanvas->ScaleLeft()));
    const int32_t oldy = int32_t(std::nearbyint(mainCanvas->ScaleTop()));
    const int32_t newy = 2 * VScroll1->Value();
    MoveControls(oldx, oldy, oldx, newy);
    mainCanvas->setScaleTop(newy);
    ++gDrawLevel;
    DrawVozur();
}

// ---- area zoom -------------------------------------------------------------------

void VozurForm::SetupZoomShape()
{
    platform::OverlayShape& z = mainCanvas->Shape(QStringLiteral("ZoomShape"));
    z.Shape = 0;
    z.BorderStyle = 3;
    z.BorderWidth = 1;
    z.FillStyle = 1;
    // Starts hidden, so a rectangle left from an earlier zoom does not show when the next one
    // begins. TermAreaZoom hides it again.
    z.Visible = false;
}

void VozurForm::BeginAreaZoom()
{
    // Mode 1 also makes GuideMessage show the zoom instruction in place of the command's text.
    areaZoomMode = 1;
    savedMousePointer = MousePointer();
    if (const QPixmap* p = ImageList2->findPicture(QStringLiteral("kZoomUp")))
        mainCanvas->setCursor(QCursor(*p, 4, 4));
    else
        mainCanvas->setCursor(Qt::CrossCursor);
    SetupZoomShape();
}

// Can run when no area zoom is active, as UpdateToolbarButtons may call it after other clicks. It
// releases the kAreaZoom button itself, since the zoom can end without that button being clicked.
void VozurForm::TermAreaZoom()
{
    areaZoomMode = 0;
    mainCanvas->Shape(QStringLiteral("ZoomShape")).Visible = false;
    mainCanvas->unsetCursor();
    if (auto* b = SSPanelTop->findButton(QStringLiteral("kAreaZoom")))
        b->setValue(platform::tbrUnpressed);
    mainCanvas->Refresh();
}

void VozurForm::AreaZoom()
{
    PlanPoint lo, hi;
    // The two points may have been given in any diagonal order. ZoomToBox subtracts the first
    // corner from the second, so they are sorted first.
    ViewMath::OrderCorners(areaZoomPoints[0], areaZoomPoints[1], lo, hi);
    ZoomToRect(lo, hi);
}

void VozurForm::AreaZoomForDebug(int32_t minx, int32_t miny, int32_t maxx, int32_t maxy)
{
    // The corners are passed on unsorted, so the caller must give the smaller values first.
    ZoomToRect({minx, miny}, {maxx, maxy});
}
