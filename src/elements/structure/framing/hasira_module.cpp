/*
 * Adds storey columns at room corners and opening ends that have none nearby. One HasiraPoints
 * table serves the whole run: existing columns go in first, then each corner or end is looked up
 * in it and claims a place if it finds no point close by. The claimed places are turned into wall
 * nodes with a record of their own only after both walks are done. The table works only in that
 * order, because a claim is refused on the strength of what was entered before it.
 */
#include "elements/structure/framing/hasira_module.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "plan/geometry/plan_geometry.h"
#include "plan/model/grid_table.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/storeys.h"
#include "plan/derived/rebuild.h"

namespace HasiraModule {

namespace {

bool isColumnNode(const DrawNode& d)
{
    return (d.Kind & KindFlag::TestMask) == ObjKind::Kabe && d.Code == 0;
}

// Gives -1 for a node without a wall record, a value none of the type tests below accept.
int16_t lineTypeOf(const DrawNode& d)
{
    const KabeRec* r = gKabeRec.find(d.RecIndex);
    return r && d.RecIndex >= 0 ? r->LineType : int16_t(-1);
}

// A column stands at its first point. Two columns that fall on the same table point share one
// entry, which keeps the node met last.
template <typename Pred>
void collectFrom(HasiraPoints& table, int16_t list, Pred wanted)
{
    ForEachOnList(list, [&](int16_t n) {
        const DrawNode& d = gDrawNode[n];
        if (!isColumnNode(d) || d.PointCount < 1 || !d.Points.inRange(0) || !wanted(lineTypeOf(d)))
            return;
        const int16_t i = FindOrAddColumnPoint(table, d.Points[0]);
        if (i < 0)
            return;
        table.points[std::size_t(i)].node = n;
        table.points[std::size_t(i)].flags = 1;
    });
}

// Opening ends on the quarter-module grid: the lower end down, the upper end
// to the nearest line from half a quarter below it.
void snapPair(int32_t& lo, int32_t& hi, double q, double h)
{
    // With a module of 1000, q is 250 and h is 125: a lower end at 1130 goes down to 1000, an
    // upper end at 1870 goes to 1750 and one at 1875 to 2000.
    lo = RoundToLong(std::floor(double(lo) / q) * q);
    hi = RoundToLong(std::floor((double(hi) + h) / q) * q);
}

} // namespace

void InitColumnPoints(HasiraPoints& table)
{
    table.points.clear();
    table.points.reserve(11);
}

// The first match in table order wins, not the nearest. With a module of 910 the limit is 455: a
// point 454 away in x and y is taken as the same, one 455 away is new. The differences are taken
// in 64 bits so that far coordinates can't overflow.
int16_t FindOrAddColumnPoint(HasiraPoints& table, PlanPoint p)
{
    const int64_t half = gModule / 2;
    for (std::size_t i = 0; i < table.points.size(); ++i) {
        const HasiraPoint& h = table.points[i];
        if (std::llabs(int64_t(h.x) - p.x) < half && std::llabs(int64_t(h.y) - p.y) < half)
            return int16_t(i);
    }
    // The index must fit int16_t; a full table gives -1, which callers have to test.
    if (table.points.size() >= size_t(INT16_MAX))
        return -1;
    table.points.push_back({p.x, p.y, -1, 0, -1});
    return int16_t(table.points.size() - 1);
}

void CollectExistingColumns(HasiraPoints& table, int16_t storey)
{
    const int16_t own = CommonETCModule::GetKabeListOfStorey(storey);
    collectFrom(table, own, [](int16_t t) { return t == 3 || (t >= 5 && t <= 10); });
    // A through column is stored only on the list of the storey it starts from, so upper storeys
    // have to look at the lists below: type 9 from list 7 counts for storeys 2 and 3, type 5 just
    // for the storey above its own list.
    if (storey == 2)
        collectFrom(table, 7, [](int16_t t) { return t == kThroughColumn2 || t == kThroughColumn3; });
    if (storey == 3) {
        collectFrom(table, 7, [](int16_t t) { return t == kThroughColumn3; });
        collectFrom(table, 8, [](int16_t t) { return t == kThroughColumn2; });
    }
}

void PlaceColumnsAuto(int16_t storey)
{
    const float q = float(gModule) / 4.0f;
    const float h = float(RoundToLong(q) / 2);
    HasiraPoints table;
    InitColumnPoints(table);
    CollectExistingColumns(table, storey);
    CommonVozurModule::RebuildStoreyWalls();
    for (int16_t list = 7; list <= 9; ++list)
        CommonModule::ClearSelectionChain(list);

    std::vector<int16_t> chain;
    // Node -1 means the lookup has just made the point. Changing it to -2 keeps a second corner at
    // the same place from queueing it again, and existing columns hold a node number, so they are
    // passed over.
    auto claim = [&](PlanPoint p) {
        const int16_t i = FindOrAddColumnPoint(table, p);
        if (i >= 0 && table.points[std::size_t(i)].node == -1) {
            table.points[std::size_t(i)].node = -2;
            chain.push_back(i);
        }
    };

    const int16_t rooms = CommonETCModule::ClampStorey(storey);
    ForEachOnList(rooms, [&](int16_t n) {
        const DrawNode& d = gDrawNode[n];
        if ((d.Kind & KindFlag::TestMask) != ObjKind::Room || (d.Code & 0x80))
            return;
        for (int16_t k = 0; k < d.PointCount && d.Points.inRange(k); ++k)
            claim(d.Points[k]);
    });

    ForEachOnList(CommonETCModule::GetTateguListOfStorey(storey), [&](int16_t n) {
        const DrawNode& d = gDrawNode[n];
        if ((d.Kind & KindFlag::TestMask) != ObjKind::Tategu || d.PointCount < 2 || !d.Points.inRange(1))
            return;
        // These are copies, so snapping moves the column places and leaves the opening as drawn.
        // Slanting openings keep their exact ends.
        PlanPoint p0 = d.Points[0], p1 = d.Points[1];
        if (p0.y == p1.y) {
            if (p0.x < p1.x)
                snapPair(p0.x, p1.x, q, h);
            else
                snapPair(p1.x, p0.x, q, h);
        } else if (p0.x == p1.x) {
            if (p0.y < p1.y)
                snapPair(p0.y, p1.y, q, h);
            else
                snapPair(p1.y, p0.y, q, h);
        }
        claim(p0);
        claim(p1);
    });

    // The chain is walked from the point found last.
    const int16_t walls = CommonETCModule::GetKabeListOfStorey(storey);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const HasiraPoint& p = table.points[std::size_t(*it)];
        const int16_t n = CommonETCModule::AddDrawLink(walls);
        if (n == -1)
            continue;
        DrawNode& d = gDrawNode[n];
        d.Kind = ObjKind::Kabe;
        d.Code = 0;
        d.Points.redim(2);
        d.PointCount = 2;
        d.Points[0] = {p.x, p.y};
        // The second point lies 10 to the right of the column, clamped so that it can't overflow
        // at the edge of the range.
        d.Points[1] = {int32_t(std::clamp<int64_t>(int64_t(p.x) + 10, INT32_MIN, INT32_MAX)), p.y};
        const int16_t r = FileIOModule::AllocKabeRec();
        d.RecIndex = r;
        KabeRec& rec = gKabeRec[r];
        rec.Owner = n;
        // This type is in the range CollectExistingColumns accepts, so a later run finds these
        // columns as existing ones.
        rec.LineType = kStoreyColumn;
        rec.Heights1[0] = 0;
        rec.Heights1[1] = 0;
        rec.Value1 = 0;
        rec.SheetId = 0;
    }
}

} // namespace HasiraModule
