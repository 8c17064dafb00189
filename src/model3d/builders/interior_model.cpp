#include "model3d/builders/interior_model.h"

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "model3d/builders/coplanar_cut.h"
#include "model3d/builders/mark_owner.h"
#include "model3d/builders/plan_index.h"
#include "model3d/builders/trim_strips.h"
#include "model3d/builders/wall_faces.h"
#include "model3d/builders/wall_outline.h"
#include "model3d/store/face_building.h"
#include "model3d/store/face_mark_apply.h"
#include "model3d/store/model_tables.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/interior_textures.h"
#include "plan/model/wall_class.h"
#include "model3d/builders/room_lookups.h"
#include "model3d/builders/room_shell.h"
#include "model3d/store/face_marks.h"
#include "model3d/store/face_visibility.h"
#include "model3d/store/material_categories.h"
#include "model3d/store/td_class.h"
#include "model3d/store/texture_maps.h"
#include "plan/derived/perimeter.h"
#include "plan/model/bihin_catalog.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/storey_levels.h"
#include "plan/model/storeys.h"
#include "plan/polygons/regions.h"
#include "program/program_globals.h"

namespace NaikanModule {

namespace {

int16_t layerOf(int16_t node)
{
    const int16_t* l = gNodeLayer.find(node);
    return l ? *l : 0;
}

int32_t at(const vb::Array<int32_t>& a, int i)
{
    const int32_t* v = a.find(i);
    return v ? *v : 0;
}

} // namespace

namespace {

// A face on vertices already in the table, in the given order.
int32_t addIndexFace(const int32_t* ring, int16_t n, int16_t map)
{
    TDModule::ReserveFaces(1);
    const int32_t f = gTDFaceCount;
    TDFace& face = gTDFace[f];
    face.ParentIndex = f;
    face.NextSub = -1;
    face.Flags = 0;
    face.Vertex.redim(n);
    for (int16_t k = 0; k < n; ++k)
        face.Vertex[k] = ring[k];
    face.TextureSp = ring[0];
    face.TextureEp = ring[1];
    int16_t m = n;
    TDModule::CalcFacePlane(face.Vertex, m, face.Plane);
    face.VertexMax = n;
    face.Texture = map;
    TDModule::SetFaceTextureScaleRaw(f, 32768, 32768);
    ++gTDFaceCount;
    return f;
}

// Twice the signed plan area of the triangle a, b, c of vertex indexes.
double planArea2(int32_t a, int32_t b, int32_t c)
{
    const TDVertex &p = gTDVertex[a], &q = gTDVertex[b], &r = gTDVertex[c];
    return double(q.X - p.X) * double(r.Y - p.Y) - double(q.Y - p.Y) * double(r.X - p.X);
}

// Whether the plan points of `ring` all lie on one line.
bool collinear(const std::vector<int32_t>& ring)
{
    for (std::size_t i = 2; i < ring.size(); ++i)
        if (planArea2(ring[0], ring[1], ring[i]) != 0)
            return false;
    return true;
}

// Triangles over a ring of top vertices whose plan is convex (a wall's
// outline with the points where roofs cut its sides): each clipped corner
// has area, and no run of points is left stranded on a line, so every side
// edge of the ring is an edge of the cap.
std::vector<std::array<int32_t, 3>> triangulateTop(std::vector<int32_t> ring, double sense)
{
    std::vector<std::array<int32_t, 3>> out;
    while (ring.size() > 3) {
        std::size_t best = ring.size();
        double bestArea = 0;
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const int32_t p = ring[(i + ring.size() - 1) % ring.size()], v = ring[i], n = ring[(i + 1) % ring.size()];
            const double a = planArea2(p, v, n) * sense;
            if (a <= bestArea)
                continue;
            std::vector<int32_t> rest = ring;
            rest.erase(rest.begin() + std::ptrdiff_t(i));
            if (collinear(rest))
                continue;
            best = i;
            bestArea = a;
        }
        if (best == ring.size())
            return out;   // nothing left with area
        const std::size_t i = best;
        out.push_back({ring[(i + ring.size() - 1) % ring.size()], ring[i], ring[(i + 1) % ring.size()]});
        ring.erase(ring.begin() + std::ptrdiff_t(i));
    }
    if (ring.size() == 3 && planArea2(ring[0], ring[1], ring[2]) * sense > 0)
        out.push_back({ring[0], ring[1], ring[2]});
    return out;
}

// The cap over the side tops `ring`. Where a roof's edge crosses the wall
// the tops step at the same plan point on both long sides: a vertical face
// across the wall closes each step, and the parts between are capped apart.
// The steps nest round the ring (the first pairs with the last, the second
// with the one before it, ...). False, with nothing added, when they do not
// pair so (an odd count, or a pair at one plan point).
bool addTopCap(const std::vector<int32_t>& ring, double sense, const std::function<void(int32_t)>& cap, int16_t map)
{
    const auto samePlace = [](int32_t a, int32_t b) {
        return gTDVertex[a].X == gTDVertex[b].X && gTDVertex[a].Y == gTDVertex[b].Y;
    };
    const std::size_t n = ring.size();
    std::vector<std::size_t> steps;
    for (std::size_t i = 0; i < n; ++i)
        if (samePlace(ring[i], ring[(i + 1) % n]))
            steps.push_back(i);
    const auto capPart = [&](std::vector<int32_t> part) {
        for (const auto& t : triangulateTop(std::move(part), sense))
            cap(addIndexFace(t.data(), 3, map));
    };
    if (steps.empty()) {
        capPart(ring);
        return true;
    }
    const std::size_t m = steps.size();
    if (m % 2 != 0)
        return false;
    for (std::size_t k = 0; k < m / 2; ++k)
        if (samePlace(ring[steps[k]], ring[steps[m - 1 - k]]))
            return false;
    // The ring from just after step `from` up to and including `to`.
    const auto run = [&](std::size_t from, std::size_t to, std::vector<int32_t>& out) {
        for (std::size_t k = (from + 1) % n;; k = (k + 1) % n) {
            out.push_back(ring[k]);
            if (k == to)
                break;
        }
    };
    for (std::size_t k = 0; k < m / 2; ++k) {
        const std::size_t i = steps[k], j = steps[m - 1 - k];
        const int32_t step[4] = {ring[i], ring[(i + 1) % n], ring[j], ring[(j + 1) % n]};
        cap(addIndexFace(step, 4, map));
    }
    // Inside the innermost pair, between each pair and the next out, and
    // outside the outer pair.
    std::vector<int32_t> part;
    run(steps[m / 2 - 1], steps[m / 2], part);
    capPart(std::move(part));
    for (std::size_t k = m / 2 - 1; k >= 1; --k) {
        part.clear();
        run(steps[k - 1], steps[k], part);
        run(steps[m - 1 - k], steps[m - k], part);
        capPart(std::move(part));
    }
    part.clear();
    run(steps[m - 1], steps[0], part);
    capPart(std::move(part));
    return true;
}

} // namespace

