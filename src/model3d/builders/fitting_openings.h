#pragma once
// Where a fitting's opening stands in its wall: its ends fitted to the wall
// ends and junctions registered as outline points of the storey, the hole's
// outline through the wall, the fittings along a wall, and the texture of
// an opening's frame.
#include <cstdint>

#include "plan/geometry/plan_types.h"
#include "platform/vb/array.h"

namespace Make3D4Module {

// Moves a and b (a fitting's first and second point) to the opening's true
// ends: each in by half a wall, or out when open is set and an outline point
// with its end flag lies within 10 mm of it; an opening of the second variant
// row (type 11, value above 4) reaches half a wall past its open end. Bit 1:
// a flagged point at a, bit 2: at b.
int16_t GetKabeEndOffsets(int16_t storey, int16_t type, int16_t code, int16_t value, PlanPoint& a, PlanPoint& b,
                          bool open);
// The fitting node's opening through its wall (CalcOpeningOutline with the
// node's storey, points, record and code).
void CalcTateguOpeningOutline(int16_t node, PointArray& out, bool keep);
// The four corners of the opening between its fitted ends, half a wall to
// either side: corner 0 and 3 at the first end (right, left of it), 1 and 2
// at the second. With a fitting record (rec not -1), the offset outlines of
// the rooms beside it are made to meet its jambs. A wall thickness of 0
// leaves out as it is.
void CalcOpeningOutline(PointArray& out, int16_t storey, PlanPoint q, PlanPoint r, int16_t type, int16_t code,
                        int16_t value, int16_t rec, bool keep);
// Adds to the edge list the two jambs (10 mm longer at each end) of every
// fitting along s-e whose opening holds the height, on the storey or above.
void AddOpeningEdgesAlongKabe(int16_t storey, PlanPoint s, PlanPoint e, int16_t tag, int32_t height);
// The fitting nodes along s-e or crossing its line whose opening holds the
// height (storey -1: any), in record order at 0..count-1; entry count is 0.
vb::Array<int16_t> FindOpeningsAlongKabe(int16_t storey, PlanPoint s, PlanPoint e, int32_t height);
// The texture of the slot of the interior set of the rooms beside the
// fitting; the default for no room, for rooms on its layer that disagree or
// fewer than two of them, and for a set or slot outside the table.
int16_t GetOpeningFrameTexture(int16_t rec, int16_t defaultMap, int16_t slot);

} // namespace Make3D4Module
