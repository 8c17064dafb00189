// Selecting and reshaping on a crowded page of the real sheet window. A part
// holds at most 32,767 entries, so the page has 32,000 (about 26,000
// lines, 5,000 five-point polygons, 1,000 texts and one picture).
// Goals (release build):
//   - one mouse move of a picture's handle drag with the window's repaint
//     under 1 ms, no page redraw; the whole drag to its release (the page
//     drawn again) under 50 ms;
//   - a band closing over the whole page (selection, handles and the
//     window's repaint) under 30 ms;
//   - the colour panel filling 5,000 selected polygons (snapshot, fill,
//     handles, redraw) within 1.5 times a bare redraw of the page, measured
//     in the same run (counter "ratio").
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>

#include "platform/draw/picturebox.h"
#include "platform/draw/printer.h"
#include "platform/sys/uihooks.h"
#include "program/program_globals.h"
#include "sheets/document/cad_module.h"
#include "sheets/editor/cad_form.h"
#include "sheet_bench_page.h"
#include "window_bench_main.h"

namespace {

using namespace CADModule;

struct CrowdedPage {
    QTemporaryDir data;
    int16_t picture = -1;

    CrowdedPage()
    {
        OpenBlankPlanPage(data.path());
        BenchRandom next(11);
        vb::Array<PlanPoint> pts(4);
        CadFont font;
        for (int i = 0; i < 31999; ++i) {
            const PlanPoint a{next(21000) + 1000, next(14000) + 1000};
            if (i % 6 == 5 && i < 30000) {
                for (int p = 0; p < 5; ++p)
                    pts[p] = {a.x + p * 200, a.y + (p % 2) * 200};
                AddPolylineElement(pts, 5, 0, 0xFFFFFF, 1, 1);
            } else if (i % 26 == 7) {
                AddTextElement(a, {a.x + 600, a.y + 200}, QStringLiteral("文字"), font, 0, 0, 0);
            } else {
                AddLineElement(a, {a.x + next(1500) - 750, a.y + next(1500) - 750}, 0, 0, 0);
            }
        }
        QImage img(64, 32, QImage::Format_RGB32);
        img.fill(Qt::gray);
        picture = AddImageElement({5000, 5000}, 2000, 1000, QString(), &img);
        ShowSheetWindow(1600, 1000).NewCommand(11);
    }
    ~CrowdedPage()
    {
        CloseSheetWindow();
    }
};

// The pixels of the window's picture as the screen shows it (the page and
// the drag's frame over it) that differ from the page alone.
int64_t overlayPixels(platform::PictureBox& pic)
{
    QImage shown(pic.size(), QImage::Format_RGB32);
    pic.render(&shown);
    const QImage page = pic.Image().convertToFormat(QImage::Format_RGB32);
    int64_t n = 0;
    for (int y = 0; y < shown.height() && y < page.height(); ++y)
        for (int x = 0; x < shown.width() && x < page.width(); ++x)
            n += shown.pixel(x, y) != page.pixel(x, y);
    return n;
}

// A move of the handle with the window's repaint that shows it.
void BM_HandleDragMove(benchmark::State& state)
{
    CrowdedPage page;
    CADForm& f = *CADForm::existing();
    SetElementSelected(page.picture, 1);
    f.RemakeSelectMark();
    f.OnHandleMouseDown(1, 1, 0, 7000, 6000);
    const int32_t draws = f.AllDrawCount;
    int k = 0;
    MsRounds rounds;
    for (auto _ : state) {
        rounds.start();
        f.OnHandleMouseMove(f.DragHandle, 1, 0, k % 2 ? 8000.0f : 9000.0f, 6500.0f);
        f.Picture1->repaint();
        state.SetIterationTime(rounds.stop() / 1000);
        ++k;
    }
    rounds.put(state.counters, "move");
    if (f.DragHandle < 0 || f.DragKind != -4)
        state.SkipWithError("the picture's handle was not pressed");
    else if (f.AllDrawCount != draws)
        state.SkipWithError("the page was redrawn during the drag");
    else if (overlayPixels(*f.Picture1) < 20)
        state.SkipWithError("the window does not show the drag's frame");
}
BENCHMARK(BM_HandleDragMove)->Unit(benchmark::kMillisecond)->UseManualTime();

int32_t pictureWidth(int16_t entry)
{
    const CadPartRec& part = gCadPart[GetCurrentPart()];
    return part.Elems.inRange(entry) ? gCadImage[part.Elems[entry].Record].Width : -1;
}

// A whole drag of the picture's corner: press, two moves, release (the
// picture resized, the page drawn again, the window repainted). Goal: under
// 50 ms.
void BM_HandleDragToRelease(benchmark::State& state)
{
    CrowdedPage page;
    CADForm& f = *CADForm::existing();
    int k = 0;
    int32_t right = pictureWidth(page.picture);
    int32_t pageDraws = 0;
    MsRounds rounds;
    for (auto _ : state) {
        state.PauseTiming();
        ClearCurrentSelection();
        f.AllHandleClear();
        SetElementSelected(page.picture, 1);
        f.RemakeSelectMark();
        f.Picture1->repaint();
        const int32_t draws = f.AllDrawCount;
        state.ResumeTiming();
        rounds.start();
        const float x = k % 2 ? 8000.0f : 9000.0f;
        f.OnHandleMouseDown(1, 1, 0, 7000, 6000);
        f.OnHandleMouseMove(f.DragHandle, 1, 0, 7500, 6200);
        f.Picture1->repaint();
        f.OnHandleMouseMove(f.DragHandle, 1, 0, x, 6500);
        f.Picture1->repaint();
        f.OnHandleMouseUp(1, 0, 0, x, 6500);
        f.Picture1->repaint();
        state.SetIterationTime(rounds.stop() / 1000);
        state.PauseTiming();
        if (f.AllDrawCount == draws) {
            state.SkipWithError("the page was not drawn again after the drag");
            break;
        }
        pageDraws = f.AllDrawCount - draws;
        const int32_t width = pictureWidth(page.picture);
        if (width == right) {
            state.SkipWithError("the picture was not resized");
            break;
        }
        right = width;
        ++k;
        state.ResumeTiming();
    }
    rounds.put(state.counters, "drag");
    state.counters["picture_width"] = right;
    state.counters["page_draws"] = pageDraws;
}
BENCHMARK(BM_HandleDragToRelease)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_BandOverThePage(benchmark::State& state)
{
    CrowdedPage page;
    CADForm& f = *CADForm::existing();
    for (auto _ : state) {
        state.PauseTiming();
        ClearCurrentSelection();
        f.AllHandleClear();
        f.SitePoints.redim(0, 2);
        f.SitePoints[0] = {0, 0};
        f.SitePoints[1] = {30000, 20000};
        f.SelMode = 1;
        f.Picture1->repaint();
        state.ResumeTiming();
        // The band closes and the window shows the page with its handles.
        f.SelectToolMouseDown(1, 0, 30000, 20000);
        f.Picture1->repaint();
    }
    if (CountSelectedElements() < 30000)
        state.SkipWithError("the band did not take the page");
    else if (f.HandleCount <= 0)
        state.SkipWithError("no handles were made");
    state.counters["handles"] = f.HandleCount;
}
// Fixed rounds: the set-up between them (clearing 32,000 selections) is
// far longer than the step and would be repeated thousands of times.
BENCHMARK(BM_BandOverThePage)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ColourPanelOnFiveThousandPolygons(benchmark::State& state)
{
    CrowdedPage page;
    CADForm& f = *CADForm::existing();
    const CadPartRec& part = gCadPart[GetCurrentPart()];
    int selected = 0;
    for (int16_t i = 0; i < part.Count; ++i)
        if (part.Elems[i].Type == kCadEntryPolyline) {
            SetElementSelected(i, 1);
            ++selected;
        }
    auto ui = std::make_shared<platform::RecordingUiHandler>();
    platform::ScopedUiHandler scoped(ui);
    double panel = 0, bare = 0;
    int n = 0;
    uint32_t colour = 0x102030;
    for (auto _ : state) {
        ui->pushColorAnswer({true, colour++});
        QElapsedTimer t;
        t.start();
        f.OnSSPanel15Press(1, 0, 0, 0);
        f.OnSSPanel15Click();
        panel += double(t.nsecsElapsed());
        state.PauseTiming();
        t.restart();
        f.AllDraw();
        bare += double(t.nsecsElapsed());
        ++n;
        state.ResumeTiming();
    }
    state.counters["ratio"] = n && bare > 0 ? panel / bare : 0;
    if (selected != 5000)
        state.SkipWithError("not 5,000 polygons");
}
BENCHMARK(BM_ColourPanelOnFiveThousandPolygons)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    return RunWindowBenchmarks(argc, argv);
}
