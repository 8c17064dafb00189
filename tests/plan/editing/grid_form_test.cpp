// The grid dialog opened from the plan window's grid label and driven by the
// mouse and the keyboard; the grid table and the plan's grid afterwards.
#include <algorithm>
#include <cmath>

#include <QLineEdit>

#include "editing_fixture.h"
#include "app/dialogs/grid_form.h"
#include "platform/draw/picturebox.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "support/user_input.h"
#include "support/opened.h"

namespace {
// Opens the grid dialog from the plan window's label and works it with clicks and keys, then
// compares the grid table, the dialog's lists and the plan's grid. Each table entry holds a module
// length, the numbers that divide it and its base points; the current entry, division and base
// point together give the pitch and origin used by the plan. Changes to the table reach the plan
// when ApplyCurrentGrid runs, so the tests call it after editing an entry directly. The last group
// interrupts a plan command with the base point mode and checks that it resumes.
GridRec gridOf(int16_t module, std::initializer_list<int16_t> divs)
{
    GridRec r;
    r.Module = module;
    r.DivCount = int16_t(divs.size());
    r.Divs.redim(r.DivCount);
    int i = 0;
    for (int16_t d : divs)
        r.Divs[i++] = d;
    r.OriginCount = 1;
    r.Origins.redim(1);
    return r;
}

// Copies the divisors out as a vector so that a test can compare their order and number in one
// check.
std::vector<int16_t> divisionsOf(int16_t index)
{
    std::vector<int16_t> out;
    for (int i = 0; i < gGridTable[index].DivCount; ++i)
        out.push_back(gGridTable[index].Divs[i]);
    return out;
}
} // namespace

class GridFormTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        setTable({gridOf(910, {1, 2, 4}), gridOf(1000, {1, 2})});
    }
    // The dialog goes before the table it shows is erased, and the plan window goes last.
    void TearDown() override
    {
        GridForm::unload();
        QCoreApplication::processEvents();
        gGridTable.erase();
        gGridCount = 0;
        gCurGrid = 0;
        EditingTest::TearDown();
    }
    // The count and the current index must be set before the last call, which works out the plan's
    // module and pitch from them.
    void setTable(std::initializer_list<GridRec> grids)
    {
        gGridTable.redim(int32_t(grids.size()));
        int16_t i = 0;
        for (const GridRec& g : grids)
            gGridTable[i++] = g;
        gGridCount = int16_t(grids.size());
        gCurGrid = 0;
        CommonETCModule::ApplyCurrentGrid();
    }
    GridForm& open()
    {
        form->show();   // the grid label is clicked where the user sees it
        QCoreApplication::processEvents();
        EXPECT_USER_CLICK(form->Label1);
        GridForm& dlg = testsupport::opened(GridForm::existing(), "the grid window");
        EXPECT_TRUE(dlg.isVisible());
        return dlg;
    }
    // Replaces the module text key by key, as the user types it.
    void type(GridForm& dlg, const QString& text)
    {
        dlg.Combo1->lineEdit()->selectAll();
        QTest::keyClicks(dlg.Combo1->lineEdit(), text);
    }
    // The helpers return an empty text when the click got through; otherwise the text says what
    // stood in its way. The row must be in view.
    void dblClick(platform::ListBox* list, int row)
    {
        const QRect r = list->visualItemRect(list->item(row));
        // A double-click begins with a click on the line.
        EXPECT_EQ(userinput::click(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center()).toStdString(), "");
        EXPECT_EQ(userinput::doubleClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center()).toStdString(), "");
    }
    QStringList lines(platform::ListBox* list) const
    {
        QStringList out;
        for (int i = 0; i < list->ListCount(); ++i)
            out << list->List(i);
        return out;
    }
    void closeBox(GridForm& dlg)
    {
        dlg.close();
        QCoreApplication::processEvents();
    }
};

