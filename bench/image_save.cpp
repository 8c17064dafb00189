// The perspective saved at printer size (2048 x 1536) from the image save
// dialog: the three-storey house with every face textured, rendered again at
// that size and written as JPEG, beside Mesa's llvmpipe drawing the same
// triangles at 2048 x 1536 plus the same JPEG write, in the same run. "ratio"
// is ours over llvmpipe with one thread (the fair figure, ours uses one
// core), the median of rounds that time both; llvmpipe on all cores is
// printed only. "cpu_ratio" is the same comparison in processor time.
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
constexpr int kTextures = TexturedHouse::kTextures;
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
    static Scene scene;
    const OsMesaReference::GlScene gl = OsMesaReference::glScene(MakeHouseQuads(), kTextures);
    OsMesaReference::GlView view;
    view.width = kOutW;
    view.height = kOutH;
    view.pictures = scene.pictures;
    for (int k = 0; k < 3; ++k)
        view.eye[k] = scene.eye[k], view.target[k] = scene.target[k];
    const double all = OsMesaReference::llvmpipeInChild(nullptr, gl, view);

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
    // The same write of a picture of that size, added to llvmpipe's drawing.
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

    std::vector<double> ratios, cpuRatios;
    double ours = 1e30, oursCpu = 1e30, one = 1e30, oneCpu = 1e30, write = 1e30, writeCpu = 1e30;
    for (auto _ : state) {
        double mesaCpu = -1;
        const double mesa = OsMesaReference::llvmpipeInChild("1", gl, view, &mesaCpu);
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
        if (mesa > 0) {
            ratios.push_back(roundMs / (mesa + wMs));
            cpuRatios.push_back(roundCpu / (mesaCpu + wCpu));
        }
        ours = std::min(ours, roundMs), oursCpu = std::min(oursCpu, roundCpu);
        one = std::min(one, mesa), oneCpu = std::min(oneCpu, mesaCpu);
        write = std::min(write, wMs), writeCpu = std::min(writeCpu, wCpu);
    }
    const QSize saved = QImage(file).size();
    state.counters["ours_ms"] = ours;
    state.counters["write_ms"] = write;
    state.counters["llvmpipe_1thread_ms"] = one + write;
    state.counters["llvmpipe_allcores_ms"] = all + write;
    state.counters["ratio"] = OsMesaReference::median(ratios);
    // The same in processor time.
    state.counters["ours_cpu_ms"] = oursCpu;
    state.counters["llvmpipe_1thread_cpu_ms"] = oneCpu + writeCpu;
    state.counters["cpu_ratio"] = OsMesaReference::median(cpuRatios);
    state.counters["width"] = saved.width();
    state.counters["height"] = saved.height();
    state.counters["faces"] = double(gTDFaceCount - gTDRenderFirst);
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
