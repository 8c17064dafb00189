// Opening a three-storey drawing of about 3,000 elements from the File menu's
// command (read, default sheets, room extents, fit, redraw) beside the bare
// read, and a storey switch beside a bare redraw.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <string>

#include "../tests/app/sample_house.h"
#include "app/app_globals.h"
#include "app/vozur_form.h"
#include "plan/model/design_outline.h"
#include "plan/draw/plan_draw.h"
#include "plan/model/file_io.h"
#include "plan/model/object_store.h"
#include "platform/draw/picturebox.h"
#include "window_bench_main.h"
#include "master_db.h"
#include "plan/model/gaiyo.h"
#include "platform/vb/error.h"

namespace {
QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// The drawing file, written once.
QString houseFile(int& elements)
{
    static int count = 0;
    const QString path = folder().path() + QStringLiteral("/house.qsz");
    if (count == 0) {
        count = SampleHouse::Build(20, 17, 3, 910);
        FileIOModule::WriteDrawingFile(path, false);
    }
    elements = count;
    return path;
}
} // namespace

static void BM_ReadDrawingFile(benchmark::State& state)
{
    int elements = 0;
    const QString path = houseFile(elements);
    bool read = true;
    for (auto _ : state)
        read = FileIOModule::ReadDrawingFile(path, 0) != 0 && read;
    if (!read)
        state.SkipWithError("the drawing was not read");
    state.counters["elements"] = elements;
}
BENCHMARK(BM_ReadDrawingFile)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_OpenDrawingFile(benchmark::State& state)
{
    int elements = 0;
    const QString path = houseFile(elements);
    // The estimate lists the drawing's default sheets go to.
    static const bool master = CreateMasterDatabase(folder().path() + QStringLiteral("/master.db"));
    if (!master) {
        state.SkipWithError("the master database could not be made");
        return;
    }
    VozurForm& f = VozurForm::instance();
    f.mainCanvas->resize(1920, 1080);
    f.gDrawLevel = 0;
    bool opened = true;
    for (auto _ : state) {
        CommonModule::MarkSaved();
        opened = f.OpenDrawingFile(path, QString(), QString()) && opened;
    }
    if (!opened)
        state.SkipWithError("the drawing did not open");
    // The step the open runs: it must work on these lists, not be skipped.
    try {
        Gaiyo::SaveDefaultSheets();
    } catch (const vb::RuntimeError& e) {
        static std::string why;
        why = "default sheets not written: " + e.description().toStdString();
        state.SkipWithError(why.c_str());
    }
    state.counters["elements"] = elements;
    CommonModule::MarkSaved();
    VozurForm::unload();
    QCoreApplication::processEvents();
}
BENCHMARK(BM_OpenDrawingFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// Storey 1 to 2 and back: two switches per iteration, each one redraw.
static void BM_StoreySwitch(benchmark::State& state)
{
    int elements = 0;
    FileIOModule::ReadDrawingFile(houseFile(elements), 0);
    VozurForm& f = VozurForm::instance();
    f.mainCanvas->resize(1920, 1080);
    f.gDrawLevel = 0;
    f.curCmd = 0;
    f.CmdDispFit();
    for (auto _ : state) {
        f.CmdChangeKai(2, -1);
        f.CmdChangeKai(1, -1);
    }
    CommonModule::MarkSaved();
    VozurForm::unload();
    QCoreApplication::processEvents();
}
BENCHMARK(BM_StoreySwitch)->Unit(benchmark::kMillisecond)->UseRealTime();

// Two bare redraws, storey 2 and storey 1, to set beside the switch.
static void BM_TwoRedraws(benchmark::State& state)
{
    int elements = 0;
    FileIOModule::ReadDrawingFile(houseFile(elements), 0);
    VozurForm& f = VozurForm::instance();
    f.mainCanvas->resize(1920, 1080);
    f.gDrawLevel = 0;
    f.curCmd = 0;
    f.CmdDispFit();
    for (auto _ : state) {
        f.curKai = 2;
        f.DrawVozur();
        f.curKai = 1;
        f.DrawVozur();
    }
    CommonModule::MarkSaved();
    VozurForm::unload();
    QCoreApplication::processEvents();
}
BENCHMARK(BM_TwoRedraws)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return RunWindowBenchmarks(argc, argv);
}