void MakeNaikanKabeSolid3D(int16_t storey, int32_t bottom, int32_t top, int16_t map, bool bottomCap)
{
    const int16_t owner = Make3DModule::GetMarkOwner();
    PointArray O;
    if (!Make3D4Module::CalcWallOutline(storey, owner, O, 0) || O.size() < 4)
        return;
    // The tops of the sides round the outline, in its order: where a roof
    // cuts the wall the cap follows them, or the solid would stay open.
    std::vector<int32_t> tops;
    bool cut = false;
    for (int16_t i = 0; i < 4; ++i) {
        int32_t b0 = 0, t0 = 0;
        const vb::Array<int32_t> ring = SplitKabeSegment(storey, O[i], O[(i + 1) & 3], bottom, top, b0, t0);
        const int16_t n = int16_t(std::max<int32_t>(ring.ubound(), 0));
        if (n < 3)
            continue;   // a zero-length side gives no face
        // The ring runs along the foot from O[i] to O[i + 1], then back
        // along the top.
        for (int16_t k = int16_t(n - 1); k >= 2; --k)
            if (tops.empty() || tops.back() != ring[k])
                tops.push_back(ring[k]);
        for (int16_t k = 2; k < n; ++k)
            cut = cut || gTDVertex[ring[k]].Height != top;
        const int32_t f = addIndexFace(&ring[0], n, map);
        TDMarkModule::ApplyFaceMark(owner, 52, Make3DModule::NextMarkSerial(), f);
    }
    while (tops.size() > 1 && tops.front() == tops.back())
        tops.pop_back();
    vb::Array<TDVertex> cap(3);
    const int32_t h = bottomCap ? bottom : top;
    for (int i = 0; i < 4; ++i)
        cap[i] = {O[i].x, h, O[i].y};
    const auto capFace = [&](int32_t c) {
        if (c >= 0 && c < gTDFaceCount) {
            TDModule::SetFaceTextureScaleRaw(c, 32768, 32768);
            TDMarkModule::ApplyFaceMark(owner, 7, Make3DModule::NextMarkSerial(), c);
        }
    };
    if (bottomCap) {
        capFace(TDModule::AddQuadFace(cap, 3, 2, 1, 0, map, 0));
    } else if (!cut) {
        capFace(TDModule::AddQuadFace(cap, 0, 1, 2, 3, map, 0));
    } else {
        const double sense = CommonETCModule::PolygonArea2(O, 4) >= 0 ? 1.0 : -1.0;
        addTopCap(tops, sense, capFace, map);
    }
    const PlanPoint m12 = CommonModule::Midpoint(O[1], O[2]), m30 = CommonModule::Midpoint(O[3], O[0]);
    const PlanPoint pieces[6][2] = {{O[0], O[1]}, {O[2], O[3]}, {O[1], m12}, {m12, O[2]}, {O[3], m30}, {m30, O[0]}};
    for (int16_t k = 0; k < 6; ++k) {
        int16_t serial = k;
        MakeKabeTrim3D(owner, pieces[k][0], pieces[k][1], bottom, top, serial);
    }
}

