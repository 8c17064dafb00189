#pragma once
// Cutting a wall side's plan segment into pieces that each lie wholly inside
// or outside every outline deciding the wall's top: the perimeter of the
// storey above, the roofs, and the rooms without walls. The pieces go, in
// order from A to B, to one list the side-profile builder walks.
#include <cstdint>

#include "plan/geometry/plan_types.h"
#include "platform/vb/array.h"

extern vb::Array<PlanPoint> gWallPieceStart;
extern vb::Array<PlanPoint> gWallPieceEnd;
extern int16_t gWallPieceCount;
extern int16_t gWallPieceCap;

namespace Make3DModule {

void ClearWallPieces();
void AppendWallPiece(PlanPoint a, PlanPoint b);

// Each returns false when A equals B (no piece), else true once every piece
// of A-B is in the list. A run-time error inside the perimeter splitter
// ends it with its result so far.
bool SplitSegmentAtPerimeter(int16_t perimeter, int16_t storey, int32_t ax, int32_t ay, int32_t bx, int32_t by,
                             int32_t passThrough = 0);
bool SplitSegmentAtRoofs(int16_t first, int16_t storey, int32_t ax, int32_t ay, int32_t bx, int32_t by);
// storey is only passed on; an unsplit piece is tried once more against the
// rooms of next (when above 0).
bool SplitSegmentAtRooms(int16_t first, int16_t storey, int32_t ax, int32_t ay, int32_t bx, int32_t by,
                         int16_t next);

} // namespace Make3DModule
