// Cleaning the edge list: splitting at crossings, cancelling shared edges,
// removing repeated, short and tagged edges, merging collinear ones.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "plan/polygons/edge_list.h"
#include "plan/polygons/edge_list_internal.h"
#include "plan/geometry/polygon_math.h"

namespace GaisyuModule {

using namespace GaisyuMath;
using detail::near;
using detail::alongWithin;
using detail::axisOf;
using detail::crossingOnBoth;
using detail::nearEnd32;
using detail::onSegment;
using detail::removeEdge;
using detail::removePair;
using detail::edgeAt;
using detail::nearEnd;
using detail::opposite;
using detail::same;
using detail::splitAt;

// --- splitting ---------------------------------------------------------------
//
// The split examines every ordered pair of edges of the frame. A pair can only
// act when the two edges come within a few millimetres of each other (every
// step needs a point on both edges within 3 mm, or an end of one within 2 mm
// of the other). The split only cuts edges: the slots keep their edges, each
// piece appended lies on the edge it was cut from, and a cut end stays within
// a few millimetres of the edge it was on. So the edges of the frame at entry
// are paired once with the edges near them, and every piece takes the
// neighbours of the edge it came from; each sweep examines those partners in
// slot order with the very same steps, and the pairs left out are exactly
// pairs the steps would pass over. Should a piece ever leave the reach kept
// for its edge, the sweeps from there on examine every slot. With coordinates
// beyond 2^24 mm the distance arithmetic is no longer exact in double
// precision, so such frames take the plain sweep.

namespace {

constexpr int32_t kSplitMargin = 16; // above the 8 mm reach of the steps
constexpr int32_t kPieceSlack = 8;   // how far a piece may stray from its edge's box
constexpr int32_t kExactCoord = 1 << 24;

struct Box {
    int32_t x0, y0, x1, y1;
};

inline Box boxOf(const GaisyuEdge& e)
{
    return {std::min(e.sx, e.ex), std::min(e.sy, e.ey), std::max(e.sx, e.ex), std::max(e.sy, e.ey)};
}

inline bool boxesMeet(const Box& a, const Box& b, int32_t m)
{
    return a.x0 - m <= b.x1 && b.x0 - m <= a.x1 && a.y0 - m <= b.y1 && b.y0 - m <= a.y1;
}

inline bool boxWithin(const Box& a, const Box& outer)
{
    return a.x0 >= outer.x0 && a.y0 >= outer.y0 && a.x1 <= outer.x1 && a.y1 <= outer.y1;
}

inline void insertionSort(int16_t* v, std::size_t n)
{
    for (std::size_t k = 1; k < n; ++k) {
        const int16_t x = v[k];
        std::size_t m = k;
        for (; m > 0 && v[m - 1] > x; --m)
            v[m] = v[m - 1];
        v[m] = x;
    }
}

// An edge as the split's tests on axis-parallel pairs see it: its axis
// (axisOf), the coordinate of its line and its extent along it.
struct AxisRec {
    int32_t axis, c, lo, hi;
};

inline AxisRec axisRecOf(const GaisyuEdge& e)
{
    const int a = axisOf(e);
    if (a == 1)
        return {1, e.sy, std::min(e.sx, e.ex), std::max(e.sx, e.ex)};
    if (a == 2)
        return {2, e.sx, std::min(e.sy, e.ey), std::max(e.sy, e.ey)};
    return {0, 0, 0, 0};
}

// For two axis-parallel edges: true when no step of the split acts on the
// pair (i, j) as they stand. Perpendicular edges act only through a crossing
// (X within 3 beyond both) that is not within 4 of an end of both along
// them; parallel ones only through an end of j on i (lines within 2) that
// is more than 5 from both ends of i along it.
inline bool axisPairInert(const AxisRec& i, const AxisRec& j)
{
    if (i.axis != j.axis) {
        if (!(i.lo - 3 < j.c && j.c < i.hi + 3 && j.lo - 3 < i.c && i.c < j.hi + 3))
            return true;
        const bool nearI = j.c <= i.lo + 4 || j.c >= i.hi - 4;
        const bool nearJ = i.c <= j.lo + 4 || i.c >= j.hi - 4;
        return nearI && nearJ;
    }
    if (std::abs(i.c - j.c) > 2)
        return true;
    const auto inside = [&](int32_t a) { return i.lo + 5 < a && a < i.hi - 5; };
    return !inside(j.lo) && !inside(j.hi);
}

// Partners of the split, by the edge each slot descends from (its origin,
// an edge of the frame at entry). Frames within the exact range only.
class SplitNeighbours {
public:
    // False when the frame's edges crowd so close together that the pairs
    // would take more memory than they save (the plain sweep then).
    bool build(int F, int E)
    {
        F_ = F;
        drifted_ = false;
        const int n = E - F;
        reach_.resize(std::size_t(n));
        int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
        for (int o = 0; o < n; ++o) {
            const Box b = boxOf(edgeAt(F + o));
            // The reach a piece may not leave, and half the pairing margin.
            constexpr int32_t w = kPieceSlack + kSplitMargin / 2;
            reach_[std::size_t(o)] = {b.x0 - w, b.y0 - w, b.x1 + w, b.y1 + w};
            x0 = std::min(x0, b.x0 - w);
            y0 = std::min(y0, b.y0 - w);
            x1 = std::max(x1, b.x1 + w);
            y1 = std::max(y1, b.y1 + w);
        }
        originOf_.resize(std::size_t(n));
        pieceNext_.assign(std::size_t(n), -1);
        pieceHead_.assign(std::size_t(n), -1);
        pieceTail_.assign(std::size_t(n), -1);
        recs_.resize(std::size_t(n));
        for (int o = 0; o < n; ++o) {
            originOf_[std::size_t(o)] = int16_t(o);
            recs_[std::size_t(o)] = axisRecOf(edgeAt(F + o));
        }

        // Pairs of edges whose widened boxes meet, each found once: in the
        // grid cell holding the low corner of the boxes' overlap.
        const double area = (double(x1) - x0 + 1) * (double(y1) - y0 + 1);
        const double want = std::max(64.0, kCellScale * std::sqrt(area / std::max(1, n)));
        shift_ = 6;
        while (shift_ < 30 && double(int64_t(1) << (shift_ + 1)) <= want)
            ++shift_;
        ox_ = x0;
        oy_ = y0;
        nx_ = int(std::min<int64_t>(1024, ((int64_t(x1) - x0) >> shift_) + 1));
        ny_ = int(std::min<int64_t>(1024, ((int64_t(y1) - y0) >> shift_) + 1));
        const std::size_t cells = std::size_t(nx_) * std::size_t(ny_);
        cellStart_.assign(cells + 1, 0);
        big_.clear();
        for (int o = 0; o < n; ++o) {
            const Box& b = reach_[std::size_t(o)];
            const int cx0 = cx(b.x0), cx1 = cx(b.x1), cy0 = cy(b.y0), cy1 = cy(b.y1);
            if ((cx1 - cx0 + 1) * (cy1 - cy0 + 1) > 64) { // long diagonals: paired with all
                big_.push_back(int16_t(o));
                continue;
            }
            for (int y = cy0; y <= cy1; ++y)
                for (int x = cx0; x <= cx1; ++x)
                    ++cellStart_[std::size_t(y) * std::size_t(nx_) + std::size_t(x) + 1];
        }
        for (std::size_t c = 0; c < cells; ++c)
            cellStart_[c + 1] += cellStart_[c];
        cellItems_.resize(std::size_t(cellStart_[cells]));
        fill_.assign(cellStart_.begin(), cellStart_.end() - 1);
        isBig_.assign(std::size_t(n), 0);
        for (int16_t o : big_)
            isBig_[std::size_t(o)] = 1;
        for (int o = 0; o < n; ++o) {
            if (isBig_[std::size_t(o)])
                continue;
            const Box& b = reach_[std::size_t(o)];
            const int cx0 = cx(b.x0), cx1 = cx(b.x1), cy0 = cy(b.y0), cy1 = cy(b.y1);
            for (int y = cy0; y <= cy1; ++y)
                for (int x = cx0; x <= cx1; ++x)
                    cellItems_[std::size_t(fill_[std::size_t(y) * std::size_t(nx_) + std::size_t(x)]++)] = int16_t(o);
        }
        pairs_.clear();
        const std::size_t maxPairs = 64 * std::size_t(n) + 4096;
        for (int y = 0; y < ny_; ++y)
            for (int x = 0; x < nx_; ++x) {
                const std::size_t c = std::size_t(y) * std::size_t(nx_) + std::size_t(x);
                const int16_t* it = cellItems_.data() + cellStart_[c];
                const int m = cellStart_[c + 1] - cellStart_[c];
                for (int p = 0; p < m; ++p) {
                    const Box& a = reach_[std::size_t(it[p])];
                    for (int q = p + 1; q < m; ++q) {
                        const Box& b = reach_[std::size_t(it[q])];
                        if (!boxesMeet(a, b, 0))
                            continue;
                        if (cx(std::max(a.x0, b.x0)) != x || cy(std::max(a.y0, b.y0)) != y)
                            continue; // counted in another cell
                        pairs_.push_back({it[p], it[q]});
                    }
                }
                if (pairs_.size() > maxPairs)
                    return false;
            }
        for (int16_t g : big_) {
            for (int o = 0; o < n; ++o)
                if (o != g && !(isBig_[std::size_t(o)] && o < g) && boxesMeet(reach_[std::size_t(g)], reach_[std::size_t(o)], 0))
                    pairs_.push_back({g, int16_t(o)});
            if (pairs_.size() > maxPairs)
                return false;
        }

        // Neighbour lists (each edge its own neighbour too), in slot order:
        // gathered in any order, then handed over edge by edge in slot order
        // (the relation is symmetric), which sorts every list.
        first_.assign(std::size_t(n) + 1, 0);
        for (int o = 0; o < n; ++o)
            first_[std::size_t(o) + 1] = 1;
        for (const auto& pr : pairs_) {
            ++first_[std::size_t(pr.a) + 1];
            ++first_[std::size_t(pr.b) + 1];
        }
        for (int o = 0; o < n; ++o)
            first_[std::size_t(o) + 1] += first_[std::size_t(o)];
        loose_.resize(std::size_t(first_[std::size_t(n)]));
        fill_.assign(first_.begin(), first_.end() - 1);
        for (int o = 0; o < n; ++o)
            loose_[std::size_t(fill_[std::size_t(o)]++)] = int16_t(o);
        for (const auto& pr : pairs_) {
            loose_[std::size_t(fill_[std::size_t(pr.a)]++)] = pr.b;
            loose_[std::size_t(fill_[std::size_t(pr.b)]++)] = pr.a;
        }
        nbr_.resize(loose_.size());
        fill_.assign(first_.begin(), first_.end() - 1);
        for (int o = 0; o < n; ++o)
            for (int p = first_[std::size_t(o)]; p < first_[std::size_t(o) + 1]; ++p) {
                const int q = loose_[std::size_t(p)];
                nbr_[std::size_t(fill_[std::size_t(q)]++)] = int16_t(F + o);
            }
        return true;
    }

