// A full plan redraw (DrawVozur) of a three-storey drawing of about 500
// elements on a 1920 x 1080 canvas, in the select command.
#include <benchmark/benchmark.h>

#include "../tests/app/sample_house.h"
#include "app/app_globals.h"
#include "plan/draw/plan_draw.h"
#include "app/vozur_form.h"
#include "platform/draw/picturebox.h"
#include "window_bench_main.h"

// Each benchmark builds a sample house, sizes the canvas, sets level, command and storey, and fits
// the view before timing bare DrawVozur calls. The fit comes last because it needs the final
// canvas size. The first case runs once for each storey, and the second draws storey 2 under
// another command.
static void BM_DrawVozur(benchmark::State& state)
{
    const int elements = SampleHouse::Build(10, 6, 3, 1820);
    VozurForm& f = VozurForm::instance();
    f.mainCanvas->resize(1920, 1080);
    f.gDrawLevel = 0;
    f.curCmd = 0;
    f.curKai = int16_t(state.range(0));
    f.CmdDispFit();
    for (auto _ : state)
        f.DrawVozur();
    state.counters["elements"] = elements;
    state.counters["scale"] = gViewScaleX;
    VozurForm::unload();
    // Events left over from the unloaded form are handled here, so they don't run during the next
    // case.
    QCoreApplication::processEvents();
}
BENCHMARK(BM_DrawVozur)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_DrawVozurRoofView(benchmark::State& state)
{
    SampleHouse::Build(10, 6, 3, 1820);
    VozurForm& f = VozurForm::instance();
    f.mainCanvas->resize(1920, 1080);
    f.gDrawLevel = 0;
    f.curCmd = 10;
    f.curKai = 2;
    f.CmdDispFit();
    for (auto _ : state)
        f.DrawVozur();
    VozurForm::unload();
    QCoreApplication::processEvents();
}
BENCHMARK(BM_DrawVozurRoofView)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return RunWindowBenchmarks(argc, argv);
}
