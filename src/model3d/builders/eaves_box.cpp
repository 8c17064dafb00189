/*
 * Closes a boxed eave with faces and fills the gap between the box and the sloping roof above it.
 * MakeNokiBox3D subtracts the storey perimeter from the eave strip through the shared edge list,
 * chains what is left into rings and hands each ring to buildBox. The list is filled, drained and
 * freed before the first box is built. buildGableInfill then works from the roof plane and the
 * source outline alone, so it does not depend on whether any ring was found.
 */
#include "model3d/builders/eaves_box.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "model3d/builders/mark_owner.h"
#include "model3d/builders/roof_faces.h"
#include "model3d/builders/wall_faces.h"
#include "model3d/store/face_building.h"
#include "model3d/store/face_mark_apply.h"
#include "model3d/store/material_categories.h"
#include "model3d/store/texture_maps.h"
#include "plan/derived/perimeter.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/geometry/point_lists.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/polygons/edge_list.h"
#include "plan/model/storey_levels.h"
#include "plan/polygons/polygon_offset.h"
#include "plan/polygons/polygon_ops.h"
#include "plan/polygons/regions.h"
#include "program/program_globals.h"
#include "platform/vb/numeric.h"

namespace Make3DModule {

namespace {

constexpr int16_t kBoxFlags = 2;

// TDVertex keeps the height between the two plan coordinates, so plan y goes last.
int32_t vertexAt(PlanPoint p, int32_t height) { return TDModule::AddVertexWithBounds({p.x, height, p.y}); }

// R is one ring of the strip outside the walls. The soffit lies tv below E and follows R; the top
// lies at E and runs the other way round, so that the two faces look in opposite directions. The
// sides join the two rings edge by edge.
void buildBox(const std::vector<PlanPoint>& R, const PointArray& strip, int32_t E, double tv)
{
    const int16_t r = int16_t(R.size());
    const PlanPoint Pi = strip[0], Pj = strip[1], c1 = strip[2];
    const int32_t bottom = vb::CLng(E - tv);
    TDModule::ReserveFaces(2);
    std::vector<int32_t> soffit(R.size()), top(R.size());
    // Index of the ring corner that equals the eave's start Pi; the edge leaving it counts as the
    // eave. It stays -1 when the subtraction cut that corner away, and then every edge gets a
    // side.
    int e = -1;
    for (int16_t k = 0; k < r; ++k) {
        soffit[std::size_t(k)] = vertexAt(R[std::size_t(k)], bottom);
        if (e < 0 && R[std::size_t(k)] == Pi)
            e = k;
    }
    AddRoofFace(soffit, 2, vertexAt(Pi, vb::CLng(E + tv)), vertexAt(Pj, vb::CLng(E + tv)), 14, kBoxFlags);
    for (int16_t k = 0; k < r; ++k)
        top[std::size_t(k)] = vertexAt(R[std::size_t(r - 1 - k)], E);
    AddRoofFace(top, 0, vertexAt(Pj, E), vertexAt(c1, E), 14, kBoxFlags);
    // The top ring runs backwards: R[k] is its entry r-1-k.
    auto topOf = [&](int k) { return top[std::size_t(r - 1 - k)]; };
    for (int16_t k = 0; k < r; ++k) {
        if (k == e)
            continue;   // the eave: its fascia closes the box
        const int16_t l = int16_t((k + 1) % r);
        // With r = 4 and k = 3, l wraps to 0: the quad goes from the top above R[0] down to the
        // soffit, along to R[3] and up again. It reuses the vertices of both rings, so no new ones
        // are added.
        const std::vector<int32_t> side{topOf(l), soffit[std::size_t(l)], soffit[std::size_t(k)], topOf(k)};
        AddRoofFace(side, 1, side[3], side[0], 16, 0);
    }
}

// The triangles between the box top and the roof underside where a wall
// under the roof runs up the slope from the eave: outer-wall faces of the
// storey. A roof without owner, source outline or slope gets none.
void buildGableInfill(int16_t storey, int16_t rec, const PointArray& strip, int32_t E, double tv)
{
    const YanePlaneRec* r = gYaneRec.find(rec);
    if (!r || !IsNodeIndex(r->Owner) || !(r->PlaneB != 0))
        return;
    const DrawNode& owner = gDrawNode[r->Owner];
    if (!IsNodeIndex(owner.Source))
        return;
    const DrawNode& source = gDrawNode[owner.Source];
    // The stored count may exceed the points really held, so the smaller of the two bounds the
    // loops and the spans below.
    const int16_t n = int16_t(std::min<int64_t>(source.PointCount, source.Points.size()));
    const int16_t no = int16_t(std::min<int64_t>(owner.PointCount, owner.Points.size()));
    if (n < 3 || no < 3)
        return;
    // The walls' outer faces: the source outline grown by half a wall.
    std::vector<PlanPoint> W(static_cast<std::size_t>(n));
    GaisyuModule::OffsetPolygon(std::span<const PlanPoint>(source.Points.vector()).first(std::size_t(n)), W, n,
                                int16_t(-gKabeAtu[1]));
    // The plane's height falls along g; m is its slope.
    const double gx = r->PlaneA / r->PlaneB, gy = r->PlaneC / r->PlaneB;
    // Solved for height, the plane is -(A x + C y + D) / B, so (A/B, C/B) points downhill and its
    // length is the fall per unit of plan distance. A level plane has no such direction, and the
    // division by m below would fail; the test also stops NaN.
    const double m = std::hypot(gx, gy);
    if (!(m > 0) || !std::isfinite(m))
        return;
    const PlanVec g{gx / m, gy / m};
    const PlanRegion roof =
        CreatePolygonRgn(std::span<const PlanPoint>(owner.Points.vector()).first(std::size_t(no)), no,
                                       kRgnWinding);
    if (roof.isNull())
        return;
    // Where the underside reaches the box top: the eave moved up by tv / m.
    const double up = tv / m;
    // With tv 120 and a slope of 0.4 the line lies 300 uphill of the eave, where the roof has
    // risen by just the 120 of the box.
    const PlanPoint S0{vb::CLng(strip[0].x - up * g.x), vb::CLng(strip[0].y - up * g.y)};
    const PlanPoint S1{vb::CLng(strip[1].x - up * g.x), vb::CLng(strip[1].y - up * g.y)};
    const int32_t floor = CommonETCModule::GetFloorLevel(owner.Code);
    // Each wall edge is tried in both directions, because B has to be its downhill end whichever
    // way the outline runs.
    for (int pass = 0; pass < 2; ++pass) {
        for (int16_t p = 0; p < n; ++p) {
            const PlanPoint P0 = W[std::size_t(p)], P1 = W[std::size_t((p + 1) % n)];
            const PlanPoint A = pass == 0 ? P0 : P1, B = pass == 0 ? P1 : P0;
            if (!roof.contains(B))
                continue;
            PlanVec d;
            double len = 0;
            CommonETCModule::VectorAndLength(A, B, d, len);
            // Walls parallel to the eave, or running uphill towards B, give no triangle in this
            // pass.
            if (!(d.x * g.x + d.y * g.y > 0.001))
                continue;
            PlanPoint X;
            // X is where the wall's line meets the raised eave line. It is checked against S0-S1
            // only, so walls whose line passes beside this eave drop out.
            if (!CommonETCModule::IntersectLines(A, B, S0, S1, X) || !CommonModule::IsPointOnSegment(X, S0, S1, 3))
                continue;
            const double h = -(r->PlaneA * B.x + r->PlaneC * B.y + r->PlaneD) / r->PlaneB;
            // The plane's heights count from the owner's floor level, while E is already a model
            // height.
            const int32_t under = vb::CLng(h + floor);
            vb::Array<TDVertex> tri(2);
            const TDVertex bTop{B.x, E, B.y}, bUnder{B.x, under, B.y}, xTop{X.x, E, X.y};
            // The second pass walks the edge against the outline's direction, so the corner order
            // is turned too; both passes then give faces that look to the same side of the
            // outline.
            tri[0] = pass == 0 ? bTop : xTop;
            tri[1] = bUnder;
            tri[2] = pass == 0 ? xTop : bTop;
            MakeWallFaces(storey, tri, 3, 12, true);
        }
    }
}

} // namespace

void MakeNokiBox3D(int16_t storey, int16_t rec, const PointArray& strip, int16_t n, int32_t E, double tv)
{
    // Only the first four strip points are used, and they are read from index 0.
    if (n < 4 || strip.lbound() != 0 || strip.ubound() < 3)
        return;
    const int16_t perimeter = GaisyuModule::FindStoreyPerimeter(storey);
    if (IsNodeIndex(perimeter)) {
        const DrawNode& outline = gDrawNode[perimeter];
        const int16_t count = int16_t(std::min<int32_t>(outline.PointCount, outline.Points.size()));
        if (count >= 3) {
            // The strip less the storey's outline; each piece left outside
            // the walls gets its box.
            std::vector<std::vector<PlanPoint>> pieces;
            GaisyuModule::SubtractPolygonEdges(strip.vector(), 4, outline.Points.vector(), count);
            while (GaisyuModule::GetEdgeCount() > 0) {
                const int16_t before = GaisyuModule::GetEdgeCount();
                vb::Array<PlanPoint> R(0);
                int16_t r = 0;
                GaisyuModule::ChainEdgesToPolygon(R, r);
                if (r >= 3)
                    r = CommonVozurModule::SimplifyPolyline(R, r);
                if (r >= 3)
                    pieces.emplace_back(R.vector().begin(), R.vector().begin() + r);
                if (GaisyuModule::GetEdgeCount() >= before)
                    break;   // nothing chained: the rest cannot close
            }
            GaisyuModule::FreeEdgeList();
            for (const std::vector<PlanPoint>& R : pieces)
                buildBox(R, strip, E, tv);
        }
    }
    // Runs even without a perimeter or a piece outside it, since the infill needs neither.
    buildGableInfill(storey, rec, strip, E, tv);
}

} // namespace Make3DModule
