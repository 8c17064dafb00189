// Plan-redraw sized workloads on the GDI-style device context.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include <QImage>

#include "platform/draw/canvas.h"
#include "platform/draw/dc.h"
#include "window_bench_main.h"

using namespace platform;

namespace {

// A random but repeatable scene is built once for each benchmark run, outside the timing, and then
// drawn or hit-tested over and over. drawScene sends it through the device context, and planRedraw
// wraps that in a cleared image for each raster operation. The region test uses only the outlines,
// and the canvas case converts the same pixel coordinates to user units.
struct Scene {
    std::vector<std::vector<GdiPoint>> lines, polys;
    std::vector<GdiPoint> texts;
};

// 1000 elements: 600 polylines, 300 filled outlines, 100 texts, spread over
// a full-HD canvas.
Scene makeScene()
{
    Scene s;
    // The fixed seed gives every benchmark and every run the same scene, so their times can be
    // compared.
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> x(0, 1919), y(0, 1079), step(-120, 120);
    for (int i = 0; i < 600; ++i) {
        std::vector<GdiPoint> l;
        // Braces evaluate left to right, so x is drawn before y. Passing the two calls as function
        // arguments would leave their order open and could change the scene.
        GdiPoint p{x(rng), y(rng)};
        for (int k = 0; k < 10; ++k) {
            l.push_back(p);
            // A random walk of up to 120 pixels a step may leave the canvas, so clipping is part
            // of the load.
            p.x += step(rng);
            p.y += step(rng);
        }
        s.lines.push_back(std::move(l));
    }
    for (int i = 0; i < 300; ++i) {
        const GdiPoint c{x(rng), y(rng)};
        std::vector<GdiPoint> poly;
        for (int k = 0; k < 8; ++k) {
            const double a = k * 2 * 3.14159265 / 8;
            // An octagon with radii of 60 and 40 pixels, truncated to whole pixels: k = 0 gives
            // (c.x + 60, c.y) and k = 1 gives (c.x + 42, c.y + 28).
            poly.push_back(GdiPoint{c.x + static_cast<int>(60 * std::cos(a)), c.y + static_cast<int>(40 * std::sin(a))});
        }
        s.polys.push_back(std::move(poly));
    }
    for (int i = 0; i < 100; ++i)
        s.texts.push_back(GdiPoint{x(rng), y(rng)});
    return s;
}

void drawScene(Dc& dc, const Scene& s, int rop)
{
    dc.SetROP2(rop);
    dc.SelectPen(CreatePen(PS_SOLID, 1, 0x202020));
    for (const auto& l : s.lines)
        dc.Polyline(l.data(), static_cast<int>(l.size()));
    dc.SelectBrush(CreateSolidBrush(0xC0E0F0));
    dc.SelectPen(ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_JOIN_MITER, 3, LogBrush{BS_SOLID, 0x000080, 0}));
    for (const auto& p : s.polys)
        dc.Polygon(p.data(), static_cast<int>(p.size()));
    LogFont lf;
    // By the GDI convention a negative height asks for the character height and not the cell
    // height.
    lf.height = -14;
    lf.faceName = QStringLiteral("ＭＳ ゴシック");
    dc.SelectFont(lf);
    dc.SetBkMode(TRANSPARENT);
    for (const auto& t : s.texts)
        dc.TextOut(t.x, t.y, QStringLiteral("洋室 6.0帖"));
    // Drawing that the context may still hold back must be in the image before the caller looks at
    // its pixels.
    dc.GdiFlush();
}

// The scene redrawn on a cleared full-HD image in one raster operation.
void planRedraw(benchmark::State& state, int rop)
{
    const Scene s = makeScene();
    QImage im(1920, 1080, QImage::Format_RGB32);
    Dc dc(&im);
    for (auto _ : state) {
        // Clearing is timed with the drawing. It can't be dropped for the XOR case, where drawing
        // the same scene a second time would cancel the first.
        im.fill(0xFFFFFFFFu);
        drawScene(dc, s, rop);
        benchmark::DoNotOptimize(im.constBits());
    }
}

void BM_PlanRedrawCopyPen(benchmark::State& state) { planRedraw(state, R2_COPYPEN); }
BENCHMARK(BM_PlanRedrawCopyPen)->Unit(benchmark::kMillisecond);

void BM_PlanRedrawXor(benchmark::State& state) { planRedraw(state, R2_XORPEN); }
BENCHMARK(BM_PlanRedrawXor)->Unit(benchmark::kMillisecond);

void BM_PolygonRegionHitTest(benchmark::State& state)
{
    const Scene s = makeScene();
    int hits = 0;
    for (auto _ : state) {
        for (const auto& p : s.polys) {
            const Region r = CreatePolygonRgn(p.data(), static_cast<int>(p.size()), WINDING);
            // Point 0 lies 60 pixels right of the centre, so 30 to its left is halfway between the
            // centre and the edge, a point inside the outline.
            hits += PtInRegion(r, p[0].x - 30, p[0].y);
        }
    }
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_PolygonRegionHitTest)->Unit(benchmark::kMicrosecond);

// The same kind of load through the VB methods in user scale units.
void BM_CanvasLinesAndCircles(benchmark::State& state)
{
    const Scene s = makeScene();
    QImage im(1920, 1080, QImage::Format_RGB32);
    ImageCanvas canvas(&im);
    // Pixel (100, 50) becomes user point (1000, 10300), as the conversions below compute it.
    canvas.Scale(0, 10800, 19200, 0); // tenths of a pixel, y up
    for (auto _ : state) {
        canvas.Cls();
        for (const auto& l : s.lines)
            for (size_t k = 1; k < l.size(); ++k)
                canvas.Line(l[k - 1].x * 10.0, 10800 - l[k - 1].y * 10.0, l[k].x * 10.0, 10800 - l[k].y * 10.0, 0x202020);
        for (const auto& p : s.polys)
            canvas.Circle(p[0].x * 10.0, 10800 - p[0].y * 10.0, 300, 0x000080);
        canvas.hDC().GdiFlush();
        benchmark::DoNotOptimize(im.constBits());
    }
}
BENCHMARK(BM_CanvasLinesAndCircles)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
