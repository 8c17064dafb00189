#pragma once
// Mark types of the faces the wall builders make for a fitting: its opening
// in the wall, and a sliding leaf.
#include <cstdint>

inline constexpr int16_t kOpeningMark = 20;
inline constexpr int16_t kLeafMark = 42;
