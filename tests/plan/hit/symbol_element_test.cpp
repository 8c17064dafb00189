// Picks of placed symbols, the small element tests, the plan extent and the
// shape centroid.
#include "hit_fixture.h"
#include "estimate/rooms/room_attributes.h"
#include "plan/dispatch/hit_symbols.h"
#include "plan/draw/plan_draw_points.h"
#include "plan/draw/plan_extent.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/storey_levels.h"

using namespace CommonVozurModule;

// The region answers -1 for inside and 0 for outside. Its borders are half open: the top and left
// edges belong to it, the right and bottom ones do not, so of two rectangles that share an edge
// just one claims a point on it.
TEST_F(HitTest, RectangleStandingOnASegment)
{
    PointArray out(3);
    ASSERT_TRUE(MakeRectAlongSegment({0, 0}, {1000, 0}, 0, 500, out));
    EXPECT_EQ(out[1], (PlanPoint{1000, 0}));
    EXPECT_EQ(out[2], (PlanPoint{1000, 500})); // positive height: to the right on screen (down)
    EXPECT_EQ(PointInQuadRegion({500, 250}, {0, 0}, {1000, 0}, 0, 500), -1);
    EXPECT_EQ(PointInQuadRegion({0, 0}, {0, 0}, {1000, 0}, 0, 500), -1);     // top-left border in
    EXPECT_EQ(PointInQuadRegion({1000, 250}, {0, 0}, {1000, 0}, 0, 500), 0); // right border out
    EXPECT_EQ(PointInQuadRegion({500, 500}, {0, 0}, {1000, 0}, 0, 500), 0);  // bottom border out
    // A zero-length base is no hit and no failure.
    EXPECT_FALSE(MakeRectAlongSegment({5, 5}, {5, 5}, 100, 100, out));
    EXPECT_EQ(PointInQuadRegion({5, 5}, {5, 5}, {5, 5}, 100, 100), 0);
}

TEST_F(HitTest, RoofItemsByTheirDepth)
{
    // Dormer on slope 0.4, width 1820, pitch 4.0, height 600: depth 2410.
    const int16_t d = withPoints(makeElement(12, ObjKind::Douma, 2), {{0, 0}, {2000, 0}});
    // The depth comes from the rise of the gable plus the height, divided by the slope: half of
    // 1820 is 910, times 4.0 / 10 gives 364, plus 600 gives 964, and 964 / 0.4 = 2410. So y = 2409
    // hits and 2411 misses.
    DoumaRec& dr = gDoumaRec[gDrawNode[d].RecIndex];
    dr.Single1 = 0.4f;
    dr.Single2 = 4.0f;
    dr.Value2 = 600;
    dr.Value3 = 1820;
    EXPECT_EQ(HitTestList12({1000, 2409}, 2), d);
    EXPECT_EQ(HitTestList12({1000, 2411}, 2), -1);
    EXPECT_EQ(HitTestList12({1000, 100}, 1), -1); // another storey
    // A slope of 0 cannot be divided by; the undivided 964 then serves as the depth.
    dr.Single1 = 0;
    EXPECT_EQ(HitTestList12({1000, 963}, 2), d);  // 364 + 600
    EXPECT_EQ(HitTestList12({1000, 965}, 2), -1);

    // Roof window of length 1000 on slope 0.75: 800 across.
    const int16_t w = withPoints(makeElement(12, ObjKind::RoofWind, 1), {{0, 5000}, {1000, 5000}});
    // The length lies along the slope, so its plan depth is 1000 / sqrt(1 + 0.75 * 0.75) = 1000 /
    // 1.25 = 800. From the base at y = 5000 the window ends at 5800.
    RoofWindRec& wr = gRoofWindRec[gDrawNode[w].RecIndex];
    wr.Value1 = 3000;   // width: the base line decides it here
    wr.Value2 = 1000;   // length along the slope
    wr.Single1 = 0.75f;
    // gRoofWindText runs parallel to gRoofWindRec under the same RecIndex. The max keeps
    // redimPreserve from shrinking a table that is already long enough.
    gRoofWindText.redimPreserve(std::max<int32_t>(gRoofWindText.ubound(), gDrawNode[w].RecIndex));
    EXPECT_EQ(HitTestList12({500, 5799}, 1), w);
    EXPECT_EQ(HitTestList12({500, 5801}, 1), -1);
    // The point lies well inside the 800 of depth, so the miss comes from Value1 = 2 in the
    // parallel record and not from the geometry.
    gRoofWindText[gDrawNode[w].RecIndex].Value1 = 2;
    EXPECT_EQ(HitTestList12({500, 5400}, 1), -1);

    // A chimney of size 0 takes the base length across and is not changed.
    const int16_t c = withPoints(makeElement(12, ObjKind::Entotu, 1), {{0, 9000}, {500, 9000}});
    gEntotuRec[gDrawNode[c].RecIndex].Size = 0;
    EXPECT_EQ(HitTestList12({250, 9001}, 1), -1); // depth 0: nothing to hit
    EXPECT_EQ(gEntotuRec[gDrawNode[c].RecIndex].Size, 0);
    // Size now counts in both directions: x = 550 lies past the end of the 500 long base but
    // within 600, and y = 9500 is 500 deep.
    gEntotuRec[gDrawNode[c].RecIndex].Size = 600;
    EXPECT_EQ(HitTestList12({550, 9500}, 1), c);

    // A zero-length base is passed over.
    withPoints(makeElement(12, ObjKind::Entotu, 1), {{7, 7}, {7, 7}});
    EXPECT_EQ(HitTestList12({7, 7}, 1), -1);
}

