// Offsets, regions, region filters and the polygon operations.
#include <gtest/gtest.h>

#include <vector>

#include "plan/polygons/edge_list.h"
#include "plan/polygons/polygon_offset.h"
#include "plan/polygons/polygon_ops.h"
#include "plan/polygons/regions.h"

using namespace GaisyuModule;

namespace {

using Poly = std::vector<PlanPoint>;

Poly rect(int x1, int y1, int x2, int y2) { return {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}; }

// Each vertex moves to the same index of the output, so the result has as many points as the input
// and a test can look at a single vertex.
Poly offset(const Poly& p, int16_t d)
{
    Poly out(p.size());
    OffsetPolygon(p, out, int16_t(p.size()), d);
    return out;
}

// Takes one closed loop out of the shared edge list and removes its edges. Calling it again gives
// the next loop, which the subtraction and the extreme coordinate tests use.
Poly chain()
{
    vb::Array<PlanPoint> P;
    int16_t n = 0;
    ChainEdgesToPolygon(P, n);
    return Poly(P.begin(), P.begin() + n);
}

// The edge list is global state that the tests fill and read without passing it around, so each
// test gets it set up before and freed after.
class PolygonOpsTest : public ::testing::Test {
protected:
    void SetUp() override { InitEdgeList(); }
    void TearDown() override { FreeEdgeList(); }
};

} // namespace

TEST_F(PolygonOpsTest, OffsetSquareInAndOut)
{
    const Poly sq = rect(0, 0, 100, 100);
    // With this orientation a positive distance moves the sides inward: (0, 0) goes to (10, 10)
    // and (100, 100) to (90, 90).
    EXPECT_EQ(offset(sq, 10), rect(10, 10, 90, 90));
    EXPECT_EQ(offset(sq, -10), rect(-10, -10, 110, 110));
    // The opposite orientation grows with a positive distance.
    const Poly rev{{0, 0}, {0, 100}, {100, 100}, {100, 0}};
    EXPECT_EQ(offset(rev, 10), (Poly{{-10, -10}, {-10, 110}, {110, 110}, {110, -10}}));
}

TEST_F(PolygonOpsTest, OffsetLShapeMovesTheReflexCorner)
{
    const Poly L{{0, 0}, {200, 0}, {200, 100}, {100, 100}, {100, 200}, {0, 200}};
    // At the reflex corner (100, 100) both adjoining sides move inward, x = 100 to 90 and y = 100
    // to 90, so the corner lands on (90, 90). With -10 it goes to (110, 110).
    EXPECT_EQ(offset(L, 10), (Poly{{10, 10}, {190, 10}, {190, 90}, {90, 90}, {90, 190}, {10, 190}}));
    EXPECT_EQ(offset(L, -10), (Poly{{-10, -10}, {210, -10}, {210, 110}, {110, 110}, {110, 210}, {-10, 210}}));
}

TEST_F(PolygonOpsTest, OffsetStraightThroughVertexMovesPerpendicularly)
{
    const Poly p{{0, 0}, {50, 0}, {100, 0}, {100, 100}, {0, 100}};
    // The sides before and after (50, 0) are parallel, so their shifted lines have no single
    // crossing point to use as the new vertex.
    EXPECT_EQ(offset(p, 10)[1], (PlanPoint{50, 10}));
}

