#pragma once
// Roofs of the plan: roof planes and their plane equations, eaves outlines
// and roof lines, the roof generator, visible roof pieces and edge lines,
// the plan symbols of dormers, chimneys and roof windows, fascia and gutters.
#include <cstdint>
#include <vector>

#include "plan/geometry/plan_types.h"
#include "plan/model/kind_records.h"
#include "platform/vb/array.h"

struct DoumaRec;
struct EntotuRec;
struct RoofWindRec;
struct RoofWindTextRec;
struct YanePlaneRec;
namespace platform {
class Canvas;
}

namespace YaneModule {

// ---- roof objects ---------------------------------------------------------
// Storey 1-3 of a fixture node from its interior height; 1 for a node
// without interior record.
int16_t GetBihinFloorNo(int16_t node);

// ---- roof plane geometry ----------------------------------------------------
// Plane equation of the record from the node's polygon and the record's
// reference line, base height and pitch.
void MakeYanePlanePoints(YanePlaneRec& rec, int16_t node, int16_t n);
// Absolute height of the plane at p (0 for a node without plane).
int32_t GetYanePlaneHeightAt(int16_t node, PlanPoint p);
// The storey's roof plane over p that ranks highest, or -1.
int16_t FindUpperYaneAt(PlanPoint p, int16_t storey);
void RotatePointsY(vb::Array<PlanPoint3>& pts, int16_t n, double s, double c);
int16_t AddYanePlane(int16_t storey, const PointArray& poly, int16_t n, int32_t eavesHeight, double pitch,
                     int16_t soffit, PlanPoint p1, PlanPoint p2);
void SetYanePlaneEave(int16_t node, int32_t eavesHeight, double pitch, int16_t soffit, PlanPoint p1, PlanPoint p2);

// ---- eaves outlines and roof lines ----------------------------------------
void PrepareNokiOutlines();
void MakeAutoNoki(int16_t storey, int16_t autoOutline);
int16_t FindYaneLine(int16_t storey, PlanPoint p1, PlanPoint p2, int16_t state);
void AddTumaLines(int16_t storey, int16_t mode);
void AddInnerTumaLines(int16_t storey, int16_t mode);
int16_t IsOnNokiEdge(int16_t storey, PlanPoint p1, PlanPoint p2);

// ---- roof generation ----------------------------------------------------------
void MakeYaneFromNoki(PointArray& pts, int16_t n, int16_t storey, int16_t grayMark, double pitch, int32_t height,
                      int16_t overhang, int16_t outlineNode, int16_t soffit);
// Corner ray (x, height, y) at P between edge Q->P of pitch a and P->R of pitch b.
void GetCornerRay(PlanPoint P, PlanPoint Q, PlanPoint R, double a, double b, double ray[3]);
int16_t SimplifyYanePoints(PointArray& pts, int16_t n);
void ClipYaneByHigherNoki(PointArray& pts, int16_t& n, int16_t storey, int16_t outlineNode);
// Edges of the storey's planes under a higher plane of the same outline
// moved outward; outlineNode >= 0 limits the pass to that outline's planes.
void ExtendYaneEdgesUnderHigher(int16_t storey, int16_t keep, int16_t outlineNode = -1);
int32_t GetYaneEdgeOverhang(int16_t storey, int16_t plane, int16_t i, int16_t j);

// ---- refresh of what hangs on the roof planes ---------------------------------
void BindPartsToYane();
void MakeVisibleYaneLines();
void MakeYaneEdgeLines(int16_t storey);
// Installs the generator into the derived-object rebuild.
void InstallRoofBuilders();

// ---- plan symbols ---------------------------------------------------------------
void DrawDouma(platform::Canvas& canvas, PlanPoint& p1, PlanPoint& p2, DoumaRec& rec, int32_t& colour);
void DrawEntotu(platform::Canvas& canvas, PlanPoint& p1, PlanPoint& p2, EntotuRec& rec, int32_t& colour);
void DrawRoofWindow(platform::Canvas& canvas, PlanPoint& p1, PlanPoint& p2, RoofWindRec& rec, int32_t& colour,
                    RoofWindTextRec& text);
void DrawDoumaPreview(platform::Canvas& box, float pitch, int32_t height, int32_t width, int32_t colour);

// ---- fascia and gutters -----------------------------------------------------------
void MakeAutoHahuToi(int16_t storey, int16_t fascia);
void SelectYaneLinesOfState(int16_t storey, int16_t state);

} // namespace YaneModule
