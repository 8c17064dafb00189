#pragma once
// Roof planes and roof join lines in 3D, and the roof above a plan point.
#include <cstdint>

#include "plan/geometry/plan_types.h"

struct YanePlaneRec;

namespace Make3DModule {

// The face of the roof plane's top, -1 when it made none.
int16_t MakeYane3D(YanePlaneRec& roof, const PointArray& pts, int16_t n, int32_t floorLevel, int16_t code);
void MakeYaneJoinLines3D();
// The roof node above p, -1 none.
int16_t FindYaneAbovePoint(PlanPoint p, int16_t storey, int16_t flag);

} // namespace Make3DModule
