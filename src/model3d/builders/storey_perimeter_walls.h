#pragma once
// The outer skin of a storey along its perimeter, and the hanging walls and
// soffits of the rooms reaching outside it (porches and recesses).
#include <cstdint>

namespace Make3DModule {

// Walls along every edge of the storey's perimeter element, set out half a
// wall with mitred corners, from the storey below's top up to the roofs,
// with their gable ornaments; then, along each room edge outside the
// perimeter, the wall above the room's height and a soffit under it. The
// caller has made the perimeter the mark owner.
void MakeGaisyu3D(int16_t storey, int16_t perimeter);

} // namespace Make3DModule
