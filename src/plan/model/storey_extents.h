#pragma once
// The room extents of the storeys, as printing and the sheet window measure
// the drawing.
#include <array>
#include <cstdint>

// Room extent of a storey in plan mm. A storey without rooms keeps the empty
// box (smallest INT32_MAX, largest INT32_MIN), which puts its plan views far
// off their frames.
struct StoreyExtent {
    int32_t MinX = INT32_MAX, MinY = INT32_MAX, MaxX = INT32_MIN, MaxY = INT32_MIN;
};
// Entries 0-2 are storeys 1-3; entry 3 is never written.
extern std::array<StoreyExtent, 4> gStoreyExtents;
// The storeys that have rooms: 1, 2, 4 for storeys 1, 2, 3.
extern int16_t gStoreyRoomMask;

inline int16_t& gStoreyMask = gStoreyRoomMask;

namespace PrinterModule {
// Sets the plan scale to 1/100 (gPlanScale 1000), the extents of the live
// rooms of storeys 1 to 3 into entries 0 to 2, and gStoreyRoomMask.
void CalcStoreyExtents();
} // namespace PrinterModule
