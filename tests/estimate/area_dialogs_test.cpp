// The area basis and the simple estimate with its settings, driven at dialog
// level with the mouse and the keyboard.
#include <memory>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "estimate/areas/area_table.h"
#include "estimate/areas/kanni_form.h"
#include "estimate/areas/kanni_settei_form.h"
#include "estimate/areas/menseki_form.h"
#include "estimate_fixture.h"
#include "platform/io/registry.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "support/control_input.h"
#include "support/user_input.h"
#include "support/when_shown.h"

namespace {

using Kind = platform::RecordingUiHandler::Kind;

// Every key the tests store must be listed here, because clearSettings deletes just these; a key
// left out would carry its value into the next test.
const char* const kKeys[] = {"TankaMode", "WashituTanka", "SonotaTanka", "ShyouhiZei", "KanniTanni", "TuboPara"};

// Each test starts with no stored settings, no fixed areas and no loaded form. The dialogs are
// reached through their static instance(), so what they hold would otherwise pass from one test to
// the next. Beeps go to a recording handler, where the tests count them.
class AreaDialogsTest : public EstimateTest {
protected:
    void SetUp() override
    {
        EstimateTest::SetUp();
        ui = std::make_shared<platform::RecordingUiHandler>();
        // The handler is installed through a scoped object while the test keeps its own shared
        // pointer, so beeps() can still read the counts the dialogs caused.
        scoped = std::make_unique<platform::ScopedUiHandler>(ui);
        clearSettings();
        gAreaFixed.fill(0);
    }
    void TearDown() override
    {
        // The forms go first and pending events run while the recording handler is still
        // installed; only then are the settings, the fixed flags and the handler itself taken
        // away.
        KanniSetteiForm::unload();
        KanniForm::unload();
        MensekiForm::unload();
        QCoreApplication::processEvents();
        clearSettings();
        gAreaFixed.fill(0);
        scoped.reset();
        EstimateTest::TearDown();
    }
    // The registry is shared by the whole run: only this dialog's keys go.
    static void clearSettings()
    {
        for (const char* k : kKeys)
            vb::DeleteSetting(QStringLiteral("TAMRIX2"), QStringLiteral("Vozur"), QString::fromLatin1(k));
    }
    static void set(const char* key, const char* value)
    {
        vb::SaveSetting(QStringLiteral("TAMRIX2"), QStringLiteral("Vozur"), QString::fromLatin1(key),
                        QString::fromUtf8(value));
    }
    static QString get(const char* key)
    {
        // The default "(none)" tells a key that was never stored from one stored as an empty
        // string.
        return vb::GetSetting(QStringLiteral("TAMRIX2"), QStringLiteral("Vozur"), QString::fromLatin1(key),
                              QStringLiteral("(none)"));
    }
    // The table the Part's example starts from: W = 19.87, O = 99.37.
    static void exampleAreas()
    {
        // 12.87 + 7.00 gives the first area, 19.87; the second is what remains of the total,
        // 119.24 - 19.87 = 99.37.
        gAreaTable[137] = 12.87;
        gAreaTable[138] = 7.0;
        gAreaTable[42] = 119.24;
    }
    static KanniForm& openKanni()
    {
        KanniForm& f = KanniForm::instance();
        f.show();
        f.activateWindow();
        // Clicks, focus and key presses are only dependable once the window is active, so the
        // helper waits for that before it hands out the form.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        return f;
    }
    static QString shown(platform::SSPanel* p) { return p->Caption(); }
    // Clicks into a box and puts the cursor at the end of what it holds.
    static void focusEnd(platform::TextBox& box)
    {
        // A fatal assertion leaves just this helper, not the test that called it, so a failed
        // click shows up there as later mismatches too.
        ASSERT_USER_CLICK(box.lineEdit());
        ASSERT_EQ(userinput::keyTo(box.lineEdit(), Qt::Key_End).toStdString(), "");
    }
    static void type(platform::TextBox& box, const QString& keys)
    {
        focusEnd(box);
        // The keys go through toLatin1, so only Latin-1 characters can be typed this way; others
        // would turn into a null character.
        for (QChar c : keys)
            QTest::keyClick(box.lineEdit(), c.toLatin1());
    }
    static void clear(platform::TextBox& box)
    {
        ASSERT_USER_CLICK(box.lineEdit());
        // Selecting everything and pressing Backspace empties the box through its own key
        // handling, as a user would, and so triggers the recomputation.
        ASSERT_EQ(userinput::selectText(box.lineEdit()).toStdString(), "");
        ASSERT_EQ(userinput::keyTo(box.lineEdit(), Qt::Key_Backspace).toStdString(), "");
    }
    static void clickOption(platform::SSOption& o)
    {
        // The click lands near the left edge at half height, not in the middle of the control,
        // which may be wider than its mark and text.
        EXPECT_EQ(userinput::click(&o, Qt::LeftButton, {}, QPoint(6, o.height() / 2)).toStdString(), "");
    }
    // The count runs from SetUp on and is never reset within a test, so expected values add up
    // from step to step.
    int beeps() const { return ui->count(Kind::Beep); }

