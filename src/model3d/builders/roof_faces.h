#pragma once
// Roof planes and roof join lines in 3D; the roof lookups at a point come
// with the wall profiles.
#include <cstdint>

#include "model3d/builders/wall_profile.h"
#include "plan/geometry/plan_types.h"

struct YanePlaneRec;

namespace Make3DModule {

// The face of the roof plane's top, -1 when it made none.
int16_t MakeYane3D(YanePlaneRec& roof, const PointArray& pts, int16_t n, int32_t floorLevel, int16_t code);
void MakeYaneJoinLines3D();

} // namespace Make3DModule
