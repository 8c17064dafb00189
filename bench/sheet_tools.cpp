// The sheet tools on a crowded page: mouse moves through the real window.
// A part holds at most 32,767 entries, so the crowded page has 30,000
// entries (25,000 lines and 5,000 five-point polylines: 75,000 vertices).
// Goals (release build):
//   - a mouse move of the segment tool with Ctrl held (nearest vertex over
//     the whole page, rubber line and size label) under 2 ms;
//   - a hover of the select tool (hit test of the page) under 1 ms;
//   - a mouse move that stays inside one grid cell under 20 us;
//   - the pick handles of 5,000 selected lines (RemakeSelectMark) under 50 ms.
#include <benchmark/benchmark.h>

#include <QMouseEvent>
#include <QTemporaryDir>

#include "platform/draw/picturebox.h"
#include "platform/draw/printer.h"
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
        BenchRandom next(11);
        vb::Array<PlanPoint> pts(4);
        for (int i = 0; i < 30000; ++i) {
            const PlanPoint a{next(21000) + 1000, next(14000) + 1000};
            if (i % 6 != 5) {
                AddLineElement(a, {a.x + next(1500) - 750, a.y + next(1500) - 750}, 0, 0, 0);
            } else {
                for (int p = 0; p < 5; ++p)
                    pts[p] = {a.x + p * 200, a.y + (p % 2) * 200};
                AddPolylineElement(pts, 5, 0, 0, 1, 0);
            }
        }
        ShowSheetWindow(1600, 1000);
    }
    ~CrowdedPage()
    {
        CloseSheetWindow();
    }
    static void move(double x, double y, Qt::KeyboardModifiers m)
    {
        CADForm& f = *CADForm::existing();
        const QPointF p = f.Picture1->toPixel(x, y);
        QMouseEvent e(QEvent::MouseMove, p, f.Picture1->mapToGlobal(p), Qt::NoButton, Qt::NoButton, m);
        QCoreApplication::sendEvent(f.Picture1, &e);
    }
    static void press(double x, double y)
    {
        CADForm& f = *CADForm::existing();
        const QPointF p = f.Picture1->toPixel(x, y);
        QMouseEvent e(QEvent::MouseButtonPress, p, f.Picture1->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(f.Picture1, &e);
    }
};

void BM_SegmentToolMoveWithCtrl(benchmark::State& state)
{
    CrowdedPage page;
    CADForm& f = *CADForm::existing();
    f.NewCommand(23);
    CrowdedPage::press(5000, 5000);
    int k = 0;
    for (auto _ : state) {
        CrowdedPage::move(k % 2 ? 8000 : 12000, 7000, Qt::ControlModifier);
        ++k;
    }
    if (f.ToolState != 24)
        state.SkipWithError("the segment tool did not take its first point");
}
BENCHMARK(BM_SegmentToolMoveWithCtrl)->Unit(benchmark::kMicrosecond);

void BM_SelectToolHover(benchmark::State& state)
{
    CrowdedPage page;
    CADForm& f = *CADForm::existing();
    f.NewCommand(11);
    int k = 0;
    for (auto _ : state) {
        CrowdedPage::move(k % 2 ? 8000 : 12000, 7000, {});
        ++k;
    }
}
BENCHMARK(BM_SelectToolHover)->Unit(benchmark::kMicrosecond);

void BM_MoveInsideOneGridCell(benchmark::State& state)
{
    CrowdedPage page;
    CADForm& f = *CADForm::existing();
    f.NewCommand(23);
    CrowdedPage::press(5000, 5000);
    CrowdedPage::move(8000, 7000, {});
    int k = 0;
    for (auto _ : state) {
        CrowdedPage::move(k % 2 ? 8000 : 8010, 7000, {});
        ++k;
    }
}
BENCHMARK(BM_MoveInsideOneGridCell)->Unit(benchmark::kMicrosecond);

void BM_HandlesOfFiveThousandSelectedLines(benchmark::State& state)
{
    CrowdedPage page;
    CADForm& f = *CADForm::existing();
    for (int16_t i = 0, n = 0; n < 5000; ++i)
        if (gCadPart[GetCurrentPart()].Elems[i].Type == kCadEntryLine) {
            SetElementSelected(i, 1);
            ++n;
        }
    for (auto _ : state) {
        f.RemakeSelectMark();
        benchmark::DoNotOptimize(f.HandleCount);
    }
    if (f.HandleCount != 10000)
        state.SkipWithError("not 10,000 handles");
}
BENCHMARK(BM_HandlesOfFiveThousandSelectedLines)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunWindowBenchmarks(argc, argv);
}
