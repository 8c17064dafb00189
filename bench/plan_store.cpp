// The object store under a whole drawing's worth of elements: 30,000 nodes
// linked with their kind records, then deleted one by one.
#include <benchmark/benchmark.h>

#include <vector>

#include "plan/model/drawing_reset.h"
#include "plan/model/kind_records.h"
#include "app/app_globals.h"
#include "plan/model/object_store.h"

namespace {

constexpr int kNodes = 30000;

int16_t linkElement(int i)
{
    // Rooms, fittings, walls and fixtures of the three storeys.
    switch (i % 4) {
    case 0: {
        const int16_t n = CommonETCModule::AddDrawLink(int16_t(1 + i % 3));
        gDrawNode[n].Kind = ObjKind::Room;
        gDrawNode[n].RecIndex = FileIOModule::AllocRoomRec(n);
        return n;
    }
    case 1: {
        const int16_t n = CommonETCModule::AddDrawLink(int16_t(4 + i % 3));
        gDrawNode[n].Kind = ObjKind::Tategu;
        const int16_t r = FileIOModule::AllocTateguRec();
        gTateguRec[r].Owner = n;
        gDrawNode[n].RecIndex = r;
        return n;
    }
    case 2: {
        const int16_t n = CommonETCModule::AddDrawLink(int16_t(7 + i % 3));
        gDrawNode[n].Kind = ObjKind::Kabe;
        const int16_t r = FileIOModule::AllocKabeRec();
        gKabeRec[r].Owner = n;
        gDrawNode[n].RecIndex = r;
        return n;
    }
    default: {
        const int16_t n = CommonETCModule::AddDrawLink(11);
        gDrawNode[n].Kind = ObjKind::Bihin;
        gDrawNode[n].Code = 10;
        const int16_t r = FileIOModule::AllocBihinRec();
        gBihinRec[r].Owner = n;
        gDrawNode[n].RecIndex = r;
        return n;
    }
    }
}

void freshDrawing()
{
    gDataFolder = QStringLiteral(VOZUR_SOURCE_DIR "/data");
    FileIOModule::InitDrawingData();
}

void BM_LinkAndDeleteAll(benchmark::State& state)
{
    std::vector<int16_t> nodes(kNodes);
    for (auto _ : state) {
        state.PauseTiming();
        freshDrawing();
        state.ResumeTiming();
        for (int i = 0; i < kNodes; ++i)
            nodes[std::size_t(i)] = linkElement(i);
        for (int i = 0; i < kNodes; ++i)
            CommonETCModule::DeleteDrawObject(nodes[std::size_t(i)]);
        benchmark::DoNotOptimize(Drawlinks[0].First);
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_LinkAndDeleteAll)->Unit(benchmark::kMillisecond);

// The same on a store whose tables have already grown (a drawing reopened):
// the free chains and the kept record storage are reused.
void BM_RelinkAfterDelete(benchmark::State& state)
{
    freshDrawing();
    std::vector<int16_t> nodes(kNodes);
    for (int i = 0; i < kNodes; ++i)
        nodes[std::size_t(i)] = linkElement(i);
    for (int i = 0; i < kNodes; ++i)
        CommonETCModule::DeleteDrawObject(nodes[std::size_t(i)]);
    for (auto _ : state) {
        for (int i = 0; i < kNodes; ++i)
            nodes[std::size_t(i)] = linkElement(i);
        for (int i = 0; i < kNodes; ++i)
            CommonETCModule::DeleteDrawObject(nodes[std::size_t(i)]);
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_RelinkAfterDelete)->Unit(benchmark::kMillisecond);

// Batch selection and deletion of one kind over a full list.
void BM_SelectAndDeleteKind(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        freshDrawing();
        for (int i = 0; i < kNodes; ++i)
            linkElement(i * 4);   // rooms only, lists 1-3
        state.ResumeTiming();
        for (int16_t list = 1; list <= 3; ++list) {
            CommonETCModule::SelectObjectsOfKind(list, ObjKind::Room);
            CommonETCModule::DeleteSelectedObjects(list);
        }
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_SelectAndDeleteKind)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
