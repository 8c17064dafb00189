// The network service window opened from the plan window's "kMitumori" key,
// talking to a scripted service on the loopback: the upload, the banner, the
// result file, refusals and a dropped link.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "estimate/finish/client_form.h"
#include "plan/model/bihin_catalog.h"
#include "plan_window_fixture.h"
#include "support/user_input.h"
#include "platform/io/ini.h"
#include "platform/io/user_data.h"
#include "program/settings_files.h"
#include "platform/io/registry.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "program/program_globals.h"
#include "support/modal_guard.h"
#include "support/opened.h"

namespace {

// The service's side: answers each command line from a script; the bytes
// announced by PLAN are collected and acknowledged. A reply ending in
// "<close>" closes the link after the bytes before it.
class ScriptedService {
public:
    // Every accepted connection replaces peer, while lines, plan and the unused replies carry
    // over, so one test can run several exchanges.
    ScriptedService()
    {
        // Port 0 lets the system pick a free port; port() then reports it, and SetUp writes it
        // into the server list.
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            peer = server.nextPendingConnection();
            QObject::connect(peer, &QTcpSocket::readyRead, [this] { read(); });
        });
    }
    // Replies to the same line queue up and go out in the order given, one per request. The
    // drawing's announcement is scripted under plain "PLAN", without its size.
    void on(const QString& line, QByteArray reply) { script[line].push_back(std::move(reply)); }
    quint16 port() const { return server.serverPort(); }

    QTcpServer server;
    // The newest connection; the server object owns the socket.
    QTcpSocket* peer = nullptr;
    QStringList lines;
    QByteArray plan;
    // Sent once the last announced byte of the drawing is in, apart from the scripted reply to
    // PLAN itself.
    QByteArray planAck = "200 OK\r\n";

private:
    // Works through whatever has arrived, however the link split it. With 2048 bytes announced and
    // 1024 in the buffer, it takes those, leaves planLeft at 1024 and waits for the next
    // readyRead.
    void read()
    {
        buffer += peer->readAll();
        for (;;) {
            // This test comes before the search for a line end, because drawing bytes may
            // themselves look like one.
            if (planLeft > 0) {
                const qint64 take = std::min<qint64>(planLeft, buffer.size());
                plan += buffer.left(take);
                buffer.remove(0, take);
                planLeft -= take;
                if (planLeft > 0)
                    return;
                // Going round again instead of returning handles a command that arrived in the
                // same read as the last drawing bytes.
                peer->write(planAck);
                continue;
            }
            // An incomplete line stays in the buffer until the rest of it arrives.
            const qsizetype end = buffer.indexOf("\r\n");
            if (end < 0)
                return;
            const QString line = QString::fromUtf8(buffer.left(end));
            buffer.remove(0, end + 2);
            lines << line;
            answer(line);
        }
    }
    void answer(const QString& line)
    {
        // QUIT needs no script: it is already noted in lines, and the link is closed without a
        // reply.
        if (line == QLatin1String("QUIT")) {
            peer->disconnectFromHost();
            return;
        }
        // PLAN carries the size, as in "PLAN 2048", so all sizes share one script entry.
        const QString key = line.startsWith(QLatin1String("PLAN ")) ? QStringLiteral("PLAN") : line;
        QByteArray r;
        // A line with no reply left gets silence, and the window is left waiting.
        if (auto it = script.find(key); it != script.end() && !it->second.empty()) {
            r = it->second.front();
            it->second.pop_front();
        }
        // Only an accepted PLAN switches read() to collecting bytes: "PLAN 2048" gives 2048 from
        // position 5. After a refusal, whatever follows is still read as command lines.
        if (key == QLatin1String("PLAN") && r.startsWith("200"))
            planLeft = line.mid(5).toLongLong();
        const bool close = r.endsWith("<close>");
        // The marker is seven characters long and must not reach the window.
        if (close)
            r.chop(7);
        if (!r.isEmpty())
            peer->write(r);
        // Bytes already written are still sent before the socket closes, so a cut-off result
        // arrives as far as it was scripted.
        if (close)
            peer->disconnectFromHost();
    }

    std::map<QString, std::deque<QByteArray>> script;
    QByteArray buffer;
    qint64 planLeft = 0;
};

