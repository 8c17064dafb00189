#pragma once
// Skirting boards and mouldings of the interior model: thin strips standing
// 5 mm in front of the wall faces, broken where an opening reaches into
// their band; also round the jambs of a bare opening and along the sides of
// an interior wall piece.
#include <cstdint>

#include "plan/geometry/plan_types.h"

namespace NaikanModule {

// The room's skirting (mark 39) and moulding (mark 40) along the inner face
// of each of its walls, under the current mark owner with serials from 0. A
// trim the room keeps as a solid makes no face but takes its serial. layer
// -1: fittings of every layer break the strips.
void MakeHabakiMawaribuchi3D(int16_t storey, int16_t room, int32_t floor, int32_t ceiling, int16_t set,
                             int16_t layer);
// Skirting and moulding of the room holding the middle of p-q on one half of
// a bare opening's jamb, both with the given serial.
void MakeOpeningTrim3D(int16_t owner, PlanPoint p, PlanPoint q, int32_t bottom, int32_t top, int16_t serial);
// The same along one side of an interior wall piece (owner on a wall list)
// where no other wall meets its middle; serial counts up per strip.
void MakeKabeTrim3D(int16_t owner, PlanPoint p, PlanPoint q, int32_t bottom, int32_t top, int16_t& serial);
// One strip from start - 5 to end + 5 along (ux, uy) from o, 5 mm to its left
// (half a wall more when wide), from base up by height. The face index.
int32_t AddTrimStrip(int32_t base, int32_t height, int16_t map, PlanPoint o, double ux, double uy, int32_t start,
                     int32_t end, bool wide);

} // namespace NaikanModule
