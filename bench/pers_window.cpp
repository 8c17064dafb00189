// Switching the perspective window's view mode on the three-storey house
// (30,000 textured quads, 800 x 600): bird's-eye to exterior hides the
// interior marks and renders again; the goal is within 1.1 x the bare
// render of the same view, which itself stays below Mesa's llvmpipe with one
// thread drawing the same triangles (osmesa_reference.h; all cores printed).
// Both ratios are medians over rounds that time everything side by side.
// The VRML export's figures are in vrml_export.cpp.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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
    static Window w;
    OsMesaReference::GlView view;
    view.width = kWidth;
    view.height = kHeight;
    view.pictures = w.pictures;
    TexturedHouse::LlvmpipeEye(view.eye, view.target);
    const OsMesaReference::GlScene gl = OsMesaReference::glScene(MakeHouseQuads(), TexturedHouse::kTextures);
    const double all = OsMesaReference::llvmpipeInChild(nullptr, gl, view);
    std::vector<double> overBare, overMesa;
    double best = 1e30, bare = 1e30, one = 1e30;
    for (auto _ : state) {
        const double mesa = OsMesaReference::llvmpipeInChild("1", gl, view);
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
        overBare.push_back(ms / roundBare);
        if (mesa > 0)
            overMesa.push_back(roundBare / mesa);
        best = std::min(best, ms), bare = std::min(bare, roundBare), one = std::min(one, mesa);
    }
    state.counters["switch_ms"] = best;
    state.counters["bare_render_ms"] = bare;
    state.counters["switch_over_bare"] = OsMesaReference::median(overBare);
    state.counters["llvmpipe_1thread_ms"] = one;
    state.counters["llvmpipe_allcores_ms"] = all;
    state.counters["bare_over_llvmpipe"] = OsMesaReference::median(overMesa);
    state.counters["faces"] = double(gTDFaceCount - gTDRenderFirst);
}
BENCHMARK(BM_ModeSwitchAgainstBareRender)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PersForm::unload();
    return 0;
}
