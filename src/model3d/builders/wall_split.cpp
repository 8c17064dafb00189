#include "model3d/builders/wall_split.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "model3d/builders/plan_index.h"
#include "plan/geometry/outline_loops.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/object_store.h"
#include "plan/model/storey_levels.h"
#include "plan/model/storeys.h"
#include "plan/polygons/polygon_debug.h"
#include "plan/polygons/polygon_debug_switch.h"
#include "platform/vb/error.h"

vb::Array<PlanPoint> gWallPieceStart;
vb::Array<PlanPoint> gWallPieceEnd;
int16_t gWallPieceCount = 0;
int16_t gWallPieceCap = 0;

namespace {

constexpr int16_t kYaneList = 10;
constexpr int16_t kNoWalls = 0x80;
constexpr uint32_t kRed = 255, kGreen = 65280, kBlack = 0;
constexpr int16_t kOnLine = 3;
// Each split point lies at least 4 mm from both ends, which ends a valid
// recursion long before this (a long side under many roofs nests one level
// per crossing); a damaged outline gets its piece unsplit instead of
// running out of stack.
constexpr int kMaxDepth = 512;

int depth = 0;

struct DepthScope {
    DepthScope() { ++depth; }
    ~DepthScope() { --depth; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;
};

bool nearEnd(PlanPoint x, PlanPoint e) { return std::abs(int64_t(x.x) - e.x) < 4 && std::abs(int64_t(x.y) - e.y) < 4; }

int16_t pointCount(const DrawNode& d) { return int16_t(std::clamp<int32_t>(d.PointCount, 0, int32_t(d.Points.size()))); }

// True when a and b both lie more than 16 mm to one side of the line through
// p-q: the lines then cross beyond a or b by more than any tolerance below
// accepts, so the edge is passed over without working the crossing out.
bool farOneSide(PlanPoint p, PlanPoint q, PlanPoint a, PlanPoint b)
{
    constexpr double kFar = 16;
    const double ex = double(q.x) - p.x, ey = double(q.y) - p.y;
    const double sa = ex * (double(a.y) - p.y) - ey * (double(a.x) - p.x);
    const double sb = ex * (double(b.y) - p.y) - ey * (double(b.x) - p.x);
    if (sa == 0 || sb == 0 || (sa > 0) != (sb > 0))
        return false;
    const double limit = kFar * kFar * (ex * ex + ey * ey);
    return sa * sa > limit && sb * sb > limit;
}

// The crossing of edge i of the closed outline (edge 0 from the last point
// to the first) with A-B, when it lies on A-B within 3 (and on the edge, when
// onEdge) away from both ends.
bool crossingAt(const PointArray& pts, int16_t n, int16_t i, PlanPoint a, PlanPoint b, bool onEdge, PlanPoint& c)
{
    const PlanPoint p = pts[i == 0 ? n - 1 : i - 1], q = pts[i];
    if (farOneSide(p, q, a, b) || (onEdge && farOneSide(a, b, p, q)))
        return false;
    if (!CommonETCModule::IntersectLines(a, b, p, q, c))
        return false;
    if (!CommonModule::IsPointOnSegment(c, a, b, kOnLine))
        return false;
    if (onEdge && !CommonModule::IsPointOnSegment(c, p, q, kOnLine))
        return false;
    return !nearEnd(c, a) && !nearEnd(c, b);
}

void drawCrossing(PlanPoint c, uint32_t colour)
{
    platform::PictureBox* canvas = nullptr;
    GaisyuModule::DebugDrawPoint(c.x, c.y, colour, canvas);
}

// The first such crossing of the outline's edges, in edge order.
bool findCrossing(const PointArray& pts, int16_t n, PlanPoint a, PlanPoint b, bool onEdge, PlanPoint& x,
                  uint32_t colour)
{
    for (int16_t i = 0; i < n; ++i) {
        PlanPoint c;
        if (crossingAt(pts, n, i, a, b, onEdge, c)) {
            drawCrossing(c, colour);
            x = c;
            return true;
        }
    }
    return false;
}

// findCrossing on the edges of node's outline (onEdge), trying only the
// edges that come near A-B.
bool findEdgeCrossing(int16_t node, PlanPoint a, PlanPoint b, PlanPoint& x, uint32_t colour)
{
    const DrawNode& d = gDrawNode[node];
    const int16_t n = pointCount(d);
    // A perimeter of several loops: the steps between them split nothing.
    const std::vector<bool> between = OutlineLoops::StepsBetweenLoops({d.Points.data(), std::size_t(std::max<int16_t>(n, 0))});
    auto isSide = [&](int16_t i) { return !between[std::size_t(i == 0 ? n - 1 : i - 1)]; };
    std::vector<int16_t> edges;
    if (!Make3DModule::OutlineEdgesNear(node, a, b, edges)) {
        for (int16_t i = 0; i < n; ++i)
            edges.push_back(i);
    }
    for (int16_t i : edges) {
        PlanPoint c;
        if (i < n && isSide(i) && crossingAt(d.Points, n, i, a, b, true, c)) {
            drawCrossing(c, colour);
            x = c;
            return true;
        }
    }
    return false;
}

int16_t firstOf(int16_t list)
{
    const DrawLink* h = Drawlinks.find(list);
    return h ? h->First : int16_t(-1);
}

bool perimeterSplit(int16_t perimeter, int16_t storey, PlanPoint a, PlanPoint b, bool& done)
{
    if (a == b)
        return false;
    DepthScope scope;
    if (depth <= kMaxDepth && IsNodeIndex(perimeter)) {
        PlanPoint x;
        if (findEdgeCrossing(perimeter, a, b, x, kRed)) {
            perimeterSplit(perimeter, storey, a, x, done);
            perimeterSplit(perimeter, storey, x, b, done);
            return done;
        }
    }
    if (!Make3DModule::SplitSegmentAtRoofs(firstOf(kYaneList), storey, a.x, a.y, b.x, b.y))
        Make3DModule::AppendWallPiece(a, b);
    done = true;
    return true;
}

} // namespace

namespace Make3DModule {

void ClearWallPieces() { gWallPieceCount = 0; }

void AppendWallPiece(PlanPoint a, PlanPoint b)
{
    if (gWallPieceCount == 0) {
        // An emptied list keeps its arrays.
        if (gWallPieceStart.ubound() < 10 || gWallPieceEnd.ubound() != gWallPieceStart.ubound()) {
            gWallPieceStart.redim(10);
            gWallPieceEnd.redim(10);
        }
        gWallPieceCap = int16_t(std::min<int32_t>(gWallPieceStart.ubound(), INT16_MAX));
    } else if (gWallPieceCount >= gWallPieceCap) {
        if (gWallPieceCap > INT16_MAX - 10)
            throw vb::RuntimeError(vb::ErrOverflow);
        gWallPieceCap = int16_t(gWallPieceCap + 10);
        gWallPieceStart.redimPreserve(gWallPieceCap);
        gWallPieceEnd.redimPreserve(gWallPieceCap);
    }
    gWallPieceStart[gWallPieceCount] = a;
    gWallPieceEnd[gWallPieceCount] = b;
    ++gWallPieceCount;
}

bool SplitSegmentAtPerimeter(int16_t perimeter, int16_t storey, int32_t ax, int32_t ay, int32_t bx, int32_t by,
                             int32_t)
{
    bool done = false;
    try {
        return perimeterSplit(perimeter, storey, {ax, ay}, {bx, by}, done);
    } catch (const vb::RuntimeError&) {
        return done;
    }
}

bool SplitSegmentAtRoofs(int16_t first, int16_t storey, int32_t ax, int32_t ay, int32_t bx, int32_t by)
{
    const PlanPoint a{ax, ay}, b{bx, by};
    if (a == b)
        return false;
    DepthScope scope;
    platform::PictureBox* canvas = nullptr;
    GaisyuModule::DebugDrawSegment(ax, ay, bx, by, kRed, canvas);
    const int32_t above = CommonETCModule::GetStoreyBaseLevel(int16_t(storey + 1));
    // The roof split at, or -1; x the crossing.
    PlanPoint x;
    auto crosses = [&](int16_t n) {
        const DrawNode& d = gDrawNode[n];
        if (!IsKindOf(d, ObjKind::YanePlane) || d.Code < storey)
            return false;
        if (d.Code == storey)
            return findCrossing(d.Points, pointCount(d), a, b, false, x, kRed);
        int16_t count = 0;
        const PointArray& part = Make3DModule::RoofPartBelow(n, above, count);
        if (count <= 2)
            return false;
        uint32_t green = kGreen;
        GaisyuModule::DebugDrawPolygon(part.vector(), count, green, canvas, -1);
        return findCrossing(part, count, a, b, false, x, kBlack);
    };
    int16_t split = -1;
    const int16_t *from = nullptr, *to = nullptr;
    std::vector<Make3DModule::RoofEdge> near;
    if (!polygonDebugMode() && Make3DModule::RoofEdgesNear(first, storey, a, b, near)) {
        // Only the edges whose lines come near A-B can split it.
        for (std::size_t k = 0; depth <= kMaxDepth && k < near.size() && split == -1; ++k) {
            int16_t count = 0;
            const PointArray& pts = Make3DModule::RoofSplitOutline(near[k].roof, storey, count);
            if (near[k].edge < count && crossingAt(pts, count, near[k].edge, a, b, false, x)) {
                drawCrossing(x, gDrawNode[near[k].roof].Code == storey ? kRed : kBlack);
                split = near[k].roof;
            }
        }
    } else if (Make3DModule::RoofFacesFrom(first, from, to)) {
        for (; depth <= kMaxDepth && from != to && split == -1; ++from)
            if (crosses(*from))
                split = *from;
    } else {
        int32_t n = first;
        for (int32_t steps = 0; depth <= kMaxDepth && IsNodeIndex(n) && steps < int32_t(gDrawNode.size()) && split == -1;
             ++steps) {
            if (crosses(int16_t(n)))
                split = int16_t(n);
            n = gDrawNode[n].Next;
        }
    }
    if (split != -1) {
        // Roofs before this one did not cross the segment.
        const PlanPoint c = x;
        SplitSegmentAtRoofs(split, storey, a.x, a.y, c.x, c.y);
        SplitSegmentAtRoofs(split, storey, c.x, c.y, b.x, b.y);
        return true;
    }
    const int16_t up = int16_t(std::min<int32_t>(storey + 1, 3));
    if (!SplitSegmentAtRooms(firstOf(CommonETCModule::ClampStorey(up)), up, ax, ay, bx, by, storey))
        AppendWallPiece(a, b);
    return true;
}

bool SplitSegmentAtRooms(int16_t first, int16_t storey, int32_t ax, int32_t ay, int32_t bx, int32_t by,
                         int16_t next)
{
    const PlanPoint a{ax, ay}, b{bx, by};
    if (a == b)
        return false;
    DepthScope scope;
    PlanPoint x;
    auto crosses = [&](int16_t n) {
        const DrawNode& d = gDrawNode[n];
        return IsKindOf(d, ObjKind::Room) && (d.Code & kNoWalls) != 0 && findEdgeCrossing(n, a, b, x, kRed);
    };
    int16_t split = -1;
    const int16_t *from = nullptr, *to = nullptr;
    if (IsNodeIndex(first) && Make3DModule::WallLessRoomsFrom(gDrawNode[first].List, first, from, to)) {
        for (; depth <= kMaxDepth && from != to && split == -1; ++from)
            if (crosses(*from))
                split = *from;
    } else {
        int32_t n = first;
        for (int32_t steps = 0; depth <= kMaxDepth && IsNodeIndex(n) && steps < int32_t(gDrawNode.size()) && split == -1;
             ++steps) {
            if (crosses(int16_t(n)))
                split = int16_t(n);
            n = gDrawNode[n].Next;
        }
    }
    if (split != -1) {
        const PlanPoint c = x;
        SplitSegmentAtRooms(split, storey, a.x, a.y, c.x, c.y, 0);
        SplitSegmentAtRooms(split, storey, c.x, c.y, b.x, b.y, 0);
        return true;
    }
    if (next > 0 && SplitSegmentAtRooms(firstOf(CommonETCModule::ClampStorey(next)), storey, ax, ay, bx, by, 0))
        return true;
    AppendWallPiece(a, b);
    return true;
}

} // namespace Make3DModule
