#pragma once
// Stair services the plan drawing calls (the stairs subsystem owns them).
#include <cstdint>

#include "plan/model/plan_types.h"

namespace platform {
class Canvas;
}

namespace KaidanModule {
// A stair piece in plan by its shape. Pending: the stairs subsystem draws it.
void DrawKaidan(platform::Canvas& canvas, PointArray& pts, int16_t& count, int16_t& code, int16_t& sideA,
                int32_t& colour, int16_t& steps, int16_t& options, int16_t& nextShape, int16_t& flag);
// Shape (low four bits of the code) of the next piece on the node's group
// ring; -1 when the node belongs to no group.
int16_t GetNextKaidanPartShape(int16_t node);
} // namespace KaidanModule
