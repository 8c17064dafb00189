// Room input on a storey of about 1,000 elements on a 1920 x 1080 canvas:
// a mouse move of the box input on the shown window, with the repaint of the
// rubber band and size labels it asks for (goal under 8 ms), and the commit
// of one room (goal at most 1.5 times a bare redraw of the storey, measured
// in the same run).
#include <chrono>
#include <string>

#include <benchmark/benchmark.h>

#include <QApplication>

#include "../tests/app/sample_house.h"
#include "app/app_globals.h"
#include "app/vozur_form.h"
#include "estimate/formula/expr_module.h"
#include "plan/draw/plan_draw.h"
#include "program/settings_files.h"
#include "plan/model/undo.h"
#include "plan_window_setup.h"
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
    VozurForm& f = OpenBenchStorey(elements);
    // The shipped tatami formula, so the area label shows beside the sizes.
    ExprModule::LoadFormulaFiles();
    gJyousuuExpr = CommonModule::GetIniString(QStringLiteral("PROGRAM"), QStringLiteral("jyousuu"), QString(),
                                              DataHeimenIniPath());
    // The window settles first: a redraw it still owes would hide the labels.
    QCoreApplication::processEvents();
    f.PressButton(QStringLiteral("kInputRoom"));
    MoveTo(f, 0, 0);
    ClickAt(f, 0, 0);
    QCoreApplication::processEvents();
    MoveAndPaint(f, 3640, 2730);
    if (f.curCmd != 1 || f.cmdStep != 1 || !f.SizeLabel(0).Visible || !f.SizeLabel(2).Visible) {
        // Kept: the library keeps the address of the message.
        static std::string why;
        why = QStringLiteral("the box input did not start with its labels (command %1, step %2, formula \"%3\")")
                  .arg(f.curCmd)
                  .arg(f.cmdStep)
                  .arg(gJyousuuExpr)
                  .toStdString();
        state.SkipWithError(why.c_str());
        gJyousuuExpr.clear();
        ExprModule::ClearFormulaTable();
        CloseBenchWindow();
        return;
    }
    bool flip = false;
    for (auto _ : state) {
        // Each move reaches another grid corner, so the rubber band and the
        // labels move; the repaint they ask for is part of the move.
        MoveAndPaint(f, flip ? 3640 : 5460, flip ? 2730 : 4550);
        flip = !flip;
    }
    // The labels were still up at the end: the paint did not hide them.
    state.counters["labels_shown"] = f.SizeLabel(0).Visible && f.SizeLabel(2).Visible;
    state.counters["elements"] = elements;
    gJyousuuExpr.clear();
    ExprModule::ClearFormulaTable();
    CloseBenchWindow();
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
