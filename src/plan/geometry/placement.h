#pragma once
// 3x3 affine placement matrices of doubles applied to row vectors:
// x' = x*M(0,0) + y*M(1,0) + M(2,0), y' = x*M(0,1) + y*M(1,1) + M(2,1).
// The product A*B applies A first. Declared 0..3 in both directions; rows and
// columns 0..2 are used.
#include <array>
#include <cstdint>

#include "plan/geometry/plan_types.h"
#include "platform/vb/array.h"

using Matrix3 = std::array<std::array<double, 4>, 4>;

namespace CommonModule {
void SetIdentityMatrix(Matrix3& m);
} // namespace CommonModule

namespace CommonVozurModule {
// C = A*B over indexes 0..2; C may be A (each row of A is copied first).
void MultiplyMatrix3(const Matrix3& a, const Matrix3& b, Matrix3& c);
// M = M*T(-x0,-y0)*S(sx,sy)*T(-x1,-y1)*R(c,s)*T(tx,ty).
void ComposePlacementMatrix(int32_t x0, int32_t y0, int32_t x1, int32_t y1, double sx, double sy, double c,
                            double s, int32_t tx, int32_t ty, Matrix3& m);
// Images rounded halves upward (floor(v + 0.5)).
void TransformPointsInPlace(const Matrix3& m, PointArray& pts, int16_t n);
// A new list 0..n: the images of the first n points and (0, 0) at index n.
PointArray TransformPolygon(const Matrix3& m, const PointArray& pts, int16_t n);
// Newell's plane of the first three points; a, b, c of `plane` enter as 0.
void PlaneFromTriangle(const vb::Array<PlanPoint3>& pts, std::array<double, 4>& plane);
} // namespace CommonVozurModule
