/*
 * Maps storeys to their draw lists and back, and looks up the floor layer values of each storey.
 * Both lookups test the storey range and the table's count before touching the values, so a reset
 * table answers 0 whatever the layer.
 */
#include "plan/model/storeys.h"

#include "plan/model/object_store.h"

std::array<KaiLayerRec, 4> gKaiLayers;

namespace CommonETCModule {

// Anything but 1 and 2 becomes 3, even 0 or a negative storey.
int16_t ClampStorey(int16_t storey)
{
    return storey == 1 ? 1 : (storey == 2 ? 2 : 3);
}

int16_t GetTateguListOfStorey(int16_t storey)
{
    return storey == 1 ? 4 : (storey == 2 ? 5 : 6);
}

int16_t GetKabeListOfStorey(int16_t storey)
{
    return storey == 1 ? 7 : (storey == 2 ? 8 : 9);
}

int16_t GetStoreyListBAlias(int16_t storey) { return GetKabeListOfStorey(storey); }

int16_t GetStoreyOfList(int16_t list)
{
    switch (list) {
    case 1: case 4: case 7: case 11: return 1;
    case 2: case 5: case 8: return 2;
    case 3: case 6: case 9: return 3;
    default: return 0;
    }
}

} // namespace CommonETCModule

namespace FileIOModule {

int32_t GetStoreyTableValue(int16_t storey, int16_t layer)
{
    if (storey < 0 || storey > 3)
        return 0;
    const KaiLayerRec& t = gKaiLayers[std::size_t(storey)];
    if (t.Count == 0)
        return 0;
    const int32_t* v = t.Values.find(layer);
    return v ? *v : 0;
}

int16_t IsStoreyTableSet(int16_t storey, int16_t layer)
{
    if (storey < 0 || storey > 3)
        return 0;
    KaiLayerRec& t = gKaiLayers[std::size_t(storey)];
    if (t.Count == 0)
        return 0;
    // Layer -1 asks about the whole table, leaving out index 0: a count of 3 looks at values 1 and
    // 2.
    if (layer == -1) {
        for (int32_t i = 1; i <= t.Count - 1; ++i)
            if (const int32_t* v = t.Values.find(i); v && *v != 0)
                return -1;
        return 0;
    }
    if (layer < 0)
        return 0;
    // The indexed read below needs the entry to exist; GetStoreyTableValue looks it up without
    // lengthening the list.
    if (t.Values.ubound() < layer)
        t.Values.redimPreserve(layer);
    return t.Values[layer] != 0 ? -1 : 0;
}

int16_t GetSheetLabelCount() { return 0; }
int16_t GetSheetLabelIndex(int16_t) { return 0; }

void ResetStoreyTables()
{
    for (KaiLayerRec& t : gKaiLayers) {
        t.Count = 0;
        t.Values.redim(0);
        t.Names.redim(0);
    }
}

} // namespace FileIOModule
