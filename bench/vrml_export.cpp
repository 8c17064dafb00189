// The VRML export of the three-storey house (30,000 textured faces, four
// 64 x 64 maps) beside view3dscene's converter reading and rewriting the
// same file, when tovrmlx3d is on the PATH.
#include <benchmark/benchmark.h>

#include <chrono>

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "exchange/vrml_export.h"
#include "house_model.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/td_module.h"
#include "model3d/store/texture_maps.h"
#include "plan/geometry/view_mapping.h"
#include "platform/sys/images.h"
#include "platform/sys/uihooks.h"
#include "program/program_globals.h"

namespace {

using Clock = std::chrono::steady_clock;

struct BenchData {
    QTemporaryDir dir;
    BenchData()
    {
        QFile::copy(QStringLiteral(VOZUR_SOURCE_DIR "/data/heimen.ini"), dir.filePath(QStringLiteral("heimen.ini")));
        QFile::copy(QStringLiteral(VOZUR_SOURCE_DIR "/data/dummy.bmp"), dir.filePath(QStringLiteral("dummy.bmp")));
        gDataFolder = gTextFolder = dir.path();
        CommonModule::InitHypotTable();
        TDModule::ClearTextureMaps();
        for (int i = 0; i < 4; ++i) {
            const QString name = QStringLiteral("house%1.bmp").arg(i);
            QImage img(64, 64, QImage::Format_RGB32);
            img.fill(qRgb(100 + 30 * i, 120, 140));
            platform::SaveImage(img, dir.filePath(name));
            // The returned number is not kept. The faces below pass q.texture directly as the map
            // number, so the order of registration after the clear has to match it.
            TDModule::RegisterTextureMap(name, QString(), 0);
        }
        TDModule::InitModel();
        vb::Array<TDVertex> corners(3);
        for (const HouseQuad& q : MakeHouseQuads()) {
            for (int k = 0; k < 4; ++k)
                corners[k] = q.corners[std::size_t(k)];
            const int32_t f = TDModule::AddQuadFace(corners, 0, 1, 2, 3, q.texture, 0);
            // Length per texture pixel times 32768: at 10 per pixel, a 64-pixel map spans 640
            // model units.
            gTDFace[f].TextureScaleU = gTDFace[f].TextureScaleV = 10 * 32768;
        }
        file = dir.filePath(QStringLiteral("house.wrl"));
        VRMLModule::WriteVrml(file);
    }
    QString file;
};

BenchData& data()
{
    // Built on first use rather than at program start, so main has already made the application
    // and the message handler.
    static BenchData d;
    return d;
}

void BM_WriteVrml(benchmark::State& state)
{
    const QString out = data().dir.filePath(QStringLiteral("out.wrl"));
    bool ok = true;
    // The call stands to the left of &&, so the file is written on every pass even after a
    // failure, and one failure keeps ok false.
    for (auto _ : state)
        ok = VRMLModule::WriteVrml(out) != 0 && ok;
    state.counters["faces"] = double(gTDFaceCount - gTDRenderFirst);
    state.counters["bytes"] = double(QFile(out).size());
    state.counters["written"] = ok ? 1 : 0;
}
BENCHMARK(BM_WriteVrml)->Unit(benchmark::kMillisecond);

// view3dscene's converter reads the file and writes it again (classic
// encoding), timed as a whole command.
void BM_Tovrmlx3dRewrite(benchmark::State& state)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("tovrmlx3d"));
    // Checked before data() is called, so a run of this benchmark alone does not build the model
    // when the tool is absent.
    if (tool.isEmpty()) {
        state.SkipWithError("tovrmlx3d is not installed (view3dscene)");
        return;
    }
    const QString in = data().file;
    const QString out = data().dir.filePath(QStringLiteral("rewritten.wrl"));
    for (auto _ : state) {
        const auto t0 = Clock::now();
        QProcess p;
        p.setStandardOutputFile(out);
        p.start(tool, {in});
        p.waitForFinished(-1);
        // Supplies the time that UseManualTime below relies on, from before the process is set up
        // until it has ended.
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    state.counters["bytes"] = double(QFile(out).size());
}
BENCHMARK(BM_Tovrmlx3dRewrite)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Installed before any benchmark runs, so that message boxes raised through the hooks go to
    // the recording handler.
    platform::setUiHandler(std::make_shared<platform::RecordingUiHandler>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