void MakeNaikanKabe3D(int16_t storey, int16_t node, const PlanRegion& region)
{
    const DrawNode* d = gDrawNode.find(node);
    if (!d || !IsKindOf(*d, ObjKind::Kabe) || d->PointCount < 2 || d->Points.ubound() < 1)
        return;
    const KabeRec* w = gKabeRec.find(d->RecIndex);
    if (!w)
        return;
    const PlanPoint P = d->Points[0], Q = d->Points[1];
    const PlanPoint M = CommonModule::Midpoint(P, Q);
    int16_t room = -1;
    const int32_t e = KaidanModule::GetFloorLevelAt(M, CommonETCModule::ClampStorey(storey), storey, room, layerOf(node),
                                                    512, -1);
    const RoomRec* rr = room >= 0 && IsNodeIndex(room) ? gRoomRec.find(gDrawNode[room].RecIndex) : nullptr;
    if (!rr)
        return;
    const int32_t roomTop = e + rr->WallHeight;
    const bool inside = !region.isNull() && region.contains(M);
    const int16_t type = w->LineType & 0xFF;
    const auto wallMap = [] { return TDModule::RegisterTextureMap(gNaikanTexSets[0][1], QString(), 0); };
    if (VozurModule::IsKabeType(type)) {
        int32_t H1 = at(w->Heights1, 0);
        if (H1 == 0)
            H1 = roomTop - e;
        int32_t T1 = at(w->Heights2, 0);
        if (T1 == 0)
            T1 = H1;
        if (inside)
            MakeNaikanKabeSolid3D(storey, T1 + e - H1, e + T1, wallMap(), false);
    } else if (type == 1) {
        if (inside)
            Make3DModule::MakeVerticalPanel3D(P, Q, e, at(w->Heights1, 0));
    } else if (VozurModule::IsSagariKabeType(type)) {
        if (inside)
            MakeNaikanKabeSolid3D(storey, roomTop - at(w->Heights1, 0), roomTop, wallMap(), true);
    }
}

