// Room outlines, the storey perimeter element and roof join lines, on the
// element store.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "plan/geometry/outline_loops.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/hit/hit_test.h"
#include "plan/polygons/edge_list.h"
#include "plan/geometry/layer_codes.h"
#include "plan/derived/perimeter.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"

using namespace GaisyuModule;

namespace {

using Poly = std::vector<PlanPoint>;

// Corners start at (x1, y1) and go along x first. The outlines under test come back with the same
// start and direction, so the tests can compare whole point lists without rotating or reversing
// them.
Poly rect(int x1, int y1, int x2, int y2) { return {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}; }

// Links a new node into the list and returns its index, which the tests keep to find or change the
// element later. The check is non-fatal because gtest's ASSERT macros cannot be used in a function
// that returns a value.
int16_t addElement(int16_t list, int16_t kind, const Poly& pts, int16_t code = 0)
{
    const int16_t n = CommonETCModule::AddDrawLink(list);
    EXPECT_NE(n, -1);
    DrawNode& node = gDrawNode[n];
    // The kind is stored as given, so a caller can pass flags along with it, as in ObjKind::Kabe |
    // KindFlag::Selected.
    node.Kind = kind;
    node.Code = code;
    // The argument is the highest index, not the size: four points give redim(3) and the slots 0
    // to 3.
    node.Points.redim(int32_t(pts.size()) - 1);
    for (size_t i = 0; i < pts.size(); ++i)
        node.Points[int(i)] = pts[i];
    node.PointCount = int16_t(pts.size());
    return n;
}

Poly pointsOf(int16_t n)
{
    const DrawNode& node = gDrawNode[n];
    // PointCount, not the length of the array, says how many points are valid, so the copy stops
    // there.
    return Poly(node.Points.begin(), node.Points.begin() + node.PointCount);
}

int countKind(int16_t list, int16_t kind)
{
    // The chain starts at First, follows Next and ends at -1; an empty list therefore counts 0.
    int c = 0;
    for (int16_t n = Drawlinks[list].First; n != -1; n = gDrawNode[n].Next)
        if (IsKindOf(gDrawNode[n], kind))
            ++c;
    return c;
}

class PerimeterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The store is global, so elements of an earlier test would otherwise still be in the
        // lists and change outlines and counts.
        ResetObjectStore();
        gCurLayer = 1;
    }
};

} // namespace

TEST_F(PerimeterTest, RoomsOutlineOfTwoRoomsSideBySide)
{
    // The two rooms share the side x = 1000. It drops out of the outline, and so do the points
    // (1000, 0) and (1000, 1000), which then lie in the middle of straight sides; four corners
    // remain.
    addElement(1, ObjKind::Room, rect(0, 0, 1000, 1000));
    addElement(1, ObjKind::Room, rect(1000, 0, 2000, 1000));
    vb::Array<PlanPoint> P;
    int16_t n = 0;
    GetRoomsOutlineAll(1, P, n);
    EXPECT_EQ(Poly(P.begin(), P.begin() + n), rect(0, 0, 2000, 1000));
    GetRoomsOutline(1, P, n);
    EXPECT_EQ(Poly(P.begin(), P.begin() + n), rect(0, 0, 2000, 1000));
}

TEST_F(PerimeterTest, RoomOutlineVariantsChooseTheirRooms)
{
    addElement(1, ObjKind::Room, rect(0, 0, 1000, 1000));
    // Code 0x100 separates the two variants: GetRoomsOutlineAll leaves this room out and ends at x
    // = 1000, GetRoomsOutline takes it and reaches x = 2000.
    const int16_t noCeiling = addElement(1, ObjKind::Room, rect(1000, 0, 2000, 1000), 0x100);
    vb::Array<PlanPoint> P;
    int16_t n = 0;
    GetRoomsOutlineAll(1, P, n);
    EXPECT_EQ(Poly(P.begin(), P.begin() + n), rect(0, 0, 1000, 1000));
    GetRoomsOutline(1, P, n);
    EXPECT_EQ(Poly(P.begin(), P.begin() + n), rect(0, 0, 2000, 1000));

    gDrawNode[noCeiling].Code = 12; // type 12: the first takes it, the second not
    GetRoomsOutlineAll(1, P, n);
    EXPECT_EQ(Poly(P.begin(), P.begin() + n), rect(0, 0, 2000, 1000));
    GetRoomsOutline(1, P, n);
    EXPECT_EQ(Poly(P.begin(), P.begin() + n), rect(0, 0, 1000, 1000));

    // A deleted-for-undo room takes no part.
    gDrawNode[noCeiling].Kind = ObjKind::Room | KindFlag::Hidden;
    GetRoomsOutlineAll(1, P, n);
    EXPECT_EQ(Poly(P.begin(), P.begin() + n), rect(0, 0, 1000, 1000));
}

