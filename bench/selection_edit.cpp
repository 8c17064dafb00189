// Selection and handle-drag costs on the plan window: one mouse move of a
// vertex drag on a storey of 1,000 rooms (beside a full redraw of the same
// storey), and a rubber-band selection of 10,000 rooms.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include "app/app_globals.h"
#include "app/vozur_form.h"
#include "plan/draw/plan_draw.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/grid_table.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "platform/draw/picturebox.h"
#include "window_bench_main.h"

namespace {
// count square rooms of 900 mm on a 1,000 mm pitch, 100 to a row.
void buildRooms(int count)
{
    FileIOModule::InitDrawingData();
    for (int i = 0; i < count; ++i) {
        const int32_t x = (i % 100) * 1000, y = (i / 100) * 1000;
        const int16_t n = CommonETCModule::AddDrawLink(1);
        DrawNode& d = gDrawNode[n];
        d.Kind = ObjKind::Room;
        d.Points.redim(3);
        d.Points[0] = {x, y};
        d.Points[1] = {x + 900, y};
        d.Points[2] = {x + 900, y + 900};
        d.Points[3] = {x, y + 900};
        d.PointCount = 4;
        d.RecIndex = FileIOModule::AllocRoomRec(n);
    }
}

VozurForm& window()
{
    VozurForm& f = VozurForm::instance();
    f.mainCanvas->resize(1920, 1080);
    f.InitScreen();
    f.gDrawLevel = 0;
    f.curKai = 1;
    f.cmdSelect();
    return f;
}
} // namespace

static void BM_HandleDragMove(benchmark::State& state)
{
    buildRooms(1000);
    VozurForm& f = window();
    f.CmdDispFit();
    const int16_t node = Drawlinks[1].First;
    f.SetSelect(node, 0);
    f.DrawVozur();
    QElapsedTimer t;
    t.start();
    const int draws = 5;
    for (int i = 0; i < draws; ++i)
        f.DrawVozur();
    const double drawMs = double(t.nsecsElapsed()) / 1e6 / draws;
    int16_t vertex = 0;
    for (int i = 0; i < f.handleCount; ++i)
        if (f.MarkObj[std::size_t(i)].Tag.startsWith(QLatin1Char('P')) && f.MarkObj[std::size_t(i)].Tag.endsWith(QLatin1String("00002")))
            vertex = int16_t(i);
    const HandleMark m = f.MarkObj[std::size_t(vertex)];
    f.OnMarkObjMouseDown(vertex, 1, 0, float(m.Centre.x), float(m.Centre.y));
    bool out = false;
    t.restart();
    int64_t moves = 0;
    for (auto _ : state) {
        out = !out;
        const double d = out ? 2000 : 0;
        f.OnMarkObjMouseMove(vertex, 1, 0, float(m.Centre.x + d), float(m.Centre.y + d));
        ++moves;
    }
    const double moveMs = double(t.nsecsElapsed()) / 1e6 / double(std::max<int64_t>(moves, 1));
    // The vertex did follow the pointer (grid-snapped).
    state.counters["vertexMovedMm"] = double(gDrawNode[node].Points[2].x) - (m.Centre.x);
    f.OnMarkObjMouseUp(vertex, 1, 0, float(m.Centre.x), float(m.Centre.y));
    state.counters["drawVozurMs"] = drawMs;
    state.counters["moveOverDraw"] = moveMs / drawMs;
    VozurForm::unload();
    QCoreApplication::processEvents();
}
BENCHMARK(BM_HandleDragMove)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_RectSelect10000(benchmark::State& state)
{
    buildRooms(10000);
    VozurForm& f = window();
    f.SetStartPoint(-10, -10);
    f.SetEndPoint(200000, 200000);
    bool all = true;
    for (auto _ : state) {
        // The band toggles: each round starts from nothing selected.
        state.PauseTiming();
        f.gDrawLevel = -1;
        f.ClearAllSelect();
        state.ResumeTiming();
        // The redraw at the end is held back: this is the selection alone.
        f.gDrawLevel = -1;
        f.SetRectSelect(1, ObjKind::Room, 0, 0, 1000);
        all = all && gSelectChain[1].Count == 10000;
    }
    f.gDrawLevel = 0;
    state.counters["selected"] = gSelectChain[1].Count;
    if (!all)
        state.SkipWithError("the band did not select the 10,000 rooms");
    VozurForm::unload();
    QCoreApplication::processEvents();
}
BENCHMARK(BM_RectSelect10000)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return RunWindowBenchmarks(argc, argv);
}
