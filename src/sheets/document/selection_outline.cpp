// One closed outline from the selected segments of the current part: the
// segments become edges of the polygon engine's edge list, are cut where they
// cross and cleaned, and the outer boundary is walked from an upper-left
// corner, always taking the edge that turns furthest to the left on screen.
#include <algorithm>
#include <cassert>

#include "plan/geometry/plan_geometry.h"
#include "plan/polygons/edge_list.h"
#include "sheets/document/cad_module.h"

namespace CADSubModule {

using namespace CADModule;

namespace {

// Ends within this distance (in x and in y) of the current point connect.
constexpr int16_t kJoinTolerance = 50;

void collectEdges(const CadPartRec& pr)
{
    for (int32_t d = 0; d < pr.Count; ++d) {
        if (!IsElementSelected(int16_t(d)))
            continue;
        if (IsChainMember(int16_t(d))) {
            int16_t first = 0, size = 0;
            FindChainOfElement(int16_t(d), first, size);
            for (int32_t j = first; j < first + size && j < pr.Count; ++j) {
                const CadElemRef& e = pr.Elems[j];
                if (e.Type == kCadEntryLine) {
                    const CadLineRec& r = gCadLine[e.Record];
                    GaisyuModule::AddEdge({r.x1, r.y1}, {r.x2, r.y2}, int16_t(d));
                }
            }
            d = std::max<int32_t>(d, first + size - 1);
            continue;
        }
        const CadElemRef& e = pr.Elems[d];
        if (e.Type == kCadEntryLine) {
            const CadLineRec& r = gCadLine[e.Record];
            GaisyuModule::AddEdge({r.x1, r.y1}, {r.x2, r.y2}, int16_t(d));
        } else if (e.Type == kCadEntryPolyline) {
            const CadPolyRec& r = gCadPoly[e.Record];
            if (r.PointCount == 2 && !(r.Flags & 1))
                GaisyuModule::AddEdge(r.Points[0], r.Points[1], int16_t(d));
        }
    }
}

// The upper-left end: no end seen after it lies higher and not to its right.
PlanPoint startPoint()
{
    const std::vector<GaisyuEdge>& edges = gGaisyuEdges.edges;
    const int32_t n = gGaisyuEdges.count;
    const PlanPoint a = edges[0].start(), b = edges[0].end();
    PlanPoint s = (a.x < b.x || a.y < b.y) ? a : b;
    for (int32_t i = 1; i < n; ++i)
        for (const PlanPoint p : {edges[size_t(i)].start(), edges[size_t(i)].end()})
            if ((p.y < s.y && p.x <= s.x) || (p.y == s.y && p.x < s.x))
                s = p;
    return s;
}

} // namespace

vb::Array<PlanPoint> BuildOutlineFromSelection()
{
    vb::Array<PlanPoint> out;
    if (CountSelectedElements() == 0)
        return out;
    GaisyuModule::InitEdgeList();
    struct FreeEdges {
        ~FreeEdges() { GaisyuModule::FreeEdgeList(); }
    } freeEdges;
    collectEdges(gCadPart[gCadCurPart]);
    if (GaisyuModule::GetEdgeCount() == 0)
        return out;

    GaisyuModule::SplitEdgesAtCrossings();
    GaisyuModule::RemoveDuplicateEdges(2);
    GaisyuModule::RemoveShortEdges(1);
    const int32_t n = gGaisyuEdges.count;
    if (n == 0)
        return out;
    for (int32_t i = 0; i < n; ++i)
        GaisyuModule::SetEdgeTag(int16_t(i), int16_t(i));

    const PlanPoint s = startPoint();
    vb::Array<PlanPoint> pts(2 * n);
    pts[0] = s;
    int32_t k = 1;
    PlanPoint cur = s;
    PlanVec dir{0, 1};
    int16_t lastTag = -1;
    // Every turn removes an edge or lowers k.
    [[maybe_unused]] int64_t turns = 0;
    for (;;) {
        assert(++turns <= 2 * int64_t(n) + 2);
        if (lastTag >= 0)
            GaisyuModule::RemoveEdgesWithTag(lastTag);
        bool found = false;
        double bestTurn = 0;
        PlanPoint bestFar;
        PlanVec bestDir;
        int16_t bestTag = -1;
        const std::vector<GaisyuEdge>& edges = gGaisyuEdges.edges;
        for (int32_t i = 0; i < gGaisyuEdges.count; ++i) {
            const GaisyuEdge& e = edges[size_t(i)];
            PlanPoint nearEnd, farEnd;
            if (IsPointNear(e.start(), cur, kJoinTolerance)) {
                nearEnd = e.start();
                farEnd = e.end();
            } else if (IsPointNear(e.end(), cur, kJoinTolerance)) {
                nearEnd = e.end();
                farEnd = e.start();
            } else {
                continue;
            }
            PlanVec v;
            CommonETCModule::UnitDirection(nearEnd, farEnd, v);
            const double turn = CommonETCModule::Atan2(dir.x * v.x + dir.y * v.y, dir.x * v.y - dir.y * v.x);
            if (!found || turn < bestTurn) {
                found = true;
                bestTurn = turn;
                bestFar = farEnd;
                bestDir = v;
                bestTag = e.tag;
            }
        }
        if (found) {
            if (k > pts.ubound())
                pts.redimPreserve(k + 10);
            pts[k] = bestFar;
            dir = bestDir;
            cur = bestFar;
            ++k;
            lastTag = bestTag;
            if (cur == s)
                break;
        } else {
            // A dead end: step back one point and look again from there.
            if (k <= 1)
                break;
            --k;
        }
    }
    // Only a closed outline is an outline.
    if (k >= 2 && pts[k - 1] == s) {
        pts.redimPreserve(k);
        out = std::move(pts);
    }
    return out;
}

} // namespace CADSubModule
