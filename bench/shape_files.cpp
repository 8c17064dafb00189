// Shape files: the three-storey house (30,000 textured faces) saved as
// ".tdd", ".tdb" and qs3 (25,000 faces, what the format holds), and a
// 100,000-triangle OBJ and DXF loaded. When the
// assimp command is on the PATH, its export of the same triangles (to .obj
// and binary .ply) and its "info" load of the same files run beside them.
#include <benchmark/benchmark.h>

#include <chrono>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "exchange/shape_files.h"
#include "house_model.h"
#include "model3d/store/td_module.h"
#include "plan/geometry/view_mapping.h"
#include "platform/sys/images.h"
#include "platform/sys/uihooks.h"
#include "program/program_globals.h"

namespace {

using Clock = std::chrono::steady_clock;

// QTemporaryDir deletes the folder and its contents when this object is destroyed, so the copies
// made here and the files the benchmarks write into it go away together at exit.
struct BenchData {
    QTemporaryDir dir;
    BenchData()
    {
        QFile::copy(QStringLiteral(VOZUR_SOURCE_DIR "/data/heimen.ini"), dir.filePath(QStringLiteral("heimen.ini")));
        QFile::copy(QStringLiteral(VOZUR_SOURCE_DIR "/data/dummy.bmp"), dir.filePath(QStringLiteral("dummy.bmp")));
        // Both folder globals point at the temporary directory, so the texture images saved there
        // later lie in the data folder.
        gDataFolder = gTextFolder = dir.path();
        CommonModule::InitHypotTable();
    }
    QString path(const QString& name) const { return dir.filePath(name); }
};

// The function-local static is built on the first call and shared by later ones, so the images and
// grid files written for one benchmark are still there for the next.
BenchData& data()
{
    static BenchData d;
    return d;
}

void buildHouse(std::size_t quads = 30000)
{
    // Called for its side effect: the folder globals and the hypot table must be set before the
    // model calls below.
    data();
    TDModule::ClearTextureMaps();
    for (int i = 0; i < 4; ++i) {
        const QString name = QStringLiteral("house%1.bmp").arg(i);
        // The images are written on the first build and found again on later ones. Registering
        // them is repeated, because the texture maps were cleared above.
        if (!QFile::exists(data().path(name))) {
            QImage img(64, 64, QImage::Format_RGB32);
            img.fill(qRgb(100 + 30 * i, 120, 140));
            platform::SaveImage(img, data().path(name));
        }
        TDModule::RegisterTextureMap(name, QString(), 0);
    }
    TDModule::InitModel();
    // The argument is the upper bound, not the size: indices 0 to 3, one for each corner of a
    // quad.
    vb::Array<TDVertex> corners(3);
    for (const HouseQuad& q : MakeHouseQuads(4, quads)) {
        for (int k = 0; k < 4; ++k)
            corners[k] = q.corners[std::size_t(k)];
        TDModule::AddQuadFace(corners, 0, 1, 2, 3, q.texture, 0);
    }
}

// The model's faces as triangles of an OBJ file, for assimp.
void writeHouseObj(const QString& file)
{
    QByteArray out;
    // Vertices go out in table order with none skipped, so vertex i gets the number i + 1 in the
    // file; OBJ counts from 1, hence the + 1 in the face lines. The height is written as the
    // second coordinate.
    for (int32_t i = 0; i < gTDVertexCount; ++i)
        out += QByteArray("v ") + QByteArray::number(gTDVertex[i].X) + ' ' + QByteArray::number(gTDVertex[i].Height)
               + ' ' + QByteArray::number(gTDVertex[i].Y) + '\n';
    for (int32_t f = gTDRenderFirst; f < gTDFaceCount; ++f) {
        const TDFace& face = gTDFace[f];
        // Splits the face into a fan around its corner 0: VertexMax 4 gives j = 1 and 2, the
        // triangles 0-1-2 and 0-2-3. A face with fewer than three corners writes nothing.
        for (int32_t j = 1; j + 1 < face.VertexMax; ++j)
            out += "f " + QByteArray::number(face.Vertex[0] + 1) + ' ' + QByteArray::number(face.Vertex[j] + 1) + ' '
                   + QByteArray::number(face.Vertex[j + 1] + 1) + '\n';
    }
    QFile f(file);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(out);
}

// A grid of 100,000 triangles as OBJ and as DXF 3DFACEs.
void writeTriangleFiles(const QString& obj, const QString& dxf)
{
    // The contents do not depend on the caller, so an existing pair is reused. If either file is
    // absent, both are written again.
    if (QFile::exists(obj) && QFile::exists(dxf))
        return;
    constexpr int n = 224;   // 2 * 223 * 224 ~ 100,000 triangles
    // DXF text is pairs of lines, a group code and then its value, so an odd number of lines
    // anywhere would shift everything after it.
    QByteArray o, d = "0\nSECTION\n2\nENTITIES\n";
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            o += "v " + QByteArray::number(x * 10) + " 0 " + QByteArray::number(y * 10) + '\n';
    int tris = 0;
    // The grid has 223 x 223 cells of two triangles, 99,458 in all, so the loops end at the grid's
    // edge before the 100,000 limit is reached.
    for (int y = 0; y + 1 < n && tris < 100000; ++y)
        for (int x = 0; x + 1 < n && tris < 100000; ++x) {
            // One-based numbers of the cell's corners, following the row order in which the
            // vertices were written. The cell at x = 0, y = 0 has a = 1, b = 2, c = 225 and e =
            // 226.
            const int a = y * n + x + 1, b = a + 1, c = a + n, e = c + 1;
            o += "f " + QByteArray::number(a) + ' ' + QByteArray::number(b) + ' ' + QByteArray::number(e) + '\n';
            o += "f " + QByteArray::number(a) + ' ' + QByteArray::number(e) + ' ' + QByteArray::number(c) + '\n';
            tris += 2;
            // A 3DFACE has four corners; giving the third one again as the fourth makes it a
            // triangle. The grid lies flat at z = 0 here, while the OBJ has it at y = 0.
            auto face = [&](int x0, int y0, int x1, int y1, int x2, int y2) {
                d += "0\n3DFACE\n8\n0\n10\n" + QByteArray::number(x0) + "\n20\n" + QByteArray::number(y0)
                     + "\n30\n0\n11\n" + QByteArray::number(x1) + "\n21\n" + QByteArray::number(y1) + "\n31\n0\n12\n"
                     + QByteArray::number(x2) + "\n22\n" + QByteArray::number(y2) + "\n32\n0\n13\n"
                     + QByteArray::number(x2) + "\n23\n" + QByteArray::number(y2) + "\n33\n0\n";
            };
            // The same split as the OBJ faces above, a-b-e and a-e-c, so both files hold the same
            // triangles.
            face(x * 10, y * 10, x * 10 + 10, y * 10, x * 10 + 10, y * 10 + 10);
            face(x * 10, y * 10, x * 10 + 10, y * 10 + 10, x * 10, y * 10 + 10);
        }
    d += "0\nENDSEC\n0\nEOF\n";
    QFile fo(obj), fd(dxf);
    fo.open(QIODevice::WriteOnly | QIODevice::Truncate);
    fo.write(o);
    fd.open(QIODevice::WriteOnly | QIODevice::Truncate);
    fd.write(d);
}

void BM_SaveHouse(benchmark::State& state, const char* ext)
{
    // A qs3 file counts vertices and faces in 16 bits: it gets as much of
    // the house as it holds.
    const bool qs3 = QLatin1String(ext) == QLatin1String("qs3");
    buildHouse(qs3 ? 25000 : 30000);
    const QString file = data().path(QStringLiteral("house.") + QString::fromLatin1(ext));
    // The library may call this function several times to settle the iteration count; removing the
    // file keeps an earlier call's output from passing the size check below.
    QFile::remove(file);
    bool ok = true;
    // The save stands left of &&, so it runs in every iteration even after a failure, and one
    // failure keeps ok false to the end.
    for (auto _ : state)
        ok = TDXModule::SaveShapeFile(file) && ok;
    // QFileInfo reports size 0 for a file that does not exist, so this catches a missing file as
    // well as an empty one.
    if (!ok || QFileInfo(file).size() == 0)
        state.SkipWithError("the file was not written");
    state.counters["faces"] = double(gTDFaceCount - gTDRenderFirst);
    state.counters["vertices"] = double(gTDVertexCount);
    state.counters["bytes"] = double(QFileInfo(file).size());
}
BENCHMARK_CAPTURE(BM_SaveHouse, tdd, "tdd")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveHouse, tdb, "tdb")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveHouse, qs3, "qs3")->Unit(benchmark::kMillisecond);

