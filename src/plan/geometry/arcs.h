#pragma once
// Circular arcs given by a chord and a bulge (the signed distance from the
// chord's midpoint to the apex, positive on the right of P->Q as seen on the
// screen), and outlines in which flagged points are the middles of arcs.
#include <cstdint>

#include "platform/vb/array.h"
#include "plan/geometry/polygon_point.h"

namespace platform {
class Canvas;
}

// Points with one flag each: a flag above 0 marks the middle point of an arc
// from the previous to the next point (cyclically).
struct ArcOutline {
    PointArray Points;
    vb::Array<int16_t> Flags;
    int16_t Count = 0;
};

namespace Geom2Module {

// Centre and radius of the arc; false (nothing written) for a bulge or chord
// below 0.0001.
bool ArcFromChord(PlanPoint P, PlanPoint Q, float bulge, PlanPoint& centre, float& radius);
// Draws the arc (plan units) on the canvas with its device context's pen.
void DrawChordArc(platform::Canvas& canvas, PlanPoint P, PlanPoint Q, float bulge);
// Draws the closed outline, then refreshes the canvas.
void DrawArcPolygon(platform::Canvas& canvas, const ArcOutline& outline);

} // namespace Geom2Module
