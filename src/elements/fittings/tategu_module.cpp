#include "elements/fittings/tategu_module.h"

#include <cmath>

#include "plan/draw/draw_handover.h"
#include "platform/vb/numeric.h"

namespace TateguModule {

void DrawTateguSymbol(platform::Canvas& canvas, int16_t, int32_t, int32_t, int32_t, int32_t, int16_t&, int16_t,
                      int32_t& colour, int16_t, int16_t, int16_t&)
{
    NotifySymbolHandOver("TateguModule::DrawTateguSymbol", canvas, colour);
}

int16_t MakeTateguTypeCode(int16_t kind, int16_t flag, int16_t number)
{
    const int32_t n = int32_t(number) - 1;
    const int32_t hi = int32_t(std::floor(double(n) / 4.0));
    const int32_t v = hi * 256 + ((n & 3) | (int32_t(kind) * 8)) + (flag == 0 ? 1 : 5);
    return vb::CInt(double(v));
}

} // namespace TateguModule