// assimp on the same triangles, timed as a whole command.
void BM_AssimpExportHouse(benchmark::State& state, const char* format)
{
    const QString assimp = QStandardPaths::findExecutable(QStringLiteral("assimp"));
    if (assimp.isEmpty()) {
        state.SkipWithError("assimp is not installed");
        return;
    }
    buildHouse();
    const QString in = data().path(QStringLiteral("house_tris.obj"));
    writeHouseObj(in);
    const QString out = data().path(QStringLiteral("house_out.") + QString::fromLatin1(format));
    for (auto _ : state) {
        // The clock starts before the process object is made, so the time includes starting the
        // command, reading its input and writing its output.
        const auto t0 = Clock::now();
        QProcess p;
        QStringList args{QStringLiteral("export"), in, out};
        // Without a format option assimp goes by the extension of the output file; this one asks
        // for the binary PLY variant.
        if (QByteArray(format) == "ply")
            args << QStringLiteral("-fplyb");
        p.start(assimp, args);
        // -1 waits without a time limit. The default would give up after 30 seconds and cut a long
        // export short.
        p.waitForFinished(-1);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
}
BENCHMARK_CAPTURE(BM_AssimpExportHouse, obj, "obj")->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(BM_AssimpExportHouse, ply, "ply")->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_LoadTriangles(benchmark::State& state, const char* ext)
{
    data();
    const QString obj = data().path(QStringLiteral("grid.obj")), dxf = data().path(QStringLiteral("grid.dxf"));
    writeTriangleFiles(obj, dxf);
    // QByteArray compares the characters; comparing the two char pointers would not.
    const QString file = QByteArray(ext) == "obj" ? obj : dxf;
    for (auto _ : state) {
        // InitModel runs inside the timed loop, so its cost is part of the result.
        TDModule::InitModel();
        // Declared inside the loop so that each load is handed 1, whatever the previous call left
        // in it.
        float scale = 1;
        TDXModule::LoadShapeFile(file, scale, QString::fromLatin1(ext), -1);
    }
    state.counters["faces"] = double(gTDFaceCount - gTDRenderFirst);
}
BENCHMARK_CAPTURE(BM_LoadTriangles, obj, "obj")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadTriangles, dxf, "dxf")->Unit(benchmark::kMillisecond);

void BM_AssimpInfo(benchmark::State& state, const char* ext)
{
    const QString assimp = QStandardPaths::findExecutable(QStringLiteral("assimp"));
    if (assimp.isEmpty()) {
        state.SkipWithError("assimp is not installed");
        return;
    }
    data();
    const QString obj = data().path(QStringLiteral("grid.obj")), dxf = data().path(QStringLiteral("grid.dxf"));
    writeTriangleFiles(obj, dxf);
    const QString file = QByteArray(ext) == "obj" ? obj : dxf;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        QProcess p;
        p.start(assimp, {QStringLiteral("info"), file});
        p.waitForFinished(-1);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
}
BENCHMARK_CAPTURE(BM_AssimpInfo, obj, "obj")->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(BM_AssimpInfo, dxf, "dxf")->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A failed save must not wait for a message box.
    platform::setUiHandler(std::make_shared<platform::RecordingUiHandler>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
