// Room labels and the attributes of one selected room, from the edit popup:
// renaming, the size display, the attribute dialog, the interior sizes and
// the ceiling room.
#include "app/plan_services.h"
#include "app/vozur_form.h"
#include "elements/fittings/tategu_module.h"
#include "estimate/finish/room_attr_form.h"
#include "estimate/rooms/room_module.h"
#include "plan/model/naikan_tables.h"
#include "plan/draw/labels.h"
#include "app/dialogs/room_name_form.h"
#include "plan/hit/hit_test.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/room_quantities.h"
#include "platform/draw/picturebox.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/menu.h"
#include "plan/geometry/plan_geometry.h"
#include "views/room_deco_form.h"

namespace {
// Runs the label, attribute and interior commands on one room, the first found in the selection of
// the current room list, and finds which selected fitting's call name lies under a point. The room
// commands get their node from FirstSelectedRoom and end quietly when it is -1 or a record they
// need is missing. A label mode is stored at once and followed by an undo point, while skirting
// and moulding sizes pass through a modal form and are stored only after OK.
int16_t kindOf(int16_t n) { return int16_t(gDrawNode[n].Kind & KindFlag::TestMask); }
} // namespace

int16_t VozurForm::FirstSelectedRoom() const
{
    // A list without a selection chain gives -1, the same answer as a selection without a room.
    const DrawLink* chain = gSelectChain.find(GetRoomType());
    return chain ? CommonVozurModule::FindObjectOfKind(*chain, ObjKind::Room) : int16_t(-1);
}

void VozurForm::buildRoomLabelCommands()
{
    auto on = [this](const char* name, std::function<void()> f) { mnu(QString::fromLatin1(name)).Click = std::move(f); };
    on("mnuEditRoomName", [this] { OnMnuEditRoomNameClick(); });
    on("mnuRoomNameOnly", [this] { SetRoomSizeDisplay(0); });
    on("mnuRoomNameSize", [this] { SetRoomSizeDisplay(1); });
    on("mnuRoomNameSizeOnly", [this] { SetRoomSizeDisplay(2); });
    on("mnuRoomNameHide", [this] { SetRoomSizeDisplay(3); });
    on("mnuRoomAttrChange", [this] { OnMnuRoomAttrChangeClick(); });
    on("mnuHabakiMawaribuchi", [this] { OnMnuHabakiMawaribuchiClick(); });
    on("mnuEditTenjyou", [this] {
        const int16_t room = FirstSelectedRoom();
        if (room == -1)
            return;
        editNode = room;
        CmdDispFit();
    });
}

void VozurForm::SetRoomSizeDisplay(int16_t mode)
{
    const int16_t room = FirstSelectedRoom();
    if (room == -1)
        return;
    RoomRec* rec = gRoomRec.find(gDrawNode[room].RecIndex);
    if (!rec)
        return;
    rec->LabelMode = mode;
    // UpdateRoomLabel is given only the node, so the new mode must already be in the record.
    RoomModule::UpdateRoomLabel(room);
    // The position in this table is the mode number, so its order must match the values passed in
    // buildRoomLabelCommands. Mode 2 checks mnuRoomNameSizeOnly and unchecks the other three.
    static const char* const items[] = {"mnuRoomNameOnly", "mnuRoomNameSize", "mnuRoomNameSizeOnly", "mnuRoomNameHide"};
    for (int i = 0; i < 4; ++i)
        mnu(QString::fromLatin1(items[i])).setChecked(i == mode);
    // The size mode is saved with the drawing.
    CommonModule::BumpChangeStamp(StampTag::Room);
    UndoPoint(QStringLiteral("部屋名の属性"));
    DrawVozur();
}

