// The update button: a newer updater on the FTP server replaces the local
// one and is started, anything else leaves it as it was. Servers on
// 127.0.0.1 only: a scripted one, and pyftpdlib for the whole way.
#include "launcher_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QTimer>

#include "platform/draw/picturebox.h"
#include "platform/io/ini.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "support/ftp_responder.h"
#include "support/layout_check.h"
#include "support/test_helpers.h"
#include "support/user_input.h"
#include "test_signer.h"

using testftp::Responder;
using testftp::Script;

namespace {

const QString kNoNeed = QStringLiteral("アップデートの必要はありません。");
const QString kFailed = QStringLiteral("アップデートに失敗しました。");
const QString kCancelled = QStringLiteral("アップデートを中止しました。");
const QString kCannotConnect = QStringLiteral("アップデートサーバに接続できません。");

// Sets the access and modification times to the same whole second, so that a server time can be
// made exactly equal to a local one.
void setModified(const QString& path, const QDateTime& when)
{
    const qint64 s = when.toSecsSinceEpoch();
    const struct timespec times[2] = {{s, 0}, {s, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0) << qPrintable(path);
}

// A shell script of exactly `size` bytes that does nothing (empty when 0).
QByteArray scriptOfSize(qsizetype size)
{
    // The script ends in "#", so the padding after it is a shell comment. These bytes number 18: a
    // size of 100 adds 82 times "x", while a size below 18 gives that many "#" instead.
    QByteArray b = "#!/bin/sh\nexit 0\n#";
    if (size < b.size())
        return QByteArray(size, '#');
    b += QByteArray(size - b.size(), 'x');
    return b;
}

// Records the messages and, with each, what the update window's size label
// said then.
class SizeWatchingUi : public platform::RecordingUiHandler {
public:
    // The label has to be read while the message is up, because the update window is gone once the
    // click has been handled.
    int msgBox(const platform::MsgBoxRequest& req) override
    {
        FTPForm* f = FTPForm::existing();
        // Without an update window an empty string is recorded, which keeps one label for each
        // message.
        sizeLabels << (f ? f->lblFileSize->Caption() : QString());
        return RecordingUiHandler::msgBox(req);
    }
    QStringList sizeLabels;
};

} // namespace

class UpdateTest : public LauncherTest {
protected:
    void SetUp() override
    {
        LauncherTest::SetUp();
        watcher = std::make_shared<SizeWatchingUi>();
        // The fixture's own pointer is set to the same object, so messages() reads what this
        // handler records.
        ui = watcher;
        // The old scope is ended first. A plain assignment would build the new handler scope and
        // then destroy the old one, closing the two in the wrong order.
        scopedUi.reset();
        scopedUi = std::make_unique<platform::ScopedUiHandler>(watcher);
        // Holds both the trusted keyring and temp.bin, the download in progress.
        ASSERT_TRUE(QDir().mkpath(program() + QStringLiteral("/data")));
        writeFile(updater(), "old updater");
        // The fixed date against which server files count as newer, equal or older.
        setModified(updater(), QDateTime(QDate(2019, 1, 1), QTime(0, 0), Qt::UTC));
        // The launcher trusts the test key.
        ASSERT_TRUE(TestSigner::instance().ready()) << "gpg could not make a key (gnupg)";
        writeFile(keyring(), TestSigner::instance().keyring());
    }

    QString keyring() const { return program() + QStringLiteral("/data/update-key.gpg"); }

    QString updater() const { return program() + QStringLiteral("/Update.EXE"); }
    QString ini() const { return program() + QStringLiteral("/heimen.ini"); }
    // Several tests call this between clicks with the main window already open, so they rely on
    // the host being read at the click and not just at start-up.
    void setHost(quint16 port) const
    {
        ASSERT_TRUE(platform::WritePrivateProfileString(QStringLiteral("PROGRAM"), QStringLiteral("UpdateHost"),
                                                        QStringLiteral("127.0.0.1:%1").arg(port), ini()));
    }

    // Clicks アップデート as the user does; true when the launcher ended.
    bool clickUpdate()
    {
        // Starts the launcher unless a window is already open, so a test can click repeatedly or
        // begin again after the launcher has ended.
        if (!form && !start())
            return MainModule::Ended();
        platform::SSCommand& button = form->SSCommand1(1);
        EXPECT_TRUE(button.isVisibleTo(form));
        EXPECT_USER_CLICK(&button);
        // The window is destroyed when the launcher ends. Dropping the pointer avoids touching it
        // and makes the next call start afresh.
        if (MainModule::Ended())
            form = nullptr; // unloaded
        processEvents();
        return MainModule::Ended();
    }

