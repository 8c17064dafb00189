// Turning the site (command 73) on a storey of about 1,000 elements: a drag
// move of a plot of 200 vertices about its centre, with the axis snap and the
// canvas restored and drawn again on each move, and the repaint (goal under
// 16 ms).
#include <cmath>

#include <benchmark/benchmark.h>

#include "plan/model/kind_records.h"
#include "plan_window_setup.h"
#include "window_bench_main.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

void BM_SiteDragTwoHundredVertices(benchmark::State& state)
{
    int elements = 0;
    // 20 x 17 rooms: 1,059 elements on the storey besides the plot.
    VozurForm& f = OpenBenchStorey(elements, 20, 17);
    // A closed plot of 200 vertices round the storey's middle, stored as a
    // site import stores it: each point once, the last edge back to the first.
    constexpr int kVertices = 200;
    const double cx = 20 * 1820 / 2.0, cy = 17 * 1820 / 2.0, r = 20000;
    const int16_t plot = CommonETCModule::AddDrawLink(11);
    DrawNode& d = gDrawNode[plot];
    d.Kind = ObjKind::Site;
    d.Code = 0;
    d.Points.redim(kVertices - 1);
    for (int i = 0; i < kVertices; ++i) {
        const double a = 2 * kPi * i / kVertices;
        d.Points[i] = {int32_t(std::lround(cx + r * std::cos(a))), int32_t(std::lround(cy + r * std::sin(a)))};
    }
    d.PointCount = kVertices;
    d.RecIndex = FileIOModule::AllocSiteRec(plot);
    f.CmdShikichiKaiten();
    const PlanPoint grab = d.Points[0];
    SendCanvasMouse(f, QEvent::MouseButtonPress, grab.x, grab.y, Qt::LeftButton, Qt::LeftButton);
    int i = 0;
    for (auto _ : state) {
        // Between 3 and 40 degrees, snapping at some and free at others.
        const double a = (3 + (i++ % 38)) * kPi / 180;
        MoveAndPaint(f, cx + r * std::cos(a), cy + r * std::sin(a), Qt::LeftButton);
    }
    SendCanvasMouse(f, QEvent::MouseButtonRelease, grab.x, grab.y, Qt::LeftButton, Qt::NoButton);
    // The release turns the plot: unmoved, the drags were not on it.
    if (gDrawNode[plot].Points[0] == grab)
        state.SkipWithError("the drag did not turn the plot");
    state.counters["vertices"] = gDrawNode[plot].PointCount;
    state.counters["elements"] = elements + 1;
    f.CancelCommand(0);
    CloseBenchWindow();
}
BENCHMARK(BM_SiteDragTwoHundredVertices)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
