#pragma once
// The room list of the estimate database ("部屋リスト"): the kinds of room
// the room palette offers and the attributes a new room takes from them.
#include <cstdint>

namespace platform {
class ListBox;
}

namespace SheetModule {
// Fills the list with the room names in display order, each carrying its
// 部屋ID as item data. With no row (or no database) the list stays as it was.
void FillRoomNameList(platform::ListBox& list);
// The attributes of the room list row with the id; Null 床高 reads 0, Null
// デフォルト and 備品 read -1. Without such a row (or database) the outputs
// keep their values and the answer is false.
bool GetRoomListAttr(int16_t roomId, int16_t& wallHeight, int16_t& floorHeight, int16_t& sheetId, int16_t& style,
                     int32_t& colour, int16_t& sizeDisplay, int16_t& flags, int16_t& fixture);
} // namespace SheetModule
