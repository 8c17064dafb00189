#include "model3d/builders/roof_faces.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "model3d/builders/eaves_box.h"
#include "model3d/builders/mark_owner.h"
#include "model3d/builders/roof_verges.h"
#include "model3d/store/face_building.h"
#include "model3d/store/face_mark_apply.h"
#include "model3d/store/material_categories.h"
#include "model3d/store/texture_maps.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/geometry/point_lists.h"
#include "plan/model/design_outline.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/polygons/polygon_offset.h"
#include "plan/polygons/regions.h"
#include "platform/vb/numeric.h"
#include "program/program_globals.h"

namespace Make3DModule {

namespace {

// Roof faces take eight times the store's texture scale.
constexpr int32_t kRoofScale = 262144;

constexpr int16_t kSlotCovering = 0, kSlotFascia = 1, kSlotSoffit = 2;
constexpr int16_t kMarkSoffit = 14, kMarkTop = 15, kMarkEdge = 16;


int32_t addFaceAxis(const std::vector<int32_t>& ring, int16_t slot, int16_t markType, int k0, int k1)
{
    const int32_t sp = ring.empty() ? 0 : ring[std::size_t(k0)];
    const int32_t ep = ring.empty() ? 0 : ring[std::size_t(k1)];
    return AddRoofFace(ring, slot, sp, ep, markType);
}

int32_t vertexAt(PlanPoint p, int32_t height) { return TDModule::AddVertexWithBounds({p.x, height, p.y}); }

// A face lying in the roof's plane takes the plane's own normal. Its
// vertices are rounded to whole millimetres, and on a piece with a notch the
// area vector of the rounded ring can tilt enough to leave far corners more
// than a millimetre off; the offset is then set midway between the
// vertices' extremes. A face not parallel to the plane keeps its own fit.
void alignToRoofPlane(int32_t f, const YanePlaneRec& r)
{
    TDFace& face = gTDFace[f];
    const double len = std::sqrt(r.PlaneA * r.PlaneA + r.PlaneB * r.PlaneB + r.PlaneC * r.PlaneC);
    if (face.VertexMax < 3 || !(len > 0))
        return;
    double a = r.PlaneA / len, b = r.PlaneB / len, c = r.PlaneC / len;
    const double along = a * face.Plane[0] + b * face.Plane[1] + c * face.Plane[2];
    if (!(std::fabs(along) > 0.999))
        return;
    if (along < 0) {
        a = -a;
        b = -b;
        c = -c;
    }
    double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
    for (int16_t k = 0; k < face.VertexMax; ++k) {
        const TDVertex& v = gTDVertex[face.Vertex[k]];
        const double d = a * v.X + b * v.Height + c * v.Y;
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    face.Plane[0] = a;
    face.Plane[1] = b;
    face.Plane[2] = c;
    face.Plane[3] = -(lo + hi) / 2;
}

// The eaves overhang of the roof's outline, else the design default; its
// sign only says whether the outline makes roofs.
int16_t overhangOf(const YanePlaneRec& r)
{
    const int16_t node = r.Owner;
    if (IsNodeIndex(node) && gDrawNode[node].RecIndex >= 0) {
        const int16_t s = gDrawNode[node].Source;
        if (IsNodeIndex(s) && (gDrawNode[s].Kind & 0x5F) == ObjKind::Noki && gDrawNode[s].RecIndex >= 0) {
            if (const NokiRec* noki = gNokiRec.find(gDrawNode[s].RecIndex))
                return vb::CInt(std::fabs(double(noki->Overhang)));
        }
    }
    return vb::CInt(std::fabs(double(gGaiyou.Siyou[1])));
}

struct Piece {
    int16_t rec = 0;
    const YanePlaneRec* r = nullptr;
    std::vector<PlanPoint> P;
    int16_t n = 0;
    int32_t F = 0;
    int16_t storey = 0;
    double m = 0, tv = 0;
    int32_t T = 0;
    int16_t ov = 0;
    std::vector<int32_t> H;
    std::vector<int32_t> topRing;   // the top face's ring: entry n-1-i is the vertex of P[i]

    double h(PlanPoint p) const { return -(r->PlaneA * p.x + r->PlaneC * p.y + r->PlaneD) / r->PlaneB; }
    int32_t top(int i) const { return topRing[std::size_t(n - 1 - i)]; }
};

void buildSquareCut(const Piece& pc, PlanVec u)
{
    const int16_t n = pc.n;
    const double hoff = gYaneAtumi * pc.m / std::sqrt(pc.m * pc.m + 1);
    vb::Array<int32_t> dist(n - 1);
    for (int16_t i = 0; i < n; ++i) {
        PlanVec d;
        double len = 0;
        CommonETCModule::VectorAndLength(pc.P[std::size_t(i)], pc.P[std::size_t((i + 1) % n)], d, len);
        const bool along = std::fabs(u.x * d.y - d.x * u.y) < 0.01 && len > 10 && u.x * d.x + u.y * d.y > 0;
        dist[i] = along ? vb::CLng(hoff) : 0;
    }
    PointArray B(n - 1);
    for (int16_t i = 0; i < n; ++i)
        B[i] = pc.P[std::size_t(i)];
    CommonETCModule::OffsetPolygon(B, n, dist);

    std::vector<int32_t> under(static_cast<std::size_t>(n));
    for (int16_t i = 0; i < n; ++i)
        under[std::size_t(i)] = vertexAt(B[i], vb::CLng(pc.F + pc.h(B[i])));
    alignToRoofPlane(addFaceAxis(under, kSlotSoffit, kMarkSoffit, 0, 1), *pc.r);

    for (int16_t i = 0; i < n; ++i) {
        const int16_t j = int16_t((i + 1) % n);
        const std::vector<int32_t> side{under[std::size_t(i)], pc.top(i), pc.top(j), under[std::size_t(j)]};
        addFaceAxis(side, kSlotFascia, kMarkEdge, 0, 3);
    }
}

enum EdgeClass { kLevel = 0, kRising = 1, kFalling = 2, kFasciaOnly = 3 };

void buildLevelSoffit(Piece& pc)
{
    const int16_t n = pc.n;
    const YanePlaneRec& r = *pc.r;
    // The palette's check box stores True (-1); older drawings may hold 1.
    // Any other mode boxes the eaves against the walls.
    const bool boxed = r.Value1 != 1 && r.Value1 != -1;

    std::vector<int32_t> under(static_cast<std::size_t>(n));
    int32_t lo = std::numeric_limits<int32_t>::max(), hi = std::numeric_limits<int32_t>::min();
    for (int16_t i = 0; i < n; ++i) {
        under[std::size_t(i)] = vertexAt(pc.P[std::size_t(i)], vb::CLng(pc.H[std::size_t(i)] - pc.tv));
        lo = std::min(lo, pc.H[std::size_t(i)]);
        hi = std::max(hi, pc.H[std::size_t(i)]);
    }
    alignToRoofPlane(addFaceAxis(under, kSlotSoffit, kMarkSoffit, 0, 1), r);
    const int32_t bMin = vb::CLng(lo - pc.tv), bMax = vb::CLng(hi - pc.tv);

    PlanVec u;
    double eaveLen = 0;
    CommonETCModule::VectorAndLength(r.EaveStart, r.EaveEnd, u, eaveLen);
    // Grown by half a wall: corners that slide along a neighbouring edge
    // stay on the roof up to the wall's outer face.
    const PlanRegion region = GaisyuModule::CreateOffsetPolygonRgn(pc.P, n, int16_t(-gKabeAtu[1]));
    auto inRegion = [&](PlanPoint p) { return !region.isNull() && region.contains(p); };

    const double tvv = gYaneAtumi * std::sqrt(pc.m * pc.m + 1);
    for (int16_t i = 0; i < n; ++i) {
        const int16_t j = int16_t((i + 1) % n);
        const PlanPoint Pi = pc.P[std::size_t(i)], Pj = pc.P[std::size_t(j)];
        const int32_t Hi = pc.H[std::size_t(i)], Hj = pc.H[std::size_t(j)];
        const PlanPoint Q = pc.P[std::size_t(i == 0 ? n - 1 : i - 1)];
        const PlanPoint R = pc.P[std::size_t((j + 1) % n)];

        EdgeClass cls = kLevel;
        if (double(Hj) - Hi > 100)
            cls = CrossOfDirections(Pi, Pj, Q) < 0 ? kFasciaOnly : kRising;
        else if (double(Hi) - Hj > 100)
            cls = CrossOfDirections(Pj, R, Pi) < 0 ? kFasciaOnly : kFalling;

        int16_t dist = 0;
        if (cls == kRising || cls == kFalling) {
            PlanVec d;
            double len = 0;
            CommonETCModule::VectorAndLength(Pi, Pj, d, len);
            const double s = std::fabs(u.x * d.y - d.x * u.y);
            const double depth = s > 0 ? pc.ov / s : std::numeric_limits<double>::infinity();
            // Without an eave direction, or running almost along it, the
            // panel has no depth to stand on: the edge gets a fascia.
            if (!(depth <= 32767.0))
                cls = kFasciaOnly;
            else
                dist = vb::CInt(depth);
        }

        if (cls == kRising || cls == kFalling) {
            const bool rising = cls == kRising;
            const PlanPoint low = rising ? Pi : Pj, high = rising ? Pj : Pi;
            const int32_t lowTop = rising ? Hi : Hj, highTop = rising ? Hj : Hi;
            const int16_t order = rising ? 0 : -1;
            if (boxed)
                MakeKerabaEdgePanel(low, high, lowTop, highTop, order, dist, tvv, pc.T);
            else
                MakeKerabaSoffitPanel(low, high, lowTop, highTop, order, dist, tvv, pc.T);
            continue;
        }

        const std::vector<int32_t> fascia{RaiseVertex(pc.top(i), -pc.T), pc.top(i), pc.top(j),
                                          RaiseVertex(pc.top(j), -pc.T)};
        addFaceAxis(fascia, kSlotFascia, kMarkEdge, 0, 3);
        const double D = (double(bMax) - bMin) / pc.m;
        if (D < pc.ov)
            pc.ov = vb::CInt(D);

        PlanPoint c0, c1;
        if (!boxed) {
            CommonETCModule::OffsetCornerPoint(Pi, Q, Pj, 0, pc.ov, c0);
            if (!inRegion(c0))
                CommonETCModule::OffsetCornerPoint(Pi, Q, Pj, pc.ov, pc.ov, c0);
            CommonETCModule::OffsetCornerPoint(Pj, Pi, R, pc.ov, 0, c1);
            if (!inRegion(c1))
                CommonETCModule::OffsetCornerPoint(Pj, Pi, R, pc.ov, pc.ov, c1);
        } else {
            CommonETCModule::OffsetCornerPoint(Pi, Q, Pj, 0, double(pc.ov) + 200, c0);
            CommonETCModule::OffsetCornerPoint(Pj, Pi, R, double(pc.ov) + 200, 0, c1);
        }
        // Only a corner up the slope from the eave has roof above it.
        if (cls != kLevel || !(pc.F + pc.h(c0) + pc.tv > Hi))
            continue;
        if (boxed) {
            PointArray strip(3);
            strip[0] = Pi;
            strip[1] = Pj;
            strip[2] = c1;
            strip[3] = c0;
            MakeNokiBox3D(pc.storey, pc.rec, strip, 4, vb::CLng((double(Hi) + Hj) / 2), pc.tv);
            continue;
        }
        TDModule::ReserveFaces(2);
        const int32_t soffitI = vb::CLng(Hi - pc.tv), soffitJ = vb::CLng(Hj - pc.tv);
        addFaceAxis({vertexAt(Pi, soffitI), vertexAt(Pj, soffitJ), vertexAt(c1, soffitJ), vertexAt(c0, soffitI)},
                    kSlotSoffit, kMarkSoffit, 0, 1);
        addFaceAxis({vertexAt(c0, soffitI), vertexAt(c1, soffitI), vertexAt(c1, vb::CLng(pc.F + pc.h(c1))),
                     vertexAt(c0, vb::CLng(pc.F + pc.h(c0)))},
                    kSlotSoffit, kMarkSoffit, 0, 1);
    }
}

} // namespace

int32_t AddRoofFace(const std::vector<int32_t>& ring, int16_t slot, int32_t sp, int32_t ep, int16_t markType,
                    int16_t flags)
{
    TDModule::ReserveFaces(1);
    const int32_t f = gTDFaceCount;
    const int16_t n = int16_t(ring.size());
    const int16_t map = TDModule::RegisterTextureMap(gTextureTable[slot], QString(), 0);
    {
        TDFace& face = gTDFace[f];
        face.Vertex.redim(std::max<int32_t>(n, 1));
        for (int16_t k = 0; k < n; ++k)
            face.Vertex[k] = ring[std::size_t(k)];
        face.Flags = flags;
        face.VertexMax = n;
        face.ParentIndex = f;
        face.NextSub = -1;
        face.Texture = map;
        face.TextureSp = sp;
        face.TextureEp = ep;
        int16_t m = n;
        TDModule::CalcFacePlane(face.Vertex, m, face.Plane);
    }
    TDModule::SetFaceTextureScaleRaw(f, kRoofScale, kRoofScale);
    TDMarkModule::ApplyFaceMark(gFaceMarkOwner.owner, markType, NextMarkSerial(), f);
    ++gTDFaceCount;
    return f;
}

float CrossOfDirections(PlanPoint a, PlanPoint b, PlanPoint c)
{
    PlanVec ab, ac;
    CommonETCModule::UnitDirection(a, b, ab);
    CommonETCModule::UnitDirection(a, c, ac);
    return float(ab.x * ac.y - ab.y * ac.x);
}

int32_t RaiseVertex(int32_t vertex, double dh)
{
    const TDVertex v = gTDVertex[vertex];
    return TDModule::AddVertexWithBounds({v.X, vb::CLng(v.Height + dh), v.Y});
}

int16_t MakeYane3D(int16_t rec, const PointArray& pts, int16_t n, int32_t floorLevel, int16_t storey)
{
    const YanePlaneRec* r = rec >= 0 ? gYaneRec.find(rec) : nullptr;
    if (!r || n < 3 || pts.lbound() != 0 || pts.ubound() < n - 1)
        return -1;
    Piece pc;
    pc.rec = rec;
    pc.r = r;
    pc.n = n;
    pc.F = floorLevel;
    pc.storey = storey;
    pc.ov = overhangOf(*r);
    // A vertical or downward plane, or none, has no heights to build on.
    if (!(r->PlaneB > 0))
        return -1;
    // The record keeps the top face in 16 bits: a later face could not be
    // found by its roof window.
    if (gTDFaceCount > std::numeric_limits<int16_t>::max())
        return -1;

    pc.P.assign(pts.vector().begin(), pts.vector().begin() + n);
    PointArray copy(n - 1);
    for (int16_t i = 0; i < n; ++i)
        copy[i] = pc.P[std::size_t(i)];
    // The builders expect the inside on the left of the edges.
    if (CommonETCModule::PolygonArea2(copy, n) < 0)
        std::reverse(pc.P.begin(), pc.P.end());

    pc.m = r->Pitch;
    const YaneAttrRec* attr = gYaneAttrB.find(rec);
    pc.T = attr && attr->Value1 != 0 ? attr->Value1 : gYaneAtumi;
    pc.tv = gYaneAtumi * std::sqrt(pc.m * pc.m + 1);
    if (r->Value1 != 0 && gNoTateguModel == 0)
        pc.tv = pc.T;
    pc.H.resize(std::size_t(n));
    for (int16_t i = 0; i < n; ++i)
        pc.H[std::size_t(i)] = vb::CLng(pc.F + pc.h(pc.P[std::size_t(i)]) + pc.tv);

    TDModule::ReserveFaces(3);
    PlanVec u{0, 0};
    const double L = std::sqrt(r->PlaneA * r->PlaneA + r->PlaneC * r->PlaneC);
    if (L >= 0.0001)
        u = {-r->PlaneC / L, r->PlaneA / L};

    pc.topRing.resize(std::size_t(n));
    for (int16_t i = 0; i < n; ++i)
        pc.topRing[std::size_t(n - 1 - i)] = vertexAt(pc.P[std::size_t(i)], pc.H[std::size_t(i)]);
    // The axis is read only on nearly level faces; its y goes against u as
    // it always has, which no sloped roof shows.
    const PlanPoint p0 = pc.P[0];
    const int32_t axisEnd = TDModule::AddVertexWithBounds(
        {vb::CLng(p0.x + 100 * u.x), pc.H[0], vb::CLng(p0.y - 100 * u.y)});
    const int32_t topFace = AddRoofFace(pc.topRing, kSlotCovering, pc.top(0), axisEnd, kMarkTop);
    alignToRoofPlane(topFace, *r);

    if (pc.m != 0 && r->Value1 != 0)
        buildLevelSoffit(pc);
    else
        buildSquareCut(pc, u);
    return int16_t(topFace);
}

} // namespace Make3DModule
