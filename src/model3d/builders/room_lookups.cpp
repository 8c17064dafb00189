/*
 * Answers questions about room nodes from the plan's tables without changing them. Each lookup
 * first passes the node through roomOf, so a node that is not a room gives 0 or false. The
 * containment test reduces the room to one inner point and tries that against the other rooms on
 * the storey's list.
 */
#include "model3d/builders/room_lookups.h"

#include <algorithm>
#include <span>

#include "elements/fixtures/fixture_levels.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/interior_textures.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/storey_levels.h"
#include "plan/model/storeys.h"
#include "plan/polygons/regions.h"

namespace {

// The room record of a room node; none for any other node.
const RoomRec* roomOf(int16_t node)
{
    // The index test must come first, since the kind test reads the node.
    if (!IsNodeIndex(node) || !IsKindOf(gDrawNode[node], ObjKind::Room))
        return nullptr;
    return gRoomRec.find(gDrawNode[node].RecIndex);
}

std::span<const PlanPoint> pointsOf(const DrawNode& d)
{
    // The stored count may disagree with the points held, so it is cut to what can be read.
    const int32_t n = std::clamp<int32_t>(d.PointCount, 0, int32_t(d.Points.size()));
    return {d.Points.data(), std::size_t(n)};
}

int16_t layerOf(int16_t node)
{
    // A node without a layer entry counts as being on layer 0.
    const int16_t* l = gNodeLayer.find(node);
    return l ? *l : 0;
}

// The type is the low four bits of Code, so 0x32 gives 2.
int16_t typeCode(const DrawNode& d) { return int16_t(d.Code & 0xF); }

} // namespace

namespace NaikanModule {

int16_t GetRoomTextureSet(int16_t node)
{
    // Only a room's record is a room record: any other node's index would
    // read an unrelated room's name.
    const RoomRec* room = roomOf(node);
    if (!room)
        return 0;
    for (int32_t i = 0; i < gNaikanTexCount; ++i) {
        const QString* name = gNaikanTexName.find(i);
        if (name && *name == room->RoomName) {
            const int16_t* set = gNaikanTexIndex.find(i);
            // A matching name ends the search even if it has no index, so a later entry with the
            // same name is not tried.
            return set ? *set : 0;
        }
    }
    return 0;
}

int32_t GetRoomFloorLevel(int16_t node)
{
    const RoomRec* room = roomOf(node);
    if (!room)
        return 0;
    const int16_t s = CommonETCModule::GetObjectStorey(node);
    // Adds the storey table's value for the room's layer, the storey's base level and the room's
    // own offset: 50, 2900 and -30 give 2920.
    return FileIOModule::GetStoreyTableValue(s, layerOf(node)) + CommonETCModule::GetStoreyBaseLevel(s) +
           room->FloorHeight;
}

bool IsRoomInsideOtherRoom(int16_t node, int16_t layer)
{
    if (!roomOf(node))
        return false;
    const DrawNode& d = gDrawNode[node];
    if (typeCode(d) == 2)
        return false;
    const std::span<const PlanPoint> pts = pointsOf(d);
    const int32_t n = int32_t(pts.size());
    if (n < 3)
        return false;
    PlanPoint test;
    if (n == 3) {
        // Halfway from the middle of one side to the opposite corner is inside a triangle: (0,0),
        // (400,0), (0,400) gives (100,200).
        test = CommonModule::Midpoint(CommonModule::Midpoint(pts[0], pts[1]), pts[2]);
    } else {
        // The midpoint of a diagonal that lies inside the room.
        const PlanRegion own = CreatePolygonRgn(pts, int16_t(n), kRgnWinding);
        // Joins each corner to the next but one, wrapping at the end, and stops at the first
        // midpoint inside. If none qualifies, the last one tried is used.
        for (int32_t b = 0; b < n; ++b) {
            test = CommonModule::Midpoint(pts[std::size_t(b)], pts[std::size_t((b + 2) % n)]);
            if (PtInRegion(own, test.x, test.y))
                break;
        }
    }
    const int16_t s = CommonETCModule::GetObjectStorey(node);
    const bool anyLayer = FileIOModule::IsStoreyTableSet(s, -1) == 0;
    bool inside = false;
    ForEachOnList(CommonETCModule::ClampStorey(s), [&](int16_t other) {
        // The walk is not cut short, so once a hit is found the remaining rooms are skipped here,
        // which also keeps the result from being overwritten.
        if (inside || other == node)
            return;
        const DrawNode& o = gDrawNode[other];
        if (!IsKindOf(o, ObjKind::Room) || typeCode(o) == 2 || (!anyLayer && layerOf(other) != layer))
            return;
        const std::span<const PlanPoint> op = pointsOf(o);
        if (op.size() < 3)
            return;
        // Only the single test point decides, so a room that overlaps another elsewhere does not
        // count as inside it.
        const PlanRegion rgn = CreatePolygonRgn(op, int16_t(op.size()), kRgnWinding);
        inside = PtInRegion(rgn, test.x, test.y);
    });
    return inside;
}

} // namespace NaikanModule
