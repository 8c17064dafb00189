// Underlays: a 6000 x 4000 picture drawn under a 1920 x 1080 view, against
// the same view without one, for a redraw at one zoom (the scaled picture is
// kept) and for a pan that moves it on every redraw.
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

void redraw(benchmark::State& state, bool withUnderlay, bool pan)
{
    static Scene scene;
    ShitazuModule::ShowShitazu(1, 0, withUnderlay);
    QImage view(1920, 1080, QImage::Format_RGB32);
    platform::ImageCanvas c(&view);
    int i = 0;
    for (auto _ : state) {
        const double left = pan ? -2000 + (i++ % 50) * 40 : -2000;
        c.Scale(left, -1000, left + 1920 * 14.0, -1000 + 1080 * 14.0);
        c.Cls();
        ShitazuModule::DrawShitazu(c, 1);
        c.hDC().GdiFlush();
        benchmark::DoNotOptimize(view.constBits());
    }
}

void BM_RedrawWithoutUnderlay(benchmark::State& s) { redraw(s, false, false); }
void BM_RedrawWithUnderlay(benchmark::State& s) { redraw(s, true, false); }
void BM_PanWithUnderlay(benchmark::State& s) { redraw(s, true, true); }
BENCHMARK(BM_RedrawWithoutUnderlay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawWithUnderlay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanWithUnderlay)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
