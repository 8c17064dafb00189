#pragma once
// The centroid of a shape given by its points.
#include <cstdint>

#include "plan/geometry/plan_types.h"

namespace CommonVozurModule {

// Centroid and signed area (n >= 3; area not written for 1 or 2 points).
// False for an empty list or a shape of zero area (outputs unchanged).
// Computed in 64 bits, so any 32-bit coordinates work.
bool GetShapeCentroid(const PointArray& pts, int16_t n, double& cx, double& cy, double& area);

} // namespace CommonVozurModule
