#pragma once
// The exterior wall builders: ordinary and hanging walls and the storey
// perimeter; the two-sided panels come with the wall faces.
#include <cstdint>

#include "model3d/builders/wall_faces.h"
#include "plan/geometry/plan_types.h"

namespace Make3DModule {

void MakeKabe3D(int16_t storey, PlanPoint a, PlanPoint b, int32_t height, int32_t shift, int32_t bottomRaise,
                int16_t flag, int32_t v1, int32_t v2, int32_t v3, int32_t v4);
// A wall hanging hang mm down from the storey's top.
void MakeSagariKabe3D(int16_t storey, PlanPoint a, PlanPoint b, int32_t hang, int16_t flag);
void MakeGaisyu3D(int16_t storey, int16_t node);

} // namespace Make3DModule
