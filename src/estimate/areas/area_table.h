#pragma once
// The drawing's area table: 263 values (areas in m², lengths in m, counts)
// that formulas read as variables 0-262. Pending: the computation from the
// rooms and storey perimeters (CalcAreaTable); until it exists every entry
// stays 0.
#include <array>

extern std::array<double, 263> gAreaTable;
