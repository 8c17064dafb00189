/*
 * Runs one blocking pass that turns the plan's drawing lists into 3D geometry. BuildHouseModel
 * holds off a second run, opens the wait screen and calls build, which walks the lists in a fixed
 * order and hands nodes to the functions of the table Builders() returns. The mark owner is state
 * shared with those functions, so a node is named through owner just before its own builder runs.
 * An exception from a step skips the steps after it and ends in BuildHouseModel, which clears
 * gHouseModelReady.
 */
#include "app/house_model_build.h"

#include <algorithm>
#include <exception>

#include <QCoreApplication>
#include <QString>

#include "app/wait_form.h"
#include "elements/fixtures/bihin_module.h"
#include "model3d/builders/build_driver.h"
#include "model3d/builders/mark_owner.h"
#include "model3d/builders/parapet_walls.h"
#include "model3d/builders/plan_index.h"
#include "model3d/store/face_marks.h"
#include "model3d/store/material_categories.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/shape_readers.h"
#include "model3d/store/td_class.h"
#include "plan/derived/rebuild.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/bihin_catalog.h"
#include "plan/model/design_outline.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/storey_levels.h"
#include "plan/model/storeys.h"
#include "plan/model/wall_class.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/form.h"
#include "platform/vb/error.h"

namespace {

constexpr int kArrowHourglass = 13;
// Must match the last value build passes to progress, which is 11, as the wait window takes it for
// its maximum.
constexpr int16_t kSteps = 11;
constexpr int16_t kSlotPorch = 6, kSlotWall1 = 3, kSlotWall2 = 10;
const QString kMessage = QStringLiteral("３次元データ作成中．．．");

// BuildScreen processes events while it opens, so a second call can arrive before the first has
// finished.
bool gRunning = false;

// A slot missing from the table gives an empty name, and the slab is still handed to its builder.
QString slotName(int16_t slot)
{
    const QString* name = gTextureTable.find(slot);
    return name ? *name : QString();
}

// Null for a node without a record as well as for an index the table does not hold; callers must
// test it.
const KabeRec* wallOf(const DrawNode& d) { return d.RecIndex >= 0 ? gKabeRec.find(d.RecIndex) : nullptr; }

// An array without an element 0 reads as 0.
int32_t firstOf(const vb::Array<int32_t>& a)
{
    const int32_t* v = a.find(0);
    return v ? *v : 0;
}

// Both tests are needed: PointCount alone does not prove that the array reaches index 1.
bool hasTwoPoints(const DrawNode& d) { return d.PointCount >= 2 && d.Points.inRange(1); }

void owner(int16_t node) { Make3DModule::SetMarkOwner(node, 0); }

void progress(int16_t step) { WaitForm::instance().SetValue(step); }

// The wait window and the pointer as they were, on every way out.
class BuildScreen {
public:
    // The pointer is read in the initialiser, before the hourglass replaces it, so that close can
    // put the old one back.
    BuildScreen() : pointer_(platform::screenMousePointer())
    {
        platform::setScreenMousePointer(kArrowHourglass);
        WaitForm& w = WaitForm::instance();
        w.SetMessage(kMessage);
        w.SetMax(kSteps);
        w.show();
        // Lets the window paint before the build takes over this thread.
        QCoreApplication::processEvents();
    }
    ~BuildScreen() { close(); }
    BuildScreen(const BuildScreen&) = delete;
    BuildScreen& operator=(const BuildScreen&) = delete;
    // After a good build this is called by hand and then again by the destructor, where closed_
    // makes it do nothing. After a failure the destructor alone runs it, at the end of the block
    // and so before the message boxes.
    void close()
    {
        if (closed_)
            return;
        closed_ = true;
        WaitForm::unload();
        platform::setScreenMousePointer(pointer_);
    }

private:
    int pointer_;
    bool closed_ = false;
};

// The slabs of the no-walls rooms of one storey.
void buildSlabs(int16_t storey)
{
    const BuilderCalls& b = Builders();
    // Storey 1 stands at 0; storey 2 asks for level 1 and storey 3 for level 2.
    const int32_t base = storey == 1 ? 0 : CommonETCModule::GetFloorLevel(int16_t(storey - 1));
    // Height counts as well as storey: an upper slab whose base lies below gDouHeight takes slot
    // 3, one at or above it slot 10.
    const int16_t slot = storey == 1 ? kSlotPorch : base < gDouHeight ? kSlotWall1 : kSlotWall2;
    ForEachOnList(storey, [&](int16_t n) {
        const DrawNode& d = gDrawNode[n];
        if (d.Kind != ObjKind::Room || (d.Code & 0x80) == 0)
            return;
        const RoomRec* r = d.RecIndex >= 0 ? gRoomRec.find(d.RecIndex) : nullptr;
        if (!r)
            return;
        owner(n);
        const PointArray pts = d.Points;
        b.AddExtrudedOutline(pts, d.PointCount, base, r->FloorHeight, slotName(slot), 0, storey == 1 ? 0 : -1);
    });
}

// The perimeter and the walls of one storey.
void buildStoreyWalls(int16_t storey)
{
    const BuilderCalls& b = Builders();
    const int16_t list = CommonETCModule::GetKabeListOfStorey(storey);
    // Two passes over the same list, so the perimeter nodes are all built before the first wall,
    // whatever their order in the list.
    ForEachOnList(list, [&](int16_t n) {
        if (!IsKindOf(gDrawNode[n], ObjKind::Gaisyu))
            return;
        owner(n);
        b.MakeGaisyu3D(storey, n);
    });
    ForEachOnList(list, [&](int16_t n) {
        const DrawNode& d = gDrawNode[n];
        const KabeRec* w = IsKindOf(d, ObjKind::Kabe) ? wallOf(d) : nullptr;
        if (!w || !hasTwoPoints(d))
            return;
        const PlanPoint p0 = d.Points[0], p1 = d.Points[1];
        const int32_t a4 = firstOf(w->Heights1);
        const int16_t type = w->LineType;
        owner(n);
        // Storey 1 has rules of its own: a full wall is recognised by IsKabe instead of by type 0,
        // and type 3 gives a column, which the upper storeys do not build.
        if (storey == 1) {
            if (KabeModule::IsKabe(d.RecIndex)) {
                // A top of 0 is a wall as high as its height.
                b.MakeKabe3D(1, p0, p1, a4, Make3DModule::WallTopShift(*w), 0, -1, 0, 0, 0, 0);
            } else if (type == 1) {
                int16_t room = -1;
                // The panel stands on the floor level found at the middle of its line, while
                // panels of the upper storeys stand on the storey's base level.
                const int32_t level = KaidanModule::GetFloorLevelAt(CommonModule::Midpoint(p0, p1),
                                                                    CommonETCModule::ClampStorey(1), 1, room, -1,
                                                                    512, -1);
                b.MakeVerticalPanel3D(p0, p1, level, a4);
            } else if (type == 3) {
                b.AddColumnAt(p0);
            } else if (type == 4) {
                b.MakeSagariKabe3D(1, p0, p1, a4, 0);
            }
            return;
        }
        if (type == 0)
            b.MakeKabe3D(storey, p0, p1, a4, 0, 0, -1, 0, 0, 0, 0);
        else if (type == 1)
            b.MakeVerticalPanel3D(p0, p1, CommonETCModule::GetStoreyBaseLevel(storey), a4);
        else if (type == 4)
            b.MakeSagariKabe3D(storey, p0, p1, a4, 0);
    });
}

void build()
{
    const BuilderCalls& b = Builders();
    // Fixture symbols loaded, their extents cached.
    for (int16_t d = 0; d < int16_t(gBihinDef.size()); ++d) {
        if (gBihinDef[d].UseCount > 0) {
            // The two points are thrown away; the call is made for what it loads. Definitions with
            // a UseCount of 0 are skipped.
            PlanPoint p1, p2;
            BihinModule::GetBihinPartOrigin(d, p1, p2);
        }
    }
    Make3DModule::BeginHouseBuild();
    b.BuildStoreyTables();

    // Roof planes, each owned by the roof element its visible piece links to.
    ForEachOnList(13, [&](int16_t v) {
        const DrawNode& piece = gDrawNode[v];
        // A plane needs at least three corners.
        if (!IsKindOf(piece, ObjKind::YanePlane) || piece.PointCount <= 2)
            return;
        // The link is followed only if it is a valid node index, leads to a roof plane and that
        // plane has a record; otherwise the piece is left out.
        const int16_t src = piece.QueryLink;
        const DrawNode* roof = IsNodeIndex(src) ? &gDrawNode[src] : nullptr;
        if (!roof || !IsKindOf(*roof, ObjKind::YanePlane) || roof->RecIndex < 0 || !gYaneRec.find(roof->RecIndex))
            return;
        const int16_t rec = roof->RecIndex;
        owner(src);
        const PointArray pts = piece.Points;
        // Outline and level come from the visible piece, the record from the roof element it links
        // to.
        const int16_t top = b.MakeYane3D(rec, pts, piece.PointCount, CommonETCModule::GetFloorLevel(piece.Code),
                                         piece.Code);
        // The record is looked up afresh after the builder has run. Where several pieces link to
        // one roof, Value4 keeps the result of the last.
        if (YanePlaneRec* r = gYaneRec.find(rec))
            r->Value4 = top;
    });
    progress(1);

    ForEachOnList(10, [&](int16_t n) {
        const DrawNode& d = gDrawNode[n];
        if (!IsKindOf(d, ObjKind::YaneEdge) || !hasTwoPoints(d))
            return;
        owner(n);
        b.MakeYaneEdgeLine3D(d.Code, d.Points[0], d.Points[1]);
    });
    progress(2);

    for (int16_t s = 1; s <= 3; ++s) {
        buildSlabs(s);
        // Storeys 1 to 3 report steps 3, 4 and 5 here; the wall loop further down reports 7, 8 and
        // 9.
        progress(int16_t(s + 2));
    }

    ForEachOnList(7, [&](int16_t n) {
        const DrawNode& d = gDrawNode[n];
        const KabeRec* w = IsKindOf(d, ObjKind::Kabe) ? wallOf(d) : nullptr;
        // Walls of line type 0 and perimeter nodes get a foundation, other line types none. For a
        // perimeter w is null, and its kind alone lets it through.
        if (!(w && w->LineType == 0) && !IsKindOf(d, ObjKind::Gaisyu))
            return;
        owner(n);
        const PointArray pts = d.Points;
        b.AddFoundation(pts, d.PointCount, -1);
    });
    progress(6);

    {
        // The walls change no plan node: their lookups are made once for all.
        const Make3DModule::PlanIndexScope frozen;
        for (int16_t s = 1; s <= 3; ++s) {
            buildStoreyWalls(s);
            progress(int16_t(s + 6));
        }
    }

    ForEachOnList(12, [&](int16_t n) {
        const DrawNode& d = gDrawNode[n];
        owner(n);
        if (IsKindOf(d, ObjKind::Douma))
            b.MakeDouma3D(n);
        else if (IsKindOf(d, ObjKind::Entotu))
            b.MakeEntotu3D(n);
        else if (IsKindOf(d, ObjKind::RoofWind))
            b.MakeRoofWindow3D(n);
    });
    progress(10);

    b.MakeYaneJoinLines3D();
    b.MakeKaidan3D();
    // Remembers whether a site was built, since the plain ground plane is added only when there
    // was none.
    bool site = false;
    ForEachOnList(11, [&](int16_t n) {
        const DrawNode& d = gDrawNode[n];
        if (IsKindOf(d, ObjKind::Buhin) && d.RecIndex >= 0) {
            owner(n);
            b.MakePartObject3D(n);
        } else if (IsKindOf(d, ObjKind::Site)) {
            owner(n);
            b.MakeGround3D(n);
            site = true;
        }
    });
    // Only a value of 1 moves on to 2, and this step is not reached if a builder above throws.
    if (gLegacyFaceMarks == 1)
        gLegacyFaceMarks = 2;
    progress(11);
    if (!site)
        b.AddGroundPlane();
}

} // namespace

