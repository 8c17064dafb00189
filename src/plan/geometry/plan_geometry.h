#pragma once
// plan/geometry holds the plan value types and pure plan geometry: points,
// lines, placement, view mapping and scale, arcs, frames, layer codes, point
// lists and the polygon primitives.
//
// Plane geometry of the plan: points, boxes, distances, lines, intersections,
// corner offsets and polygon measures, with the system's tolerances, rounding
// (halves to even) and sign conventions. Plan y grows downwards, so "left"
// of a direction is as seen on the screen.
#include <cstddef>
#include <cstdint>

#include "plan/geometry/plan_types.h"
#include "platform/vb/array.h"

// Minimum corner (x1, y1), maximum corner (x2, y2).
struct PlanRect {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const PlanRect&) const = default;
};

struct PlanVec {
    double x = 0, y = 0;
    bool operator==(const PlanVec&) const = default;
};

// Round to the nearest integer, halves to even; out-of-range values saturate
// and NaN gives 0, so no conversion is undefined.
int32_t RoundToLong(double v);

// Winding number of the closed outline p[0..n-1] around (x, y) by GDI's
// boundary rule: half-open in y, crossings counted strictly right of the
// point, so left borders are inside and right borders outside; horizontal
// sides never count.
int OutlineWinding(const PlanPoint* p, std::size_t n, int32_t x, int32_t y);

// Whether (x, y) lies within the span of the edge a-b on the edge's longer
// axis: its ends' offsets from the point have different signs. With coarse
// > 0 the offsets are divided by it first (truncating), a dead zone at the
// ends.
bool EdgeSpansPoint(PlanPoint a, PlanPoint b, int32_t x, int32_t y, int32_t coarse);

namespace CommonModule {
bool PointsEqual(PlanPoint p, PlanPoint q);
int16_t CountPointOccurrences(const PointArray& pts, int16_t n, PlanPoint p);
PlanPoint Midpoint(PlanPoint p, PlanPoint q);
bool RectContainsPoint(const PlanRect& r, PlanPoint p);
void ResetBounds(PlanPoint& mn, PlanPoint& mx);
void ExtendBounds(PlanPoint& mn, PlanPoint& mx, PlanPoint p);
void ExtendBoundsByPoints(PlanPoint& mn, PlanPoint& mx, const PointArray& pts, int16_t n);
int32_t Distance(PlanPoint p, PlanPoint q);
double DistanceD(PlanPoint p, PlanPoint q);
int32_t ManhattanDistance(PlanPoint p, PlanPoint q);
double ObjectPerimeter(const PointArray& pts, int16_t n);
double Dot2D(PlanVec u, PlanVec v);
double Cross2D(PlanVec u, PlanVec v);
bool IsPointOnSegment(PlanPoint p, PlanPoint a, PlanPoint b, int16_t tol);
int16_t IntersectPolylineWithLine(const PointArray& pts, int16_t n, bool closed, PlanPoint a, PlanPoint b);
} // namespace CommonModule

namespace CADSubModule {
bool IsPointNear(PlanPoint p, PlanPoint q, int16_t tol);
} // namespace CADSubModule

namespace CommonETCModule {
void CopyPoints(const PointArray& src, PointArray& dst, int16_t n);
void MakeRect(PlanPoint p, PlanPoint q, PlanRect& box);
bool NormalizeRect(PlanRect& box);
void GetPointsBounds(const PointArray& pts, int16_t n, PlanPoint& mn, PlanPoint& mx, bool reset = true);
double PolygonPerimeter(const PointArray& pts, int16_t n);
// Twice the signed area: positive for a polygon running clockwise on screen.
double PolygonArea2(const PointArray& pts, int16_t n);

bool UnitDirection(PlanPoint p, PlanPoint q, PlanVec& u);
void VectorAndLength(PlanPoint p, PlanPoint q, PlanVec& u, double& len);
void NormalizeVector(PlanVec& v);
double Atan2(double x, double y);   // x first
double AngleBetween(PlanVec u, PlanVec v);

void LineEquation(PlanPoint a, PlanPoint b, double& la, double& lb, double& lc);
int16_t SideOfLine(PlanPoint a, PlanPoint b, PlanPoint p);   // 1 left, -1 right, 0 on
int32_t DistanceToLine(PlanPoint p, PlanPoint a, PlanPoint b);
float PointLineDistance(float x, float y, PlanPoint a, PlanPoint b);
int32_t SignedDistanceFromLine(PlanPoint a, PlanPoint b, PlanPoint p, int32_t s, double f);
void ProjectPointOnLineF(double la, double lb, double lc, float& x, float& y);
void ProjectPointOnLineThrough(float& x, float& y, PlanPoint a, PlanPoint b);

// False when the lines are parallel (or the result does not fit).
bool IntersectLines(PlanPoint p, PlanPoint q, PlanPoint r, PlanPoint s, PlanPoint& out);

// The corner of edges q->p and p->r moved by t and u (positive: to the right
// of the direction). A corner with a repeated point stays where it is.
void OffsetCornerPoint(PlanPoint p, PlanPoint q, PlanPoint r, double t, double u, PlanPoint& out);
void OffsetPolygon(PointArray& pts, int16_t n, const vb::Array<int32_t>& dist);
void ShortenSegmentTo(PlanPoint& p, PlanPoint& q, int32_t length);
} // namespace CommonETCModule

namespace CommonVozurModule {
// The rectangle standing on the base a->b (positive height to the right on
// screen). A width of 0 takes the base length. Corners into out[0..3] (out
// grown when shorter); false for a zero base.
bool MakeRectAlongSegment(PlanPoint a, PlanPoint b, int32_t width, int32_t height, PointArray& out);
} // namespace CommonVozurModule