    std::shared_ptr<platform::RecordingUiHandler> ui;
    std::unique_ptr<platform::ScopedUiHandler> scoped;
};

// The boxes show the fixed flags, not whether an area has a value: a
// nonzero area the last computation wrote is not fixed by opening the dialog.
TEST_F(AreaDialogsTest, AreaBasisShowsTheOutlineTextsAndChecksTheFixedOnes)
{
    const char* texts[5] = {"125.40", "abc", "3.5", "", "0.00"};
    for (int r = 0; r < 5; ++r)
        gGaiyou.Text[std::size_t(6 + r)] = QString::fromUtf8(texts[r]);
    // Flag r belongs to outline text 6 + r, and -1 means fixed. Here texts 7 ("abc") and 10
    // ("0.00") are fixed, while the nonzero 125.40 is not, so a box that followed the value would
    // fail.
    gAreaFixed = {0, -1, 0, 0, -1};
    MensekiForm& f = MensekiForm::instance();
    f.show();
    EXPECT_EQ(f.Caption(), QStringLiteral("面積根拠確認"));
    EXPECT_FALSE(f.OK());
    const int checked[5] = {0, 1, 0, 0, 1};
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(f.GaiyoText(6 + r).Text(), QString::fromUtf8(texts[r])) << r;
        EXPECT_EQ(f.Check1(r).Value(), checked[r]) << r;
        EXPECT_TRUE(f.GaiyoText(6 + r).Locked()) << r;
        EXPECT_EQ(f.GaiyoText(6 + r).FontName(), QStringLiteral("ＭＳ ゴシック"));
    }
    EXPECT_EQ(f.Label1[0]->Caption(), QStringLiteral("建築面積"));
    EXPECT_EQ(f.Label1[4]->Caption(), QStringLiteral("床面積3F"));
    EXPECT_TRUE(f.Command1(0).Default());
    EXPECT_EQ(f.Command1(1).Caption(), QStringLiteral("ｷｬﾝｾﾙ"));
    // Enter types nothing into a number box.
    QLineEdit* edit = f.GaiyoText(8).lineEdit();
    EXPECT_USER_CLICK(edit);
    EXPECT_USER_KEY_TO(edit, Qt::Key_Return);
    EXPECT_EQ(f.GaiyoText(8).Text(), QStringLiteral("3.5"));
}

