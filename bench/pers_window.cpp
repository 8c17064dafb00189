// Switching the perspective window's view mode on the three-storey house
// (30,000 textured quads, 800 x 600): bird's-eye to exterior hides the
// interior marks and renders again; the goal is within 1.1 x the bare
// render of the same view on the same threads ("switch_over_bare"). The
// bare render is timed beside Mesa's llvmpipe drawing the same triangles
// into a picture of the same size and pixel format (osmesa_reference.h),
// both on one thread on the same core ("ratio_1thread", ours / llvmpipe)
// and on as many threads as ours draws on ("ratio_allcores"). The ratios
// are medians over rounds that time everything side by side.
// The VRML export's figures are in vrml_export.cpp.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include "house_model.h"
#include "textured_house.h"
#include "house_llvmpipe.h"
#include "osmesa_reference.h"
#include "pers_window_setup.h"
#include "model3d/render/render_state.h"
#include "model3d/render/view_settings.h"
#include "model3d/store/pers_view_module.h"
#include "model3d/store/td_module.h"
#include "platform/draw/picturebox.h"
#include "program/program_globals.h"
#include "views/pers_form.h"
#include "platform/sys/uihooks.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 800, kHeight = 600;

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

struct Window : OpenPersWindow {
    Window() : OpenPersWindow(kWidth, kHeight)
    {
        gTDDibMode = -1;
        // Every mode once, so the switch timed is the user's second one.
        form->ChoukanMode();
        form->GaikanMode();
    }
};

// Each round times twice a switch and a bare render of the same view one
// after the other (the best of each: a single switch against the best of
// two renders would count the drift against the switch), then the bare
// render beside llvmpipe on each count of threads: on a machine shared with
// other work the speed drifts between rounds, the ratios within a round
// much less. The ratios are the median over the rounds.
void BM_ModeSwitchAgainstBareRender(benchmark::State& state)
{
    HouseAnchors mesa;   // forked before either side warms up
    static Window w;
    const OsMesaReference::GlView view = HouseView(kWidth, kHeight);
    auto bare = [&] {
        const auto t0 = Clock::now();
        w.form->Draw3D(-1);
        return msSince(t0);
    };
    HouseRounds::warmUp(mesa, view, bare);
    HouseRounds rounds;
    OsMesaReference::Rounds switches, overBare;
    for (auto _ : state) {
        double ms = 1e30, roundBare = 1e30;
        for (int k = 0; k < 2; ++k) {
            w.form->ChoukanMode();
            const auto t0 = Clock::now();
            w.form->GaikanMode();
            ms = std::min(ms, msSince(t0));
            roundBare = std::min(roundBare, bare());
        }
        state.SetIterationTime(ms / 1000);
        switches.add(ms);
        overBare.add(ms / roundBare);
        rounds.round(mesa, view, bare);
    }
    // The bare render is "ours" beside llvmpipe.
    rounds.put(state);
    const int colours = SampledColours(w.form->Picture2->Image());
    state.counters["picture_colours"] = colours;
    if (colours < 64)
        state.SkipWithError("the render drew no shaded picture into the view");
    else if (*FirstMessageBox())
        state.SkipWithError(FirstMessageBox());
    // VOZUR_BENCH_PICTURE=file.png keeps our picture for a look.
    if (const QString out = qEnvironmentVariable("VOZUR_BENCH_PICTURE"); !out.isEmpty())
        w.form->Picture2->Image().save(out);
    switches.put(state.counters, "switch");
    state.counters["switch_over_bare"] = overBare.median();
}
BENCHMARK(BM_ModeSwitchAgainstBareRender)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // A message box would stop a user: none may appear.
    auto ui = std::make_shared<platform::RecordingUiHandler>();
    platform::ScopedUiHandler scoped(ui);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PersForm::unload();
    const QStringList boxes = ui->msgBoxPrompts();
    for (const QString& box : boxes)
        std::fprintf(stderr, "message box: %s\n", qPrintable(box));
    return boxes.isEmpty() ? 0 : 1;
}