namespace {

void progress(TDClass* driver, int16_t step)
{
    if (driver)
        driver->ThrowEventProgress(step);
}

} // namespace

void MakeNaikan3D(TDClass* driver)
{
    // The interior changes no plan node: its lookups are made once for all.
    const Make3DModule::PlanIndexScope frozen;
    // Each interior build numbers its wall tops afresh, so their keys (and
    // the textures set on them) survive a rebuild.
    gKabeTopSerial = 0;
    const int16_t half = gKabeAtu[1];
    for (int16_t s = 1; s <= 3; ++s) {
        PlanRegion A = GaisyuModule::CreateStoreyPerimeterRgn(s, int16_t(-(half + 5)));
        PlanRegion B = GaisyuModule::CreateStoreyRoomsRgn(s, int16_t(-(half + 1)));
        ForEachOnList(s, [&](int16_t n) {
            const DrawNode& d = gDrawNode[n];
            if (!IsKindOf(d, ObjKind::Room))
                return;
            Make3DModule::SetMarkOwner(n, 0);
            const int16_t layer = layerOf(n);
            if (d.Code & 0x80) {
                if (layer == 0 || (d.Code & 0x100))
                    return;
                const RoomRec* rec = gRoomRec.find(d.RecIndex);
                if (!rec)
                    return;
                const int32_t level = FileIOModule::GetStoreyTableValue(s, layer)
                                      + CommonETCModule::GetStoreyBaseLevel(s) + rec->FloorHeight + rec->WallHeight;
                MakeTenjyou3D(s, n, d.PointCount, level, GetRoomTextureSet(n));
                return;
            }
            const PlanRegion* region = nullptr;
            if ((d.Code & 0xF) == 12)
                region = layer != 0 ? &B : &A;
            MakeRoomShell3D(n, s, region);
        });
        // A wall whose middle lies on the perimeter line is an outer wall:
        // the exterior build made it, so its middle must lie inside the
        // perimeter drawn 1 mm in (a negative distance draws it out, as the
        // room shells' region above is).
        A = GaisyuModule::CreateStoreyPerimeterRgn(s, 1);
        B = GaisyuModule::CreateStoreyRoomsRgn(s, int16_t(-half));
        ForEachOnList(int16_t(s + 6), [&](int16_t n) {
            Make3DModule::SetMarkOwner(n, 0);
            if (IsKindOf(gDrawNode[n], ObjKind::Kabe))
                MakeNaikanKabe3D(s, n, layerOf(n) != 0 ? B : A);
        });
        progress(driver, int16_t(s + 11));
    }
    Geom3Module::CutPartObjectFaces();
    for (int16_t L = 1; L <= 3; ++L) {
        ForEachOnList(L, [&](int16_t n) {
            const DrawNode& d = gDrawNode[n];
            if (!IsKindOf(d, ObjKind::Bihin))
                return;
            Make3DModule::SetMarkOwner(n, 0);
            if (BihinModule::GetBihinDefCategory(d.Code) < 1000)
                MakeBihin3D(n, L, -1);
        });
        progress(driver, int16_t(L + 14));
    }
    gNaikanExists = -1;
    const QString* opening = gTextureTable.find(26);
    const int16_t map = TDModule::RegisterTextureMap(opening ? *opening : QString(), QString(), 0);
    const MapAttrRec* attr = gTDMapAttr.find(map);
    if (!attr || (attr->flags & 1) == 0)
        TDModule::SetMarkTypeVisible(43, 0);
    gLegacyFaceMarks = 0;
    TDMarkModule::FreeMarkSnapshot();
}

void MakeNaikan3D(TDClass& driver) { MakeNaikan3D(&driver); }

} // namespace NaikanModule
