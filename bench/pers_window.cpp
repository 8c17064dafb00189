// Switching the perspective window's view mode on the three-storey house
// (30,000 textured quads, 800 x 600): bird's-eye to exterior hides the
// interior marks and renders again; the goal is within 1.1 x the bare
// render of the same view, which itself stays below Mesa's llvmpipe with one
// thread drawing the same triangles (osmesa_reference.h; all cores printed).
// Both ratios are medians over rounds that time everything side by side;
// "ours" is the bare render, "ratio" it over llvmpipe with one thread.
// The VRML export's figures are in vrml_export.cpp.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include <QApplication>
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

// Each round times llvmpipe (in a child), then twice a switch and a bare
// render of the same view one after the other: on a machine shared with other work the
// speed drifts between rounds, the ratios within a round much less. The
// ratios are the median over the rounds.
void BM_ModeSwitchAgainstBareRender(benchmark::State& state)
{
    HouseAnchors mesa;   // forked before either side warms up
    static Window w;
    const OsMesaReference::GlView view = HouseView(kWidth, kHeight);
    w.form->Draw3D(-1);
    mesa.one.draw(view);
    mesa.all.draw(view);
    HouseRounds rounds;
    OsMesaReference::Rounds switches, overBare;
    for (auto _ : state) {
        const OsMesaReference::Frame one = mesa.one.draw(view);
        // Two of each, the best of each: a single switch against the best
        // of two renders would count the drift against the switch.
        double ms = 1e30, roundBare = 1e30;
        for (int k = 0; k < 2; ++k) {
            w.form->ChoukanMode();
            auto t0 = Clock::now();
            w.form->GaikanMode();
            ms = std::min(ms, msSince(t0));
            t0 = Clock::now();
            w.form->Draw3D(-1);
            roundBare = std::min(roundBare, msSince(t0));
        }
        state.SetIterationTime(ms / 1000);
        switches.add(ms);
        overBare.add(ms / roundBare);
        rounds.add(roundBare, one, mesa.all.draw(view));
    }
    // The bare render is "ours" beside llvmpipe.
    rounds.put(state);
    if (*FirstMessageBox())
        state.SkipWithError(FirstMessageBox());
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