TEST_F(PerimeterTest, ClosetInsideAHallLeavesNoHole)
{
    addElement(1, ObjKind::Room, rect(0, 0, 4000, 3000));
    // The closet touches no side of the hall, so its outline would be a loop of its own; the
    // result must hold the hall's four corners and nothing more.
    addElement(1, ObjKind::Room, rect(1000, 1000, 2000, 2000));
    vb::Array<PlanPoint> P;
    int16_t n = 0;
    GetRoomsOutlineAll(1, P, n);
    EXPECT_EQ(Poly(P.begin(), P.begin() + n), rect(0, 0, 4000, 3000));
}

TEST_F(PerimeterTest, EmptyListGivesNoOutline)
{
    vb::Array<PlanPoint> P;
    // Starting from 5 shows that the call itself sets the count to 0 when there is no room.
    int16_t n = 5;
    GetRoomsOutlineAll(2, P, n);
    EXPECT_EQ(n, 0);
    // A lone triangle is returned although it has only three corners.
    addElement(2, ObjKind::Room, {{0, 0}, {1000, 0}, {0, 1000}});
    GetRoomsOutlineAll(2, P, n);
    EXPECT_EQ(n, 3);
}

TEST_F(PerimeterTest, StoreyPerimeterElement)
{
    addElement(1, ObjKind::Room, rect(0, 0, 1000, 1000));
    addElement(1, ObjKind::Room, rect(1000, 0, 2000, 1000));
    // The first argument is the storey, whose rooms are on the list of the same number; the second
    // is the list that receives the element. Storey 1 goes with list 7 here, storey 2 with list 8
    // further down.
    MakeStoreyPerimeter(1, 7);
    EXPECT_EQ(countKind(7, ObjKind::Gaisyu), 1);
    const int16_t e = FindStoreyPerimeter(1);
    ASSERT_NE(e, -1);
    EXPECT_EQ(pointsOf(e), rect(0, 0, 2000, 1000));
    // Generated = -1 marks the element as derived. The test with the emptied storey relies on this
    // mark to tell what may be deleted.
    EXPECT_EQ(gDrawNode[e].Generated, -1);
    EXPECT_EQ(gDrawNode[e].Kind, ObjKind::Gaisyu);
    // The perimeter has no record of its own kind, only the node and its points.
    EXPECT_EQ(gDrawNode[e].RecIndex, -1);

    // Rebuilding reuses the element.
    MakeStoreyPerimeter(1, 7);
    EXPECT_EQ(FindStoreyPerimeter(1), e);
    EXPECT_EQ(Drawlinks[7].Count, 1);

    // A third room makes six corners.
    addElement(1, ObjKind::Room, rect(0, 1000, 500, 1500));
    MakeStoreyPerimeter(1, 7);
    EXPECT_EQ(FindStoreyPerimeter(1), e);
    EXPECT_EQ(pointsOf(e),
              (Poly{{0, 0}, {2000, 0}, {2000, 1000}, {500, 1000}, {500, 1500}, {0, 1500}}));

    // Rooms without walls, of type 12 or 13, do not widen it.
    addElement(1, ObjKind::Room, rect(2000, 0, 3000, 1000), 0x80);
    addElement(1, ObjKind::Room, rect(-1000, 0, 0, 1000), 12);
    addElement(1, ObjKind::Room, rect(0, -1000, 1000, 0), 13);
    MakeStoreyPerimeter(1, 7);
    EXPECT_EQ(pointsOf(e).size(), 6u);

    const PlanRegion r = CreateStoreyPerimeterRgn(1, 0);
    EXPECT_TRUE(r.contains(100, 100));
    // (1000, 1200) is within the bounding box but in the notch right of the third room, so the
    // region has to follow the L-shape.
    EXPECT_FALSE(r.contains(1000, 1200));
}

