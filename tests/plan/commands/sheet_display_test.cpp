// The sheet display: the toolbar's sheet button and the sheet palette's kind
// tools set which list and kind of element the plan labels.
#include "editing/palette_fixture.h"

#include "app/palettes/siyou_palette.h"

// Opens the sheet palette through its toolbar button, which puts the form into command 22, and
// then reads back gFlowType for the list and gFlowDrawType for the kind. Kind tools and storey
// switches change these two values while the command keeps running. Every test goes through open()
// first, because the kind tools are on the palette it returns.
class SheetDisplayTest : public PaletteTest {
protected:
    SiyouSetForm& open()
    {
        return openPalette<SiyouSetForm>("kDispRoomInfo");
    }
};

TEST_F(SheetDisplayTest, SheetButtonLabelsTheFittingsOfTheStoreyWithoutGrid)
{
    chooseStorey(2);
    // Zeroed first, so the 5 and 2 checked below must come from opening the display.
    form->gFlowType = 0;
    form->gFlowDrawType = 0;
    open();
    EXPECT_EQ(form->curCmd, 22);
    EXPECT_FALSE(form->gridDispFlag);
    EXPECT_EQ(form->gFlowType, form->GetTateguType());
    EXPECT_EQ(form->gFlowType, 5);
    EXPECT_EQ(form->gFlowDrawType, 2);
    EXPECT_EQ(form->gDispChangeFlag, 0);   // the redraw used it
}

TEST_F(SheetDisplayTest, EachKindToolSetsTheListAndKind)
{
    SiyouSetForm& p = open();
    struct Case {
        const char* key;
        int16_t list;
        int16_t kind;
    };
    // Roof parts keep the kind chosen before them.
    const Case cases[] = {{"kRoom", 1, 1}, {"kBihin", 1, 5}, {"kKabe", 7, 3}, {"kYaneFuzoku", 12, 3},
                          {"kTategu", 4, 2}};
    // The order of the cases matters: kYaneFuzoku expects kind 3 because kKabe ran just before it.
    for (const Case& c : cases) {
        clickTool(*p.Toolbar1, QString::fromLatin1(c.key));
        EXPECT_EQ(form->gFlowType, c.list) << c.key;
        EXPECT_EQ(form->gFlowDrawType, c.kind) << c.key;
        EXPECT_EQ(form->curCmd, 22) << c.key;
    }
}

TEST_F(SheetDisplayTest, KindToolInsideTheDisplayDoesNotRestartIt)
{
    SiyouSetForm& p = open();
    const int16_t room = add(1, ObjKind::Room, 0, {{0, 0}, {910, 0}, {910, 910}});
    form->selectNode = room;   // highlighted by the display
    clickTool(*p.Toolbar1, QStringLiteral("kRoom"));
    EXPECT_EQ(form->selectNode, room);
    EXPECT_EQ(form->curCmd, 22);
    EXPECT_EQ(SiyouSetForm::existing(), &p);
}

TEST_F(SheetDisplayTest, AStoreySwitchPointsTheDisplayAtTheNewStoreysLists)
{
    SiyouSetForm& p = open();
    clickTool(*p.Toolbar1, QStringLiteral("kKabe"));
    EXPECT_EQ(form->gFlowType, 7);
    // The wall list goes from 7 to 9 with the storey, while the kind stays 3.
    chooseStorey(3);
    EXPECT_EQ(form->gFlowType, 9);
    EXPECT_EQ(form->gFlowDrawType, 3);
    EXPECT_EQ(form->curCmd, 22);
}

TEST_F(SheetDisplayTest, AKeyNamingNoKindLeavesTheSettings)
{
    SiyouSetForm& p = open();
    clickTool(*p.Toolbar1, QStringLiteral("kRoom"));
    p.Toolbar1->Buttons(QStringLiteral("kArea")).setValue(platform::tbrPressed);
    // Requests the update by hand, so that DrawVozur meets kArea as the pressed button. The 1 and
    // 1 set by kRoom must survive it.
    form->gDispChangeFlag = -1;
    form->DrawVozur();
    EXPECT_EQ(form->gFlowType, 1);
    EXPECT_EQ(form->gFlowDrawType, 1);
}
