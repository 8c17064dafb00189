#pragma once
// Wall-family line types (the low byte of a wall record's line-type word)
// and the classification of a storey's walls against the rooms they stand in.
#include <cstdint>

#include "platform/vb/array.h"

// Per wall record: 2 reaches the ceiling, -1 a wall that stays below it,
// 0 not a wall type. gKabeClassLevel: the height a -1 wall would need.
extern vb::Array<int16_t> gKabeClass;
extern vb::Array<int32_t> gKabeClassLevel;

namespace VozurModule {
int16_t IsKabeType(int16_t lineType);        // 0, or above 10 but not 19/20
int16_t IsSagariKabeType(int16_t lineType);  // 4, 19, 20
int16_t IsSagariKabe(int16_t rec);
} // namespace VozurModule

namespace KabeModule {
int16_t IsKabe(int16_t rec);
int16_t IsWhiteFillKabe(int16_t rec);        // 14-17
int16_t IsKabeBit8Clear(int16_t rec);
int16_t IsSameKabeFamily(int16_t a, int16_t b);
int16_t IsKabeType18To27(int16_t lineType);
int16_t IsKabeType24To27(int16_t lineType);
void ClassifyKabeByRegion(int16_t storey);
int16_t IsKabeMarked2(int16_t node);         // false for records the table does not reach
} // namespace KabeModule
