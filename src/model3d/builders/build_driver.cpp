/*
 * Turns the plan into a 3D model by walking numbered draw lists and calling a builder for what
 * each node is. A full build empties the model and remakes the derived plan objects, then goes
 * from roofs through slabs, foundations and walls to fittings, site and interior, and ends with
 * the cutting of faces and the rehash of vertices. The interior build skips that start and works
 * on the model as it stands. Both reach the builders through the table that Builders() returns.
 */
#include "model3d/builders/build_driver.h"
#include "model3d/builders/fitting_textures.h"

#include <algorithm>
#include <optional>

#include "model3d/builders/coplanar_cut.h"
#include "model3d/builders/exterior_walls.h"
#include "model3d/builders/interior_model.h"
#include "model3d/builders/mark_owner.h"
#include "model3d/builders/parapet_walls.h"
#include "model3d/builders/plan_index.h"
#include "model3d/builders/roof_edge_walls.h"
#include "model3d/builders/roof_faces.h"
#include "model3d/builders/roof_items_3d.h"
#include "model3d/builders/solids.h"
#include "model3d/builders/stairs_3d.h"
#include "model3d/builders/wall_outline.h"
#include "model3d/store/face_marks.h"
#include "model3d/store/material_categories.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/shape_readers.h"
#include "model3d/store/td_class.h"
#include "plan/derived/perimeter.h"
#include "plan/derived/rebuild.h"
#include "plan/model/bihin_catalog.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/storey_levels.h"
#include "plan/model/storeys.h"
#include "plan/model/wall_class.h"
#include "plan/polygons/polygon_offset.h"
#include "plan/polygons/regions.h"
#include "platform/ui/form.h"
#include "program/change_stamps.h"
#include "program/program_globals.h"

vb::Array<int16_t> gTateguMarkSerial;

namespace {

constexpr int16_t kHourglass = 11;
constexpr int16_t kSlotStorey1Slab = 6, kSlotUpperSlab = 21;

BuilderCalls& table()
{
    static BuilderCalls calls = DefaultBuilders();
    return calls;
}

QString slotName(int16_t slot)
{
    const QString* name = gTextureTable.find(slot);
    return name ? *name : QString();
}

int16_t layerOf(int16_t node)
{
    const int16_t* l = gNodeLayer.find(node);
    return l ? *l : 0;
}

// The stored count is held between 0 and the size of the array: a count of 5 over 4 points gives
// 4. The span looks into the node's own storage and must not outlive a change to it.
std::span<const PlanPoint> pointsOf(const DrawNode& n)
{
    const int32_t count = std::clamp<int32_t>(n.PointCount, 0, int32_t(n.Points.size()));
    return {n.Points.data(), std::size_t(count)};
}

void owner(int16_t node) { Make3DModule::SetMarkOwner(node, 0); }

void report(TDClass& driver, int16_t step) { driver.ThrowEventProgress(step); }

const KabeRec* wallOf(const DrawNode& n) { return n.RecIndex >= 0 ? gKabeRec.find(n.RecIndex) : nullptr; }

int32_t heightAt(const vb::Array<int32_t>& a, int32_t i)
{
    const int32_t* v = a.find(i);
    return v ? *v : 0;
}

} // namespace

// A height of 2400 and a top of 2700 give a shift of 300. The difference is taken in 64 bits and
// clamped, since two int32_t values can lie further apart than one can hold.
int32_t Make3DModule::WallTopShift(const KabeRec& w)
{
    const int32_t height = heightAt(w.Heights1, 0);
    const int32_t top = heightAt(w.Heights2, 0);
    // A top of 0 is a wall as high as its height, not one sunk below its base.
    return top == 0 ? 0 : int32_t(std::clamp<int64_t>(int64_t(top) - height, INT32_MIN, INT32_MAX));
}

