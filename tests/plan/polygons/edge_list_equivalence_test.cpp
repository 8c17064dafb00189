// The optimised cleaning operations leave the list slot for slot as the
// plain procedures do, on random storeys with the awkward cases mixed in:
// ends a few millimetres off, overlapping collinear edges, slanted edges,
// repeated, reversed and zero-length edges, and frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "edge_list_reference.h"
#include "plan/polygons/edge_list.h"
#include "room_layouts.h"

using namespace GaisyuModule;

namespace {

std::vector<GaisyuEdge> snapshot()
{
    return std::vector<GaisyuEdge>(gGaisyuEdges.edges.begin(), gGaisyuEdges.edges.begin() + gGaisyuEdges.count);
}

void restore(const GaisyuEdgeList& saved) { gGaisyuEdges = saved; }

// Fills the list with a messy storey; some edges below a pushed frame.
void fillMessy(uint32_t seed, bool withFrame)
{
    std::mt19937 rng(seed);
    auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    InitEdgeList();
    const auto layout = room_layouts::makeLayout(seed, uni(3, 9), uni(3, 9), 0.5, 0.2);
    int16_t tag = 0;
    bool framed = false;
    for (const auto& room : layout.rooms) {
        auto r = room;
        for (auto& p : r) {
            if (uni(0, 9) == 0) { // an end a few millimetres off
                p.x += uni(-7, 7);
                p.y += uni(-7, 7);
            }
        }
        if (uni(0, 4) == 0)
            AddPolygonEdgesReversed(r, int16_t(r.size()), tag);
        else
            AddPolygonEdges(r, int16_t(r.size()), tag);
        ++tag;
        if (withFrame && !framed && gGaisyuEdges.count > 20) {
            PushEdgeFrame();
            framed = true;
        }
    }
    const int extra = uni(0, 25);
    for (int k = 0; k < extra && gGaisyuEdges.count > 0; ++k) {
        const GaisyuEdge e = gGaisyuEdges.edges[std::size_t(uni(0, gGaisyuEdges.count - 1))];
        switch (uni(0, 5)) {
        case 0: // repeated
            AddEdge(e.start(), e.end(), 99);
            break;
        case 1: // reversed, a little off
            AddEdge({e.ex + uni(-4, 4), e.ey + uni(-4, 4)}, {e.sx + uni(-4, 4), e.sy}, 98);
            break;
        case 2: // collinear overlap
            AddEdge({(e.sx + e.ex) / 2, (e.sy + e.ey) / 2}, {e.ex + (e.ex - e.sx) / 3, e.ey + (e.ey - e.sy) / 3}, 97);
            break;
        case 3: // slanted across
            AddEdge({e.sx - uni(0, 2000), e.sy - uni(0, 2000)}, {e.ex + uni(0, 2000), e.ey + uni(0, 2000)}, 96);
            break;
        case 4: // zero length
            AddEdge(e.start(), e.start(), 95);
            break;
        default: // an end on the edge, 2 mm off its line
            AddEdge({(e.sx + e.ex) / 2 + (e.sy != e.ey ? 2 : 0), (e.sy + e.ey) / 2 + (e.sy == e.ey ? 2 : 0)},
                    {(e.sx + e.ex) / 2 + uni(-900, 900), (e.sy + e.ey) / 2 + uni(-900, 900)}, 94);
            break;
        }
    }
}

template <typename Ref, typename Fast>
void expectSame(uint32_t seed, bool withFrame, Ref ref, Fast fast, const char* what)
{
    fillMessy(seed, withFrame);
    const GaisyuEdgeList start = gGaisyuEdges;
    const auto r1 = ref();
    const auto want = snapshot();
    restore(start);
    const auto r2 = fast();
    const auto got = snapshot();
    ASSERT_EQ(r1, r2) << what << " seed " << seed;
    ASSERT_EQ(want.size(), got.size()) << what << " seed " << seed;
    for (size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(want[i], got[i]) << what << " seed " << seed << " slot " << i;
}

} // namespace

TEST(EdgeListEquivalence, SplitMatchesThePlainSweep)
{
    for (uint32_t seed = 1; seed <= 150; ++seed) {
        expectSame(
            seed, seed % 3 == 0, [] { return edge_ref::SplitEdgesAtCrossings(); },
            [] { return SplitEdgesAtCrossings(); }, "split");
    }
}

TEST(EdgeListEquivalence, CancelAndThinningMatchThePlainSweeps)
{
    for (uint32_t seed = 1; seed <= 150; ++seed) {
        const bool frame = seed % 3 == 0;
        // On raw edges and on split edges (where equal and opposite pieces abound).
        for (bool split : {false, true}) {
            auto prep = [split] {
                if (split)
                    edge_ref::SplitEdgesAtCrossings();
            };
            expectSame(
                seed, frame,
                [&] {
                    prep();
                    edge_ref::CancelSharedEdges();
                    return 0;
                },
                [&] {
                    prep();
                    CancelSharedEdges();
                    return 0;
                },
                "cancel");
            // The usual outline sequence: thinning, then cancel.
            expectSame(
                seed, frame,
                [&] {
                    prep();
                    edge_ref::RemoveRepeatedEdges();
                    edge_ref::CancelSharedEdges();
                    return 0;
                },
                [&] {
                    prep();
                    RemoveRepeatedEdges();
                    CancelSharedEdges();
                    return 0;
                },
                "repeated+cancel");
            expectSame(
                seed, frame,
                [&] {
                    prep();
                    edge_ref::RemoveRepeatedEdges();
                    return 0;
                },
                [&] {
                    prep();
                    RemoveRepeatedEdges();
                    return 0;
                },
                "repeated");
        }
    }
}

TEST(EdgeListEquivalence, OfEqualEdgesOneRemains)
{
    // Whatever slots the equal edges stand in (the examined one last
    // included), exactly one of them survives the cancel.
    for (int order = 0; order < 6; ++order) {
        InitEdgeList();
        std::vector<std::pair<PlanPoint, PlanPoint>> e{{{0, 0}, {100, 0}}, {{1, 1}, {101, -1}}, {{-2, 0}, {99, 2}}};
        std::vector<std::pair<PlanPoint, PlanPoint>> others{{{0, 50}, {100, 50}}, {{500, 0}, {600, 0}}};
        std::mt19937 rng{uint32_t(order)};
        auto all = e;
        all.insert(all.end(), others.begin(), others.end());
        std::shuffle(all.begin(), all.end(), rng);
        for (auto& [a, b] : all)
            AddEdge(a, b, 0);
        CancelSharedEdges();
        EXPECT_EQ(gGaisyuEdges.count, 3) << order;
    }
}

#include "plan/polygons/polygon_offset.h"

TEST(EdgeListEquivalence, OutlineRegionShortcutMatchesTheEdgeRoute)
{
    std::mt19937 rng{7u};
    auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int trial = 0; trial < 300; ++trial) {
        std::vector<PlanPoint> p;
        switch (trial % 4) {
        case 0: { // an L, either orientation
            const int w = uni(200, 3000), h = uni(200, 3000), k = uni(10, w - 10), g = uni(10, h - 10);
            p = {{0, 0}, {w, 0}, {w, g}, {k, g}, {k, h}, {0, h}};
            break;
        }
        case 1: { // a star (simple) with jitter
            const int n = uni(5, 12);
            for (int i = 0; i < n; ++i) {
                const double a = 6.283185307 * i / n;
                const int r = uni(300, 2000);
                p.push_back({int(r * std::cos(a)), int(r * std::sin(a))});
            }
            break;
        }
        case 2: { // random points: usually self-crossing
            const int n = uni(5, 9);
            for (int i = 0; i < n; ++i)
                p.push_back({uni(0, 2000), uni(0, 2000)});
            break;
        }
        default: { // an L with a nearly straight vertex or a tiny step
            const int w = uni(500, 3000);
            p = {{0, 0}, {w / 2, uni(0, 1)}, {w, 0}, {w, 800}, {uni(1, 4), 800}, {0, 800 + uni(0, 3)}};
            break;
        }
        }
        if (trial % 8 >= 4)
            std::reverse(p.begin(), p.end());
        for (int16_t d : {int16_t(4), int16_t(-4), int16_t(10), int16_t(0)}) {
            InitEdgeList();
            const PlanRegion fast = CreateOutlineOffsetRgn(p, int16_t(p.size()), d);
            const PlanRegion slow = detail::CreateOutlineOffsetRgnByEdges(p, int16_t(p.size()), d);
            ASSERT_EQ(fast.isNull(), slow.isNull()) << trial;
            if (fast.isNull())
                continue;
            EXPECT_EQ(fast.bounds(), slow.bounds()) << trial;
            const RegionBox b = slow.bounds();
            for (int y = b.top - 3; y <= b.bottom + 3; y += std::max(1, (b.bottom - b.top) / 37))
                for (int x = b.left - 3; x <= b.right + 3; x += std::max(1, (b.right - b.left) / 41))
                    ASSERT_EQ(fast.contains(x, y), slow.contains(x, y)) << trial << " at " << x << "," << y;
            EXPECT_EQ(gGaisyuEdges.count, 0);
        }
    }
    FreeEdgeList();
}

