// Picks on the draw lists: outline, edge, dimension, roof-line and column
// tests, the finders and the quadrant of a point against a segment.
#include "hit_fixture.h"
#include "plan/geometry/outline_loops.h"

using namespace CommonVozurModule;

TEST_F(HitTest, OverlappingOutlinesListOrderDecides)
{
    const int16_t far = withPoints(makeElement(1, ObjKind::Room), rect(0, 0, 3000, 3000));
    const int16_t near = withPoints(makeElement(1, ObjKind::Room), rect(2000, 2000, 2600, 2600));
    // near was linked last, so it heads the list and wins although the point
    // lies near the other's centre as well.
    EXPECT_EQ(HitTestListPolygons({2100, 2100}, 1, ObjKind::Room, -1), near);
    // Only the larger square holds this point, so the search must go on past the head of the list.
    EXPECT_EQ(HitTestListPolygons({1000, 1000}, 1, ObjKind::Room, -1), far);
    // Right and bottom borders are outside, left and top inside.
    EXPECT_EQ(HitTestListPolygons({3000, 1000}, 1, ObjKind::Room, -1), -1);
    EXPECT_EQ(HitTestListPolygons({0, 0}, 1, ObjKind::Room, -1), far);
    // Hidden elements never match; selected ones do.
    gDrawNode[near].Kind |= KindFlag::Selected;
    EXPECT_EQ(HitTestListPolygons({2100, 2100}, 1, ObjKind::Room, -1), near);
    // Selected is still set here, so this also shows that Hidden overrules it. The pick falls
    // through to the larger square, which holds the point too.
    gDrawNode[near].Kind |= KindFlag::Hidden;
    EXPECT_EQ(HitTestListPolygons({2100, 2100}, 1, ObjKind::Room, -1), far);
    // Layer filter, code and generated filters.
    gNodeLayer[far] = 4;
    // The point is inside, but the element sits on layer 4 and the filter asks for 3.
    EXPECT_EQ(HitTestListPolygons({1000, 1000}, 1, ObjKind::Room, 3), -1);
    // This finder takes no layer, so the element on layer 4 is found again.
    EXPECT_EQ(HitTestListRegion({1000, 1000}, 1, 0), far);
    gDrawNode[far].Generated = -1;
    // The last argument 0 turns away an element whose Generated is -1.
    EXPECT_EQ(HitTestListRegionOfKind({1000, 1000}, 1, ObjKind::Room, 0), -1);
    // Testing one node directly ignores Generated. The answer is -1 for inside and 0 for outside.
    EXPECT_EQ(PointInObjectRegion(far, 0, {1000, 1000}), -1);
    EXPECT_EQ(PointInObjectRegion(far, 0, {3100, 1000}), 0);
    // The margin widens the outline: the point is 100 past the right border at 3000, which 200
    // covers.
    EXPECT_EQ(PointInObjectRegion(far, 200, {3100, 1000}), -1);
}

// With a tolerance argument of 0 the limit is ten times the view scale, and the distance must stay
// below it: 270 at scale 27, so 269 hits and 270 misses; 20 at scale 2, so 19 hits and 20 misses.
TEST_F(HitTest, EdgeToleranceFollowsTheViewScale)
{
    const int16_t w = wall(7, {0, 0}, {5000, 0});
    PlanPoint a, b;
    struct Case {
        double scale;
        int32_t dist;
        int16_t want;
    } cases[] = {{27, 269, w}, {27, 270, -1}, {2, 19, w}, {2, 20, -1}};
    for (const Case& c : cases) {
        gViewScaleX = c.scale;
        EXPECT_EQ(HitTestEdgesOfKind({2500, c.dist}, 7, ObjKind::Kabe, -1, a, b, 0, -1), c.want)
            << c.scale << " " << c.dist;
    }
    gViewScaleX = 27;
    // A tolerance other than 0 replaces the one from the scale: 400 would miss at 270 but is
    // within 500.
    EXPECT_EQ(HitTestEdgesOfKind({2500, 400}, 7, ObjKind::Kabe, -1, a, b, 500, -1), w);
    EXPECT_EQ(a, (PlanPoint{0, 0}));
    EXPECT_EQ(b, (PlanPoint{5000, 0}));
}

