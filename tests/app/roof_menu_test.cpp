// The roof popup: the eaves change loads the selected eaves outline into the
// roof palette, and ending the roof command commits the palette's values.
#include "canvas_input_fixture.h"

#include "plan/model/design_outline.h"
#include "plan/model/storey_levels.h"
#include "platform/ui/menu.h"

namespace {
class RoofMenuTest : public CanvasInputTest {
protected:
    void SetUp() override
    {
        CanvasInputTest::SetUp();
        form->YaneSelectForm.unload();
        form->curCmd = 10;
        form->cmdStep = 0;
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
    // Selects the eaves outline and opens its change in the palette.
    void beginChange()
    {
        form->ClearAllSelect();
        form->SetSelect(noki, 1);
        form->mnu(QStringLiteral("mnuNokiChange")).Click();
    }
    // The user ends the roof command for the select command.
    void endRoofCommand() { form->CancelCommand(0); }
    int16_t noki = -1;
};
} // namespace

TEST_F(RoofMenuTest, TheEavesChangeShowsTheOutlinesValuesInThePalette)
{
    rec().Overhang = -450;   // no roof made from it
    beginChange();
    EXPECT_EQ(palette().GetChangeMode(), 1);
    EXPECT_TRUE(palette().Visible());
    EXPECT_EQ(palette().GetNokiHeight(), 5800);
    EXPECT_EQ(palette().GetNokiKoubai(), 4);
    EXPECT_EQ(palette().GetNokinode(), 450);
    EXPECT_EQ(palette().GetMakeYaneFlag(), 0);
}

struct EavesCase {
    double height, pitch;
    bool taken;
};
class EavesValues : public RoofMenuTest, public ::testing::WithParamInterface<EavesCase> {};

TEST_P(EavesValues, AreTakenOnlyWhenValid)
{
    const EavesCase& c = GetParam();
    beginChange();
    palette().SetNokiHeight(int32_t(c.height));
    palette().SetNokiKoubai(float(c.pitch));
    const int32_t stamp = gChangeStamp[StampTag::Noki];
    endRoofCommand();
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

INSTANTIATE_TEST_SUITE_P(Limits, EavesValues,
                         ::testing::Values(EavesCase{100000, 4, false}, EavesCase{99999, 4, true},
                                           EavesCase{0, 4, false}, EavesCase{1, 100, true},
                                           EavesCase{3000, 100.5, false}, EavesCase{3000, -2, true}));

TEST_F(RoofMenuTest, AClearedMakeRoofCheckStoresANegativeOverhang)
{
    beginChange();
    palette().SetMakeYaneFlag(0);
    palette().SetNokiNode(700);
    endRoofCommand();
    EXPECT_EQ(rec().Overhang, -700);
    // Reopened, the change shows the magnitude and the check cleared.
    form->curCmd = 10;
    beginChange();
    EXPECT_EQ(palette().GetNokinode(), 700);
    EXPECT_EQ(palette().GetMakeYaneFlag(), 0);
}

TEST_F(RoofMenuTest, ARoofPlaneTakesTheHeightAboveTheCurrentStoreysLevel)
{
    const int16_t plane = add(10, ObjKind::YanePlane, 1, {{0, 0}, {3640, 0}, {3640, 1820}, {0, 1820}});
    gDrawNode[plane].RecIndex = FileIOModule::AllocYaneRec();
    YanePlaneRec& r = gYaneRec[gDrawNode[plane].RecIndex];
    r.Owner = plane;
    r.EaveStart = {0, 0};
    r.EaveEnd = {3640, 0};
    r.Pitch = 0.4;
    form->curKai = 2;
    gFloorLevel(2) = 3200;
    const int32_t level2 = CommonETCModule::GetFloorLevel(2);
    form->selectNode = plane;
    palette().SetYaneChangeMode(true);
    palette().SetNokiHeight(level2 + 2500);
    palette().SetNokiKoubai(6);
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
    form->CmdYaneSelect();
    ASSERT_EQ(form->curCmd, 10);

    click(1820, 1820);   // inside the eaves outline
    ASSERT_EQ(form->selectNode, noki);
    ASSERT_EQ(palette().GetChangeMode(), 1);
    EXPECT_EQ(palette().GetNokiHeight(), 5800);
    palette().SetNokiHeight(6100);

    click(7280, 910);    // the roof plane: the eaves change goes in first
    EXPECT_EQ(rec().NokiHeight, 6100);
    ASSERT_EQ(form->selectNode, plane);
    ASSERT_EQ(palette().GetChangeMode(), 2);
    const int32_t level = CommonETCModule::GetFloorLevel(1);
    EXPECT_EQ(palette().GetNokiHeight(), level + 2000);
    palette().SetNokiHeight(level + 2600);

    click(-500, 4500);   // empty canvas
    EXPECT_EQ(gYaneRec[gDrawNode[plane].RecIndex].BaseHeight, 2600);
    EXPECT_EQ(form->selectNode, -1);
    EXPECT_EQ(palette().GetChangeMode(), 0);
    EXPECT_TRUE(ui->msgBoxPrompts().isEmpty());
}

TEST_F(RoofMenuTest, VergeBoardNeedsExactlyOneRoofLine)
{
    const int16_t l1 = add(10, ObjKind::YaneLine, 1), l2 = add(10, ObjKind::YaneLine, 1);
    for (int16_t l : {l1, l2}) {
        gDrawNode[l].RecIndex = FileIOModule::AllocYaneLineRec();
        // A plain roof line: the slot may hold a line of an earlier drawing.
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
