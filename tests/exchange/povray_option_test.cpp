// The POV-Ray render settings dialog, driven as a user drives it, and what it
// keeps in the user's heimen.ini (the data folder's holds the defaults).
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "exchange/povray_option_form.h"
#include "model3d/render/view_settings.h"
#include "plan/model/user_settings.h"
#include "platform/io/ini.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "program/program_globals.h"
#include "support/test_helpers.h"
#include "support/control_input.h"
#include "support/outside_tool.h"
#include "support/user_input.h"

namespace {

// Each test gets a temporary data folder and, inside it, a settings folder of its own, so
// installed defaults and the user's values can be told apart and the real settings stay untouched.
// Tests fill the files with store or installDefault, run the dialog through show, then look at the
// form and at stored.
class POVRayOptionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = gDataFolder;
        gDataFolder = dir.path();
        ini = dir.filePath(QStringLiteral("heimen.ini"));
        // The user's settings folder of this test alone.
        savedConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
        // Must come after XDG_CONFIG_HOME is changed, or the path would point at the real user's
        // settings.
        own = UserHeimenIniPath();
        ui = std::make_shared<platform::RecordingUiHandler>();
        scoped = std::make_unique<platform::ScopedUiHandler>(ui);
        // The mode is global state, so a picture left by another test would change which
        // background options are enabled.
        TDModule::SetBackgroundPictureMode(0);
    }
    void TearDown() override
    {
        // The form goes first, while the test's folders and recording handler are still in force.
        POVRayOptionForm::unload();
        QCoreApplication::processEvents();
        gDataFolder = saved;
        qputenv("XDG_CONFIG_HOME", savedConfig);
    }
    // A value the user kept last time (the user's heimen.ini).
    void store(const char* key, const QString& value)
    {
        // The temporary folder starts without a config folder, so it is made before the first
        // write.
        QDir().mkpath(QFileInfo(own).path());
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_TRUE(platform::WritePrivateProfileString(QStringLiteral("POVRay"), QLatin1String(key), value, own));
    }
    // An installed default in the data folder's heimen.ini.
    void installDefault(const char* key, const QString& value)
    {
        ASSERT_TRUE(platform::WritePrivateProfileString(QStringLiteral("POVRay"), QLatin1String(key), value, ini));
    }
    QString stored(const char* key) const
    {
        // The fallback text lets a missing key be told from a key stored with an empty value.
        return platform::GetPrivateProfileString(QStringLiteral("POVRay"), QLatin1String(key), QStringLiteral("<none>"),
                                                 own);
    }
    // Shows the dialog modally as the hand-over does; `act` plays the user
    // while it is up and ends with a button.
    POVRayOptionForm& show(const std::function<void(POVRayOptionForm&)>& act)
    {
        // Dropping the old form makes the next instance load its values from the files again. It
        // also ends the life of the form an earlier show returned, so references to that one must
        // not be used afterwards.
        POVRayOptionForm::unload();
        QCoreApplication::processEvents();
        POVRayOptionForm& f = POVRayOptionForm::instance();
        // showModal blocks, so the user's part is queued first and runs once the dialog's event
        // loop turns. An act that presses no closing button would leave the test hanging.
        QTimer::singleShot(0, [&f, act] { act(f); });
        f.showModal();
        return f;
    }
    static void render(POVRayOptionForm& f) { EXPECT_USER_CLICK(f.Command1[0]); }
    static void cancel(POVRayOptionForm& f) { EXPECT_USER_CLICK(f.Command1[1]); }

    QTemporaryDir dir;
    QString saved, ini, own;
    QByteArray savedConfig;
    std::shared_ptr<platform::RecordingUiHandler> ui;
    // Declared last and so destroyed first: the scope ends while the handler it refers to still
    // exists.
    std::unique_ptr<platform::ScopedUiHandler> scoped;
};