    // The scripted server with the file of this size and time, and the host
    // set up for it.
    std::unique_ptr<Responder> serve(Script script)
    {
        // The caller must keep the returned pointer for as long as it clicks, since the server
        // object goes away with it.
        auto server = std::make_unique<Responder>(std::move(script));
        setHost(server->port());
        return server;
    }

    std::shared_ptr<SizeWatchingUi> watcher;
};

TEST_F(UpdateTest, TheButtonShowsOnlyWithAnUpdateServer)
{
    ASSERT_NE(start(), nullptr);
    // isVisibleTo() asks about the button's own state and does not depend on the main window being
    // on screen.
    EXPECT_FALSE(form->SSCommand1(1).isVisibleTo(form));
    stop();
    // No server has to listen on this port, because the test does not click the button: the
    // setting alone decides whether it shows.
    setHost(2121);
    ASSERT_NE(start(), nullptr);
    EXPECT_TRUE(form->SSCommand1(1).isVisibleTo(form));
    // Inside the window, where a user can click it.
    form->show();
    EXPECT_EQ(userinput::whyNotClickable(&form->SSCommand1(1)), QString());
}

TEST_F(UpdateTest, ANewerUpdaterFromAnFtpServerReplacesTheLocalOneAndIsStarted)
{
    // pyftpdlib serves the folder the way a real server does.
    const QString served = root.path() + QStringLiteral("/ftp/pub/orva");
    // The server's file is Update3.EXE and the local one Update.EXE. As the content is a recording
    // stub, the installed copy reports its run under "updater".
    stub(QStringLiteral("updater"), {}, served + QStringLiteral("/Update3.EXE"));
    setModified(served + QStringLiteral("/Update3.EXE"), QDateTime(QDate(2020, 6, 1), QTime(9, 30), Qt::UTC));
    // Read back after the stub is written, because the signature must cover exactly the bytes that
    // are served.
    const QByteArray newUpdater = readAll(served + QStringLiteral("/Update3.EXE"));
    writeFile(served + QStringLiteral("/Update3.EXE.sig"), TestSigner::instance().sign(newUpdater));
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QStringLiteral(VOZUR_SYSTEM_PYTHON),
                 {QStringLiteral(VOZUR_TEST_DATA "/ftp_server.py"), root.path() + QStringLiteral("/ftp")});
    ASSERT_TRUE(server.waitForStarted(10000)) << qPrintable(server.errorString());
    // The server prints its port as one line, which may arrive in pieces, so output is collected
    // up to the line break. The loop also ends when the server dies or fifteen seconds pass.
    QByteArray portLine;
    const QDeadlineTimer ready(15000);
    while (!portLine.contains('\n') && !ready.hasExpired() && server.state() == QProcess::Running) {
        server.waitForReadyRead(100);
        portLine += server.readAllStandardOutput();
    }
    // toInt() gives 0 for empty or unreadable output, so the one check below covers each way of
    // failing to start.
    const int port = portLine.trimmed().toInt();
    ASSERT_GT(port, 0) << "the FTP server (python3-pyftpdlib) did not start";
    setHost(quint16(port));

    // True means that the launcher ended itself to make way for the new updater.
    EXPECT_TRUE(clickUpdate());
    EXPECT_TRUE(messages().isEmpty()) << qPrintable(messages().join(u'|'));
    EXPECT_EQ(readAll(updater()), newUpdater);
    EXPECT_TRUE(QFileInfo(updater()).isExecutable());
    EXPECT_FALSE(QFileInfo::exists(program() + QStringLiteral("/data/temp.bin")));
    EXPECT_EQ(MainForm::existing(), nullptr);
    // Started on its own with "/S", in the program folder.
    const QDeadlineTimer started(10000);
    while (runs(QStringLiteral("updater")).isEmpty() && !started.hasExpired())
        QTest::qWait(20);
    ASSERT_EQ(runs(QStringLiteral("updater")).size(), 1);
    EXPECT_EQ(runs(QStringLiteral("updater"))[0],
              (QStringList{QFileInfo(program()).canonicalFilePath(), QStringLiteral("/S")}));

