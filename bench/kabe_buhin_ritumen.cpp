// The outer-wall parts editor's elevation: taking the facade's lines out of a
// large exterior model and drawing them, and snapping the cursor to them.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "views/frm_kabe_buhin.h"
#include "model3d/store/td_module.h"
#include "plan_store_setup.h"
#include "platform/draw/picturebox.h"
#include "print/sheet_page_services.h"
#include "window_bench_main.h"

namespace {

constexpr int32_t kW = 30000, kD = 15000;

// A storey of 30 x 15 m: its perimeter, 120 walls (two thirds on the
// perimeter, the rest inside) and 60 fittings on the perimeter.
void buildStorey(std::vector<int16_t>& walls, std::vector<int16_t>& fittings)
{
    InitBenchDrawing();
    LinkNode(7, ObjKind::Gaisyu, {{0, 0}, {kW, 0}, {kW, kD}, {0, kD}});
    for (int i = 0; i < 120; ++i) {
        const int32_t s = (i % 40) * (kW / 40);
        switch (i / 40) {
        case 0: walls.push_back(LinkNode(7, ObjKind::Kabe, {{s, 0}, {s + kW / 40, 0}})); break;
        case 1: walls.push_back(LinkNode(7, ObjKind::Kabe, {{s + kW / 40, kD}, {s, kD}})); break;
        default: walls.push_back(LinkNode(7, ObjKind::Kabe, {{s, kD / 2}, {s + kW / 40, kD / 2}})); break;
        }
    }
    for (int i = 0; i < 60; ++i) {
        const int32_t s = (i % 30) * (kW / 30) + 200;
        fittings.push_back(i < 30 ? LinkNode(4, ObjKind::Tategu, {{s, 0}, {s + 800, 0}})
                                  : LinkNode(4, ObjKind::Tategu, {{s + 800, kD}, {s, kD}}));
    }
}

// n quadrilateral faces of 4 vertices each, as the builders leave them: a
// mix of face-mark types (taken directly, the three tested types and ones
// left out) and of directions (towards the viewer, turned, facing away).
void buildModel(int32_t n)
{
    std::vector<int16_t> walls, fittings;
    buildStorey(walls, fittings);
    gFaceMarks.redim(-1);
    std::vector<int32_t> direct, wall6, fit20, fit27, other;
    auto addMark = [](int16_t owner, int16_t type) {
        const int32_t m = int32_t(gFaceMarks.size());
        gFaceMarks.redimPreserve(m);
        gFaceMarks[m] = FaceMarkRec{.inUse = -1, .owner = owner, .markType = type};
        return m;
    };
    static constexpr int16_t kDirect[] = {1, 2, 5, 8, 10, 12, 13, 15, 16, 17};
    for (std::size_t i = 0; i < walls.size(); ++i) {
        wall6.push_back(addMark(walls[i], 6));
        direct.push_back(addMark(walls[i], kDirect[i % 10]));
        other.push_back(addMark(walls[i], 3));
    }
    for (int16_t f : fittings) {
        fit20.push_back(addMark(f, 20));
        fit27.push_back(addMark(f, 27));
    }
    gTDRenderFirst = 4;
    gTDFaceCount = 4 + n;
    gTDFace.redim(gTDFaceCount - 1);
    gTDVertex.redim(4 * n - 1);
    for (int32_t i = 0; i < n; ++i) {
        TDFace& f = gTDFace[4 + i];
        const int sel = i % 20;
        const std::vector<int32_t>& pool = sel < 8 ? wall6 : sel < 14 ? direct : sel < 17 ? fit20 : sel < 19 ? fit27 : other;
        f.Mark = pool[std::size_t(i / 20) % pool.size()];
        f.VertexMax = 4;
        f.Vertex.redim(4);
        // Towards the viewer of the front wall (-y), turned 45 degrees, or away.
        const int dir = i % 7;
        f.Plane[0] = dir == 5 ? 0.7071 : 0;
        f.Plane[1] = 0;
        f.Plane[2] = dir == 5 ? -0.7071 : dir == 6 ? 1 : -1;
        const int32_t x = (i * 37) % kW, h = (i * 53) % 9000, y = dir < 3 ? -120 : -120 - (i % 5) * 300;
        const int32_t xs[4] = {x, x + 600, x + 600, x}, hs[4] = {h, h, h + 400, h + 400};
        for (int k = 0; k < 4; ++k) {
            gTDVertex[4 * i + k] = TDVertex{xs[k], hs[k], y};
            f.Vertex[k] = 4 * i + k;
        }
    }
}

// The editor's window writes thumbnails into the parts folder of the data
// folder when it opens: it gets a data folder of its own, never the source's.
struct ScratchDataFolder {
    QTemporaryDir dir;
    QString saved = gDataFolder;
    ScratchDataFolder()
    {
        QFile::copy(QStringLiteral(VOZUR_SOURCE_DIR "/data/heimen.ini"), dir.filePath(QStringLiteral("Heimen.ini")));
        gDataFolder = dir.path();
    }
    ~ScratchDataFolder() { gDataFolder = saved; }
};

void freeModel()
{
    gTDFace.redim(-1);
    gTDVertex.redim(-1);
    TDMarkModule::ClearMarks();
    gTDFaceCount = 0;
}

// The editor on screen with the model's wall chosen.
void showOnWall(frmKabeBuhin& ed)
{
    ed.resize(1000, 700);
    ed.show();
    QCoreApplication::processEvents();
    ed.ChooseKabe(PlanPoint{0, 0}, PlanPoint{kW, 0});
}

void BM_RitumenLinesAndDraw100kFaces(benchmark::State& state)
{
    buildModel(100000);
    ScratchDataFolder data;
    frmKabeBuhin ed;
    showOnWall(ed);
    int32_t lines = 0;
    for (auto _ : state) {
        ed.MakeRitumenLines();
        ed.FitRitumen();
        ed.DrawRitumen();
        lines = ed.mRitumenLineCount;
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = lines;
    ed.close();
    freeModel();
}
BENCHMARK(BM_RitumenLinesAndDraw100kFaces)->Unit(benchmark::kMillisecond);

// The two halves apart, to see where the time goes.
void BM_RitumenLinesOnly100kFaces(benchmark::State& state)
{
    buildModel(100000);
    ScratchDataFolder data;
    frmKabeBuhin ed;
    ed.ChooseKabe(PlanPoint{0, 0}, PlanPoint{kW, 0});
    for (auto _ : state) {
        ed.MakeRitumenLines();
        benchmark::DoNotOptimize(ed.mRitumenLineCount);
    }
    freeModel();
}
BENCHMARK(BM_RitumenLinesOnly100kFaces)->Unit(benchmark::kMillisecond);

void BM_RitumenDrawOnly100kFaces(benchmark::State& state)
{
    buildModel(100000);
    ScratchDataFolder data;
    frmKabeBuhin ed;
    showOnWall(ed);
    ed.MakeRitumenLines();
    ed.FitRitumen();
    for (auto _ : state) {
        ed.FitRitumen();
        ed.DrawRitumen();
    }
    ed.close();
    freeModel();
}
BENCHMARK(BM_RitumenDrawOnly100kFaces)->Unit(benchmark::kMillisecond);

// 25000 quadrilaterals: 100000 segments. The cursor is kept more than 200 mm
// from every corner so the search goes on to the feet on the segments.
void BM_SnapRitumenPoint100kSegments(benchmark::State& state)
{
    InitBenchDrawing();
    ScratchDataFolder data;
    frmKabeBuhin ed;
    const int32_t n = 25000;
    ed.mRitumenLines.redim(n - 1);
    for (int32_t i = 0; i < n; ++i) {
        RitumenLine& l = ed.mRitumenLines[i];
        const int32_t x = (i % 250) * 1000, y = -(i / 250) * 1000;
        l.Kind = int16_t(i % 3);
        l.Face = 4 + i;
        l.Count = 4;
        l.Pts.redim(4);
        l.Pts[0] = {x, y};
        l.Pts[1] = {x + 600, y};
        l.Pts[2] = {x + 600, y - 600};
        l.Pts[3] = {x, y - 600};
        l.Pts[4] = l.Pts[0];
    }
    ed.mRitumenLineCount = n;
    PlanPoint out;
    int i = 0;
    for (auto _ : state) {
        // Inside the gap between the squares, clear of every corner.
        const float x = float((i % 250) * 1000 + 800), y = float(-(i / 250 % 100) * 1000 - 300);
        ed.SnapRitumenPoint(x, y, out);
        benchmark::DoNotOptimize(out);
        ++i;
    }
}
BENCHMARK(BM_SnapRitumenPoint100kSegments)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The parts' thumbnails are sheet parts drawn by the page renderer.
    PrinterModule::InstallPageRendererServices();
    return RunWindowBenchmarks(argc, argv);
}
