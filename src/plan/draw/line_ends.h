#pragma once
// Straight lines with end markers (dimension lines): 0 none, 1 dot of radius
// 50, 2 open arrowhead, 3 filled arrowhead (the line stops at its base).
// Coordinates in the canvas's scale units.
#include <cstdint>

#include "plan/geometry/polygon_point.h"

namespace platform {
class Canvas;
}

namespace LineModule {

void DrawLineWithEnds(platform::Canvas& canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                      int16_t startKind, int16_t endKind);
// One marker at (x, y) pointing along the unit direction (cosD, sinD).
void DrawLineEndMarker(platform::Canvas& canvas, int16_t kind, int32_t x, int32_t y, double cosD,
                       double sinD);
// Fills the polygon (scale units) with a solid brush of the colour, no outline.
void FillPolygonPath(platform::Canvas& canvas, const PlanPoint* pts, int16_t n, uint32_t colour);

// Half width of the arrowheads on this canvas: 5 points in scale units x 5/6.
int32_t ArrowHalfWidth(platform::Canvas& canvas);

} // namespace LineModule
