#pragma once
// Code that knows every element kind at once: the element drawer and its
// per-kind drawers, the picks of placed symbols, and the refit after paste.
//
// The one drawing entry for every element kind, and the list passes that
// decide which element lies on top. The drawing context (view switches,
// colours) is in plan/draw/plan_draw.h.
//
// Gray drawing is requested by setting the canvas's DrawStyle to 2 before
// the call; DrawObject puts DrawStyle back as it found it. Raster
// operations (XOR feedback, mask fills) work on image targets; a printer
// target draws their copy-pen form.
#include <cstdint>

#include "plan/draw/plan_draw.h"

namespace platform {
class Canvas;
}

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
