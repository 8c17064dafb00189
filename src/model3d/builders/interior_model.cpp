#include "model3d/builders/interior_model.h"

#include <algorithm>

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

void MakeNaikanKabeSolid3D(int16_t storey, int32_t bottom, int32_t top, int16_t map, bool bottomCap)
{
    const int16_t owner = Make3DModule::GetMarkOwner();
    PointArray O;
    if (!Make3D4Module::CalcWallOutline(storey, owner, O, 0) || O.size() < 4)
        return;
    for (int16_t i = 0; i < 4; ++i) {
        int32_t b0 = 0, t0 = 0;
        const vb::Array<int32_t> ring = SplitKabeSegment(storey, O[i], O[(i + 1) & 3], bottom, top, b0, t0);
        const int16_t n = int16_t(std::max<int32_t>(ring.ubound(), 0));
        if (n < 3)
            continue;   // a zero-length side gives no face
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
        TDMarkModule::ApplyFaceMark(owner, 52, Make3DModule::NextMarkSerial(), f);
        ++gTDFaceCount;
    }
    vb::Array<TDVertex> cap(3);
    const int32_t h = bottomCap ? bottom : top;
    for (int i = 0; i < 4; ++i)
        cap[i] = {O[i].x, h, O[i].y};
    const int32_t c = bottomCap ? TDModule::AddQuadFace(cap, 3, 2, 1, 0, map, 0)
                                : TDModule::AddQuadFace(cap, 0, 1, 2, 3, map, 0);
    if (c >= 0 && c < gTDFaceCount) {
        TDModule::SetFaceTextureScaleRaw(c, 32768, 32768);
        TDMarkModule::ApplyFaceMark(owner, 7, Make3DModule::NextMarkSerial(), c);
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
        // the exterior build made it, so its middle must lie inside.
        A = GaisyuModule::CreateStoreyPerimeterRgn(s, -1);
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