TEST_F(GridFormTest, ClosingWithTheCloseBoxMakesTheFirstDivisionCurrentAndMarksTheGridChanged)
{
    gGridTable[0].CurDiv = 2;
    CommonETCModule::ApplyCurrentGrid();
    // 910 divided by the third divisor, 4.
    ASSERT_EQ(gGridPitch, 227.5);
    const int32_t stamp = gChangeStamp[StampTag::Grid];
    GridForm& dlg = open();
    EXPECT_EQ(lines(dlg.List1), QStringList({"  910.0", "  455.0", "  227.5"}));
    EXPECT_NE(gChangeStamp[StampTag::Grid], stamp);
    closeBox(dlg);
    // The close box does not keep the division that was current: it goes back to the first one,
    // and the pitch returns from 227.5 to 910.
    EXPECT_EQ(gGridTable[0].CurDiv, 0);
    EXPECT_EQ(gGridPitch, 910.0);
    EXPECT_EQ(form->Label1->Caption(), QStringLiteral("910."));
    EXPECT_FALSE(GridForm::existing() && GridForm::existing()->isVisible());
}

TEST_F(GridFormTest, TypingANewLengthMakesOneEntryThatAPickOfAnotherLineKeeps)
{
    GridForm& dlg = open();
    type(dlg, QStringLiteral("1200"));
    // Four keys gave four different lengths but one new entry. The pending entry is changed from
    // key to key, so 1, 12 and 120 do not stay in the table.
    ASSERT_EQ(gGridCount, 3);
    EXPECT_EQ(gGridTable[2].Module, 1200);
    EXPECT_EQ(divisionsOf(2), std::vector<int16_t>({1}));
    EXPECT_TRUE(dlg.PendingEntry());
    EXPECT_FALSE(dlg.SSPanel3->isEnabled());
    // The arrow key picks the next line of the list.
    dlg.Combo1->setFocus();
    QTest::keyClick(dlg.Combo1, Qt::Key_Down);
    EXPECT_EQ(gGridCount, 3);
    // Picking another line settles the entry. It is no longer pending, and the base point button,
    // blocked until then, works again.
    EXPECT_FALSE(dlg.PendingEntry());
    ASSERT_EQ(dlg.Combo1->ListCount(), 3);
    EXPECT_EQ(dlg.Combo1->List(2), QStringLiteral("1200"));
    EXPECT_TRUE(dlg.SSPanel3->isEnabled());
}

TEST_F(GridFormTest, PartialTextsOnTheWayToAnExistingLengthLeaveNoEntryBehind)
{
    GridForm& dlg = open();
    // Starting from the other entry shows that the typed text itself switches back to 910.
    dlg.SetCurGrid(1);
    type(dlg, QStringLiteral("910"));
    // 9 and 91 match no entry, but 910 does. The pending entry made on the way has to go and the
    // existing one is chosen with its three divisions.
    EXPECT_EQ(gGridCount, 2);
    EXPECT_EQ(dlg.GetCurGrid(), 0);
    EXPECT_FALSE(dlg.PendingEntry());
    EXPECT_EQ(lines(dlg.List1).size(), 3);
}

TEST_F(GridFormTest, ATextThatIsNoNumberBeepsAndChangesNothing)
{
    GridForm& dlg = open();
    const int before = beeps();
    type(dlg, QStringLiteral("x"));
    EXPECT_EQ(beeps(), before + 1);
    EXPECT_EQ(gGridCount, 2);
    EXPECT_FALSE(dlg.SSPanel3->isEnabled());
}

TEST_F(GridFormTest, AShortLengthLeftPendingIsDroppedOnClosingAndTheGridStays)
{
    // All three lengths are accepted while the text is being typed, since a longer number may
    // follow, and are judged only on closing. Even 99 is still too short to keep.
    for (const char* text : {"0", "-5", "99"}) {
        SCOPED_TRACE(text);
        GridForm& dlg = open();
        type(dlg, QString::fromLatin1(text));
        EXPECT_EQ(gGridCount, 3);
        EXPECT_FALSE(dlg.List1->isEnabled());
        closeBox(dlg);
        EXPECT_EQ(gGridCount, 2);
        EXPECT_EQ(gCurGrid, 0);
        EXPECT_EQ(gModule, 910);
        EXPECT_EQ(gGridPitch, 910.0);
    }
}

