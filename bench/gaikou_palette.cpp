// The exterior palette's part tool listing a folder of 500 exterior parts
// (goal under 50 ms): the click that fills the list, picks the last chosen
// part and restarts the part input, which redraws the plan; on an empty
// drawing and on a storey of about 1,000 elements.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/palettes/gaikou_palette.h"
#include "plan_window_setup.h"
#include "platform/ui/comctl.h"
#include "platform/ui/filelists.h"
#include "window_bench_main.h"

namespace {

void partFolder(benchmark::State& state, bool empty)
{
    QTemporaryDir data;
    QDir(data.path()).mkpath(QStringLiteral("外構部品"));
    for (int i = 0; i < 500; ++i) {
        QFile f(data.filePath(QStringLiteral("外構部品/部品%1.qs3").arg(i, 3, 10, QLatin1Char('0'))));
        if (!f.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the part files");
            return;
        }
        f.write("qs3 1\nbound 0 0 0 2000 1500 120\n");
    }
    int elements = 0;
    VozurForm& f = OpenBenchStorey(elements);
    if (empty) {
        FileIOModule::InitDrawingData();
        elements = 0;
    }
    gDataFolder = data.path();
    f.CmdGaikouInput();
    GaikouSelectForm* p = GaikouSelectForm::existing();
    if (!p) {
        state.SkipWithError("no exterior palette");
        CloseBenchWindow();
        return;
    }
    // The part tool is hidden by default; offer it as a configuration would.
    platform::ToolbarButton& input = p->Toolbar1->Buttons(QStringLiteral("kInput"));
    input.setVisible(true);
    input.setEnabled(true);
    for (auto _ : state) {
        p->Toolbar1->clickButton(input);
        state.PauseTiming();
        p->Toolbar1->clickButton(p->Toolbar1->Buttons(QStringLiteral("kBox")));
        state.ResumeTiming();
    }
    state.counters["files"] = p->File1->ListCount();
    state.counters["elements"] = elements;
    f.CancelCommand(0);
    CloseBenchWindow();
}
void BM_PartFolderEmptyDrawing(benchmark::State& s) { partFolder(s, true); }
void BM_PartFolderOnAStorey(benchmark::State& s) { partFolder(s, false); }
BENCHMARK(BM_PartFolderEmptyDrawing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartFolderOnAStorey)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
