// Roof planes of an eaves outline by a rising wavefront: every edge carries
// a plane rising inward at its pitch; the outline is raised from event to
// event (corners meeting, a corner running into an edge), and the strip each
// edge sweeps is kept as a slice; the slices of one edge plane are then
// joined into a roof plane.
//
// The steps, and the functions that take them:
// - MakeYaneFromNoki and roofOutline run it all for one outline: the
//   outline without its straight-through points, each edge's pitch and
//   verge overhang from the gable lines on it, the eaves polygon (each edge
//   moved out by its overhang), the flat roof made at once; otherwise the
//   eaves polygon becomes work polygon 0, is raised generation by
//   generation and the plane step follows. The work tables (Work: work
//   polygons, edge planes, slices) are locals of the run, so each run
//   starts and ends with them empty and adding a work polygon is appending
//   one.
// - An outline round courtyards (several loops, plan/geometry/outline_loops.h)
//   is roofed building by building. A courtyard's loop runs the other way
//   round, so its edges rise into the building as the outer ones do and its
//   eaves overhang into the courtyard; it is raised in the same work
//   polygon as the building's loop until a corner of one runs into an edge
//   of the other and the two join into one loop. No plane is made over the
//   courtyard. A flat roof round courtyards is laid in pieces without holes
//   (flatPieces).
// - GetCornerRay and setRays: the ray each corner of a work polygon climbs
//   along, from the pitches of the two edges at it.
// - makeEdgePlanes: the plane each edge of the eaves polygon sweeps, made
//   once per run; later generations are tested against these.
// - nextEventHeight: the next height at which a corner of a work polygon
//   meets an edge plane (none: the outline never closes and gets no roof).
// - raise: the event loop of one work polygon: the corners raised to the
//   next event, corners that meet merged, a corner that runs into an edge
//   splitting it; repeated until an event happened.
// - sliceTop and addSlices: the slice each edge swept up to the event, with
//   the raised points it reaches.
// - nextGeneration: the polygons the raised outline falls apart into, each
//   a work polygon of the next generation at the event height whose edges
//   keep the pitches of the edges they continue.
// - planeStep: the plane step: standing slices (gable ends) dropped, the
//   slices of one plane joined level by level (Chain and chainSlices), the
//   outline cleaned (SimplifyYanePoints), cut where a higher eaves outline
//   covers it (clipPieces, ClipYaneByHigherNoki) and written as a roof-plane
//   element with its record (writePlane).
// - ExtendYaneEdgesUnderHigher and GetYaneEdgeOverhang: the closing pass
//   over the storey's planes: an edge that runs under a higher plane of the
//   same outline is carried out by its overhang.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>

#include "elements/structure/roofs/yane_internal.h"
#include "elements/structure/roofs/yane_module.h"
#include "plan/model/design_outline.h"
#include "plan/draw/plan_draw_points.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/geometry/outline_loops.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/kind_records.h"
#include "plan/model/storey_levels.h"
#include "plan/polygons/edge_list.h"
#include "plan/derived/perimeter_join.h"
#include "plan/polygons/polygon_offset.h"
#include "plan/polygons/polygon_ops.h"
#include "plan/polygons/regions.h"
#include "sheets/document/cad_module.h"

namespace YaneModule {

using namespace detail;

namespace {

struct Vertex {
    int32_t x = 0, y = 0;   // position at the polygon's start
    double h = 0;
    int32_t topX = 0, topH = 0, topY = 0;
    double ray[3] = {0, 0, 0};
    double pitch = 0;
};

// A work polygon: one loop, or the loop of a building and those of its
// courtyards, which run the other way round and widen as the building's
// loop shrinks until they meet it.
struct WorkPoly {
    std::vector<Vertex> v;
    std::vector<std::size_t> ends;   // one past each loop's last vertex
    double height = 0;

