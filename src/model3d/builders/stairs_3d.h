#pragma once
// Stairs in the 3D model: every stair of storeys 1 to 3 as risers, treads,
// winders, landings, undersides and end faces, with side walls or stringers
// and handrails, each face keyed under the stair part that made it.
#include <cstdint>

namespace KaidanModule {

// All stairs into the current model, storey by storey.
void MakeKaidan3D();
// One stair whose bottom part is head, on storey (1-3); the caller has set
// gKaidanInside and gKaidanRoomTexSet. -1 does nothing.
void MakeKaidanElement3D(int16_t head, int16_t storey);

} // namespace KaidanModule
