/*
 * Builds the inside of one room as textured faces in the global model tables. MakeRoomShell3D
 * insets the room outline, stands wall faces on the inner edges through SplitKabeSegment, and
 * hands them to MakeRoomKabeFaces, which bridges their top lines to the wall centre lines with
 * triangles; floor, ceiling, ceiling openings and trim follow. A face is written at gTDFaceCount
 * and joins the model when that count is raised, so it must be committed before the next one is
 * started. Wall splitting and polygon clipping share the one edge list of GaisyuModule, so a
 * result has to be taken out before another such operation begins.
 */
#include "model3d/builders/room_shell.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "model3d/builders/fitting_openings.h"
#include "model3d/builders/interior_roofs.h"
#include "model3d/builders/mark_owner.h"
#include "model3d/builders/room_lookups.h"
#include "model3d/builders/tatami.h"
#include "model3d/builders/trim_strips.h"
#include "model3d/builders/wall_openings.h"
#include "model3d/store/face_building.h"
#include "model3d/store/face_mark_apply.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/texture_maps.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/geometry/point_lists.h"
#include "plan/model/interior_textures.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/storey_levels.h"
#include "plan/model/storeys.h"
#include "plan/polygons/edge_list.h"
#include "plan/polygons/floorless.h"
#include "plan/polygons/polygon_debug.h"
#include "plan/polygons/polygon_offset.h"
#include "plan/polygons/polygon_ops.h"
#include "plan/polygons/regions.h"
#include "program/program_globals.h"
#include "platform/vb/numeric.h"

// Raised before it is used, so the first wall-top face after a start at 0 carries serial 1.
int16_t gKabeTopSerial = 0;
const QString gGreyFillTexture = QStringLiteral("色\\ダークグレー.bmp");

