// The storey buttons, the View menu's storey items, the grid-pitch arrows, the
// snap captions and the status-line guidance, driven on the window.
#include <QToolButton>

#include "canvas_input_fixture.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/threed.h"

namespace {

// Shows the window and keeps a copy of the grid globals, because one test puts its own table in
// their place and a later test in the same process would inherit it. The helpers read and press
// the form's own widgets, so a test follows a click through to the menu and the status line.
class StoreyToolsTest : public CanvasInputTest {
protected:
    void SetUp() override
    {
        CanvasInputTest::SetUp();
        savedGrids = gGridTable;
        savedCount = gGridCount;
        savedCur = gCurGrid;
        form->show();
        QApplication::processEvents();
        // Showing the window makes it paint. Those drawing calls are processed and thrown away
        // here, so that whatever rec holds later was caused by the test itself.
        rec.calls.clear();
    }
    void TearDown() override
    {
        gGridTable = savedGrids;
        gGridCount = savedCount;
        gCurGrid = savedCur;
        // Runs after the three globals are back, so that it works from the restored grid and not
        // from the test's. The layer is reset too, since a test that stops early could leave it at
        // 12.
        CommonETCModule::ApplyCurrentGrid();
        gCurLayer = 0;
        CanvasInputTest::TearDown();
    }
    // The index counts from 0 and the storeys from 1: clickStorey(1) asks for storey 2.
    void clickStorey(int index) { EXPECT_USER_CLICK(form->KaisuBtn[size_t(index)]); }
    bool checked(const char* item) const { return form->mnu(QString::fromLatin1(item)).Checked(); }
    QString panel(int i) const { return form->StatusBar1->Panels(i).Text(); }
    // The grid arrows: the buttons of the up-down control, down first.
    QToolButton* arrow(bool up) const
    {
        // The arrow type decides, so the order in which findChildren lists the buttons does not
        // matter. Without a match the result is null, which the test rules out before it clicks.
        const auto buttons = form->UpDown1->findChildren<QToolButton*>();
        for (QToolButton* b : buttons)
            if (b->arrowType() == (up ? Qt::UpArrow : Qt::DownArrow))
                return b;
        return nullptr;
    }

    vb::Array<GridRec> savedGrids;
    int16_t savedCount = 0, savedCur = 0;
};

} // namespace

TEST_F(StoreyToolsTest, StoreyButtonSwitchesTheStoreyRestartsTheCommandAndChecksItsMenuItem)
{
    form->curCmd = 1;
    // A step other than 0 makes the restart visible: the command number has to stay 1 while the
    // step falls back to 0.
    form->cmdStep = 3;
    clickStorey(1);
    EXPECT_EQ(form->curKai, 2);
    EXPECT_EQ(form->curCmd, 1);
    EXPECT_EQ(form->cmdStep, 0);
    EXPECT_TRUE(form->KaisuBtn[1]->Value());
    EXPECT_FALSE(form->KaisuBtn[0]->Value());
    EXPECT_FALSE(checked("mnuInput1Kai"));
    EXPECT_TRUE(checked("mnuInput2Kai"));
    EXPECT_FALSE(rec.calls.isEmpty());   // redrawn

    // The same button again: nothing is cancelled or redrawn.
    rec.calls.clear();
    // Step 4 is a marker. Had the second click restarted the command, it would read 0 again.
    form->cmdStep = 4;
    clickStorey(1);
    EXPECT_EQ(form->curKai, 2);
    EXPECT_EQ(form->cmdStep, 4);
    EXPECT_TRUE(rec.calls.isEmpty());
    EXPECT_TRUE(form->KaisuBtn[1]->Value());
}

TEST_F(StoreyToolsTest, StoreyMenuItemsPressTheirButton)
{
    const struct {
        const char* item;
        int storey;
    } cases[] = {{"mnuInput3Kai", 3}, {"mnuInput1Kai", 1}, {"mnuInput2Kai", 2}, {"mnuInput2Kai", 2}};
    // The storeys 3, 1 and 2 each differ from the one before; the last case repeats 2, to show
    // that choosing the current storey leaves its button pressed and its item checked.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        chooseItem(c.item);
        EXPECT_EQ(form->curKai, c.storey);
        // Button i belongs to storey i + 1, so for storey 3 the pressed one is i = 2 and the other
        // two must be up.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(form->KaisuBtn[size_t(i)]->Value(), i == c.storey - 1) << i;
        EXPECT_EQ(checked("mnuInput1Kai"), c.storey == 1);
        EXPECT_EQ(checked("mnuInput2Kai"), c.storey == 2);
        EXPECT_EQ(checked("mnuInput3Kai"), c.storey == 3);
    }
}

