// Foundation lines laid out from the ground-floor rooms and walls.
#include <algorithm>
#include <tuple>
#include <vector>

#include "elements/structure/framing/kiso_module.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "structure_fixture.h"

namespace {

struct Line {
    PlanPoint a, b;
    int16_t type, gray, generated;
    bool operator==(const Line&) const = default;
};

Line normal(Line l)
{
    // Puts the end with the smaller x first, or the smaller y when x is equal. (3640,0)-(0,0)
    // becomes (0,0)-(3640,0), so the direction of drawing does not affect comparisons.
    if (std::tie(l.b.x, l.b.y) < std::tie(l.a.x, l.a.y))
        std::swap(l.a, l.b);
    return l;
}

bool before(const Line& l, const Line& m)
{
    // Compares the ends and not the type. Two lines with the same ends rank equal, and std::sort
    // leaves their order open, so lists compared as a whole should not hold such pairs.
    return std::tie(l.a.x, l.a.y, l.b.x, l.b.y) < std::tie(m.a.x, m.a.y, m.b.x, m.b.y);
}

class KisoTest : public StructureTest {
protected:
    void TearDown() override
    {
        // A test may leave remodel mode on, and it is global, so it is reset before the next test
        // lays out lines.
        gRemodelMode = 0;
        StructureTest::TearDown();
    }
    int16_t element(int16_t list, int16_t kind, std::vector<PlanPoint> pts, int16_t code = 0)
    {
        const int16_t n = CommonETCModule::AddDrawLink(list);
        DrawNode& d = gDrawNode[n];
        d.Kind = kind;
        d.Code = code;
        // The bound equals the number of points, which leaves one spare slot. PointCount below
        // holds the number in use.
        d.Points.redim(int32_t(pts.size()));
        for (std::size_t i = 0; i < pts.size(); ++i)
            d.Points[int32_t(i)] = pts[i];
        d.PointCount = int16_t(pts.size());
        return n;
    }
    int16_t room(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int16_t code = 0)
    {
        const int16_t n = element(1, ObjKind::Room, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, code);
        gDrawNode[n].RecIndex = FileIOModule::AllocRoomRec(n);
        return n;
    }
    void wall(PlanPoint a, PlanPoint b)
    {
        // Walls go on list 7, apart from the rooms on list 1. The record needs its owner set as
        // well, so that node and record point to each other.
        const int16_t n = element(7, ObjKind::Kabe, {a, b});
        const int16_t r = FileIOModule::AllocKabeRec();
        gDrawNode[n].RecIndex = r;
        gKabeRec[r].Owner = n;
        gKabeRec[r].LineType = 0;
    }
    int16_t userLine(PlanPoint a, PlanPoint b, int16_t type)
    {
        const int16_t n = element(14, ObjKind::Kiso, {a, b}, type);
        // These two values set the line apart from a generated one, which carries -1 and 0.
        gDrawNode[n].Generated = 0;
        gDrawNode[n].Source = 1;
        return n;
    }
    std::vector<Line> lines()
    {
        std::vector<Line> out;
        ForEachOnList(14, [&](int16_t n) {
            const DrawNode& d = gDrawNode[n];
            // The mask keeps the Hidden flag in the comparison, so marks for removed lines are not
            // listed.
            if ((d.Kind & KindFlag::TestMask) == ObjKind::Kiso)
                out.push_back(normal({d.Points[0], d.Points[1], d.Code, d.Generated, d.Source}));
        });
        std::sort(out.begin(), out.end(), before);
        return out;
    }
    static std::vector<Line> sorted(std::vector<Line> v)
    {
        for (Line& l : v)
            l = normal(l);
        std::sort(v.begin(), v.end(), before);
        return v;
    }
    int16_t findLine(PlanPoint a, PlanPoint b)
    {
        // Type and both marks are zeroed on each side, so only the ends count, in either
        // direction. The last match on the list wins, and -1 means none.
        int16_t found = -1;
        ForEachOnList(14, [&](int16_t n) {
            const DrawNode& d = gDrawNode[n];
            if ((d.Kind & KindFlag::TestMask) == ObjKind::Kiso
                && normal({d.Points[0], d.Points[1], 0, 0, 0}) == normal({a, b, 0, 0, 0}))
                found = n;
        });
        return found;
    }
};

constexpr int16_t B = KisoModule::kTypeB, C = KisoModule::kTypeC, A = KisoModule::kTypeA;

TEST_F(KisoTest, OneRoomGivesFourOuterLines)
{
    room(0, 0, 3640, 2730);
    EXPECT_FALSE(KisoModule::HasKiso());
    KisoModule::MakeKisoAuto(true);
    // Both sides are normalised and sorted, so the order in which the layout creates the lines
    // does not matter.
    EXPECT_EQ(lines(), sorted({{{0, 0}, {3640, 0}, B, -1, 0},
                               {{3640, 0}, {3640, 2730}, B, -1, 0},
                               {{0, 2730}, {3640, 2730}, B, -1, 0},
                               {{0, 0}, {0, 2730}, B, -1, 0}}));
    EXPECT_TRUE(KisoModule::HasKiso());
}

TEST_F(KisoTest, ASharedSideIsOneInnerLine)
{
    room(0, 0, 3640, 2730);
    room(3640, 0, 7280, 2730);
    KisoModule::MakeKisoAuto(true);
    const std::vector<Line> got = lines();
    // Two rooms have eight sides, and the one they share is laid once, which makes seven.
    EXPECT_EQ(got.size(), 7u);
    EXPECT_EQ(std::count_if(got.begin(), got.end(), [](const Line& l) { return l.type == C; }), 1);
    const int16_t shared = findLine({3640, 0}, {3640, 2730});
    ASSERT_NE(shared, -1);
    EXPECT_EQ(gDrawNode[shared].Code, C);
}

TEST_F(KisoTest, AWallAcrossARoomSplitsItsSides)
{
    room(0, 0, 3640, 2730);
    // The wall ends in the middle of two sides and cuts each in half. Four halves, two whole sides
    // and the wall itself make seven lines.
    wall({1820, 0}, {1820, 2730});
    KisoModule::MakeKisoAuto(true);
    EXPECT_EQ(lines(), sorted({{{0, 0}, {1820, 0}, B, -1, 0},
                               {{1820, 0}, {3640, 0}, B, -1, 0},
                               {{0, 2730}, {1820, 2730}, B, -1, 0},
                               {{1820, 2730}, {3640, 2730}, B, -1, 0},
                               {{0, 0}, {0, 2730}, B, -1, 0},
                               {{3640, 0}, {3640, 2730}, B, -1, 0},
                               {{1820, 0}, {1820, 2730}, C, -1, 0}}));
}

TEST_F(KisoTest, RoomsThatAreNotPartOfTheHouseAddNothing)
{
    for (int16_t code : {int16_t(12), int16_t(13), int16_t(0x80)}) {
        FileIOModule::InitDrawingData();
        room(0, 0, 3640, 2730, code);
        // Both ways of laying out are tried on the same plan, since each must leave these rooms
        // out.
        for (bool fresh : {false, true}) {
            KisoModule::MakeKisoAuto(fresh);
            EXPECT_TRUE(lines().empty()) << code;
        }
    }
}

TEST_F(KisoTest, TheUsersLineComesBackSplitWithItsType)
{
    room(0, 0, 3640, 2730);
    KisoModule::MakeKisoAuto(true);
    // The line sticks out of the room at both ends and crosses its sides at y = 0 and y = 2730, so
    // it comes back in three pieces.
    userLine({1820, -500}, {1820, 3000}, A);
    KisoModule::MakeKisoAuto(false);
    const std::vector<Line> got = lines();
    for (const Line& want : std::vector<Line>{{{1820, -500}, {1820, 0}, A, 0, 1},
                                              {{1820, 0}, {1820, 2730}, A, 0, 1},
                                              {{1820, 2730}, {1820, 3000}, A, 0, 1},
                                              {{0, 0}, {1820, 0}, B, -1, 0},
                                              {{1820, 0}, {3640, 0}, B, -1, 0}})
        EXPECT_NE(std::find(got.begin(), got.end(), normal(want)), got.end()) << want.a.x << "," << want.a.y;
    // Three pieces of the user's line, four halves of the crossed sides and the two sides it does
    // not touch.
    EXPECT_EQ(got.size(), 9u);
}

TEST_F(KisoTest, ARetypedGeneratedLineKeepsItsType)
{
    room(0, 0, 3640, 2730);
    KisoModule::MakeKisoAuto(true);
    const int16_t top = findLine({0, 0}, {3640, 0});
    ASSERT_NE(top, -1);
    gDrawNode[top].Code = A;
    // Source stays 0, so this is still a line from the layout. Clearing the gray mark and changing
    // the type is what sets it apart from an untouched one.
    gDrawNode[top].Generated = 0;
    KisoModule::MakeKisoAuto(false);
    const int16_t again = findLine({0, 0}, {3640, 0});
    ASSERT_NE(again, -1);
    EXPECT_EQ(gDrawNode[again].Code, A);
    EXPECT_EQ(lines().size(), 4u) << "no duplicate under it";
}

TEST_F(KisoTest, ARemovedLineStaysRemovedUntilAFreshLayout)
{
    room(0, 0, 3640, 2730);
    KisoModule::MakeKisoAuto(true);
    // The change tool's removal: the line becomes a removed-line mark.
    const int16_t top = findLine({0, 0}, {3640, 0});
    ASSERT_NE(top, -1);
    // The node stays on the list as a mark. The next layout needs it to know that the side, which
    // the room still produces, is not to be laid again.
    gDrawNode[top].Kind = int16_t(ObjKind::Kiso | KindFlag::Hidden);
    KisoModule::MakeKisoAuto(false);
    EXPECT_EQ(findLine({0, 0}, {3640, 0}), -1);
    EXPECT_EQ(lines().size(), 3u);
    KisoModule::MakeKisoAuto(true);
    EXPECT_NE(findLine({0, 0}, {3640, 0}), -1);
    int marks = 0;
    ForEachOnList(14, [&](int16_t n) { marks += (gDrawNode[n].Kind & KindFlag::Hidden) != 0; });
    // A fresh layout drops the marks too, which is why the line could come back above.
    EXPECT_EQ(marks, 0);
}

TEST_F(KisoTest, AUsersLineOnARoomSideKeepsItsType)
{
    for (bool reversed : {false, true}) {
        for (bool sideWall : {false, true}) {
            SCOPED_TRACE(testing::Message() << "reversed " << reversed << " wall " << sideWall);
            FileIOModule::InitDrawingData();
            room(0, 0, 3640, 2730);
            // The wall runs along the same side as the user's line, so room, wall and user all
            // offer one segment and the user's must win.
            if (sideWall)
                wall({0, 0}, {3640, 0});
            KisoModule::MakeKisoAuto(true);
            int16_t node = findLine({0, 0}, {3640, 0});
            // Takes the generated line away, so the user's line is the one line on this side when
            // the layout runs again.
            CommonETCModule::DeleteDrawObject(node);
            if (reversed)
                userLine({3640, 0}, {0, 0}, A);
            else
                userLine({0, 0}, {3640, 0}, A);
            KisoModule::MakeKisoAuto(false);
            // Collects every line with these ends and not just the first, so a generated duplicate
            // under the user's line would fail the comparison.
            std::vector<Line> onTop;
            for (const Line& l : lines())
                if (l.a == PlanPoint{0, 0} && l.b == PlanPoint{3640, 0})
                    onTop.push_back(l);
            EXPECT_EQ(onTop, (std::vector<Line>{{{0, 0}, {3640, 0}, A, 0, 1}}));
        }
    }
}

TEST_F(KisoTest, TheUsersSelectionOnTheListIsNotDeleted)
{
    room(0, 0, 3640, 2730);
    KisoModule::MakeKisoAuto(true);
    // A removed-line mark whose segment is still produced stays; being
    // selected by the user does not get it deleted.
    const int16_t top = findLine({0, 0}, {3640, 0});
    ASSERT_NE(top, -1);
    gDrawNode[top].Kind = int16_t(ObjKind::Kiso | KindFlag::Hidden);
    // This run settles the mark before it is selected, so the next run differs from it by the
    // selection alone.
    KisoModule::MakeKisoAuto(false);
    CommonETCModule::AddToSelection(top);
    KisoModule::MakeKisoAuto(false);
    // The mark is still on list 14 and still hidden, so it was neither deleted nor turned back
    // into a line.
    EXPECT_EQ(gDrawNode[top].List, 14);
    EXPECT_NE(gDrawNode[top].Kind & KindFlag::Hidden, 0);
    EXPECT_EQ(findLine({0, 0}, {3640, 0}), -1) << "the removed line stays removed";
    EXPECT_EQ(lines().size(), 3u);
}

TEST_F(KisoTest, RemodelModeMakesNoNewLines)
{
    room(0, 0, 3640, 2730);
    KisoModule::MakeKisoAuto(true);
    gRemodelMode = 1;
    // Even in this mode a fresh layout clears the four lines made before; it just adds none in
    // their place.
    KisoModule::MakeKisoAuto(true);
    EXPECT_TRUE(lines().empty());
}

TEST_F(KisoTest, NoRoomsNoChange)
{
    userLine({0, 0}, {1000, 0}, A);
    for (bool fresh : {false, true}) {
        // Without rooms a fresh layout does not clear the list either, so the user's line keeps
        // its type and marks in both rounds.
        KisoModule::MakeKisoAuto(fresh);
        EXPECT_EQ(lines(), (std::vector<Line>{{{0, 0}, {1000, 0}, A, 0, 1}}));
    }
}

} // namespace
