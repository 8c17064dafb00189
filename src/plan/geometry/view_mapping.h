#pragma once
// The shared pieces of the plan drawing context: the view scale, fast table
// lengths, the conversion of plan points to device pixels, the view matrix,
// the pen stack, the highlight-all mode and the gray colour, and a safe region
// test.
#include <array>
#include <cstdint>

#include "plan/geometry/placement.h"
#include "plan/geometry/plan_types.h"
#include "platform/draw/dc.h"
#include "platform/vb/array.h"

namespace platform {
class Canvas;
class PictureBox;
}

// Millimetres per device pixel of the current target (27 at start).
extern double gViewScaleX;
extern double gViewScaleY;
extern std::array<float, 4001> gHypotTable;
extern std::array<float, 4001> gInvHypotTable;
extern vb::Array<platform::GdiPoint> gViewPoints;   // refilled by ToViewPoints
extern std::array<platform::Pen, 6> gPenStack;
extern int16_t gPenStackTop;
extern platform::Pen gPenStackBase;
extern int16_t gHighlightAllMode;    // 0 normal, 1 all highlighted, 2 print or sheet
extern int32_t gDottedLineColor;     // the gray of elements drawn gray

namespace CommonModule {
void InitHypotTable();
float FastHypot(float a, float b);
float FastHypot3(float x, float y, float z);
float FastInvHypot3(float x, float y, float z);   // 0 for the zero vector

platform::Region MakeViewPolygonRegion(const platform::PictureBox& canvas, const PointArray& pts, int16_t n);
// M = M * (world-to-device mapping of the canvas).
void MakeViewMatrix(const platform::PictureBox& canvas, Matrix3& m);
// The same for any target (an image, the printer): its scale origin and its
// device pixels per scale unit, with no border to take off.
void MakeViewMatrix(const platform::Canvas& canvas, Matrix3& m);
// The same mapping for any target given its scale origin and its device
// pixels per scale unit (the printer passes its own conversion).
void MakeViewMatrixScaled(double scaleLeft, double scaleTop, double kx, double ky, Matrix3& m);
// Creates and selects a pen and pushes it; at most six (a seventh push is
// refused and returns false, selecting nothing).
bool PushPen(platform::Dc& dc, int32_t style, int32_t color, int32_t width);
void PopPen(platform::Dc& dc);
int16_t SetHighlightAllMode(int16_t mode);   // returns the previous mode
void SetDottedLineColor(int32_t color);
// 0 for no region, else the platform's answer (non-zero inside).
int16_t PtInRegionSafe(const platform::Region& rgn, int32_t x, int32_t y);
} // namespace CommonModule

namespace CommonETCModule {
void ToViewPoints(const platform::PictureBox& canvas, const PointArray& pts, int16_t n, double sx, double sy);
// The same with the scale origin given directly (for targets other than a
// picture box).
void ToViewPointsAt(double scaleLeft, double scaleTop, const PointArray& pts, int16_t n, double sx, double sy);
} // namespace CommonETCModule
