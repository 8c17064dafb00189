#pragma once
// The exterior wall builders: ordinary and hanging walls, two-sided panels
// and the storey perimeter.
#include <cstdint>

#include "plan/geometry/plan_types.h"

namespace Make3DModule {

void MakeKabe3D(int16_t storey, PlanPoint a, PlanPoint b, int32_t height, int32_t shift, int32_t bottomRaise,
                int16_t flag, int32_t v1, int32_t v2, int32_t v3, int32_t v4);
void MakeSagariKabe3D(int16_t storey, PlanPoint a, PlanPoint b, const vb::Array<int32_t>& heights, int16_t flag);
void MakeVerticalPanel3D(int16_t storey, int16_t node, int32_t bottom, int32_t height);
void MakeGaisyu3D(int16_t storey, int16_t node);

} // namespace Make3DModule
