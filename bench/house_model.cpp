// The 3D build of the three-storey test house: the driver's own work with
// the builders recorded, the whole build with the builders in place, face
// marks applied over a large model, and part objects cut out of the faces
// in their planes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "app/sample_house.h"
#include "model3d/builders/builder_fixture.h"
#include "model3d/builders/coplanar_cut.h"
#include "model3d/builders/fitting_textures.h"
#include "model3d/builders/wall_openings.h"
#include "model3d/builders/mark_owner.h"
#include "model3d/builders/roof_faces.h"
#include "model3d/builders/storey_tables.h"
#include "model3d/store/face_building.h"
#include "model3d/store/face_marks.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/td_class.h"
#include "model3d/store/td_module.h"
#include "model3d/support/test_house.h"
#include "plan/derived/rebuild.h"
#include "plan/geometry/view_mapping.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/storey_levels.h"
#include "plan/model/storeys.h"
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

// Every builder in place, the houses with flat roofs side by side in a
// grid: what the model holds. The goals of the whole build are
// BM_HouseModelWithInterior's.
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

// Wall-clock and this thread's processor time of builds, in ms.
struct Times {
    double wall = 0, cpu = 0;
};

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

Times timeBuild(TDClass& driver)
{
    int16_t all = 0;
    const double cpu = threadCpuMs();
    const auto start = std::chrono::steady_clock::now();
    driver.Make3DAllData(all);
    return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
            threadCpuMs() - cpu};
}

// The mean of count builds.
Times timeBuilds(TDClass& driver, int count)
{
    Times t;
    for (int i = 0; i < count; ++i) {
        const Times one = timeBuild(driver);
        t.wall += one.wall / count;
        t.cpu += one.cpu / count;
    }
    return t;
}

int32_t modelFaces() { return gTDFaceCount - gTDRenderFirst; }

// One house's figures, for the ratios of a larger drawing.
struct OneHouse {
    Times each;
    int32_t faces = 0;
};

// Times the driver's builds of a drawing of state.range(0) squared houses
// (draw makes it). Beside a single house's build it prints ratio_to_x1
// (wall-clock), ratio_cpu (processor time: on a shared machine other work
// stretches the wall-clock times), face_ratio (the model's faces over one
// house's: above the house count, as a storey's perimeter is one outline,
// the first house's, and the other houses' walls are built as standing
// outside it) and cpu_per_face (processor time per face over one house's).
template <typename Draw>
void timeHouses(benchmark::State& state, TDClass& driver, OneHouse& x1, Draw draw)
{
    const int tiles = int(state.range(0));
    if (tiles != 1 && x1.faces == 0) {
        draw(1);
        timeBuild(driver);
        x1.each = timeBuilds(driver, 20);
        x1.faces = modelFaces();
    }
    draw(tiles);
    timeBuild(driver);
    Times total;
    for (auto _ : state) {
        const Times one = timeBuild(driver);
        total.wall += one.wall;
        total.cpu += one.cpu;
    }
    const double n = double(std::max<int64_t>(state.iterations(), 1));
    if (tiles == 1) {
        x1.each = {total.wall / n, total.cpu / n};
        x1.faces = modelFaces();
    } else if (x1.faces > 0) {
        const double faces = double(modelFaces()) / double(x1.faces);
        state.counters["ratio_to_x1"] = total.wall / n / x1.each.wall;
        state.counters["ratio_cpu"] = total.cpu / n / x1.each.cpu;
        state.counters["face_ratio"] = faces;
        state.counters["cpu_per_face"] = total.cpu / n / x1.each.cpu / faces;
    }
    state.counters["houses"] = double(tiles * tiles);
    counters(state);
}

// The whole build of the 16 x 12 room sample with one storey and with
// three (the upper ones a column shorter each): processor time per face,
// which should hardly grow with the storeys.
void BM_SampleBuildPerFace(benchmark::State& state)
{
    data();
    SampleHouse::Build(16, 12, int(state.range(0)), 1820);
    TDClass driver;
    timeBuild(driver);
    double cpu = 0;
    for (auto _ : state)
        cpu += timeBuild(driver).cpu;
    if (modelFaces() <= 0)
        state.SkipWithError("the build made no faces");
    const double n = double(std::max<int64_t>(state.iterations(), 1));
    state.counters["us_per_face"] = cpu / n * 1000 / std::max(modelFaces(), 1);
    state.counters["storeys"] = double(state.range(0));
    counters(state);
}
BENCHMARK(BM_SampleBuildPerFace)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

