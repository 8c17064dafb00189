// Estimate rows and sheets. Goals (Release build): a save and an open of a
// drawing with 1,000 estimate rows each take under 20 ms more than the same
// drawing without rows, with 10,000 rows under 100 ms more; a page of 100
// sheet texts with field codes expands in under 5 ms; the sheet initial
// settings open with 300 list items in under 200 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "estimate/formula/field_codes.h"
#include "estimate/sheets/sheet_set_dlg.h"
#include "plan/model/design_outline.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/file_io.h"
#include "plan/model/sheet_rows.h"
#include "app/app_globals.h"
#include "platform/sys/database.h"
#include "platform/sys/uihooks.h"
#include "sheets/document/cad_module.h"
#include "master_db.h"

namespace {

// The fixture opens a temporary estimate database once and can refill its sheet table with a
// chosen number of rows. The save and open cases take that number as their argument, and the run
// with 0 rows is the baseline to subtract from the others. The last two cases use the same
// database for expanding field codes and for opening the settings dialog.
struct Fixture {
    QTemporaryDir dir;
    QString path;
    bool ok = false;
    Fixture()
    {
        platform::setUiHandler(std::make_shared<platform::RecordingUiHandler>());
        gDataFolder = QStringLiteral(VOZUR_SOURCE_DIR "/data");
        FileIOModule::ResetFileSections();
        FileIOModule::InitDrawingData();
        if (!CreateMasterDatabase(dir.filePath(QStringLiteral("qs_Engine3.mfl"))))
            return;
        SheetModule::OpenSheetDatabase();
        path = dir.filePath(QStringLiteral("bench.qsz"));
        ok = gSheetDB.isOpen();
    }
    // The table holds exactly n rows.
    bool rows(int n)
    {
        std::vector<QVariantList> batch;
        // Sheet numbers repeat after 500 and part IDs run from 0 to 80 in tens, so 10,000 rows
        // make 20 rows for each sheet number.
        for (int i = 0; i < n; ++i)
            batch.push_back({2, i % 500, 7, QStringLiteral("洋室標準"), 1, 10 * (i % 9), i, 1.5, QStringLiteral("床面積")});
        // Deleting and refilling share one transaction, and the insert is not tried if the delete
        // fails. With n = 0 the batch is empty, and it must still count as a success or the
        // baseline would be skipped.
        return gSheetDB.inTransaction([&] {
            return gSheetDB.execute(QStringLiteral("DELETE FROM \"物件シート\"")) &&
                   gSheetDB.executeBatch(QStringLiteral("INSERT INTO \"物件シート\" (\"種別\", \"シートNo\", \"シートID\", "
                                                        "\"シート名\", \"シート属性\", \"部位ID\", \"部材ID\", \"積算数量\", "
                                                        "\"計算式\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                         batch);
        });
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_SaveWithRows(benchmark::State& state)
{
    Fixture& f = fixture();
    // The benchmark function may be called several times with growing iteration counts, so the
    // rows are replaced and not added to.
    if (!f.ok || !f.rows(int(state.range(0))))
        state.SkipWithError("no estimate database");
    for (auto _ : state)
        if (FileIOModule::WriteDrawingFile(f.path, false) != 0)
            state.SkipWithError("write failed");
}
BENCHMARK(BM_SaveWithRows)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenWithRows(benchmark::State& state)
{
    Fixture& f = fixture();
    // The order matters: the rows have to be in the table before the drawing is written, so that
    // the file opened below contains them.
    if (!f.ok || !f.rows(int(state.range(0))) || FileIOModule::WriteDrawingFile(f.path, false) != 0)
        state.SkipWithError("no drawing");
    for (auto _ : state)
        if (FileIOModule::ReadDrawingFileOrKeep(f.path, 0) != -1)
            state.SkipWithError("read failed");
}
BENCHMARK(BM_OpenWithRows)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExpandPageOfCodes(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.ok)
        state.SkipWithError("no estimate database");
    // A book with one page is set up and its part selected before the loop, so the texts are
    // expanded with a current page in place.
    const int16_t book = CADModule::FindOrAddBook(QStringLiteral("bench"));
    const int16_t part = CADModule::FindOrAddPart(QStringLiteral("bench page"), 1.0f);
    CADModule::FindOrAddBookPage(book, part);
    CADModule::SelectPart(part);
    QStringList texts;
    // The number i goes into the area formula and a multiple of 90 into the last code but one: i =
    // 5 gives 5/3 and 90. One pass of the timed loop expands all 100 texts, so the reported time
    // is for a whole page.
    for (int i = 0; i < 100; ++i)
        texts << QStringLiteral("第??pn;頁 ??c0; ??c3; 面積 ??f0.00,%1/3; ??n%2; ??h;").arg(i).arg((i % 4) * 90);
    for (auto _ : state)
        for (const QString& t : texts)
            benchmark::DoNotOptimize(FormStringModule::ExpandFieldCodes(t));
}
BENCHMARK(BM_ExpandPageOfCodes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenSheetSettings(benchmark::State& state)
{
    Fixture& f = fixture();
    std::vector<QVariantList> items;
    // IDs 1000 to 1299. INSERT OR REPLACE lets this setup run again without failing on IDs already
    // present.
    for (int i = 0; i < 300; ++i)
        items.push_back({1000 + i, QStringLiteral("備品%1").arg(i), i});
    if (!f.ok || !gSheetDB.executeBatch(QStringLiteral("INSERT OR REPLACE INTO \"備品リスト\" (\"備品ID\", \"備品名\", "
                                                       "\"DispCode\") VALUES (?, ?, ?)"),
                                        items))
        state.SkipWithError("no estimate database");
    for (auto _ : state) {
        SheetSetDlg::instance();
        // Unloading in every pass makes the next instance() build the dialog again and fill its
        // lists. The time therefore covers opening, closing and the events that follow.
        SheetSetDlg::unload();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_OpenSheetSettings)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The database is closed while the application object still exists and before the static
    // fixture removes the directory that holds the file.
    SheetModule::CloseSheetDatabase();
    return 0;
}