TEST_F(HitTest, FixturesByCategoryAndPartObjects)
{
    const int16_t f = withPoints(makeElement(1, ObjKind::Bihin, 5), {{0, 0}, {1000, 0}});
    // The sub table is indexed by the fixture's RecIndex too and has to reach it before it is
    // written below.
    gBihinSub.redimPreserve(std::max<int32_t>(gBihinSub.ubound(), gDrawNode[f].RecIndex));
    gBihinRec[gDrawNode[f].RecIndex].Width = 1000;
    gBihinRec[gDrawNode[f].RecIndex].Depth = 600;
    EXPECT_EQ(HitTestFixture({500, 300}, 1, 0, 1, -1), f);
    // Same point and list as the hit just before, so the miss is due to the changed filter values
    // and not to the shape.
    EXPECT_EQ(HitTestFixture({500, 300}, 1, 1, 2000, -1), -1);
    EXPECT_EQ(HitTestFixture({500, -300}, 1, 0, 1, -1), -1);
    gBihinSub[gDrawNode[f].RecIndex] = 4; // mirrored to the other side
    EXPECT_EQ(HitTestFixture({500, -300}, 1, 0, 1, -1), f);

    const int16_t p = withPoints(makeElement(11, ObjKind::Buhin), {{0, 0}, {1000, 0}});
    BuhinRec& br = gBuhinRec[gDrawNode[p].RecIndex];
    // The box of a part comes from the points in its record and not from the node's base line: x =
    // 900 is within the 1000 long base but beyond the 800 of Point2, and misses.
    br.Point1 = {0, 0};
    br.Point2 = {800, 400};
    br.Height = 999999;
    // Passing -1 in place of a storey leaves the height out of the test. The part at 999999 is hit
    // this way, while the same point asked for storey 1 misses.
    EXPECT_EQ(HitTestPartObject({400, 200}, -1, 0), p);
    EXPECT_EQ(HitTestPartObject({900, 200}, -1, 0), -1);
    EXPECT_EQ(HitTestPartObject({400, 200}, 1, 0), -1); // far above storey 1
}

TEST_F(HitTest, SegmentsOnOutlines)
{
    // The result tells which ends of the segment lie on the outline: 0 for neither, 1 for the
    // first alone, 3 for both on different edges and 4 for both on one edge.
    const PointArray r = arr(rect(0, 0, 1000, 1000));
    EXPECT_EQ(ClassifySegmentOnPolygon(r, 4, {100, 0}, {1000, 500}), 3);
    EXPECT_EQ(ClassifySegmentOnPolygon(r, 4, {100, 0}, {900, 0}), 4);
    // A corner belongs to both edges that meet there, so a segment leaving (0, 0) along either of
    // them counts as lying on one edge.
    EXPECT_EQ(ClassifySegmentOnPolygon(r, 4, {0, 0}, {500, 0}), 4);
    EXPECT_EQ(ClassifySegmentOnPolygon(r, 4, {0, 0}, {0, 500}), 4);
    // An end may be up to 3 units off the outline: (100, 3) still counts as on the top edge, (100,
    // 4) no longer does.
    EXPECT_EQ(ClassifySegmentOnPolygon(r, 4, {100, 3}, {500, 500}), 1);
    EXPECT_EQ(ClassifySegmentOnPolygon(r, 4, {100, 4}, {500, 500}), 0);
}

