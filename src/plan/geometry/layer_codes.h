#pragma once
// Layer codes: layer number in bits 0-4, storey in bits 5-7.
#include <cstdint>

// The current layer code; each linked node records it in gNodeLayer.
extern int16_t gCurLayer;

namespace CommonVozurModule {
// storey * 32 OR layer; error 6 when the product leaves the 16-bit range.
int16_t MakeLayerCode(int16_t layer, int16_t storey);
int16_t GetLayerStorey(int16_t code);
int16_t GetLayerList(int16_t code);        // -1 = the current layer
int16_t IsLayer10To12(int16_t code);       // -1 / 0; -1 = the current layer
int16_t GetCurrentLayerList(int16_t mode);
} // namespace CommonVozurModule
