#include "plan/model/storey_extents.h"

#include <algorithm>
#include "plan/model/object_store.h"

std::array<StoreyBox, 4> gStoreyBoxes{};
int16_t gStoreyRoomMask = 0;

namespace PrinterModule {

void CalcStoreyExtents()
{
    gStoreyRoomMask = 0;
    for (int16_t k = 1; k <= 3; ++k) {
        StoreyBox box{};
        bool any = false;   // a point seen
        bool rooms = false;
        ForEachOnList(k, [&](int16_t n) {
            const DrawNode& node = gDrawNode[n];
            if (!IsKindOf(node, ObjKind::Room))
                return;
            rooms = true;
            for (int i = 0; i < node.PointCount; ++i) {
                const PlanPoint* p = node.Points.find(i);
                if (!p)
                    break;
                if (!any) {
                    box = {p->x, p->y, p->x, p->y};
                    any = true;
                    continue;
                }
                box.x1 = std::min(box.x1, p->x);
                box.y1 = std::min(box.y1, p->y);
                box.x2 = std::max(box.x2, p->x);
                box.y2 = std::max(box.y2, p->y);
            }
        });
        gStoreyBoxes[size_t(k)] = box;
        if (rooms)
            gStoreyRoomMask = int16_t(gStoreyRoomMask | (1 << (k - 1)));
    }
}

} // namespace PrinterModule
