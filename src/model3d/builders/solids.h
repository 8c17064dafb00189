#pragma once
// Ready-made solids: the ground round the model, upright boxes, columns with
// their piers, slabs on a plan outline and the foundation skirt. Every face
// but the ground is marked under the current mark owner, serial by serial.
#include <cstdint>

#include <QString>

#include "plan/geometry/plan_types.h"

namespace TDModule {

void AddGroundPlane();
void AddBoxAt(PlanPoint p, int16_t width, int16_t depth, int32_t base, int32_t top, int16_t slot);
void AddColumnAt(PlanPoint p);
// flag1 has no effect; flag2 offsets outward by a quarter wall, else inward
// by half a wall.
void AddExtrudedOutline(const PointArray& outline, int16_t n, int32_t base, int16_t height, const QString& texture,
                        int16_t flag1, int16_t flag2);
// n = 2: under a wall line (wall node or -1); n >= 3: round a perimeter.
void AddFoundation(const PointArray& outline, int16_t n, int16_t wall);

} // namespace TDModule