    // Just updated: the next check finds nothing to do.
    MainModule::ResetEnded();
    // With the window gone this click starts the launcher again. "No need" here means that the
    // installed copy does not count as older than the server's file.
    EXPECT_FALSE(clickUpdate());
    EXPECT_EQ(messages(), QStringList{kNoNeed});
    EXPECT_EQ(readAll(updater()), newUpdater);
    server.kill();
    server.waitForFinished(5000);
}

TEST_F(UpdateTest, AnUpdaterThatIsNotNewerOrNotThereIsNotFetched)
{
    struct Case { const char* what; QDateTime serverTime; bool exists; QString folder; };
    // The same moment SetUp() gives the local updater, so "equal" is equal to the second.
    const QDateTime local(QDate(2019, 1, 1), QTime(0, 0), Qt::UTC);
    // The first two rows fail on the time, and "equal" shows that the server's file must be
    // strictly newer. The last two have a newer time and fail because the file or its folder is
    // not there.
    const Case cases[] = {
        {"older", local.addDays(-1), true, QStringLiteral("/pub/orva")},
        {"equal", local, true, QStringLiteral("/pub/orva")},
        {"not on the server", local.addDays(1), false, QStringLiteral("/pub/orva")},
        {"no such folder", local.addDays(1), true, QStringLiteral("/pub/other")},
    };
    for (const Case& c : cases) {
        Script script;
        script.content = scriptOfSize(100);
        script.modified = c.serverTime;
        script.exists = c.exists;
        script.folder = c.folder;
        auto server = serve(script);
        watcher->calls.clear();
        EXPECT_FALSE(clickUpdate()) << c.what;
        EXPECT_EQ(messages(), QStringList{kNoNeed}) << c.what;
        // No RETR reached the server: the decision falls before anything is downloaded.
        EXPECT_TRUE(server->arguments(QStringLiteral("RETR")).isEmpty()) << c.what;
        EXPECT_EQ(readAll(updater()), "old updater") << c.what;
        EXPECT_TRUE(form->isVisible()) << c.what;
        EXPECT_EQ(FTPForm::existing(), nullptr);
    }
}

TEST_F(UpdateTest, WithoutALocalUpdaterAnyNewerThan1990IsFetched)
{
    QFile::remove(updater());
    Script script;
    script.content = scriptOfSize(3000);
    script.signature = TestSigner::instance().sign(script.content);
    // With no local file there is no time to compare with, so a date just inside 1990 is already
    // new enough.
    script.modified = QDateTime(QDate(1990, 1, 2), QTime(0, 0), Qt::UTC);
    auto server = serve(script);
    EXPECT_TRUE(clickUpdate());
    EXPECT_EQ(readAll(updater()), script.content);
}

TEST_F(UpdateTest, TheSizeLabelCountsStartedKilobytesAndTheUserCanStopTheDownload)
{
    struct Case { qsizetype size; const char* label; };
    // The labels fit size / 1024 + 1 in whole numbers: 1023 gives 0 + 1, 1024 gives 1 + 1, and
    // 40000 gives 39 + 1. An exact multiple therefore counts one more.
    for (const Case& c : {Case{1023, "1KB"}, Case{1024, "2KB"}, Case{40000, "40KB"}}) {
        Script script;
        script.content = scriptOfSize(c.size);
        script.send = Script::Send::Stall; // half of it, then the user gives up
        auto server = serve(script);
        // Long enough that the user's click ends the download before the stall limit does.
        MainModule::gUpdateStallSeconds = 30;
        QImage progress;
        // The user gives up once the bar shows half, however slowly the
        // machine runs (its top row is clear of the percent text).
        QTimer poll;
        // clickUpdate() does not return until the download is over, so the click on the cancel
        // button has to come from a timer that fires meanwhile.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            FTPForm* f = FTPForm::existing();
            if (!f)
                return;
            const QImage shown = f->Picture1->Image();
            // The pixel just left of the middle turns blue when the bar has reached half; until
            // then the next tick looks again.
            if (shown.isNull() || shown.pixelColor(shown.width() / 2 - 2, 1) != QColor(0, 0, 255))
                return;
            // Stopped before the click, so that events handled during it cannot run this a second
            // time.
            poll.stop();
            // Kept for the checks below, when the window no longer exists.
            progress = shown.copy();
            EXPECT_USER_CLICK(f->Command1);
        });
        poll.start(20);
        watcher->calls.clear();
        watcher->sizeLabels.clear();
        EXPECT_FALSE(clickUpdate()) << c.size;
        EXPECT_EQ(messages(), QStringList{kCancelled}) << c.size;
        EXPECT_EQ(watcher->sizeLabels, QStringList{QString::fromLatin1(c.label)}) << c.size;
        // What came stays in temp.bin; the updater is untouched.
        EXPECT_EQ(readAll(program() + QStringLiteral("/data/temp.bin")), script.content.left(c.size / 2)) << c.size;
        EXPECT_EQ(readAll(updater()), "old updater");
        EXPECT_TRUE(form->isVisible());
        // Half way: the bar (white under XOR yellow shows blue) ends in the middle.
        ASSERT_FALSE(progress.isNull());
        // The bar is checked at mid height near both edges: filled at the left, still white at the
        // right.
        const int y = progress.height() / 2;
        EXPECT_EQ(progress.pixelColor(2, y), QColor(0, 0, 255)) << c.size;
        EXPECT_EQ(progress.pixelColor(progress.width() - 3, y), QColor(255, 255, 255)) << c.size;
    }
}