// The drawing writer: a copy of a given size with a known pattern.
class SizedWriter : public RecordingServices {
public:
    // Set before the exchange; bytes() follows it, so the expected upload changes with it.
    qint64 size = 2048;
    int32_t WriteDrawingFile(const QString& path, bool) override
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 75;
        f.write(bytes());
        return 0;
    }
    // The pattern repeats every 251 bytes, which does not divide 1024: the second block starts
    // with 1024 % 251 = 20 instead of 0. A block sent twice or out of order therefore shows up in
    // the comparison.
    QByteArray bytes() const
    {
        QByteArray b(size, '\0');
        for (qint64 i = 0; i < size; ++i)
            b[i] = char(i % 251);
        return b;
    }
};

// What the window showed at the end of an exchange, copied before exchange() hides it. The
// defaults remain when the window never opened.
struct Seen {
    QString status;
    bool startEnabled = false;
    std::vector<qint64> blocks;
    bool ok = false;
    bool shown = false;
};

class NetworkService : public PlanWindowTest {
protected:
    void SetUp() override
    {
        // The base part is set up first and taken down last, since the steps between use its form.
        PlanWindowTest::SetUp();
        setPlanServices(&writer);
        ASSERT_TRUE(data.isValid() && work.isValid() && bin.isValid());
        savedData = gDataFolder;
        gDataFolder = data.path();
        // The result comes back beside the drawing, wherever the process's
        // current folder is.
        savedCwd = QDir::currentPath();
        QDir::setCurrent(data.path());
        form->fileName = work.filePath(QStringLiteral("house.qsz"));
        savedPath = qgetenv("PATH");
        qputenv("PATH", bin.path().toLocal8Bit());   // no desktop opener
        // Settings files are read through a cache, which could still hold entries from an earlier
        // test's folder.
        platform::clearProfileCache();
        // Drops the address an earlier test stored, so that a "mail" value found later comes from
        // this test.
        vb::DeleteSetting(kProgramTitle, QStringLiteral("Heimen"));
        servers({QStringLiteral("127.0.0.1")}, service.port());
        // A diagnosis is refused without a north mark, so every test starts with one.
        placeNorthMark();
    }
    void TearDown() override
    {
        vb::DeleteSetting(kProgramTitle, QStringLiteral("Heimen"));
        qputenv("PATH", savedPath);
        // The temporary folders are removed when the fixture is destroyed, after this, so the
        // process must have left them by then.
        QDir::setCurrent(savedCwd);
        gDataFolder = savedData;
        platform::clearProfileCache();
        gBihinDef.erase();
        gBihinFolder = BihinFolderTable{};
        PlanWindowTest::TearDown();
    }
    void servers(const QStringList& hosts, quint16 port, const QString& lock = QString())
    {
        QString text = QStringLiteral("[EstServer]\r\nCount=%1\r\nPort=%2\r\n").arg(hosts.size()).arg(port);
        for (int i = 0; i < hosts.size(); ++i)
            text += QStringLiteral("Server%1=%2\r\n").arg(i + 1).arg(hosts[i]);
        // Without a lock value the key is left out altogether, instead of being written empty.
        if (!lock.isEmpty())
            text += QStringLiteral("Lock=") + lock + QStringLiteral("\r\n");
        // The installed list, as a fresh installation has it (no user's copy).
        QFile::remove(platform::userDataFolderPath() + QStringLiteral("/Vozur.dat"));
        QFile f(data.filePath(QStringLiteral("Vozur.dat")));
        // A failed ASSERT leaves only this helper; the calling test goes on with its failure
        // recorded.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
        f.close();
        platform::clearProfileCache();
    }
    void placeNorthMark() { add(11, ObjKind::Bihin, BihinModule::GetNorthMarkDef()); }
    // The cache is cleared first, so the answer comes from the file as the program has just left
    // it.
    QString dat(const QString& key) const
    {
        platform::clearProfileCache();
        // The list the user keeps: the user's copy when the program made one.
        return platform::GetPrivateProfileString(QStringLiteral("EstServer"), key, QString(),
                                                 DataFileToRead(QStringLiteral("Vozur.dat")));
    }
    // The marker keeps a missing file apart from an empty one, so a comparison with empty contents
    // cannot pass by accident.
    static QByteArray slurp(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // Opens the window with the key, types the address, presses 接続 and
    // waits until the window closes or done says the exchange is over.
    Seen exchange(const QString& mail = QStringLiteral("a@b.jp"), std::function<bool(ClientForm&)> done = {},
                  std::function<void(ClientForm&)> before = {})
    {
        // The callbacks below hold references to these locals. That works because clickToolKey()
        // stays in the window's modal loop while they run.
        Seen seen;
        bool ran = false;
        // The poll has to be running before the key is clicked, since the click does not return
        // until the window closes. It lives on the heap and deletes itself once it has stopped.
        QTimer* poll = new QTimer;
        auto tries = std::make_shared<int>(0);
        QObject::connect(poll, &QTimer::timeout, [&, poll, tries] {
            ClientForm* c = ClientForm::existing();
            const bool waiting = c && c->isVisible() && c->inModalLoop();
            // Only rounds without a ready window are counted. After 1000 of them at 5 ms, about
            // five seconds, the poll gives up and ran stays false.
            if (!waiting && ++*tries < 1000)
                return;
            poll->stop();
            poll->deleteLater();
            if (!waiting)
                return;
            // The work starts on a fresh turn of the event loop, after the timer's own handler has
            // returned, because it waits for a long time itself.
            QTimer::singleShot(0, [&] {
                modalguard::answerActiveModal([&] {
                    ClientForm& f = testsupport::opened(ClientForm::existing(), "the estimate service window");
                    ran = true;
                    // Short delays keep the retry and no-answer tests quick; they must be set
                    // before the start key is clicked.
                    f.RetryDelayMs = 5;
                    f.ConnectTimeoutMs = 300;
                    // Runs before the address is typed and the key pressed, so a test can look at
                    // the server list or change it first.
                    if (before)
                        before(f);
                    // Selecting everything makes the typed address replace one remembered from an
                    // earlier exchange.
                    f.Text1->lineEdit()->selectAll();
                    f.Text1->lineEdit()->insert(mail);
                    EXPECT_USER_CLICK(f.SSCommand1);
                    // Ends when the window closes, when done agrees, or after 1000 rounds of 5 ms.
                    // Running out of rounds is no failure here; the caller's checks on the
                    // returned values have to notice it.
                    for (int k = 0; k < 1000 && f.isVisible() && !(done && done(f)); ++k)
                        QTest::qWait(5);
                    seen.status = f.SSPanel1->Caption();
                    seen.startEnabled = f.SSCommand1->isEnabled();
                    seen.blocks = f.SentBlocks();
                    seen.ok = f.OK();
                    seen.shown = f.isVisible();
                    // A window that stayed open is hidden so that its modal loop ends and
                    // clickToolKey() can return.
                    if (f.isVisible())
                        f.hide();
                }, false);
            });
        });
        poll->start(5);
        clickToolKey("kMitumori");
        // Fails when the window never came up, in which case the returned values are only
        // defaults.
        EXPECT_TRUE(ran);
        return seen;
    }
    // The exchange up to the request's "200".
    void acceptUpload(const char* request = "FUSI a@b.jp")
    {
        // The request must match the whole line the window sends, address included; a test that
        // types another address has to pass its own.
        service.on(QStringLiteral("USER 0001"), "200 hello\r\n");
        service.on(QStringLiteral("PLAN"), "200 OK\r\n");
        service.on(QString::fromLatin1(request), "200 OK\r\n");
    }
    void offerLoadIni(const QByteArray& ini)
    {
        // The size announced for FILE is the real length, and GETS answers with the bare bytes,
        // without a status line.
        service.on(QStringLiteral("FILE LOAD"), "200 " + QByteArray::number(ini.size()) + "\r\n");
        service.on(QStringLiteral("GETS LOAD"), ini);
    }
    // For exchanges that leave the window open: the link must be done and the start key usable
    // again.
    static bool idle(ClientForm& c) { return c.State() == ClientForm::StIdle && c.SSCommand1->isEnabled(); }

    SizedWriter writer;
    ScriptedService service;
    // data stands for the installed folder, work holds the drawing and receives the result, and
    // bin stays empty to serve as PATH.
    QTemporaryDir data, work, bin;
    QString savedData, savedCwd;
    QByteArray savedPath;
};

TEST_F(NetworkService, TheDrawingGoesUpOnceInBlocksAndAGifBannerIsInstalled)
{
    // 2048 is an exact multiple of the block size and must not be followed by an empty block; 1025
    // leaves a last block of a single byte.
    const struct {
        qint64 size;
        std::vector<qint64> blocks;
    } rows[] = {{2048, {1024, 1024}}, {1025, {1024, 1}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.size);
        // The service and the recorded calls outlive the first row, so its traces are cleared
        // before the second.
        service.lines.clear();
        service.plan.clear();
        ui->calls.clear();
        writer.size = row.size;
        acceptUpload();
        const QByteArray ini = "[ORVA]\r\nBANNER=b.gif\r\nEXT=gif\r\n";
        offerLoadIni(ini);
        const QByteArray gif = "GIF89a-picture";
        service.on(QStringLiteral("FILE b.gif"), "200 " + QByteArray::number(gif.size()) + "\r\n");
        service.on(QStringLiteral("GETS b.gif"), gif);
        // No done condition is given: a successful exchange closes the window by itself.
        const Seen seen = exchange();
        EXPECT_FALSE(seen.shown);
        EXPECT_EQ(seen.blocks, row.blocks);
        // With the banner delivered, no FILE ESTM is expected. The test that answers FILE b.gif
        // with 404 shows the other course.
        EXPECT_EQ(service.lines,
                  (QStringList{QStringLiteral("USER 0001"), QStringLiteral("PLAN %1").arg(row.size),
                               QStringLiteral("FUSI a@b.jp"), QStringLiteral("FILE LOAD"), QStringLiteral("GETS LOAD"),
                               QStringLiteral("FILE b.gif"), QStringLiteral("GETS b.gif")}));
        EXPECT_EQ(service.plan, writer.bytes()) << "every byte once, in order";
        EXPECT_EQ(ui->msgBoxPrompts(), QStringList{QStringLiteral("正常に終了しました。")});
        // The service calls the picture b.gif, but it is stored as "banner" plus the extension
        // from EXT.
        EXPECT_EQ(slurp(platform::userDataFolderPath() + QStringLiteral("/banner.gif")), gif);
        EXPECT_EQ(slurp(platform::userDataFolderPath() + QStringLiteral("/load.ini")), ini);
    }
    // Checked after both exchanges: using the same server twice must not list it twice.
    EXPECT_EQ(dat(QStringLiteral("Count")), QStringLiteral("1"));
    EXPECT_EQ(dat(QStringLiteral("Server1")), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(vb::GetSetting(kProgramTitle, QStringLiteral("Heimen"), QStringLiteral("mail")), QStringLiteral("a@b.jp"));
}

// The installed data folder is read-only once installed: the banner and its
// settings land in the user's copy and the plan window shows them from there;
// with no private temporary folder the copy of the drawing goes there too.
// The installed files keep every byte.
TEST_F(NetworkService, OnAReadOnlyInstallTheBannerGoesToTheUsersCopyAndIsShown)
{
    // PNG keeps colours exactly, so the single pixel checked at the end can be compared for
    // equality.
    const auto png = [](QColor colour) {
        QImage strip(40, 10, QImage::Format_RGB32);
        strip.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        strip.save(&buffer, "PNG");
        return bytes;
    };
    const auto put = [&](const QString& name, const QByteArray& bytes) {
        QFile f(data.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    put(QStringLiteral("load.ini"), "[ORVA]\r\nFILES=2\r\nWIDTH=20\r\nHEIGHT=10\r\nEXT=png\r\n");
    // The installed banner is red and the one from the service green, so the colour tells which of
    // them the plan window shows.
    put(QStringLiteral("banner.png"), png(Qt::red));
    // Maps each name in the folder to its contents. A subfolder cannot be read and appears as
    // "<missing>", so a new file, a new folder and a changed byte all make the maps differ.
    const auto installed = [&] {
        std::map<QString, QByteArray> files;
        for (const QString& name : QDir(data.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            files[name] = slurp(data.filePath(name));
        return files;
    };
    const auto shipped = installed();
    // The execute bits stay on because a folder without them cannot be entered, and its files
    // could not be read.
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                          | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    // No private temporary folder can be made: a file stands where each
    // would go (a permission alone does not stop every user).
    QTemporaryDir scratch;
    const QString closed = scratch.filePath(QStringLiteral("not-a-folder"));
    // The unnamed QFile closes at once and leaves an empty file behind.
    ASSERT_TRUE(QFile(closed).open(QIODevice::WriteOnly));
    // A destructor does the restoring, so it also happens when an ASSERT leaves the test early.
    // The folder must be writable again before the fixture tries to delete it.
    struct Restore {
        QStringList folders;
        std::map<QByteArray, std::optional<QByteArray>> env;
        ~Restore()
        {
            for (const QString& f : folders)
                QFile::setPermissions(f, QFile::permissions(f) | QFileDevice::WriteOwner);
            // A variable that was not set before is removed again, not left behind as an empty
            // one.
            for (const auto& [name, value] : env)
                value ? qputenv(name.constData(), *value) : qunsetenv(name.constData());
        }
    } restore{{data.path()}, {}};
    // The old values have to be noted before the lines below overwrite them.
    for (const char* name : {"TMPDIR", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        restore.env[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
    ASSERT_TRUE(QFile::setPermissions(data.path(), readOnly));
    qputenv("TMPDIR", QFile::encodeName(closed));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(closed));
    qunsetenv("XDG_RUNTIME_DIR");

    acceptUpload();
    const QByteArray ini = "[ORVA]\r\nBANNER=b.png\r\nEXT=png\r\nFILES=2\r\nWIDTH=20\r\nHEIGHT=10\r\n";
    offerLoadIni(ini);
    const QByteArray banner = png(QColor(0, 200, 0));
    service.on(QStringLiteral("FILE b.png"), "200 " + QByteArray::number(banner.size()) + "\r\n");
    service.on(QStringLiteral("GETS b.png"), banner);
    const Seen seen = exchange();
    EXPECT_FALSE(seen.shown);
    EXPECT_EQ(ui->msgBoxPrompts(), QStringList{QStringLiteral("正常に終了しました。")});
    EXPECT_EQ(service.plan, writer.bytes());
    const QString own = platform::userDataFolderPath();
    EXPECT_EQ(slurp(own + QStringLiteral("/load.ini")), ini);
    EXPECT_EQ(slurp(own + QStringLiteral("/banner.png")), banner);
    EXPECT_TRUE(QFileInfo(own + QStringLiteral("/ntemp")).isDir());
    EXPECT_EQ(slurp(own + QStringLiteral("/_temp.qsz")), writer.bytes());
    EXPECT_EQ(installed(), shipped) << "the installed folder keeps its files and every byte";
    // The plan window shows the banner the service sent.
    const auto* frame = form->SSPanel1->findChild<QLabel*>(QStringLiteral("bannerFrame"));
    ASSERT_NE(frame, nullptr);
    // Asks whether the panel would show if the form did, so the result does not depend on the form
    // being on screen.
    EXPECT_TRUE(form->SSPanel1->isVisibleTo(form));
    EXPECT_EQ(frame->pixmap().toImage().pixelColor(1, 1), QColor(0, 200, 0));
}

// A user's folder that cannot take the banner: the exchange ends as without
// one and then says what could not be kept, where and why.
TEST_F(NetworkService, ABannerThatCannotBeKeptIsReportedAfterTheExchange)
{
    const QString own = platform::userDataFolderPath();
    // The parent folder must exist, or the file standing in for the user's folder could not be
    // created.
    QDir().mkpath(QFileInfo(own).path());
    QFile::remove(own + QStringLiteral("/Vozur.dat"));
    QDir(own).removeRecursively();
    ASSERT_TRUE(QFile(own).open(QIODevice::WriteOnly));   // a file where the folder should be
    acceptUpload();
    offerLoadIni("[ORVA]\r\nBANNER=b.gif\r\nEXT=gif\r\n");
    const Seen seen = exchange(QStringLiteral("a@b.jp"), idle);
    // The first three lines are USER, PLAN and FUSI. GETS LOAD never follows, as there is nowhere
    // to put the file.
    EXPECT_EQ(service.lines.mid(3), (QStringList{QStringLiteral("FILE LOAD"), QStringLiteral("QUIT")}));
    const QStringList prompts = ui->msgBoxPrompts();
    // An ASSERT, because the prompts are indexed below. Their order matters too: the server list
    // first, then the normal end, then the banner.
    ASSERT_EQ(prompts.size(), 3) << prompts.join(u'|').toStdString();
    EXPECT_TRUE(prompts[0].startsWith(QStringLiteral("サーバーの一覧を保存できませんでした。")));
    EXPECT_EQ(prompts[1], QStringLiteral("正常に終了しました。"));
    // Only the beginning is compared, since the reason that follows depends on the system.
    EXPECT_TRUE(prompts[2].startsWith(QStringLiteral("バナーを保存できませんでした。\n") + own
                                      + QStringLiteral("/ntemp/load.ini\n")))
        << prompts[2].toStdString();
    EXPECT_TRUE(seen.startEnabled);
    // The installed folder must not serve as a fallback when the user's folder fails.
    EXPECT_FALSE(QFileInfo::exists(data.filePath(QStringLiteral("load.ini"))));
    EXPECT_FALSE(QFileInfo::exists(data.filePath(QStringLiteral("ntemp"))));
    // Clears the way for later tests, which need a real folder under this name.
    QFile::remove(own);
}

TEST_F(NetworkService, ABannerWhoseExtensionLeavesItsNameIsNotInstalled)
{
    acceptUpload();
    // A name beside the data folder that only this test could make.
    const QString escape = QStringLiteral("../") + QFileInfo(data.path()).fileName() + QStringLiteral("x");
    // For a data folder named abc, EXT becomes "../abcx", which from inside that folder leads to a
    // neighbour of it.
    offerLoadIni(QStringLiteral("[ORVA]\r\nBANNER=b\r\nEXT=%1\r\n").arg(escape).toUtf8());
    const Seen seen = exchange(QStringLiteral("a@b.jp"), idle);
    // The banner is dropped, yet the exchange still takes its leave and reports a normal end.
    EXPECT_EQ(service.lines.last(), QStringLiteral("QUIT"));
    EXPECT_EQ(ui->msgBoxPrompts(), QStringList{QStringLiteral("正常に終了しました。")});
    EXPECT_FALSE(QFileInfo::exists(data.filePath(QStringLiteral("load.ini"))));
    EXPECT_TRUE(QDir(data.path()).entryList({QStringLiteral("banner*")}, QDir::Files).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QDir(data.path()).absoluteFilePath(escape)));
    EXPECT_TRUE(seen.startEnabled);
}

TEST_F(NetworkService, RefusalsStandInTheStatusAndADailyLimitSaysSo)
{
    service.on(QStringLiteral("USER 0001"), "500 busy\r\n");
    // The start key stays disabled after this refusal, so idle would never hold; the status text
    // marks the end instead.
    Seen seen = exchange(QStringLiteral("a@b.jp"),
                         [](ClientForm& c) { return c.SSPanel1->Caption().startsWith(QLatin1String("500")); });
    EXPECT_EQ(seen.status, QStringLiteral("500 busy"));
    EXPECT_FALSE(seen.startEnabled) << "stays disabled until cancelled";
    EXPECT_TRUE(ui->msgBoxPrompts().isEmpty());

    service.lines.clear();
    // The first USER reply has been used up, so this one answers the second exchange.
    service.on(QStringLiteral("USER 0001"), "200 hello\r\n");
    service.on(QStringLiteral("PLAN"), "200 OK\r\n");
    service.on(QStringLiteral("FUSI a@b.jp"), "421 limit\r\n");
    seen = exchange(QStringLiteral("a@b.jp"), idle);
    // The first refusal opened no message box, so the list holds only the one for the daily limit.
    EXPECT_EQ(ui->msgBoxPrompts(), QStringList{QStringLiteral("１日の利用回数を超えました。")});
    EXPECT_TRUE(seen.startEnabled);
    EXPECT_TRUE(seen.status.isEmpty());
    EXPECT_TRUE(seen.shown);
}

TEST_F(NetworkService, ANotReadyResultIsAskedAgainUntilItComesAndReplacesTheOldFile)
{
    QFile old(work.filePath(QStringLiteral("sekisan.txt")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Longer than the new result on purpose: writing over it without cutting it off would leave a
    // tail behind "hello".
    old.write("an older and much longer result");
    old.close();
    acceptUpload();
    offerLoadIni("[ORVA]\r\nBANNER=b.gif\r\nEXT=gif\r\n");
    // Without a banner the window goes on to ask for the result, ESTM.
    service.on(QStringLiteral("FILE b.gif"), "404 none\r\n");
    // Three 403 answers and then a 200 make four FILE ESTM requests in the lines expected below.
    for (int i = 0; i < 3; ++i)
        service.on(QStringLiteral("FILE ESTM"), "403 wait\r\n");
    service.on(QStringLiteral("FILE ESTM"), "200 5\r\n");
    service.on(QStringLiteral("GETS ESTM"), "hello");
    const Seen seen = exchange();
    // QUIT may reach the service after the window has closed, so up to a second is allowed for it.
    for (int k = 0; k < 200 && !service.lines.contains(QStringLiteral("QUIT")); ++k)
        QTest::qWait(5);
    EXPECT_FALSE(seen.shown);
    EXPECT_TRUE(seen.ok);
    // Skips the five lines up to GETS LOAD, which the upload test checks.
    EXPECT_EQ(service.lines.mid(5), (QStringList{QStringLiteral("FILE b.gif"), QStringLiteral("FILE ESTM"),
                                                 QStringLiteral("FILE ESTM"), QStringLiteral("FILE ESTM"),
                                                 QStringLiteral("FILE ESTM"), QStringLiteral("GETS ESTM"),
                                                 QStringLiteral("QUIT")}));
    EXPECT_EQ(slurp(work.filePath(QStringLiteral("sekisan.txt"))), QByteArray("hello"));
}

TEST_F(NetworkService, ADroppedResultKeepsTheOldFile)
{
    QFile old(work.filePath(QStringLiteral("sekisan.txt")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    acceptUpload();
    offerLoadIni("[ORVA]\r\nBANNER=b.gif\r\nEXT=gif\r\n");
    service.on(QStringLiteral("FILE b.gif"), "404 none\r\n");
    service.on(QStringLiteral("FILE ESTM"), "200 100\r\n");
    // Ten of the hundred announced bytes arrive before the link closes.
    service.on(QStringLiteral("GETS ESTM"), "0123456789<close>");
    const Seen seen = exchange(QStringLiteral("a@b.jp"), idle);
    EXPECT_TRUE(seen.shown);
    EXPECT_FALSE(seen.ok);
    EXPECT_TRUE(seen.startEnabled);
    ASSERT_EQ(ui->msgBoxPrompts().size(), 1);
    EXPECT_TRUE(ui->msgBoxPrompts()[0].startsWith(QStringLiteral("接続が切れました。")));
    EXPECT_EQ(slurp(work.filePath(QStringLiteral("sekisan.txt"))), QByteArray("old"));
    // No partly received file may remain beside the drawing either.
    EXPECT_EQ(QDir(work.path()).entryList(QDir::Files), QStringList{QStringLiteral("sekisan.txt")});
}

TEST_F(NetworkService, ADiagnosisNeedsANorthMarkAndAnAsciiAddress)
{
    // Removes the north mark that SetUp placed.
    FileIOModule::InitDrawingData();
    const Seen noMark = exchange(QStringLiteral("a@b.jp"), idle);
    EXPECT_EQ(ui->msgBoxPrompts(),
              QStringList{QStringLiteral("風水診断には方位が必要です。方位はメニュー[入力]-[方位]で入力してください。")});
    EXPECT_TRUE(noMark.startEnabled);
    // The refusal comes before anything is sent to the service.
    EXPECT_TRUE(service.lines.isEmpty());
    // The address is remembered even though the diagnosis was refused.
    EXPECT_EQ(vb::GetSetting(kProgramTitle, QStringLiteral("Heimen"), QStringLiteral("mail")), QStringLiteral("a@b.jp"));

    ui->calls.clear();
    // The first letter is a full-width one. The north mark is still missing, so getting this
    // message shows that the address is checked first.
    exchange(QStringLiteral("ａ@b.jp"), idle);
    EXPECT_EQ(ui->msgBoxPrompts(), QStringList{QStringLiteral("メールアドレスを確認してください。")});
    // The check looks at the characters and not at the form of an address: a blank without any @
    // passes, an empty text does not.
    EXPECT_TRUE(ClientForm::ValidMailAddr(QStringLiteral("ab cd")));
    EXPECT_FALSE(ClientForm::ValidMailAddr(QString()));
}

TEST_F(NetworkService, TheServerListSkipsEmptyEntriesAndIsSavedWithTheChoiceFirst)
{
    // A port nobody listens on: every attempt is refused until the wait ends.
    QTcpServer closed;
    // Listening and closing again yields a port number that was free a moment ago.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    servers({QStringLiteral("127.0.0.2"), QString(), QStringLiteral("127.0.0.3")}, port, QStringLiteral("true"));
    const QByteArray installed = slurp(data.filePath(QStringLiteral("Vozur.dat")));
    QStringList listed;
    // Starts as true so that the check below fails if the callback never ran.
    bool locked = true;
    const Seen seen = exchange(QStringLiteral("a@b.jp"), idle, [&](ClientForm& c) {
        for (int i = 0; i < c.Combo1->ListCount(); ++i)
            listed << c.Combo1->List(i);
        locked = !c.Combo1->lineEdit() || c.Combo1->lineEdit()->isReadOnly();
        // An address that is not in the list. It is saved as Server1 and the others move down,
        // which makes Count 3 again, now without the empty entry.
        c.Combo1->setText(QStringLiteral("127.0.0.4"));
    });
    EXPECT_EQ(listed, (QStringList{QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3")}));
    EXPECT_FALSE(locked) << "only \"True\" locks the list";
    EXPECT_EQ(ui->msgBoxPrompts(),
              QStringList{QStringLiteral("サーバが応答しません。サーバが停止しているか、アドレスが間違っている可能性があります。")});
    EXPECT_TRUE(seen.startEnabled);
    EXPECT_EQ(dat(QStringLiteral("Server1")), QStringLiteral("127.0.0.4"));
    EXPECT_EQ(dat(QStringLiteral("Server2")), QStringLiteral("127.0.0.2"));
    EXPECT_EQ(dat(QStringLiteral("Server3")), QStringLiteral("127.0.0.3"));
    EXPECT_EQ(dat(QStringLiteral("Count")), QStringLiteral("3"));
    // Kept in the user's copy; the installed list stays as shipped.
    EXPECT_EQ(DataFileToRead(QStringLiteral("Vozur.dat")), platform::userDataFolderPath() + QStringLiteral("/Vozur.dat"));
    EXPECT_EQ(slurp(data.filePath(QStringLiteral("Vozur.dat"))), installed);
}

} // namespace