TEST_F(POVRayOptionTest, WithoutTheSectionTheDialogShowsTheDefaults)
{
    POVRayOptionForm& f = show(render);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("レンダリング設定"));
    EXPECT_TRUE(f.OK());
    EXPECT_EQ(f.BackType(), 2);
    EXPECT_TRUE(f.Option1[2]->Value());
    for (platform::Slider* s : f.Slider1)
        EXPECT_EQ(s->Value(), 100);
    EXPECT_FLOAT_EQ(f.Ambient(), 1.0f);
    EXPECT_EQ(f.SoftShadow(), 0);
    EXPECT_EQ(f.RendMode(), 0);
    EXPECT_EQ(f.Combo2->Text(), QStringLiteral("画面と同じ"));
    EXPECT_EQ(f.Combo1->Text(), QStringLiteral("標準画質"));
    EXPECT_EQ(f.Quality(), 8);
    // GetSize works on the caller's values. The first entry, same as the screen, leaves 640 x 400
    // as passed in.
    float w = 640, h = 400;
    f.GetSize(w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 400);
    float r = 0, g = 0, b = 0;
    f.GetSunRGB(r, g, b);
    // With components of at most 1, a sum of 3 means that all three are 1, which is white.
    EXPECT_EQ(r + g + b, 3.0f);
    f.GetBackColor1(r, g, b);
    EXPECT_EQ(r, 0.0f);
    // The stored colour 16744448 is 0xFF8000 with red in the lowest byte: red 0, green 128, blue
    // 255.
    EXPECT_FLOAT_EQ(g, 128.0f / 255);
    EXPECT_EQ(b, 1.0f);
    f.GetBackColor2(r, g, b);
    EXPECT_EQ(r + g + b, 3.0f);
    // The render button keeps them, in their shortest forms.
    EXPECT_EQ(stored("Back"), QStringLiteral("2"));
    EXPECT_EQ(stored("Ambient"), QStringLiteral("1"));
    EXPECT_EQ(stored("SoftShadow"), QStringLiteral("0"));
    // The file holds the list index, not the quality itself: index 0 stands for 3, index 1 for 8
    // and index 2 for 11.
    EXPECT_EQ(stored("Quality"), QStringLiteral("1"));
    EXPECT_EQ(stored("BackColor"), QStringLiteral("16744448"));
    EXPECT_FALSE(QFile::exists(ini)) << "the data folder is not written";
}

// The installed defaults stay as shipped; the user's values are read first.
TEST_F(POVRayOptionTest, TheRenderButtonKeepsTheUsersValuesAndLeavesTheInstalledDefaults)
{
    installDefault("Ambient", QStringLiteral("2.5"));
    installDefault("SoftShadow", QStringLiteral("-1"));
    // Taken after both defaults are in place, so any later write to the data folder shows as a
    // difference.
    const QByteArray installed = readAll(ini);
    show([](POVRayOptionForm& d) {
        d.Slider1[0]->setValue(75);
        render(d);
    });
    EXPECT_EQ(readAll(ini), installed);
    // The slider counts hundredths, so 75 is kept as 0.75.
    EXPECT_EQ(stored("Ambient"), QStringLiteral("0.75"));
    POVRayOptionForm& again = show(cancel);
    // The user's 0.75 wins over the installed 2.5, which would have put the slider at 250.
    EXPECT_EQ(again.Slider1[0]->Value(), 75);
    EXPECT_EQ(again.SoftShadow(), -1) << "kept as the installed default showed it";
}

