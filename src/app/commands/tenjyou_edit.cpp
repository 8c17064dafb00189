// Ceiling shapes of one room: added as a rectangle (command 66) or an
// outline (67), and edited (68), where the ceiling polygons become temporary
// polygon elements of draw list 15, which the selection and handle drags
// reshape; they are written back after each drag and when the command ends.
// Which polygons were selected survives the rebuild after a drag in each
// polygon's Flag; the planes are never touched here.
#include <algorithm>
#include <cmath>

#include "app/plan_services.h"
#include "app/vozur_form.h"
#include "plan/model/naikan_tables.h"
#include "plan/dispatch/plan_draw_kinds.h"
#include "plan/draw/plan_draw.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/geometry/view_mapping.h"
#include "plan/hit/hit_test.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "platform/draw/dc.h"
#include "platform/draw/picturebox.h"
#include "model3d/store/td_module.h"

namespace {
constexpr int16_t kCeilingList = 15;

// Goes from the room's node to its ceilings through RecIndex, not the node number. Null means the
// node or its ceiling list is missing, and each caller has to test for it.
TenjyouList* ceilingsOf(int16_t room)
{
    const DrawNode* d = gDrawNode.find(room);
    return d ? gTenjyouPolys.find(d->RecIndex) : nullptr;
}

// The polygons in use: the count, but never past the array.
int polygonCount(const TenjyouList& l)
{
    // The array's size is its upper bound plus one: a Count of 6 with an upper bound of 3 gives 4,
    // and an empty array with bound -1 gives 0.
    return std::clamp<int>(l.Count, 0, int(std::max<int32_t>(l.Polys.ubound() + 1, 0)));
}
} // namespace

void VozurForm::CmdEditTenjyou()
{
    // The cancel comes before curCmd changes, so it still sees the command being left. Setting 68
    // first would hide which command has to be wound up.
    CancelCommand(68);
    curCmd = 68;
    gridDispFlag = true;
    SetupRoomTenjyou();
    DrawVozur();
}

void VozurForm::CmdTenjyouBoxInput()
{
    CancelCommand(66);
    curCmd = 66;
    gridDispFlag = true;
    DrawVozur();
}

void VozurForm::CmdTenjyouPolygonInput()
{
    CancelCommand(67);
    curCmd = 67;
    gridDispFlag = true;
    DrawVozur();
}

// Returns false and adds nothing when the edited node, its room record or its ceiling list is
// missing. The room's wall height is handed over along with the outline.
bool VozurForm::AddTenjyouPolygon(const PointArray& pts, int16_t n)
{
    const DrawNode* d = gDrawNode.find(editNode);
    const RoomRec* rec = d ? gRoomRec.find(d->RecIndex) : nullptr;
    if (!rec || !gTenjyouPolys.find(d->RecIndex))
        return false;
    NaikanModule::AddCeilingPolygon(d->RecIndex, pts, n, rec->WallHeight);
    return true;
}

// Accepts the two corners in either order and lists the rectangle from its smallest x and y, along
// x first. For (500, 100) and (200, 400) the points are (200, 100), (500, 100), (500, 400) and
// (200, 400).
void VozurForm::MakeRectPoints(PlanPoint p, PlanPoint q, PointArray& pts)
{
    const int32_t x1 = std::min(p.x, q.x), x2 = std::max(p.x, q.x);
    const int32_t y1 = std::min(p.y, q.y), y2 = std::max(p.y, q.y);
    pts.redim(3);
    pts[0] = {x1, y1};
    pts[1] = {x2, y1};
    pts[2] = {x2, y2};
    pts[3] = {x1, y2};
}

