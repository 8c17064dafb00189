// Fitting symbols of a plan redraw: 1,000 mixed sliding windows and swing
// doors with their options into a full-HD image at 10 mm per pixel
// (goal: under 20 ms).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include <QImage>

#include "app/app_globals.h"
#include "elements/fittings/tategu_module.h"
#include "platform/draw/canvas.h"
#include "window_bench_main.h"

namespace {

// The arguments of one DrawTateguSymbol call, prepared beforehand so that the timed loop spends
// nothing on random numbers.
struct Fitting {
    int16_t kind, maisu, flag, dir;
    int32_t x1, y1, x2, y2, width;
};

std::vector<Fitting> makeFittings()
{
    const int16_t kinds[] = {0, 1, 4, 5, 6, 7, 12, 13};
    const int16_t flags[] = {0, 0x02, 0x12, 0x20, 0x32};
    // The fixed seed repeats the same fittings from run to run. The fields draw from one generator
    // in turn, so adding or reordering a draw changes the fittings that follow. The standard does
    // not fix the distribution's algorithm, so another standard library may give another set.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> x(0, 18000), y(0, 10000), pick(0, 1000);
    std::vector<Fitting> out;
    for (int i = 0; i < 1000; ++i) {
        Fitting f{};
        f.kind = kinds[pick(rng) % 8];
        f.maisu = int16_t(1 + pick(rng) % 4);
        f.flag = flags[pick(rng) % 5];
        f.dir = int16_t(pick(rng) % 4);
        f.x1 = x(rng);
        f.y1 = y(rng);
        const bool across = pick(rng) % 2;
        // One of four lengths: 600, 1055, 1510 or 1965. The fitting lies along x or along y, and
        // its second point is the one with the larger coordinate.
        const int32_t len = 600 + pick(rng) % 4 * 455;
        f.x2 = across ? f.x1 + len : f.x1;
        f.y2 = across ? f.y1 : f.y1 + len;
        f.width = pick(rng) % 2 ? len : 0;
        out.push_back(f);
    }
    return out;
}

void BM_ThousandFittingSymbols(benchmark::State& state)
{
    gKabeAtu = {120, 60};
    gTateguModifyOption = 0;
    const std::vector<Fitting> fittings = makeFittings();
    QImage image(1920, 1080, QImage::Format_RGB32);
    platform::ImageCanvas canvas(&image);
    // 10 units per pixel on both axes. Fittings start at up to 18000 across and 10000 down, so
    // some may run past the image edge.
    canvas.Scale(0, 0, 19200, 10800);
    for (auto _ : state) {
        image.fill(Qt::white);
        for (const Fitting& f : fittings) {
            // The list is const, so each symbol gets its own fresh copies of these values and
            // every pass draws from the same input.
            int16_t dir = f.dir, rec = -1;
            int32_t colour = 0;
            TateguModule::DrawTateguSymbol(canvas, f.kind, f.x1, f.y1, f.x2, f.y2, dir, f.maisu, colour, f.flag,
                                           f.width, rec);
        }
        canvas.hDC().GdiFlush();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_ThousandFittingSymbols)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