TEST_F(AreaDialogsTest, EstimateOfThePartsExampleInTsubo)
{
    exampleAreas();
    KanniForm& f = openKanni();
    EXPECT_EQ(f.Caption(), QStringLiteral("簡易見積"));
    // Areas are converted and rounded to hundredths before pricing: 19.87 / 3.306 = 6.01 and 99.37
    // / 3.306 = 30.06.
    EXPECT_EQ(shown(f.ValuePanel[0]), QStringLiteral("6.01坪"));
    EXPECT_EQ(shown(f.ValuePanel[1]), QStringLiteral("30.06坪"));
    EXPECT_EQ(f.Text1(0).Text(), QStringLiteral("32"));
    EXPECT_EQ(f.Text1(1).Text(), QStringLiteral("32"));
    EXPECT_TRUE(f.Text1(0).isEnabled());
    // Prices are in units of 10,000 yen: 6.01 × 320,000 + 30.06 × 320,000 = 1,923,200 + 9,619,200.
    // Unrounded areas would give a different sum.
    EXPECT_EQ(shown(f.ValuePanel[2]), QStringLiteral("\\11,542,400"));
    // The tax panel is hidden here but still filled, with 5% of 11,542,400 = 577,120. isVisibleTo
    // looks at the panel's own state relative to the form.
    EXPECT_FALSE(f.ValuePanel[3]->isVisibleTo(&f));
    EXPECT_EQ(shown(f.ValuePanel[3]), QStringLiteral("\\577,120"));
    EXPECT_EQ(f.Kingaku(), 11542400.0);
    EXPECT_EQ(f.JyuukinFlag(), -1);
    clickOption(f.Option1(1));
    EXPECT_EQ(f.JyuukinFlag(), 0);
    // Default widths: the area panels leave room for the price boxes.
    EXPECT_EQ(f.ValuePanel[0]->Width(), 2655);
    EXPECT_EQ(f.ValuePanel[1]->Width(), 2655);
    EXPECT_GT(f.ValuePanel[2]->Width(), 2655);
}

TEST_F(AreaDialogsTest, AmountsAboveSinglePrecisionAreExactAndABadFactorCountsAsTheUsualOne)
{
    // Square metres: 210.00 × 320,000 + 0.01 × 330,000.
    set("KanniTanni", "1");
    set("SonotaTanka", "33");
    gAreaTable[137] = 210.0;
    gAreaTable[42] = 210.01;
    KanniForm& f = openKanni();
    EXPECT_EQ(shown(f.ValuePanel[0]), QStringLiteral("210.00㎡"));
    EXPECT_EQ(shown(f.ValuePanel[1]), QStringLiteral("0.01㎡"));
    // Near 67 million a single-precision float moves in steps of 8, so 67,203,300 cannot be held
    // in one; the expected text demands wider arithmetic.
    EXPECT_EQ(shown(f.ValuePanel[2]), QStringLiteral("\\67,203,300"));
    // The form is unloaded so that the next openKanni builds one from the settings stored by then.
    KanniForm::unload();
    QCoreApplication::processEvents();

    for (const char* factor : {"0", "", "-2", "x"}) {
        // This also drops the square-metre unit and the price of 33 stored above, which would
        // spoil the expected tsubo figures.
        clearSettings();
        set("TuboPara", factor);
        // The 210.00 and 210.01 of the first part are still in the table and must be replaced.
        exampleAreas();
        KanniForm& g = openKanni();
        EXPECT_EQ(shown(g.ValuePanel[0]), QStringLiteral("6.01坪")) << factor;
        EXPECT_EQ(shown(g.ValuePanel[2]), QStringLiteral("\\11,542,400")) << factor;
        KanniForm::unload();
        QCoreApplication::processEvents();
    }
    // A tax rate that is no number is none.
    set("ShyouhiZei", "five");
    KanniForm& h = openKanni();
    EXPECT_EQ(shown(h.ValuePanel[3]), QStringLiteral("\\0"));
}

