#pragma once
// Plan element drawing: the one drawing entry for every element kind, the
// drawing context its callers set up, and the list passes that decide which
// element lies on top. The target is any canvas (the plan window's picture
// box, an image, the printer) whose user scale is plan millimetres; the
// print and sheet renderers set gHighlightAllMode 2 around their drawing.
//
// Gray drawing is requested by setting the canvas's DrawStyle to 2 before
// the call; DrawObject puts DrawStyle back as it found it. Raster
// operations (XOR feedback, mask fills) work on image targets; a printer
// target draws their copy-pen form.
#include <cstdint>

#include "plan/geometry/plan_types.h"
#include "plan/geometry/view_mapping.h"

// Callers pass a picture box (or a printer or image canvas): the complete
// types let a PictureBox& bind to the Canvas& parameters.
#include "platform/draw/picturebox.h"

namespace platform {
class Canvas;
}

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

namespace CommonVozurModule {

// Draws one node. inGroup 0 draws the node's whole group (from its head
// along GroupNext), anything else the node alone. Hidden nodes draw nothing.
// A failure inside one element's drawing (bad record index, short point
// list) ends that element quietly.
void DrawObject(platform::Canvas& canvas, int16_t index, int16_t inGroup);

// Wall pen width in pixels: wall thickness / gViewScaleX rounded (halves to
// even), lowest bit set. Always odd and at least 1.
int32_t WallPenWidth();

// The last node of the chain that starts at node (following Next); -1 for -1.
int16_t GetLastInChain(int16_t node);

// The rooms of a list in their passes (thin rooms, then the others, type-13
// rooms again on top; in remodel mode rooms without estimate rows first).
// layer -1: every layer.
void DrawDrawList(platform::Canvas& canvas, int16_t list, int16_t layer);

// The fixtures (kind 5) of a list, filtered by catalogue category.
void DrawFixtureList(platform::Canvas& canvas, int16_t list, int16_t filter, int16_t layer);

// The wall band of a room outline with its two face lines.
void DrawObjectOutline(platform::Canvas& canvas, int16_t node, int16_t force);

} // namespace CommonVozurModule
