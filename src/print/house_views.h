#pragma once
// A view of the house in a sheet rectangle: the rectangle's view code says
// what it shows (plan, fitting plan, underlay, elevation, storey top view,
// perspective or figure frame), at which scale and with which switches.
#include <cstdint>

namespace platform {
class Canvas;
}

namespace PrinterModule {
// The page renderer's hook for rectangle entries. The target's coordinate
// system, gViewScaleX/Y and the display switches a view replaces are put
// back on every exit, a throw from a drawer included (it propagates).
void DrawHouseView(platform::Canvas& t, int16_t part, int16_t entry, float kx, float ky);
} // namespace PrinterModule
