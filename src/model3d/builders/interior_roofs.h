#pragma once
// The roofs the interior builders follow: which visible roof planes come
// down over an area, the part of a roof plane below a level, and a roof's
// height at a plan point.
#include <cstdint>

#include "plan/geometry/plan_types.h"
#include "platform/vb/array.h"

namespace NaikanModule {

// The visible roofs (draw list 13) over the outline that reach down to the
// top of the storey above level, in list order; entries 0..found-1 and one
// spare.
vb::Array<int16_t> FindYaneOver(int32_t level, const PointArray& pts, int16_t n);
// The outline of the roof node's part lying 20 mm under its plane at or
// below level; count 0 when nothing is.
void GetYanePartBelow(int16_t node, int32_t level, PointArray& out, int16_t& count);
// The height of a visible roof at p, from the roof plane it was copied from;
// 0 when it links to none.
int32_t GetYaneHeightAt(int16_t node, PlanPoint p);

} // namespace NaikanModule
