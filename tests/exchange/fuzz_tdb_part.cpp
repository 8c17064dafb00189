// Fuzz target: the 3D part class reading mutated ".tdb" files. A load either
// fails and leaves an empty part, or leaves planes whose corners, axis
// points, group links and textures name what the part holds; a loaded part
// then moves, bounds and writes without leaving its tables.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "exchange/file_tdb_class.h"

namespace {

QString gFile, gOut;

void setUpOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_tdb_part";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    static QTemporaryDir work;
    gFile = work.filePath(QStringLiteral("part.tdb"));
    gOut = work.filePath(QStringLiteral("again.tdb"));
}

void check(bool ok) {
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    setUpOnce();
    {
        QFile f(gFile);
        if (!f.open(QIODevice::WriteOnly))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    FileTDBClass part;
    if (!part.LoadFile(gFile)) {
        check(part.PlaneCount() == 4 && part.VertexCount() == 0 && part.TextureCount() == 0);
        return 0;
    }
    for (int32_t p = 4; p < part.PlaneCount(); ++p) {
        const TDFace& f = part.Plane(p);
        for (int32_t i = 0; i < f.VertexMax; ++i)
            check(f.Vertex[i] >= 0 && f.Vertex[i] < part.VertexCount());
        check(f.ParentIndex >= 4 && f.ParentIndex < part.PlaneCount());
        check(f.NextSub >= -1 && f.NextSub < part.PlaneCount());
    }
    int32_t b[6];
    part.GetBound(b[0], b[1], b[2], b[3], b[4], b[5]);
    const double mat[4][4] = {{0, 0, 1, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}, {100, 0, -100, 1}};
    part.Modify3D(mat, -1);
    part.ModelResetMappingUV();
    part.InitHashVertex();
    check(part.PrintHashTbl());
    part.SaveAs(gOut);
    FileTDBClass again;
    check(again.LoadFile(gOut));
    return 0;
}