// Both walls are 200 from the point. The one linked last is met first, and an equal distance later
// in the walk does not replace it.
TEST_F(HitTest, EqualDistancesGoToTheFirstMet)
{
    const int16_t lower = wall(7, {0, 200}, {5000, 200});
    const int16_t upper = wall(7, {0, -200}, {5000, -200});
    PlanPoint a, b;
    EXPECT_EQ(HitTestEdgesOfKind({2500, 0}, 7, ObjKind::Kabe, -1, a, b, 0, -1), upper);
    EXPECT_EQ(HitTestEdges({2500, 0}, 7, 0, -1), upper);
    (void)lower;
}

TEST_F(HitTest, SpanTestsAndDeadZone)
{
    const int16_t w = wall(7, {0, 0}, {5000, 0});
    PlanPoint a, b;
    // Level with an end: measured by the exact tests.
    EXPECT_EQ(HitTestEdgesOfKind({5000, 100}, 7, ObjKind::Kabe, -1, a, b, 0, -1), w);
    // One unit past the end is already too far along, although the distance of about 100 is well
    // under 270.
    EXPECT_EQ(HitTestEdgesOfKind({5001, 100}, 7, ObjKind::Kabe, -1, a, b, 0, -1), -1);
    // HitTestEdges: a short line with both ends within 27 mm along its axis is skipped.
    const int16_t shortLine = withPoints(makeElement(8, ObjKind::Kabe), {{1000, 0}, {1040, 0}});
    EXPECT_EQ(HitTestEdges({1020, 5}, 8, 0, -1), -1);
    // Now the far end is 80 from the point along the axis, outside the 27, so the line is measured
    // again and the same pick succeeds.
    gDrawNode[shortLine].Points[1] = {1100, 0};
    EXPECT_EQ(HitTestEdges({1020, 5}, 8, 0, -1), shortLine);
}

// An eaves outline round a courtyard offers the sides of its two loops,
// never the step from one loop to the other.
TEST_F(HitTest, AnOutlineRoundACourtyardOffersOnlyItsLoopsSides)
{
    const std::vector<PlanPoint> courtyard{{2000, 2000}, {2000, 4000}, {4000, 4000}, {4000, 2000}};
    // Join repeats each loop's first point, so the stored list also contains a step from (0,0) to
    // (2000,2000) that is no side.
    const int16_t e = withPoints(makeElement(10, ObjKind::Noki, 1), OutlineLoops::Join({rect(0, 0, 6000, 6000), courtyard}));
    PlanPoint a, b;
    // The point lies exactly on that step, while the nearest real side is 1000 away, far beyond
    // the tolerance of 270.
    EXPECT_EQ(HitTestEdgesOfKind({1000, 1000}, 10, ObjKind::Noki, 1, a, b, 0, -1), -1) << "between the loops";
    EXPECT_EQ(HitTestEdgesOfKind({2050, 3000}, 10, ObjKind::Noki, 1, a, b, 0, -1), e);
    EXPECT_EQ(a, (PlanPoint{2000, 2000}));
    EXPECT_EQ(b, (PlanPoint{2000, 4000}));
    // A point 50 outside the outer loop picks its right side; the ends come back in list order.
    EXPECT_EQ(HitTestEdgesOfKind({6050, 3000}, 10, ObjKind::Noki, 1, a, b, 0, -1), e);
    EXPECT_EQ(a, (PlanPoint{6000, 0}));
    EXPECT_EQ(b, (PlanPoint{6000, 6000}));
}

TEST_F(HitTest, SelectedAndHiddenInTheEdgeTests)
{
    const int16_t w = wall(7, {0, 0}, {5000, 0});
    gDrawNode[w].Kind |= KindFlag::Selected;
    PlanPoint a, b;
    EXPECT_EQ(HitTestEdgesOfKind({2500, 50}, 7, ObjKind::Kabe, -1, a, b, 0, -1), w);
    // Marker values show that a miss leaves the global segment as it was.
    gHitSegment = {PlanPoint{1, 1}, PlanPoint{2, 2}};
    // Unlike HitTestEdgesOfKind, this test passes over selected elements.
    EXPECT_EQ(HitTestEdgesInList({2500, 50}, 7, ObjKind::Kabe, -1), -1);
    EXPECT_EQ(gHitSegment[0], (PlanPoint{1, 1}));
    gDrawNode[w].Kind &= ~KindFlag::Selected;
    EXPECT_EQ(HitTestEdgesInList({2500, 50}, 7, ObjKind::Kabe, -1), w);
    EXPECT_EQ(gHitSegment[1], (PlanPoint{5000, 0}));
    EXPECT_EQ(HitTestEdgesInList({2500, 140}, 7, ObjKind::Kabe, -1), -1); // five pixels = 135 mm
    gDrawNode[w].Kind |= KindFlag::Hidden;
    EXPECT_EQ(HitTestEdgesOfKind({2500, 50}, 7, ObjKind::Kabe, -1, a, b, 0, -1), -1);
}

