/*
 * Classifies rooms as floorless or floored from the low four type bits plus flags or position.
 */
#include "plan/polygons/floorless.h"

namespace CommonVozurModule {

bool IsFloorlessRoom(int16_t code)
{
    const int16_t type = code & 0xF;
    if (type == 2 || type == 3)
        return true;
    // Bit 0x80 overrides 0x200: 0x200 gives true, 0x280 false.
    return (code & 0x80) == 0 && (code & 0x200) != 0;
}

bool RoomHasFloor(int16_t flags, int16_t storey, int16_t layer)
{
    const int16_t type = flags & 0xF;
    if (type == 3)
        return false;
    // Not the inverse of IsFloorlessRoom: type 2 at storey 1, layer 0 satisfies both.
    return type != 2 || (storey == 1 && layer == 0);
}

} // namespace CommonVozurModule
