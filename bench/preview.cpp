// The plan print preview: a redraw of an A4 page with two storey plans,
// four elevations from their cached pictures and the area table, and that
// page with the perspective printed to PDF.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include "../tests/app/sample_house.h"
#include "plan/geometry/view_mapping.h"
#include "plan/model/grid_table.h"
#include "platform/draw/printer.h"
#include "print/preview/preview_vozur_form.h"
#include "print/sheet_page_services.h"
#include "program/program_globals.h"
#include "window_bench_main.h"

namespace {

PreviewVozurForm& openPage(QTemporaryDir& dir)
{
    gDataFolder = dir.path();
    PrinterModule::InstallPageRendererServices();
    CommonModule::InitHypotTable();
    platform::SelectCurrentPrinter(platform::kPdfPrinterName);
    platform::CurrentPrinter().setOutputFileName(dir.filePath(QStringLiteral("bench.pdf")));
    SampleHouse::Build(4, 3, 2);
    gModule = 910;
    PreviewVozurForm& f = PreviewVozurForm::instance();
    f.SetMode(1);
    f.show();
    f.Picture1->setGeometry(1, 1, 1000, 1400);
    f.KaiShow = 3;
    f.KaiRect[1] = {5000, 0, 5000 + f.KaiRect[1].x2, f.KaiRect[1].y2};
    f.ViewShow = 15;
    f.MensekiShow = 1;
    // Elevations as cached pictures, one under the other.
    for (int i = 0; i < 4; ++i) {
        f.ViewRect[std::size_t(i)] = {0, 4000 + i * 2500, 6000, 6000 + i * 2500};
        f.Picture4[std::size_t(i)]->QWidget::resize(400, 130);
        f.Picture4[std::size_t(i)]->Image().fill(Qt::lightGray);
    }
    f.ViewCached = 15;
    f.MensekiRect = {7000, 4000, 0, 0};
    return f;
}

void BM_PreviewDrawAll(benchmark::State& state)
{
    QTemporaryDir dir;
    PreviewVozurForm& f = openPage(dir);
    for (auto _ : state)
        f.DrawAll();
    PreviewVozurForm::unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
BENCHMARK(BM_PreviewDrawAll)->Unit(benchmark::kMillisecond);

void BM_PreviewPrintToPdf(benchmark::State& state)
{
    QTemporaryDir dir;
    PreviewVozurForm& f = openPage(dir);
    f.SetPersBound(0, 0, 4000, 3000, QImage());
    f.ViewShow = 31;
    for (auto _ : state) {
        int16_t a = 0, b = 0;
        f.PrintAll(a, b);
    }
    PreviewVozurForm::unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
BENCHMARK(BM_PreviewPrintToPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
