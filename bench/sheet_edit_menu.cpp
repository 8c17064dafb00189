// The edit menu of the real sheet window on a crowded page. A part holds at
// most 32,767 entries, so the page has 32,000 lines.
// Goals (release build):
//   - opening the menu with 5,000 elements selected under 5 ms;
//   - "回転" of 5,000 selected elements (snapshot, turn, handles, redraw)
//     within 1.5 times a bare redraw of the page, measured in the same run
//     (counter "ratio").
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QMenu>
#include <QTemporaryDir>

#include "platform/draw/printer.h"
#include "platform/ui/menu.h"
#include "platform/vb/numeric.h"
#include "program/program_globals.h"
#include "sheets/document/cad_module.h"
#include "sheets/editor/cad_form.h"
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

} // namespace

int main(int argc, char** argv)
{
    return RunWindowBenchmarks(argc, argv);
}
