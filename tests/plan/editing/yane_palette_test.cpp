// The roof palette driven over the plan window: its tools, sub-panels,
// change modes, value boxes and their key filters.
#include "palette_fixture.h"

#include "elements/structure/roofs/yane_module.h"
#include "plan/model/design_outline.h"
#include "app/palettes/yane_palette.h"
#include "plan/model/drawing_reset.h"
#include "platform/ui/controls.h"
#include "platform/vb/numeric.h"
#include "support/focus_input.h"
#include "support/key_input.h"
#include "support/user_input.h"

namespace {
// Clicks, keys and focus belong to the line edit inside the text box, so the input helpers and the
// focus checks need this inner widget.
QWidget* editOf(platform::TextBox* t) { return static_cast<QWidget*>(t->lineEdit()); }

// Clicked into and typed over, as the user types a value into a box.
void typeInto(platform::TextBox* box, const QString& text)
{
    EXPECT_USER_CLICK_TO_TYPE(editOf(box));
    EXPECT_USER_TYPE_OVER(editOf(box), text);
}

// Counts pixels darker than mid-grey, which is enough to tell a drawn preview from a blank one
// without fixing its exact shape.
int darkPixels(platform::PictureBox& p)
{
    const QImage& img = p.Image();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128)
                ++n;
    return n;
}
} // namespace

// Runs the roof palette on top of the shared palette fixture. The palette reads and writes the
// globals gGaiyou and gKeraba, so they are put back around each test.
class YanePaletteTest : public PaletteTest {
protected:
    void SetUp() override
    {
        PaletteTest::SetUp();
        savedGaiyou = gGaiyou;
        // Zero means the drawing has no verge overhang yet, so a palette opened next fills it in
        // from the eaves projection. A value left by an earlier test would win instead.
        gKeraba = 0;
    }
    void TearDown() override
    {
        gGaiyou = savedGaiyou;
        gKeraba = 0;
        PaletteTest::TearDown();
    }
    // The palette as the plan bar's roof button opens it.
    YaneSelectForm& open()
    {
        return openPalette<YaneSelectForm>("kInputYane");
    }
    // What the plan window calls on the palette as a roof input or a change
    // goes on; the tests that use it are named as the plan window's calls.
    YanePalette& slot() { return form->YaneSelectForm.get(); }
    // Asks whether the widget would show inside top, whatever the state of the windows above. A
    // control on a hidden sub-panel counts as not visible.
    static bool visibleIn(QWidget* w, QWidget* top) { return w->isVisibleTo(top); }

    GaiyouRec savedGaiyou;
};

// ---- as every palette -------------------------------------------------------------

TEST_F(YanePaletteTest, OpensOwnedAtTheCanvasCornerAndIsDraggedOnlyByItsTopBand)
{
    YaneSelectForm& p = open();
    EXPECT_TRUE(p.isVisible());
    EXPECT_EQ(p.Caption(), QStringLiteral("屋根"));
    EXPECT_EQ(p.parentWidget(), form);
    EXPECT_TRUE(p.windowFlags() & Qt::Tool);
    EXPECT_EQ(p.frameGeometry().topLeft(), corner());

    // The band is the row above the tool buttons: the strips along the top.
    EXPECT_EQ(userinput::click(&p, Qt::LeftButton, Qt::NoModifier, QPoint(10, 1)).toStdString(), "");
    // The left press at x = 10 starts a drag. The press at x = 9 and the right button must not, so
    // the count is still 1 after them.
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(userinput::click(&p, Qt::LeftButton, Qt::NoModifier, QPoint(9, 1)).toStdString(), "");
    EXPECT_EQ(userinput::click(&p, Qt::RightButton, Qt::NoModifier, QPoint(10, 1)).toStdString(), "");
    EXPECT_EQ(moves, 1);
    // Lower down the tool buttons take the press.
    EXPECT_NE(p.childAt(10, 7), nullptr);

    EXPECT_USER_FRONT(&p);
    EXPECT_WINDOW_KEY(&p, Qt::Key_F4, Qt::AltModifier);
    // The palette refuses to be closed, both by Alt+F4 and by a direct close(). It goes away when
    // the plan window unloads it.
    EXPECT_FALSE(p.close());
    EXPECT_TRUE(p.isVisible());

    // Switching the on-top state must leave position and size as they are.
    const QRect before = p.geometry();
    p.setOnTop(true);
    EXPECT_TRUE(p.OnTop());
    EXPECT_EQ(p.geometry(), before);
}