TEST_F(PolygonOpsTest, RegionBorderRule)
{
    const PlanRegion r = CreatePolygonRgn(rect(0, 0, 10, 10), 4, kRgnWinding);
    struct Case {
        int x, y;
        bool in;
    };
    // The borders at x = 0 and y = 0 belong to the region, those at x = 10 and y = 10 do not.
    // Regions side by side thus share no point.
    for (Case c : {Case{0, 0, true}, Case{9, 9, true}, Case{10, 5, false}, Case{5, 10, false}, Case{-1, 5, false},
                   Case{0, 9, true}}) {
        EXPECT_EQ(PtInRegion(r, c.x, c.y), c.in) << c.x << "," << c.y;
    }
    // A triangle: left border in, right border out, whatever the orientation.
    const Poly tri{{0, 0}, {10, 10}, {0, 10}};
    const Poly triRev{{0, 0}, {0, 10}, {10, 10}};
    for (const Poly& t : {tri, triRev}) {
        const PlanRegion rt = PlanRegion::fromPolygon(t);
        EXPECT_TRUE(rt.contains(0, 5));
        EXPECT_FALSE(rt.contains(5, 5)); // on the slanted right border
        // The slanted border is at x = 5 when y = 5, so 4 is the last whole x inside.
        EXPECT_TRUE(rt.contains(4, 5));
        EXPECT_FALSE(rt.contains(0, 10));
    }
    // Winding fill: a doubly wound area stays inside, alternate drops it.
    const Poly twice{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // The square is traced twice, which gives a winding number of 2: not zero, so winding fill
    // keeps it, but even, so alternate fill drops it.
    EXPECT_TRUE(PlanRegion::fromPolygon(twice, kRgnWinding).contains(5, 5));
    EXPECT_FALSE(PlanRegion::fromPolygon(twice, kRgnAlternate).contains(5, 5));
    // None and combinations.
    PlanRegion none;
    EXPECT_FALSE(PtInRegion(none, 0, 0));
    PlanRegion u;
    // A null region as operand is an error, unlike an empty one, which the end of this test sets
    // apart from it.
    EXPECT_EQ(CombineRgn(u, r, none, kRgnOr), kRgnError);
    const PlanRegion r2 = CreatePolygonRgn(rect(20, 0, 30, 10), 4, kRgnWinding);
    EXPECT_EQ(CombineRgn(u, r, r2, kRgnOr), kComplexRegion);
    EXPECT_TRUE(u.contains(25, 5));
    EXPECT_TRUE(u.contains(5, 5));
    // The gap between the two squares is inside bounds() but not in the region.
    EXPECT_FALSE(u.contains(15, 5));
    EXPECT_EQ(u.bounds(), (RegionBox{0, 0, 30, 10}));
    PlanRegion d;
    // The subtracted region owns its left border x = 5, so 5 is gone and 4 is the last column
    // left.
    CombineRgn(d, r, CreatePolygonRgn(rect(5, 0, 30, 10), 4, kRgnWinding), kRgnDiff);
    EXPECT_TRUE(d.contains(4, 5));
    EXPECT_FALSE(d.contains(5, 5));
    EXPECT_EQ(CombineRgn(d, r, r, kRgnCopy), kSimpleRegion);
    // Fewer than three points: an empty region, not none.
    const PlanRegion e = CreatePolygonRgn(rect(0, 0, 10, 10), 2, kRgnWinding);
    EXPECT_FALSE(e.isNull());
    EXPECT_FALSE(e.contains(0, 0));
}

TEST_F(PolygonOpsTest, OffsetRegionIgnoresRepeatedVertices)
{
    // The doubled corner (100, 0) makes a side of length zero, which has no direction to shift
    // along.
    const Poly rep{{0, 0}, {100, 0}, {100, 0}, {100, 100}, {0, 100}};
    const PlanRegion a = CreateOffsetPolygonRgn(rep, 5, 10);
    const PlanRegion b = CreateOffsetPolygonRgn(rect(0, 0, 100, 100), 4, 10);
    // The step of 5 puts samples on both sides of the shrunk borders at 10 and 90 as well as on
    // them, so a border off by one step would show.
    for (int y = -5; y <= 105; y += 5)
        for (int x = -5; x <= 105; x += 5)
            EXPECT_EQ(a.contains(x, y), b.contains(x, y)) << x << "," << y;
}

TEST_F(PolygonOpsTest, OutlineRegionOfASelfOverlappingPolygon)
{
    // Two squares drawn as one figure eight: the region covers both lobes.
    const Poly eight{{0, 0}, {100, 0}, {100, 100}, {200, 100}, {200, 200}, {100, 200}, {100, 100}, {0, 100}};
    // The outline passes (100, 100) twice, where the lobes touch. (150, 50) is in the bounding box
    // but in neither lobe.
    const PlanRegion r = CreateOutlineOffsetRgn(eight, 8, 0);
    EXPECT_TRUE(r.contains(50, 50));
    EXPECT_TRUE(r.contains(150, 150));
    EXPECT_FALSE(r.contains(150, 50));
    EXPECT_EQ(GetEdgeCount(), 0); // its own frame is gone again
}

TEST_F(PolygonOpsTest, InsideAndOutsideFilters)
{
    const Poly R = rect(0, 0, 2000, 1000);
    AddPolygonEdges(R, 4, 1);
    AddEdge({0, 500}, {2000, 500}, -1); // across the inside
    AddEdge({0, 500}, {2000, 500}, 5);
    // The last argument names a tag to spare: six edges become five, as the untagged crossing edge
    // goes. R's own sides lie on the border and do not count as inside.
    RemoveEdgesInsidePolygon(R, 4, 0, 5);
    EXPECT_EQ(GetEdgeCount(), 5); // the tag-5 edge stays
    RemoveEdgesInsidePolygon(R, 4, 0, -1);
    EXPECT_EQ(GetEdgeCount(), 4);
    EXPECT_TRUE(HasEdge({0, 0}, {2000, 0}));

    AddEdge({0, -10}, {2000, -10}, 0); // 10 mm outside
    RemoveEdgesOutsidePolygon(R, 4, 0, -1);
    EXPECT_EQ(GetEdgeCount(), 4);

    // A wider inside offset keeps an edge 15 mm inside.
    AddEdge({0, 15}, {2000, 15}, 0);
    // The setter returns the previous value, and the setting outlasts the call, so it is put back
    // before the final check. At 20 the edge 15 inside is too near the border to be removed; at
    // the old value it goes.
    const int16_t old = SetInsideOffset(20);
    RemoveEdgesInsidePolygon(R, 4, 0, -1);
    EXPECT_EQ(GetEdgeCount(), 5);
    SetInsideOffset(old);
    RemoveEdgesInsidePolygon(R, 4, 0, -1);
    EXPECT_EQ(GetEdgeCount(), 4);
}

TEST_F(PolygonOpsTest, SubtractAndIntersect)
{
    const Poly A = rect(0, 0, 2000, 1000);
    const Poly B = rect(1000, -500, 3000, 500);
    EXPECT_TRUE(SubtractPolygonEdges(A, 4, B, 4));
    // B covers A's corner from x = 1000 to 2000 and y = 0 to 500, so A becomes an L with six
    // corners.
    EXPECT_EQ(chain(), (Poly{{0, 0}, {1000, 0}, {1000, 500}, {2000, 500}, {2000, 1000}, {0, 1000}}));
    FreeEdgeList();

    EXPECT_TRUE(IntersectPolygonEdges(A, 4, B, 4));
    EXPECT_EQ(chain(), rect(1000, 0, 2000, 500));
    FreeEdgeList();

    // B inside A: false, the list holds A and B reversed.
    const Poly inner = rect(500, 200, 800, 600);
    EXPECT_FALSE(SubtractPolygonEdges(A, 4, inner, 4));
    // Four sides of A and four of the hole. The first chain() takes A, the second the hole,
    // running the opposite way.
    EXPECT_EQ(gGaisyuEdges.count, 8);
    EXPECT_EQ(chain(), A);
    EXPECT_EQ(chain(), (Poly{{500, 200}, {500, 600}, {800, 600}, {800, 200}}));
    FreeEdgeList();

    // B covering A: empty and false.
    EXPECT_FALSE(SubtractPolygonEdges(A, 4, rect(-10, -10, 2010, 1010), 4));
    // The return value is false for a hole, for full cover and for no contact alike; the edges
    // left in the list tell the cases apart.
    EXPECT_EQ(gGaisyuEdges.count, 0);
    FreeEdgeList();
    // B outside A: false, A left.
    EXPECT_FALSE(SubtractPolygonEdges(A, 4, rect(5000, 0, 6000, 100), 4));
    EXPECT_EQ(chain(), A);
}

TEST_F(PolygonOpsTest, CleanPolygonResolvesASelfCrossingOutline)
{
    // An L-shape drawn with a redundant inner spur back and forth.
    vb::Array<PlanPoint> P(7);
    // The spur runs from (100, 100) to (100, 50) and back, two opposite edges that cancel; eight
    // points become six.
    const Poly src{{0, 0}, {200, 0}, {200, 100}, {100, 100}, {100, 50}, {100, 100}, {100, 200}, {0, 200}};
    for (size_t i = 0; i < src.size(); ++i)
        P[int(i)] = src[i];
    int16_t n = 8;
    CleanPolygon(P, n);
    EXPECT_EQ(Poly(P.begin(), P.begin() + n),
              (Poly{{0, 0}, {200, 0}, {200, 100}, {100, 100}, {100, 200}, {0, 200}}));
    // An empty polygon comes back unchanged.
    vb::Array<PlanPoint> E;
    int16_t m = 0;
    CleanPolygon(E, m);
    EXPECT_EQ(m, 0);
}

TEST_F(PolygonOpsTest, FindEdgeContainingSegment)
{
    AddEdge({0, 0}, {1000, 0}, 0);
    AddEdge({0, 500}, {0, 900}, 0);
    EXPECT_EQ(FindEdgeContainingSegment({100, 0}, {200, 0}, 0), 0);
    // The distance allowed across the edge is 3: y = 3 still finds edge 0, y = 4 gives -1. The
    // last argument is the tag, and the result is the edge's index.
    EXPECT_EQ(FindEdgeContainingSegment({100, 3}, {200, 3}, 0), 0);
    EXPECT_EQ(FindEdgeContainingSegment({100, 4}, {200, 4}, 0), -1);
    EXPECT_EQ(FindEdgeContainingSegment({100, 0}, {200, 0}, 1), -1);
    EXPECT_EQ(FindEdgeContainingSegment({0, 600}, {0, 700}, 0), 1);
}

TEST_F(PolygonOpsTest, ExtremeCoordinatesGiveResultsOrErrorsNeverOverflow)
{
    const int32_t M = INT32_MAX, m = INT32_MIN;
    // A side of this square is 2^32 - 1 long, which no 32-bit difference can hold.
    const Poly huge{{m, m}, {M, m}, {M, M}, {m, M}};
    AddPolygonEdges(huge, 4, 1);
    AddPolygonEdges(rect(0, 0, 1000, 1000), 4, 2);
    AddEdge({m, 0}, {M, 0}, 3);
    AddEdge({0, m}, {0, M}, 3);
    // No results are compared here: the steps must run through without an error, and the loop ends
    // only if chain() keeps taking edges out.
    SplitEdgesAtCrossings();
    CancelSharedEdges();
    RemoveRepeatedEdges();
    RemoveDuplicateEdges(5);
    MergeJoinedEdges(2);
    while (GetEdgeCount() > 0)
        chain();
    // Offsets beyond 32 bits are the overflow error; regions test safely.
    EXPECT_THROW(offset(huge, -10), vb::RuntimeError);
    const PlanRegion r = PlanRegion::fromPolygon(huge);
    EXPECT_TRUE(r.contains(0, 0));
    // The border rule holds at the limits too: x = M is the right border and outside, (m, m) is
    // inside.
    EXPECT_FALSE(r.contains(M, 0));
    EXPECT_TRUE(r.contains(m, m));
}
