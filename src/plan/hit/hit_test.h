#pragma once
// Finding the plan element at a point: outline, edge, dimension-line,
// roof-line and column picks on the draw lists; finders by kind and code;
// and the small element tests the picks build on. Nothing here changes the
// store; the only state written is gHitSegment.
//
// Tolerances are screen pixels turned into millimetres with gViewScaleX:
// ten pixels = round(10 * gViewScaleX) mm. Outline tests use the winding
// rule with the right and bottom borders outside; list order decides
// between overlapping elements.
#include <array>
#include <cstdint>

#include "plan/geometry/plan_geometry.h"
#include "plan/geometry/plan_types.h"
#include "plan/model/object_store.h"
#include "platform/vb/array.h"

// The edge last found by HitTestEdgesInList (unchanged when nothing is found).
extern std::array<PlanPoint, 2> gHitSegment;

namespace CommonVozurModule {

// ---- outline tests (first element in list order whose outline holds p) ----
int16_t HitTestObjectInLayer(PlanPoint p, int16_t list);
int16_t HitTestListPolygons(PlanPoint p, int16_t list, int16_t kind, int16_t layer);
int16_t HitTestChainPolygons(PlanPoint p, const DrawLink& head, int16_t kind, int16_t layer);
int16_t HitTestListRegion(PlanPoint p, int16_t list, int16_t code);
int16_t HitTestChainRegion(PlanPoint p, const DrawLink& head, int16_t code);
int16_t HitTestListRegionOfKind(PlanPoint p, int16_t list, int16_t kind, int16_t code);
// -1 when the node's outline (grown outward by offset when offset != 0)
// holds p, else 0.
int16_t PointInObjectRegion(int16_t node, int16_t offset, PlanPoint p);

// ---- edge tests (nearest edge within the tolerance; 0 = ten pixels) ------
int16_t HitTestEdges(PlanPoint p, int16_t list, int32_t tolerance, int16_t layer);
int16_t HitTestEdgesOfKind(PlanPoint p, int16_t list, int16_t kind, int16_t code, PlanPoint& edgeStart,
                           PlanPoint& edgeEnd, int32_t tolerance, int16_t layer);
int16_t HitTestChainEdges(PlanPoint p, int16_t startNode, int16_t kind, int16_t code, PlanPoint& edgeStart,
                          PlanPoint& edgeEnd, int32_t tolerance, int16_t layer);
// Exact kind (unselected, unmarked), first edge only, five pixels; the edge
// goes to gHitSegment.
int16_t HitTestEdgesInList(PlanPoint p, int16_t list, int16_t kind, int16_t layer);

int16_t HitTestDimensionList(PlanPoint p, int16_t list, int16_t layer);
int16_t HitTestDimensionChain(PlanPoint p, int16_t startNode, int16_t layer);

// Roof line (kind 9, list 10) of that code whose record has that type.
int16_t HitTestYaneLine(PlanPoint p, int16_t code, int16_t type, PlanPoint& edgeStart, PlanPoint& edgeEnd);
// Roof lines of the storey, then its walls on layer 2: upper bound = hits.
vb::Array<int16_t> CollectYaneLineHits(PlanPoint p, int16_t storey);

// Columns: first column whose first point lies nearer than the tolerance.
int16_t PickObjectAt(PlanPoint p, int16_t list);
int16_t PickObjectInList(PlanPoint p, int16_t list, int16_t tolerance);

// ---- finders ---------------------------------------------------------------
int16_t FindObjectOfKindAndCode(int16_t list, int16_t kind, int16_t code);
int16_t FindNextObjectOfKindAndCode(int16_t node, int16_t kind, int16_t code);
int16_t FindObjectOfKind(const DrawLink& selectChain, int16_t kind);

// 0..3: which half of the segment and which side of its line p lies on.
int16_t GetSegmentQuadrant(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t px, int32_t py);

// ---- quads along a segment -----------------------------------------------------
// The picks of placed symbols (fixtures, part objects, roof items) are in
// plan/dispatch/hit_symbols.h.
// Whether p lies in the rectangle of MakeRectAlongSegment (plan_geometry.h).
// A zero-length base holds nothing (-1 / 0 answers, no exception).
int16_t PointInQuadRegion(PlanPoint p, PlanPoint a, PlanPoint b, int32_t width, int32_t height);

// ---- element tests -------------------------------------------------------
// 4: a and b on one edge; else 1 (a on some edge) + 2 (b on some edge).
int16_t ClassifySegmentOnPolygon(const PointArray& pts, int16_t n, PlanPoint a, PlanPoint b);
int16_t IsPartObjectOnStorey(int16_t node, int16_t storey, int16_t& layer);
// Samples the cubic Bezier of the four points; lowers best and answers true
// at the first sample nearer than best.
bool IsNearBezierCurve(const PointArray& pts, PlanPoint q, int32_t& best);
int16_t IsCodeClass2Or3(int16_t node);
int16_t GetObjectRecordFlag(int16_t node);
int16_t HasAnyRoom();
// Bounding box of the selected elements of lists 1-14 (bumps their stamps).
void GetSelectionExtent(PlanPoint& mn, PlanPoint& mx);

} // namespace CommonVozurModule
