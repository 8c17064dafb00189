#pragma once
// Parts of the sheet document drawn as plan symbols: placed by a scale, an
// anchor, a rotation and a position. Only lines, polylines and images of the
// part are drawn.
#include <cstdint>

#include "plan/geometry/placement.h"

namespace platform {
class Canvas;
}

namespace CommonVozurModule {

// Part units straight to device pixels: T(-x0,-y0) S T(-anchor) R T(pos)
// followed by the canvas's world-to-device mapping.
void MakePartSymbolMatrix(const platform::Canvas& canvas, int32_t x0, int32_t y0, int32_t anchorX,
                          int32_t anchorY, double scaleX, double scaleY, double cosine, double sine, int32_t posX,
                          int32_t posY, Matrix3& m);

// rop: 0x660046 (source invert) or 0xCC0020 (source copy) for images. The
// colour may come back changed (polylines in the remodel gray state).
void DrawPartSymbol(platform::Canvas& canvas, int16_t part, int32_t anchorX, int32_t anchorY, double scaleX,
                    double scaleY, double cosine, double sine, int32_t posX, int32_t posY, int32_t& colour,
                    uint32_t rop, int16_t thin);
// The raster operation from the canvas: source invert under XOR.
void DrawPartSymbolInMode(platform::Canvas& canvas, int16_t part, int32_t anchorX, int32_t anchorY,
                          double scaleX, double scaleY, double cosine, double sine, int32_t posX, int32_t posY,
                          int32_t& colour, int16_t thin);

} // namespace CommonVozurModule
