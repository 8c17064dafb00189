/*
 * Answers questions about the low byte of a wall's line type and works out, for one storey, which
 * walls count as reaching the ceiling. The small predicates go through lineTypeOf or take the line
 * type directly, and keep no state. ClassifyKabeByRegion combines them with wall heights and room
 * outlines and leaves its result in gKabeClass and gKabeClassLevel. IsKabeMarked2 merely reads
 * that table, so its answer is as fresh as the last classification that covered the wall.
 */
#include "plan/model/wall_class.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <span>
#include <vector>

#include "plan/geometry/plan_geometry.h"
#include "plan/polygons/polygon_offset.h"
#include "plan/model/kind_records.h"
#include "program/program_globals.h"
#include "plan/model/object_store.h"
#include "plan/model/storey_levels.h"
#include "plan/model/storeys.h"

vb::Array<int16_t> gKabeClass;
vb::Array<int32_t> gKabeClassLevel;

namespace {

// Gives -1 when there is no such record. Masked with 0xFF that becomes 255, which IsKabeType would
// accept as a wall, so callers have to rule out a missing record themselves.
int16_t lineTypeOf(int16_t rec)
{
    const KabeRec* r = rec >= 0 ? gKabeRec.find(rec) : nullptr;
    return r ? r->LineType : int16_t(-1);
}

// A record with no heights yields 0, which the classification treats as full height.
int32_t wallHeight(const KabeRec& r) { return r.Heights1.inRange(0) ? r.Heights1[0] : 0; }

} // namespace

namespace VozurModule {

int16_t IsKabeType(int16_t lineType)
{
    const int t = lineType & 0xFF;
    return truth(t == 0 || (t > 10 && t != 19 && t != 20));
}

int16_t IsSagariKabeType(int16_t lineType)
{
    const int t = lineType & 0xFF;
    return truth(t == 4 || t == 19 || t == 20);
}

int16_t IsSagariKabe(int16_t rec)
{
    const int16_t t = lineTypeOf(rec);
    return t < 0 ? kFalse : IsSagariKabeType(t);
}

} // namespace VozurModule

