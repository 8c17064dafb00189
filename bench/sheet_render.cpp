// The page renderer on screen, with pictures and on paper.
// Goals (release build):
//   - 50,000 elements into a 1920 x 1080 picture under 200 ms. A part holds
//     at most 32,767 entries, so the page is two parts of 25,000. The mix:
//     60 % lines, 20 % five-point polylines (a quarter of them with arrows),
//     15 % texts, 5 % group entries (each around the next two lines).
//   - five 12-megapixel images redrawn after their first drawing under
//     200 ms;
//   - an A3 page of 5,000 elements (the same mix) printed to a PDF under 1 s.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QStringList>
#include <QTemporaryDir>

#include "platform/draw/canvas.h"
#include "platform/draw/printer.h"
#include "print/sheet_page_services.h"
#include "sheets/document/cad_module.h"
#include "window_bench_main.h"

namespace {

using namespace CADModule;

// An A3 landscape page in twips.
constexpr int32_t kPageW = 23811, kPageH = 16838;

// `count` entries of the mix spread over the page, into the current part.
void addMix(int count, uint32_t seed)
{
    CadFont font;
    font.Name = QStringLiteral("ＭＳ ゴシック");
    font.Size = 9;
    static const QStringList texts = [] {
        QStringList t;
        for (int k = 0; k < 40; ++k)
            t << QStringLiteral("寸法 %1").arg(910 * (k + 1)) << QStringLiteral("洋室%1").arg(k);
        return t;
    }();
    uint32_t r = seed;
    const auto next = [&r](int32_t n) {
        r = r * 1664525u + 1013904223u;
        return int32_t((r >> 8) % uint32_t(n));
    };
    vb::Array<PlanPoint> pts(4);
    for (int i = 0; i < count;) {
        const int k = i % 20;
        const PlanPoint a{next(kPageW - 2000) + 500, next(kPageH - 2000) + 500};
        if (k == 0 && i + 3 <= count) {
            PushElementGroup();
            AddLineElement(a, {a.x + 600, a.y}, 1, 0x0000FF, 0);
            AddLineElement(a, {a.x, a.y + 600}, 1, 0x0000FF, 0);
            PopElementGroup();
            i += 3;
            continue;
        }
        if (k < 11) {
            AddLineElement(a, {a.x + next(1500) - 750, a.y + next(1500) - 750}, int16_t(k % 3), 0, int16_t(k % 2 ? 0 : 2));
        } else if (k < 15) {
            for (int p = 0; p < 5; ++p)
                pts[p] = {a.x + p * 200, a.y + (p % 2) * 200};
            const int16_t e = AddPolylineElement(pts, 5, 0x800000, 0xC0FFC0, 1, int16_t(k == 11 ? 2 : 0));
            if (k == 12) {
                CadPolyPtsRec& m = gCadPolyPts[GetElementRecord(e)];
                m.StartType = -1;
                m.EndType = -2;
                m.EndRatio = 500;
            }
        } else if (k < 18 || i + 1 == count) {
            AddTextElement(a, {a.x + 1500, a.y + 400}, texts[next(int32_t(texts.size()))], font, 0x404040, 2 + 8, 0);
        } else {
            AddLineElement(a, {a.x + 300, a.y + 300}, 0, 0, 0);
        }
        ++i;
    }
}

int16_t makePart(const QString& name, int count, uint32_t seed)
{
    const int16_t p = AllocPart(name);
    gCadPart[p].Scale = 0.01f;
    SetPartHoldFlag(p);
    SetPartFlag4(p, -1);
    SelectPart(p);
    addMix(count, seed);
    return p;
}

// The page fitted into the picture with a margin, as the sheet window shows it.
void fitPage(platform::Canvas& c)
{
    const double s = std::max(kPageW * 1.05 / 1920, kPageH * 1.05 / 1080);
    c.Scale(-kPageW * 0.025, -kPageH * 0.025, -kPageW * 0.025 + 1920 * s, -kPageH * 0.025 + 1080 * s);
}

void BM_DrawFiftyThousandElements(benchmark::State& state)
{
    ResetSheetDocumentGlobals();
    const int16_t a = makePart(QStringLiteral("a"), 25000, 1);
    const int16_t b = makePart(QStringLiteral("b"), 25000, 2);
    QImage img(1920, 1080, QImage::Format_RGB32);
    platform::ImageCanvas canvas(&img);
    fitPage(canvas);
    for (auto _ : state) {
        img.fill(Qt::white);
        DrawSheetPart(canvas, a, 1.0f);
        DrawSheetPart(canvas, b, 1.0f);
        canvas.hDC().GdiFlush();
        benchmark::DoNotOptimize(img.constBits());
    }
    state.counters["elements"] = 50000;
}
BENCHMARK(BM_DrawFiftyThousandElements)->Unit(benchmark::kMillisecond);

void BM_RedrawFiveTwelveMegapixelImages(benchmark::State& state)
{
    ResetSheetDocumentGlobals();
    const int16_t p = AllocPart(QStringLiteral("images"));
    SetPartHoldFlag(p);
    SelectPart(p);
    QImage photo(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x)
            line[x] = qRgb(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF);
    }
    for (int k = 0; k < 5; ++k)
        AddImageElement({1000 + k * 4500, 2000 + (k % 2) * 6000}, 4000, 3000, QString(), &photo);
    QImage img(1920, 1080, QImage::Format_RGB32);
    platform::ImageCanvas canvas(&img);
    fitPage(canvas);
    img.fill(Qt::white);
    DrawSheetPart(canvas, p, 1.0f);   // the first drawing
    for (auto _ : state) {
        img.fill(Qt::white);
        DrawSheetPart(canvas, p, 1.0f);
        canvas.hDC().GdiFlush();
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_RedrawFiveTwelveMegapixelImages)->Unit(benchmark::kMillisecond);

void BM_PrintAnA3PageToPdf(benchmark::State& state)
{
    ResetSheetDocumentGlobals();
    const int16_t p = makePart(QStringLiteral("A3"), 5000, 3);
    QTemporaryDir dir;
    platform::SelectCurrentPrinter(platform::kPdfPrinterName);
    platform::Printer& printer = platform::CurrentPrinter();
    printer.setPaperSize(8);
    printer.setOrientation(2);
    printer.setOutputFileName(dir.filePath(QStringLiteral("page.pdf")));
    for (auto _ : state) {
        DrawSheetPart(printer.canvas(), p, 1.0f);
        if (!printer.EndDoc())
            state.SkipWithError("the PDF was not written");
    }
}
BENCHMARK(BM_PrintAnA3PageToPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    PrinterModule::InstallPageRendererServices();
    return RunWindowBenchmarks(argc, argv);
}
