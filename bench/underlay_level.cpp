// Levelling a 24-megapixel scan in the underlay set-up window: two clicks on
// the picture in level mode turn it on a canvas grown to hold it and show the
// result (goal under 1 s). Each run opens the scan afresh, outside the timing.
#include <cmath>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTemporaryDir>

#include "elements/fixtures/shitazu_form.h"
#include "platform/draw/picturebox.h"
#include "platform/ui/threed.h"
#include "window_bench_main.h"

namespace {

QString scanFile()
{
    static QTemporaryDir dir;
    static const QString file = [] {
        QImage img(6000, 4000, QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x)
                row[x] = qRgb(x & 255, y & 255, (x ^ y) & 255);
        }
        const QString p = dir.filePath(QStringLiteral("scan.png"));
        img.save(p, "PNG", 100);   // fast to write, lossless to read
        return p;
    }();
    return file;
}

// A click on the picture at image pixel p, as the mouse gives it.
void clickImage(ShitazuForm& f, QPointF p)
{
    const QPointF px = f.Picture1->toPixel(p.x(), p.y());
    const QPointF g = f.Picture1->mapToGlobal(px);
    QMouseEvent down(QEvent::MouseButtonPress, px, g, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.Picture1, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, px, g, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(f.Picture1, &up);
}

ShitazuForm& openScan()
{
    ShitazuForm& f = ShitazuForm::instance();
    f.load();
    QString name = scanFile();
    if (!f.OpenShitazu(name))
        return f;
    f.Picture2->resize(1000 + 17, 700 + 17);
    f.show();
    f.activateWindow();
    QElapsedTimer t;
    t.start();
    while (!f.isActiveWindow() && t.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents();
    f.SSRibbon1[2]->click();   // "回転を補正"
    return f;
}

void BM_LevelTwentyFourMegapixels(benchmark::State& state)
{
    int bad = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ShitazuForm& f = openScan();
        if (f.mode() != 2 || f.workingImage().size() != QSize(6000, 4000)) {
            state.SkipWithError("the scan did not open in level mode");
            break;
        }
        // A line 3 degrees off the horizontal across most of the picture.
        clickImage(f, {500, 2000});
        state.ResumeTiming();
        clickImage(f, {5500, 2000 + 5000 * std::tan(3 * 3.14159265358979 / 180)});
        QCoreApplication::processEvents();
        state.PauseTiming();
        if (f.mode() != 3 || f.workingImage().width() <= 6000)
            ++bad;
        ShitazuForm::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    if (bad)
        state.SkipWithError("the picture was not turned");
    state.counters["megapixels"] = 24;
}
BENCHMARK(BM_LevelTwentyFourMegapixels)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
