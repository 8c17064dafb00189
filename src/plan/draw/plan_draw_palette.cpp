/*
 * Converts window positions to screen twips and sizes windows by their client area. A single plan
 * window and its corner callback are held in file-level state; a position request without a window
 * falls back to them, so registration must come first for that case to give anything but (0, 0).
 */
#include "plan/draw/plan_draw_palette.h"

#include <QPoint>

#include "plan/geometry/plan_geometry.h"
#include "platform/draw/picturebox.h"
#include "platform/ui/form.h"

namespace {

platform::Form* gPlanWindow = nullptr;
std::function<void(float&, float&)> gCanvasCorner;

int32_t twips(double pixels) { return RoundToLong(double(platform::kTwipsPerPixel) * pixels); }

} // namespace

namespace CommonVozurModule {

void SetPalettePlanWindow(platform::Form* planWindow, std::function<void(float& x, float& y)> canvasCorner)
{
    gPlanWindow = planWindow;
    gCanvasCorner = std::move(canvasCorner);
}

void ForgetPalettePlanWindow(platform::Form* planWindow)
{
    if (gPlanWindow != planWindow)
        return;
    gPlanWindow = nullptr;
    gCanvasCorner = nullptr;
}

PlanPoint FormPointToScreen(platform::Form& window, float x, float y)
{
    // The offset is rounded to whole pixels before the window's origin is added, so the result
    // lies on the pixel grid.
    const int32_t px = RoundToLong(double(x) / platform::kTwipsPerPixel);
    const int32_t py = RoundToLong(double(y) / platform::kTwipsPerPixel);
    const QPoint origin = window.mapToGlobal(QPoint(0, 0));
    return {twips(double(origin.x()) + px), twips(double(origin.y()) + py)};
}

PlanPoint GetCanvasScreenPos(platform::Form* window, float& x, float& y)
{
    if (!window) {
        if (!gPlanWindow)
            return {0, 0};
        window = gPlanWindow;
        // The callback overwrites the caller's x and y; without one, the values passed in are
        // used.
        if (gCanvasCorner)
            gCanvasCorner(x, y);
    }
    return FormPointToScreen(*window, x, y);
}

void SetFormClientSize(platform::Form& window, float w, float h)
{
    const QPoint tl = window.mapToGlobal(QPoint(0, 0));
    const QPoint br = window.mapToGlobal(QPoint(window.width(), window.height()));
    // The frame is the outer size less the measured client size. Outer width 5000 with client
    // width 4800 leaves 200, so asking for 3000 moves the window to width 3200.
    const int32_t clientW = twips(br.x()) - twips(tl.x());
    const int32_t clientH = twips(br.y()) - twips(tl.y());
    const int32_t wt = RoundToLong(w), ht = RoundToLong(h);
    window.Move(window.Left(), window.Top(), window.Width() - clientW + wt, window.Height() - clientH + ht);
}

} // namespace CommonVozurModule
