// Plane geometry, storey levels, fast lengths, view mapping, placement
// matrices and layer codes: the numeric examples and rounding rules.
#include <cmath>

#include <QImage>

#include "model_fixture.h"
#include "elements/fixtures/fixture_levels.h"
#include "plan/geometry/layer_codes.h"
#include "plan/geometry/placement.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/geometry/view_mapping.h"
#include "plan/model/grid_table.h"
#include "plan/model/storey_levels.h"
#include "plan/model/storeys.h"
#include "platform/draw/picturebox.h"
#include "plan/model/naikan_tables.h"

namespace {

// Builds an array whose upper bound is exactly the number of points less one. Functions that
// promise a spare slot can thus be told apart by their result's bound.
PointArray pts(std::initializer_list<PlanPoint> list)
{
    PointArray a(int32_t(list.size()) - 1);
    int i = 0;
    for (const PlanPoint& p : list)
        a[i++] = p;
    return a;
}

} // namespace

TEST(PlaneGeometry, DistancesMidpointsAndRounding)
{
    // The root of 5 is 2.236, so the whole-number distance is 2.
    EXPECT_EQ(CommonModule::Distance({0, 0}, {1, 2}), 2);
    EXPECT_EQ(CommonModule::Distance({0, 0}, {3, 4}), 5);
    EXPECT_EQ(CommonModule::Midpoint({0, 0}, {1, 3}), (PlanPoint{0, 2}));
    EXPECT_EQ(CommonModule::Midpoint({0, 0}, {5, 7}), (PlanPoint{2, 4}));
    // The true sum is 4294967295, beyond 32 bits, so the result stops at INT32_MAX instead of
    // wrapping to a negative length.
    EXPECT_EQ(CommonModule::ManhattanDistance({INT32_MIN, 0}, {INT32_MAX, 0}), INT32_MAX);
    EXPECT_EQ(CommonModule::Distance({INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}), INT32_MAX);
    EXPECT_TRUE(CADSubModule::IsPointNear({0, 0}, {2, -2}, 3));
    // The tolerance is exclusive: a point exactly 3 away is not near.
    EXPECT_FALSE(CADSubModule::IsPointNear({0, 0}, {3, 0}, 3));
    const PointArray a = pts({{1, 1}, {2, 2}, {1, 1}});
    EXPECT_EQ(CommonModule::CountPointOccurrences(a, 3, {1, 1}), 2);
    EXPECT_EQ(CommonModule::CountPointOccurrences(a, 30, {1, 1}), 2) << "never reads past the array";
}

TEST(PlaneGeometry, BoxesAndBounds)
{
    const PlanRect box{0, 0, 10, 10};
    EXPECT_TRUE(CommonModule::RectContainsPoint(box, {0, 0}));
    // Left and top edges belong to the box, right and bottom edges do not, so boxes that touch
    // never both claim a point.
    EXPECT_FALSE(CommonModule::RectContainsPoint(box, {10, 5}));
    EXPECT_FALSE(CommonModule::RectContainsPoint(box, {5, 10}));
    PlanRect flat{5, 9, 5, 1};
    // A box without width is refused and left as it was, even though its top and bottom are in the
    // wrong order. Callers must check the result before relying on sorted edges.
    EXPECT_FALSE(CommonETCModule::NormalizeRect(flat));
    EXPECT_EQ(flat, (PlanRect{5, 9, 5, 1}));
    PlanRect r{10, 9, 2, 1};
    EXPECT_TRUE(CommonETCModule::NormalizeRect(r));
    EXPECT_EQ(r, (PlanRect{2, 1, 10, 9}));
    CommonETCModule::MakeRect({5, 1}, {2, 8}, r);
    EXPECT_EQ(r, (PlanRect{2, 1, 5, 8}));
    PlanPoint mn, mx;
    // Reset bounds are deliberately inside out, with the minimum at the largest value, so the
    // first point added sets both corners.
    CommonModule::ResetBounds(mn, mx);
    EXPECT_EQ(mn, (PlanPoint{INT32_MAX, INT32_MAX}));
    EXPECT_EQ(mx, (PlanPoint{INT32_MIN, INT32_MIN}));
    CommonModule::ExtendBoundsByPoints(mn, mx, pts({{3, -4}, {-1, 7}}), 2);
    EXPECT_EQ(mn, (PlanPoint{-1, -4}));
    EXPECT_EQ(mx, (PlanPoint{3, 7}));
    // Starts afresh instead of extending: the earlier corner (-1, -4) is gone from the result.
    CommonETCModule::GetPointsBounds(pts({{5, 5}, {6, 2}}), 2, mn, mx);
    EXPECT_EQ(mn, (PlanPoint{5, 2}));
    EXPECT_EQ(mx, (PlanPoint{6, 5}));
}