TEST_F(YanePaletteTest, LeavingTheRoofToolsUnloadsItAndAReloadStartsFromTheDefaults)
{
    YaneSelectForm& p = open();
    clickTool(*p.Toolbar1, QStringLiteral("douma"));
    EXPECT_EQ(form->curCmd, 14);
    typeInto(p.DoumaWidth, QStringLiteral("2730"));
    // Moves the palette off its opening place, so that the reload below can be seen to start at
    // the canvas corner again.
    p.move(p.pos() + QPoint(40, 30));   // as the window system moves it
    clickTool(*p.Toolbar1, QStringLiteral("kMado"));   // a roof tool keeps it
    EXPECT_EQ(YaneSelectForm::existing(), &p);
    // The roof window's width box has the focus as the palette closes.
    EXPECT_USER_CLICK_TO_TYPE(editOf(p.RoofWindWidth));

    clickToolKey("kInputRoom");
    // Objects given to deleteLater() live until their deferred delete event is handled, so the
    // test handles those events itself. From here on p refers to a destroyed palette and must not
    // be used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form->YaneSelectForm.loaded());
    EXPECT_EQ(YaneSelectForm::existing(), nullptr);

    // A new palette, not the old one shown again: the tool is back at tuma, and the width reads
    // 1820 rather than the 2730 typed before.
    YaneSelectForm& q = open();
    EXPECT_EQ(q.frameGeometry().topLeft(), corner());
    EXPECT_EQ(q.GetMode(), QStringLiteral("tuma"));
    EXPECT_EQ(q.DoumaWidth->Text().trimmed(), QStringLiteral("1820"));
}

// ---- tools and sub-panels ---------------------------------------------------------------

TEST_F(YanePaletteTest, RoofButtonStartsTheGableSettingWithTheVergePanel)
{
    YaneSelectForm& p = open();
    EXPECT_EQ(form->curCmd, 15);
    EXPECT_EQ(slot().GetMode(), QStringLiteral("tuma"));
    EXPECT_EQ(p.ShownPanel(), 2);
    // Exactly one of the seven sub-panels may show, and for the gable tool that is number 2.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(visibleIn(p.SubPanel[size_t(i)], &p), i == 2) << i;
    // The client area is the panel under the strips and the tool bar.
    EXPECT_EQ(p.width(), p.SubPanel[2]->width());
    EXPECT_EQ(p.Toolbar1->y() + p.Toolbar1->height(), p.SubPanel[2]->y());
    // The palette has no fixed height: it ends where the shown panel ends, so it changes size with
    // the tool.
    EXPECT_EQ(p.height(), p.SubPanel[2]->height() + p.SubPanel[2]->y());
    EXPECT_EQ(p.frameGeometry().topLeft(), corner());
}

TEST_F(YanePaletteTest, SubPanelSitsBelowTheToolBarAtScreenTwipsPerPixel)
{
    YaneSelectForm& p = open();
    EXPECT_EQ(platform::screenTwipsPerPixelY(), 15);
    EXPECT_EQ(p.SubPanel[2]->y(), 26);
    // The function takes twips per pixel. Fewer twips per pixel mean more pixels for the same
    // distance, so 15 gives 26 and 12 gives 32.
    EXPECT_EQ(YaneSelectForm::SubPanelTop(15), 26);
    EXPECT_EQ(YaneSelectForm::SubPanelTop(12), 32);
}

