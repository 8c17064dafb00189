// The fixture catalogue: loading a catalogue of 2,000 items, redrawing 1,000
// fixtures into a 1920 x 1080 image, and the merge and recount of a drawing
// with 500 definitions and 1,000 fixtures.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "elements/fixtures/bihin_module.h"
#include "plan/model/kind_records.h"
#include "plan_store_setup.h"
#include "platform/draw/canvas.h"
#include "platform/io/binstream.h"
#include "platform/io/ini.h"
#include "platform/vb/cp932.h"
#include "window_bench_main.h"

namespace {

// The file is opened without text mode, so the CR LF pairs already in the text are written as they
// stand.
void writeCp932(const QString& path, const QString& text)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(vb::toCp932(text));
}

// 20 folders of 100 items each, symbols in part files and built-in codes.
QString catalogueFolder(QTemporaryDir& dir)
{
    QFile::copy(QStringLiteral(VOZUR_SOURCE_DIR "/data/bihin.txt"), dir.filePath(QStringLiteral("bihin.txt")));
    // The [Types] section lists the folder keys F1 to F20, and each key names a section of its own
    // below.
    QString ini = QStringLiteral("[Types]\r\n");
    for (int f = 0; f < 20; ++f)
        ini += QStringLiteral("Item%1=F%1\r\n").arg(f + 1);
    for (int f = 0; f < 20; ++f) {
        ini += QStringLiteral("[F%1]\r\nName=フォルダ%1\r\nIcon=kETC\r\nFolder=備品\\F%1\r\n").arg(f + 1);
        // Every tenth item carries a built-in code, the others the name of a part file: 200 and
        // 1,800 in all. In the first folder j = 20 gives "Item21=品0_21,3", as 20 % 17 is 3, and j
        // = 1 names F0\品2.qsp.
        for (int j = 0; j < 100; ++j)
            ini += j % 10 == 0 ? QStringLiteral("Item%1=品%2_%1,%3\r\n").arg(j + 1).arg(f).arg(j % 17)
                               : QStringLiteral("Item%1=品%2_%1,F%2\\品%1.qsp,,0,0,0,0,0\r\n").arg(j + 1).arg(f);
    }
    writeCp932(dir.filePath(QStringLiteral("bihin.ini")), ini);
    return dir.path();
}

void BM_LoadCatalogueOf2000Items(benchmark::State& state)
{
    QTemporaryDir dir;
    gDataFolder = catalogueFolder(dir);
    for (auto _ : state) {
        // Without this, later passes could take the ini values from the cache and the benchmark
        // would no longer time reading the file.
        platform::clearProfileCache();
        BihinModule::LoadBihinTxt();
        benchmark::DoNotOptimize(gBihinDef.Count);
    }
    // 20 folders of 100 items. The count is checked after any number of passes, so it holds only
    // if each load replaces the catalogue instead of adding to it.
    if (gBihinDef.Count != 2000)
        state.SkipWithError("the catalogue did not load whole");
}
BENCHMARK(BM_LoadCatalogueOf2000Items)->Unit(benchmark::kMillisecond);

// 1,000 fixtures: built-in kitchens, toilets and beds and catalogue boxes.
void placeFixtures()
{
    InitBenchDrawing();
    platform::clearProfileCache();
    BihinModule::LoadBihinTxt();
    for (int i = 0; i < 1000; ++i) {
        // A grid of 40 columns and 25 rows: i = 999 starts at (46800, 24000), still inside the
        // area the redraw scales to the image.
        const int32_t x = (i % 40) * 1200, y = (i / 40) * 1000;
        const int16_t n = LinkNode(1 + i % 3, ObjKind::Bihin, {{x, y}, {x + 1000, y}});
        const int16_t codes[] = {0, 5, 9, 200, 201};
        gDrawNode[n].Code = codes[i % 5];
        const int16_t r = FileIOModule::AllocBihinRec();
        gBihinRec[r].Owner = n;
        gDrawNode[n].RecIndex = r;
        // Grows the array to reach r but never shrinks it: with an upper bound of 5, r = 6 raises
        // it to 6 and r = 3 leaves it. Preserving keeps the values set for earlier fixtures.
        gBihinSub.redimPreserve(std::max<int32_t>(gBihinSub.ubound(), r));
        gBihinSub[r] = int16_t(i % 4);
    }
}

