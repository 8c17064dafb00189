// A kind click on the fitting palette with its look-ups in the estimate
// tables (goal: under 20 ms).
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/app_globals.h"
#include "elements/fittings/tategu_select_form.h"
#include "plan/model/design_outline.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/kind_records.h"
#include "platform/sys/database.h"
#include "platform/ui/comctl.h"
#include "master_db.h"
#include "window_bench_main.h"

namespace {

void BM_KindClick(benchmark::State& state)
{
    // Declared before the form, so it is destroyed after it: the database file stays on disk for
    // as long as the form lives.
    QTemporaryDir dir;
    if (!CreateMasterDatabase(dir.filePath(QStringLiteral("qs_Engine3.mfl")))) {
        state.SkipWithError("no estimate database");
        return;
    }
    gDataFolder = QStringLiteral(VOZUR_SOURCE_DIR "/data");
    // The globals get fixed values before the form loads, so each run starts from the same state.
    gKabeAtu = {120, 60};
    gCurTategu = TateguRec{};
    TateguSelectForm form;
    form.load();
    const char* keys[] = {"Hikichigai", "HikichigaiDo", "KatabirakiDoor", "Demado"};
    int i = 0;
    for (auto _ : state) {
        // The keys take turns, so a click is always on another button than the one before it, and
        // the fifth click is back at the first key. Finding the button by its key is part of the
        // measured time.
        form.Toolbar1->clickButton(form.Toolbar1->Buttons(QString::fromLatin1(keys[i++ % 4])));
        benchmark::DoNotOptimize(gCurTategu.TypeCode);
    }
}
BENCHMARK(BM_KindClick)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
