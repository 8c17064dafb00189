// The plan print preview of the three-storey sample house: the plan page
// opened as the File menu's 平面図 opens it, with the three storeys and the
// area table switched on; a redraw of that page with the four elevations
// from their cached pictures; the page printed to PDF; and the elevations of
// the built model rendered for the screen and for the paper.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "../tests/app/sample_house.h"
#include "../tests/support/master_db.h"
#include "../tests/support/pdf_answer.h"
#include "estimate/areas/area_table.h"
#include "model3d/builders/build_driver.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/td_class.h"
#include "plan/geometry/view_mapping.h"
#include "plan/model/grid_table.h"
#include "platform/draw/printer.h"
#include "platform/sys/database.h"
#include "platform/ui/comctl.h"
#include "print/preview/preview_vozur_form.h"
#include "print/sheet_page_services.h"
#include "program/program_globals.h"
#include "window_bench_main.h"

namespace {

// The house, its estimate database and the PDF printer, once per benchmark.
bool setUp(QTemporaryDir& dir)
{
    gDataFolder = dir.path();
    PrinterModule::InstallPageRendererServices();
    CommonModule::InitHypotTable();
    platform::SelectCurrentPrinter(platform::kPdfPrinterName);
    platform::CurrentPrinter().setOutputFileName(dir.filePath(QStringLiteral("bench.pdf")));
    gMasterDBPath = dir.filePath(QStringLiteral("qs_Engine3.mfl"));
    if (!MakeMasterDatabase(gMasterDBPath))
        return false;
    SampleHouse::Build(4, 3, 3);
    // Rooms of floor area, so that the area table has rows.
    for (int16_t list = 1; list <= 3; ++list)
        ForEachOnList(list, [](int16_t n) {
            if (IsKindOf(gDrawNode[n], ObjKind::Room))
                gDrawNode[n].Code = int16_t(gDrawNode[n].Code | 0x40);
        });
    gModule = 910;
    // The box of the house's model, for the elevations' frames; their
    // pictures are the cached ones below.
    TDModule::SetModelBounds(0, 0, 0, 7280, 9000, 5460);
    return true;
}

void press(PreviewVozurForm& f, const char* key)
{
    f.Toolbar1->clickButton(f.Toolbar1->Buttons(QString::fromLatin1(key)));
}

// What the menu item does up to the shown page, then the user's three
// storey keys and the area table key.
PreviewVozurForm& openPlanPage()
{
    RoomModule::CalcAreaTable();
    PreviewVozurForm& f = PreviewVozurForm::instance();
    f.SetMode(0);
    f.resize(1000, 800);
    f.show();
    QCoreApplication::processEvents();
    for (const char* k : {"k1F", "k2F", "k3F", "kMenseki"})
        press(f, k);
    QCoreApplication::processEvents();
    return f;
}

void closeWindow()
{
    PreviewVozurForm::unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The storeys side by side, the elevations as cached pictures under them.
void layOut(PreviewVozurForm& f)
{
    f.KaiRect[1] = {4500, 0, 4500 + f.KaiRect[1].x2, f.KaiRect[1].y2};
    f.KaiRect[2] = {0, 3500, f.KaiRect[2].x2, 3500 + f.KaiRect[2].y2};
    for (int i = 0; i < 4; ++i) {
        f.ViewRect[std::size_t(i)] = {0, 7000 + i * 2200, 6000, 8800 + i * 2200};
        f.Picture4[std::size_t(i)]->QWidget::resize(400, 130);
        f.Picture4[std::size_t(i)]->Image().fill(Qt::lightGray);
    }
    f.ViewShow = 15;
    f.ViewCached = 15;
    f.MensekiRect = {7000, 4000, 0, 0};
}

void BM_PreviewOpenPlanPage(benchmark::State& state)
{
    QTemporaryDir dir;
    if (!setUp(dir)) {
        state.SkipWithError("no estimate database");
        return;
    }
    for (auto _ : state) {
        PreviewVozurForm& f = openPlanPage();
        benchmark::DoNotOptimize(f.MensekiRowsShown);
        state.PauseTiming();
        closeWindow();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PreviewOpenPlanPage)->Unit(benchmark::kMillisecond);

void BM_PreviewDrawAll(benchmark::State& state)
{
    QTemporaryDir dir;
    if (!setUp(dir)) {
        state.SkipWithError("no estimate database");
        return;
    }
    PreviewVozurForm& f = openPlanPage();
    layOut(f);
    for (auto _ : state)
        f.DrawAll();
    closeWindow();
}
BENCHMARK(BM_PreviewDrawAll)->Unit(benchmark::kMillisecond);

void BM_PreviewPrintToPdf(benchmark::State& state)
{
    QTemporaryDir dir;
    // The PDF printer's question where to write, answered as a user would.
    platform::ScopedUiHandler ui(std::make_shared<PdfAnsweringUiHandler>(dir.filePath(QStringLiteral("bench.pdf"))));
    if (!setUp(dir)) {
        state.SkipWithError("no estimate database");
        return;
    }
    PreviewVozurForm& f = openPlanPage();
    f.KaiRect[1] = {4500, 0, 4500 + f.KaiRect[1].x2, f.KaiRect[1].y2};
    f.KaiRect[2] = {0, 3500, f.KaiRect[2].x2, 3500 + f.KaiRect[2].y2};
    f.MensekiRect = {7000, 4000, 0, 0};
    for (auto _ : state)
        press(f, "kInsatu");
    // A page that was not written is no figure.
    const qint64 bytes = QFileInfo(dir.filePath(QStringLiteral("bench.pdf"))).size();
    if (bytes < 10000)
        state.SkipWithError("no page printed");
    state.counters["pdf_bytes"] = double(bytes);
    closeWindow();
}
BENCHMARK(BM_PreviewPrintToPdf)->Unit(benchmark::kMillisecond);

// The house's real 3D model; false when the build made no faces.
bool buildModel()
{
    Make3DModule::InstallBuildDriver();
    TDClass driver;
    int16_t all = 0;
    TDDriver::Make3DAllData(driver, all);
    return gTDFaceCount > gTDRenderFirst;
}

// The page with its four elevations rendered from the built model: shown
// (each rendered once for the screen) and printed (rendered again for the
// paper, as every print does).
void BM_PreviewElevationsRenderedAndPrinted(benchmark::State& state)
{
    QTemporaryDir dir;
    platform::ScopedUiHandler ui(std::make_shared<PdfAnsweringUiHandler>(dir.filePath(QStringLiteral("bench.pdf"))));
    if (!setUp(dir) || !buildModel()) {
        state.SkipWithError("no model");
        return;
    }
    const bool print = state.range(0) != 0;
    PreviewVozurForm& f = openPlanPage();
    f.KaiRect[1] = {4500, 0, 4500 + f.KaiRect[1].x2, f.KaiRect[1].y2};
    f.KaiRect[2] = {0, 3500, f.KaiRect[2].x2, 3500 + f.KaiRect[2].y2};
    for (int i = 0; i < 4; ++i)
        f.ViewRect[std::size_t(i)] = {0, 7000 + i * 2200, 0, 0};
    f.MensekiRect = {7000, 4000, 0, 0};
    f.ViewShow = 15;
    for (auto _ : state) {
        if (print) {
            press(f, "kInsatu");
        } else {
            f.ViewCached = 0;
            f.DrawAll();
        }
    }
    if (f.ViewCached != 15 && !print)
        state.SkipWithError("no elevation picture");
    if (print && QFileInfo(dir.filePath(QStringLiteral("bench.pdf"))).size() < 10000)
        state.SkipWithError("no page printed");
    closeWindow();
}
BENCHMARK(BM_PreviewElevationsRenderedAndPrinted)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
