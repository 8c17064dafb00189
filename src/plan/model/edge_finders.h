#pragma once
// The edge of a room, wall or storey outline nearest to a point, within a
// tolerance given in tenths of a plan-canvas pixel, and the region tests of
// the roof code.
#include <cstdint>

#include "plan/polygons/regions.h"
#include "plan/geometry/plan_types.h"

namespace CommonETCModule {

// side: 0 any, 1 only edges with the point on their right or on them,
// 2 only on their left or on them. Out points written only when found.
int16_t FindEdgeNearPoint(int16_t firstNode, int32_t x, int32_t y, int16_t side, int16_t f, PlanPoint& p,
                          PlanPoint& q, int16_t layer);
int16_t FindObjectEdgeNearPoint(int16_t storey, int32_t x, int32_t y, int16_t side, int16_t f, int16_t walls,
                                PlanPoint& p, PlanPoint& q, int16_t layer);
int16_t FindEdgeForFitting(int16_t node, int32_t x, int32_t y, int16_t side, int16_t f, PlanPoint& p,
                           PlanPoint& q);
int16_t FindEdgeInList(int16_t list, int32_t x, int32_t y, int16_t side, int16_t f, PlanPoint& p, PlanPoint& q);
// First roof face from node on with that code whose outline shrunk by 10 mm
// holds the point; node follows the walk.
int16_t HitTestListObjects(int16_t code, int16_t& node, PlanPoint p);
PlanRegion MakeStoreyPerimeterRegion(int16_t storey, int16_t offset);
bool PointInObjectPolygon(const PointArray& pts, int16_t n, int16_t offset, int32_t x, int32_t y);

} // namespace CommonETCModule