void BM_Redraw1000FixturesAt1920x1080(benchmark::State& state)
{
    placeFixtures();
    QImage image(1920, 1080, QImage::Format_RGB32);
    platform::ImageCanvas canvas(&image);
    canvas.Scale(-500, -500, 48000, 26000);
    for (auto _ : state) {
        image.fill(Qt::white);
        for (int16_t list = 1; list <= 3; ++list)
            for (int16_t n = Drawlinks[list].First; n != -1; n = gDrawNode[n].Next) {
                DrawNode& d = gDrawNode[n];
                BihinRec& rec = gBihinRec[d.RecIndex];
                // Starts at 0 again for each fixture, so nothing carries over from one symbol to
                // the next.
                int32_t colour = 0;
                BihinModule::DrawBihinSymbol(canvas, d.Code, d.Points[0].x, d.Points[0].y, d.Points[1].x,
                                             d.Points[1].y, colour, rec.Width, rec.Depth,
                                             gBihinSub[d.RecIndex]);
            }
        // GDI may batch drawing calls; flushing inside the loop charges them to the pass that made
        // them.
        canvas.hDC().GdiFlush();
    }
}
BENCHMARK(BM_Redraw1000FixturesAt1920x1080)->Unit(benchmark::kMillisecond);

void BM_MergeAndRecount500DefinitionsAnd1000Fixtures(benchmark::State& state)
{
    QTemporaryDir dir;
    InitBenchDrawing();
    gDataFolder = dir.path();
    gBihinDef.erase();
    // The 13 folders are set up by hand, since no catalogue is loaded here; i % 13 below stays
    // within 0 to 12.
    gBihinFolder.Count = 13;
    gBihinFolder.Rec.redim(13);
    for (int i = 0; i < 500; ++i) {
        const int16_t d = BihinModule::AddBihinDefToFolder(int16_t(i % 13));
        gBihinDef[d] = BihinDef(int16_t(200 + i), QStringLiteral("品%1").arg(i), QString(), 0, 0, int16_t(i % 13), 1);
    }
    for (int i = 0; i < 1000; ++i) {
        const int16_t n = LinkNode(1 + i % 3, ObjKind::Bihin, {{i, 0}, {i + 800, 0}});
        // 7 and 500 share no factor, so the first 500 fixtures use each code from 200 to 699 once
        // and the next 500 do so again: i = 1 gives 207, i = 72 gives 204. Every definition thus
        // has two uses to count.
        gDrawNode[n].Code = int16_t(200 + (i * 7) % 500);
    }
    // The catalogue is written to memory from the tables it will be read back into, so the merge
    // meets definitions that are already there.
    platform::BinaryWriter w = platform::BinaryWriter::toMemory();
    BihinModule::WriteBihinCatalog(w);
    const QByteArray payload = w.data();
    const auto defs = gBihinDef;
    const auto folders = gBihinFolder;
    const auto heights = gBihinDefHeight;
    const auto flags = gBihinDefFlags;
    for (auto _ : state) {
        state.PauseTiming();
        // The merge and recount work on these global tables, so all four are put back together
        // before each pass, with the clock stopped; otherwise a pass would start from the last
        // one's result.
        gBihinDef = defs;
        gBihinFolder = folders;
        gBihinDefHeight = heights;
        gBihinDefFlags = flags;
        state.ResumeTiming();
        // A new reader for each pass starts at the beginning of the payload.
        platform::BinaryReader in = platform::BinaryReader::fromBytes(payload);
        BihinModule::ReadBihinCatalog(in, true);
        BihinModule::RecountBihinUse();
    }
}
BENCHMARK(BM_MergeAndRecount500DefinitionsAnd1000Fixtures)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
