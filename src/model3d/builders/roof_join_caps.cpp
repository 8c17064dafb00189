/*
 * Lays a five-sided bar over each join line of the roof. The list walk picks the join nodes and
 * sets the mark owner, and the cap builder reads the line's end heights from the roof plane,
 * shapes a bar of that sloping length, tilts and turns it, and lifts it onto the roof. The owner
 * must be set before a cap is built, because its face marks are taken from that shared state.
 */
#include "model3d/builders/roof_join_caps.h"

#include <cmath>

#include "model3d/builders/mark_owner.h"
#include "model3d/builders/roof_verges.h"
#include "model3d/store/face_building.h"
#include "model3d/store/face_mark_apply.h"
#include "model3d/store/material_categories.h"
#include "model3d/store/texture_maps.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/storey_levels.h"
#include "platform/vb/numeric.h"

namespace Make3DModule {

namespace {

constexpr int16_t kCapMark = 21;
constexpr int32_t kCapSink = 30;   // into the roof's top surface

// Returns null for a bad index, another kind of node or a missing record, so callers need a single
// check.
const YanePlaneRec* roofRecord(int16_t roof)
{
    if (!IsNodeIndex(roof))
        return nullptr;
    const DrawNode& n = gDrawNode[roof];
    if ((n.Kind & KindFlag::KindMask) != ObjKind::YanePlane || n.RecIndex < 0)
        return nullptr;
    return gYaneRec.find(n.RecIndex);
}

} // namespace

void MakeJoinLineCap3D(PlanPoint p, PlanPoint q, int16_t roof, int32_t level)
{
    const YanePlaneRec* r = roofRecord(roof);
    if (!r || r->PlaneB == 0)
        return;   // no heights: the cap's keys stay free rather than shifting others
    const double dx = double(q.x) - p.x, dy = double(q.y) - p.y;
    const double l = std::sqrt(dx * dx + dy * dy);
    if (l < 1)
        return;
    const double ux = dx / l, uy = dy / l;
    auto planeHeight = [&](PlanPoint at) {
        return double(vb::CLng(CommonETCModule::PlaneHeightAt(r->PlaneA, r->PlaneB, r->PlaneC, r->PlaneD, at)));
    };
    const double hP = planeHeight(p), hQ = planeHeight(q);
    const double L3 = std::sqrt((hQ - hP) * (hQ - hP) + l * l);
    const double cosT = l / L3, sinT = (hQ - hP) / L3;
    const int32_t L = vb::CLng(L3);

    vb::Array<TDVertex> pts(7);
    // The section is a trapezoid, 120 wide at the foot and 80 wide at a height of 100.
    const TDVertex local[8] = {{0, 0, 60},   {L, 0, 60},    {L, 0, -60},   {0, 0, -60},
                               {0, 100, 40}, {L, 100, 40}, {L, 100, -40}, {0, 100, -40}};
    for (int k = 0; k < 8; ++k)
        pts[k] = local[k];
    // Passing -uy and ux as the turn makes the bar's x axis point from p to q.
    TiltTurnPoints(pts, 8, sinT, cosT, -uy, ux);

    double t = 0;
    // A roof with Value1 set takes its lift from the attribute record, or 0 without one; otherwise
    // it is the roof thickness measured vertically.
    if (r->Value1 != 0) {
        const YaneAttrRec* attr = gYaneAttrB.find(gDrawNode[roof].RecIndex);
        t = attr ? attr->Value1 : 0;
    } else {
        t = gYaneAtumi * std::sqrt(r->Pitch * r->Pitch + 1);
    }
    const int32_t base = vb::CLng(hP + level + t);
    for (int k = 0; k < 8; ++k) {
        pts[k].X = vb::CLng(double(pts[k].X) + p.x);
        pts[k].Height = vb::CLng(double(pts[k].Height) + base - kCapSink);
        pts[k].Y = vb::CLng(double(pts[k].Y) + p.y);
    }

    const int16_t map = TDModule::RegisterTextureMap(gTextureTable[0], QString(), 0);
    // Two sides, the top and both ends; the underside gets no face as it is sunk in the roof. The
    // row number is part of each face's mark.
    const int16_t quads[5][4] = {{4, 0, 1, 5}, {7, 4, 5, 6}, {3, 7, 6, 2}, {3, 0, 4, 7}, {1, 2, 6, 5}};
    for (int16_t s = 0; s < 5; ++s) {
        const int32_t face = TDModule::AddQuadFace(pts, quads[s][0], quads[s][1], quads[s][2], quads[s][3], map, 0);
        TDMarkModule::ApplyFaceMark(gFaceMarkOwner.owner, kCapMark, s, face);
    }
}

void MakeYaneJoinLines3D()
{
    ForEachOnList(13, [](int16_t node) {
        const DrawNode& n = gDrawNode[node];
        // Only the selection bit is ignored here, so a join line carrying another flag is passed
        // over.
        if ((n.Kind & ~KindFlag::Selected) != ObjKind::YaneJoin || n.PointCount < 2 || !n.Points.inRange(1))
            return;
        SetMarkOwner(node, 0);
        MakeJoinLineCap3D(n.Points[0], n.Points[1], n.QueryLink, CommonETCModule::GetFloorLevel(n.Code));
    });
}

} // namespace Make3DModule