void VozurForm::OnMnuRoomAttrChangeClick()
{
    const int16_t room = FirstSelectedRoom();
    if (room == -1)
        return;
    // Runs before the record is read: the figures are copied into the form once, so whatever this
    // call updates has to be there first.
    CommonVozurModule::UpdateRoomSheetData(room);
    const RoomRec* rec = gRoomRec.find(gDrawNode[room].RecIndex);
    if (!rec)
        return;
    RoomAttrForm& f = RoomAttrForm::instance();
    f.ParentForm(this);
    f.DataHeyaNo(room);
    f.DataSheetID(rec->SheetId);
    f.DataHeyaID(rec->RoomId);
    f.DataSyuiL(float(rec->Perimeter));
    f.DataKetujoL(rec->DeductedLength);
    f.DataYukaH(rec->FloorHeight);
    f.DataKabeH(rec->WallHeight);
    // Areas are divided by 1000000, as from square millimetres to square metres: 12500000 is shown
    // as 12.5. Lengths go over unscaled.
    f.DataKabeM(float(rec->WallArea / 1000000.0));
    f.DataKetujoM(float(rec->DeductedArea / 1000000.0));
    f.DataTenjoM(float((rec->CeilingArea - rec->AreaUnderUpper) / 1000000.0));
    f.DataYukaM(float((rec->FloorArea - rec->FloorAreaDeduction) / 1000000.0));
    f.DataZokusei(rec->FillStyle, rec->Color, rec->LabelMode, rec->Flags, -1);
    f.showModal();
    RoomAttrForm::unload();
}

void VozurForm::OnMnuHabakiMawaribuchiClick()
{
    const int16_t room = FirstSelectedRoom();
    if (room == -1)
        return;
    NaikanRoomRec* in = gNaikanRooms.find(gDrawNode[room].RecIndex);
    if (!in)
        return;
    RoomDecoForm& f = RoomDecoForm::instance();
    f.SetValue(in->SkirtingHeight, in->MouldingHeight);
    f.showModal();
    // Leaving here on cancel keeps both the sizes and the change stamp as they were.
    if (!f.OK())
        return;
    int16_t skirting = 0, moulding = 0;
    f.GetValue(skirting, moulding);
    CommonModule::BumpChangeStamp(StampTag::Room);
    in->SkirtingHeight = skirting;
    in->MouldingHeight = moulding;
}

int16_t VozurForm::FindSelectedCallNameAt(platform::Canvas& target, float& x, float& y)
{
    const PlanPoint p{RoundToLong(x), RoundToLong(y)};
    for (const int16_t n : SelectedNodesOf(GetTateguType())) {
        if (kindOf(n) != ObjKind::Tategu)
            continue;
        const TateguRec* rec = gTateguRec.find(gDrawNode[n].RecIndex);
        // Only bit 0 decides: a value of 2 is skipped, 3 is tested.
        if (!rec || !(rec->NameDisplay & 1))
            continue;
        const std::array<PlanPoint, 4> q = TateguModule::GetTateguCallNameMarkRect(target, n);
        // Winding number of the four corners around the point.
        int winding = 0;
        for (int i = 0; i < 4; ++i) {
            const PlanPoint a = q[size_t(i)], b = q[size_t((i + 1) % 4)];
            // The products are taken in double because two differences of 100000 already multiply
            // to 10000000000, past 32 bits.
            const double cross = double(b.x - a.x) * double(p.y - a.y) - double(p.x - a.x) * double(b.y - a.y);
            // An edge counts from its lower end up to but not including its upper end, so a corner
            // level with the point is not counted twice. For the square 0,0 100,0 100,100 0,100
            // and the point 50,50, the edge at x = 100 has cross 5000 and adds 1, the edge at x =
            // 0 adds nothing, and the result is 1.
            if (a.y <= p.y) {
                if (b.y > p.y && cross > 0)
                    ++winding;
            } else if (b.y <= p.y && cross < 0) {
                --winding;
            }
        }
        // Corners listed in the other direction give -1, so the test is for nonzero and not for
        // positive.
        if (winding != 0)
            return n;
    }
    return -1;
}
