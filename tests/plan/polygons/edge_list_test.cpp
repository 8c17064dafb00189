// The edge list, its frames, cleaning and chaining.
#include <gtest/gtest.h>

#include <vector>

#include "plan/polygons/edge_list.h"
#include "plan/polygons/polygon_debug.h"

using namespace GaisyuModule;

namespace {

struct E {
    int sx, sy, ex, ey;
};

std::vector<E> edges()
{
    std::vector<E> out;
    for (int i = 0; i < gGaisyuEdges.count; ++i) {
        const GaisyuEdge& e = gGaisyuEdges.edges[std::size_t(i)];
        out.push_back({e.sx, e.sy, e.ex, e.ey});
    }
    return out;
}

bool operator==(const E& a, const E& b)
{
    return a.sx == b.sx && a.sy == b.sy && a.ex == b.ex && a.ey == b.ey;
}

std::ostream& operator<<(std::ostream& os, const E& e)
{
    return os << "(" << e.sx << "," << e.sy << ")->(" << e.ex << "," << e.ey << ")";
}

std::vector<PlanPoint> rect(int x1, int y1, int x2, int y2)
{
    return {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
}

void add(const std::vector<PlanPoint>& p, int16_t tag = 0) { AddPolygonEdges(p, int16_t(p.size()), tag); }

std::vector<PlanPoint> chain()
{
    vb::Array<PlanPoint> P;
    int16_t n = 0;
    ChainEdgesToPolygon(P, n);
    return std::vector<PlanPoint>(P.begin(), P.begin() + n);
}

bool hasEdge(const std::vector<E>& v, E e)
{
    for (const E& x : v)
        if (x == e)
            return true;
    return false;
}

class EdgeListTest : public ::testing::Test {
protected:
    void SetUp() override { InitEdgeList(); }
    void TearDown() override { FreeEdgeList(); }
};

} // namespace

std::ostream& operator<<(std::ostream& os, const PlanPoint& p) { return os << "(" << p.x << "," << p.y << ")"; }

TEST_F(EdgeListTest, FreshListIsEmpty)
{
    EXPECT_EQ(GetEdgeCount(), 0);
    PlanPoint a, b;
    EXPECT_FALSE(PopEdge(a, b));
    EXPECT_EQ(FindEdge({0, 0}, {1, 1}), -1);
    EXPECT_FALSE(HasEdge({0, 0}, {1, 1}));
    int16_t tag;
    EXPECT_FALSE(GetEdge(0, a, b, tag));
}

TEST_F(EdgeListTest, PolygonEdgesAndReversed)
{
    add(rect(0, 0, 1000, 1000));
    EXPECT_EQ(edges(), (std::vector<E>{{0, 1000, 0, 0}, {0, 0, 1000, 0}, {1000, 0, 1000, 1000}, {1000, 1000, 0, 1000}}));
    InitEdgeList();
    const auto sq = rect(0, 0, 1000, 1000);
    AddPolygonEdgesReversed(sq, 4, 0);
    EXPECT_EQ(edges(), (std::vector<E>{{0, 0, 0, 1000}, {1000, 0, 0, 0}, {1000, 1000, 1000, 0}, {0, 1000, 1000, 1000}}));
    InitEdgeList();
    const std::vector<PlanPoint> one{{5, 6}};
    AddPolygonEdges(one, 1, 0);
    EXPECT_EQ(edges(), (std::vector<E>{{5, 6, 5, 6}}));
    // A count beyond the points given is clamped.
    InitEdgeList();
    AddPolygonEdges(one, 7, 0);
    EXPECT_EQ(GetEdgeCount(), 1);
}

TEST_F(EdgeListTest, FindEdgeToleranceAndDirection)
{
    AddEdge({0, 0}, {1000, 0}, 3);
    EXPECT_EQ(FindEdge({9, 9}, {1009, -9}), 0);
    EXPECT_EQ(FindEdge({1000, 0}, {0, 0}), 0);
    EXPECT_EQ(FindEdge({10, 0}, {1000, 0}), -1);
    EXPECT_EQ(FindEdge({0, 10}, {1000, 0}), -1);
    EXPECT_TRUE(HasEdge({-9, 0}, {1000, 9}));
    EXPECT_FALSE(HasEdge({0, 0}, {1000, -10}));
}

TEST_F(EdgeListTest, GrowthKeepsContents)
{
    for (int i = 0; i < 100; ++i)
        AddEdge({i, 0}, {i, 1}, int16_t(i));
    EXPECT_EQ(gGaisyuEdges.capacity, 100);
    AddEdge({100, 0}, {100, 1}, 100);
    EXPECT_EQ(gGaisyuEdges.capacity, 120);
    for (int16_t i = 0; i < 101; ++i) {
        PlanPoint a, b;
        int16_t tag;
        ASSERT_TRUE(GetEdge(i, a, b, tag));
        EXPECT_EQ(a.x, i);
        EXPECT_EQ(tag, i);
    }
}

TEST_F(EdgeListTest, CountBeyond32767IsAnOverflowError)
{
    for (int i = 0; i < 32767; ++i)
        AddEdge({i, 0}, {i, 1}, 0);
    EXPECT_THROW(AddEdge({0, 0}, {1, 1}, 0), vb::RuntimeError);
    EXPECT_EQ(gGaisyuEdges.count, 32767);
}

TEST_F(EdgeListTest, FramesPopAndJoin)
{
    for (int i = 0; i < 8; ++i)
        AddEdge({i, 0}, {i, 100}, 0);
    PushEdgeFrame();
    EXPECT_EQ(GetEdgeCount(), 0);
    for (int i = 0; i < 3; ++i)
        AddEdge({i, 500}, {i, 600}, 0);
    EXPECT_EQ(GetEdgeCount(), 3);
    PopEdgeFrame();
    EXPECT_EQ(GetEdgeCount(), 8);
    EXPECT_EQ(gGaisyuEdges.count, 8);

    PushEdgeFrame();
    for (int i = 0; i < 3; ++i)
        AddEdge({i, 500}, {i, 600}, 0);
    JoinEdgeFrame();
    EXPECT_EQ(GetEdgeCount(), 11);
    JoinEdgeFrame(); // frame 0: nothing happens
    EXPECT_EQ(gGaisyuEdges.frameTop, 0);
    EXPECT_THROW(PopEdgeFrame(), std::logic_error);
    for (int i = 0; i < 4; ++i)
        PushEdgeFrame();
    EXPECT_THROW(PushEdgeFrame(), std::logic_error);
}

TEST_F(EdgeListTest, PopAndDeleteMoveTheLastEdge)
{
    AddEdge({0, 0}, {1, 0}, 1);
    AddEdge({0, 1}, {1, 1}, 2);
    AddEdge({0, 2}, {1, 2}, 3);
    PlanPoint a, b;
    int16_t tag;
    ASSERT_TRUE(PopEdgeWithTag(a, b, tag));
    EXPECT_EQ(tag, 1);
    EXPECT_EQ(edges(), (std::vector<E>{{0, 2, 1, 2}, {0, 1, 1, 1}}));
    DeleteEdge(1);
    EXPECT_EQ(edges(), (std::vector<E>{{0, 2, 1, 2}}));
    EXPECT_THROW(DeleteEdge(5), vb::RuntimeError);
    EXPECT_THROW(SetEdgeTag(-1, 0), vb::RuntimeError);
}

TEST_F(EdgeListTest, InsideOffsetResets)
{
    EXPECT_EQ(SetInsideOffset(10), 4);
    EXPECT_EQ(SetInsideOffset(10), 10);
    InitEdgeList();
    EXPECT_EQ(SetInsideOffset(4), 4);
    FreeEdgeList();
    SetInsideOffset(7);
    EXPECT_EQ(gGaisyuEdges.insideOffset, 7); // free keeps it
    InitEdgeList();
}

// --- cleaning ---

TEST_F(EdgeListTest, TwoRoomsSideBySideCancelTheirSharedSide)
{
    add(rect(0, 0, 1000, 1000), 1);
    add(rect(1000, 0, 2000, 1000), 1);
    EXPECT_EQ(GetEdgeCount(), 8);
    CancelSharedEdges();
    const auto v = edges();
    EXPECT_EQ(v.size(), 6u);
    EXPECT_FALSE(hasEdge(v, {1000, 0, 1000, 1000}));
    EXPECT_FALSE(hasEdge(v, {1000, 1000, 1000, 0}));
    EXPECT_EQ(chain(), (std::vector<PlanPoint>{{0, 0}, {2000, 0}, {2000, 1000}, {0, 1000}}));
}

TEST_F(EdgeListTest, SplitAtTJunctionThenCancel)
{
    add(rect(1000, 0, 2000, 500));
    add(rect(0, 0, 1000, 1000));
    EXPECT_TRUE(SplitEdgesAtCrossings());
    CancelSharedEdges();
    // Six corners; (1000,0) still joins two edges on the top side.
    EXPECT_EQ(GetEdgeCount(), 7);
    EXPECT_EQ(chain(),
              (std::vector<PlanPoint>{{0, 0}, {2000, 0}, {2000, 500}, {1000, 500}, {1000, 1000}, {0, 1000}}));
}

TEST_F(EdgeListTest, CrossingEdgesSplitIntoFour)
{
    AddEdge({0, 0}, {1000, 1000}, 7);
    AddEdge({0, 1000}, {1000, 0}, 8);
    EXPECT_TRUE(SplitEdgesAtCrossings());
    const auto v = edges();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_TRUE(hasEdge(v, {0, 0, 500, 500}));
    EXPECT_TRUE(hasEdge(v, {500, 500, 1000, 1000}));
    EXPECT_TRUE(hasEdge(v, {0, 1000, 500, 500}));
    EXPECT_TRUE(hasEdge(v, {500, 500, 1000, 0}));
    PlanPoint a, b;
    int16_t tag;
    // Pieces inherit the tag of the edge they came from.
    for (int16_t i = 0; i < 4; ++i) {
        GetEdge(i, a, b, tag);
        const bool down = (b.y - a.y) * (b.x - a.x) > 0;
        EXPECT_EQ(tag, down ? 7 : 8);
    }
}

TEST_F(EdgeListTest, CrossingNearAnEndDoesNotSplit)
{
    struct Case {
        int y;       // the horizontal edge runs at this y; the vertical edge ends at y = 0
        size_t count;
    };
    // Vertical edge (0,0)->(0,1000) crossed by a horizontal edge at y:
    // 4 mm from its start: no split of the vertical edge; 5 mm: split.
    for (Case c : {Case{4, 2}, Case{5, 3}}) {
        InitEdgeList();
        AddEdge({0, 0}, {0, 1000}, 0);
        AddEdge({-500, c.y}, {500, c.y}, 0);
        SplitEdgesAtCrossings();
        // The horizontal edge is always split at its middle.
        EXPECT_EQ(edges().size(), c.count + 1) << c.y;
    }
}

TEST_F(EdgeListTest, EndpointTouchMargin)
{
    // A collinear edge overlapping the end: its start lies 5 or 6 mm from
    // the end of the other edge (margin 5), and the other's end as far from
    // its own start; at 6 mm both are split at each other's ends.
    for (auto [off, count] : {std::pair{5, 2u}, std::pair{6, 4u}}) {
        InitEdgeList();
        AddEdge({0, 0}, {1000, 0}, 0);
        AddEdge({1000 - off, 0}, {1500, 0}, 0);
        SplitEdgesAtCrossings();
        EXPECT_EQ(edges().size(), count) << off;
    }
    // Ends of a parallel edge 2 mm off the line touch it, 3 mm off do not.
    InitEdgeList();
    AddEdge({0, 0}, {1000, 0}, 0);
    AddEdge({500, 2}, {700, 2}, 0);
    EXPECT_TRUE(SplitEdgesAtCrossings());
    EXPECT_EQ(edges().size(), 4u);
    // 3 mm off the line is not on it (tolerance 2 for touching ends).
    InitEdgeList();
    AddEdge({0, 0}, {1000, 0}, 0);
    AddEdge({500, 3}, {500, 500}, 0);
    EXPECT_FALSE(SplitEdgesAtCrossings());
}

TEST_F(EdgeListTest, RemoveShortEdges)
{
    AddEdge({0, 0}, {2, 2}, 0);
    AddEdge({0, 0}, {3, 0}, 0);
    AddEdge({0, 0}, {-2, 1}, 0);
    RemoveShortEdges(3);
    EXPECT_EQ(edges(), (std::vector<E>{{0, 0, 3, 0}}));
}

TEST_F(EdgeListTest, PairsCancelAndRepeats)
{
    // RemoveEdgePairs removes equal and opposite pairs alike.
    AddEdge({0, 0}, {100, 0}, 0);
    AddEdge({0, 0}, {100, 0}, 0);
    AddEdge({0, 50}, {100, 50}, 0);
    AddEdge({100, 50}, {0, 50}, 0);
    AddEdge({0, 90}, {100, 90}, 0);
    RemoveEdgePairs();
    EXPECT_EQ(edges(), (std::vector<E>{{0, 90, 100, 90}}));

    // CancelSharedEdges keeps one of two equal edges and drops opposite pairs.
    InitEdgeList();
    AddEdge({0, 0}, {100, 0}, 0);
    AddEdge({2, -3}, {104, 4}, 0);
    AddEdge({0, 50}, {100, 50}, 0);
    AddEdge({100, 50}, {0, 50}, 0);
    CancelSharedEdges();
    EXPECT_EQ(edges(), (std::vector<E>{{0, 0, 100, 0}}));

    // RemoveDuplicateEdges leaves exactly one of an edge and its reverse.
    InitEdgeList();
    AddEdge({0, 0}, {100, 0}, 0);
    AddEdge({100, 0}, {0, 0}, 0);
    RemoveDuplicateEdges(5);
    EXPECT_EQ(edges(), (std::vector<E>{{100, 0, 0, 0}}));

    // RemoveRepeatedEdges leaves opposite edges alone.
    InitEdgeList();
    AddEdge({0, 0}, {100, 0}, 0);
    AddEdge({100, 0}, {0, 0}, 0);
    AddEdge({0, 0}, {100, 0}, 0);
    RemoveRepeatedEdges();
    EXPECT_EQ(edges(), (std::vector<E>{{0, 0, 100, 0}, {100, 0, 0, 0}}));
}

TEST_F(EdgeListTest, OppositePairWithExaminedEdgeSecondToLast)
{
    // Edge 2 (second-to-last) pairs with edge 0 only when examined itself:
    // edge 0 and 1 are examined first and find nothing... so make edge 0's
    // partner appear only as 2 by removing earlier partners.
    AddEdge({0, 0}, {100, 0}, 0);      // 0
    AddEdge({0, 50}, {100, 50}, 0);    // 1
    AddEdge({100, 0}, {0, 0}, 0);      // 2 opposite of 0
    AddEdge({0, 90}, {100, 90}, 0);    // 3 last
    CancelSharedEdges();
    // Edge 0 is examined first and finds 2: slots 0 and 2 freed, count 2:
    // the former last edge (3) fills slot 0.
    EXPECT_EQ(edges(), (std::vector<E>{{0, 90, 100, 90}, {0, 50, 100, 50}}));
}

TEST_F(EdgeListTest, MergeJoinedEdges)
{
    struct Case {
        E a, b;
        bool merges;
    };
    const Case cases[] = {
        {{0, 0, 100, 0}, {100, 0, 300, 0}, true},
        {{0, 0, 100, 0}, {100, 0, 200, 100}, false},
        {{0, 100, 100, 0}, {100, 0, 200, 100}, false},
        {{0, 0, 100, 0}, {100, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        InitEdgeList();
        AddEdge({c.a.sx, c.a.sy}, {c.a.ex, c.a.ey}, 0);
        AddEdge({c.b.sx, c.b.sy}, {c.b.ex, c.b.ey}, 0);
        MergeJoinedEdges(2);
        if (c.merges)
            EXPECT_EQ(edges(), (std::vector<E>{{c.a.sx, c.a.sy, c.b.ex, c.b.ey}}));
        else
            EXPECT_EQ(edges().size(), 2u);
    }
}

TEST_F(EdgeListTest, TagFilters)
{
    PushEdgeFrame();
    AddEdge({0, 0}, {1, 0}, 1);
    AddEdge({0, 1}, {1, 1}, 2);
    AddEdge({0, 2}, {1, 2}, 1);
    RemoveEdgesWithTag(1);
    EXPECT_EQ(GetEdgeCount(), 1);
    JoinEdgeFrame();
    AddEdge({0, 3}, {1, 3}, 3);
    KeepEdgesWithTag(3);
    EXPECT_EQ(edges(), (std::vector<E>{{0, 3, 1, 3}}));
}

// --- chaining ---

TEST_F(EdgeListTest, ChainDropsPointsOnStraightRuns)
{
    // The top side split at (500,0), and the edges shuffled.
    AddEdge({1000, 0}, {1000, 1000}, 0);
    AddEdge({500, 0}, {1000, 0}, 0);
    AddEdge({0, 1000}, {0, 0}, 0);
    AddEdge({1000, 1000}, {0, 1000}, 0);
    AddEdge({0, 0}, {500, 0}, 0);
    EXPECT_EQ(chain(), (std::vector<PlanPoint>{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}));
    EXPECT_EQ(GetEdgeCount(), 0);
}

TEST_F(EdgeListTest, ChainTouchingSquaresOneAtATime)
{
    add(rect(0, 0, 1000, 1000));
    add(rect(1000, 1000, 2000, 2000));
    EXPECT_EQ(chain(), rect(0, 0, 1000, 1000));
    EXPECT_EQ(chain(), rect(1000, 1000, 2000, 2000));
    EXPECT_EQ(GetEdgeCount(), 0);
}

TEST_F(EdgeListTest, ChainBridgesGapsUpTo19mm)
{
    // End at (1000,0), next start at (1000,10): the vertex taken is (1000,10).
    AddEdge({0, 0}, {1000, 0}, 0);
    AddEdge({1000, 10}, {1000, 1000}, 0);
    AddEdge({1000, 1000}, {0, 1000}, 0);
    AddEdge({0, 1000}, {0, 0}, 0);
    EXPECT_EQ(chain(), (std::vector<PlanPoint>{{0, 0}, {1000, 10}, {1000, 1000}, {0, 1000}}));

    for (auto [gap, closes] : {std::pair{19, true}, std::pair{20, false}}) {
        InitEdgeList();
        AddEdge({0, 0}, {1000, 0}, 0);
        AddEdge({1000 + gap, 0}, {1000 + gap, 1000}, 0);
        AddEdge({1000 + gap, 1000}, {0, 1000}, 0);
        AddEdge({0, 1000}, {0, 0}, 0);
        const auto p = chain();
        if (closes) {
            EXPECT_EQ(p.size(), 4u);
            EXPECT_EQ(GetEdgeCount(), 0);
        } else {
            EXPECT_EQ(p, (std::vector<PlanPoint>{{0, 0}})); // open: nothing continues from (1000,0)
            EXPECT_EQ(GetEdgeCount(), 3);
        }
    }
}

TEST_F(EdgeListTest, ChainOfOneEdgeOrNone)
{
    EXPECT_TRUE(chain().empty());
    AddEdge({5, 5}, {100, 5}, 0);
    EXPECT_EQ(chain(), (std::vector<PlanPoint>{{5, 5}}));
}

TEST_F(EdgeListTest, RepeatedVertices)
{
    vb::Array<PlanPoint> P(4);
    const PlanPoint pts[] = {{0, 0}, {0, 0}, {100, 0}, {100, 100}, {0, 0}};
    for (int i = 0; i < 5; ++i)
        P[i] = pts[i];
    int16_t n = 5;
    RemoveRepeatedVertices(P, n);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(P[0], (PlanPoint{0, 0}));
    EXPECT_EQ(P[1], (PlanPoint{100, 0}));
    EXPECT_EQ(P[2], (PlanPoint{100, 100}));

    vb::Array<PlanPoint> Q(1);
    Q[0] = {5, 5};
    Q[1] = {5, 5};
    n = 2;
    RemoveRepeatedVertices(Q, n);
    EXPECT_EQ(n, 0);

    const std::vector<PlanPoint> src(std::begin(pts), std::end(pts));
    vb::Array<PlanPoint> out;
    int16_t m = 0;
    CopyWithoutRepeatedVertices(src, 5, out, m);
    EXPECT_EQ(m, 3);
    EXPECT_EQ(src, std::vector<PlanPoint>(std::begin(pts), std::end(pts)));
}

TEST_F(EdgeListTest, SortEdgesByDistance)
{
    Geom2Module::SortEdgesByDistance({0, 0}); // empty: nothing
    AddEdge({300, 0}, {0, 9}, 0);
    AddEdge({100, 0}, {0, 9}, 0);
    AddEdge({200, 0}, {0, 9}, 0);
    Geom2Module::SortEdgesByDistance({0, 0});
    const auto v = edges();
    EXPECT_EQ(v[0].sx, 100);
    EXPECT_EQ(v[1].sx, 200);
    EXPECT_EQ(v[2].sx, 300);
    // Far points (beyond a 32-bit squared distance) still sort.
    InitEdgeList();
    for (int i = 20; i > 0; --i)
        AddEdge({i * 100000, 0}, {0, 0}, 0);
    Geom2Module::SortEdgesByDistance({0, 0});
    const auto w = edges();
    for (size_t i = 1; i < w.size(); ++i)
        EXPECT_LT(w[i - 1].sx, w[i].sx);
}
