// The finish schedule and the per-room estimate: gathering and drawing.
// Goals (Release build): 150 rooms with 20,000 estimate rows gathered under
// 200 ms; a per-room estimate of 1,000 rows gathered and page 1 drawn into an
// A4 image under 100 ms; an A3 schedule page at 100 % into an image under
// 50 ms and to the PDF printer under 200 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "estimate/finish/preview_data.h"
#include "plan/model/design_outline.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "platform/draw/canvas.h"
#include "platform/draw/printer.h"
#include "platform/sys/database.h"
#include "platform/sys/uihooks.h"
#include "master_db.h"

namespace {

// The drawing goes into the global node and room tables and the rows into a database file under
// dir. QTemporaryDir deletes that file with the Fixture, so a Fixture has to live as long as its
// rows are read.
struct Fixture {
    QTemporaryDir dir;
    // Set last, after the commit: a constructor that returns early because the master database
    // could not be created leaves it false, with no rooms or rows.
    bool ok = false;
    // Rooms on storeys 1-3 with `rowsPerRoom` kind-2 rows each.
    explicit Fixture(int rooms, int rowsPerRoom)
    {
        platform::setUiHandler(std::make_shared<platform::RecordingUiHandler>());
        FileIOModule::InitDrawingData();
        platform::Database db;
        if (!CreateMasterDatabase(dir.filePath(QStringLiteral("qs_Engine3.mfl")), db))
            return;
        // One transaction spans the master rows and the whole batch, so all of them are committed
        // together.
        db.beginTrans();
        // Ids 1 to 40 cover the range of 1 + r % 40 below, so every estimate row has its master
        // row.
        for (int m = 1; m <= 40; ++m)
            db.execute(QStringLiteral("INSERT INTO \"部材マスタ\" VALUES (?, ?, '㎡', ?)"),
                       {m, QStringLiteral("部材%1").arg(m), 100.0 * m});
        std::vector<QVariantList> rows;
        for (int k = 0; k < rooms; ++k) {
            const int16_t n = CommonETCModule::AddDrawLink(int16_t(1 + k % 3));
            DrawNode& d = gDrawNode[n];
            d.Kind = ObjKind::Room;
            // redim takes the highest index, not the count: 3 gives the four points 0 to 3, while
            // PointCount holds 4.
            d.Points.redim(3);
            d.Points[0] = {0, 0};
            d.Points[1] = {3640, 0};
            d.Points[2] = {3640, 3640};
            d.Points[3] = {0, 3640};
            d.PointCount = 4;
            // Node and record are tied through RecIndex, which then addresses the room's record.
            // RoomId repeats after 11 rooms (k = 0 and k = 11 both get 1); the label stays unique.
            d.RecIndex = FileIOModule::AllocRoomRec(n);
            gRoomRec[d.RecIndex].RoomId = int16_t(1 + k % 11);
            gRoomRec[d.RecIndex].LabelText = QStringLiteral("部屋%1").arg(k);
            for (int r = 0; r < rowsPerRoom; ++r) {
                static const int parts[] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 120, 140, 180};
                // The values stand in the order of the four placeholders in the INSERT below. For
                // r = 13 they are the node, part 20, material 14 and quantity 7.5.
                rows.push_back({int(n), parts[r % 12], 1 + r % 40, 1.5 + r % 7});
            }
        }
        db.executeBatch(QStringLiteral("INSERT INTO \"物件シート\" (\"種別\", \"シートNo\", \"シート属性\", \"部位ID\", "
                                       "\"部材ID\", \"積算数量\") VALUES (2, ?, 1, ?, ?, ?)"),
                        rows);
        db.commitTrans();
        ok = true;
    }
};

void BM_GatherSchedule150Rooms(benchmark::State& state)
{
    Fixture f(150, 134);   // 20,100 rows
    if (!f.ok) {
        state.SkipWithError("no database");
        return;
    }
    PreviewHeyaData d;
    d.InitScheduleHeadings();
    for (auto _ : state)
        benchmark::DoNotOptimize(d.LoadScheduleData());
}
// UseRealTime reports and paces by wall clock, so time spent waiting for the database file counts
// too.
BENCHMARK(BM_GatherSchedule150Rooms)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EstimateOf1000RowsGatheredAndPageOneDrawn(benchmark::State& state)
{
    Fixture f(25, 40);   // 1,000 rows
    if (!f.ok) {
        state.SkipWithError("no database");
        return;
    }
    PreviewHeyaData d;
    d.PreviewMode = 2;
    d.InitEstimateHeadings();
    d.InitEstimateLayout();
    QImage image(794, 1123, QImage::Format_RGB32);
    for (auto _ : state) {
        // The gathering is repeated inside the loop, since this goal covers loading and drawing
        // together.
        d.LoadEstimateData();
        image.fill(Qt::white);
        platform::ImageCanvas c(&image);
        // The logical page is 11907 by 16839.9 units on 794 by 1123 pixels, about 15 units a pixel
        // on both axes, so nothing is stretched.
        c.Scale(0, 0, 21 * 567, 29.7 * 567);
        d.SetupEstimateColumns(c);
        d.DrawPage(c, 1);
    }
}
BENCHMARK(BM_EstimateOf1000RowsGatheredAndPageOneDrawn)->Unit(benchmark::kMillisecond)->UseRealTime();

// Built on the first call and shared by the image and PDF benchmarks, which therefore time drawing
// alone. The Fixture is declared before the data, so it is built first and destroyed last.
PreviewHeyaData& schedule()
{
    static Fixture f(60, 20);
    static PreviewHeyaData d;
    static bool once = [] {
        d.PreviewMode = 1;
        d.InitScheduleHeadings();
        d.InitFinishLayout();
        gGaiyou.Text[12] = QStringLiteral("備考一\r\n備考二\r\n備考三\r\n備考四");
        d.LoadScheduleData();
        return true;
    }();
    (void)once;
    return d;
}

void BM_SchedulePageIntoImage(benchmark::State& state)
{
    PreviewHeyaData& d = schedule();
    QImage image(1588, 1123, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        platform::ImageCanvas c(&image);
        c.Scale(0, 0, 42 * 567, 29.7 * 567);
        d.SetupFinishColumns(c);
        d.DrawPage(c, 1);
    }
}
BENCHMARK(BM_SchedulePageIntoImage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SchedulePageToPdf(benchmark::State& state)
{
    PreviewHeyaData& d = schedule();
    QTemporaryDir dir;
    platform::SelectCurrentPrinter(platform::kPdfPrinterName);
    platform::Printer& p = platform::CurrentPrinter();
    p.setOutputFileName(dir.filePath(QStringLiteral("bench.pdf")));
    p.setPaperSize(8);
    p.setOrientation(2);
    for (auto _ : state) {
        platform::Canvas& c = p.canvas();
        c.Scale();
        d.SetupFinishColumns(c);
        d.DrawPage(c, 1);
        // Closing the document is part of the timed pass, so finishing the PDF counts, and the
        // next pass asks the printer for its canvas again.
        p.EndDoc();
    }
}
BENCHMARK(BM_SchedulePageToPdf)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Qt reads this variable while QApplication is constructed, so it must be set before that; the
    // benchmarks then run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