    bool drifted() const { return drifted_; }
    const AxisRec& rec(int slot) const { return recs_[std::size_t(slot - F_)]; }

    // Edge k was cut (piece appended in the last slot).
    void cut(int k)
    {
        const int piece = gGaisyuEdges.count - 1;
        const int16_t o = originOf_[std::size_t(k - F_)];
        originOf_.push_back(o);
        recs_[std::size_t(k - F_)] = axisRecOf(edgeAt(k));
        recs_.push_back(axisRecOf(edgeAt(piece)));
        pieceNext_.push_back(-1);
        if (pieceTail_[std::size_t(o)] == -1)
            pieceHead_[std::size_t(o)] = int16_t(piece);
        else
            pieceNext_[std::size_t(pieceTail_[std::size_t(o)] - F_)] = int16_t(piece);
        pieceTail_[std::size_t(o)] = int16_t(piece);
        // Pieces stay within their edge's box widened by the slack (the
        // reach less half the pairing margin).
        const Box& w = reach_[std::size_t(o)];
        constexpr int32_t h = kSplitMargin / 2;
        const Box r{w.x0 + h, w.y0 + h, w.x1 - h, w.y1 - h};
        if (!boxWithin(boxOf(edgeAt(k)), r) || !boxWithin(boxOf(edgeAt(piece)), r))
            drifted_ = true;
    }

