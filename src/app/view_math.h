#pragma once
// The arithmetic of the plan view: fit and zoom scales, the centred origin,
// the scroll values that keep the view in range, the grid snap and the
// redraw's scale units. Pure functions, so they can be checked on their own.
#include <cstdint>

#include "plan/geometry/plan_types.h"

namespace ViewMath {

constexpr int kScrollMin = -30000;
constexpr int kScrollMax = 30000;

// Scale (mm per pixel) that shows a box of dx by dy mm on a canvas of w by h
// outer pixels: max of the two whole quotients + extra (4 for a fit, 2 for
// an area zoom); below 6 it becomes 4, above 40 it becomes 41. A canvas
// without inner pixels gives 41 (the most that is shown).
int32_t FitScale(int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t extra);

// View origin that centres the box: nearest((min + max) - extent) / 2,
// truncated towards zero.
int32_t CentredOrigin(int32_t mn, int32_t mx, double extent);

// Scroll value for a view origin: nearest(origin / 2), kept in the bar's range.
int16_t ScrollValueFor(double origin);

// Zoom step about the centre: the new origin from the scroll value, the canvas
// size in pixels and the old and new scales: floor(2v + (size*s - size*s2)/2).
double ZoomedOrigin(int scrollValue, int sizePixels, double oldScale, double newScale);
// The scroll value after a zoom: the bar's minimum when origin / 2 is at or
// below it, nearest(max - extent / 2) when extent / 2 + origin / 2 reaches
// the maximum, else nearest(origin / 2).
int16_t ZoomScrollValue(double origin, double extent, int min = kScrollMin, int max = kScrollMax);

// Grid snap of one coordinate (origin o, module m, pitch p).
int32_t SnapToGrid(double coordinate, int32_t origin, int32_t module, double pitch);

// ScaleWidth (or ScaleHeight) of the redraw for a canvas side of `pixels`.
double ScaleExtent(int pixels, double scale);
// gDxAPI: nearest(extent) integer-divided by nearest(pixels - 4); 0 when the
// divisor is 0.
double UnitsPerPixel(double extent, int pixels);

// Base size the redraw hands the label drawers: 1000 / 567 x twips per
// pixel, nearest.
int32_t LabelBaseSize();

// Ordered corners of an area-zoom rectangle.
void OrderCorners(PlanPoint a, PlanPoint b, PlanPoint& lo, PlanPoint& hi);

} // namespace ViewMath
