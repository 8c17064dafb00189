/*
 * Composes plan placements as row-vector matrices and maps point lists through them; a separate
 * routine fits a plane to three points. A placement grows by multiplying elementary steps onto a
 * matrix the caller has started, so what it already holds acts first. Products stay in double and
 * coordinates are rounded only when a point is mapped, so composing steps adds no rounding to
 * whole units.
 */
#include "plan/geometry/placement.h"

#include <algorithm>
#include <cmath>

namespace {

Matrix3 identity()
{
    Matrix3 m{};
    m[0][0] = m[1][1] = m[2][2] = 1;
    return m;
}

// floor(v + 0.5), saturated to 32 bits.
int32_t roundHalfUp(double v)
{
    if (std::isnan(v))
        return 0;
    // Halves go towards positive infinity: 2.5 gives 3 and -2.5 gives -2, whereas RoundToLong
    // turns 2.5 into 2.
    const double r = std::floor(v + 0.5);
    if (r >= 2147483647.0)
        return INT32_MAX;
    if (r <= -2147483648.0)
        return INT32_MIN;
    return int32_t(r);
}

PlanPoint apply(const Matrix3& m, PlanPoint p)
{
    const double x = double(p.x), y = double(p.y);
    return {roundHalfUp(x * m[0][0] + y * m[1][0] + m[2][0]), roundHalfUp(x * m[0][1] + y * m[1][1] + m[2][1])};
}

} // namespace

namespace CommonModule {
void SetIdentityMatrix(Matrix3& m) { m = identity(); }
} // namespace CommonModule

namespace CommonVozurModule {

void MultiplyMatrix3(const Matrix3& a, const Matrix3& b, Matrix3& c)
{
    // C may be A; when it is B, B is read from a copy.
    const Matrix3 bCopy = b;
    for (int r = 0; r < 3; ++r) {
        const double row[3] = {a[r][0], a[r][1], a[r][2]};
        for (int col = 0; col < 3; ++col)
            c[r][col] = row[0] * bCopy[0][col] + row[1] * bCopy[1][col] + row[2] * bCopy[2][col];
    }
}

// m is input as well as result, so it must be initialised first. The second shift is in scaled
// units: with x0 = 10, sx = 2 and x1 = 5, an x of 20 becomes 10, then 20, then 15 before the
// rotation.
void ComposePlacementMatrix(int32_t x0, int32_t y0, int32_t x1, int32_t y1, double sx, double sy, double c,
                            double s, int32_t tx, int32_t ty, Matrix3& m)
{
    Matrix3 f = identity();
    f[2][0] = -double(x0);
    f[2][1] = -double(y0);
    MultiplyMatrix3(m, f, m);
    f = identity();
    f[0][0] = sx;
    f[1][1] = sy;
    MultiplyMatrix3(m, f, m);
    f = identity();
    f[2][0] = -double(x1);
    f[2][1] = -double(y1);
    MultiplyMatrix3(m, f, m);
    f = identity();
    f[0][0] = c;
    f[0][1] = s;
    f[1][0] = -s;
    f[1][1] = c;
    MultiplyMatrix3(m, f, m);
    f = identity();
    f[2][0] = double(tx);
    f[2][1] = double(ty);
    MultiplyMatrix3(m, f, m);
}

void TransformPointsInPlace(const Matrix3& m, PointArray& pts, int16_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        PlanPoint* p = pts.find(i);
        if (!p)
            break;
        *p = apply(m, *p);
    }
}

PointArray TransformPolygon(const Matrix3& m, const PointArray& pts, int16_t n)
{
    PointArray out(std::max<int16_t>(n, 0));
    for (int32_t i = 0; i < n; ++i) {
        const PlanPoint* p = pts.find(i);
        if (!p)
            break;
        out[i] = apply(m, *p);
    }
    return out;
}

void PlaneFromTriangle(const vb::Array<PlanPoint3>& pts, std::array<double, 4>& plane)
{
    if (pts.size() < 3)
        return;
    const int32_t lb = pts.lbound();
    double a = plane[0], b = plane[1], c = plane[2];
    for (int i = 0; i < 3; ++i) {
        const PlanPoint3& pi = pts[lb + i];
        const PlanPoint3& pj = pts[lb + (i + 1) % 3];
        const float xi = float(pi.x), yi = float(pi.y), zi = float(pi.z);
        const float xj = float(pj.x), yj = float(pj.y), zj = float(pj.z);
        // The division by 1000 only scales the normal. (0,0,0), (1000,0,0), (0,1000,0) sum to (0,
        // 0, 1000), normalised to (0, 0, 1).
        a += double((zi + zj) * (yi - yj)) / 1000;
        b += double((zi - zj) * (xi + xj)) / 1000;
        c += double((yi + yj) * (xi - xj)) / 1000;
    }
    const double len = std::sqrt(a * a + b * b + c * c);
    // Points on one line give almost no normal; it is then stored without normalising.
    if (len > 0.00001) {
        a /= len;
        b /= len;
        c /= len;
        // Components within 1e-9 of 0 or 1 in size are snapped, so axis-parallel planes compare
        // exactly.
        for (double* v : {&a, &b, &c}) {
            if (std::fabs(*v) < 1e-9)
                *v = 0;
            else if (std::fabs(std::fabs(*v) - 1) < 1e-9)
                *v = *v > 0 ? 1 : -1;
        }
    }
    // d is chosen so that the plane passes through the second point.
    const PlanPoint3& p1 = pts[lb + 1];
    plane[0] = a;
    plane[1] = b;
    plane[2] = c;
    plane[3] = -(double(p1.x) * a + double(p1.y) * b + double(p1.z) * c);
}

} // namespace CommonVozurModule
