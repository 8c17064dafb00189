/*
 * Reads the plan into lookup tables and answers questions about rooms, fittings and wall ends from
 * them. BuildStoreyTables goes through storeys 1 to 3, and on each one links rooms with their
 * fittings, works out fitting levels, then registers room corners, fitting ends and wall ends as
 * outline points. The steps build on each other: levels need the room links, and the wall end test
 * needs the open-end flags set with the fitting ends. Points closer than half a wall share one
 * outline point. The lookups at the end of the code mostly read these tables, so they give answers
 * only after a build.
 */
#include "model3d/builders/storey_tables.h"

#include <algorithm>
#include <cstdlib>
#include <span>
#include <vector>

#include "elements/fixtures/fixture_levels.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/room_quantities.h"
#include "plan/model/storey_levels.h"
#include "plan/model/storeys.h"
#include "plan/polygons/polygon_offset.h"
#include "plan/polygons/regions.h"
#include "platform/sys/uihooks.h"
#include "platform/vb/error.h"
#include "program/program_globals.h"

vb::Array<RoomOutlineRec> gRoomOutlines;
vb::Array<Tategu3DRec> gTategu3D;
vb::Array<KabeEndRec> gKabeEnds;

namespace Make3D4Module {

namespace {

constexpr int16_t kOpeningType = 11;
constexpr int16_t kNoWalls = 0x80;
constexpr int32_t kWallsPerPoint = 51;
// Lists grow only while their count is at most these (the counts are 16-bit).
constexpr int16_t kFittingListLimit = 32757;
// 32757 + 10 and 32762 + 5 both come to 32767, the largest 16-bit value, so the last permitted
// growth still gives a bound that fits.
constexpr int16_t kRoomListLimit = 32762;

int16_t halfWall() { return gKabeAtu[1]; }

int16_t layerOf(int16_t node) { return gNodeLayer.inRange(node) ? gNodeLayer[node] : int16_t(0); }

// The level of an element of the storey: the storey's base and its layer's offset.
int32_t levelOf(int16_t node, int16_t storey)
{
    // Added in 64 bits and then clamped, so extreme heights stop at the 32-bit limits instead of
    // wrapping round.
    const int64_t v = int64_t(CommonETCModule::GetStoreyBaseLevel(storey)) +
                      FileIOModule::GetStoreyTableValue(storey, layerOf(node));
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The owner node of a record when it is live (it names the record back).
int16_t liveOwner(int16_t owner, int16_t rec)
{
    // Record 4 with Owner 17 counts only if node 17 has RecIndex 4. Otherwise the node now belongs
    // to something else, and callers skip the record.
    return IsNodeIndex(owner) && gDrawNode[owner].RecIndex == rec ? owner : int16_t(-1);
}

// Appends v at count, raising the upper bound by step when the count has reached it.
void append(vb::Array<int16_t>& list, int16_t& count, int16_t v, int16_t step, int16_t limit)
{
    if (list.empty())
        list.redim(step);
    // Growth happens when count reaches the upper bound, so one slot stays spare. With step 10 the
    // list starts as 0..10 and becomes 0..20 when the eleventh value arrives.
    if (count >= list.ubound()) {
        if (count > limit)
            throw vb::RuntimeError(vb::ErrOverflow);
        list.redimPreserve(count + step);
    }
    list[count] = v;
    ++count;
}

std::span<const PlanPoint> pointsOf(const DrawNode& d)
{
    return {d.Points.data(), size_t(std::clamp<int32_t>(d.PointCount, 0, int32_t(d.Points.size())))};
}

// Fills the outline of each room on the storey and links rooms and fittings in both directions. It
// runs first for a storey because the level step reads the fitting's storey and room list set
// here.
void fillRooms(int16_t K)
{
    const int16_t h = halfWall();
    ForEachOnList(CommonETCModule::ClampStorey(K), [&](int16_t node) {
        const DrawNode& d = gDrawNode[node];
        if (!IsKindOf(d, ObjKind::Room) || (d.Code & kNoWalls))
            return;
        RoomOutlineRec* r = gRoomOutlines.find(d.RecIndex);
        if (!r || d.RecIndex < 0)
            return;
        const std::span<const PlanPoint> pts = pointsOf(d);
        // redim takes an upper bound, hence the size less one; a room without points still gets
        // bound 0 rather than a negative one.
        r->outline.redim(std::max<int32_t>(int32_t(pts.size()) - 1, 0));
        GaisyuModule::OffsetPolygon(pts, std::span<PlanPoint>(r->outline.data(), r->outline.size()),
                                    int16_t(pts.size()), h);
        r->pointCount = int16_t(pts.size());
        r->storey = K;
        r->fittingCount = 0;
        r->fittings.erase();
        int16_t f = CommonVozurModule::FindFittingsInObject(node, layerOf(node));
        // The fittings found are chained through QueryLink. The step count stops the walk after as
        // many steps as there are nodes, so a chain that loops back on itself still ends.
        for (int32_t steps = 0; IsNodeIndex(f) && steps <= gDrawNode.ubound(); ++steps) {
            append(r->fittings, r->fittingCount, f, 10, kFittingListLimit);
            r->storey = K;
            if (Tategu3DRec* t = gTategu3D.find(gDrawNode[f].RecIndex); t && gDrawNode[f].RecIndex >= 0) {
                // Storeys are taken in rising order, so a fitting met by rooms on two storeys ends
                // up with the higher one.
                t->storey = K;
                append(t->rooms, t->roomCount, node, 5, kRoomListLimit);
            }
            f = gDrawNode[f].QueryLink;
        }
    });
}

void fillFittingLevels(int16_t K)
{
    for (int16_t i = 0; i <= gTategu3D.ubound() && i < gTateguRec.Count; ++i) {
        const int16_t owner = liveOwner(gTateguRec[i].Owner, i);
        if (owner < 0)
            continue;
        Tategu3DRec& t = gTategu3D[i];
        // A fitting that no room has claimed so far takes its storey from its own node. This can
        // already happen on the first pass; the fitting is then left alone until K reaches that
        // storey.
        if (t.storey == 0)
            t.storey = CommonETCModule::GetObjectStorey(owner);
        if (t.storey != K)
            continue;
        GetTateguRange(i, t.top, t.bottom, levelOf(owner, K));
        if (gTateguRec[i].TypeCode != kOpeningType || t.roomCount <= 0)
            continue;
        int32_t highest = INT32_MIN;
        for (int16_t k = 0; k < t.roomCount; ++k) {
            const int16_t room = t.rooms[k];
            if (!IsNodeIndex(room))
                continue;
            int32_t ceiling = 0, floor = 0;
            GetRoomRange(gDrawNode[room].RecIndex, ceiling, floor, levelOf(room, K));
            highest = std::max(highest, ceiling);
        }
        // The opening has to reach the highest ceiling among its rooms. Between ceilings at 2400
        // and 2600, a top of 2400 leaves the flag clear and 2600 sets it.
        if (highest != INT32_MIN && t.top >= highest)
            t.flags = int16_t(t.flags | kTateguUpToCeiling);
    }
}

void registerRoomCorners(int16_t K)
{
    for (int16_t i = 0; i <= gRoomOutlines.ubound() && i < gRoomRec.Count; ++i) {
        if (gRoomOutlines[i].storey != K)
            continue;
        const int16_t owner = liveOwner(gRoomRec[i].Owner, i);
        if (owner < 0)
            continue;
        // The points as drawn are registered, not the offset outline. They come before fitting and
        // wall ends, so an end lying near a corner joins the corner's point.
        for (const PlanPoint& p : pointsOf(gDrawNode[owner]))
            AddOutlinePoint(K, p);
    }
}

void registerFittingEnds(int16_t K)
{
    for (int16_t i = 0; i <= gTategu3D.ubound() && i < gTateguRec.Count; ++i) {
        if (gTategu3D[i].storey != K)
            continue;
        const int16_t owner = liveOwner(gTateguRec[i].Owner, i);
        if (owner < 0 || gDrawNode[owner].PointCount < 2)
            continue;
        const DrawNode& d = gDrawNode[owner];
        const TateguRec& rec = gTateguRec[i];
        for (int16_t e = 0; e < 2; ++e) {
            // Adding a point may resize gOutlinePoints, so this reference is good only until the
            // next AddOutlinePoint call and is taken afresh for each end.
            OutlinePointRec& op = gOutlinePoints[AddOutlinePoint(K, d.Points[e])];
            append(op.fittings, op.fittingCount, owner, 10, kFittingListLimit);
            // An opening of the second variant row is open at one end.
            if (rec.TypeCode == kOpeningType && rec.PanelCount > 4) {
                // Codes 0 and 3 leave the second end open, codes 1 and 2 the first.
                const int16_t c = d.Code;
                if ((e == 1 && (c == 0 || c == 3)) || (e == 0 && (c == 1 || c == 2)))
                    op.endFlag = -1;
            }
        }
    }
}

// The owners of the storey's room records in record order, each with the
// box of its outline grown by what the near and on-edge tests below accept
// (half a wall along an edge, more across a sloping one), so that a point
// outside the box is on none of its edges.
struct RoomBox {
    int16_t owner;
    int64_t x0, y0, x1, y1;
};

std::vector<RoomBox> storeyRooms(int16_t storey)
{
    // With a half wall of 60 the box grows by 182 on each side. The box is a quick rejection ahead
    // of the exact tests, so it may be too large but must not be too small.
    const int64_t grow = 3 * std::abs(int64_t(halfWall())) + 2;
    std::vector<RoomBox> rooms;
    for (int16_t i = 0; i <= gRoomOutlines.ubound() && i < gRoomRec.Count; ++i) {
        if (gRoomOutlines[i].storey != storey)
            continue;
        const int16_t owner = liveOwner(gRoomRec[i].Owner, i);
        if (owner < 0)
            continue;
        const std::span<const PlanPoint> v = pointsOf(gDrawNode[owner]);
        if (v.empty())
            continue;
        RoomBox b{owner, v[0].x, v[0].y, v[0].x, v[0].y};
        for (const PlanPoint& q : v) {
            b.x0 = std::min<int64_t>(b.x0, q.x);
            b.y0 = std::min<int64_t>(b.y0, q.y);
            b.x1 = std::max<int64_t>(b.x1, q.x);
            b.y1 = std::max<int64_t>(b.y1, q.y);
        }
        b.x0 -= grow;
        b.y0 -= grow;
        b.x1 += grow;
        b.y1 += grow;
        rooms.push_back(b);
    }
    return rooms;
}

// Looks first for a room corner or edge within half a wall of p, then lets the outline points or
// the fittings overrule the hit. Layer -1 accepts rooms of any layer.
bool kabeEndOnRoom(int16_t storey, PlanPoint p, int16_t layer, const std::vector<RoomBox>& rooms)
{
    const int16_t h = halfWall();
    bool onRoom = false;
    for (const RoomBox& b : rooms) {
        if (p.x < b.x0 || p.x > b.x1 || p.y < b.y0 || p.y > b.y1)
            continue;
        if (layer != -1 && layerOf(b.owner) != layer)
            continue;
        const std::span<const PlanPoint> v = pointsOf(gDrawNode[b.owner]);
        // The index wraps so that the closing edge from the last point to the first is tested as
        // well.
        for (size_t j = 0; j < v.size() && !onRoom; ++j)
            onRoom = CADSubModule::IsPointNear(p, v[j], h) ||
                     CommonModule::IsPointOnSegment(p, v[j], v[(j + 1) % v.size()], h);
        if (onRoom)
            break;
    }
    if (!onRoom)
        return false;
    // This search uses 10, not half a wall. While wall ends are being registered p has just been
    // added, so it misses only when p was merged into a point farther away than that; the fitting
    // spans then decide.
    const int16_t k = TDModule::FindOutlinePoint(storey, p, 10);
    if (const OutlinePointRec* r = k >= 0 ? gOutlinePoints.find(k) : nullptr)
        return r->endFlag == 0;
    // No point registered: not on the room when it lies in a fitting's span.
    for (int16_t i = 0; i <= gTategu3D.ubound() && i < gTateguRec.Count; ++i) {
        if (gTategu3D[i].storey != storey)
            continue;
        const int16_t owner = liveOwner(gTateguRec[i].Owner, i);
        if (owner < 0 || gDrawNode[owner].PointCount < 2)
            continue;
        const DrawNode& d = gDrawNode[owner];
        if (CommonModule::IsPointOnSegment(p, d.Points[0], d.Points[1], h))
            return false;
    }
    return true;
}


void registerWallEnds(int16_t K)
{
    // The room boxes are gathered once for the storey and shared by its walls, instead of being
    // rebuilt for each wall end.
    const std::vector<RoomBox> rooms = storeyRooms(K);
    ForEachOnList(CommonETCModule::GetKabeListOfStorey(K), [&](int16_t node) {
        const DrawNode& d = gDrawNode[node];
        if (!IsKindOf(d, ObjKind::Kabe) || d.Code != 0 || d.PointCount < 2)
            return;
        for (int16_t e = 0; e < 2; ++e) {
            OutlinePointRec& op = gOutlinePoints[AddOutlinePoint(K, d.Points[e])];
            // Checked before the slot is written, because walls has a fixed number of places. The
            // error leaves BuildStoreyTables altogether, so later walls and storeys stay unfilled.
            if (op.wallCount >= kWallsPerPoint)
                throw vb::RuntimeError(vb::ErrSubscript);
            op.walls[size_t(op.wallCount++)] = node;
        }
        if (KabeEndRec* k = gKabeEnds.find(d.RecIndex); k && d.RecIndex >= 0) {
            const int16_t layer = layerOf(node);
            k->onRoom[0] = kabeEndOnRoom(K, d.Points[0], layer, rooms) ? -1 : 0;
            k->onRoom[1] = kabeEndOnRoom(K, d.Points[1], layer, rooms) ? -1 : 0;
        }
    });
}

// Whether an outline point of the storey within half a wall of p (both
// axes, strictly) passes.
bool anyOutlinePointNear(int16_t storey, PlanPoint p, bool (*pass)(const OutlinePointRec&))
{
    return TDModule::AnyOutlinePointNear(storey, p, halfWall(), pass);
}

} // namespace

void BuildStoreyTables()
{
    try {
        TDModule::ClearOutlinePoints();
        gTategu3D.redim(gTateguRec.Count);
        gRoomOutlines.redim(gRoomRec.Count);
        gKabeEnds.redim(gKabeRec.Count);
        // The order within a storey matters: fillRooms gives fittings their rooms before the
        // levels are compared, and registerFittingEnds sets endFlag before registerWallEnds reads
        // it.
        for (int16_t K = 1; K <= 3; ++K) {
            fillRooms(K);
            fillFittingLevels(K);
            registerRoomCorners(K);
            registerFittingEnds(K);
            registerWallEnds(K);
        }
    } catch (const vb::RuntimeError& e) {
        vb::MsgBox(e.description(), vb::vbOKOnly);
    } catch (const std::exception& e) {
        vb::MsgBox(QString::fromLocal8Bit(e.what()), vb::vbOKOnly);
    }
}

int16_t AddOutlinePoint(int16_t storey, PlanPoint p)
{
    // An existing point keeps its own coordinates, so whoever registers first fixes the position
    // and later points nearby merely join it.
    const int16_t found = TDModule::FindOutlinePoint(storey, p, halfWall());
    if (found != -1)
        return found;
    if (gOutlinePointCount == INT16_MAX)
        throw vb::RuntimeError(vb::ErrOverflow);
    if (gOutlinePointCount >= gOutlinePoints.ubound())
        gOutlinePoints.redimPreserve(gOutlinePointCount + 10);
    OutlinePointRec& r = gOutlinePoints[gOutlinePointCount];
    // The slot is blanked before use, so nothing still held in it can pass for data of the new
    // point.
    r = OutlinePointRec{};
    r.storey = storey;
    r.point = p;
    // This gives the list bounds 0..0, so append sees it as full and grows it to 0..10 on the
    // first fitting.
    r.fittings.redim(0);
    return gOutlinePointCount++;
}

// Gathers the storey's rooms anew on each call, so many queries in a row cost more than the shared
// list used during the build.
bool IsKabeEndOnRoom(int16_t storey, PlanPoint p, int16_t layer)
{
    return kabeEndOnRoom(storey, p, layer, storeyRooms(storey));
}
void GetTateguRange(int16_t rec, int32_t& top, int32_t& bottom, int32_t level)
{
    const TateguRec& r = gTateguRec[rec];
    // An explicit top height wins. Without one, a fitting at least 1800 high stands on the level
    // and a lower one has its top at 2000: height 2100 at level 0 spans 0 to 2100, height 900
    // spans 1100 to 2000.
    const int64_t t = r.TopHeight != 0 ? r.TopHeight : r.Height >= 1800 ? r.Height : 2000;
    top = int32_t(std::clamp<int64_t>(t + level, INT32_MIN, INT32_MAX));
    bottom = int32_t(std::clamp<int64_t>(int64_t(top) - r.Height, INT32_MIN, INT32_MAX));
}

void GetRoomRange(int16_t rec, int32_t& ceiling, int32_t& floor, int32_t level)
{
    const RoomRec& r = gRoomRec[rec];
    // The wall height counts from the room's floor, not from the level: level 500, floor height 50
    // and wall height 2400 give 550 and 2950.
    floor = int32_t(std::clamp<int64_t>(int64_t(level) + r.FloorHeight, INT32_MIN, INT32_MAX));
    ceiling = int32_t(std::clamp<int64_t>(int64_t(floor) + r.WallHeight, INT32_MIN, INT32_MAX));
}

int32_t GetRangeMin(int16_t rec) { return gTategu3D[rec].bottom; }

int32_t GetRangeMax(int16_t rec) { return gTategu3D[rec].top; }

bool IsOpeningUpToCeiling(int16_t node)
{
    return (gTategu3D[gDrawNode[node].RecIndex].flags & kTateguUpToCeiling) != 0;
}

int16_t GetTateguStorey(int16_t node)
{
    // The node must be a fitting with a valid record index, as it is used unchecked. Storey 0
    // means the tables did not place the fitting, and its list decides instead.
    const int16_t s = gTategu3D[gDrawNode[node].RecIndex].storey;
    return s != 0 ? s : CommonETCModule::GetStoreyOfList(gDrawNode[node].List);
}

int32_t GetTateguRoomCeilingHeight(int16_t rec)
{
    // Summed in 32 bits: a 16-bit sum only differs for absurd heights.
    const Tategu3DRec& t = gTategu3D[rec];
    // The result is measured from the layer's level, which is not added here, and stays 0 for a
    // fitting without rooms.
    int32_t best = 0;
    for (int16_t k = 0; k < t.roomCount; ++k) {
        const RoomRec* r = IsNodeIndex(t.rooms[k]) ? gRoomRec.find(gDrawNode[t.rooms[k]].RecIndex) : nullptr;
        if (r && gDrawNode[t.rooms[k]].RecIndex >= 0)
            best = std::max(best, int32_t(r->FloorHeight) + r->WallHeight);
    }
    return best;
}

int16_t FindRoomAtPoint(int16_t storey, PlanPoint p)
{
    // Where rooms overlap, the one with the lowest record index wins. The test uses the outline as
    // drawn, not the offset one.
    for (int16_t i = 0; i <= gRoomOutlines.ubound() && i < gRoomRec.Count; ++i) {
        if (gRoomOutlines[i].storey != storey)
            continue;
        const int16_t owner = liveOwner(gRoomRec[i].Owner, i);
        if (owner >= 0 && PlanRegion::fromPolygon(pointsOf(gDrawNode[owner])).contains(p))
            return owner;
    }
    return -1;
}

int16_t GetOpeningEndFlags(int16_t node)
{
    const DrawNode& d = gDrawNode[node];
    return GetOutlineEndFlags(gTategu3D[d.RecIndex].storey, d.Points[0], d.Points[1]);
}

int16_t GetOutlineEndFlags(int16_t storey, PlanPoint a, PlanPoint b)
{
    // Both bits start set and an open end clears its own: open at a only gives 1, at b only gives
    // 2, at both gives 0.
    int16_t flags = 3;
    auto flagged = [](const OutlinePointRec& r) { return r.endFlag != 0; };
    if (anyOutlinePointNear(storey, a, flagged))
        flags = 1;
    if (anyOutlinePointNear(storey, b, flagged))
        flags = int16_t(flags & ~1);
    return flags;
}

bool HasNoKabeAtPoint(int16_t storey, PlanPoint p)
{
    return !anyOutlinePointNear(storey, p, [](const OutlinePointRec& r) {
        for (int16_t k = 0; k < r.wallCount && k < kWallsPerPoint; ++k) {
            const int16_t w = r.walls[size_t(k)];
            // Walls without length are passed over, so a point where just such walls end still
            // counts as having none.
            if (IsNodeIndex(w) && gDrawNode[w].PointCount >= 2 &&
                CommonModule::Distance(gDrawNode[w].Points[0], gDrawNode[w].Points[1]) > 0)
                return true;
        }
        return false;
    });
}

} // namespace Make3D4Module
