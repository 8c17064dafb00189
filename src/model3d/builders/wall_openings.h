#pragma once
// The doors, windows and openings cut into a wall face: the exterior wall
// run, and its twin for the faces of a room seen from inside.
#include <cstdint>

#include "plan/geometry/plan_types.h"

namespace Make3DModule {

// Cuts the openings of the storey's fittings lying along a-b into face;
// skipKaikou set passes over the fittings of kind 11. The first face that
// meets a fitting in a build gets its frame, cover face, outer-wall parts
// and model.
void MakeKabeKaikou3D(int16_t storey, PlanPoint a, PlanPoint b, int32_t face, int16_t skipKaikou);
// False when a face in face's sub-face chain carries a mark of owner.
bool IsOwnerAbsentInFaceChain(int16_t owner, int32_t face);

} // namespace Make3DModule

namespace NaikanModule {

// The fittings of a room's wall face seen from inside: opening faces, shaped
// tops, sliding leaves, a bare opening's frame and the model.
void MakeKabeKaikou3D(int16_t storey, PlanPoint a, PlanPoint b, int32_t face, bool skipKaikou);

} // namespace NaikanModule