TEST_F(YanePaletteTest, EachToolStartsItsCommandAndShowsItsPanel)
{
    YaneSelectForm& p = open();
    struct Case {
        const char* key;
        int16_t cmd;
        int16_t panel;
    };
    // The tuma tool comes last because the palette opens with it; reached from yaneOne, it has to
    // change both command and panel. The two eaves tools run different commands but share panel 5.
    const Case cases[] = {{"douma", 14, 1},   {"kEntotu", 23, 3},     {"kMado", 24, 4}, {"select", 10, 0},
                          {"nokiBox", 28, 5}, {"nokiPolygon", 29, 5}, {"yaneOne", 38, 6}, {"tuma", 15, 2}};
    for (const Case& c : cases) {
        clickTool(*p.Toolbar1, QString::fromLatin1(c.key));
        EXPECT_EQ(form->curCmd, c.cmd) << c.key;
        EXPECT_EQ(p.ShownPanel(), c.panel) << c.key;
        // The height must be fitted again after each change of panel.
        EXPECT_EQ(p.height(), p.SubPanel[size_t(c.panel)]->height() + p.SubPanel[size_t(c.panel)]->y()) << c.key;
        EXPECT_EQ(YaneSelectForm::existing(), &p) << c.key;
    }
}

TEST_F(YanePaletteTest, RoofPlaneToolShowsShapeButtonsAndTheStepsThePlanWindowCallsFor)
{
    YaneSelectForm& p = open();
    clickTool(*p.Toolbar1, QStringLiteral("yaneOne"));
    EXPECT_EQ(form->curCmd, 38);
    EXPECT_TRUE(visibleIn(p.ShapeBar, &p));
    EXPECT_TRUE(p.StepCaption[0]->isEnabled());
    EXPECT_FALSE(p.StepCaption[1]->isEnabled());
    // The plan window reports the input step by its index. Step 2 enables caption 2 and turns
    // caption 0 off again, while -1 leaves all of them off.
    slot().YaneInputState(2);
    EXPECT_FALSE(p.StepCaption[0]->isEnabled());
    EXPECT_TRUE(p.StepCaption[2]->isEnabled());
    slot().YaneInputState(-1);
    for (platform::Label* l : p.StepCaption)
        EXPECT_FALSE(l->isEnabled());

    clickTool(*p.ShapeBar, QStringLiteral("yanePoly"));
    EXPECT_EQ(form->curCmd, 39);
    clickTool(*p.Toolbar1, QStringLiteral("select"));
    // The shape bar keeps its state while another tool is active, so the same roof plane tool now
    // starts 39 where it first started 38.
    clickTool(*p.Toolbar1, QStringLiteral("yaneOne"));   // polygon shape still down
    EXPECT_EQ(form->curCmd, 39);
}

TEST_F(YanePaletteTest, AutomaticRoofPlanLeavesToolPanelAndSizeAlone)
{
    YaneSelectForm& p = open();
    clickTool(*p.Toolbar1, QStringLiteral("kEntotu"));
    const QSize size = p.size();
    // This button does not become the current tool: mode, panel, size and running command all stay
    // those of the chimney tool.
    clickTool(*p.Toolbar1, QStringLiteral("yosemune"));
    EXPECT_EQ(p.GetMode(), QStringLiteral("kEntotu"));
    EXPECT_EQ(p.ShownPanel(), 3);
    EXPECT_EQ(p.size(), size);
    EXPECT_EQ(form->curCmd, 23);
}

