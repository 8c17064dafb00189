// Numbers typed into the boxes of the plan window's palettes and dialogs:
// what a field cannot hold is refused with a word, and the box keeps the
// value it had.
#include "palette_fixture.h"

#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTimer>

#include "plan/editing/edit_kaiten_form.h"
#include "app/palettes/gaikou_palette.h"
#include "app/dialogs/grid_form.h"
#include "app/palettes/hojyo_palette.h"
#include "app/palettes/kabe_palette.h"
#include "app/palettes/pattern_palette.h"
#include "app/dialogs/point_move_form.h"
#include "app/palettes/yane_palette.h"
#include "plan/model/grid_table.h"
#include "platform/ui/controls.h"
#include "platform/ui/number_input.h"
#include "support/control_input.h"
#include "support/user_input.h"
#include "support/when_shown.h"
#include "support/opened.h"

namespace {
// The refusal expected when a text does not read as a number. The tests compare it as a whole
// string with the recorded message box prompts, so wording and punctuation have to match the
// program's exactly.
const QString kNoNumber = QStringLiteral("数値を入力してください");
// Builds the other refusal from the two limits as they appear in the message: range("100", "9999")
// gives 値の範囲は(100～9999)です. The limits are text, so no number formatting can slip into the expected
// string.
QString range(const char* lo, const char* hi)
{
    return QStringLiteral("値の範囲は(") + QString::fromLatin1(lo) + QStringLiteral("～") + QString::fromLatin1(hi)
           + QStringLiteral(")です");
}
} // namespace

// Checks the reading functions without a window. The tests below then only have to show that the
// boxes use such rules and put the old value back.
TEST(NumberInput, ReadsWhatTheRangeHoldsAndSaysWhyNot)
{
    // Both limits belong to the range: -360 itself is taken below, while 360.5, half a unit past
    // the top, is refused.
    const platform::NumberRange r{-360, 360};
    // A case fills either value or refusal. The {} in the other place is an empty optional or an
    // empty string, meaning no number was read or nothing is refused.
    struct Case {
        const char* text;
        std::optional<double> value;
        QString refusal;
    };
    // Blanks and a line end around a number are ignored, so " -360\r\n" reads as -360. The ten
    // nines do not fit 32 bits but still count as a number, so they get the range message and not
    // the one for text.
    const Case cases[] = {
        {"90", 90, {}},           {" -360\r\n", -360, {}}, {"12.5", 12.5, {}},
        {"", {}, kNoNumber},      {"abc", {}, kNoNumber},  {"-", {}, kNoNumber},
        {"1-2", {}, kNoNumber},   {"360.5", {}, range("-360", "360")},
        {"9999999999", {}, range("-360", "360")},
    };
    for (const Case& c : cases) {
        const QString t = QString::fromLatin1(c.text);
        // The two functions are asked about the same text because they must agree: a value comes
        // with an empty refusal, and a missing value with a reason.
        EXPECT_EQ(platform::ReadNumber(t, r), c.value) << c.text;
        EXPECT_EQ(platform::NumberRefusal(t, r), c.refusal) << c.text;
    }
    // Words a box takes besides its numbers; blanks around them do not count.
    const platform::NumberBoxRule rule{{0, 99999}, {}, {QStringLiteral("自動"), QString()}};
    // The blank and the empty text match the empty word in the rule once the blanks are dropped;
    // without that word they would be refused as no number. The text is decoded as UTF-8 because
    // 自動 is not Latin-1.
    for (const char* ok : {"自動", " ", "", "4500"})
        EXPECT_TRUE(platform::NumberBoxRefusal(QString::fromUtf8(ok), rule).isEmpty()) << ok;
    // 自動車 starts with the permitted word 自動 but is longer. Words are compared whole, so this falls
    // through to the number check and fails there.
    EXPECT_EQ(platform::NumberBoxRefusal(QStringLiteral("自動車"), rule), kNoNumber);
}

