// Automatic eaves outlines, automatic roof outlines and gable lines.
#include <algorithm>
#include <climits>
#include <cmath>

#include "elements/structure/roofs/yane_internal.h"
#include "elements/structure/roofs/yane_module.h"
#include "plan/model/design_outline.h"
#include "plan/geometry/outline_loops.h"
#include "plan/hit/hit_test.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/kind_records.h"
#include "plan/polygons/edge_list.h"
#include "plan/derived/perimeter.h"
#include "plan/polygons/polygon_offset.h"
#include "plan/polygons/polygon_ops.h"
#include "plan/polygons/regions.h"

namespace YaneModule {

using namespace detail;

namespace {

// The design outline's eaves projection in whole millimetres.
int16_t eavesProjection()
{
    // The value is clamped before the cast, as a double outside the 16-bit range has no defined
    // result there. Halves go to the even neighbour: 450.5 gives 450.
    const double v = std::nearbyint(double(gGaiyou.Siyou[1]));
    return int16_t(std::clamp(v, -32768.0, 32767.0));
}

// Hands back a copy, so callers can add elements to the store while they still walk the points.
std::vector<PlanPoint> pointsOf(int16_t node)
{
    const DrawNode& d = gDrawNode[node];
    const auto s = span(d.Points, d.PointCount);
    return {s.begin(), s.end()};
}

YaneLineRec* lineRec(int16_t node)
{
    const DrawNode& d = gDrawNode[node];
    return d.RecIndex >= 0 ? gYaneLineRec.find(d.RecIndex) : nullptr;
}

// A gable line (state 1) with its own record; skipped when the store is full.
void addGableLine(int16_t storey, int16_t gray, PlanPoint a, PlanPoint b)
{
    const int16_t r = FileIOModule::AllocYaneLineRec();
    if (r < 0)
        return;
    const int16_t n = addElement(10, ObjKind::YaneLine, storey, gray, {a, b});
    if (n == -1) {
        // No node came of it, so the record goes back; otherwise it would stay taken with no
        // owner.
        CommonETCModule::FreeKindRecord(0, r, ObjKind::YaneLine);
        return;
    }
    YaneLineRec& rec = gYaneLineRec[r];
    // Cleared first, so that nothing of a former user is left in the fields not set below.
    rec = YaneLineRec{};
    rec.Owner = n;
    rec.LineType = 1;       // state: gable line
    rec.Value1 = gKeraba;   // verge overhang
    rec.Single1 = 0;        // pitch of the edge under it
    gDrawNode[n].RecIndex = r;
}

// Nodes of list 10 that pass the test.
template <typename F>
std::vector<int16_t> collect(F&& test)
{
    // Gathers first and lets the caller act afterwards, because deleting or adding nodes during
    // the walk would disturb the list being walked.
    std::vector<int16_t> out;
    ForEachOnList(10, [&](int16_t n) {
        if (test(gDrawNode[n]))
            out.push_back(n);
    });
    return out;
}

// Edges from (last, first) onward of every automatic roof outline of the storey.
template <typename F>
void forAutoOutlineEdges(int16_t storey, F&& visit)
{
    // The outlines are listed up front, since visit may add gable lines to the same list 10.
    // Outlines drawn by hand, with Generated 0, are left out.
    const auto outlines = collect([&](const DrawNode& d) {
        return IsKindOf(d, ObjKind::Noki) && d.Code == storey && d.Generated != 0;
    });
    for (int16_t o : outlines) {
        const std::vector<PlanPoint> all = pointsOf(o);
        // Splitting first makes each loop close on itself: four points give the edges 3-0, 0-1,
        // 1-2 and 2-3, and no edge runs across from a building to its courtyard.
        for (const auto& p : OutlineLoops::Split(all))
            for (std::size_t k = 0; k < p.size(); ++k)
                visit(p[k == 0 ? p.size() - 1 : k - 1], p[k]);
    }
}

// Each loop of an outline moved by d (GaisyuModule::OffsetPolygon: a
// positive d moves every side towards the building, so a courtyard widens).
std::vector<PlanPoint> offsetLoops(const std::vector<PlanPoint>& all, int16_t d)
{
    std::vector<std::vector<PlanPoint>> loops;
    for (const auto& loop : OutlineLoops::Split(all)) {
        std::vector<PlanPoint> moved(loop.size());
        GaisyuModule::OffsetPolygon(loop, moved, int16_t(moved.size()), d);
        loops.push_back(std::move(moved));
    }
    return OutlineLoops::Join(loops);
}

// A courtyard's eaves: its loop moved d into the courtyard and cleaned;
// empty when the courtyard is too small to take them (a side turned
// round, or nothing left).
std::vector<PlanPoint> courtyardEaves(const std::vector<PlanPoint>& loop, int16_t d)
{
    const int16_t n = int16_t(std::min<std::size_t>(loop.size(), INT16_MAX));
    std::vector<PlanPoint> moved(std::size_t(n), PlanPoint{});
    // The sign is turned because a positive distance would widen the courtyard, while the eaves
    // have to reach into it.
    GaisyuModule::OffsetPolygon(std::span<const PlanPoint>(loop.data(), std::size_t(n)), moved, n, int16_t(-d));
    for (std::size_t k = 0; k < moved.size(); ++k) {
        const PlanPoint a = loop[k], b = loop[(k + 1) % moved.size()];
        const PlanPoint c = moved[k], e = moved[(k + 1) % moved.size()];
        // The dot product of a side and its moved copy falls to zero or below once the side has
        // shrunk away or turned round. A side from x 0 to 800 moved in by 450 at both ends runs
        // from 450 to 350: 800 * -100 is negative, so the courtyard gets no eaves.
        if ((double(b.x) - a.x) * (double(e.x) - c.x) + (double(b.y) - a.y) * (double(e.y) - c.y) <= 0)
            return {};
    }
    // Cleaned the way round a building's loop runs.
    PointArray E = toArray({moved.rbegin(), moved.rend()});
    int16_t m = n;
    GaisyuModule::CleanPolygon(E, m);
    if (m < 3)
        return {};
    const auto e = span(E, m);
    // Reversed again, so the loop runs the courtyard's way, which shows as a negative area in the
    // test below.
    std::vector<PlanPoint> out(e.rbegin(), e.rend());
    if (!(OutlineLoops::Area2(out) < 0))
        return {};
    return out;
}

} // namespace

int16_t FindYaneLine(int16_t storey, PlanPoint p1, PlanPoint p2, int16_t state)
{
    // The first match in list order wins. Both ends must be equal and in the given order, so a
    // line from p2 to p1 does not count.
    int16_t found = -1;
    ForEachOnList(10, [&](int16_t n) {
        const DrawNode& d = gDrawNode[n];
        if (found != -1 || !IsKindOf(d, ObjKind::YaneLine) || d.Code != storey || d.PointCount < 2
            || !d.Points.inRange(1))
            return;
        const YaneLineRec* r = lineRec(n);
        if (r && r->LineType == state && d.Points[0] == p1 && d.Points[1] == p2)
            found = n;
    });
    return found;
}

int16_t IsOnNokiEdge(int16_t storey, PlanPoint p1, PlanPoint p2)
{
    bool on = false;
    ForEachOnList(10, [&](int16_t n) {
        const DrawNode& d = gDrawNode[n];
        if (on || !IsKindOf(d, ObjKind::Noki) || d.Code != storey)
            return;
        const std::vector<PlanPoint> p = pointsOf(n);
        // Looks for p1 as a corner and asks whether the next corner, wrapping from last to first,
        // is p2; direction counts here too. An outline without points stops at the failed search
        // and does not reach the modulo by zero.
        const auto it = std::find(p.begin(), p.end(), p1);
        if (it != p.end()) {
            const std::size_t i = std::size_t(it - p.begin());
            on = p[(i + 1) % p.size()] == p2;
        }
    });
    return truth(on);
}

void AddTumaLines(int16_t storey, int16_t mode)
{
    // Mode 1 takes edges whose ends agree in y, other modes those whose ends agree in x. The
    // search for an existing line keeps a repeated call from doubling any.
    forAutoOutlineEdges(storey, [&](PlanPoint a, PlanPoint b) {
        // Subtracting in 64 bits avoids overflow. Ends at 1000 and 1001 still count as level, 1000
        // and 1002 do not.
        const bool q = mode == 1 ? std::llabs(int64_t(a.y) - b.y) < 2 : std::llabs(int64_t(a.x) - b.x) < 2;
        if (q && FindYaneLine(storey, a, b, 1) == -1)
            addGableLine(storey, 0, a, b);
    });
}

void AddInnerTumaLines(int16_t storey, int16_t mode)
{
    // The loops are closed, so the end points of the edges cover all corners. Without an outline
    // minX keeps its start value and the function stops.
    int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
    forAutoOutlineEdges(storey, [&](PlanPoint, PlanPoint b) {
        minX = std::min<int64_t>(minX, b.x);
        minY = std::min<int64_t>(minY, b.y);
        maxX = std::max<int64_t>(maxX, b.x);
        maxY = std::max<int64_t>(maxY, b.y);
    });
    if (minX == INT64_MAX)
        return;
    int64_t x0, x1, y0, y1;
    if (mode == 2) {
        // In mode 2 the box reaches 20 beyond the outlines in x but stays 20 short of them in y.
        // With y from 0 to 8000 an edge at y 0 lies outside the range 20 to 7980, while a step at
        // y 3000 is inside and becomes a gable line.
        x0 = minX - 20, x1 = maxX + 20, y0 = minY + 20, y1 = maxY - 20;
    } else {
        x0 = minX + 20, x1 = maxX - 20, y0 = minY - 20, y1 = maxY + 20;
    }
    forAutoOutlineEdges(storey, [&](PlanPoint a, PlanPoint b) {
        const int64_t mx = std::llround(std::nearbyint((double(a.x) + b.x) / 2));
        const int64_t my = std::llround(std::nearbyint((double(a.y) + b.y) / 2));
        const bool inside = mx >= x0 && mx < x1 && my >= y0 && my < y1;
        const bool q = (mode == 1 && std::llabs(int64_t(a.y) - b.y) < 2)
                       || (mode == 2 && std::llabs(int64_t(a.x) - b.x) < 2) || inside;
        if (q && FindYaneLine(storey, a, b, 1) == -1)
            addGableLine(storey, 0, a, b);
    });
}

// Brings the outline, which PrepareNokiOutlines set out beyond the walls, back by the same
// projection, takes away what the storey above covers and stores the rest as roof outlines. Edges
// that run along the storey above also get a gable line.
void MakeAutoNoki(int16_t storey, int16_t autoOutline)
{
    if (!IsNodeIndex(autoOutline))
        return;
    const std::vector<PlanPoint> src = pointsOf(autoOutline);
    std::vector<PlanPoint> W;
    if (OutlineLoops::HasSeveral(src)) {
        W = offsetLoops(src, eavesProjection());
    } else {
        W.resize(src.size());
        GaisyuModule::OffsetPolygon(src, W, int16_t(W.size()), eavesProjection());
    }

    PointArray U;
    int16_t nU = 0;
    if (storey < 3)
        GaisyuModule::GetRoomsOutline(int16_t(storey + 1), U, nU);
    if (nU <= 0) {
        if (W.size() >= 3)
            addElement(10, ObjKind::Noki, storey, -1, W);
        return;
    }
    // U holds every building of the storey above (and its courtyards).
    const bool crossed = GaisyuModule::SubtractPolygonEdges(W, int16_t(W.size()), span(U, nU), nU);
    // The remaining edges now sit in the shared edge list, which has to be freed on each way out.
    if (!crossed) {
        GaisyuModule::RemoveEdgePairs();
        // The storey above lies inside or apart: the whole outline roofs;
        // it covers this storey entirely when nothing is left. Covering it
        // all but a courtyard of its own leaves that courtyard to roof.
        bool whole = true;
        for (const auto& loop : OutlineLoops::Split(W))
            for (std::size_t k = 0; k < loop.size() && whole; ++k)
                whole = GaisyuModule::FindEdge(loop[k == 0 ? loop.size() - 1 : k - 1], loop[k]) >= 0;
        if (whole || GaisyuModule::GetEdgeCount() == 0) {
            if (GaisyuModule::GetEdgeCount() > 0 && W.size() >= 3)
                addElement(10, ObjKind::Noki, storey, -1, W);
            GaisyuModule::FreeEdgeList();
            return;
        }
    }
    // The region of the storey above, made with an offset of -10, serves below to find the edges
    // that run along that storey.
    PlanRegion R = GaisyuModule::CreateOffsetPolygonRgn(span(U, nU), nU, -10);
    std::vector<std::vector<PlanPoint>> pieces;
    while (GaisyuModule::GetEdgeCount() > 2) {
        PointArray P;
        int16_t n = 0;
        GaisyuModule::ChainEdgesToPolygon(P, n);
        if (n <= 2)
            continue;
        const auto s = span(P, n);
        pieces.emplace_back(s.begin(), s.end());
    }
    GaisyuModule::FreeEdgeList();
    // A piece round a courtyard keeps the courtyard as a loop of its own.
    if (OutlineLoops::HasSeveral(W)) {
        std::vector<std::vector<PlanPoint>> joined;
        for (const auto& building : OutlineLoops::Buildings(pieces))
            joined.push_back(OutlineLoops::Join(building));
        pieces = std::move(joined);
    }
    for (const auto& piece : pieces) {
        // A break and not a return, so that the region is still deleted below.
        if (addElement(10, ObjKind::Noki, storey, -1, piece) == -1)
            break;
        for (const auto& loop : OutlineLoops::Split(piece))
            for (std::size_t k = 0; k < loop.size(); ++k) {
                const PlanPoint a = loop[k == 0 ? loop.size() - 1 : k - 1], b = loop[k];
                const int32_t mx = int32_t((int64_t(a.x) + b.x) / 2), my = int32_t((int64_t(a.y) + b.y) / 2);
                // The midpoint stands for the edge: inside the region the roof ends against the
                // upper storey, and a gable line marks that.
                if (PtInRegion(R, mx, my) && FindYaneLine(storey, a, b, 1) == -1)
                    addGableLine(storey, -1, a, b);
            }
    }
    DeleteObject(R);
}

// The order matters: old automatic outlines go first, so that the roof outlines still found are
// the user's own; then each storey gets its outlines and gable lines, and last the gable lines
// without an edge are swept out.
void PrepareNokiOutlines()
{
    // Private lists: an element the user has selected stays selected, and
    // is never deleted with the automatic ones.
    deleteNodes(collect([](const DrawNode& d) {
        return (IsKindOf(d, ObjKind::Noki) && d.Generated != 0) || IsKindOf(d, ObjKind::AutoNoki);
    }));
    bool drawn[4] = {false, false, false, false};
    bool autoOutline[4] = {false, false, false, false};
    ForEachOnList(10, [&](int16_t n) {
        const DrawNode& d = gDrawNode[n];
        if (d.Code < 1 || d.Code > 3)
            return;
        if (IsKindOf(d, ObjKind::Noki))
            drawn[d.Code] = true;
        else if (IsKindOf(d, ObjKind::AutoNoki))
            autoOutline[d.Code] = true;
    });
    for (int16_t s = 1; s <= 3; ++s) {
        try {
            if (!autoOutline[s]) {
                // Each separate building of the storey gets its eaves, and
                // so does each of its courtyards, overhanging into it.
                for (const auto& building : GaisyuModule::GetRoomsBuildingsAll(s)) {
                    const std::vector<PlanPoint>& loop = building.front();
                    int16_t n = int16_t(std::min<std::size_t>(loop.size(), INT16_MAX));
                    PointArray E;
                    E.redim(n);
                    // The minus moves the sides outwards by the projection; MakeAutoNoki later
                    // moves them back by the same amount.
                    GaisyuModule::OffsetPolygon(std::span<const PlanPoint>(loop.data(), std::size_t(n)),
                                                std::span<PlanPoint>(E.data(), std::size_t(n)), n,
                                                int16_t(-eavesProjection()));
                    GaisyuModule::CleanPolygon(E, n);
                    if (n < 3)
                        continue;
                    const auto e = span(E, n);
                    std::vector<std::vector<PlanPoint>> loops{{e.begin(), e.end()}};
                    for (std::size_t c = 1; c < building.size(); ++c)
                        if (auto inner = courtyardEaves(building[c], eavesProjection()); !inner.empty())
                            loops.push_back(std::move(inner));
                    addElement(10, ObjKind::AutoNoki, s, -1, OutlineLoops::Join(loops));
                }
            }
            // A roof outline drawn by hand takes over the whole storey: no automatic outline is
            // added beside it and its gable lines are not rebuilt.
            if (drawn[s])
                continue;
            const auto outlines = collect([&](const DrawNode& d) { return IsKindOf(d, ObjKind::AutoNoki) && d.Code == s; });
            if (outlines.empty())
                continue;
            // The gable lines of the last run go before new ones are made. Lines with Generated 0
            // stay.
            deleteNodes(collect([&](const DrawNode& d) {
                return IsKindOf(d, ObjKind::YaneLine) && d.Code == s && d.Generated != 0;
            }));
            // Has to come before the switch, as the gable functions walk the outlines made here.
            for (int16_t a : outlines)
                MakeAutoNoki(s, a);
            switch (gAutoYane) {
            case 2: AddTumaLines(s, 1); break;
            case 3: AddTumaLines(s, 2); break;
            case 4:
                AddTumaLines(s, 2);
                AddInnerTumaLines(s, 2);
                break;
            default: break;
            }
        } catch (const vb::RuntimeError&) {
            // An outline the polygon engine cannot resolve leaves the storey
            // without automatic outlines; the edge list is not left behind.
            GaisyuModule::FreeEdgeList();
        }
    }
    // Not limited to generated lines: a gable line drawn by the user also goes once no outline of
    // its storey has an edge with the same two ends in the same order. This waits until all
    // storeys are done, so it sees the new outlines.
    deleteNodes(collect([](const DrawNode& d) {
        if (!IsKindOf(d, ObjKind::YaneLine) || d.PointCount < 2 || !d.Points.inRange(1) || d.RecIndex < 0)
            return false;
        const YaneLineRec* r = gYaneLineRec.find(d.RecIndex);
        return r && r->LineType == 1 && IsOnNokiEdge(d.Code, d.Points[0], d.Points[1]) == kFalse;
    }));
}

} // namespace YaneModule
