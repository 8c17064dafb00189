#pragma once
// Whether a room leaves the room below open to it: stairwells and voids, and
// rooms with walls marked as having no floor.
#include <cstdint>

namespace CommonVozurModule {

// By the room's code word: type code 2 or 3, or walls with the no-floor bit.
bool IsFloorlessRoom(int16_t code);

// Whether the house model lays a floor in the room (flags of its record, its
// storey and its layer): a stairwell has one only on the ground storey's main
// level, where the stair stands on it; a void never. What the estimate
// prices as floor follows this.
bool RoomHasFloor(int16_t flags, int16_t storey, int16_t layer);

} // namespace CommonVozurModule
