#pragma once
// Which face of the 3D model is seen at a pixel of the current view: the
// renderer's own pipeline on that one scan line, keeping the nearest face
// per pixel instead of colours.
#include <cstdint>

namespace TDModule {
// The face at (x, y) of the target picture, at least gTDRenderFirst, or -1
// (background, the ground, a column outside the viewport). Leaves the
// viewport's rows as they were and gTDShadowActive 0.
int32_t PickFaceAt(int16_t x, int16_t y);
int32_t PickScanRow(int16_t x, int16_t y);
void PickSpanPerspective(int32_t face, int16_t y, int32_t left, int32_t right);
void PickSpanParallel(int32_t face, int16_t y, int32_t left, int32_t right);
} // namespace TDModule
