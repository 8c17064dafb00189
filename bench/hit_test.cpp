// Picks over 2,000 elements: the nearest wall edge (every edge measured) and
// the room under the point (the last room of the list holds it).
#include <benchmark/benchmark.h>

#include <random>

#include "plan/hit/hit_test.h"
#include "plan/draw/plan_draw.h"
#include "plan/model/kind_records.h"
#include "plan_store_setup.h"

namespace {

void build()
{
    InitBenchDrawing();
    gViewScaleX = gViewScaleY = 27.0;
    std::mt19937 rng(7);
    std::uniform_int_distribution<int32_t> pos(0, 60000), len(300, 4000);
    for (int i = 0; i < 2000; ++i) {
        const int32_t x = pos(rng), y = pos(rng);
        const int16_t w = (i % 2) ? LinkNode(7, ObjKind::Kabe, {{x, y}, {x + len(rng), y}})
                                  : LinkNode(7, ObjKind::Kabe, {{x, y}, {x, y + len(rng)}});
        const int16_t k = FileIOModule::AllocKabeRec();
        gKabeRec[k].Owner = w;
        gDrawNode[w].RecIndex = k;
    }
    // 2,000 rooms on a grid; the room holding the probe is linked first, so
    // it ends last in the list.
    for (int i = 0; i < 2000; ++i) {
        const int32_t x = (i % 50) * 1000, y = (i / 50) * 1000;
        LinkNode(2, ObjKind::Room, {{x, y}, {x + 1000, y}, {x + 1000, y + 1000}, {x + 500, y + 1500}, {x, y + 1000}});
    }
}

void BM_NearestWallEdge(benchmark::State& state)
{
    build();
    PlanPoint a, b;
    int16_t hit = -1;
    for (auto _ : state) {
        hit = CommonVozurModule::HitTestEdgesOfKind({30000, 30000}, 7, ObjKind::Kabe, -1, a, b, 0, -1);
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_NearestWallEdge)->Unit(benchmark::kMicrosecond);

void BM_RoomUnderPoint(benchmark::State& state)
{
    build();
    int16_t hit = -1;
    for (auto _ : state) {
        hit = CommonVozurModule::HitTestListPolygons({200, 300}, 2, ObjKind::Room, -1);
        benchmark::DoNotOptimize(hit);
    }
    if (hit == -1)
        state.SkipWithError("no room found");
}
BENCHMARK(BM_RoomUnderPoint)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