TEST_F(HitTest, CodeClassRecordFlagAndRooms)
{
    const int16_t n = withPoints(makeElement(1, ObjKind::Room), rect(0, 0, 10, 10));
    struct Case {
        int16_t code;
        // 0x280 differs from 0x200 just by the bit 0x80, and that turns the answer from -1 to 0.
        // The plain code 3 passes without the 0x200 bit.
        int16_t want;
    } cases[] = {{0x202, -1}, {0x200, -1}, {0x280, 0}, {0x100, 0}, {3, -1}};
    for (const Case& c : cases) {
        gDrawNode[n].Code = c.code;
        EXPECT_EQ(IsCodeClass2Or3(n), c.want) << c.code;
    }
    // For a room the flag follows SheetId, with -1 meaning no sheet; the roof plane below gives 0.
    gRoomRec[gDrawNode[n].RecIndex].SheetId = 3;
    EXPECT_EQ(GetObjectRecordFlag(n), -1);
    gRoomRec[gDrawNode[n].RecIndex].SheetId = -1;
    EXPECT_EQ(GetObjectRecordFlag(n), 0);
    const int16_t roof = withPoints(makeElement(10, ObjKind::YanePlane), rect(0, 0, 10, 10));
    EXPECT_EQ(GetObjectRecordFlag(roof), 0);
    EXPECT_EQ(HasAnyRoom(), -1);
    // The room stays in its list with its record; the Hidden bit in Kind is enough for it not to
    // be counted.
    gDrawNode[n].Kind |= KindFlag::Hidden;
    EXPECT_EQ(HasAnyRoom(), 0);
}

TEST_F(HitTest, SelectionExtent)
{
    PlanPoint mn, mx;
    const int32_t stamp = gChangeStamp[2];
    GetSelectionExtent(mn, mx);
    // With nothing selected the box comes back inverted, minimum above maximum. A caller has to
    // test for that before using it as a size.
    EXPECT_GT(mn.x, mx.x);
    EXPECT_EQ(gChangeStamp[2], stamp);
    const int16_t n = withPoints(makeElement(1, ObjKind::Room), rect(-50, 20, 300, 400));
    CommonETCModule::AddToSelection(n);
    GetSelectionExtent(mn, mx);
    EXPECT_EQ(mn, (PlanPoint{-50, 20}));
    EXPECT_EQ(mx, (PlanPoint{300, 400}));
}

TEST_F(HitTest, CentroidAndExtent)
{
    double cx = 0, cy = 0, area = 0;
    ASSERT_TRUE(GetShapeCentroid(arr(rect(0, 0, 1000, 1000)), 4, cx, cy, area));
    EXPECT_DOUBLE_EQ(cx, 500);
    EXPECT_DOUBLE_EQ(cy, 500);
    EXPECT_DOUBLE_EQ(area, 1000000);
    // The same square walked the other way round: the area changes its sign, the centroid stays
    // where it is.
    ASSERT_TRUE(GetShapeCentroid(arr({{0, 1000}, {1000, 1000}, {1000, 0}, {0, 0}}), 4, cx, cy, area));
    EXPECT_DOUBLE_EQ(cx, 500);
    EXPECT_DOUBLE_EQ(area, -1000000);
    // Far beyond 46340: no overflow in 64 bits.
    ASSERT_TRUE(GetShapeCentroid(arr(rect(100000, 100000, 300000, 500000)), 4, cx, cy, area));
    // Products such as 300000 * 500000 reach 1.5e11, far above the 32-bit limit of about 2.1e9.
    EXPECT_DOUBLE_EQ(cx, 200000);
    EXPECT_DOUBLE_EQ(cy, 300000);
    // Points on one line enclose no area, so the call fails. The 7 shows that a failed call leaves
    // the caller's area untouched.
    area = 7;
    EXPECT_FALSE(GetShapeCentroid(arr({{0, 0}, {10, 10}, {20, 20}}), 3, cx, cy, area));
    EXPECT_EQ(area, 7);
    // Two points give their midpoint instead of failing. The odd 11 would show an integer
    // division, which gives 5 and not 5.5.
    ASSERT_TRUE(GetShapeCentroid(arr({{0, 0}, {11, 20}}), 2, cx, cy, area));
    EXPECT_DOUBLE_EQ(cx, 5.5);

    // A fixture at 45 degrees widens the box by its turned corners.
    const int16_t f = withPoints(makeElement(11, ObjKind::Bihin), {{0, 0}, {1000, 1000}});
    // With a width of 0 the base line sets the width. The depth of 1000 turned by 45 degrees
    // shifts both base ends by (-707, 707), which puts the far corners at (-707, 707) and (293,
    // 1707).
    gBihinRec[gDrawNode[f].RecIndex].Width = 0;
    gBihinRec[gDrawNode[f].RecIndex].Depth = 1000;
    PlanPoint mn, mx;
    CommonModule::ResetBounds(mn, mx);
    const int16_t lists[] = {11};
    GetPlanExtent(lists, 1, mn, mx);
    EXPECT_EQ(mn.x, -707);
    EXPECT_EQ(mx.y, 1707);
    // A storey whose wall list holds only its perimeter leaves the box.
    withPoints(makeElement(7, ObjKind::Gaisyu), rect(-5000, -5000, 5000, 5000));
    const int16_t walls[] = {7};
    const PlanPoint before = mn;
    GetPlanExtent(walls, 1, mn, mx);
    EXPECT_EQ(mn, before);
}

