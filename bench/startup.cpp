// Start-up of vozur to the shown plan window (offscreen), with the shipped
// sample house (two storeys of rooms, fittings, stair, fixtures, roofs and
// site) named on the command line.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/start_module.h"
#include "app/vozur_form.h"
#include "window_bench_main.h"

static void BM_StartToShownPlanWindow(benchmark::State& state)
{
    QTemporaryDir dir;
    // A copy: the program may write beside the drawing it opened.
    const QString path = dir.path() + QStringLiteral("/サンプルプラン.qsz");
    if (!QFile::copy(QStringLiteral(VOZUR_SOURCE_DIR "/data/program/物件/図面/サンプルプラン.qsz"), path)) {
        state.SkipWithError("cannot copy the sample house");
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
