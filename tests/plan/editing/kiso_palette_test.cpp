// The foundation palette over the plan window.
#include "palette_fixture.h"

#include "app/palettes/kiso_palette.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "support/user_input.h"

class KisoPaletteTest : public PaletteTest {
protected:
    KisoSelectForm& open()
    {
        return openPalette<KisoSelectForm>("kInputKiso");
    }
};

TEST_F(KisoPaletteTest, FirstFoundationCommandStartsInTheChangeStepWithTypeB)
{
    KisoSelectForm& p = open();
    EXPECT_EQ(form->curCmd, 25);
    EXPECT_EQ(form->cmdStep, 0);
    EXPECT_EQ(form->curKisoType, 1);
    EXPECT_EQ(p.parentWidget(), form);
    EXPECT_EQ(p.frameGeometry().topLeft(), corner());
    EXPECT_EQ(p.Caption(), QStringLiteral("基礎"));
    EXPECT_FALSE(form->KisoSelectForm.get().GetDeleteFlag());
    EXPECT_EQ(userinput::click(&p, Qt::LeftButton, Qt::NoModifier, QPoint(10, 7)).toStdString(), "");
    EXPECT_EQ(moves, 1);
}

TEST_F(KisoPaletteTest, TypeRibbonsSetTheTypeAndAReleaseDoesNothing)
{
    KisoSelectForm& p = open();
    EXPECT_USER_CLICK(p.c.TypeRibbon[0]);
    EXPECT_EQ(form->curKisoType, 0);
    EXPECT_EQ(form->KisoSelectForm.get().GetMode(), 0);
    // Clicking the pressed ribbon leaves it down and the type as it is.
    // The type set behind the palette's back, so that a click that set it
    // again would show.
    form->CmdSetKisoType(2);
    EXPECT_USER_CLICK(p.c.TypeRibbon[0]);
    EXPECT_TRUE(p.c.TypeRibbon[0]->Value());
    EXPECT_EQ(form->curKisoType, 2);
    // No type ribbon down: 3, which a restart makes the current type.
    p.c.TypeRibbon[0]->setValue(false);
    EXPECT_EQ(form->KisoSelectForm.get().GetMode(), 3);
    EXPECT_EQ(form->curKisoType, 2);
    clickToolKey("kInputKiso");   // the foundation button again restarts it
    EXPECT_EQ(form->curKisoType, 3);
}

TEST_F(KisoPaletteTest, StripFootingRibbonRestartsTheCommandInStepOne)
{
    KisoSelectForm& p = open();
    EXPECT_USER_CLICK(p.c.InputRibbon[1]);
    EXPECT_EQ(form->curCmd, 25);
    EXPECT_EQ(form->cmdStep, 1);
    EXPECT_EQ(KisoSelectForm::existing(), &p);
    EXPECT_USER_CLICK(p.c.InputRibbon[0]);
    EXPECT_EQ(form->cmdStep, 0);
    clickToolKey("kInputRoom");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(KisoSelectForm::existing(), nullptr);
}

TEST_F(KisoPaletteTest, FirstCommandOnADrawingWithoutFoundationsLaysThemOutAndRunRedoesIt)
{
    clickToolKey("kInputRoom");
    click(0, 0);
    move(3640, 2730);
    click(3640, 2730);
    ASSERT_EQ(nodesOf(1, ObjKind::Room).size(), 1u);
    ASSERT_TRUE(nodesOf(14, ObjKind::Kiso).empty());
    KisoSelectForm& p = open();
    EXPECT_EQ(nodesOf(14, ObjKind::Kiso).size(), 4u) << "the outline's four sides";
    // A second room; "実行" lays the lines out again with the shared side.
    clickToolKey("kInputRoom");
    click(3640, 0);
    move(7280, 2730);
    click(7280, 2730);
    open();
    EXPECT_EQ(nodesOf(14, ObjKind::Kiso).size(), 4u) << "lines exist: no automatic layout";
    EXPECT_USER_CLICK(KisoSelectForm::existing()->c.Command1);
    EXPECT_EQ(nodesOf(14, ObjKind::Kiso).size(), 7u);
    (void)p;
}
