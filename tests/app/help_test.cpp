/*
 * Checks the version window, the banner, the help menu, the toolbar pictures and what a second
 * program start does. Files the program looks for are supplied or withheld by pointing the global
 * data folder, or the current directory, at a temporary one and restoring it afterwards. Message
 * boxes go to a recording handler, so the tests compare the prompts instead of waiting for an
 * answer.
 */
#include "plan_window_fixture.h"

#include <QImage>
#include <QDir>
#include <QTest>
#include <QTemporaryDir>

#include "app/start_module.h"
#include "app/version_form.h"
#include "app/app_globals.h"
#include "platform/io/ini.h"
#include "platform/sys/single_instance.h"
#include "platform/ui/comctl.h"
#include "platform/ui/menu.h"
#include "platform/ui/threed.h"
#include "platform/ui/controls.h"
#include "support/user_input.h"

TEST(VersionForm, VersionInPlainDigits)
{
    EXPECT_EQ(VersionForm::VersionText(4, 0, 241), QStringLiteral("4.0.241"));
    VersionForm& v = VersionForm::instance();
    EXPECT_EQ(v.windowTitle(), QStringLiteral("バージョン情報"));
    EXPECT_EQ(v.Label1->text(), QStringLiteral("4.0.241"));
    // The form is a shared instance, so it is unloaded here and does not stay for the next test.
    VersionForm::unload();
}

TEST_F(PlanWindowTest, BannerFromTheSettings)
{
    QTemporaryDir dir;
    const QString saved = gDataFolder;
    gDataFolder = dir.path();
    // Taken before the first load, as the later load with a banner changes the height.
    const int statusHeight = form->StatusBar1->height();
    // No "load.ini": no banner, the status bar keeps its size.
    form->LoadBanner();
    EXPECT_FALSE(form->SSPanel1->isVisibleTo(form));
    EXPECT_EQ(form->StatusBar1->height(), statusHeight);

    const QString ini = dir.path() + QStringLiteral("/load.ini");
    // Three frames of 120 pixels side by side make the 360 pixel strip below. EXT selects the
    // picture file, so it must match the "banner.png" saved there.
    for (const auto& [k, v] : {std::pair{"FILES", "3"}, std::pair{"WIDTH", "120"}, std::pair{"HEIGHT", "20"},
                               std::pair{"EXT", "png"}})
        platform::WritePrivateProfileString(QStringLiteral("ORVA"), QString::fromLatin1(k), QString::fromLatin1(v), ini);
    QImage strip(360, 20, QImage::Format_RGB32);
    strip.fill(Qt::darkCyan);
    ASSERT_TRUE(strip.save(dir.path() + QStringLiteral("/banner.png")));
    form->LoadBanner();
    // The panel takes the size of one frame, not of the strip, plus a margin: 120 + 1 wide and 20
    // + 2 high. The status bar then grows to 25 to hold it.
    EXPECT_EQ(form->SSPanel1->size(), QSize(121, 22));
    EXPECT_EQ(form->StatusBar1->height(), 25);
    EXPECT_TRUE(form->SSPanel1->isVisibleTo(form));

    // An empty URL: a click on the banner does nothing; an address that is
    // not http(s) is refused.
    form->show();
    // Lets the window really appear before the simulated click, which needs a visible panel.
    QCoreApplication::processEvents();
    EXPECT_USER_CLICK(form->SSPanel1);
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 0);
    // The banner is not loaded again after this write, so the click has to read the address from
    // the file at that moment.
    platform::WritePrivateProfileString(QStringLiteral("ORVA"), QStringLiteral("URL"), QStringLiteral("file:///etc/passwd"), ini);
    EXPECT_USER_CLICK(form->SSPanel1);
    const QStringList prompts = ui->msgBoxPrompts();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0], QStringLiteral("「file:///etc/passwd」は開くことができません。"));
    gDataFolder = saved;
}