TEST_F(UpdateTest, AShortEmptyOrStalledDownloadIsNeverInstalled)
{
    struct Case { const char* what; qsizetype size; Script::Send send; const char* label; };
    // None of these has a signature, yet the plain failure message is expected and not the one
    // about signatures. An incomplete or empty download must therefore be turned down before its
    // signature is looked at. A size of 0 still shows "1KB", by the same rule as the other labels.
    const Case cases[] = {
        {"short", 5000, Script::Send::Short, "5KB"},
        {"no byte read", 5000, Script::Send::Nothing, "5KB"},
        {"stalled", 5000, Script::Send::Stall, "5KB"},
        {"empty on the server", 0, Script::Send::All, "1KB"},
    };
    for (const Case& c : cases) {
        Script script;
        script.content = scriptOfSize(c.size);
        script.send = c.send;
        auto server = serve(script);
        watcher->calls.clear();
        watcher->sizeLabels.clear();
        EXPECT_FALSE(clickUpdate()) << c.what;
        EXPECT_EQ(messages(), QStringList{kFailed}) << c.what;
        EXPECT_EQ(watcher->sizeLabels, QStringList{QString::fromLatin1(c.label)}) << c.what;
        // Failures use the critical icon.
        EXPECT_EQ(watcher->calls.back().msgBox.buttons, vb::vbCritical);
        EXPECT_EQ(readAll(updater()), "old updater") << c.what;
        EXPECT_TRUE(form->isVisible()) << c.what;
    }
}

TEST_F(UpdateTest, AServerThatCannotBeReachedOrRefusesTheLoginIsReported)
{
    setHost(testftp::closedPort());
    EXPECT_FALSE(clickUpdate());
    EXPECT_EQ(messages(), QStringList{kCannotConnect});
    EXPECT_EQ(watcher->calls.back().msgBox.buttons, vb::vbCritical);
    EXPECT_TRUE(form->isVisible());

    Script script;
    // The connection succeeds here and the login does not, but the user gets the same message in
    // both cases.
    script.refuseLogin = true;
    auto server = serve(script);
    watcher->calls.clear();
    EXPECT_FALSE(clickUpdate());
    EXPECT_EQ(messages(), QStringList{kCannotConnect});
    EXPECT_EQ(readAll(updater()), "old updater");
}

TEST_F(UpdateTest, TheServerFolderIsUpdatePathFollowedByOrva)
{
    // No value means that the key is absent from the ini file, while an empty string means that it
    // is present and empty; the two lead to different folders.
    struct Case { const char* what; std::optional<QString> updatePath; QString cwd; };
    // Without the key the folder is as if "/pub/" had been set. An empty value leaves the bare
    // "orva", which is relative to the folder the login lands in.
    const Case cases[] = {
        {"no key", std::nullopt, QStringLiteral("/pub/orva")},
        {"/pub/", QStringLiteral("/pub/"), QStringLiteral("/pub/orva")},
        {"empty", QString(), QStringLiteral("orva")},
        {"/files/", QStringLiteral("/files/"), QStringLiteral("/files/orva")},
    };
    for (const Case& c : cases) {
        Script script;
        // With no file to fetch, each round ends after the folder change and the launcher stays
        // open for the next.
        script.exists = false;
        auto server = serve(script);
        // The ini file lasts from round to round, so the key is either written or removed
        // explicitly.
        if (c.updatePath)
            ASSERT_TRUE(platform::WritePrivateProfileString(QStringLiteral("PROGRAM"), QStringLiteral("UpdatePath"),
                                                            *c.updatePath, ini()));
        else
            platform::DeletePrivateProfileKey(QStringLiteral("PROGRAM"), QStringLiteral("UpdatePath"), ini());
        watcher->calls.clear();
        EXPECT_FALSE(clickUpdate()) << c.what;
        EXPECT_EQ(server->arguments(QStringLiteral("CWD")), QStringList{c.cwd}) << c.what;
        EXPECT_EQ(server->arguments(QStringLiteral("USER")), QStringList{QStringLiteral("ftp")});
    }
}

