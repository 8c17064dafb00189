#pragma once
// The exterior wall builders: ordinary and hanging walls. Their sides come
// from the wall's fitted outline and follow the roofs; the storey perimeter
// and the two-sided panels have their own files.
#include <cstdint>

#include "model3d/builders/storey_perimeter_walls.h"
#include "model3d/builders/wall_faces.h"
#include "plan/geometry/plan_types.h"

namespace Make3DModule {

// The solid of the current mark owner's wall on the storey: four sides up to
// the roofs or the storey above, a top (dropped when not planar) and a
// bottom. height 0 is the storey's own height; shift lifts the whole wall,
// bottomRaise its bottom only. a, b and the last five values are not read.
void MakeKabe3D(int16_t storey, PlanPoint a, PlanPoint b, int32_t height, int32_t shift, int32_t bottomRaise,
                int16_t flag, int32_t v1, int32_t v2, int32_t v3, int32_t v4);
// A wall hanging hang mm down from the storey's top: four sides and an
// underside. a, b and flag are not read.
void MakeSagariKabe3D(int16_t storey, PlanPoint a, PlanPoint b, int32_t hang, int16_t flag);
// True when every vertex of the face lies within 0.9 mm of its plane.
bool IsFacePlanar(int32_t face);

} // namespace Make3DModule
