#pragma once
// Drop shadows by shadow volumes counted against the depth row: the
// casters' volumes are appended as faces before the transform, and each row
// halves the shade of the pixels inside a volume.
#include <cstdint>

#include "platform/vb/array.h"

extern int16_t gAllFacesCastShadows;        // a model without marks: every opaque face casts
extern vb::Array<int16_t> gShadowCounters;  // the current row's volume counts, 0..x2 + 1

namespace TDModule {
// Adds the span's +1 (volume seen from behind) or -1 to the counters of the
// pixels the volume face lies in front of.
void CountShadowSpan(int32_t face, int16_t row, int32_t left, int32_t right, vb::Array<int16_t>& counters);
} // namespace TDModule

namespace TDX3Module {
// Whether faces marked with this type cast shadows.
bool IsCasterMarkType(int16_t markType);
} // namespace TDX3Module
