#pragma once
// Fitting services the plan drawing calls (the fitting subsystem owns them).
#include <cstdint>

struct TateguRec;
namespace platform {
class Canvas;
}

namespace TateguModule {
// Plan symbol of one fitting. Pending: the fitting subsystem draws it.
void DrawTateguSymbol(platform::Canvas& canvas, int16_t typeCode, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                      int16_t& code, int16_t value, int32_t& colour, int16_t options, int16_t width, int16_t& rec);
// Int((number - 1) / 4) * 256 + (((number - 1) And 3) Or kind * 8) + (1 or 5).
int16_t MakeTateguTypeCode(int16_t kind, int16_t flag, int16_t number);
} // namespace TateguModule
