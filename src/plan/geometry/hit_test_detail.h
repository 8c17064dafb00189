#pragma once
// Internal helpers shared by the hit tests.
#include <cstdint>

#include "plan/model/object_store.h"

namespace HitTestDetail {
// GDI polygon-region answer (winding rule, right and bottom borders outside)
// for the first n points, without building a region.
bool PointInOutline(const PointArray& pts, int32_t n, int32_t x, int32_t y);
bool PassesLayer(int16_t node, int16_t layer);
// Pixels to millimetres at the plan view scale, rounded halves to even.
int32_t PixelsToMm(double pixels);
} // namespace HitTestDetail
