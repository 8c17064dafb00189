#pragma once
// Layout units. The windows were designed in twips; the screen here has a fixed
// 15 twips per pixel (96 dpi), the value every layout rule assumes.
#include <cmath>
#include <climits>

#include "platform/draw/vb_units.h"

namespace platform {

// Nearest whole pixel; values beyond the int range are clamped, NaN gives 0.
inline int twipsToPixels(double twips)
{
    if (!(twips == twips))
        return 0;
    const double px = std::round(twips / kTwipsPerPixel);
    if (px >= double(INT_MAX))
        return INT_MAX;
    if (px <= double(INT_MIN))
        return INT_MIN;
    return int(px);
}

inline constexpr double pixelsToTwips(double pixels) { return pixels * kTwipsPerPixel; }
inline constexpr int pixelsToTwips(int pixels)
{
    const long long t = static_cast<long long>(pixels) * kTwipsPerPixel;
    return t > INT_MAX ? INT_MAX : t < INT_MIN ? INT_MIN : int(t);
}

} // namespace platform
