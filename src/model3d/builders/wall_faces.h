#pragma once
// Exterior wall sides cut into faces by height (outer wall 1 below the band,
// the band, outer wall 2 above), their texture fitted to the storey, and the
// thin two-sided panels of the wall family.
#include <cstdint>

#include "model3d/store/model_tables.h"
#include "plan/geometry/plan_types.h"
#include "platform/vb/array.h"

namespace Make3DModule {

// Cuts a closed polygon (points 0..n-1) at height h into the part at or
// below it and the part above it; a point at h goes to both. A part of fewer
// than 3 points comes back with count 0.
void SplitPolygonAtHeight(const vb::Array<TDVertex>& poly, int16_t n, int32_t h, vb::Array<TDVertex>& lower,
                          int16_t& nLower, vb::Array<TDVertex>& upper, int16_t& nUpper);

// The faces of one vertical wall side (points x, height, y): outer wall 1
// below the band height, the band (mark 13) and outer wall 2 above, each
// marked markType under the current owner in that order; with cutOpenings
// the fittings along the side are cut into each face. The face returned is
// the upper one on storey 2, else the lower one; -1 when no face qualifies.
// A part under 1 mm² makes no face and takes no serial.
int32_t MakeWallFaces(int16_t storey, const vb::Array<TDVertex>& poly, int16_t n, int32_t markType,
                      bool cutOpenings);
// Makes face's texture repeat once per storey height with a seam at the
// storey's top, and copies that placement into mark (-1: a user setting was
// applied, nothing changes). A map with a real height keeps its scale.
void FitWallTextureToStorey(int16_t storey, int32_t face, int32_t mark);
// A two-sided panel along p-q from base, height high: two faces of the
// handrail texture wound opposite ways, marked 25 on consecutive serials.
void MakeVerticalPanel3D(PlanPoint p, PlanPoint q, int32_t base, int32_t height);

} // namespace Make3DModule
