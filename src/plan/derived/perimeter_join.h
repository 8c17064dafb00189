#pragma once
// The join-line element of two roof planes that meet along a stretch (the
// house model builder's service, kept beside the join-line search that is
// its only caller in the plan).
#include <cstdint>

#include "plan/geometry/polygon_point.h"

namespace Make3DModule {

// Height (mm above the storey level) of a plan point on the roof plane of a
// roof-plane element; false when the element has no usable plane.
bool YanePlaneHeightAt(int16_t element, PlanPoint p, double& h);

// First roof plane from node start on (draw-list order) with code storey, or
// with that code or a higher one when upper is non-zero, whose outline moved
// by tolerance (-5 grows it by 5 mm; 0 tests the outline itself, winding
// rule) holds p; -1 when there is none. Nodes marked deleted never match.
int16_t FindYaneAtPoint(int16_t start, PlanPoint p, int16_t storey, int16_t tolerance, int16_t upper);

// Compares the height of the start on element A's plane with the height of
// the end on element B's plane; when they differ by 6 mm or more and the
// stretch runs along an axis nothing is made. Otherwise a new element of
// draw list 13 becomes the join line: kind 16, the two points, grey mark,
// code = storey, link field = A, source mark = B (nothing when the store is
// full).
void AddYaneJoinLine(PlanPoint start, PlanPoint end, int16_t a, int16_t b, int16_t storey);

} // namespace Make3DModule
