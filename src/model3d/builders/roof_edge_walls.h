#pragma once
// Walls under the roof-edge lines (the gable walls), the gable ornament, and
// the footprint helper they share with the foundation skirt.
#include <cstdint>

#include "model3d/store/model_tables.h"
#include "plan/geometry/plan_types.h"
#include "platform/vb/array.h"

namespace Make3DModule {

// The rectangle round segment a-b, w to each side and overhanging both ends
// by w; false (box untouched) for a segment shorter than 0.1.
bool SegmentToBox(PlanPoint a, PlanPoint b, PointArray& box, int16_t halfWidth);
// The outer face of the wall under one roof-edge line of the storey, from
// the lowest eaves up to the highest roof over each piece, with its free
// ends closed and the gable ornament at a pointed top. The caller has made
// the line the mark owner.
void MakeYaneEdgeLine3D(int16_t storey, PlanPoint a, PlanPoint b);
// The ornament face at the apex of a side profile's top edge (mark and
// attachment are the caller's); -1 when the top has no apex rising more
// than 50 mm above both neighbours.
int32_t MakeGableOrnament(int16_t storey, const vb::Array<TDVertex>& profile, int16_t count);

} // namespace Make3DModule