    std::size_t loopOf(std::size_t k) const
    {
        std::size_t l = 0;
        while (l + 1 < ends.size() && k >= ends[l])
            ++l;
        return l;
    }
    std::size_t next(std::size_t k) const
    {
        const std::size_t l = loopOf(k);
        return k + 1 == ends[l] ? (l == 0 ? 0 : ends[l - 1]) : k + 1;
    }
    std::size_t prev(std::size_t k) const
    {
        const std::size_t l = loopOf(k);
        const std::size_t first = l == 0 ? 0 : ends[l - 1];
        return k == first ? ends[l] - 1 : k - 1;
    }
};

struct EdgePlane {
    double nx = 0, nh = 0, ny = 0, d = 0;
};

struct Slice {
    PlanPoint start, end;
    double dx = 0, dy = 0;
    std::vector<PlanPoint> top;
    double slope = 0;
    int level = 0;
    double baseH = 0;
    bool closed = false;
    bool used = false;
};

// The run's work tables: locals of one run, so nothing is left behind.
struct Work {
    std::vector<WorkPoly> polys;
    std::vector<EdgePlane> planes;
    std::vector<Slice> slices;
    bool courtyards = false;   // loops running the other way are kept
};

constexpr double kNoEvent = 2147483647.0;
constexpr std::size_t kPolyLimit = 20000;   // a runaway wavefront ends the outline

[[noreturn]] void fail() { throw vb::RuntimeError(6); }

void setRays(WorkPoly& w, const std::vector<double>& pitches)
{
    for (std::size_t k = 0; k < w.v.size(); ++k) {
        const std::size_t prev = w.prev(k), next = w.next(k);
        const PlanPoint P{w.v[k].x, w.v[k].y}, Q{w.v[prev].x, w.v[prev].y}, R{w.v[next].x, w.v[next].y};
        GetCornerRay(P, Q, R, pitches[prev], pitches[k], w.v[k].ray);
        if (!(w.v[k].ray[1] > 0))
            fail();
    }
}

double nextEventHeight(const Work& work, const WorkPoly& W, int& plane)
{
    double best = kNoEvent;
    plane = -1;
    for (const Vertex& V : W.v)
        for (std::size_t p = 0; p < work.planes.size(); ++p) {
            const EdgePlane& e = work.planes[p];
            const double dot = e.nx * V.ray[0] + e.nh * V.ray[1] + e.ny * V.ray[2];
            if (!(dot > 0.01))
                continue;
            const double t = -(e.nx * V.x + e.nh * V.h + e.ny * V.y + e.d) / dot;
            const double cand = V.h + t * V.ray[1];
            if (cand > W.height + 0.001 && cand < best) {
                best = cand;
                plane = int(p);
            }
        }
    return best;
}

struct Mark {
    PlanPoint p;
    int mark;   // the work vertex; an inserted split copy is negative
};

// The raised outline, loop by loop as the work polygon's.
using Raised = std::vector<std::vector<Mark>>;

std::size_t markCount(const Raised& A)
{
    std::size_t n = 0;
    for (const auto& loop : A)
        n += loop.size();
    return n;
}

bool onSegment(PlanPoint p, PlanPoint a, PlanPoint b) { return CommonModule::IsPointOnSegment(p, a, b, 3); }

// Raises W event by event until its outline meets itself (or one loop
// meets another); returns the raised outline (empty when the polygon was
// abandoned at the split limit).
Raised raise(const Work& work, WorkPoly& W)
{
    for (int guard = 0; guard < 100000; ++guard) {
        int plane = -1;
        const double H = nextEventHeight(work, W, plane);
        if (H >= kNoEvent)
            fail();   // an outline that never closes gets no roof
        Raised A(W.ends.size());
        for (std::size_t k = 0, l = 0; k < W.v.size(); ++k) {
            while (k >= W.ends[l])
                ++l;
            Vertex& v = W.v[k];
            const int32_t x = roundChecked(v.x + v.ray[0] / v.ray[1] * (H - v.h));
            const int32_t y = roundChecked(v.y + v.ray[2] / v.ray[1] * (H - v.h));
            v.topX = x;
            v.topY = y;
            v.topH = roundChecked(H);
            A[l].push_back({{x, y}, int(k)});
        }
        bool event = false;
        // Merge corners that meet.
        for (auto& la : A)
            for (std::size_t a = 0; a < la.size(); ++a) {
                const PlanPoint pa = la[a].p;
                for (auto& lb : A)
                    for (std::size_t b = 0; b < lb.size(); ++b)
                        if (!(&lb == &la && b == a) && std::llabs(int64_t(pa.x) - lb[b].p.x) <= 5
                            && std::llabs(int64_t(pa.y) - lb[b].p.y) <= 5) {
                            lb[b].p = pa;
                            event = true;
                        }
            }
        // Split where a corner runs into an edge (of its own loop or of
        // another, which joins the two).
        const std::size_t s0 = markCount(A);
        bool abandoned = false;
        using Pos = std::pair<std::size_t, std::size_t>;   // loop, position
        for (std::size_t l = 0; l < A.size() && !abandoned; ++l) {
            std::optional<std::pair<Pos, Pos>> prevSplit;
            for (std::size_t i = 0; i < A[l].size();) {
                const std::size_t j = (i + 1) % A[l].size();
                const PlanPoint pi = A[l][i].p, pj = A[l][j].p;
                const int64_t la = int64_t(pj.y) - pi.y, lb = int64_t(pi.x) - pj.x;
                const int64_t lc = int64_t(pj.x) * pi.y - int64_t(pi.x) * pj.y;
                std::optional<Pos> hit;
                for (std::size_t m = 0; m < A.size() && !hit; ++m)
                    for (std::size_t v = 0; v < A[m].size() && !hit; ++v) {
                        if ((m == l && (v == i || v == j)) || A[m][v].mark < 0 || A[m][v].p == pi || A[m][v].p == pj)
                            continue;
                        if (prevSplit && (Pos{m, v} == prevSplit->first || Pos{m, v} == prevSplit->second))
                            continue;
                        const Vertex& sv = W.v[std::size_t(A[m][v].mark)];
                        if (la * sv.x + lb * sv.y + lc <= 0 && onSegment(A[m][v].p, pi, pj))
                            hit = Pos{m, v};
                    }
                if (!hit) {
                    prevSplit.reset();
                    ++i;
                    continue;
                }
                if (markCount(A) >= 2 * s0) {
                    abandoned = true;
                    break;
                }
                // The copy goes between i and j; at the wrap it is appended.
                const std::size_t at = i + 1;
                Pos v = *hit;
                A[l].insert(A[l].begin() + std::ptrdiff_t(at), Mark{A[v.first][v.second].p, -1 - A[l][i].mark});
                if (v.first == l && v.second >= at)
                    ++v.second;
                prevSplit = std::make_pair(v, Pos{l, at});
                event = true;
            }
        }
        W.height = H;
        if (abandoned)
            return {};
        if (event)
            return A;
    }
    fail();
}

// The top points of W's edge i (vertex i to j) at the event.
std::optional<std::vector<PlanPoint>> sliceTop(const Raised& A, int i, int j)
{
    for (const auto& loop : A)
        for (std::size_t p = 0; p < loop.size(); ++p) {
            if (loop[p].mark != i)
                continue;
            std::vector<PlanPoint> top{loop[p].p};
            if (loop[p].mark == j)
                return top;
            for (std::size_t step = 1; step < loop.size(); ++step) {
                const Mark& m = loop[(p + step) % loop.size()];
                if (!(m.p == top.back()))
                    top.push_back(m.p);
                if (m.mark == j)
                    return top;
            }
            return std::nullopt;
        }
    return std::nullopt;
}

void addSlices(Work& work, const WorkPoly& W, const Raised& A, int level)
{
    const std::size_t n = W.v.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = W.next(i);
        auto top = sliceTop(A, int(i), int(j));
        if (!top)
            continue;
        Slice s;
        s.start = {W.v[i].x, W.v[i].y};
        s.end = {W.v[j].x, W.v[j].y};
        const double ddx = double(s.end.x) - s.start.x, ddy = double(s.end.y) - s.start.y;
        const double len = std::hypot(ddx, ddy);
        if (len < 0.0001)
            continue;   // an edge without length sweeps nothing
        s.dx = ddx / len;
        s.dy = ddy / len;
        s.slope = W.v[i].pitch / 10;
        s.baseH = W.v[i].h;
        s.level = level;
        s.top = std::move(*top);
        s.closed = s.top.front() == s.top.back();
        work.slices.push_back(std::move(s));
    }
}

// The polygons W falls apart into at its event, with inherited pitches.
void nextGeneration(Work& work, const WorkPoly& W, const Raised& A, double P, std::vector<std::size_t>& added)
{
    std::vector<std::vector<PlanPoint>> raised;
    double total = 0;
    for (const auto& loop : A) {
        std::vector<PlanPoint> pts;
        for (const Mark& m : loop)
            pts.push_back(m.p);
        total += area2(pts);
        raised.push_back(std::move(pts));
    }
    if (!(total > 0))
        return;
    GaisyuModule::InitEdgeList();
    for (const auto& pts : raised)
        GaisyuModule::AddPolygonEdges(pts, int16_t(pts.size()), 0);
    if (GaisyuModule::GetEdgeCount() <= 2) {
        GaisyuModule::FreeEdgeList();
        return;
    }
    GaisyuModule::RemoveShortEdges(3);
    // Collapsed stretches (ridges) run out and back: they close nothing.
    GaisyuModule::RemoveEdgePairs();
    std::vector<std::vector<PlanPoint>> loops;
    while (GaisyuModule::GetEdgeCount() > 0) {
        PointArray Q;
        int16_t m = 0;
        GaisyuModule::ChainEdgesToPolygon(Q, m);
        if (m < 3)
            continue;
        const auto s = span(Q, m);
        loops.emplace_back(s.begin(), s.end());
    }
    GaisyuModule::FreeEdgeList();
    // Each polygon of the next generation: a loop running the outline's
    // way, with the courtyard loops still inside it when they are kept.
    std::vector<std::vector<std::vector<PlanPoint>>> polys;
    if (work.courtyards) {
        for (auto& group : OutlineLoops::Buildings(loops))
            if (area2(group.front()) > 0)
                polys.push_back(std::move(group));
    } else {
        for (auto& loop : loops)
            if (area2(loop) > 0)
                polys.push_back({std::move(loop)});
    }
    const std::size_t n = W.v.size();
    for (const auto& poly : polys) {
        WorkPoly w;
        w.height = W.height;
        std::vector<double> pitches;
        for (const auto& loop : poly) {
            for (std::size_t k = 0; k < loop.size(); ++k) {
                const PlanPoint a = loop[k], b = loop[(k + 1) % loop.size()];
                double pitch = P;
                for (std::size_t e = 0; e < n; ++e) {
                    const Vertex& u = W.v[e];
                    const Vertex& v = W.v[W.next(e)];
                    if (std::llabs(int64_t(u.topX) - a.x) <= 3 && std::llabs(int64_t(u.topY) - a.y) <= 3
                        && std::llabs(int64_t(v.topX) - b.x) <= 3 && std::llabs(int64_t(v.topY) - b.y) <= 3) {
                        pitch = u.pitch;
                        if (u.pitch == 0)
                            break;
                    }
                }
                pitches.push_back(pitch);
                Vertex v;
                v.x = loop[k].x;
                v.y = loop[k].y;
                v.h = W.height;
                v.pitch = pitch;
                w.v.push_back(v);
            }
            w.ends.push_back(w.v.size());
        }
        setRays(w, pitches);
        work.polys.push_back(std::move(w));
        added.push_back(work.polys.size() - 1);
        if (work.polys.size() > kPolyLimit)
            fail();
    }
}

void makeEdgePlanes(Work& work)
{
    const WorkPoly& w = work.polys[0];
    const std::size_t n = w.v.size();
    for (std::size_t k = 0; k < n; ++k) {
        const Vertex& a = w.v[k];
        const Vertex& b = w.v[w.next(k)];
        auto pt = [](const Vertex& v, double f) {
            return PlanPoint3{roundChecked(v.x + f * v.ray[0]), roundChecked(v.h + f * v.ray[1]),
                              roundChecked(v.y + f * v.ray[2])};
        };
        vb::Array<PlanPoint3> q;
        q.redim(3);
        q[0] = pt(b, 0);
        q[1] = pt(a, 0);
        q[2] = pt(a, 10000);
        q[3] = pt(b, 10000);
        EdgePlane e;
        CommonETCModule::PlaneFromPoints(q, e.nx, e.nh, e.ny, e.d);
        work.planes.push_back(e);
    }
}

// ---- joining slices into planes --------------------------------------------

struct Chain {
    std::vector<PlanPoint> pts;   // may hold one pending point beyond count
    std::size_t count = 0;

