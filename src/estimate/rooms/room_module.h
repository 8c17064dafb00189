#pragma once
// Room services the plan drawing calls: the tatami layout of a rectangular
// tatami room (built here from the estimate subsystem's description).
#include <cstdint>

#include "plan/model/plan_types.h"

namespace platform {
class Canvas;
}

namespace RoomModule {
// Mat joints of a rectangular room of category 11 whose area gives one of
// the standard mat counts; nothing for any other room.
void DrawRoomInnerLines(platform::Canvas& canvas, int16_t node);
// Layout 0-7 laid from the side q->r with module m.
void DrawTatamiLines(platform::Canvas& canvas, int16_t layout, PlanPoint q, PlanPoint r, int32_t m);
// Rebuilds the room's label text and area value. Pending: the estimate
// subsystem computes them; until then the label is left as it is.
void UpdateRoomLabel(int16_t node);
} // namespace RoomModule
