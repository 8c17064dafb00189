#pragma once
// The faces the user picked in the perspective window to give them one
// texture at once: the selected bit of each face's flags, from the first
// model face to the last (the list heads before it are never touched).
#include <cstdint>
#include <vector>

namespace TDXModule {

void ToggleFaceSelect(int32_t face);
void ClearFaceSelect();
// face >= 0: that face's bit; a negative face: whether any face has it.
int16_t IsFaceSelected(int32_t face);
// Selects the seed and every face reachable from it through shared vertex
// indexes that is neither hidden nor selected and has the seed's texture
// map. Selected faces stay selected and do not spread. -1: nothing.
void SelectConnectedFaces(int32_t face);
// The selected faces in ascending order; {0} when there is none.
std::vector<int32_t> GetSelectedFaces();

} // namespace TDXModule
