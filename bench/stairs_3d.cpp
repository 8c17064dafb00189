// Stairs and roof items in the 3D model on their own: three four-part stairs
// (flight, left turn, flight, landing) without and with handrails on both
// sides, and 200 dormers, chimneys and roof windows on sloped roof planes.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "elements/structure/stairs/kaidan_module.h"
#include "model3d/builders/roof_items_3d.h"
#include "model3d/builders/stairs_3d.h"
#include "model3d/store/face_building.h"
#include "model3d/store/face_marks.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/td_module.h"
#include "model3d/support/rail_reader.h"
#include "model3d/support/stair_fixture.h"
#include "plan/geometry/view_mapping.h"
#include "program/program_globals.h"

namespace {

// Puts the data files the builders need in a temporary folder and points both folder globals at
// it, so the run works on copies and not on the source tree. The folder is deleted when this
// object is destroyed, so it must outlive the code that reads through those globals.
struct BenchData {
    QTemporaryDir dir;
    BenchData()
    {
        QFile::copy(QStringLiteral(VOZUR_SOURCE_DIR "/data/heimen.ini"), dir.filePath(QStringLiteral("heimen.ini")));
        QFile::copy(QStringLiteral(VOZUR_SOURCE_DIR "/data/dummy.bmp"), dir.filePath(QStringLiteral("dummy.bmp")));
        // QFile::copy does not create missing folders, so this one has to exist before the rail
        // file is copied into it.
        QDir(dir.path()).mkpath(QStringLiteral("手摺"));
        QFile::copy(QStringLiteral(VOZUR_SOURCE_DIR "/data/手摺/手摺.tdd"), dir.filePath(QStringLiteral("手摺/手摺.tdd")));
        gDataFolder = gTextFolder = dir.path();
        CommonModule::InitHypotTable();
    }
};

BenchData& data()
{
    // Built on the first call and kept until the process ends. The library may enter a benchmark
    // function several times while it settles the iteration count, and both benchmarks share this
    // one folder.
    static BenchData d;
    return d;
}

// Three stairs side by side in one house, each a flight, a left turn, a
// flight and a landing.
void threeStairs(int16_t rails)
{
    FileIOModule::InitDrawingData();
    // Both rooms take the same rectangle, which encloses the three stairs: they span x from 500 to
    // 500 + 2 * 4500 + 2710 = 12210 and y from 3000 - 2510 = 490 to 3910.
    TestHouse::room(1, 0, 0, 14560, 7280);
    TestHouse::room(2, 0, 0, 14560, 7280);
    CommonVozurModule::RebuildDerivedObjects();
    using StairFixture::Part;
    // A stair is 2710 wide and the step is 4500, which leaves 1790 between neighbours, so no two
    // stairs touch.
    for (int k = 0; k < 3; ++k) {
        const int32_t x = 500 + k * 4500, y = 3000;
        // The four outlines must join edge to edge. This flight runs 1800 along x, the turn starts
        // on its far edge at x + 1800, the second flight leaves the turn at y towards smaller y,
        // and the landing takes over at y - 1600.
        const int16_t a = Part(1, {PlanPoint{x, y}, {x + 1800, y}, {x + 1800, y + 910}, {x, y + 910}}, 0, 8, 910, rails);
        const int16_t t = Part(1, {PlanPoint{x + 1800, y + 910}, {x + 1800, y}, {x + 2710, y}, {x + 2710, y + 910}},
                               5, 3, 910, rails);
        const int16_t b = Part(1, {PlanPoint{x + 1800, y}, {x + 1800, y - 1600}, {x + 2710, y - 1600}, {x + 2710, y}},
                               3, 5, 910, rails);
        const int16_t l = Part(1, {PlanPoint{x + 1800, y - 1600}, {x + 1800, y - 2510}, {x + 2710, y - 2510},
                                   {x + 2710, y - 1600}},
                               4, 0, 910, rails);
        // The indices go in walking order: flight, turn, flight, landing.
        StairFixture::Ring({a, t, b, l});
    }
}

// Goals: under 2 ms without rails, under 10 ms with rails on both sides.
void BM_MakeKaidan3D(benchmark::State& state)
{
    // Called for its side effect: the folder globals must be set before the house is built. The
    // returned reference is not needed.
    data();
    RailReader::Readers readers;
    // Argument 0 gives stairs without rails, and 1 joins the left and right flags. The OR yields
    // an int, hence the cast back to int16_t.
    threeStairs(state.range(0) != 0 ? int16_t(KaidanModule::RailLeft | KaidanModule::RailRight) : int16_t(0));
    for (auto _ : state) {
        // The model and its marks are set up anew before each pass with the clock stopped, so only
        // MakeKaidan3D is timed and a pass does not build on the faces of the one before.
        state.PauseTiming();
        TDModule::InitModel();
        TDMarkModule::ClearMarks();
        state.ResumeTiming();
        KaidanModule::MakeKaidan3D();
    }
    state.counters["faces"] = double(gTDFaceCount);
    state.counters["rail_loads"] = double(readers.loads);
}
// Registers two runs, rails:0 and rails:1, one for each of the two goals above.
BENCHMARK(BM_MakeKaidan3D)->ArgName("rails")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Goal: under 2 ms for 200 items.
void BM_RoofItems3D(benchmark::State& state)
{
    data();
    FileIOModule::InitDrawingData();
    // The argument is the upper bound, not the count: 3 gives the four corners 0 to 3.
    PointArray poly(3);
    poly[0] = {0, 0};
    poly[1] = {60000, 0};
    poly[2] = {60000, 8000};
    poly[3] = {0, 8000};
    const int16_t plane = YaneModule::AddYanePlane(1, poly, 4, 2400, 4.0, 0, {0, 0}, {0, -1000});
    std::vector<int16_t> items;
    for (int i = 0; i < int(state.range(0)); ++i) {
        // The kinds take turns by i % 3, so 200 items make 67 dormers, 67 chimneys and 66 roof
        // windows.
        const int16_t kind = i % 3 == 0 ? ObjKind::Douma : i % 3 == 1 ? ObjKind::Entotu : ObjKind::RoofWind;
        // Items stand in pairs, one in each of two rows. With 200 items the last pair starts at x
        // = 300 + 99 * 590 = 58710 and ends at 59210, still inside the 60000 wide plane; the rows
        // cover y 1000 to 1500 and 4500 to 5000.
        const int32_t x = 300 + (i / 2) * 590, y = 1000 + (i % 2) * 3500;
        const int16_t n = TestHouse::element(12, kind, {{x, y}, {x + 500, y}, {x + 500, y + 500}, {x, y + 500}}, 1);
        // RecIndex counts within the record table of the item's own kind, so the kind must be
        // tested before r is used.
        const int16_t r = gDrawNode[n].RecIndex;
        if (kind == ObjKind::Douma)
            gDoumaRec[r] = DoumaRec{n, 0, plane, 0.4f, 4, 600, 500};
        else if (kind == ObjKind::Entotu)
            gEntotuRec[r] = EntotuRec{n, 500, 9500};
        else
            gRoofWindRec[r] = RoofWindRec{n, 500, 1000, plane, 0.4f};
        items.push_back(n);
    }
    for (auto _ : state) {
        state.PauseTiming();
        TDModule::InitModel();
        TDMarkModule::ClearMarks();
        // The same roof plane as a 3D face, with height as the second coordinate and plan y as the
        // third. It rises 0.4 per unit: 2400 + 8000 * 0.4 = 5600 at the far edge, which agrees
        // with the 0.4f in the item records.
        vb::Array<TDVertex> p(3);
        p[0] = {0, 2400, 0};
        p[1] = {60000, 2400, 0};
        p[2] = {60000, 5600, 8000};
        p[3] = {0, 5600, 8000};
        // The face index belongs to the model just set up, so it is stored in the plane's record
        // again on each pass, before the items that refer to that plane are built.
        gYaneRec[gDrawNode[plane].RecIndex].Value4 = int16_t(TDModule::AddQuadFace(p, 0, 1, 2, 3, 0, 0));
        state.ResumeTiming();
        for (int16_t n : items) {
            const DrawNode& d = gDrawNode[n];
            if (IsKindOf(d, ObjKind::Douma))
                YaneModule::MakeDouma3D(n);
            else if (IsKindOf(d, ObjKind::Entotu))
                YaneModule::MakeEntotu3D(n);
            else
                YaneModule::MakeRoofWindow3D(n);
        }
    }
    state.counters["faces"] = double(gTDFaceCount);
}
BENCHMARK(BM_RoofItems3D)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // QApplication must exist before the benchmarks use Qt. It also removes the options it knows
    // from argc and argv, so the benchmark library parses what is left.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
