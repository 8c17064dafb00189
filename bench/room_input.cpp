// Room input on a storey of about 1,000 elements on a 1920 x 1080 canvas:
// a mouse move of the box input (rubber band and size labels, goal under
// 8 ms) and the commit of one room (goal at most 1.5 times a bare redraw of
// the storey, measured in the same run).
#include <chrono>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>

#include "../tests/app/sample_house.h"
#include "app/app_globals.h"
#include "app/vozur_form.h"
#include "plan/draw/plan_draw.h"
#include "plan/model/undo.h"
#include "platform/draw/picturebox.h"
#include "window_bench_main.h"

using namespace UndoModule;

namespace {
VozurForm& openStorey(int& elements)
{
    elements = SampleHouse::Build(20, 16, 1, 1820);
    VozurForm& f = VozurForm::instance();
    f.mainCanvas->resize(1920, 1080);
    f.gDrawLevel = 0;
    f.CmdDispFit();
    f.CmdInputRoomBox();
    return f;
}

void sendMove(VozurForm& f, double x, double y)
{
    const QPointF p = f.mainCanvas->toPixel(x, y);
    QMouseEvent e(QEvent::MouseMove, p, f.mainCanvas->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(f.mainCanvas, &e);
}

void closeWindow()
{
    UndoModule::CommitUndo();
    VozurForm::unload();
    QCoreApplication::processEvents();
}
} // namespace

static void BM_BoxInputMouseMove(benchmark::State& state)
{
    int elements = 0;
    VozurForm& f = openStorey(elements);
    f.OnMainCanvasMouseDown(1, 0, 0, 0);
    bool flip = false;
    for (auto _ : state) {
        // Each move reaches another grid corner, so the rubber band moves.
        sendMove(f, flip ? 3640 : 5460, flip ? 2730 : 4550);
        flip = !flip;
    }
    state.counters["elements"] = elements;
    closeWindow();
}
BENCHMARK(BM_BoxInputMouseMove)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_RoomCommitAgainstRedraw(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    int elements = 0;
    VozurForm& f = openStorey(elements);
    double commit = 0, draw = 0;
    int64_t n = 0;
    for (auto _ : state) {
        f.cmdStep = 1;
        f.inputPt1 = {-3640, -3640};
        f.inputPt2 = {-910, -1820};
        const auto t0 = Clock::now();
        f.OnMainCanvasMouseDown(1, 0, -910, -1820);
        const auto t1 = Clock::now();
        f.DrawVozur();
        const auto t2 = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        commit += std::chrono::duration<double>(t1 - t0).count();
        draw += std::chrono::duration<double>(t2 - t1).count();
        ++n;
        // Take the room away again, so every commit sees the same storey.
        state.PauseTiming();
        const int16_t room = gUndoCount > 0 ? gUndoNodes[0] : int16_t(-1);
        UndoModule::CommitUndo();
        CommonETCModule::DeleteDrawObject(room);
        state.ResumeTiming();
    }
    if (n > 0 && draw > 0) {
        state.counters["commit_ms"] = commit / double(n) * 1000;
        state.counters["redraw_ms"] = draw / double(n) * 1000;
        state.counters["ratio"] = commit / draw;
    }
    state.counters["elements"] = elements;
    closeWindow();
}
BENCHMARK(BM_RoomCommitAgainstRedraw)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char** argv)
{
    return RunWindowBenchmarks(argc, argv);
}
