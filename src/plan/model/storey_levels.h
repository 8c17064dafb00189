#pragma once
// Storey levels from the design outline, roof planes through three points,
// the bottom level of a placed fixture and the record of a new stair piece.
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
// Bottom of a fixture in mm; storey -1 is found from the node.
int32_t GetBihinBottomLevel(int16_t node, int16_t& storey);
} // namespace CommonETCModule

namespace CommonModule {
// Allocates and fills the stairs record of a stair node from its outline.
void CreateKaidanRecord(int16_t node);
} // namespace CommonModule
