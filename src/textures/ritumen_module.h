#pragma once
// Elevation images: substitute pictures that elevation drawings show in place
// of a face's texture map, and the fit of each to its face mark.
#include <cstdint>

#include "model3d/store/texture_maps.h"
#include "platform/vb/array.h"

extern int16_t gRitumenTexOn;                     // truth value: elevation images shown
extern vb::Array<TextureMapRec> gRitumenTexture;  // the substitute pictures
extern vb::Array<int16_t> gRitumenIndex;          // per texture map: its substitute, -1 none

namespace RitumenModule {
// The fit mode (0..3) of a face mark's elevation image; false when the mark
// names no face mark.
bool GetMarkFitMode(int32_t mark, int16_t& mode);
} // namespace RitumenModule