    // The slots below lim that may act with slot i, in slot order: edges of
    // the frame at entry (all below lim) in [first, last), then pieces.
    void candidates(int i, int lim, const int16_t*& first, const int16_t*& last, std::vector<int16_t>& pieces)
    {
        const int o = originOf_[std::size_t(i - F_)];
        first = nbr_.data() + first_[std::size_t(o)];
        last = nbr_.data() + first_[std::size_t(o) + 1];
        pieces.clear();
        for (const int16_t* p = first; p != last; ++p)
            for (int s = pieceHead_[std::size_t(*p - F_)]; s != -1 && s < lim; s = pieceNext_[std::size_t(s - F_)])
                pieces.push_back(int16_t(s));
        if (pieces.size() > 1)
            insertionSort(pieces.data(), pieces.size());
    }

private:
    static constexpr double kCellScale = 2.0;
    struct Pair {
        int16_t a, b;
    };
    // (Every box lies within the grid's extent: no clamping below 0.)
    int cx(int32_t x) const { return int(std::min<int64_t>((int64_t(x) - ox_) >> shift_, nx_ - 1)); }
    int cy(int32_t y) const { return int(std::min<int64_t>((int64_t(y) - oy_) >> shift_, ny_ - 1)); }

    int F_ = 0;
    bool drifted_ = false;
    int64_t ox_ = 0, oy_ = 0;
    int shift_ = 6;
    int nx_ = 1, ny_ = 1;
    std::vector<Box> reach_;
    std::vector<AxisRec> recs_; // of every slot of the frame
    std::vector<int> cellStart_, fill_, first_;
    std::vector<int16_t> cellItems_, big_, nbr_, loose_, originOf_, pieceNext_, pieceHead_, pieceTail_;
    std::vector<uint8_t> isBig_;
    std::vector<Pair> pairs_;
};

// True when no step of the split can act on the pair (i, j): their boxes
// are apart, or for axis-parallel edges, the lines of parallel edges lie
// more than 2 mm apart or the crossing of perpendicular edges falls more
// than 3 mm beyond either edge (which also keeps every end of j off i).
inline bool cannotMeet(const GaisyuEdge& a, const GaisyuEdge& b)
{
    const int ax = axisOf(a), bx = axisOf(b);
    if (ax == 1 && bx == 1)
        return std::abs(a.sy - b.sy) > 2 || !boxesMeet(boxOf(a), boxOf(b), kSplitMargin);
    if (ax == 2 && bx == 2)
        return std::abs(a.sx - b.sx) > 2 || !boxesMeet(boxOf(a), boxOf(b), kSplitMargin);
    if (ax == 1 && bx == 2)
        return !alongWithin(b.sx, a.sx, a.ex, 3) || !alongWithin(a.sy, b.sy, b.ey, 3);
    if (ax == 2 && bx == 1)
        return !alongWithin(a.sx, b.sx, b.ex, 3) || !alongWithin(b.sy, a.sy, a.ey, 3);
    return !boxesMeet(boxOf(a), boxOf(b), kSplitMargin);
}

// The three steps of the split for the pair (i, j) with integer tests for
// axis-parallel edges (frames within the exact range only). Returns true
// when edge i was split at a crossing (the sweep of i starts again).
inline bool splitPairExactRange(int i, int j, SplitNeighbours& nb)
{
    {
        const GaisyuEdge& ei = edgeAt(i);
        const GaisyuEdge& ej = edgeAt(j);
        const int ai = axisOf(ei), aj = axisOf(ej);
        if (ai != 0 && aj != 0) {
            // Both axis-parallel: the same steps, spelled out. X, when the
            // edges are perpendicular, is their corner point (exact).
            if (ai != aj) {
                const PlanPoint X = ai == 1 ? PlanPoint{ej.sx, ei.sy} : PlanPoint{ei.sx, ej.sy};
                // X lies on both lines: near an end means within 4 along it.
                const int32_t xi = ai == 1 ? X.x : X.y;   // X along i
                const int32_t xj = ai == 1 ? X.y : X.x;   // X along j
                const int32_t i0 = ai == 1 ? ei.sx : ei.sy, i1 = ai == 1 ? ei.ex : ei.ey;
                const int32_t j0 = ai == 1 ? ej.sy : ej.sx, j1 = ai == 1 ? ej.ey : ej.ex;
                const bool crosses = alongWithin(xi, i0, i1, 3) && alongWithin(xj, j0, j1, 3);
                // An end of j on i (within 2 across, 2 along) would make X
                // cross both: without a crossing nothing can act.
                if (!crosses)
                    return false;
                {
                    const bool nearJ = std::abs(xj - j0) <= 4 || std::abs(xj - j1) <= 4;
                    const bool nearI = std::abs(xi - i0) <= 4 || std::abs(xi - i1) <= 4;
                    if (nearI) {
                        // An end of j on i would lie within 4 of i's end
                        // along it and within 2 across: near that end.
                        if (!nearJ) {
                            splitAt(j, X);
                            nb.cut(j);
                        }
                        return false;
                    }
                    if (!nearJ) {
                        splitAt(j, X);
                        nb.cut(j);
                    }
                    if (!nearI) {
                        splitAt(i, X);
                        nb.cut(i);
                        return true;
                    }
                    // After a split of j the pair again finds X at j's end:
                    // nothing more in this step.
                }
            }
            // Ends of j on i (i unchanged here, j possibly ending at X now).
            for (int k = 0; k < 2; ++k) {
                const GaisyuEdge& cj = edgeAt(j);
                const PlanPoint p = k == 0 ? cj.start() : cj.end();
                const GaisyuEdge& ci = edgeAt(i);
                const int a = axisOf(ci);
                if (onSegment(p, ci, a, 2) && !nearEnd32(p, ci, 5)) {
                    splitAt(i, p);
                    nb.cut(i);
                }
            }
            return false;
        }
    }
    auto split = [&](int k, PlanPoint X) {
        splitAt(k, X);
        nb.cut(k);
    };
    for (;;) {
        const GaisyuEdge& ei = edgeAt(i);
        const GaisyuEdge& ej = edgeAt(j);
        PlanPoint X;
        if (!crossingOnBoth(ei, axisOf(ei), ej, axisOf(ej), X))
            break;
        bool splitJ = false;
        if (!nearEnd32(X, ej, 4)) {
            split(j, X);
            splitJ = true;
        }
        if (!nearEnd32(X, edgeAt(i), 4)) {
            split(i, X);
            return true;
        }
        if (!splitJ)
            break;
        // the pair again
    }
    for (int k = 0; k < 2; ++k) {
        const GaisyuEdge& ej = edgeAt(j);
        const PlanPoint p = k == 0 ? ej.start() : ej.end();
        const GaisyuEdge& ei = edgeAt(i);
        if (onSegment(p, ei, axisOf(ei), 2) && !nearEnd32(p, ei, 5))
            split(i, p);
    }
    return false;
}

// The three steps of the split for the pair (i, j). Returns true when edge i
// was split at a crossing (the sweep of i starts again).
inline bool splitPair(int i, int j)
{
    auto split = [&](int k, PlanPoint X) { splitAt(k, X); };
    for (;;) {
        const GaisyuEdge ei = edgeAt(i);
        const GaisyuEdge ej = edgeAt(j);
        PlanPoint X;
        if (IntersectLines(ei.start(), ei.end(), ej.start(), ej.end(), X) &&
            IsPointOnSegment(X, ei.start(), ei.end(), 3) && IsPointOnSegment(X, ej.start(), ej.end(), 3)) {
            bool splitJ = false;
            if (!nearEnd(X, ej, 4)) {
                split(j, X);
                splitJ = true;
            }
            if (!nearEnd(X, edgeAt(i), 4)) {
                split(i, X);
                return true;
            }
            if (splitJ)
                continue; // the pair again
        }
        break;
    }
    {
        const PlanPoint s = edgeAt(j).start();
        const GaisyuEdge ei = edgeAt(i);
        if (IsPointOnSegment(s, ei.start(), ei.end(), 2) && !nearEnd(s, ei, 5))
            split(i, s);
    }
    {
        const PlanPoint t = edgeAt(j).end();
        const GaisyuEdge ei = edgeAt(i);
        if (IsPointOnSegment(t, ei.start(), ei.end(), 2) && !nearEnd(t, ei, 5))
            split(i, t);
    }
    return false;
}

bool frameFitsExactRange(int F, int count)
{
    for (int i = F; i < count; ++i) {
        const GaisyuEdge& e = edgeAt(i);
        for (int32_t v : {e.sx, e.sy, e.ex, e.ey})
            if (v <= -(kExactCoord - 64) || v >= kExactCoord - 64)
                return false;
    }
    return true;
}

} // namespace

bool SplitEdgesAtCrossings()
{
    GaisyuEdgeList& L = gGaisyuEdges;
    const int F = L.frameStart();
    const int E = L.count;
    static SplitNeighbours nb;
    if (E - F < 24 || !frameFitsExactRange(F, E) || !nb.build(F, E)) {
        int i = F;
        while (i < L.count) {
            bool again = true;
            while (again) {
                again = false;
                const int lim = L.count;
                for (int j = F; j < lim; ++j) {
                    if (splitPair(i, j)) {
                        again = true;
                        break;
                    }
                }
            }
            ++i;
        }
    } else {
        static std::vector<int16_t> cand;
        int i = F;
        while (i < L.count) {
            bool again = true;
            while (again) {
                again = false;
                const int lim = L.count;
                // The partners in slot order (edges of the frame at entry,
                // then pieces); once a piece strayed from its edge, every
                // slot after the last partner examined.
                int phase = nb.drifted() ? 2 : 0;
                const int16_t* p = nullptr;
                const int16_t* last = nullptr;
                if (phase == 0)
                    nb.candidates(i, lim, p, last, cand);
                std::size_t k = 0;
                int j = F - 1;
                for (;;) {
                    if (phase == 0) {
                        if (p == last) {
                            phase = 1;
                            continue;
                        }
                        j = *p++;
                    } else if (phase == 1) {
                        if (k == cand.size())
                            break;
                        j = cand[k++];
                    } else if (++j >= lim) {
                        break;
                    }
                    // (An edge never acts on itself: its ends are its ends.)
                    if (j == i)
                        continue;
                    const AxisRec& ri = nb.rec(i);
                    const AxisRec& rj = nb.rec(j);
                    if (ri.axis != 0 && rj.axis != 0 ? axisPairInert(ri, rj) : cannotMeet(edgeAt(i), edgeAt(j)))
                        continue;
                    if (splitPairExactRange(i, j, nb)) {
                        again = true;
                        break;
                    }
                    if (nb.drifted())
                        phase = 2;
                }
            }
            ++i;
        }
    }
    RemoveShortEdges(3);
    return L.count != E;
}

void RemoveShortEdges(int32_t t)
{
    GaisyuEdgeList& L = gGaisyuEdges;
    int i = L.frameStart();
    while (i < L.count) {
        const GaisyuEdge& e = edgeAt(i);
        if (std::llabs(int64_t(e.sx) - e.ex) < t && std::llabs(int64_t(e.sy) - e.ey) < t)
            removeEdge(i);
        else
            ++i;
    }
}

// --- cancelling and thinning ---------------------------------------------------
//
// The cancel, the thinning and the duplicate removal run the slot-by-slot
// procedure itself; what is fast is the question "which edge of the frame,
// in slot order from here, is opposite or equal to this one": the edges do not change while these run (they are only removed,
// the last edge moving into the freed slot), so each edge's partners are
// found once through a hash of start points, and the procedure follows the
// slots the partners occupy as edges move.

namespace {

// Edges of the frame by identity (their slot at entry), with their partners.
class PartnerIndex {
public:
    // t: the tolerance of "within"; opposite: whether reversed partners count.
    void build(int F, int count, int32_t t, bool withOpposite)
    {
        F_ = F;
        const int n = count - F;
        idAt_.resize(std::size_t(n));
        slotOf_.resize(std::size_t(n));
        alive_.assign(std::size_t(n), 1);
        first_.assign(std::size_t(n) + 1, 0);
        partners_.clear();
        sameEnd_.clear();
        for (int k = 0; k < n; ++k) {
            idAt_[std::size_t(k)] = k;
            slotOf_[std::size_t(k)] = F + k;
        }
        // Hash of start points: cells of 64 mm, a point within t - 1 of
        // another lies in a neighbouring cell at most (t <= 64).
        std::size_t size = 64;
        while (size < std::size_t(n) * 2)
            size <<= 1;
        head_.assign(size, -1);
        next_.assign(std::size_t(n), -1);
        keyOf_.resize(std::size_t(n));
        for (int k = 0; k < n; ++k) {
            const GaisyuEdge& e = edgeAt(F + k);
            const uint64_t key = cellKey(e.sx >> 6, e.sy >> 6);
            keyOf_[std::size_t(k)] = key;
            const std::size_t h = hash(key) & (size - 1);
            next_[std::size_t(k)] = head_[h];
            head_[h] = k;
        }
        for (int k = 0; k < n; ++k) {
            first_[std::size_t(k)] = int(partners_.size());
            const GaisyuEdge& e = edgeAt(F + k);
            collect(k, e.sx, e.sy, t, [&](int b) { return same(e, edgeAt(F + b), t); });
            sameEnd_.push_back(int(partners_.size())); // partners before this are equal ones
            if (withOpposite)
                collect(k, e.ex, e.ey, t, [&](int b) { return opposite(e, edgeAt(F + b), t); });
            // (A partner found both ways, possible for edges under 10 mm,
            // is listed twice; the search takes the smallest slot anyway.)
        }
        first_[std::size_t(n)] = int(partners_.size());
    }

