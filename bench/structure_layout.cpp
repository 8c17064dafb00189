// Outer dimension chains of a 1,000-element storey drawn into a 1920 x 1080
// image (goal: under 5 ms), and the foundation layout of a 100-room storey
// (goal: under 50 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include "elements/structure/dimensions/sunpou_chains.h"
#include "elements/structure/framing/kiso_module.h"
#include "plan/draw/plan_draw.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "platform/draw/canvas.h"
#include "plan_store_setup.h"
#include "../tests/plan/polygons/room_layouts.h"

namespace {

void addRoom(const room_layouts::Poly& p)
{
    const int16_t n = CommonETCModule::AddDrawLink(1);
    DrawNode& d = gDrawNode[n];
    d.Kind = ObjKind::Room;
    // redim takes the highest index, so a room of four corners asks for 3, while PointCount below
    // holds the true 4.
    d.Points.redim(int32_t(p.size()) - 1);
    for (std::size_t i = 0; i < p.size(); ++i)
        d.Points[int32_t(i)] = p[i];
    d.PointCount = int16_t(p.size());
    d.RecIndex = FileIOModule::AllocRoomRec(n);
}

void addWall(PlanPoint a, PlanPoint b, int16_t type)
{
    const int16_t n = CommonETCModule::AddDrawLink(7);
    DrawNode& d = gDrawNode[n];
    d.Kind = ObjKind::Kabe;
    d.Points.redim(1);
    d.Points[0] = a;
    d.Points[1] = b;
    d.PointCount = 2;
    const int16_t r = FileIOModule::AllocKabeRec();
    d.RecIndex = r;
    // Node and record point at each other: RecIndex leads to the record and Owner back to the
    // node. AllocKabeRec is not given the node, so the link back is set here.
    gKabeRec[r].Owner = n;
    gKabeRec[r].LineType = type;
}

void BM_DrawRoomSunpou(benchmark::State& state)
{
    InitBenchDrawing();
    const room_layouts::Layout l = room_layouts::layoutOfRooms(100, 1, 19, 19, 1.0);
    int elements = 0;
    for (const auto& p : l.rooms) {
        addRoom(p);
        ++elements;
        // One wall per room edge; the modulo closes the ring from the last corner to the first.
        // Walls stop once the count reaches 1000. Edges 0, 4, 8 and so on get line type 6, the
        // others 0.
        for (std::size_t i = 0; i < p.size() && elements < 1000; ++i, ++elements)
            addWall(p[i], p[(i + 1) % p.size()], i % 4 == 0 ? 6 : 0);
    }
    // Fills the storey up to 1000 elements with walls of zero length at the origin: a count of 998
    // gets two more.
    while (elements++ < 1000)
        addWall({0, 0}, {0, 0}, 6);
    QImage img(1920, 1080, QImage::Format_RGB32);
    platform::ImageCanvas c(&img);
    // The view scale globals and the canvas must agree on 30 units per pixel. The image then
    // covers 1920 * 30 = 57600 units across, from -5000 to 52600, and 32400 down, from -5000 to
    // 27400.
    gViewScaleX = gViewScaleY = 30.0;
    c.Scale(-5000, -5000, -5000 + 1920 * 30.0, -5000 + 1080 * 30.0);
    for (auto _ : state)
        SunpouModule::DrawRoomSunpou(c, 1);
}
BENCHMARK(BM_DrawRoomSunpou)->Unit(benchmark::kMillisecond);

void BM_MakeKisoAuto(benchmark::State& state)
{
    InitBenchDrawing();
    const room_layouts::Layout l = room_layouts::layoutOfRooms(100, 1, 19, 19, 1.0);
    for (const auto& p : l.rooms)
        addRoom(p);
    for (auto _ : state)
        KisoModule::MakeKisoAuto(false);
}
BENCHMARK(BM_MakeKisoAuto)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this must come first. A
    // value already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
