/*
 * Draws polygons, segments, points and the current frame of the shared edge list on a picture box
 * while the debug flag is set, and sorts that edge list by distance from a point. The drawing
 * calls check the flag first, then fall back on one registered canvas when the caller's pointer is
 * null, so the canvas has to be registered before such calls show anything. The sort depends on
 * neither the flag nor the canvas.
 */
#include "plan/polygons/polygon_debug.h"

#include <cmath>

#include <QString>

#include "plan/polygons/edge_list.h"
#include "plan/polygons/polygon_debug_switch.h"
#include "plan/geometry/outline_loops.h"
#include "program/program_globals.h"
#include "platform/draw/picturebox.h"

namespace GaisyuModule {

namespace {

// Held as a plain pointer and not owned here: whoever registers a canvas must register null before
// destroying it.
platform::PictureBox* gPlanCanvas = nullptr;

bool defaultCanvas(platform::PictureBox*& canvas)
{
    if (!canvas)
        canvas = gPlanCanvas;
    return canvas != nullptr;
}

// Pixels to the canvas's scale units.
double pixelsToScale(platform::PictureBox* canvas, double px)
{
    return canvas->ScaleX(px, platform::vbPixels, -1);
}

} // namespace

void SetDebugPlanCanvas(platform::PictureBox* canvas) { gPlanCanvas = canvas; }
platform::PictureBox* DebugPlanCanvas() { return gPlanCanvas; }

void DebugDrawPolygon(std::span<const PlanPoint> P, int16_t n16, uint32_t& colour,
                      platform::PictureBox*& canvas, int16_t noLabels)
{
    if (!polygonDebugMode() || n16 <= 0)
        return;
    // The count may exceed the span, so the smaller of the two bounds the loops below.
    const int n = int(std::min<std::size_t>(std::size_t(n16), P.size()));
    if (n == 0)
        return;
    // A storey perimeter holds its loops in one list: its orientation is theirs.
    if (OutlineLoops::LoopsArea2(P.first(std::size_t(n))) < 0)
        colour ^= 0xFFFFFFu;
    // The colour has been settled by now, so the caller's variable is inverted even when there is
    // no canvas to draw on.
    if (!defaultCanvas(canvas))
        return;
    canvas->setFillStyle(platform::vbFSTransparent);
    const double r = pixelsToScale(canvas, 3);
    // The font size that shows 8 points on this canvas (picture-box fonts
    // are in points whatever the scale, so 8 itself).
    platform::StdFont f = canvas->Font();
    f.Size = 8;
    canvas->setFont(f);
    const platform::COLORREF fore = canvas->ForeColor();
    canvas->setForeColor(colour);
    // Starting from the last vertex makes the first line drawn the closing side. With n = 4 the
    // circles and labels come in the order 3, 0, 1, 2.
    PlanPoint prev = P[std::size_t(n - 1)];
    int label = n - 1;
    for (int i = 0; i < n; ++i) {
        const PlanPoint p = P[std::size_t(i)];
        canvas->Line(prev.x, prev.y, p.x, p.y, colour);
        canvas->Circle(prev.x, prev.y, r, colour);
        if (noLabels == 0) {
            canvas->setCurrentX(prev.x);
            canvas->setCurrentY(prev.y);
            canvas->Print(QString::number(label));
            label = (label + 1) % n;
        }
        prev = p;
    }
    // The text colour was changed for the labels only, so the canvas gets its own back.
    canvas->setForeColor(fore);
}

void DebugDrawSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour,
                      platform::PictureBox*& canvas)
{
    if (!polygonDebugMode() || !defaultCanvas(canvas))
        return;
    canvas->Line(x1, y1, x2, y2, colour);
}

void DebugDrawPoint(int32_t x, int32_t y, uint32_t colour, platform::PictureBox*& canvas)
{
    if (!polygonDebugMode() || !defaultCanvas(canvas))
        return;
    canvas->Circle(x, y, pixelsToScale(canvas, 3), colour);
}

void DebugDrawPoint(int32_t x, int32_t y, uint32_t colour)
{
    platform::PictureBox* canvas = nullptr;
    DebugDrawPoint(x, y, colour, canvas);
}

void DebugDrawEdges(uint32_t colour, platform::PictureBox* canvas)
{
    if (!polygonDebugMode())
        return;
    const GaisyuEdgeList& L = gGaisyuEdges;
    for (int i = L.frameStart(); i < L.count; ++i) {
        const GaisyuEdge e = L.edges[std::size_t(i)];
        DebugDrawSegment(e.sx, e.sy, e.ex, e.ey, colour, canvas);
        // The start point takes the inverted colour to show which way the edge runs: 0xFFFF00
        // gives 0x0000FF.
        DebugDrawPoint(e.sx, e.sy, colour ^ 0xFFFFFFu);
    }
}

} // namespace GaisyuModule

namespace Geom2Module {

void SortEdgesByDistance(PlanPoint p)
{
    GaisyuEdgeList& L = gGaisyuEdges;
    const int count = L.count;
    if (count <= 0)
        return;
    // Keys as doubles: the squared distances themselves, so far points
    // cannot overflow a 32-bit key.
    std::vector<double> key(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const GaisyuEdge& e = L.edges[std::size_t(i)];
        const double dx = double(e.sx) - p.x, dy = double(e.sy) - p.y;
        key[std::size_t(i)] = std::nearbyint(dx * dx + dy * dy);
    }
    // The gap grows past the count and is then cut by 9. For 100 edges it goes 13, 40, 121 and
    // starts at 13, then 4 and 1; up to 13 edges it starts at 1, a plain insertion sort.
    int h = 13;
    while (h < count)
        h = 3 * h + 1;
    h /= 9;
    while (h > 0) {
        for (int i = h; i < count; ++i) {
            const double k = key[std::size_t(i)];
            // A copy, not a reference, because the shifting below overwrites this slot. Keys and
            // edges move in step, so key i always belongs to edge i.
            const GaisyuEdge e = L.edges[std::size_t(i)];
            int j = i - h;
            while (j >= 0 && key[std::size_t(j)] > k) {
                key[std::size_t(j + h)] = key[std::size_t(j)];
                L.edges[std::size_t(j + h)] = L.edges[std::size_t(j)];
                j -= h;
            }
            key[std::size_t(j + h)] = k;
            L.edges[std::size_t(j + h)] = e;
        }
        // Integer division walks down the same series, 13, 4, 1, and gives 0 after the pass with
        // gap 1, which ends the loop.
        h /= 3;
    }
}

} // namespace Geom2Module

bool polygonDebugMode() { return gDebug != 0; }
