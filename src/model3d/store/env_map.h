#pragma once
// The environment map of the renderer: a sky-over-ground panorama twice as
// wide as high whose top row looks straight up, at a quarter of its file's
// size, and the arctangent table that turns directions into its columns and
// rows. Angles are in 1/32 of a picture pixel: a quarter turn is
// gEnvQuarterTurn units (gEnvHeight / 2 pixels).
#include <array>
#include <cstdint>
#include <optional>

#include <QString>

#include "platform/vb/array.h"

extern vb::Array<uint32_t> gEnvPixels;   // rows from the top, 0x00RRGGBB, 0..((W+3)&~3)*H
extern int32_t gEnvWidth, gEnvHeight;    // 0 wide: no picture loaded
extern std::array<int16_t, 513> gEnvAtanTable;
extern int32_t gEnvQuarterTurn, gEnvHalfTurn, gEnvFullTurn;

namespace TDX3Module {
// Loads the picture at a quarter of its size and rebuilds the table. A
// picture that cannot be loaded keeps the old one; the same unchanged file
// is not read again.
void LoadEnvMap(const QString& path);
// The angle of (a, b) from the b axis with the sign of a, in map units.
// Nothing for a = b = 0, which has no angle.
std::optional<int32_t> EnvMapAtan(float a, float b);
// Forgets the picture (tests).
void ClearEnvMap();
} // namespace TDX3Module
