// The undo record and the rebuild of derived elements on a drawing of about
// 1,000 elements: undo and redo of a 1,000-element deletion, its commit, the
// toolbar's undo with its redraw beside a bare redraw, the full derived
// rebuild beside the bare perimeter builds, and an idle storey-wall rebuild.
#include <chrono>

#include <benchmark/benchmark.h>

#include "../tests/app/sample_house.h"
#include "app/app_globals.h"
#include "app/vozur_form.h"
#include "plan/model/undo.h"
#include "plan/derived/perimeter.h"
#include "plan/derived/rebuild.h"
#include "platform/draw/picturebox.h"
#include "window_bench_main.h"

namespace {

void buildThousandRooms()
{
    gDataFolder = QStringLiteral(VOZUR_SOURCE_DIR "/data");
    FileIOModule::InitDrawingData();
    for (int i = 0; i < 1000; ++i) {
        const int32_t x = (i % 40) * 910, y = (i / 40) * 910;
        SampleHouse::element(1, ObjKind::Room, {{x, y}, {x + 910, y}, {x + 910, y + 910}, {x, y + 910}});
    }
}

void selectAll(int16_t list)
{
    for (int32_t n = Drawlinks[list].First; n != -1; n = gDrawNode[n].Next) {
        gDrawNode[n].Kind = int16_t(gDrawNode[n].Kind | KindFlag::Selected);
        CommonETCModule::AddToSelection(int16_t(n));
    }
}

} // namespace

static void BM_UndoRedoOfThousandDeleted(benchmark::State& state)
{
    buildThousandRooms();
    selectAll(1);
    UndoModule::RecordDeleted(1, false);
    for (auto _ : state)
        UndoModule::Undo();
    UndoModule::DropRecord();
}
BENCHMARK(BM_UndoRedoOfThousandDeleted)->Unit(benchmark::kMicrosecond);

// The commit alone is timed (manual time): pausing the benchmark's timer
// around the set-up would cost about as much as the commit itself.
static void BM_CommitOfThousandDeleted(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    auto commit = [] {
        buildThousandRooms();
        selectAll(1);
        UndoModule::RecordDeleted(1, false);
        const auto t0 = Clock::now();
        UndoModule::CommitUndo();
        return std::chrono::duration<double>(Clock::now() - t0).count();
    };
    for (int i = 0; i < 20; ++i)
        commit();
    for (auto _ : state)
        state.SetIterationTime(commit());
}
BENCHMARK(BM_CommitOfThousandDeleted)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(2000);

// The toolbar's undo (redraw included) against a bare redraw of the same plan.
static void redrawBench(benchmark::State& state, bool undo)
{
    SampleHouse::Build(18, 18, 1, 910);
    VozurForm& f = VozurForm::instance();
    f.mainCanvas->resize(1920, 1080);
    f.gDrawLevel = 0;
    f.curCmd = 0;
    f.curKai = 1;
    f.CmdDispFit();
    UndoModule::RecordNewAdded(Drawlinks[1].First);
    f.DrawVozur();   // the toolbar's undo key is enabled at a redraw
    for (auto _ : state) {
        if (undo)
            f.RunButton(QStringLiteral("kUndo"));
        else
            f.DrawVozur();
    }
    UndoModule::DropRecord();
    VozurForm::unload();
    QCoreApplication::processEvents();
}
static void BM_KUndoWithRedraw(benchmark::State& state) { redrawBench(state, true); }
static void BM_BareDrawVozur(benchmark::State& state) { redrawBench(state, false); }
BENCHMARK(BM_KUndoWithRedraw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareDrawVozur)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_RebuildDerivedObjects(benchmark::State& state)
{
    const int elements = SampleHouse::Build(18, 18, 1, 910);
    for (auto _ : state) {
        CommonModule::BumpChangeStamp(StampTag::Room);   // an edit since the last run
        CommonVozurModule::RebuildDerivedObjects();
    }
    state.counters["elements"] = elements;
}
BENCHMARK(BM_RebuildDerivedObjects)->Unit(benchmark::kMillisecond);

static void BM_BarePerimeterBuilds(benchmark::State& state)
{
    SampleHouse::Build(18, 18, 1, 910);
    for (auto _ : state) {
        GaisyuModule::MakeStoreyPerimeter(1, 7);
        GaisyuModule::MakeStoreyPerimeter(2, 8);
        GaisyuModule::MakeStoreyPerimeter(3, 9);
    }
}
BENCHMARK(BM_BarePerimeterBuilds)->Unit(benchmark::kMillisecond);

static void BM_IdleRebuildStoreyWalls(benchmark::State& state)
{
    SampleHouse::Build(18, 18, 1, 910);
    CommonVozurModule::RebuildStoreyWalls();
    CommonVozurModule::RebuildStoreyWalls();
    for (auto _ : state)
        CommonVozurModule::RebuildStoreyWalls();
}
BENCHMARK(BM_IdleRebuildStoreyWalls)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
