#pragma once
// Storeys, the draw lists that belong to them, and the per-storey layer tables.
#include <array>
#include <cstdint>

#include <QString>

#include "platform/vb/array.h"

// One storey's layer table: values are the levels of its floor layers above
// the storey's base level.
struct KaiLayerRec {
    int16_t Count = 0;
    vb::Array<int32_t> Values{0};
    vb::Array<QString> Names{0};
    bool operator==(const KaiLayerRec&) const = default;
};

// Storeys 0-3.
extern std::array<KaiLayerRec, 4> gKaiLayers;

namespace CommonETCModule {
int16_t ClampStorey(int16_t storey);            // 1, 2, else 3 (also the room list)
int16_t GetTateguListOfStorey(int16_t storey);  // 4, 5, else 6
int16_t GetKabeListOfStorey(int16_t storey);    // 7, 8, else 9
int16_t GetStoreyListBAlias(int16_t storey);
int16_t GetStoreyOfList(int16_t list);          // 0 for the shared lists
} // namespace CommonETCModule

namespace FileIOModule {
// 0 for a storey above 3 (or below 0), a table of count 0 or an index beyond
// its values.
int32_t GetStoreyTableValue(int16_t storey, int16_t layer);
// -1 / 0; lengthens the value list to a layer index beyond it.
int16_t IsStoreyTableSet(int16_t storey, int16_t layer);
int16_t GetSheetLabelCount();
int16_t GetSheetLabelIndex(int16_t n);
// The reset of every storey's table: count 0, one value 0, one empty name.
void ResetStoreyTables();
} // namespace FileIOModule
