#pragma once
// The closed eaves box of a boxed level-soffit roof: soffit, top and sides
// of the part of the eave strip outside the storey's walls, and the gable
// infill above it.
#include <cstdint>

#include "plan/geometry/plan_types.h"

namespace Make3DModule {

// strip: the eave P[i] -> P[j] and the same edge moved in (c1, c0); E the
// eave's top height, tv the slab's vertical thickness. Every piece of the
// strip outside the storey's perimeter with three or more points gets a box;
// no perimeter or nothing outside, no box. Where a wall of the roof's source
// outline runs up the slope from the eave, the triangle between the box top
// and the roof underside is filled with outer-wall faces (mark 12).
void MakeNokiBox3D(int16_t storey, int16_t rec, const PointArray& strip, int16_t n, int32_t E, double tv);

} // namespace Make3DModule