    void append(PlanPoint p)
    {
        pts.resize(count);
        pts.push_back(p);
        ++count;
    }
    void pending(PlanPoint p)
    {
        pts.resize(count);
        pts.push_back(p);
    }
    void commit()
    {
        if (pts.size() > count)
            ++count;
    }
    PlanPoint last() const { return pts[count - 1]; }
};

bool matches(const Slice& s, double dx, double dy) { return std::fabs(s.dx - dx) < 0.01 && std::fabs(s.dy - dy) < 0.01; }

void chainSlices(Work& work, Chain& c, int level, std::size_t first, PlanPoint A, double dx, double dy, int depth)
{
    if (depth > 1000)
        fail();
    auto& S = work.slices;
    for (std::size_t k = 0; k < S.size() && S[k].level <= level - 1; ++k)
        if (S[k].level == level - 1 && !S[k].used && matches(S[k], dx, dy) && S[k].top.back() == A) {
            c.count = 0;
            c.pts.clear();
            return;
        }
    std::size_t t = S.size();
    for (std::size_t k = first; k < S.size() && S[k].level <= level; ++k)
        if (!S[k].used && S[k].level == level && matches(S[k], dx, dy)
            && (S[k].start == A || onSegment(A, S[k].start, S[k].end))) {
            t = k;
            break;
        }
    if (t == S.size())
        return;
    S[t].used = true;
    if (!(A == S[t].start))
        c.append(S[t].start);
    c.pending(S[t].end);
    if (S[t].closed) {
        c.append(S[t].top[0]);
        c.pending(S[t].end);
        return;
    }
    for (std::size_t j = 0; j < S[t].top.size(); ++j) {
        const PlanPoint tj = S[t].top[j];
        if (c.count == 0 || !(c.last() == tj))
            c.append(tj);
        if (j + 1 < S[t].top.size()) {
            const std::size_t before = c.count;
            chainSlices(work, c, level + 1, t + 1, tj, S[t].dx, S[t].dy, depth + 1);
            if (c.count == 0) {
                S[t].used = false;
                return;
            }
            if (c.count != before && !(c.last() == S[t].top[j + 1])) {
                std::size_t k = 0;
                for (; k < S.size(); ++k)
                    if (!S[k].used && S[k].level == level && matches(S[k], dx, dy) && S[k].top.back() == c.last())
                        break;
                if (k < S.size()) {
                    S[k].used = true;
                    c.commit();
                    c.append(S[k].end);
                    c.append(S[k].start);
                    c.pending(S[k].top[0]);
                } else {
                    c.commit();
                }
            }
        }
    }
    c.pending(S[t].end);
}

std::vector<std::vector<PlanPoint>> clipPieces(std::vector<PlanPoint> plane, int16_t storey, int16_t outlineNode);

struct Outline {
    int16_t storey, gray, outlineNode, soffit;
    double pitch;
    int32_t height;
    int32_t thickness;
};

// A roof-plane node with its record, or nothing when the store is full.
bool writePlane(const Outline& o, const std::vector<PlanPoint>& pts, PlanPoint base, PlanPoint dir, double baseH,
                double koubai, bool fromSlices)
{
    const int16_t r = FileIOModule::AllocYaneRec();
    if (r < 0)
        return false;
    const int16_t n = addElement(10, ObjKind::YanePlane, o.storey, o.gray, pts);
    if (n == -1) {
        CommonETCModule::FreeKindRecord(0, r, ObjKind::YanePlane);
        return false;
    }
    gDrawNode[n].Source = o.outlineNode;
    YanePlaneRec& rec = gYaneRec[r];
    rec = YanePlaneRec{};   // a reused record keeps nothing of its last plane
    rec.Owner = n;
    rec.EaveStart = base;
    rec.EaveEnd = dir;
    rec.BaseHeight = roundChecked(baseH);
    rec.Pitch = koubai;
    if (fromSlices) {
        rec.Value1 = o.soffit;
        if (YaneAttrRec* a = gYaneAttrB.find(r))
            a->Value1 = o.thickness;
    }
    MakeYanePlanePoints(rec, n, int16_t(pts.size()));
    gDrawNode[n].RecIndex = r;
    return true;
}

void planeStep(Work& work, const Outline& o)
{
    auto& S = work.slices;
    // Standing slices (gable ends): the top lies on the bottom line.
    for (Slice& s : S) {
        double a, b, c;
        CommonETCModule::LineEquation(s.start, s.end, a, b, c);
        const double norm = std::hypot(a, b);
        const PlanPoint t = s.top.front();
        if (!(norm > 0) || std::fabs(a * t.x + b * t.y + c) / norm < 1)
            s.used = true;
    }
    auto build = [&](std::size_t k) {
        Slice& s = S[k];
        Chain c;
        c.pts = {s.end, s.start};
        c.count = 2;
        const PlanPoint base = s.start, dir = s.end;
        const double baseH = o.height + s.baseH;
        const double koubai = (o.pitch < 0 ? -1 : 1) * s.slope;
        chainSlices(work, c, s.level, k, s.start, s.dx, s.dy, 0);
        if (c.count < 3)
            return true;
        std::vector<PlanPoint> pts(c.pts.begin(), c.pts.begin() + std::ptrdiff_t(c.count));
        while (pts.size() > 1 && pts.back() == pts.front())
            pts.pop_back();
        std::reverse(pts.begin(), pts.end());
        PointArray arr = toArray(pts);
        int16_t n = SimplifyYanePoints(arr, int16_t(pts.size()));
        std::vector<std::vector<PlanPoint>> pieces;
        if (n >= 3) {
            const auto sp = span(arr, n);
            pieces.emplace_back(sp.begin(), sp.end());
        }
        if (o.height < 0 && !pieces.empty())
            pieces = clipPieces(pieces.front(), o.storey, o.outlineNode);
        for (const auto& piece : pieces)
            if (!writePlane(o, piece, base, dir, baseH, koubai, true))
                return false;
        return true;
    };
    for (std::size_t k = 0; k < S.size(); ++k)
        if (!S[k].used && S[k].level == 0 && !build(k))
            return;
    for (std::size_t k = 0; k < S.size(); ++k)
        if (!S[k].used && !build(k))
            return;
}

} // namespace

