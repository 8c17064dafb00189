// Loading a 4096 x 2048 JPEG environment map at a quarter of its size (goal:
// under 300 ms), with libjpeg-turbo's djpeg -scale 1/4 timed beside it.
#include <benchmark/benchmark.h>

#include <chrono>

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

#include "model3d/store/env_map.h"
#include "platform/sys/images.h"
#include "platform/sys/process.h"

namespace {

using Clock = std::chrono::steady_clock;

// A synthetic panorama is saved once as a JPEG in a temporary directory. Each pass clears the map
// held by the module, then times its loading by hand. Afterwards the external tool, if it is
// found, decodes the same file, and the best times of both go into the counters.
struct Panorama {
    QTemporaryDir dir;
    QString path;
    Panorama()
    {
        QImage img(4096, 2048, QImage::Format_RGB32);
        for (int y = 0; y < 2048; ++y) {
            // Two gradients, one for each half, with stripes along x. All channels stay within 0
            // to 255: the largest varying red value is 60 + 1023 / 8 = 187.
            auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < 4096; ++x)
                row[x] = y < 1024 ? qRgb(60 + y / 8, 120 + (x % 256) / 4, 230) : qRgb(100, 90 + (y - 1024) / 16, 60 + (x % 512) / 8);
        }
        path = dir.filePath(QStringLiteral("envmap.jpg"));
        platform::SaveImage(img, path);
    }
};

void BM_LoadEnvMap(benchmark::State& state)
{
    static Panorama pano;
    double best = 1e30;
    for (auto _ : state) {
        // Clearing comes before the clock starts, so each pass begins without a map and the
        // clearing isn't counted.
        TDX3Module::ClearEnvMap();
        const auto t0 = Clock::now();
        TDX3Module::LoadEnvMap(pano.path);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        best = std::min(best, ms);
        state.SetIterationTime(ms / 1000);
    }
    // Stays at -1 in the counters when the tool isn't on the path.
    double djpeg = -1;
    const QString tool = platform::FindInPath(QStringLiteral("djpeg"));
    if (!tool.isEmpty()) {
        djpeg = 1e30;
        for (int round = 0; round < 3; ++round) {
            const auto t0 = Clock::now();
            // This time includes starting the process and writing the output file, which the
            // in-process load doesn't have.
            platform::RunAndWait(tool, {QStringLiteral("-scale"), QStringLiteral("1/4"), QStringLiteral("-outfile"),
                                        pano.dir.filePath(QStringLiteral("out.ppm")), pano.path});
            djpeg = std::min(djpeg, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
    }
    state.counters["ours_ms"] = best;
    state.counters["djpeg_ms"] = djpeg;
    state.counters["width"] = gEnvWidth;
}
BENCHMARK(BM_LoadEnvMap)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
