// Storey outline and perimeter of 100 rooms (about 600 edges), timed beside
// Clipper's union of the same rooms in the same run; prints the ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include <polyclipping/clipper.hpp>

#include "../tests/plan/polygons/room_layouts.h"
#include "plan/polygons/edge_list.h"
#include "plan/geometry/layer_codes.h"
#include "plan/derived/perimeter.h"
#include "plan/model/object_store.h"

namespace {

// The rooms are made on the first call and kept until the program ends, so the three benchmarks
// and the edge count in main all work on the same layout and can hold references into it.
const room_layouts::Layout& layout()
{
    static const room_layouts::Layout l = room_layouts::layoutOfRooms(100, 1, 19, 19, 1.0);
    return l;
}

// Empties the store before filling list 1, so a benchmark starts from the same rooms whichever ran
// before it, without the perimeter an earlier one left on list 7.
void loadStorey()
{
    ResetObjectStore();
    gCurLayer = 1;
    for (const auto& room : layout().rooms) {
        const int16_t n = CommonETCModule::AddDrawLink(1);
        DrawNode& node = gDrawNode[n];
        node.Kind = ObjKind::Room;
        // redim takes the last index, not the size: a room of 4 corners asks for 3 and gets the
        // elements 0 to 3. PointCount below holds the full count, 4.
        node.Points.redim(int32_t(room.size()) - 1);
        for (std::size_t i = 0; i < room.size(); ++i)
            node.Points[int32_t(i)] = room[i];
        node.PointCount = int16_t(room.size());
    }
}

void BM_StoreyPerimeter(benchmark::State& state)
{
    // Filling the store stays outside the timed loop; each pass then makes the perimeter from list
    // 1 again with list 7 as its target.
    loadStorey();
    for (auto _ : state) {
        GaisyuModule::MakeStoreyPerimeter(1, 7);
        benchmark::DoNotOptimize(Drawlinks[7].First);
    }
    state.counters["edges"] = layout().edges;
    // Read after the loop, so it describes the perimeter left by the last pass.
    state.counters["corners"] = gDrawNode[GaisyuModule::FindStoreyPerimeter(1)].PointCount;
}
BENCHMARK(BM_StoreyPerimeter)->Unit(benchmark::kMicrosecond);

void BM_StoreyOutline(benchmark::State& state)
{
    loadStorey();
    // The array and its count live outside the loop, so each pass is handed the same array again
    // and the last count is still there for the counter.
    vb::Array<PlanPoint> P;
    int16_t n = 0;
    for (auto _ : state) {
        GaisyuModule::GetRoomsOutline(1, P, n);
        benchmark::DoNotOptimize(n);
    }
    state.counters["corners"] = n;
}
BENCHMARK(BM_StoreyOutline)->Unit(benchmark::kMicrosecond);

void BM_ClipperUnion(benchmark::State& state)
{
    // The rooms are turned into Clipper's own paths before the clock starts, so only the union
    // itself is compared.
    ClipperLib::Paths rooms;
    for (const auto& room : layout().rooms) {
        ClipperLib::Path p;
        for (const PlanPoint& q : room)
            p.push_back({q.x, q.y});
        rooms.push_back(std::move(p));
    }
    ClipperLib::Paths out;
    for (auto _ : state) {
        // A Clipper object keeps the paths added to it. A new one per pass stops the rooms from
        // piling up and each union from being larger than the last.
        ClipperLib::Clipper c;
        c.AddPaths(rooms, ClipperLib::ptSubject, true);
        out.clear();
        // With the non-zero rule, an area covered by two rooms of the same direction counts as
        // filled; even-odd would leave it as a hole.
        c.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        benchmark::DoNotOptimize(out.data());
    }
    // Counts the corners of the first resulting path alone; further paths, if the union has them,
    // are not included.
    state.counters["corners"] = out.empty() ? 0 : double(out[0].size());
}
BENCHMARK(BM_ClipperUnion)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's time per iteration for the ratios: the median of
// the repetitions when there are several (--benchmark_repetitions), which
// steadies the ratio on a busy machine.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;
    std::map<std::string, bool> median;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            const std::string name = r.run_name.function_name;
            // Once a median has come in for a name, later single runs no longer replace it.
            // Without repetitions there is no median and the last plain run stands.
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                times[name] = r.GetAdjustedRealTime();
                median[name] = true;
            } else if (r.run_type == Run::RT_Iteration && !median[name]) {
                times[name] = r.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A benchmark left out by a filter has no entry, and the map then yields 0. The test below
    // skips the ratios in that case, which also keeps the division by clip from meeting zero.
    const double clip = reporter.times["BM_ClipperUnion"];
    const double per = reporter.times["BM_StoreyPerimeter"];
    const double outl = reporter.times["BM_StoreyOutline"];
    if (clip > 0 && per > 0 && outl > 0) {
        // The edge count the cleaning works on once the rooms' sides are cut
        // at each other's corners.
        GaisyuModule::InitEdgeList();
        for (const auto& room : layout().rooms)
            GaisyuModule::AddPolygonEdges(room, int16_t(room.size()), 1);
        // Splitting has to come after all rooms are added and before the count, and the count has
        // to be read before the list is freed.
        GaisyuModule::SplitEdgesAtCrossings();
        const int split = GaisyuModule::GetEdgeCount();
        GaisyuModule::FreeEdgeList();
        std::printf("\n%d rooms, %d edges (%d after splitting)\n", int(layout().rooms.size()), layout().edges, split);
        // All three benchmarks report in microseconds, so the times divide directly: 30 us against
        // 120 us prints 0.250, and a figure below 1 means less time than Clipper.
        std::printf("perimeter / Clipper union: %.3f (%.1f us vs %.1f us)\n", per / clip, per, clip);
        std::printf("outline   / Clipper union: %.3f (%.1f us vs %.1f us)\n", outl / clip, outl, clip);
        std::printf("outline + perimeter / Clipper union: %.3f\n", (per + outl) / clip);
    }
    benchmark::Shutdown();
    return 0;
}