    int idAt(int slot) const { return idAt_[std::size_t(slot - F_)]; }
    int slotOf(int id) const { return slotOf_[std::size_t(id)]; }
    bool alive(int id) const { return alive_[std::size_t(id)] != 0; }

    // The smallest slot >= from, below count and other than skip, holding a
    // partner of the edge with this identity; -1 when none.
    int nextPartner(int id, int from, int skip, int count) const
    {
        int best = -1;
        for (int p = first_[std::size_t(id)]; p < first_[std::size_t(id) + 1]; ++p) {
            const int b = partners_[std::size_t(p)];
            if (!alive_[std::size_t(b)])
                continue;
            const int s = slotOf_[std::size_t(b)];
            if (s >= from && s < count && s != skip && (best == -1 || s < best))
                best = s;
        }
        return best;
    }

    // Whether an equal edge (within the tolerance) is still in the frame.
    bool hasEqualPartner(int id) const
    {
        for (int p = first_[std::size_t(id)]; p < sameEnd_[std::size_t(id)]; ++p)
            if (alive_[std::size_t(partners_[std::size_t(p)])])
                return true;
        return false;
    }

    // Whether an equal or an opposite edge is still in the frame.
    bool hasPartner(int id) const
    {
        for (int p = first_[std::size_t(id)]; p < first_[std::size_t(id) + 1]; ++p)
            if (alive_[std::size_t(partners_[std::size_t(p)])])
                return true;
        return false;
    }

