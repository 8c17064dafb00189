#pragma once
// Tatami mats on the floor of a rectangular tatami room: a layout model from
// the data folder's "畳" folder, chosen by the room's mat count and shortest
// side, turned along that side and stretched to the room's inner size.
#include <cstdint>

#include <QString>

#include "plan/geometry/plan_types.h"

namespace NaikanModule {

// The layout model for a mat count in tenths of a mat (c) and the shortest
// side h of a room of module m: its index (0 to 7), or -1 when the count is
// listed but the side does not fit. Indexes 2 and 7 have no model.
int16_t TatamiModelIndex(int32_t c, int32_t h, int32_t m);
// The model file of an index and the room's size across it and along it
// (d is the length of the shortest side); an empty name for none.
QString TatamiModelFile(int16_t index, double d, int32_t m, int32_t& across, int32_t& along);

// The mats of a four-sided right-angled room of type 11, lying at base plus
// the room's floor height (four fifths of the model's thickness below it).
void MakeTatami3D(int16_t node, int32_t base);
// Loads the model of the index and lays it from A along A-B, offset half a
// wall into the room and stretched to the room's inner size.
void PlaceTatamiModel(int16_t node, int16_t index, PlanPoint A, PlanPoint B, int32_t m, int32_t level);

} // namespace NaikanModule
