/*
 * Picks out the column nodes of a draw list and draws their plan symbols. The list functions first
 * collect node indices into a vector and then hand them to drawAll, which calls the installed
 * drawer or, while none is set, draws the symbol from the node's first two points. Upper storeys
 * also take columns from the lists of the storeys below, since those that run through are found
 * there. Sizes in pixels come from the global view scale, which must suit the target canvas before
 * anything is drawn.
 */
#include "plan/draw/columns.h"

#include <cmath>

#include "plan/draw/plan_draw.h"
#include "plan/geometry/view_mapping.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "platform/draw/canvas.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"

namespace Geom2Module {

// Pass 0 or -1 for excludeStructural: the complement of 1 is -2, which still counts as true and
// excludes nothing.
int16_t IsHasiraType(int16_t type, int16_t excludeStructural)
{
    if (type == 3)
        return -1;
    if (type >= 5 && type <= 10)
        return int16_t(~excludeStructural);
    return 0;
}

void DrawColumnSymbol(platform::Canvas& canvas, int16_t type, int32_t cx, int32_t cy, int32_t ex, int32_t ey,
                      uint32_t colour)
{
    // The second point gives only the direction; its distance does not affect the symbol's size.
    // If the two points coincide there is no direction and nothing is drawn.
    const double dx = double(ex) - cx, dy = double(ey) - cy;
    const double L = std::sqrt(dx * dx + dy * dy);
    if (L < 0.001)
        return;
    const double sx = gViewScaleX, sy = gViewScaleY;
    if (!(sx > 0) || !(sy > 0))
        return;
    const double fx = (cx - canvas.ScaleLeft()) / sx, fy = (cy - canvas.ScaleTop()) / sy;
    if (!(std::fabs(fx) < 1e8 && std::fabs(fy) < 1e8))
        return; // far off the canvas: nothing to see, and no device overflow
    const int32_t x = vb::CLng(fx);
    const int32_t y = vb::CLng(fy);
    const double cosA = dx / L, sinA = dy / L;
    // Checked before the conversions to 16 bits below, which could not hold the half side or the
    // radius of the largest circle at a very small scale.
    if (!(55 / sx < 30000 && 150 / sx < 30000))
        return; // a symbol wider than any device
    // Half of the 110 mm side in pixels: at 20 mm per pixel 2.75 rounds to 3. The x scale serves
    // both directions, so the symbol stays square.
    const int16_t m = vb::CInt(55 / sx);
    const double local[4][2] = {{double(-m), double(-m)}, {double(m), double(-m)}, {double(m), double(m)}, {double(-m), double(m)}};
    platform::GdiPoint c[4];
    for (int i = 0; i < 4; ++i) {
        // With m 3, cosA 0.6 and sinA 0.8, the first corner turns to (0.6, -4.2) and is cut to (0,
        // -4) before the centre is added.
        const double u = local[i][0], v = local[i][1];
        // Each product sum truncated toward zero before the centre is added.
        c[i] = {vb::CLng(std::trunc(u * cosA - v * sinA)) + x, vb::CLng(std::trunc(u * sinA + v * cosA)) + y};
    }
    // 0.1 mm on the target device, but at least one pixel where that rounds to nothing.
    const int16_t w = std::max<int16_t>(1, vb::CInt(canvas.ScaleX(0.1, platform::vbMillimeters, platform::vbPixels)));
    canvas.setForeColor(colour);
    platform::Dc& dc = canvas.hDC();
    const bool pushed = CommonModule::PushPen(dc, platform::PS_SOLID, int32_t(colour), w);
    // The white fill hides wall lines running beneath the column.
    const platform::Brush oldBrush = dc.SelectBrush(platform::CreateSolidBrush(0xFFFFFF));
    if (type == 7) {
        // Type 7 is a small dot whose radius is the pen width, not a square.
        dc.Ellipse(x - w, y - w, x + w, y + w);
    } else {
        dc.BeginPath();
        // Draws three sides only; CloseFigure adds the fourth and makes the corner a proper join.
        dc.Polyline(c, 4);
        dc.CloseFigure();
        dc.EndPath();
        dc.StrokeAndFillPath();
        dc.AbortPath();
    }
    dc.SelectBrush(oldBrush);
    // These types get both diagonals, drawn after the fill so that it cannot cover them.
    if (type == 5 || type == 6 || type == 9 || type == 10) {
        dc.MoveToEx(c[0].x, c[0].y);
        dc.LineTo(c[2].x, c[2].y);
        dc.MoveToEx(c[1].x, c[1].y);
        dc.LineTo(c[3].x, c[3].y);
    }
    auto circle = [&](double R) {
        const int16_t r = vb::CInt(R / sx);
        // An arc whose start and end points coincide is drawn by GDI as a full circle, and unlike
        // Ellipse it is not filled, so the square stays visible inside.
        dc.Arc(x - r, y - r, x + r, y + r, x + r, y, x + r, y);
    };
    if (type == 5 || type == 9)
        circle(150);
    else if (type == 8)
        circle(90);
    else if (type == 10) {
        circle(150);
        circle(125);
    }
    // Popped only when the push succeeded, which keeps the pen stack balanced.
    if (pushed)
        CommonModule::PopPen(dc);
}

} // namespace Geom2Module

