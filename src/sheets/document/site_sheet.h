#pragma once
// The site sheet: the first page of the book "敷地図", on which a site import
// leaves the plot's triangles, each a group of its sides, its dotted height
// and a second entry of its base. The site area is measured from it.
#include <cstdint>

#include <QString>

#include "sheets/document/cad_module.h"

namespace ShikichiModule {

inline const QString kSiteBook = QStringLiteral("敷地図");
// Group words of the site sheet's entries.
constexpr int16_t kTriangleGroup = 9;
constexpr int16_t kHeightLine = 3;
constexpr int16_t kBaseSide = 8;

// A line entry that is not deleted.
inline bool isLiveLine(const CADModule::CadElemRef& e) { return e.Type == CADModule::kCadEntryLine; }

// The part of the site sheet; -1 without one.
int16_t FindShikichiSheet();
// Sum of base × height / 2 over the triangles, each length in metres rounded
// to two decimals first; 0 without a site sheet.
double GetShikichiArea();

} // namespace ShikichiModule
