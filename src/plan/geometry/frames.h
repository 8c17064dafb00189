#pragma once
// Plan points in the frame of a line: the coordinate along the line from an
// origin and the coordinate across it (to the nearest whole mm, halves to
// even). Directions are unit vectors (cosA, sinA) as VectorAndLength gives.
#include <cstdint>

#include "plan/geometry/polygon_point.h"

namespace Geom2Module {

void ToLineFrame(PlanPoint P, PlanPoint O, double cosA, double sinA, int32_t& along, int32_t& across);
// out.x = along, out.y = across.
void ToLineFramePoint(PlanPoint P, PlanPoint O, double cosA, double sinA, PlanPoint& out);
// True when |across| < tol (after rounding); then along is written.
bool ProjectPointOnLine(PlanPoint P, PlanPoint O, double cosA, double sinA, int32_t& along, float tol);
// True when A and B both lie strictly within tol across the line; the
// across values go to the y members as they are computed, the along values
// to the x members only on success.
bool ProjectSegmentOnLine(PlanPoint A, PlanPoint B, PlanPoint O, double cosA, double sinA, PlanPoint& outA,
                          PlanPoint& outB, float tol);
// True when R-S lies along P-Q: within 1.5 half wall thicknesses across it
// and overlapping the open stretch from P to Q.
bool SegmentAlongSegment(PlanPoint P, PlanPoint Q, PlanPoint R, PlanPoint S);
// True when R and S lie strictly on opposite sides of the line P-Q.
bool OnOppositeSides(PlanPoint P, PlanPoint Q, PlanPoint R, PlanPoint S);

} // namespace Geom2Module
