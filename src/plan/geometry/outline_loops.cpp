#include "plan/geometry/outline_loops.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "plan/geometry/plan_geometry.h"

namespace OutlineLoops {

namespace {

// The indexes of the closing repeats when the whole list is a run of closed
// loops; empty when it is one bare loop (which may touch its own first point).
std::vector<std::size_t> closingRepeats(std::span<const PlanPoint> pts)
{
    // A run of closed loops ends on a repeated point: most lists are
    // passed over after one look for their last point.
    if (pts.size() < 2 || std::find(pts.begin(), pts.end() - 1, pts.back()) == pts.end() - 1)
        return {};
    std::vector<std::size_t> ends;
    std::size_t start = 0;
    while (start < pts.size()) {
        std::size_t end = start + 1;
        while (end < pts.size() && !(pts[end] == pts[start]))
            ++end;
        if (end >= pts.size())
            return {};
        ends.push_back(end);
        start = end + 1;
    }
    return ends;
}

} // namespace

std::vector<std::span<const PlanPoint>> Split(std::span<const PlanPoint> pts)
{
    const std::vector<std::size_t> ends = closingRepeats(pts);
    if (ends.empty())
        return pts.empty() ? std::vector<std::span<const PlanPoint>>{} : std::vector{pts};
    std::vector<std::span<const PlanPoint>> loops;
    std::size_t start = 0;
    for (std::size_t end : ends) {
        loops.push_back(pts.subspan(start, end - start));
        start = end + 1;
    }
    return loops;
}

bool HasSeveral(std::span<const PlanPoint> pts) { return closingRepeats(pts).size() >= 2; }

std::vector<bool> StepsBetweenLoops(std::span<const PlanPoint> pts)
{
    std::vector<bool> between(pts.size(), false);
    const std::vector<std::size_t> ends = closingRepeats(pts);
    if (ends.size() >= 2)
        for (std::size_t end : ends)
            between[end] = true; // from a loop's repeat to the next loop (the last back to the first)
    return between;
}

std::vector<PlanPoint> Join(const std::vector<std::vector<PlanPoint>>& loops)
{
    std::vector<PlanPoint> out;
    if (loops.size() == 1)
        return loops.front();
    for (const auto& loop : loops) {
        if (loop.empty())
            continue;
        out.insert(out.end(), loop.begin(), loop.end());
        out.push_back(loop.front());
    }
    return out;
}

double Area2(std::span<const PlanPoint> loop)
{
    const std::size_t n = loop.size();
    double s = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const PlanPoint a = loop[i], b = loop[(i + 1) % n];
        s += double(a.x) * double(b.y) - double(b.x) * double(a.y);
    }
    return s;
}

double LoopsArea2(std::span<const PlanPoint> pts)
{
    double s = 0;
    for (const auto& loop : Split(pts))
        s += Area2(loop);
    return s;
}

std::vector<std::vector<std::vector<PlanPoint>>> Buildings(const std::vector<std::vector<PlanPoint>>& loops)
{
    std::vector<double> area;
    std::size_t largest = 0;
    for (const auto& loop : loops) {
        area.push_back(loop.size() < 3 ? 0.0 : Area2(loop));
        if (std::fabs(area.back()) > std::fabs(area[largest]))
            largest = area.size() - 1;
    }
    std::vector<std::vector<std::vector<PlanPoint>>> out;
    std::vector<std::size_t> groupOf(loops.size(), SIZE_MAX);
    if (loops.empty() || area[largest] == 0)
        return out;
    const double sign = area[largest] > 0 ? 1 : -1;
    for (std::size_t i = 0; i < loops.size(); ++i)
        if (area[i] * sign > 0) {
            groupOf[i] = out.size();
            out.push_back({loops[i]});
        }
    for (std::size_t i = 0; i < loops.size(); ++i) {
        if (!(area[i] * sign < 0))
            continue;
        // A point 2 mm off the courtyard's longest side, on the building's
        // side of it (sides run with the building on their right for the
        // plan's own orientation).
        const auto& h = loops[i];
        std::size_t k = 0;
        double best = -1;
        for (std::size_t a = 0; a < h.size(); ++a) {
            const PlanPoint p = h[a], q = h[(a + 1) % h.size()];
            const double len = std::hypot(double(q.x) - p.x, double(q.y) - p.y);
            if (len > best) {
                best = len;
                k = a;
            }
        }
        const PlanPoint p = h[k], q = h[(k + 1) % h.size()];
        const double dx = (double(q.x) - p.x) / best, dy = (double(q.y) - p.y) / best;
        const auto px = int32_t(std::lround((double(p.x) + q.x) / 2 - sign * dy * 2));
        const auto py = int32_t(std::lround((double(p.y) + q.y) / 2 + sign * dx * 2));
        std::size_t owner = SIZE_MAX;
        for (std::size_t b = 0; b < loops.size(); ++b)
            if (groupOf[b] != SIZE_MAX && OutlineWinding(loops[b].data(), loops[b].size(), px, py) != 0
                && (owner == SIZE_MAX || std::fabs(area[b]) < std::fabs(area[owner])))
                owner = b;
        if (owner != SIZE_MAX)
            out[groupOf[owner]].push_back(h);
    }
    return out;
}

} // namespace OutlineLoops
