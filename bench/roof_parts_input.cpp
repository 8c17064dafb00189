// Placing on a storey of about 1,000 elements (goal under 8 ms a mouse move):
// a fitting's mouse move before the click (edge search, line and size label),
// a fitting's side choice that flips its XOR preview on every move, and a
// dormer's mouse move over the roof planes (plane search, XOR preview);
// each with the repaint it asks for.
#include <benchmark/benchmark.h>

#include "elements/fittings/tategu_select_form.h"
#include "app/editing/edit_tategu.h"
#include "plan/model/kind_records.h"
#include "plan_window_setup.h"
#include "window_bench_main.h"

namespace {

VozurForm& openForFittings(int& elements)
{
    VozurForm& f = OpenBenchStorey(elements);
    gGridPitch = 10;
    gModule = 10;
    gKabeAtu = {120, 60};
    gTateguWModify = 0;
    gCurTategu.TypeCode = 0;
    gCurTategu.PanelCount = 2;
    gCurTategu.Width = 600;
    f.CmdInputTategu();
    // A width on the palette: one click places the fitting.
    TateguHost().SetTateguInputMode(0);
    TateguHost().SetCurTateguWidth(600);
    return f;
}

void BM_FittingEdgeSearchMove(benchmark::State& state)
{
    int elements = 0;
    VozurForm& f = openForFittings(elements);
    bool flip = false;
    for (auto _ : state) {
        // Near a room edge deep inside the storey, at another spot each time.
        MoveAndPaint(f, flip ? 9100 + 700 : 9100 + 1100, 5460 + 30);
        flip = !flip;
    }
    state.counters["step"] = f.cmdStep;
    state.counters["elements"] = elements;
    f.CancelCommand(0);
    CloseBenchWindow();
}
BENCHMARK(BM_FittingEdgeSearchMove)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FittingSideFlipMove(benchmark::State& state)
{
    int elements = 0;
    VozurForm& f = openForFittings(elements);
    MoveTo(f, 9100 + 900, 5460 + 30);
    ClickAt(f, 9100 + 900, 5460 + 30);
    if (f.cmdStep != 1) {
        state.SkipWithError("the click placed no fitting");
        CloseBenchWindow();
        return;
    }
    bool flip = false;
    for (auto _ : state) {
        // Across the edge: the opening side changes, so the preview is
        // erased and drawn again.
        MoveAndPaint(f, 9100 + 900, flip ? 5460 + 300 : 5460 - 300);
        flip = !flip;
    }
    state.counters["elements"] = elements;
    f.CancelCommand(0);
    CloseBenchWindow();
}
BENCHMARK(BM_FittingSideFlipMove)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DormerMove(benchmark::State& state)
{
    int elements = 0;
    VozurForm& f = OpenBenchStorey(elements);
    // The two planes over the storey drain to their outer eaves.
    int planes = 0;
    ForEachOnList(10, [&](int16_t n) {
        DrawNode& d = gDrawNode[n];
        YanePlaneRec& r = gYaneRec[d.RecIndex];
        r.Pitch = 4;
        const bool lower = d.Points[0].y < 0;
        r.EaveStart = lower ? d.Points[0] : d.Points[2];
        r.EaveEnd = lower ? d.Points[1] : d.Points[3];
        ++planes;
    });
    f.CmdDoumaInput();
    bool flip = false;
    for (auto _ : state) {
        // From one plane to the other and back.
        MoveAndPaint(f, flip ? 9100 : 18200, flip ? 5460 : 23660);
        flip = !flip;
    }
    state.counters["step"] = f.cmdStep;
    state.counters["planes"] = planes;
    state.counters["elements"] = elements;
    f.CancelCommand(0);
    CloseBenchWindow();
}
BENCHMARK(BM_DormerMove)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
