/*
 * Creates and updates sloped roof planes, and supplies node helpers that the roof sources share. A
 * roof plane is a draw node in list 10 that holds the outline, paired with a YanePlaneRec found
 * through RecIndex. AddYanePlane and SetYanePlaneEave both call setReference, which stores the
 * reference line, base height and slope, and then MakeYanePlanePoints, which turns these and the
 * outline into plane coefficients, so that order is fixed. Static initialization also puts the
 * roof builder functions into gRoofBuilders.
 */
#include "elements/structure/roofs/yane_module.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "elements/fixtures/fixture_levels.h"
#include "elements/structure/roofs/yane_internal.h"
#include "model3d/store/face_marks.h"
#include "plan/model/naikan_tables.h"
#include "plan/draw/plan_draw_points.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/storey_levels.h"
#include "plan/model/storeys.h"
#include "plan/derived/perimeter_join.h"
#include "plan/derived/rebuild.h"

namespace YaneModule {

namespace detail {

int16_t addElement(int16_t list, int16_t kind, int16_t code, int16_t gray, const std::vector<PlanPoint>& pts)
{
    const int16_t n = CommonETCModule::AddDrawLink(list);
    if (n == -1)
        return -1;
    DrawNode& d = gDrawNode[n];
    d.Kind = kind;
    d.Code = code;
    d.Generated = gray;
    d.Points = toArray(pts);
    // Read the number of points from here, not from the array: toArray keeps one slot even for an
    // empty list.
    d.PointCount = int16_t(pts.size());
    return n;
}

void deleteNodes(const std::vector<int16_t>& nodes)
{
    // A roof rebuild drops many nodes: their face marks go in one pass.
    std::vector<int16_t> valid;
    // Indices that name no node are dropped first, so the marks pass and the loop below work on
    // the same list.
    valid.reserve(nodes.size());
    for (int16_t n : nodes)
        if (IsNodeIndex(n))
            valid.push_back(n);
    TDMarkModule::DeleteElementsMarks(valid);
    for (int16_t n : valid) {
        if (gDrawNode[n].Kind & KindFlag::Selected)
            CommonETCModule::RemoveFromSelection(n);
        CommonETCModule::DeleteDrawObject(n, false);
    }
}

// Twice the signed area by the shoelace sum; the sign gives the winding. The square (0,0), (10,0),
// (10,10), (0,10) yields 0 + 100 + 100 + 0 = 200, and an empty list yields 0.
double area2(const std::vector<PlanPoint>& p)
{
    double s = 0;
    const std::size_t n = p.size();
    for (std::size_t k = 0; k < n; ++k) {
        const PlanPoint a = p[k], b = p[(k + 1) % n];
        s += double(a.x) * b.y - double(b.x) * a.y;
    }
    return s;
}

bool planeHeight(int16_t node, PlanPoint p, double& h) { return Make3DModule::YanePlaneHeightAt(node, p, h); }

} // namespace detail

using namespace detail;

// ---- roof objects -----------------------------------------------------------

int16_t GetBihinFloorNo(int16_t node)
{
    if (!IsNodeIndex(node))
        return 1;
    const NaikanBihinRec* r = gNaikanBihin.find(gDrawNode[node].RecIndex);
    if (!r)
        return 1;
    // An offset exactly on a floor level counts to the storey above it; a missing node or record
    // falls back to 1.
    if (r->Offset < CommonETCModule::GetFloorLevel(2))
        return 1;
    if (r->Offset >= CommonETCModule::GetFloorLevel(3))
        return 3;
    return 2;
}

// ---- roof plane geometry ---------------------------------------------------

void MakeYanePlanePoints(YanePlaneRec& rec, int16_t node, int16_t n)
{
    if (!IsNodeIndex(node))
        return;
    const DrawNode& d = gDrawNode[node];
    n = std::min<int16_t>(n, int16_t(std::min<std::size_t>(d.Points.size(), 32767)));
    if (n < 1)
        return;
    // The unit vector (ux, uy) along the reference line makes the cross product below a signed
    // distance from that line, which Pitch turns into a rise.
    double ux = double(rec.EaveEnd.x) - rec.EaveStart.x, uy = double(rec.EaveEnd.y) - rec.EaveStart.y;
    const double len = std::hypot(ux, uy);
    if (len > 0.001) {
        ux /= len;
        uy /= len;
    } else {
        // Coinciding reference points would divide by zero, so the x axis stands in.
        ux = 1;
        uy = 0;
    }
    // The 3D list runs through the polygon in reverse order.
    std::vector<PlanPoint3> p(static_cast<std::size_t>(n));
    for (int16_t i = 0; i < n; ++i) {
        const PlanPoint q = d.Points[i];
        const double h = rec.BaseHeight
                         + rec.Pitch * ((double(q.y) - rec.EaveStart.y) * ux - (double(q.x) - rec.EaveStart.x) * uy)
                         + 0.5;
        // In 3D, y is the height and z takes the plan's y.
        p[std::size_t(n - 1 - i)] = {q.x, RoundToLong(h), q.y};
    }
    // Newell's sums in 64 bits: far outlines keep their plane.
    double A = 0, B = 0, C = 0;
    for (int16_t k = 0; k < n; ++k) {
        // Step 0 takes the closing edge, from the last point back to the first.
        const PlanPoint3& a = k == 0 ? p[std::size_t(n - 1)] : p[std::size_t(k - 1)];
        const PlanPoint3& b = k == 0 ? p[0] : p[std::size_t(k)];
        A += double((int64_t(a.y) - b.y) * (int64_t(a.z) + b.z)) / 10000;
        B += double((int64_t(a.x) + b.x) * (int64_t(a.z) - b.z)) / 10000;
        C += double((int64_t(a.x) - b.x) * (int64_t(a.y) + b.y)) / 10000;
    }
    const double L = std::sqrt(A * A + B * B + C * C);
    if (!(L > 0)) {
        // A polygon without area spans no plane: heights read as 0.
        rec.PlaneA = rec.PlaneB = rec.PlaneC = rec.PlaneD = 0;
        return;
    }
    // Dividing by L gives a unit normal and cancels the 10000 scale; PlaneD then puts p[0] on the
    // plane Ax + By + Cz + D = 0.
    rec.PlaneA = A / L;
    rec.PlaneB = B / L;
    rec.PlaneC = C / L;
    rec.PlaneD = -(rec.PlaneA * p[0].x + rec.PlaneB * p[0].y + rec.PlaneC * p[0].z);
}

int32_t GetYanePlaneHeightAt(int16_t node, PlanPoint p) { return CommonETCModule::GetRoofHeightAt(p, node); }

int16_t FindUpperYaneAt(PlanPoint p, int16_t storey)
{
    int16_t best = -1;
    int32_t bestRank = 0;
    int16_t n = Make3DModule::FindYaneAtPoint(Drawlinks[10].First, p, storey, 0, 0);
    // Each search resumes after the last hit; the guard ends the walk even if the links form a
    // ring.
    for (int32_t guard = 0; n != -1 && guard < int32_t(gDrawNode.size()); ++guard) {
        const DrawNode& d = gDrawNode[n];
        const int32_t rank = CommonETCModule::SignedDistanceFromLine(d.Points[0], d.Points[1], p,
                                                                     CommonETCModule::GetFloorLevel(storey), 4.0);
        // The first hit is taken whatever its rank, so negative ranks can win too; on a tie the
        // earlier node stays. No hit returns -1.
        if (best == -1 || rank > bestRank) {
            best = n;
            bestRank = rank;
        }
        n = Make3DModule::FindYaneAtPoint(d.Next, p, storey, 0, 0);
    }
    return best;
}

void RotatePointsY(vb::Array<PlanPoint3>& pts, int16_t n, double s, double c)
{
    for (int32_t i = pts.lbound(); i < pts.lbound() + n && pts.inRange(i); ++i) {
        PlanPoint3& q = pts[i];
        // Both old values are copied first because the z formula still needs the old x. With s = 1
        // and c = 0, x = 100, z = 0 becomes x = 0, z = -100.
        const double x = q.x, y = q.z;
        q.x = RoundToLong(x * c + y * s);
        q.z = RoundToLong(y * c - x * s);
    }
}

namespace {
void setReference(YanePlaneRec& rec, int16_t storey, int32_t eavesHeight, double pitch, PlanPoint p1, PlanPoint p2)
{
    const double dx = double(p2.x) - p1.x, dy = double(p2.y) - p1.y;
    const double L = std::hypot(dx, dy);
    rec.EaveStart = p1;
    if (L > 0) {
        // The reference line is p1 to p2 turned by 90 degrees, 1000 long, so heights fall in the
        // direction from p1 to p2. With p1 (0,0), p2 (0,500) and pitch 4, EaveEnd is (-1000,0) and
        // the point (0,-2000) lies 2000 * 0.4 = 800 above BaseHeight.
        rec.EaveEnd = {RoundToLong(p1.x - 1000 * dy / L), RoundToLong(p1.y + 1000 * dx / L)};
    } else {
        rec.EaveEnd = {p1.x + 1000, p1.y};
    }
    // Kept relative to the storey level: eaves at 6000 over a level of 3000 store 3000.
    rec.BaseHeight = eavesHeight - CommonETCModule::GetFloorLevel(storey);
    rec.Pitch = pitch / 10;
}
} // namespace

int16_t AddYanePlane(int16_t storey, const PointArray& poly, int16_t n, int32_t eavesHeight, double pitch,
                     int16_t soffit, PlanPoint p1, PlanPoint p2)
{
    std::vector<PlanPoint> pts(span(poly, n).begin(), span(poly, n).end());
    const int16_t node = addElement(10, ObjKind::YanePlane, storey, 0, pts);
    if (node == -1)
        return 0;
    DrawNode& d = gDrawNode[node];
    d.Source = node;
    // The outline is simplified and turned to a non-negative area before the plane is computed,
    // since MakeYanePlanePoints reads these final points and count.
    d.PointCount = CommonVozurModule::SimplifyPolyline(d.Points, d.PointCount);
    if (CommonETCModule::PolygonArea2(d.Points, d.PointCount) < 0)
        CommonVozurModule::ReversePoints(d.Points, d.PointCount);
    const int16_t r = FileIOModule::AllocYaneRec();
    if (r < 0) {
        // Without a record the new node is removed again, so no plane stays in the list without
        // its data.
        deleteNodes({node});
        return 0;
    }
    YanePlaneRec& rec = gYaneRec[r];
    rec = YanePlaneRec{};   // a reused record keeps nothing of its last plane
    rec.Owner = node;
    setReference(rec, storey, eavesHeight, pitch, p1, p2);
    MakeYanePlanePoints(rec, node, gDrawNode[node].PointCount);
    rec.Value1 = soffit;
    // Closes the two-way link: Owner leads from record to node, RecIndex from node to record.
    gDrawNode[node].RecIndex = r;
    return 0;
}

// Replaces slope, base height and soffit while the outline stays as it is; a node without a record
// is left untouched.
void SetYanePlaneEave(int16_t node, int32_t eavesHeight, double pitch, int16_t soffit, PlanPoint p1, PlanPoint p2)
{
    if (!IsNodeIndex(node))
        return;
    YanePlaneRec* rec = gYaneRec.find(gDrawNode[node].RecIndex);
    if (!rec || gDrawNode[node].RecIndex < 0)
        return;
    setReference(*rec, CommonETCModule::GetObjectStorey(node), eavesHeight, pitch, p1, p2);
    MakeYanePlanePoints(*rec, node, gDrawNode[node].PointCount);
    rec->Value1 = soffit;
}

void InstallRoofBuilders()
{
    auto& b = CommonVozurModule::gRoofBuilders;
    b.PrepareNokiOutlines = &PrepareNokiOutlines;
    b.MakeYaneFromNoki = &MakeYaneFromNoki;
    // Slot and function names differ here: calling MarkPartsOffRoof runs BindPartsToYane.
    b.MarkPartsOffRoof = &BindPartsToYane;
    b.MakeVisibleYaneLines = &MakeVisibleYaneLines;
    b.MakeYaneEdgeLines = &MakeYaneEdgeLines;
}

namespace {
// The rebuilds find the generator without a call from the start-up code.
const bool gInstalled = (InstallRoofBuilders(), true);
} // namespace

} // namespace YaneModule
