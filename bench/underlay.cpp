// Underlays: a 6000 x 4000 picture drawn under a 1920 x 1080 view, against
// the same view without one (goal: within 16 ms of it), for a redraw at one
// zoom (the scaled picture is kept), a pan that moves it on every redraw, a
// pan zoomed in far enough that only the part in view is drawn, and zooming.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QTemporaryDir>

#include "elements/fixtures/shitazu_module.h"
#include "platform/draw/canvas.h"
#include "platform/io/ini.h"
#include "window_bench_main.h"

namespace {

struct Scene {
    QTemporaryDir dir;
    Scene()
    {
        QImage img(6000, 4000, QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                img.setPixel(x, y, qRgb(x & 255, y & 255, (x ^ y) & 255));
        img.save(dir.filePath(QStringLiteral("下図1.jpg")), "JPEG", 95);
        platform::WritePrivateProfileString(QStringLiteral("INFO"), QStringLiteral("RECT"),
                                            QStringLiteral("0.00,0.00,24000.00,16000.00"),
                                            dir.filePath(QStringLiteral("下図1.ini")));
        ShitazuModule::InitShitazu(dir.path());
    }
};

enum class Move { Still, Pan, Zoom };

// mmPerPixel 14 puts the whole picture on about 1714 x 1143 pixels (scaled
// once per zoom and kept); at 3 it covers some 8000 x 5300, so only the part
// in view is taken on each redraw.
void redraw(benchmark::State& state, bool withUnderlay, Move move, double mmPerPixel = 14.0)
{
    static Scene scene;
    ShitazuModule::ShowShitazu(1, 0, withUnderlay);
    QImage view(1920, 1080, QImage::Format_RGB32);
    platform::ImageCanvas c(&view);
    int i = 0;
    for (auto _ : state) {
        const int k = i++ % 50;
        const double left = move == Move::Pan ? -2000 + k * 40 * mmPerPixel / 14 : -2000;
        const double scale = move == Move::Zoom ? mmPerPixel * (1 + (k & 1) * 0.1) : mmPerPixel;
        c.Scale(left, -1000, left + 1920 * scale, -1000 + 1080 * scale);
        c.Cls();
        ShitazuModule::DrawShitazu(c, 1);
        c.hDC().GdiFlush();
        benchmark::DoNotOptimize(view.constBits());
    }
}

void BM_RedrawWithoutUnderlay(benchmark::State& s) { redraw(s, false, Move::Still); }
void BM_RedrawWithUnderlay(benchmark::State& s) { redraw(s, true, Move::Still); }
void BM_PanWithUnderlay(benchmark::State& s) { redraw(s, true, Move::Pan); }
void BM_PanZoomedInWithUnderlay(benchmark::State& s) { redraw(s, true, Move::Pan, 3.0); }
// Every redraw at another zoom: the picture is scaled again each time.
void BM_ZoomWithUnderlay(benchmark::State& s) { redraw(s, true, Move::Zoom); }
BENCHMARK(BM_RedrawWithoutUnderlay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawWithUnderlay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanWithUnderlay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanZoomedInWithUnderlay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomWithUnderlay)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
