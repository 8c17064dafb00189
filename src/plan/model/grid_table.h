#pragma once
// The table of grids ("grid.txt"): module length, divisions and origins, and
// the values of the current grid that snapping and grid drawing read.
#include <cstdint>

#include <QString>

#include "plan/geometry/plan_types.h"
#include "platform/vb/array.h"

struct GridRec {
    int16_t Module = 0;
    int16_t DivCount = 0;
    vb::Array<int16_t> Divs;       // 0..DivCount, the last entry spare
    int16_t OriginCount = 0;
    PointArray Origins;            // 0..OriginCount, the last entry spare
    int16_t CurDiv = 0;
    int16_t CurOrigin = 0;
    bool operator==(const GridRec&) const = default;
};

extern vb::Array<GridRec> gGridTable;
extern int16_t gGridCount;
extern int16_t gCurGrid;
extern int32_t gModule;        // module length of the current grid, mm
extern double gGridPitch;      // mm per grid step
extern int32_t gGridDiv;       // current division
extern int32_t gGridOriginX;
extern int32_t gGridOriginY;

namespace CommonVozurModule {
// Appends the grids of gDataFolder + "/grid.txt". A damaged line ends the
// loading; the grids completed before stay.
void LoadGridTable();
// The same from a given file (the loader behind LoadGridTable).
void LoadGridTableFrom(const QString& path);
} // namespace CommonVozurModule

namespace CommonETCModule {
// A grid with no division (or a division 0) counts as division 1.
void ApplyCurrentGrid();
void NextGridDivision();
void PrevGridDivision();
void AddGridDivision(int16_t k);
} // namespace CommonETCModule