namespace {

// Chooses the builder by LineType, storey, layer and whether the midpoint lies outside the region.
// Just the first two points are used, so a wall is one straight segment here. A type that fits no
// branch makes nothing.
void buildWall(int16_t storey, int16_t node, const PlanRegion& region)
{
    const DrawNode& n = gDrawNode[node];
    const KabeRec* w = wallOf(n);
    if (!w || n.PointCount < 2 || !n.Points.inRange(1))
        return;
    const BuilderCalls& b = Builders();
    const PlanPoint p0 = n.Points[0], p1 = n.Points[1];
    const int16_t type = w->LineType, layer = layerOf(node);
    // A null region makes this true, so on a storey without a perimeter the walls are built as
    // outer ones.
    const bool outside = Make3DModule::IsSegmentMidOutsideRgn(&region, node);
    const int32_t h0 = heightAt(w->Heights1, 0);
    auto kabe = [&] { b.MakeKabe3D(storey, p0, p1, h0, Make3DModule::WallTopShift(*w), 0, -1, 0, 0, 0, 0); };
    if (type == 0) {
        if (outside) {
            kabe();
        } else if (layer != 0) {
            // Inside the perimeter, a wall on a layer other than 0 is still built if its midpoint
            // lies in no room of that layer. The 64-bit sum keeps large coordinates from
            // overflowing.
            const PlanPoint mid{int32_t((int64_t(p0.x) + p1.x) / 2), int32_t((int64_t(p0.y) + p1.y) / 2)};
            if (TDDriver::IsPointOutsideRooms(mid, storey, layer))
                kabe();
        }
        return;
    }
    if (type == 1) {
        if (!outside)
            return;
        // On storey 1 the base level goes into the height, not the bottom: with base level 500 and
        // h0 2400, a layer 0 panel starts at 0 and is 2900 high. Upstairs, with base level 3300,
        // it starts at 3300 and is 2400 high.
        if (storey == 1) {
            const int32_t bottom =
                layer != 0 ? CommonETCModule::GetFloorLevel(0) + FileIOModule::GetStoreyTableValue(1, layer) : 0;
            b.MakeVerticalPanel3D(p0, p1, bottom, CommonETCModule::GetStoreyBaseLevel(1) + h0);
        } else {
            b.MakeVerticalPanel3D(p0, p1, CommonETCModule::GetStoreyBaseLevel(storey), h0);
        }
        return;
    }
    if (type == 3) {
        if (storey == 1)
            b.AddColumnAt(p0);
        return;
    }
    // Storey 1 asks IsSagariKabe about the wall record, while the upper storeys go by the type
    // number. Type 20 is told apart from the others by the flag -1.
    const bool hanging = storey == 1 ? VozurModule::IsSagariKabe(n.RecIndex) != 0
                                     : (type == 4 || type == 19 || type == 20);
    if (hanging && outside)
        b.MakeSagariKabe3D(storey, p0, p1, h0, type == 20 ? -1 : 0);
}

// The passes depend on their order: BeginHouseBuild remakes derived objects before the lists are
// walked, and the cutting waits until the faces exist. A nonzero all asks for the interior even if
// the driver is set to house or exterior only.
void fullBuild(TDClass& driver, int16_t& all)
{
    const TDXModule::UnreadableModelsReport unreadable;
    const BuilderCalls& b = Builders();
    driver.raiseBegin();
    const int pointer = platform::screenMousePointer();
    platform::setScreenMousePointer(kHourglass);
    Make3DModule::BeginHouseBuild();
    // Done after BeginHouseBuild has remade the derived objects and added the parapets, so the
    // walls are classified as the builders will meet them.
    for (int16_t s = 1; s <= 3; ++s)
        KabeModule::ClassifyKabeByRegion(s);
    b.BuildStoreyTables();

    // Roof planes, through their visible copies.
    ForEachOnList(13, [&](int16_t v) {
        const DrawNode& copy = gDrawNode[v];
        if (!IsKindOf(copy, ObjKind::YanePlane) || copy.PointCount < 1)
            return;
        // The copy supplies the outline and the storey, but the record and the mark owner come
        // from the source node it links to. A copy whose source or roof record is missing is
        // passed over.
        const int16_t src = copy.QueryLink;
        const DrawNode* source = gDrawNode.find(src);
        const int16_t rec = source ? source->RecIndex : int16_t(-1);
        if (rec < 0 || !gYaneRec.find(rec))
            return;
        owner(src);
        const PointArray pts = copy.Points;
        const int16_t top = b.MakeYane3D(rec, pts, copy.PointCount, CommonETCModule::GetFloorLevel(copy.Code),
                                         copy.Code);
        // Looked up again after the call, so no record pointer taken before the builder ran is
        // relied on.
        if (YanePlaneRec* again = gYaneRec.find(gDrawNode[src].RecIndex))
            again->Value4 = top;
    });
    report(driver, 1);

    ForEachOnList(10, [&](int16_t n) {
        const DrawNode& d = gDrawNode[n];
        if (!IsKindOf(d, ObjKind::YaneEdge) || !d.Points.inRange(1))
            return;
        owner(n);
        b.MakeYaneEdgeLine3D(d.Code, d.Points[0], d.Points[1]);
    });
    report(driver, 2);

    // Slabs of flagged rooms.
    ForEachOnList(1, [&](int16_t n) {
        const DrawNode& d = gDrawNode[n];
        if (d.Kind != ObjKind::Room || (d.Code & 0x80) == 0)
            return;
        const int16_t layer = layerOf(n);
        const RoomRec* r = d.RecIndex >= 0 ? gRoomRec.find(d.RecIndex) : nullptr;
        // With L = 300, R = 50 and B = 500, a layer 1 slab starts at 650 and is 200 thick, so its
        // top is at 850. A layer 0 slab starts at 0 and is 350 high.
        const int32_t L = FileIOModule::GetStoreyTableValue(1, layer), B = CommonETCModule::GetStoreyBaseLevel(1),
                      R = r ? r->FloorHeight : 0;
        const bool flagged = (d.Code & 0x100) != 0;
        // Layer 1 is raised with or without bit 0x100, layer 0 in neither case, and other layers
        // when the bit is clear.
        const bool raised = (layer == 1 && flagged) || (layer != 0 && !flagged);
        owner(n);
        const PointArray pts = d.Points;
        b.AddExtrudedOutline(pts, d.PointCount, raised ? L + R + B - 200 : 0, int16_t(layer == 1 ? 200 : L + R),
                             slotName(kSlotStorey1Slab), flagged ? 0 : -1, layer == 1 ? -1 : 0);
    });
    report(driver, 3);
    for (int16_t s = 2; s <= 3; ++s) {
        ForEachOnList(s, [&](int16_t n) {
            const DrawNode& d = gDrawNode[n];
            if (d.Kind != ObjKind::Room || (d.Code & 0x80) == 0)
                return;
            const RoomRec* r = d.RecIndex >= 0 ? gRoomRec.find(d.RecIndex) : nullptr;
            owner(n);
            const PointArray pts = d.Points;
            b.AddExtrudedOutline(pts, d.PointCount,
                                 CommonETCModule::GetStoreyBaseLevel(s) +
                                     FileIOModule::GetStoreyTableValue(s, layerOf(n)),
                                 r ? r->FloorHeight : 0, slotName(kSlotUpperSlab), -1, -1);
        });
        report(driver, int16_t(s + 2));
    }

    // Foundations.
    ForEachOnList(7, [&](int16_t n) {
        // List 7 is walked here for the foundations and again below, as storey 1, for the walls. A
        // wall passes its node index along; a perimeter passes -1 in its place.
        owner(n);
        const DrawNode& d = gDrawNode[n];
        const PointArray pts = d.Points;
        if (IsKindOf(d, ObjKind::Kabe) && KabeModule::IsKabe(d.RecIndex) && KabeModule::IsKabeBit8Clear(d.RecIndex))
            b.AddFoundation(pts, d.PointCount, n);
        else if (IsKindOf(d, ObjKind::Gaisyu))
            b.AddFoundation(pts, d.PointCount, -1);
    });
    report(driver, 6);

    {
        // The walls change no plan node: their lookups are made once for all.
        const Make3DModule::PlanIndexScope frozen;
        for (int16_t s = 1; s <= 3; ++s) {
            PlanRegion region;
            // A negative index or a missing node leaves the region null, and buildWall then takes
            // the walls of the storey as outer ones.
            const int16_t per = Make3DModule::StoreyPerimeter(s);
            if (const DrawNode* p = per >= 0 ? gDrawNode.find(per) : nullptr) {
                const auto pts = pointsOf(*p);
                // Every building of the storey: a wall of the second one is
                // not standing outside the first.
                region = GaisyuModule::CreateOffsetPolygonRgn(pts, int16_t(pts.size()), gKabeAtu[1]);
            }
            ForEachOnList(int16_t(s + 6), [&](int16_t n) {
                owner(n);
                const DrawNode& d = gDrawNode[n];
                if (IsKindOf(d, ObjKind::Gaisyu))
                    b.MakeGaisyu3D(s, n);
                else if (IsKindOf(d, ObjKind::Kabe))
                    buildWall(s, n, region);
            });
            report(driver, int16_t(s + 6));
        }
    }

    ForEachOnList(12, [&](int16_t n) {
        owner(n);
        const DrawNode& d = gDrawNode[n];
        if (IsKindOf(d, ObjKind::Douma))
            b.MakeDouma3D(n);
        else if (IsKindOf(d, ObjKind::Entotu))
            b.MakeEntotu3D(n);
        else if (IsKindOf(d, ObjKind::RoofWind))
            b.MakeRoofWindow3D(n);
        else if (IsKindOf(d, ObjKind::Bihin))
            b.MakeBihin3D(n, 0, -1);
    });
    report(driver, 10);
    b.MakeYaneJoinLines3D();
    b.MakeKaidan3D();

    // Stays false when the driver is set to house only, since list 11 is not walked then; a ground
    // plane is added in place of the site.
    bool siteMade = false;
    if (driver.HouseOnly() == 0) {
        ForEachOnList(11, [&](int16_t n) {
            const DrawNode& d = gDrawNode[n];
            if (IsKindOf(d, ObjKind::Buhin) && d.RecIndex != -1) {
                if (gNoTateguModel == 0) {
                    owner(n);
                    b.MakePartObject3D(n);
                }
            } else if (IsKindOf(d, ObjKind::Site) && (d.Code & 0x20) == 0) {
                owner(n);
                b.MakeGround3D(n);
                siteMade = true;
            } else if (IsKindOf(d, ObjKind::Bihin) && gNoTateguModel == 0) {
                owner(n);
                b.MakeBihin3D(n, 0, -1);
            }
        });
    }
    for (int16_t s = 1; s <= 3; ++s)
        ForEachOnList(CommonETCModule::ClampStorey(s), [&](int16_t n) {
            const DrawNode& d = gDrawNode[n];
            // Items on the storey lists are built from category 2000 up, whatever HouseOnly and
            // gNoTateguModel say.
            if (IsKindOf(d, ObjKind::Bihin) && BihinModule::GetBihinDefCategory(d.Code) > 1999) {
                owner(n);
                b.MakeBihin3D(n, s, -1);
            }
        });
    // Both 1 and 2 pass the test for more than 0 in BeginHouseBuild, so moving on to 2 still lets
    // the next build index the mark snapshot.
    if (gLegacyFaceMarks == 1)
        gLegacyFaceMarks = 2;
    if ((driver.HouseOnly() == 0 && driver.GaikanOnly() == 0) || all != 0)
        b.MakeNaikan3D(driver);
    // Reported whether or not the interior was built; steps 11 to 17 are not reported from this
    // function.
    report(driver, 18);
    if (!siteMade)
        b.AddGroundPlane();
    // The cut comes after the builders, so that it finds the faces they made, and before the
    // rehash, because its pieces add vertices.
    if (gNoTateguModel == 0)
        Geom3Module::CutPartObjectFaces();
    TDModule::RehashVertices();
    platform::setScreenMousePointer(pointer);
    gModelBuilt = -1;
    driver.raiseDone(true);
}

void interiorBuild(TDClass& driver) { TDDriver::MakeNaikan(driver); }

void fullBuildEntry(TDClass& driver, int16_t& all) { TDDriver::Make3DAllData(driver, all); }

} // namespace

