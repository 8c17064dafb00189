#pragma once
// The 3D views on sheets: the frames of the elevations and storey top views
// on the paper at the current model scale, the model's extents seen from each
// side, and the bits of the cached screen pictures.
#include <array>
#include <cstdint>

namespace platform {
class Canvas;
class PictureBox;
}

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

// An elevation (direction 0-3, the view kind - 13) of the current model as a
// white-faced line drawing in the direction's frame, painted with a raster
// AND so that the sheet shows through, with a ground line along its bottom.
// The target's unit is one paper twip with the rectangle's corner at (0, 0).
// On paper it is rendered afresh at most 1024 pixels a side; on the screen
// it is rendered once per model state at 1/100 into its cache picture
// (direction + 8 for a section) and stretched at any other scale. The
// renderer's modes are put back on every exit.
void Draw3DView(platform::Canvas& t, int16_t direction, bool section);
// The top view of storey index 0-2 in frame and picture index + 5: only the
// storey's own faces, seen straight down, without a ground line.
void Draw3DViewWithMarks(platform::Canvas& t, int16_t storeyIndex);

// Sets the renderer up for a white-faced line drawing into the picture:
// parallel, unlit, white faces under their outlines, no soft shading,
// banded output (the outlines are drawn there), no background picture.
// Returns the background picture mode it found, for the caller to put back.
int16_t SetUpLineDrawing(platform::PictureBox& target);

// A printed picture of w x h device pixels brought to at most 1024 a side,
// keeping its proportion.
void FitPrintPictureSize(int32_t& w, int32_t& h);

// The renders made for sheet views (counted for tests and benchmarks).
extern int32_t gSheetViewRenders;

} // namespace PrinterModule

// The sheet window's names of the same tables.
inline auto& gViewRects = PrinterModule::gViewFrames;
inline auto& gElevExtents = PrinterModule::gViewExtents;
inline int16_t& gViewCacheBits = gViewCacheValid;
