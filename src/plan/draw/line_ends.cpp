/*
 * Draws a straight line with a marker at either end, and fills polygons straight through the
 * device context. The line routine finds the unit direction between the endpoints, has each marker
 * drawn at its original endpoint, then pulls the line back from filled heads and strokes it last.
 * Arrowheads are built in a local frame and rotated into place; the filled kind goes through the
 * polygon fill, which works in device pixels.
 */
#include "plan/draw/line_ends.h"

#include <cmath>
#include <vector>

#include "plan/geometry/polygon_math.h"
#include "platform/draw/canvas.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"

namespace LineModule {

namespace {

constexpr double kHeadLength = 375; // 50 x 7.5 scale units

} // namespace

int32_t ArrowHalfWidth(platform::Canvas& canvas)
{
    return vb::CLng(canvas.ScaleX(5, platform::vbPoints, -1) * 5 / 6);
}

void DrawLineEndMarker(platform::Canvas& canvas, int16_t kind, int32_t x, int32_t y, double cosD, double sinD)
{
    if (kind == 1) {
        canvas.setFillStyle(platform::vbFSSolid);
        canvas.setFillColor(canvas.ForeColor());
        canvas.Circle(x, y, 50);
        return;
    }
    if (kind != 2 && kind != 3)
        return;
    const int32_t k = ArrowHalfWidth(canvas);
    // Local frame: the tip at the origin, the base behind it on negative u. For a marker at (1000,
    // 500) pointing along (1, 0) with k = 70, the base corners land at (625, 430) and (625, 570).
    const double local[3][2] = {{-kHeadLength, double(-k)}, {0, 0}, {-kHeadLength, double(k)}};
    PlanPoint p[3];
    for (int i = 0; i < 3; ++i) {
        const double u = local[i][0], v = local[i][1];
        p[i] = {vb::CLng(u * cosD - v * sinD + x), vb::CLng(v * cosD + u * sinD + y)};
    }
    if (kind == 2) {
        canvas.Line(p[0].x, p[0].y, x, y);
        canvas.Line(p[2].x, p[2].y, x, y);
    } else {
        FillPolygonPath(canvas, p, 3, canvas.ForeColor());
    }
}

void DrawLineWithEnds(platform::Canvas& canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                      int16_t startKind, int16_t endKind)
{
    if (startKind == 0 && endKind == 0) {
        canvas.Line(x1, y1, x2, y2);
        return;
    }
    double cosA, sinA, L;
    GaisyuMath::VectorAndLength({x1, y1}, {x2, y2}, cosA, sinA, L);
    // A line of almost no length has no usable direction, so it gets no markers and falls through
    // to the plain stroke.
    if (L > 0.0001) {
        const int style = canvas.DrawStyle();
        // Open arrowheads are stroked with the canvas's draw style, so it is solid for the markers
        // and put back before the line itself.
        canvas.setDrawStyle(platform::vbSolid);
        // The start marker takes the reversed direction so that both markers point outward.
        DrawLineEndMarker(canvas, startKind, x1, y1, -cosA, -sinA);
        DrawLineEndMarker(canvas, endKind, x2, y2, cosA, sinA);
        // Shortening comes after the markers, which need the true endpoints. From (0, 0) to (1000,
        // 0) with kind 3 at both ends, the stroke runs from x = 375 to 625.
        if (startKind == 3) {
            x1 = vb::CLng(x1 + kHeadLength * cosA);
            y1 = vb::CLng(y1 + kHeadLength * sinA);
        }
        if (endKind == 3) {
            x2 = vb::CLng(x2 - kHeadLength * cosA);
            y2 = vb::CLng(y2 - kHeadLength * sinA);
        }
        canvas.setDrawStyle(style);
    }
    canvas.Line(x1, y1, x2, y2);
}

void FillPolygonPath(platform::Canvas& canvas, const PlanPoint* pts, int16_t n, uint32_t colour)
{
    if (!pts || n <= 0)
        return;
    std::vector<platform::GdiPoint> dev(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        // The scale origin is subtracted first because ScaleX and ScaleY convert distances, not
        // positions.
        const double px = canvas.ScaleX(pts[i].x - canvas.ScaleLeft(), canvas.ScaleMode(), platform::vbPixels);
        const double py = canvas.ScaleY(pts[i].y - canvas.ScaleTop(), canvas.ScaleMode(), platform::vbPixels);
        dev[std::size_t(i)] = {vb::CLng(px), vb::CLng(py)};
    }
    platform::Dc& dc = canvas.hDC();
    dc.BeginPath();
    dc.MoveToEx(dev[0].x, dev[0].y);
    for (int i = 1; i < n; ++i)
        dc.LineTo(dev[std::size_t(i)].x, dev[std::size_t(i)].y);
    dc.CloseFigure();
    dc.EndPath();
    // The previous brush is selected again after the fill, so later drawing on this context keeps
    // its own.
    const platform::Brush old = dc.SelectBrush(platform::CreateSolidBrush(colour));
    dc.FillPath();
    dc.SelectBrush(old);
}

} // namespace LineModule
