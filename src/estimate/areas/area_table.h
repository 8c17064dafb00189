#pragma once
// The drawing's area table: 263 values (areas in m², lengths in m, counts)
// that formulas read as variables 0-262, computed on demand from the rooms
// of storeys 1-3, the storey perimeters and the design outline. The same
// computation writes the summary texts (gAreaSummary 0-9) and the design
// outline's storey, building, total, veranda and site area texts, except
// those the user fixed in the area basis.
#include <array>
#include <cstdint>

#include <QString>

#include "plan/model/design_outline.h"
#include "platform/vb/array.h"

extern std::array<double, 263> gAreaTable;
// Fixed flags of the area basis (-1 fixed): 0 building area, 1 total floor
// area, 2-4 floor areas of storeys 1-3. Memory only; kept across drawings.
extern std::array<int16_t, 5> gAreaFixed;
// The design-summary area texts 0-10, saved with the drawing.
inline vb::Array<QString>& gAreaSummary = gAreaTexts;

namespace RoomModule {

// Recomputes the whole table, then the summary texts 0-9 (index 10 is left
// alone) and the unfixed design-outline area texts. Reports nothing.
void CalcAreaTable();
// The passes over the rooms and perimeters; CalcAreaTable's body.
void FillAreaTable();
// A numeric text as single precision; any other text, or one beyond the
// single range, 0.
float ToSingleOrZero(const QString& text);
// An area cut downward to two decimals, as every area text shows it.
double CutToHundredths(double v);

} // namespace RoomModule
