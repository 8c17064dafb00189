// The library pane and drops on the sheet window. A part holds at most
// 32,767 entries, so the crowded page has 32,000 lines.
// Goals (release build):
//   - the pane listing 500 part files as file names under 100 ms, as
//     thumbnails under 1 s (the list painted once);
//   - one drag-over move on the crowded page under 2 ms, the page not drawn;
//   - a 1,000-line part dropped from the pane (load, copy, move, handles,
//     the redraw that ends it and the window's repaint) under 20 ms, beside
//     one redraw of the page.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>

#include "elements/fittings/sumbnail_control.h"
#include "platform/draw/picturebox.h"
#include "platform/draw/printer.h"
#include "platform/ui/drag.h"
#include "platform/ui/filelists.h"
#include "program/program_globals.h"
#include "sheets/document/cad_module.h"
#include "sheets/editor/cad_form.h"
#include "sheet_bench_page.h"
#include "window_bench_main.h"

namespace {

using namespace CADModule;

// Builds the text of a part file: a header, a table of n line records, then a table of n "ln"
// entries that refer to those records by index. Both tables state their length first, so each
// count must match the records after it.
QByteArray partOfLines(int n)
{
    QByteArray b = "\"infon\",1\r\n\"scale\",1\r\n\"infos\",1\r\n\"name\",\"p\"\r\n\"xline\"," + QByteArray::number(n) + "\r\n";
    for (int i = 0; i < n; ++i)
        b += QByteArray::number(i * 10) + "," + QByteArray::number((i * 37) % 3000) + "," +
             QByteArray::number(i * 10 + 300) + "," + QByteArray::number((i * 53) % 3000) + ",0,0,0\r\n";
    b += "\"rrend\"," + QByteArray::number(n) + "\r\n";
    for (int i = 0; i < n; ++i)
        b += "\"ln\"," + QByteArray::number(i) + ",0,0\r\n";
    b += "\"end\",0\r\n";
    return b;
}

// Sets up the window in order: folders, part files, page lines, and then the window with its pane,
// so the files exist before the pane is shown. A benchmark holds one of these for as long as it
// uses the form.
struct LibraryWindow {
    // Members are destroyed after the destructor's body, so the folder is still there while the
    // window closes.
    QTemporaryDir data;
    int16_t page = -1;

