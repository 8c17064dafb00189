#pragma once
// Roof lookups at a plan point, and the side profile of a wall: the polygon
// whose top edge follows the roofs piece by piece and stops under the
// storey above.
#include <cstdint>

#include "model3d/store/model_tables.h"
#include "plan/geometry/plan_types.h"
#include "platform/vb/array.h"

namespace Make3DModule {

// The roof of the storey whose outline, grown by 5 mm, holds p and whose
// eaves-line height at p is the lowest of those reaching minHeight (the
// earlier on a tie); -1 when none, and for a storey of 0 or below.
int16_t FindYaneAbovePoint(PlanPoint p, int16_t storey, int32_t minHeight);
// The roof of the storey over p (outline grown by 5 mm) with the highest
// eaves-line height at p, the earlier on a tie; -1 when none or storey 0.
int16_t FindHighestYaneAtPoint(PlanPoint p, int16_t storey);
// Height at p of the roof's eaves line taken on storey's level.
int32_t EavesLineHeightAt(int16_t roof, PlanPoint p, int16_t storey);

// Side profiles: point 0 = (p, bottom), 1 = (q, bottom), 2.. the top edge
// from q back to p. A default top of 0 is the storey's level. The top
// follows the lowest roof over each piece (the highest with highest set),
// none with noRoof, and is capped by the floor of a room above.
void TraceWallSide(int16_t storey, PlanPoint p, PlanPoint q, int32_t bottom, vb::Array<TDVertex>& profile,
                   int16_t& count, int32_t unused, int32_t defaultTop, bool noRoof);
// Splits q-p into the wall piece list, then builds the profile from it.
void SplitWallSegment(int16_t storey, PlanPoint p, PlanPoint q, int32_t bottom, vb::Array<TDVertex>& profile,
                      int16_t& count, bool highest, int32_t unused, int32_t defaultTop, bool noRoof);
// Builds the profile from the current wall piece list.
void BuildWallSideProfile(int16_t storey, PlanPoint p, PlanPoint q, int32_t bottom, vb::Array<TDVertex>& profile,
                          int16_t& count, bool highest, int32_t unused, int32_t defaultTop, bool noRoof);

} // namespace Make3DModule
