/*
 * Packs layer and storey into one code and reads them back; GetLayerList, and through it
 * IsLayer10To12, reads gCurLayer for -1.
 */
#include "plan/geometry/layer_codes.h"

#include "platform/vb/error.h"

int16_t gCurLayer = 0;

namespace CommonVozurModule {

int16_t MakeLayerCode(int16_t layer, int16_t storey)
{
    const int32_t product = int32_t(storey) * 32;
    if (product < INT16_MIN || product > INT16_MAX)
        throw vb::RuntimeError(vb::ErrOverflow);
    // Storey 2 and layer 5 give 69; a layer above 31 would spill into the storey bits.
    return int16_t(product | layer);
}

int16_t GetLayerStorey(int16_t code)
{
    return int16_t(((code & 0xFF) >> 5) & 7);
}

int16_t GetLayerList(int16_t code)
{
    return int16_t((code == -1 ? gCurLayer : code) & 31);
}

int16_t IsLayer10To12(int16_t code)
{
    const int16_t l = GetLayerList(code);
    return (l >= 10 && l <= 12) ? -1 : 0;
}

int16_t GetCurrentLayerList(int16_t mode)
{
    if (mode == 0)
        return gCurLayer;
    const int16_t l = int16_t(gCurLayer & 31);
    // Code 69 answers its layer, 5; code 74, layer 10 on storey 2, answers 2.
    return l < 10 ? l : GetLayerStorey(gCurLayer);
}

} // namespace CommonVozurModule
