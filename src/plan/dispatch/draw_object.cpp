/*
 * Turns plan nodes into drawing calls: DrawObject looks at an element's kind and hands it to that
 * kind's drawer, while the list walks decide which nodes are drawn and in what order. A gray
 * request travels as the canvas's dotted DrawStyle, which is put back after each element so that
 * it holds for the next. Outline drawing goes through the shared gViewPoints: plan points are
 * converted into it, BuildOutlinePath makes a path of them, and the next conversion overwrites
 * them. Walks along node links carry a step limit, so a circle of links cannot hang the drawing.
 */
#include "plan/dispatch/draw_object.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "plan/dispatch/plan_draw_kinds.h"
#include "plan/draw/columns.h"
#include "plan/draw/plan_draw_part_attr.h"
#include "plan/geometry/outline_loops.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/polygons/polygon_offset.h"
#include "plan/geometry/view_mapping.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/kind_records.h"
#include "program/program_globals.h"
#include "elements/fixtures/bihin_module.h"
#include "platform/draw/canvas.h"
#include "platform/draw/picturebox.h"
#include "platform/vb/error.h"

namespace PlanDrawDetail {

// Remembers the device context's pen, brush, raster operation and background mode, then takes over
// the canvas's draw mode. A setDrawMode made before the guard is therefore in force inside it; one
// made later needs syncRop.
DcGuard::DcGuard(platform::Canvas& canvas)
    : canvas_(canvas), dc_(canvas.hDC()), pen_(dc_.currentPen()), brush_(dc_.currentBrush()),
      rop_(dc_.GetROP2()), bk_(dc_.GetBkMode())
{
    dc_.SetROP2(canvas.DrawMode());
    dc_.SetBkMode(platform::TRANSPARENT);
}

// Runs on a throw as well, so a path left half built is dropped and the DC goes back as it was
// found.
DcGuard::~DcGuard()
{
    dc_.AbortPath();
    dc_.SelectPen(pen_);
    dc_.SelectBrush(brush_);
    dc_.SetROP2(rop_);
    dc_.SetBkMode(bk_);
}

void DcGuard::syncRop() { dc_.SetROP2(canvas_.DrawMode()); }

// Reads gViewPoints, so ToViewPointsAt must have filled it for the same outline just before.
// Stroking or filling uses the path up, and each further pass has to build it again.
void BuildOutlinePath(platform::Dc& dc, int16_t count, bool closed)
{
    if (count < 1 || gViewPoints.size() < std::size_t(count))
        throw vb::RuntimeError(vb::ErrSubscript);
    dc.BeginPath();
    dc.MoveToEx(gViewPoints[0].x, gViewPoints[0].y);
    for (int32_t i = 1; i < count; ++i)
        dc.LineTo(gViewPoints[i].x, gViewPoints[i].y);
    // CloseFigure joins the last point to the first with the pen's join; a plain LineTo back would
    // leave two end caps at that corner.
    if (closed)
        dc.CloseFigure();
    dc.EndPath();
}

void DrawClosedPolyline(platform::Canvas& canvas, const DrawNode& node, int64_t colour)
{
    const int32_t n = node.PointCount;
    if (n < 1)
        return;
    RequirePoints(node, n);
    // Each loop of an outline round courtyards on its own.
    for (const auto& loop : OutlineLoops::Split({node.Points.data(), std::size_t(n)})) {
        const PlanPoint& last = loop.back();
        const PlanPoint& first = loop.front();
        canvas.Line(last.x, last.y, first.x, first.y, colour);
        for (std::size_t i = 0; i + 1 < loop.size(); ++i) {
            const PlanPoint& a = loop[i];
            const PlanPoint& b = loop[i + 1];
            canvas.Line(a.x, a.y, b.x, b.y, colour);
        }
    }
}

platform::Pen GeometricPen(int endCap, int join, int32_t width, int32_t colour)
{
    platform::LogBrush lb;
    lb.style = platform::BS_SOLID;
    lb.color = platform::COLORREF(colour) & 0xFFFFFF;
    return platform::ExtCreatePen(platform::PS_GEOMETRIC | platform::PS_SOLID | endCap | join, std::max(width, 0), lb);
}

// Tests the count the node claims and the array's real bounds, since the two may disagree. n = 0
// fails as well, so a caller that passes an empty outline gets a subscript error.
void RequirePoints(const DrawNode& node, int n)
{
    if (n < 1 || node.PointCount < n || !node.Points.inRange(n - 1) || !node.Points.inRange(0))
        throw vb::RuntimeError(vb::ErrSubscript);
}

bool IsSelected(const DrawNode& node) { return (node.Kind & KindFlag::Selected) != 0; }
bool IsRemodel() { return gRemodelMode == -1; }

} // namespace PlanDrawDetail