BuilderCalls DefaultBuilders()
{
    // A member added to BuilderCalls has to be filled here too: the empty braces would leave it
    // null, and the driver calls through the table without testing for that.
    BuilderCalls c{};
    c.MakeYane3D = Make3DModule::MakeYane3D;
    c.MakeYaneEdgeLine3D = Make3DModule::MakeYaneEdgeLine3D;
    c.MakeGaisyu3D = Make3DModule::MakeGaisyu3D;
    c.MakeKabe3D = Make3DModule::MakeKabe3D;
    c.MakeVerticalPanel3D = Make3DModule::MakeVerticalPanel3D;
    c.MakeSagariKabe3D = Make3DModule::MakeSagariKabe3D;
    c.MakeDouma3D = YaneModule::MakeDouma3D;
    c.MakeEntotu3D = YaneModule::MakeEntotu3D;
    c.MakeRoofWindow3D = YaneModule::MakeRoofWindow3D;
    c.MakeBihin3D = NaikanModule::MakeBihin3D;
    c.MakeYaneJoinLines3D = Make3DModule::MakeYaneJoinLines3D;
    c.MakeKaidan3D = KaidanModule::MakeKaidan3D;
    c.MakePartObject3D = Make3DModule::MakePartObject3D;
    c.MakeGround3D = Make3DModule::MakeGround3D;
    c.MakeNaikan3D = NaikanModule::MakeNaikan3D;
    c.BuildStoreyTables = Make3D4Module::BuildStoreyTables;
    c.AddExtrudedOutline = TDModule::AddExtrudedOutline;
    c.AddFoundation = TDModule::AddFoundation;
    c.AddColumnAt = TDModule::AddColumnAt;
    c.AddGroundPlane = TDModule::AddGroundPlane;
    return c;
}