TEST_F(AreaDialogsTest, PriceKeysTakeDigitsAndOnePointAndBeepAtLetters)
{
    exampleAreas();
    KanniForm& f = openKanni();
    platform::TextBox& box = f.Text1(0);
    focusEnd(box);
    QTest::keyClick(box.lineEdit(), '.');
    // A second point is swallowed without a beep, whereas a letter is swallowed with one.
    QTest::keyClick(box.lineEdit(), '.');
    EXPECT_EQ(box.Text(), QStringLiteral("32."));
    EXPECT_EQ(beeps(), 0);
    QTest::keyClick(box.lineEdit(), 'a');
    EXPECT_EQ(beeps(), 1);
    // Return neither changes the text nor beeps: the 5 that follows lands right after the point,
    // and the count stays at 1.
    QTest::keyClick(box.lineEdit(), Qt::Key_Return);
    QTest::keyClick(box.lineEdit(), '5');
    EXPECT_EQ(box.Text(), QStringLiteral("32.5"));
    QTest::keyClick(box.lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(box.Text(), QStringLiteral("32."));
    EXPECT_EQ(beeps(), 1);
    // Focus selects the whole price, so typing replaces it.
    EXPECT_USER_KEY_TO(box.lineEdit(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    ASSERT_TRUE(f.Text1(1).lineEdit()->hasFocus());
    EXPECT_EQ(f.Text1(1).SelLength(), 2);
}

TEST_F(AreaDialogsTest, APriceThatCannotBeReadEmptiesTheAmount)
{
    exampleAreas();
    KanniForm& f = openKanni();
    clear(f.Text1(0));
    // An empty price blanks both the amount and the tax and sets the numeric result to 0, so no
    // stale figure remains.
    EXPECT_EQ(shown(f.ValuePanel[2]), QString());
    EXPECT_EQ(shown(f.ValuePanel[3]), QString());
    EXPECT_EQ(f.Kingaku(), 0.0);
    type(f.Text1(0), QStringLiteral("32"));
    EXPECT_EQ(shown(f.ValuePanel[2]), QStringLiteral("\\11,542,400"));
    // 300,000 × 10,000 yen is beyond 32 bits.
    clear(f.Text1(1));
    type(f.Text1(1), QStringLiteral("300000"));
    EXPECT_EQ(shown(f.ValuePanel[2]), QString());
    EXPECT_EQ(f.Kingaku(), 0.0);
    clear(f.Text1(1));
    // 214,748 × 10,000 = 2,147,480,000 still fits below 2,147,483,647. Only the unit price has
    // that limit: the amount itself, over 30.06 tsubo, is far larger.
    type(f.Text1(1), QStringLiteral("214748"));
    EXPECT_FALSE(shown(f.ValuePanel[2]).isEmpty());
}

TEST_F(AreaDialogsTest, FixedPricesLockTheBoxesAndAreNotWrittenBack)
{
    set("TankaMode", "True");
    set("WashituTanka", "40");
    exampleAreas();
    KanniForm& f = openKanni();
    EXPECT_EQ(f.Text1(0).Text(), QStringLiteral("40"));
    EXPECT_FALSE(f.Text1(0).isEnabled());
    EXPECT_FALSE(f.Text1(1).isEnabled());
    EXPECT_EQ(f.ValuePanel[0]->Width(), f.ValuePanel[2]->Width());
    // setText gets past the disabled box, so the 99 would be stored if the button wrote prices in
    // this mode.
    f.Text1(0).setText(QStringLiteral("99"));
    EXPECT_USER_CLICK(&f.Command1(0));
    EXPECT_TRUE(f.OK());
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(get("WashituTanka"), QStringLiteral("40"));
    // Not even the default 32 of the second box is written.
    EXPECT_EQ(get("SonotaTanka"), QStringLiteral("(none)"));
}

TEST_F(AreaDialogsTest, TypedPricesBecomeTheDefaultsOnLoanAndNotOnClose)
{
    exampleAreas();
    KanniForm& f = openKanni();
    clear(f.Text1(0));
    type(f.Text1(0), QStringLiteral("45"));
    EXPECT_USER_CLICK(&f.Command1(1));
    EXPECT_FALSE(f.OK());
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(get("WashituTanka"), QStringLiteral("(none)"));
    // Closing only hid the form, so the same instance still holds the typed 45 and the loan button
    // can store it without retyping.
    f.show();
    EXPECT_USER_CLICK(&f.Command1(0));
    EXPECT_TRUE(f.OK());
    EXPECT_EQ(get("WashituTanka"), QStringLiteral("45"));
    // Both boxes are stored, including the one nobody touched.
    EXPECT_EQ(get("SonotaTanka"), QStringLiteral("32"));
}

TEST_F(AreaDialogsTest, SettingsToSquareMetresRedisplayAndRecomputeCancelChangesNothing)
{
    exampleAreas();
    KanniForm& f = openKanni();
    // ｷｬﾝｾﾙ: nothing stored, nothing shown differently.
    whenShown<KanniSetteiForm>([](KanniSetteiForm& s) {
        clickOption(s.Option1(1));
        EXPECT_USER_CLICK(&s.SSCommand1(1));
    });
    // The steps for the settings dialog are handed to whenShown before this click opens it; the
    // checks after the click count on the dialog being answered.
    EXPECT_USER_CLICK(f.SSCommand1);
    EXPECT_EQ(shown(f.ValuePanel[0]), QStringLiteral("6.01坪"));
    EXPECT_EQ(get("KanniTanni"), QStringLiteral("(none)"));

    whenShown<KanniSetteiForm>([](KanniSetteiForm& s) {
        EXPECT_EQ(s.Caption(), QStringLiteral("簡易見積設定"));
        // Tsubo is selected again: the choice made before cancelling was not kept.
        EXPECT_TRUE(s.Option1(0).Value());
        EXPECT_EQ(s.Text1->Text(), QStringLiteral("3.306"));
        EXPECT_EQ(s.Text2(0).Text(), QStringLiteral("32"));
        EXPECT_EQ(s.Text3->Text(), QStringLiteral("5"));
        EXPECT_FALSE(s.Check1->Value());
        clickOption(s.Option1(1));
        EXPECT_USER_CLICK(&s.SSCommand1(0));
    });
    EXPECT_USER_CLICK(f.SSCommand1);
    EXPECT_EQ(shown(f.ValuePanel[0]), QStringLiteral("19.87㎡"));
    EXPECT_EQ(shown(f.ValuePanel[1]), QStringLiteral("99.37㎡"));
    // 19.87 × 320,000 + 99.37 × 320,000
    EXPECT_EQ(shown(f.ValuePanel[2]), QStringLiteral("\\38,156,800"));
    EXPECT_EQ(get("KanniTanni"), QStringLiteral("1"));
    EXPECT_EQ(KanniSetteiForm::existing(), nullptr);
}

TEST_F(AreaDialogsTest, SettingsStoreTheBoxesAsTypedAndTheTaxBoxTakesDigitsOnly)
{
    set("TankaMode", "True");
    set("KanniTanni", "1");
    KanniSetteiForm& s = KanniSetteiForm::instance();
    s.show();
    EXPECT_TRUE(s.Option1(1).Value());
    EXPECT_TRUE(s.Check1->Value());
    // The tax box: digits only, the point beeps.
    focusEnd(*s.Text3);
    QTest::keyClick(s.Text3->lineEdit(), '.');
    QTest::keyClick(s.Text3->lineEdit(), '8');
    // The 8 is added behind the default 5, which shows that the rejected point left nothing
    // between them.
    EXPECT_EQ(s.Text3->Text(), QStringLiteral("58"));
    EXPECT_EQ(beeps(), 1);
    // The price boxes filter as the estimate's do.
    focusEnd(s.Text2(1));
    QTest::keyClick(s.Text2(1).lineEdit(), 'z');
    QTest::keyClick(s.Text2(1).lineEdit(), '.');
    QTest::keyClick(s.Text2(1).lineEdit(), '.');
    EXPECT_EQ(s.Text2(1).Text(), QStringLiteral("32."));
    EXPECT_EQ(beeps(), 2);
    // The factor box has no filter, and what it holds is stored as typed.
    clear(*s.Text1);
    type(*s.Text1, QStringLiteral("abc"));
    EXPECT_EQ(s.Text1->Text(), QStringLiteral("abc"));
    // The box came up checked from the stored "True", so one click clears it and "False" is stored
    // below.
    EXPECT_EQ(userinput::click(s.Check1, Qt::LeftButton, {}, QPoint(6, s.Check1->height() / 2)).toStdString(), "");
    clickOption(s.Option1(0));
    EXPECT_USER_CLICK(&s.SSCommand1(0));
    EXPECT_TRUE(s.OK());
    EXPECT_FALSE(s.isVisible());
    EXPECT_EQ(get("TuboPara"), QStringLiteral("abc"));
    EXPECT_EQ(get("TankaMode"), QStringLiteral("False"));
    EXPECT_EQ(get("KanniTanni"), QStringLiteral("0"));
    EXPECT_EQ(get("ShyouhiZei"), QStringLiteral("58"));
    // Even the trailing point is stored as typed, without being normalised to a number.
    EXPECT_EQ(get("SonotaTanka"), QStringLiteral("32."));
    EXPECT_EQ(get("WashituTanka"), QStringLiteral("32"));
}

} // namespace