namespace {

// A large storey: the exact grid of the outline benchmark (T-junctions,
// shared walls, closets), or the same with ends pulled up to `jitter` mm off
// (slanted pieces, lines a millimetre or two apart, cut ends that stray).
void fillStorey(uint32_t seed, int jitter, bool withFrame)
{
    std::mt19937 rng(seed * 7919u);
    auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    InitEdgeList();
    if (withFrame) {
        AddPolygonEdges(std::vector<PlanPoint>{{0, 0}, {500, 0}, {500, 500}, {0, 500}}, 4, 50);
        PushEdgeFrame();
    }
    const auto layout = room_layouts::makeLayout(seed, uni(8, 16), uni(8, 16), 0.5, 0.1);
    int16_t tag = 1;
    for (auto room : layout.rooms) {
        for (auto& p : room)
            if (jitter > 0 && uni(0, 3) == 0) {
                p.x += uni(-jitter, jitter);
                p.y += uni(-jitter, jitter);
            }
        AddPolygonEdges(room, int16_t(room.size()), tag++);
    }
}

} // namespace

TEST(EdgeListEquivalence, SplitOfLargeStoreysMatchesThePlainSweep)
{
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        for (int jitter : {0, 2, 9}) {
            fillStorey(seed, jitter, seed % 4 == 0);
            const GaisyuEdgeList start = gGaisyuEdges;
            const bool r1 = edge_ref::SplitEdgesAtCrossings();
            const auto want = snapshot();
            restore(start);
            const bool r2 = SplitEdgesAtCrossings();
            const auto got = snapshot();
            ASSERT_EQ(r1, r2) << "seed " << seed << " jitter " << jitter;
            ASSERT_EQ(want.size(), got.size()) << "seed " << seed << " jitter " << jitter;
            for (size_t i = 0; i < want.size(); ++i)
                ASSERT_EQ(want[i], got[i]) << "seed " << seed << " jitter " << jitter << " slot " << i;
        }
    }
    FreeEdgeList();
}

