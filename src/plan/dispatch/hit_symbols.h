#pragma once
// Picks of the symbols stored as a base segment plus sizes: fixtures, part
// objects and the roof items of draw list 12. They need each kind's symbol
// outline, so they sit above the element folders; the picks on plain
// outlines and edges are in plan/hit/hit_test.h.
#include <cstdint>

#include "plan/geometry/plan_types.h"

namespace CommonVozurModule {
int16_t HitTestFixture(PlanPoint p, int16_t list, int16_t lowestCategory, int16_t categoryLimit, int16_t layer);
int16_t HitTestPartObject(PlanPoint p, int16_t storey, int16_t layer);
int16_t HitTestList12(PlanPoint p, int16_t storey);
int16_t HitTestRoofItemChain(PlanPoint p, int16_t startNode, int16_t storey);
} // namespace CommonVozurModule