namespace {

// Mark types given to the faces. The serial stored beside them differs by type: an opening carries
// the node of the room above, a step its edge index, a wall top gKabeTopSerial, and the others the
// next number from NextMarkSerial.
constexpr int16_t kCeilingMark = 33;
constexpr int16_t kWallMark = 34;
constexpr int16_t kFloorMark = 35;
constexpr int16_t kCeilingOpeningMark = 36;
constexpr int16_t kStepMark = 37;
constexpr int16_t kWallTopMark = 47;
constexpr int32_t kFullScale = 32768;

int16_t layerOf(int16_t node)
{
    const int16_t* l = gNodeLayer.find(node);
    return l ? *l : 0;
}

// A set number that is negative or past the end falls back to set 0 instead of failing. Callers
// here ask for slot 0 for ceilings, 1 for walls and 2 for floors.
int16_t setMap(int16_t set, int16_t slot)
{
    const std::size_t s = set >= 0 && set < int16_t(gNaikanTexSets.size()) ? std::size_t(set) : 0;
    return TDModule::RegisterTextureMap(gNaikanTexSets[s][std::size_t(slot)], QString(), 0);
}

// PointArray is sized by its upper bound, so n points need n - 1, and a node without points still
// yields one entry. Take the count from countOf, not from the size of the result.
PointArray nodePoints(const DrawNode& d)
{
    const int16_t n = int16_t(std::clamp<int32_t>(d.PointCount, 0, int32_t(d.Points.size())));
    PointArray out(n > 0 ? n - 1 : 0);
    for (int16_t i = 0; i < n; ++i)
        out[i] = d.Points[i];
    return out;
}

// PointCount held to the points really stored, so loops bounded by it stay inside Points; a
// negative count becomes 0.
int16_t countOf(const DrawNode& d)
{
    return int16_t(std::clamp<int32_t>(d.PointCount, 0, int32_t(d.Points.size())));
}

// Reserves a face over the vertex ring at the count; plane, axis and
// texture set, not yet counted.
int32_t ringFace(const vb::Array<int32_t>& ring, int16_t n, int16_t map)
{
    TDModule::ReserveFaces(1);
    // The slot is the one at the current count, so a second call before commit would write over
    // the same face.
    const int32_t f = gTDFaceCount;
    TDFace& face = gTDFace[f];
    face.ParentIndex = f;
    face.NextSub = -1;
    face.Flags = 0;
    face.Vertex.redim(n);
    for (int16_t i = 0; i < n; ++i)
        face.Vertex[i] = ring[i];
    face.TextureSp = n > 0 ? ring[0] : 0;
    face.TextureEp = n > 1 ? ring[1] : face.TextureSp;
    // CalcFacePlane works on a copy of the count, so VertexMax stays n even if the call lowers it
    // for a ring without area.
    int16_t m = n;
    TDModule::CalcFacePlane(face.Vertex, m, face.Plane);
    face.VertexMax = n;
    face.Texture = map;
    TDModule::SetFaceTextureScaleRaw(f, kFullScale, kFullScale);
    return f;
}

// The order of pts becomes the ring order and so decides which way the plane faces.
int32_t pointsFace(const std::vector<TDVertex>& pts, int16_t map)
{
    const int16_t n = int16_t(pts.size());
    vb::Array<int32_t> ring(n);
    for (int16_t i = 0; i < n; ++i)
        ring[i] = TDModule::AddVertexWithBounds(pts[std::size_t(i)]);
    return ringFace(ring, n, map);
}

// Marking comes first, while f is still the slot at the count; raising the count then makes the
// next reservation move on to a new slot.
void commit(int32_t f, int16_t markType, int16_t serial)
{
    TDMarkModule::ApplyFaceMark(Make3DModule::GetMarkOwner(), markType, serial, f);
    ++gTDFaceCount;
}

// Limits the view to the n points in use, since the array may hold more entries than the polygon
// has points.
std::span<const PlanPoint> span(const PointArray& a, int16_t n)
{
    return {a.data(), std::size_t(std::clamp<int32_t>(n, 0, int32_t(a.size())))};
}

// The polygon's edges that come near the wall from q to r, tagged -1: only
// those can split the wall. The rest would only split one another, and a
// roof over a large storey has many.
void addEdgesNearWall(std::span<const PlanPoint> pts, int16_t n16, PlanPoint q, PlanPoint r)
{
    constexpr int32_t kReach = 8;   // beyond every tolerance of the split
    const int n = std::clamp<int>(n16, 0, int(pts.size()));
    if (n == 0)
        return;
    // A plain box test. For a wall from (0, 0) to (1000, 0) the box spans -8 to 1008 by -8 to 8,
    // so an edge falling from y = 50 to y = 9 is dropped, while one crossing from 50 to -50 at x =
    // 500 is kept.
    const int32_t x0 = std::min(q.x, r.x) - kReach, x1 = std::max(q.x, r.x) + kReach;
    const int32_t y0 = std::min(q.y, r.y) - kReach, y1 = std::max(q.y, r.y) + kReach;
    // Starting from the last point makes the first edge tested the one that closes the polygon.
    PlanPoint prev = pts[std::size_t(n - 1)];
    for (int i = 0; i < n; ++i) {
        const PlanPoint p = pts[std::size_t(i)];
        if (std::max(prev.x, p.x) >= x0 && std::min(prev.x, p.x) <= x1 && std::max(prev.y, p.y) >= y0 &&
            std::min(prev.y, p.y) <= y1)
            GaisyuModule::AddEdge(prev, p, -1);
        prev = p;
    }
}

} // namespace

