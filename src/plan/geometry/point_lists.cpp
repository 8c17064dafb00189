/*
 * Edits a point array in place: its first n entries are rotated and shifted, put in reverse order,
 * or thinned to the corners of the closed outline. Rotated coordinates are computed in double
 * precision and brought back to 32 bits through two checked helpers that raise the overflow error.
 * Thinning judges a turn by the cross product of unit directions, so its threshold does not depend
 * on edge lengths.
 */
#include "plan/geometry/point_lists.h"

#include <cmath>
#include <utility>

#include "plan/geometry/plan_geometry.h"
#include "platform/vb/error.h"

namespace {

int32_t fixToLong(double v)
{
    const double t = std::trunc(v);
    // The range test is negated so that NaN fails it as well.
    if (!(t >= -2147483648.0 && t <= 2147483647.0))
        throw vb::RuntimeError(vb::ErrOverflow);
    return int32_t(t);
}

int32_t addLong(int32_t a, int32_t b)
{
    const int64_t s = int64_t(a) + b;
    if (s < INT32_MIN || s > INT32_MAX)
        throw vb::RuntimeError(vb::ErrOverflow);
    return int32_t(s);
}

double turnAt(PlanVec in, PlanVec out) { return CommonModule::Cross2D(in, out); }

PlanVec dir(PlanPoint a, PlanPoint b)
{
    PlanVec u;
    CommonETCModule::UnitDirection(a, b, u);
    return u;
}

} // namespace

namespace CommonVozurModule {

void RotateTranslatePoints(PointArray& pts, int16_t n, double sine, double cosine, int32_t dx, int32_t dy)
{
    for (int32_t i = 0; i < n; ++i) {
        PlanPoint& p = pts[i];
        const double x = p.x, y = p.y;
        const int32_t nx = addLong(fixToLong(x * cosine - y * sine), dx);
        const int32_t ny = addLong(fixToLong(x * sine + y * cosine), dy);
        p = {nx, ny};
    }
}

void ReversePoints(PointArray& pts, int16_t n)
{
    for (int32_t i = 0; i < n / 2; ++i)
        std::swap(pts[i], pts[n - 1 - i]);
}

int16_t SimplifyPolyline(PointArray& pts, int16_t n)
{
    // Make point 0 a corner.
    while (n > 0) {
        // Repeats of the last point and straight run-throughs at point 0 are removed first, so the
        // incoming direction used below starts at a real corner.
        const PlanVec in = dir(pts[n - 1], pts[0]);
        if (in.x == 0 && in.y == 0) {
            --n;
            continue;
        }
        int32_t b = 1;
        while (b < n && pts[b] == pts[0])
            ++b;
        const PlanVec out = b < n ? dir(pts[0], pts[b]) : PlanVec{};
        if (std::fabs(turnAt(in, out)) < 0.001) {
            pts[0] = pts[n - 1];
            --n;
            continue;
        }
        break;
    }
    if (n <= 0)
        return 0;
    int32_t w = 0;
    PlanVec in = dir(pts[n - 1], pts[0]);
    // The direction in changes only at a kept corner, and w never passes b, so no unread point is
    // overwritten. For (0,0), (5,0), (10,0), (10,10), (0,10) only (5,0) goes and 4 is returned.
    for (int32_t b = 0; b < n; ++b) {
        const PlanVec out = dir(pts[b], pts[(b + 1) % n]);
        if (std::fabs(turnAt(in, out)) >= 0.001) {
            pts[w++] = pts[b];
            in = out;
        }
    }
    return int16_t(w);
}

} // namespace CommonVozurModule
