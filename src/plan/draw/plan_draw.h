#pragma once
// The plan drawing context: the view switches and colours the element
// drawers read, which their callers set up. The target is any canvas (the
// plan window's picture box, an image, the printer) whose user scale is plan
// millimetres; the print and sheet renderers set gHighlightAllMode 2 around
// their drawing. The element drawer itself is in plan/dispatch/draw_object.h.
#include <cstdint>

#include "plan/geometry/plan_types.h"
#include "plan/geometry/view_mapping.h"

// Callers pass a picture box (or a printer or image canvas): the complete
// types let a PictureBox& bind to the Canvas& parameters.
#include "platform/draw/picturebox.h"

// ---- the drawing context ---------------------------------------------------
// gViewScaleX/gViewScaleY, the view scale, are in plan/geometry/view_mapping.h.
// Set by the plan window's redraw: an underlay image lies under the plan.
extern int16_t gShitazuDrawn;
// Sheet display options (registry "Vozur"): floor patterns, tatami
// patterns, white floors, and fixture symbols in their sheet colours.
extern int16_t DispYukamoyou;
extern int16_t DispTatamimoyou;
extern int16_t DispYokaWhite;
extern int16_t DispBihinSheetColor;
// Exterior-works switch of the plan picture export: masks the fixture pass's
// filter for categories 2000-2999.
extern int16_t gPlanPicGaikouFlag;

// Colours shared by the element kinds (0x00BBGGRR).
constexpr int32_t kPlanBlack = 0x000000;
constexpr int32_t kPlanRed = 0x0000FF;
constexpr int32_t kPlanWhite = 0xFFFFFF;
