#pragma once
// The small plan-geometry primitives the polygon engine is built on, inline
// because the edge operations call them in their inner loops. Results follow
// the data model's helpers of the same names exactly.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "plan/geometry/polygon_point.h"

namespace GaisyuMath {

// Nearest integer, halves to even; false when it does not fit 32 bits.
inline bool roundToLong(double v, int32_t& out)
{
    if (!std::isfinite(v))
        return false;
    const double r = std::nearbyint(v);
    if (r > 2147483647.0 || r < -2147483648.0)
        return false;
    out = int32_t(r);
    return true;
}

// Intersection of the infinite lines p-q and r-s (the data model's
// formula, in double precision); false for parallel lines or a point that
// does not fit 32 bits.
inline bool IntersectLines(PlanPoint p, PlanPoint q, PlanPoint r, PlanPoint s, PlanPoint& X)
{
    const double den = (double(q.x) - p.x) * (double(r.y) - s.y) - (double(r.x) - s.x) * (double(q.y) - p.y);
    if (!(std::fabs(den) > 0.001))
        return false;
    const double t = ((double(s.x) - p.x) * r.y + (double(p.x) - r.x) * s.y + (double(r.x) - s.x) * p.y) / den;
    int32_t x, y;
    if (!roundToLong(p.x + t * (double(q.x) - p.x), x) || !roundToLong(p.y + t * (double(q.y) - p.y), y))
        return false;
    X = {x, y};
    return true;
}

inline int sgn(int64_t v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// p on the segment q-r within tol (along the dominant axis between the ends or
// strictly within tol of one; squared distance from the line at most tol^2,
// compared in single precision).
inline bool IsPointOnSegment(PlanPoint p, PlanPoint q, PlanPoint r, int32_t tol)
{
    const double dx = double(r.x) - q.x, dy = double(r.y) - q.y;
    if (std::fabs(dy) > std::fabs(dx)) {
        const int64_t a = int64_t(p.y) - q.y, b = int64_t(p.y) - r.y;
        if (!(sgn(a) * sgn(b) <= 0 || std::llabs(a) < tol || std::llabs(b) < tol))
            return false;
    } else {
        const int64_t a = int64_t(p.x) - q.x, b = int64_t(p.x) - r.x;
        if (!(sgn(a) * sgn(b) <= 0 || std::llabs(a) < tol || std::llabs(b) < tol))
            return false;
    }
    const double len2 = dx * dx + dy * dy;
    if (len2 < 1e-10)
        return false;
    const double num = (double(r.y) - q.y) * p.x + (double(q.x) - r.x) * p.y + (double(r.x) * q.y - double(q.x) * r.y);
    const double d2 = num * num / len2;
    if (!std::isfinite(d2))
        return false;
    return float(d2) <= float(double(tol) * tol);
}

// Unit direction p->q and its length; below 0.0001 mm the plain difference.
inline void VectorAndLength(PlanPoint p, PlanPoint q, double& dx, double& dy, double& len)
{
    dx = double(q.x) - p.x;
    dy = double(q.y) - p.y;
    len = std::sqrt(dx * dx + dy * dy);
    if (len > 0.0001) {
        dx /= len;
        dy /= len;
    }
}

// Unit direction p->q; (0,0) and false for points less than 0.0001 mm apart.
inline bool UnitDirection(PlanPoint p, PlanPoint q, double& ux, double& uy)
{
    const double dx = double(q.x) - p.x, dy = double(q.y) - p.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    if (len < 0.0001) {
        ux = uy = 0;
        return false;
    }
    ux = dx / len;
    uy = dy / len;
    return true;
}

// The model's arc tangent of b/a in (-pi, pi], right angles below |a| 0.0001.
inline double Atan2(double a, double b)
{
    constexpr double pi = 3.14159265358979323846;
    if (std::fabs(a) < 0.0001)
        return b >= 0 ? pi / 2 : -pi / 2;
    double r = std::atan(b / a);
    if (a < 0)
        r += b >= 0 ? pi : -pi;
    return r;
}

// Signed angle from direction u to direction v.
inline double AngleBetween(double ux, double uy, double vx, double vy)
{
    return Atan2(ux * vx + uy * vy, ux * vy - uy * vx);
}

inline double Cross2D(double ux, double uy, double vx, double vy) { return ux * vy - uy * vx; }

inline int64_t ManhattanDistance(PlanPoint p, PlanPoint q)
{
    return std::llabs(int64_t(q.x) - p.x) + std::llabs(int64_t(q.y) - p.y);
}

// Twice the signed area (positive for the standard room orientation).
inline double PolygonArea2(const PlanPoint* p, int n)
{
    if (n <= 0)
        return 0;
    double s = 0;
    for (int i = 0; i < n; ++i) {
        const PlanPoint& a = p[i == 0 ? n - 1 : i - 1];
        const PlanPoint& b = p[i];
        s += double(a.x) * b.y - double(b.x) * a.y;
    }
    return s;
}

} // namespace GaisyuMath
