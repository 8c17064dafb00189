// Placing a plan view from the sheet window's view bar.
// Goal (release build): "k1F" on a page of 3,000 elements, with its undo
// snapshot and the page redraw the placement ends with, under 100 ms.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "plan/model/drawing_reset.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "platform/draw/printer.h"
#include "platform/ui/comctl.h"
#include "print/sheet_page_services.h"
#include "program/program_globals.h"
#include "sheets/document/cad_module.h"
#include "sheets/editor/cad_form.h"
#include "sheet_bench_page.h"
#include "window_bench_main.h"

namespace {

using namespace CADModule;

// One room over storey 1's box, as the plan store keeps it.
void firstFloorRoom()
{
    FileIOModule::InitDrawingData();
    const int16_t n = CommonETCModule::AddDrawLink(1);
    DrawNode& d = gDrawNode[n];
    d.Kind = ObjKind::Room;
    d.Points.redim(3);
    d.Points[0] = {0, 0};
    d.Points[1] = {9100, 0};
    d.Points[2] = {9100, 7280};
    d.Points[3] = {0, 7280};
    d.PointCount = 4;
    d.RecIndex = FileIOModule::AllocRoomRec(n);
}

void BM_PlanViewOnAPageOfThreeThousandElements(benchmark::State& state)
{
    QTemporaryDir data;
    gDataFolder = data.path();
    ResetSheetDocumentGlobals();
    platform::SelectCurrentPrinter(platform::kPdfPrinterName);
    firstFloorRoom();
    const int16_t book = FindOrAddBook(QStringLiteral("平面図"));
    const int16_t page = SelectFirstPage(book);
    CadFont font;
    font.Name = QStringLiteral("ＭＳ ゴシック");
    for (int i = 0; i < 3000; ++i) {
        const PlanPoint a{(i % 60) * 300 + 500, (i / 60) * 250 + 500};
        if (i % 3 == 0)
            AddTextElement(a, {a.x + 250, a.y + 200}, QStringLiteral("文字"), font, 0, 0, 0);
        else
            AddLineElement(a, {a.x + 200, a.y + 150}, 1, 0, 0);
    }
    CADForm& f = ShowSheetWindow(1600, 1000);
    platform::ToolbarButton& key = f.Toolbar3->Buttons(QStringLiteral("k1F"));
    for (auto _ : state) {
        f.Toolbar3->clickButton(key);
        state.PauseTiming();
        // Each placement is measured on the same page.
        gCadPart[page].Count = 3000;
        state.ResumeTiming();
    }
    CloseSheetWindow();
    FileIOModule::InitDrawingData();
}
BENCHMARK(BM_PlanViewOnAPageOfThreeThousandElements)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    PrinterModule::InstallPageRendererServices();
    return RunWindowBenchmarks(argc, argv);
}
