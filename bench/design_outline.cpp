// The design outline's OK on a prepared property whose initial-settings file
// and frame material both changed, so every room's rows and every fitting's
// frame rows are rebuilt. Goals (Release build): 200 rooms of five lines and
// 300 fittings under 300 ms, and within 1.5 times the same statements run
// with literal values as one script in one transaction.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "app/app_globals.h"
#include "master_db.h"
#include "estimate/outline/sekkei_gaiyo_model.h"
#include "plan/model/design_outline.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/file_io.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/sheet_rows.h"
#include "platform/sys/database.h"
#include "platform/sys/uihooks.h"

namespace {

// A fixture built once holds a temporary master database, the rooms and the fittings, and both
// benchmarks share it. One benchmark resets the settings to a known state before each pass and
// times the model's OK. The other runs the hand-written equivalent of the reloads as a single
// script. Both work on the same sheet database, so the master rows, the element lists and the
// script text have to agree for the two times to be comparable.
constexpr int kRooms = 200;
constexpr int kFittings = 300;

// The constructor returns early when the database can't be made, opened or filled and then leaves
// ok false, so the benchmarks must test ok before they use the lists.
struct Fixture {
    QTemporaryDir dir;
    bool ok = false;
    std::vector<int16_t> rooms, fittings;
    Fixture()
    {
        // Every question is answered by its default button: Yes.
        platform::setUiHandler(std::make_shared<platform::RecordingUiHandler>());
        gDataFolder = dir.path();
        FileIOModule::ResetFileSections();
        FileIOModule::InitDrawingData();
        if (!CreateMasterDatabase(dir.filePath(QStringLiteral("qs_Engine3.mfl"))))
            return;
        SheetModule::OpenSheetDatabase();
        if (!gSheetDB.isOpen())
            return;
        // Sheet 301 becomes the default of room ID 1, the ID given to every room below, and 501 is
        // the sheet every fitting refers to. Changing either number means changing it in script()
        // too.
        QString master = QStringLiteral("INSERT INTO \"部屋マスタ\" VALUES (301, '洋室標準', 1, 1);"
                                        "UPDATE \"部屋リスト\" SET \"デフォルト\" = 301 WHERE \"部屋ID\" = 1;"
                                        "INSERT INTO \"建具マスタ\" (\"シートID\", \"呼称\", \"シート属性\", \"シート名\") "
                                        "VALUES (501, 'AD', 1, '玄関');");
        // Five lines for the room sheet: i = 0 gives part 10 with material 0, and i = 4 gives part
        // 50 with material 4.
        for (int i = 0; i < 5; ++i)
            master += QStringLiteral("INSERT INTO \"積算部屋マスタ\" (\"シートID\", \"部位ID\", \"部材ID\", \"計算式\") "
                                     "VALUES (301, %1, %2, '床面積');")
                          .arg(10 * (i + 1))
                          .arg(i);
        // Parts 50 and 60 are the ones the script deletes for fittings, and 10 and 20 are rows it
        // leaves alone.
        for (int part : {10, 20, 50, 60})
            master += QStringLiteral("INSERT INTO \"積算建具マスタ\" (\"シートID\", \"部位ID\", \"部材ID\", \"計算式\") "
                                     "VALUES (501, %1, 7, '幅');")
                          .arg(part);
        if (!gSheetDB.executeScript(master))
            return;
        for (int i = 0; i < kRooms; ++i) {
            const int16_t n = CommonETCModule::AddDrawLink(int16_t(1 + i % 3));
            gDrawNode[n].Kind = ObjKind::Room;
            gDrawNode[n].RecIndex = FileIOModule::AllocRoomRec(n);
            gRoomRec[gDrawNode[n].RecIndex].RoomId = 1;
            rooms.push_back(n);
        }
        for (int i = 0; i < kFittings; ++i) {
            // Fittings go to lists 4 to 6 and rooms to lists 1 to 3, a third of the elements to
            // each list.
            const int16_t n = CommonETCModule::AddDrawLink(int16_t(4 + i % 3));
            gDrawNode[n].Kind = ObjKind::Tategu;
            gDrawNode[n].RecIndex = FileIOModule::AllocTateguRec();
            TateguRec& r = gTateguRec[gDrawNode[n].RecIndex];
            r.Owner = n;
            r.SheetId = 501;
            r.EstimateFlag = -1;
            fittings.push_back(n);
        }
        ok = true;
    }
    // A prepared property with file A and 造作材; the model then holds file B
    // and 建材.
    bool prepare(SekkeiGaiyoModel& m)
    {
        // The settings are put back on every call because the previous OK worked from file B.
        // Without this a second pass would find nothing changed and time an empty OK.
        gSheetPrepared = -1;
        SekkeiGaiyoModel::ClearSheetSettings();
        gBukkenSheetSet.FileName = QStringLiteral("A.bsd");
        gGaiyou.Tategu = {-1, 0, 0};
        // The snapshot has to be taken while file A and the first frame material are set. The
        // assignments after it are the differences that OK then finds.
        if (!m.TakeSheetSnapshot())
            return false;
        gBukkenSheetSet.FileName = QStringLiteral("B.bsd");
        m.tateguOption = {false, true};
        return true;
    }
    // The statements of the reloads with literal values.
    QString script() const
    {
        // One DELETE clears the rows of all rooms, then one INSERT ... SELECT for each room copies
        // the five master lines, 200 x 5 = 1,000 rows in all.
        QString s = QStringLiteral("DELETE FROM \"物件シート\" WHERE \"種別\" = 2;");
        for (int16_t n : rooms)
            s += QStringLiteral("INSERT INTO \"物件シート\" (\"種別\", \"シートNo\", \"シートID\", \"シート名\", \"シート属性\", "
                                "\"部位ID\", \"部材ID\", \"計算式\") SELECT 2, %1, m.\"シートID\", s.\"シート名\", "
                                "s.\"シート属性\", m.\"部位ID\", m.\"部材ID\", m.\"計算式\" FROM \"積算部屋マスタ\" m LEFT "
                                "JOIN \"部屋マスタ\" s ON m.\"シートID\" = s.\"シートID\" WHERE m.\"シートID\" = 301 "
                                "ORDER BY m.\"部位ID\", m.\"積算ID\";")
                     .arg(n);
        // Rows of both frame parts go, but only part 50 is inserted again, which gives one row for
        // each of the 300 fittings.
        s += QStringLiteral("DELETE FROM \"物件シート\" WHERE \"種別\" = 3 AND (\"部位ID\" = 50 OR \"部位ID\" = 60);");
        for (int16_t n : fittings)
            s += QStringLiteral("INSERT INTO \"物件シート\" (\"種別\", \"シートNo\", \"シートID\", \"シート名\", \"シート属性\", "
                                "\"部位ID\", \"部材ID\", \"計算式\") SELECT 3, %1, m.\"シートID\", s.\"シート名\", "
                                "s.\"シート属性\", m.\"部位ID\", m.\"部材ID\", m.\"計算式\" FROM \"積算建具マスタ\" m LEFT "
                                "JOIN \"建具マスタ\" s ON m.\"シートID\" = s.\"シートID\" WHERE m.\"シートID\" = 501 AND "
                                "m.\"部位ID\" = 50 ORDER BY m.\"積算ID\";")
                     .arg(n);
        return s;
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_OutlineOkWithReloads(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.ok)
        state.SkipWithError("no estimate database");
    for (auto _ : state) {
        // Building the model and resetting the settings stay out of the time. The model is
        // destroyed at the end of the pass, after timing has resumed, so its destructor is
        // counted.
        state.PauseTiming();
        SekkeiGaiyoModel m;
        const bool ready = f.prepare(m);
        state.ResumeTiming();
        if (!ready || !m.Command1_Click(0))
            state.SkipWithError("OK failed");
    }
}
BENCHMARK(BM_OutlineOkWithReloads)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SameStatementsAsOneScript(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.ok)
        state.SkipWithError("no estimate database");
    // The text is put together once before the loop, so only its execution is timed.
    const QString script = f.script();
    for (auto _ : state)
        if (!gSheetDB.executeScript(script))
            state.SkipWithError("script failed");
}
BENCHMARK(BM_SameStatementsAsOneScript)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Qt reads the platform name when the application object is constructed, so the variable must
    // be set first. The fixture is created inside the first benchmark that runs, by which time the
    // application exists.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The fixture is a function-local static and is destroyed after main returns, so the database
    // is closed before its temporary directory is removed.
    SheetModule::CloseSheetDatabase();
    return 0;
}