void GetCornerRay(PlanPoint P, PlanPoint Q, PlanPoint R, double a, double b, double ray[3])
{
    const double c = a == 0 ? 0 : 1000 / a;
    const double d = b == 0 ? 0 : 1000 / b;
    const double ux = double(Q.x) - P.x, uy = double(Q.y) - P.y;
    const double vx = double(R.x) - P.x, vy = double(R.y) - P.y;
    const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
    if (!(lu > 0) || !(lv > 0)) {
        ray[0] = ray[2] = 0;
        ray[1] = 0;
        return;
    }
    const double s = -(ux * vy - uy * vx) / (lu * lv);
    const double co = (ux * vx + uy * vy) / (lu * lv);
    double m, o;
    if (std::fabs(s) >= 0.000001) {
        m = (c * co + d) / s;
        o = c;
    } else {
        o = 0;
        m = s < 0 ? -d : d;
    }
    const double r = std::sqrt(m * m + o * o + 10000);
    ray[0] = (uy * o + ux * m) / (lu * r);
    ray[1] = 100 / r;
    ray[2] = (uy * m - ux * o) / (lu * r);
}

int16_t SimplifyYanePoints(PointArray& P, int16_t count)
{
    if (count < 1)
        return 0;
    auto unit = [](PlanPoint p, PlanPoint q, double& x, double& y) {
        x = double(q.x) - p.x;
        y = double(q.y) - p.y;
        const double l = std::hypot(x, y);
        if (l < 0.0001)
            return false;
        x /= l;
        y /= l;
        return true;
    };
    double px = 0, py = 0;
    unit(P[count - 1], P[0], px, py);
    int16_t k = 0;
    for (int16_t i = 1; i <= count; ++i) {
        double dx, dy;
        if (unit(P[k], P[i % count], dx, dy) && std::fabs(px * dy - py * dx) > 0.01) {
            ++k;
            px = dx;
            py = dy;
        }
        if (i < count)
            P[k] = P[i];
    }
    return k;
}

