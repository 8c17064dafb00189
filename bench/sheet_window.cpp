// The sheet window's page draw and its print job.
// Goals (release build):
//   - AllDraw of an A3 landscape page of 2,000 elements with its paper frame
//     in a picture of about 1920 x 1080 pixels (style 0: desk, paper,
//     shadow, grid, frame, page) under 50 ms;
//   - that page with 5,000 elements and its frame printed to a PDF
//     (PrintOut, one page) under 2 s.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/draw/picturebox.h"
#include "platform/draw/printer.h"
#include "print/sheet_page_services.h"
#include "program/program_globals.h"
#include "sheets/document/cad_module.h"
#include "sheets/document/sheet_settings.h"
#include "sheets/editor/cad_form.h"
#include "sheet_bench_page.h"
#include "window_bench_main.h"
#include "../tests/support/pdf_answer.h"

namespace {

using namespace CADModule;

constexpr int32_t kPageW = 23811, kPageH = 16838;

// `count` entries of lines, polylines and texts spread over the page, into
// the current part.
void addMix(int count, uint32_t seed)
{
    CadFont font;
    font.Name = QStringLiteral("ＭＳ ゴシック");
    font.Size = 9;
    BenchRandom next(seed);
    vb::Array<PlanPoint> pts(4);
    for (int i = 0; i < count; ++i) {
        const int k = i % 20;
        const PlanPoint a{next(kPageW - 2000) + 500, next(kPageH - 2000) + 500};
        if (k < 12) {
            AddLineElement(a, {a.x + next(1500) - 750, a.y + next(1500) - 750}, int16_t(k % 3), 0, 0);
        } else if (k < 16) {
            for (int p = 0; p < 5; ++p)
                pts[p] = {a.x + p * 200, a.y + (p % 2) * 200};
            AddPolylineElement(pts, 5, 0x800000, 0xC0FFC0, 1, int16_t(k == 12 ? 2 : 0));
        } else {
            AddTextElement(a, {a.x + 1500, a.y + 400}, QStringLiteral("洋室%1").arg(i % 40), font, 0x404040, 2 + 8, 0);
        }
    }
}

struct SheetWindowSetup {
    QTemporaryDir data;
    int16_t book = -1;

    explicit SheetWindowSetup(int elements)
    {
        gDataFolder = data.path();
        QDir().mkpath(data.path() + QStringLiteral("/用紙枠"));
        for (const char* f : {"8L.qsp", "ロゴ.bmp"}) {
            const QString name = QString::fromUtf8(f);
            QFile::copy(QStringLiteral(VOZUR_SOURCE_DIR "/data/用紙枠/") + name, data.path() + QStringLiteral("/用紙枠/") + name);
        }
        ResetSheetDocumentGlobals();
        platform::SelectCurrentPrinter(platform::kPdfPrinterName);
        platform::CurrentPrinter().setOutputFileName(data.filePath(QStringLiteral("page.pdf")));
        book = FindOrAddBook(QStringLiteral("平面図"));
        gCadBook[book].Paper = QStringLiteral("0082");
        SelectFirstPage(book);
        addMix(elements, 7);

        ShowSheetWindow(1920 + 80, 1080 + 140);
        gUsePaperFrame = -1;
    }
    ~SheetWindowSetup()
    {
        CloseSheetWindow();
    }
};

void BM_AllDrawOfAnA3PageWithTwoThousandElements(benchmark::State& state)
{
    SheetWindowSetup setup(2000);
    CADForm& f = *CADForm::existing();
    for (auto _ : state) {
        f.AllDraw();
        benchmark::DoNotOptimize(f.Picture1->Image().constBits());
    }
    state.counters["pixels"] = double(f.Picture1->Image().width()) * f.Picture1->Image().height();
}
BENCHMARK(BM_AllDrawOfAnA3PageWithTwoThousandElements)->Unit(benchmark::kMillisecond);

void BM_PrintOutOfAnA3PageWithFiveThousandElements(benchmark::State& state)
{
    SheetWindowSetup setup(5000);
    CADForm& f = *CADForm::existing();
    const QString pdf = setup.data.filePath(QStringLiteral("page.pdf"));
    // The PDF printer asks for its file: the answer a user types.
    platform::ScopedUiHandler ui(std::make_shared<PdfAnsweringUiHandler>(pdf));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(pdf);
        state.ResumeTiming();
        f.PrintOut(setup.book, 1, 1);
        if (!QFile::exists(pdf)) {
            state.SkipWithError("the PDF was not written");
            break;
        }
    }
    state.counters["pdf_bytes"] = double(QFileInfo(pdf).size());
}
BENCHMARK(BM_PrintOutOfAnA3PageWithFiveThousandElements)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    PrinterModule::InstallPageRendererServices();
    // The company record comes from the estimate database, which the
    // benchmark's data folder has not.
    PageRendererServices s = GetPageRendererServices();
    s.companyInfo = [](int16_t) { return QStringLiteral("山田工務店"); };
    SetPageRendererServices(s);
    return RunWindowBenchmarks(argc, argv);
}
