#pragma once
// Drop shadows by a map of the casters seen from the light: built once per
// picture, then each row halves the shade of the pixels that have a caster
// between them and the light.
#include <cstdint>

extern int16_t gAllFacesCastShadows;   // a model without marks: every opaque face casts

namespace TDX3Module {
// Whether faces marked with this type cast shadows.
bool IsCasterMarkType(int16_t markType);
} // namespace TDX3Module
