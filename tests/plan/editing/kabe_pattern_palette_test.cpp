// The wall, handrail and column palette and the stair pattern palette,
// driven over the plan window.
#include "palette_fixture.h"

#include <gmock/gmock.h>

#include "elements/structure/framing/hasira_module.h"
#include "app/palettes/kabe_palette.h"
#include "app/palettes/pattern_palette.h"
#include "platform/ui/controls.h"
#include "support/control_input.h"
#include "support/user_input.h"
#include "support/opened.h"

namespace {
// Sends one key click per character. The characters pass through toLatin1, so keys must stay
// within Latin-1.
void type(QWidget* box, const QString& keys)
{
    for (QChar c : keys)
        QTest::keyClick(box, c.toLatin1());
}
// Key events have to go to the inner line edit, which holds the focus and the text, not to the
// wrapper.
QWidget* editOf(platform::TextBox* t) { return static_cast<QWidget*>(t->lineEdit()); }
// Clicks into the box and deletes what it holds, as the user does.
void clearBox(QWidget* box)
{
    // The click gives the box the focus, then the whole text is selected so that a single
    // Backspace empties it. The helper's answer is compared with an empty string, so that a reason
    // for failing shows up in the test output.
    EXPECT_USER_CLICK(box);
    EXPECT_EQ(userinput::selectText(box).toStdString(), "");
    EXPECT_USER_KEY_TO(box, Qt::Key_Backspace);
}
} // namespace

// ---- what the banded palettes share ----------------------------------------

struct Banded {
    // Also becomes the suffix of the generated test name, so it must be unique and made only of
    // letters, digits or underscores.
    const char* name;
    const char* key;   // the plan bar's key that opens it
    // A lookup instead of a stored pointer, since the form is destroyed and made again within a
    // test. It gives null while the palette is not loaded.
    std::function<PaletteForm*()> palette;
};

// Each TEST_P below runs once per entry of the suite at the end of this section, so it may rely
// only on what PaletteForm offers for both palettes.
class BandedPaletteTest : public PaletteTest, public ::testing::WithParamInterface<Banded> {};

TEST_P(BandedPaletteTest, OpensOwnedAtTheCanvasCornerAndIsDraggedOnlyByItsTopBand)
{
    clickToolKey(GetParam().key);
    PaletteForm* p = GetParam().palette();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(p->parentWidget(), form);
    EXPECT_TRUE(p->windowFlags() & Qt::Tool);
    EXPECT_EQ(p->frameGeometry().topLeft(), corner());

    // The point (10, 7) is just inside the band that starts a drag. One pixel to the left (9, 7),
    // one pixel lower (10, 8), or the right button at the same point must not start one, so the
    // count stays at 1.
    EXPECT_EQ(userinput::click(p, Qt::LeftButton, Qt::NoModifier, QPoint(10, 7)).toStdString(), "");
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(userinput::click(p, Qt::LeftButton, Qt::NoModifier, QPoint(9, 7)).toStdString(), "");
    EXPECT_EQ(userinput::click(p, Qt::LeftButton, Qt::NoModifier, QPoint(10, 8)).toStdString(), "");
    EXPECT_EQ(userinput::click(p, Qt::RightButton, Qt::NoModifier, QPoint(10, 7)).toStdString(), "");
    EXPECT_EQ(moves, 1);
}

TEST_P(BandedPaletteTest, UserCloseAndAltF4LeaveItOpenAndAltSpaceRunsPendingEvents)
{
    clickToolKey(GetParam().key);
    PaletteForm* p = GetParam().palette();
    ASSERT_NE(p, nullptr);
    QTest::keyClick(p, Qt::Key_F4, Qt::AltModifier);
    // QWidget::close() returns false when the form refuses the close event, which is how a user's
    // close is turned down here.
    EXPECT_FALSE(p->close());
    EXPECT_TRUE(p->isVisible());
    bool ran = false;
    // A queued call runs only when events are processed. Finding it done straight after the key
    // click shows that handling Alt+Space let the pending events through.
    QMetaObject::invokeMethod(p, [&] { ran = true; }, Qt::QueuedConnection);
    QTest::keyClick(p, Qt::Key_Space, Qt::AltModifier);
    EXPECT_TRUE(ran);
}

