// The duplicate removal of the whole list leaves it slot for slot as the
// plain scan does: random lists thick with repeated, reversed and nearly
// equal edges, chains of edges each within the tolerance of the next only,
// edges shorter than the tolerance, ends on both sides of the index's cell
// borders, edges below a pushed frame, and tolerances from none to wide.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "edge_list_reference.h"
#include "plan/polygons/edge_list.h"

using namespace GaisyuModule;

namespace {

std::vector<GaisyuEdge> listed()
{
    return std::vector<GaisyuEdge>(gGaisyuEdges.edges.begin(), gGaisyuEdges.edges.begin() + gGaisyuEdges.count);
}

void fillCrowded(uint32_t seed, int32_t tolerance)
{
    const int t = std::max(tolerance, 1); // the spread of the near copies
    std::mt19937 rng(seed);
    auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    InitEdgeList();
    // Small areas so that edges meet; some lists far out or on negative
    // coordinates, ends clustered round the 64 mm lines of the index.
    const int span = uni(0, 2) == 0 ? 400 : 5000;
    const int ox = uni(0, 3) == 0 ? -1'000'000'000 + 64 * uni(0, 5) : uni(-3, 3) * 64;
    const int oy = uni(0, 3) == 0 ? 2'000'000'000 - 64 * uni(1, 5) - span : uni(-3, 3) * 64;
    auto point = [&] {
        if (uni(0, 2) == 0)
            return PlanPoint{ox + 64 * uni(0, span / 64) + uni(-t, t), oy + 64 * uni(0, span / 64) + uni(-t, t)};
        return PlanPoint{ox + uni(0, span), oy + uni(0, span)};
    };
    const int base = uni(5, 60);
    const bool framed = seed % 4 == 0;
    for (int k = 0; k < base; ++k) {
        const PlanPoint a = point();
        PlanPoint b = point();
        switch (uni(0, 4)) {
        case 0: // horizontal
            b.y = a.y;
            break;
        case 1: // vertical
            b.x = a.x;
            break;
        case 2: // shorter than the tolerance, or of no length
            b = {a.x + uni(-t, t), a.y + uni(-t, t)};
            break;
        default:
            break;
        }
        AddEdge(a, b, int16_t(k));
        if (framed && k == base / 2)
            PushEdgeFrame();
    }
    const int copies = uni(base, 4 * base);
    const int d = t + 1; // offsets on both sides of the tolerance
    for (int k = 0; k < copies; ++k) {
        const GaisyuEdge e = gGaisyuEdges.edges[std::size_t(uni(0, gGaisyuEdges.count - 1))];
        const int16_t tag = int16_t(1000 + k);
        switch (uni(0, 5)) {
        case 0: // exact repeat
            AddEdge(e.start(), e.end(), tag);
            break;
        case 1: // exact reverse
            AddEdge(e.end(), e.start(), tag);
            break;
        case 2: // nearly equal
            AddEdge({e.sx + uni(-d, d), e.sy + uni(-d, d)}, {e.ex + uni(-d, d), e.ey + uni(-d, d)}, tag);
            break;
        case 3: // nearly reversed
            AddEdge({e.ex + uni(-d, d), e.ey + uni(-d, d)}, {e.sx + uni(-d, d), e.sy + uni(-d, d)}, tag);
            break;
        case 4: { // a chain drifting away step by step
            const int n = uni(2, 6);
            PlanPoint s = e.start(), f = e.end();
            for (int c = 0; c < n; ++c) {
                s = {s.x + uni(0, t), s.y + uni(-1, 1)};
                f = {f.x + uni(0, t), f.y};
                if (c % 2)
                    AddEdge(f, s, tag);
                else
                    AddEdge(s, f, tag);
            }
            break;
        }
        default: // an unrelated edge
            AddEdge(point(), point(), tag);
            break;
        }
    }
}

void expectAsPlainScan(uint32_t seed, int32_t t)
{
    fillCrowded(seed, t);
    const GaisyuEdgeList start = gGaisyuEdges;
    edge_ref::RemoveDuplicateEdges(t);
    const auto want = listed();
    gGaisyuEdges = start;
    RemoveDuplicateEdges(t);
    const auto got = listed();
    ASSERT_EQ(want.size(), got.size()) << "seed " << seed << " t " << t;
    for (std::size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(want[i], got[i]) << "seed " << seed << " t " << t << " slot " << i;
    EXPECT_EQ(gGaisyuEdges.frameTop, start.frameTop);
}

} // namespace

TEST(RemoveDuplicateEdges, MatchesThePlainScanOnCrowdedLists)
{
    for (int32_t t : {10, 5, 1, 2, 63, 64, 65, 130, 256})
        for (uint32_t seed = 1; seed <= 120; ++seed)
            expectAsPlainScan(seed, t);
    FreeEdgeList();
}

TEST(RemoveDuplicateEdges, WideAndEmptyTolerancesMatchThePlainScan)
{
    for (int32_t t : {0, -7, 257, 1000})
        for (uint32_t seed = 1; seed <= 30; ++seed)
            expectAsPlainScan(seed, t);
    FreeEdgeList();
}

TEST(RemoveDuplicateEdges, LeavesTheThinningToCancelHandOverAlone)
{
    // Between the thinning and the cancel a removal with a smaller tolerance
    // that finds nothing leaves the frame as the thinning left it: the cancel
    // must still pair edges within its own tolerance.
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        for (int32_t t : {1, 2, 3}) {
            fillCrowded(seed, 5);
            while (gGaisyuEdges.frameTop > 0)
                JoinEdgeFrame();
            const GaisyuEdgeList start = gGaisyuEdges;
            edge_ref::RemoveRepeatedEdges();
            edge_ref::RemoveDuplicateEdges(t);
            edge_ref::CancelSharedEdges();
            const auto want = listed();
            gGaisyuEdges = start;
            RemoveRepeatedEdges();
            RemoveDuplicateEdges(t);
            CancelSharedEdges();
            const auto got = listed();
            ASSERT_EQ(want.size(), got.size()) << "seed " << seed << " t " << t;
            for (std::size_t i = 0; i < want.size(); ++i)
                ASSERT_EQ(want[i], got[i]) << "seed " << seed << " t " << t << " slot " << i;
        }
    }
    FreeEdgeList();
}

TEST(RemoveDuplicateEdges, LastEdgesFillTheFreedSlots)
{
    // Slot 0 and 2 coincide reversed, slot 1 and 3 are equal within 10.
    // Slot 0 goes and the last edge moves in; slot 1 goes and the former
    // slot 3 moves in, its partner gone; the former slot 2 stays too.
    InitEdgeList();
    AddEdge({0, 0}, {1000, 0}, 0);
    AddEdge({0, 500}, {1000, 500}, 1);
    AddEdge({1003, 4}, {-2, 9}, 2);
    AddEdge({9, 500}, {1000, 491}, 3);
    AddEdge({0, 2000}, {1000, 2000}, 4);
    RemoveDuplicateEdges(10);
    EXPECT_EQ(listed(), (std::vector<GaisyuEdge>{{0, 2000, 1000, 2000, 4}, {9, 500, 1000, 491, 3}, {1003, 4, -2, 9, 2}}));
    FreeEdgeList();
}
