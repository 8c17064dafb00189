// Switching the perspective window's view mode on the three-storey house
// (30,000 textured quads, 800 x 600): bird's-eye to exterior hides the
// interior marks and renders again; the goal is within 1.1 x the bare
// render of the same view, which itself stays below Mesa's llvmpipe with one
// thread drawing the same triangles (osmesa_reference.h; all cores printed).
// The VRML export's figures are in vrml_export.cpp.
#include <benchmark/benchmark.h>

#include <chrono>

#include <QApplication>
#include <QTemporaryDir>

#include "house_model.h"
#include "textured_house.h"
#include "house_llvmpipe.h"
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

struct Window {
    QTemporaryDir dir;
    std::vector<QImage> pictures;
    PersForm* form = nullptr;

    Window()
    {
        pictures = TexturedHouse::Load(dir);
        PersViewModule::InitPersViews();
        form = &PersForm::instance();
        form->show();
        QApplication::processEvents();
        form->Picture2->resize(kWidth, kHeight);
        TDModule::ResizeViewTarget(form->Picture2);
        gTDDibMode = -1;
        // Every mode once, so the switch timed is the user's second one.
        form->ChoukanMode();
        form->GaikanMode();
    }
};

void BM_ModeSwitchAgainstBareRender(benchmark::State& state)
{
    static Window w;
    double bare = 1e30;
    for (int i = 0; i < 5; ++i) {
        const auto t0 = Clock::now();
        w.form->Draw3D(-1);
        bare = std::min(bare, msSince(t0));
    }
    const LlvmpipeTimes mesa = LlvmpipeHouseTimes(w.pictures, kWidth, kHeight);
    const double one = mesa.oneThread, all = mesa.allCores;
    double best = 1e30;
    for (auto _ : state) {
        w.form->ChoukanMode();
        const auto t0 = Clock::now();
        w.form->GaikanMode();
        const double ms = msSince(t0);
        best = std::min(best, ms);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["switch_ms"] = best;
    state.counters["bare_render_ms"] = bare;
    state.counters["switch_over_bare"] = bare > 0 ? best / bare : -1;
    state.counters["llvmpipe_1thread_ms"] = one;
    state.counters["llvmpipe_allcores_ms"] = all;
    state.counters["bare_over_llvmpipe"] = one > 0 ? bare / one : -1;
    state.counters["faces"] = double(gTDFaceCount - gTDRenderFirst);
}
BENCHMARK(BM_ModeSwitchAgainstBareRender)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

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