TEST_F(YanePaletteTest, ChangeModesThePlanWindowCallsForChooseThePanelOnlyForTheSelectTool)
{
    YaneSelectForm& p = open();
    clickTool(*p.Toolbar1, QStringLiteral("select"));
    EXPECT_EQ(p.ShownPanel(), 0);
    // Any change mode is switched on with -1 and off with 0. Eaves give mode 1 and panel 5, a roof
    // plane gives mode 2 and panel 6.
    slot().SetNokiChangeMode(-1);
    EXPECT_EQ(slot().GetChangeMode(), 1);
    EXPECT_EQ(p.ShownPanel(), 5);
    slot().SetYaneChangeMode(-1);
    EXPECT_EQ(slot().GetChangeMode(), 2);
    EXPECT_EQ(p.ShownPanel(), 6);
    // Panel 6 also serves the roof plane tool, but while an existing plane is being changed there
    // is no shape to choose and no input step to mark.
    EXPECT_FALSE(visibleIn(p.ShapeBar, &p));
    for (platform::Label* l : p.StepCaption)
        EXPECT_FALSE(l->isEnabled());
    slot().SetNokiChangeMode(0);
    EXPECT_EQ(slot().GetChangeMode(), 0);
    EXPECT_EQ(p.ShownPanel(), 0);

    clickTool(*p.Toolbar1, QStringLiteral("nokiBox"));
    // With a drawing tool active the panel follows the tool. Mode 2 is the telling case, because
    // it would bring up panel 6 under the select tool, whereas mode 1 leads to panel 5 anyway.
    for (int16_t mode : {1, 2}) {
        if (mode == 1)
            slot().SetNokiChangeMode(-1);
        else
            slot().SetYaneChangeMode(-1);
        EXPECT_EQ(p.ShownPanel(), 5) << mode;
    }
}

TEST_F(YanePaletteTest, OutlinesButtonMakesTheAutomaticEavesOrdinary)
{
    // A room of 3640 by 2730 on storey 1 gives the automatic eaves something to run around.
    add(1, ObjKind::Room, 0, {{0, 0}, {3640, 0}, {3640, 2730}, {0, 2730}});
    YaneSelectForm& p = open();
    clickTool(*p.Toolbar1, QStringLiteral("select"));
    ASSERT_TRUE(visibleIn(p.NokiToNokiButton, &p));
    EXPECT_USER_CLICK(p.NokiToNokiButton);
    int ordinary = 0, gray = 0;
    // Looks at the eaves nodes in list 10 with code 1 and sorts them by the Generated mark. After
    // the button at least one ordinary outline exists and no generated one remains.
    for (int16_t n : nodesOf(10, ObjKind::Noki)) {
        if (gDrawNode[n].Code != 1)
            continue;
        (gDrawNode[n].Generated != 0 ? gray : ordinary)++;
    }
    EXPECT_GE(ordinary, 1);
    EXPECT_EQ(gray, 0);
    EXPECT_EQ(form->curCmd, 10);
}

// ---- values -------------------------------------------------------------------------------