TEST_F(GridFormTest, TypingThePendingEntrysOwnLengthKeepsIt)
{
    GridForm& dlg = open();
    type(dlg, QStringLiteral("1200"));
    // A leading zero: "01200" reads as 1200 again.
    dlg.Combo1->lineEdit()->setCursorPosition(0);
    QTest::keyClicks(dlg.Combo1->lineEdit(), QStringLiteral("0"));
    // The text matches the pending entry itself. That must not count as finding an existing
    // length, which would drop the entry as the 910 above does.
    EXPECT_EQ(gGridCount, 3);
    EXPECT_TRUE(dlg.PendingEntry());
    EXPECT_EQ(gGridTable[2].Module, 1200);
    closeBox(dlg);
    // Closing takes a long enough pending entry into use: it becomes the current grid, with its
    // single division of 1.
    EXPECT_EQ(gCurGrid, 2);
    EXPECT_EQ(gGridPitch, 1200.0);
}

TEST_F(GridFormTest, DivisionButtonsInsertInOrderAndRemoveAgain)
{
    setTable({gridOf(910, {1, 2, 8}), gridOf(1000, {1})});
    GridForm& dlg = open();
    // The buttons count from 0, so index 3 stands for the division by 4. It has to be inserted
    // between 2 and 8, not added at the end.
    EXPECT_USER_CLICK(dlg.SSRibbon1[3]);
    EXPECT_EQ(divisionsOf(0), std::vector<int16_t>({1, 2, 4, 8}));
    // The last line is 910 / 8 = 113.75, rounded to one decimal.
    EXPECT_EQ(lines(dlg.List1), QStringList({"  910.0", "  455.0", "  227.5", "  113.8"}));
    EXPECT_USER_CLICK(dlg.SSRibbon1[3]);
    EXPECT_EQ(divisionsOf(0), std::vector<int16_t>({1, 2, 8}));
    EXPECT_FALSE(dlg.SSRibbon1[3]->Value());
    EXPECT_TRUE(dlg.SSRibbon1[7]->Value());
}

TEST_F(GridFormTest, EightDivisionsShowSixCharacterLines)
{
    setTable({gridOf(910, {1, 2, 3, 4, 5, 6, 7, 8})});
    GridForm& dlg = open();
    const QStringList l = lines(dlg.List1);
    ASSERT_EQ(l.size(), 8);
    // Shorter tables pad each line to seven characters; with eight divisions one blank is dropped.
    EXPECT_EQ(l[0], QStringLiteral(" 910.0"));
    EXPECT_EQ(l[2], QStringLiteral(" 303.3"));
    EXPECT_EQ(l[7], QStringLiteral(" 113.8"));
}

TEST_F(GridFormTest, TheOnlyDivisionOfTheOnlyEntryIsRefused)
{
    setTable({gridOf(910, {1})});
    GridForm& dlg = open();
    EXPECT_USER_CLICK(dlg.SSRibbon1[0]);
    EXPECT_EQ(ui->msgBoxPrompts(),
              QStringList({QStringLiteral("このデータがなくなるとグリッドが表示できなくなるので削除できません")}));
    EXPECT_EQ(divisionsOf(0), std::vector<int16_t>({1}));
    EXPECT_EQ(gGridCount, 1);
    // The click had already released the button, so the refusal must press it again to match the
    // table.
    EXPECT_TRUE(dlg.SSRibbon1[0]->Value());
}

TEST_F(GridFormTest, TheLastDivisionOfAnEntryAsksToDeleteTheModule)
{
    setTable({gridOf(910, {1, 2}), gridOf(1000, {2})});
    // No: the entry keeps the division 1.
    GridForm& dlg = open();
    dlg.SetCurGrid(1);
    ui->pushMsgBoxAnswer(vb::vbNo);
    EXPECT_USER_CLICK(dlg.SSRibbon1[1]);
    EXPECT_EQ(ui->msgBoxPrompts().last(), QStringLiteral("ﾓｼﾞｭｰﾙ：1000を削除しますか"));
    EXPECT_EQ(gGridCount, 2);
    // Answering no keeps the entry but not its old division: the 2 is gone and 1 takes its place,
    // because an entry needs at least one.
    EXPECT_EQ(divisionsOf(1), std::vector<int16_t>({1}));
    EXPECT_TRUE(dlg.SSRibbon1[0]->Value());
    // Yes on the current entry: the other one becomes the plan's grid.
    dlg.SetCurGrid(0);
    // This click removes the 2 without a question since the 1 remains. Only the next one takes the
    // last division and asks.
    EXPECT_USER_CLICK(dlg.SSRibbon1[1]);
    ui->pushMsgBoxAnswer(vb::vbYes);
    EXPECT_USER_CLICK(dlg.SSRibbon1[0]);
    ASSERT_EQ(gGridCount, 1);
    // The table closes up, so the entry that was second now stands at index 0.
    EXPECT_EQ(gGridTable[0].Module, 1000);
    EXPECT_EQ(gCurGrid, 0);
    EXPECT_EQ(gModule, 1000);
    EXPECT_EQ(form->Label1->Caption(), QStringLiteral("1000."));
    EXPECT_EQ(dlg.Combo1->ListCount(), 1);
}