namespace KabeModule {

int16_t IsKabe(int16_t rec)
{
    const int16_t t = lineTypeOf(rec);
    // The record is checked again here because the -1 of a missing one would pass the type test as
    // 255.
    return rec < 0 || !gKabeRec.find(rec) ? kFalse : VozurModule::IsKabeType(t);
}

int16_t IsWhiteFillKabe(int16_t rec)
{
    if (rec < 0 || !gKabeRec.find(rec))
        return kFalse;
    const int t = lineTypeOf(rec) & 0xFF;
    return truth(t >= 14 && t <= 17);
}

int16_t IsKabeBit8Clear(int16_t rec)
{
    if (rec < 0 || !gKabeRec.find(rec))
        return kFalse;
    return truth((lineTypeOf(rec) & 0x100) == 0);
}

// Equal low bytes match even when the type belongs to no family. Different ones must share a
// non-zero family: 12 and 24 match through family 1, while 19 and 20 both fall to 0 and do not.
int16_t IsSameKabeFamily(int16_t a, int16_t b)
{
    auto family = [](int t) {
        switch (t) {
        case 0: case 12: case 18: case 24: case 26: return 1;
        case 11: case 13: case 23: case 25: case 27: return 2;
        case 14: case 16: return 3;
        case 15: case 17: return 4;
        default: return 0;
        }
    };
    const int ta = a & 0xFF, tb = b & 0xFF;
    if (ta == tb)
        return kTrue;
    const int fa = family(ta);
    return truth(fa != 0 && fa == family(tb));
}

// 20 lies inside the range but is left out, while 19 passes, although IsSagariKabeType accepts
// both.
int16_t IsKabeType18To27(int16_t lineType)
{
    const int t = lineType & 0xFF;
    return truth(t >= 18 && t <= 27 && t != 20);
}

int16_t IsKabeType24To27(int16_t lineType)
{
    const int t = lineType & 0xFF;
    return truth(t >= 24 && t <= 27);
}

// Works in two passes. The first settles walls by height alone and leaves the lower ones open (-1)
// with the storey height as their level. The second lets each room lower the level of walls whose
// midpoint lies in its offset outline, and closes a wall once its level is no higher than the
// wall. With a storey height of 2700 and a wall of 2400, a room WallHeight of 2400 turns the wall
// to class 2; a WallHeight of 2500 leaves it at -1 with level 2500.
void ClassifyKabeByRegion(int16_t storey)
{
    const int32_t count = gKabeRec.Count;
    // Preserving the contents keeps the classes of walls on other storeys from earlier calls.
    gKabeClass.redimPreserve(count);
    gKabeClassLevel.redimPreserve(count);
    const int32_t H = CommonETCModule::GetStoreyHeight(storey);

    const DrawLink* walls = Drawlinks.find(CommonETCModule::GetKabeListOfStorey(storey));
    // No chain can hold more nodes than exist, so this bound ends the walk even if the Next links
    // form a loop.
    int32_t guard = int32_t(gDrawNode.size());
    for (int16_t n = walls ? walls->First : -1; IsNodeIndex(n) && guard-- > 0; n = gDrawNode[n].Next) {
        const DrawNode& node = gDrawNode[n];
        if (!IsKindOf(node, ObjKind::Kabe))
            continue;
        const int16_t r = node.RecIndex;
        const KabeRec* rec = r >= 0 ? gKabeRec.find(r) : nullptr;
        if (!rec || !gKabeClass.inRange(r))
            continue;
        const int32_t h = wallHeight(*rec);
        if (!KabeModule::IsKabe(r))
            gKabeClass[r] = 0;
        else if (h == 0 || h >= H)
            gKabeClass[r] = 2;
        else {
            gKabeClass[r] = -1;
            gKabeClassLevel[r] = H;
        }
    }

    // The walls still open (class -1), with what the room test needs of
    // them, sorted by midpoint x so each room looks only at those under it.
    struct Open {
        int32_t index;
        PlanPoint mid;
        int16_t layer;
        int32_t height;
        bool done;
    };
    std::vector<Open> open;
    std::vector<size_t> lowAlready; // level already at or below the wall: closed by the first room of its layer
    for (int32_t i = 0; i < count && i <= gKabeClass.ubound(); ++i) {
        if (gKabeClass[i] != -1)
            continue;
        const KabeRec* wr = gKabeRec.find(i);
        if (!wr || !IsNodeIndex(wr->Owner))
            continue;
        const DrawNode& wall = gDrawNode[wr->Owner];
        const int16_t* wallLayer = gNodeLayer.find(wr->Owner);
        if (!wallLayer || wall.PointCount < 2 || !wall.Points.inRange(1))
            continue;
        open.push_back({i, CommonModule::Midpoint(wall.Points[0], wall.Points[1]), *wallLayer, wallHeight(*wr), false});
    }
    if (open.empty())
        return;
    std::sort(open.begin(), open.end(), [](const Open& a, const Open& b) { return a.mid.x < b.mid.x; });
    // A wall opened by this call has a level above its height, so what qualifies here is a -1
    // entry kept from an earlier call.
    for (size_t k = 0; k < open.size(); ++k)
        if (gKabeClassLevel[open[k].index] <= open[k].height)
            lowAlready.push_back(k);
    // Relies on the sort by midpoint x above. Later steps change the done flags but not the
    // midpoints or the order, so the search stays valid.
    auto firstAtOrRight = [&](int64_t x) {
        return std::lower_bound(open.begin(), open.end(), x, [](const Open& o, int64_t v) { return o.mid.x < v; });
    };

    const DrawLink* rooms = Drawlinks.find(CommonETCModule::ClampStorey(storey));
    guard = int32_t(gDrawNode.size());
    // The region test uses the outline moved by gKabeAtu[1], so the search box is widened by that
    // distance plus one.
    const int64_t grow = std::abs(int64_t(gKabeAtu[1])) + 1;
    for (int16_t n = rooms ? rooms->First : -1; IsNodeIndex(n) && guard-- > 0; n = gDrawNode[n].Next) {
        const DrawNode& room = gDrawNode[n];
        if (!IsKindOf(room, ObjKind::Room) || (room.Code & 0x100))
            continue;
        const RoomRec* rr = room.RecIndex >= 0 ? gRoomRec.find(room.RecIndex) : nullptr;
        const int32_t cnt = room.PointCount;
        if (!rr || cnt < 1 || !room.Points.inRange(cnt - 1))
            continue;
        const std::span<const PlanPoint> pts(room.Points.data(), std::size_t(cnt));
        const int16_t* roomLayer = gNodeLayer.find(n);
        if (!roomLayer)
            continue;
        int64_t minX = INT64_MAX, maxX = INT64_MIN, minY = INT64_MAX, maxY = INT64_MIN;
        for (const PlanPoint& p : pts) {
            minX = std::min<int64_t>(minX, p.x);
            maxX = std::max<int64_t>(maxX, p.x);
            minY = std::min<int64_t>(minY, p.y);
            maxY = std::max<int64_t>(maxY, p.y);
        }
        // The range is half open. For a room from x 0 to 3000 and a gKabeAtu[1] of 60, grow is 61,
        // so it takes midpoints from -61 up to and including 3061.
        const auto from = firstAtOrRight(minX - grow), to = firstAtOrRight(maxX + grow + 1);
        bool any = false;
        for (auto it = from; it != to && !any; ++it)
            any = !it->done && it->layer == *roomLayer && it->mid.y >= minY - grow && it->mid.y <= maxY + grow;
        for (size_t k : lowAlready)
            any = any || (!open[k].done && open[k].layer == *roomLayer);
        // Without an open wall on the room's layer nearby, building the region would be wasted
        // work.
        if (!any)
            continue;
        PlanRegion rgn;
        try {
            rgn = GaisyuModule::CreateOffsetPolygonRgn(pts, int16_t(cnt), int16_t(-gKabeAtu[1]));
        } catch (const vb::RuntimeError&) {
            // A failed offset skips this room alone; its walls stay open for the rooms that
            // follow.
            continue;
        }
        auto close = [&](Open& o) {
            if (gKabeClassLevel[o.index] <= o.height) {
                gKabeClass[o.index] = 2;
                o.done = true;
            }
        };
        for (auto it = from; it != to; ++it) {
            Open& o = *it;
            if (o.done || o.layer != *roomLayer)
                continue;
            // The level can only fall, so a wall that stays open ends with the lowest WallHeight
            // among the rooms holding its midpoint, or the storey height if none is lower.
            if (PtInRegion(rgn, o.mid.x, o.mid.y) && gKabeClassLevel[o.index] > rr->WallHeight)
                gKabeClassLevel[o.index] = rr->WallHeight;
            close(o);
        }
        for (size_t k : lowAlready)
            if (!open[k].done && open[k].layer == *roomLayer)
                close(open[k]);
    }
}

// Takes a node index, unlike the predicates above that take a record index.
int16_t IsKabeMarked2(int16_t node)
{
    if (!IsNodeIndex(node))
        return kFalse;
    const int16_t* c = gKabeClass.find(gDrawNode[node].RecIndex);
    return truth(c && *c == 2);
}

} // namespace KabeModule