TEST_F(YanePaletteTest, EavesHeightsFollowTheStoreyAtCreation)
{
    struct Case {
        int16_t storey;
        const char* eaves;
        const char* chimney;
    };
    // The chimney height is the eaves height plus 1500 on each storey, for example 6200 and 7700
    // on storey 2.
    for (const Case c : {Case{3, "9000", "10500"}, Case{1, "3400", "4900"}, Case{2, "6200", "7700"}}) {
        chooseStorey(c.storey);
        YaneSelectForm& p = open();
        EXPECT_EQ(p.NokiHeight->Text(), QString::fromLatin1(c.eaves)) << c.storey;
        EXPECT_EQ(p.YaneHeight->Text(), QString::fromLatin1(c.eaves)) << c.storey;
        EXPECT_EQ(p.EntotuHeight->Text(), QString::fromLatin1(c.chimney)) << c.storey;
        // Choosing the room tool unloads the palette. Without that, the next round would check the
        // boxes of the same palette instead of newly created ones.
        clickToolKey("kInputRoom");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(YanePaletteTest, StoreyOutsideOneToThreeLeavesTheBoxesAsDesigned)
{
    // The storey is set directly, past the storey buttons. No storey values apply to 4, so the
    // chimney box keeps its designed 5000 and the eaves box stays empty.
    form->curKai = 4;
    YaneSelectForm& p = open();
    EXPECT_EQ(p.EntotuHeight->Text(), QStringLiteral("5000"));
    EXPECT_EQ(p.NokiHeight->Text(), QString());
    form->curKai = 1;
}

TEST_F(YanePaletteTest, VergeOverhangComesFromTheDrawingOrTheEavesProjection)
{
    YaneSelectForm& p = open();
    // Opening the palette also writes the global: the 0 from SetUp has become 600, the same value
    // the box shows.
    EXPECT_EQ(gKeraba, 600);
    EXPECT_EQ(p.Keraba->Text(), QStringLiteral("600"));
    EXPECT_EQ(slot().GetKerabanode(), 600);
    clickToolKey("kInputRoom");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A nonzero overhang wins over the projection: 455 stays in the verge box and in the global,
    // while the projection box takes 750.
    gKeraba = 455;
    gGaiyou.Siyou[1] = 750;
    YaneSelectForm& q = open();
    EXPECT_EQ(q.Keraba->Text(), QStringLiteral("455"));
    EXPECT_EQ(q.NokiDe->Text(), QStringLiteral("750"));
    EXPECT_EQ(gKeraba, 455);
}

TEST_F(YanePaletteTest, ZeroDefaultPitchReadsFour)
{
    // A pitch of 0 counts as not set, and all three pitch boxes then start at 4. The 4.5 further
    // down shows that a set pitch is taken with its fraction.
    gGaiyou.Siyou[0] = 0;
    YaneSelectForm& p = open();
    for (platform::TextBox* t : {p.DefaultKoubai, p.NokiKoubai, p.YaneKoubai})
        EXPECT_EQ(t->Text(), QStringLiteral("4"));
    clickToolKey("kInputRoom");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    gGaiyou.Siyou[0] = 4.5f;
    EXPECT_EQ(open().NokiKoubai->Text(), QStringLiteral("4.5"));
}

TEST_F(YanePaletteTest, FirstEavesToolReloadsTheStoreyValuesAndLaterOnesOnlyOnANewStorey)
{
    YaneSelectForm& p = open();
    // Values left in boxes of panels not shown yet.
    p.NokiHeight->setText(QStringLiteral("1234"));
    p.EntotuHeight->setText(QStringLiteral("99"));
    // Zero means no eaves tool has loaded its values yet, so the first one does so whatever the
    // boxes hold: 1234 becomes 3400 and 99 becomes 4900.
    EXPECT_EQ(p.EavesStorey(), 0);
    clickTool(*p.Toolbar1, QStringLiteral("nokiBox"));
    EXPECT_EQ(p.NokiHeight->Text(), QStringLiteral("3400"));
    EXPECT_EQ(p.EntotuHeight->Text(), QStringLiteral("4900"));
    EXPECT_EQ(p.EavesStorey(), 1);
    // This value is typed after the loading. Switching to the other eaves tool on the same storey
    // must keep it.
    typeInto(p.NokiHeight, QStringLiteral("1234"));
    clickTool(*p.Toolbar1, QStringLiteral("nokiPolygon"));
    EXPECT_EQ(p.NokiHeight->Text(), QStringLiteral("1234"));
    chooseStorey(2);   // the running eaves input reloads
    EXPECT_EQ(p.NokiHeight->Text(), QStringLiteral("6200"));
}

TEST_F(YanePaletteTest, OneRoofSideIsTheRoofPlaneBoxes)
{
    YaneSelectForm& p = open();
    // Three different pitches, 5, 6 and 3, so that the number a getter returns shows which box it
    // read.
    p.NokiKoubai->setText(QStringLiteral("5"));
    p.YaneKoubai->setText(QStringLiteral("6"));
    p.DefaultKoubai->setText(QStringLiteral("3"));
    clickTool(*p.Toolbar1, QStringLiteral("select"));
    slot().SetYaneChangeMode(-1);
    // While a roof plane is being changed, the eaves pitch comes from the roof plane's box.
    // GetKoubai still answers from the default pitch box, which holds 3.
    EXPECT_EQ(slot().GetNokiKoubai(), 6);
    EXPECT_EQ(slot().GetKoubai(), 3);
    slot().SetNokiHeight(7000);
    EXPECT_EQ(p.YaneHeight->Text(), QStringLiteral("7000"));
    EXPECT_NE(p.NokiHeight->Text(), QStringLiteral("7000"));
    // The projection has one box for both sides, unlike height and pitch, so this lands in NokiDe
    // even in roof plane mode.
    slot().SetNokiNode(450);
    EXPECT_EQ(p.NokiDe->Text(), QStringLiteral("450"));
    slot().SetNokiKoubai(2.5f);
    EXPECT_EQ(p.YaneKoubai->Text(), QStringLiteral("2.5"));

    slot().SetYaneChangeMode(0);
    // Once the change mode is off, the getter reads the eaves box again, where the 5 has stayed
    // untouched.
    EXPECT_EQ(slot().GetNokiKoubai(), 5);
    clickTool(*p.Toolbar1, QStringLiteral("yaneOne"));
    // With the roof plane tool chosen, GetKoubai reads the roof plane's own pitch, the 2.5 set
    // above, and no longer the default of 3.
    EXPECT_EQ(slot().GetKoubai(), 2.5);
    EXPECT_EQ(slot().GetNokiHeight(), 7000);

    // The setter ticks the boxes of both panels, but the getter reads the one of the current side.
    // After the roof plane's box is cleared it gives 0 there and -1 for the eaves, where a ticked
    // box reads as -1.
    slot().SetSuiheiNokiUra(1);
    EXPECT_EQ(p.NokiSuihei->Value(), 1);
    EXPECT_EQ(p.YaneSuihei->Value(), 1);
    p.YaneSuihei->setValue(0);
    EXPECT_EQ(slot().GetSuiheiNokiUra(), 0);
    clickTool(*p.Toolbar1, QStringLiteral("nokiBox"));
    EXPECT_EQ(slot().GetSuiheiNokiUra(), -1);
    // The make-roof box of the eaves panel, whichever side is shown.
    slot().SetMakeYaneFlag(0);
    EXPECT_EQ(slot().GetMakeYaneFlag(), 0);
    clickTool(*p.Toolbar1, QStringLiteral("yaneOne"));
    EXPECT_EQ(slot().GetMakeYaneFlag(), 0);
    slot().SetMakeYaneFlag(-1);
    EXPECT_NE(slot().GetMakeYaneFlag(), 0);
}

TEST_F(YanePaletteTest, IsAcceptableWantsAHeightBelow100000AndAPitchUpTo100)
{
    YaneSelectForm& p = open();
    clickTool(*p.Toolbar1, QStringLiteral("nokiBox"));
    struct Case {
        const char* height;
        const char* pitch;
        bool ok;
    };
    // A height must be above 0 and below 100000, fractions included, so 99999.5 passes. A pitch
    // may reach exactly 100 and may be 0 or negative. Text without a number is refused in either
    // box, while spaces around a number do no harm.
    const Case cases[] = {{"0", "4", false},     {"99999.5", "4", true}, {"100000", "4", false},
                          {"3400", "100", true}, {"3400", "100.5", false}, {"3400", "-3", true},
                          {"", "4", false},      {"3400", "", false},    {"-", "4", false},
                          {".", "4", false},     {"-5", "4", false},     {" 3400 ", "0", true}};
    for (const Case& c : cases) {
        p.NokiHeight->setText(QString::fromLatin1(c.height));
        p.NokiKoubai->setText(QString::fromLatin1(c.pitch));
        EXPECT_EQ(slot().IsAcceptable(), c.ok) << c.height << " / " << c.pitch;
    }
    // A box without a number reads 0, as Val reads it.
    p.NokiHeight->setText(QStringLiteral("-"));
    EXPECT_EQ(slot().GetNokiHeight(), 0);
}

TEST_F(YanePaletteTest, KeyFiltersByBoxClass)
{
    YaneSelectForm& p = open();
    struct Case {
        const char* name;
        platform::TextBox* box;
        const char* tool;   // shows the box's panel
        const char* typed;
        const char* result;
        int beeps;
    };
    // The dormer, chimney and roof window boxes drop minus signs, and the first two drop spaces as
    // well; verge, eaves and roof plane boxes keep a minus at any position. A second decimal point
    // is dropped wherever one is typed here. Not each dropped key beeps: "1a 2.3.-4" loses four
    // characters with a single beep, and the minus of "-9.1" goes silently.
    const Case cases[] = {
        {"dormer", p.DoumaHigh, "douma", "1a 2.3.-4", "12.34", 1},
        {"chimney", p.EntotuSize, "kEntotu", "6 0.0.x-", "60.0", 1},
        {"roof window", p.RoofWindWidth, "kMado", "-9.1", "9.1", 0},
        {"verge", p.Keraba, "tuma", "-1 2-.5.q", "-1 2-.5", 1},
        {"eaves", p.NokiHeight, "nokiBox", "3 4-00", "3 4-00", 0},
        {"roof plane", p.YaneKoubai, "yaneOne", "--1..", "--1.", 1},
    };
    for (const Case& c : cases) {
        clickTool(*p.Toolbar1, QString::fromLatin1(c.tool));
        // The box is emptied first, so that a decimal point from its old text cannot block the one
        // being typed.
        typeInto(c.box, QString());
        // The beep counter runs on through the test, so each case compares it with its value just
        // before typing.
        const int before = beeps();
        EXPECT_USER_TYPE_TO(editOf(c.box), QString::fromLatin1(c.typed));
        EXPECT_EQ(c.box->Text(), QString::fromLatin1(c.result)) << c.name;
        EXPECT_EQ(beeps() - before, c.beeps) << c.name;
    }
}

// The default pitch box is kept outside the palette, where no click reaches
// it: its key filter runs on keys sent to the box itself.
TEST_F(YanePaletteTest, KeyFilterHandlerOfTheUnseenDefaultPitchBox)
{
    YaneSelectForm& p = open();
    p.DefaultKoubai->setText(QString());
    const int before = beeps();
    for (const QChar c : QStringLiteral("4 .-5.a"))
        QTest::keyClick(editOf(p.DefaultKoubai), c.toLatin1());
    // This box keeps the space but drops the minus, the second point and the letter, three
    // characters for one beep.
    EXPECT_EQ(p.DefaultKoubai->Text(), QStringLiteral("4 .5"));
    EXPECT_EQ(beeps() - before, 1);
}

TEST_F(YanePaletteTest, EnterMovesTheFocusAlongTheDormerAndChimneyBoxesOnly)
{
    YaneSelectForm& p = open();
    struct Case {
        const char* tool;
        platform::TextBox* from;
        platform::TextBox* to;
    };
    // In the dormer panel Enter goes round in a ring: pitch, height, width, pitch. The two chimney
    // boxes pass it to each other, and the roof window's height hands it to the width. The eaves
    // and verge boxes keep the focus, which the last two cases express by naming the same box
    // twice.
    const Case cases[] = {{"douma", p.DoumaKoubai, p.DoumaHigh},      {"douma", p.DoumaHigh, p.DoumaWidth},
                          {"douma", p.DoumaWidth, p.DoumaKoubai},     {"kEntotu", p.EntotuHeight, p.EntotuSize},
                          {"kEntotu", p.EntotuSize, p.EntotuHeight},  {"kMado", p.RoofWindHeight, p.RoofWindWidth},
                          {"nokiBox", p.NokiHeight, p.NokiHeight},    {"tuma", p.Keraba, p.Keraba}};
    for (const Case& c : cases) {
        clickTool(*p.Toolbar1, QString::fromLatin1(c.tool));
        EXPECT_USER_CLICK_TO_TYPE(editOf(c.from));
        const QString text = c.from->Text();
        EXPECT_USER_KEY_TO(editOf(c.from), Qt::Key_Return);
        EXPECT_TRUE(editOf(c.to)->hasFocus()) << c.tool;
        // Enter must move the focus without altering the text of the box it leaves.
        EXPECT_EQ(c.from->Text(), text) << c.tool;
    }
}

// Tab walks the boxes the user sees: the default pitch is kept in a box
// outside the palette, and typing there unseen would change the pitch of
// the next eaves.
TEST_F(YanePaletteTest, TabNeverStopsInTheBoxKeptOutsideThePalette)
{
    YaneSelectForm& p = open();
    const std::pair<const char*, platform::TextBox*> starts[] = {
        {"nokiBox", p.NokiHeight}, {"yaneOne", p.YaneHeight}, {"douma", p.DoumaKoubai}};
    for (const auto& [tool, start] : starts) {
        clickTool(*p.Toolbar1, QString::fromLatin1(tool));
        EXPECT_USER_CLICK_TO_TYPE(editOf(start));
        // Both directions are walked, since a box could be skipped going forward and still be
        // reached going back.
        for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
            for (int i = 0; i < 40; ++i) {
                EXPECT_WINDOW_KEY(&p, key);
                QWidget* f = QApplication::focusWidget();
                // The checks below use the focus widget, so the test stops here if nothing has the
                // focus.
                ASSERT_NE(f, nullptr) << tool;
                EXPECT_NE(f, editOf(p.DefaultKoubai)) << tool << " after " << i + 1 << " keys";
                // Maps the focused widget into palette coordinates and wants it to overlap the
                // palette. This catches any control parked outside, not just the default pitch
                // box.
                EXPECT_TRUE(QRect(f->mapTo(&p, QPoint(0, 0)), f->size()).intersects(p.rect()))
                    << tool << ": " << f->metaObject()->className() << " lies outside the palette";
            }
        }
    }
}

TEST_F(YanePaletteTest, DormerBoxDropsItsTrailingLineBreakAndSelectsAllOnFocus)
{
    YaneSelectForm& p = open();
    clickTool(*p.Toolbar1, QStringLiteral("douma"));
    // The text ends in a line break, which the getter must tolerate before the box has ever had
    // the focus.
    p.DoumaHigh->setText(QStringLiteral("910\r\n"));
    EXPECT_EQ(slot().GetDoumaHigh(), 910);
    // Enter in the pitch box above moves the focus there.
    EXPECT_USER_CLICK_TO_TYPE(editOf(p.DoumaKoubai));
    EXPECT_USER_KEY_TO(editOf(p.DoumaKoubai), Qt::Key_Return);
    ASSERT_TRUE(editOf(p.DoumaHigh)->hasFocus());
    // Gaining the focus removes the line break and then selects the whole text, so the selection
    // is 3 long and typing replaces the value.
    EXPECT_EQ(p.DoumaHigh->Text(), QStringLiteral("910"));
    EXPECT_EQ(p.DoumaHigh->SelStart(), 0);
    EXPECT_EQ(p.DoumaHigh->SelLength(), 3);
}

TEST_F(YanePaletteTest, DormerPreviewIsDrawnAndFollowsTheWidthWhenTheBoxIsLeft)
{
    YaneSelectForm& p = open();
    clickTool(*p.Toolbar1, QStringLiteral("douma"));
    const int first = darkPixels(*p.DoumaPicture);
    EXPECT_GT(first, 0);
    // A deep copy, so that later drawing into the picture cannot change the image it is compared
    // with.
    const QImage before = p.DoumaPicture->Image().copy();
    typeInto(p.DoumaWidth, QStringLiteral("600"));
    // The preview follows the width when the box is left, so the focus has to move on before the
    // image is compared.
    EXPECT_USER_CLICK_TO_TYPE(editOf(p.DoumaKoubai));   // the width box loses the focus
    EXPECT_NE(p.DoumaPicture->Image(), before);
    EXPECT_GT(darkPixels(*p.DoumaPicture), 0);
    // A width without a sensible number is refused on leaving: the box keeps
    // its width, and a pitch set behind its back still draws what it can.
    for (const char* w : {"", ".", "99999999999999", "1820"}) {
        typeInto(p.DoumaWidth, QString::fromLatin1(w));
        p.DoumaKoubai->setText(QStringLiteral("999999999999"));
        EXPECT_USER_CLICK_TO_TYPE(editOf(p.DoumaHigh));
        // The empty text, the lone point and the oversized number leave the accepted 600 in place;
        // 1820 is taken. Wrapping w in a QByteArray compares the text and not the pointers.
        EXPECT_EQ(slot().GetDoumaWidth(), QByteArray(w) == "1820" ? 1820 : 600) << w;
    }
    // One message for each of the three refused widths and none for 600 or 1820.
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 3);
}
