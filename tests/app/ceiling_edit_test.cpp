// The ceiling command (68) by the mouse: a room's ceiling polygons reshaped
// on the canvas keep their planes and their selection.
#include "canvas_input_fixture.h"

#include "app/editing/edit_marks.h"
#include "plan/model/naikan_tables.h"
#include "support/focus_input.h"

namespace {
// Corners run from (x, 0) along x first, so index 2 is the corner diagonally opposite the start.
// The drag test relies on that order.
PointArray square(int32_t x, int32_t size)
{
    PointArray p;
    // The argument is the highest index, not the count: 3 gives the four slots 0 to 3.
    p.redim(3);
    p[0] = {x, 0};
    p[1] = {x + size, 0};
    p[2] = {x + size, size};
    p[3] = {x, size};
    return p;
}
} // namespace

class CeilingEditTest : public CanvasInputTest {
protected:
    void SetUp() override
    {
        CanvasInputTest::SetUp();
        // The room spans 5460 by 3640, which leaves space beyond both ceilings for the drag to end
        // inside its outline.
        room = add(1, ObjKind::Room, 0, {{0, 0}, {5460, 0}, {5460, 3640}, {0, 3640}});
        rec = FileIOModule::AllocRoomRec(room);
        gDrawNode[room].RecIndex = rec;
        // A flat ceiling at 2400 and one rising 1 in 5 along x from 1800.
        TenjyouList& l = gTenjyouPolys[rec];
        l.Count = 2;
        l.Polys.redim(2);
        l.Polys[0].Points = square(0, 1820);
        l.Polys[0].PointCount = 4;
        l.Polys[0].PlaneB = -1;
        l.Polys[0].PlaneD = 2400;
        l.Polys[1].Points = square(2730, 1820);
        l.Polys[1].PointCount = 4;
        l.Polys[1].PlaneA = 0.2;
        l.Polys[1].PlaneB = -1;
        l.Polys[1].PlaneD = 1800;
        // Copies taken before the command starts, so the tests compare with the polygons as they
        // were first stored.
        flat = l.Polys[0];
        sloped = l.Polys[1];
        form->ZoomToRect({-1000, -1000}, {7000, 5000});
        // The room has to be in editNode before the command starts.
        form->editNode = room;
        form->CmdEditTenjyou();
    }
    // Finds the element on list 15 that stands for the polygon with this index, or -1. Tests look
    // it up anew each time because a reshaped element is rebuilt and its node number may change.
    static int16_t elementOf(int16_t code)
    {
        for (int16_t n = Drawlinks[15].First; n != -1; n = gDrawNode[n].Next)
            if (gDrawNode[n].Code == code)
                return n;
        return -1;
    }
    // Only marks within handleCount that are visible count. If none has the tag, the test is
    // marked failed and a default point is returned, so the caller must check the result before
    // pressing there.
    PlanPoint markCentre(const QString& tag) const
    {
        for (int i = 0; i < form->handleCount && i < int(form->MarkObj.size()); ++i)
            if (form->MarkObj[std::size_t(i)].Visible && form->MarkObj[std::size_t(i)].Tag == tag)
                return form->MarkObj[std::size_t(i)].Centre;
        ADD_FAILURE() << "no visible mark " << tag.toStdString();
        return {};
    }
    // Node and handle are each padded to five digits: node 12, handle 2 gives "P0001200002".
    static QString vertexMark(int16_t node, int handle)
    {
        return QStringLiteral("P%1%2").arg(node, 5, 10, QLatin1Char('0')).arg(handle, 5, 10, QLatin1Char('0'));
    }
    // Accepts the -1 of elementOf and answers false, without indexing gDrawNode with it.
    static bool isSelected(int16_t n) { return n != -1 && (gDrawNode[n].Kind & KindFlag::Selected); }

    int16_t room = -1, rec = -1;
    TenjyouPoly flat, sloped;
};

TEST_F(CeilingEditTest, DraggingACornerOfASlopedCeilingKeepsBothPlanesAndItsSelection)
{
    ASSERT_EQ(form->curCmd, 68);
    // The middle of the sloped square, which spans x 2730 to 4550 and y 0 to 1820, and well clear
    // of the flat one.
    click(3640, 910);
    ASSERT_TRUE(isSelected(elementOf(1)));
    ASSERT_FALSE(isSelected(elementOf(0)));

    const PlanPoint corner = markCentre(vertexMark(elementOf(1), 2));
    ASSERT_EQ(corner, (PlanPoint{4550, 1820}));
    press(corner.x, corner.y);
    // The drag goes in two equal steps of 455 and ends on a multiple of 910 in both axes, so grid
    // snapping does not shift the expected corner.
    move(5005, 2275, Qt::LeftButton);
    move(5460, 2730, Qt::LeftButton);
    release(5460, 2730);

    // Read while the command still runs: the release alone must have brought the table up to date.
    const TenjyouList& l = gTenjyouPolys[rec];
    ASSERT_EQ(l.Count, 2);
    const TenjyouPoly& got = l.Polys[1];
    EXPECT_EQ(got.Points[2], (PlanPoint{5460, 2730}));
    EXPECT_EQ(got.PointCount, 4);
    for (int i : {0, 1, 3})
        EXPECT_EQ(got.Points[i], sloped.Points[i]) << i;
    EXPECT_EQ(std::tuple(got.PlaneA, got.PlaneB, got.PlaneC, got.PlaneD),
              std::tuple(sloped.PlaneA, sloped.PlaneB, sloped.PlaneC, sloped.PlaneD));
    EXPECT_EQ(l.Polys[0], flat);   // not selected: untouched
    // The slope still gives 0.2 * 5000 + 1800 = 2800.
    EXPECT_EQ(NaikanModule::PlaneHeightAt({5000, 0}, rec, 1), 2800);

    // The rebuilt element is selected again; the flag that carried it is spent.
    EXPECT_TRUE(isSelected(elementOf(1)));
    EXPECT_FALSE(isSelected(elementOf(0)));
    EXPECT_EQ(got.Flag, 0);
    EXPECT_EQ(gDrawNode[elementOf(1)].Points[2], (PlanPoint{5460, 2730}));

    // Ending the command writes every element back and keeps the planes.
    form->cmdSelect();
    EXPECT_EQ(Drawlinks[15].First, -1);
    EXPECT_EQ(gTenjyouPolys[rec].Polys[0], flat);
    EXPECT_EQ(gTenjyouPolys[rec].Polys[1].PlaneA, 0.2);
}

TEST_F(CeilingEditTest, DeleteOnASelectedPieceRunsThePopupsDeleteWhichLeavesCeilingsAlone)
{
    ASSERT_EQ(form->curCmd, 68);
    click(3640, 910);
    ASSERT_TRUE(isSelected(elementOf(1)));
    // The canvas takes no focus: the key goes to the plan window in front.
    EXPECT_USER_FRONT(form);
    EXPECT_USER_KEY_TO(form, Qt::Key_Delete);
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 0) << "no message";
    EXPECT_EQ(form->curCmd, 68);
    EXPECT_NE(elementOf(0), -1);
    EXPECT_TRUE(isSelected(elementOf(1))) << "the piece stays, still selected";
    // Ending the command writes the elements back, so the count is taken after it: a polygon lost
    // on that way would show here too.
    form->cmdSelect();
    EXPECT_EQ(gTenjyouPolys[rec].Count, 2);
}
