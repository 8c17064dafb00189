// Splitting a room along a polyline, and the fitting marks of joining and
// deleting rooms.
#include <vector>

#include "estimate_fixture.h"
#include "plan/geometry/plan_geometry.h"

namespace {

// Tests two room edits: cutting a room in two along a polyline, and marking the fittings that are
// affected when rooms are deleted or joined. The split tests start from one labelled 4000 x 3000
// room, pass a line to SplitRoomByPolyline and find the new rooms by walking list 1. The mark
// tests place two rooms side by side in list 1 and fittings in list 4, select rooms by hand, and
// read the mark flags that the marking call leaves on the fittings.
class RoomSplitTest : public EstimateTest {
protected:
    int16_t room = -1;
    void SetUp() override
    {
        EstimateTest::SetUp();
        room = rect(1, 0, 0, 4000, 3000);
        gRoomRec[gDrawNode[room].RecIndex].RoomName = QStringLiteral("洋室");
        gRoomRec[gDrawNode[room].RecIndex].LabelMode = 2;
        RoomModule::UpdateRoomLabel(room);
    }
    // The rooms of list 1 other than the one being split.
    static std::vector<int16_t> pieces(int16_t except)
    {
        std::vector<int16_t> out;
        for (int16_t n = Drawlinks[1].First; n >= 0; n = gDrawNode[n].Next)
            if (n != except)
                out.push_back(n);
        return out;
    }
    static double areaOf(int16_t n) { return gRoomRec[gDrawNode[n].RecIndex].Area; }
    static std::vector<PlanPoint> outline(int16_t n)
    {
        const DrawNode& d = gDrawNode[n];
        return std::vector<PlanPoint>(d.Points.data(), d.Points.data() + d.PointCount);
    }
    bool split(std::vector<PlanPoint> p) { return RoomModule::SplitRoomByPolyline(room, p, int16_t(p.size())); }
};

TEST_F(RoomSplitTest, SplitsGiveTwoRoomsThatAddUp)
{
    // The areas add up to 4000 * 3000 = 12e6. The notch cuts off 1000 x 1000 and leaves 4 corners
    // plus 4 line points. The far-corner row cuts off a triangle of 3000 * 1500 / 2 = 2.25e6. The
    // point (2000, 1500) lies on a straight line and is dropped, so both halves have 4 corners.
    const struct {
        const char* what;
        std::vector<PlanPoint> line;
        double a, b;
        int pointsA, pointsB;
    } rows[] = {
        {"straight cut", {{2000, 0}, {2000, 3000}}, 6e6, 6e6, 4, 4},
        {"cut with a point on its way", {{2000, 0}, {2000, 1500}, {2000, 3000}}, 6e6, 6e6, 4, 4},
        {"notch", {{1000, 0}, {1000, 1000}, {2000, 1000}, {2000, 0}}, 11e6, 1e6, 8, 4},
        {"corner to corner", {{0, 0}, {4000, 3000}}, 6e6, 6e6, 3, 3},
        {"far corner of the start edge", {{1000, 0}, {3000, 1500}, {4000, 0}}, 9.75e6, 2.25e6, 6, 3},
        {"side to side", {{0, 1500}, {4000, 1500}}, 6e6, 6e6, 4, 4},
    };
    for (const auto& r : rows) {
        // The pieces of the last round are still in list 1, so the fixture is set up afresh and
        // room gets a new node.
        SetUp();
        const std::vector<PlanPoint> before = outline(room);
        ASSERT_TRUE(split(r.line)) << r.what;
        const std::vector<int16_t> p = pieces(room);
        ASSERT_EQ(p.size(), 2u) << r.what;
        // The newest piece stands first in the list.
        const int16_t one = p[1], two = p[0];
        EXPECT_DOUBLE_EQ(areaOf(one), r.a) << r.what;
        EXPECT_DOUBLE_EQ(areaOf(two), r.b) << r.what;
        EXPECT_EQ(gDrawNode[one].PointCount, r.pointsA) << r.what;
        EXPECT_EQ(gDrawNode[two].PointCount, r.pointsB) << r.what;
        for (int16_t n : p) {
            EXPECT_EQ(gRoomRec[gDrawNode[n].RecIndex].RoomName, QStringLiteral("洋室"));
            EXPECT_TRUE(gRoomRec[gDrawNode[n].RecIndex].LabelText.endsWith(QStringLiteral("㎡")));
            EXPECT_GT(CommonETCModule::PolygonArea2(gDrawNode[n].Points, gDrawNode[n].PointCount), 0);
        }
        // The pieces are added beside the source room, whose own outline must stay as it was.
        EXPECT_EQ(outline(room), before) << r.what;
    }
}

TEST_F(RoomSplitTest, EndsOffTheOutlineLeaveTheRoomAlone)
{
    const std::vector<PlanPoint> before = outline(room);
    // The head of list 0 is compared after the loop: a refused line must leave that list as it
    // found it.
    const int16_t free = Drawlinks[0].First;
    const std::vector<std::vector<PlanPoint>> rows = {
        {{2000, 0}, {2000, 1500}},     // ends inside
        {{2000, 100}, {2000, 3000}},   // starts inside
        {{2000, 4}, {2000, 3000}},     // starts 4 mm off
        {{2000, 0}},                   // one point
    };
    for (const auto& line : rows) {
        EXPECT_FALSE(split(line));
        EXPECT_TRUE(pieces(room).empty());
        EXPECT_EQ(outline(room), before);
    }
    EXPECT_EQ(Drawlinks[0].First, free);
    // Within 3 mm counts as on the edge.
    EXPECT_TRUE(split({{2000, 3}, {2000, 2997}}));
}

TEST_F(RoomSplitTest, DegeneratePiecesGo)
{
    // Along the top edge: the cut-off piece has no area and is dropped.
    ASSERT_TRUE(split({{1000, 0}, {2000, 0}}));
    const std::vector<int16_t> p = pieces(room);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_DOUBLE_EQ(areaOf(p[0]), 12e6);
    // The two cut points lie along the top edge and do not stay as corners.
    EXPECT_EQ(gDrawNode[p[0]].PointCount, 4);
    // A room without area: no piece keeps one, nothing is made.
    const int16_t flat = add(1, ObjKind::Room, {{0, 5000}, {4000, 5000}, {4000, 5000}, {0, 5000}});
    RoomModule::UpdateRoomLabel(flat);
    // The walk in pieces() stops at the first negative index, so -1 excludes nothing and all rooms
    // of list 1 are counted.
    const size_t rooms = pieces(-1).size();
    EXPECT_FALSE(RoomModule::SplitRoomByPolyline(flat, {{1000, 5000}, {2000, 5000}}, 2));
    EXPECT_EQ(pieces(-1).size(), rooms);
}

class RoomMarksTest : public EstimateTest {
protected:
    int16_t a = -1, b = -1, shared = -1, outer = -1, far = -1, other = -1;
    void SetUp() override
    {
        EstimateTest::SetUp();
        a = rect(1, 0, 0, 3640, 3640);
        b = rect(1, 3640, 0, 7280, 3640);
        // Its x range, 3580 to 3700, straddles the common side of the two rooms at 3640. The outer
        // fitting does the same at x = 0 and the far one at x = 7280, where just one room has a
        // side.
        shared = add(4, ObjKind::Tategu, {{3580, 1000}, {3700, 1000}, {3700, 1780}, {3580, 1780}});
        outer = add(4, ObjKind::Tategu, {{-60, 1000}, {60, 1000}, {60, 2000}, {-60, 2000}});
        far = add(4, ObjKind::Tategu, {{7220, 1000}, {7340, 1000}, {7340, 2000}, {7220, 2000}});
        other = add(4, ObjKind::Tategu, {{-60, 2500}, {60, 2500}, {60, 3000}, {-60, 3000}});
        gNodeLayer[other] = 5;   // a fitting on another layer
    }
    static void select(int16_t n)
    {
        CommonETCModule::AddToSelection(n);
        gDrawNode[n].Kind |= KindFlag::Selected;
    }
    // The two mark flags are bits 7 and 8, so the shift gives a value from 0 to 3.
    static int marks(int16_t n) { return (gDrawNode[n].Kind & (KindFlag::Mark1 | KindFlag::Mark2)) >> 7; }
};

TEST_F(RoomMarksTest, DeletingRoomsTakesTheirOwnFittings)
{
    // 0 none, 1 mark A, 2 mark B, 3 both.
    select(a);
    gDrawNode[shared].Kind |= KindFlag::Mark2;   // stale marks are cleared first
    RoomModule::MarkTateguOfSelectedRooms(1, 4);
    EXPECT_EQ(marks(shared), 0);   // b keeps it
    EXPECT_EQ(marks(outer) & 2, 2);   // goes with a
    EXPECT_EQ(marks(far), 0);
    EXPECT_EQ(marks(other), 0);
    // The first room stays selected, so no remaining room keeps the shared fitting and it is
    // marked as well.
    select(b);
    RoomModule::MarkTateguOfSelectedRooms(1, 4);
    EXPECT_EQ(marks(shared) & 2, 2);
    EXPECT_EQ(marks(outer) & 2, 2);
    EXPECT_EQ(marks(far) & 2, 2);
    EXPECT_EQ(marks(other), 0);
}

TEST_F(RoomMarksTest, JoiningRoomsMarksTheFittingsBetweenThem)
{
    select(a);
    select(b);
    RoomModule::MarkTateguOnRoomOutlines(1, 4);
    // A fitting on the outlines of both selected rooms gets both marks, one on a single outline
    // just the first.
    EXPECT_EQ(marks(shared), 3);
    EXPECT_EQ(marks(outer), 1);
    EXPECT_EQ(marks(far), 1);
    EXPECT_EQ(marks(other), 0);
}

} // namespace