TEST_F(StoreyToolsTest, LayerZeroOnTheSameStoreyLeavesTheEstimateLayerAndRestartsTheCommand)
{
    gCurLayer = 12;
    form->curCmd = 1;
    form->cmdStep = 2;
    // The storey stays 1, but the layer goes from 12 to 0. That alone counts as a change, so the
    // command restarts and the plan is redrawn.
    form->CmdChangeKai(1, 0);
    EXPECT_EQ(gCurLayer, 0);
    EXPECT_EQ(form->curKai, 1);
    EXPECT_EQ(form->cmdStep, 0);
    EXPECT_FALSE(rec.calls.isEmpty());

    // Keeping the layer on the same storey is no change.
    rec.calls.clear();
    form->cmdStep = 2;
    form->CmdChangeKai(1, -1);
    EXPECT_EQ(form->cmdStep, 2);
    EXPECT_TRUE(rec.calls.isEmpty());
}

TEST_F(StoreyToolsTest, FloorLayerButtonsChangeNoStorey)
{
    // Buttons 3 to 9 share the array with the three storey buttons. Each is released again before
    // the next one is pressed, so every pass tests one button alone.
    for (int i = 3; i <= 9; ++i) {
        form->KaisuBtn[size_t(i)]->setValue(true);
        EXPECT_EQ(form->curKai, 1) << i;
        form->KaisuBtn[size_t(i)]->setValue(false);
    }
    EXPECT_TRUE(rec.calls.isEmpty());
}

TEST_F(StoreyToolsTest, GridArrowsStepTheDivisionAndShowThePitch)
{
    GridRec g;
    g.Module = 910;
    g.DivCount = 2;
    // redim takes the highest index, not the number of entries: redim(0) below makes room for
    // exactly the one grid stored at index 0.
    g.Divs.redim(2);
    g.Divs[0] = 1;
    g.Divs[1] = 4;
    gGridTable.redim(0);
    gGridTable[0] = g;
    gGridCount = 1;
    gCurGrid = 0;
    CommonETCModule::ApplyCurrentGrid();
    ASSERT_NE(arrow(true), nullptr);
    ASSERT_NE(arrow(false), nullptr);

    // The pitch is the module divided by the current division. The step goes from division 1 to
    // division 4, and 910 / 4 = 227.5, a value that binary floating point holds exactly, so the
    // plain comparison is enough.
    EXPECT_USER_CLICK(arrow(true));
    EXPECT_EQ(form->Label1->Caption(), QStringLiteral("227.5"));
    EXPECT_EQ(gGridPitch, 227.5);
    EXPECT_FALSE(rec.calls.isEmpty());
    EXPECT_USER_CLICK(arrow(true));   // wraps round
    EXPECT_EQ(form->Label1->Caption(), QStringLiteral("910."));
    // Down from the first entry wraps to the last one, 227.5, and the next step down returns to
    // the first, 910 / 1. With two entries both arrows lead to the other one, so both ends of the
    // wrap are covered.
    EXPECT_USER_CLICK(arrow(false));
    EXPECT_EQ(form->Label1->Caption(), QStringLiteral("227.5"));
    EXPECT_USER_CLICK(arrow(false));
    EXPECT_EQ(form->Label1->Caption(), QStringLiteral("910."));
}

