// The roof selection: a click on an eaves outline or a roof plane loads it
// into the roof palette, the user types the values there, and ending the roof
// command commits them; the commit's own check; the roof popup's trims.
#include "canvas_input_fixture.h"

#include "app/palettes/yane_palette.h"
#include "plan/model/design_outline.h"
#include "plan/model/storey_levels.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/threed.h"
#include "support/focus_input.h"
#include "support/opened.h"

namespace {
class RoofMenuTest : public CanvasInputTest {
protected:
    void SetUp() override
    {
        CanvasInputTest::SetUp();
        form->YaneSelectForm.unload();
        noki = add(10, ObjKind::Noki, 1, {{0, 0}, {3640, 0}, {3640, 3640}, {0, 3640}});
        gDrawNode[noki].RecIndex = FileIOModule::AllocNokiRec();
        NokiRec& r = rec();
        r.Owner = noki;
        r.NokiHeight = 5800;
        r.Pitch = 4;
        r.Overhang = 600;
    }
    NokiRec& rec() { return gNokiRec[gDrawNode[noki].RecIndex]; }
    YanePalette& palette() { return form->YaneSelectForm.get(); }
    ::YaneSelectForm& paletteWindow()
    {
        return testsupport::opened(::YaneSelectForm::existing(), "the roof palette");
    }
    // The roof key and the palette's select tool.
    void roofSelection()
    {
        roofTool("select");
        ASSERT_EQ(form->curCmd, 10);
    }
    // In the roof selection, a click inside the eaves outline opens its
    // change in the palette.
    void beginChange()
    {
        roofSelection();
        move(1820, 1820);
        click(1820, 1820);
        ASSERT_EQ(form->selectNode, noki);
    }
    // Types over a box of the palette, as the user does.
    void typeInto(platform::TextBox* box, const QString& text)
    {
        EXPECT_USER_CLICK_TO_TYPE(box);
        EXPECT_USER_TYPE_OVER(box, text);
    }
    // The user ends the roof command with the select key: the plan window
    // comes to the front as the window system brings a clicked window.
    void endRoofCommand()
    {
        EXPECT_USER_FRONT(form);
        clickToolKey("kSelect");
        ASSERT_EQ(form->curCmd, 0);
    }
    int16_t noki = -1;
};
} // namespace

TEST_F(RoofMenuTest, TheEavesChangeShowsTheOutlinesValuesInThePalette)
{
    rec().Overhang = -450;   // no roof made from it
    beginChange();
    EXPECT_EQ(palette().GetChangeMode(), 1);
    EXPECT_TRUE(palette().Visible());
    EXPECT_TRUE(paletteWindow().NokiHeight->isVisible());
    EXPECT_EQ(paletteWindow().NokiHeight->Text(), QStringLiteral("5800"));
    EXPECT_EQ(palette().GetNokiHeight(), 5800);
    EXPECT_EQ(palette().GetNokiKoubai(), 4);
    EXPECT_EQ(palette().GetNokinode(), 450);
    EXPECT_EQ(palette().GetMakeYaneFlag(), 0);
}

struct EavesCase {
    const char *height, *pitch;   // typed
    int32_t storedHeight;
    float storedPitch;
    const char* refusal;          // the box's, when one refuses
};
class EavesValues : public RoofMenuTest, public ::testing::WithParamInterface<EavesCase> {};

// Typed into the palette: a value the record cannot hold is refused by its
// box when the focus leaves it, and that box keeps the outline's value.
TEST_P(EavesValues, AreTakenOnlyWhenValid)
{
    const EavesCase& c = GetParam();
    beginChange();
    ui->calls.clear();
    typeInto(paletteWindow().NokiHeight, QString::fromLatin1(c.height));
    typeInto(paletteWindow().NokiKoubai, QString::fromLatin1(c.pitch));
    endRoofCommand();
    EXPECT_EQ(rec().NokiHeight, c.storedHeight);
    EXPECT_EQ(rec().Pitch, c.storedPitch);
    const QStringList prompts = ui->msgBoxPrompts();
    if (*c.refusal)
        EXPECT_EQ(prompts, QStringList{QString::fromUtf8(c.refusal)});
    else
        EXPECT_TRUE(prompts.isEmpty()) << prompts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(palette().GetChangeMode(), 0);
    EXPECT_EQ(gSelectChain[10].Count, 0);
}