// A user settings folder that cannot be written: the render goes on and the
// user is told the settings were not kept.
TEST_F(POVRayOptionTest, SettingsThatCannotBeKeptAreReported)
{
    QDir().mkpath(dir.path());
    {
        // A plain file in the folder's place makes the save fail even for root, whom permission
        // bits would not stop. The block closes the file before the dialog opens.
        QFile blocker(dir.filePath(QStringLiteral("config")));   // a file where the folder should be
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    POVRayOptionForm& f = show(render);
    // A failed save does not turn the render button into a cancel.
    EXPECT_TRUE(f.OK());
    ASSERT_EQ(ui->msgBoxPrompts().size(), 1);
    EXPECT_TRUE(ui->msgBoxPrompts()[0].startsWith(QStringLiteral("レンダリング設定を保存できませんでした。")))
        << ui->msgBoxPrompts()[0].toStdString();
}

TEST_F(POVRayOptionTest, StoredValuesLoadAndTheRenderButtonWritesThemBack)
{
    store("Quality", QStringLiteral("7"));
    store("Ambient", QStringLiteral("0.125"));
    store("Back", QStringLiteral("3"));
    store("SoftShadow", QStringLiteral("-1"));
    POVRayOptionForm& f = show(render);
    // Past the list's end: the best quality, stored as its index.
    EXPECT_EQ(f.Quality(), 11);
    EXPECT_EQ(stored("Quality"), QStringLiteral("2"));
    // 12.5 hundredths round to the even 12.
    EXPECT_EQ(f.Slider1[0]->Value(), 12);
    EXPECT_EQ(stored("Ambient"), QStringLiteral("0.12"));
    // No background picture in the view: the hidden colour option stands in.
    EXPECT_FALSE(f.Option1[3]->isEnabled());
    EXPECT_EQ(f.BackType(), 1);
    EXPECT_EQ(stored("Back"), QStringLiteral("1"));
    EXPECT_EQ(f.SoftShadow(), -1);
    EXPECT_EQ(stored("SoftShadow"), QStringLiteral("-1"));
    // Comes last so that the checks above run even where crudini is missing. It reads the same key
    // with an independent ini parser.
    REQUIRE_OUTSIDE_TOOLS(QStringLiteral("crudini"));
    QProcess p;
    p.start(QStringLiteral("crudini"), {QStringLiteral("--get"), own, QStringLiteral("POVRay"), QStringLiteral("Quality")});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QStringLiteral("2"));
}

TEST_F(POVRayOptionTest, WithABackgroundPictureItsOptionStaysSelected)
{
    store("Back", QStringLiteral("3"));
    // Set before the dialog opens, because an option without a picture is disabled and its stored
    // 3 would fall back to 1, as in the test above.
    TDModule::SetBackgroundPictureMode(-1);
    POVRayOptionForm& f = show(cancel);
    TDModule::SetBackgroundPictureMode(0);
    EXPECT_TRUE(f.Option1[3]->isEnabled());
    EXPECT_EQ(f.BackType(), 3);
}

TEST_F(POVRayOptionTest, CancelLeavesTheFileAsItWas)
{
    store("Ambient", QStringLiteral("2.5"));
    const QByteArray before = readAll(own);
    // Slider, check box and option are all changed before the cancel, so a dialog that saved
    // anyway would alter the file.
    POVRayOptionForm& f = show([](POVRayOptionForm& d) {
        // The slider is reached with Tab (a click on it would move it too).
        EXPECT_TRUE(userinput::clickable(d.Slider1[0]));
        EXPECT_USER_FRONT(d.Slider1[0]);
        d.Slider1[0]->setFocus(Qt::TabFocusReason);
        EXPECT_USER_KEY_TO(d.Slider1[0], Qt::Key_PageUp);
        EXPECT_USER_CLICK(d.Check1);
        EXPECT_USER_CLICK(d.Option1[0]);
        cancel(d);
    });
    EXPECT_FALSE(f.OK());
    EXPECT_EQ(readAll(own), before);
    // The next opening shows the stored values again.
    POVRayOptionForm& again = show(cancel);
    // Only Ambient was stored, so it returns as 250 hundredths, while the two values below are the
    // defaults.
    EXPECT_EQ(again.Slider1[0]->Value(), 250);
    EXPECT_EQ(again.SoftShadow(), 0);
    EXPECT_EQ(again.BackType(), 2);
}

TEST_F(POVRayOptionTest, SizeEntriesGiveTheirSizes)
{
    struct Case {
        int index;
        float w, h;
    };
    const Case cases[] = {{0, 640, 400},  {1, 1280, 800},  {2, 320, 200},   {3, 160, 120},  {4, 320, 240},
                          {5, 512, 384},  {6, 640, 480},   {7, 800, 600},   {8, 1024, 768}, {9, 1280, 1024}};
    for (const Case& c : cases) {
        // Written before each show, since the form reads the file only when it is made anew.
        store("Size", QString::number(c.index));
        POVRayOptionForm& f = show(render);
        float w = 640, h = 400;
        // Entry 0 returns the caller's 640 x 400; the other entries must overwrite it.
        f.GetSize(w, h);
        EXPECT_EQ(w, c.w) << c.index;
        EXPECT_EQ(h, c.h) << c.index;
        EXPECT_EQ(stored("Size"), QString::number(c.index));
    }
}

