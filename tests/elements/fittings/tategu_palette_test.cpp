// The fitting palette driven as a user drives it (clicks and keys on its
// real controls) on an estimate database made from the checked-in SQL.
#include <QLineEdit>
#include <QTest>

#include "app/app_globals.h"
#include "elements/fittings/tategu_module.h"
#include "elements/fittings/tategu_select_form.h"
#include "estimate_db.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/grid_table.h"
#include "plan/model/kind_records.h"
#include "platform/draw/picturebox.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "platform/vb/numeric.h"
#include "support/control_input.h"
#include "support/user_input.h"

namespace {

// One recorded call to the palette's host. b stays 0 for calls with a single argument, so the
// default comparison works with a literal such as {"maisu", 4}.
struct HostCall {
    QString what;
    int a = 0, b = 0;
    bool operator==(const HostCall&) const = default;
};

class TateguPalette : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        gMasterDBPath = dir.filePath("qs_Engine3.mfl");
        ASSERT_TRUE(MakeEstimateDb(gMasterDBPath));
        gDataFolder = QStringLiteral(VOZUR_SOURCE_DIR "/data");
        gGaiyouFlag = 0;
        // Selects the module's own settings section, [TateguDlg910], which is tried before the
        // plain [TateguDlg].
        gModule = 910;
        gKabeAtu = {120, 60};
        gTateguModifyOption = 0;
        gCurTategu = TateguRec{};
        gCurTategu.PanelCount = 2;
        ResetTateguHost();
        TateguPaletteHost& h = TateguHost();
        // A copy of the default host, taken before the members are replaced. The wrappers pass
        // calls on to it; if they went through h instead, each would call itself without end.
        const TateguPaletteHost base = h;
        h.SetCurTateguMaisu = [this, base](int16_t m) { calls.push_back({"maisu", m}); base.SetCurTateguMaisu(m); };
        h.SetCurTateguWidth = [this, base](int16_t w) { calls.push_back({"width", w}); base.SetCurTateguWidth(w); };
        // Recorded without being passed on, unlike the other three, so a test sees the requested
        // mode but the default handler does not run.
        h.SetTateguInputMode = [this](int16_t m) { calls.push_back({"mode", m}); };
        h.SetCurTateguFlag = [this, base](int16_t mask, int16_t v) {
            calls.push_back({"flag", mask, v});
            base.SetCurTateguFlag(mask, v);
        };
        ui = std::make_shared<platform::RecordingUiHandler>();
        // From here on message boxes and beeps go to the recorder, so a refused value cannot stop
        // the test with a real dialog.
        scoped = std::make_unique<platform::ScopedUiHandler>(ui);
    }
    void TearDown() override
    {
        // The form goes first, while its host functions and the recorder still exist. The host is
        // reset next because its functions hold a pointer to this fixture.
        form.reset();
        ResetTateguHost();
        gMasterDBPath.clear();
        gCurTategu = TateguRec{};
    }
    // Opens a new palette and forgets the calls made while loading, so tests see only what their
    // own actions caused. A second call destroys the earlier form, so references to it must not be
    // used afterwards.
    TateguSelectForm& open()
    {
        form = std::make_unique<TateguSelectForm>();
        form->load();
        form->show();
        calls.clear();
        return *form;
    }
    // Clicks a box's text as the user does to type into it, and selects
    // what it holds so that the typing replaces it.
    static void focusBox(platform::ComboBox* box)
    {
        ASSERT_USER_CLICK(box->lineEdit());
        ASSERT_EQ(userinput::selectText(box).toStdString(), "");
    }
    // Clicks the button's real widget, so a disabled or covered button is noticed instead of its
    // handler being called directly.
    void click(platform::Toolbar& bar, const QString& key)
    {
        ASSERT_USER_CLICK(bar.Buttons(key).widget());
    }
    static QStringList entries(const platform::ComboBox& c)
    {
        QStringList out;
        for (int i = 0; i < c.ListCount(); ++i)
            out << c.List(i);
        return out;
    }
    // Searches backwards for the newest input mode. The result -1 means that no mode was requested
    // since the list was last cleared; the tests see 0 for a fixed width and 1 for two points.
    int lastMode() const
    {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->what == "mode")
                return it->a;
        return -1;
    }

    QTemporaryDir dir;
    std::vector<HostCall> calls;
    std::shared_ptr<platform::RecordingUiHandler> ui;
    std::unique_ptr<platform::ScopedUiHandler> scoped;
    std::unique_ptr<TateguSelectForm> form;
};