INSTANTIATE_TEST_SUITE_P(Limits, EavesValues,
                         ::testing::Values(EavesCase{"100000", "4", 5800, 4, "値の範囲は(1～99999)です"},
                                           EavesCase{"99999", "4", 99999, 4, ""},
                                           EavesCase{"0", "4", 5800, 4, "値の範囲は(1～99999)です"},
                                           EavesCase{"3000", "100", 3000, 100, ""},
                                           EavesCase{"3000", "100.5", 3000, 4, "値の範囲は(-100～100)です"},
                                           EavesCase{"3000", "-2", 3000, -2, ""}));

struct CommitCase {
    double height, pitch;
    bool taken;
};
class EavesCommit : public RoofMenuTest, public ::testing::WithParamInterface<CommitCase> {};

// The commit's own check, for values set in the palette's boxes without the
// focus leaving them (the boxes refuse them then): ending the command runs
// its handler.
TEST_P(EavesCommit, HandlerTakesTheValuesOnlyWhenTheRecordHoldsThem)
{
    const CommitCase& c = GetParam();
    beginChange();
    palette().SetNokiHeight(int32_t(c.height));
    palette().SetNokiKoubai(float(c.pitch));
    const int32_t stamp = gChangeStamp[StampTag::Noki];
    ui->calls.clear();
    form->CancelCommand(0);
    const QStringList prompts = ui->msgBoxPrompts();
    if (c.taken) {
        EXPECT_EQ(rec().NokiHeight, int32_t(c.height));
        EXPECT_EQ(rec().Pitch, float(c.pitch));
        EXPECT_NE(gChangeStamp[StampTag::Noki], stamp);
        EXPECT_TRUE(prompts.isEmpty());
    } else {
        EXPECT_EQ(rec().NokiHeight, 5800);
        EXPECT_EQ(rec().Pitch, 4.0f);
        EXPECT_EQ(prompts, QStringList{QStringLiteral("不正な値が入力された為、軒情報は変更されません。")});
    }
    EXPECT_EQ(palette().GetChangeMode(), 0);
    EXPECT_EQ(gSelectChain[10].Count, 0);
}

INSTANTIATE_TEST_SUITE_P(Limits, EavesCommit,
                         ::testing::Values(CommitCase{100000, 4, false}, CommitCase{99999, 4, true},
                                           CommitCase{0, 4, false}, CommitCase{1, 100, true},
                                           CommitCase{3000, 100.5, false}, CommitCase{3000, -2, true}));

TEST_F(RoofMenuTest, AClearedMakeRoofCheckStoresANegativeOverhang)
{
    beginChange();
    platform::CheckBox* make = paletteWindow().MakeYane;
    ASSERT_EQ(palette().GetMakeYaneFlag(), platform::vbChecked);
    EXPECT_EQ(userinput::click(make, Qt::LeftButton, {}, QPoint(6, make->height() / 2)), QString());
    EXPECT_EQ(palette().GetMakeYaneFlag(), 0);
    typeInto(paletteWindow().NokiDe, QStringLiteral("700"));
    endRoofCommand();
    EXPECT_EQ(rec().Overhang, -700);
    // Reopened, the change shows the magnitude and the check cleared.
    beginChange();
    EXPECT_EQ(palette().GetNokinode(), 700);
    EXPECT_EQ(palette().GetMakeYaneFlag(), 0);
}

TEST_F(RoofMenuTest, ARoofPlaneTakesTheHeightAboveTheCurrentStoreysLevel)
{
    // A roof plane of storey 2, chosen there by a click in the roof selection.
    const int16_t plane = add(10, ObjKind::YanePlane, 2, {{0, 5000}, {3640, 5000}, {3640, 6820}, {0, 6820}});
    gDrawNode[plane].RecIndex = FileIOModule::AllocYaneRec();
    YanePlaneRec& r = gYaneRec[gDrawNode[plane].RecIndex];
    r.Owner = plane;
    r.EaveStart = {0, 5000};
    r.EaveEnd = {3640, 5000};
    r.Pitch = 0.4;
    gFloorLevel(2) = 3200;
    const int32_t level2 = CommonETCModule::GetFloorLevel(2);
    shown();
    EXPECT_USER_CLICK(form->KaisuBtn[1]);
    ASSERT_EQ(form->curKai, 2);
    roofSelection();
    move(1820, 5910);
    click(1820, 5910);
    ASSERT_EQ(form->selectNode, plane);
    ASSERT_EQ(palette().GetChangeMode(), 2);
    typeInto(paletteWindow().YaneHeight, QString::number(level2 + 2500));
    typeInto(paletteWindow().YaneKoubai, QStringLiteral("6"));
    const int32_t stamp = gChangeStamp[StampTag::YanePlane];
    endRoofCommand();
    EXPECT_EQ(gYaneRec[gDrawNode[plane].RecIndex].BaseHeight, 2500);
    EXPECT_DOUBLE_EQ(gYaneRec[gDrawNode[plane].RecIndex].Pitch, 0.6);
    EXPECT_NE(gChangeStamp[StampTag::YanePlane], stamp);
    gFloorLevel(2) = 0;
}

