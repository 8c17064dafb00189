// Portalon: listing a folder of 1,000 documents, the step from a program's
// exit to the start of the command it left in "chain.dat" (and how often the
// launcher wakes while it waits), and a 20 MB download from an FTP server on
// 127.0.0.1 beside curl's own blocking transfer of the same file.
#include <ctime>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <QAbstractEventDispatcher>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "launcher/main_form.h"
#include "launcher/main_module.h"
#include "platform/sys/ftp.h"
#include "platform/ui/comctl.h"
#include "window_bench_main.h"

namespace {

// Nanoseconds since the epoch on the system's real-time clock. The chain benchmark subtracts a
// stamp written by another process with "date +%s%N", so both ends must share that epoch; a
// monotonic clock has another origin and the difference would mean nothing.
qint64 nowNs()
{
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

// The owner's execute bit has to be set after the write, since the launcher starts these files as
// programs by path.
void script(const QString& path, const QByteArray& body)
{
    writeFile(path, "#!/bin/sh\n" + body + "\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A scratch home, program folder and temporary folder, and the launcher's
// window on them.
struct World {
    QTemporaryDir dir;
    QString program, temp, many;
    MainForm* form = nullptr;

    World()
    {
        const QString home = dir.path() + QStringLiteral("/home");
        program = dir.path() + QStringLiteral("/prog");
        temp = dir.path() + QStringLiteral("/tmp");
        many = dir.path() + QStringLiteral("/many");
        for (const QString& d : {home + QStringLiteral("/Documents"), program, temp, many})
            QDir().mkpath(d);
        QFile::setPermissions(temp, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // HOME is redirected before the form is first created below, so that a home folder looked
        // up from then on is the scratch one.
        qputenv("HOME", QFile::encodeName(home));
        const char* endings[] = {"qsz", "qsv", "QSM", "etd", "pwd", "tdd", "txt", "bak"};
        // The eight endings take turns, so each gets 125 of the 1,000 files: number 0 is
        // 図面0000.qsz and number 8 is 図面0008.qsz again. One ending is in capitals.
        for (int i = 0; i < 1000; ++i)
            writeFile(many + QStringLiteral("/図面%1.%2").arg(i, 4, 10, QLatin1Char('0')).arg(QLatin1String(endings[i % 8])),
                      "x");
        // The folders and the instance name are set before MainForm::instance() so that the window
        // comes up on the scratch ones.
        MainModule::SetProgramFolder(program);
        MainModule::gTempFolder = temp;
        MainModule::gInstanceName = dir.path() + QStringLiteral("/portalon.sock");
        form = &MainForm::instance();
        form->show();
        QCoreApplication::processEvents();
    }
};

// Built on the first call and then shared by the benchmarks that use the window. It has to stay a
// local static: the constructor makes a widget, which needs the application object, and a global
// would be built before main.
World& world()
{
    static World w;
    return w;
}

void BM_ListThousandDocuments(benchmark::State& state)
{
    World& w = world();
    for (auto _ : state) {
        w.form->MakeFolderList(w.many);
        QCoreApplication::processEvents(); // the list lays its entries out
    }
    state.counters["entries"] = w.form->ListView1->ItemCount();
}
BENCHMARK(BM_ListThousandDocuments)->Unit(benchmark::kMillisecond)->UseRealTime();

// From the moment the first program exits (its last act is to note the time)
// to the moment the command it left in chain.dat has started.
void BM_ChainExitToNextStart(benchmark::State& state)
{
    World& w = world();
    const QString exitStamp = w.dir.path() + QStringLiteral("/exit.ns");
    // After C++ and printf have each undone their escapes, chain.dat holds \second followed by CR
    // LF. The stamp is written after chain.dat, as the script's last command, so that writing the
    // chain file is not counted in the measured step.
    script(w.program + QStringLiteral("/first"),
           "printf '\\\\second\\r\\n' > '" + QFile::encodeName(w.temp) + "/chain.dat'\ndate +%s%N > '"
               + QFile::encodeName(exitStamp) + "'");
    script(w.program + QStringLiteral("/second"), "exit 0");
    qint64 secondStarted = 0;
    int starts = 0;
    // The hook runs for both programs of a chain; the first start is \first, and only the second
    // one ends the measured step.
    w.form->ProgramStarted = [&](qint64) {
        if (++starts == 2)
            secondStarted = nowNs();
    };
    for (auto _ : state) {
        starts = 0;
        QString command = QStringLiteral("\\first");
        w.form->ExeProcs(command);
        QFile f(exitStamp);
        // Exactly two starts must have been seen by the time ExeProcs returns; otherwise
        // secondStarted could still hold the previous round's time.
        if (starts != 2 || !f.open(QIODevice::ReadOnly)) {
            state.SkipWithError("the chain did not run");
            break;
        }
        const qint64 exited = f.readAll().trimmed().toLongLong();
        // Only the gap counts, not the run of the first script: a start 3,000,000 ns after the
        // stamp is reported as 0.003 s, shown as 3 ms.
        state.SetIterationTime(double(secondStarted - exited) / 1e9);
    }
    // The hook refers to locals of this function while the form lives on, so it must be cleared
    // before returning; the break above also comes through here.
    w.form->ProgramStarted = nullptr;
}
BENCHMARK(BM_ChainExitToNextStart)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);

// How often the event loop wakes while a program runs 200 ms: a wait that
// polled every 10 ms would wake 20 times or more.
void BM_WakeupsWhileAProgramRuns(benchmark::State& state)
{
    World& w = world();
    script(w.program + QStringLiteral("/sleeper"), "sleep 0.2");
    int wakeups = 0;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    const QMetaObject::Connection c =
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [&] { ++wakeups; });
    int runs = 0;
    for (auto _ : state) {
        QString command = QStringLiteral("\\sleeper");
        w.form->ExeProcs(command);
        ++runs;
    }
    // The lambda counts into a local, so the connection must not outlive this call.
    QObject::disconnect(c);
    state.counters["wakeups_per_run"] = double(wakeups) / std::max(1, runs);
}
BENCHMARK(BM_WakeupsWhileAProgramRuns)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// pyftpdlib serving a 20 MB file, once for the whole run.
struct FtpServer {
    QTemporaryDir dir;
    QProcess process;
    int port = 0;
    static constexpr qint64 kSize = 20 * 1024 * 1024;

    FtpServer()
    {
        QByteArray data(kSize, Qt::Uninitialized);
        // A repeatable mix of byte values: each is bits 24 to 31 of the product, so i = 1 gives
        // 158 and i = 2 gives 60. The largest product is about 5.6e16 and fits in 64 bits.
        for (qint64 i = 0; i < kSize; ++i)
            data[i] = char((i * 2654435761u) >> 24);
        writeFile(dir.path() + QStringLiteral("/pub/orva/Update3.EXE"), data);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(VOZUR_SYSTEM_PYTHON),
                      {QStringLiteral(VOZUR_SOURCE_DIR "/tests/launcher/ftp_server.py"), dir.path()});
        process.waitForStarted(10000);
        QByteArray line;
        const QDeadlineTimer deadline(15000);
        // The server's first line of output is its port, and it may arrive in pieces. The wait
        // ends at the newline, after 15 s or when the process stops; text that is no number gives
        // port 0, which the benchmark takes as not started.
        while (!line.contains('\n') && !deadline.hasExpired() && process.state() == QProcess::Running) {
            process.waitForReadyRead(100);
            line += process.readAllStandardOutput();
        }
        port = line.trimmed().toInt();
    }
    // The body runs before the members are destroyed, so the server is stopped before its folder
    // is removed.
    ~FtpServer()
    {
        process.kill();
        process.waitForFinished(5000);
    }
};

// curl's write callback. Returning a count other than the one handed in makes curl stop with an
// error, so a short write ends up as a result other than CURLE_OK.
size_t toFile(char* data, size_t size, size_t count, void* file)
{
    return static_cast<QFile*>(file)->write(data, qint64(size * count)) == qint64(size * count) ? size * count : 0;
}

// One iteration downloads the file twice into a file: through the launcher's
// FTP session (the event loop running) and through curl's blocking transfer.
void BM_Download20MB(benchmark::State& state)
{
    static FtpServer server;
    if (server.port <= 0) {
        state.SkipWithError("the FTP server (python3-pyftpdlib) did not start");
        return;
    }
    const QString target = server.dir.path() + QStringLiteral("/received.bin");
    double oursTotal = 0, curlTotal = 0;
    for (auto _ : state) {
        QFile out(target);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        QElapsedTimer clock;
        // Both timings start with the target already open and emptied, and run until it is closed,
        // session or handle set-up and tear-down included.
        clock.start();
        platform::FtpOptions o;
        o.host = QStringLiteral("127.0.0.1");
        o.port = server.port;
        o.user = QStringLiteral("ftp");
        o.password = QStringLiteral("bench@example.com");
        qint64 received = 0;
        {
            platform::FtpSession session(o);
            session.download(
                QStringLiteral("/pub/orva"), QStringLiteral("Update3.EXE"),
                [&](const char* data, qint64 n) { return out.write(data, n) == n; },
                [&](qint64 total) {
                    received = total;
                    return true;
                });
        }
        out.close();
        const double ours = clock.nsecsElapsed() / 1e9;

        QFile out2(target);
        out2.open(QIODevice::WriteOnly | QIODevice::Truncate);
        clock.restart();
        CURL* easy = curl_easy_init();
        // The %2F makes the path absolute, /pub/orva as in our session; without it curl would take
        // it relative to the login folder. SINGLECWD then changes to that folder in one step
        // rather than one per level.
        const QByteArray url = "ftp://127.0.0.1:" + QByteArray::number(server.port) + "/%2Fpub/orva/Update3.EXE";
        curl_easy_setopt(easy, CURLOPT_URL, url.constData());
        curl_easy_setopt(easy, CURLOPT_USERNAME, "ftp");
        curl_easy_setopt(easy, CURLOPT_PASSWORD, "bench@example.com");
        curl_easy_setopt(easy, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &toFile);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &out2);
        const CURLcode r = curl_easy_perform(easy);
        curl_easy_cleanup(easy);
        out2.close();
        const double theirs = clock.nsecsElapsed() / 1e9;
        if (received != FtpServer::kSize || r != CURLE_OK) {
            state.SkipWithError("a download came short");
            break;
        }
        oursTotal += ours;
        curlTotal += theirs;
        state.SetIterationTime(ours);
    }
    // The manual time is ours alone, so the bytes per second are the launcher's; curl's side
    // appears only in the counters below. With 150 ms for ours and 120 ms for curl, ours_over_curl
    // is 1.25.
    state.SetBytesProcessed(int64_t(state.iterations()) * FtpServer::kSize);
    state.counters["ours_ms"] = oursTotal * 1000 / std::max<double>(1, double(state.iterations()));
    state.counters["curl_ms"] = curlTotal * 1000 / std::max<double>(1, double(state.iterations()));
    state.counters["ours_over_curl"] = curlTotal > 0 ? oursTotal / curlTotal : 0;
}
BENCHMARK(BM_Download20MB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    // The launcher runs under a Japanese locale only.
    qputenv("LANG", "ja_JP.UTF-8");
    // LC_ALL and LC_MESSAGES both take precedence over LANG, so an LC_ALL=C inherited from the
    // shell would otherwise hide the Japanese setting.
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    return RunWindowBenchmarks(argc, argv);
}
