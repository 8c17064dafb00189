/*
 * Finds the centre of a point, a segment or a closed polygon, the last from exact integer sums
 * over its edges that are divided by the signed area at the end, so the direction of travel
 * cancels out.
 */
#include "plan/geometry/shape_centroid.h"

namespace CommonVozurModule {

bool GetShapeCentroid(const PointArray& pts, int16_t n, double& cx, double& cy, double& area)
{
    if (n < 1 || !pts.inRange(n - 1))
        return false;
    if (n == 1) {
        cx = pts[0].x;
        cy = pts[0].y;
        return true;
    }
    if (n == 2) {
        cx = (int64_t(pts[0].x) + pts[1].x) / 2.0;
        cy = (int64_t(pts[0].y) + pts[1].y) / 2.0;
        return true;
    }
    // 64-bit products: coordinates beyond 46340 do not overflow.
    __int128 a2 = 0, sx = 0, sy = 0;
    // For the square (0,0), (2,0), (2,2), (0,2), a2 is 8 and sx is 24, so cx = 24 / 6 / 4 = 1.
    for (int32_t i = 0; i < n; ++i) {
        const __int128 xi = pts[i].x, yi = pts[i].y;
        const __int128 xj = pts[(i + 1) % n].x, yj = pts[(i + 1) % n].y;
        a2 += xi * yj - xj * yi;
        sx += (xi * xi + xi * xj + xj * xj) * (yj - yi);
        sy += (yi * yi + yi * yj + yj * yj) * (xi - xj);
    }
    if (a2 == 0)
        return false;
    const double A = double(a2) / 2.0;
    cx = double(sx) / 6.0 / A;
    cy = double(sy) / 6.0 / A;
    area = A;
    return true;
}

} // namespace CommonVozurModule
