/*
 * Measures the box around each storey's room outlines and notes which of the three storeys have
 * rooms. Each call replaces the extents, the mask and the plan scale, so the results go stale once
 * a room changes.
 */
#include "plan/model/storey_extents.h"

#include <algorithm>
#include "plan/model/object_store.h"
#include "sheets/document/sheet_settings.h"

std::array<StoreyExtent, 4> gStoreyExtents{};
int16_t gStoreyRoomMask = 0;

namespace PrinterModule {

void CalcStoreyExtents()
{
    gPlanScale = 1000;
    gStoreyRoomMask = 0;
    for (int16_t k = 1; k <= 3; ++k) {
        StoreyExtent e;
        bool rooms = false;
        ForEachOnList(k, [&](int16_t n) {
            const DrawNode& node = gDrawNode[n];
            if (!IsKindOf(node, ObjKind::Room))
                return;
            // Set before the points are read, so a room without points still marks its storey.
            rooms = true;
            for (int i = 0; i < node.PointCount; ++i) {
                const PlanPoint* p = node.Points.find(i);
                if (!p)
                    break;
                e.MinX = std::min(e.MinX, p->x);
                e.MinY = std::min(e.MinY, p->y);
                e.MaxX = std::max(e.MaxX, p->x);
                e.MaxY = std::max(e.MaxY, p->y);
            }
        });
        gStoreyExtents[size_t(k - 1)] = e;
        if (rooms)
            gStoreyRoomMask = int16_t(gStoreyRoomMask | (1 << (k - 1)));
    }
}

} // namespace PrinterModule
