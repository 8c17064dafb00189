// The area table of a large drawing and the simple estimate's price keys.
// Goals: CalcAreaTable of three storeys of 100 rooms each with current
// storey perimeters under 5 ms; with one room moved, so that the perimeters
// are rebuilt first, under 30 ms; a price keystroke in the simple estimate
// (the amount recomputed and shown) under 1 ms. (ClobberMemory, not
// DoNotOptimize on a table entry: with GCC the latter's "+m,r" operand
// garbled the double it was given.)
#include <benchmark/benchmark.h>

#include <cmath>

#include "estimate/areas/area_table.h"
#include "estimate/areas/kanni_form.h"
#include "estimate/rooms/room_module.h"
#include "plan/derived/rebuild.h"
#include "plan/model/grid_table.h"
#include "plan/model/kind_records.h"
#include "plan_store_setup.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "window_bench_main.h"

namespace {

constexpr int kSide = 10;   // 10 × 10 rooms a storey
constexpr int32_t kPitch = 3640;

// Room type words by position: mostly ordinary rooms, some tatami rooms,
// wall-less porches along the front and balconies upstairs.
int16_t flagsAt(int storey, int i, int j)
{
    if (j == 0 && storey == 1 && i % 3 == 0)
        return 0x91;   // porch, no walls
    if (j == 0 && storey > 1 && i % 4 == 0)
        return 0xC6;   // balcony in the floor area, no walls
    if ((i + j) % 7 == 0)
        return 0x7B;   // tatami room
    return 0x70;
}

// Three storeys of rooms in a block; returns the corner room of storey 1.
int16_t buildHouse()
{
    InitBenchDrawing();
    gModule = 910;
    int16_t corner = -1;
    for (int s = 1; s <= 3; ++s)
        for (int i = 0; i < kSide; ++i)
            for (int j = 0; j < kSide; ++j) {
                const int32_t x = i * kPitch, y = j * kPitch;
                const int16_t n =
                    LinkNode(int16_t(s), ObjKind::Room, {{x, y}, {x + kPitch, y}, {x + kPitch, y + kPitch}, {x, y + kPitch}});
                DrawNode& d = gDrawNode[n];
                d.Code = flagsAt(s, i, j);
                d.RecIndex = FileIOModule::AllocRoomRec(n);
                gRoomRec[d.RecIndex].Owner = n;
                gRoomRec[d.RecIndex].Flags = d.Code;
                RoomModule::UpdateRoomLabel(n);
                if (s == 1 && i == kSide - 1 && j == kSide - 1)
                    corner = n;
            }
    CommonModule::BumpChangeStamp(StampTag::Room);
    CommonVozurModule::RebuildStoreyWalls();
    return corner;
}

void BM_CalcAreaTableOf300Rooms(benchmark::State& state)
{
    buildHouse();
    for (auto _ : state) {
        RoomModule::CalcAreaTable();
        benchmark::ClobberMemory();
    }
    // Storey 1: the 96 walled rooms (the four porches have no walls).
    if (std::fabs(gAreaTable[0] - 96 * 13.2496) > 1e-6 || gAreaTable[168] != 4 || gAreaTable[165] != 6)
        state.SkipWithError("wrong storey area or counts");
}
BENCHMARK(BM_CalcAreaTableOf300Rooms)->Unit(benchmark::kMillisecond);

void BM_CalcAreaTableAfterARoomMove(benchmark::State& state)
{
    const int16_t corner = buildHouse();
    RoomModule::CalcAreaTable();
    const double before = gAreaTable[0];
    int32_t dx = 910;
    for (auto _ : state) {
        // The corner room steps out of the block and back, as a move does.
        DrawNode& d = gDrawNode[corner];
        for (int k = 0; k < d.PointCount; ++k)
            d.Points[k].x += dx;
        dx = -dx;
        RoomModule::UpdateRoomLabel(corner);
        CommonModule::BumpChangeStamp(StampTag::Room);
        RoomModule::CalcAreaTable();
        benchmark::ClobberMemory();
    }
    // An even number of steps leaves the room where it was.
    if (dx == 910 && gAreaTable[0] != before)
        state.SkipWithError("the storey area did not come back");
}
BENCHMARK(BM_CalcAreaTableAfterARoomMove)->Unit(benchmark::kMillisecond);

void BM_KanniPriceKeystroke(benchmark::State& state)
{
    buildHouse();
    RoomModule::CalcAreaTable();
    KanniForm& f = KanniForm::instance();
    platform::TextBox& box = f.Text1(0);
    const QString prices[2] = {QStringLiteral("32"), QStringLiteral("33")};
    int k = 0;
    for (auto _ : state) {
        box.setText(prices[k]);
        k ^= 1;
    }
    if (f.ValuePanel[2]->Caption().isEmpty() || f.Kingaku() <= 0)
        state.SkipWithError("no amount shown");
    KanniForm::unload();
}
BENCHMARK(BM_KanniPriceKeystroke)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
