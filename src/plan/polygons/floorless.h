#pragma once
// Whether a room leaves the room below open to it: stairwells and voids, and
// rooms with walls marked as having no floor.
#include <cstdint>

namespace CommonVozurModule {

// True for a room of type code 2 or 3, or one with walls and the no-floor
// bit; false for a node that is not a room.
bool IsFloorlessRoom(int16_t node);

} // namespace CommonVozurModule