TEST_P(BandedPaletteTest, OnTopReadsBackAndKeepsTheGeometryAndKaptionIsKept)
{
    clickToolKey(GetParam().key);
    PaletteForm* p = GetParam().palette();
    ASSERT_NE(p, nullptr);
    // Qt hides a window when its flags are changed, so switching the on-top state must show the
    // form again and leave it where it was. Both directions are compared with this rectangle.
    const QRect before = p->geometry();
    EXPECT_FALSE(p->OnTop());
    p->setOnTop(true);
    EXPECT_TRUE(p->OnTop());
    EXPECT_TRUE(p->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(p->geometry(), before);
    EXPECT_TRUE(p->isVisible());
    p->setOnTop(false);
    EXPECT_FALSE(p->OnTop());
    EXPECT_EQ(p->geometry(), before);
    EXPECT_EQ(p->Kaption(), QString());
    p->setKaption(QStringLiteral("x"));
    EXPECT_EQ(p->Kaption(), QStringLiteral("x"));
}

TEST_P(BandedPaletteTest, MovedPaletteComesBackAtTheCornerAfterAnotherCommand)
{
    clickToolKey(GetParam().key);
    PaletteForm* p = GetParam().palette();
    ASSERT_NE(p, nullptr);
    // Moves the palette away from the corner, so that finding it there later proves the position
    // is not carried over to the next opening.
    p->move(p->pos() + QPoint(50, 40));
    clickToolKey("kInputRoom");
    // Runs the deferred deletion now. From here on p points to a destroyed form and must be looked
    // up again before use.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(GetParam().palette(), nullptr);
    clickToolKey(GetParam().key);
    p = GetParam().palette();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->frameGeometry().topLeft(), corner());
}

