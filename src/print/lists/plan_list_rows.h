#pragma once
// The rows of the fitting list and the fixture list of one storey, taken
// from the drawing: a group for each fitting (openings have no mark on the
// layout plan and no row) or fixture, in the order they were placed, with
// the parts that its record says it has as sub-rows.
#include <cstdint>
#include <vector>

#include "print/lists/list_print_module.h"

namespace ListPrintModule {

// Fitting groups of storey 1-3: symbol (the list mark and number the layout
// plan shows, else the call name), kind name, width, height, mount height;
// sub-rows for the fitting, its frame, and its screen and eave when fitted.
std::vector<TateguListGroup> MakeTateguListRows(int16_t storey);
// Fixture groups of storey 1-3, numbered from 1; the north mark is none.
std::vector<BihinListGroup> MakeBihinListRows(int16_t storey);

} // namespace ListPrintModule