TEST_F(GridFormTest, DoubleClickingADivisionMakesItCurrent)
{
    GridForm& dlg = open();
    dblClick(dlg.List1, 2);
    QCoreApplication::processEvents();
    // The picked line survives, while the close box would have put the first division back.
    EXPECT_EQ(gGridTable[0].CurDiv, 2);
    EXPECT_EQ(gGridPitch, 227.5);
    EXPECT_EQ(form->Label1->Caption(), QStringLiteral("227.5"));
}

TEST_F(GridFormTest, ACanvasPointClickedTwiceIsAddedThenOfferedForDeletion)
{
    GridForm& dlg = open();
    EXPECT_USER_CLICK(dlg.SSPanel3);
    EXPECT_EQ(form->curCmd, 26);
    EXPECT_EQ(lines(dlg.List2), QStringList({"原点"}));
    EXPECT_USER_CLICK(dlg.SSCommand2[0]);
    EXPECT_EQ(dlg.BaseMode(), 1);
    EXPECT_EQ(form->curCmd, 26);
    click(1820, 2730);
    ASSERT_EQ(gGridTable[0].OriginCount, 2);
    // Both coordinates are multiples of 910, so the point is stored exactly where it was clicked.
    EXPECT_EQ(gGridTable[0].Origins[1], (PlanPoint{1820, 2730}));
    EXPECT_EQ(lines(dlg.List2), QStringList({"原点", "1"}));
    EXPECT_TRUE(ui->msgBoxPrompts().isEmpty());
    ui->pushMsgBoxAnswer(vb::vbYes);
    // The same place now holds a base point, so the click offers to delete it instead of adding a
    // second one there.
    click(1820, 2730);
    EXPECT_EQ(ui->msgBoxPrompts(), QStringList({QStringLiteral("1を削除しますか")}));
    EXPECT_EQ(gGridTable[0].OriginCount, 1);
    // The origin only beeps.
    const int before = beeps();
    click(0, 0);
    // The origin can't be deleted, so there is no question and the table stays as it is.
    EXPECT_EQ(beeps(), before + 1);
    EXPECT_EQ(gGridTable[0].OriginCount, 1);
    // Leaving the page gives the plan window its command back.
    EXPECT_USER_CLICK(dlg.SSPanel3);
    EXPECT_EQ(form->curCmd, 0);
}