BuilderCalls& Builders() { return table(); }

namespace TDDriver {

void Make3DAllData(TDClass& driver, int16_t& all) { fullBuild(driver, all); }

// Does not call BeginHouseBuild, so the model is not emptied and the derived objects are not
// remade. gNaikanExists, set at the end, goes back to 0 with the next house build.
void MakeNaikan(TDClass& driver)
{
    const TDXModule::UnreadableModelsReport unreadable;
    driver.raiseBegin();
    platform::setScreenMousePointer(kHourglass);
    report(driver, 1);
    TDModule::RehashVertices();
    Builders().MakeNaikan3D(driver);
    driver.raiseProgress(100);
    gNaikanExists = -1;
    driver.raiseDone(true);
}

// Layer and kind are tested before a region is made, which is the costlier step. A storey with no
// room on that layer gives true.
bool IsPointOutsideRooms(PlanPoint p, int16_t storey, int16_t layer)
{
    bool outside = true;
    ForEachOnList(CommonETCModule::ClampStorey(storey), [&](int16_t n) {
        if (!outside)
            return;
        const DrawNode& d = gDrawNode[n];
        if (layerOf(n) != layer || !IsKindOf(d, ObjKind::Room))
            return;
        const auto pts = pointsOf(d);
        const PlanRegion r = GaisyuModule::CreateOffsetPolygonRgn(pts, int16_t(pts.size()), int16_t(-gKabeAtu[1]));
        if (r.contains(p))
            outside = false;
    });
    return outside;
}

} // namespace TDDriver