TEST_F(TateguPalette, SlidingDoorClickTakesTwoWoodenLeavesAndReleasesTheOptions)
{
    // Five option bits are set: 0x01, 0x02, 0x04, 0x08 and 0x20. After the click 0x2F has shrunk
    // to 0x08, so the new kind drops the other four.
    gCurTategu.Options = 0x2F;
    TateguSelectForm& f = open();
    // Pressed ribbon buttons from both groups, to show that the click releases the controls as
    // well as the stored bits.
    f.SSRibbon1[0]->setValue(true);
    f.SSRibbon1[2]->setValue(true);
    f.SSRibbon2[1]->setValue(true);
    click(*f.Toolbar1, "HikichigaiDo");
    EXPECT_EQ(gCurTategu.TypeCode, 8);
    EXPECT_EQ(gCurTategu.PanelCount, 2);
    EXPECT_EQ(f.GetMaisu(), 2);
    EXPECT_EQ(f.GetKinzoku(), 0);
    // The pressed button has to agree with GetKinzoku, where 0 stands for wood and 1 for metal.
    EXPECT_EQ(f.Toolbar3->Buttons("moku").Value(), platform::tbrPressed);
    for (auto* r : f.SSRibbon1)
        EXPECT_FALSE(r->Value());
    for (auto* r : f.SSRibbon2)
        EXPECT_FALSE(r->Value());
    EXPECT_EQ(gCurTategu.Options, 0x08);   // only the frame bit is left
    EXPECT_EQ(f.kindCaption(), "引違い戸");
}

TEST_F(TateguPalette, BayWindowOffersOnlyTheEaveAndItsOwnVariants)
{
    TateguSelectForm& f = open();
    click(*f.Toolbar1, "Demado");
    EXPECT_EQ(gCurTategu.TypeCode, 2);
    EXPECT_EQ(f.GetMaisu(), 2);
    EXPECT_EQ(f.GetKinzoku(), 1);
    EXPECT_TRUE(f.SSRibbon2[0]->isEnabled());
    EXPECT_FALSE(f.SSRibbon2[1]->isEnabled());
    for (auto* r : f.SSRibbon1)
        EXPECT_FALSE(r->isEnabled());
    // Slots without a variant for this kind lose their tooltip along with being disabled, so no
    // text from an earlier kind remains. Slot 7 is the exception with a variant of its own.
    for (int slot : {5, 6, 8}) {
        EXPECT_FALSE(f.Toolbar2->Buttons(slot).Enabled()) << slot;
        EXPECT_EQ(f.Toolbar2->Buttons(slot).ToolTipText(), "") << slot;
    }
    EXPECT_TRUE(f.Toolbar2->Buttons(7).Enabled());
    EXPECT_EQ(f.Toolbar2->Buttons(7).ToolTipText(), "台形");
    // Metal only: both material buttons locked.
    EXPECT_FALSE(f.Toolbar3->Buttons(1).Enabled());
    EXPECT_FALSE(f.Toolbar3->Buttons(2).Enabled());
}

TEST_F(TateguPalette, MaterialButtonsFollowTheFittingList)
{
    TateguSelectForm& f = open();
    click(*f.Toolbar1, "KatabirakiDoor");   // metal and wood: both offered, metal kept
    EXPECT_TRUE(f.Toolbar3->Buttons("kinzoku").Enabled());
    EXPECT_TRUE(f.Toolbar3->Buttons("moku").Enabled());
    EXPECT_EQ(f.GetKinzoku(), 1);
    // The choice goes into gCurTategu at once, so the button, the getter and the current fitting
    // agree without a further step.
    click(*f.Toolbar3, "moku");
    EXPECT_EQ(gCurTategu.MetalFlag, 0);
    EXPECT_EQ(f.GetKinzoku(), 0);
    click(*f.Toolbar1, "OriDo");            // wood only
    EXPECT_EQ(f.GetKinzoku(), 0);
    // With a single material in the list there is nothing to choose, so both buttons are locked,
    // including the one that applies.
    EXPECT_FALSE(f.Toolbar3->Buttons("kinzoku").Enabled());
    EXPECT_FALSE(f.Toolbar3->Buttons("moku").Enabled());
}

