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
    VozurForm& f = OpenBenchStorey(elements);
    // A closed plot of 200 vertices round the storey's middle.
    const double cx = 18200, cy = 14560, r = 20000;
    const int16_t plot = CommonETCModule::AddDrawLink(11);
    DrawNode& d = gDrawNode[plot];
    d.Kind = ObjKind::Site;
    d.Code = 0;
    d.Points.redim(200);
    for (int i = 0; i <= 200; ++i) {
        const double a = 2 * kPi * (i % 200) / 200;
        d.Points[i] = {int32_t(std::lround(cx + r * std::cos(a))), int32_t(std::lround(cy + r * std::sin(a)))};
    }
    d.PointCount = 201;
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
    state.counters["vertices"] = 200;
    state.counters["elements"] = elements;
    f.CancelCommand(0);
    CloseBenchWindow();
}
BENCHMARK(BM_SiteDragTwoHundredVertices)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
