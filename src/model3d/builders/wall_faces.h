#pragma once
// Cutting wall polygons into faces by height.
#include <cstdint>

#include "model3d/store/model_tables.h"
#include "platform/vb/array.h"

namespace Make3DModule {

// Cuts a closed polygon (points 0..n-1) at height h into the part at or
// below it and the part above it; a point at h goes to both. A part of fewer
// than 3 points comes back with count 0.
void SplitPolygonAtHeight(const vb::Array<TDVertex>& poly, int16_t n, int32_t h, vb::Array<TDVertex>& lower,
                          int16_t& nLower, vb::Array<TDVertex>& upper, int16_t& nUpper);

} // namespace Make3DModule
