#pragma once
// Small point-list and element operations of the plan drawing: moving,
// reversing and cleaning point lists, counting elements of a kind, the hatch
// direction of a roof plane and the type code of a fitting record.
#include <cstdint>

#include "plan/model/plan_types.h"

struct TateguRec;

namespace CommonVozurModule {
// (fix(x cos - y sin) + dx, fix(x sin + y cos) + dy); error 6 beyond 32 bits.
void RotateTranslatePoints(PointArray& pts, int16_t n, double sine, double cosine, int32_t dx, int32_t dy);
void ReversePoints(PointArray& pts, int16_t n);
// Drops the points where the closed outline does not turn; the new count.
int16_t SimplifyPolyline(PointArray& pts, int16_t n);
int16_t CountObjectsInList(int16_t list, int16_t kind);
// 1 vertical hatch lines (eave runs at least as far across as down), 0 horizontal.
int16_t GetRoofHatchStyle(int16_t node);
int16_t GetTateguInfo(const TateguRec& rec);
} // namespace CommonVozurModule