TEST_F(PerimeterTest, FindPerimeterOfOtherStoreys)
{
    // A storey without a perimeter element gives -1 whatever its number, and the region made for
    // it is null.
    EXPECT_EQ(FindStoreyPerimeter(0), -1);
    EXPECT_EQ(FindStoreyPerimeter(4), -1);
    EXPECT_EQ(FindStoreyPerimeter(2), -1);
    EXPECT_TRUE(CreateStoreyPerimeterRgn(4, 0).isNull());
}

TEST_F(PerimeterTest, StoreyWithoutRoomsLosesOnlyItsDerivedElements)
{
    addElement(2, ObjKind::Room, rect(0, 0, 1000, 1000));
    MakeStoreyPerimeter(2, 8);
    ASSERT_NE(FindStoreyPerimeter(2), -1);
    // Another derived element of the list, a user's wall (selected) and an
    // unselected one.
    const int16_t derived = addElement(8, ObjKind::Kabe, {{0, 0}, {1000, 0}});
    // Set by hand, this makes an ordinary wall count as derived, so the rebuild without rooms has
    // to delete it along with the perimeter.
    gDrawNode[derived].Generated = -1;
    // The Selected flag and the entry in the selection chain are separate things; addElement sets
    // just the flag, so AddToSelection follows.
    const int16_t userWall = addElement(8, ObjKind::Kabe | KindFlag::Selected, {{0, 0}, {0, 1000}});
    CommonETCModule::AddToSelection(userWall);
    CommonETCModule::AddToSelection(derived);
    const int16_t other = addElement(8, ObjKind::Kabe, {{5, 0}, {5, 1000}});

    // All rooms of storey 2 go.
    for (int16_t n = Drawlinks[2].First; n != -1;) {
        // The successor is read before the deletion, because afterwards the node is no longer part
        // of this list and its Next cannot be followed.
        const int16_t next = gDrawNode[n].Next;
        CommonETCModule::DeleteDrawObject(n);
        n = next;
    }
    MakeStoreyPerimeter(2, 8);
    EXPECT_EQ(FindStoreyPerimeter(2), -1);
    EXPECT_EQ(Drawlinks[8].Count, 2);
    std::vector<int16_t> left;
    for (int16_t n = Drawlinks[8].First; n != -1; n = gDrawNode[n].Next)
        left.push_back(n);
    // The comparison is in chain order, where other comes before userWall although it was added
    // later.
    EXPECT_EQ(left, (std::vector<int16_t>{other, userWall}));
    // The user's selection is untouched; the deleted element left the chain.
    EXPECT_EQ(gSelectChain[8].First, userWall);
    EXPECT_EQ(gSelectChain[8].Count, 1);
}

TEST_F(PerimeterTest, StoreyRoomsRegion)
{
    const int16_t a = addElement(1, ObjKind::Room, rect(0, 0, 1000, 1000));
    addElement(1, ObjKind::Room, rect(2000, 0, 3000, 1000), 0x80);
    const PlanRegion r = CreateStoreyRoomsRgn(1, 0);
    EXPECT_TRUE(r.contains(500, 500));
    EXPECT_FALSE(r.contains(2500, 500));
    // Room a was the only one that counted, as the 0x80 room is left out. With its layer entry at
    // 0 no room remains, and the result is a null region.
    gNodeLayer[a] = 0;
    EXPECT_TRUE(CreateStoreyRoomsRgn(1, 0).isNull());
}