namespace {
// The plane outline minus every higher eaves outline of the storey; each
// piece of 3 or more points is kept (a clip that splits a plane keeps all
// of its roof area).
std::vector<std::vector<PlanPoint>> clipPieces(std::vector<PlanPoint> plane, int16_t storey, int16_t outlineNode)
{
    std::vector<std::vector<PlanPoint>> pieces;
    if (plane.size() < 3)
        return pieces;
    pieces.push_back(std::move(plane));
    if (!IsNodeIndex(outlineNode) || gDrawNode[outlineNode].RecIndex < 0)
        return pieces;
    const NokiRec* own = gNokiRec.find(gDrawNode[outlineNode].RecIndex);
    if (!own)
        return pieces;
    const int32_t ownHeight = own->NokiHeight;
    std::vector<int16_t> higher;
    ForEachOnList(10, [&](int16_t n) {
        const DrawNode& d = gDrawNode[n];
        if (n == outlineNode || !IsKindOf(d, ObjKind::Noki) || d.Code != storey || d.RecIndex < 0)
            return;
        const NokiRec* r = gNokiRec.find(d.RecIndex);
        if (r && r->NokiHeight > ownHeight)
            higher.push_back(n);
    });
    for (int16_t o : higher) {
        const DrawNode& d = gDrawNode[o];
        const auto os = span(d.Points, d.PointCount);
        const std::vector<PlanPoint> O(os.begin(), os.end());
        if (O.size() < 3)
            continue;
        std::vector<std::vector<PlanPoint>> next;
        for (const auto& piece : pieces) {
            GaisyuModule::SubtractPolygonEdges(piece, int16_t(piece.size()), O, int16_t(O.size()));
            std::vector<std::vector<PlanPoint>> parts;
            while (GaisyuModule::GetEdgeCount() > 0) {
                PointArray out;
                int16_t m = 0;
                GaisyuModule::ChainEdgesToPolygon(out, m);
                if (m > 2) {
                    const auto sp = span(out, m);
                    parts.emplace_back(sp.begin(), sp.end());
                }
            }
            GaisyuModule::FreeEdgeList();
            PlanRegion R = GaisyuModule::CreateOffsetPolygonRgn(O, int16_t(O.size()), 5);
            for (auto& part : parts)
                if (!PtInRegion(R, part[0].x, part[0].y))
                    next.push_back(std::move(part));
            DeleteObject(R);
        }
        pieces = std::move(next);
    }
    return pieces;
}
} // namespace