TEST_F(HitTest, CurveElementsAreTestedAsCurves)
{
    // Code 12: 12 \ 4 = 3, 3 mod 7 = 3.
    const int16_t c = withPoints(makeElement(7, ObjKind::Kabe, 12), {{0, 0}, {0, 3000}, {3000, 3000}, {3000, 0}});
    PlanPoint a, b;
    // The middle of the curve is at (1500, 2250); the outline edge 3->0 is far.
    EXPECT_EQ(HitTestEdgesOfKind({1500, 2300}, 7, ObjKind::Kabe, -1, a, b, 0, -1), c);
    EXPECT_EQ(b, (PlanPoint{3000, 0}));
    // Only 50 from the straight line between the curve's ends, but far from the curve itself, so
    // that line must not count as an edge.
    EXPECT_EQ(HitTestEdgesOfKind({1500, 50}, 7, ObjKind::Kabe, -1, a, b, 0, -1), -1);
    int32_t best = 0;
    // The point is the curve's own start, at distance 0, yet a hit has to be nearer than best, and
    // nothing is nearer than 0.
    EXPECT_FALSE(IsNearBezierCurve(gDrawNode[c].Points, {0, 0}, best));
}

TEST_F(HitTest, DimensionsWithinTheirMeasuredEnds)
{
    // The first two points are the measured ends; the third shifts the dimension line to y -500,
    // and picks are measured against that line.
    const int16_t d = withPoints(makeElement(1, ObjKind::Sunpou), {{0, 0}, {3000, 0}, {0, -500}});
    EXPECT_EQ(HitTestDimensionList({1500, -450}, 1, -1), d);
    EXPECT_EQ(HitTestDimensionList({0, -500}, 1, -1), d);
    EXPECT_EQ(HitTestDimensionList({3000, -500}, 1, -1), -1); // along = L is outside
    EXPECT_EQ(HitTestDimensionList({-10, -500}, 1, -1), -1);
    // Close to the measured points but 400 from the dimension line, so it misses.
    EXPECT_EQ(HitTestDimensionList({1500, -100}, 1, -1), -1);
}

TEST_F(HitTest, RoofLinesByTypeAndCollectedHits)
{
    // The storey goes into the node's code and the line type into its record; the picks below
    // filter on both.
    auto line = [&](PlanPoint a, PlanPoint b, int16_t type, int16_t storey) {
        const int16_t n = withPoints(makeElement(10, ObjKind::YaneLine, storey), {a, b});
        gYaneLineRec[gDrawNode[n].RecIndex].LineType = type;
        return n;
    };
    const int16_t t3 = line({0, 100}, {5000, 100}, 3, 1);
    const int16_t t2 = line({0, 0}, {5000, 0}, 2, 1);
    PlanPoint a, b;
    // The type filter comes before nearness: this line is 90 away and the other only 10.
    EXPECT_EQ(HitTestYaneLine({2500, 10}, 1, 3, a, b), t3);
    EXPECT_EQ(HitTestYaneLine({2500, 10}, 1, 2, a, b), t2);
    EXPECT_EQ(HitTestYaneLine({2500, 10}, 1, 4, a, b), -1);
    EXPECT_EQ(HitTestYaneLine({2500, 10}, 2, 2, a, b), -1);
    const vb::Array<int16_t> none = CollectYaneLineHits({2500, 2000}, 1);
    // The upper bound equals the number of hits, so 0 means none and the last slot holds no hit.
    // Callers must stop before ubound.
    EXPECT_EQ(none.ubound(), 0);
    const int16_t w = wall(7, {0, 50}, {5000, 50});
    gNodeLayer[w] = 2;
    const vb::Array<int16_t> hits = CollectYaneLineHits({2500, 10}, 1);
    ASSERT_EQ(hits.ubound(), 3);
    // Hits are not sorted by distance. Roof lines come first, from the head of their list, then
    // walls: the distances here run 10, 90, 40.
    EXPECT_EQ(hits[0], t2);
    EXPECT_EQ(hits[1], t3);
    EXPECT_EQ(hits[2], w);
}

