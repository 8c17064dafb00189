#pragma once
// Parapet walls round the flagged balconies and porches of the upper storeys,
// added to the plan before each full 3D build wherever no wall stands yet.
#include <cstdint>

#include "plan/geometry/plan_types.h"

namespace CADSubModule {

void AddParapetWalls();
void AddRoomParapetWalls(int16_t room, int16_t& unused);
// A wall-family element on the storey's wall list; nothing when the node
// table is full or the storey is not 1-3.
void AddWallElement(int16_t storey, PlanPoint p1, PlanPoint p2, int16_t lineType, int16_t height, int32_t level);

} // namespace CADSubModule
