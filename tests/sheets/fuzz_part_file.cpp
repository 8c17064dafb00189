// Fuzz target: the part-file reader on mutated .qsp text and LZ-packed .qsc
// files. A load either fails and leaves every count as it was, or leaves
// entries whose records lie inside their tables and groups that end inside
// the part; what loaded saves and loads again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "app/app_globals.h"
#include "platform/io/lz.h"
#include "sheets/document/cad_module.h"

using namespace CADModule;

namespace {

QString gWorkFolder;

void setUpOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_part_file";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    static QTemporaryDir dataFolder;
    gDataFolder = dataFolder.path();
    static QTemporaryDir work;
    gWorkFolder = work.path();
}

struct Counts {
    int32_t line, text, rect, poly, image, object;
    int16_t elems;
    bool operator==(const Counts&) const = default;
};

Counts counts(int16_t part)
{
    return {gCadLineHead.Count, gCadTextHead.Count, gCadRectHead.Count, gCadPolyHead.Count,
            gCadImageHead.Count, gCadObjectHead.Count, gCadPart[part].Count};
}

void checkPart(int16_t part)
{
    const CadPartRec& p = gCadPart[part];
    for (int32_t i = 0; i < p.Count; ++i) {
        const CadElemRef& e = p.Elems[i];
        if (e.Type & kCadDeleted)
            continue;
        if (e.Type == kCadEntryGroup) {
            if (e.Record < 0 || i + e.Record >= p.Count)
                std::abort();
        } else if (!IsRecordInTable(e.Type, e.Record)) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setUpOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    setUpOnce();
    ResetSheetDocument();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const int16_t part = FindOrAddPart(QStringLiteral("fuzz"), 1.0f);
    // A line already in the part: a failed load must leave it and its record.
    SelectPart(part);
    AddLineElement({0, 0}, {1, 1}, 1, 0, 0);
    CompactElementArrays();
    const Counts before = counts(part);
    if (!LoadPartFileBytes(bytes, platform::IsLzCompressed(bytes), part)) {
        if (!(counts(part) == before) || LastPartFileError().isEmpty())
            std::abort();
        return 0;
    }
    checkPart(part);
    // What loaded saves (unless it holds what the format cannot store) and
    // reads back into a part of its own.
    const QString file = gWorkFolder + QStringLiteral("/a.qsp");
    if (SavePartFile(file, part)) {
        const int16_t again = FindOrAddPart(QStringLiteral("again"), 1.0f);
        int16_t fileNo = 0;
        if (!LoadPartFile(file, again, fileNo))
            std::abort();
        checkPart(again);
    }
    return 0;
}
