// The grid dialog opened from the plan window's grid label and driven by the
// mouse and the keyboard; the grid table and the plan's grid afterwards.
#include <QLineEdit>

#include "editing_fixture.h"
#include "plan/editing/grid_form.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"

namespace {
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
    void TearDown() override
    {
        GridForm::unload();
        QCoreApplication::processEvents();
        gGridTable.erase();
        gGridCount = 0;
        gCurGrid = 0;
        EditingTest::TearDown();
    }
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
        QTest::mouseClick(form->Label1, Qt::LeftButton);
        GridForm* dlg = GridForm::existing();
        EXPECT_TRUE(dlg && dlg->isVisible());
        return *dlg;
    }
    // Replaces the module text key by key, as the user types it.
    void type(GridForm& dlg, const QString& text)
    {
        dlg.Combo1->lineEdit()->selectAll();
        QTest::keyClicks(dlg.Combo1->lineEdit(), text);
    }
    void dblClick(platform::ListBox* list, int row)
    {
        const QRect r = list->visualItemRect(list->item(row));
        // A double-click begins with a click on the line.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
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
    ASSERT_EQ(gGridPitch, 227.5);
    const int32_t stamp = gChangeStamp[StampTag::Grid];
    GridForm& dlg = open();
    EXPECT_EQ(lines(dlg.List1), QStringList({"  910.0", "  455.0", "  227.5"}));
    EXPECT_NE(gChangeStamp[StampTag::Grid], stamp);
    closeBox(dlg);
    EXPECT_EQ(gGridTable[0].CurDiv, 0);
    EXPECT_EQ(gGridPitch, 910.0);
    EXPECT_EQ(form->Label1->Caption(), QStringLiteral("910."));
    EXPECT_FALSE(GridForm::existing() && GridForm::existing()->isVisible());
}

TEST_F(GridFormTest, TypingANewLengthMakesOneEntryThatAPickOfAnotherLineKeeps)
{
    GridForm& dlg = open();
    type(dlg, QStringLiteral("1200"));
    ASSERT_EQ(gGridCount, 3);
    EXPECT_EQ(gGridTable[2].Module, 1200);
    EXPECT_EQ(divisionsOf(2), std::vector<int16_t>({1}));
    EXPECT_TRUE(dlg.PendingEntry());
    EXPECT_FALSE(dlg.SSPanel3->isEnabled());
    // The arrow key picks the next line of the list.
    dlg.Combo1->setFocus();
    QTest::keyClick(dlg.Combo1, Qt::Key_Down);
    EXPECT_EQ(gGridCount, 3);
    EXPECT_FALSE(dlg.PendingEntry());
    ASSERT_EQ(dlg.Combo1->ListCount(), 3);
    EXPECT_EQ(dlg.Combo1->List(2), QStringLiteral("1200"));
    EXPECT_TRUE(dlg.SSPanel3->isEnabled());
}

TEST_F(GridFormTest, PartialTextsOnTheWayToAnExistingLengthLeaveNoEntryBehind)
{
    GridForm& dlg = open();
    dlg.SetCurGrid(1);
    type(dlg, QStringLiteral("910"));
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
    // Only the last four characters count: "x1200" reads as 1200 again.
    type(dlg, QStringLiteral("x1200"));
    EXPECT_EQ(gGridCount, 3);
    EXPECT_TRUE(dlg.PendingEntry());
    EXPECT_EQ(gGridTable[2].Module, 1200);
    closeBox(dlg);
    EXPECT_EQ(gCurGrid, 2);
    EXPECT_EQ(gGridPitch, 1200.0);
}

TEST_F(GridFormTest, DivisionButtonsInsertInOrderAndRemoveAgain)
{
    setTable({gridOf(910, {1, 2, 8}), gridOf(1000, {1})});
    GridForm& dlg = open();
    QTest::mouseClick(dlg.SSRibbon1[3], Qt::LeftButton);
    EXPECT_EQ(divisionsOf(0), std::vector<int16_t>({1, 2, 4, 8}));
    EXPECT_EQ(lines(dlg.List1), QStringList({"  910.0", "  455.0", "  227.5", "  113.8"}));
    QTest::mouseClick(dlg.SSRibbon1[3], Qt::LeftButton);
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
    EXPECT_EQ(l[0], QStringLiteral(" 910.0"));
    EXPECT_EQ(l[2], QStringLiteral(" 303.3"));
    EXPECT_EQ(l[7], QStringLiteral(" 113.8"));
}

