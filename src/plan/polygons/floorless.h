#pragma once
// Whether a room leaves the room below open to it: stairwells and voids, and
// rooms with walls marked as having no floor.
#include <cstdint>

namespace CommonVozurModule {

// By the room's code word: type code 2 or 3, or walls with the no-floor bit.
bool IsFloorlessRoom(int16_t code);

} // namespace CommonVozurModule