    explicit LibraryWindow(int partFiles, int partLines, int pageLines)
    {
        gDataFolder = data.path();
        gVozurFolder = data.path();
        ResetSheetDocumentGlobals();
        platform::SelectCurrentPrinter(platform::kPdfPrinterName);
        QDir().mkpath(data.path() + QStringLiteral("/部品"));
        const QByteArray part = partOfLines(partLines);
        for (int i = 0; i < partFiles; ++i) {
            // The number is padded to four digits, p0000 to p0499 for 500 files, so name order is
            // also number order.
            QFile f(data.path() + QStringLiteral("/部品/p%1.qsp").arg(i, 4, 10, QLatin1Char('0')));
            if (f.open(QIODevice::WriteOnly))
                f.write(part);
        }
        const int16_t book = FindOrAddBook(QStringLiteral("平面図"));
        page = SelectFirstPage(book);
        // The fixed seed gives the same lines on every run. Start points fall within 1000 to 21999
        // across and 1000 to 14999 down, and each end lies at most 750 away on either axis.
        BenchRandom next(7);
        for (int i = 0; i < pageLines; ++i) {
            const PlanPoint a{next(21000) + 1000, next(14000) + 1000};
            AddLineElement(a, {a.x + next(1500) - 750, a.y + next(1500) - 750}, 0, 0, 0);
        }
        ShowSheetWindow(1600, 1000).ShowPartsPane(-1);
        QCoreApplication::processEvents();
    }
    ~LibraryWindow()
    {
        // pressFirst may have left a drag open, as in the drag-over benchmark, so it is cancelled
        // while the control still exists.
        if (SumbnailControl* t = thumbs())
            platform::Drag(t, platform::vbDragCancel);
        CloseSheetWindow();
    }
    // Gives null if the pane's control is of another type. The form itself must exist, so call
    // this after the constructor has shown the window and before it is closed.
    static SumbnailControl* thumbs() { return dynamic_cast<SumbnailControl*>(CADForm::existing()->LibraryThumbs); }
    // The user presses on the first item, which starts the drag.
    static void pressFirst()
    {
        SumbnailControl& t = *thumbs();
        const QPointF at(8, 6);
        // The event carries the position twice, in the picture's own coordinates and on the
        // screen. sendEvent delivers it at once, so the press has been handled when this function
        // returns.
        QMouseEvent e(QEvent::MouseButtonPress, at, t.Picture1->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(t.Picture1, &e);
    }
};

void listing(benchmark::State& state, int16_t dispStyle)
{
    LibraryWindow w(500, 20, 0);
    SumbnailControl& t = *LibraryWindow::thumbs();
    t.setDispStyle(dispStyle);
    const QString folder = gDataFolder + QStringLiteral("/部品");
    for (auto _ : state) {
        t.setPath(folder);
        // grab() renders the control into a pixmap, which forces the painting into the timed round
        // without waiting for the event loop.
        benchmark::DoNotOptimize(t.grab());
    }
    if (t.ListCount() != 500)
        state.SkipWithError("not 500 part files listed");
}

void BM_PaneListsFileNamesOf500Parts(benchmark::State& state) { listing(state, 1); }
BENCHMARK(BM_PaneListsFileNamesOf500Parts)->Unit(benchmark::kMillisecond);

void BM_PaneListsThumbnailsOf500Parts(benchmark::State& state) { listing(state, 0); }
BENCHMARK(BM_PaneListsThumbnailsOf500Parts)->Unit(benchmark::kMillisecond);

void BM_DragOverMoveOnACrowdedPage(benchmark::State& state)
{
    LibraryWindow w(1, 20, 32000);
    CADForm& f = *CADForm::existing();
    SumbnailControl& t = *LibraryWindow::thumbs();
    t.setDispStyle(1);
    LibraryWindow::pressFirst();
    // The enter call comes before timing, so the loop measures plain moves over the page.
    f.OnPicture1DragOver(&t, 5000, 5000, platform::vbEnter);
    // A redraw of the page would wipe this mark.
    f.Picture1->Image().setPixel(2, 2, qRgb(1, 2, 3));
    int k = 0;
    for (auto _ : state) {
        // The position switches between x = 12000 and x = 8000, so no move repeats the place of
        // the one before.
        f.OnPicture1DragOver(&t, k % 2 ? 8000.0f : 12000.0f, 7000.0f, platform::vbOver);
        ++k;
    }
    if (f.Picture1->Image().pixel(2, 2) != qRgb(1, 2, 3))
        state.SkipWithError("the page was drawn again");
}
BENCHMARK(BM_DragOverMoveOnACrowdedPage)->Unit(benchmark::kMicrosecond);

void BM_DropOfA1000LinePart(benchmark::State& state)
{
    LibraryWindow w(1, 1000, 0);
    CADForm& f = *CADForm::existing();
    SumbnailControl& t = *LibraryWindow::thumbs();
    t.setDispStyle(1);
    LibraryWindow::pressFirst();
    int32_t draws = 0;
    MsRounds rounds;
    for (auto _ : state) {
        state.PauseTiming();
        // Empties the page before each drop. Otherwise the lines would add up over the rounds and
        // the count after the loop would not be 1,000.
        gCadPart[w.page].Count = 0;
        const int32_t before = f.AllDrawCount;
        state.ResumeTiming();
        rounds.start();
        f.OnPicture1DragDrop(&t, 8000, 6000);
        // The window shows the page with the part dropped.
        f.Picture1->repaint();
        // stop() returns milliseconds, while the library expects seconds.
        state.SetIterationTime(rounds.stop() / 1000);
        state.PauseTiming();
        // Draws of this round alone; the value from the last round is what gets checked and
        // reported.
        draws = f.AllDrawCount - before;
        state.ResumeTiming();
    }
    if (GetPartElementCount(w.page) != 1000)
        state.SkipWithError("the part was not dropped");
    else if (draws < 1)
        state.SkipWithError("the page was not drawn after the drop");
    state.counters["page_draws"] = draws;
    rounds.put(state.counters, "drop");
}
BENCHMARK(BM_DropOfA1000LinePart)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_AllDrawOfThePageAfterTheDrop(benchmark::State& state)
{
    LibraryWindow w(1, 1000, 0);
    CADForm& f = *CADForm::existing();
    SumbnailControl& t = *LibraryWindow::thumbs();
    t.setDispStyle(1);
    LibraryWindow::pressFirst();
    // One drop fills the page before timing, so the loop gives the cost of a redraw alone, to set
    // beside the drop benchmark.
    f.OnPicture1DragDrop(&t, 8000, 6000);
    for (auto _ : state)
        f.AllDraw();
}
BENCHMARK(BM_AllDrawOfThePageAfterTheDrop)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunWindowBenchmarks(argc, argv);
}
