#pragma once
// The room extents of the storeys, as printing and the sheet window measure
// the drawing.
#include <array>
#include <cstdint>

// Room extents of storeys 1-3 (mm), index 0 unused, and the mask of the
// storeys that have rooms (1, 2, 4 for storeys 1, 2, 3).
struct StoreyBox {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
extern std::array<StoreyBox, 4> gStoreyBoxes;
extern int16_t gStoreyRoomMask;

inline std::array<StoreyBox, 4>& gStoreyExtents = gStoreyBoxes;
inline int16_t& gStoreyMask = gStoreyRoomMask;

namespace PrinterModule {
// The bounding boxes of the live rooms of storeys 1 to 3 and gStoreyRoomMask.
void CalcStoreyExtents();
} // namespace PrinterModule