using namespace PlanDrawDetail;

namespace {

// Columns drawn by the storey column walk go through the element drawing.
// Installed at the first drawing call, not during static initialisation
// (the drawer's holder in the column module may not be constructed yet).
void installColumnDrawer()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    GeomModule::SetColumnDrawer([](platform::Canvas& canvas, int16_t node) {
        CommonVozurModule::DrawObject(canvas, node, -1);
    });
}

bool passesLayer(int16_t node, int16_t layer)
{
    if (layer == -1)
        return true;
    const int16_t* l = gNodeLayer.find(node);
    return l && *l == layer;
}

bool isRoom(const DrawNode& n) { return IsKindOf(n, ObjKind::Room); }

// A room whose record is missing counts as 0, the same as one without estimate rows.
int16_t roomSheetId(const DrawNode& n)
{
    const RoomRec* r = gRoomRec.find(n.RecIndex);
    return r ? r->SheetId : int16_t(0);
}

void drawKind(platform::Canvas& canvas, int16_t index, const DrawNode& node, bool gray)
{
    // Kind also carries flags such as Selected and Hidden, so only the masked part picks the
    // drawer. A kind not listed draws nothing.
    switch (node.Kind & KindFlag::KindMask) {
    case ObjKind::Room: DrawRoom(canvas, index, gray); break;
    case ObjKind::Tategu: DrawFitting(canvas, index, gray); break;
    case ObjKind::Kabe: DrawWallFamily(canvas, index, gray); break;
    case ObjKind::YanePlane: DrawRoofPlane(canvas, index, gray); break;
    case ObjKind::Bihin: DrawFixture(canvas, index, gray); break;
    case ObjKind::Douma:
    case ObjKind::Entotu:
    case ObjKind::RoofWind: DrawRoofItem(canvas, index, gray); break;
    case ObjKind::Noki: DrawEavesOutline(canvas, index); break;
    case ObjKind::YaneLine: DrawRoofLine(canvas, index); break;
    case ObjKind::Gaisyu: DrawStoreyPerimeter(canvas, index); break;
    case ObjKind::Kiso: DrawFoundationLine(canvas, index); break;
    case ObjKind::Kaidan: DrawStairPiece(canvas, index, gray); break;
    case ObjKind::Buhin: DrawPartObject(canvas, index, gray); break;
    case ObjKind::Site: DrawSiteObject(canvas, index, gray); break;
    case ObjKind::Sunpou: DrawDimension(canvas, index, gray); break;
    default: break;
    }
}

} // namespace

