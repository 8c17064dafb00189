#include "plan/draw/plan_draw.h"

#include "plan/geometry/view_mapping.h"

int16_t gShitazuDrawn = 0;
int16_t DispYukamoyou = 0;
int16_t DispTatamimoyou = 0;
int16_t DispYokaWhite = 0;
int16_t DispBihinSheetColor = 0;
int16_t gPlanPicGaikouFlag = 0;

namespace {

// The hit tests and edge finders need the fast length table (the table is
// constant-initialised, so filling it during static initialisation is safe).
// It lives beside the context so that every program that draws, or reads the
// context, links it.
const bool kHypotReady = [] {
    CommonModule::InitHypotTable();
    return true;
}();

} // namespace