TEST_F(PerimeterTest, RoofJoinLinesPairPiecesOfOneStorey)
{
    // Two pieces of storey 2 sharing (1000,0)-(1000,2000), one of storey 1
    // touching it.
    const int16_t planeA = addElement(10, ObjKind::YanePlane, rect(0, 0, 1000, 2000));
    const int16_t planeB = addElement(10, ObjKind::YanePlane, rect(1000, 0, 2000, 2000));
    const int16_t p1 = addElement(13, ObjKind::YanePlane, rect(0, 0, 1000, 2000), 2);
    gDrawNode[p1].QueryLink = planeA;
    const int16_t p2 = addElement(13, ObjKind::YanePlane, rect(1000, 0, 2000, 2000), 2);
    gDrawNode[p2].QueryLink = planeB;
    // This piece also has a side on x = 1000 and would pair with p1 by position alone. Its Code is
    // 1 instead of 2, so a join with it would be an error and make the count below exceed one.
    const int16_t p3 = addElement(13, ObjKind::YanePlane, rect(1000, 0, 1500, 2000), 1);
    gDrawNode[p3].QueryLink = planeA;

    MakeYaneJoinLines();
    std::vector<int16_t> joins;
    for (int16_t n = Drawlinks[13].First; n != -1; n = gDrawNode[n].Next)
        if (IsKindOf(gDrawNode[n], ObjKind::YaneJoin))
            joins.push_back(n);
    // Fatal, because joins[0] is read right after it.
    ASSERT_EQ(joins.size(), 1u);
    const DrawNode& j = gDrawNode[joins[0]];
    EXPECT_EQ(j.Code, 2);
    EXPECT_EQ(j.Generated, -1);
    EXPECT_EQ(j.PointCount, 2);
    // Which plane ends up in QueryLink and which in Source is left open; comparing sets accepts
    // both orders.
    const std::set<int16_t> planes{j.QueryLink, j.Source};
    EXPECT_EQ(planes, (std::set<int16_t>{planeA, planeB}));
    // Both ends have to lie on x = 1000, so the set shrinks to one value; the order of the ends
    // does not matter.
    const std::set<int> xs{j.Points[0].x, j.Points[1].x};
    EXPECT_EQ(xs, std::set<int>{1000});
}

TEST_F(PerimeterTest, RoofJoinTolerance)
{
    // The first piece ends at x = 1000 and the second starts at 1000 + off: a gap of 2 still gives
    // one join line, a gap of 3 gives none.
    for (auto [off, pairs] : {std::pair{2, 1}, std::pair{3, 0}}) {
        // SetUp runs once for the whole test, so the pieces of the first gap must be cleared here
        // or they would be paired again.
        ResetObjectStore();
        addElement(13, ObjKind::YanePlane, rect(0, 0, 1000, 2000), 3);
        addElement(13, ObjKind::YanePlane, {{1000 + off, 0}, {2000, 0}, {2000, 2000}, {1000 + off, 2000}}, 3);
        MakeYaneJoinLines();
        EXPECT_EQ(countKind(13, ObjKind::YaneJoin), pairs) << off;
    }
}

