// The 3D build of the three-storey test house: the driver's own work with
// the builders recorded, the whole build with the builders in place, face
// marks applied over a large model, and part objects cut out of the faces
// in their planes.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "model3d/builders/builder_fixture.h"
#include "model3d/builders/coplanar_cut.h"
#include "model3d/store/face_marks.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/td_class.h"
#include "model3d/store/td_module.h"
#include "model3d/support/test_house.h"
#include "plan/geometry/view_mapping.h"
#include "program/program_globals.h"

namespace {

struct BenchData {
    QTemporaryDir dir;
    BenchData()
    {
        QFile::copy(QStringLiteral(VOZUR_SOURCE_DIR "/data/heimen.ini"), dir.filePath(QStringLiteral("heimen.ini")));
        QFile::copy(QStringLiteral(VOZUR_SOURCE_DIR "/data/dummy.bmp"), dir.filePath(QStringLiteral("dummy.bmp")));
        gDataFolder = gTextFolder = dir.path();
        CommonModule::InitHypotTable();
        Make3DModule::InstallBuildDriver();
    }
};

BenchData& data()
{
    static BenchData d;
    return d;
}

void counters(benchmark::State& state)
{
    state.counters["faces"] = double(gTDFaceCount);
    state.counters["vertices"] = double(gTDVertexCount);
    state.counters["marks"] = double(gFaceMarkCount);
}

// Goal: under 20 ms.
void BM_Make3DAllDataRecorded(benchmark::State& state)
{
    data();
    TestHouse::Build(int(state.range(0)));
    ScopedBuilders builders;
    Recorders::install(builders.calls());
    TDClass driver;
    int16_t all = 0;
    driver.Make3DAllData(all);   // the parapets are added once
    for (auto _ : state) {
        Recorders::log.clear();
        driver.Make3DAllData(all);
    }
    counters(state);
}
BENCHMARK(BM_Make3DAllDataRecorded)->Arg(1)->Unit(benchmark::kMillisecond);

// Every builder in place: the goals (300 ms, and 5 s for 16 houses) are the
// builders' to meet; printed with what the model holds.
void BM_FullBuild(benchmark::State& state)
{
    data();
    TestHouse::Build(int(state.range(0)));
    TDClass driver;
    int16_t all = 0;
    driver.Make3DAllData(all);
    for (auto _ : state)
        driver.Make3DAllData(all);
    counters(state);
}
BENCHMARK(BM_FullBuild)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

vb::Array<TDVertex> quadAt(int32_t x, int32_t y, int32_t w, int32_t h0, int32_t h1)
{
    vb::Array<TDVertex> p(3);
    p[0] = {x, h0, y};
    p[1] = {x + w, h0, y};
    p[2] = {x + w, h1, y};
    p[3] = {x, h1, y};
    return p;
}

// Goal: under 15 ms for 30,000 faces whose marks exist from the last build.
void BM_ApplyFaceMark30000(benchmark::State& state)
{
    data();
    TDModule::InitModel();
    TDMarkModule::ClearMarks();
    constexpr int32_t kFaces = 30000;
    std::vector<int32_t> faces;
    faces.reserve(kFaces);
    for (int32_t i = 0; i < kFaces; ++i) {
        const vb::Array<TDVertex> p = quadAt((i % 200) * 1000, (i / 200) * 1000, 900, 0, 900);
        faces.push_back(TDModule::AddQuadFace(p, 0, 1, 2, 3, 0, 0));
    }
    for (int32_t i = 0; i < kFaces; ++i)
        TDMarkModule::ApplyFaceMark(int16_t(i), 6, 1, faces[std::size_t(i)]);
    for (auto _ : state) {
        TDMarkModule::ResetMarkUsedFlags();
        for (int32_t i = 0; i < kFaces; ++i)
            TDMarkModule::ApplyFaceMark(int16_t(i), 6, 1, faces[std::size_t(i)]);
    }
    counters(state);
}
BENCHMARK(BM_ApplyFaceMark30000)->Unit(benchmark::kMillisecond);

// Goal: under 200 ms for 500 part faces among 20,000 marked faces, many of
// them in the part faces' planes.
void BM_CutPartObjectFaces(benchmark::State& state)
{
    data();
    for (auto _ : state) {
        state.PauseTiming();
        TDModule::InitModel();
        TDMarkModule::ClearMarks();
        // 100 wall planes of 195 faces each, and five flush part faces on each.
        int16_t owner = 0;
        for (int32_t plane = 0; plane < 100; ++plane) {
            const int32_t y = plane * 500;
            for (int32_t k = 0; k < 195; ++k) {
                const int32_t f = TDModule::AddQuadFace(quadAt(k * 1000, y, 1000, 0, 2000), 0, 1, 2, 3, 0, 0);
                TDMarkModule::ApplyFaceMark(owner++, 6, 1, f);
            }
            for (int32_t k = 0; k < 5; ++k) {
                const int32_t f = TDModule::AddQuadFace(quadAt(k * 37000 + 500, y, 1000, -100, 2100), 0, 1, 2, 3, 0, 0);
                TDMarkModule::ApplyFaceMark(owner++, 20, 1, f);
            }
        }
        state.ResumeTiming();
        Geom3Module::CutPartObjectFaces();
    }
    counters(state);
}
BENCHMARK(BM_CutPartObjectFaces)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