TEST_F(GridFormTest, DoubleClickingABasePointMakesItTheOriginOfTheGrid)
{
    gGridTable[0].OriginCount = 2;
    gGridTable[0].Origins.redim(2);
    gGridTable[0].Origins[1] = {455, 455};
    GridForm& dlg = open();
    EXPECT_USER_CLICK(dlg.SSPanel3);
    // Rows and base points share their numbering, with the origin in row 0, so row 1 is the point
    // at 455, 455.
    dblClick(dlg.List2, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(gGridTable[0].CurOrigin, 1);
    EXPECT_EQ(gGridOriginX, 455);
    EXPECT_EQ(form->curCmd, 0);
}

TEST_F(GridFormTest, DeletingAnEntryBeforeTheCurrentOneKeepsTheCurrentGrid)
{
    setTable({gridOf(910, {1}), gridOf(1000, {1, 2}), gridOf(1200, {1})});
    gCurGrid = 2;
    CommonETCModule::ApplyCurrentGrid();
    GridForm& dlg = open();
    dlg.SetCurGrid(0);
    ui->pushMsgBoxAnswer(vb::vbYes);
    EXPECT_USER_CLICK(dlg.SSRibbon1[0]);
    ASSERT_EQ(gGridCount, 2);
    // The entry moves from index 2 to 1 when the first is removed, so gCurGrid has to move with
    // it. The dialog was showing another entry than the plan's current one.
    EXPECT_EQ(gGridTable[gCurGrid].Module, 1200);
    EXPECT_EQ(gModule, 1200);
}

// ---- the plan side of the base point page ------------------------------------------------

class GridBaseModeTest : public GridFormTest {
protected:
    // The colours on the circle of five pixels around a plan point.
    std::vector<std::int64_t> ringAround(PlanPoint p)
    {
        platform::PictureBox& c = *form->mainCanvas;
        const QPointF centre = c.toPixel(p.x, p.y);
        std::vector<std::int64_t> out;
        for (const QPointF d : {QPointF(5, 0), QPointF(-5, 0), QPointF(0, 5), QPointF(0, -5)}) {
            // Rounding and adding a half aims at the middle of a pixel, so converting back to plan
            // units can't slip to its neighbour.
            const QPointF q = c.fromPixel(std::round(centre.x() + d.x()) + 0.5, std::round(centre.y() + d.y()) + 0.5);
            out.push_back(c.Point(q.x(), q.y()));
        }
        return out;
    }
    int countOf(const std::vector<std::int64_t>& ring, std::int64_t colour)
    {
        return int(std::count(ring.begin(), ring.end(), colour));
    }
    void addBase(PlanPoint p)
    {
        GridRec& g = gGridTable[0];
        // redimPreserve keeps the points already stored; a plain redim would not. The table is
        // changed directly, so this belongs before the dialog is opened.
        g.Origins.redimPreserve(g.OriginCount + 1);
        g.Origins[g.OriginCount++] = p;
    }
};

TEST_F(GridBaseModeTest, APolygonInputGetsItsStepAndLinesBackAfterBasePointsAreAdded)
{
    form->CmdInputRoomPolygon();
    for (const PlanPoint p : {PlanPoint{0, 0}, PlanPoint{1820, 0}, PlanPoint{1820, 1820}}) {
        move(p.x, p.y);
        click(p.x, p.y);
    }
    move(910, 2730);
    ASSERT_EQ(form->cmdStep, 3);
    // Returns the line's state by value, so a copy taken before the mode can be compared with the
    // line afterwards.
    const auto line = [this](int i) {
        const auto& l = form->mainCanvas->OverlayLineItem(QStringLiteral("LineShape"), i);
        return std::tuple(l.Visible, l.X1, l.Y1, l.X2, l.Y2);
    };
    const auto l1 = line(1), l2 = line(2);
    const PlanPoint start = form->inputPt1;
    GridForm& dlg = open();
    EXPECT_USER_CLICK(dlg.SSPanel3);
    EXPECT_USER_CLICK(dlg.SSCommand2[0]);
    ASSERT_EQ(form->curCmd, 26);
    EXPECT_EQ(form->cmdStep, 1);
    // Moves and clicks of the mode leave the polygon's points and lines alone.
    move(3640, 910);
    click(3640, 910);
    move(4550, 1820);
    click(4550, 1820);
    ASSERT_EQ(gGridTable[0].OriginCount, 3);
    EXPECT_EQ(gGridTable[0].Origins[2], (PlanPoint{4550, 1820}));
    EXPECT_EQ(form->polyPtCount, 3);
    EXPECT_EQ(form->inputPt1, start);
    EXPECT_USER_CLICK(dlg.SSPanel3);
    EXPECT_EQ(form->curCmd, 2);
    // Command and step both have to come back. With the command alone the polygon would start
    // again and lose its three corners.
    EXPECT_EQ(form->cmdStep, 3);
    EXPECT_FALSE(form->gridBaseMode);
    EXPECT_EQ(line(1), l1);
    EXPECT_EQ(line(2), l2);
    // The polygon goes on where it stopped.
    move(0, 1820);
    click(0, 1820);
    move(0, 0);
    click(0, 0);
    const auto rooms = nodesOf(1, ObjKind::Room);
    ASSERT_EQ(rooms.size(), 1u);
    // The click on the first corner closes the shape and adds no fifth point.
    EXPECT_EQ(pointsOf(rooms[0]),
              (std::vector<PlanPoint>{{0, 0}, {1820, 0}, {1820, 1820}, {0, 1820}}));
}

TEST_F(GridBaseModeTest, BaseMarksAreBlueOnTheGridAndGreyOffItAndTheMarkerFollowsThePointer)
{
    gGridTable[0].Origins[0] = {910, 910};   // inside the view
    addBase({1820, 910});
    addBase({2275, 455});   // off the grid of 910
    GridForm& dlg = open();
    EXPECT_USER_CLICK(dlg.SSPanel3);
    ASSERT_TRUE(form->gridBaseMode);
    // Colours are stored with blue in the highest byte, so 0xFF0000 is blue. Three of the four
    // pixels are enough, since something else may be drawn over one.
    EXPECT_GE(countOf(ringAround({910, 910}), 0xFF0000), 3);
    EXPECT_GE(countOf(ringAround({1820, 910}), 0xFF0000), 3);
    EXPECT_GE(countOf(ringAround({2275, 455}), 0x404040), 3);
    EXPECT_EQ(countOf(ringAround({2275, 455}), 0xFF0000), 0);
    // The marker follows the pointer in the new-point step and leaves no
    // trace where it was.
    EXPECT_USER_CLICK(dlg.SSCommand2[0]);
    const PlanPoint a{3640, 2730}, b{5460, 2730};
    move(b.x, b.y);
    // Read while the pointer is elsewhere, so the marker is not part of it. The later comparisons
    // rest on this picture of the empty place.
    const auto bare = ringAround(a);
    move(a.x, a.y);
    const auto marked = ringAround(a);
    EXPECT_NE(marked, bare);
    move(b.x, b.y);
    EXPECT_EQ(ringAround(a), bare);
    // A click puts the base point there; after the redraw it is marked blue.
    move(a.x, a.y);
    click(a.x, a.y);
    ASSERT_EQ(gGridTable[0].OriginCount, 4);
    // The pointer leaves first; otherwise the marker could be taken for the new point's mark.
    move(b.x, b.y);
    EXPECT_GE(countOf(ringAround(a), 0xFF0000), 3);
    // Deleted again, its mark goes.
    ui->pushMsgBoxAnswer(vb::vbYes);
    move(a.x, a.y);
    click(a.x, a.y);
    ASSERT_EQ(gGridTable[0].OriginCount, 3);
    move(b.x, b.y);
    EXPECT_EQ(ringAround(a), bare);
    // Off the page no marks are drawn.
    EXPECT_USER_CLICK(dlg.SSPanel3);
    EXPECT_FALSE(form->gridBaseMode);
    EXPECT_EQ(countOf(ringAround({1820, 910}), 0xFF0000), 0);
    EXPECT_EQ(countOf(ringAround({2275, 455}), 0x404040), 0);
}

TEST_F(GridBaseModeTest, EnteringTwiceKeepsTheInterruptedCommandAndAListDoubleClickRestartsIt)
{
    form->CmdInputRoomBox();
    move(910, 910);
    click(910, 910);
    ASSERT_EQ(form->cmdStep, 1);
    form->GridBaseModeStart();
    form->GridBaseModeStart();
    // The second start finds the mode already running. If it saved the command again, the mode's
    // own 26 would replace the 1 and the box input could not return.
    EXPECT_EQ(form->gridBaseSavedCmd, 1);
    form->GridBaseModeEnd();
    EXPECT_EQ(form->curCmd, 1);
    EXPECT_EQ(form->cmdStep, 1);
    form->GridBaseModeEnd();   // outside the mode nothing changes
    EXPECT_EQ(form->curCmd, 1);
    // The box goes on from its first corner.
    move(2730, 1820);
    click(2730, 1820);
    ASSERT_EQ(nodesOf(1, ObjKind::Room).size(), 1u);
    const std::vector<PlanPoint> box = pointsOf(nodesOf(1, ObjKind::Room)[0]);
    EXPECT_NE(std::find(box.begin(), box.end(), PlanPoint{910, 910}), box.end());
    EXPECT_NE(std::find(box.begin(), box.end(), PlanPoint{2730, 1820}), box.end());
    // A double click on a base point ends the mode by restarting the box input.
    move(910, 910);
    click(910, 910);
    GridForm& dlg = open();
    EXPECT_USER_CLICK(dlg.SSPanel3);
    dblClick(dlg.List2, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->curCmd, 1);
    // Leaving by the button resumes the input at its step. Choosing a base point restarts the
    // command instead, so the corner just clicked is dropped.
    EXPECT_EQ(form->cmdStep, 0);
    EXPECT_FALSE(form->gridBaseMode);
}
