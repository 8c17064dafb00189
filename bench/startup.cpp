// Start-up of vozur to the shown plan window (offscreen), with a drawing of
// three storeys named on the command line.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include "../tests/app/sample_house.h"
#include "app/start_module.h"
#include "app/vozur_form.h"
#include "plan/model/file_io.h"
#include "window_bench_main.h"

static void BM_StartToShownPlanWindow(benchmark::State& state)
{
    QTemporaryDir dir;
    SampleHouse::Build();
    const QString path = dir.path() + QStringLiteral("/house.qsz");
    if (FileIOModule::WriteDrawingFile(path, false) != 0) {
        state.SkipWithError("cannot write the sample drawing");
        return;
    }
    StartModule::StartOptions opt;
    opt.singleInstance = false;
    const QString cwd = QDir::currentPath();
    for (auto _ : state) {
        const int r = StartModule::Main(path, opt);
        if (r != -1 || !VozurForm::existing() || !VozurForm::existing()->isVisible()) {
            state.SkipWithError("the plan window did not come up");
            break;
        }
        state.PauseTiming();
        VozurForm::unload();
        QCoreApplication::processEvents();
        QDir::setCurrent(cwd);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartToShownPlanWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return RunWindowBenchmarks(argc, argv);
}