// The houses with sloped roofs, standing apart.
void slopedHouses(int tiles)
{
    TestHouse::BuildApart(tiles * tiles);
    TestHouse::SlopeRoofs();
}

// The exterior build of the house with sloped roofs (the interior left out),
// one house and 16 of them. Goals: x1 under 70 ms; x16 under 20 times x1.
OneHouse gHouseModelX1;

void BM_HouseModelFull(benchmark::State& state)
{
    data();
    TDClass driver;
    driver.setGaikanOnly(-1);
    timeHouses(state, driver, gHouseModelX1, slopedHouses);
}
BENCHMARK(BM_HouseModelFull)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// The whole build of the house with sloped roofs, the interior included as
// the driver runs it, one house and 16 of them. Goals: x1 under 0.3 s; x16
// under 5 s and under 20 times x1.
OneHouse gWithInteriorX1;

void BM_HouseModelWithInterior(benchmark::State& state)
{
    data();
    TDClass driver;
    timeHouses(state, driver, gWithInteriorX1, slopedHouses);
    state.counters["interior"] = gNaikanExists != 0 ? 1 : 0;
}
BENCHMARK(BM_HouseModelWithInterior)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// MakeYane3D over every visible roof piece of 4 x 4 houses, the model
// emptied between runs. Goal: under 5 ms.
void BM_MakeYane3D(benchmark::State& state)
{
    data();
    TestHouse::Build(int(state.range(0)));
    TestHouse::SlopeRoofs();
    CommonVozurModule::RebuildDerivedObjects();
    struct Piece {
        int16_t owner, rec, code;
        PointArray pts;
        int16_t n;
    };
    std::vector<Piece> pieces;
    ForEachOnList(13, [&](int16_t n) {
        const DrawNode& d = gDrawNode[n];
        if (!IsKindOf(d, ObjKind::YanePlane) || d.PointCount < 3 || !IsNodeIndex(d.QueryLink))
            return;
        const int16_t rec = gDrawNode[d.QueryLink].RecIndex;
        if (rec >= 0)
            pieces.push_back({d.QueryLink, rec, d.Code, d.Points, d.PointCount});
    });
    for (auto _ : state) {
        state.PauseTiming();
        TDModule::InitModel();
        TDMarkModule::ClearMarks();
        state.ResumeTiming();
        for (const Piece& p : pieces) {
            Make3DModule::SetMarkOwner(p.owner, 0);
            Make3DModule::MakeYane3D(p.rec, p.pts, p.n, CommonETCModule::GetFloorLevel(p.code), p.code);
        }
    }
    state.counters["pieces"] = double(pieces.size());
    counters(state);
}
BENCHMARK(BM_MakeYane3D)->Arg(4)->Unit(benchmark::kMillisecond);

// The walls of the house with sloped roofs: the exterior build with the
// roof slabs and join caps left out, so the figure stays the walls'. Goals:
// x1 under 50 ms; x16 under 20 times x1.
OneHouse gWallsX1;

void BM_HouseModelWalls(benchmark::State& state)
{
    data();
    ScopedBuilders builders;
    builders.calls().MakeYane3D = [](int16_t, const PointArray&, int16_t, int32_t, int16_t) -> int16_t { return -1; };
    builders.calls().MakeYaneJoinLines3D = [] {};
    TDClass driver;
    driver.setGaikanOnly(-1);
    timeHouses(state, driver, gWallsX1, slopedHouses);
}
BENCHMARK(BM_HouseModelWalls)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// The storey tables of 4 x 4 houses (x16). Goal: under 5 ms.
void BM_BuildStoreyTables(benchmark::State& state)
{
    data();
    TestHouse::Build(int(state.range(0)));
    CommonVozurModule::RebuildDerivedObjects();
    for (auto _ : state)
        Make3D4Module::BuildStoreyTables();
    state.counters["outline_points"] = double(gOutlinePointCount);
}
BENCHMARK(BM_BuildStoreyTables)->Arg(4)->Unit(benchmark::kMillisecond);

// The share of stairs and roof items in a full build of the house with sloped
// roofs: each iteration builds it with every builder and with those four
// swapped for nothing, timed apart. Goal: gain_ms under 15.
void noItem(int16_t) {}
void noStairs() {}

