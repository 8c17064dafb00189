// The selection command on the plan window's canvas: picking, Ctrl,
// rectangles, dragging and inserting a vertex with Alt.
#include "canvas_input_fixture.h"

#include "elements/fixtures/bihin_module.h"
#include "model3d/store/td_module.h"
#include "plan/geometry/plan_geometry.h"

using namespace UndoModule;

namespace {
// Tests one flag bit, so the element kind kept in the same Kind field does not affect the result.
bool selected(int16_t n) { return (gDrawNode[n].Kind & KindFlag::Selected) != 0; }
} // namespace

// Lays out four elements that overlap on purpose, so that one click point has several candidates.
// The stairs (500 to 1500) and the line figure (y 600) lie inside the room's 3640 square, and the
// fitting lies on its left edge at x 0. Every test starts with nothing drawn but these, and with
// the selection command active.
class SelectCommandTest : public CanvasInputTest {
protected:
    void SetUp() override
    {
        // The base comes first: add() and form are used right after it.
        CanvasInputTest::SetUp();
        room = add(1, ObjKind::Room, 0, {{0, 0}, {3640, 0}, {3640, 3640}, {0, 3640}});
        gDrawNode[room].RecIndex = FileIOModule::AllocRoomRec(room);
        stairs = add(1, ObjKind::Kaidan, 0, {{500, 500}, {1500, 500}, {1500, 1500}, {500, 1500}});
        fitting = add(4, ObjKind::Tategu, 0, {{0, 1000}, {0, 2000}});
        line = add(1, ObjKind::Polygon, 1, {{2000, 600}, {3000, 600}});
        form->cmdSelect();
        // Command 0 is selection. A fatal check here keeps the tests from running their clicks
        // under another command.
        ASSERT_EQ(form->curCmd, 0);
    }

public:
    // Public because the case table forms pointers such as &SelectCommandTest::room. The test
    // bodies are derived classes, and C++ refuses that form for a protected member.
    int16_t room = -1, stairs = -1, fitting = -1, line = -1;
};

TEST_F(SelectCommandTest, OverlappingElementsArePickedInTheCommandsOrder)
{
    struct Case {
        double x, y;
        Qt::KeyboardModifiers mod;
        int16_t SelectCommandTest::*expected;
    } cases[] = {
        {1820, 2500, {}, &SelectCommandTest::room},
        {1000, 1000, {}, &SelectCommandTest::stairs},      // stairs before the room's area
        {0, 1500, {}, &SelectCommandTest::fitting},        // a fitting before the room
        {0, 1500, Qt::AltModifier, &SelectCommandTest::room},   // the room's edge only with Alt
        {2500, 600, {}, &SelectCommandTest::line},         // a line figure before stairs and rooms
    };
    for (const Case& c : cases) {
        // Each case needs an empty selection: a selected line is passed over by the next pick, and
        // a press on a selected element starts a drag.
        form->ClearAllSelect();
        click(c.x, c.y, Qt::LeftButton, c.mod);
        // The pointer to member is resolved against this test object, giving the node index that
        // SetUp stored.
        const int16_t want = this->*c.expected;
        EXPECT_TRUE(selected(want)) << c.x << "," << c.y;
        for (int16_t n : {room, stairs, fitting, line})
            if (n != want)
                EXPECT_FALSE(selected(n)) << c.x << "," << c.y << " also " << n;
        // Step 0 means the click was used up by the pick; a click that hits nothing would leave a
        // rectangle open at step 1.
        EXPECT_EQ(form->cmdStep, 0);
    }
}

