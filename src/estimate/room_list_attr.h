#pragma once
// One room type's row of the estimate database's room list ("部屋リスト").
#include <cstdint>

namespace SheetModule {
// Fills the outputs from the first row whose 部屋ID is id; empty 床高 gives
// 0, empty デフォルト and 備品 give -1. Without such a row (or without the
// database or the table) every output keeps its value.
void GetRoomListAttr(int16_t id, int16_t& wallHeight, int16_t& floorHeight, int16_t& sheetId, int16_t& style,
                     int32_t& colour, int16_t& sizeDisplay, int16_t& flags, int16_t& fixture);
} // namespace SheetModule
