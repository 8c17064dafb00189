/*
 * Walks the linked nodes of each given draw list and widens the caller's box to cover them. Bihin
 * and Buhin nodes count as a rectangle built from their record's size and first two points, other
 * kinds by their stored points. Hidden and Gaisyu nodes add nothing.
 */
#include "plan/draw/plan_extent.h"

#include <algorithm>

#include "plan/geometry/plan_geometry.h"
#include "plan/polygons/polygon_debug.h"
#include "plan/model/kind_records.h"
#include "program/program_globals.h"
#include "plan/draw/plan_draw.h"
#include "plan/model/object_store.h"

namespace CommonVozurModule {

// The box is only widened, never reset, so the caller must initialise it; empty or unknown lists
// and a null list pointer leave it as it was.
void GetPlanExtent(const int16_t* lists, int16_t count, PlanPoint& mn, PlanPoint& mx)
{
    for (int16_t k = 0; k < count && lists; ++k) {
        const DrawLink* head = Drawlinks.find(lists[k]);
        if (!head)
            continue;
        int16_t n = head->First;
        // One step per stored node at most, so a looped chain cannot hang the walk.
        int32_t guard = int32_t(gDrawNode.size());
        while (IsNodeIndex(n) && guard-- > 0) {
            const DrawNode& node = gDrawNode[n];
            const int16_t next = node.Next;
            if (!(node.Kind & KindFlag::Hidden)) {
                const int16_t kind = node.Kind & KindFlag::TestMask;
                PointArray box;
                int16_t boxCount = 0;
                if ((kind == ObjKind::Bihin || kind == ObjKind::Buhin) && node.PointCount >= 2 &&
                    node.Points.inRange(1)) {
                    int32_t w = 0, h = 0;
                    bool have = false;
                    if (kind == ObjKind::Bihin) {
                        if (const BihinRec* r = node.RecIndex >= 0 ? gBihinRec.find(node.RecIndex) : nullptr) {
                            w = r->Width;
                            h = r->Depth;
                            have = true;
                        }
                    } else if (const BuhinRec* r = node.RecIndex >= 0 ? gBuhinRec.find(node.RecIndex) : nullptr) {
                        // The corner difference is taken in 64 bits and clamped, since it can
                        // exceed the 32-bit range. It keeps its sign: Point1.x = 300 and Point2.x
                        // = 100 give w = -200.
                        const int64_t ww = int64_t(r->Point2.x) - r->Point1.x, hh = int64_t(r->Point2.y) - r->Point1.y;
                        w = int32_t(std::clamp<int64_t>(ww, INT32_MIN, INT32_MAX));
                        h = int32_t(std::clamp<int64_t>(hh, INT32_MIN, INT32_MAX));
                        have = true;
                    }
                    box.redim(3);
                    // The rectangle counts only when a record supplied the size and the call
                    // succeeds; otherwise boxCount stays 0.
                    if (have && MakeRectAlongSegment(node.Points[0], node.Points[1], w, h, box))
                        boxCount = 4;
                } else if (kind == ObjKind::Gaisyu) {
                    // With gDebug set the outline is handed to the debug drawing, its count held
                    // to the points really stored. Either way the node is then passed over without
                    // touching the box.
                    if (gDebug) {
                        uint32_t colour = 0xFF;
                        platform::PictureBox* canvas = nullptr;
                        const int16_t cnt = std::min<int16_t>(node.PointCount, int16_t(node.Points.size()));
                        GaisyuModule::DebugDrawPolygon({node.Points.data(), std::size_t(std::max<int16_t>(cnt, 0))},
                                                       cnt, colour, canvas, 0);
                    }
                    n = next;
                    continue;
                }
                if (boxCount > 0) {
                    // A Bihin or Buhin without a rectangle is left out altogether and does not
                    // fall back to its raw points.
                    CommonModule::ExtendBoundsByPoints(mn, mx, box, boxCount);
                } else if (kind != ObjKind::Bihin && kind != ObjKind::Buhin) {
                    for (int32_t i = 0; i < node.PointCount; ++i)
                        if (const PlanPoint* p = node.Points.find(i))
                            CommonModule::ExtendBounds(mn, mx, *p);
                }
            }
            n = next;
        }
    }
}

} // namespace CommonVozurModule
