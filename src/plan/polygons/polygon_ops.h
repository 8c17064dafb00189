#pragma once
// Composite polygon operations on the edge list: clean-up of a
// self-overlapping polygon, boundary of the difference and intersection of
// two polygons (left in the list for the caller to chain or pop, then free),
// and the search for the edge carrying a segment.
#include <cstdint>
#include <span>

#include "platform/vb/array.h"
#include "plan/geometry/polygon_point.h"

namespace GaisyuModule {

// Re-initialises and frees the edge list.
void CleanPolygon(vb::Array<PlanPoint>& P, int16_t& n);
// Re-initialise the list and leave A minus B (tags 1 and 2) in it; true when
// the list is not empty and B's boundary crossed or touched A's.
bool SubtractPolygonEdges(std::span<const PlanPoint> A, int16_t nA, std::span<const PlanPoint> B, int16_t nB);
// Re-initialise the list and leave the boundary of A and B in it; true when
// the list is not empty.
bool IntersectPolygonEdges(std::span<const PlanPoint> A, int16_t nA, std::span<const PlanPoint> B, int16_t nB);
// First edge from index k on (whole list) that carries both p and q within
// 3 mm; -1 when none.
int16_t FindEdgeContainingSegment(PlanPoint p, PlanPoint q, int16_t k);

} // namespace GaisyuModule
