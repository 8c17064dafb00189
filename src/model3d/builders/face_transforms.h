#pragma once
// Moving a run of faces by one affine map: a loaded model fitted into place.
#include <array>
#include <cstdint>

// 5 x 5 doubles, element (r, c) at 5r + c; rows 0-2 and columns 0-3 map
// (x, height, y, 1) to x', height', y'.
using TransformMatrix = std::array<double, 25>;

namespace Make3DModule {

// Faces first..end-1 with more than two corners get transformed vertices
// (new ones: vertices other faces share stay), a new plane and texture axis;
// reverse turns their corner order. Faces that carry corner normals get
// them anew.
void TransformFaces(int32_t first, int32_t end, const TransformMatrix& m, int16_t reverse);

} // namespace Make3DModule