namespace TDModule {

void BuildHouseModel()
{
    // A build started elsewhere through TDClass blocks this one too.
    if (TDClass::Building() || gRunning)
        return;
    gRunning = true;
    // This scope and the next last until the function returns, so they still hold while the
    // failure messages are shown; the wait screen lives only in the inner block.
    TDClass::BuildingScope building;
    const TDXModule::UnreadableModelsReport unreadable;
    QString failure;
    bool failed = false;
    {
        BuildScreen screen;
        // vb::RuntimeError is caught first so that its own description becomes the message; the
        // text of other standard exceptions is read in the local 8-bit encoding.
        try {
            build();
            // Closing stands inside the try, so the model is marked ready only once the wait
            // window is gone and the pointer restored.
            screen.close();
            gHouseModelReady = -1;
        } catch (const vb::RuntimeError& e) {
            failed = true;
            failure = e.description();
        } catch (const std::exception& e) {
            failed = true;
            failure = QString::fromLocal8Bit(e.what());
        }
    }
    gRunning = false;
    if (failed) {
        // The model keeps what was built; it is not whole.
        gHouseModelReady = 0;
        vb::MsgBox(failure, vb::vbCritical);
        vb::MsgBox(QStringLiteral("エラーにより中断しました。"), vb::vbCritical);
    }
}

} // namespace TDModule
