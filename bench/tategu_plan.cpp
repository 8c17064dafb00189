// The fitting plan of a storey of 500 fittings in 100 rooms onto an A3-sized
// page image (goal: under 15 ms), and one move of a pattern rubber band:
// the old preview erased and the new one drawn in XOR (goal: under 2 ms).
#include <benchmark/benchmark.h>

#include <QImage>

#include "app/app_globals.h"
#include "elements/fittings/tategu_list_module.h"
#include "elements/fittings/tategu_module.h"
#include "plan/draw/plan_draw.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "platform/draw/canvas.h"
#include "sheets/document/cad_module.h"
#include "window_bench_main.h"

namespace {

// Adds a node to the given list with its points and a record of its kind. Anything that is not a
// room is treated as a fitting.
void addNode(int16_t list, int16_t kind, std::initializer_list<PlanPoint> pts, int16_t code)
{
    const int16_t n = CommonETCModule::AddDrawLink(list);
    DrawNode& d = gDrawNode[n];
    d.Kind = kind;
    d.Code = code;
    d.Points.redimPreserve(int32_t(pts.size()) - 1);
    int32_t i = 0;
    for (const PlanPoint& p : pts)
        d.Points[i++] = p;
    d.PointCount = int16_t(pts.size());
    // Rooms end here, because the fields set below belong to the fitting record.
    if (kind == ObjKind::Room) {
        d.RecIndex = FileIOModule::AllocRoomRec(n);
        return;
    }
    d.RecIndex = FileIOModule::AllocTateguRec();
    TateguRec& r = gTateguRec[d.RecIndex];
    r.Owner = n;
    // The variety comes from the node index, so each run builds the same mix. Node 21 gets type 21
    // % 16 = 5, 1 + 21 % 4 = 2 panels and, being divisible by 3, options 0x22.
    r.TypeCode = int16_t(n % 16);
    r.PanelCount = int16_t(1 + n % 4);
    r.Options = int16_t(n % 3 == 0 ? 0x22 : 0);
    r.Text2 = QStringLiteral("W");
    r.Value4 = n;
}

// 10 x 10 rooms of 3640 mm, five fittings on each.
void makeStorey()
{
    gDataFolder = QStringLiteral(VOZUR_SOURCE_DIR "/data");
    FileIOModule::InitDrawingData();
    gKabeAtu = {120, 60};
    gTateguModifyOption = 0;
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) {
            // The pitch equals the room size, so neighbours share their edges. Each room has two
            // fittings on its edge at y, two on its edge at x and one across the middle, 910 or
            // 1820 long. That makes 100 rooms and 500 fittings.
            const int32_t x = i * 3640, y = j * 3640;
            addNode(1, ObjKind::Room, {{x, y}, {x + 3640, y}, {x + 3640, y + 3640}, {x, y + 3640}}, 0);
            addNode(4, ObjKind::Tategu, {{x + 455, y}, {x + 2275, y}}, 0);
            addNode(4, ObjKind::Tategu, {{x + 2730, y}, {x + 3640, y}}, 1);
            addNode(4, ObjKind::Tategu, {{x, y + 455}, {x, y + 1365}}, 2);
            addNode(4, ObjKind::Tategu, {{x, y + 1820}, {x, y + 3640}}, 3);
            addNode(4, ObjKind::Tategu, {{x + 910, y + 1820}, {x + 2730, y + 1820}}, 0);
        }
}

void BM_FittingPlanOf500Fittings(benchmark::State& state)
{
    makeStorey();
    QImage page(1754, 1240, QImage::Format_RGB32);   // A3 at 150 dpi
    platform::ImageCanvas canvas(&page);
    // About 21.76 units per pixel, so the 36400 wide storey takes some 1672 of the 1754 pixels
    // across. The canvas and SetSheetScale are given the same ratio.
    const double ratio = 37000.0 / 1700;
    canvas.Scale(-500, -500, -500 + 1754 * ratio, -500 + 1240 * ratio);
    TateguListModule::SetHighlightIndex(-1);
    TateguListModule::SetSheetScale(ratio, ratio);
    for (auto _ : state) {
        page.fill(Qt::white);
        TateguListModule::DrawTateguPlan(canvas, 1);
        // The flush is inside the timed loop, so drawing still pending counts towards the pass
        // that issued it.
        canvas.hDC().GdiFlush();
        benchmark::DoNotOptimize(page.constBits());
    }
}
BENCHMARK(BM_FittingPlanOf500Fittings)->Unit(benchmark::kMillisecond);

void BM_PatternRubberBandMove(benchmark::State& state)
{
    gDataFolder = QStringLiteral(VOZUR_SOURCE_DIR "/data");
    gKabeAtu = {120, 60};
    CADModule::ResetSheetDocument();
    // The lattice door's figure, as its file holds it.
    const int16_t part = CADModule::FindOrAddPart(QStringLiteral("建具:格子戸"), 1.0f);
    // New elements go into the current part, so the door's part is selected while its figure is
    // built, and the earlier selection is put back afterwards.
    const int16_t previous = CADModule::SelectPart(part);
    for (int32_t y : {-1134, 1134})
        CADModule::AddLineElement({0, y}, {1820, y}, 1, 0, 0);
    // Eleven uprights, 182 apart from 0 to 1820, between the two long lines at -1134 and 1134.
    // With the base line below, the figure has 14 elements.
    for (int32_t i = 0; i <= 10; ++i)
        CADModule::AddLineElement({182 * i, -1134}, {182 * i, 1134}, 1, 0, 0);
    vb::Array<PlanPoint> base;
    base.redimPreserve(1);
    base[0] = {0, 0};
    base[1] = {1820, 0};
    CADModule::AddPolylineElement(base, 2, 255, 0, 1, 0);
    CADModule::SelectPart(previous);

    QImage image(1280, 800, QImage::Format_RGB32);
    image.fill(Qt::white);
    platform::ImageCanvas canvas(&image);
    canvas.Scale(0, 0, 1280 * 10.0, 800 * 10.0);
    // In XOR mode a second identical drawing restores the pixels, which is how the band is erased.
    // White on the white image gives black: 0xFFFFFF xor 0xFFFFFF = 0.
    canvas.setDrawMode(platform::R2_XORPEN);
    const QString name = QStringLiteral("格子戸");
    int32_t x2 = 4000;
    // dir, rec and colour start from the same values on each call. The erasing call must repeat
    // the drawing call exactly, or traces of the old band would remain.
    auto draw = [&](int32_t end) {
        int16_t dir = 2, rec = -1;
        int32_t colour = 0xFFFFFF;
        TateguModule::DrawTateguWithPattern(canvas, 8, 2000, 4000, end, 4000, dir, 2, colour, 0, 0, rec, name);
    };
    // Puts up the first band before timing starts. Without it the first erase would draw a band
    // instead of removing one.
    draw(x2);
    for (auto _ : state) {
        draw(x2);                      // erase the old band
        // The end moves 10 units, one pixel, per pass. From 4000 it climbs to 9000 and then starts
        // over, so the band is between 2000 and 7000 long.
        x2 = x2 >= 9000 ? 4000 : x2 + 10;
        draw(x2);                      // and draw the new one
        canvas.hDC().GdiFlush();
    }
}
BENCHMARK(BM_PatternRubberBandMove)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
