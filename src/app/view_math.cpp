/*
 * Works out view scales, origins, scroll values and snapped coordinates from box sizes and canvas
 * pixels. The grid, origin and scroll functions turn doubles into whole numbers through nearest(),
 * and a result that could leave its target type is clamped before the narrowing cast. A scroll
 * value stands for half a view origin, so ZoomedOrigin doubles it while ScrollValueFor and
 * ZoomScrollValue halve the origin. No state is kept between calls.
 */
#include "app/view_math.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/ui/twips.h"
#include "platform/vb/numeric.h"

namespace ViewMath {

namespace {
// Nearest integer, halves to even, clamped to the 64-bit range first.
int64_t nearest(double v)
{
    if (!std::isfinite(v))
        return 0;
    // Casting a double outside the 64-bit range is undefined behaviour, so the value is brought
    // inside it before the cast.
    v = std::clamp(v, -9.0e18, 9.0e18);
    return static_cast<int64_t>(std::nearbyint(v));
}
} // namespace

int32_t FitScale(int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t extra)
{
    const int64_t iw = int64_t(w) - 4;
    const int64_t ih = int64_t(h) - 4;
    if (iw == 0 || ih == 0)
        return 41;
    const int64_t qx = int64_t(dx) / iw;
    const int64_t qy = int64_t(dy) / ih;
    int64_t s = std::max(qx, qy) + extra;
    if (s < 6)
        s = 4;
    if (s > 40)
        s = 41;
    return int32_t(s);
}

int32_t CentredOrigin(int32_t mn, int32_t mx, double extent)
{
    const int64_t v = nearest(double(int64_t(mn) + int64_t(mx)) - extent);
    return int32_t(std::clamp<int64_t>(v / 2, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

int16_t ScrollValueFor(double origin)
{
    return int16_t(std::clamp<int64_t>(nearest(origin / 2.0), kScrollMin, kScrollMax));
}

double ZoomedOrigin(int scrollValue, int sizePixels, double oldScale, double newScale)
{
    const double offset = (sizePixels * oldScale - sizePixels * newScale) / 2.0;
    return std::floor(2.0 * scrollValue + offset);
}

int16_t ZoomScrollValue(double origin, double extent, int min, int max)
{
    const double h = origin / 2.0;
    int64_t v;
    if (min >= h)
        v = min;
    else if (extent / 2.0 + h >= max)
        v = nearest(max - extent / 2.0);
    else
        v = nearest(origin / 2.0);
    return int16_t(std::clamp<int64_t>(v, min, max));
}

int32_t SnapToGrid(double coordinate, int32_t origin, int32_t module, double pitch)
{
    const int64_t a = nearest(coordinate - origin);
    int64_t c = 0;
    // 1234 with origin 0, module 910 and pitch 455: c is 910, the rest of 324 rounds to one pitch,
    // the result is 1365. Pitch steps restart at each module line, so the pitch need not divide
    // the module.
    if (module != 0)
        c = nearest(std::floor(double(a) / module) * module);
    int64_t r = c;
    if (pitch > 0)
        r += nearest(std::floor(double(a - c) / pitch + 0.5) * pitch);
    r += origin;
    return int32_t(std::clamp<int64_t>(r, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

int32_t LabelBaseSize() { return vb::CLng(1000.0 / 567.0 * platform::kTwipsPerPixel); }

double ScaleExtent(int pixels, double scale)
{
    // 404 pixels give 4000 at scale 10 and 200 at scale -1.
    if (scale > 0)
        return (pixels - 4) * scale;
    return (pixels - 4) / (1.0 - scale);
}

double UnitsPerPixel(double extent, int pixels)
{
    const int64_t d = pixels - 4;
    if (d == 0)
        return 0;
    return double(nearest(extent) / d);
}

void OrderCorners(PlanPoint a, PlanPoint b, PlanPoint& lo, PlanPoint& hi)
{
    lo = {std::min(a.x, b.x), std::min(a.y, b.y)};
    hi = {std::max(a.x, b.x), std::max(a.y, b.y)};
}

} // namespace ViewMath
