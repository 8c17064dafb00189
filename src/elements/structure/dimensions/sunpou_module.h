#pragma once
// Dimension services the plan drawing calls (the dimension subsystem owns them).
#include <cstdint>

namespace platform {
class Canvas;
}

namespace SunpouModule {
// One dimension line with its own colours. Pending: the dimension subsystem
// draws it.
void DrawSunpouElement(platform::Canvas& canvas, int16_t node);
} // namespace SunpouModule
