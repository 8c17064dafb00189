#pragma once
// The line view: the outlines of the faces the view keeps, drawn straight
// into the target picture without depth, shading or textures (a wire frame
// for camera drags). Hole faces are dotted, selected faces hatched red.
#include <cstdint>

namespace TDModule {
// Sets the yaw (degrees) and draws the line view; keep 0 clears first.
void DrawLineView(int16_t angle, int16_t keep);
void RedrawLineView(int16_t keep);
void DrawFaceOutlines(int32_t colour);
// Centres the view on the model (unless soft shading is on), then draws the
// line view (lines non-zero) or renders the whole view.
void RenderOrDrawView(int16_t angle, int16_t lines);
} // namespace TDModule
