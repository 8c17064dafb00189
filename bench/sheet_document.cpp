// The sheet section of a drawing with 100 sheet parts and 50,000 entries:
// a normal save (compaction and renumbering included) and a read.
// Goals: write under 300 ms, read under 50 ms.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "plan/model/drawing_reset.h"
#include "platform/io/binstream.h"
#include "sheets/document/cad_module.h"

namespace {

constexpr int kParts = 100;
constexpr int kEntriesPerPart = 500;

void buildDocument()
{
    using namespace CADModule;
    ResetSheetDocument();
    CadFont font;
    font.Name = QStringLiteral("ＭＳ ゴシック");
    // Upper bound 3, so four points, which matches the count of 4 passed with them.
    vb::Array<PlanPoint> pts(3);
    for (int p = 0; p < kParts; ++p) {
        const int16_t part = AllocPart(QStringLiteral("図面") + QString::number(p));
        SelectPart(part);
        for (int i = 0; i < kEntriesPerPart; ++i) {
            const PlanPoint a{i * 10, p * 10}, b{i * 10 + 500, p * 10 + 300};
            // Ten entries in a row make one text, two polylines, two rectangles and five lines, so
            // a part of 500 holds 50, 100, 100 and 250 of them.
            switch (i % 10) {
            case 0: AddTextElement(a, b, QStringLiteral("寸法 910"), font, 0, 0, 0); break;
            case 1:
            case 2:
                // A zig-zag: the points lie at (0, 0), (100, 100), (200, 0) and (300, 100) from a.
                for (int k = 0; k <= 3; ++k)
                    pts[k] = {a.x + k * 100, a.y + (k & 1) * 100};
                AddPolylineElement(pts, 4, 0, 0xFFFFFF, 1, 1);
                break;
            case 3:
            case 4: AddRectElement(a, b); break;
            default: AddLineElement(a, b, 1, 0, 0); break;
            }
        }
    }
}

void BM_WriteSheetSection(benchmark::State& state)
{
    buildDocument();
    for (auto _ : state) {
        // A new writer for each round, so the sections do not pile up in one growing buffer.
        platform::BinaryWriter w = platform::BinaryWriter::toMemory();
        CADModule::WriteSheetData(w, false);
        benchmark::DoNotOptimize(w.pos());
    }
}
BENCHMARK(BM_WriteSheetSection)->Unit(benchmark::kMillisecond);

void BM_ReadSheetSection(benchmark::State& state)
{
    buildDocument();
    // The section is written once, before timing starts, and the loop measures reading alone.
    platform::BinaryWriter w = platform::BinaryWriter::toMemory();
    CADModule::WriteSheetData(w, false);
    const QByteArray bytes = w.data();
    for (auto _ : state) {
        // A new reader starts at the first byte again; one kept across rounds would already stand
        // at the end of the section.
        platform::BinaryReader r = platform::BinaryReader::fromBytes(bytes);
        CADModule::ReadSheetDataOrDefaults(r, gFileVersion);
        benchmark::DoNotOptimize(CADModule::gCadPartCount);
    }
}
BENCHMARK(BM_ReadSheetSection)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must come before the application object, whose constructor picks the platform plugin. With
    // "offscreen" the run needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
