// 送信 of a three-storey drawing of about 3,000 elements (a private folder,
// the copy, a mail tool that only takes the arguments) beside the bare write
// of the same drawing. The goal: the mail within 100 ms of the bare write.
// And the network service's upload of a 5 MB drawing on the loopback: under 1 s.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "../tests/app/sample_house.h"
#include "app/app_globals.h"
#include "app/vozur_form.h"
#include "estimate/finish/client_form.h"
#include "plan/model/bihin_catalog.h"
#include "plan/model/object_store.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "program/program_globals.h"
#include "plan/model/design_outline.h"
#include "plan/model/file_io.h"
#include "platform/io/folders.h"
#include "program/change_stamps.h"
#include "window_bench_main.h"

namespace {
QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

int house()
{
    static int count = 0;
    if (count == 0) {
        count = SampleHouse::Build(20, 17, 3, 910);
        gGaiyou.Text[0] = QStringLiteral("山田邸");
    }
    return count;
}

// A mail tool that takes the arguments and returns at once.
void installMailTool()
{
    const QString bin = folder().path() + QStringLiteral("/bin");
    QDir().mkpath(bin);
    QFile f(bin + QStringLiteral("/xdg-email"));
    if (f.open(QIODevice::WriteOnly)) {
        f.write("#!/bin/sh\nexit 0\n");
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    qputenv("PATH", bin.toLocal8Bit());
}
} // namespace

static void BM_BareWrite(benchmark::State& state)
{
    const int elements = house();
    const QString path = folder().path() + QStringLiteral("/house.qsz");
    for (auto _ : state)
        benchmark::DoNotOptimize(FileIOModule::WriteDrawingFile(path, false));
    state.counters["elements"] = elements;
}
BENCHMARK(BM_BareWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_SendMail(benchmark::State& state)
{
    const int elements = house();
    installMailTool();
    VozurForm& f = VozurForm::instance();
    for (auto _ : state)
        f.SendMailSub();
    state.counters["elements"] = elements;
    // Each mail leaves its own folder for the mail client.
    for (const QFileInfo& d : QDir(platform::privateTempFolder()).entryInfoList({QStringLiteral("mail-*")}, QDir::Dirs))
        QDir(d.filePath()).removeRecursively();
    CommonModule::MarkSaved();
    VozurForm::unload();
    QCoreApplication::processEvents();
}
BENCHMARK(BM_SendMail)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 5 MB drawing uploaded on the loopback to a service that takes it, acknowledges
// it and refuses the request (the exchange then ends at once). The goal: under
// 1 s from 接続 to the end of the exchange.
static void BM_UploadFiveMegabytes(benchmark::State& state)
{
    constexpr qint64 kSize = 5 * 1024 * 1024;
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    QTcpSocket* peer = nullptr;
    QByteArray buffer;
    qint64 left = 0, received = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        peer = server.nextPendingConnection();
        QObject::connect(peer, &QTcpSocket::readyRead, [&] {
            buffer += peer->readAll();
            for (;;) {
                if (left > 0) {
                    const qint64 take = std::min<qint64>(left, buffer.size());
                    buffer.remove(0, take);
                    left -= take;
                    received += take;
                    if (left > 0)
                        return;
                    peer->write("200 OK\r\n");
                    continue;
                }
                const qsizetype end = buffer.indexOf("\r\n");
                if (end < 0)
                    return;
                const QByteArray line = buffer.left(end);
                buffer.remove(0, end + 2);
                if (line.startsWith("PLAN "))
                    left = line.mid(5).toLongLong();
                peer->write(line.startsWith("FUSI") ? "421 enough\r\n" : "200 OK\r\n");
            }
        });
    });
    const QString data = folder().path() + QStringLiteral("/data");
    QDir().mkpath(data);
    gDataFolder = data;
    QFile dat(data + QStringLiteral("/Vozur.dat"));
    if (dat.open(QIODevice::WriteOnly))
        dat.write("[EstServer]\r\nCount=1\r\nServer1=127.0.0.1\r\nPort=" + QByteArray::number(server.serverPort()) + "\r\n");
    dat.close();
    const int16_t mark = CommonETCModule::AddDrawLink(11);
    gDrawNode[mark].Kind = ObjKind::Bihin;
    gDrawNode[mark].Code = BihinModule::GetNorthMarkDef();

    ClientForm& c = ClientForm::instance();
    c.WriteDrawing = [](const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return int32_t(75);
        f.write(QByteArray(kSize, 'x'));
        return int32_t(0);
    };
    c.Text1->setText(QStringLiteral("a@b.jp"));
    c.show();
    for (auto _ : state) {
        received = 0;
        c.OnSSCommand1Click();
        while (!(c.State() == ClientForm::StIdle && c.SSCommand1->isEnabled()))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    if (received != kSize)
        state.SkipWithError("not every byte arrived");
    state.SetBytesProcessed(int64_t(state.iterations()) * kSize);
    ClientForm::unload();
    QCoreApplication::processEvents();
}
BENCHMARK(BM_UploadFiveMegabytes)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return RunWindowBenchmarks(argc, argv);
}
