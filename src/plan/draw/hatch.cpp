/*
 * Fills plan polygons with line work: hatches, tile patterns and a 400-unit grid. A fill makes the
 * polygon the device's clip path, widens its bounds to multiples of the step, sweeps lines or
 * boxes over the visible part of those bounds and then drops the clip. Because the clip does the
 * shaping, the sweeps only deal with rectangles. The clip path is in device pixels and the lines
 * in the canvas's user units, so the scales passed in must match the canvas.
 */
#include "plan/draw/hatch.h"

#include <cmath>
#include <vector>

#include "plan/draw/plan_draw.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/object_store.h"
#include "platform/draw/canvas.h"
#include "platform/sys/uihooks.h"
#include "platform/vb/error.h"

namespace {

struct Bounds {
    double x1, y1, x2, y2;
};

// The polygon as the canvas's clip path (replacing any clip).
void selectClipPath(platform::Canvas& canvas, const PointArray& pts, int16_t n, float sx, float sy)
{
    // The path takes device pixels: with left 1000 and sx 20, an x of 3000 becomes 100. Both
    // scales must be nonzero here, so the callers run fixScales first.
    platform::Dc& dc = canvas.hDC();
    const double left = canvas.ScaleLeft(), top = canvas.ScaleTop();
    dc.BeginPath();
    for (int32_t i = 0; i < n; ++i) {
        const PlanPoint& p = pts[i];
        const int32_t x = RoundToLong((p.x - left) / sx), y = RoundToLong((p.y - top) / sy);
        if (i == 0)
            dc.MoveToEx(x, y);
        else
            dc.LineTo(x, y);
    }
    dc.CloseFigure();
    dc.EndPath();
    dc.SelectClipPath(platform::RGN_COPY);
}

void fixScales(float& sx, float& sy)
{
    // One zero scale replaces both, each with the horizontal view scale. The parameters are
    // references, so the caller sees the values used.
    if (sx == 0 || sy == 0) {
        sx = float(gViewScaleX);
        sy = float(gViewScaleX);
    }
}

// Bounds widened to whole steps (truncation toward zero, then one step out).
Bounds extendedBounds(const PointArray& pts, int16_t n, int32_t s)
{
    PlanPoint mn, mx;
    CommonETCModule::GetPointsBounds(pts, n, mn, mx);
    // Both ends are multiples of s, so hatches of neighbouring polygons with the same step line
    // up. With s = 151, 400 gives 302 - 151 = 151 as a low bound and 302 + 151 = 453 as a high
    // one. The extra step is needed because truncation alone would move a low bound of -400
    // inwards to -302.
    auto lo = [&](int32_t v) { return double(RoundToLong(std::trunc(double(v) / s) * s - s)); };
    auto hi = [&](int32_t v) { return double(RoundToLong(std::trunc(double(v) / s) * s + s)); };
    return {lo(mn.x), lo(mn.y), hi(mx.x), hi(mx.y)};
}

void removeClip(platform::Canvas& canvas) { canvas.hDC().SelectClipRgn(nullptr); }

// The canvas's visible area in its user units, one step wider each way.
// Line work outside it cannot show, so the loops below start and stop at
// its grid positions: a huge polygon or a far zoom costs no more than the
// window's worth of lines.
struct Visible {
    double x1, y1, x2, y2;
};

Visible visibleArea(const platform::Canvas& canvas, double step)
{
    const double l = canvas.ScaleLeft(), t = canvas.ScaleTop();
    const double r = l + canvas.ScaleWidth(), b = t + canvas.ScaleHeight();
    return {std::min(l, r) - step, std::min(t, b) - step, std::max(l, r) + step, std::max(t, b) + step};
}

// A line cut to the visible area (Liang-Barsky), so that far end points
// never reach the device's integer coordinates.
void visibleLine(platform::Canvas& canvas, const Visible& v, double x1, double y1, double x2, double y2,
                 int64_t c)
{
    // t0 and t1 bound the part still inside, as fractions of the line. For each edge, a negative p
    // means the line enters there and may raise t0, a positive p that it leaves and may lower t1.
    // A zero p is parallel to the edge and must not be divided by.
    double t0 = 0, t1 = 1;
    const double dx = x2 - x1, dy = y2 - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - v.x1, v.x2 - x1, y1 - v.y1, v.y2 - y1};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        if (t0 > t1)
            return;
    }
    canvas.Line(x1 + t0 * dx, y1 + t0 * dy, x1 + t1 * dx, y1 + t1 * dy, c);
}