TEST(EdgeListEquivalence, RoomFiltersTogetherMatchOneByOne)
{
    // The outline's filter pass over all rooms removes the same edges in the
    // same order as the rooms' filters run one after the other.
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        std::mt19937 rng(seed);
        const auto layout = room_layouts::makeLayout(seed, 4 + int(seed % 9), 4 + int(seed % 7), 0.5, 0.2);
        InitEdgeList();
        for (const auto& room : layout.rooms)
            AddPolygonEdges(room, int16_t(room.size()), 1);
        if (seed % 3 == 0) // a stray edge across the storey, and one far off
            AddEdge({-500, 700}, {40000, 900}, 9);
        AddEdge({900000, 0}, {901000, 0}, 9);
        SplitEdgesAtCrossings();
        RemoveRepeatedEdges();
        CancelSharedEdges();
        const GaisyuEdgeList start = gGaisyuEdges;
        for (const auto& room : layout.rooms)
            RemoveEdgesInsidePolygon(room, int16_t(room.size()), 0, -1);
        const auto want = snapshot();
        restore(start);
        std::vector<PolygonRef> refs;
        for (const auto& room : layout.rooms)
            refs.push_back({room, int16_t(room.size())});
        RemoveEdgesInsidePolygons(refs);
        const auto got = snapshot();
        ASSERT_EQ(want.size(), got.size()) << "seed " << seed;
        for (size_t i = 0; i < want.size(); ++i)
            ASSERT_EQ(want[i], got[i]) << "seed " << seed << " slot " << i;
    }
    FreeEdgeList();
}

TEST(EdgeListEquivalence, SplitWhereCutEndsCreepAwayFromTheEdge)
{
    // Each cut of a long edge ends on the next short edge's end, a millimetre
    // or two off the piece's line: the pieces creep well away from the long
    // edge's line. Clear squares elsewhere make the frame a large one.
    for (int variant = 0; variant < 4; ++variant) {
        InitEdgeList();
        if (variant & 1)
            AddEdge({10000, 0}, {0, 0}, 1);
        else
            AddEdge({0, 0}, {10000, 0}, 1);
        for (int k = 1; k <= 16; ++k) {
            // Shallow, so that their lines cross the long edge far off them.
            const PlanPoint end{100 * k, k == 1 ? 2 : k + 1};
            const PlanPoint far{end.x + 600, end.y + 100};
            if (variant & 2)
                AddEdge(far, end, 2);
            else
                AddEdge(end, far, 2);
        }
        for (int s = 0; s < 8; ++s) {
            const int x = 20000 + 3000 * s;
            AddPolygonEdges(std::vector<PlanPoint>{{x, 0}, {x + 1000, 0}, {x + 1000, 1000}, {x, 1000}}, 4, 3);
        }
        const GaisyuEdgeList start = gGaisyuEdges;
        const bool r1 = edge_ref::SplitEdgesAtCrossings();
        const auto want = snapshot();
        restore(start);
        const bool r2 = SplitEdgesAtCrossings();
        const auto got = snapshot();
        ASSERT_EQ(r1, r2) << variant;
        ASSERT_EQ(want.size(), got.size()) << variant;
        for (size_t i = 0; i < want.size(); ++i)
            ASSERT_EQ(want[i], got[i]) << variant << " slot " << i;
    }
    FreeEdgeList();
}

