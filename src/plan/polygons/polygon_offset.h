#pragma once
// Offset polygons, their regions, and the region filters of the edge list.
// Polygons are expected in the plan's standard orientation (a room's corner
// order, positive shoelace sum): a positive distance shrinks such a polygon.
#include <cstdint>
#include <span>

#include "platform/vb/array.h"
#include "plan/geometry/polygon_point.h"
#include "plan/polygons/regions.h"

namespace GaisyuModule {

// Every side moved by d, corners along their bisectors; dst needs n slots.
// A coordinate beyond 32 bits raises run-time error 6.
void OffsetPolygon(std::span<const PlanPoint> src, std::span<PlanPoint> dst, int16_t n, int16_t d);
// Region of the polygon without repeated vertices, offset by d. A list of
// several loops (plan/geometry/outline_loops.h) gives the loops running as
// the first one does less those running the other way (courtyards).
PlanRegion CreateOffsetPolygonRgn(std::span<const PlanPoint> pts, int16_t n, int16_t d);
// As above; a polygon of more than four vertices is first resolved into its
// outline loops (on a frame of the edge list of its own).
PlanRegion CreateOutlineOffsetRgn(std::span<const PlanPoint> pts, int16_t n, int16_t d);
// Removes edges of the current frame whose midpoint lies inside the polygon
// offset by offset (0: the list's inside offset); tag -1 tests every edge,
// another tag keeps the edges carrying it.
void RemoveEdgesInsidePolygon(std::span<const PlanPoint> pts, int16_t n, int16_t offset, int16_t tag);
// RemoveEdgesInsidePolygon (pts, n, 0, -1) for each polygon in turn, the
// same removals in the same order; polygons far from every edge of the
// frame are passed over without building their regions.
struct PolygonRef {
    std::span<const PlanPoint> pts;
    int16_t n = 0;
};
void RemoveEdgesInsidePolygons(std::span<const PolygonRef> polys);
// The same for midpoints outside (offset 0: minus the inside offset).
void RemoveEdgesOutsidePolygon(std::span<const PlanPoint> pts, int16_t n, int16_t offset, int16_t tag);

namespace detail {
// The outline region the long way, through the edge list (always): the
// reference for the shortcut CreateOutlineOffsetRgn takes for clean polygons.
PlanRegion CreateOutlineOffsetRgnByEdges(std::span<const PlanPoint> pts, int16_t n, int16_t d);
} // namespace detail

} // namespace GaisyuModule
