// The perspective saved at printer size (2048 x 1536) from the image save
// dialog: the three-storey house with every face textured, rendered again at
// that size and written as JPEG, beside Mesa's llvmpipe drawing the same
// triangles at 2048 x 1536 into a picture of the same pixel format, written
// by the same JPEG writer at the same quality as ours is. Each round saves
// once on each side on one thread on the same core ("ratio_1thread", ours /
// llvmpipe) and once on as many threads as ours draws on
// ("ratio_allcores"); the ratios are the medians of the rounds, and
// "cpu_ratio_1thread" and "cpu_ratio_allcores" the same in processor time.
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

// A save's wall and processor time.
struct Spent {
    double ms = -1, cpuMs = -1;
};

// The rounds of one count of threads: the saves' times beside llvmpipe's,
// and the ratio of their processor times.
struct SaveRounds {
    OsMesaReference::Pairing wall;
    OsMesaReference::Rounds cpuRatio, writes;
    explicit SaveRounds(const char* name) : wall(name) {}
    void add(const Spent& ours, const Spent& mesa, double writeMs)
    {
        wall.add(ours.ms, mesa.ms);
        if (ours.cpuMs > 0 && mesa.cpuMs > 0)
            cpuRatio.add(ours.cpuMs / mesa.cpuMs);
        writes.add(writeMs);
    }
    template <typename Counters>
    void put(Counters& c) const
    {
        wall.put(c);
        cpuRatio.put(c, "cpu_ratio_" + wall.name, "");
        writes.put(c, "llvmpipe_write_" + wall.name);
    }
};

// Both saves of a round come from the same few seconds: on a machine shared
// with other work the speed drifts between rounds, and the ratio of each
// round drifts much less. The ratios are the median over the rounds.
void BM_PrinterSizePersAndJpegAgainstLlvmpipe(benchmark::State& state)
{
    HouseAnchors mesa;   // forked before either side warms up
    static Scene scene;
    const OsMesaReference::GlView view = HouseView(kOutW, kOutH);

    const QString file = scene.dir.filePath(QStringLiteral("pers.jpg"));
    const QString reference = scene.dir.filePath(QStringLiteral("ref.jpg"));
    int quality = -1;
    auto saveOurs = [&] {
        PersSaveForm& f = PersSaveForm::instance();
        f.PersMode();
        f.setPic(scene.view);
        f.Option1[1]->setValue(true);
        quality = platform::JpegQualityFromLeadFactor(f.Slider1->Value() + 2);
        Spent s;
        const auto t0 = Clock::now();
        const double c0 = OsMesaReference::processCpuMs();
        f.Exec(file);
        s.ms = msSince(t0);
        s.cpuMs = OsMesaReference::processCpuMs() - c0;
        PersSaveForm::unload();
        QCoreApplication::processEvents();
        return s;
    };
    // llvmpipe's picture, then that picture written as the dialog writes
    // ours (its resolution set, encoded from its 32-bit rows at the dialog's
    // quality, a temporary beside the file, renamed over it).
    double writeMs = -1;
    auto saveMesa = [&](OsMesaReference::Llvmpipe& side) {
        const OsMesaReference::Frame f = side.draw(view);
        Spent s;
        QImage picture = side.picture();
        if (f.ms < 0 || picture.isNull())
            return s;
        const auto t0 = Clock::now();
        const double c0 = OsMesaReference::processCpuMs();
        const int dpm = int(std::lround(96 / 0.0254));
        picture.setDotsPerMeterX(dpm);
        picture.setDotsPerMeterY(dpm);
        const bool written =
            platform::SaveImage(picture, reference, platform::ImageFormat::Jpeg, quality);
        writeMs = msSince(t0);
        if (!written)
            return s;
        s.ms = f.ms + writeMs;
        s.cpuMs = f.cpuMs + OsMesaReference::processCpuMs() - c0;
        return s;
    };

    // Warm-up: each side on each count of threads.
    {
        const OsMesaReference::OurOneThread threads;
        saveOurs();
        saveMesa(mesa.one);
    }
    saveOurs();
    saveMesa(mesa.all);
    SaveRounds one("1thread"), all("allcores");
    int round = 0;
    for (auto _ : state) {
        Spent ours, theirs;
        {
            const OsMesaReference::OurOneThread threads;
            OsMesaReference::InTurn(round, [&] { theirs = saveMesa(mesa.one); }, [&] { ours = saveOurs(); });
            one.add(ours, theirs, writeMs);
        }
        OsMesaReference::InTurn(round++, [&] { theirs = saveMesa(mesa.all); }, [&] { ours = saveOurs(); });
        all.add(ours, theirs, writeMs);
        state.SetIterationTime(ours.ms / 1000);
    }
    const QSize saved = QImage(file).size();
    if (saved != QSize(kOutW, kOutH))
        state.SkipWithError("the picture was not saved at printer size");
    else if (QImage(reference).size() != saved)
        state.SkipWithError("llvmpipe's picture was not written (no OSMesa context on llvmpipe)");
    one.put(state.counters);
    all.put(state.counters);
    state.counters["threads"] = OsMesaReference::OurThreads();
    state.counters["rounds"] = double(one.wall.ratio.v.size());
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
