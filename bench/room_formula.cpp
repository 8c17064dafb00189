// Room areas through the tatami formula: the formula for a drawing's worth of
// rooms, the rubber-band evaluation of a room being drawn, and the rebuild of
// every room label. Goals: 1,000 rooms' formula under 5 ms, one rubber-band
// evaluation under 10 µs, 1,000 label rebuilds under 100 ms; the formula
// table, the parse-node pool and the value stack are unchanged afterwards.
#include <benchmark/benchmark.h>

#include <vector>

#include "app/app_globals.h"
#include "estimate/formula/expr_module.h"
#include "estimate/rooms/room_module.h"
#include "plan/draw/plan_draw.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/grid_table.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "window_bench_main.h"

namespace {

constexpr int kRooms = 1000;

// The member initialisers read the globals on construction, so each new Counts is a snapshot of
// that moment. Live parse nodes are those allocated less those on the free list.
struct Counts {
    int16_t table = gFormulaTable.Count;
    int32_t live = gExprNode.Count - ExprModule::FreeNodeCount();
    int16_t stack = gExprStack.Count;
    bool operator==(const Counts&) const = default;
};

// Loads the formulas before the first label is made, then returns the node indices of the rooms.
// Each room gets its label here, so the timed runs start from rooms already labelled.
std::vector<int16_t> buildRooms()
{
    gDataFolder = QStringLiteral(VOZUR_SOURCE_DIR "/data");
    ExprModule::SetLoadLogToStderr(false);
    ExprModule::LoadFormulaFiles();
    FileIOModule::InitDrawingData();
    gModule = 910;
    gJyousuuExpr = QStringLiteral("帖数(床面積, 部屋モジュール)");
    gViewScaleX = gViewScaleY = 27;
    std::vector<int16_t> rooms;
    for (int i = 0; i < kRooms; ++i) {
        const int16_t n = CommonETCModule::AddDrawLink(int16_t(1 + i % 3));
        DrawNode& d = gDrawNode[n];
        d.Kind = ObjKind::Room;
        // Three rooms in a row share a spot, one on each of lists 1 to 3, with 20 spots to a row.
        // Room 65 goes on list 3 at (4000, 4000). The widest room is 3640, so neighbours on the
        // 4000 pitch never touch.
        const int32_t x = (i / 3 % 20) * 4000, y = (i / 60) * 4000;
        const int32_t w = 2730 + 910 * (i % 2), h = 3640;
        // redim takes the highest index, so 3 makes room for four corners.
        d.Points.redim(3);
        d.Points[0] = {x, y};
        d.Points[1] = {x + w, y};
        d.Points[2] = {x + w, y + h};
        d.Points[3] = {x, y + h};
        d.PointCount = 4;
        d.RecIndex = FileIOModule::AllocRoomRec(n);
        gRoomRec[d.RecIndex].RoomName = QStringLiteral("洋室");
        gRoomRec[d.RecIndex].LabelMode = 1;
        RoomModule::UpdateRoomLabel(n);
        rooms.push_back(n);
    }
    return rooms;
}

// Takes a second snapshot and marks the run as failed if it differs; call it after the timed loop.
void checkCounts(benchmark::State& state, const Counts& before)
{
    if (!(Counts{} == before))
        state.SkipWithError("formula table, parse nodes or value stack changed");
}

void BM_TatamiFormulaOf1000Rooms(benchmark::State& state)
{
    const std::vector<int16_t> rooms = buildRooms();
    // Taken after buildRooms, since loading the formulas and making labels may change the counts.
    const Counts before;
    float sum = 0;
    for (auto _ : state) {
        for (int16_t n : rooms)
            sum += RoomModule::EvalRoomArea(gRoomRec[gDrawNode[n].RecIndex].Area, n);
        benchmark::DoNotOptimize(sum);
    }
    // A zero sum would mean the formula gave nothing, and the timing would be meaningless.
    if (sum == 0)
        state.SkipWithError("no mats counted");
    checkCounts(state, before);
}
BENCHMARK(BM_TatamiFormulaOf1000Rooms)->Unit(benchmark::kMillisecond);

// Passes -1 where the other runs pass a node index, as a room still being drawn has no node.
void BM_RubberBandTatamiCount(benchmark::State& state)
{
    buildRooms();
    const Counts before;
    float mats = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(mats = RoomModule::EvalRoomArea(3640.0 * 3640.0, -1));
    // With a module of 910, a mat is 910 x 1820 = 1,656,200, and 13,249,600 / 1,656,200 = 8.
    if (mats != 8)
        state.SkipWithError("3640 x 3640 is not 8 mats");
    checkCounts(state, before);
}
BENCHMARK(BM_RubberBandTatamiCount)->Unit(benchmark::kMicrosecond);

void BM_UpdateRoomLabelOf1000Rooms(benchmark::State& state)
{
    const std::vector<int16_t> rooms = buildRooms();
    const Counts before;
    for (auto _ : state)
        for (int16_t n : rooms)
            RoomModule::UpdateRoomLabel(n);
    checkCounts(state, before);
}
BENCHMARK(BM_UpdateRoomLabelOf1000Rooms)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