    // The list's removals, keeping track of who stands where.
    void remove(int i)
    {
        const int last = gGaisyuEdges.count - 1;
        const int gone = idAt(i);
        alive_[std::size_t(gone)] = 0;
        if (i != last) {
            const int moved = idAt(last);
            idAt_[std::size_t(i - F_)] = moved;
            slotOf_[std::size_t(moved)] = i;
        }
        removeEdge(i);
    }

    void removeBoth(int i, int j)
    {
        const int c = gGaisyuEdges.count;
        const int last = c - 1, second = c - 2, nc = c - 2;
        alive_[std::size_t(idAt(i))] = 0;
        alive_[std::size_t(idAt(j))] = 0;
        const bool iFree = i < nc, jFree = j < nc;
        if (iFree && jFree) {
            const int es = idAt(second), el = idAt(last);
            idAt_[std::size_t(j - F_)] = es;
            slotOf_[std::size_t(es)] = j;
            idAt_[std::size_t(i - F_)] = el;
            slotOf_[std::size_t(el)] = i;
        } else if (iFree || jFree) {
            const int slot = iFree ? i : j;
            const int from = (second != i && second != j) ? second : last;
            const int m = idAt(from);
            idAt_[std::size_t(slot - F_)] = m;
            slotOf_[std::size_t(m)] = slot;
        }
        removePair(i, j);
    }

private:
    static uint64_t cellKey(int32_t cx, int32_t cy) { return (uint64_t(uint32_t(cx)) << 32) | uint32_t(cy); }
    static std::size_t hash(uint64_t k)
    {
        k ^= k >> 33;
        k *= 0xff51afd7ed558ccdull;
        k ^= k >> 33;
        return std::size_t(k);
    }

