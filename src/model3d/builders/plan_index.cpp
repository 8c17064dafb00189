#include "model3d/builders/plan_index.h"

#include <array>
#include <algorithm>
#include <optional>
#include <utility>

#include "model3d/builders/interior_roofs.h"
#include "plan/derived/perimeter.h"
#include "plan/hit/hit_test.h"
#include "plan/hit/hit_test_detail.h"

namespace {

constexpr int16_t kYaneList = 10;
constexpr int16_t kNoWalls = 0x80;

// One list's nodes that pass its test, in list order, and every list
// node's place in that order (the index of the first passing node at or
// after it).
struct ListIndex {
    bool made = false;
    std::vector<int16_t> nodes;
    std::vector<int32_t> from; // by node index; -1 off the list
};

struct Part {
    PointArray pts;
    int16_t count = 0;
};

// A room's node and the box its outline test looks in (right and bottom
// open).
struct RoomBox {
    int16_t node;
    int32_t x0, y0, x1, y1;
};

struct RoomBoxes {
    bool made = false;
    std::vector<RoomBox> rooms;
};

struct Index {
    int depth = 0;
    uint32_t epoch = 0, last = 0;
    std::array<std::optional<int16_t>, 4> perimeter;
    ListIndex roofs;
    std::array<ListIndex, 4> rooms;
    std::array<RoomBoxes, 4> holding;
    // by node: the parts below each level asked for
    std::vector<std::vector<std::pair<int32_t, Part>>> parts;
};

Index& index()
{
    static Index i;
    return i;
}

template <typename Pass>
void make(ListIndex& li, int16_t list, Pass&& pass)
{
    li.made = true;
    li.nodes.clear();
    li.from.assign(gDrawNode.size(), -1);
    std::vector<int16_t> pending;
    ForEachOnList(list, [&](int16_t n) {
        // A node met twice (a damaged list) keeps its first place.
        if (li.from[std::size_t(n)] != -1)
            return;
        pending.push_back(n);
        if (pass(gDrawNode[n])) {
            for (int16_t p : pending)
                li.from[std::size_t(p)] = int32_t(li.nodes.size());
            pending.clear();
            li.nodes.push_back(n);
        }
    });
    for (int16_t p : pending)
        li.from[std::size_t(p)] = int32_t(li.nodes.size());
}

bool from(const ListIndex& li, int16_t first, const int16_t*& begin, const int16_t*& end)
{
    if (!IsNodeIndex(first) || std::size_t(first) >= li.from.size() || li.from[std::size_t(first)] < 0)
        return false;
    begin = li.nodes.data() + li.from[std::size_t(first)];
    end = li.nodes.data() + li.nodes.size();
    return true;
}

} // namespace

namespace Make3DModule {

PlanIndexScope::PlanIndexScope()
{
    Index& i = index();
    if (i.depth++ > 0)
        return;
    i.epoch = ++i.last;
    if (i.epoch == 0)
        i.epoch = i.last = 1;
    i.perimeter.fill(std::nullopt);
    i.roofs.made = false;
    for (ListIndex& r : i.rooms)
        r.made = false;
    for (RoomBoxes& r : i.holding)
        r.made = false;
    i.parts.clear();
}

PlanIndexScope::~PlanIndexScope()
{
    Index& i = index();
    if (--i.depth > 0)
        return;
    i.epoch = 0;
    i.roofs = ListIndex();
    i.rooms = {};
    i.holding = {};
    i.parts.clear();
}

bool PlanIndexActive() { return index().depth > 0; }

uint32_t PlanIndexEpoch() { return index().epoch; }

int16_t StoreyPerimeter(int16_t storey)
{
    Index& i = index();
    if (i.depth == 0 || storey < 1 || storey > 3)
        return GaisyuModule::FindStoreyPerimeter(storey);
    std::optional<int16_t>& p = i.perimeter[std::size_t(storey)];
    if (!p)
        p = GaisyuModule::FindStoreyPerimeter(storey);
    return *p;
}

bool RoofFacesFrom(int16_t first, const int16_t*& begin, const int16_t*& end)
{
    Index& i = index();
    if (i.depth == 0)
        return false;
    if (!i.roofs.made)
        make(i.roofs, kYaneList, [](const DrawNode& d) { return IsKindOf(d, ObjKind::YanePlane); });
    return from(i.roofs, first, begin, end);
}

bool WallLessRoomsFrom(int16_t list, int16_t first, const int16_t*& begin, const int16_t*& end)
{
    Index& i = index();
    if (i.depth == 0 || list < 1 || list > 3)
        return false;
    ListIndex& li = i.rooms[std::size_t(list)];
    if (!li.made)
        make(li, list, [](const DrawNode& d) { return IsKindOf(d, ObjKind::Room) && (d.Code & kNoWalls) != 0; });
    return from(li, first, begin, end);
}

const PointArray& RoofPartBelow(int16_t node, int32_t level, int16_t& count)
{
    Index& i = index();
    if (i.depth == 0) {
        static Part scratch;
        scratch = Part();
        NaikanModule::GetYanePartBelow(node, level, scratch.pts, scratch.count);
        count = scratch.count;
        return scratch.pts;
    }
    if (!IsNodeIndex(node)) {
        count = 0;
        static const PointArray none;
        return none;
    }
    if (i.parts.size() < gDrawNode.size())
        i.parts.resize(gDrawNode.size());
    auto& levels = i.parts[std::size_t(node)];
    auto it = std::find_if(levels.begin(), levels.end(), [&](const auto& e) { return e.first == level; });
    if (it == levels.end()) {
        levels.emplace_back(level, Part());
        it = levels.end() - 1;
        NaikanModule::GetYanePartBelow(node, level, it->second.pts, it->second.count);
    }
    count = it->second.count;
    return it->second.pts;
}

int16_t RoomHolding(PlanPoint p, int16_t list)
{
    Index& i = index();
    if (i.depth == 0 || list < 1 || list > 3)
        return CommonVozurModule::HitTestListPolygons(p, list, ObjKind::Room, -1);
    RoomBoxes& r = i.holding[std::size_t(list)];
    if (!r.made) {
        r.made = true;
        r.rooms.clear();
        ForEachOnList(list, [&](int16_t n) {
            const DrawNode& d = gDrawNode[n];
            const int32_t m = d.PointCount;
            if (!IsKindOf(d, ObjKind::Room) || m < 3 || !d.Points.inRange(m - 1) || !d.Points.inRange(0))
                return;
            RoomBox b{n, d.Points[0].x, d.Points[0].y, d.Points[0].x, d.Points[0].y};
            for (int32_t k = 1; k < m; ++k) {
                b.x0 = std::min(b.x0, d.Points[k].x);
                b.x1 = std::max(b.x1, d.Points[k].x);
                b.y0 = std::min(b.y0, d.Points[k].y);
                b.y1 = std::max(b.y1, d.Points[k].y);
            }
            r.rooms.push_back(b);
        });
    }
    for (const RoomBox& b : r.rooms) {
        if (p.x < b.x0 || p.x >= b.x1 || p.y < b.y0 || p.y >= b.y1)
            continue;
        const DrawNode& d = gDrawNode[b.node];
        if (HitTestDetail::PointInOutline(d.Points, d.PointCount, p.x, p.y))
            return b.node;
    }
    return -1;
}

} // namespace Make3DModule
