#pragma once
// The quantities of a room that the estimate works from (floor, ceiling and
// wall areas and what the openings take away), the fittings on a room's
// walls and the numbered constants of the formulas.
#include <cstdint>

#include "plan/geometry/plan_types.h"

namespace CommonVozurModule {
void UpdateRoomSheetData(int16_t node);
// First node of a chain (through QueryLink) of the fittings on the object's
// walls, -1 when none. layer -1: any layer.
int16_t FindFittingsInObject(int16_t node, int16_t layer);
double GetDeductedWallArea(int16_t storey, int16_t chain);
double GetDeductedLength(int16_t chain);
double GetCeilingAreaUnderUpperRooms(int16_t storey, double area, const PointArray& pts, int16_t n);
int32_t GetLowestRoomHeightAt(int16_t storey, int32_t x, int32_t y);
double GetKetujoMenseki();   // mm²
double GetExprConstant(int16_t index);
} // namespace CommonVozurModule
