// The sheet information palette over the plan window.
#include "palette_fixture.h"

#include "app/palettes/siyou_palette.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"

// Checks the sheet information palette, which the plan bar's sheet display opens and another
// command unloads. open() presses that tool and hands the form to the test, which then clicks the
// kind tools or calls the form directly. The chosen kind decides what the plan window draws, so a
// change of kind is seen as new drawing calls in rec.
class SiyouPaletteTest : public PaletteTest {
protected:
    SiyouSetForm& open()
    {
        return openPalette<SiyouSetForm>("kDispRoomInfo");
    }
};

TEST_F(SiyouPaletteTest, SheetDisplayOpensItWithTheFittingsKind)
{
    SiyouSetForm& p = open();
    EXPECT_EQ(form->curCmd, 22);
    EXPECT_TRUE(p.isVisible());
    EXPECT_EQ(p.parentWidget(), form);
    EXPECT_EQ(p.frameGeometry().topLeft(), corner());
    EXPECT_EQ(p.Caption(), QStringLiteral("シート情報"));
    EXPECT_EQ(form->SiyouSetForm.get().GetMode(), QStringLiteral("kTategu"));
    EXPECT_EQ(p.GetKisoMode(), 1);
    EXPECT_EQ(p.GetKisoInputMode(), 0);
    for (const char* k : {"kKiso", "kArea", "kLine"}) {
        EXPECT_FALSE(p.Toolbar1->Buttons(QString::fromLatin1(k)).Visible()) << k;
        EXPECT_FALSE(p.Toolbar1->Buttons(QString::fromLatin1(k)).Enabled()) << k;
    }
}

TEST_F(SiyouPaletteTest, EachKindToolRedrawsThePlan)
{
    SiyouSetForm& p = open();
    add(10, ObjKind::YanePlane, 1, {{0, 0}, {910, 0}, {910, 910}});   // what the roof-part display draws
    // Clears what opening the palette and earlier drawing recorded, so that the count starts with
    // the first tool.
    rec.calls.clear();
    clickTool(*p.Toolbar1, QStringLiteral("kYaneFuzoku"));
    const int once = int(rec.calls.size());
    EXPECT_GT(once, 0);
    clickTool(*p.Toolbar1, QStringLiteral("kKabe"));
    // The calls are not cleared between the two tools, so a larger total proves that the second
    // one drew again.
    EXPECT_GT(int(rec.calls.size()), once);
    EXPECT_EQ(form->SiyouSetForm.get().GetMode(), QStringLiteral("kKabe"));
    EXPECT_EQ(form->curCmd, 22);
}

TEST_F(SiyouPaletteTest, SetFormHeightWithTheCurrentHeightChangesNothing)
{
    SiyouSetForm& p = open();
    const QRect before = p.frameGeometry();
    const int client = p.height();
    p.SetFormHeight(float(p.ScaleHeight()));
    EXPECT_EQ(p.frameGeometry(), before);
    p.SetFormHeight(float(p.ScaleHeight() + 300));
    // SetFormHeight takes twips, 15 to a pixel, so 300 more makes the form 20 pixels higher.
    EXPECT_EQ(p.height(), client + 20);
    EXPECT_EQ(p.frameGeometry().topLeft(), before.topLeft());
}

// The foundation ribbons lie below the palette's shown area, as the 基礎 tool
// that would bring them up is hidden: the ribbon's handler is run directly.
TEST_F(SiyouPaletteTest, FoundationRibbonHandlerSetsTheTypeAndLeavingTheDisplayUnloadsIt)
{
    SiyouSetForm& p = open();
    // Holds the test to its premise: if the ribbon could be clicked, a real click should be used
    // here.
    ASSERT_FALSE(userinput::clickable(p.kiso.TypeRibbon[2]));
    p.kiso.TypeRibbon[2]->setValue(true);   // as a press
    EXPECT_EQ(form->curKisoType, 2);
    EXPECT_EQ(p.GetKisoMode(), 2);
    clickToolKey("kInputRoom");
    // The unloaded form is removed by a deferred delete, which has to run before existing() can
    // answer null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form->SiyouSetForm.loaded());
    EXPECT_EQ(SiyouSetForm::existing(), nullptr);
}
