// The room attribute dialog's OK with 300 room list entries (goal under
// 50 ms), and the statements the OK runs executed as one script on the same
// tables (the OK should stay within twice that).
#include <chrono>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "plan/editing/room_attr_dlg.h"
#include "plan_window_setup.h"
#include "platform/ui/controls.h"
#include "window_bench_main.h"

namespace {

// Both the INSERT loop and the reported "entries" counter use this, so the two can't drift apart.
constexpr int kEntries = 300;

// The estimate database with the room list grown to 300 entries.
bool makeDb()
{
    if (!MakeBenchEstimateDb())
        return false;
    platform::Database db;
    if (!db.open(gMasterDBPath, QStringLiteral("bench-rooms")))
        return false;
    // The list is emptied first, so codes 1 to 300 can't collide with rows already in it and the
    // count is exactly kEntries.
    QString sql = QStringLiteral("DELETE FROM \"部屋リスト\";\n");
    // Each arg call fills every copy of its placeholder, so %1 sets code, name and order together.
    // For i = 9, %2 is 2 and %3 is 113; 112 has its low four bits clear, so the script's mask with
    // 15 gives back i % 4, here 1.
    for (int i = 1; i <= kEntries; ++i)
        sql += QStringLiteral("INSERT INTO \"部屋リスト\" VALUES (%1, '部屋%1', 2400, 0, NULL, %2, 16777215, 1, %3, "
                              "%1, NULL, NULL);\n")
                   .arg(i)
                   .arg(i % 7)
                   .arg(112 + i % 4);
    return db.executeScript(sql);
}

// executeScript runs it in one transaction, as the OK does.
const QString kScript = QStringLiteral(
    "UPDATE \"Temp部屋タイプ\" SET \"Flag\" = -\"床なし\"*512 - \"天井なし\"*256 - \"壁なし\"*128 "
    "- \"床面積\"*64 - \"建築面積\"*32 - \"施工面積\"*16 + \"タイプコード\";\n"
    "UPDATE \"Temp部屋リスト\" SET \"フラグ\" = (SELECT t.\"Flag\" FROM \"Temp部屋タイプ\" t "
    "WHERE t.\"タイプコード\" = (\"Temp部屋リスト\".\"フラグ\" & 15) LIMIT 1) "
    "WHERE EXISTS (SELECT 1 FROM \"Temp部屋タイプ\" t WHERE t.\"タイプコード\" = "
    "(\"Temp部屋リスト\".\"フラグ\" & 15));\n"
    "DELETE FROM \"部屋リスト\";\n"
    "INSERT INTO \"部屋リスト\" SELECT * FROM \"Temp部屋リスト\";\n"
    "DELETE FROM \"部屋タイプ\";\n"
    "INSERT INTO \"部屋タイプ\" SELECT * FROM \"Temp部屋タイプ\";\n");

// Each round shows the dialog, times only the click on OK, then unloads it and times the
// equivalent script on fresh working copies. The database is made once, so later rounds start from
// the tables the earlier ones left.
void BM_RoomAttrOkThreeHundred(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    QTemporaryDir data;   // heimen.ini goes here
    gDataFolder = data.path();
    if (!makeDb()) {
        state.SkipWithError("no estimate database");
        return;
    }
    double ok = 0, script = 0;
    int64_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        HeyaZokuseiDlg& d = HeyaZokuseiDlg::instance();
        d.show();
        // Pending show and paint events are handled here, so they don't count towards the click.
        QCoreApplication::processEvents();
        state.ResumeTiming();
        const auto t0 = Clock::now();
        d.cmdOK->click();
        const auto t1 = Clock::now();
        state.PauseTiming();
        // A failed commit keeps the dialog open.
        const bool committed = !d.isVisible();
        HeyaZokuseiDlg::unload();
        // Deferred deletions wait for an event loop, and none runs between rounds, so they are
        // delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The same statements on working copies made the same way.
        double scriptTime = 0;
        bool scriptOk = false;
        {
            platform::Database db;
            scriptOk = db.open(gMasterDBPath, QStringLiteral("bench-script")) &&
                       db.executeScript(QStringLiteral("DROP TABLE IF EXISTS \"Temp部屋リスト\";"
                                            "DROP TABLE IF EXISTS \"Temp部屋タイプ\";"
                                            "CREATE TABLE \"Temp部屋リスト\" AS SELECT * FROM \"部屋リスト\";"
                                            "CREATE TABLE \"Temp部屋タイプ\" AS SELECT * FROM \"部屋タイプ\";"));
            // The clock starts after the copies are made, so opening and copying stay out of the
            // script's time.
            const auto s0 = Clock::now();
            scriptOk = scriptOk && db.executeScript(kScript);
            scriptTime = std::chrono::duration<double>(Clock::now() - s0).count();
            db.executeScript(QStringLiteral("DROP TABLE \"Temp部屋リスト\"; DROP TABLE \"Temp部屋タイプ\";"));
        }
        state.ResumeTiming();
        // SkipWithError doesn't leave the loop by itself, hence the break; a failed round adds
        // nothing to the sums.
        if (!committed || !scriptOk) {
            state.SkipWithError(committed ? "the script failed" : "the OK did not commit");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        ok += std::chrono::duration<double>(t1 - t0).count();
        script += scriptTime;
        ++n;
    }
    // No completed round means nothing to divide by. With ok = 0.3 s and script = 0.2 s over 10
    // rounds, script_ms is 20 and ratio 1.5.
    if (n > 0 && script > 0) {
        state.counters["script_ms"] = script / double(n) * 1000;
        state.counters["ratio"] = ok / script;
    }
    state.counters["entries"] = kEntries;
}
// UseManualTime makes the value given to SetIterationTime the reported time.
BENCHMARK(BM_RoomAttrOkThreeHundred)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
