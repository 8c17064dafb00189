// Snapping a mouse point to 500 auxiliary and grid lines (goal: under 50 us
// a call), and picking one of them.
#include <benchmark/benchmark.h>

#include <random>

#include "elements/structure/gridlines/hojyo_module.h"
#include "plan/draw/plan_draw.h"
#include "plan_store_setup.h"

namespace {

void build()
{
    // Both benchmarks call build(), so the drawing is reset first; otherwise the second would run
    // over the first one's lines too.
    InitBenchDrawing();
    gViewScaleX = gViewScaleY = 27.0;
    std::mt19937 rng(11);
    std::uniform_int_distribution<int32_t> pos(0, 30000);
    for (int i = 0; i < 500; ++i) {
        const int32_t a = pos(rng), b = pos(rng);
        // This makes 167 upright grid lines and 333 auxiliary lines, level and slanting by turns.
        // The a + 1 keeps a slanting line from shrinking to a point when a equals b.
        if (i % 3 == 0)
            HojyoModule::AddHojyoLine({a, 0}, {a, 30000}, 1, HojyoModule::kGridLine);
        else if (i % 3 == 1)
            HojyoModule::AddHojyoLine({0, a}, {30000, a}, 1, HojyoModule::kAuxLine);
        else
            HojyoModule::AddHojyoLine({a, b}, {b, a + 1}, 1, HojyoModule::kAuxLine);
    }
}

void BM_SnapToHojyoLines(benchmark::State& state)
{
    build();
    std::mt19937 rng(3);
    std::uniform_int_distribution<int32_t> pos(0, 30000);
    // The points are drawn before the loop so that random numbers are not timed. 256 is a power of
    // two, so i & 255 wraps round: call 256 uses point 0 again.
    std::vector<PlanPoint> probes(256);
    for (PlanPoint& p : probes)
        p = {pos(rng), pos(rng)};
    std::size_t i = 0;
    for (auto _ : state) {
        const PlanPoint p = probes[i++ & 255];
        PlanPoint s = p;
        benchmark::DoNotOptimize(HojyoModule::SnapToHojyoLines(p, 1, 100, s, true));
    }
}
BENCHMARK(BM_SnapToHojyoLines)->Unit(benchmark::kMicrosecond);

void BM_HitTestHojyoLine(benchmark::State& state)
{
    build();
    for (auto _ : state)
        benchmark::DoNotOptimize(HojyoModule::HitTestHojyoLine({15000, 15000}, 1));
}
BENCHMARK(BM_HitTestHojyoLine)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
