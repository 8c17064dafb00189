#include "elements/structure/roofs/yane_module.h"

#include "plan/draw/draw_handover.h"

namespace YaneModule {

void DrawDouma(platform::Canvas& canvas, PlanPoint&, PlanPoint&, DoumaRec&, int32_t& colour)
{
    NotifySymbolHandOver("YaneModule::DrawDouma", canvas, colour);
}

void DrawEntotu(platform::Canvas& canvas, PlanPoint&, PlanPoint&, EntotuRec&, int32_t& colour)
{
    NotifySymbolHandOver("YaneModule::DrawEntotu", canvas, colour);
}

void DrawRoofWindow(platform::Canvas& canvas, PlanPoint&, PlanPoint&, RoofWindRec&, int32_t& colour,
                    RoofWindTextRec&)
{
    NotifySymbolHandOver("YaneModule::DrawRoofWindow", canvas, colour);
}

int16_t GetYaneFloorNo(int16_t) { return 0; }

} // namespace YaneModule
