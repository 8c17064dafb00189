// Room merge: the selected rooms of the storey become new rooms of one room
// type over the union of their outlines; the value text of a dimension line.
#include <vector>

#include "app/vozur_form.h"
#include "estimate/sheet_room_list.h"
#include "estimate/rooms/room_module.h"
#include "plan/model/naikan_tables.h"
#include "elements/structure/dimensions/sunpou_module.h"
#include "plan/editing/input_number_form.h"
#include "plan/editing/room_connect_dlg.h"
#include "plan/geometry/layer_codes.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/polygons/edge_list.h"
#include "plan/polygons/polygon_offset.h"

namespace {
// Merges rooms by geometry: outlines of the selected rooms on the current layer go into
// GaisyuModule's edge list, shared and inner edges drop out, and the rest is chained into new
// outlines. These are held locally while nodes are reserved, the old rooms deleted and the
// reserved nodes filled. The edge list is shared module state, so initialising, adding, splitting,
// cancelling, chaining and freeing must keep their order. CmdRoomConnect wraps this in the dialog
// and the undo point; the dimension text command stands apart.
bool onLayer(int16_t node, int16_t layer)
{
    const int16_t* l = gNodeLayer.find(node);
    return l && *l == layer;
}

std::span<const PlanPoint> outlineOf(const DrawNode& d)
{
    // Takes the smaller of the two counts, so PointCount 6 with 4 stored points gives 4, and a
    // negative count gives an empty span. The span borrows the node's array and is valid only
    // while that array stays unchanged.
    const int32_t n = std::min<int32_t>(d.PointCount, int32_t(d.Points.size()));
    return {d.Points.data(), std::size_t(std::max<int32_t>(n, 0))};
}
} // namespace

int16_t VozurForm::SerachRoomListByID(int16_t id)
{
    RoomPalette& p = RoomSelectForm.get();
    for (int16_t i = 0; i < p.ListCount(); ++i)
        if (p.ListItemData(i) == id)
            return i;
    // An id that is not in the palette falls back to entry 0, so callers can use the result as an
    // index without a test.
    return 0;
}

void VozurForm::CmdRoomConnect()
{
    RoomConnectDlgForm& dlg = RoomConnectDlgForm::instance();
    RoomPalette& palette = RoomSelectForm.get();
    for (int16_t i = 0; i < palette.ListCount(); ++i)
        dlg.SetAllList(palette.ListText(i), palette.ListItemData(i));
    for (int16_t n : SelectedNodesOf(GetRoomType())) {
        const DrawNode& d = gDrawNode[n];
        if (!IsKindOf(d, ObjKind::Room))
            continue;
        const RoomRec* rec = gRoomRec.find(d.RecIndex);
        // Rooms with label mode 3 are left out of the dialog's list only; CmdRoomConnectSub does
        // not look at the mode and merges them too.
        if (!rec || rec->LabelMode == 3)
            continue;
        const int16_t at = SerachRoomListByID(rec->RoomId);
        dlg.SetSelectList(palette.ListText(at), palette.ListItemData(at));
    }
    dlg.showModal();
    if (dlg.GetOK()) {
        // The value is used as a room type id in spite of the getter's name; no choice gives 0.
        int16_t id = int16_t(dlg.GetListIndex().value_or(0));
        CmdRoomConnectSub(id);
        // Works on the marks set by MarkTateguOnRoomOutlines within CmdRoomConnectSub, so it has
        // to follow that call.
        if (dlg.GetTateguFlag())
            CommonModule::RemoveMarkedObjects(GetTateguType());
        UndoPoint(QStringLiteral("部屋合成"));
        DrawVozur();
    }
    RoomConnectDlgForm::unload();
}

