// The roof tools of the plan window: the dispatch of the roof palette's
// tool, the starters of eaves and roof input and of roof selection, the
// one-shot operations on the current storey's roofs, the set-up of a new
// eaves outline and the palette opened on a selected roof plane.
#include <cmath>

#include "app/vozur_form.h"
#include "elements/structure/roofs/yane_module.h"
#include "plan/model/design_outline.h"
#include "plan/model/file_io.h"
#include "plan/draw/plan_draw_points.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/storey_levels.h"
#include "plan/model/undo.h"
#include "plan/derived/perimeter.h"
#include "plan/derived/rebuild.h"
#include "platform/vb/numeric.h"

namespace {
// A palette value as a whole millimetre count; values beyond 32 bits read 0.
int32_t toLong(double v)
{
    if (!(std::fabs(v) < 2147483647.0))
        return 0;
    return vb::CLng(v);
}

// The storey's rooms have an outline of at least one point.
bool storeyHasRooms(VozurForm& f)
{
    PointArray pts;
    int16_t n = 0;
    GaisyuModule::GetRoomsOutlineAll(f.GetRoomType(), pts, n);
    return n > 0;
}
} // namespace

// The automatic roof data of every storey (the automatic eaves outlines and
// the roofs made from them) go once the user's own first eaves outline or
// roof plane is drawn, so that the roofs come from the user's input from
// then on; PrepareNokiOutlines makes the automatic ones again where the user
// drew none. They go on the undo record with the new element: one undo takes
// it away and brings them back. Only what is cleared here is deleted: a
// selection left on the list is released first, not deleted with them.
void VozurForm::replaceAutoRoofData(int16_t drawn)
{
    CommonModule::ClearSelectionChain(10);
    CommonETCModule::SelectFlaggedObjectsOfKind(10, ObjKind::Noki);
    CommonETCModule::SelectObjectsOfKind(10, ObjKind::AutoNoki);
    CommonETCModule::SelectFlaggedObjectsOfKind(10, ObjKind::YanePlane);
    if (gSelectChain[10].First == -1) {
        UndoModule::RecordNewAdded(drawn);
        return;
    }
    UndoModule::RecordDeleted(10, false);
    UndoModule::RecordAdded(drawn);
}

void VozurForm::CmdInputYane()
{
    // The eaves outlines are made again from the rooms: no change of the
    // user's, so a saved drawing stays saved.
    FileIOModule::RemakeDerived(YaneModule::PrepareNokiOutlines);
    YanePalette& palette = YaneSelectForm.get();
    const QString mode = palette.GetMode();
    if (mode == QLatin1String("select"))
        CmdYaneSelect();
    else if (mode == QLatin1String("tuma"))
        CmdNokiSet();
    else if (mode == QLatin1String("douma"))
        CmdDoumaInput();
    else if (mode == QLatin1String("kEntotu"))
        CmdEntotuInput();
    else if (mode == QLatin1String("kMado"))
        CmdRoofWindowInput();
    // Any other tool: the running command goes on.
    YaneSelectForm.get().Show();
    DrawVozur();
}

void VozurForm::CmdYaneSelect() { startCommand(10, false); }

void VozurForm::CmdInputNokiBox()
{
    CancelCommand(28);
    curCmd = 28;
    gridDispFlag = true;
    DrawVozur();
}

void VozurForm::CmdInputNokiPolygon()
{
    CancelCommand(29);
    curCmd = 29;
    gridDispFlag = true;
    DrawVozur();
}

void VozurForm::CmdYaneBox()
{
    CancelCommand(38);
    curCmd = 38;
    gridDispFlag = true;
    DrawVozur();
}

void VozurForm::CmdYanePolygon()
{
    CancelCommand(39);
    curCmd = 39;
    gridDispFlag = true;
    DrawVozur();
}

void VozurForm::CmdYaneYosemune()
{
    CancelCommand(curCmd);
    if (curKai < 1 || curKai > 3)
        return;
    if (storeyHasRooms(*this)) {
        CommonVozurModule::RebuildRoofGroup(curKai);
        YaneModule::BindPartsToYane();
    }
    DrawVozur();
}

