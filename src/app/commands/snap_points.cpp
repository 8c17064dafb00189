// Point snaps besides the grid and the auxiliary lines: each axis on its own
// to the outline points of nearby elements (the "S" snap mode), and the
// nearest outline point of the selection (the three-point height input).
#include <cmath>
#include <cstdlib>

#include "app/vozur_form.h"
#include "elements/fixtures/bihin_module.h"
#include "plan/draw/columns.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"

namespace {
constexpr double kObjectSnapRange = 300;   // mm on each axis

// The points of a node that exist, at most its point count.
template <typename F>
void forEachPoint(const DrawNode& d, int32_t limit, F&& visit)
{
    // The array is asked through find, so an index it doesn't hold is passed over when PointCount
    // is larger than the stored points.
    for (int32_t i = 0; i < d.PointCount && i < limit; ++i)
        if (const PlanPoint* p = d.Points.find(i))
            visit(*p);
}
} // namespace

// Sets ex and ey to the rounded pointer, then replaces each axis that found a point within range.
// The two axes may take their values from different points: with the pointer at (1000, 1000) and
// outline points (1100, 5000) and (7000, 950), the result is (1100, 950), which lies on neither
// outline. The return value is true when at least one axis snapped.
bool VozurForm::SnapObject(float x, float y, int32_t& ex, int32_t& ey)
{
    ex = RoundToLong(x);
    ey = RoundToLong(y);
    // The range doubles as the first distance to beat, and the test is strict on rounded
    // distances: 299.4 becomes 299 and snaps, while 300 does not.
    double bestX = kObjectSnapRange, bestY = kObjectSnapRange;
    bool foundX = false, foundY = false;
    int32_t sx = 0, sy = 0;
    // A later point wins only when strictly nearer, each axis on its own.
    const auto consider = [&](PlanPoint p) {
        const double dx = std::nearbyint(std::fabs(double(x) - p.x));
        const double dy = std::nearbyint(std::fabs(double(y) - p.y));
        if (dx < bestX) {
            bestX = dx;
            sx = p.x;
            foundX = true;
        }
        if (dy < bestY) {
            bestY = dy;
            sy = p.y;
            foundY = true;
        }
    };
    const auto allPointsOf = [&](int16_t list, int16_t kind, bool ofStorey) {
        ForEachOnList(list, [&](int16_t n) {
            const DrawNode& d = gDrawNode[n];
            if (IsKindOf(d, kind) && (!ofStorey || d.Code == curKai))
                forEachPoint(d, INT32_MAX, consider);
        });
    };
    const int16_t rooms = GetRoomType();
    // The roof view is tested first, so while it is on snapTarget has no effect. It limits roof
    // planes to the current storey but takes rooms without that test.
    if (yaneViewFlag != 0) {
        allPointsOf(10, ObjKind::YanePlane, true);
        allPointsOf(rooms, ObjKind::Room, false);
    } else if (snapTarget == 3) {
        allPointsOf(11, ObjKind::Site, false);
    } else {
        ForEachOnList(GetTateguType(), [&](int16_t n) {
            if (IsKindOf(gDrawNode[n], ObjKind::Tategu))
                forEachPoint(gDrawNode[n], 2, consider);
        });
        allPointsOf(rooms, ObjKind::Room, false);
        ForEachOnList(rooms, [&](int16_t n) {
            const DrawNode& d = gDrawNode[n];
            // Both reference points must exist, because the outline below is built from points 0
            // and 1. The snap candidates are its four corners, not the stored points.
            if (!IsKindOf(d, ObjKind::Bihin) || d.PointCount < 2 || !d.Points.inRange(1))
                return;
            int32_t w = 0, depth = 0;
            BihinModule::GetObjectSizePair(n, w, depth);
            const int16_t* side = gBihinSub.find(d.RecIndex);
            const PointArray o =
                BihinModule::BuildBihinOutline(d.Code, d.Points[0], d.Points[1], w, depth, side ? *side : int16_t(0));
            for (int32_t i = 0; i < 4; ++i)
                if (const PlanPoint* p = o.find(i))
                    consider(*p);
        });
        ForEachOnList(GetKabeType(), [&](int16_t n) {
            const DrawNode& d = gDrawNode[n];
            if (!IsKindOf(d, ObjKind::Kabe))
                return;
            const KabeRec* r = gKabeRec.find(d.RecIndex);
            // A column offers its first point alone. A wall without a record counts as no column
            // and offers every point.
            const bool column = r && d.RecIndex >= 0 && Geom2Module::IsHasiraType(r->LineType, 0);
            forEachPoint(d, column ? 1 : INT32_MAX, consider);
        });
    }
    if (foundX)
        ex = sx;
    if (foundY)
        ey = sy;
    return foundX || foundY;
}

// Unlike SnapObject, this judges by the distance to the whole point, so r is a real outline point,
// or the rounded pointer when nothing selected lies nearer than the starting limit. At equal
// distances the first one found stays.
void VozurForm::NearestSelectedPoint(float x, float y, PlanPoint& r)
{
    const PlanPoint at{RoundToLong(x), RoundToLong(y)};
    r = at;
    int32_t best = 650000;
    // List 15 is left out; it holds the temporary ceiling polygons of command 68.
    for (int16_t list = 1; list <= 14; ++list)
        for (const int16_t n : SelectedNodesOf(list)) {
            const DrawNode& d = gDrawNode[n];
            if (d.Kind & KindFlag::Hidden)
                continue;
            forEachPoint(d, INT32_MAX, [&](PlanPoint p) {
                const int32_t dist = CommonModule::Distance(at, p);
                if (dist < best) {
                    best = dist;
                    r = p;
                }
            });
        }
}