void ClipYaneByHigherNoki(PointArray& pts, int16_t& count, int16_t storey, int16_t outlineNode)
{
    if (count <= 0)
        return;
    const auto sp = span(pts, count);
    const auto pieces = clipPieces({sp.begin(), sp.end()}, storey, outlineNode);
    if (pieces.empty()) {
        count = 0;
        return;
    }
    pts = toArray(pieces.front());
    count = int16_t(pieces.front().size());
}

int32_t GetYaneEdgeOverhang(int16_t storey, int16_t plane, int16_t i, int16_t j)
{
    int32_t result = int32_t(std::nearbyint(double(gGaiyou.Siyou[1])));
    const DrawNode& e = gDrawNode[plane];
    if (!e.Points.inRange(i) || !e.Points.inRange(j))
        return result;
    double a, b, c;
    CommonETCModule::LineEquation(e.Points[i], e.Points[j], a, b, c);
    bool found = false;
    ForEachOnList(10, [&](int16_t n) {
        const DrawNode& z = gDrawNode[n];
        if (found || z.Code != storey || !IsKindOf(z, ObjKind::YaneLine) || z.RecIndex < 0 || z.PointCount < 2
            || !z.Points.inRange(1))
            return;
        const YaneLineRec* r = gYaneLineRec.find(z.RecIndex);
        if (!r || r->LineType != 1)
            return;
        PlanPoint f0 = z.Points[0], f1 = z.Points[1];
        CADModule::ProjectPointOnLineEq(f0, a, b, c);
        CADModule::ProjectPointOnLineEq(f1, a, b, c);
        const int32_t d0 = CommonModule::Distance(z.Points[0], f0), d1 = CommonModule::Distance(z.Points[1], f1);
        if (std::llabs(int64_t(d1) - r->Value1) < 2 && std::llabs(int64_t(d0) - r->Value1) < 2) {
            result = r->Value1;
            found = true;
        }
    });
    return result;
}

void ExtendYaneEdgesUnderHigher(int16_t storey, int16_t keep, int16_t outlineNode)
{
    std::vector<int16_t> planes;
    ForEachOnList(10, [&](int16_t n) {
        const DrawNode& d = gDrawNode[n];
        if (d.Code == storey && IsKindOf(d, ObjKind::YanePlane) && (outlineNode < 0 || d.Source == outlineNode))
            planes.push_back(n);
    });
    for (int16_t E : planes) {
        const int16_t n = gDrawNode[E].PointCount;
        if (n < 3 || !gDrawNode[E].Points.inRange(n - 1))
            continue;
        vb::Array<int32_t> dist;
        dist.redim(n - 1);
        bool any = false;
        for (int16_t I = 0; I < n; ++I) {
            const int16_t J = int16_t((I + 1) % n);
            const PlanPoint a = gDrawNode[E].Points[I], b = gDrawNode[E].Points[J];
            const PlanPoint M{int32_t((int64_t(a.x) + b.x) / 2), int32_t((int64_t(a.y) + b.y) / 2)};
            const int32_t hE = GetYanePlaneHeightAt(E, M);
            dist[I] = 0;
            int16_t O = Make3DModule::FindYaneAtPoint(Drawlinks[10].First, M, storey, -5, 0);
            for (int32_t guard = 0; O != -1 && guard < int32_t(gDrawNode.size()); ++guard) {
                if (O != E) {
                    const int32_t hO = GetYanePlaneHeightAt(O, M);
                    if (std::llabs(int64_t(hO) - hE) < 2) {
                        dist[I] = 0;
                        break;
                    }
                    if (int64_t(hO) - hE > 100 && gDrawNode[O].Source == gDrawNode[E].Source)
                        dist[I] = -GetYaneEdgeOverhang(storey, E, I, J);
                }
                O = Make3DModule::FindYaneAtPoint(gDrawNode[O].Next, M, storey, -5, 0);
            }
            any = any || dist[I] != 0;
        }
        if (keep == 0 && any)
            CommonETCModule::OffsetPolygon(gDrawNode[E].Points, n, dist);
    }
}

