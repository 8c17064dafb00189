// Chaining the edges of the current frame into closed polygons.
#include <cmath>
#include <cstdlib>

#include "plan/polygons/edge_list.h"
#include "plan/polygons/edge_list_internal.h"
#include "plan/geometry/polygon_math.h"

namespace GaisyuModule {

using namespace GaisyuMath;

// Walks from a start edge to the best continuing edge until the end meets the start again,
// removing each edge it uses. If the chain stays open, n still counts the vertices found, without
// the loose end point, and the used edges are gone; n alone does not tell the two cases apart.
void ChainEdgesToPolygon(vb::Array<PlanPoint>& P, int16_t& n)
{
    GaisyuEdgeList& L = gGaisyuEdges;
    const int F = L.frameStart();
    if (L.count <= F) {
        n = 0;
        return;
    }
    // Start edge: the upper-left-most start, the first in slot order on ties.
    int k = F;
    PlanPoint S = L.edges[std::size_t(F)].start();
    for (int i = F + 1; i < L.count; ++i) {
        const GaisyuEdge& e = L.edges[std::size_t(i)];
        // A higher start is taken only if it is not further right. From (100,100), a start at
        // (80,50) wins but one at (150,50) is passed over.
        if ((e.sy < S.y && e.sx <= S.x) || (e.sy == S.y && e.sx < S.x)) {
            k = i;
            S = e.start();
        }
    }
    PlanPoint E = L.edges[std::size_t(k)].end();
    P.redim(10);
    int32_t mark = 10;
    P[0] = S;
    int32_t cnt = 1;
    detail::removeEdge(k);
    if (L.count <= F) {
        n = 1;
        return;
    }
    double d0x, d0y;
    UnitDirection(S, E, d0x, d0y);
    double dx = d0x, dy = d0y;
    bool first = true;
    for (;;) {
        // The first test demands an exact match, because a start edge one unit long would
        // otherwise count as closed at once.
        const int64_t tc = first ? 0 : 1;
        first = false;
        if (std::llabs(int64_t(S.x) - E.x) <= tc && std::llabs(int64_t(S.y) - E.y) <= tc)
            break;
        if (L.count <= F) { // open chain
            n = int16_t(cnt);
            return;
        }
        // Continuation: the nearest starts (Chebyshev distance below 20), the
        // one turning furthest clockwise, the first in slot order on ties.
        // One scan finds the smallest distance, which is the first tolerance
        // of the widening search that yields candidates.
        int64_t bestDist = 20;
        double best = 0;
        int c = -1;
        for (int i = F; i < L.count; ++i) {
            const GaisyuEdge& e = L.edges[std::size_t(i)];
            const int64_t ddx = std::llabs(int64_t(e.sx) - E.x);
            const int64_t ddy = std::llabs(int64_t(e.sy) - E.y);
            const int64_t d = ddx > ddy ? ddx : ddy;
            if (d > bestDist)
                continue;
            double gx, gy;
            UnitDirection(e.start(), e.end(), gx, gy);
            const double a = AngleBetween(dx, dy, gx, gy);
            // A nearer start wins whatever its angle; the angle decides only between equal
            // distances.
            if (d < bestDist) {
                bestDist = d;
                best = a;
                c = i;
            } else if (a > best) { // d == bestDist
                best = a;
                c = i;
            }
        }
        // An edge at exactly 20 can still set c through the tie branch, so the distance is checked
        // as well.
        if (c < 0 || bestDist >= 20) { // nothing within 19 mm: open chain
            n = int16_t(cnt);
            return;
        }
        const GaisyuEdge ec = L.edges[std::size_t(c)];
        // An edge of zero length has no direction; it is used up without moving the chain's end.
        if (ec.sx != ec.ex || ec.sy != ec.ey) {
            double gx, gy;
            UnitDirection(ec.start(), ec.end(), gx, gy);
            if (cnt >= mark) {
                mark += 10;
                P.redimPreserve(mark);
            }
            P[cnt] = ec.start();
            // The vertex is written first but counted only at a turn, so on a straight run the
            // next one overwrites it. For unit vectors this product is the sine of the turn, so an
            // edge folding straight back counts as no turn either.
            if (std::fabs(Cross2D(dx, dy, gx, gy)) >= 0.001) {
                if (cnt >= INT16_MAX)
                    throw vb::RuntimeError(vb::ErrOverflow);
                ++cnt;
                dx = gx;
                dy = gy;
            }
            E = ec.end();
        }
        detail::removeEdge(c);
    }
    // The chain may have started in the middle of a straight side. The last vertex then replaces
    // that start: with 5 vertices, P[4] moves to P[0] and 4 remain.
    if (std::fabs(Cross2D(dx, dy, d0x, d0y)) < 0.001 && cnt > 2) {
        --cnt;
        P[0] = P[cnt];
    }
    n = int16_t(cnt);
    if (n > 0) {
        P.redimPreserve(n);
        RemoveRepeatedVertices(P, n);
    }
}

// Of a run of equal neighbours the last is kept, and the final vertex is compared with the first:
// A, A, B, A becomes A, B. A single vertex equals itself, so it leaves none.
void RemoveRepeatedVertices(vb::Array<PlanPoint>& P, int16_t& n)
{
    const int cnt = std::min<int>(n < 0 ? 0 : n, int(P.size()));
    int kept = 0;
    if (cnt > 0) {
        // Compare with the original next vertex, so copy first.
        std::vector<PlanPoint> src(P.begin(), P.begin() + cnt);
        for (int j = 0; j < cnt; ++j) {
            if (!(src[std::size_t(j)] == src[std::size_t((j + 1) % cnt)]))
                P[kept++] = src[std::size_t(j)];
        }
    }
    n = int16_t(kept);
    P.redimPreserve(n);
}

// Builds the result aside and moves it into P at the end, so Q may view P's own points during the
// copy.
void CopyWithoutRepeatedVertices(std::span<const PlanPoint> Q, int16_t n16, vb::Array<PlanPoint>& P,
                                 int16_t& m)
{
    const int n = n16 <= 0 ? 0 : int(std::min<std::size_t>(std::size_t(n16), Q.size()));
    vb::Array<PlanPoint> out(n16 < 0 ? 0 : n16);
    int kept = 0;
    for (int j = 0; j < n; ++j) {
        if (ManhattanDistance(Q[std::size_t(j)], Q[std::size_t((j + 1) % n)]) > 0)
            out[kept++] = Q[std::size_t(j)];
    }
    m = int16_t(kept);
    out.redimPreserve(m);
    P = std::move(out);
}

} // namespace GaisyuModule
