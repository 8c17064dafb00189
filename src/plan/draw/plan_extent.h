#pragma once
// The extent of what a set of draw lists draws, and the centroid of a shape.
#include <cstdint>

#include "plan/geometry/plan_types.h"

namespace CommonVozurModule {

// Widens the box (min, max) by every element of the lists.
void GetPlanExtent(const int16_t* lists, int16_t count, PlanPoint& mn, PlanPoint& mx);
// Centroid and signed area (n >= 3; area not written for 1 or 2 points).
// False for an empty list or a shape of zero area (outputs unchanged).
// Computed in 64 bits, so any 32-bit coordinates work.
bool GetShapeCentroid(const PointArray& pts, int16_t n, double& cx, double& cy, double& area);

} // namespace CommonVozurModule