// Makes one element per polygon but does not empty list 15 first, so a rebuild has to delete the
// old elements beforehand, as DelTenjyouData does.
void VozurForm::SetupRoomTenjyou()
{
    gSelectChain[kCeilingList] = DrawLink{};
    TenjyouList* l = ceilingsOf(editNode);
    if (!l)
        return;
    const int count = polygonCount(*l);
    for (int i = 0; i < count; ++i) {
        const int16_t n = CommonETCModule::AddDrawLink(kCeilingList);
        // Out of nodes: the polygons not made into elements stay as they are.
        if (n == -1)
            return;
        TenjyouPoly& t = l->Polys[i];
        DrawNode& d = gDrawNode[n];
        d.PointCount = int16_t(std::clamp<int64_t>(t.PointCount, 0, t.Points.ubound() + 1));
        d.Points = t.Points;
        d.Kind = ObjKind::Room;
        // Code holds the polygon's index. ModifyTenjyouData and SetTenjyouSelectInfo find their
        // way back through it, so it is valid just until the polygons are renumbered.
        d.Code = int16_t(i);
        d.RecIndex = -1;
        d.SelectNext = -1;
        // The flag is used up here: it restores the selection once and is cleared, so a later
        // setup does not select the polygon again unless it was marked anew.
        if (t.Flag == 1) {
            t.Flag = 0;
            SetSelect(n, 0);
        }
    }
}

// Copies an element's outline back to the polygon its Code names. An element whose Code lies
// outside the list changes nothing.
void VozurForm::ModifyTenjyouData(int16_t dp)
{
    const DrawNode* d = gDrawNode.find(dp);
    TenjyouList* l = ceilingsOf(editNode);
    if (!d || !l || d->Code < 0 || d->Code >= polygonCount(*l))
        return;
    // The outline only: the plane stays as it was.
    TenjyouPoly& t = l->Polys[d->Code];
    t.PointCount = int16_t(std::clamp<int64_t>(d->PointCount, 0, d->Points.ubound() + 1));
    t.Points = d->Points;
}

void VozurForm::SetTenjyouSelectInfo(int16_t selLink)
{
    TenjyouList* l = ceilingsOf(editNode);
    if (!l)
        return;
    const int count = polygonCount(*l);
    // An empty chain clears the flag of every polygon. With a chain, just the polygons on it are
    // written and the rest keep their flags.
    if (selLink == -1) {
        for (int i = 0; i < count; ++i)
            l->Polys[i].Flag = 0;
        return;
    }
    int16_t n = selLink;
    // The guard limits the walk to the number of nodes, so a chain that links back to itself still
    // ends.
    for (int guard = 0; n != -1 && guard <= gDrawNode.ubound(); ++guard) {
        const DrawNode* d = gDrawNode.find(n);
        if (!d)
            break;
        if (d->Code >= 0 && d->Code < count)
            l->Polys[d->Code].Flag = (d->Kind & KindFlag::Selected) ? 1 : 0;
        n = d->SelectNext;
    }
}

// Removes the listed polygons and then deletes every element of list 15, even when n is 0. The
// elements must go because their Code values no longer match once the survivors have moved up.
void VozurForm::DelTenjyouData(int16_t n, const std::vector<int16_t>& dels)
{
    if (TenjyouList* l = ceilingsOf(editNode)) {
        const int count = polygonCount(*l);
        // Marking before moving keeps the indices in dels tied to the old order and lets
        // duplicates count once. With four polygons and dels {1, 1}, polygons 0, 2 and 3 move to
        // 0, 1 and 2, Count becomes 3 and slot 3 is blank.
        std::vector<bool> gone(std::size_t(std::max(count, 0)), false);
        for (int16_t i = 0; i < n && std::size_t(i) < dels.size(); ++i)
            if (dels[std::size_t(i)] >= 0 && dels[std::size_t(i)] < count)
                gone[std::size_t(dels[std::size_t(i)])] = true;
        // The survivors keep their order, planes and flags; one spare slot
        // stays behind the last.
        int k = 0;
        // k never runs ahead of i, so copying within the same array overwrites no survivor that is
        // still to be read.
        for (int i = 0; i < count; ++i)
            if (!gone[std::size_t(i)])
                l->Polys[k++] = l->Polys[i];
        l->Count = int16_t(k);
        l->Polys.redimPreserve(k);
        l->Polys[k] = TenjyouPoly{};
    }
    for (int guard = 0; Drawlinks[kCeilingList].First != -1 && guard <= gDrawNode.ubound() + 1; ++guard)
        CommonETCModule::DeleteDrawObject(Drawlinks[kCeilingList].First);
}

