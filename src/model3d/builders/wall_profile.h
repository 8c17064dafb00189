#pragma once
// Roof lookups at a plan point for the wall builders and the foundation.
#include <cstdint>

#include "plan/geometry/plan_types.h"

namespace Make3DModule {

// The roof of the storey whose outline, grown by 5 mm, holds p and whose
// eaves-line height at p is the lowest of those reaching minHeight (the
// earlier on a tie); -1 when none, and for a storey of 0 or below.
int16_t FindYaneAbovePoint(PlanPoint p, int16_t storey, int32_t minHeight);
// The roof of the storey over p (outline grown by 5 mm) with the highest
// eaves-line height at p, the earlier on a tie; -1 when none or storey 0.
int16_t FindHighestYaneAtPoint(PlanPoint p, int16_t storey);
// Height at p of the roof's eaves line taken on storey's level.
int32_t EavesLineHeightAt(int16_t roof, PlanPoint p, int16_t storey);

} // namespace Make3DModule
