#pragma once
// Conversions of the renderer's float arithmetic to whole numbers. A value
// outside the target type raises error 6 instead of an undefined cast, so the
// step that computed it is skipped as the rest of a failing step is.
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/vb/error.h"

namespace TDRender {

template <typename T>
inline T checkedWhole(double v)
{
    if (!(v >= double(std::numeric_limits<T>::min()) && v <= double(std::numeric_limits<T>::max())))
        throw vb::RuntimeError(vb::ErrOverflow);
    return T(v);
}

// Truncation toward zero (Fix, and the language's conversion of a Fix). The
// cast truncates by itself; the range test is that of the truncated value,
// so the scan loops need no call to trunc.
template <typename T>
inline T truncWhole(double v)
{
    if (!(v > double(std::numeric_limits<T>::min()) - 1 && v < double(std::numeric_limits<T>::max()) + 1))
        throw vb::RuntimeError(vb::ErrOverflow);
    return T(v);
}
inline int32_t truncLong(double v) { return truncWhole<int32_t>(v); }
inline int16_t truncInt(double v) { return truncWhole<int16_t>(v); }
// Nearest, halves to even, as nearbyint in the default rounding but in line:
// below 2^52 a sum with 2^52 (of v's sign) keeps whole units only and
// rounds to even; from there on every double is whole.
inline double nearestWhole(double v)
{
    if (!(std::fabs(v) < 4503599627370496.0))
        return v;
    const double big = std::copysign(4503599627370496.0, v);
    return (v + big) - big;
}
inline int32_t roundLong(double v) { return checkedWhole<int32_t>(nearestWhole(v)); }
inline int16_t roundInt(double v) { return checkedWhole<int16_t>(nearestWhole(v)); }
// roundLong(n / d) with the division done once: `r` is 1 / d, from
// reciprocalOf. Below 2^31 the product n * r is within 7.3e-7 of the
// rounded quotient, so a product that far clear of a half rounds to the same
// whole number; one nearer a half (rare) divides.
inline double reciprocalOf(double d)
{
    const double r = 1 / d;
    // A reciprocal without full precision (or none) leaves every quotient
    // to the division.
    return std::fabs(r) >= std::numeric_limits<double>::min() && std::isfinite(r)
               ? r
               : std::numeric_limits<double>::quiet_NaN();
}
[[gnu::noinline, gnu::cold]] inline int32_t roundQuotientByDivision(double n, double d) { return roundLong(n / d); }
[[gnu::always_inline]] inline int32_t roundQuotient(double n, double d, double r)
{
    const double q = n * r;
    const double w = nearestWhole(q);
    if (std::fabs(q) < 2147483647.0 && std::fabs(q - w) < 0.499999) [[likely]]
        return int32_t(w);
    return roundQuotientByDivision(n, d);
}
// Largest whole number not above v.
inline int32_t floorLong(double v) { return checkedWhole<int32_t>(std::floor(v)); }

// Runs one step of a pass that goes on past failing steps; the Rastel
// library's missing file or entry ends the whole render.
template <typename F>
inline void guardedStep(F&& step)
{
    try {
        step();
    } catch (const vb::RuntimeError& e) {
        if (e.number() == vb::ErrFileNotFound || e.number() == 453)
            throw;
    }
}

} // namespace TDRender
