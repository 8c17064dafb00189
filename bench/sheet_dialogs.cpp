// Loading the sheet options dialog, which lists every installed font twice
// (goal under 300 ms): the load of "ｵﾌﾟｼｮﾝ" with its two font lists, the area
// table and the settings, timed from the first use to the dialog shown.
#include <chrono>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "plan_window_setup.h"
#include "platform/draw/fonts.h"
#include "platform/ui/controls.h"
#include "sheets/tools/cad_option_form.h"
#include "window_bench_main.h"

namespace {

void BM_CadOptionLoad(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    QTemporaryDir data;
    gDataFolder = data.path();
    if (!MakeBenchEstimateDb()) {
        state.SkipWithError("no estimate database");
        return;
    }
    const qsizetype fonts = platform::InstalledFontFaces().size();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        CADOptionForm& d = CADOptionForm::instance();
        d.show();
        QCoreApplication::processEvents();
        const auto t1 = Clock::now();
        state.PauseTiming();
        const bool loaded = d.Combo1->count() > 0 || fonts == 0;
        CADOptionForm::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
        if (!loaded) {
            state.SkipWithError("the font list stayed empty");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["fonts"] = double(fonts);
}
BENCHMARK(BM_CadOptionLoad)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