namespace GeomModule {

namespace {

ColumnDrawer gColumnDrawer;

void defaultDraw(platform::Canvas& canvas, int16_t n)
{
    const DrawNode& node = gDrawNode[n];
    if (node.PointCount < 2 || node.Points.size() < 2)
        return;
    const KabeRec* rec = gKabeRec.find(node.RecIndex);
    // A node without a wall record gets type 0, which draws the plain square.
    Geom2Module::DrawColumnSymbol(canvas, rec ? rec->LineType : 0, node.Points[0].x, node.Points[0].y,
                                  node.Points[1].x, node.Points[1].y, canvas.ForeColor());
}

// Wall-family type of a node's record; -1 without one.
int16_t kabeType(const DrawNode& node)
{
    const KabeRec* rec = gKabeRec.find(node.RecIndex);
    // -1 matches no column type, so nodes without a record drop out of the collections below.
    return rec ? rec->LineType : int16_t(-1);
}

// Walks one list from its head and keeps the qualifying column nodes.
template <typename Pred>
void collect(int16_t head, Pred pred, std::vector<int16_t>& out)
{
    int16_t n = head;
    // Allows at most as many steps as there are nodes, so a chain that loops back on itself still
    // ends.
    int32_t guard = int32_t(gDrawNode.size());
    while (IsNodeIndex(n) && guard-- > 0) {
        // Matches are appended and out is not cleared, which lets callers join several lists in
        // one vector. A kind of 0xA3 passes as 3 once the two flag bits are masked off.
        const DrawNode& node = gDrawNode[n];
        // Kind 3 with the selection and top bits cleared; code 0.
        if ((node.Kind & ~0xA0 & 0xFF) == ObjKind::Kabe && node.Code == 0 && pred(node))
            out.push_back(n);
        n = node.Next;
    }
}

void listColumns(int16_t head, int16_t porchOnly, std::vector<int16_t>& out)
{
    collect(head, [&](const DrawNode& node) { return Geom2Module::IsHasiraType(kabeType(node), porchOnly) != 0; }, out);
}

void throughColumns(int16_t head, std::vector<int16_t>& out)
{
    collect(head, [](const DrawNode& node) { return kabeType(node) == 5; }, out);
}

void threeStoreyColumns(std::vector<int16_t>& out)
{
    // Type 9 is looked for in list 7 alone, whichever storey is being drawn.
    collect(Drawlinks[7].First, [](const DrawNode& node) { return kabeType(node) == 9; }, out);
}

void drawAll(platform::Canvas& canvas, const std::vector<int16_t>& nodes)
{
    for (int16_t n : nodes) {
        if (gColumnDrawer)
            gColumnDrawer(canvas, n);
        else
            defaultDraw(canvas, n);
    }
}

} // namespace

// Replaces the previous drawer; an empty one brings the default symbol back.
void SetColumnDrawer(ColumnDrawer drawer) { gColumnDrawer = std::move(drawer); }

// Storey 2 takes types 5 and 9 from list 7 before its own list 8; storey 3 takes type 9 from list
// 7 and type 5 from list 8 before its own list 9. A nonzero porchOnly skips these lower lists, and
// a storey outside 1 to 3 gives an empty result.
std::vector<int16_t> StoreyColumnNodes(int16_t storey, int16_t porchOnly)
{
    std::vector<int16_t> out;
    switch (storey) {
    case 1:
        listColumns(Drawlinks[7].First, porchOnly, out);
        break;
    case 2:
        if (!porchOnly) {
            throughColumns(Drawlinks[7].First, out);
            threeStoreyColumns(out);
        }
        listColumns(Drawlinks[8].First, porchOnly, out);
        break;
    case 3:
        if (!porchOnly) {
            threeStoreyColumns(out);
            throughColumns(Drawlinks[8].First, out);
        }
        listColumns(Drawlinks[9].First, porchOnly, out);
        break;
    default:
        break;
    }
    return out;
}

void DrawStoreyColumns(platform::Canvas& canvas, int16_t storey, int16_t porchOnly)
{
    drawAll(canvas, StoreyColumnNodes(storey, porchOnly));
}

// Draws the columns of this one list and adds none from lower storeys, unlike DrawStoreyColumns.
void DrawListColumns(platform::Canvas& canvas, int16_t head, int16_t porchOnly)
{
    std::vector<int16_t> out;
    listColumns(head, porchOnly, out);
    drawAll(canvas, out);
}

void DrawListThroughColumns(platform::Canvas& canvas, int16_t head)
{
    std::vector<int16_t> out;
    throughColumns(head, out);
    drawAll(canvas, out);
}

void DrawGroundThreeStoreyColumns(platform::Canvas& canvas)
{
    std::vector<int16_t> out;
    threeStoreyColumns(out);
    drawAll(canvas, out);
}

} // namespace GeomModule
