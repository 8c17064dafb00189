#pragma once
// Wall footprints fitted to their neighbours, from the storey tables.
#include <cstdint>

#include "model3d/builders/storey_tables.h"
#include "plan/geometry/plan_types.h"

namespace Make3D4Module {

// The four corners of a wall's fitted outline into pts; false when none.
bool CalcWallOutline(int16_t mode, int16_t wall, PointArray& pts, int16_t flag);

} // namespace Make3D4Module
