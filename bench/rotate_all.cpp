// Turning every storey of a three-storey drawing of about 3,000 elements by
// 90 degrees from the Edit menu's 全階層回転, the dialog answered with its OK
// button, with the redraw it ends with (goal under 50 ms); a bare redraw of
// the same drawing is timed beside it.
#include <chrono>

#include <QTimer>

#include <benchmark/benchmark.h>

#include "plan/editing/edit_kaiten_form.h"
#include "platform/ui/controls.h"
#include "plan_window_setup.h"
#include "window_bench_main.h"

namespace {

void BM_RotateAllStoreys90(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    int elements = 0;
    VozurForm& f = OpenBenchStorey(elements, 20, 17, 910, 3);
    for (auto _ : state) {
        // The dialog opens modally: the answer is queued before it.
        QTimer::singleShot(0, [] {
            KaitenSetForm& dlg = KaitenSetForm::instance();
            dlg.Text1->setText(QStringLiteral("90"));
            dlg.OKButton->click();
        });
        const auto t0 = Clock::now();
        f.RotateAllStoreys();
        const auto t1 = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["elements"] = elements;
    CloseBenchWindow();
}
BENCHMARK(BM_RotateAllStoreys90)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);

void BM_BareRedrawSameDrawing(benchmark::State& state)
{
    int elements = 0;
    VozurForm& f = OpenBenchStorey(elements, 20, 17, 910, 3);
    for (auto _ : state)
        f.DrawVozur();
    state.counters["elements"] = elements;
    CloseBenchWindow();
}
BENCHMARK(BM_BareRedrawSameDrawing)->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
