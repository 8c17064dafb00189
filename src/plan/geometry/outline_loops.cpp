#include "plan/geometry/outline_loops.h"

#include <algorithm>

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

} // namespace OutlineLoops
