#pragma once
// Roof planes and roof join lines in 3D; the roof lookups at a point come
// with the wall profiles.
#include <cstdint>
#include <vector>

#include "model3d/builders/roof_join_caps.h"
#include "model3d/builders/wall_profile.h"
#include "plan/geometry/plan_types.h"

namespace Make3DModule {

// The slab of one visible piece of roof record rec: its top, underside and
// edges, or in a level-soffit mode its fascias, soffits, verges or eaves
// boxes. The top face's index, -1 when nothing was made (fewer than three
// points, no record, a plane without heights, or a top face past 16 bits).
// A piece wound with its inside on the right is taken reversed.
int16_t MakeYane3D(int16_t rec, const PointArray& pts, int16_t n, int32_t floorLevel, int16_t storey);
// Cross product of the directions a->b and a->c: positive when c lies on the
// left of a->b.
float CrossOfDirections(PlanPoint a, PlanPoint b, PlanPoint c);
// The vertex dh above (below when negative) the given one.
int32_t RaiseVertex(int32_t vertex, double dh);
// Fills the face at the count with the ring, its texture axis from sp to ep,
// the roof texture of slot at the roof scale, its plane and its mark, and
// counts it. The face's index.
int32_t AddRoofFace(const std::vector<int32_t>& ring, int16_t slot, int32_t sp, int32_t ep, int16_t markType,
                    int16_t flags = 0);

} // namespace Make3DModule
