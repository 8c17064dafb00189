#include "estimate/areas/area_table.h"

std::array<double, 263> gAreaTable{};
