#pragma once
// The exterior wall builders: ordinary and hanging walls, two-sided panels
// and the storey perimeter.
#include <cstdint>

#include "plan/geometry/plan_types.h"

namespace Make3DModule {

void MakeKabe3D(int16_t storey, PlanPoint a, PlanPoint b, int32_t height, int32_t shift, int32_t bottomRaise,
                int16_t flag, int32_t v1, int32_t v2, int32_t v3, int32_t v4);
// A wall hanging hang mm down from the storey's top.
void MakeSagariKabe3D(int16_t storey, PlanPoint a, PlanPoint b, int32_t hang, int16_t flag);
// A two-sided panel along p-q from base, height high.
void MakeVerticalPanel3D(PlanPoint p, PlanPoint q, int32_t base, int32_t height);
void MakeGaisyu3D(int16_t storey, int16_t node);

} // namespace Make3DModule