// The order matters. Selection flags and outlines are saved while the elements still exist, then
// the collapsed polygons and all elements are deleted, and the elements are built again from the
// saved data.
void VozurForm::TenjyouAfterHandleDrag()
{
    SetTenjyouSelectInfo(gSelectChain[kCeilingList].First);
    std::vector<int16_t> collapsed;
    int16_t n = gSelectChain[kCeilingList].First;
    for (int guard = 0; n != -1 && guard <= gDrawNode.ubound(); ++guard) {
        const DrawNode* d = gDrawNode.find(n);
        if (!d)
            break;
        ModifyTenjyouData(n);
        // The absolute value makes the outline's direction irrelevant. Collapsed polygons are
        // collected for later, since deleting here would break the chain being walked.
        if (std::abs(CommonETCModule::PolygonArea2(d->Points, d->PointCount)) / 2 < 0.01)
            collapsed.push_back(d->Code);
        n = d->SelectNext;
    }
    // This is needed even when nothing collapsed, because it also empties list 15 for the setup
    // that follows.
    DelTenjyouData(int16_t(collapsed.size()), collapsed);
    SetupRoomTenjyou();
}

// Writes back every element, selected or not, and each one before its deletion, as the outline is
// read from the node. The guard ends the loop should the head of the list stop advancing.
void VozurForm::EndTenjyouEdit()
{
    for (int guard = 0; Drawlinks[kCeilingList].First != -1 && guard <= gDrawNode.ubound() + 1; ++guard) {
        const int16_t first = Drawlinks[kCeilingList].First;
        ModifyTenjyouData(first);
        CommonETCModule::DeleteDrawObject(first);
    }
}

// Acts just at step 5 and writes back the dragged element alone. The outline is stored before the
// stamp is raised and the model discarded, so whatever is rebuilt afterwards reads the new shape.
void VozurForm::TenjyouMouseUp()
{
    if (cmdStep != 5)
        return;
    cmdStep = 0;
    if (gDrawNode.find(dragNode))
        ModifyTenjyouData(dragNode);
    CommonModule::BumpChangeStamp(StampTag::Nodes);
    // The 3D model is made again from the changed ceiling.
    TDModule::DiscardModel();
    dragNode = -1;
    UnloadLineShapes();
    UndoPoint(QStringLiteral("移動"));
    DrawVozur();
}

void VozurForm::DrawHatchPolygon(const PointArray& pts, int16_t count, int32_t colour)
{
    DrawHatchPolygonOn(*mainCanvas, pts, count, colour);
}

void VozurForm::DrawHatchPolygonOn(platform::PictureBox& c, const PointArray& pts, int16_t count, int32_t colour)
{
    if (count < 1 || !pts.inRange(count - 1))
        return;
    c.setDrawStyle(0);
    c.setDrawMode(13);
    c.setDrawWidth(3);
    // One or two points enclose no area, so they get the lines below without a hatch.
    if (count >= 3) {
        // The converted points land in the shared gViewPoints, so the region has to be made before
        // another conversion overwrites them.
        CommonETCModule::ToViewPointsAt(c.ScaleLeft(), c.ScaleTop(), pts, count, gViewScaleX, gViewScaleY);
        PlanDrawDetail::DcGuard guard(c);
        const platform::Region rgn = platform::CreatePolygonRgn(gViewPoints.data(), count, platform::WINDING);
        guard.dc().FillRgn(rgn, platform::CreateHatchBrush(platform::HS_BDIAGONAL, platform::COLORREF(colour)));
    }
    for (int i = 0; i < count; ++i) {
        // The remainder closes the outline: with four points, the line from point 3 goes back to
        // point 0.
        const PlanPoint a = pts[i], b = pts[(i + 1) % count];
        c.Line(a.x, a.y, b.x, b.y, colour);
    }
}
