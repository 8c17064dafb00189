#pragma once
// The floor plan of a storey drawn onto a printer or a picture at the scale
// the caller set, pass by pass, and the items drawn around it on sheet views:
// labels and dimension chains, site objects, part objects and exterior
// fixtures, underlay pictures.
#include <cstdint>
#include <functional>

#include "plan/geometry/plan_types.h"

namespace platform {
class Canvas;
}

namespace PrinterModule {

// Before the call: the canvas scale in plan mm with the storey's origin in
// place, gPlanScale, gViewScaleX/Y and the display switches. storeyIndex 0,
// 1, anything else storey 3; ratio the picture's magnification (1 on the
// printer); layer -1 every layer. The plan drawing mode is restored; a step
// that fails is skipped.
void DrawPlan(platform::Canvas& t, int16_t storeyIndex, float ratio, int16_t layer);
// Room labels, dimension chains and fitting names of a storey, over what
// was drawn after the plan.
void DrawSunpou(platform::Canvas& t, int16_t storeyIndex, float ratio, int16_t layer);
// Widens a storey's box (plan mm; storey 1-3) by the outer dimension chains
// its plan view draws round it (DrawSunpou: along the grid lines with
// `gridLines`), so that what is laid out beside the view keeps clear of them.
void AddPlanDimensionReach(int16_t storey, bool gridLines, PlanPoint& mn, PlanPoint& mx);
// The site objects of list 11, last first.
void DrawSiteObjects(platform::Canvas& t);
// With enabled: exterior fixtures, part objects (not of code 1, unless
// skipParts) and the storey's fixtures of category 2000-2999. Without it the
// canvas is not touched.
void DrawPartObjects(platform::Canvas& t, float ratio, int16_t storey, int16_t skipParts, int16_t layer,
                     int16_t enabled);
// The storey's stored underlay picture, if any.
void DrawShitazuItem(platform::Canvas& t, int32_t storey, int32_t extra);

// Steps of the traces below those of DrawPlan (3-22).
enum PlanTraceStep : int16_t {
    kTraceSiteObjects = 30,
    kTracePartFixtures = 31,
    kTracePartObjects = 32,
    kTraceStoreyFixtures = 33,
    kTraceSunpouLabels = 40,
    kTraceSunpouChains = 41,
    kTraceSunpouNames = 42,
};
// Test seam: called with the step for each node drawn, node -1 for a whole
// list or routine; dimension chains from the grid lines pass node -2.
extern std::function<void(int16_t step, int16_t node)> gDrawPlanTrace;

} // namespace PrinterModule