namespace Make3DModule {

bool IsSegmentMidOutsideRgn(const PlanRegion* region, int16_t node)
{
    if (!region || region->isNull())
        return true;
    const DrawNode* d = gDrawNode.find(node);
    if (!d || d->PointCount < 2 || !d->Points.inRange(1))
        return true;
    const PlanPoint a = d->Points[0], b = d->Points[1];
    return !region->contains(int32_t((int64_t(a.x) + b.x) / 2), int32_t((int64_t(a.y) + b.y) / 2));
}

void InstallBuildDriver() { TDClass::SetBuildProcedures(fullBuildEntry, interiorBuild); }

// Has to run before a builder does. Clearing the used flags is what lets pieceSerial and
// AddOffsetFaceCopy take the serials of the last build again, so the same faces can come back
// under the same marks.
void BeginHouseBuild()
{
    gNaikanExists = 0;
    TDModule::InitModel();
    // The generated roofs and walls are made again from the plan: a drawing
    // that was saved or backed up stays so, as looking at it changes nothing.
    const bool saved = CommonModule::IsModifiedSinceSave() == 0;
    // Both states are read before RebuildDerivedObjects can change them, and each is put back by
    // itself, since a drawing can be saved but not yet backed up.
    const bool backedUp = CommonModule::IsModifiedSinceBackup() == 0;
    CommonVozurModule::RebuildDerivedObjects();
    if (saved)
        CommonModule::MarkSaved();
    if (backedUp)
        CommonModule::MarkBackedUp();
    CADSubModule::AddParapetWalls();
    BeginTateguBuild();
    TDMarkModule::CompactMarks();
    // Serials of the last build free again for this one.
    TDMarkModule::ResetMarkUsedFlags();
    if (gLegacyFaceMarks > 0)
        TDMarkModule::IndexMarkSnapshot();
}

} // namespace Make3DModule
