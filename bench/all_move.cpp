// Moving the whole drawing (CmdAllMove) with 30,000 elements: every element
// selected, its extent found, moved and the view fitted again (goal under
// 100 ms). The closing fit's redraw is timed alone beside it.
#include <chrono>

#include <benchmark/benchmark.h>

#include "plan_window_setup.h"
#include "window_bench_main.h"

namespace {

void BM_AllMoveThirtyThousand(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    int elements = 0;
    // 100 x 99 rooms of 910 mm and their walls: 29,901 elements, just under
    // the store's bound of 30,000.
    VozurForm& f = OpenBenchStorey(elements, 100, 99, 910);
    double fit = 0, total = 0;
    int64_t n = 0;
    int16_t md = 1;
    // One untimed round trip, so the timed moves start on warm caches.
    for (int16_t warm : {int16_t(1), int16_t(0)}) {
        f.CmdAllMove(warm);
        f.CmdDispFit();
    }
    for (auto _ : state) {
        // To the top left and back to the centre, so every call moves.
        const auto t0 = Clock::now();
        f.CmdAllMove(md);
        const auto t1 = Clock::now();
        f.CmdDispFit();
        const auto t2 = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        total += std::chrono::duration<double>(t1 - t0).count();
        fit += std::chrono::duration<double>(t2 - t1).count();
        ++n;
        md = int16_t(1 - md);
    }
    if (n > 0) {
        state.counters["fit_redraw_ms"] = fit / double(n) * 1000;
        state.counters["move_alone_ms"] = (total - fit) / double(n) * 1000;
    }
    state.counters["elements"] = elements;
    CloseBenchWindow();
}
BENCHMARK(BM_AllMoveThirtyThousand)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

} // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
