/*
 * Measures and edits plan points, lines, boxes and closed outlines. Coordinates are 32-bit
 * integers, so differences are taken in double or 64 bits, and results that return to whole units
 * mostly pass through RoundToLong, which saturates. The point-list measures limit the caller's
 * count to the array before they loop. Line routines share one equation whose sign tells the side
 * of a directed line, and dividing it by the length of the defining segment gives a distance. The
 * compound operations, such as counting crossings or offsetting a polygon, are built from these
 * single-point and single-line steps.
 */
#include "plan/geometry/plan_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "plan/geometry/polygon_math.h"

int32_t RoundToLong(double v)
{
    if (std::isnan(v))
        return 0;
    const double r = std::nearbyint(v);   // the default mode rounds halves to even
    // The limits are tested before the cast, because converting an out-of-range double to an
    // integer is undefined.
    if (r >= 2147483647.0)
        return INT32_MAX;
    if (r <= -2147483648.0)
        return INT32_MIN;
    return int32_t(r);
}

int OutlineWinding(const PlanPoint* p, std::size_t n, int32_t x, int32_t y)
{
    if (n == 0)
        return 0;
    // For the square (0,0), (10,0), (10,10), (0,10) and the point (0,5), the right side gives 100
    // and counts +1, while the left side gives 0 and does not count, so the winding is 1. At
    // (10,5) the right side gives 0 as well and the winding is 0.
    int winding = 0;
    PlanPoint a = p[n - 1];
    for (std::size_t i = 0; i < n; ++i) {
        const PlanPoint b = p[i];
        // Including one end in y and excluding the other makes a vertex shared by two sides count
        // once when the outline passes through its height.
        const bool up = a.y <= y && y < b.y;
        const bool down = b.y <= y && y < a.y;
        if (up || down) {
            // The sum is the crossing's x offset from the point times the side's y extent, so no
            // division is needed. Each difference can take 33 bits, so the products need more than
            // 64.
            const __int128 lhs = __int128(int64_t(a.x) - x) * (int64_t(b.y) - a.y) +
                                 __int128(int64_t(y) - a.y) * (int64_t(b.x) - a.x);
            if (up ? lhs > 0 : lhs < 0)
                winding += up ? 1 : -1;
        }
        a = b;
    }
    return winding;
}

bool EdgeSpansPoint(PlanPoint a, PlanPoint b, int32_t x, int32_t y, int32_t coarse)
{
    // On an exact diagonal the y axis is used.
    const bool onX = std::llabs(int64_t(a.x) - b.x) > std::llabs(int64_t(a.y) - b.y);
    int64_t qa = onX ? int64_t(a.x) - x : int64_t(a.y) - y;
    int64_t qb = onX ? int64_t(b.x) - x : int64_t(b.y) - y;
    // With coarse = 10, offsets 5 and 50 become 0 and 5, so a point slightly beyond the end still
    // counts; offsets -9 and 9 both become 0, so a short edge does not.
    if (coarse > 0) {
        qa /= coarse;
        qb /= coarse;
    }
    return (qa > 0) - (qa < 0) != (qb > 0) - (qb < 0);
}