void VozurForm::CmdAutoHahu()
{
    CancelCommand(curCmd);
    if (storeyHasRooms(*this))
        YaneModule::MakeAutoHahuToi(curKai, -1);
    DrawVozur();
}

void VozurForm::CmdAutoToi()
{
    CancelCommand(curCmd);
    if (storeyHasRooms(*this))
        YaneModule::MakeAutoHahuToi(curKai, 0);
    DrawVozur();
}

void VozurForm::CmdAutoNokiToNoki()
{
    CancelCommand(curCmd);
    YaneModule::PrepareNokiOutlines();
    int16_t n = Drawlinks[10].First;
    for (int32_t guard = 0; IsNodeIndex(n) && guard <= gDrawNode.ubound(); ++guard) {
        DrawNode& d = gDrawNode[n];
        if (IsKindOf(d, ObjKind::Noki) && d.Code == curKai && d.Generated != 0) {
            d.Generated = 0;
            if (d.RecIndex < 0 || !gNokiRec.find(d.RecIndex)) {
                const int16_t r = FileIOModule::AllocNokiRec();
                if (NokiRec* rec = gNokiRec.find(r); rec && r >= 0) {
                    // A record from the free list keeps nothing of its last outline.
                    *rec = NokiRec{};
                    rec->Owner = n;
                    rec->NokiHeight = CommonETCModule::GetFloorLevel(curKai);
                    rec->Pitch = gGaiyou.Siyou[0];
                    rec->Overhang = toLong(gGaiyou.Siyou[1]);
                    gDrawNode[n].RecIndex = r;
                }
            }
            CommonModule::ClearSelectionChain(10);
            CommonETCModule::SelectFlaggedObjectsOfKindAndCode(10, ObjKind::YanePlane, curKai);
            CommonETCModule::DeleteSelectedObjects(10);
            DrawVozur();
        }
        // Read after the deletion: only roof planes went, never this outline.
        n = gDrawNode[n].Next;
    }
}

void VozurForm::SetupNokiBase(int16_t node)
{
    DrawNode* d = gDrawNode.find(node);
    if (!d || node < 0)
        return;
    d->Kind = ObjKind::Noki;
    d->Code = curKai;
    // The roof generator raises an outline's edges inward only for the order
    // of a room's corners (clockwise on the screen): an outline drawn the
    // other way round is stored in that order, or it would make no roof.
    if (d->PointCount >= 3 && CommonETCModule::PolygonArea2(d->Points, d->PointCount) < 0)
        CommonVozurModule::ReversePoints(d->Points, d->PointCount);
    const int16_t r = FileIOModule::AllocNokiRec();
    NokiRec* rec = gNokiRec.find(r);
    if (!rec || r < 0)
        return;
    d->RecIndex = r;
    YanePalette& p = YaneSelectForm.get();
    rec->Owner = node;
    rec->NokiHeight = toLong(p.GetNokiHeight());
    rec->Pitch = float(p.GetNokiKoubai());
    const int32_t overhang = toLong(p.GetNokinode());
    // An outline that makes no roof of its own keeps its overhang negated.
    rec->Overhang = p.GetMakeYaneFlag() != 0 ? overhang : -overhang;
    rec->PassValue = p.GetSuiheiNokiUra();
    replaceAutoRoofData(node);
}

void VozurForm::CmdChangeYane()
{
    const DrawLink* chain = gSelectChain.find(10);
    const int16_t node = chain ? chain->First : int16_t(-1);
    const DrawNode* d = gDrawNode.find(node);
    // Only a roof plane's record is read as one.
    if (!d || node < 0 || !IsKindOf(*d, ObjKind::YanePlane))
        return;
    const YanePlaneRec* rec = d->RecIndex >= 0 ? gYaneRec.find(d->RecIndex) : nullptr;
    if (!rec)
        return;
    selectNode = node;
    YanePalette& p = YaneSelectForm.get();
    p.SetYaneChangeMode(-1);
    const double h = double(CommonETCModule::GetFloorLevel(curKai)) + rec->BaseHeight;
    p.SetNokiHeight(toLong(h));
    p.SetNokiKoubai(float(rec->Pitch * 10));
    p.SetSuiheiNokiUra(rec->Value1);
    p.Show();
}
