// The texture browser on a library of 20,000 pictures: opening it (the tree
// read from the cache), writing the cache by one walk, and `find TOP -type f`
// on the same tree for comparison.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/io/ini.h"
#include "program/program_globals.h"
#include "textures/texture_select_form.h"
#include "window_bench_main.h"

namespace {

constexpr int kFolders = 100;
constexpr int kPerFolder = 200;

// The library, made once: 100 folders of 200 (empty) pictures under one top.
QTemporaryDir& library()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        made = true;
        gDataFolder = dir.filePath(QStringLiteral("data"));
        gTextFolder = dir.filePath(QStringLiteral("text"));
        gTempFolder = dir.filePath(QStringLiteral("tmp"));
        QDir().mkpath(gDataFolder);
        QDir().mkpath(gTempFolder);
        platform::WritePrivateProfileString(QStringLiteral("TextureFolder"), QStringLiteral("Folder1"),
                                            QStringLiteral("lib"), gDataFolder + QStringLiteral("/heimen.ini"));
        for (int f = 0; f < kFolders; ++f) {
            const QString folder = gTextFolder + QStringLiteral("/lib/f%1").arg(f);
            QDir().mkpath(folder);
            for (int i = 0; i < kPerFolder; ++i) {
                QFile p(folder + QStringLiteral("/p%1.jpg").arg(i));
                p.open(QIODevice::WriteOnly);
            }
        }
    }
    return dir;
}

} // namespace

static void BM_OpenTextureBrowser(benchmark::State& state)
{
    library();
    {
        TextureSelectForm& f = TextureSelectForm::instance();   // writes the cache once
        (void)f;
        TextureSelectForm::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    for (auto _ : state) {
        TextureSelectForm& f = TextureSelectForm::instance();
        f.SetInitName(QStringLiteral("lib\\f50\\p100.jpg"));
        benchmark::DoNotOptimize(f.GetFileName());
        TextureSelectForm::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["pictures"] = kFolders * kPerFolder;
}
BENCHMARK(BM_OpenTextureBrowser)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_WriteTextureCache(benchmark::State& state)
{
    library();
    TextureSelectForm& f = TextureSelectForm::instance();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.MakeFolderList());
    TextureSelectForm::unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
BENCHMARK(BM_WriteTextureCache)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_FindTypeF(benchmark::State& state)
{
    library();
    for (auto _ : state) {
        QProcess find;
        find.setWorkingDirectory(gTextFolder);
        find.start(QStringLiteral("find"), {QStringLiteral("lib"), QStringLiteral("-type"), QStringLiteral("f")});
        find.waitForFinished(-1);
        benchmark::DoNotOptimize(find.readAllStandardOutput());
    }
}
BENCHMARK(BM_FindTypeF)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
