#pragma once
// The vertical panels that close a level-soffit roof along its verges, drawn
// as a profile along the edge (distance from the low end, height above the
// low end's top) and turned into place; and the tilt-and-turn placement the
// ridge caps use.
#include <cstdint>

#include "model3d/store/model_tables.h"
#include "plan/geometry/plan_types.h"
#include "platform/vb/array.h"

namespace Make3DModule {

// Six points: the slab edge and the end of the level soffit, dist deep and T
// below the low end's top (dist is cut to the edge's horizontal length).
// order true lists the profile from the soffit's start, false the other way
// round, so the verges on both sides of a roof face face outwards.
void MakeKerabaSoffitPanel(PlanPoint low, PlanPoint high, int32_t lowTop, int32_t highTop, int16_t order,
                           int16_t dist, double tvv, int32_t T);
// Four points: the slab edge above the top of an eaves box (tvv below the
// low end's top).
void MakeKerabaEdgePanel(PlanPoint low, PlanPoint high, int32_t lowTop, int32_t highTop, int16_t order,
                         int16_t dist, double tvv, int32_t T);
// Tilts by T in the vertical plane through x (x towards height), then turns
// by R about the vertical (x towards -y); each coordinate rounded.
void TiltTurnPoints(vb::Array<TDVertex>& pts, int16_t n, double sinT, double cosT, double sinR, double cosR);

} // namespace Make3DModule
