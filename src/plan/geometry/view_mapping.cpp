/*
 * Holds the shared drawing state and maps plan coordinates to device pixels as rounded points, as
 * a polygon region or as a matrix. Fast lengths are read from two tables that start out as zeros,
 * so InitHypotTable has to run before they are used. Pens go through a small fixed stack, and
 * pushes and pops must pair up on the same device context. The state is global, so a change made
 * for one target stays in force for the next.
 */
#include "plan/geometry/view_mapping.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "plan/geometry/plan_geometry.h"
#include "platform/draw/picturebox.h"
#include "platform/vb/error.h"

double gViewScaleX = 27.0;
double gViewScaleY = 27.0;
std::array<float, 4001> gHypotTable{};
std::array<float, 4001> gInvHypotTable{};
vb::Array<platform::GdiPoint> gViewPoints(0);
std::array<platform::Pen, 6> gPenStack{};
int16_t gPenStackTop = 0;
platform::Pen gPenStackBase;
int16_t gHighlightAllMode = 0;
int32_t gDottedLineColor = 0x00C8C8C8;

namespace {

constexpr float kSqrt2 = 1.4142135623731f;

// Table index of a ratio in [0, 1]: rounded halves to even, kept in range.
std::size_t tableIndex(float ratio)
{
    const float i = std::nearbyint(ratio * 4000.0f);
    // The negated test also sends NaN to entry 0.
    if (!(i >= 0))
        return 0;
    return i > 4000 ? 4000 : std::size_t(i);
}

// Single-precision pixel coordinates of the canvas's scale mode.
int32_t floorToLong(double v)
{
    // NaN becomes 0 and values beyond 32 bits stop at the limits, because converting them directly
    // is undefined in C++.
    if (std::isnan(v))
        return 0;
    const double r = std::floor(v);
    if (r >= 2147483647.0)
        return INT32_MAX;
    if (r <= -2147483648.0)
        return INT32_MIN;
    return int32_t(r);
}

} // namespace

