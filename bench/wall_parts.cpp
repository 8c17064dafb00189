// The outer-wall parts library: making one thumbnail from a large 3D part,
// the removal of coinciding edges that thumbnail makes, and one paint of the
// thumbnail list over twenty photographs.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>

#include "views/kabe_buhin_thumbs.h"
#include "elements/fittings/sumbnail_control.h"
#include "plan/polygons/edge_list.h"
#include "print/sheet_page_services.h"
#include "window_bench_main.h"

namespace {

// 5000 separate squares: 20000 edges, none shared.
QByteArray bigPart()
{
    QByteArray t = "Head {\r\nFaceMax=5000\r\n}\r\n";
    for (int i = 0; i < 5000; ++i) {
        const int x = (i % 100) * 300, h = (i / 100) * 300;
        t += "Face {\r\n";
        for (auto [dx, dh] : {std::pair{0, 0}, {200, 0}, {200, 200}, {0, 200}})
            t += QStringLiteral("Vertex=%1,%2,0\r\n").arg(x + dx).arg(h + dh).toLatin1();
        t += "}\r\n";
    }
    return t;
}

void BM_Thumbnail20kEdges(benchmark::State& state)
{
    const QByteArray part = bigPart();
    QByteArray out;
    for (auto _ : state) {
        frmKabeBuhin::BuhinThumbnailText(part, out);
        benchmark::DoNotOptimize(out.size());
    }
}
BENCHMARK(BM_Thumbnail20kEdges)->Unit(benchmark::kMillisecond);

// A 100 x 50 grid of touching squares: 20000 edges, the inner sides each
// there twice in opposite directions, some a few millimetres off.
void BM_DuplicateEdges20k(benchmark::State& state)
{
    GaisyuModule::InitEdgeList();
    for (int i = 0; i < 5000; ++i) {
        const int x = (i % 100) * 300, y = (i / 100) * 300, d = i % 7 == 0 ? 3 : 0;
        const std::vector<PlanPoint> sq{{x, y}, {x + 300 + d, y}, {x + 300, y + 300 - d}, {x, y + 300}};
        GaisyuModule::AddPolygonEdges(sq, 4, 0);
    }
    const GaisyuEdgeList full = gGaisyuEdges;
    for (auto _ : state) {
        gGaisyuEdges = full;
        GaisyuModule::RemoveDuplicateEdges(10);
        benchmark::DoNotOptimize(gGaisyuEdges.count);
    }
    GaisyuModule::FreeEdgeList();
}
BENCHMARK(BM_DuplicateEdges20k)->Unit(benchmark::kMillisecond);

void BM_ThumbnailList20Jpegs(benchmark::State& state)
{
    QTemporaryDir dir;
    QImage photo(2000, 1500, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(x & 255, y & 255, (x ^ y) & 255));
    for (int i = 0; i < 20; ++i)
        photo.save(dir.filePath(QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'))), "JPEG", 90);
    SumbnailControl c;
    c.resize(5 * 104 + 40, 800);
    c.show();
    c.setPath(dir.path());
    for (auto _ : state) {
        const QPixmap pm = c.Picture1->grab();
        benchmark::DoNotOptimize(pm.width());
    }
}
BENCHMARK(BM_ThumbnailList20Jpegs)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The parts' thumbnails are sheet parts drawn by the page renderer.
    PrinterModule::InstallPageRendererServices();
    return RunWindowBenchmarks(argc, argv);
}
