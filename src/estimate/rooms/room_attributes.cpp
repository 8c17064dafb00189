/*
 * Writes the values of the room forms into the room record a plan node refers to. Both writers
 * bump the room change stamp before they check the record. One goes on to the node's code, the
 * label and a redraw through the callback held here; the other just stores.
 */
#include "estimate/rooms/room_attributes.h"

#include <utility>

#include "estimate/rooms/room_module.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"

namespace {

std::function<void()> gPlanRedraw;

} // namespace

namespace CommonVozurModule {

void SetPlanRedraw(std::function<void()> redraw) { gPlanRedraw = std::move(redraw); }

void SetRoomAttributes(int16_t node, int16_t styleIndex, int32_t colour, int16_t labelMode, int16_t flags)
{
    CommonModule::BumpChangeStamp(StampTag::Room);
    DrawNode& n = gDrawNode[node];
    if (n.RecIndex < 0)
        throw vb::RuntimeError(vb::ErrSubscript);
    RoomRec& r = gRoomRec[n.RecIndex];
    const int16_t before = r.LabelMode;
    // Index 6 stays 6, 7 gives 7, 8 gives 15 and 9 gives 23.
    r.FillStyle = styleIndex < 7 ? styleIndex : vb::CInt(8.0 * styleIndex - 49);
    r.Color = colour;
    r.LabelMode = labelMode;
    r.Flags = flags;
    n.Code = flags;
    // Must follow the assignment above, because UpdateRoomLabel reads the mode from the record.
    if (labelMode != before)
        RoomModule::UpdateRoomLabel(node);
    if (gPlanRedraw)
        gPlanRedraw();
}

} // namespace CommonVozurModule

namespace AppModule {

void StoreRoomSheetAndHeights(int16_t node, int16_t sheetId, int16_t wallHeight, int16_t floorHeight)
{
    CommonModule::BumpChangeStamp(StampTag::Room);
    DrawNode& n = gDrawNode[node];
    if (n.RecIndex < 0)
        throw vb::RuntimeError(vb::ErrSubscript);
    RoomRec& r = gRoomRec[n.RecIndex];
    r.SheetId = sheetId;
    r.WallHeight = wallHeight;
    r.FloorHeight = floorHeight;
}

} // namespace AppModule