namespace CommonModule {

// Entry i holds the length of (1, i/4000) and its inverse; entry 3000 holds 1.25 and 0.8.
void InitHypotTable()
{
    for (int i = 0; i <= 4000; ++i) {
        const float t = float(i) / 4000.0f;
        const float h = std::sqrt(t * t + 1.0f);
        gHypotTable[std::size_t(i)] = h;
        gInvHypotTable[std::size_t(i)] = 1.0f / h;
    }
}

float FastHypot(float a, float b)
{
    const float x = std::fabs(a), y = std::fabs(b);
    if (x > y)
        return x * gHypotTable[tableIndex(y / x)];
    if (x < y)
        return y * gHypotTable[tableIndex(x / y)];
    // Equal sides end here, which also keeps two zeros from being divided by each other.
    return x * kSqrt2;
}

float FastHypot3(float x, float y, float z)
{
    return FastHypot(std::fabs(x), FastHypot(y, z));
}

float FastInvHypot3(float x, float y, float z)
{
    const float a = std::fabs(x), b = FastHypot(y, z);
    if (a > b) {
        // One division serves both the ratio and the result: for (3, 4, 0), k is 0.25, the table
        // gives 0.8 and the answer is 0.2.
        const float k = 1.0f / a;
        return k * gInvHypotTable[tableIndex(b * k)];
    }
    if (a < b) {
        const float k = 1.0f / b;
        return k * gInvHypotTable[tableIndex(a * k)];
    }
    return a == 0 ? 0.0f : 1.0f / (a * kSqrt2);
}

platform::Region MakeViewPolygonRegion(const platform::PictureBox& canvas, const PointArray& pts, int16_t n)
{
    const float kx = float(canvas.width()) / float(canvas.ScaleWidth());
    const float ky = float(canvas.height()) / float(canvas.ScaleHeight());
    const double left = canvas.ScaleLeft(), top = canvas.ScaleTop();
    std::vector<platform::GdiPoint> dev;
    for (int32_t i = 0; i < n; ++i) {
        const PlanPoint* p = pts.find(i);
        // A missing entry ends the list, so the region is built from the points before it.
        if (!p)
            break;
        // Pixels are floored here, whereas ToViewPointsAt rounds to the nearest.
        dev.push_back({floorToLong(double(kx) * (p->x - left)), floorToLong(double(ky) * (p->y - top))});
    }
    return platform::CreatePolygonRgn(dev.data(), int(dev.size()), platform::WINDING);
}

// The origin is moved before scaling because it is given in scale units. With scaleLeft 100 and kx
// 0.5, x 1000 becomes 450. The translation sits in the third row, so points multiply from the left
// as row vectors.
void MakeViewMatrixScaled(double scaleLeft, double scaleTop, double kx, double ky, Matrix3& m)
{
    Matrix3 f{};
    f[0][0] = f[1][1] = f[2][2] = 1;
    f[2][0] = -double(RoundToLong(scaleLeft));
    f[2][1] = -double(RoundToLong(scaleTop));
    CommonVozurModule::MultiplyMatrix3(m, f, m);
    f = Matrix3{};
    f[0][0] = kx;
    f[1][1] = ky;
    f[2][2] = 1;
    CommonVozurModule::MultiplyMatrix3(m, f, m);
}

void MakeViewMatrix(const platform::PictureBox& canvas, Matrix3& m)
{
    // The picture box has no border of its own: its size is its client area.
    const double wp = std::trunc(double(canvas.width()));
    const double hp = std::trunc(double(canvas.height()));
    const double w = std::trunc(canvas.ScaleWidth());
    const double h = std::trunc(canvas.ScaleHeight());
    // Both sizes are counted inclusively: 99 pixels over a scale width of 199 give 100 / 200 =
    // 0.5. A zero divisor falls back to 1.
    const double kx = (w + 1) != 0 ? (wp + 1) / (w + 1) : 1;
    const double ky = (h + 1) != 0 ? (hp + 1) / (h + 1) : 1;
    MakeViewMatrixScaled(canvas.ScaleLeft(), canvas.ScaleTop(), kx, ky, m);
}

void MakeViewMatrix(const platform::Canvas& canvas, Matrix3& m)
{
    double kx = 1, ky = 1;
    // A target that cannot convert its scale mode keeps the factor 1 for whatever was not yet
    // converted.
    try {
        kx = canvas.ScaleX(1.0, canvas.ScaleMode(), platform::vbPixels);
        ky = canvas.ScaleY(1.0, canvas.ScaleMode(), platform::vbPixels);
    } catch (const vb::RuntimeError&) {
    }
    MakeViewMatrixScaled(canvas.ScaleLeft(), canvas.ScaleTop(), kx, ky, m);
}

bool PushPen(platform::Dc& dc, int32_t style, int32_t color, int32_t width)
{
    if (gPenStackTop < 0 || gPenStackTop >= int16_t(gPenStack.size()))
        return false;
    platform::LogBrush brush;
    brush.style = platform::BS_SOLID;
    brush.color = platform::COLORREF(color);
    // Pens wider than one unit need the geometric style, since cosmetic pens are limited to width
    // 1.
    const int penStyle = width <= 1 ? style : (style | platform::PS_GEOMETRIC);
    const platform::Pen pen = platform::ExtCreatePen(penStyle, width, brush);
    const platform::Pen previous = dc.SelectPen(pen);
    // Only the bottom push saves the pen found in the context; deeper levels are restored from the
    // stack itself.
    if (gPenStackTop == 0)
        gPenStackBase = previous;
    gPenStack[std::size_t(gPenStackTop)] = pen;
    ++gPenStackTop;
    return true;
}

void PopPen(platform::Dc& dc)
{
    if (gPenStackTop < 1)
        return;
    --gPenStackTop;
    // The earlier pen is selected before the slot is cleared, so the stack does not let go of a
    // pen that is still selected.
    dc.SelectPen(gPenStackTop == 0 ? gPenStackBase : gPenStack[std::size_t(gPenStackTop - 1)]);
    gPenStack[std::size_t(gPenStackTop)] = platform::Pen{};
}

int16_t SetHighlightAllMode(int16_t mode)
{
    const int16_t previous = gHighlightAllMode;
    gHighlightAllMode = mode;
    return previous;
}

void SetDottedLineColor(int32_t color) { gDottedLineColor = color; }

int16_t PtInRegionSafe(const platform::Region& rgn, int32_t x, int32_t y)
{
    if (rgn.isNull())
        return 0;
    return platform::PtInRegion(rgn, x, y) ? 1 : 0;
}

} // namespace CommonModule

namespace CommonETCModule {

// Each call replaces the shared gViewPoints, so use the result before converting another list. The
// factors divide: with scaleLeft 0 and sx 27, x 2700 lands on pixel 100. Neither factor may be
// zero.
void ToViewPointsAt(double scaleLeft, double scaleTop, const PointArray& pts, int16_t n, double sx, double sy)
{
    const int32_t count = std::max<int32_t>(n, 0);
    gViewPoints.redim(count);
    for (int32_t i = 0; i < count; ++i) {
        const PlanPoint* p = pts.find(i);
        if (!p)
            break;
        gViewPoints[i] = {RoundToLong((p->x - scaleLeft) / sx), RoundToLong((p->y - scaleTop) / sy)};
    }
}

void ToViewPoints(const platform::PictureBox& canvas, const PointArray& pts, int16_t n, double sx, double sy)
{
    ToViewPointsAt(canvas.ScaleLeft(), canvas.ScaleTop(), pts, n, sx, sy);
}

} // namespace CommonETCModule
