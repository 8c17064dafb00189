// Wall-type change (command 8) on a storey of about 1,000
// elements: a mouse move with the hover and the perimeter edge search,
// before the first point and while a segment is drawn, with the repaint it
// asks for (goal under 8 ms).
#include <benchmark/benchmark.h>

#include "plan_window_setup.h"
#include "window_bench_main.h"

namespace {

void kabeChangeMoves(benchmark::State& state, bool drawing)
{
    int elements = 0;
    VozurForm& f = OpenBenchStorey(elements);
    gGridPitch = 455;
    f.PressButton(QStringLiteral("kKabeChange"));
    if (f.curCmd != 8) {
        state.SkipWithError("command 8 did not start");
        CloseBenchWindow();
        return;
    }
    if (drawing) {
        MoveTo(f, 1820, 10);
        ClickAt(f, 1820, 10);
    }
    bool flip = false;
    for (auto _ : state) {
        // Along the outer top edge, at another grid point each time.
        MoveAndPaint(f, flip ? 5460 : 9100, 20);
        flip = !flip;
    }
    state.counters["step"] = f.cmdStep;
    state.counters["elements"] = elements;
    CloseBenchWindow();
}

void BM_KabeChangeHoverMove(benchmark::State& s) { kabeChangeMoves(s, false); }
void BM_KabeChangeSegmentMove(benchmark::State& s) { kabeChangeMoves(s, true); }
BENCHMARK(BM_KabeChangeHoverMove)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KabeChangeSegmentMove)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
