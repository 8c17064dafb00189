#include "elements/structure/dimensions/sunpou_module.h"

#include "plan/draw/draw_handover.h"

namespace SunpouModule {

void DrawSunpouElement(platform::Canvas& canvas, int16_t)
{
    NotifySymbolHandOver("SunpouModule::DrawSunpouElement", canvas, 0);
}

} // namespace SunpouModule