void VozurForm::CmdRoomConnectSub(int16_t id)
{
    const int16_t list = GetRoomType();
    std::vector<int16_t> rooms;
    for (int16_t n : SelectedNodesOf(list))
        if (IsKindOf(gDrawNode[n], ObjKind::Room) && onLayer(n, gCurLayer))
            rooms.push_back(n);

    GaisyuModule::InitEdgeList();
    for (int16_t n : rooms) {
        const std::span<const PlanPoint> pts = outlineOf(gDrawNode[n]);
        GaisyuModule::AddPolygonEdges(pts, int16_t(pts.size()), list);
    }
    // Splitting comes before cancelling, so that rooms sharing only part of a wall have matching
    // pieces to cancel.
    GaisyuModule::SplitEdgesAtCrossings();
    GaisyuModule::CancelSharedEdges();
    for (int16_t n : rooms) {
        const std::span<const PlanPoint> pts = outlineOf(gDrawNode[n]);
        GaisyuModule::RemoveEdgesInsidePolygon(pts, int16_t(pts.size()), 0, -1);
    }
    std::vector<std::pair<vb::Array<PlanPoint>, int16_t>> outlines;
    while (GaisyuModule::GetEdgeCount() > 0) {
        vb::Array<PlanPoint> p;
        int16_t count = 0;
        GaisyuModule::ChainEdgesToPolygon(p, count);
        // A chain without points ends the loop even if edges remain, as their number might never
        // fall to 0.
        if (count <= 0)
            break;
        outlines.emplace_back(std::move(p), count);
    }
    GaisyuModule::FreeEdgeList();

    // Every new room's node first: with the node table full the merge is
    // refused before any selected room is deleted.
    std::vector<int16_t> made;
    for (std::size_t i = 0; i < outlines.size(); ++i) {
        const int16_t n = CommonETCModule::AddDrawLink(list);
        if (n == -1) {
            for (int16_t m : made)
                CommonETCModule::DeleteDrawObject(m);
            return;
        }
        made.push_back(n);
    }

    // Needs the outlines of the old rooms, so it must run before they are deleted.
    RoomModule::MarkTateguOnRoomOutlines(list, GetTateguType());
    // Selected rooms on other layers gave no outline: they stay, unselected,
    // instead of being deleted with the merged ones.
    for (int16_t n : SelectedNodesOf(list)) {
        if (IsKindOf(gDrawNode[n], ObjKind::Room) && !onLayer(n, gCurLayer)) {
            gDrawNode[n].Kind = int16_t(gDrawNode[n].Kind & ~KindFlag::Selected);
            CommonETCModule::RemoveFromSelection(n);
        }
    }
    CommonETCModule::DeleteSelectedObjectsOfKind(list, ObjKind::Room);

    RoomPalette& palette = RoomSelectForm.get();
    const QString name = palette.ListText(SerachRoomListByID(id));
    for (std::size_t i = 0; i < made.size(); ++i) {
        const int16_t n = made[i];
        DrawNode& d = gDrawNode[n];
        const auto& [pts, count] = outlines[i];
        // redim takes the highest index, not the size: 4 points need 3.
        d.Points.redim(count - 1);
        for (int16_t k = 0; k < count; ++k)
            d.Points[k] = pts[k];
        d.PointCount = count;
        d.Kind = ObjKind::Room;
        const int16_t r = FileIOModule::AllocRoomRec(n);
        gDrawNode[n].RecIndex = r;
        RoomRec& rec = gRoomRec[r];
        // A record from the free list still holds its last room's values.
        RoomRec fresh;
        // These three fields are carried over from the allocated record; the rest returns to its
        // defaults.
        fresh.Owner = rec.Owner;
        fresh.SheetId = rec.SheetId;
        fresh.EstimateFlag = rec.EstimateFlag;
        rec = fresh;
        rec.RoomId = id;
        rec.RoomName = name;
        // Filled by the call below but not used: a merge places no fixture.
        int16_t fixture = -1;
        SheetModule::GetRoomListAttr(id, rec.WallHeight, rec.FloorHeight, rec.SheetId, rec.FillStyle, rec.Color,
                                     rec.LabelMode, rec.Flags, fixture);
        if (NaikanRoomRec* in = gNaikanRooms.find(r)) {
            // Bit 0x200 or a low digit of 11 removes the skirting, bit 0x100 the moulding. Flags
            // 0x20B give 0 and 35, 0x10B give 0 and 0, 0x001 give 60 and 35.
            in->SkirtingHeight = (rec.Flags & 0x200) ? 0 : (rec.Flags & 0xF) == 11 ? 0 : 60;
            in->MouldingHeight = (rec.Flags & 0x100) ? 0 : 35;
        }
        gDrawNode[n].Code = rec.Flags;
        RoomModule::UpdateRoomLabel(n);
        // The area is read after UpdateRoomLabel because the reset above cleared the old one.
        // Outlines of practically no area lose their node again.
        if (gRoomRec[r].Area < 0.1)
            CommonETCModule::DeleteDrawObject(n);
        else
            SetSelect(n, 0);
    }
}

void VozurForm::OnMnuSunpouValueClick()
{
    const int16_t d = gSelectChain[GetRoomType()].First;
    // Only a dimension line has a value text to change.
    if (!IsNodeIndex(d) || !IsKindOf(gDrawNode[d], ObjKind::Sunpou))
        return;
    SunpouRec* rec = gSunpouRec.find(gDrawNode[d].RecIndex);
    if (!rec)
        return;
    InputNumberForm& dlg = InputNumberForm::instance();
    dlg.InputNumber(QStringLiteral("寸法値？"), QStringLiteral("寸法値変更"), rec->Text);
    dlg.showModal();
    // The form reports acceptance through its Tag; with another value the text stays as it was.
    if (dlg.Tag == QLatin1String("True")) {
        rec->Text = dlg.GetValue();
        DrawVozur();
    }
    InputNumberForm::unload();
}
