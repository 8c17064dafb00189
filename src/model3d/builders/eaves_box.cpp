#include "model3d/builders/eaves_box.h"

#include <vector>

#include "model3d/builders/mark_owner.h"
#include "model3d/builders/roof_faces.h"
#include "model3d/store/face_building.h"
#include "model3d/store/face_mark_apply.h"
#include "model3d/store/material_categories.h"
#include "model3d/store/texture_maps.h"
#include "plan/derived/perimeter.h"
#include "plan/geometry/point_lists.h"
#include "plan/model/object_store.h"
#include "plan/polygons/edge_list.h"
#include "plan/polygons/polygon_ops.h"
#include "platform/vb/numeric.h"

namespace Make3DModule {

namespace {

constexpr int16_t kBoxFlags = 2;

int32_t vertexAt(PlanPoint p, int32_t height) { return TDModule::AddVertexWithBounds({p.x, height, p.y}); }

void buildBox(const std::vector<PlanPoint>& R, const PointArray& strip, int32_t E, double tv)
{
    const int16_t r = int16_t(R.size());
    const PlanPoint Pi = strip[0], Pj = strip[1], c1 = strip[2];
    const int32_t bottom = vb::CLng(E - tv);
    TDModule::ReserveFaces(2);
    std::vector<int32_t> soffit(R.size()), top(R.size());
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
        const std::vector<int32_t> side{topOf(l), soffit[std::size_t(l)], soffit[std::size_t(k)], topOf(k)};
        AddRoofFace(side, 1, side[3], side[0], 16, 0);
    }
}

} // namespace

void MakeNokiBox3D(int16_t storey, int16_t, const PointArray& strip, int16_t n, int32_t E, double tv)
{
    if (n < 4 || strip.lbound() != 0 || strip.ubound() < 3)
        return;
    const int16_t perimeter = GaisyuModule::FindStoreyPerimeter(storey);
    if (!IsNodeIndex(perimeter))
        return;
    const DrawNode& outline = gDrawNode[perimeter];
    const int16_t count = int16_t(std::min<int32_t>(outline.PointCount, outline.Points.size()));
    if (count < 3)
        return;

    // The strip less the storey's outline; each piece left outside the walls
    // gets its box.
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

} // namespace Make3DModule
