#pragma once
// A complete copy of one element: node, kind record and what hangs on it.
#include <cstdint>

namespace CommonETCModule {
// Copies the node into targetList (-1: the source's own list) at its head,
// unselected, on the source's layer, with a new record copied from the
// source's and the element's estimate rows, interior values, catalogue use
// and side values. -1 when the node table is full (nothing changed) or the
// source is not a node.
int16_t DuplicateDrawObject(int16_t source, int16_t targetList);
} // namespace CommonETCModule