// In the roof selection a click on an eaves outline or a roof plane opens its
// change in the palette; the next click anywhere applies what the palette
// holds before it picks again.
TEST_F(RoofMenuTest, OneClickOpensTheChangeAndTheNextClickAppliesIt)
{
    const int16_t plane = add(10, ObjKind::YanePlane, 1, {{5460, 0}, {9100, 0}, {9100, 1820}, {5460, 1820}});
    gDrawNode[plane].RecIndex = FileIOModule::AllocYaneRec();
    YanePlaneRec& y = gYaneRec[gDrawNode[plane].RecIndex];
    y.Owner = plane;
    y.EaveStart = {5460, 1820};
    y.EaveEnd = {9100, 1820};
    y.BaseHeight = 2000;
    y.Pitch = 0.4;
    form->ZoomToRect({-1000, -1000}, {10000, 5000});
    roofSelection();

    move(1820, 1820);
    click(1820, 1820);   // inside the eaves outline
    ASSERT_EQ(form->selectNode, noki);
    ASSERT_EQ(palette().GetChangeMode(), 1);
    EXPECT_EQ(palette().GetNokiHeight(), 5800);
    typeInto(paletteWindow().NokiHeight, QStringLiteral("6100"));

    EXPECT_USER_FRONT(form);
    move(7280, 910);
    click(7280, 910);    // the roof plane: the eaves change goes in first
    EXPECT_EQ(rec().NokiHeight, 6100);
    ASSERT_EQ(form->selectNode, plane);
    ASSERT_EQ(palette().GetChangeMode(), 2);
    const int32_t level = CommonETCModule::GetFloorLevel(1);
    EXPECT_EQ(palette().GetNokiHeight(), level + 2000);
    typeInto(paletteWindow().YaneHeight, QString::number(level + 2600));

    EXPECT_USER_FRONT(form);
    move(-500, 4500);
    click(-500, 4500);   // empty canvas
    EXPECT_EQ(gYaneRec[gDrawNode[plane].RecIndex].BaseHeight, 2600);
    EXPECT_EQ(form->selectNode, -1);
    EXPECT_EQ(palette().GetChangeMode(), 0);
    EXPECT_TRUE(ui->msgBoxPrompts().isEmpty());
}

// 変更 (破風, 樋) is never shown in the roof pop-up: its items' handlers.
TEST_F(RoofMenuTest, VergeBoardHiddenItemsHandlerNeedsExactlyOneRoofLine)
{
    const int16_t l1 = add(10, ObjKind::YaneLine, 1), l2 = add(10, ObjKind::YaneLine, 1);
    for (int16_t l : {l1, l2}) {
        gDrawNode[l].RecIndex = FileIOModule::AllocYaneLineRec();
        // As the commands do: a reused record keeps its last line's fields.
        gYaneLineRec[gDrawNode[l].RecIndex] = YaneLineRec{};
        gYaneLineRec[gDrawNode[l].RecIndex].Owner = l;
    }
    form->ClearAllSelect();
    form->SetSelect(l1, 1);
    form->SetSelect(l2, 1);
    int32_t stamp = gChangeStamp[StampTag::YanePlane];
    form->mnu(QStringLiteral("mnuModifyYaneKazariHafu")).Click();
    EXPECT_EQ(gYaneLineRec[gDrawNode[l1].RecIndex].LineType, 0);
    EXPECT_EQ(gChangeStamp[StampTag::YanePlane], stamp);
    form->ClearAllSelect();
    form->SetSelect(l1, 1);
    form->mnu(QStringLiteral("mnuModifyYaneKazariHafu")).Click();
    EXPECT_EQ(gYaneLineRec[gDrawNode[l1].RecIndex].LineType, 2);
    EXPECT_NE(gChangeStamp[StampTag::YanePlane], stamp);
    form->mnu(QStringLiteral("mnuModifyYaneKazariToi")).Click();
    EXPECT_EQ(gYaneLineRec[gDrawNode[l1].RecIndex].LineType, 3);
}