namespace NaikanModule {

// The wall line enters the edge list with tag 0 and whatever may break it with tag -1; once the
// crossings are split, the -1 edges are dropped and only pieces of the wall remain. Each end of a
// piece then takes the lowest height among the roofs over the middle of that piece. bottomR and
// topR are written back when they arrive as 0, so a caller must reset them for every wall.
vb::Array<int32_t> SplitKabeSegment(int16_t storey, PlanPoint q, PlanPoint r, int32_t bottom, int32_t top,
                                    int32_t& bottomR, int32_t& topR)
{
    vb::Array<int32_t> out;
    if (q == r)
        return out;
    if (bottomR == 0)
        bottomR = bottom;
    if (topR == 0)
        topR = top;

    PointArray seg(1);
    seg[0] = q;
    seg[1] = r;
    const vb::Array<int16_t> roofs = FindYaneOver(top, seg, 2);
    const int16_t roofCount = int16_t(std::max<int32_t>(roofs.ubound(), 0));

    GaisyuModule::InitEdgeList();
    // Entered from r to q, the direction in which the top line is walked after the two bottom
    // points.
    GaisyuModule::AddEdge(r, q, 0);
    struct RoofInside {
        int16_t node;
        PlanRegion inner, outer;
    };
    std::vector<RoofInside> inside;
    for (int16_t j = 0; j < roofCount; ++j) {
        const DrawNode* d = gDrawNode.find(roofs[j]);
        if (!d)
            continue;
        const PointArray outline = nodePoints(*d);
        const int16_t n = countOf(*d);
        addEdgesNearWall(span(outline, n), n, q, r);
        PointArray below;
        int16_t b = 0;
        // The edge of the roof part under top adds a break where a slope passes through that
        // height. With top at 2400 and a roof falling from 2600 to 1900 along the wall, the line
        // stays level up to the break and follows the roof after it.
        GetYanePartBelow(roofs[j], top, below, b);
        if (b > 2)
            addEdgesNearWall(span(below, b), b, q, r);
        // Which sign shrinks the outline depends on its winding. Testing against both regions lets
        // the smaller one decide in either case, so a wall that merely runs along a roof edge is
        // not lowered.
        inside.push_back({roofs[j], GaisyuModule::CreateOffsetPolygonRgn(span(outline, n), n, -5),
                          GaisyuModule::CreateOffsetPolygonRgn(span(outline, n), n, 5)});
    }
    Make3D4Module::AddOpeningEdgesAlongKabe(storey, q, r, -1, top);
    GaisyuModule::SplitEdgesAtCrossings();
    GaisyuModule::RemoveEdgesWithTag(-1);
    // Splitting gives no useful order, and the pieces are appended below as one continuous line
    // from r to q.
    Geom2Module::SortEdgesByDistance(r);

    std::vector<TDVertex> pts;
    pts.push_back({q.x, bottom, q.y});
    pts.push_back({r.x, bottomR, r.y});
    const int16_t pieces = GaisyuModule::GetEdgeCount();
    for (int16_t i = 0; i < pieces; ++i) {
        PlanPoint s, e;
        int16_t tag = 0;
        if (!GaisyuModule::GetEdge(i, s, e, tag))
            continue;
        int32_t h0 = top, h1 = topR;
        int32_t m0 = h0, m1 = h1;
        // The middle decides whether a roof covers the piece, because the ends may lie right on a
        // roof outline, where an inside test could go either way.
        const PlanPoint mid = CommonModule::Midpoint(s, e);
        for (const RoofInside& roof : inside) {
            if (!roof.inner.contains(mid) || !roof.outer.contains(mid))
                continue;
            const int32_t y0 = GetYaneHeightAt(roof.node, s), y1 = GetYaneHeightAt(roof.node, e);
            // A roof counts only if it lowers this end and does not lie under the wall's bottom,
            // so the face cannot fold below its base. With bottom 0, top 2400 and roofs at 2600,
            // 2100 and -50, the end comes to 2100.
            if (y0 < m0 && y0 >= bottom)
                m0 = y0;
            if (y1 < m1 && y1 >= bottom)
                m1 = y1;
        }
        if (m0 < h0 && m0 >= bottom)
            h0 = m0;
        if (m1 < h1 && m1 >= bottom)
            h1 = m1;
        // A start vertex is added only where the height jumps. If one piece ends at 2400 and the
        // next starts at 1900, both vertices share a plan point and form a vertical step. For the
        // first piece the comparison is with bottomR, which raises the edge at r.
        if (h0 != pts.back().Height)
            pts.push_back({s.x, h0, s.y});
        pts.push_back({e.x, h1, e.y});
    }
    GaisyuModule::InitEdgeList();

    const int16_t n = int16_t(std::min<std::size_t>(pts.size(), 32767));
    out.redim(n);
    for (int16_t i = 0; i < n; ++i)
        out[i] = TDModule::AddVertexWithBounds(pts[std::size_t(i)]);
    return out;
}

// Goes over the low roofs twice: first to lay a sloping face under each roof part inside the room,
// then to cut those parts out of the outline and cover the remainder at level. A result of -1 can
// therefore follow sloping faces already committed, when no flat remainder is left.
int32_t MakeTenjyou3D(int16_t /*storey*/, int16_t node, int16_t n, int32_t level, int16_t set)
{
    const DrawNode* d = gDrawNode.find(node);
    if (!d)
        return -1;
    n = std::min(n, countOf(*d));
    if (n < 3)
        return -1;
    const PointArray outline = nodePoints(*d);
    const int16_t map = setMap(set, 0);

    const vb::Array<int16_t> roofs = FindYaneOver(level, outline, n);
    const int16_t roofCount = int16_t(std::max<int32_t>(roofs.ubound(), 0));
    std::vector<std::pair<PointArray, int16_t>> parts;
    for (int16_t j = 0; j < roofCount; ++j) {
        PointArray a;
        int16_t an = 0;
        GetYanePartBelow(roofs[j], level, a, an);
        if (an < 1)
            continue;
        parts.emplace_back(a, an);
        if (!GaisyuModule::IntersectPolygonEdges(span(outline, n), n, span(a, an), an))
            continue;
        // The clipped area lies in the list as loose edges, and it may consist of several separate
        // rings, so rings are chained off until the list is empty.
        while (GaisyuModule::GetEdgeCount() > 0) {
            vb::Array<PlanPoint> S;
            int16_t k = 0;
            const int16_t before = GaisyuModule::GetEdgeCount();
            GaisyuModule::ChainEdgesToPolygon(S, k);
            if (k >= 3) {
                std::vector<TDVertex> pts;
                // The height is taken at each corner, so the face follows the slope: a corner
                // where the roof stands at 2150 is placed at 2130.
                for (int16_t i = 0; i < k; ++i)
                    pts.push_back({S[i].x, GetYaneHeightAt(roofs[j], S[i]) - 20, S[i].y});
                commit(pointsFace(pts, map), kCeilingMark, Make3DModule::NextMarkSerial());
            }
            if (GaisyuModule::GetEdgeCount() >= before)
                break;   // chaining used no edge: stop rather than loop
        }
    }

    PointArray F = outline;
    int16_t fn = n;
    for (const auto& [part, pn] : parts) {
        if (fn <= 2)
            break;
        if (!GaisyuModule::IntersectPolygonEdges(span(F, fn), fn, span(part, pn), pn))
            continue;
        // The intersection above only tells whether the part touches F; the edges chained below
        // are those of the subtraction.
        GaisyuModule::SubtractPolygonEdges(span(F, fn), fn, span(part, pn), pn);
        PointArray first;
        int16_t firstN = 0;
        // Every piece of the remainder is a flat face; the first is the one
        // openings hang under.
        std::vector<std::pair<PointArray, int16_t>> rest;
        while (GaisyuModule::GetEdgeCount() > 0) {
            vb::Array<PlanPoint> S;
            int16_t k = 0;
            const int16_t before = GaisyuModule::GetEdgeCount();
            GaisyuModule::ChainEdgesToPolygon(S, k);
            if (k >= 3) {
                if (firstN == 0) {
                    first = S;
                    firstN = k;
                } else {
                    rest.emplace_back(S, k);
                }
            }
            if (GaisyuModule::GetEdgeCount() >= before)
                break;
        }
        for (const auto& [p, pn2] : rest) {
            std::vector<TDVertex> pts;
            for (int16_t i = 0; i < pn2; ++i)
                pts.push_back({p[i].x, level, p[i].y});
            commit(pointsFace(pts, map), kCeilingMark, Make3DModule::NextMarkSerial());
        }
        // If the part swallows the whole of F, no ring is found and firstN stays 0, which ends the
        // loop at its fn test and leaves no flat face.
        F = first;
        fn = firstN;
    }
    GaisyuModule::InitEdgeList();
    if (fn < 3)
        return -1;
    std::vector<TDVertex> pts;
    for (int16_t i = 0; i < fn; ++i)
        pts.push_back({F[i].x, level, F[i].y});
    const int32_t f = pointsFace(pts, map);
    commit(f, kCeilingMark, Make3DModule::NextMarkSerial());
    return f;
}

void MakeRoomShell3D(int16_t node, int16_t storey, const PlanRegion* region)
{
    const DrawNode* d = gDrawNode.find(node);
    if (!d || countOf(*d) < 3)
        return;
    const RoomRec* rec = gRoomRec.find(d->RecIndex);
    if (!rec || rec->Area == 0)
        return;
    const int16_t layer = layerOf(node);
    // Levels build on one another: base, then FloorHeight, then WallHeight. With a base of 500, a
    // FloorHeight of 50 and a WallHeight of 2400, the walls stand from 550 to 2950.
    const int32_t base = FileIOModule::GetStoreyTableValue(storey, layer) + CommonETCModule::GetStoreyBaseLevel(storey);
    const int32_t floor = base + rec->FloorHeight;
    const int32_t ceiling = floor + rec->WallHeight;

    PointArray P = nodePoints(*d);
    // Simplifying works in place and may drop points, so from here on pn goes with P, not the
    // node's own count.
    const int16_t pn = CommonVozurModule::SimplifyPolyline(P, countOf(*d));
    if (pn < 3)
        return;
    std::vector<TDVertex> floorPts;
    // Taken backwards, so the floor faces the opposite way to a ceiling laid in outline order.
    for (int16_t i = 0; i < pn; ++i)
        floorPts.push_back({P[pn - 1 - i].x, floor, P[pn - 1 - i].y});

    PointArray Q(pn - 1);
    GaisyuModule::OffsetPolygon(span(P, pn), {Q.data(), std::size_t(pn)}, pn, gKabeAtu[1]);
    const int16_t n = CommonVozurModule::SimplifyPolyline(Q, pn);
    // An outline that turned inside out collapsed as surely as one of no
    // area: walls thicker than the room leave nothing to build.
    const double inner = CommonETCModule::PolygonArea2(Q, n);
    // The sign of an area follows the winding of the outline, so it is compared with that of P
    // rather than tested for being positive.
    if (n < 3 || inner == 0 || (inner > 0) != (CommonETCModule::PolygonArea2(P, pn) > 0))
        return;
    const int16_t ts = GetRoomTextureSet(node);
    const int16_t wallMap = setMap(ts, 1);

    // Wall faces stand on the inner outline; their tops reach back to the
    // centre line, indexed alike when simplifying kept the point counts.
    for (int16_t i = 0; i < n; ++i) {
        const int16_t j = int16_t((i + 1) % n);
        // Zeros ask for floor and ceiling at both ends. SplitKabeSegment overwrites them, so they
        // are declared anew for each wall.
        int32_t b0 = 0, t0 = 0;
        const vb::Array<int32_t> ring = SplitKabeSegment(storey, Q[i], Q[j], floor, ceiling, b0, t0);
        // The upper bound is the vertex count here; the max covers the array returned for a
        // zero-length wall.
        const int16_t vn = int16_t(std::max<int32_t>(ring.ubound(), 0));
        if (vn < 3)
            continue;
        const int32_t face = ringFace(ring, vn, wallMap);
        // Committed before the openings and wall tops are made: both refer to this face by index,
        // and MakeRoomKabeFaces adds faces of its own at the count.
        commit(face, kWallMark, Make3DModule::NextMarkSerial());
        const PlanPoint a = Q[i], b = Q[j];
        if (region && !region->isNull() && region->contains(CommonModule::Midpoint(a, b))) {
            // Only bit 0x10 survives. The mark is stored after the flags and the texture have both
            // been replaced.
            gTDFace[face].Flags &= 0x10;
            gTDFace[face].Texture = TDModule::RegisterTextureMap(QStringLiteral("建具\\開口.bmp"), QString(), 0);
            TDMarkModule::StoreFaceMark(face);
        } else {
            MakeKabeKaikou3D(storey, a, b, face, false);
        }
        if (i < pn && j < pn)
            Make3D4Module::MakeRoomKabeFaces(storey, node, face, P[i], P[j], floor, ceiling);
    }

    // The floor uses the centre-line outline rather than the inset one, so it runs on under the
    // walls.
    if (CommonVozurModule::RoomHasFloor(rec->Flags, storey, layer))
        commit(pointsFace(floorPts, setMap(ts, 2)), kFloorMark, Make3DModule::NextMarkSerial());

    // Flag 0x100 and a room without a flat ceiling both end in -1. No openings are made then,
    // since they hang on face C as sub-faces.
    const int32_t C = (rec->Flags & 0x100) ? -1 : MakeTenjyou3D(storey, node, d->PointCount, ceiling, ts);
    if (C != -1) {
        int16_t list = -1, filter = 0;
        // Chooses where the rooms above are looked up. A layer 0 room may have layer 1 of its own
        // storey over it; otherwise layer 0 rooms are searched, normally one storey up. Storey 2
        // thus looks in list 3, while storey 3 without a special case looks nowhere.
        if (FileIOModule::IsStoreyTableSet(storey, -1) && layer == 0 && FileIOModule::IsStoreyTableSet(storey, 1)) {
            list = storey;
            filter = 1;
        } else if (FileIOModule::IsStoreyTableSet(storey, -1) && layer == 2 && storey == 1) {
            list = 1;
        } else if (storey < 3) {
            list = int16_t(storey + 1);
        }
        const PointArray own = nodePoints(*d);
        const int16_t ownN = countOf(*d);
        std::vector<int16_t> above;
        if (list != -1)
            ForEachOnList(list, [&](int16_t r) {
                if (layerOf(r) == filter && IsKindOf(gDrawNode[r], ObjKind::Room)
                    && CommonVozurModule::IsFloorlessRoom(gDrawNode[r].Code))
                    above.push_back(r);
            });
        const int16_t openingMap = TDModule::RegisterTextureMap(QStringLiteral("開口.bmp"), QString(), 0);
        for (const int16_t r : above) {
            const DrawNode& rd = gDrawNode[r];
            const int16_t rn = countOf(rd);
            if (rn < 3)
                continue;
            const PointArray rp = nodePoints(rd);
            PointArray rOff(rn - 1);
            // The upper room is inset as its own walls would be, so the hole ends at their inner
            // faces.
            GaisyuModule::OffsetPolygon(span(rp, rn), {rOff.data(), std::size_t(rn)}, rn, gKabeAtu[1]);
            if (!GaisyuModule::IntersectPolygonEdges(span(rOff, rn), rn, span(own, ownN), ownN))
                continue;
            std::vector<std::pair<vb::Array<PlanPoint>, int16_t>> polys;
            while (GaisyuModule::GetEdgeCount() > 0) {
                vb::Array<PlanPoint> S;
                int16_t m = 0;
                const int16_t before = GaisyuModule::GetEdgeCount();
                GaisyuModule::ChainEdgesToPolygon(S, m);
                if (m >= 3)
                    polys.emplace_back(S, m);
                if (GaisyuModule::GetEdgeCount() >= before)
                    break;
            }
            GaisyuModule::InitEdgeList();
            const int32_t f = GetRoomFloorLevel(r);
            for (const auto& [S, m] : polys) {
                std::vector<TDVertex> pts;
                for (int16_t k = 0; k < m; ++k)
                    pts.push_back({S[k].x, ceiling, S[k].y});
                const int32_t hole = pointsFace(pts, openingMap);
                TDFace& h = gTDFace[hole];
                h.ParentIndex = C;
                // Put at the head of the chain of sub-faces. With holes 41 and 42 added in that
                // order, C leads to 42, then 41, then -1.
                h.NextSub = gTDFace[C].NextSub;
                gTDFace[C].NextSub = hole;
                h.Flags = 0x10;
                commit(hole, kCeilingOpeningMark, r);
                // Side faces are needed only where the upper floor lies above this ceiling. With
                // the ceiling at 2400 and f at 2800 they are 400 high.
                if (ceiling >= f)
                    continue;
                const PlanRegion G = GaisyuModule::CreateOffsetPolygonRgn(span(own, ownN), ownN, 3);
                for (int16_t k = 0; k < m; ++k) {
                    const int16_t k1 = int16_t((k + 1) % m);
                    const PlanPoint mid{vb::CLng((double(S[k].x) + S[k1].x) / 2),
                                        vb::CLng((double(S[k].y) + S[k1].y) / 2)};
                    // One end or the middle inside the offset outline is enough; an edge with none
                    // of the three inside gets no face.
                    if (!G.contains(S[k]) && !G.contains(S[k1]) && !G.contains(mid))
                        continue;
                    const std::vector<TDVertex> step{{S[k].x, ceiling, S[k].y},
                                                     {S[k1].x, ceiling, S[k1].y},
                                                     {S[k1].x, f, S[k1].y},
                                                     {S[k].x, f, S[k].y}};
                    commit(pointsFace(step, wallMap), kStepMark, k);
                }
            }
        }
    }

    MakeTatami3D(node, base);
    MakeHabakiMawaribuchi3D(storey, node, floor, ceiling, ts, layer);
}

} // namespace NaikanModule

