// Dimension input in its offset state: one mouse move puts the plan back and
// draws the preview, over a storey of about 1,000 elements on a 1920 x 1080
// canvas (goal: under 8 ms a move).
#include <benchmark/benchmark.h>

#include "../tests/app/sample_house.h"
#include "app/app_globals.h"
#include "app/vozur_form.h"
#include "elements/structure/dimensions/op_sunpou.h"
#include "plan/draw/plan_draw.h"
#include "platform/draw/picturebox.h"
#include "window_bench_main.h"

static void BM_OffsetPreviewMove(benchmark::State& state)
{
    const int elements = SampleHouse::Build(20, 16, 1, 910);
    VozurForm& f = VozurForm::instance();
    f.mainCanvas->resize(1920, 1080);
    f.gDrawLevel = 0;
    f.curKai = 1;
    f.CmdDispFit();
    f.CmdInputSunpou();
    OpSunpouClass& op = dynamic_cast<OpSunpouClass&>(*f.opObject);
    op.MouseMove(0, 0, 0, 0);
    op.MouseDown(1, 0, 0, 0);
    op.MouseMove(0, 0, 3640, 0);
    op.MouseDown(1, 0, 3640, 0);
    float y = -900;
    for (auto _ : state) {
        y = y < -5000 ? -900 : y - 10;   // a new position every move
        op.MouseMove(0, 0, 1000, y);
    }
    state.counters["elements"] = elements;
    VozurForm::unload();
    QCoreApplication::processEvents();
}
BENCHMARK(BM_OffsetPreviewMove)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return RunWindowBenchmarks(argc, argv);
}