TEST_F(StoreyToolsTest, SnapListSetsTheCaptionAndTheSnapMode)
{
    // The mode does not follow the order of the list: "S" gives 5, not 3. The two captions with a
    // G also switch the grid display on.
    const struct {
        int item;
        const char* caption;
        int16_t mode;
        bool gridForced;
    } cases[] = {{1, "補", 1, false}, {0, "G", 0, true}, {2, "G補", 2, true}, {3, "S", 5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        form->gridDispFlag = false;
        // 9 is no mode in the table, so a choice that leaves the mode alone fails in each case.
        // The flag starts false, so that a true one must come from the caption.
        form->snapMode = 9;
        // The snap ribbon's right button opens the list of snap modes.
        EXPECT_EQ(userinput::rightClickChoose(form->SSRibbon1, {QString::fromUtf8(c.caption)}), QString());
        EXPECT_EQ(form->SSRibbon1->Caption(), QString::fromUtf8(c.caption));
        EXPECT_EQ(form->snapMode, c.mode);
        EXPECT_EQ(form->gridDispFlag, c.gridForced);
    }
    // Any other caption leaves both alone.
    form->SSRibbon1->setCaption(QStringLiteral("X"));
    form->snapMode = 2;
    form->gridDispFlag = false;
    form->ApplySnapCaption();
    EXPECT_EQ(form->snapMode, 2);
    EXPECT_FALSE(form->gridDispFlag);
}

TEST_F(StoreyToolsTest, GuidanceOfEachCommandAndStep)
{
    // The text depends on the command, for some commands on the step as well, and for command 5 on
    // the input mode: mode 2 asks for the fitting's width where mode 0 asks for a click on the
    // wall. The same step can mean different things, as step 14 asks for a range under command 0
    // and gives no text under command 10.
    const struct {
        int16_t cmd, step, tateguMode;
        const char* text;
    } cases[] = {
        {0, 14, 0, "端点を範囲選択してください。右クリックでメニュー"},
        {0, 15, 0, "Shiftキーを押して指定で選択が反転します"},
        {0, 3, 0, "部屋や建具などを指定してドラッグで移動、右クリックでメニュー"},
        {1, 0, 0, "部屋入力：部屋名を選択して、対角の２点を指定してください"},
        {2, 0, 0, "部屋入力：部屋名を選択して、部屋の形を指定してください"},
        {53, 0, 0, "部屋入力：部屋名を選択して、２点を指定後、ふくらみを指定してください"},
        {5, 0, 0, "建具：種類などを設定後、壁の上をクリックし方向を指定してください"},
        {5, 0, 2, "建具：種類などを設定後、建具の幅と方向を指定してください"},
        {10, 11, 0, "①を指定してください"},
        {10, 12, 0, "②を指定してください"},
        {10, 13, 0, "③を指定してください"},
        {10, 14, 0, ""},
        {8, 0, 0, ""}, {34, 0, 0, ""}, {3, 0, 0, ""}, {40, 0, 0, ""}, {60, 0, 0, ""}, {-1, 0, 0, ""},
        {14, 0, 0, "ドーマ入力："},
        {15, 0, 0, "ケラバ指定：軒の一辺を指定してください"},
        {16, 0, 0, "壁・手摺入力：高さを設定して２点を指定してください"},
        {17, 0, 0, "備品入力：種類などを設定後、基準となる線を入力してください"},
        {21, 0, 0, "部屋分割：分割線を指定してください"},
        {23, 0, 0, "煙突入力：高さを設定して位置を指定してください"},
        {24, 0, 0, "天窓：建具の幅、高さを設定して位置を指定してください"},
        {27, 0, 0, "階段："},
        {28, 0, 0, "軒：外壁上を指定してください"},
        {29, 0, 0, "軒：外壁上を指定してください"},
        {30, 0, 0, "ポーチ柱：柱の中心と柱の向きを決める点を指定してください"},
        {32, 0, 0, "外構：リストから選択後、２点を指定してください"},
        {33, 12, 0, "②を指定してください"},
        {33, 1, 0, "外構部品を指定してドラッグで移動、右クリックでメニュー"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cmd << " step " << c.step);
        // With an old text in the panel, a command without guidance has to clear it; leaving the
        // panel alone would fail the rows whose text is empty.
        form->StatusBar1->Panels(2).setText(QStringLiteral("old"));
        form->cmdStep = c.step;
        form->curTateguInputMode = c.tateguMode;
        form->GuideMessage(c.cmd);
        EXPECT_EQ(panel(2), QString::fromUtf8(c.text));
        EXPECT_EQ(form->StatusBar1->Panels(2).ToolTipText(), QString::fromUtf8(c.text));
    }
}

TEST_F(StoreyToolsTest, MouseMoveWritesTheGuidanceAndTheAreaZoomTextGoesToPanelOne)
{
    form->curCmd = 0;
    // Step 0 of command 0 gives the same general text as step 3 in the table above; steps 14 and
    // 15 are the ones with their own.
    form->cmdStep = 0;
    move(1000, 1000);
    EXPECT_EQ(panel(2), QStringLiteral("部屋や建具などを指定してドラッグで移動、右クリックでメニュー"));

    form->StatusBar1->Panels(2).setText(QStringLiteral("kept"));
    // While the area zoom runs, a mouse move writes to panel 1 and must not touch panel 2. With
    // the mode back at 0 the next move writes the command's guidance again.
    form->areaZoomMode = 1;
    move(1200, 1000);
    EXPECT_EQ(panel(1), QStringLiteral("ズーム：２点を指定するとそれを対角とした範囲を拡大表示します"));
    EXPECT_EQ(panel(2), QStringLiteral("kept"));
    form->areaZoomMode = 0;
    move(1000, 1200);
    EXPECT_EQ(panel(2), QStringLiteral("部屋や建具などを指定してドラッグで移動、右クリックでメニュー"));
}

namespace {
// Notes each storey it is told in a vector it does not own. The pointer has to be set before the
// first call, and the vector has to outlive the palette.
struct StoreyRecordingRoofPalette : YanePalette {
    std::vector<int16_t>* seen = nullptr;
    void ChangeKai(int16_t storey) override { seen->push_back(storey); }
};
} // namespace

TEST_F(StoreyToolsTest, RoofPaletteHearsOfTheNewStorey)
{
    std::vector<int16_t> seen;
    // Any palette made earlier is dropped first, so that get() below builds the recording one from
    // the new factory.
    form->YaneSelectForm.unload();
    form->YaneSelectForm.factory = [&seen] {
        auto p = std::make_unique<StoreyRecordingRoofPalette>();
        p->seen = &seen;
        return p;
    };
    form->YaneSelectForm.get();
    form->curCmd = 28;
    form->CmdChangeKai(3, -1);
    form->CmdChangeKai(3, -1);   // no change: not told again
    EXPECT_EQ(seen, std::vector<int16_t>{3});
    // The palette and the factory both refer to the local vector, so both are let go before it
    // goes out of scope.
    form->YaneSelectForm.unload();
    form->YaneSelectForm.factory = nullptr;
}