namespace {

// The offset of every vertex the long way, in double precision.
std::vector<PlanPoint> plainOffset(const std::vector<PlanPoint>& src, int16_t d16)
{
    const int n = int(src.size());
    std::vector<PlanPoint> dst(src.size());
    const double d = d16;
    for (int i = 0; i < n; ++i) {
        const PlanPoint P = src[std::size_t(i)];
        const PlanPoint pred = src[std::size_t(i == 0 ? n - 1 : i - 1)];
        const PlanPoint succ = src[std::size_t(i == n - 1 ? 0 : i + 1)];
        const double ux = double(pred.x) - P.x, uy = double(pred.y) - P.y;
        const double vx = double(succ.x) - P.x, vy = double(succ.y) - P.y;
        const double Lu = std::sqrt(ux * ux + uy * uy), Lv = std::sqrt(vx * vx + vy * vy);
        const double cosT = Lu * Lv >= 0.001 ? (ux * vx + uy * vy) / (Lu * Lv) : -1.0;
        double s = 0;
        if (!(std::fabs(cosT) > 0.999))
            s = d / std::sqrt((1 - cosT) / (1 + cosT));
        if (ux * vy - uy * vx >= 0)
            s = -s;
        if (Lu >= 0.001) {
            const double hx = ux / Lu, hy = uy / Lu;
            dst[std::size_t(i)] = {int32_t(std::nearbyint(P.x + s * hx + d * hy)),
                                   int32_t(std::nearbyint(P.y + s * hy - d * hx))};
        } else if (i > 0) {
            dst[std::size_t(i)] = dst[std::size_t(i - 1)];
        }
    }
    return dst;
}

} // namespace

TEST(EdgeListEquivalence, OffsetOfRightAngledCornersMatchesTheLongWay)
{
    std::mt19937 rng{11u};
    auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int trial = 0; trial < 400; ++trial) {
        // A staircase of axis-parallel sides, some corners straight or
        // doubling back, now and then a slanted side, either orientation.
        std::vector<PlanPoint> p{{0, 0}};
        const int n = uni(3, 12);
        for (int k = 1; k < n; ++k) {
            PlanPoint q = p.back();
            const int step = uni(-3000, 3000);
            if (uni(0, 9) == 0) {
                q.x += step;
                q.y += uni(-3000, 3000);
            } else if (k % 2 == 0) {
                q.x += step;
            } else {
                q.y += step;
            }
            if (q.x != p.back().x || q.y != p.back().y)
                p.push_back(q);
        }
        if (trial % 2 == 1)
            std::reverse(p.begin(), p.end());
        for (int16_t d : {int16_t(4), int16_t(-4), int16_t(250), int16_t(-1000), int16_t(0)}) {
            std::vector<PlanPoint> got(p.size());
            OffsetPolygon(p, got, int16_t(p.size()), d);
            const auto want = plainOffset(p, d);
            for (std::size_t k = 0; k < p.size(); ++k)
                ASSERT_EQ(want[k], got[k]) << "trial " << trial << " d " << d << " vertex " << k;
        }
    }
}

TEST(EdgeListEquivalence, SplitOfEdgesPiledOnOneSpotMatchesThePlainSweep)
{
    // Hundreds of nearly equal edges, every one near every other: more
    // pairs than the partner lists take.
    std::mt19937 rng{5u};
    auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    InitEdgeList();
    for (int k = 0; k < 260; ++k) {
        const int y = uni(0, 2); // parallel: they do not cross each other
        const PlanPoint a{uni(0, 3), y}, b{1000 + uni(0, 3), y};
        if (k % 2 == 0)
            AddEdge(a, b, int16_t(k));
        else
            AddEdge(b, a, int16_t(k));
    }
    const GaisyuEdgeList start = gGaisyuEdges;
    const bool r1 = edge_ref::SplitEdgesAtCrossings();
    const auto want = snapshot();
    restore(start);
    const bool r2 = SplitEdgesAtCrossings();
    const auto got = snapshot();
    ASSERT_EQ(r1, r2);
    ASSERT_EQ(want.size(), got.size());
    for (size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(want[i], got[i]) << "slot " << i;
    FreeEdgeList();
}
