// Save and read of a drawing of 30,000 nodes: rooms, walls, fittings and
// fixtures of three storeys with their records and outlines.
#include <benchmark/benchmark.h>

#include <memory>

#include <QGuiApplication>
#include <QTemporaryDir>

#include "plan/model/drawing_reset.h"
#include "plan/model/file_io.h"
#include "plan/model/kind_records.h"
#include "app/app_globals.h"
#include "plan/model/object_store.h"
#include "platform/sys/uihooks.h"

namespace {

// A fixture built once fills the drawing store with four kinds of element in turn, 7,500 of each,
// and both benchmarks use it. Saving writes that store to a temporary file, and reading loads such
// a file back into the same global store. Node numbers are int16_t, so the count has to stay below
// 32,768.
constexpr int kNodes = 30000;

void setPoints(int16_t n, int count, int i)
{
    DrawNode& d = gDrawNode[n];
    // redim takes the last index and not the size, hence count - 1.
    d.Points.redim(count - 1);
    for (int k = 0; k < count; ++k)
        d.Points[k] = {i * 10 + (k & 1) * 910, (k >> 1) * 1820};
    d.PointCount = int16_t(count);
}

int16_t linkElement(int i)
{
    int16_t n = -1;
    // The kind follows i % 4 and the list i % 3. As 4 and 3 share no factor, rooms, fittings and
    // walls each spread over all three of their lists: i = 5 is a fitting in list 4 + 2 = 6.
    switch (i % 4) {
    case 0:
        n = CommonETCModule::AddDrawLink(int16_t(1 + i % 3));
        gDrawNode[n].Kind = ObjKind::Room;
        gDrawNode[n].RecIndex = FileIOModule::AllocRoomRec(n);
        gRoomRec[gDrawNode[n].RecIndex].RoomName = QStringLiteral("洋室");
        gRoomRec[gDrawNode[n].RecIndex].LabelText = QStringLiteral("洋室 6帖");
        setPoints(n, 4, i);
        break;
    case 1: {
        n = CommonETCModule::AddDrawLink(int16_t(4 + i % 3));
        gDrawNode[n].Kind = ObjKind::Tategu;
        const int16_t r = FileIOModule::AllocTateguRec();
        // Node and record point at each other: Owner holds the node number and RecIndex the record
        // number, so both have to be set.
        gTateguRec[r].Owner = n;
        gTateguRec[r].Name = QStringLiteral("片開き");
        gDrawNode[n].RecIndex = r;
        setPoints(n, 2, i);
        break;
    }
    case 2: {
        n = CommonETCModule::AddDrawLink(int16_t(7 + i % 3));
        gDrawNode[n].Kind = ObjKind::Kabe;
        const int16_t r = FileIOModule::AllocKabeRec();
        gKabeRec[r].Owner = n;
        gKabeRec[r].Heights1.redim(2);
        gKabeRec[r].Heights2.redim(2);
        gDrawNode[n].RecIndex = r;
        setPoints(n, 2, i);
        break;
    }
    default: {
        // Fixtures all go into the single list 11, whatever i is.
        n = CommonETCModule::AddDrawLink(11);
        gDrawNode[n].Kind = ObjKind::Bihin;
        gDrawNode[n].Code = 10;
        const int16_t r = FileIOModule::AllocBihinRec();
        gBihinRec[r].Owner = n;
        gDrawNode[n].RecIndex = r;
        setPoints(n, 4, i);
        break;
    }
    }
    return n;
}

struct Fixture {
    QTemporaryDir dir;
    QString path;
    Fixture()
    {
        platform::setUiHandler(std::make_shared<platform::RecordingUiHandler>());
        gDataFolder = QStringLiteral(VOZUR_SOURCE_DIR "/data");
        FileIOModule::ResetFileSections();
        FileIOModule::InitDrawingData();
        for (int i = 0; i < kNodes; ++i)
            linkElement(i);
        path = dir.filePath(QStringLiteral("bench.qsz"));
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_SaveDrawing(benchmark::State& state)
{
    Fixture& f = fixture();
    // The two calls report success differently: writing returns 0 and reading returns -1.
    for (auto _ : state)
        if (FileIOModule::WriteDrawingFile(f.path, false) != 0)
            state.SkipWithError("write failed");
    // gDrawNodeMax is the highest index in use, so the count is one more.
    state.counters["nodes"] = double(gDrawNodeMax + 1);
}
BENCHMARK(BM_SaveDrawing)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadDrawing(benchmark::State& state)
{
    Fixture& f = fixture();
    // The file is written here as well, so that this case also works when a filter leaves out the
    // save benchmark.
    if (FileIOModule::WriteDrawingFile(f.path, false) != 0)
        state.SkipWithError("write failed");
    for (auto _ : state)
        if (FileIOModule::ReadDrawingFile(f.path, 0) != -1)
            state.SkipWithError("read failed");
    state.counters["nodes"] = double(gDrawNodeMax + 1);
}
BENCHMARK(BM_ReadDrawing)->Unit(benchmark::kMillisecond)->UseRealTime();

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
