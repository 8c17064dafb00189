#pragma once
// The 3D views on sheets: the frames of the elevations and storey top views
// on the paper at the current model scale, the model's extents seen from each
// side, and the bits of the cached screen pictures.
#include <array>
#include <cstdint>

#include "plan/model/model_stamps.h"

namespace PrinterModule {

struct ViewFrame {
    int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

// Slots 0-3 the elevation directions, 4 the perspective (never filled), 5-7
// the top views of storeys 1-3; slot 8 unused. Frames in paper twips,
// extents in model mm.
extern std::array<ViewFrame, 9> gViewFrames;
extern std::array<ViewFrame, 9> gViewExtents;
// Entry k is the bit of cache picture k in gViewCacheValid: 0-3 the
// elevations (4, 2, 8, 1), 4 the perspective, 5-7 the storeys, 8-11 sections.
extern std::array<int16_t, 17> gViewBits;

// Fills gViewBits; with a built model that has faces recomputes the frames
// and answers true, else answers false and leaves the frames.
bool ResetViewBitsAndCamera();
// Fills gViewBits and answers false: a perspective frame has no image.
bool ResetViewBits();
// The elevation extents and frames (slots 0-3) from the model's bounds, and
// the frames of the storeys that have rooms (slots 5-7) from their extents
// widened by 1000 mm; nothing without a built model or a model scale.
void ComputeViewFrames();

} // namespace PrinterModule

// The sheet window's names of the same tables.
inline auto& gViewRects = PrinterModule::gViewFrames;
inline auto& gElevExtents = PrinterModule::gViewExtents;
inline int16_t& gViewCacheBits = gViewCacheValid;