// A type 9 column on list 7 is found from lists 7, 8 and 9. Type 5 reaches just one list up: from
// 7 it is found at 8 but not at 9. A wall of type 0 is no column and is never picked.
TEST_F(HitTest, ColumnsAcrossStoreys)
{
    const int16_t c9 = wall(7, {1000, 1000}, {1100, 1000}, 9);
    const int16_t c5 = wall(7, {3000, 1000}, {3100, 1000}, 5);
    const int16_t c5up = wall(8, {5000, 1000}, {5100, 1000}, 5);
    const int16_t plain = wall(8, {7000, 1000}, {7100, 1000}, 0);
    EXPECT_EQ(PickObjectAt({1010, 1010}, 7), c9);
    EXPECT_EQ(PickObjectAt({1010, 1010}, 8), c9);
    EXPECT_EQ(PickObjectAt({1010, 1010}, 9), c9);
    EXPECT_EQ(PickObjectAt({3010, 1010}, 8), c5);
    EXPECT_EQ(PickObjectAt({3010, 1010}, 9), -1);
    EXPECT_EQ(PickObjectAt({5010, 1010}, 9), c5up);
    EXPECT_EQ(PickObjectAt({7010, 1010}, 8), -1);
    // The distance counts from the column's first point (1000,1000), not its nearer end, and must
    // be below the limit: 200 passes at 201 and fails at 200.
    EXPECT_EQ(PickObjectInList({1200, 1000}, 7, 201), c9);
    EXPECT_EQ(PickObjectInList({1200, 1000}, 7, 200), -1);
    (void)plain;
}

TEST_F(HitTest, FindersAndQuadrant)
{
    const int16_t a = withPoints(makeElement(1, ObjKind::Room, 3), rect(0, 0, 10, 10));
    const int16_t b = withPoints(makeElement(1, ObjKind::Room, 3), rect(0, 0, 10, 10));
    EXPECT_EQ(FindObjectOfKindAndCode(1, ObjKind::Room, 3), b);
    // The search includes the start node itself. To go on after a match, pass that node's Next, as
    // the following check does.
    EXPECT_EQ(FindNextObjectOfKindAndCode(a, ObjKind::Room, 3), a);
    EXPECT_EQ(FindNextObjectOfKindAndCode(gDrawNode[a].Next, ObjKind::Room, 3), -1);
    EXPECT_EQ(FindObjectOfKindAndCode(1, ObjKind::Room, -1), -1); // no wildcard
    CommonETCModule::AddToSelection(a);
    // Walking the selection chain finds the element added to it, although the other one heads the
    // draw list.
    EXPECT_EQ(FindObjectOfKind(gSelectChain[1], ObjKind::Room), a);
    // A segment without length has no direction; the answer is 0.
    EXPECT_EQ(GetSegmentQuadrant(0, 0, 0, 0, 5, 5), 0);
    // s = uy (x0 - px) + ux (py - y0): below the segment on screen is s >= 0.
    EXPECT_EQ(GetSegmentQuadrant(0, 0, 1000, 0, 200, 100), 1);
    // The quadrant joins the side with the half of the segment. Here s is -100 and the point is
    // 200 along, before the middle at 500, which gives 2; at 800 along the same side gives 3.
    EXPECT_EQ(GetSegmentQuadrant(0, 0, 1000, 0, 200, -100), 2);
    EXPECT_EQ(GetSegmentQuadrant(0, 0, 1000, 0, 800, -100), 3);
    EXPECT_EQ(GetSegmentQuadrant(0, 0, 1000, 0, 800, 100), 0);
    // Both ties go to 0: s = 0 counts as below, and exactly half way counts as the far half.
    EXPECT_EQ(GetSegmentQuadrant(0, 0, 1000, 0, 500, 0), 0);
}
