#include "plan/draw/plan_draw_points.h"

#include <cstdlib>

#include "estimate/rooms/room_module.h"
#include "elements/fittings/tategu_module.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"

namespace {

std::function<void()> gPlanRedraw;

} // namespace

namespace CommonVozurModule {

int16_t CountObjectsInList(int16_t list, int16_t kind)
{
    const DrawLink* head = Drawlinks.find(list);
    if (!head)
        return 0;
    int16_t count = 0;
    int32_t guard = int32_t(gDrawNode.size());
    for (int16_t n = head->First; IsNodeIndex(n) && guard-- > 0; n = gDrawNode[n].Next)
        if (IsKindOf(gDrawNode[n], kind) && count < INT16_MAX)
            ++count;
    return count;
}

int16_t GetRoofHatchStyle(int16_t node)
{
    if (!IsNodeIndex(node))
        return 0;
    int16_t n = node;
    if (gDrawNode[n].List == 13)
        n = gDrawNode[n].QueryLink;
    if (!IsNodeIndex(n))
        return 0;
    const YanePlaneRec* r = gYaneRec.find(gDrawNode[n].RecIndex);
    if (!r || gDrawNode[n].RecIndex < 0)
        return 0;
    const int64_t ax = std::llabs(int64_t(r->EaveEnd.x) - r->EaveStart.x);
    const int64_t ay = std::llabs(int64_t(r->EaveEnd.y) - r->EaveStart.y);
    return ax >= ay ? 1 : 0;
}

int16_t GetTateguInfo(const TateguRec& rec)
{
    return TateguModule::MakeTateguTypeCode(rec.TypeCode, rec.MetalFlag == 0 ? kTrue : kFalse, rec.PanelCount);
}

void SetPlanRedraw(std::function<void()> redraw) { gPlanRedraw = std::move(redraw); }

void SetRoomAttributes(int16_t node, int16_t styleIndex, int32_t colour, int16_t labelMode, int16_t flags)
{
    CommonModule::BumpChangeStamp(StampTag::Room);
    DrawNode& n = gDrawNode[node];
    if (n.RecIndex < 0)
        throw vb::RuntimeError(vb::ErrSubscript);
    RoomRec& r = gRoomRec[n.RecIndex];
    const int16_t before = r.LabelMode;
    r.FillStyle = styleIndex < 7 ? styleIndex : vb::CInt(8.0 * styleIndex - 49);
    r.Color = colour;
    r.LabelMode = labelMode;
    r.Flags = flags;
    n.Code = flags;
    if (labelMode != before)
        RoomModule::UpdateRoomLabel(node);
    if (gPlanRedraw)
        gPlanRedraw();
}

} // namespace CommonVozurModule
