#pragma once
// Wall footprints fitted to their neighbours, and the per-storey tables the
// house builders look walls and roofs up in.
#include <cstdint>

#include "plan/geometry/plan_types.h"

namespace Make3D4Module {

// The four corners of a wall's fitted outline into pts; false when none.
bool CalcWallOutline(int16_t mode, int16_t wall, PointArray& pts, int16_t flag);
void BuildStoreyTables();

} // namespace Make3D4Module
