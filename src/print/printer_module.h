#pragma once
// What printing measures on the drawing: the room extents of the storeys.
// The model's stamp copies and the 3D build driver it prints through live
// with the drawing and the 3D store.
#include <array>
#include <cstdint>

#include "model3d/store/td_class.h"
#include "plan/model/model_stamps.h"
#include "sheets/document/printer_access.h"

// Room extents of storeys 1-3 (mm), index 0 unused, and the mask of the
// storeys that have rooms (1, 2, 4 for storeys 1, 2, 3).
struct StoreyBox {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
extern std::array<StoreyBox, 4> gStoreyBoxes;
extern int16_t gStoreyRoomMask;

namespace PrinterModule {
// The bounding boxes of the live rooms of storeys 1 to 3 and gStoreyRoomMask.
void CalcStoreyExtents();
} // namespace PrinterModule