TEST_F(POVRayOptionTest, ATypedSizeSelectsNoEntryAndIsStoredAsMinusOne)
{
    POVRayOptionForm& f = show([](POVRayOptionForm& d) {
        EXPECT_USER_CLICK(d.Combo2->lineEdit());
        // With the old text selected, the typed digits replace it instead of being added to it.
        EXPECT_EQ(userinput::selectText(d.Combo2->lineEdit()).toStdString(), "");
        QTest::keyClicks(d.Combo2->lineEdit(), QStringLiteral("999"));
        render(d);
    });
    EXPECT_EQ(f.Combo2->ListIndex(), -1);
    float w = 640, h = 400;
    f.GetSize(w, h);
    // With no entry selected the caller's size stays, so the typed 999 is not used as a width.
    EXPECT_EQ(w, 640);
    EXPECT_EQ(stored("Size"), QStringLiteral("-1"));
    POVRayOptionForm& again = show(cancel);
    // The stored -1 is a valid state of its own and is not clamped to entry 0.
    EXPECT_EQ(again.Combo2->ListIndex(), -1);
}

TEST_F(POVRayOptionTest, ValuesOutOfRangeAreClampedAndNonNumbersDefault)
{
    // Numbers beyond a range go to its nearer end, while text that is no number gives the default.
    // Ambient 9 would be 900 and stops at 500, Size 20 becomes the last index 9, and Quality -4
    // becomes index 0, which is quality 3. "bright" gives the default 100. The dialog is
    // cancelled, so the limits are seen to apply on loading, not on saving.
    store("Back", QStringLiteral("sky"));
    store("Ambient", QStringLiteral("9"));
    store("MatLightPower", QStringLiteral("-1"));
    store("SunLightPower", QStringLiteral("bright"));
    store("Size", QStringLiteral("20"));
    store("Quality", QStringLiteral("-4"));
    store("RendMode", QStringLiteral("5"));
    store("SunColor", QStringLiteral("-7"));
    POVRayOptionForm& f = show(cancel);
    EXPECT_EQ(f.BackType(), 2);
    EXPECT_EQ(f.Slider1[0]->Value(), 500);
    EXPECT_EQ(f.Slider1[1]->Value(), 0);
    EXPECT_EQ(f.Slider1[2]->Value(), 100);
    EXPECT_EQ(f.Combo2->ListIndex(), 9);
    EXPECT_EQ(f.Quality(), 3);
    EXPECT_EQ(f.RendMode(), 1);
    EXPECT_EQ(f.SunColor(), 0);
}

TEST_F(POVRayOptionTest, ASwatchTakesTheChosenColourAndKeepsItsOwnOnCancel)
{
    // Answers are used in the order pushed: the first swatch gets an accepted red, the second a
    // cancelled dialog.
    ui->pushColorAnswer({true, 0x0000FF});   // red
    ui->pushColorAnswer({false, 0});
    POVRayOptionForm& f = show([](POVRayOptionForm& d) {
        EXPECT_USER_CLICK(d.SSPanel1);
        EXPECT_USER_CLICK(d.SSPanel2[1]);
        render(d);
    });
    ASSERT_EQ(ui->count(platform::RecordingUiHandler::Kind::ColorDialog), 2);
    // The colour dialog opens with the swatch's present colour, here the default white.
    EXPECT_EQ(ui->calls[0].colorDialog.color, 0xFFFFFFu);
    float r = 0, g = 0, b = 0;
    f.GetSunRGB(r, g, b);
    EXPECT_EQ(r, 1.0f);
    EXPECT_EQ(g + b, 0.0f);
    EXPECT_EQ(f.CloudColor(), 0xFFFFFF);
    // Both swatches stand raised again afterwards, whether the dialog was accepted or cancelled.
    EXPECT_EQ(f.SunPanel->BevelOuter(), platform::ssRaised);
    EXPECT_EQ(f.BackPanel[1]->BevelOuter(), platform::ssRaised);
    EXPECT_EQ(stored("SunColor"), QStringLiteral("255"));
}

} // namespace