namespace {

const double kPi = std::atan(1.0) * 4;
const double kHalfPi = std::atan(1.0) * 2;

// The line value of p against the directed line a->b: positive on the left.
double lineValue(PlanPoint a, PlanPoint b, PlanPoint p)
{
    // For a = (0,0), b = (10,0) and p = (5,-3), above the line on the screen, this gives 30. The
    // value is the distance times the length of a-b.
    return (double(b.y) - a.y) * p.x + (double(a.x) - b.x) * p.y + (double(b.x) * a.y - double(a.x) * b.y);
}

double lengthOf(double x, double y) { return std::sqrt(x * x + y * y); }

int sign(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// Negative counts become 0. The cap is a number of elements while the callers index from 0, so it
// suits arrays whose lower bound is 0.
int32_t count(const PointArray& pts, int16_t n)
{
    // Never read past the array, whatever count the caller passes.
    return std::clamp<int32_t>(n, 0, int32_t(pts.size()));
}

} // namespace

namespace CommonModule {

bool PointsEqual(PlanPoint p, PlanPoint q) { return p.x == q.x && p.y == q.y; }

int16_t CountPointOccurrences(const PointArray& pts, int16_t n, PlanPoint p)
{
    int16_t c = 0;
    for (int32_t i = 0; i < count(pts, n); ++i)
        if (pts[i] == p)
            ++c;
    return c;
}

PlanPoint Midpoint(PlanPoint p, PlanPoint q)
{
    // The sum is formed in double because two 32-bit coordinates can overflow. Halves go to even:
    // 1 and 2 give 2, and so do 2 and 3.
    return {RoundToLong((double(p.x) + q.x) / 2), RoundToLong((double(p.y) + q.y) / 2)};
}

bool RectContainsPoint(const PlanRect& r, PlanPoint p)
{
    // The maximum borders are outside, so rectangles that share a border never both contain a
    // point on it.
    return r.x1 <= p.x && p.x < r.x2 && r.y1 <= p.y && p.y < r.y2;
}

void ResetBounds(PlanPoint& mn, PlanPoint& mx)
{
    // The box starts inside out, so the first ExtendBounds sets both corners; it stays inside out
    // if no point follows.
    mn = {INT32_MAX, INT32_MAX};
    mx = {INT32_MIN, INT32_MIN};
}

void ExtendBounds(PlanPoint& mn, PlanPoint& mx, PlanPoint p)
{
    mn.x = std::min(mn.x, p.x);
    mn.y = std::min(mn.y, p.y);
    mx.x = std::max(mx.x, p.x);
    mx.y = std::max(mx.y, p.y);
}

void ExtendBoundsByPoints(PlanPoint& mn, PlanPoint& mx, const PointArray& pts, int16_t n)
{
    for (int32_t i = 0; i < count(pts, n); ++i)
        ExtendBounds(mn, mx, pts[i]);
}

double DistanceD(PlanPoint p, PlanPoint q)
{
    return lengthOf(double(q.x) - p.x, double(q.y) - p.y);
}

int32_t Distance(PlanPoint p, PlanPoint q) { return RoundToLong(DistanceD(p, q)); }

int32_t ManhattanDistance(PlanPoint p, PlanPoint q)
{
    const int64_t d = std::llabs(int64_t(q.x) - p.x) + std::llabs(int64_t(q.y) - p.y);
    return int32_t(std::min<int64_t>(d, INT32_MAX));
}

double ObjectPerimeter(const PointArray& pts, int16_t n)
{
    const int32_t m = count(pts, n);
    if (m < 1)
        return 0;
    // The closing side is included, so two points give twice their distance and one point gives 0.
    double len = DistanceD(pts[m - 1], pts[0]);
    for (int32_t i = 0; i + 1 < m; ++i)
        len += DistanceD(pts[i], pts[i + 1]);
    return len;
}

double Dot2D(PlanVec u, PlanVec v) { return u.x * v.x + u.y * v.y; }
// Positive when v is clockwise from u on the screen, as y grows downwards.
double Cross2D(PlanVec u, PlanVec v) { return u.x * v.y - u.y * v.x; }

// Two tests must pass: p lies between the ends on the longer axis, or less than tol beyond one,
// and its distance from the line is at most tol. For a = (0,0), b = (100,0), tol = 3, the point
// (102,2) passes with a squared distance of 4 against 9, while (103,0) fails at the end.
bool IsPointOnSegment(PlanPoint p, PlanPoint a, PlanPoint b, int16_t tol)
{
    const double dx = double(b.x) - a.x;
    const double dy = double(b.y) - a.y;
    bool inside;
    if (std::fabs(dy) > std::fabs(dx)) {
        inside = sign(double(p.y) - a.y) != sign(double(p.y) - b.y) || std::fabs(double(p.y) - a.y) < tol
                 || std::fabs(double(p.y) - b.y) < tol;
    } else {
        inside = sign(double(p.x) - a.x) != sign(double(p.x) - b.x) || std::fabs(double(p.x) - a.x) < tol
                 || std::fabs(double(p.x) - b.x) < tol;
    }
    if (!inside)
        return false;
    const double l = dx * dx + dy * dy;
    // With a and b equal there is no line to measure from, so even p on that point gives false.
    if (l < 1e-10)
        return false;
    const double lv = lineValue(a, b, p);
    const float d2 = float(lv * lv / l);
    if (!std::isfinite(d2))
        return false;
    return float(tol) * float(tol) >= d2;
}

int16_t IntersectPolylineWithLine(const PointArray& pts, int16_t n, bool closed, PlanPoint a, PlanPoint b)
{
    const int32_t m = count(pts, n);
    if (m < 2)
        return 0;
    int16_t crossings = 0;
    auto test = [&](PlanPoint s, PlanPoint e) {
        PlanPoint x;
        // IntersectLines works on endless lines, so the crossing must also lie on both segments,
        // within 3 units. One at a shared vertex can therefore count for both sides that meet
        // there.
        if (CommonETCModule::IntersectLines(s, e, a, b, x) && IsPointOnSegment(x, s, e, 3)
            && IsPointOnSegment(x, a, b, 3))
            ++crossings;
    };
    for (int32_t i = 0; i + 1 < m; ++i)
        test(pts[i], pts[i + 1]);
    if (closed)
        test(pts[m - 1], pts[0]);
    return crossings;
}

} // namespace CommonModule

namespace CADSubModule {
bool IsPointNear(PlanPoint p, PlanPoint q, int16_t tol)
{
    // The comparison is strict on each axis, so a tolerance of 0 matches nothing, not even equal
    // points.
    return std::llabs(int64_t(p.x) - q.x) < tol && std::llabs(int64_t(p.y) - q.y) < tol;
}
} // namespace CADSubModule

namespace CommonETCModule {

void CopyPoints(const PointArray& src, PointArray& dst, int16_t n)
{
    // dst is not grown; copying ends at the first index that either array lacks.
    for (int32_t i = 0; i < n; ++i) {
        const PlanPoint* s = src.find(i);
        PlanPoint* d = dst.find(i);
        if (!s || !d)
            break;
        *d = *s;
    }
}

void MakeRect(PlanPoint p, PlanPoint q, PlanRect& box)
{
    box = {std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)};
}

bool NormalizeRect(PlanRect& box)
{
    // A box without width or height is refused before anything is swapped, so it is left as it
    // was.
    if (box.y1 == box.y2 || box.x1 == box.x2)
        return false;
    if (box.x2 < box.x1)
        std::swap(box.x1, box.x2);
    if (box.y2 < box.y1)
        std::swap(box.y1, box.y2);
    return true;
}

void GetPointsBounds(const PointArray& pts, int16_t n, PlanPoint& mn, PlanPoint& mx, bool reset)
{
    const int32_t m = count(pts, n);
    // An empty list leaves mn and mx untouched, even with reset set.
    if (m < 1)
        return;
    if (reset) {
        mn = pts[0];
        mx = pts[0];
    } else {
        CommonModule::ExtendBounds(mn, mx, pts[0]);
    }
    for (int32_t i = 1; i < m; ++i)
        CommonModule::ExtendBounds(mn, mx, pts[i]);
}

double PolygonPerimeter(const PointArray& pts, int16_t n)
{
    const int32_t m = count(pts, n);
    double len = 0;
    for (int32_t i = 0; i < m; ++i)
        len += CommonModule::DistanceD(pts[i == 0 ? m - 1 : i - 1], pts[i]);
    return m == 1 ? 0 : len;
}

double PolygonArea2(const PointArray& pts, int16_t n)
{
    const int32_t m = count(pts, n);
    double sum = 0;
    for (int32_t i = 0; i < m; ++i) {
        const PlanPoint& prev = pts[i == 0 ? m - 1 : i - 1];
        const PlanPoint& cur = pts[i];
        // x passes through float, which holds whole numbers exactly only up to 2^24, so larger
        // coordinates lose low digits. A square of side 10 running clockwise on the screen gives
        // 200.
        sum += double(float(prev.x)) * cur.y - double(float(cur.x)) * prev.y;
    }
    return sum;
}

bool UnitDirection(PlanPoint p, PlanPoint q, PlanVec& u)
{
    const double dx = double(q.x) - p.x, dy = double(q.y) - p.y;
    const double len = lengthOf(dx, dy);
    if (len >= 0.0001) {
        u = {dx / len, dy / len};
        return true;
    }
    u = {0, 0};
    return false;
}

void VectorAndLength(PlanPoint p, PlanPoint q, PlanVec& u, double& len)
{
    const double dx = double(q.x) - p.x, dy = double(q.y) - p.y;
    len = lengthOf(dx, dy);
    if (len > 0.0001)
        u = {dx / len, dy / len};
    else
        u = {dx, dy};
}

void NormalizeVector(PlanVec& v)
{
    const double len = lengthOf(v.x, v.y);
    if (len > 0)
        v = {v.x / len, v.y / len};
}

double Atan2(double x, double y)
{
    // x near 0 is handled before the division; (0, 0) gives a quarter turn, not an error.
    if (std::fabs(x) < 0.0001)
        return y >= 0 ? kHalfPi : -kHalfPi;
    const double a = std::atan(y / x);
    if (x >= 0)
        return a;
    // atan covers only the right half-plane, so half a turn is added or taken off: (-1, -1) gives
    // pi/4 - pi = -3pi/4.
    return y >= 0 ? a + kPi : a - kPi;
}

double AngleBetween(PlanVec u, PlanVec v)
{
    // The dot product serves as x and the cross product as y, so the result is the signed turn
    // from u to v, positive clockwise on the screen.
    return Atan2(CommonModule::Dot2D(u, v), CommonModule::Cross2D(u, v));
}

void LineEquation(PlanPoint a, PlanPoint b, double& la, double& lb, double& lc)
{
    la = double(b.y) - a.y;
    lb = double(a.x) - b.x;
    lc = double(b.x) * a.y - double(a.x) * b.y;
}

int16_t SideOfLine(PlanPoint a, PlanPoint b, PlanPoint p) { return int16_t(sign(lineValue(a, b, p))); }

int32_t DistanceToLine(PlanPoint p, PlanPoint a, PlanPoint b)
{
    const double len = CommonModule::DistanceD(a, b);
    if (len < 0.0001)
        return 0;
    // The result is signed, positive on the left of a->b.
    return RoundToLong(lineValue(a, b, p) / len);
}

float PointLineDistance(float x, float y, PlanPoint a, PlanPoint b)
{
    const double len = CommonModule::DistanceD(a, b);
    if (len == 0)
        return 0;
    const double lv = (double(b.y) - a.y) * x + (double(a.x) - b.x) * y + (double(b.x) * a.y - double(a.x) * b.y);
    return float(std::fabs(lv) / len);
}

int32_t SignedDistanceFromLine(PlanPoint a, PlanPoint b, PlanPoint p, int32_t s, double f)
{
    const double len = CommonModule::DistanceD(a, b);
    if (len == 0)
        return s;
    // Here the right side is positive, and s is added before rounding. With a = (0,0), b = (10,0),
    // p = (5,3), f = 2 and s = 100 the result is 3 * 2 + 100 = 106.
    return RoundToLong(-lineValue(a, b, p) / len * f + s);
}

void ProjectPointOnLineF(double la, double lb, double lc, float& x, float& y)
{
    const double den = la * la + lb * lb;
    if (den == 0)
        return;   // no line: the point stays
    // Both coordinates are computed from the old x and y before either is overwritten.
    const double nx = (lb * lb * x - la * lb * y - la * lc) / den;
    const double ny = (la * la * y - la * lb * x - lb * lc) / den;
    x = float(nx);
    y = float(ny);
}

void ProjectPointOnLineThrough(float& x, float& y, PlanPoint a, PlanPoint b)
{
    double la, lb, lc;
    LineEquation(a, b, la, lb, lc);
    ProjectPointOnLineF(la, lb, lc, x, y);
}

// The polygon engine inlines the same formula in its loops.
bool IntersectLines(PlanPoint p, PlanPoint q, PlanPoint r, PlanPoint s, PlanPoint& out)
{
    return GaisyuMath::IntersectLines(p, q, r, s, out);
}

void OffsetCornerPoint(PlanPoint p, PlanPoint q, PlanPoint r, double t, double u, PlanPoint& out)
{
    // The vectors point away from the corner, to q and to r, so the first runs against the
    // direction of travel q->p.
    const float ex = float(double(q.x) - p.x), ey = float(double(q.y) - p.y);
    const float wx = float(double(r.x) - p.x), wy = float(double(r.y) - p.y);
    const double le = lengthOf(ex, ey), lw = lengthOf(wx, wy);
    if (le == 0 || lw == 0) {
        out = p;
        return;
    }
    // m is minus the sine and k the cosine of the angle between the two edges; v is the shift
    // along the first edge that also satisfies the second offset. For p = (0,0), q = (-10,0), r =
    // (0,10), t = 2 and u = 3, m is 1, k is 0 and v is 3, giving (-3, 2).
    const double m = -(double(ex) * wy - double(ey) * wx) / (le * lw);
    const double k = (double(ey) * wy + double(ex) * wx) / (le * lw);
    // On a nearly straight corner the division would throw the point far away, so only t is
    // applied and u is ignored.
    const double v = std::fabs(m) >= 0.01 ? (k * t + u) / m : 0.0;
    const double ux = ex / le, uy = ey / le;
    out.x = RoundToLong(v * ux + t * uy + p.x);
    out.y = RoundToLong(v * uy - t * ux + p.y);
}

void OffsetPolygon(PointArray& pts, int16_t n, const vb::Array<int32_t>& dist)
{
    const int32_t m = std::min(count(pts, n), int32_t(dist.size()));
    if (m < 1 || pts.lbound() != 0 || dist.lbound() != 0)
        return;
    // Corners are computed from the original points, since a neighbour already moved would change
    // the edge directions. dist[i] belongs to the side from point i to the next.
    const std::vector<PlanPoint> before(pts.vector().begin(), pts.vector().begin() + m);
    for (int32_t i = 0; i < m; ++i) {
        const int32_t prev = i == 0 ? m - 1 : i - 1;
        const int32_t next = i == m - 1 ? 0 : i + 1;
        OffsetCornerPoint(before[std::size_t(i)], before[std::size_t(prev)], before[std::size_t(next)], dist[prev],
                          dist[i], pts[i]);
    }
}

void ShortenSegmentTo(PlanPoint& p, PlanPoint& q, int32_t length)
{
    const double dx = double(q.x) - p.x, dy = double(q.y) - p.y;
    const double len = lengthOf(dx, dy);
    if (len < 0.0001)
        return;
    // Half of the excess length is held in tenths of a unit, and ux and uy are scaled to match.
    // Shortening 100 to 76 gives d = 120, so each end moves 12 inwards; a length above the present
    // one moves the ends outwards.
    const double d = RoundToLong((len - length) * 10 / 2);
    const double ux = dx / (len * 10), uy = dy / (len * 10);
    const PlanPoint q2{RoundToLong(q.x - d * ux), RoundToLong(q.y - d * uy)};
    const PlanPoint p2{RoundToLong(p.x + d * ux), RoundToLong(p.y + d * uy)};
    q = q2;
    p = p2;
}

} // namespace CommonETCModule

namespace CommonVozurModule {

bool MakeRectAlongSegment(PlanPoint a, PlanPoint b, int32_t width, int32_t height, PointArray& out)
{
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double L = std::sqrt(dx * dx + dy * dy);
    if (!(L > 0))
        return false;
    const double c = dx / L, s = dy / L;
    const double w = width == 0 ? RoundToLong(L) : width;
    if (out.ubound() < 3)
        out.redimPreserve(3);
    // Corners are set as distances along and across the base, then turned and shifted to a. For a
    // = (0,0), b = (0,10), width 0 and height 4 they become (0,0), (0,10), (-4,10) and (-4,0).
    const double corner[4][2] = {{0, 0}, {w, 0}, {w, double(height)}, {0, double(height)}};
    for (int i = 0; i < 4; ++i) {
        const double u = corner[i][0], v = corner[i][1];
        out[out.lbound() + i] = {RoundToLong(u * c - v * s + a.x), RoundToLong(u * s + v * c + a.y)};
    }
    return true;
}

} // namespace CommonVozurModule
