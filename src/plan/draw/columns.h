#pragma once
// Columns of the wall family: the column-type test, the plan symbol of one
// column and the columns drawn on a storey's plan (with the through columns
// of the storeys below).
#include <cstdint>
#include <functional>
#include <vector>

namespace platform {
class Canvas;
}

namespace Geom2Module {

// Type 3 (porch column): true. Types 5-10: the bitwise complement of
// excludeStructural (true for 0, false for -1). Others: false.
int16_t IsHasiraType(int16_t type, int16_t excludeStructural);

// One 110 mm column symbol at (cx, cy) turned towards (ex, ey), drawn on the
// canvas's device context in the colour (which stays the fore colour).
// Millimetres become pixels through gViewScaleX/Y, so any target works (the
// plan canvas, an offscreen image, the printer).
void DrawColumnSymbol(platform::Canvas& canvas, int16_t type, int32_t cx, int32_t cy, int32_t ex,
                      int32_t ey, uint32_t colour);

} // namespace Geom2Module

namespace GeomModule {

// How one column element is drawn (alone, not with its group). The plan
// object drawing installs its element drawer here; until then the column's
// symbol is drawn from its first two points in the canvas's fore colour.
using ColumnDrawer = std::function<void(platform::Canvas& canvas, int16_t node)>;
void SetColumnDrawer(ColumnDrawer drawer);

// The nodes the storey's column drawing draws, in drawing order.
std::vector<int16_t> StoreyColumnNodes(int16_t storey, int16_t porchOnly);

void DrawStoreyColumns(platform::Canvas& canvas, int16_t storey, int16_t porchOnly);
void DrawListColumns(platform::Canvas& canvas, int16_t head, int16_t porchOnly);
void DrawListThroughColumns(platform::Canvas& canvas, int16_t head);
void DrawGroundThreeStoreyColumns(platform::Canvas& canvas);

} // namespace GeomModule
