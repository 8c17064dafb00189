#pragma once
// The caps over the seams where two roof faces meet along a ridge or a hip:
// a trapezoidal bar per join line of the plan, keyed by the join line so a
// texture set on a cap survives rebuilds.
#include <cstdint>

#include "plan/geometry/plan_types.h"

namespace Make3DModule {

// Builds the cap of every join line of draw list 13, from the list's head.
void MakeYaneJoinLines3D();
// One cap from p to q on the top surface of roof node roof, sunk 30 mm into
// it; level is the storey's floor level. Nothing for a line shorter than
// 1 mm or a roof without a record or with a vertical plane.
void MakeJoinLineCap3D(PlanPoint p, PlanPoint q, int16_t roof, int32_t level);

} // namespace Make3DModule