TEST_F(SelectCommandTest, CtrlTogglesAndAPlainClickSelectsAlone)
{
    click(1820, 2500);
    click(1000, 1000, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_TRUE(selected(room));
    EXPECT_TRUE(selected(stairs));
    // The room and the stairs are both on list 1, so that list's chain counts two. The fitting is
    // on list 4 and would not show here.
    EXPECT_EQ(gSelectChain[1].Count, 2);
    click(1820, 2500, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_FALSE(selected(room));
    EXPECT_EQ(gSelectChain[1].Count, 1);
    // A plain click on an unselected element selects it alone.
    click(0, 1500);
    EXPECT_TRUE(selected(fitting));
    EXPECT_FALSE(selected(stairs));
    // Ctrl on empty canvas keeps the selection; the rectangle then toggles.
    click(-2000, -2000, Qt::LeftButton, Qt::ControlModifier);
    // Step 1: the first corner is set and the command waits for the second.
    EXPECT_EQ(form->cmdStep, 1);
    EXPECT_TRUE(selected(fitting));
    // From (-2000, -2000) to (4000, 4000) the rectangle holds all four elements. The one selected
    // goes off and the other three come on. The closing click has no Ctrl, so the toggling comes
    // from the first one.
    move(4000, 4000);
    click(4000, 4000);
    EXPECT_EQ(form->cmdStep, 0);
    EXPECT_FALSE(selected(fitting));
    EXPECT_TRUE(selected(room));
    EXPECT_TRUE(selected(stairs));
    EXPECT_TRUE(selected(line));
}

TEST_F(SelectCommandTest, RectangleSelectsWhatLiesWhollyInsideIt)
{
    click(-200, -200);
    EXPECT_EQ(form->cmdStep, 1);
    move(1600, 1600);
    // Kept as a reference, so the check after the second click reads the shape's new state.
    const platform::OverlayShape& r = form->mainCanvas->Shape(QStringLiteral("rectShape"));
    EXPECT_TRUE(r.Visible);
    EXPECT_EQ(r.BorderStyle, 3);
    click(1600, 1600);
    EXPECT_FALSE(r.Visible);
    // The rectangle runs from -200 to 1600: the stairs end at 1500 and fit, the room reaches 3640
    // and does not.
    EXPECT_TRUE(selected(stairs));
    EXPECT_FALSE(selected(room));
    EXPECT_FALSE(selected(fitting));   // one end outside (y 2000)
    // A right press drops the rectangle.
    click(-200, -200);
    move(5000, 5000);
    click(5000, 5000, Qt::RightButton);
    EXPECT_EQ(form->cmdStep, 0);
    // The room lay wholly inside this rectangle, so a completed one would have selected it.
    EXPECT_FALSE(selected(room));
}

TEST_F(SelectCommandTest, DragMovesTheSelectionBySnappedOffsetAndMarksTheChange)
{
    click(1820, 2500);
    ASSERT_TRUE(selected(room));
    // A mark standing for a built 3D model; the drag has to bring it back to 0.
    gTDFaceCount = 99;
    const int32_t rooms = gChangeStamp[StampTag::Room];
    const int32_t nodes = gChangeStamp[StampTag::Nodes];
    press(1820, 2500);
    // Step 5 is the drag. It starts because the press lands on an element that is already
    // selected.
    EXPECT_EQ(form->cmdStep, 5);
    EXPECT_EQ(form->dragNode, room);
    move(1820 + 600, 2500 + 200, Qt::LeftButton);
    // The offset goes to the nearest multiple of 910: 600 becomes 910 and 200 becomes 0.
    EXPECT_EQ(form->dragOffsetX, 910);
    EXPECT_EQ(form->dragOffsetY, 0);
    EXPECT_EQ(gDrawNode[room].Points[0], (PlanPoint{910, 0}));
    move(1820 + 200, 2500 + 100, Qt::LeftButton);   // back: the offset snaps to 0
    // The offset counts from where the drag began, not from the last move, so the points return
    // exactly to their start.
    EXPECT_EQ(gDrawNode[room].Points[0], (PlanPoint{0, 0}));
    move(1820 + 1900, 2500 - 1000, Qt::LeftButton);
    release(1820 + 1900, 2500 - 1000);
    EXPECT_EQ(form->cmdStep, 0);
    EXPECT_EQ(form->dragNode, -1);
    // 1900 snaps to 1820 and -1000 to -910, so the corner (3640, 3640) ends at (5460, 2730).
    EXPECT_EQ(pointsOf(room), (std::vector<PlanPoint>{{1820, -910}, {5460, -910}, {5460, 2730}, {1820, 2730}}));
    // One step for the whole drag, although the mouse moved three times.
    EXPECT_EQ(gChangeStamp[StampTag::Room], rooms + 1);
    EXPECT_GT(gChangeStamp[StampTag::Nodes], nodes);
    EXPECT_EQ(gTDFaceCount, 0);
    EXPECT_TRUE(selected(room));
    EXPECT_EQ(gDrawNode[stairs].Points[0], (PlanPoint{500, 500}));   // not selected, not moved
}

TEST_F(SelectCommandTest, AltOnASelectedRoomsEdgeInsertsThePerpendicularFoot)
{
    // Alt on an unselected room selects it and inserts nothing.
    click(1000, 20, Qt::LeftButton, Qt::AltModifier);
    ASSERT_TRUE(selected(room));
    EXPECT_EQ(gDrawNode[room].PointCount, 4);
    const int32_t rooms = gChangeStamp[StampTag::Room];
    const int32_t nodes = gChangeStamp[StampTag::Nodes];
    click(2000, 25, Qt::LeftButton, Qt::AltModifier);
    EXPECT_EQ(form->cmdStep, 0);   // no drag with Alt
    EXPECT_TRUE(selected(room));
    // The second click finds the room selected, and only then does Alt add a point.
    ASSERT_EQ(gDrawNode[room].PointCount, 5);
    EXPECT_EQ(gDrawNode[room].Points[0], (PlanPoint{0, 0}));
    // The click was 25 off the edge; the foot lies on the edge itself, so y is exactly 0 while x
    // is only checked to be near 2000.
    EXPECT_EQ(gDrawNode[room].Points[1].y, 0);
    EXPECT_NEAR(gDrawNode[room].Points[1].x, 2000, 20);
    // The new point goes between the ends of the clicked edge, so the old points 1 to 3 become 2
    // to 4.
    EXPECT_EQ(gDrawNode[room].Points[2], (PlanPoint{3640, 0}));
    EXPECT_EQ(gDrawNode[room].Points[4], (PlanPoint{0, 3640}));
    // The drawing counts as modified.
    EXPECT_GT(gChangeStamp[StampTag::Room], rooms);
    EXPECT_GT(gChangeStamp[StampTag::Nodes], nodes);
}

TEST_F(SelectCommandTest, LeftPressCommitsTheUndoRecord)
{
    UndoModule::RecordNewAdded(line);
    click(-3000, -3000);
    // The click hits empty canvas, so the press alone ends the record, without any element being
    // picked.
    EXPECT_EQ(gUndoState, UndoNone);
    // A right press does not: it is the popup's.
    UndoModule::RecordNewAdded(line);
    click(-3000, -3000, Qt::RightButton);
    EXPECT_EQ(gUndoState, UndoAdded);
}


// Adds two fixture definitions to the overlapping elements, one mounted on a wall and one not, to
// test the pick order between fixtures, walls and rooms.
class FixturePickTest : public SelectCommandTest {
protected:
    void SetUp() override
    {
        SelectCommandTest::SetUp();
        // redim takes the highest index, so this makes entries 0 and 1.
        gBihinDef.redim(1);
        gBihinDef[0].Code = 200;
        gBihinDef[0].Name = QStringLiteral("棚");
        gBihinDef[0].Category = 2100;   // mounted on a wall
        gBihinDef[1].Code = 201;
        gBihinDef[1].Name = QStringLiteral("机");
        gBihinDef[1].Category = 10;
    }
    void TearDown() override
    {
        // The definitions are global and would otherwise reach the tests that follow.
        gBihinDef.erase();
        SelectCommandTest::TearDown();
    }
    // A fixture of 600 x 300 on the segment p-q; its outline's centre.
    int16_t fixture(int16_t code, PlanPoint p, PlanPoint q, PlanPoint& centre)
    {
        const int16_t n = add(1, ObjKind::Bihin, code, {p, q});
        gDrawNode[n].RecIndex = FileIOModule::AllocBihinRec();
        // The link is kept both ways: the node holds its record's index and the record its owner
        // node.
        gBihinRec[gDrawNode[n].RecIndex].Owner = n;
        gBihinRec[gDrawNode[n].RecIndex].Width = 600;
        gBihinRec[gDrawNode[n].RecIndex].Depth = 300;
        // Built with the same 600 x 300 as the record, so the centre belongs to the outline being
        // clicked.
        const PointArray o = BihinModule::BuildBihinOutline(code, p, q, 600, 300, 0);
        // Corners 0 and 2 are opposite, so their midpoint is the centre.
        centre = CommonModule::Midpoint(o[0], o[2]);
        return n;
    }
};

TEST_F(FixturePickTest, FixturesBeforeRoomsAndAWallMountedOneBeforeItsWall)
{
    PlanPoint onWall, inRoom, mountedInRoom;
    const int16_t shelf = fixture(200, {1500, 3000}, {2100, 3000}, onWall);
    // The shelf is made first because the wall is laid through its centre, which makes that one
    // point hit both.
    const int16_t wall = add(7, ObjKind::Kabe, 0, {{0, onWall.y}, {3640, onWall.y}});
    gDrawNode[wall].RecIndex = FileIOModule::AllocKabeRec();
    const int16_t desk = fixture(201, {2400, 1800}, {3000, 1800}, inRoom);
    const int16_t shelf2 = fixture(200, {2400, 2300}, {3000, 2300}, mountedInRoom);
    struct Case {
        PlanPoint at;
        // The point at x 300 is on the wall but clear of the shelf, which spans 1500 to 2100, so
        // the wall itself is picked there.
        int16_t expected;
    } cases[] = {{onWall, shelf}, {{300, onWall.y}, wall}, {inRoom, desk}, {mountedInRoom, shelf2}};
    for (const Case& c : cases) {
        form->ClearAllSelect();
        click(c.at.x, c.at.y);
        EXPECT_TRUE(selected(c.expected)) << c.at.x << "," << c.at.y;
        for (int16_t n : {room, shelf, wall, desk, shelf2})
            if (n != c.expected)
                EXPECT_FALSE(selected(n)) << c.at.x << "," << c.at.y << " also " << n;
    }
}

TEST_F(SelectCommandTest, ASelectedLineFigureIsPassedOverForWhatLiesUnderIt)
{
    click(2500, 600);
    ASSERT_TRUE(selected(line));
    // The line test takes unselected lines only: Ctrl reaches the room.
    // (Off the line's middle, where its edge mark now lies over the canvas.)
    click(2200, 600, Qt::LeftButton, Qt::ControlModifier);
    // Had Ctrl hit the line it would have been toggled off; still being selected shows that it was
    // passed over.
    EXPECT_TRUE(selected(line));
    EXPECT_TRUE(selected(room));
}
