// The texture browser on a library of 20,000 pictures: opening it (the tree
// read from the cache), writing the cache by one walk, and `find TOP -type f`
// on the same tree for comparison. The face texture editor's redraw of a
// 4000 x 2000 mm face tiled with a 256 x 128 texture.
#include <benchmark/benchmark.h>

#include <cmath>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "model3d/store/face_building.h"
#include "model3d/store/model_access.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/texture_maps.h"
#include "plan/geometry/view_mapping.h"
#include "platform/io/ini.h"
#include "program/program_globals.h"
#include "textures/face_edit_form.h"
#include "textures/texture_select_form.h"
#include "window_bench_main.h"

namespace {

// The benchmarks share one temporary picture tree, built by library() on its first call, and the
// global data, text and temp folders that library() points into it. Each one calls library()
// before anything else, so any of them can also run alone under a filter. Those that open a form
// use its single instance and end by unloading it and delivering the deferred deletes.
// BM_DrawPlane also replaces the global 3D model and texture table, and resets both when it is
// done.
constexpr int kFolders = 100;
constexpr int kPerFolder = 200;

// The library, made once: 100 folders of 200 (empty) pictures under one top.
QTemporaryDir& library()
{
    // Being static, the directory outlives every benchmark, so the folder globals stay valid, and
    // the framework's repeated calls of one benchmark function do not build the tree again.
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        made = true;
        gDataFolder = dir.filePath(QStringLiteral("data"));
        gTextFolder = dir.filePath(QStringLiteral("text"));
        gTempFolder = dir.filePath(QStringLiteral("tmp"));
        QDir().mkpath(gDataFolder);
        QDir().mkpath(gTempFolder);
        // The ini file lies in the data folder, so that folder has to exist first. The value "lib"
        // matches the folder made under gTextFolder below.
        platform::WritePrivateProfileString(QStringLiteral("TextureFolder"), QStringLiteral("Folder1"),
                                            QStringLiteral("lib"), gDataFolder + QStringLiteral("/heimen.ini"));
        for (int f = 0; f < kFolders; ++f) {
            const QString folder = gTextFolder + QStringLiteral("/lib/f%1").arg(f);
            QDir().mkpath(folder);
            for (int i = 0; i < kPerFolder; ++i) {
                // Opening for writing is enough to create the empty file, and the destructor
                // closes it. The names run from f0/p0.jpg to f99/p199.jpg.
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
        // No event loop is running here, so deferred deletes would stay queued unless they are
        // delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    for (auto _ : state) {
        TextureSelectForm& f = TextureSelectForm::instance();
        f.SetInitName(QStringLiteral("lib\\f50\\p100.jpg"));
        benchmark::DoNotOptimize(f.GetFileName());
        // Closing the form is inside the timed loop, so the result covers a whole open and close,
        // and the next pass needs a new instance.
        TextureSelectForm::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["pictures"] = kFolders * kPerFolder;
}
BENCHMARK(BM_OpenTextureBrowser)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_WriteTextureCache(benchmark::State& state)
{
    library();
    // The form is created outside the loop, so only MakeFolderList is timed.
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
        // The wait has no time limit. Each pass covers starting the process, the walk and
        // collecting its output.
        find.waitForFinished(-1);
        benchmark::DoNotOptimize(find.readAllStandardOutput());
    }
}
// The walk happens in a child process, so wall-clock time is what counts it.
BENCHMARK(BM_FindTypeF)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_DrawPlane(benchmark::State& state)
{
    library();
    CommonModule::InitHypotTable();
    TDModule::ClearTextureMaps();
    TDModule::InitModel();
    QImage img(256, 128, QImage::Format_RGB32);
    img.fill(qRgb(10, 120, 30));
    // Sets 16 marks on a diagonal, from (0, 0) to (240, 120), which stays inside the 128 rows.
    for (int x = 0; x < 256; x += 16)
        img.setPixel(x, x / 2, qRgb(200, 0, 0));
    img.save(gTextFolder + QStringLiteral("/tex.bmp"), "BMP");
    const int16_t map = TDModule::RegisterTextureMap(QStringLiteral("tex.bmp"), QString(), 0);
    // r is a copy, so the changes take effect only through SetTextureMapRecord below.
    TextureMapRec r = TDModule::GetTextureMap(map);
    r.sizeKnown = 1;
    r.sizeX = 2000;
    r.sizeY = 1000;
    r.transe = -1;
    TDModule::SetTextureMapRecord(map, r);
    vb::Array<TDVertex> p(3);
    p[0] = {0, 0, 0};
    p[1] = {4000, 0, 0};
    p[2] = {4000, 2000, 0};
    p[3] = {0, 2000, 0};
    const int32_t face = TDModule::AddQuadFace(p, 0, 1, 2, 3, map, 0);
    // Length per texture pixel times 32768: 2000 / 256 = 7.8125, which gives 256000. The height
    // gives the same ratio, 1000 / 128, so U and V share one value.
    gTDFace[face].TextureScaleU = gTDFace[face].TextureScaleV = int32_t(std::nearbyint(2000.0 / 256 * 32768));
    FaceEditForm& f = FaceEditForm::instance();
    f.SetupPlane(face);
    for (auto _ : state)
        f.DrawPlane();
    // Read before unload, while the form and its picture still exist.
    state.counters["pixels"] = double(f.Picture1->image.width()) * f.Picture1->image.height();
    FaceEditForm::unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TDModule::ClearTextureMaps();
    TDModule::InitModel();
}
BENCHMARK(BM_DrawPlane)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
