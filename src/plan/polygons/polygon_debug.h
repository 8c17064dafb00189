#pragma once
// Debug drawing of the polygon engine's intermediate results (only in debug
// mode; otherwise each call is one flag test), and the edge sort by distance.
#include <cstdint>
#include <span>

#include "plan/geometry/polygon_point.h"

namespace platform {
class PictureBox;
}

namespace GaisyuModule {

// The canvas the debug drawing uses when the caller passes none: the plan
// window's canvas, registered by the plan window (none: nothing is drawn).
void SetDebugPlanCanvas(platform::PictureBox* canvas);
platform::PictureBox* DebugPlanCanvas();

// A polygon against the standard orientation is drawn in the inverted
// colour, which the caller's variable then holds; a null canvas becomes the
// plan canvas in the caller's variable.
void DebugDrawPolygon(std::span<const PlanPoint> P, int16_t n, uint32_t& colour,
                      platform::PictureBox*& canvas, int16_t noLabels);
void DebugDrawSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour,
                      platform::PictureBox*& canvas);
void DebugDrawPoint(int32_t x, int32_t y, uint32_t colour, platform::PictureBox*& canvas);
void DebugDrawPoint(int32_t x, int32_t y, uint32_t colour); // on the plan canvas
void DebugDrawEdges(uint32_t colour, platform::PictureBox* canvas);

} // namespace GaisyuModule

namespace Geom2Module {

// Reorders the whole edge list by the squared distance of each edge's start
// from p (ascending; Shell sort with gaps 1, 4, 13, ...).
void SortEdgesByDistance(PlanPoint p);

} // namespace Geom2Module