namespace {

// A flat roof round courtyards in pieces without holes: cut along a line
// across the middle of each courtyard (parallel to the plan's x axis),
// each band between two cuts chained into its pieces.
std::vector<std::vector<PlanPoint>> flatPieces(const std::vector<std::vector<PlanPoint>>& eaves)
{
    int64_t minX = INT64_MAX, maxX = INT64_MIN, minY = INT64_MAX, maxY = INT64_MIN;
    for (PlanPoint p : eaves.front()) {
        minX = std::min<int64_t>(minX, p.x), maxX = std::max<int64_t>(maxX, p.x);
        minY = std::min<int64_t>(minY, p.y), maxY = std::max<int64_t>(maxY, p.y);
    }
    // The bands reach well past the roof: their own sides leave nothing.
    constexpr int64_t kBeyond = 1000;
    std::vector<int64_t> cuts{minY - kBeyond, maxY + kBeyond};
    for (std::size_t c = 1; c < eaves.size(); ++c) {
        int64_t y0 = INT64_MAX, y1 = INT64_MIN;
        for (PlanPoint p : eaves[c])
            y0 = std::min<int64_t>(y0, p.y), y1 = std::max<int64_t>(y1, p.y);
        cuts.push_back((y0 + y1) / 2);
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    const std::vector<PlanPoint> all = OutlineLoops::Join(eaves);
    std::vector<std::vector<PlanPoint>> pieces;
    for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
        const int32_t x0 = roundChecked(double(minX - kBeyond)), x1 = roundChecked(double(maxX + kBeyond));
        const int32_t y0 = roundChecked(double(cuts[k])), y1 = roundChecked(double(cuts[k + 1]));
        const std::vector<PlanPoint> band{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        GaisyuModule::IntersectPolygonEdges(band, 4, all, int16_t(all.size()));
        while (GaisyuModule::GetEdgeCount() > 0) {
            PointArray Q;
            int16_t m = 0;
            GaisyuModule::ChainEdgesToPolygon(Q, m);
            const auto s = span(Q, m);
            std::vector<PlanPoint> piece(s.begin(), s.end());
            if (piece.size() >= 3 && area2(piece) > 0)
                pieces.push_back(std::move(piece));
        }
        GaisyuModule::FreeEdgeList();
    }
    return pieces;
}

// The roof of a simplified outline: loops[0] runs with a positive shoelace
// sum, any further loop is a courtyard in it, running the other way. Every
// edge rises inward from its eave (a courtyard's into the building).
void roofOutline(const Outline& o, std::vector<std::vector<PlanPoint>> loops, double P, int16_t overhang)
{
    std::size_t N = 0;
    for (const auto& loop : loops)
        N += loop.size();
    // Per-edge pitch and overhang from the gable lines on the edges.
    std::vector<double> pitches(N, P);
    vb::Array<int32_t> dist;
    dist.redim(int32_t(N) - 1);
    for (std::size_t i = 0; i < N; ++i)
        dist[int32_t(i)] = -overhang;
    std::size_t gableEdges = 0;
    ForEachOnList(10, [&](int16_t z) {
        const DrawNode& d = gDrawNode[z];
        if (!IsKindOf(d, ObjKind::YaneLine) || d.Code != o.storey || d.RecIndex < 0 || d.PointCount < 2
            || !d.Points.inRange(1))
            return;
        const YaneLineRec* r = gYaneLineRec.find(d.RecIndex);
        if (!r || r->LineType != 1)
            return;
        std::size_t g = 0;
        for (const auto& loop : loops)
            for (std::size_t i = 0; i < loop.size(); ++i, ++g) {
                const PlanPoint a = loop[i], b = loop[(i + 1) % loop.size()];
                if (CommonModule::ManhattanDistance(d.Points[0], a) <= 1
                    && CommonModule::ManhattanDistance(d.Points[1], b) <= 1) {
                    pitches[g] = r->Single1;
                    if (r->Value1 != 0)
                        dist[int32_t(g)] = -r->Value1;
                    ++gableEdges;
                }
            }
    });
    std::vector<std::vector<PlanPoint>> eaves;
    for (std::size_t l = 0, g = 0; l < loops.size(); g += loops[l].size(), ++l) {
        const auto& loop = loops[l];
        const int16_t n = int16_t(loop.size());
        PointArray E = toArray(loop);
        vb::Array<int32_t> d;
        d.redim(n - 1);
        for (int16_t i = 0; i < n; ++i)
            d[i] = dist[int32_t(g) + i];
        CommonETCModule::OffsetPolygon(E, n, d);
        std::vector<PlanPoint> e(span(E, n).begin(), span(E, n).end());
        // A courtyard too small for its eaves (a side turned round) is
        // roofed over with the rest.
        bool turned = l > 0 && !(area2(e) < 0);
        for (int16_t i = 0; i < n && !turned; ++i) {
            const PlanPoint a = loop[std::size_t(i)], b = loop[std::size_t((i + 1) % n)];
            const PlanPoint c = e[std::size_t(i)], f = e[std::size_t((i + 1) % n)];
            turned = l > 0 && (double(b.x) - a.x) * (double(f.x) - c.x) + (double(b.y) - a.y) * (double(f.y) - c.y) <= 0;
        }
        if (turned) {
            loops.erase(loops.begin() + std::ptrdiff_t(l));
            roofOutline(o, std::move(loops), P, overhang);
            return;
        }
        eaves.push_back(std::move(e));
    }
    const std::vector<PlanPoint>& outline = loops.front();

    if (P == 0 || gableEdges == N) {
        if (eaves.size() == 1)
            writePlane(o, eaves.front(), outline[0], outline[1], o.height, 0, false);
        else
            for (const auto& piece : flatPieces(eaves))
                if (!writePlane(o, piece, outline[0], outline[1], o.height, 0, false))
                    break;
        return;
    }

    Work work;
    work.courtyards = loops.size() > 1;
    WorkPoly w0;
    w0.height = 0;
    for (const auto& e : eaves) {
        for (PlanPoint p : e) {
            Vertex v;
            v.x = p.x;
            v.y = p.y;
            v.h = P * (-double(overhang)) / 10;
            v.pitch = pitches[w0.v.size()];
            w0.v.push_back(v);
        }
        w0.ends.push_back(w0.v.size());
    }
    setRays(w0, pitches);
    work.polys.push_back(std::move(w0));
    makeEdgePlanes(work);

    std::vector<std::size_t> generation{0};
    for (int level = 0; !generation.empty(); ++level) {
        std::vector<std::size_t> next;
        for (std::size_t idx : generation) {
            WorkPoly& W = work.polys[idx];
            const Raised A = raise(work, W);
            if (A.empty())
                continue;   // abandoned at the split limit: its slices are dropped
            const WorkPoly raised = work.polys[idx];   // the table grows below
            addSlices(work, raised, A, level);
            nextGeneration(work, raised, A, P, next);
        }
        generation = std::move(next);
    }
    planeStep(work, o);
    ExtendYaneEdgesUnderHigher(o.storey, 0, o.outlineNode);
}

} // namespace

void MakeYaneFromNoki(PointArray& points, int16_t count, int16_t storey, int16_t grayMark, double pitch,
                      int32_t height, int16_t overhang, int16_t outlineNode, int16_t soffit)
{
    Outline o{storey, grayMark, outlineNode, soffit, pitch, height, gYaneAtumi};
    if (IsNodeIndex(outlineNode) && gDrawNode[outlineNode].RecIndex >= 0)
        if (const YaneAttrRec* a = gYaneAttr.find(gDrawNode[outlineNode].RecIndex))
            o.thickness = a->Value1;
    try {
        const double P = double(float(std::fabs(pitch)));
        PointArray pts = points;
        int16_t n = std::min<int16_t>(count, int16_t(std::min<std::size_t>(pts.size(), 32767)));
        if (n < 3)
            return;
        if (OutlineLoops::HasSeveral(span(pts, n))) {
            // An outline round courtyards: each building's loop with the
            // courtyards in it, each loop without its straight-through
            // points. A building running the wrong way round makes no roof.
            std::vector<std::vector<PlanPoint>> loops;
            for (const auto& loop : OutlineLoops::Split(span(pts, n))) {
                PointArray L = toArray({loop.begin(), loop.end()});
                const int16_t m = CommonVozurModule::SimplifyPolyline(L, int16_t(loop.size()));
                if (m >= 3)
                    loops.emplace_back(span(L, m).begin(), span(L, m).end());
            }
            for (auto& building : OutlineLoops::Buildings(loops))
                if (area2(building.front()) > 0)
                    roofOutline(o, std::move(building), P, overhang);
            return;
        }
        n = CommonVozurModule::SimplifyPolyline(pts, n);
        if (n < 3)
            return;
        std::vector<PlanPoint> outline(span(pts, n).begin(), span(pts, n).end());
        // Kept as the outline producers store them: a negatively oriented
        // outline makes no roof.
        if (!(area2(outline) > 0))
            return;
        roofOutline(o, {outline}, P, overhang);
    } catch (const vb::RuntimeError&) {
        // The outline gets no (further) roof; nothing is reported.
        GaisyuModule::FreeEdgeList();
    }
}

} // namespace YaneModule
