// Point move: one rectangle marking 5,000 shared points of a 100 x 50 grid
// of rooms and their walls (goal under 50 ms, the redraw that shows the
// marks counted apart), driven by two clicks on the canvas.
#include <chrono>

#include <benchmark/benchmark.h>

#include "plan/draw/plan_draw.h"
#include "plan_window_setup.h"
#include "window_bench_main.h"

namespace {

void BM_MarkFiveThousandPoints(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    int elements = 0;
    // 99 x 49 rooms of 910 mm: 100 x 50 distinct corners.
    VozurForm& f = OpenBenchStorey(elements, 99, 49, 910);
    f.CmdPointMove();
    const double x2 = 99 * 910 + 200, y2 = 49 * 910 + 200;
    double mark = 0, draw = 0;
    int64_t n = 0;
    for (auto _ : state) {
        ClickAt(f, -200, -200);
        MoveTo(f, x2, y2);
        const auto t0 = Clock::now();
        ClickAt(f, x2, y2);
        const auto t1 = Clock::now();
        // The click ends with a redraw; time one more alone to tell them apart.
        f.DrawVozur();
        const auto t2 = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        mark += std::chrono::duration<double>(t1 - t0).count();
        draw += std::chrono::duration<double>(t2 - t1).count();
        ++n;
    }
    if (n > 0) {
        state.counters["click_ms"] = mark / double(n) * 1000;
        state.counters["redraw_ms"] = draw / double(n) * 1000;
        state.counters["marking_ms"] = (mark - draw) / double(n) * 1000;
    }
    state.counters["points"] = f.movePtCount;
    state.counters["elements"] = elements;
    CloseBenchWindow();
}
// The redraw is subtracted, so average over enough clicks to be steady.
BENCHMARK(BM_MarkFiveThousandPoints)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

} // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
