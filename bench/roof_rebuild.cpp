// The roof generator on a large storey and the derived rebuild of a
// three-storey house (roofs, pieces, bindings, edge lines).
#include <benchmark/benchmark.h>

#include "../tests/app/sample_house.h"
#include "app/app_globals.h"
#include "elements/structure/roofs/yane_module.h"
#include "plan/model/drawing_reset.h"
#include "plan/derived/rebuild.h"
#include "window_bench_main.h"

namespace {

// About 100 rooms of 1820 in columns of 8, 10 and 12 rows: a comb outline
// whose notches are 3640 deep.
void buildHundredRoomStorey()
{
    gDataFolder = QStringLiteral(VOZUR_SOURCE_DIR "/data");
    FileIOModule::InitDrawingData();
    int rooms = 0;
    for (int c = 0; rooms < 100; ++c) {
        const int rows = 8 + (c % 3) * 2;
        for (int r = 0; r < rows; ++r, ++rooms) {
            const int32_t x = c * 1820, y = r * 1820;
            SampleHouse::element(1, ObjKind::Room, {{x, y}, {x + 1820, y}, {x + 1820, y + 1820}, {x, y + 1820}});
        }
    }
    YaneModule::InstallRoofBuilders();
    CommonVozurModule::RebuildDerivedObjects();
}

// Roof planes of draw list 10: the counter shows the roof was really made.
double planeCount()
{
    double n = 0;
    ForEachOnList(10, [&](int16_t i) { n += IsKindOf(gDrawNode[i], ObjKind::YanePlane) ? 1 : 0; });
    return n;
}

} // namespace

static void BM_RoofGroupOfHundredRoomStorey(benchmark::State& state)
{
    buildHundredRoomStorey();
    for (auto _ : state)
        CommonVozurModule::RebuildRoofGroup(1);
    state.counters["planes"] = planeCount();
}
BENCHMARK(BM_RoofGroupOfHundredRoomStorey)->Unit(benchmark::kMillisecond);

static void BM_RebuildDerivedObjectsThreeStoreys(benchmark::State& state)
{
    gDataFolder = QStringLiteral(VOZUR_SOURCE_DIR "/data");
    SampleHouse::Build(6, 4, 3);
    YaneModule::InstallRoofBuilders();
    for (auto _ : state)
        CommonVozurModule::RebuildDerivedObjects();
    state.counters["planes"] = planeCount();
}
BENCHMARK(BM_RebuildDerivedObjectsThreeStoreys)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