TEST_F(TateguPalette, UnlockedPaletteOffersUnusedSlotsThatSendTheirNumber)
{
    TateguSelectForm& f = open();
    click(*f.Toolbar1, "KatabirakiDoor");
    EXPECT_FALSE(f.Toolbar2->Buttons(4).Enabled());
    // Locking and unlocking enables slot 4 although the kind has no variant there, and its tooltip
    // stays empty. An enabled slot therefore does not prove that a variant exists.
    f.LockPanel(true);
    f.LockPanel(false);
    ASSERT_TRUE(f.Toolbar2->Buttons(4).Enabled());
    EXPECT_EQ(f.Toolbar2->Buttons(4).ToolTipText(), "");
    calls.clear();
    click(*f.Toolbar2, "four");
    // The slot's number is sent as the leaf count, and it is the first call the click causes.
    EXPECT_EQ(calls.front(), (HostCall{"maisu", 4}));
    // The list has no hinged door of four leaves in metal: wood is pressed.
    EXPECT_EQ(f.Toolbar3->Buttons("moku").Value(), platform::tbrPressed);
}

TEST_F(TateguPalette, WidthsAreTheMastersThenTwoPoints)
{
    TateguSelectForm& f = open();
    click(*f.Toolbar1, "Hikichigai");
    EXPECT_EQ(entries(*f.Combo2), (QStringList{"1365", "1820", "2730", "二点"}));
    // The two-point entry sits behind the master's widths and is the initial choice, which goes
    // with input mode 1.
    EXPECT_EQ(f.Combo2->Text(), "二点");
    EXPECT_EQ(lastMode(), 1);
}

TEST_F(TateguPalette, ChoosingAWidthMeansFixedWidthAndTheMountHeightOfTheKind)
{
    struct Case {
        const char* key;
        int width;
        // The height is the text as shown in the box, padded on the left to four characters, so it
        // is trimmed before being read as a number.
        QString height, mount;
    };
    const Case cases[] = {
        {"Hikichigai", 1820, " 570", "2000"},      // low window: 2000
        {"KatabirakiDoor", 780, "1800", "1800"},   // doors: the height
        {"GenkanDoor", 1200, "2000", "1900"},      // entrance: 1900
    };
    for (const Case& c : cases) {
        TateguSelectForm& f = open();
        click(*f.Toolbar1, c.key);
        calls.clear();
        focusBox(f.Combo2);
        // The box starts on its last entry, so going up to 1820 passes 2730 first and takes two
        // key presses. The test for index 0 ends the loop if the width is missing, and the
        // assertion after it then reports the kind.
        while (f.Combo2->ListIndex() > 0 && f.Combo2->ItemData(f.Combo2->ListIndex()) != c.width)
            ASSERT_EQ(userinput::keyTo(f.Combo2, Qt::Key_Up).toStdString(), "");
        ASSERT_EQ(f.Combo2->ItemData(f.Combo2->ListIndex()), c.width) << c.key;
        // Choosing from the list switches from two points to fixed width, which typing a width
        // does not do.
        EXPECT_EQ(lastMode(), 0) << c.key;
        EXPECT_EQ(gCurTategu.Width, c.width) << c.key;
        // The height box takes the first height in display order for the new width, which need not
        // be the smallest one.
        EXPECT_EQ(f.Combo1->Text(), c.height) << c.key;
        EXPECT_EQ(f.Combo3->Text(), c.mount) << c.key;
        EXPECT_EQ(f.GetHight(), c.height.trimmed().toDouble()) << c.key;
    }
}

TEST_F(TateguPalette, TypingAWidthKeepsTheInputModeAndAnotherPointBeeps)
{
    TateguSelectForm& f = open();
    click(*f.Toolbar1, "Hikichigai");
    calls.clear();
    focusBox(f.Combo2);
    QTest::keyClicks(f.Combo2, "1820");
    EXPECT_EQ(gCurTategu.Width, 1820);
    // No mode was requested while typing, although the width has already reached the current
    // fitting and the heights for 1820 were loaded.
    EXPECT_EQ(lastMode(), -1);
    EXPECT_EQ(f.Combo1->ListCount(), 5);
    // The first point and the 5 are accepted. The second point and the x are refused with one beep
    // each, which leaves "1820.5" and a count of two.
    QTest::keyClicks(f.Combo2, ".5.x");
    EXPECT_EQ(f.Combo2->Text(), "1820.5");
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::Beep), 2);
}

