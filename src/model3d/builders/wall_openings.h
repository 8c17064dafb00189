#pragma once
// The doors and windows cut into an exterior wall face.
#include <cstdint>

#include "plan/geometry/plan_types.h"

namespace Make3DModule {

// Cuts the openings of the storey's fittings lying along a-b into face;
// skipKaikou set passes over the fittings of kind 11.
void MakeKabeKaikou3D(int16_t storey, PlanPoint a, PlanPoint b, int32_t face, int16_t skipKaikou);

} // namespace Make3DModule