void BM_HouseModelStairsRoofItemsGain(benchmark::State& state)
{
    data();
    TestHouse::Build(int(state.range(0)));
    TestHouse::SlopeRoofs();
    TDClass driver;
    int16_t all = 0;
    driver.Make3DAllData(all);
    double with = 0, without = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        driver.Make3DAllData(all);
        with += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ScopedBuilders builders;
        builders.calls().MakeKaidan3D = noStairs;
        builders.calls().MakeDouma3D = noItem;
        builders.calls().MakeEntotu3D = noItem;
        builders.calls().MakeRoofWindow3D = noItem;
        start = std::chrono::steady_clock::now();
        driver.Make3DAllData(all);
        without += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    const double n = double(std::max<int64_t>(state.iterations(), 1));
    state.counters["gain_ms"] = (with - without) / n;
    counters(state);
}
BENCHMARK(BM_HouseModelStairsRoofItemsGain)->Arg(1)->Unit(benchmark::kMillisecond);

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

// Fittings of every kind in each of the houses alike, as the wall-run tests
// make them in one.
void fittingsOfEveryKind(int houses)
{
    int k = 0;
    for (int16_t s = 1; s <= 3; ++s) {
        std::vector<int16_t> nodes;
        for (int16_t n = Drawlinks[CommonETCModule::GetTateguListOfStorey(s)].First; n != -1; n = gDrawNode[n].Next)
            nodes.push_back(n);
        // The houses were added one after the other, each with the same fittings.
        const int each = int(nodes.size()) / houses;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const int16_t n = nodes[i];
            const int kind = k + int(i) % std::max(each, 1);
            TateguRec& r = gTateguRec[gDrawNode[n].RecIndex];
            r.TypeCode = int16_t(kind % 16);
            r.PanelCount = int16_t(1 + kind % 4);
            r.Height = int16_t(r.TypeCode == 11 ? 2000 : 1100 + 100 * (kind % 5));
            r.Options = int16_t(kind % 3 == 0 ? 0x2 | 0x4 | 0x20 : kind % 3 == 1 ? 0x2 | 0x10 : 0);
            gDrawNode[n].Code = int16_t(kind % 4);
        }
        k += each;
    }
}

// The exterior build of the test house with its fittings of every kind, one
// house and 16 of them. Goals: x1 under 100 ms; x16 under 20 times x1.
OneHouse gExteriorX1;

void BM_ExteriorBuildWithFittings(benchmark::State& state)
{
    data();
    TDClass driver;
    driver.setGaikanOnly(-1);
    timeHouses(state, driver, gExteriorX1, [](int tiles) {
        TestHouse::BuildApart(tiles * tiles);
        fittingsOfEveryKind(tiles * tiles);
    });
}
BENCHMARK(BM_ExteriorBuildWithFittings)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// One wall face of a storey holding 1,000 fittings, ten of them on it.
// Goal: under 30 us.
void BM_MakeKabeKaikou3D1000(benchmark::State& state)
{
    data();
    FileIOModule::InitDrawingData();
    TDModule::InitModel();
    for (int i = 0; i < 1000; ++i) {
        const int32_t row = i / 10, x = (i % 10) * 1000;
        const int16_t n = TestHouse::element(4, ObjKind::Tategu, {{x + 100, row * 3000}, {x + 900, row * 3000}});
        TateguRec& r = gTateguRec[gDrawNode[n].RecIndex];
        r.TypeCode = 0;
        r.Height = 1100;
        r.TopHeight = 2000;
        r.PanelCount = 2;
    }
    Make3DModule::BeginTateguBuild();
    gTategu3D.redim(std::max<int16_t>(gTateguRec.Count, 0));
    vb::Array<TDVertex> p(3);
    const int32_t base = CommonETCModule::GetStoreyBaseLevel(1);
    p[0] = {10000, base, -60};
    p[1] = {0, base, -60};
    p[2] = {0, base + 2400, -60};
    p[3] = {10000, base + 2400, -60};
    int16_t count = 4;
    const int32_t face = TDModule::AddPointListFace(p, count, -1, 0, 0, 0, 0);
    for (auto _ : state)
        Make3DModule::MakeKabeKaikou3D(1, {10000, -60}, {0, -60}, face, 0);
    counters(state);
}
BENCHMARK(BM_MakeKabeKaikou3D1000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
