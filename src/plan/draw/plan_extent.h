#pragma once
// The extent of what a set of draw lists draws.
#include <cstdint>

#include "plan/geometry/plan_types.h"
#include "plan/geometry/shape_centroid.h"

namespace CommonVozurModule {

// Widens the box (min, max) by every element of the lists.
void GetPlanExtent(const int16_t* lists, int16_t count, PlanPoint& mn, PlanPoint& mx);

} // namespace CommonVozurModule