    template <typename Match>
    void collect(int k, int32_t x, int32_t y, int32_t t, Match match)
    {
        const int32_t cx0 = int32_t((int64_t(x) - (t - 1)) >> 6), cx1 = int32_t((int64_t(x) + (t - 1)) >> 6);
        const int32_t cy0 = int32_t((int64_t(y) - (t - 1)) >> 6), cy1 = int32_t((int64_t(y) + (t - 1)) >> 6);
        for (int32_t cy = cy0; cy <= cy1; ++cy)
            for (int32_t cx = cx0; cx <= cx1; ++cx) {
                const uint64_t key = cellKey(cx, cy);
                for (int b = head_[hash(key) & (head_.size() - 1)]; b != -1; b = next_[std::size_t(b)])
                    if (b != k && keyOf_[std::size_t(b)] == key && match(b))
                        partners_.push_back(b);
            }
    }

    int F_ = 0;
    std::vector<int> idAt_, slotOf_, first_, partners_, sameEnd_, head_, next_;
    std::vector<uint64_t> keyOf_;
    std::vector<uint8_t> alive_;
};

} // namespace

// The thinning and the cancel both use tolerance 5 and usually run one after
// the other on the same frame: the cancel takes over the thinning's index
// when the frame still holds exactly what the thinning left.
namespace {

PartnerIndex gPartners;

struct LeftByThinning {
    bool valid = false;
    int F = 0;
    std::vector<GaisyuEdge> edges;
} gLeft;

void rememberFrame(int F)
{
    const GaisyuEdgeList& L = gGaisyuEdges;
    gLeft.valid = true;
    gLeft.F = F;
    gLeft.edges.assign(L.edges.begin() + F, L.edges.begin() + L.count);
}

bool frameAsRemembered(int F)
{
    const GaisyuEdgeList& L = gGaisyuEdges;
    return gLeft.valid && gLeft.F == F && int(gLeft.edges.size()) == L.count - F &&
           std::equal(gLeft.edges.begin(), gLeft.edges.end(), L.edges.begin() + F);
}

} // namespace

void CancelSharedEdges()
{
    GaisyuEdgeList& L = gGaisyuEdges;
    const int F = L.frameStart();
    PartnerIndex& idx = gPartners;
    if (!frameAsRemembered(F))
        idx.build(F, L.count, 5, true);
    gLeft.valid = false;
    int i = F;
    while (i < L.count) {
        int from = F;
        for (;;) {
            const int j = idx.nextPartner(idx.idAt(i), from, i, L.count);
            if (j == -1)
                break;
            if (opposite(edgeAt(i), edgeAt(j), 5)) {
                idx.removeBoth(i, j);
                if (i < L.count) {
                    from = F;
                    continue;
                }
                break;
            }
            // equal within 5
            idx.remove(j);
            if (i >= L.count) // i was the last slot and now stands in slot j
                break;
            from = j;
        }
        ++i;
    }
}

void RemoveEdgePairs()
{
    GaisyuEdgeList& L = gGaisyuEdges;
    int i = 0;
    while (i < L.count) {
        int j = i + 1;
        while (j < L.count) {
            if (opposite(edgeAt(i), edgeAt(j), 5) || same(edgeAt(i), edgeAt(j), 5)) {
                removePair(i, j);
                j = i + 1;
                continue;
            }
            ++j;
        }
        ++i;
    }
}

void RemoveRepeatedEdges()
{
    GaisyuEdgeList& L = gGaisyuEdges;
    const int F = L.frameStart();
    PartnerIndex& idx = gPartners;
    idx.build(F, L.count, 5, true);
    int a = F;
    while (a < L.count) {
        if (idx.hasEqualPartner(idx.idAt(a)))
            idx.remove(a);
        else
            ++a;
    }
    rememberFrame(F);
}

void RemoveDuplicateEdges(int32_t t)
{
    GaisyuEdgeList& L = gGaisyuEdges;
    if (t <= 0)
        return; // nothing is within a tolerance of 0
    if (t > 256) {
        // Too wide for the 64 mm cells of the index: the plain scan.
        int a = 0;
        while (a < L.count) {
            bool found = false;
            for (int b = 0; b < L.count; ++b) {
                if (b != a && (same(edgeAt(a), edgeAt(b), t) || opposite(edgeAt(a), edgeAt(b), t))) {
                    found = true;
                    break;
                }
            }
            if (found)
                removeEdge(a);
            else
                ++a;
        }
        return;
    }
    // Its own index: the thinning's one may still be waiting for the cancel.
    static PartnerIndex idx;
    idx.build(0, L.count, t, true);
    int a = 0;
    while (a < L.count) {
        if (idx.hasPartner(idx.idAt(a)))
            idx.remove(a);
        else
            ++a;
    }
}

void MergeJoinedEdges(int32_t t)
{
    GaisyuEdgeList& L = gGaisyuEdges;
    for (int c = 0; c < L.count; ++c) {
        double ux, uy, len;
        VectorAndLength(edgeAt(c).start(), edgeAt(c).end(), ux, uy, len);
        if (!(len > 0.0001))
            ux = uy = 0; // shorter than 0.0001 mm: no direction
        int m = c + 1;
        while (m <= L.count - 1) {
            const GaisyuEdge& ec = edgeAt(c);
            const GaisyuEdge& em = edgeAt(m);
            if (near(em.sx, em.sy, ec.sx, ec.sy, t)) {
                ++m;
                continue;
            }
            if (near(em.sx, em.sy, ec.ex, ec.ey, t)) {
                double vx, vy, lv;
                VectorAndLength(em.start(), em.end(), vx, vy, lv);
                if (!(lv > 0.0001))
                    vx = vy = 0;
                if (std::fabs(ux - vx) < 0.001 && std::fabs(uy - vy) < 0.001) {
                    GaisyuEdge& c2 = edgeAt(c);
                    c2.ex = em.ex;
                    c2.ey = em.ey;
                    removeEdge(m);
                    continue;
                }
            }
            ++m;
        }
    }
}

void RemoveEdgesWithTag(int16_t tag)
{
    GaisyuEdgeList& L = gGaisyuEdges;
    int i = L.frameStart();
    while (i < L.count) {
        if (edgeAt(i).tag == tag)
            removeEdge(i);
        else
            ++i;
    }
}

void KeepEdgesWithTag(int16_t tag)
{
    GaisyuEdgeList& L = gGaisyuEdges;
    int i = 0;
    while (i < L.count) {
        if (edgeAt(i).tag != tag)
            removeEdge(i);
        else
            ++i;
    }
}

} // namespace GaisyuModule
