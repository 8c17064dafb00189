#pragma once
// Small element operations of the plan drawing: counting elements of a kind
// and the hatch direction of a roof plane. The point-list operations live in
// plan/geometry/point_lists.h, the type code of a fitting record in
// elements/fittings/tategu_module.h, the room attributes in
// estimate/rooms/room_attributes.h.
#include <cstdint>

#include "plan/geometry/plan_types.h"
#include "plan/geometry/point_lists.h"

namespace CommonVozurModule {
int16_t CountObjectsInList(int16_t list, int16_t kind);
// 1 vertical hatch lines (eave runs at least as far across as down), 0 horizontal.
int16_t GetRoofHatchStyle(int16_t node);
} // namespace CommonVozurModule
