#pragma once
// The rooms seen from inside: the outline of a wall face that follows the
// low roofs over it, the wall tops between a room's wall faces and the wall
// centre lines, the ceilings, and the whole shell of one room.
#include <cstdint>

#include <QString>

#include "plan/geometry/plan_types.h"
#include "platform/vb/array.h"

class PlanRegion;

extern int16_t gKabeTopSerial;   // serial of the last wall-top face of this interior build
extern const QString gGreyFillTexture;

namespace NaikanModule {

// The vertex ring of a face standing on q-r from bottom to top: (q, bottom),
// (r, bottom) and the top line back from r to q, lowered under the roofs and
// broken at roof outlines and opening jambs; entries 0..n-1, upper bound n.
// Empty for a zero-length segment. A bottom or top at r of 0 becomes the
// bottom or top.
vb::Array<int32_t> SplitKabeSegment(int16_t storey, PlanPoint q, PlanPoint r, int32_t bottom, int32_t top,
                                    int32_t& bottomR, int32_t& topR);
// The ceiling of the room outline at level: faces 20 mm under the low roofs
// and one flat face over the rest, whose index it returns (-1 when none).
int32_t MakeTenjyou3D(int16_t storey, int16_t node, int16_t n, int32_t level, int16_t set);
// Walls seen from inside, floor, ceiling and its openings under floorless
// rooms above, for one room with walls; region (may be null) turns the wall
// faces standing in it into openings.
void MakeRoomShell3D(int16_t node, int16_t storey, const PlanRegion* region);

} // namespace NaikanModule

namespace Make3D4Module {

// The top of the wall between the room's wall face and the centre line
// pi-pj, left open above the fittings along it.
void MakeRoomKabeFaces(int16_t storey, int16_t node, int32_t face, PlanPoint pi, PlanPoint pj, int32_t floor,
                       int32_t ceiling);

} // namespace Make3D4Module
