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
// Floor level at a plan point: the storey's base level (0 on storey 1) plus,
// for the room found under the point (or the given room), its floor height
// and its layer value. roomOut receives the room used (-1 none).
int32_t GetFloorLevelAt(PlanPoint p, int16_t roomList, int16_t storey, int16_t& roomOut,
                        int16_t layer, int16_t excludeMask, int16_t givenRoom);
} // namespace KaidanModule
