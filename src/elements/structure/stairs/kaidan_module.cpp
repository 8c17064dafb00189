#include "elements/structure/stairs/kaidan_module.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "plan/model/drawing_reset.h"
#include "plan/model/kind_records.h"
#include "plan/model/storey_levels.h"
#include "plan/model/storeys.h"
#include "platform/vb/error.h"

#include "plan/draw/draw_handover.h"
#include "plan/model/object_store.h"

namespace KaidanModule {

void DrawKaidan(platform::Canvas& canvas, PointArray&, int16_t&, int16_t&, int16_t&, int32_t& colour, int16_t&,
                int16_t&, int16_t&, int16_t&)
{
    NotifySymbolHandOver("KaidanModule::DrawKaidan", canvas, colour);
}

int16_t GetNextKaidanPartShape(int16_t node)
{
    if (!IsNodeIndex(node))
        return -1;
    const int16_t next = gDrawNode[node].GroupNext;
    if (!IsNodeIndex(next))
        return -1;
    return int16_t(gDrawNode[next].Code & 0xF);
}

} // namespace KaidanModule

// ---- floor level under a point ----
namespace {
// Non-zero winding test of a closed outline (boundary points count as inside).
bool outlineHolds(const DrawNode& d, PlanPoint p)
{
    const int32_t n = std::min<int32_t>(d.PointCount, int32_t(d.Points.size()));
    if (n < 3)
        return false;
    int winding = 0;
    for (int32_t i = 0; i < n; ++i) {
        const PlanPoint& a = d.Points[i];
        const PlanPoint& b = d.Points[(i + 1) % n];
        const double cross = double(b.x - a.x) * double(p.y - a.y) - double(p.x - a.x) * double(b.y - a.y);
        const bool onSegment = cross == 0 && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x)
                               && std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y);
        if (onSegment)
            return true;
        if (a.y <= p.y) {
            if (b.y > p.y && cross > 0)
                ++winding;
        } else if (b.y <= p.y && cross < 0) {
            --winding;
        }
    }
    return winding != 0;
}
} // namespace

namespace KaidanModule {
int32_t GetFloorLevelAt(PlanPoint p, int16_t roomList, int16_t storey, int16_t& roomOut, int16_t layer,
                        int16_t excludeMask, int16_t givenRoom)
{
    int16_t room = givenRoom;
    if (room == -1 && roomList >= 1 && roomList <= 3) {
        int32_t n = Drawlinks[roomList].First;
        for (int32_t steps = 0; IsNodeIndex(n) && steps < int32_t(gDrawNode.size()); ++steps) {
            const DrawNode& d = gDrawNode[n];
            const int16_t* nodeLayer = gNodeLayer.find(n);
            if (IsKindOf(d, ObjKind::Room) && nodeLayer && *nodeLayer == layer && (d.Code & excludeMask) == 0
                && outlineHolds(d, p)) {
                room = int16_t(n);
                break;
            }
            n = d.Next;
        }
    }
    roomOut = IsNodeIndex(room) ? room : -1;
    if (roomOut == -1)
        return storey == 1 ? 0 : CommonETCModule::GetStoreyBaseLevel(storey);

    const DrawNode& d = gDrawNode[roomOut];
    int64_t level = 0;
    if (!(storey == 1 && (d.Code & 0x80)))
        level = CommonETCModule::GetStoreyBaseLevel(storey);
    if (const RoomRec* rec = gRoomRec.find(d.RecIndex))
        level += rec->FloorHeight;
    const int16_t* nodeLayer = gNodeLayer.find(roomOut);
    if (nodeLayer) {
        const int16_t s = storey;
        level += FileIOModule::GetStoreyTableValue(s, *nodeLayer);
    }
    return int32_t(std::clamp<int64_t>(level, INT32_MIN, INT32_MAX));
}
} // namespace KaidanModule