// The casts give both lambdas the common base type, so one table can hold two unrelated lookups. A
// further banded palette needs only another entry here.
INSTANTIATE_TEST_SUITE_P(
    Palettes, BandedPaletteTest,
    ::testing::Values(Banded{"wall", "kInputKabe",
                             [] { return static_cast<PaletteForm*>(KabeSelectForm::existing()); }},
                      Banded{"stairs", "kInputKaidan",
                             [] { return static_cast<PaletteForm*>(PatternSelectForm::existing()); }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- wall, handrail and column palette -------------------------------------

class KabePaletteTest : public PaletteTest {
protected:
    // Opens the palette with its key on the plan bar. Tests drive the returned form and read the
    // results through form->KabeSelectForm, the side that the wall input sees.
    KabeSelectForm& open()
    {
        clickToolKey("kInputKabe");
        return testsupport::opened(KabeSelectForm::existing(), "the wall palette");
    }
};

TEST_F(KabePaletteTest, ToolsSetTheKindTheWallInputReads)
{
    KabeSelectForm& p = open();
    // k and p are two views of one palette: clicks on the controls of p must show in what k
    // answers.
    KabePalette& k = form->KabeSelectForm.get();
    EXPECT_EQ(k.GetMode(), QStringLiteral("kInputOne"));
    // The type is not the option index. Option1[0] gives 0 and Option1[1] gives 4, the handrail
    // tool gives 1, and the column tool gives no type at all, so callers must handle an empty
    // optional.
    EXPECT_EQ(k.GetType(), std::optional<int16_t>(0));
    EXPECT_EQ(k.GetKabeHeight(), 1000);
    EXPECT_USER_CLICK(p.Option1[1]);
    EXPECT_EQ(k.GetType(), std::optional<int16_t>(4));
    clickTool(*p.Toolbar1, QStringLiteral("kTesuri"));
    EXPECT_EQ(form->curCmd, 16);
    EXPECT_EQ(k.GetType(), std::optional<int16_t>(1));
    // Each tool has its own form height: 1080 for the handrail, 3690 for the columns with their
    // panel, and 1755 back on the wall tool.
    EXPECT_EQ(p.Height(), 1080);
    clickTool(*p.Toolbar1, QStringLiteral("kHasira"));
    EXPECT_EQ(form->curCmd, 30);
    EXPECT_EQ(k.GetType(), std::nullopt);
    // Columns take no height from this box, so it is disabled until a wall tool is pressed again.
    EXPECT_FALSE(p.Text1->isEnabled());
    EXPECT_EQ(p.Height(), 3690);
    EXPECT_TRUE(p.Panel[1]->isVisible());
    clickTool(*p.Toolbar1, QStringLiteral("kInputOne"));
    EXPECT_EQ(form->curCmd, 16);
    EXPECT_TRUE(p.Text1->isEnabled());
    EXPECT_EQ(p.Height(), 1755);
    // Switching tools changes the command but must keep the same form; a reload would leave p
    // dangling.
    EXPECT_EQ(KabeSelectForm::existing(), &p);
}

TEST_F(KabePaletteTest, HeightBoxTakesOnlyDigitsAndBeepsAtTheRest)
{
    KabeSelectForm& p = open();
    QWidget* box = editOf(p.Text1);
    clearBox(box);
    // An empty box reads as height 0, not as the last valid height.
    EXPECT_EQ(form->KabeSelectForm.get().GetKabeHeight(), 0);
    // The minus sign, the point and the letter are each refused with a beep, which leaves 245 and
    // a count of 3.
    type(box, QStringLiteral("2-4.a5"));
    EXPECT_EQ(p.Text1->Text(), QStringLiteral("245"));
    EXPECT_EQ(beeps(), 3);
    // Return is handled without a beep, so the count must not grow.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(beeps(), 3);
    EXPECT_EQ(form->KabeSelectForm.get().GetKabeHeight(), 245);
}

TEST_F(KabePaletteTest, EachWallOptionRemembersItsHeight)
{
    KabeSelectForm& p = open();
    // A widget reports focus only in the active window, and the focus checks below depend on it.
    QApplication::setActiveWindow(&p);
    EXPECT_USER_CLICK(p.Option1[0]);
    ASSERT_TRUE(p.Option1[0]->hasFocus());
    p.Text1->setText(QStringLiteral("900"));
    // Changing the option stores 900 for the first one and brings up the second one's own height,
    // still 1000. Typing 600 there must not touch the 900, which returns with the first option.
    EXPECT_USER_CLICK(p.Option1[1]);   // 腰壁 loses the focus
    EXPECT_TRUE(p.Option1[1]->hasFocus());
    EXPECT_EQ(p.Text1->Text(), QStringLiteral("1000"));
    p.Text1->setText(QStringLiteral("600"));
    EXPECT_USER_CLICK(p.Option1[0]);
    EXPECT_EQ(p.Text1->Text(), QStringLiteral("900"));
    EXPECT_EQ(form->KabeSelectForm.get().GetKabeHeight(), 900);
}

TEST_F(KabePaletteTest, ThroughColumnsFollowTheStorey)
{
    KabeSelectForm& p = open();
    KabePalette& k = form->KabeSelectForm.get();
    clickTool(*p.Toolbar1, QStringLiteral("kHasira"));   // on storey 1
    // This option is the column through storeys 2 and 3, so it cannot be chosen while storey 1 is
    // shown.
    EXPECT_FALSE(p.Option2[5]->isEnabled());
    EXPECT_USER_CLICK(p.Option2[6]);     // 1-3
    EXPECT_EQ(k.GetHasiraType(), 9);
    // GetHasiraKai answers with the storey the column starts on, for the storey passed in. A 1-3
    // column seen from storey 2 starts on 1, while a single-storey column starts on 2 itself.
    EXPECT_EQ(k.GetHasiraKai(2), 1);
    EXPECT_USER_CLICK(p.Option2[2]);     // 管柱
    EXPECT_EQ(k.GetHasiraType(), 6);
    EXPECT_EQ(k.GetHasiraKai(2), 2);

    EXPECT_USER_CLICK(p.Option2[1]);     // 1-2
    // A 1-2 column does not exist on storey 3, so the choice moves to the option that does reach
    // it, starting on storey 2.
    form->CmdChangeKai(3, -1);
    EXPECT_TRUE(p.Option2[5]->Value());
    EXPECT_FALSE(p.Option2[1]->isEnabled());
    EXPECT_EQ(k.GetHasiraKai(3), 2);
    // Storey 2 belongs to both spans, so both options are enabled and the current choice is left
    // alone.
    form->CmdChangeKai(2, -1);
    EXPECT_TRUE(p.Option2[1]->isEnabled());
    EXPECT_TRUE(p.Option2[5]->isEnabled());
    EXPECT_TRUE(p.Option2[5]->Value());
    // Going down to storey 1 makes the 2-3 option unavailable, and the choice falls back to 1-2.
    form->CmdChangeKai(1, -1);
    EXPECT_TRUE(p.Option2[1]->Value());
    EXPECT_FALSE(p.Option2[5]->isEnabled());
    EXPECT_TRUE(p.Option2[6]->isEnabled());
}

// ---- stair pattern palette --------------------------------------------------

class PatternPaletteTest : public PaletteTest {
protected:
    PatternSelectForm& open()
    {
        clickToolKey("kInputKaidan");
        return testsupport::opened(PatternSelectForm::existing(), "the stair palette");
    }
};

TEST_F(PatternPaletteTest, ConfirmHandsSideWidthAndWallOffsetToThePlanWindow)
{
    // The width box is filled from the module length on opening, so this must be set before
    // open().
    gModule = 1000;
    PatternSelectForm& p = open();
    EXPECT_EQ(form->curCmd, 27);
    EXPECT_EQ(p.Text1->Text(), QStringLiteral("1000"));
    EXPECT_TRUE(p.Command1->isEnabled());
    EXPECT_USER_CLICK(p.Command1);
    // The side and wall-offset values are flags of 0 and -1. Picking Option1[1] turns the side
    // from 0 to -1, and one click on Check1 turns the wall offset from -1 to 0.
    EXPECT_EQ(form->patternLeft, 0);
    EXPECT_EQ(form->patternWidth, 1000);
    EXPECT_EQ(form->patternWallOffset, -1);

    EXPECT_USER_CLICK(p.Option1[1]);
    EXPECT_USER_CLICK(p.Check1);
    p.Text1->setText(QStringLiteral("910.6"));
    EXPECT_USER_CLICK(p.Command1);
    EXPECT_EQ(form->patternLeft, -1);
    EXPECT_EQ(form->patternWidth, 911);
    EXPECT_EQ(form->patternWallOffset, 0);
    // The width is rounded to a whole number, but a half is not simply rounded up: 910.6 gives 911
    // while 910.5 gives 910.
    p.Text1->setText(QStringLiteral("910.5"));
    EXPECT_USER_CLICK(p.Command1);
    EXPECT_EQ(form->patternWidth, 910);
    EXPECT_TRUE(p.isVisible());   // stays for the next path
}

TEST_F(PatternPaletteTest, ConfirmIsEnabledOnlyForWidthsFrom10To9999)
{
    PatternSelectForm& p = open();
    struct Case {
        const char* text;
        bool enabled;
    };
    // The range is tested on the rounded width: 9.4 becomes 9 and is refused, while 9.6 becomes 10
    // and passes. An empty box or a lone point counts as no valid width.
    const Case cases[] = {{"9", false},  {"10", true}, {"9999", true}, {"10000", false},
                          {"", false},   {".", false}, {"9.4", false}, {"9.6", true}};
    for (const Case& c : cases) {
        p.Text1->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(p.Command1->isEnabled(), c.enabled) << c.text;
    }
    // A click on the disabled button hands nothing over.
    form->patternWidth = 0;
    p.Text1->setText(QStringLiteral("9"));
    EXPECT_EQ(userinput::whyNotClickable(p.Command1).toStdString(), "QPushButton is disabled");
    // EXPECT_USER_CLICK would fail on a disabled button, so the click goes to the window at the
    // button's centre and Qt's own delivery decides what becomes of it.
    QTest::mouseClick(p.windowHandle(), Qt::LeftButton, {}, p.Command1->mapTo(&p, p.Command1->rect().center()));
    EXPECT_EQ(form->patternWidth, 0);
}

TEST_F(PatternPaletteTest, WidthBoxRefusesSecondPointAndLettersAndEmptiesAtSixCharacters)
{
    PatternSelectForm& p = open();
    QWidget* box = editOf(p.Text1);
    clearBox(box);
    // The letter and the second point are refused with a beep each, which leaves the five
    // characters 91.05.
    type(box, QStringLiteral("9a1.0.5"));
    EXPECT_EQ(p.Text1->Text(), QStringLiteral("91.05"));
    EXPECT_EQ(beeps(), 2);
    // This digit would be the sixth character: the box is emptied with a beep instead of ignoring
    // the key, and confirming is disabled with it.
    type(box, QStringLiteral("5"));
    EXPECT_EQ(p.Text1->Text(), QString());
    EXPECT_EQ(beeps(), 3);
    EXPECT_FALSE(p.Command1->isEnabled());
}

// ---- wall-type change dialog ------------------------------------------------

// The third box lies below the frame's visible area, as designed: no user
// reaches it, so its key handler is called.
TEST_F(KabePaletteTest, WallTypeChangeBoxesDropSignsQuietlyAndBeepAtLettersAndSoDoesTheHiddenBoxsHandler)
{
    KabeChangeForm& d = KabeChangeForm::instance();
    d.show();
    EXPECT_EQ(d.Caption(), QStringLiteral("壁仕様変更"));
    EXPECT_TRUE(d.Option1[0]->Value());
    for (platform::TextBox* t : {d.Text1[0], d.Text1[1]}) {
        // Forgets the calls recorded so far, so that the beeps are counted for each box
        // separately.
        ui->calls.clear();
        QWidget* box = editOf(t);
        EXPECT_USER_CLICK(box);
        // The minus sign and the point vanish silently, the letter is dropped with one beep, and
        // the space is kept, giving "123 4".
        type(box, QStringLiteral("1-2.3a 4"));
        EXPECT_EQ(t->Text(), QStringLiteral("123 4"));
        EXPECT_EQ(beeps(), 1);
    }
    EXPECT_FALSE(userinput::clickable(editOf(d.Text1[2])));
    ui->calls.clear();
    QString taken;
    for (QChar c : QStringLiteral("1-2.3a 4")) {
        // KeyPress can change the key it is given, and 0 afterwards means that the key was
        // swallowed. The characters that survive are collected as the box would have received
        // them.
        int k = c.unicode();
        d.Text1[2]->KeyPress(k);
        if (k != 0)
            taken += QChar(k);
    }
    EXPECT_EQ(taken, QStringLiteral("123 4"));
    EXPECT_EQ(beeps(), 1);
    KabeChangeForm::unload();
}

TEST_F(KabePaletteTest, AutomaticLayoutPutsColumnsAtTheRoomCorners)
{
    form->CmdInputRoomBox();
    click(0, 0);
    move(3640, 2730);
    click(3640, 2730);
    KabeSelectForm& p = open();
    // With no such nodes before the layout, whatever is found afterwards was made by it.
    ASSERT_TRUE(nodesOf(7, ObjKind::Kabe).empty());
    // The column tool shows the columns' panel with the button.
    clickTool(*p.Toolbar1, QStringLiteral("kHasira"));
    EXPECT_USER_CLICK(p.Command1);   // "配置実行"
    // The layout also rebuilds the room's walls; the columns are the 10 mm
    // stubs of the storey-column line type, one at each corner.
    std::vector<PlanPoint> at;
    // Walls and columns share this object kind, so the record's line type has to tell them apart.
    for (int16_t n : nodesOf(7, ObjKind::Kabe)) {
        const DrawNode& d = gDrawNode[n];
        if (gKabeRec[d.RecIndex].LineType != HasiraModule::kStoreyColumn)
            continue;
        EXPECT_EQ(d.Code, 0);
        ASSERT_EQ(d.PointCount, 2);
        EXPECT_EQ(d.Points[1], (PlanPoint{d.Points[0].x + 10, d.Points[0].y}));
        at.push_back(d.Points[0]);
    }
    // The order in which the corners are visited does not matter, but a missing corner or a second
    // column on the same one fails.
    EXPECT_THAT(at, ::testing::UnorderedElementsAre(PlanPoint{0, 0}, PlanPoint{3640, 0}, PlanPoint{3640, 2730},
                                                    PlanPoint{0, 2730}));
}