// Adds the two ways of entering text that the tests need: into a palette box, which is judged when
// the focus goes to the plan window, and into a box of an open dialog.
class NumberBoxesTest : public PaletteTest {
protected:
    void TearDown() override
    {
        // A grid dialog that a failed assertion left behind is released here, before the base
        // class takes down what the dialog was opened over.
        GridForm::unload();
        QCoreApplication::processEvents();
        PaletteTest::TearDown();
    }
    // Focuses a box of a window, replaces its text by typing, then clicks the
    // plan: the box loses the focus to another window.
    void typeAndLeave(QWidget* window, QWidget* edit, const QString& text)
    {
        // Qt gives the keyboard focus only within the active window, so the palette is made active
        // before the click, and the plan window before its canvas takes the focus. Without the
        // second switch the box would never lose the focus and its check would not run. A failed
        // ASSERT in here ends just this helper, not the calling test.
        QApplication::setActiveWindow(window);
        ASSERT_USER_CLICK(edit);
        ASSERT_EQ(userinput::selectText(edit).toStdString(), "");
        QTest::keyClicks(edit, text);
        QApplication::setActiveWindow(form);
        form->mainCanvas->setFocus();
    }
    // The key presses have to go to the inner line edit, not to the TextBox around it. This suits
    // one-line boxes; textOf below also handles boxes of several lines.
    static QWidget* editOf(platform::TextBox* t) { return t->lineEdit(); }
    // Clicks into a box of a shown dialog and types over what it holds.
    static void typeInto(QWidget* edit, const QString& text)
    {
        ASSERT_USER_CLICK(edit);
        // A box of several lines is selected by keys: Ctrl+Home goes to the start, then
        // Ctrl+Shift+End extends the selection to the end. The typing that follows then replaces
        // all of its lines and not just one.
        if (qobject_cast<QPlainTextEdit*>(edit)) {
            ASSERT_EQ(userinput::keyTo(edit, Qt::Key_Home, Qt::ControlModifier).toStdString(), "");
            ASSERT_EQ(userinput::keyTo(edit, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier).toStdString(), "");
        } else {
            ASSERT_EQ(userinput::selectText(edit).toStdString(), "");
        }
        // Real key events pass through the key filter of the box, so a character the filter stops
        // never arrives. Tests that need such a character set the text directly instead.
        QTest::keyClicks(edit, text);
    }
    // The box's own editing widget: a line, or the text of a box of lines.
    static QWidget* textOf(platform::TextBox* t)
    {
        // lineEdit() is null for a box of several lines, and the QPlainTextEdit child is used
        // then. The cast gives both branches of the conditional the same type.
        return t->lineEdit() ? static_cast<QWidget*>(t->lineEdit()) : t->findChild<QPlainTextEdit*>();
    }
};

// ---- grid dialog ---------------------------------------------------------------------------

