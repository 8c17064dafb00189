#pragma once
// Where a fitting's opening stands in its wall: its ends fitted to the wall
// ends and junctions registered as outline points of the storey.
#include <cstdint>

#include "plan/geometry/plan_types.h"

namespace Make3D4Module {

// Moves a and b (a fitting's first and second point) to the opening's true
// ends: each in by half a wall, or out when open is set and an outline point
// with its end flag lies within 10 mm of it; an opening of the second variant
// row (type 11, value above 4) reaches half a wall past its open end. Bit 1:
// a flagged point at a, bit 2: at b.
int16_t GetKabeEndOffsets(int16_t storey, int16_t type, int16_t code, int16_t value, PlanPoint& a, PlanPoint& b,
                          bool open);

} // namespace Make3D4Module
