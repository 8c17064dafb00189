#pragma once
// The display settings of printed drawings and sheets ("TAMRIX2", section
// "Vozur"), read when the sheet window is created and used by the page
// renderer, the print drawers and the view builders; with them the scales
// of plan and elevation views and the sheet switches of the renderer.
#include <cstdint>

extern int16_t gDispKai;              // storey caption on plan views
extern int16_t gDispRitumen;          // direction caption on elevations
extern int16_t gYanesen;              // roof lines on plan views
extern int16_t gDispSunpou;           // dimension lines on plan views
extern int16_t gDispToorisin;         // grid axis lines
extern int16_t gHeimenSyukusyaku;     // plan scale denominator
extern int16_t gRitumenSyukusyaku;    // elevation scale denominator
extern int16_t gYoushiGridDisp;       // paper grid
extern int16_t gDispYukamoyou;        // floor patterns
extern int16_t gDispTatamimoyou;      // tatami patterns
extern int16_t gDispYokaWhite;        // floors in black and white
extern int16_t gDispHasira;           // columns
extern int16_t gDispBihinSheetColor;  // grey the fixtures without a sheet
extern int16_t gDispGaikouWhite;      // exterior works in black and white
// Exterior works on plan views of the image save (no setting key).
extern int16_t gDispGaikou;

extern int16_t gUsePaperFrame;        // draw the paper frame part
extern int16_t gCadIdDisplay;         // bit 0: frame the "??s" texts
// True while a fixture whose sheet symbol keeps its fill colours is drawn.
extern int16_t gBihinKeepFill;

// Ten times the scale denominators of plan and elevation views: model
// millimetres per centimetre of paper (1000 at 1/100).
extern int32_t gPlanScale;
extern int32_t gRitumenScale;
extern float gBitmapScale;

inline int32_t& gHeimenScaleMm = gPlanScale;
inline int32_t& gSheetPlanScale = gPlanScale;
inline int32_t& gRitumenScaleMm = gRitumenScale;
inline int32_t& gSheetModelScale = gRitumenScale;
inline int16_t& gCadObjIdMode = gCadIdDisplay;
inline int16_t& gDispYanesen = gYanesen;
// The magnification of a page drawn into an image; the 3D views read it.
inline float& gBitmapMag = gBitmapScale;

// One Integer of "TAMRIX2", section "Vozur"; a missing value or one that is
// not an Integer gives the fallback.
int16_t ReadSheetSetting(const char* key, int16_t fallback);

// Reads the thirteen settings in their order, the paper frame among them;
// the scales follow the denominators. A value that is not a number takes
// its default; a scale outside 1-3276 takes 100.
void LoadSheetDisplaySettings();