TEST_F(TateguPalette, MountHeightsComeFromTheSettingsWithTheirFallbacks)
{
    TateguSelectForm& f = open();
    EXPECT_EQ(entries(*f.Combo3), (QStringList{"1800", "2000", "2100", "2200"}));
    f.Combo3->setText("");
    // The fallbacks depend on the direction: an empty box reads as 2100, while setting 0 shows
    // 2000.
    EXPECT_EQ(f.GetUwaba(), "2100");
    f.SetUwaba(0);
    EXPECT_EQ(f.Combo3->Text(), "2000");
    f.SetHight(0);
    EXPECT_EQ(f.Combo1->Text(), "1200");
    f.Combo1->setText("");
    // An empty height box reads as 2000 for type 0 and 1800 for type 8. The type comes from
    // gCurTategu, so changing that alone changes the answer without touching the form.
    EXPECT_EQ(f.GetHight(), 2000);
    gCurTategu.TypeCode = 8;
    EXPECT_EQ(f.GetHight(), 1800);

    // The module's section gives none, the plain one three with a non-number.
    QTemporaryDir data;
    QFile ini(data.filePath("heimen.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // A ListCount of 0 in the module's section leads on to the plain section. Of its three entries
    // "abc" is dropped, leaving 1800 and 2000.
    ini.write("[TateguDlg910]\r\nListCount=0\r\n[TateguDlg]\r\nListCount=3\r\nList1=1800\r\nList2=abc\r\nList3=2000\r\n");
    ini.close();
    // Set before the palette is opened again, because the mount heights are read from the settings
    // while the form loads.
    gDataFolder = data.path();
    gCurTategu.TypeCode = 0;
    TateguSelectForm& g = open();
    EXPECT_EQ(entries(*g.Combo3), (QStringList{"1800", "2000"}));
}

TEST_F(TateguPalette, BadMountHeightShowsTheMessageAndKeepsTheFocus)
{
    TateguSelectForm& f = open();
    f.activateWindow();
    // Leaving a box is what triggers the check, and focus changes are reliable only in an active
    // window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    // One step below the range, one step above it, and a text that is no number.
    for (const char* bad : {"-1", "32001", "x"}) {
        focusBox(f.Combo3);
        QTest::keyClicks(f.Combo3, bad);
        EXPECT_USER_CLICK(f.Combo1->lineEdit());
        // Lets pending focus events run before the focus is inspected. It may rest on the box or
        // on its inner line edit, so both are accepted.
        QApplication::processEvents();
        EXPECT_TRUE(f.Combo3->hasFocus() || f.Combo3->lineEdit()->hasFocus()) << bad;
    }
    // Exactly one message for each bad value: moving the focus back must not set off the check
    // again.
    EXPECT_EQ(ui->msgBoxPrompts(), QStringList(3, "取付高は０～３２０００までの値が有効です"));

    focusBox(f.Combo3);
    QTest::keyClicks(f.Combo3, "700");
    EXPECT_USER_CLICK(f.Combo1->lineEdit());
    QApplication::processEvents();
    EXPECT_EQ(ui->msgBoxPrompts().size(), 3);
    // An accepted height that was not in the list is added to it, padded to five characters, and
    // the box then shows that same padded text.
    EXPECT_TRUE(entries(*f.Combo3).contains("  700"));
    EXPECT_EQ(f.Combo3->Text(), "  700");
}

TEST_F(TateguPalette, HeightsThatAreNoHeightAreRefusedWhenThePlanTakesTheFocus)
{
    TateguSelectForm& f = open();
    click(*f.Toolbar1, "Hikichigai");
    QWidget plan;   // the plan window the user clicks next
    plan.resize(200, 100);
    plan.show();
    // Its activation by the window system comes now, not after the user has
    // gone back to the palette.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&plan));
    struct Case {
        // Points into the form opened above, which stays valid because this test does not open the
        // palette a second time.
        platform::ComboBox* box;
        const char* typed;
        const char* message;
    };
    const Case cases[] = {{f.Combo1, "abc", "高さは０～３２０００までの値が有効です"},
                          {f.Combo1, "40000", "高さは０～３２０００までの値が有効です"},
                          {f.Combo3, "abc", "取付高は０～３２０００までの値が有効です"}};
    for (const Case& c : cases) {
        QApplication::setActiveWindow(&f);
        const QString before = c.box->Text();
        focusBox(c.box);
        QTest::keyClicks(c.box, c.typed);
        // Makes sure the text really arrived in the box: these boxes take letters while typing and
        // judge the value later, unlike the width box, which beeps at them.
        ASSERT_EQ(c.box->Text(), c.typed);
        ui->calls.clear();
        // The focus leaves the whole palette here, not just one box. This path must check the
        // value too, or the plan would be drawn with it.
        QApplication::setActiveWindow(&plan);
        EXPECT_EQ(ui->msgBoxPrompts(), QStringList{QString::fromUtf8(c.message)}) << c.typed;
        // The refused text gives way to the value from before typing. Both sides are trimmed
        // because the box may pad the number again.
        EXPECT_EQ(c.box->Text().trimmed(), before.trimmed()) << c.typed;
    }
    // The fitting gets the height the box kept.
    EXPECT_EQ(f.GetHight(), vb::Val(f.Combo1->Text()));
    // A height it can take is taken without a word.
    QApplication::setActiveWindow(&f);
    focusBox(f.Combo1);
    QTest::keyClicks(f.Combo1, "1950");
    ui->calls.clear();
    QApplication::setActiveWindow(&plan);
    EXPECT_TRUE(ui->msgBoxPrompts().isEmpty());
    EXPECT_EQ(f.GetHight(), 1950);
}

TEST_F(TateguPalette, PreviewShowsTheSymbolAndLockingEmptiesIt)
{
    TateguSelectForm& f = open();
    click(*f.Toolbar1, "Hikichigai");
    // Counts black pixels in the lower half of the preview. The mask removes the alpha byte, so
    // the comparison looks at the colour alone.
    auto countBlack = [&] {
        f.Picture1->hDC().GdiFlush();
        const QImage& img = f.Picture1->Image();
        int n = 0;
        for (int y = img.height() / 2; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += (img.pixel(x, y) & 0xFFFFFF) == 0;
        return n;
    };
    EXPECT_GT(countBlack(), 60);   // the frame box of the sash below the middle
    f.LockPanel(true);
    // Locking has to wipe the picture as well as disable the controls, or an outdated symbol would
    // stay visible.
    EXPECT_EQ(countBlack(), 0);
    EXPECT_FALSE(f.Toolbar1->isEnabled());
    EXPECT_FALSE(f.Combo2->isEnabled());
}

TEST_F(TateguPalette, ModifyModeLoadsThePlacedFitting)
{
    TateguSelectForm& f = open();
    gCurTategu.TypeCode = 0;
    gCurTategu.PanelCount = 3;
    // 0x16 sets the bits 0x02, 0x04 and 0x10. They come back as the three options that read true
    // below, while the fourth stays false.
    gCurTategu.Options = 0x16;
    gCurTategu.MetalFlag = 1;
    gCurTategu.Width = 1820;
    gCurTategu.Height = 1170;
    gCurTategu.TopHeight = 2000;
    // Reads everything from gCurTategu, so the record has to be filled before this call.
    f.SetupModifyTategu();
    EXPECT_EQ(f.Toolbar1->Buttons(1).Value(), platform::tbrPressed);
    EXPECT_EQ(f.GetMaisu(), 3);
    EXPECT_TRUE(f.SSRibbon1[1]->Value());
    EXPECT_TRUE(f.GetAmado());
    EXPECT_TRUE(f.GetAmadoType());
    EXPECT_TRUE(f.GetHisashi());
    EXPECT_FALSE(f.GetAmido());
    EXPECT_EQ(f.GetKinzoku(), 1);
    // A placed fitting keeps its width, so the box shows 1820 but cannot be changed.
    EXPECT_FALSE(f.Combo2->isEnabled());
    EXPECT_EQ(f.Combo2->Text(), "1820");
    EXPECT_EQ(f.Combo1->Text(), "1170");
    EXPECT_EQ(f.GetUwaba(), "2000");
    EXPECT_FALSE(f.Toolbar1->Buttons("CornerDemado").Enabled());
    // Leaving modify mode has to give back the kinds it had withdrawn.
    f.SetModifyMode(false);
    EXPECT_TRUE(f.Toolbar1->Buttons("CornerDemado").Enabled());
}

TEST_F(TateguPalette, CloseRequestsAreIgnoredWhileThePlanWindowHoldsIt)
{
    TateguSelectForm& f = open();
    // Both ways of closing, the call and the keyboard, leave the form loaded. TearDown gets rid of
    // it by destroying the object, which asks for no permission.
    f.close();
    EXPECT_TRUE(f.isLoaded());
    QTest::keyClick(&f, Qt::Key_F4, Qt::AltModifier);
    EXPECT_TRUE(f.isLoaded());
}

} // namespace
