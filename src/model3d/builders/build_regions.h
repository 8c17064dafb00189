#pragma once
// The regions the wall builders test plan points against, made once per
// outline and offset for a whole build instead of once per test.
#include <cstdint>

#include "plan/polygons/regions.h"

namespace Make3DModule {

// The region of node's outline moved by d (0: the outline itself, winding
// rule; negative grows it); a null region when none can be made. An entry
// whose outline changed since it was made is made again.
const PlanRegion& OutlineRegion(int16_t node, int16_t d);
void ClearOutlineRegions();

} // namespace Make3DModule
