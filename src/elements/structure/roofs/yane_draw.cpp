// Plan symbols of dormers, chimneys and roof windows, and the dormer preview.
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
void DrawRoofWindow(platform::Canvas& canvas, PlanPoint&, PlanPoint&, RoofWindRec&, int32_t& colour, RoofWindTextRec&)
{
    NotifySymbolHandOver("YaneModule::DrawRoofWindow", canvas, colour);
}
void DrawDoumaPreview(platform::Canvas&, float, int32_t, int32_t, int32_t) {}
void MakeAutoHahuToi(int16_t, int16_t) {}
void SelectYaneLinesOfState(int16_t, int16_t) {}
} // namespace YaneModule
