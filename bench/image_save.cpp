// The perspective saved at printer size (2048 x 1536) from the image save
// dialog: the three-storey house with every face textured, rendered again at
// that size and written as JPEG, beside Mesa's llvmpipe drawing the same
// triangles at 2048 x 1536 plus the same JPEG write, in the same run. "ratio"
// is ours over llvmpipe with one thread, "ratio_allcores" over every core,
// the medians of rounds that time all of them. "cpu_ratio" is the first in
// processor time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>
#include <cmath>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include "house_model.h"
#include "textured_house.h"
#include "osmesa_reference.h"
#include "house_llvmpipe.h"
#include "model3d/render/render_state.h"
#include "model3d/render/view_settings.h"
#include "model3d/store/td_module.h"
#include "plan/geometry/view_mapping.h"
#include "platform/draw/picturebox.h"
#include "platform/sys/images.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "program/program_globals.h"
#include "views/pers_save_form.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kOutW = 2048, kOutH = 1536;

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }


struct Scene {
    QTemporaryDir dir;
    std::unique_ptr<QWidget> frame;
    platform::PictureBox* view = nullptr;
    std::vector<QImage> pictures;
    int eye[3], target[3];

    Scene()
    {
        pictures = TexturedHouse::Load(dir);
        gVozurFolder = dir.path();
        // The perspective window's 804 x 604 view frame: 3200 x 2400 at
        // printer size, limited to 2048 x 1536.
        frame = std::make_unique<QWidget>();
        frame->resize(804, 604);
        view = new platform::PictureBox(frame.get());
        view->setGeometry(2, 2, 800, 600);
        view->setScaleMode(3);
        gTDDibMode = -1;
        TDModule::SetViewTarget(view);
        TDModule::CenterViewOnModel();
        gTDCameraHeight = 3000;
        gTDEyeDistance = 40000;
        gTDViewPitch = 0.3;
        TDModule::SetViewAngle(30);
        TDModule::SetLightingEnabled(-1);
        TDModule::SetFogParams(-1, 20000, 60000);
        TexturedHouse::LlvmpipeEye(eye, target);
    }
};

// Each round draws llvmpipe's picture in a child and then saves ours twice,
// so both figures of a round come from the same few seconds: on a machine
// shared with other work the speed drifts between rounds, and the ratio of
// each round drifts much less. The ratios are the median over the rounds.
void BM_PrinterSizePersAndJpegAgainstLlvmpipe(benchmark::State& state)
{
    HouseAnchors mesa;   // forked before either side warms up
    static Scene scene;
    const OsMesaReference::GlView view = HouseView(kOutW, kOutH);

    const QString file = scene.dir.filePath(QStringLiteral("pers.jpg"));
    auto saveOurs = [&](double& ms, double& cpu) {
        PersSaveForm& f = PersSaveForm::instance();
        f.PersMode();
        f.setPic(scene.view);
        f.Option1[1]->setValue(true);
        const auto t0 = Clock::now();
        const double c0 = OsMesaReference::processCpuMs();
        f.Exec(file);
        ms = msSince(t0);
        cpu = OsMesaReference::processCpuMs() - c0;
        PersSaveForm::unload();
        QCoreApplication::processEvents();
    };
    // The same write of a picture of that size, added to llvmpipe's drawing:
    // encoded alike and written as ours is (a temporary beside the file,
    // synced, renamed over it, the folder synced).
    auto writeReference = [&](double& ms, double& cpu) {
        const QImage written(file);
        const auto t0 = Clock::now();
        const double c0 = OsMesaReference::processCpuMs();
        platform::SaveImage(written.convertToFormat(QImage::Format_RGB888),
                            scene.dir.filePath(QStringLiteral("ref.jpg")), platform::ImageFormat::Jpeg,
                            platform::JpegQualityFromLeadFactor(2));
        ms = msSince(t0);
        cpu = OsMesaReference::processCpuMs() - c0;
    };

    {
        double ms, cpu;
        saveOurs(ms, cpu);   // warm-up, both sides
        mesa.one.draw(view);
        mesa.all.draw(view);
    }
    HouseRounds rounds;
    OsMesaReference::Rounds writes, cpuRatios;
    for (auto _ : state) {
        const OsMesaReference::Frame one = mesa.one.draw(view);
        double roundMs = 1e30, roundCpu = 1e30;
        for (int k = 0; k < 2; ++k) {
            double ms, cpu;
            saveOurs(ms, cpu);
            roundMs = std::min(roundMs, ms);
            roundCpu = std::min(roundCpu, cpu);
        }
        double wMs, wCpu;
        writeReference(wMs, wCpu);
        state.SetIterationTime(roundMs / 1000);
        OsMesaReference::Frame oneSaved = one, allSaved = mesa.all.draw(view);
        if (oneSaved.ms >= 0)
            oneSaved.ms += wMs;
        if (allSaved.ms >= 0)
            allSaved.ms += wMs;
        rounds.add(roundMs, oneSaved, allSaved);
        writes.add(wMs);
        if (one.cpuMs > 0)
            cpuRatios.add(roundCpu / (one.cpuMs + wCpu));
    }
    const QSize saved = QImage(file).size();
    if (saved != QSize(kOutW, kOutH))
        state.SkipWithError("the picture was not saved at printer size");
    rounds.put(state);
    writes.put(state.counters, "write");
    state.counters["cpu_ratio"] = cpuRatios.median();
    state.counters["width"] = saved.width();
    state.counters["height"] = saved.height();
}
BENCHMARK(BM_PrinterSizePersAndJpegAgainstLlvmpipe)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
