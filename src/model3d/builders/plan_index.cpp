/*
 * Holds answers about the plan's lists, outlines and roof regions while a PlanIndexScope is open,
 * so that repeated questions need not walk the object store again. One static Index is shared by
 * all callers; the outermost scope empties it on opening and closing, and each table is filled by
 * the first question that needs it. Functions returning bool give false when the index cannot
 * answer, and the caller must then search for itself; the others work the answer out directly.
 * Changes to the plan are not noticed, so it must stay as it is while held answers are in use.
 */
#include "model3d/builders/plan_index.h"

#include <algorithm>
#include <array>
#include <climits>
#include <list>
#include <map>
#include <optional>
#include <utility>

#include "model3d/builders/build_regions.h"
#include "model3d/builders/interior_roofs.h"
#include "plan/derived/perimeter.h"
#include "plan/hit/hit_test.h"
#include "plan/hit/hit_test_detail.h"
#include "plan/model/storey_levels.h"

namespace {

constexpr int16_t kYaneList = 10;
constexpr int16_t kNoWalls = 0x80;

// One list's nodes that pass its test, in list order, and every list
// node's place in that order (the index of the first passing node at or
// after it).
struct ListIndex {
    // Kept apart from the contents, so that a list with no passing nodes still counts as made and
    // is not walked again.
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

// A grid over one outline's edges, each listed in the cells its box (grown
// by the margin) covers.
struct EdgeGrid {
    // Applied to the edge's box when it is filed and to the segment's box when it is looked up, so
    // the two may lie up to twice this apart on an axis and still meet.
    static constexpr int64_t kMargin = 16;
    // Made without usable records that the outline was examined and turned down, so it is not
    // examined again.
    bool made = false, usable = false;
    int64_t x0 = 0, y0 = 0, cell = 1;
    int32_t cols = 0, rows = 0;
    std::vector<std::vector<int16_t>> cells;
};

// Edge lines by direction: x = c, y = c, x - y = c, x + y = c, and the rest;
// entries in the first four sorted by c.
struct LineEntry {
    int64_t c;
    // A place rather than a node, so that "from this roof onwards" is a plain comparison and
    // sorting gives list order.
    int32_t pos;   // the roof's place in the roof list
    int16_t edge;
};

struct RoofLines {
    // Covers the whole storey: a single outline that cannot be indexed sends every question about
    // that storey back to the caller.
    bool made = false, usable = true;
    std::array<std::vector<LineEntry>, 5> byDir;
};

// Gives the value that stays the same along a line of the direction: (5, 3) and (9, 7) lie on one
// diagonal and both give 2. Widened first, so the sum or difference of two coordinates cannot
// overflow.
int64_t along(int dir, PlanPoint p)
{
    switch (dir) {
    case 0:
        return p.x;
    case 1:
        return p.y;
    case 2:
        return int64_t(p.x) - p.y;
    default:
        return int64_t(p.x) + p.y;
    }
}

// The roofs' regions moved by one offset, with their boxes, and a grid of
// the boxes: each cell lists the roofs (by place in the roof list, rising)
// whose box meets it.
struct HeldRegions {
    // Runs side by side with boxes and the roof list, so one place indexes all three; a roof with
    // fewer than three points holds an empty region to keep them in step.
    std::vector<PlanRegion> regions;
    std::vector<RegionBox> boxes;
    int64_t x0 = 0, y0 = 0, cell = 1;
    int32_t cols = 0, rows = 0;
    std::vector<std::vector<int32_t>> cells;
};

// A fitting list walked as its links go: each fitting node with two points
// or more, with the box of its first two points.
struct FittingBox {
    int16_t node;
    int32_t x0, y0, x1, y1;
};

struct FittingBoxes {
    bool made = false;
    std::vector<FittingBox> fittings;
};

struct Index {
    // Both are counts, so scopes and bypasses may nest; the index answers only inside a scope with
    // no bypass alive.
    int depth = 0, bypass = 0;
    // The epoch falls to 0 when the outermost scope closes, while last carries on, so that the
    // next scope gets a different number.
    uint32_t epoch = 0, last = 0;
    bool active() const { return depth > 0 && bypass == 0; }
    // Storeys run from 1 to 3 and index these arrays directly; slot 0 is not used.
    std::array<std::optional<int16_t>, 4> perimeter;
    ListIndex roofs;
    std::array<ListIndex, 4> rooms;
    std::array<RoomBoxes, 4> holding;
    std::vector<EdgeGrid> grids; // by node
    std::array<RoofLines, 4> lines; // by wall storey
    std::map<int16_t, HeldRegions> held; // by offset
    std::map<int16_t, FittingBoxes> fittings; // by list
    // by node: the parts below each level asked for (a list, so an outline
    // handed out stays where it is)
    std::vector<std::list<std::pair<int32_t, Part>>> parts;
};

Index& index()
{
    static Index i;
    return i;
}

// Nodes wait in pending until one passes, and all of them then get that node's place. On a list A,
// B, C, D where only C passes, A, B and C get 0 and D gets 1, which is the end of the nodes and so
// an empty range.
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

// Gives the passing nodes from first to the end of the list. A node that is not on the list gives
// false, whereas one after the last passing node gives true with an empty range.
bool from(const ListIndex& li, int16_t first, const int16_t*& begin, const int16_t*& end)
{
    if (!IsNodeIndex(first) || std::size_t(first) >= li.from.size() || li.from[std::size_t(first)] < 0)
        return false;
    begin = li.nodes.data() + li.from[std::size_t(first)];
    end = li.nodes.data() + li.nodes.size();
    return true;
}

void makeGrid(EdgeGrid& g, const DrawNode& d)
{
    g.made = true;
    const int32_t n = std::clamp<int32_t>(d.PointCount, 0, int32_t(d.Points.size()));
    // Outlines the splitters cannot walk edge by edge are left to them.
    g.usable = d.Points.lbound() == 0 && n <= INT16_MAX;
    // An empty outline stays usable with no cells, which OutlineEdgesNear answers as true with no
    // edges.
    if (!g.usable || n < 1)
        return;
    const PlanPoint* p = d.Points.data();
    int64_t x0 = p[0].x, y0 = p[0].y, x1 = x0, y1 = y0;
    for (int32_t k = 1; k < n; ++k) {
        x0 = std::min<int64_t>(x0, p[k].x);
        y0 = std::min<int64_t>(y0, p[k].y);
        x1 = std::max<int64_t>(x1, p[k].x);
        y1 = std::max<int64_t>(y1, p[k].y);
    }
    x0 -= EdgeGrid::kMargin;
    y0 -= EdgeGrid::kMargin;
    x1 += EdgeGrid::kMargin;
    y1 += EdgeGrid::kMargin;
    // About one cell per edge.
    int32_t side = 1;
    // The smallest square that holds n cells: 10 edges give a side of 4. The limit keeps a long
    // outline from making a huge grid.
    while (side * side < n && side < 256)
        ++side;
    g.x0 = x0;
    g.y0 = y0;
    g.cell = std::max<int64_t>((std::max(x1 - x0, y1 - y0) + side) / side, 64);
    g.cols = int32_t(std::min<int64_t>((x1 - x0) / g.cell + 1, 256));
    g.rows = int32_t(std::min<int64_t>((y1 - y0) / g.cell + 1, 256));
    // Worked out again from the rounded counts so that the grid reaches past the box on both axes.
    // A box of 1000 by 500 with side 4 gives a cell of 251, 4 columns and 2 rows, which cover 1004
    // by 502.
    g.cell = std::max((x1 - x0) / g.cols + 1, (y1 - y0) / g.rows + 1);
    g.cells.assign(std::size_t(g.cols) * std::size_t(g.rows), {});
    for (int32_t k = 0; k < n; ++k) {
        // Edge k ends at point k, so edge 0 is the one that closes the outline from its last
        // point.
        const PlanPoint a = p[k == 0 ? n - 1 : k - 1], b = p[k];
        const int64_t c0 = std::clamp<int64_t>((std::min<int64_t>(a.x, b.x) - EdgeGrid::kMargin - g.x0) / g.cell, 0, g.cols - 1);
        const int64_t c1 = std::clamp<int64_t>((std::max<int64_t>(a.x, b.x) + EdgeGrid::kMargin - g.x0) / g.cell, 0, g.cols - 1);
        const int64_t r0 = std::clamp<int64_t>((std::min<int64_t>(a.y, b.y) - EdgeGrid::kMargin - g.y0) / g.cell, 0, g.rows - 1);
        const int64_t r1 = std::clamp<int64_t>((std::max<int64_t>(a.y, b.y) + EdgeGrid::kMargin - g.y0) / g.cell, 0, g.rows - 1);
        // Filed in each cell of its box, not just those the line crosses, so a slanting edge can
        // come up as a candidate where it does not pass.
        for (int64_t r = r0; r <= r1; ++r)
            for (int64_t c = c0; c <= c1; ++c)
                g.cells[std::size_t(r * g.cols + c)].push_back(int16_t(k));
    }
}

} // namespace

namespace Make3DModule {

PlanIndexScope::PlanIndexScope()
{
    Index& i = index();
    // Only the outermost scope starts afresh; an inner one shares what has been gathered so far.
    if (i.depth++ > 0)
        return;
    i.epoch = ++i.last;
    // 0 stands for no scope, so a counter that wraps round skips it.
    if (i.epoch == 0)
        i.epoch = i.last = 1;
    i.perimeter.fill(std::nullopt);
    i.roofs.made = false;
    for (ListIndex& r : i.rooms)
        r.made = false;
    for (RoomBoxes& r : i.holding)
        r.made = false;
    i.parts.clear();
    i.grids.clear();
    for (RoofLines& l : i.lines)
        l.made = false;
    i.held.clear();
    i.lines = {};
    i.fittings.clear();
}

PlanIndexScope::~PlanIndexScope()
{
    Index& i = index();
    if (--i.depth > 0)
        return;
    i.epoch = 0;
    // Replacing the tables, rather than only clearing their flags, also lets go of what they hold.
    // The perimeters can stay: they are not read without a scope, and the next outermost one
    // resets them.
    i.roofs = ListIndex();
    i.rooms = {};
    i.holding = {};
    i.parts.clear();
    i.grids.clear();
    i.lines = {};
    i.held.clear();
    i.fittings.clear();
}

// While one is alive the questions are answered as if no scope were open, but the tables are kept
// and serve again afterwards.
PlanIndexBypass::PlanIndexBypass() { ++index().bypass; }

PlanIndexBypass::~PlanIndexBypass() { --index().bypass; }

bool PlanIndexActive() { return index().active(); }

// Something kept under one epoch holds only while this returns the same number; 0 means that no
// index is in use, under a bypass too.
uint32_t PlanIndexEpoch() { return index().active() ? index().epoch : 0; }

int16_t StoreyPerimeter(int16_t storey)
{
    Index& i = index();
    if (!i.active() || storey < 1 || storey > 3)
        return GaisyuModule::FindStoreyPerimeter(storey);
    // The optional tells "not asked yet" from "no perimeter": a negative answer is kept as well,
    // so a storey without one is searched only once.
    std::optional<int16_t>& p = i.perimeter[std::size_t(storey)];
    if (!p)
        p = GaisyuModule::FindStoreyPerimeter(storey);
    return *p;
}

bool RoofFacesFrom(int16_t first, const int16_t*& begin, const int16_t*& end)
{
    Index& i = index();
    if (!i.active())
        return false;
    // The table covers the whole list whatever node was asked for, so later questions with another
    // start use it too.
    if (!i.roofs.made)
        make(i.roofs, kYaneList, [](const DrawNode& d) { return IsKindOf(d, ObjKind::YanePlane); });
    return from(i.roofs, first, begin, end);
}

bool WallLessRoomsFrom(int16_t list, int16_t first, const int16_t*& begin, const int16_t*& end)
{
    Index& i = index();
    if (!i.active() || list < 1 || list > 3)
        return false;
    ListIndex& li = i.rooms[std::size_t(list)];
    if (!li.made)
        make(li, list, [](const DrawNode& d) { return IsKindOf(d, ObjKind::Room) && (d.Code & kNoWalls) != 0; });
    return from(li, first, begin, end);
}

// Hands out a reference instead of a copy, and how long it lasts depends on the index: with one
// active the part is kept for the scope.
const PointArray& RoofPartBelow(int16_t node, int32_t level, int16_t& count)
{
    Index& i = index();
    if (!i.active()) {
        // One shared part, refilled at each call without an index, so the outline returned is good
        // only until the next such call.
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
    // Sized by the node table at each question, as a node's index is used directly as its slot.
    if (i.parts.size() < gDrawNode.size())
        i.parts.resize(gDrawNode.size());
    auto& levels = i.parts[std::size_t(node)];
    // Levels are matched exactly: a roof asked for at 2700 and at 2701 is cut and held twice.
    auto it = std::find_if(levels.begin(), levels.end(), [&](const auto& e) { return e.first == level; });
    if (it == levels.end()) {
        it = levels.emplace(levels.end(), level, Part());
        NaikanModule::GetYanePartBelow(node, level, it->second.pts, it->second.count);
    }
    count = it->second.count;
    return it->second.pts;
}

// Lists the fittings whose box, taken from their first two points, meets the segment's box grown
// on all sides. These are candidates in list order; how near they really lie is for the caller to
// test. A negative grow is refused.
bool FittingsNear(int16_t list, PlanPoint a, PlanPoint b, int32_t grow, std::vector<int16_t>& nodes)
{
    Index& i = index();
    if (!i.active() || grow < 0)
        return false;
    FittingBoxes& f = i.fittings[list];
    if (!f.made) {
        f.made = true;
        int16_t node = Drawlinks.inRange(list) ? Drawlinks[list].First : int16_t(-1);
        // The guard allows as many steps as there are nodes, so a list whose links run in a circle
        // still ends.
        for (int guard = 0; node != -1 && gDrawNode.inRange(node) && guard <= gDrawNode.ubound(); ++guard) {
            const DrawNode& d = gDrawNode[node];
            // The mask drops bits 0x20 and 0x80 before the comparison, so 0x22 and 0x82 count as 2
            // while 0x42 does not.
            if ((d.Kind & 0x5F) == 2 && d.PointCount >= 2 && d.Points.inRange(1)) {
                const PlanPoint p = d.Points[0], q = d.Points[1];
                f.fittings.push_back({node, std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x),
                                      std::max(p.y, q.y)});
            }
            node = d.Next;
        }
    }
    // Boxes that just touch count: a segment from x 0 to 1000 grown by 100 takes a fitting
    // starting at 1100 but not one at 1101.
    const int64_t x0 = int64_t(std::min(a.x, b.x)) - grow, x1 = int64_t(std::max(a.x, b.x)) + grow;
    const int64_t y0 = int64_t(std::min(a.y, b.y)) - grow, y1 = int64_t(std::max(a.y, b.y)) + grow;
    nodes.clear();
    for (const FittingBox& e : f.fittings)
        if (e.x1 >= x0 && e.x0 <= x1 && e.y1 >= y0 && e.y0 <= y1)
            nodes.push_back(e.node);
    return true;
}

// Gives the edges that may lie near the segment, by the point each ends at. True with no edges
// means that none is near; false means the outline cannot be asked about here.
bool OutlineEdgesNear(int16_t node, PlanPoint a, PlanPoint b, std::vector<int16_t>& edges)
{
    Index& i = index();
    if (!i.active() || !IsNodeIndex(node))
        return false;
    if (i.grids.size() < gDrawNode.size())
        i.grids.resize(gDrawNode.size());
    EdgeGrid& g = i.grids[std::size_t(node)];
    if (!g.made)
        makeGrid(g, gDrawNode[node]);
    if (!g.usable)
        return false;
    edges.clear();
    if (g.cells.empty())
        return true;
    const int64_t qx0 = std::min<int64_t>(a.x, b.x) - EdgeGrid::kMargin - g.x0;
    const int64_t qx1 = std::max<int64_t>(a.x, b.x) + EdgeGrid::kMargin - g.x0;
    const int64_t qy0 = std::min<int64_t>(a.y, b.y) - EdgeGrid::kMargin - g.y0;
    const int64_t qy1 = std::max<int64_t>(a.y, b.y) + EdgeGrid::kMargin - g.y0;
    const int64_t w = g.cell * g.cols, h = g.cell * g.rows;
    // The margins are already in both the grid and the query, so a box wholly outside the grid has
    // no edge near it.
    if (qx1 < 0 || qy1 < 0 || qx0 >= w || qy0 >= h)
        return true;
    const int64_t c0 = std::max<int64_t>(qx0, 0) / g.cell, c1 = std::min<int64_t>(qx1, w - 1) / g.cell;
    const int64_t r0 = std::max<int64_t>(qy0, 0) / g.cell, r1 = std::min<int64_t>(qy1, h - 1) / g.cell;
    for (int64_t r = r0; r <= r1; ++r)
        for (int64_t c = c0; c <= c1; ++c) {
            const std::vector<int16_t>& cell = g.cells[std::size_t(r * g.cols + c)];
            edges.insert(edges.end(), cell.begin(), cell.end());
        }
    // An edge filed in several cells comes up several times. Sorting puts the edges back in
    // outline order and lets unique keep one of each.
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    return true;
}

// Chooses what a roof contributes to a storey by its code: its own outline when the code is the
// storey's, nothing when it is lower, and the part below the next storey's base when it is higher.
// For storey 2, a roof of code 3 is cut at the base level of storey 3.
const PointArray& RoofSplitOutline(int16_t roof, int16_t storey, int16_t& count)
{
    static const PointArray none;
    count = 0;
    if (!IsNodeIndex(roof))
        return none;
    const DrawNode& d = gDrawNode[roof];
    if (d.Code == storey) {
        count = int16_t(std::clamp<int32_t>(d.PointCount, 0, int32_t(d.Points.size())));
        return d.Points;
    }
    if (d.Code < storey)
        return none;
    return RoofPartBelow(roof, CommonETCModule::GetStoreyBaseLevel(int16_t(storey + 1)), count);
}

bool RoofEdgesNear(int16_t first, int16_t storey, PlanPoint a, PlanPoint b, std::vector<RoofEdge>& edges)
{
    Index& i = index();
    const int16_t *from = nullptr, *to = nullptr;
    if (!i.active() || storey < 1 || storey > 3 || !RoofFacesFrom(first, from, to))
        return false;
    const int32_t start = int32_t(from - i.roofs.nodes.data());
    // Built over all roofs and not just those from first on, so that one table per storey serves
    // any start; earlier roofs are dropped further down by their place.
    RoofLines& L = i.lines[std::size_t(storey)];
    if (!L.made) {
        L.made = true;
        for (int32_t pos = 0; pos < int32_t(i.roofs.nodes.size()); ++pos) {
            int16_t n = 0;
            const PointArray& pts = RoofSplitOutline(i.roofs.nodes[std::size_t(pos)], storey, n);
            if (n > 0 && pts.lbound() != 0) {
                L.usable = false;
                break;
            }
            for (int16_t k = 0; k < n; ++k) {
                const PlanPoint p = pts[k == 0 ? n - 1 : k - 1], q = pts[k];
                const int64_t ex = int64_t(q.x) - p.x, ey = int64_t(q.y) - p.y;
                // An edge from (0, 0) to (300, 300) goes under 2 with c = 0, and one from (0, 300)
                // to (300, 0) under 3 with c = 300. An edge of no length has ex = 0 and falls
                // under 0.
                const int dir = ex == 0 ? 0 : ey == 0 ? 1 : ex == ey ? 2 : ex == -ey ? 3 : 4;
                L.byDir[std::size_t(dir)].push_back({dir < 4 ? along(dir, p) : 0, pos, k});
            }
        }
        // The searches below need c in rising order. The fifth group has no common c and is left
        // as it is, since it is always taken whole.
        for (int dir = 0; dir < 4; ++dir)
            std::stable_sort(L.byDir[std::size_t(dir)].begin(), L.byDir[std::size_t(dir)].end(),
                             [](const LineEntry& x, const LineEntry& y) { return x.c < y.c; });
    }
    if (!L.usable)
        return false;
    // A line farther than this from both ends, on one side, meets the
    // segment's line beyond an end by more than any tolerance (16 mm
    // measured square to it; the diagonals are measured along an axis).
    std::vector<std::pair<int32_t, int16_t>> found;
    for (int dir = 0; dir < 5; ++dir) {
        const std::vector<LineEntry>& v = L.byDir[std::size_t(dir)];
        auto lo = v.begin(), hi = v.end();
        if (dir < 4) {
            // Moving a diagonal by 16 square to itself changes its c by 16 times the root of 2,
            // about 23, which 32 covers.
            const int64_t margin = dir < 2 ? 16 : 32;
            const int64_t ua = along(dir, a), ub = along(dir, b);
            const int64_t c0 = std::min(ua, ub) - margin, c1 = std::max(ua, ub) + margin;
            // For a segment from x = 100 to x = 900, upright lines with c from 84 to 916 are kept.
            lo = std::lower_bound(v.begin(), v.end(), c0, [](const LineEntry& e, int64_t c) { return e.c < c; });
            hi = std::upper_bound(lo, v.end(), c1, [](int64_t c, const LineEntry& e) { return c < e.c; });
        }
        for (auto it = lo; it != hi; ++it)
            if (it->pos >= start)
                found.emplace_back(it->pos, it->edge);
    }
    // Pairs sort by roof place and then edge, so the result comes in the order that walking the
    // roofs one after another would give.
    std::sort(found.begin(), found.end());
    edges.clear();
    edges.reserve(found.size());
    for (const auto& [pos, edge] : found)
        edges.push_back({i.roofs.nodes[std::size_t(pos)], edge});
    return true;
}

// Finds the first roof from start on whose region, moved by d, holds the point and whose code fits
// the storey. True with found at -1 means that no roof holds it; false means that the index gave
// no answer.
bool RoofHoldingFrom(int16_t start, PlanPoint p, int16_t storey, int16_t d, bool upper, int16_t& found)
{
    Index& i = index();
    const int16_t *from = nullptr, *to = nullptr;
    if (!i.active() || !RoofFacesFrom(start, from, to))
        return false;
    const std::vector<int16_t>& roofs = i.roofs.nodes;
    // The regions depend only on the offset, so one set per offset covers the whole roof list, and
    // start, storey and upper are applied at each question.
    auto [it, fresh] = i.held.try_emplace(d);
    HeldRegions& h = it->second;
    if (fresh) {
        int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
        for (int16_t n : roofs) {
            h.regions.push_back(gDrawNode[n].PointCount >= 3 ? OutlineRegion(n, d) : PlanRegion());
            h.boxes.push_back(h.regions.back().bounds());
            const RegionBox& b = h.boxes.back();
            if (b.isEmpty())
                continue;
            x0 = std::min<int64_t>(x0, b.left);
            y0 = std::min<int64_t>(y0, b.top);
            x1 = std::max<int64_t>(x1, b.right);
            y1 = std::max<int64_t>(y1, b.bottom);
        }
        // When every box is empty the limits keep their starting values, no cells are made, and
        // each question with this offset ends with no roof found.
        if (x0 < x1 && y0 < y1) {
            int32_t side = 1;
            while (side * side < int32_t(roofs.size()) && side < 64)
                ++side;
            h.x0 = x0;
            h.y0 = y0;
            h.cell = std::max<int64_t>(std::max(x1 - x0, y1 - y0) / side + 1, 1);
            h.cols = int32_t((x1 - x0) / h.cell + 1);
            h.rows = int32_t((y1 - y0) / h.cell + 1);
            h.cells.assign(std::size_t(h.cols) * std::size_t(h.rows), {});
            for (int32_t pos = 0; pos < int32_t(roofs.size()); ++pos) {
                const RegionBox& b = h.boxes[std::size_t(pos)];
                if (b.isEmpty())
                    continue;
                // Right and bottom are open, hence the 1 taken off: with cells of 50, a box from 0
                // to 100 covers cells 0 and 1 and not 2.
                const int64_t c0 = (b.left - h.x0) / h.cell, c1 = (int64_t(b.right) - 1 - h.x0) / h.cell;
                const int64_t r0 = (b.top - h.y0) / h.cell, r1 = (int64_t(b.bottom) - 1 - h.y0) / h.cell;
                for (int64_t r = r0; r <= r1; ++r)
                    for (int64_t c = c0; c <= c1; ++c)
                        h.cells[std::size_t(r * h.cols + c)].push_back(pos);
            }
        }
    }
    found = -1;
    // The sign is tested before dividing, because -1 / cell rounds to 0 and would put a point left
    // of or above the grid in its first cells.
    const int64_t c = h.cell > 0 ? (int64_t(p.x) - h.x0) : -1, r = int64_t(p.y) - h.y0;
    if (h.cells.empty() || c < 0 || r < 0 || c / h.cell >= h.cols || r / h.cell >= h.rows)
        return true;
    const int32_t first = int32_t(from - roofs.data());
    // Places rise within a cell, so the first roof that passes is also the first in list order;
    // where roofs overlap, that order decides.
    for (int32_t pos : h.cells[std::size_t((r / h.cell) * h.cols + c / h.cell)]) {
        if (pos < first)
            continue;
        const DrawNode& n = gDrawNode[roofs[std::size_t(pos)]];
        // Tested here and not when filing, as the same cells serve both the exact match and the
        // one that also takes higher codes.
        const bool codeOk = upper ? n.Code >= storey : n.Code == storey;
        if (!codeOk || n.PointCount < 3)
            continue;
        const RegionBox& b = h.boxes[std::size_t(pos)];
        if (p.x < b.left || p.x >= b.right || p.y < b.top || p.y >= b.bottom)
            continue;
        if (h.regions[std::size_t(pos)].contains(p)) {
            found = roofs[std::size_t(pos)];
            return true;
        }
    }
    return true;
}

// Gives the first room in list order whose outline holds the point, or -1. The boxes only spare
// the outline test for rooms that cannot hold it.
int16_t RoomHolding(PlanPoint p, int16_t list)
{
    Index& i = index();
    if (!i.active() || list < 1 || list > 3)
        return CommonVozurModule::HitTestListPolygons(p, list, ObjKind::Room, -1);
    RoomBoxes& r = i.holding[std::size_t(list)];
    if (!r.made) {
        r.made = true;
        r.rooms.clear();
        ForEachOnList(list, [&](int16_t n) {
            const DrawNode& d = gDrawNode[n];
            const int32_t m = d.PointCount;
            // Rooms with fewer than three points, or with a count beyond the stored points, are
            // left out, which also keeps the loop below inside the array.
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
        // Half open like the roof boxes: with a box from 0 to 3000, x = 0 goes on to the outline
        // test and x = 3000 does not.
        if (p.x < b.x0 || p.x >= b.x1 || p.y < b.y0 || p.y >= b.y1)
            continue;
        const DrawNode& d = gDrawNode[b.node];
        if (HitTestDetail::PointInOutline(d.Points, d.PointCount, p.x, p.y))
            return b.node;
    }
    return -1;
}

} // namespace Make3DModule
