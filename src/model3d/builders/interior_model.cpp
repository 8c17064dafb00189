#include "model3d/builders/interior_model.h"

#include "model3d/builders/coplanar_cut.h"
#include "model3d/builders/mark_owner.h"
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
#include "program/pending.h"
#include "program/program_globals.h"

namespace Make3DModule {

void MakePartObject3D(int16_t)
{
    NotePendingService("Make3DModule::MakePartObject3D");
}

void MakeGround3D(int16_t)
{
    NotePendingService("Make3DModule::MakeGround3D");
}

} // namespace Make3DModule

namespace NaikanModule {

void MakeBihin3D(int16_t, int16_t, int16_t)
{
    NotePendingService("NaikanModule::MakeBihin3D");
}

void MakeNaikanKabe3D(int16_t, int16_t, const PlanRegion&)
{
    NotePendingService("NaikanModule::MakeNaikanKabe3D");
}

namespace {

int16_t layerOf(int16_t node)
{
    const int16_t* l = gNodeLayer.find(node);
    return l ? *l : 0;
}

void progress(TDClass* driver, int16_t step)
{
    if (driver)
        driver->ThrowEventProgress(step);
}

} // namespace

void MakeNaikan3D(TDClass* driver)
{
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
        A = GaisyuModule::CreateStoreyPerimeterRgn(s, 0);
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