// Separate buildings and a courtyard: every loop stays in the one perimeter
// element, each once, and its region and area are those of the rooms.
TEST_F(PerimeterTest, SeparateBuildingsAndCourtyardKeepEveryLoop)
{
    struct Case {
        const char* what;
        std::vector<Poly> rooms;
        std::vector<Poly> loops; // as chained: top-left first, a courtyard the other way round
        double area;             // mm², by hand
        // Points tested against the region without shrinking. The outside ones include the gap
        // between the buildings and the middle of the courtyard.
        std::vector<PlanPoint> inside, outside;
    };
    // The courtyard is the square from 2000 to 4000 left free by four rooms. Its loop goes from
    // (2000, 2000) to (2000, 4000) first, whereas an outer loop goes along x first.
    const std::vector<Case> cases = {
        {"house and a detached annex",
         {rect(0, 0, 4000, 3000), rect(6000, 0, 8000, 2000)},
         {rect(0, 0, 4000, 3000), rect(6000, 0, 8000, 2000)},
         12e6 + 4e6,
         {{100, 100}, {7000, 1000}},
         {{5000, 1000}, {7000, 2500}}},
        {"rooms round a courtyard",
         {rect(0, 0, 6000, 2000), rect(0, 4000, 6000, 6000), rect(0, 2000, 2000, 4000), rect(4000, 2000, 6000, 4000)},
         {rect(0, 0, 6000, 6000), {{2000, 2000}, {2000, 4000}, {4000, 4000}, {4000, 2000}}},
         36e6 - 4e6,
         {{1000, 1000}, {1000, 3000}, {5000, 5000}},
         {{3000, 3000}, {2100, 2100}, {7000, 3000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetObjectStore();
        for (const Poly& r : c.rooms)
            addElement(1, ObjKind::Room, r);
        MakeStoreyPerimeter(1, 7);
        EXPECT_EQ(countKind(7, ObjKind::Gaisyu), 1);
        const int16_t e = FindStoreyPerimeter(1);
        ASSERT_NE(e, -1);
        const Poly pts = pointsOf(e);
        std::vector<Poly> loops;
        // Split takes the element's single point list apart again; copying each loop into a Poly
        // lets the comparison cover the order of the loops and their starting corners too.
        for (const auto& l : OutlineLoops::Split(pts))
            loops.emplace_back(l.begin(), l.end());
        EXPECT_EQ(loops, c.loops);
        // The whole list's shoelace sum is the floor area: the steps between
        // the loops cancel, the courtyard counts negative.
        EXPECT_DOUBLE_EQ(std::fabs(CommonETCModule::PolygonArea2(gDrawNode[e].Points, gDrawNode[e].PointCount)) / 2,
                         c.area);
        const PlanRegion r = CreateStoreyPerimeterRgn(1, 0);
        for (PlanPoint p : c.inside)
            EXPECT_TRUE(r.contains(p)) << p.x << "," << p.y;
        for (PlanPoint p : c.outside)
            EXPECT_FALSE(r.contains(p)) << p.x << "," << p.y;
        // Shrunk by 50: a courtyard's sides move away from it as well.
        const PlanRegion in = CreateStoreyPerimeterRgn(1, 50);
        // With a shrink of 50 the sides at x = 0 and y = 0 move to 50, so (30, 30) falls out and
        // (60, 60) stays in.
        EXPECT_FALSE(in.contains(30, 30));
        EXPECT_TRUE(in.contains(60, 60));
    }
    // Courtyard: the rooms edge 50 mm in from it is outside the shrunk region.
    const PlanRegion in = CreateStoreyPerimeterRgn(1, 50);
    // The store still holds the last case of the loop above, so the courtyard has to stay last in
    // the table. Its left side moves from x = 2000 to 1950: 1970 is now outside and 1940 inside.
    EXPECT_FALSE(in.contains(1970, 3000));
    EXPECT_TRUE(in.contains(1940, 3000));
}

TEST_F(PerimeterTest, PerimeterSidesFoundOnEveryLoopNeverBetween)
{
    addElement(1, ObjKind::Room, rect(0, 0, 4000, 3000));
    addElement(1, ObjKind::Room, rect(6000, 0, 8000, 2000));
    MakeStoreyPerimeter(1, 7);
    const int16_t e = FindStoreyPerimeter(1);
    const DrawNode& p = gDrawNode[e];
    // A side of the annex is one side; the step from the house's first
    // corner to the annex's is no side.
    EXPECT_EQ(CommonVozurModule::ClassifySegmentOnPolygon(p.Points, p.PointCount, {8000, 500}, {8000, 1500}), 4);
    // The segment starts on the house's top side, which ends at x = 4000, and stops at 4500 in the
    // gap, so just one end is on a side. The next segment has both ends on that side and gives 4.
    EXPECT_EQ(CommonVozurModule::ClassifySegmentOnPolygon(p.Points, p.PointCount, {1500, 0}, {4500, 0}), 1);
    EXPECT_EQ(CommonVozurModule::ClassifySegmentOnPolygon(p.Points, p.PointCount, {2000, 0}, {4000, 0}), 4);
    // Both ends are corners, but of different loops. Only bit 4, both ends on one side, is ruled
    // out; the other bits are left open.
    EXPECT_EQ(CommonVozurModule::ClassifySegmentOnPolygon(p.Points, p.PointCount, {0, 0}, {6000, 0}) & 4, 0);
    // The edge list gets the loops' sides only.
    InitEdgeList();
    AddPolygonEdges({p.Points.data(), std::size_t(p.PointCount)}, p.PointCount, 0);
    // Four sides of the house and four of the annex; a step between the loops taken for a side
    // would raise the count.
    EXPECT_EQ(GetEdgeCount(), 8);
    FreeEdgeList();
}
