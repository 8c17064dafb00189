#pragma once
// Walls under the roof-edge lines and the footprint helper they share with
// the foundation skirt.
#include <cstdint>

#include "plan/geometry/plan_types.h"

namespace Make3DModule {

// The rectangle round segment a-b, w to each side and overhanging both ends
// by w; false (box untouched) for a segment shorter than 0.1.
bool SegmentToBox(PlanPoint a, PlanPoint b, PointArray& box, int16_t halfWidth);
void MakeYaneEdgeLine3D(int16_t storey, PlanPoint a, PlanPoint b);

} // namespace Make3DModule
