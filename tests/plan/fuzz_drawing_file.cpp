// Fuzz target: the drawing file reader on mutated drawings. A read either
// fails cleanly or leaves a store whose lists can be walked and saved again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include <QByteArray>
#include <QGuiApplication>
#include <QFile>
#include <QTemporaryDir>

#include "plan/model/file_io.h"
#include "app/app_globals.h"
#include "plan/model/object_store.h"
#include "platform/io/binstream.h"
#include "platform/sys/uihooks.h"

namespace {

QString gWorkFolder;

QByteArray slurp(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void setUpOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Label fonts are looked up in the font database: a GUI application on
    // the offscreen platform, made once for the whole run.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_drawing_file";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    platform::setUiHandler(std::make_shared<platform::RecordingUiHandler>());
    gDebug = 0;
    // An empty data folder: the defaults of a drawing without settings
    // files, and nothing to search through on every reset.
    static QTemporaryDir dataFolder;
    gDataFolder = dataFolder.path();
    static QTemporaryDir work;
    gWorkFolder = work.path();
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
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (FileIOModule::ReadDrawingData(bytes, 0) == 0)
        return 0;
    // What was read must walk: every list ends inside the table.
    for (int list = 0; list < kDrawListCount; ++list) {
        int32_t n = Drawlinks[list].First;
        std::size_t steps = 0;
        while (n != -1) {
            if (!IsNodeIndex(n) || ++steps > gDrawNode.size())
                std::abort();
            n = gDrawNode[n].Next;
        }
    }
    // What was read saves and reads back; a normal save renumbers the sheet
    // records, so the backups of what was read back are compared byte for byte.
    const QString a = gWorkFolder + QStringLiteral("/a.qsz");
    const QString b = gWorkFolder + QStringLiteral("/b.qsz");
    const QString c = gWorkFolder + QStringLiteral("/c.qsz");
    if (FileIOModule::WriteDrawingFile(a, false) != 0)
        std::abort();
    if (FileIOModule::ReadDrawingFile(a, 0) != -1)
        std::abort();
    if (FileIOModule::WriteDrawingFile(b, true) != 0 || FileIOModule::ReadDrawingFile(b, 0) != -1)
        std::abort();
    if (FileIOModule::WriteDrawingFile(c, true) != 0 || slurp(b) != slurp(c))
        std::abort();
    return 0;
}