namespace Make3D4Module {

// Relies on the ring order of SplitKabeSegment: entries 0 and 1 are the bottom points, and the top
// line starts at entry 2. The centre-line ring is built in the same order, so both top lines run
// the same way and can be joined by a strip of triangles. The ends of face must therefore match pi
// and pj in order.
void MakeRoomKabeFaces(int16_t storey, int16_t /*node*/, int32_t face, PlanPoint pi, PlanPoint pj, int32_t floor,
                       int32_t /*ceiling*/)
{
    if (!gTDFace.inRange(face))
        return;
    const vb::Array<int32_t> F = gTDFace[face].Vertex;
    const int16_t f = gTDFace[face].VertexMax;
    if (f <= 2 || F.ubound() < f - 1)
        return;
    // The centre line is split up to the highest vertex of the wall face, so both top lines start
    // from the same level before roofs lower them.
    int32_t top = gTDVertex[F[0]].Height;
    for (int16_t i = 1; i < f; ++i)
        top = std::max(top, gTDVertex[F[i]].Height);
    int32_t b0 = 0, t0 = 0;
    const vb::Array<int32_t> C = NaikanModule::SplitKabeSegment(storey, pi, pj, floor, top, b0, t0);
    const int16_t c = int16_t(std::max<int32_t>(C.ubound(), 0));
    if (c < 3)
        return;
    const int16_t map = TDModule::RegisterTextureMap(gGreyFillTexture, QString(), 0);

    // Squared distance is enough, as the values are only compared with each other.
    const auto dist = [&](int32_t a, int32_t b) {
        const TDVertex& p = gTDVertex[a];
        const TDVertex& q = gTDVertex[b];
        const float dx = float(p.X - q.X), dh = float(p.Height - q.Height), dy = float(p.Y - q.Y);
        return dx * dx + dh * dh + dy * dy;
    };
    std::vector<PlanRegion> openings;
    const vb::Array<int16_t> O = FindOpeningsAlongKabe(storey, pi, pj, top);
    for (int32_t k = 0; k < O.ubound(); ++k) {
        PointArray outline;
        CalcTateguOpeningOutline(O[k], outline, true);
        if (outline.size() >= 3)
            openings.push_back(PlanRegion::fromPolygon({outline.data(), std::min<std::size_t>(outline.size(), 4)}));
    }

    // k walks C and m walks F, and each step makes one triangle and advances one of them. That
    // takes (c - 3) + (f - 3) steps: two plain four-point rings need 2, and a fifth point in F
    // makes it 3. The guard lies above that number and merely bounds the loop.
    int16_t k = 2, m = 2;
    for (int guard = 0; guard < c + f + 2; ++guard) {
        if (k >= c - 1 && m >= f - 1)
            break;
        int32_t tri[3];
        if (k == c - 1) {
            tri[0] = C[k]; tri[1] = F[m + 1]; tri[2] = F[m];
            ++m;
        } else if (m == f - 1) {
            tri[0] = C[k]; tri[1] = C[k + 1]; tri[2] = F[m];
            ++k;
        } else if (dist(C[k], F[m + 1]) < dist(C[k + 1], F[m])) {
            // With points left on both lines, the shorter of the two possible diagonals is used,
            // which avoids long slivers. Both forms of triangle turn the same way, so the whole
            // strip faces one side.
            tri[0] = C[k]; tri[1] = F[m + 1]; tri[2] = F[m];
            ++m;
        } else {
            tri[0] = C[k]; tri[1] = C[k + 1]; tri[2] = F[m];
            ++k;
        }
        const TDVertex& v0 = gTDVertex[tri[0]];
        const TDVertex& v1 = gTDVertex[tri[1]];
        const TDVertex& v2 = gTDVertex[tri[2]];
        // A plan point inside the triangle, weighted towards v2: (0, 0), (100, 0) and (0, 80) give
        // (50, 0) first and then (25, 40). Sums are formed in double, so large coordinates cannot
        // overflow.
        const PlanPoint test{vb::CLng((double(vb::CLng((double(v0.X) + v1.X) / 2)) + v2.X) / 2),
                             vb::CLng((double(vb::CLng((double(v0.Y) + v1.Y) / 2)) + v2.Y) / 2)};
        const bool overOpening =
            std::any_of(openings.begin(), openings.end(), [&](const PlanRegion& r) { return r.contains(test); });
        // A triangle over a fitting is left out after k or m has moved on, so the strip simply
        // continues beyond the gap.
        if (!overOpening) {
            vb::Array<int32_t> ring(3);
            ring[0] = tri[0];
            ring[1] = tri[1];
            ring[2] = tri[2];
            const int32_t t = ringFace(ring, 3, map);
            // Runs from 0 to 19999 and then starts again at 0, which keeps it within int16_t.
            gKabeTopSerial = int16_t((gKabeTopSerial + 1) % 20000);
            TDMarkModule::ApplyFaceMark(Make3DModule::GetMarkOwner(), kWallTopMark, gKabeTopSerial, t);
            ++gTDFaceCount;
        }
        if (k >= c - 1 && m >= f - 1)
            break;
    }
}

} // namespace Make3D4Module
