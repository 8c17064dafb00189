#pragma once
// Operations on whole point lists: moving, reversing and cleaning outlines.
#include <cstdint>

#include "plan/geometry/plan_types.h"

namespace CommonVozurModule {
// (fix(x cos - y sin) + dx, fix(x sin + y cos) + dy); error 6 beyond 32 bits.
void RotateTranslatePoints(PointArray& pts, int16_t n, double sine, double cosine, int32_t dx, int32_t dy);
void ReversePoints(PointArray& pts, int16_t n);
// Drops the points where the closed outline does not turn; the new count.
int16_t SimplifyPolyline(PointArray& pts, int16_t n);
} // namespace CommonVozurModule
