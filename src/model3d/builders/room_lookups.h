#pragma once
// Lookups on the plan's rooms that several 3D builders share: a room's
// interior texture set, its floor level, and whether it lies inside another
// room of its storey.
#include <cstdint>

namespace NaikanModule {

// The texture set of the room's name (the first entry of the room-name map
// that names it exactly); 0 for -1, for a node that is not a room and for a
// name in no entry.
int16_t GetRoomTextureSet(int16_t node);
// The room's floor level in mm; 0 for a node that is not a room.
int32_t GetRoomFloorLevel(int16_t node);
// True when a point inside the room lies in another room of the storey on
// that layer (on any layer when the storey has no layer table). Rooms of
// type code 2 are never inside, and never hold another.
bool IsRoomInsideOtherRoom(int16_t node, int16_t layer);

} // namespace NaikanModule