TEST_F(PlanWindowTest, HelpFilesThatAreNotShippedAreReportedMissing)
{
    // The folder is empty, so neither help file can be found. Each handler reports its own missing
    // file, in the order called.
    QTemporaryDir dir;
    const QString saved = gDataFolder;
    gDataFolder = dir.path();
    form->OnMneHelpMokujiClick();
    form->OnMnuHelpKeywordClick();
    const QStringList prompts = ui->msgBoxPrompts();
    ASSERT_EQ(prompts.size(), 2);
    // Only the end of the path is compared, because the folder in front of it changes with each
    // run.
    EXPECT_TRUE(prompts[0].contains(QStringLiteral("domiraplan2010_users_guide.pdf」が見つかりません")));
    EXPECT_TRUE(prompts[1].contains(QStringLiteral("Help.hlp」が見つかりません")));
    // The home page item stays disabled without a configured address.
    form->OnMnuHelpClick();
    EXPECT_FALSE(form->mnu(QStringLiteral("mnuToQorvelHome")).Enabled());
    gDataFolder = saved;
}

TEST_F(PlanWindowTest, ToolbarPicturesFromTheProgramFolder)
{
    // A lower bound, so adding pictures does not break the test. The lookups by key below show
    // that the named ones were loaded.
    EXPECT_GE(form->ImageList1->Count(), 21);
    EXPECT_NE(form->ImageList1->findPicture(QStringLiteral("kSelect")), nullptr);
    EXPECT_NE(form->ImageList1->findPicture(QStringLiteral("kService")), nullptr);
    EXPECT_NE(form->ImageList2->findPicture(QStringLiteral("kZoomUp")), nullptr);
}

TEST(SingleInstance, ASecondStartHandsItsDrawingToTheFirstOrIsRefused)
{
    auto ui = std::make_shared<platform::RecordingUiHandler>();
    platform::ScopedUiHandler scoped(ui);
    // The first instance lives in this same process and listens under the program's name. Each
    // call of Main below then acts as a second start and finds it.
    platform::SingleInstance first(QStringLiteral("vozur"));
    ASSERT_TRUE(first.listen());
    QList<platform::LocalMessage> received;
    QObject::connect(&first, &platform::SingleInstance::messageReceived,
                     [&](const platform::LocalMessage& m) { received << m; });
    QTemporaryDir dir;
    const QString saved = QDir::currentPath();
    // Relative drawing names are resolved against the current directory. The second start must
    // send a full path, since the receiver may run in another folder.
    QDir::setCurrent(dir.path());
    StartModule::StartOptions opt;
    opt.programFolder = dir.path();
    opt.show = false;
    const QString refused = QStringLiteral("複数の図面を起動することはできません。");
    // A plain .qsz name is handed over without a message; trailing blanks are dropped and the
    // blank inside "b c.qsz" is kept. An option or another extension is refused: the first
    // instance is only activated, and the exit code is 1. An empty command line shows the same
    // message but exits with 0.
    const struct {
        const char* commandLine;
        const char* kind;
        QString payload;
        bool message;
        int exitCode;  // a refused start that was asked for work failed
    } cases[] = {
        {"", "activate", {}, true, 0},
        {"a.qsz", "open", dir.path() + QStringLiteral("/a.qsz"), false, 0},
        {"sub/b c.qsz  ", "open", dir.path() + QStringLiteral("/sub/b c.qsz"), false, 0},
        {"-X a.qsz", "activate", {}, true, 1},
        {"-x -j a.qsz", "activate", {}, true, 1},
        {"-po2 a.qsz", "activate", {}, true, 1},
        {"a.qs_", "activate", {}, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commandLine);
        // Cleared for each row, so the prompts and the single message counted below belong to this
        // start alone.
        ui->calls.clear();
        received.clear();
        EXPECT_EQ(StartModule::Main(QString::fromUtf8(c.commandLine), opt), c.exitCode);
        EXPECT_EQ(ui->msgBoxPrompts(), c.message ? QStringList{refused} : QStringList{});
        ASSERT_EQ(received.size(), 1);
        EXPECT_EQ(received[0].kind, QString::fromUtf8(c.kind));
        EXPECT_EQ(QString::fromUtf8(received[0].payload), c.payload);
        // The second start must end before it creates a plan window of its own.
        EXPECT_EQ(VozurForm::existing(), nullptr);
    }
    // Done before the temporary folder is removed at the end of the test, as Windows cannot delete
    // the current directory.
    QDir::setCurrent(saved);
}
