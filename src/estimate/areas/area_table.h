#pragma once
// The drawing's area table: 263 values (areas in m², lengths in m, counts)
// that formulas read as variables 0-262. Pending: the computation from the
// rooms and storey perimeters (CalcAreaTable); until it exists every entry
// stays 0.
#include <array>

#include <QString>

extern std::array<double, 263> gAreaTable;

namespace RoomModule {
// A numeric text as single precision; any other text, or one beyond the
// single range, 0.
float ToSingleOrZero(const QString& text);
} // namespace RoomModule