TEST_F(HitTest, PointListOperations)
{
    // The list is a closed ring: (500, 0) lies between the last point (0, 0) and (1000, 0), so it
    // is dropped across the wrap and the result starts at (0, 0).
    PointArray r = arr({{500, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}});
    EXPECT_EQ(SimplifyPolyline(r, 5), 4);
    EXPECT_EQ(r[0], (PlanPoint{0, 0}));
    EXPECT_EQ(r[1], (PlanPoint{1000, 0}));
    // The closing repeat of the first point is removed, which leaves 3. Where fewer than three
    // distinct points remain, as in the next two cases, the count returned is 0.
    PointArray rep = arr({{0, 0}, {10, 0}, {10, 10}, {0, 0}});
    EXPECT_EQ(SimplifyPolyline(rep, 4), 3);
    PointArray two = arr({{0, 0}, {10, 0}});
    EXPECT_EQ(SimplifyPolyline(two, 2), 0);
    PointArray same = arr({{3, 3}, {3, 3}, {3, 3}});
    EXPECT_EQ(SimplifyPolyline(same, 3), 0);

    PointArray t = arr({{10, 0}, {0, 10}, {3, 0}});
    // The arguments after the count are sine, cosine and shift. Sine 1 and cosine 0 make a quarter
    // turn that takes (10, 0) to (0, 10) and (0, 10) to (-10, 0).
    RotateTranslatePoints(t, 3, 1, 0, 0, 0);
    EXPECT_EQ(t[0], (PlanPoint{0, 10}));
    EXPECT_EQ(t[1], (PlanPoint{-10, 0}));
    PointArray h = arr({{10, 0}});
    RotateTranslatePoints(h, 1, std::sin(0.5), std::cos(0.5), 0, 0);
    EXPECT_EQ(h[0], (PlanPoint{8, 4})); // 8.78, 4.79 truncated
    PointArray big = arr({{2000000000, 0}});
    // 2000000000 + 2000000000 does not fit a 32-bit coordinate, whose limit is 2147483647; the
    // call raises instead of wrapping round.
    EXPECT_THROW(RotateTranslatePoints(big, 1, 0, 1, 2000000000, 0), vb::RuntimeError);

    PointArray rv = arr({{1, 1}, {2, 2}, {3, 3}});
    ReversePoints(rv, 3);
    EXPECT_EQ(rv[0], (PlanPoint{3, 3}));
    EXPECT_EQ(rv[1], (PlanPoint{2, 2}));

    const int16_t roof = withPoints(makeElement(10, ObjKind::YanePlane), rect(0, 0, 10, 10));
    YanePlaneRec& yr = gYaneRec[gDrawNode[roof].RecIndex];
    // This pins the boundary between the two styles: equal x and y still give 1, one unit less in
    // x gives 0.
    yr.EaveEnd = {1000, 1000};
    EXPECT_EQ(GetRoofHatchStyle(roof), 1);
    yr.EaveEnd = {999, 1000};
    EXPECT_EQ(GetRoofHatchStyle(roof), 0);
}

