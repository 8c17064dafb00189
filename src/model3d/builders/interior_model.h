#pragma once
// Part objects, site ground, fixtures and the interior model.
#include <cstdint>

class TDClass;
class PlanRegion;

namespace Make3DModule {
// The model file of a part object, placed along its two points.
void MakePartObject3D(int16_t node);
// The slab of a site object; a sloped one may lower the ground level.
void MakeGround3D(int16_t node);
} // namespace Make3DModule

namespace NaikanModule {
// The catalogue model of a fixture at its height base; an opening face of
// the model is cut out of the walls, floors or ceilings in its plane. room
// is the room under the fixture, or -1 to look it up.
void MakeBihin3D(int16_t node, int16_t storey, int16_t room);
// Builds the rooms seen from inside, reporting through the driver's
// progress; sets gNaikanExists at its end.
void MakeNaikan3D(TDClass& driver);
// Without a driver no progress is raised.
void MakeNaikan3D(TDClass* driver);
// A wall, handrail or hanging wall drawn inside the house as a solid.
void MakeNaikanKabe3D(int16_t storey, int16_t node, const PlanRegion& region);
// Four sides, one cap (at the bottom or the top) and the trim of the wall
// that is the current mark owner.
void MakeNaikanKabeSolid3D(int16_t storey, int32_t bottom, int32_t top, int16_t map, bool bottomCap);
} // namespace NaikanModule