void visibleBox(platform::Canvas& canvas, const Visible& v, double x1, double y1, double x2, double y2,
                int64_t c)
{
    x1 = std::max(x1, v.x1);
    y1 = std::max(y1, v.y1);
    x2 = std::min(x2, v.x2);
    y2 = std::min(y2, v.y2);
    if (x1 <= x2 && y1 <= y2)
        canvas.Line(x1, y1, x2, y2, c, platform::Canvas::LineBox::BF);
}

// The grid value start + k*s (k >= 0) at or just below lo; start itself
// when lo lies before it.
double firstFrom(double start, double lo, double s)
{
    // Moving by whole steps keeps the grid in phase, so lines stay put when the view scrolls:
    // start 0, lo 1000 and s 151 give 6 * 151 = 906.
    return lo > start ? start + std::floor((lo - start) / s) * s : start;
}

} // namespace

namespace CommonVozurModule {

void HatchFillPolygon(platform::Canvas& canvas, const PointArray& pts, int16_t n, int16_t style,
                      int32_t spacing, int32_t colour, int32_t, float& scaleX, float& scaleY)
{
    fixScales(scaleX, scaleY);
    if (n < 1 || !pts.inRange(n - 1))
        throw vb::RuntimeError(vb::ErrSubscript);
    selectClipPath(canvas, pts, n, scaleX, scaleY);
    // Style 7 needs no step and is let through. The clip is already set by now, so it has to go
    // before the throw.
    if (spacing <= 0 && style != 7 && style >= 0 && style <= 5) {
        // A step of 0 or less never reaches the far side.
        removeClip(canvas);
        throw vb::RuntimeError(vb::ErrInvalidCall);
    }
    const double s = spacing;
    // The minimum of 1 keeps extendedBounds from dividing by zero when style 7 comes with a
    // spacing of 0.
    const Bounds b = extendedBounds(pts, n, std::max(spacing, 1));
    const int64_t c = colour & 0xFFFFFF;
    const double W = b.x2 - b.x1, H = b.y2 - b.y1;
    const Visible v = visibleArea(canvas, s);
    // The part of the bounds on the canvas (for the diagonal ranges).
    const double ya = std::max(b.y1, v.y1), yb = std::min(b.y2, v.y2);
    const double xa = std::max(b.x1, v.x1), xb = std::min(b.x2, v.x2);
    if (style == 7)
        visibleBox(canvas, v, b.x1, b.y1, b.x2, b.y2, c);
    if (style == 0 || style == 4)
        for (double y = firstFrom(b.y1, v.y1, s); y <= std::min(b.y2, v.y2); y += s)
            visibleLine(canvas, v, b.x1, y, b.x2, y, c);
    if (style == 1 || style == 4)
        for (double x = firstFrom(b.x1, v.x1, s); x <= std::min(b.x2, v.x2); x += s)
            visibleLine(canvas, v, x, b.y1, x, b.y2, c);
    if (style == 3 || style == 5) {
        // The sweep follows the longer side and each line crosses the shorter one at 45 degrees.
        // It runs on by H so that the far corner is covered: for bounds 604 wide and 302 high from
        // 0, x goes to 906, and that last line ends at x = 604 on y2.
        if (H < W) {
            // The line from (x, y1) to (x - H, y2) is at x - (y - y1) at height y.
            const double hi = std::min(b.x2 + H, v.x2 + (yb - b.y1));
            for (double x = firstFrom(b.x1, v.x1 + (ya - b.y1), s); x <= hi; x += s)
                visibleLine(canvas, v, x, b.y1, x - H, b.y2, c);
        } else {
            const double hi = std::min(b.y2 + W, v.y2 + (xb - b.x1));
            for (double y = firstFrom(b.y1, v.y1 + (xa - b.x1), s); y <= hi; y += s)
                visibleLine(canvas, v, b.x1, y, b.x2, y - W, c);
        }
    }
    if (style == 2 || style == 5) {
        if (H < W) {
            // From (x, y2) to (x - H, y1): at height y it is at x - (y2 - y).
            const double hi = std::min(b.x2 + H, v.x2 + (b.y2 - ya));
            for (double x = firstFrom(b.x1, v.x1 + (b.y2 - yb), s); x <= hi; x += s)
                visibleLine(canvas, v, x, b.y2, x - H, b.y1, c);
        } else {
            // From (x1, y - W) to (x2, y): at x it is at y - W + (x - x1).
            const double top = b.y2 + W;
            // Solved from the line's height at x: the visible left end xa gives the largest useful
            // y, the right end xb the smallest.
            const double hiY = v.y2 + W - (xa - b.x1);
            const double loY = std::max(b.y1, v.y1 + W - (xb - b.x1));
            // This sweep counts down from top, so whole steps are skipped from there: top 1000,
            // hiY 700 and s 151 skip 2 steps and start at 698.
            double y = top;
            if (hiY < top)
                y = top - std::ceil((top - hiY) / s) * s;
            for (; y >= loY; y -= s)
                visibleLine(canvas, v, b.x1, y - W, b.x2, y, c);
        }
    }
    removeClip(canvas);
}

void PatternFillPolygon(platform::Canvas& canvas, const PointArray& pts, int16_t n, int16_t kind,
                        int32_t& spacing, int32_t colour, int32_t, float& scaleX, float& scaleY)
{
    fixScales(scaleX, scaleY);
    const int32_t r = kPatternPitch;
    spacing = r;
    if (n < 1 || !pts.inRange(n - 1))
        throw vb::RuntimeError(vb::ErrSubscript);
    selectClipPath(canvas, pts, n, scaleX, scaleY);
    canvas.setFillStyle(platform::vbFSSolid);
    // These are integer divisions: for a pitch of 228, h is 114 and t is 76. e is 11.4, half the
    // width of a small square, and d is the full width, so squares shifted by d on both axes touch
    // at their corners.
    const double h = r / 2, t = r / 3;
    const float e = float(r) * 0.05f;
    const double d = 2.0 * e;
    const Bounds b = extendedBounds(pts, n, r);
    const int64_t c = colour & 0xFFFFFF;
    // Marks reach beyond their cell's anchor, downwards by as much as a pitch plus e. Cells that
    // start before the visible area must therefore still be drawn, and the margin of two pitches
    // takes them in.
    const Visible v = visibleArea(canvas, 2.0 * r);
    auto box = [&](double x1, double y1, double x2, double y2) { visibleBox(canvas, v, x1, y1, x2, y2, c); };
    auto square = [&](double x, double y) { box(x - e, y - e, x + e, y + e); };
    if (kind >= 0 && kind <= 6) {
        for (double y = firstFrom(b.y1, v.y1, r); y <= std::min(b.y2, v.y2); y += r) {
            if (kind == 1 || kind == 6) {
                box(b.x1 - e, y - e, b.x2 + e, y + e);
                box(b.x1 - e, y + h - e, b.x2 + e, y + h + e);
            }
            for (double x = firstFrom(b.x1, v.x1, r); x <= std::min(b.x2, v.x2); x += r) {
                switch (kind) {
                case 0:
                    square(x, y);
                    square(x + h, y + h);
                    break;
                case 1:
                    box(x - e, y - e, x + e, y + h + e);
                    box(x + h - e, y + h - e, x + h + e, y + r + e);
                    break;
                case 2:
                    square(x, y);
                    square(x - d, y - d);
                    square(x + d, y + d);
                    square(x + h, y + h);
                    square(x + h + d, y + h - d);
                    square(x + h - d, y + h + d);
                    break;
                case 3:
                    square(x, y);
                    square(x - d, y + d);
                    square(x + d, y + d);
                    square(x + h, y + h);
                    square(x + h + d, y + h + d);
                    square(x + h - d, y + h + d);
                    break;
                case 4: {
                    // q is 57, so the squares are 114 wide and those at the anchor and the cell's
                    // middle meet at their corners like a checkerboard.
                    const double q = r / 4;
                    box(x - q, y - q, x + q, y + q);
                    box(x + h - q, y + h - q, x + h + q, y + h + q);
                    break;
                }
                case 5:
                    // A frame that ends 45.6 short of the next cell: its left side is 45.6 thick,
                    // its top 34.2, the other two 22.8.
                    box(x, y - e, x + r - 4 * e, y + 2 * e);
                    box(x, y - e, x + 4 * e, y + r - 4 * e);
                    box(x + r - 6 * e, y + 2 * e, x + r - 4 * e, y + r - 4 * e);
                    box(x + 4 * e, y + r - 6 * e, x + r - 4 * e, y + r - 4 * e);
                    break;
                case 6:
                    box(x - e, y - e, x + e, y + h + e);
                    box(x + t - e, y + h - e, x + t + e, y + r + e);
                    box(x + 2 * t - e, y + h - e, x + 2 * t + e, y + r + e);
                    break;
                default: break;
                }
            }
        }
    }
    removeClip(canvas);
}

void DrawGridPattern(platform::Canvas& canvas, int16_t node, int32_t colour)
{
    if (!IsNodeIndex(node))
        return;
    const DrawNode& obj = gDrawNode[node];
    if (obj.PointCount < 1)
        return;
    PlanPoint mn, mx;
    CommonETCModule::GetPointsBounds(obj.Points, obj.PointCount, mn, mx);
    const int64_t c = colour & 0xFFFFFF;
    const Visible v = visibleArea(canvas, 400);
    // The integer division cuts towards zero: a bound of 500 starts at 400, just outside the box,
    // while -500 starts at -400, the first grid value inside it.
    for (double y = firstFrom(double(mn.y / 400) * 400, v.y1, 400); y <= std::min(double(mx.y) + 400, v.y2); y += 400)
        visibleLine(canvas, v, mn.x, y, mx.x, y, c);
    for (double x = firstFrom(double(mn.x / 400) * 400, v.x1, 400); x <= std::min(double(mx.x) + 400, v.x2); x += 400)
        visibleLine(canvas, v, x, mn.y, x, mx.y, c);
}

void DrawDirectionArrow(platform::Canvas& canvas, PlanPoint p, PlanPoint q, int32_t colour, bool full,
                        int16_t drawMode, float s)
{
    PlanVec u;
    double L = 0;
    CommonETCModule::VectorAndLength(p, q, u, L);
    const double bx = full ? RoundToLong(L) : 500;
    const double cx = RoundToLong(bx - 100.0 * s);
    const double cy = RoundToLong(-80.0 * s), dy = RoundToLong(80.0 * s);
    // a runs along the arrow and b across it. For s = 1 and the short form, C is (400, -80) before
    // mapping; with p at the origin and u = (0, 1) it lands on (80, 400).
    auto map = [&](double a, double b) {
        return PlanPoint{RoundToLong(a * u.x - b * u.y + p.x), RoundToLong(a * u.y + b * u.x + p.y)};
    };
    const PlanPoint A = map(0, 0), B = map(bx, 0), C = map(cx, cy), D = map(cx, dy);
    canvas.setDrawMode(drawMode);
    const int64_t c = colour & 0xFFFFFF;
    canvas.Line(A.x, A.y, B.x, B.y, c);
    canvas.Line(B.x, B.y, C.x, C.y, c);
    canvas.Line(B.x, B.y, D.x, D.y, c);
    canvas.setDrawMode(platform::R2_COPYPEN);
}

void DrawPatternSwatch(platform::Canvas& box, int16_t code, int32_t fillColour, int32_t backColour)
{
    const int32_t W = RoundToLong(box.ScaleWidth()), H = RoundToLong(box.ScaleHeight());
    PointArray poly(3);
    poly[0] = {0, 0};
    poly[1] = {W, 0};
    poly[2] = {W, H};
    poly[3] = {0, H};
    box.setBackColor(platform::COLORREF(backColour));
    // Nonzero scales keep fixScales from putting in the view scale; the clip then takes one box
    // unit as one pixel.
    float sx = 1, sy = 1;
    int32_t spacing = 0;
    if (code >= 0 && code <= 4) {
        HatchFillPolygon(box, poly, 4, code, 151, fillColour, backColour, sx, sy);
    } else if (code == 5) {
        // Code 5 is the crossed hatch of code 4 with a wider step, not hatch style 5.
        HatchFillPolygon(box, poly, 4, 4, 303, fillColour, backColour, sx, sy);
    } else if (code == 6) {
        box.setBackColor(platform::COLORREF(fillColour));
    } else if (code >= 7 && code <= 13) {
        PatternFillPolygon(box, poly, 4, int16_t(code - 7), spacing, fillColour, backColour, sx, sy);
    }
}

void NumericKeyFilter(int16_t& key)
{
    // Tested before the control codes, since the next check would let both keys through.
    if (key == 13 || key == 10) {
        key = 0;
        return;
    }
    if (key <= 32 || (key >= '0' && key <= '9'))
        return;
    vb::Beep();
    key = 0;
}

} // namespace CommonVozurModule