// Downloaded code runs only when its detached signature verifies against the
// trusted key: unsigned, wrongly signed or without a key it is not installed,
// not started, and the user is told why.
TEST_F(UpdateTest, AnUpdaterWhoseSignatureDoesNotVerifyIsNeitherInstalledNorStarted)
{
    const QByteArray content = scriptOfSize(3000);
    struct Case { const char* what; QByteArray signature; bool keyring; const char* reason; };
    // The second row is a genuine signature by the trusted key, made over different bytes. The
    // last is correct for this content but has no key to check it with, and that gets a reason of
    // its own.
    const Case cases[] = {
        {"unsigned", {}, true, "署名が正しくないか、ありません。"},
        {"signed for other bytes", TestSigner::instance().sign("other bytes"), true, "署名が正しくないか、ありません。"},
        {"not a signature", "garbage", true, "署名が正しくないか、ありません。"},
        {"no trusted key", TestSigner::instance().sign(content), false, "署名を確かめる公開鍵がありません"},
    };
    for (const Case& c : cases) {
        // A round without a keyring deletes the file, so it is settled anew each time and the rows
        // do not depend on their order.
        if (c.keyring)
            writeFile(keyring(), TestSigner::instance().keyring());
        else
            QFile::remove(keyring());
        Script script;
        script.content = content;
        script.signature = c.signature;
        auto server = serve(script);
        watcher->calls.clear();
        EXPECT_FALSE(clickUpdate()) << c.what;
        // Asserted, because the next checks index the first message.
        ASSERT_EQ(messages().size(), 1) << c.what;
        EXPECT_TRUE(messages()[0].startsWith(QStringLiteral("ダウンロードした更新プログラムの署名を確認できないため、実行しません。")))
            << c.what;
        EXPECT_TRUE(messages()[0].contains(QString::fromUtf8(c.reason))) << c.what << qPrintable(messages()[0]);
        EXPECT_EQ(readAll(updater()), "old updater") << c.what;
        // Content that fails verification is deleted, unlike a cancelled download, whose part
        // stays in temp.bin.
        EXPECT_FALSE(QFileInfo::exists(program() + QStringLiteral("/data/temp.bin"))) << c.what;
        EXPECT_TRUE(runs(QStringLiteral("updater")).isEmpty()) << c.what;
        EXPECT_TRUE(form->isVisible()) << c.what;
    }
}

// Portalon's main window with its update button, and the update window it
// opens while a download runs: every control shown lies inside its window,
// is the one a click at it reaches, and shows its whole text.
TEST_F(UpdateTest, TheMainAndUpdateWindowsShowTheirControlsWhole)
{
    // Gathers the faults into one text, a line for each, so that a failure prints them all and an
    // empty string means none.
    auto faultsOf = [](QWidget* w) {
        std::vector<layoutcheck::Fault> found;
        layoutcheck::checkChildren(w, w->windowTitle(), found, true);
        QStringList out;
        for (const layoutcheck::Fault& f : found)
            out << f.where + QStringLiteral(": ") + f.what;
        return out.join(QLatin1Char('\n')).toStdString();
    };
    Script script;
    script.content = scriptOfSize(40000);
    // The stalled download keeps the update window open long enough to be examined.
    script.send = Script::Send::Stall;
    auto server = serve(script);
    MainModule::gUpdateStallSeconds = 30;
    ASSERT_NE(start(), nullptr);
    processEvents();
    EXPECT_EQ(faultsOf(form), "");
    // Without this flag the test would pass even if the update window never appeared and its
    // layout went unchecked.
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        FTPForm* f = FTPForm::existing();
        // The form can exist before it is shown, and its layout is judged once it is visible.
        if (!f || !f->isVisible())
            return;
        poll.stop();
        seen = true;
        EXPECT_EQ(faultsOf(f), "");
        // Cancels the download, which lets the clickUpdate() below return with the launcher still
        // running.
        EXPECT_USER_CLICK(f->Command1);
    });
    poll.start(20);
    EXPECT_FALSE(clickUpdate());
    EXPECT_TRUE(seen);
}
