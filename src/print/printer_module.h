#pragma once
// Whether the 3D model must be rebuilt before printing or viewing: the
// model's copies of the drawing's change stamps.
#include <array>
#include <cstdint>
#include <memory>

#include "sheets/document/printer_access.h"

class TDClass;

// The 3D model's copies of its 16 watched change stamps.
extern std::array<int32_t, 16> gModelStampCopy;
constexpr std::array<int16_t, 16> kWatchedStampTags{2, 25, 3, 9, 10, 11, 12, 25, 27, 29, 34, 35, 73, 5, 43, 74};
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
// Non-zero flag: sets the watched copies to -1 so the next 3D use rebuilds.
// Zero flag: -1 when a watched stamp differs from its copy, else 0.
int16_t CheckModelChanged(int16_t setFlag);
// The 3D build driver that views of the house on sheets and printouts build
// and render through.
void SetTDClass(std::shared_ptr<TDClass> driver);
std::shared_ptr<TDClass> GetTDClass();
} // namespace PrinterModule
