// The -X export of a three-storey house beside saving the same drawing;
// a 2048 x 2048 plan JPEG beside libjpeg-turbo's cjpeg at quality 89; and
// the dormer part placed into the model.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "app/sample_house.h"
#include "exchange/file_tdb_class.h"
#include "exchange/qsx_class.h"
#include "model3d/builders/mark_owner.h"
#include "model3d/store/td_module.h"
#include "plan/model/file_io.h"
#include "platform/sys/images.h"
#include "program/program_globals.h"

namespace {

// One temporary folder for the whole program, made on first use and removed with its files at
// exit. The benchmarks write their output here.
QTemporaryDir& work()
{
    static QTemporaryDir dir;
    return dir;
}

// Builds the drawing once, whichever benchmark asks first, so the export and the save work on the
// same house even when a filter runs just one of them.
void house()
{
    static bool built = false;
    if (built)
        return;
    built = true;
    SampleHouse::Build(4, 3, 3);
    gVozurFolder = work().path();
}

void BM_QsxExport(benchmark::State& state)
{
    house();
    for (auto _ : state) {
        QSXClass q;
        // Starts as false on each pass, so an export that never calls Done counts as failed. Done
        // must be set before WriteSRS, which is expected to report through it.
        bool ok = false;
        q.Done = [&](bool& d) { ok = d; };
        q.WriteSRS();
        if (!ok)
            state.SkipWithError("export failed");
    }
}
BENCHMARK(BM_QsxExport)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveSameDrawing(benchmark::State& state)
{
    house();
    const QString path = work().filePath(QStringLiteral("house.qsz"));
    for (auto _ : state)
        if (FileIOModule::WriteDrawingFile(path, false) != 0)
            state.SkipWithError("write failed");
}
BENCHMARK(BM_SaveSameDrawing)->Unit(benchmark::kMillisecond)->UseRealTime();

// A plan-like picture: white with black lines and grey rooms.
QImage planPicture()
{
    QImage img(2048, 2048, QImage::Format_RGB888);
    img.fill(Qt::white);
    QPainter p(&img);
    for (int i = 0; i < 40; ++i) {
        // The rooms step down the diagonal and shift in colour: the last, i = 39, starts at (1950,
        // 1560) with colour (239, 220, 201). Its right part lies beyond 2048 and is clipped.
        p.fillRect(50 * i, 40 * i, 400, 300, QColor(200 + i, 220, 240 - i));
        p.drawRect(50 * i, 40 * i, 400, 300);
        p.drawText(50 * i + 20, 40 * i + 30, QStringLiteral("LDK 12帖"));
    }
    return img;
}

void BM_PlanJpeg2048(benchmark::State& state)
{
    // Drawing the picture and working out the quality happen before the loop, leaving encoding and
    // writing on the clock.
    const QImage img = planPicture();
    const QString path = work().filePath(QStringLiteral("1F.jpg"));
    const int quality = platform::JpegQualityFromLeadFactor(30);
    for (auto _ : state)
        if (!platform::SaveImage(img, path, platform::ImageFormat::Jpeg, quality))
            state.SkipWithError("save failed");
}
BENCHMARK(BM_PlanJpeg2048)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Cjpeg2048(benchmark::State& state)
{
    const QString cjpeg = QStandardPaths::findExecutable(QStringLiteral("cjpeg"));
    if (cjpeg.isEmpty()) {
        state.SkipWithError("cjpeg missing (libjpeg-turbo-progs)");
        return;
    }
    const QString ppm = work().filePath(QStringLiteral("plan.ppm"));
    // cjpeg reads PPM, which is lossless, so it starts from the same pixels as our encoder.
    planPicture().save(ppm, "PPM");
    const QString out = work().filePath(QStringLiteral("cjpeg.jpg"));
    for (auto _ : state) {
        QProcess p;
        p.start(cjpeg, {QStringLiteral("-quality"), QStringLiteral("89"), QStringLiteral("-outfile"), out, ppm});
        // waitForFinished is false when the program did not start or took over 30 seconds; the
        // exit code is looked at only after it has finished.
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            state.SkipWithError("cjpeg failed");
    }
}
// The work is done in a child process, whose processor time is not counted as ours, so wall time
// is used. It includes starting cjpeg and reading the PPM.
BENCHMARK(BM_Cjpeg2048)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlaceDormer(benchmark::State& state)
{
    const QString part = QStringLiteral(VOZUR_BUILD_DATA "/3D/ドーマ.tdb");
    gDataFolder = gTextFolder = QStringLiteral(VOZUR_SOURCE_DIR "/data");
    TDModule::InitModel();
    // A half turn about the y axis, then a shift held in the last row. Taken with row vectors,
    // (100, 200, 300) goes to (4900, 3200, 1700).
    const double mat[4][4] = {{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}, {5000, 3000, 2000, 1}};
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass adds faces to the model, so it is emptied once it holds more than 20,000, with
        // the clock stopped.
        if (gTDFaceCount > 20000)
            TDModule::InitModel();
        Make3DModule::SetMarkOwner(1, 0);
        state.ResumeTiming();
        // The part is read from its file on every pass, so loading belongs to the measured time
        // along with moving and storing.
        FileTDBClass f;
        if (!f.LoadFile(part)) {
            state.SkipWithError("no dormer part file");
            // SkipWithError does not leave the loop by itself; without the break the pass would go
            // on to place a part that failed to load.
            break;
        }
        f.Modify3D(mat, 0);
        f.Store3D(1, 18);
        benchmark::DoNotOptimize(f.StoreKaikouPlane());
    }
}
BENCHMARK(BM_PlaceDormer)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Must be set before QApplication is constructed, since that is when Qt chooses its platform
    // plugin. The program then needs no display, while text can still be painted.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
