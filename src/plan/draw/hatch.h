#pragma once
// Line-work fills of plan areas: hatches, tile patterns and the 400 mm grid,
// drawn with the canvas's line primitive in plan millimetres and clipped to
// the polygon through a clip path; the pattern swatch of the pickers and the
// direction arrow.
#include <cstdint>

#include "plan/geometry/plan_types.h"

namespace platform {
class Canvas;
}

namespace CommonVozurModule {

// Cell pitch of the tile patterns: 910 / 4 rounded halves to even.
constexpr int32_t kPatternPitch = 228;

// Hatch styles 0-5 and 7 (solid); others draw nothing. Scales of 0 become
// gViewScaleX (written back). The clip is removed afterwards.
void HatchFillPolygon(platform::Canvas& canvas, const PointArray& pts, int16_t n, int16_t style,
                      int32_t spacing, int32_t colour, int32_t backColour, float& scaleX, float& scaleY);
// Tile patterns 0-6; spacing comes back as 228 for every kind.
void PatternFillPolygon(platform::Canvas& canvas, const PointArray& pts, int16_t n, int16_t kind,
                        int32_t& spacing, int32_t colour, int32_t backColour, float& scaleX, float& scaleY);
// 400 mm grid over the node's bounding box, inside the caller's clip.
void DrawGridPattern(platform::Canvas& canvas, int16_t node, int32_t colour);

// Arrow from p towards q: 500 mm shaft (or the full length), head scaled by s,
// drawn in the given draw mode; leaves DrawMode 13.
void DrawDirectionArrow(platform::Canvas& canvas, PlanPoint p, PlanPoint q, int32_t colour, bool full,
                        int16_t drawMode, float s);
// Pattern sample of a picker: hatch 0-5, solid 6, tiles 7-13, else background.
void DrawPatternSwatch(platform::Canvas& box, int16_t code, int32_t fillColour, int32_t backColour);
// Digits, control codes pass; Enter/LF swallowed; anything else beeps -> 0.
void NumericKeyFilter(int16_t& key);

} // namespace CommonVozurModule