TEST(PlaneGeometry, AreasAndPerimeters)
{
    const PointArray sq = pts({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // The value is twice the area, signed by direction: a 10 by 10 square gives 200 in this order
    // and -200 with its points reversed. Callers have to halve it and drop the sign to get a size.
    EXPECT_DOUBLE_EQ(CommonETCModule::PolygonArea2(sq, 4), 200);
    const PointArray rev = pts({{0, 10}, {10, 10}, {10, 0}, {0, 0}});
    EXPECT_DOUBLE_EQ(CommonETCModule::PolygonArea2(rev, 4), -200);
    EXPECT_DOUBLE_EQ(CommonETCModule::PolygonArea2(sq, 0), 0);
    EXPECT_DOUBLE_EQ(CommonETCModule::PolygonPerimeter(sq, 4), 40);
    EXPECT_DOUBLE_EQ(CommonModule::ObjectPerimeter(sq, 4), 40);
    // One point has no side, so the length is 0.
    EXPECT_DOUBLE_EQ(CommonETCModule::PolygonPerimeter(sq, 1), 0);
}

TEST(PlaneGeometry, AnglesAndLines)
{
    const double pi = std::atan(1.0) * 4;
    // The arguments are x then y, the reverse of std::atan2, and the undefined direction (0, 0)
    // gives a quarter turn instead of 0.
    EXPECT_DOUBLE_EQ(CommonETCModule::Atan2(0, 0), pi / 2);
    EXPECT_DOUBLE_EQ(CommonETCModule::Atan2(0, -1), -pi / 2);
    EXPECT_DOUBLE_EQ(CommonETCModule::Atan2(-1, 0), pi);
    EXPECT_NEAR(CommonETCModule::Atan2(-1, -0.5), -2.678, 0.001);
    EXPECT_NEAR(CommonETCModule::AngleBetween({1, 0}, {0, 1}), pi / 2, 1e-12) << "clockwise on screen is positive";
    // With y running downwards, a point above a line drawn left to right is on side 1 and one
    // below is on side -1. The line is endless, so (20, 0) beyond its end still counts as on it.
    EXPECT_EQ(CommonETCModule::SideOfLine({0, 0}, {10, 0}, {5, -5}), 1);
    EXPECT_EQ(CommonETCModule::SideOfLine({0, 0}, {10, 0}, {5, 5}), -1);
    EXPECT_EQ(CommonETCModule::SideOfLine({0, 0}, {10, 0}, {20, 0}), 0);
    EXPECT_EQ(CommonETCModule::DistanceToLine({5, -5}, {0, 0}, {10, 0}), 5);
    // A line given by two equal points has no direction, so the distance is 0 however far away the
    // point lies.
    EXPECT_EQ(CommonETCModule::DistanceToLine({5, 5}, {0, 0}, {0, 0}), 0);
    EXPECT_FLOAT_EQ(CommonETCModule::PointLineDistance(5, 3, {0, 0}, {10, 0}), 3);
    // The last two arguments are a start value and a factor: the point is 4 from the line, so 100
    // + 4 * 2 = 108.
    EXPECT_EQ(CommonETCModule::SignedDistanceFromLine({0, 0}, {10, 0}, {5, 4}, 100, 2), 108);
    float x = 3, y = 7;
    // x and y are both input and output: (3, 7) is replaced by its foot on the line, (3, 0).
    CommonETCModule::ProjectPointOnLineThrough(x, y, {0, 0}, {10, 0});
    EXPECT_FLOAT_EQ(x, 3);
    EXPECT_FLOAT_EQ(y, 0);
    PlanVec u;
    // Equal points give no direction. The output is cleared to zero as well, so a caller that
    // ignores the result does not carry on with an old vector.
    EXPECT_FALSE(CommonETCModule::UnitDirection({1, 1}, {1, 1}, u));
    EXPECT_EQ(u, (PlanVec{0, 0}));
    EXPECT_TRUE(CommonETCModule::UnitDirection({0, 0}, {0, 5}, u));
    EXPECT_EQ(u, (PlanVec{0, 1}));
    PlanVec z{0, 0};
    CommonETCModule::NormalizeVector(z);
    EXPECT_EQ(z, (PlanVec{0, 0}));
}

TEST(PlaneGeometry, IntersectionsAndSegments)
{
    // The odd start value shows whether the output was written. Parallel lines must return false
    // and leave it untouched.
    PlanPoint x{-7, -7};
    EXPECT_TRUE(CommonETCModule::IntersectLines({0, 0}, {10, 0}, {5, -5}, {5, 5}, x));
    EXPECT_EQ(x, (PlanPoint{5, 0}));
    x = {-7, -7};
    EXPECT_FALSE(CommonETCModule::IntersectLines({0, 0}, {10, 0}, {0, 5}, {10, 5}, x));
    EXPECT_EQ(x, (PlanPoint{-7, -7}));
    // Almost parallel lines may be either refused or solved; the test rules out just a success
    // with a negative x. The call stands left of && so that x is read after it has been written.
    EXPECT_FALSE(CommonETCModule::IntersectLines({0, 0}, {1, 0}, {0, 0}, {INT32_MAX, 1}, x) && x.x < 0)
        << "a far intersection never wraps";

    // The tolerance also reaches past the ends: (12, 1) is 2 beyond the end and passes, (14, 0) is
    // 4 beyond and fails.
    EXPECT_TRUE(CommonModule::IsPointOnSegment({12, 1}, {0, 0}, {10, 0}, 3));
    EXPECT_FALSE(CommonModule::IsPointOnSegment({14, 0}, {0, 0}, {10, 0}, 3));
    // A segment of zero length contains nothing, not even its own point.
    EXPECT_FALSE(CommonModule::IsPointOnSegment({0, 0}, {0, 0}, {0, 0}, 3));
    const PointArray sq = pts({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // The line at y = 5 crosses the right and the left side. The left side is the closing edge
    // from the last point to the first, so the open polyline gives 1.
    EXPECT_EQ(CommonModule::IntersectPolylineWithLine(sq, 4, true, {-5, 5}, {15, 5}), 2);
    EXPECT_EQ(CommonModule::IntersectPolylineWithLine(sq, 4, false, {-5, 5}, {15, 5}), 1);
    EXPECT_EQ(CommonModule::IntersectPolylineWithLine(sq, 1, true, {-5, 5}, {15, 5}), 0);
}

TEST(PlaneGeometry, Offsets)
{
    PlanPoint out;
    CommonETCModule::OffsetCornerPoint({0, 0}, {0, 1000}, {1000, 0}, 100, 100, out);
    EXPECT_EQ(out, (PlanPoint{100, 100}));
    PointArray sq = pts({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
    // One distance per edge, so four edges need an upper bound of 3.
    vb::Array<int32_t> d(3);
    for (int32_t& v : d)
        v = 100;
    // Works in place. For points in this order a positive distance moves each edge inwards, which
    // turns the side of 1000 into 800.
    CommonETCModule::OffsetPolygon(sq, 4, d);
    EXPECT_EQ(sq, pts({{100, 100}, {900, 100}, {900, 900}, {100, 900}}));
    CommonETCModule::OffsetCornerPoint({5, 5}, {5, 5}, {10, 5}, 100, 100, out);
    EXPECT_EQ(out, (PlanPoint{5, 5})) << "a repeated point stays where it is";

    PlanPoint p{0, 0}, q{1000, 0};
    // The change is split evenly between both ends: from 1000 to 900 each end moves in by 50. A
    // target longer than the segment pushes the ends outwards, as the second case shows with 100
    // becoming 200.
    CommonETCModule::ShortenSegmentTo(p, q, 900);
    EXPECT_EQ(p, (PlanPoint{50, 0}));
    EXPECT_EQ(q, (PlanPoint{950, 0}));
    p = {0, 0};
    q = {0, 100};
    CommonETCModule::ShortenSegmentTo(p, q, 200);
    EXPECT_EQ(p, (PlanPoint{0, -50}));
    EXPECT_EQ(q, (PlanPoint{0, 150}));
}

class StoreyLevelsTest : public ModelTest {};

TEST_F(StoreyLevelsTest, LevelsHeightsAndBases)
{
    // Storey 1 stands apart from the running sum. The others add up from the heights below: 400 +
    // 3000 = 3400, then 6200, and 9000 for storey 4, the top of storey 3.
    EXPECT_EQ(CommonETCModule::GetStoreyBaseLevel(1), 505);
    EXPECT_EQ(CommonETCModule::GetStoreyBaseLevel(2), 3400);
    EXPECT_EQ(CommonETCModule::GetStoreyBaseLevel(3), 6200);
    EXPECT_EQ(CommonETCModule::GetStoreyBaseLevel(0), 0);
    EXPECT_EQ(CommonETCModule::GetStoreyBaseLevel(4), 9000);
    const int32_t heights[] = {400, 3000, 2800, 2800};
    for (int16_t k = 0; k <= 3; ++k)
        EXPECT_EQ(CommonETCModule::GetStoreyHeight(k), heights[k]);
    // Storey 4 has a base level but no height, since no level follows it.
    EXPECT_EQ(CommonETCModule::GetStoreyHeight(4), 0);
    EXPECT_EQ(CommonETCModule::GetFloorLevel(5), 0);
    EXPECT_EQ(CommonETCModule::GetFloorLevel(-1), 0);
    // The level table is global, so the changed entry is put back at the end for the tests that
    // follow.
    const float saved = gFloorLevel(2);
    // Both test values are exact in a float, so they are true halves: 2800.5 goes to the even 2800
    // and 2801.5 to the even 2802.
    gFloorLevel(2) = 2800.5f;
    EXPECT_EQ(CommonETCModule::GetFloorLevel(2), 2800);
    gFloorLevel(2) = 2801.5f;
    EXPECT_EQ(CommonETCModule::GetFloorLevel(2), 2802);
    gFloorLevel(2) = saved;
}

TEST_F(StoreyLevelsTest, PlanesAndRoofHeights)
{
    // The second coordinate of these points is the height and the third is the plan's y. The plane
    // rises 500 over a depth of 1000, so at y = 500 it is 250 high.
    vb::Array<PlanPoint3> p(2);
    p[0] = {0, 0, 0};
    p[1] = {1000, 0, 0};
    p[2] = {0, 500, 1000};
    double a, b, c, d;
    CommonETCModule::PlaneFromPoints(p, a, b, c, d);
    EXPECT_NEAR(CommonETCModule::PlaneHeightAt(a, b, c, d, {0, 500}), 250, 1e-9);

    const int16_t roof = makeElement(10, ObjKind::YanePlane, 2);
    YanePlaneRec& rec = gYaneRec[gDrawNode[roof].RecIndex];
    rec.PlaneA = a, rec.PlaneB = b, rec.PlaneC = c, rec.PlaneD = d;
    // The plane's height is relative. The roof has code 2, its storey, and rests on the base level
    // of the storey above, 6200.
    EXPECT_EQ(CommonETCModule::GetRoofHeightAt({0, 500}, roof), 250 + 6200);

    // Collinear points and a vertical plane give the fallbacks, not NaN.
    p[2] = {2000, 0, 0};
    CommonETCModule::PlaneFromPoints(p, a, b, c, d);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(d, 0);
    // The second coefficient belongs to the height and would be the divisor. When it is 0 the
    // plane is vertical and 0 is returned.
    EXPECT_EQ(CommonETCModule::PlaneHeightAt(1, 0, 0, 5, {3, 4}), 0);
}

TEST_F(StoreyLevelsTest, StairRecordsFromTheOutline)
{
    gModule = 910;
    struct Case {
        int16_t shape;
        int16_t sideA, sideB, steps;
    };
    // Outline P0 (0,0), P1 (2730,0), P2 (2730,900), P3 (0,910).
    const Case cases[] = {{0, 910, 900, 12}, {3, 910, 900, 12}, {1, 2730, 910, 3}, {6, 2730, 900, 3}, {4, 910, 900, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        const int16_t n = CommonETCModule::AddDrawLink(1);
        DrawNode& d = gDrawNode[n];
        d.Kind = ObjKind::Kaidan;
        // The shape is held in the low part of the code. The extra 0x100 must not disturb its
        // reading, yet CodeCopy has to keep it.
        d.Code = int16_t(0x100 | c.shape);
        d.Points = pts({{0, 0}, {2730, 0}, {2730, 900}, {0, 910}});
        d.PointCount = 4;
        CommonModule::CreateKaidanRecord(n);
        const KaidanRec& r = gKaidanRec[d.RecIndex];
        EXPECT_EQ(r.Owner, n);
        EXPECT_EQ(r.CodeCopy, d.Code);
        EXPECT_EQ(r.SheetId, -1);
        EXPECT_EQ(r.Width, c.sideA);
        EXPECT_EQ(r.Depth, c.sideB);
        EXPECT_EQ(r.Steps, c.steps);
    }
    // Code 0 means shape 0, which gives 12 steps with a module of 910, so the 0 expected below is
    // due to the missing module and not to the shape.
    gModule = 0;
    const int16_t n = CommonETCModule::AddDrawLink(1);
    gDrawNode[n].Code = 0;
    gDrawNode[n].Points = pts({{0, 0}, {2730, 0}, {2730, 900}, {0, 910}});
    CommonModule::CreateKaidanRecord(n);
    EXPECT_EQ(gKaidanRec[gDrawNode[n].RecIndex].Steps, 0) << "no module, no division by zero";
    gModule = 910;
}

TEST_F(StoreyLevelsTest, FixtureBottomLevels)
{
    gBihinDef.redim(0);
    gBihinDef[0] = BihinDef{300, QStringLiteral("棚"), {}, 0, 600, 1, 0};
    const int16_t n = makeElement(11, ObjKind::Bihin, 300);
    gDrawNode[n].Points = pts({{100, 100}, {700, 100}});
    gDrawNode[n].PointCount = 2;
    NaikanBihinRec& in = gNaikanBihin[gDrawNode[n].RecIndex];

    // Mode 2 takes the offset as the final level, so the storey makes no difference.
    in.HeightMode = 2;
    in.Offset = 1200;
    for (int16_t s : {1, 2, 3}) {
        int16_t storey = s;
        EXPECT_EQ(CommonETCModule::GetBihinBottomLevel(n, storey), 1200);
    }
    // Mode 3 starts from the storey's base level; with an offset of 0 it is exactly 3400 for
    // storey 2.
    in.HeightMode = 3;
    in.Offset = 0;
    int16_t storey = 2;
    EXPECT_EQ(CommonETCModule::GetBihinBottomLevel(n, storey), 3400);
    // An unknown mode gives 0 instead of falling back to one of the others.
    in.HeightMode = 9;
    EXPECT_EQ(CommonETCModule::GetBihinBottomLevel(n, storey), 0);

    // Floor mode: the room under the fixture on storey 2 lifts it by its floor height.
    const int16_t room = makeElement(2, ObjKind::Room);
    // The outline encloses both points of the fixture, (100, 100) and (700, 100). Without that the
    // room would not be found and its floor height would not count.
    gDrawNode[room].Points = pts({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
    gDrawNode[room].PointCount = 4;
    gRoomRec[gDrawNode[room].RecIndex].FloorHeight = 50;
    gRoomRec[gDrawNode[room].RecIndex].WallHeight = 2400;
    in.HeightMode = 0;
    // The same offset works in opposite directions: added to the floor at 3450 in floor mode,
    // taken off below the wall top in ceiling mode.
    in.Offset = 10;
    EXPECT_EQ(CommonETCModule::GetBihinBottomLevel(n, storey), 3400 + 50 + 10);
    // Ceiling mode: hung below the wall top, scaled by its own height.
    in.HeightMode = 1;
    in.OwnHeight = 300;
    // The wall top is 3450 + 2400 = 5850; less the own height of 300 and the offset of 10 this
    // leaves 5540.
    EXPECT_EQ(CommonETCModule::GetBihinBottomLevel(n, storey), 3450 + 2400 - 300 - 10);
    gBihinDef[0].Height = 0;
    // With a definition height of 0 the own height drops out altogether, which gives 5840.
    EXPECT_EQ(CommonETCModule::GetBihinBottomLevel(n, storey), 3450 + 2400 - 10) << "definition height 0";
    // A fixture without a definition is at 0; the storey of a list-11 fixture is 1.
    gDrawNode[n].Code = 301;
    EXPECT_EQ(CommonETCModule::GetBihinBottomLevel(n, storey), 0);
    EXPECT_EQ(CommonETCModule::GetObjectStorey(n), 1);
}

class StoreysTest : public ModelTest {};

TEST_F(StoreysTest, ListsAndStoreys)
{
    // Out-of-range storeys go to 3, and that includes 0, which does not become 1.
    for (int16_t s : {0, 3, 7})
        EXPECT_EQ(CommonETCModule::ClampStorey(s), 3);
    EXPECT_EQ(CommonETCModule::ClampStorey(2), 2);
    // Storey 0 is clamped to 3 first, hence list 6, the last of the door and window lists 4 to 6.
    EXPECT_EQ(CommonETCModule::GetTateguListOfStorey(0), 6);
    EXPECT_EQ(CommonETCModule::GetTateguListOfStorey(1), 4);
    EXPECT_EQ(CommonETCModule::GetKabeListOfStorey(2), 8);
    EXPECT_EQ(CommonETCModule::GetStoreyListBAlias(9), 9);
    // Lists 1 to 9 are three runs of storeys 1 to 3, and list 11 belongs to storey 1. The
    // remaining lists have no storey of their own and give 0.
    const int16_t expected[16] = {0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 0, 1, 0, 0, 0, 0};
    for (int16_t l = 0; l <= 15; ++l)
        EXPECT_EQ(CommonETCModule::GetStoreyOfList(l), expected[l]) << l;

    EXPECT_EQ(CommonETCModule::GetObjectStorey(-1), 0);
    // List 10 has no storey, so a roof element's storey comes from its code, here 2.
    const int16_t roof = makeElement(10, ObjKind::Noki, 2);
    EXPECT_EQ(CommonETCModule::GetObjectStorey(roof), 2);
    // For a fixture the code is a catalogue number, so the storey has to come from the list.
    const int16_t fixture = makeElement(1, ObjKind::Bihin, 250);
    EXPECT_EQ(CommonETCModule::GetObjectStorey(fixture), 1);
    // A foundation also carries a small code, but it is not read as a storey: the result is 0, not
    // 3.
    const int16_t kiso = makeElement(14, ObjKind::Kiso, 3);
    EXPECT_EQ(CommonETCModule::GetObjectStorey(kiso), 0);
    const int16_t hidden = makeElement(10, ObjKind::Noki, 2);
    // The same eave that gave 2 above gives 0 once hidden, because the flag is looked at before
    // the code.
    gDrawNode[hidden].Kind |= KindFlag::Hidden;
    EXPECT_EQ(CommonETCModule::GetObjectStorey(hidden), 0);
}

TEST_F(StoreysTest, LayerTables)
{
    // Neither storey 4, outside the table, nor an empty table raises an error; both read as 0.
    EXPECT_EQ(FileIOModule::GetStoreyTableValue(4, 0), 0);
    EXPECT_EQ(FileIOModule::GetStoreyTableValue(2, 0), 0);
    KaiLayerRec& t = gKaiLayers[2];
    t.Count = 3;
    t.Values.redim(2);
    t.Values[0] = 99;
    t.Values[2] = 120;
    EXPECT_EQ(FileIOModule::GetStoreyTableValue(2, 2), 120);
    // An index of -1 asks whether any entry from 1 upwards is set, and the answer is -1 for yes.
    EXPECT_EQ(FileIOModule::IsStoreyTableSet(2, -1), -1);
    t.Values[2] = 0;
    EXPECT_EQ(FileIOModule::IsStoreyTableSet(2, -1), 0) << "index 0 is never looked at";
    // This query has a side effect: asking for index 7 lengthens the table to that bound and keeps
    // its contents.
    EXPECT_EQ(FileIOModule::IsStoreyTableSet(2, 7), 0);
    EXPECT_EQ(t.Values.ubound(), 7);
    // Index 0 is skipped by the scan but can be asked for directly, and its 99 has survived the
    // lengthening.
    EXPECT_EQ(FileIOModule::IsStoreyTableSet(2, 0), -1);
    EXPECT_EQ(FileIOModule::IsStoreyTableSet(1, 0), 0);
    EXPECT_EQ(FileIOModule::GetSheetLabelCount(), 0);
}

TEST(FastLengths, TableLookups)
{
    // Has to run first, since the lookups below read the table. Entry i holds the root of 1 + (i /
    // 4000) squared.
    CommonModule::InitHypotTable();
    EXPECT_FLOAT_EQ(gHypotTable[0], 1.0f);
    EXPECT_NEAR(gHypotTable[4000], std::sqrt(2.0), 1e-6);
    // The longer side is multiplied by the entry for the ratio of the sides: 3 / 4 * 4000 = 3000,
    // whose value 1.25 gives 5.
    EXPECT_FLOAT_EQ(CommonModule::FastHypot(3, 4), 4 * gHypotTable[3000]);
    EXPECT_NEAR(CommonModule::FastHypot(3, 4), 5.0, 1e-4);
    EXPECT_EQ(CommonModule::FastHypot(0, 0), 0.0f);
    // Signs are dropped and equal sides use the root of 2 exactly, hence the strict comparison.
    EXPECT_EQ(CommonModule::FastHypot(-2, 2), 2.0f * 1.4142135623731f);
    EXPECT_EQ(CommonModule::FastHypot(1, 0), 1.0f);
    // A zero vector gives 0 instead of a division by zero, so scaling by the result leaves it at
    // zero.
    EXPECT_EQ(CommonModule::FastInvHypot3(0, 0, 0), 0.0f);
    // The allowed error is relative, one part in ten thousand: 7e-4 for the length 7 and 1e-4 / 7
    // for its inverse.
    EXPECT_NEAR(CommonModule::FastHypot3(2, 3, 6), 7.0, 7e-4);
    EXPECT_NEAR(CommonModule::FastInvHypot3(2, 3, 6), 1.0 / 7, 1e-4 / 7);
}

TEST(ViewMapping, PointsRegionsMatrixAndPens)
{
    platform::PictureBox canvas;
    canvas.resize(200, 100);
    // One pixel covers 27 plan units and the left edge is at 1000. So 1040 lies 40 / 27 = 1.48
    // pixels in and lands on pixel 1.
    canvas.Scale(1000, 0, 1000 + 200 * 27, 100 * 27);
    CommonETCModule::ToViewPoints(canvas, pts({{1040, 0}, {1000 + 27 * 10, 54}}), 2, 27, 27);
    // Two points give an upper bound of 2, which leaves one spare slot at the end.
    ASSERT_EQ(gViewPoints.ubound(), 2);
    EXPECT_EQ(gViewPoints[0], (platform::GdiPoint{1, 0}));
    EXPECT_EQ(gViewPoints[1], (platform::GdiPoint{10, 2}));

    const platform::Region rgn =
        CommonModule::MakeViewPolygonRegion(canvas, pts({{1000, 0}, {1000 + 2700, 0}, {1000 + 2700, 1350}}), 3);
    // In pixels the triangle has corners (0, 0), (100, 0) and (100, 50). At x = 80 it reaches down
    // to 40, so y = 10 is inside; at x = 10 it ends at 5, so y = 40 is outside.
    EXPECT_NE(CommonModule::PtInRegionSafe(rgn, 80, 10), 0);
    EXPECT_EQ(CommonModule::PtInRegionSafe(rgn, 10, 40), 0);
    EXPECT_EQ(CommonModule::PtInRegionSafe(platform::Region{}, 80, 10), 0);

    Matrix3 m;
    CommonModule::SetIdentityMatrix(m);
    CommonModule::MakeViewMatrix(canvas, m);
    // The shift stands in the last row, so points are multiplied as rows from the left, the same
    // convention the placement matrices use.
    EXPECT_DOUBLE_EQ(m[2][0], -1000 * m[0][0]);
    // Both the pixel width and the plan width are counted with one added, 201 over 5401, so the
    // scale is not exactly 1 / 27.
    EXPECT_NEAR(m[0][0], 201.0 / 5401.0, 1e-12);

    QImage img(10, 10, QImage::Format_RGB32);
    platform::Dc dc(&img);
    // Kept to prove that the pops lead back to the very pen that was selected before the first
    // push.
    const platform::Pen original = dc.currentPen();
    EXPECT_TRUE(CommonModule::PushPen(dc, 0, 0xFF, 1));
    EXPECT_TRUE(CommonModule::PushPen(dc, 0, 0xFF00, 3));
    EXPECT_EQ(dc.currentPen().style & platform::PS_GEOMETRIC, platform::PS_GEOMETRIC);
    EXPECT_TRUE(CommonModule::PushPen(dc, 0, 0xFF0000, 1));
    for (int i = 0; i < 3; ++i)
        CommonModule::PopPen(dc);
    EXPECT_EQ(dc.currentPen(), original);
    EXPECT_EQ(gPenStackTop, 0);
    // Popping an empty stack must not take the counter below 0, or the next push would write
    // before the array.
    CommonModule::PopPen(dc);
    EXPECT_EQ(gPenStackTop, 0);
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(CommonModule::PushPen(dc, 0, 0, 1));
    EXPECT_FALSE(CommonModule::PushPen(dc, 0, 0, 1)) << "a seventh pen is refused";
    // Six pops suffice, so the refused push has taken no place on the stack.
    for (int i = 0; i < 6; ++i)
        CommonModule::PopPen(dc);
    EXPECT_EQ(dc.currentPen(), original);

    // Returns the previous mode, so the second call reports 2 and leaves the mode at 0 again.
    EXPECT_EQ(CommonModule::SetHighlightAllMode(2), 0);
    EXPECT_EQ(CommonModule::SetHighlightAllMode(0), 2);
}

TEST(Placement, MatricesAndTransforms)
{
    Matrix3 id, b{}, c{};
    CommonModule::SetIdentityMatrix(id);
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            b[r][k] = r * 3 + k + 1;
    CommonVozurModule::MultiplyMatrix3(id, b, c);
    EXPECT_EQ(c, b);

    Matrix3 a = b, t;
    CommonModule::SetIdentityMatrix(t);
    t[2][0] = 10;
    t[2][1] = 20;
    // The last column is made 0, 0, 1 so that the matrix is a plain placement. With the old 3 in
    // the first row the shift would leak in: 1 + 3 * 10 = 31 instead of 1.
    b[0][2] = b[1][2] = 0;
    b[2][2] = 1;
    a = b;
    // The result goes into one of the inputs. This works only if the product is finished before it
    // is stored, because later cells still need the old values.
    CommonVozurModule::MultiplyMatrix3(a, t, a);
    EXPECT_EQ(a[2][0], b[2][0] + 10);
    EXPECT_EQ(a[2][1], b[2][1] + 20);
    EXPECT_EQ(a[0][0], b[0][0]);

    Matrix3 m;
    CommonModule::SetIdentityMatrix(m);
    CommonVozurModule::ComposePlacementMatrix(0, 0, 0, 0, 1, 1, 1, 0, 300, -400, m);
    EXPECT_EQ(m, t = [] {
        Matrix3 x;
        CommonModule::SetIdentityMatrix(x);
        x[2][0] = 300;
        x[2][1] = -400;
        return x;
    }());
    CommonModule::SetIdentityMatrix(m);
    // The cosine is 0 and the sine 1, a quarter turn that takes the x axis to the y axis: (1000,
    // 0) becomes (0, 1000).
    CommonVozurModule::ComposePlacementMatrix(0, 0, 0, 0, 1, 1, 0, 1, 0, 0, m);
    PointArray p = pts({{1000, 0}});
    CommonVozurModule::TransformPointsInPlace(m, p, 1);
    EXPECT_EQ(p[0], (PlanPoint{0, 1000}));

    CommonModule::SetIdentityMatrix(m);
    // The extreme values show that the way through double neither loses digits nor overflows.
    PointArray q = pts({{-3, 7}, {INT32_MIN, INT32_MAX}, {0, -1}});
    const PointArray copy = q;
    CommonVozurModule::TransformPointsInPlace(m, q, 3);
    EXPECT_EQ(q, copy);
    // Rounding differs from Midpoint here: 2.5 becomes 3, not 2, and -2.5 becomes -2.
    m[2][0] = 0.5;
    m[2][1] = -2.5;
    PointArray h = pts({{2, 0}, {-3, 0}});
    CommonVozurModule::TransformPointsInPlace(m, h, 2);
    EXPECT_EQ(h[0], (PlanPoint{3, -2})) << "halves go up";
    EXPECT_EQ(h[1], (PlanPoint{-2, -2}));

    CommonModule::SetIdentityMatrix(m);
    const PointArray poly = CommonVozurModule::TransformPolygon(m, pts({{1, 2}, {3, 4}, {5, 6}}), 3);
    // The returned array has one slot more than the points, left at (0, 0).
    ASSERT_EQ(poly.ubound(), 3);
    EXPECT_EQ(poly[3], (PlanPoint{0, 0}));
    EXPECT_EQ(poly[2], (PlanPoint{5, 6}));
}

TEST(Placement, PlaneFromTriangle)
{
    vb::Array<PlanPoint3> p(2);
    p[0] = {0, 100, 0};
    p[1] = {1000, 100, 0};
    p[2] = {1000, 100, 1000};
    std::array<double, 4> plane{};
    CommonVozurModule::PlaneFromTriangle(p, plane);
    EXPECT_EQ(plane[0], 0.0);
    // The sign of the normal depends on the order of the corners, so just its size is checked. The
    // distance below follows that sign, which makes the plane equation hold either way.
    EXPECT_EQ(std::fabs(plane[1]), 1.0) << "snapped, never 0.9999999999";
    EXPECT_EQ(plane[2], 0.0);
    EXPECT_DOUBLE_EQ(plane[3], -100 * plane[1]);

    // The third corner now lies in line with the others, so there is no plane and all four values
    // must be 0.
    p[2] = {2000, 100, 0};
    plane = {};
    CommonVozurModule::PlaneFromTriangle(p, plane);
    EXPECT_EQ(plane[0], 0.0);
    EXPECT_EQ(plane[1], 0.0);
    EXPECT_EQ(plane[2], 0.0);
    EXPECT_EQ(plane[3], 0.0);
}

TEST(LayerCodes, PackAndUnpack)
{
    // The storey counts in steps of 32 with the list below it: 2 * 32 + 11 = 75.
    EXPECT_EQ(CommonVozurModule::MakeLayerCode(11, 2), 75);
    EXPECT_EQ(CommonVozurModule::GetLayerStorey(75), 2);
    EXPECT_EQ(CommonVozurModule::GetLayerList(75), 11);
    // Bits from 256 upwards are not part of the storey; dividing alone would give 10.
    EXPECT_EQ(CommonVozurModule::GetLayerStorey(256 + 75), 2);
    // 2000 * 32 + 1 = 64001 does not fit into 16 bits and must raise an error, not wrap.
    EXPECT_THROW(CommonVozurModule::MakeLayerCode(1, 2000), vb::RuntimeError);
    const int16_t saved = gCurLayer;
    gCurLayer = 75;
    // Argument 1 asks for the storey part and 0 for the whole code. For a code without a storey
    // part, such as 3, both give the code itself.
    EXPECT_EQ(CommonVozurModule::GetCurrentLayerList(1), 2);
    EXPECT_EQ(CommonVozurModule::GetCurrentLayerList(0), 75);
    gCurLayer = 3;
    EXPECT_EQ(CommonVozurModule::GetCurrentLayerList(1), 3);
    EXPECT_EQ(CommonVozurModule::GetCurrentLayerList(0), 3);
    // 44 is 32 + 12, so list 12 is recognised with a storey part as well as without.
    for (int16_t code : {12, 44}) {
        gCurLayer = code;
        EXPECT_EQ(CommonVozurModule::IsLayer10To12(-1), -1) << code;
    }
    gCurLayer = 13;
    EXPECT_EQ(CommonVozurModule::IsLayer10To12(-1), 0);
    gCurLayer = saved;
}
