// 送信 of a three-storey drawing of about 3,000 elements (a private folder,
// the copy, a mail tool that only takes the arguments) beside the bare write
// of the same drawing. The goal: the mail within 100 ms of the bare write.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "../tests/app/sample_house.h"
#include "app/app_globals.h"
#include "app/vozur_form.h"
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

int main(int argc, char** argv)
{
    return RunWindowBenchmarks(argc, argv);
}
