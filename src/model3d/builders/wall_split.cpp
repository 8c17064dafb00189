#include "model3d/builders/wall_split.h"

#include <algorithm>
#include <cstdlib>

#include "model3d/builders/interior_roofs.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/object_store.h"
#include "plan/model/storey_levels.h"
#include "plan/model/storeys.h"
#include "plan/polygons/polygon_debug.h"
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

// The first crossing of the closed outline's edges (last to first, then on)
// with A-B that lies on A-B within 3 (and on the edge, when onEdge) away
// from both ends.
bool findCrossing(const PointArray& pts, int16_t n, PlanPoint a, PlanPoint b, bool onEdge, PlanPoint& x,
                  uint32_t colour)
{
    for (int16_t i = 0; i < n; ++i) {
        const PlanPoint p = pts[i == 0 ? n - 1 : i - 1], q = pts[i];
        PlanPoint c;
        if (!CommonETCModule::IntersectLines(a, b, p, q, c))
            continue;
        if (!CommonModule::IsPointOnSegment(c, a, b, kOnLine))
            continue;
        if (onEdge && !CommonModule::IsPointOnSegment(c, p, q, kOnLine))
            continue;
        if (nearEnd(c, a) || nearEnd(c, b))
            continue;
        platform::PictureBox* canvas = nullptr;
        GaisyuModule::DebugDrawPoint(c.x, c.y, colour, canvas);
        x = c;
        return true;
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
        const DrawNode& d = gDrawNode[perimeter];
        PlanPoint x;
        if (findCrossing(d.Points, pointCount(d), a, b, true, x, kRed)) {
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
    int32_t n = first;
    for (int32_t steps = 0; depth <= kMaxDepth && IsNodeIndex(n) && steps < int32_t(gDrawNode.size()); ++steps) {
        const DrawNode& d = gDrawNode[n];
        const int32_t next = d.Next;
        if (!IsKindOf(d, ObjKind::YanePlane) || d.Code < storey) {
            n = next;
            continue;
        }
        PlanPoint x;
        bool crossed = false;
        if (d.Code == storey) {
            crossed = findCrossing(d.Points, pointCount(d), a, b, false, x, kRed);
        } else {
            PointArray part;
            int16_t count = 0;
            NaikanModule::GetYanePartBelow(int16_t(n), above, part, count);
            if (count > 2) {
                uint32_t green = kGreen;
                GaisyuModule::DebugDrawPolygon(part.vector(), count, green, canvas, -1);
                crossed = findCrossing(part, count, a, b, false, x, kBlack);
            }
        }
        if (crossed) {
            // Roofs before this one did not cross the segment.
            SplitSegmentAtRoofs(int16_t(n), storey, a.x, a.y, x.x, x.y);
            SplitSegmentAtRoofs(int16_t(n), storey, x.x, x.y, b.x, b.y);
            return true;
        }
        n = next;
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
    int32_t n = first;
    for (int32_t steps = 0; depth <= kMaxDepth && IsNodeIndex(n) && steps < int32_t(gDrawNode.size()); ++steps) {
        const DrawNode& d = gDrawNode[n];
        PlanPoint x;
        if (IsKindOf(d, ObjKind::Room) && (d.Code & kNoWalls) != 0 &&
            findCrossing(d.Points, pointCount(d), a, b, true, x, kRed)) {
            SplitSegmentAtRooms(int16_t(n), storey, a.x, a.y, x.x, x.y, 0);
            SplitSegmentAtRooms(int16_t(n), storey, x.x, x.y, b.x, b.y, 0);
            return true;
        }
        n = d.Next;
    }
    if (next > 0 && SplitSegmentAtRooms(firstOf(CommonETCModule::ClampStorey(next)), storey, ax, ay, bx, by, 0))
        return true;
    AppendWallPiece(a, b);
    return true;
}

} // namespace Make3DModule
