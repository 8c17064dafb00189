#pragma once
// Cutting the outline of one face out of the faces that lie in its plane:
// part objects set flush against walls, openings of fixture and dormer
// models. Faces are projected into the cutter's plane frame, cut there by the
// polygon edge engine and put back; sub-faces move to the piece holding them.
#include <cstdint>
#include <vector>

#include "model3d/store/model_tables.h"
#include "plan/geometry/plan_types.h"

namespace Geom3Module {

// Cuts with every part-object face, in face order.
void CutPartObjectFaces();
// attach may be cleared; faces below lowestCandidate are never cut.
void CutCoplanarFaces(int32_t face, int16_t& attach, int16_t horizontal, int32_t lowestCandidate);
// out needs the face's vertex count of points.
void ProjectFaceOutline(int32_t reference, int32_t face, PointArray& out);
void UnprojectPlanePoints(int32_t face, const PointArray& points, std::vector<TDVertex>& out, int16_t n);
int16_t PlanesEqual(const double plane1[4], const double plane2[4]);
// The faces from first along NextSub; a chain longer than the face count ends.
std::vector<int32_t> CollectSubFaceChain(int32_t first);
void ReattachSubFaces(int32_t face, const PointArray& outline, int16_t n, std::vector<int32_t>& list);
int16_t PolygonInsideOutline(const PointArray& polygon, int16_t n, const PointArray& outline, int16_t m);
void AddUnprojectedVertices(int32_t face, const PointArray& outline, int16_t n);

} // namespace Geom3Module

namespace Make3D3Module {

int16_t RectsOverlap(PlanPoint min1, PlanPoint max1, PlanPoint min2, PlanPoint max2, int16_t tolerance);
// A copy of the face moved behind it, keyed (owner, 43, first serial this
// build has not used).
void AddOffsetFaceCopy(int16_t owner, int32_t face, int16_t useWallThickness);

} // namespace Make3D3Module
