// Editing a sheet page: a hit test that misses everything on a page of
// 10,000 entries, the undo snapshot of that page in a document of 50,000
// entries, the load of a 1,000-element part file, LZ packing and unpacking
// of 1 MB, turning a selection of 10,000 elements and the outline of 500
// selected segments.
// Goals: hit test under 1 ms, SaveUndo under 10 ms, part file load under
// 10 ms, pack and unpack under 50 ms each, the turn under 5 ms, the outline
// under 50 ms.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "app/app_globals.h"
#include "platform/io/lz.h"
#include "sheets/document/cad_module.h"

namespace {

using namespace CADModule;

// A page of `n` lines, texts, rectangles and polylines (current part).
int16_t fillPage(const QString& name, int n)
{
    const int16_t part = AllocPart(name);
    SelectPart(part);
    CadFont font;
    font.Name = QStringLiteral("ＭＳ ゴシック");
    vb::Array<PlanPoint> pts(3);
    for (int i = 0; i < n; ++i) {
        const PlanPoint a{(i % 100) * 100, (i / 100) * 100}, b{a.x + 50, a.y + 30};
        switch (i % 4) {
        case 0: AddTextElement(a, b, QStringLiteral("文字"), font, 0, 0, 0); break;
        case 1:
            for (int k = 0; k <= 3; ++k)
                pts[k] = {a.x + k * 10, a.y + (k & 1) * 10};
            AddPolylineElement(pts, 4, 0, 0, 1, 0);
            break;
        case 2: AddRectElement(a, b); break;
        default: AddLineElement(a, b, 1, 0, 0); break;
        }
    }
    return part;
}

void BM_HitTestMiss(benchmark::State& state)
{
    ResetSheetDocument();
    fillPage(QStringLiteral("page"), 10000);
    for (auto _ : state) {
        int16_t start = -1;
        float tol = 5;
        benchmark::DoNotOptimize(HitTestElement(-1000, -1000, start, tol));
    }
}
BENCHMARK(BM_HitTestMiss)->Unit(benchmark::kMicrosecond);

void BM_SaveUndo(benchmark::State& state)
{
    ResetSheetDocument();
    for (int p = 0; p < 4; ++p)
        fillPage(QStringLiteral("other") + QString::number(p), 10000);
    fillPage(QStringLiteral("page"), 10000);
    for (auto _ : state)
        SaveUndo();
}
BENCHMARK(BM_SaveUndo)->Unit(benchmark::kMillisecond);

void BM_LoadPartFile(benchmark::State& state)
{
    QTemporaryDir dir;
    gDataFolder = dir.path();
    ResetSheetDocument();
    const int16_t src = fillPage(QStringLiteral("part"), 1000);
    const QString file = dir.path() + QStringLiteral("/part.qsp");
    if (!SavePartFile(file, src))
        state.SkipWithError("save failed");
    const int16_t target = AllocPart(QStringLiteral("target"));
    for (auto _ : state) {
        gCadPart[target].Count = 0;
        int16_t fileNo = 0;
        benchmark::DoNotOptimize(LoadPartFile(file, target, fileNo));
    }
}
BENCHMARK(BM_LoadPartFile)->Unit(benchmark::kMillisecond);

QByteArray megabyte()
{
    // Part-file-like text: repetitive but not constant.
    QByteArray out;
    QRandomGenerator rng(7);
    while (out.size() < 1024 * 1024)
        out += QByteArray::number(rng.bounded(100000)) + ',' + QByteArray::number(rng.bounded(1000)) + ",1,0,0\r\n";
    out.truncate(1024 * 1024);
    return out;
}

void BM_Pack1MB(benchmark::State& state)
{
    const QByteArray in = megabyte();
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::LzCompressBuffer(in, 'p'));
}
BENCHMARK(BM_Pack1MB)->Unit(benchmark::kMillisecond);

void BM_Unpack1MB(benchmark::State& state)
{
    const QByteArray packed = platform::LzCompressBuffer(megabyte(), 'p');
    for (auto _ : state) {
        QByteArray out;
        benchmark::DoNotOptimize(platform::LzExpandBuffer(packed, out));
    }
}
BENCHMARK(BM_Unpack1MB)->Unit(benchmark::kMillisecond);

void BM_RotateSelection10k(benchmark::State& state)
{
    ResetSheetDocument();
    const int16_t part = fillPage(QStringLiteral("page"), 10000);
    SelectAllElements(part);
    for (auto _ : state)
        RotateSelection(5000, 5000, 3.14159265358979 / 180, -1);
}
BENCHMARK(BM_RotateSelection10k)->Unit(benchmark::kMillisecond);

void BM_OutlineOf500Segments(benchmark::State& state)
{
    ResetSheetDocument();
    const int16_t part = AllocPart(QStringLiteral("page"));
    SelectPart(part);
    // A closed zig-zag ring: 250 teeth along the top, 250 segments back.
    constexpr int kTeeth = 250;
    PlanPoint prev{0, 0};
    for (int i = 1; i <= kTeeth; ++i) {
        const PlanPoint next{i * 200, (i & 1) ? 100 : 0};
        AddLineElement(prev, next, 1, 0, 0);
        prev = next;
    }
    const PlanPoint bottomRight{kTeeth * 200, 5000};
    AddLineElement(prev, bottomRight, 1, 0, 0);
    prev = bottomRight;
    for (int i = kTeeth - 1; i >= 1; --i) {
        const PlanPoint next{i * 200, 5000};
        AddLineElement(prev, next, 1, 0, 0);
        prev = next;
    }
    AddLineElement(prev, {0, 0}, 1, 0, 0);
    SelectAllElements(part);
    for (auto _ : state) {
        const vb::Array<PlanPoint> out = CADSubModule::BuildOutlineFromSelection();
        if (out.ubound() <= 0)
            state.SkipWithError("no outline");
        benchmark::DoNotOptimize(out.ubound());
    }
}
BENCHMARK(BM_OutlineOf500Segments)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