namespace CommonVozurModule {

int32_t WallPenWidth()
{
    const double sx = gViewScaleX;
    if (!(sx > 0))
        return 1;
    // With a thickness of 120 and a scale of 10 the quotient is 12, and setting the low bit makes
    // it 13; a quotient that rounds to 0 becomes 1.
    return RoundToLong(gKabeAtu[0] / sx) | 1;
}

void DrawObject(platform::Canvas& canvas, int16_t index, int16_t inGroup)
{
    installColumnDrawer();
    if (!IsNodeIndex(index))
        return;
    if (inGroup == 0 && gDrawNode[index].GroupNext != -1) {
        // Find the head as the group entry would by recursing along the head
        // links, but in a loop at most once round the table: links from a
        // damaged file may form a circle, and then the element draws alone.
        int16_t head = index;
        int32_t guard = int32_t(gDrawNode.size());
        for (;;) {
            const DrawNode& node = gDrawNode[head];
            const bool deadEnd = node.GroupHead != -1 && (!IsNodeIndex(node.GroupHead) || node.GroupHead == head);
            if (node.GroupNext == -1 || deadEnd) {
                DrawObject(canvas, head, -1); // not in a group, or a head link that leads nowhere
                return;
            }
            if (node.GroupHead == -1)
                break;
            if (--guard <= 0) {
                DrawObject(canvas, index, -1);
                return;
            }
            head = node.GroupHead;
        }
        // Walk the ring once; the guard stops a ring that never closes.
        int16_t n = head;
        guard = int32_t(gDrawNode.size());
        do {
            // -1 keeps each call to its own node, so the recursion goes one level deep. Since a
            // call leaves DrawStyle as it was, a gray request holds for the whole ring.
            DrawObject(canvas, n, -1);
            n = gDrawNode[n].GroupNext;
        } while (n != head && IsNodeIndex(n) && --guard > 0);
        return;
    }
    const int style = canvas.DrawStyle();
    const DrawNode& node = gDrawNode[index];
    if (node.Kind & KindFlag::Hidden)
        return;
    if ((node.Kind & KindFlag::KindMask) == ObjKind::AutoNoki)
        return;
    const bool gray = style == platform::vbDot;
    try {
        drawKind(canvas, index, node, gray);
    } catch (const vb::RuntimeError&) {
        // One element's failure ends its drawing only.
    } catch (const std::exception&) {
    }
    // Reached after a caught failure too: kind drawers change DrawStyle, and the next element
    // reads it as the gray request.
    canvas.setDrawStyle(style);
}

int16_t GetLastInChain(int16_t node)
{
    if (!IsNodeIndex(node))
        return -1;
    // The guard allows one step fewer than there are nodes, enough for a chain holding them all; a
    // circle ends at whichever node the count runs out on.
    int32_t guard = int32_t(gDrawNode.size());
    while (IsNodeIndex(gDrawNode[node].Next) && --guard > 0)
        node = gDrawNode[node].Next;
    return node;
}

void DrawDrawList(platform::Canvas& canvas, int16_t list, int16_t layer)
{
    installColumnDrawer();
    const DrawLink* head = Drawlinks.find(list);
    if (!head)
        return;
    const int16_t last = GetLastInChain(head->First);
    // One backward walk per pass: the list's first node lies on top.
    auto pass = [&](auto pred) {
        int16_t n = last;
        int32_t guard = int32_t(gDrawNode.size());
        while (IsNodeIndex(n) && guard-- > 0) {
            const DrawNode& node = gDrawNode[n];
            const int16_t prev = node.Prev;
            if (isRoom(node) && passesLayer(n, layer) && pred(node))
                DrawObject(canvas, n, -1);
            n = prev;
        }
    };
    // Code 0x8D is both thin and type 13, so it is drawn in the thin pass and again in the type-13
    // pass. A code of plain 13 comes with the rooms that are not thin and then once more on top.
    auto thin = [](const DrawNode& n) { return (n.Code & 0x80) != 0; };
    auto type13 = [](const DrawNode& n) { return (n.Code & 0xF) == 13; };
    pass(thin);
    if (!IsRemodel()) {
        pass([&](const DrawNode& n) { return !thin(n); });
        pass(type13);
    } else {
        // Within each pair the rooms with a sheet id come second and so cover those without.
        pass([&](const DrawNode& n) { return !thin(n) && roomSheetId(n) < 1; });
        pass([&](const DrawNode& n) { return !thin(n) && roomSheetId(n) >= 1; });
        pass([&](const DrawNode& n) { return type13(n) && roomSheetId(n) < 1; });
        pass([&](const DrawNode& n) { return type13(n) && roomSheetId(n) >= 1; });
    }
}

void DrawFixtureList(platform::Canvas& canvas, int16_t list, int16_t filter, int16_t layer)
{
    const DrawLink* head = Drawlinks.find(list);
    if (!head)
        return;
    int16_t n = GetLastInChain(head->First);
    int32_t guard = int32_t(gDrawNode.size());
    while (IsNodeIndex(n) && guard-- > 0) {
        const DrawNode& node = gDrawNode[n];
        const int16_t prev = node.Prev;
        if (IsKindOf(node, ObjKind::Bihin) && passesLayer(n, layer)) {
            // Categories go by thousands: below 1000 the print attribute decides unless filter is
            // 0, 1000-1999 look at a display switch, 2000-2999 depend on a filter bit, and
            // 4000-4999 are drawn regardless. For 3000-3999 and from 5000 upward draw stays false.
            const int16_t cat = BihinModule::GetBihinDefCategory(node.Code);
            bool draw = false;
            if (cat < 1000) {
                draw = filter == 0 || GetPartPrintAttr(node.Code, kTrue) != 0;
            } else if (cat < 2000) {
                // Category 1002 reads switch 2. A switch with no entry counts as off, and 1004 is
                // left out whatever its switch says.
                const int16_t sw = cat - 1000;
                const int16_t* on = gBihinCategoryDisp.find(sw);
                draw = sw != 4 && on && *on != 0;
            } else if (cat < 3000) {
                draw = filter == 0 || (filter & gPlanPicGaikouFlag) != 0;
            } else if (cat >= 4000 && cat < 5000) {
                draw = true;
            }
            if (draw)
                DrawObject(canvas, n, -1);
        }
        n = prev;
    }
}

void DrawObjectOutline(platform::Canvas& canvas, int16_t node, int16_t force)
{
    if (!IsNodeIndex(node))
        return;
    const DrawNode& obj = gDrawNode[node];
    const int16_t count = obj.PointCount;
    if (count < 1 || !obj.Points.inRange(count - 1))
        return;
    canvas.setDrawMode(platform::R2_COPYPEN);
    const bool gray = isRoom(obj) && IsRemodel() && roomSheetId(obj) < 1;
    const bool dotted = canvas.DrawStyle() == platform::vbDot;
    int32_t colour = (gray || dotted) ? gDottedLineColor : gKabeColor;
    int32_t width;
    if (gShitazuDrawn == -1 && dotted) {
        colour = platform::RgbColor(50, 50, 50);
        width = 3;
    } else {
        width = WallPenWidth();
    }
    // Thin rooms lose the wall width, and also the 3 set above, unless force is nonzero.
    if (force == 0 && (obj.Code & 0x80))
        width = 1;

    DcGuard guard(canvas);
    platform::Dc& dc = guard.dc();
    CommonETCModule::ToViewPointsAt(canvas.ScaleLeft(), canvas.ScaleTop(), obj.Points, count, gViewScaleX, gViewScaleY);
    BuildOutlinePath(dc, count, true);
    dc.SetMiterLimit(2.0f);
    dc.SelectPen(GeometricPen(platform::PS_ENDCAP_SQUARE, platform::PS_JOIN_MITER, width, colour));
    dc.StrokePath();
    dc.AbortPath();

    // Face lines half a wall to each side of the outline.
    int32_t face = 1;
    // A line of 0.1 mm in device pixels: at 600 dots per inch about 2.4, so 2; at 96 it rounds to
    // 0 and is raised to 1. The 1 also stays when ScaleX fails.
    try {
        face = std::max(1, RoundToLong(canvas.ScaleX(0.1, platform::vbMillimeters, platform::vbPixels)));
    } catch (const vb::RuntimeError&) {
    }
    dc.SelectPen(GeometricPen(platform::PS_ENDCAP_SQUARE, platform::PS_JOIN_ROUND, face, colour));
    std::vector<PlanPoint> src(obj.Points.begin(), obj.Points.begin() + count);
    std::vector<PlanPoint> dst(static_cast<std::size_t>(count));
    const int16_t half = gKabeAtu[1];
    for (int16_t d : {half, int16_t(-half)}) {
        try {
            GaisyuModule::OffsetPolygon(src, dst, count, d);
        } catch (const vb::RuntimeError&) {
            // An outline that cannot be offset to one side loses that face line only; the band is
            // already stroked.
            continue;
        }
        // PointArray takes its highest index, so count - 1 makes room for count points.
        PointArray off(count - 1);
        std::copy(dst.begin(), dst.end(), off.begin());
        CommonETCModule::ToViewPointsAt(canvas.ScaleLeft(), canvas.ScaleTop(), off, count, gViewScaleX, gViewScaleY);
        BuildOutlinePath(dc, count, true);
        dc.StrokePath();
        dc.AbortPath();
    }
}

} // namespace CommonVozurModule
