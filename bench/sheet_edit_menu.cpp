// The edit menu of the real sheet window on a crowded page. A part holds at
// most 32,767 entries, so the page has 32,000 lines.
// Goals (release build):
//   - opening the menu with 5,000 elements selected under 5 ms;
//   - "回転" of 5,000 selected elements (snapshot, turn, handles, redraw)
//     within 1.5 times a bare redraw of the page, measured in the same run
//     (counter "ratio");
//   - the fixture settings dialog opened on a catalogue of 1,000
//     definitions (its tree filled) under 100 ms.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QMenu>
#include <QTemporaryDir>

#include "plan/model/bihin_catalog.h"
#include "platform/draw/printer.h"
#include "platform/ui/comctl.h"
#include "platform/ui/menu.h"
#include "platform/vb/numeric.h"
#include "program/program_globals.h"
#include "sheets/document/cad_module.h"
#include "sheets/editor/cad_form.h"
#include "sheets/tools/bihin_settei_form.h"
#include "sheet_bench_page.h"
#include "window_bench_main.h"

namespace {

using namespace CADModule;

struct CrowdedPage {
    QTemporaryDir data;

    CrowdedPage()
    {
        OpenBlankPlanPage(data.path());
        BenchRandom next(7);
        for (int i = 0; i < 32000; ++i) {
            const PlanPoint a{next(21000) + 1000, next(14000) + 1000};
            AddLineElement(a, {a.x + next(1500) - 750, a.y + next(1500) - 750}, 0, 0, 0);
        }
        CADForm& f = ShowSheetWindow(1600, 1000);
        f.NewCommand(11);
        // NewCommand starts afresh: the selection is made again.
        for (int16_t i = 0; i < 5000; ++i)
            SetElementSelected(i, 1);
        f.RemakeSelectMark();
    }
    ~CrowdedPage() { CloseSheetWindow(); }
};

void BM_OpenEditMenu(benchmark::State& state)
{
    CrowdedPage page;
    CADForm& f = *CADForm::existing();
    QMenu* menu = f.mnu(QStringLiteral("mnuPopup")).menu();
    for (auto _ : state)
        emit menu->aboutToShow();
    if (CountSelectedElements() != 5000)
        state.SkipWithError("not 5,000 selected");
}
BENCHMARK(BM_OpenEditMenu)->Unit(benchmark::kMillisecond);

// The steps of "回転" after the dialog's OK.
void BM_RotateFiveThousand(benchmark::State& state)
{
    CrowdedPage page;
    CADForm& f = *CADForm::existing();
    double turn = 0, bare = 0;
    int n = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        SaveUndo();
        float cx = 0, cy = 0;
        GetSelectionCenter(cx, cy);
        RotateSelection(vb::CLng(cx), vb::CLng(cy), 0.3, -1);
        f.RemakeSelectMark();
        f.AllDraw();
        turn += double(t.nsecsElapsed());
        state.PauseTiming();
        t.restart();
        f.AllDraw();
        bare += double(t.nsecsElapsed());
        ++n;
        state.ResumeTiming();
    }
    state.counters["ratio"] = n && bare > 0 ? turn / bare : 0;
    if (CountSelectedElements() != 5000)
        state.SkipWithError("not 5,000 selected");
}
BENCHMARK(BM_RotateFiveThousand)->Unit(benchmark::kMillisecond);

// Ten folders of 100 catalogue fixtures each.
void BM_FillFixtureSettings(benchmark::State& state)
{
    gBihinDef.erase();
    gBihinFolder = BihinFolderTable{};
    const char* icons[] = {"kKitchenI", "kKitchenL", "kKitchenTable", "kToilet", "kBathtub",
                           "kBed", "kReceptionSet", "kGetabako", "kSenmendai", "kCabinet"};
    gBihinFolder.Count = 10;
    gBihinFolder.Rec.redim(10);
    for (int16_t i = 0; i < 10; ++i) {
        BihinFolder& f = gBihinFolder.Rec[i];
        f.IconKey = QString::fromLatin1(icons[i]);
        f.Name = QStringLiteral("folder%1").arg(i);
        f.SectionKey = f.IconKey;
        for (int j = 0; j < 100; ++j) {
            const int16_t at = BihinModule::AddBihinDefToFolder(i);
            const int16_t d = f.Items[at];
            gBihinDef[d] = BihinDef();
            gBihinDef[d].Name = QStringLiteral("fixture%1").arg(d);
            gBihinDef[d].SymbolFile = QStringLiteral("f%1.qsp").arg(d);
            gBihinDef[d].Category = i;
            gBihinDef[d].Code = int16_t(200 + d);
        }
    }
    int nodes = 0;
    for (auto _ : state) {
        BihinSetteiForm& f = BihinSetteiForm::instance();
        f.load();
        nodes = f.TreeView1->NodeCount();
        BihinSetteiForm::unload();
    }
    if (nodes != 1010)
        state.SkipWithError("not every node shown");
    gBihinDef.erase();
    gBihinFolder = BihinFolderTable{};
}
BENCHMARK(BM_FillFixtureSettings)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunWindowBenchmarks(argc, argv);
}