TEST_F(GridFormTest, TheOnlyDivisionOfTheOnlyEntryIsRefused)
{
    setTable({gridOf(910, {1})});
    GridForm& dlg = open();
    QTest::mouseClick(dlg.SSRibbon1[0], Qt::LeftButton);
    EXPECT_EQ(ui->msgBoxPrompts(),
              QStringList({QStringLiteral("このデータがなくなるとグリッドが表示できなくなるので削除できません")}));
    EXPECT_EQ(divisionsOf(0), std::vector<int16_t>({1}));
    EXPECT_EQ(gGridCount, 1);
    EXPECT_TRUE(dlg.SSRibbon1[0]->Value());
}

TEST_F(GridFormTest, TheLastDivisionOfAnEntryAsksToDeleteTheModule)
{
    setTable({gridOf(910, {1, 2}), gridOf(1000, {2})});
    // No: the entry keeps the division 1.
    GridForm& dlg = open();
    dlg.SetCurGrid(1);
    ui->pushMsgBoxAnswer(vb::vbNo);
    QTest::mouseClick(dlg.SSRibbon1[1], Qt::LeftButton);
    EXPECT_EQ(ui->msgBoxPrompts().last(), QStringLiteral("ﾓｼﾞｭｰﾙ：1000を削除しますか"));
    EXPECT_EQ(gGridCount, 2);
    EXPECT_EQ(divisionsOf(1), std::vector<int16_t>({1}));
    EXPECT_TRUE(dlg.SSRibbon1[0]->Value());
    // Yes on the current entry: the other one becomes the plan's grid.
    dlg.SetCurGrid(0);
    QTest::mouseClick(dlg.SSRibbon1[1], Qt::LeftButton);
    ui->pushMsgBoxAnswer(vb::vbYes);
    QTest::mouseClick(dlg.SSRibbon1[0], Qt::LeftButton);
    ASSERT_EQ(gGridCount, 1);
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
    EXPECT_EQ(gGridTable[0].CurDiv, 2);
    EXPECT_EQ(gGridPitch, 227.5);
    EXPECT_EQ(form->Label1->Caption(), QStringLiteral("227.5"));
}

TEST_F(GridFormTest, ACanvasPointClickedTwiceIsAddedThenOfferedForDeletion)
{
    GridForm& dlg = open();
    QTest::mouseClick(dlg.SSPanel3, Qt::LeftButton);
    EXPECT_EQ(form->curCmd, 26);
    EXPECT_EQ(lines(dlg.List2), QStringList({"原点"}));
    QTest::mouseClick(dlg.SSCommand2[0], Qt::LeftButton);
    EXPECT_EQ(dlg.BaseMode(), 1);
    EXPECT_EQ(form->curCmd, 26);
    click(1820, 2730);
    ASSERT_EQ(gGridTable[0].OriginCount, 2);
    EXPECT_EQ(gGridTable[0].Origins[1], (PlanPoint{1820, 2730}));
    EXPECT_EQ(lines(dlg.List2), QStringList({"原点", "1"}));
    EXPECT_TRUE(ui->msgBoxPrompts().isEmpty());
    ui->pushMsgBoxAnswer(vb::vbYes);
    click(1820, 2730);
    EXPECT_EQ(ui->msgBoxPrompts(), QStringList({QStringLiteral("1を削除しますか")}));
    EXPECT_EQ(gGridTable[0].OriginCount, 1);
    // The origin only beeps.
    const int before = beeps();
    click(0, 0);
    EXPECT_EQ(beeps(), before + 1);
    EXPECT_EQ(gGridTable[0].OriginCount, 1);
    // Leaving the page gives the plan window its command back.
    QTest::mouseClick(dlg.SSPanel3, Qt::LeftButton);
    EXPECT_EQ(form->curCmd, 0);
}

TEST_F(GridFormTest, DoubleClickingABasePointMakesItTheOriginOfTheGrid)
{
    gGridTable[0].OriginCount = 2;
    gGridTable[0].Origins.redim(2);
    gGridTable[0].Origins[1] = {455, 455};
    GridForm& dlg = open();
    QTest::mouseClick(dlg.SSPanel3, Qt::LeftButton);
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
    QTest::mouseClick(dlg.SSRibbon1[0], Qt::LeftButton);
    ASSERT_EQ(gGridCount, 2);
    EXPECT_EQ(gGridTable[gCurGrid].Module, 1200);
    EXPECT_EQ(gModule, 1200);
}