TEST_F(NumberBoxesTest, TheGridRefusesAModuleLengthItCannotUseAndKeepsItsGrid)
{
    struct Case {
        const char* typed;
        QString message;
    };
    // One text that is no number and three numbers outside 100 to 9999: a negative one, a far too
    // large one, and 55, which is positive but still too short.
    const Case cases[] = {{"abc", kNoNumber}, {"-910", range("100", "9999")}, {"99999999", range("100", "9999")},
                          {"55", range("100", "9999")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The table is rebuilt in each round with one grid of module 910, so a value wrongly
        // accepted in one case cannot hide or cause a failure in the next.
        gGridTable.redim(1);
        gGridTable[0] = GridRec{};
        gGridTable[0].Module = 910;
        gGridTable[0].DivCount = 1;
        gGridTable[0].Divs.redim(1);
        gGridTable[0].Divs[0] = 1;
        gGridTable[0].OriginCount = 1;
        gGridTable[0].Origins.redim(1);
        gGridCount = 1;
        gCurGrid = 0;
        CommonETCModule::ApplyCurrentGrid();
        // The recorder collects every message box since the last clear. Emptying it here lets the
        // check below demand exactly one prompt for this case.
        ui->calls.clear();
        form->show();   // the grid label is clicked where the user sees it
        QCoreApplication::processEvents();
        EXPECT_USER_CLICK(form->Label1);
        GridForm* dlg = GridForm::existing();
        ASSERT_TRUE(dlg && dlg->isVisible());
        typeInto(dlg->Combo1->lineEdit(), QString::fromLatin1(c.typed));
        // No button is pressed: closing the dialog is enough to have the typed length judged, and
        // a refused one is dropped while the dialog still closes.
        dlg->close();
        QCoreApplication::processEvents();
        EXPECT_EQ(ui->msgBoxPrompts(), QStringList{c.message});
        EXPECT_EQ(gGridCount, 1);
        // The module is held in several places: the table, gModule, gGridPitch and the label. A
        // refused entry must leave them all at 910, or the drawing and its label would disagree.
        EXPECT_EQ(gGridTable[0].Module, 910);
        EXPECT_EQ(gModule, 910);
        EXPECT_EQ(gGridPitch, 910.0);
        EXPECT_EQ(form->Label1->Caption(), QStringLiteral("910."));
    }
    // A length it can use is taken without a word.
    ui->calls.clear();
    form->show();   // the grid label is clicked where the user sees it
    QCoreApplication::processEvents();
    EXPECT_USER_CLICK(form->Label1);
    GridForm* dlg = GridForm::existing();
    ASSERT_NE(dlg, nullptr);
    // The last round left the grid at 910, so a pitch of 1000 afterwards can only come from this
    // entry.
    typeInto(dlg->Combo1->lineEdit(), QStringLiteral("1000"));
    dlg->close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(ui->msgBoxPrompts().isEmpty());
    EXPECT_EQ(gGridPitch, 1000.0);
    // The grid table is global and outlives the test, so it is emptied for the tests that follow.
    gGridTable.erase();
    gGridCount = 0;
}

// ---- rotation ------------------------------------------------------------------------------

TEST_F(NumberBoxesTest, ARotationBeyondAFullTurnIsRefusedAndNothingTurns)
{
    const int16_t r = add(1, ObjKind::Room, 0, {{0, 0}, {1820, 0}, {1820, 910}, {0, 910}});
    gDrawNode[r].RecIndex = FileIOModule::AllocRoomRec(r);
    form->cmdSelect();
    // The rotation works on the selection, so the room is selected before the command is called.
    form->SetSelect(r, 0);
    const auto before = pointsOf(r);
    bool stayed = false;
    QString shown;
    // The callback is registered before CmdKaiten because that call does not return until the
    // dialog is closed. What the dialog showed is copied into the outer variables, since the form
    // is gone by the time they are checked.
    whenShown<KaitenSetForm>([&](KaitenSetForm& f) {
        typeInto(f.Text1->lineEdit(), QStringLiteral("9999999999"));
        EXPECT_USER_CLICK(f.OKButton);
        stayed = f.isVisible();
        // Read before Cancel is clicked: after the refusal the box has to show its former 0 again,
        // not the ten nines.
        shown = f.Text1->Text();
        // The refused OK leaves the dialog up, so it needs this click to close; otherwise
        // CmdKaiten would not return.
        EXPECT_USER_CLICK(f.CancelButton);
    });
    form->CmdKaiten();
    EXPECT_TRUE(stayed);
    EXPECT_EQ(shown, QStringLiteral("0"));
    EXPECT_EQ(ui->msgBoxPrompts(), QStringList{range("-360", "360")});
    EXPECT_EQ(pointsOf(r), before);

    // A full turn back is still an angle the dialog takes.
    ui->calls.clear();
    whenShown<KaitenSetForm>([](KaitenSetForm& f) {
        typeInto(f.Text1->lineEdit(), QStringLiteral("-360"));
        EXPECT_USER_CLICK(f.OKButton);
    });
    form->CmdKaiten();
    EXPECT_TRUE(ui->msgBoxPrompts().isEmpty());
    EXPECT_FALSE(KaitenSetForm::isInstanceLoaded());
}

// ---- point move ----------------------------------------------------------------------------

TEST_F(NumberBoxesTest, APointMoveFarOffTheDrawingIsRefusedWithAWord)
{
    const int16_t r = add(1, ObjKind::Room, 0, {{0, 0}, {1820, 0}, {1820, 910}, {0, 910}});
    gDrawNode[r].RecIndex = FileIOModule::AllocRoomRec(r);
    form->CmdPointMove();
    // The marking rectangle spans x 1800 to 1900 and y -10 to 1000, so it holds the corners (1820,
    // 0) and (1820, 910). The two corners at x = 0 lie outside, which gives the count of 2.
    form->MarkMovePoints({1800, -10}, {1900, 1000}, false);
    ASSERT_EQ(form->movePtCount, 2);
    const auto before = pointsOf(r);
    // 2147483647 is the largest 32-bit integer, so adding it to a coordinate such as 1820 would
    // overflow. It is refused for its range, abc for not being a number.
    for (const char* typed : {"2147483647", "abc"}) {
        ui->calls.clear();
        bool stayed = false;
        // The right press opens the dialog; the user lets the button go
        // before clicking in it.
        whenShown<PointMoveForm>([&](PointMoveForm& d) {
            release(500, 500, Qt::RightButton);
            EXPECT_USER_CLICK(d.Option1[1]);
            const QString text = QString::fromLatin1(typed);
            // Text with a character other than a digit cannot be typed here, so abc is set
            // directly, after a click that puts the focus into the box. The all-digit case goes
            // through the keys.
            if (text.contains(QRegularExpression(QStringLiteral("[^0-9]")))) {
                // Pasted: the key filter lets no letter be typed.
                EXPECT_USER_CLICK(textOf(d.Text1));
                d.Text1->setText(text);
            } else {
                typeInto(textOf(d.Text1), text);
            }
            // The click on OK also takes the focus from the box. The single expected prompt shows
            // that leaving the box and confirming do not both complain.
            EXPECT_USER_CLICK(d.cmdOK);
            stayed = d.isVisible();
            EXPECT_USER_CLICK(d.cmdCancel);
        });
        // This press opens the dialog and comes back once it is closed, which is why the button's
        // release is sent from inside the callback.
        press(500, 500, Qt::RightButton);
        EXPECT_TRUE(stayed) << typed;
        EXPECT_EQ(ui->msgBoxPrompts(), QStringList{QString::fromLatin1(typed) == QLatin1String("abc")
                                                         ? kNoNumber
                                                         : range("-99999", "99999")})
            << typed;
        EXPECT_EQ(pointsOf(r), before) << typed;
    }
}

// ---- palettes ------------------------------------------------------------------------------

TEST_F(NumberBoxesTest, RoofPaletteBoxesKeepWhatTheRoofCanTake)
{
    clickToolKey("kInputYane");
    YaneSelectForm& p = testsupport::opened(YaneSelectForm::existing(), "the roof palette");
    struct Case {
        const char* tool;
        platform::TextBox* box;
        const char* typed;
        QString message;
    };
    // The lower limits differ on purpose: NokiDe takes 0, DoumaWidth starts at 1 and refuses it,
    // and NokiKoubai may be negative down to -100. "3 4-00" has digits but does not form one
    // number.
    const Case cases[] = {
        {"nokiBox", p.NokiDe, "-600", range("0", "32767")},       // a negative overhang would mean no roof
        {"nokiBox", p.NokiHeight, "3 4-00", kNoNumber},
        {"nokiBox", p.NokiKoubai, "150", range("-100", "100")},
        {"tuma", p.Keraba, "-1", range("0", "32767")},
        {"douma", p.DoumaWidth, "0", range("1", "99999")},
        {"kEntotu", p.EntotuHeight, "999999", range("1", "99999")},
        {"yaneOne", p.YaneHeight, "-3400", range("1", "99999")},
    };
    for (const Case& c : cases) {
        // The tool is clicked before the old text is read, so before holds what the box shows with
        // that tool chosen. Both readings are trimmed, so padding does not count as a change.
        clickTool(*p.Toolbar1, QString::fromLatin1(c.tool));
        const QString before = c.box->Text().trimmed();
        ui->calls.clear();
        typeAndLeave(&p, editOf(c.box), QString::fromLatin1(c.typed));
        EXPECT_EQ(ui->msgBoxPrompts(), QStringList{c.message}) << c.typed;
        EXPECT_EQ(c.box->Text().trimmed(), before) << c.typed;
    }
    // A value it can take stays as typed, without a word.
    clickTool(*p.Toolbar1, QStringLiteral("nokiBox"));
    ui->calls.clear();
    typeAndLeave(&p, editOf(p.NokiDe), QStringLiteral("455"));
    EXPECT_TRUE(ui->msgBoxPrompts().isEmpty());
    // The getter is asked as well, to show that the accepted 455 reaches the value the palette
    // hands out and not just the text of the box.
    EXPECT_EQ(form->YaneSelectForm.get().GetNokinode(), 455);
}

TEST_F(NumberBoxesTest, OtherPaletteBoxesKeepWhatTheirFieldsHold)
{
    struct Case {
        const char* what;
        // A function and not a pointer, because the palettes do not exist yet when the table is
        // built. Each one is opened when its turn comes, after the one before has been closed.
        std::function<platform::TextBox*()> open;
        const char* pasted;
        QString message;
    };
    const Case cases[] = {
        {"wall height",
         [this] {
             clickToolKey("kInputKabe");
             return testsupport::opened(KabeSelectForm::existing(), "the wall palette").Text1;
         },
         "99999999", range("1", "99999")},
        {"auxiliary offset",
         [this] {
             chooseItem("mnuInputHojyosen");   // 入力 > 補助線
             HojyoForm& h = testsupport::opened(HojyoForm::existing(), "the guide line palette");
             // The tool is pressed first because the loop asserts that the returned box is visible
             // before it uses it.
             EXPECT_USER_CLICK(h.Toolbar1->Buttons(QStringLiteral("para")).widget());
             return h.Text1;
         },
         "0", range("1", "32000")},
        {"exterior ground level",
         [this] {
             chooseItem("mnuShikichi");   // 入力 > 敷地
             GaikouSelectForm& g = testsupport::opened(GaikouSelectForm::existing(), "the site palette");
             EXPECT_USER_CLICK(g.Toolbar1->Buttons(QStringLiteral("kBox")).widget());
             return g.Text1;
         },
         "40000", range("-32768", "32767")},
        {"exterior height",
         [this] {
             chooseItem("mnuShikichi");   // 入力 > 敷地
             GaikouSelectForm& g = testsupport::opened(GaikouSelectForm::existing(), "the site palette");
             EXPECT_USER_CLICK(g.Toolbar1->Buttons(QStringLiteral("kBox")).widget());
             return g.Text2;
         },
         "abc", kNoNumber},
        {"stair width",
         [this] {
             clickToolKey("kInputKaidan");
             return testsupport::opened(PatternSelectForm::existing(), "the stair palette").Text1;
         },
         "5", range("10", "9999")},
    };
    for (const Case& c : cases) {
        platform::TextBox* box = c.open();
        ASSERT_NE(box, nullptr) << c.what;
        ASSERT_TRUE(box->isVisible()) << c.what;
        QWidget* window = box->window();
        const QString before = box->Text();
        ui->calls.clear();
        // The box must hold the focus before its text is set, since the check runs when the focus
        // leaves. Setting the text in a box that was never entered would raise no message.
        QApplication::setActiveWindow(window);
        EXPECT_USER_CLICK(editOf(box));
        box->setText(QString::fromLatin1(c.pasted));   // pasted: the key filters let no such text be typed
        QApplication::setActiveWindow(form);
        form->mainCanvas->setFocus();
        EXPECT_EQ(ui->msgBoxPrompts(), QStringList{c.message}) << c.what;
        EXPECT_EQ(box->Text(), before) << c.what;
        // Going back to the select command ends the input command, and the palette's pending
        // deletion is carried out at once. The next case then cannot find the old palette through
        // existing().
        form->cmdSelect();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
