#pragma once
// Storey levels from the design outline, roof planes through three points,
// the room and floor level under a plan point and the record of a new stair
// piece.
#include <cstdint>

#include "plan/geometry/plan_types.h"

extern int32_t gDodai;   // sill height, 105 after a reset

namespace CommonETCModule {
int32_t GetFloorLevel(int16_t k);          // round(level k) for 0..3, else 0
int32_t GetStoreyHeight(int16_t k);
int32_t GetStoreyBaseLevel(int16_t storey);
// Plane through the first three points (x, height, y) by Newell's sums;
// collinear points give the zero plane instead of a division by zero.
void PlaneFromPoints(const vb::Array<PlanPoint3>& pts, double& a, double& b, double& c, double& d);
// h = -(a*x + c*y + d) / b; 0 for a vertical plane (b = 0).
double PlaneHeightAt(double a, double b, double c, double d, PlanPoint p);
int32_t GetRoofHeightAt(PlanPoint p, int16_t roofNode);
} // namespace CommonETCModule

namespace KaidanModule {
// Room node under p in draw list roomList (layer -1: any), rooms grown by
// half a wall; rooms whose code has a bit of codeMask are passed over.
int16_t FindRoomAt(PlanPoint p, int16_t roomList, int16_t layer, int16_t codeMask);
// Floor level at a plan point; roomOut receives the room used (-1 none).
int32_t GetFloorLevelAt(PlanPoint p, int16_t roomList, int16_t storey, int16_t& roomOut, int16_t layer,
                        int16_t codeMask, int16_t givenRoom);
} // namespace KaidanModule

namespace CommonModule {
// Allocates and fills the stairs record of a stair node from its outline.
void CreateKaidanRecord(int16_t node);
} // namespace CommonModule
