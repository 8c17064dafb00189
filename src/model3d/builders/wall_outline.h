#pragma once
// Wall footprints fitted to their neighbours, from the storey tables.
#include <cstdint>

#include "model3d/builders/storey_tables.h"
#include "plan/geometry/plan_types.h"

namespace Make3D4Module {

// The four corners (0..3) of the wall's slab in plan, its ends fitted to
// the neighbours met at the storey's outline points and kept at a room
// outline they stand on; false, pts untouched, for a wall shorter than 0.1.
// The last argument has no effect.
bool CalcWallOutline(int16_t storey, int16_t node, PointArray& out, int16_t unused = 0);
// The wall registered at e's outline point met first when turning from e->f
// to the -y side (sign -1) or the +y side (+1) of the wall; a tie keeps the
// earlier. Only walls of the node's code, layer, family and first-end top.
int16_t FindJunctionKabe(int16_t storey, int16_t node, PlanPoint e, PlanPoint f, int16_t sign);
// The corner at e where the wall e->f and the neighbour n, both moved
// sideways by half a wall (+ to the left, - to the right), meet.
PlanPoint FitKabeCornerPlus(PlanPoint e, PlanPoint f, int16_t n);
PlanPoint FitKabeCornerMinus(PlanPoint e, PlanPoint f, int16_t n);

} // namespace Make3D4Module
