/*
 * Draws nothing itself: passes on the canvas with colour 0 and ignores the number.
 */
#include "plan/geometry/draw_sunpou_module.h"

#include "plan/geometry/draw_handover.h"

namespace SunpouModule {

void DrawSunpouElement(platform::Canvas& canvas, int16_t)
{
    NotifySymbolHandOver("SunpouModule::DrawSunpouElement", canvas, 0);
}

} // namespace SunpouModule
