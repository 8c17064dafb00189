#pragma once
// Small element operations of the plan drawing: counting elements of a kind,
// the hatch direction of a roof plane and the type code of a fitting record.
// The point-list operations live in plan/geometry/point_lists.h.
#include <cstdint>
#include <functional>

#include "plan/geometry/plan_types.h"
#include "plan/geometry/point_lists.h"

struct TateguRec;

namespace CommonVozurModule {
int16_t CountObjectsInList(int16_t list, int16_t kind);
// 1 vertical hatch lines (eave runs at least as far across as down), 0 horizontal.
int16_t GetRoofHatchStyle(int16_t node);
int16_t GetTateguInfo(const TateguRec& rec);
// The plan window's "drawing changed, redraw now" (it sets its change flag
// and redraws the current storey); the room attributes call it.
void SetPlanRedraw(std::function<void()> redraw);
// Stores what the room attribute form shows: fill style index (7 and up as
// 8n - 49), colour, label mode 0-3 and the flags word (also the node's
// code); rebuilds the label when the mode changed; redraws. A node without
// a room record raises error 9 after the change stamp is bumped.
void SetRoomAttributes(int16_t node, int16_t styleIndex, int32_t colour, int16_t labelMode, int16_t flags);
} // namespace CommonVozurModule
