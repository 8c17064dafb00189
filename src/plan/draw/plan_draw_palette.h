#pragma once
// Placing the input palettes at the plan canvas's top-left corner on screen
// and sizing their client areas. Windows keep their positions in twips.
#include <cstdint>
#include <functional>

#include "plan/geometry/plan_types.h"

namespace platform {
class Form;
}

namespace CommonVozurModule {

// The plan window registers itself and how to find the canvas area's
// top-left corner (the canvas's left edge, the toolbar's top + height) in
// its own scale units; palettes loaded with no window are placed there.
void SetPalettePlanWindow(platform::Form* planWindow, std::function<void(float& x, float& y)> canvasCorner);
// A plan window going away lets go of its registration (a newer plan window
// keeps its own).
void ForgetPalettePlanWindow(platform::Form* planWindow);

// Screen point in twips of (x, y) in the window's scale units (twips).
PlanPoint FormPointToScreen(platform::Form& window, float x, float y);
// With no window: the registered plan window and its canvas corner (x and y
// are set to it). (0, 0) when no plan window is registered.
PlanPoint GetCanvasScreenPos(platform::Form* window, float& x, float& y);
// Gives the window a client area of w x h twips, its frame unchanged.
void SetFormClientSize(platform::Form& window, float w, float h);

} // namespace CommonVozurModule
