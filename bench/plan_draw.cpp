// A storey of about 1,000 elements (250 rooms with floor fills, 500 walls,
// 150 fittings, 100 fixtures) redrawn into a 1920 x 1080 canvas the way the
// plan window's redraw does it: clear, room passes, walls, fittings,
// fixtures.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "plan/dispatch/draw_object.h"
#include "plan/model/kind_records.h"
#include "plan_store_setup.h"
#include "platform/draw/picturebox.h"

namespace {

// Fills the store with a grid of 25 x 10 square cells. Each cell gives one room on list 1 and two
// walls on list 7, its top and left edges only, so neighbours share no doubled wall. Fittings go
// on list 4; fixtures join the rooms on list 1. Node and record are tied by index: RecIndex leads
// to the record, and Owner, where set here, leads back.
void buildStorey()
{
    InitBenchDrawing();
    constexpr int32_t s = 2000;
    for (int j = 0; j < 10; ++j)
        for (int i = 0; i < 25; ++i) {
            const int32_t x = i * s, y = j * s;
            const int16_t n = LinkNode(1, ObjKind::Room, {{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}});
            gDrawNode[n].RecIndex = FileIOModule::AllocRoomRec(n);
            RoomRec& r = gRoomRec[gDrawNode[n].RecIndex];
            // Styles 0 to 7 run diagonally: i = 3, j = 6 gives 9 % 8 = 1.
            r.FillStyle = int16_t((i + j) % 8);
            r.Color = 0x80C0E0;
            r.SheetId = 1;
            const int16_t w1 = LinkNode(7, ObjKind::Kabe, {{x, y}, {x + s, y}});
            const int16_t w2 = LinkNode(7, ObjKind::Kabe, {{x, y}, {x, y + s}});
            for (int16_t w : {w1, w2}) {
                const int16_t k = FileIOModule::AllocKabeRec();
                gKabeRec[k].Owner = w;
                // One cell in five gets line type 1 on both its walls, e.g. i = 1, j = 3: 10 % 5 =
                // 0.
                gKabeRec[k].LineType = int16_t((i * 7 + j) % 5 == 0 ? 1 : 0);
                gKabeRec[k].Heights1.redim(2);
                gDrawNode[w].RecIndex = k;
            }
        }
    for (int i = 0; i < 150; ++i) {
        // On a top wall, six rows of 25: i = 27 gives x = 4400, y = 2000, within the wall from
        // 4000 to 6000.
        const int32_t x = (i % 25) * s + 400, y = (i / 25) * s;
        const int16_t n = LinkNode(4, ObjKind::Tategu, {{x, y}, {x + 900, y}});
        const int16_t r = FileIOModule::AllocTateguRec();
        gTateguRec[r].Owner = n;
        gTateguRec[r].SheetId = 1;
        gDrawNode[n].RecIndex = r;
    }
    for (int i = 0; i < 100; ++i) {
        const int32_t x = (i % 25) * s + 300, y = (i / 25) * s + 300;
        const int16_t n = LinkNode(1, ObjKind::Bihin, {{x, y}, {x + 800, y}});
        gDrawNode[n].Code = 5;
        const int16_t r = FileIOModule::AllocBihinRec();
        gBihinRec[r].Owner = n;
        gDrawNode[n].RecIndex = r;
        // Taking the larger bound keeps the table from shrinking when r lies below its present
        // end.
        gBihinSub.redimPreserve(std::max<int32_t>(gBihinSub.ubound(), r));
    }
}

void drawList(platform::PictureBox& canvas, int16_t list)
{
    // The chain ends at -1, so an empty list draws nothing.
    for (int16_t n = Drawlinks[list].First; n != -1; n = gDrawNode[n].Next)
        CommonVozurModule::DrawObject(canvas, n, -1);
}

void BM_RedrawStorey(benchmark::State& state)
{
    buildStorey();
    platform::PictureBox canvas;
    canvas.resize(1920, 1080);
    canvas.Image();
    gViewScaleX = gViewScaleY = 27.0;
    // At 27 units a pixel the view spans 51840 x 29160, so the whole 50000 x 20000 storey fits
    // with a margin.
    canvas.Scale(-500, -500, -500 + 1920 * 27.0, -500 + 1080 * 27.0);
    for (auto _ : state) {
        canvas.Cls();
        // Rooms come first, as their fills would otherwise paint over the walls.
        CommonVozurModule::DrawDrawList(canvas, 1, -1);
        drawList(canvas, 7);
        drawList(canvas, 4);
        CommonVozurModule::DrawFixtureList(canvas, 1, 0, -1);
        canvas.hDC().GdiFlush();
        benchmark::DoNotOptimize(canvas.Image().constBits());
    }
    state.counters["elements"] = 1000;
    // How much of the canvas the storey covers (a blank result would be a fault).
    const QImage& img = canvas.Image();
    // Counted after the timed loop; the mask drops alpha, so white counts as blank whatever its
    // opacity.
    int64_t inked = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            inked += (img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    state.counters["inked%"] = 100.0 * double(inked) / (double(img.width()) * img.height());
}
BENCHMARK(BM_RedrawStorey)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must precede QApplication, which picks its platform when constructed; a value already set is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