TEST_F(HitTest, RoomAttributes)
{
    int redraws = 0;
    // The callback holds a reference to the local counter, so it has to be replaced by an empty
    // one before the test returns.
    SetPlanRedraw([&] { ++redraws; });
    const int16_t n = withPoints(makeElement(1, ObjKind::Room), rect(0, 0, 10, 10));
    RoomRec& r = gRoomRec[gDrawNode[n].RecIndex];
    const int32_t stamp = gChangeStamp[2];
    struct Case {
        // Indexes up to 7 are stored as they are. Above that the stored value is (index - 7) * 8 +
        // 7, so 8 becomes 15 and 9 becomes 23.
        int16_t index, stored;
    } cases[] = {{3, 3}, {7, 7}, {8, 15}, {9, 23}};
    for (const Case& c : cases) {
        SetRoomAttributes(n, c.index, 0x123456, 1, 0x4B);
        EXPECT_EQ(r.FillStyle, c.stored);
    }
    EXPECT_EQ(r.Color, 0x123456);
    EXPECT_EQ(r.Flags, 0x4B);
    EXPECT_EQ(gDrawNode[n].Code, 0x4B);
    EXPECT_EQ(gChangeStamp[2], stamp + 4);
    EXPECT_EQ(redraws, 4);
    const int16_t wall = withPoints(makeElement(7, ObjKind::Polygon), rect(0, 0, 10, 10));
    gDrawNode[wall].RecIndex = -1;
    EXPECT_THROW(SetRoomAttributes(wall, 1, 0, 0, 0), vb::RuntimeError);
    // The stamp has gone up although the call raised: it is raised before the missing record is
    // noticed.
    EXPECT_EQ(gChangeStamp[2], stamp + 5);
    SetPlanRedraw({});
}

TEST_F(HitTest, RoomSheetAndHeightsAreStoredWithoutRedraw)
{
    int redraws = 0;
    SetPlanRedraw([&] { ++redraws; });
    const int16_t n = withPoints(makeElement(1, ObjKind::Room), rect(0, 0, 10, 10));
    RoomRec& r = gRoomRec[gDrawNode[n].RecIndex];
    const int32_t stamp = gChangeStamp[2];
    AppModule::StoreRoomSheetAndHeights(n, 12, 2400, -100);
    EXPECT_EQ(r.SheetId, 12);
    EXPECT_EQ(r.WallHeight, 2400);
    EXPECT_EQ(r.FloorHeight, -100);
    EXPECT_EQ(gChangeStamp[2], stamp + 1);
    // Unlike SetRoomAttributes, this call leaves the redraw to its caller, yet it marks the
    // drawing as changed.
    EXPECT_EQ(redraws, 0);
    const int16_t wall = withPoints(makeElement(7, ObjKind::Polygon), rect(0, 0, 10, 10));
    gDrawNode[wall].RecIndex = -1;
    EXPECT_THROW(AppModule::StoreRoomSheetAndHeights(wall, 1, 1, 1), vb::RuntimeError);
    EXPECT_EQ(gChangeStamp[2], stamp + 2);
    SetPlanRedraw({});
}

TEST_F(HitTest, PartObjectStoreyBands)
{
    const int16_t p = withPoints(makeElement(11, ObjKind::Buhin), {{0, 0}, {1000, 0}});
    BuhinRec& r = gBuhinRec[gDrawNode[p].RecIndex];
    const int32_t b1 = CommonETCModule::GetStoreyBaseLevel(1), b2 = CommonETCModule::GetStoreyBaseLevel(2);
    // The bands below make sense only if storey 2 starts above storey 1. A storey's band includes
    // its own base level and ends just before the next one, so a part at b2 belongs to storey 2
    // alone.
    ASSERT_LT(b1, b2);
    int16_t layer = -1;
    r.Height = b1;
    EXPECT_EQ(IsPartObjectOnStorey(p, 1, layer), -1);
    EXPECT_EQ(layer, 0); // -1 is taken as layer 0 and written back
    r.Height = b2;
    EXPECT_EQ(IsPartObjectOnStorey(p, 1, layer), 0);
    EXPECT_EQ(IsPartObjectOnStorey(p, 2, layer), -1);
    // The band of storey 3 ends at a fixed distance: 9999 above its base is still in, 10000 is
    // out.
    r.Height = CommonETCModule::GetStoreyBaseLevel(3) + 9999;
    EXPECT_EQ(IsPartObjectOnStorey(p, 3, layer), -1);
    r.Height += 1;
    EXPECT_EQ(IsPartObjectOnStorey(p, 3, layer), 0);
    gDrawNode[p].RecIndex = -1;
    EXPECT_EQ(IsPartObjectOnStorey(p, 1, layer), 0);
}
