// Makes the small models of the parts library that ship with the program:
// a gate post as a part object in each model format the builders read
// ("外構部品/門柱.tdd", ".qs3", ".3dv") and a storage shelf of the fixture
// catalogue's download folder, scrambled ("DL部品/収納棚.tds") with its plain
// binary twin (".tdb"). Written through the model store and our writers.
// With --lights it writes the catalogue's light fixtures into the source data
// folder instead (they are checked in: the catalogue block is made from there).
#include <cstdio>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>

#include "exchange/shape_files.h"
#include "exchange/tdb_records.h"
#include "model3d/store/face_building.h"
#include "model3d/store/td_module.h"
#include "model3d/store/texture_maps.h"
#include "platform/io/binstream.h"
#include "platform/vb/cp932.h"
#include "program/program_globals.h"

namespace {

// A box of the given size with its least corner at the origin, faces out.
void box(int32_t X, int32_t H, int32_t Y, const QString& texture)
{
    const int16_t map = TDModule::RegisterTextureMap(texture, QString(), 0);
    vb::Array<TDVertex> p(7);
    p[0] = {0, 0, 0}, p[1] = {X, 0, 0}, p[2] = {X, 0, Y}, p[3] = {0, 0, Y};
    p[4] = {0, H, 0}, p[5] = {X, H, 0}, p[6] = {X, H, Y}, p[7] = {0, H, Y};
    const int16_t quads[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 4, 5, 1}, {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 4, 0}};
    for (const auto& q : quads)
        TDModule::AddQuadFace(p, q[0], q[1], q[2], q[3], map, 0);
}

// A box as above whose bottom face wears `lamp`, the others `body`: the
// lamp face is the one that shines.
void lampBox(int32_t X, int32_t H, int32_t Y, const QString& body, const QString& lamp)
{
    const int16_t bodyMap = TDModule::RegisterTextureMap(body, QString(), 0);
    const int16_t lampMap = TDModule::RegisterTextureMap(lamp, QString(), 0);
    vb::Array<TDVertex> p(7);
    p[0] = {0, 0, 0}, p[1] = {X, 0, 0}, p[2] = {X, 0, Y}, p[3] = {0, 0, Y};
    p[4] = {0, H, 0}, p[5] = {X, H, 0}, p[6] = {X, H, Y}, p[7] = {0, H, Y};
    const int16_t quads[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 4, 5, 1}, {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 4, 0}};
    for (int i = 0; i < 6; ++i)
        TDModule::AddQuadFace(p, quads[i][0], quads[i][1], quads[i][2], quads[i][3], i == 0 ? lampMap : bodyMap, 0);
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

bool writeBinary(const QString& path, uint32_t mask)
{
    QDir().mkpath(QFileInfo(path).path());
    try {
        platform::BinaryWriter w = platform::BinaryWriter::createFile(path);
        TDXModule::WriteTdbFile(w, mask);
        w.commit();
    } catch (...) {
        return false;
    }
    return true;
}

void be(QByteArray& out, uint32_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

void chunk(QByteArray& out, const char* name, const QByteArray& data)
{
    out.append(char(0));
    be(out, uint32_t(data.size()), 3);
    out.append(name, 12);
    out.append(data);
}

// The gate post as triangles in the outside modeller's 16-bit model text:
// big-endian, a 16-byte head, chunks from byte 904.
QByteArray gatePost3dv(int32_t X, int32_t H, int32_t Y)
{
    const int32_t v[8][3] = {{0, 0, 0}, {X, 0, 0}, {X, 0, Y}, {0, 0, Y}, {0, H, 0}, {X, H, 0}, {X, H, Y}, {0, H, Y}};
    const int16_t quads[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 4, 5, 1}, {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 4, 0}};
    QByteArray out("3DV 1.0 ", 8);
    be(out, 8, 2);
    be(out, 12, 2);
    out.append(QByteArray(4, '\0'));
    out.append(QByteArray(904 - out.size(), '\0'));
    QByteArray names(16, '\0');
    names.replace(0, 6, "Stone1");
    chunk(out, "----PATR----", names);
    QByteArray verts;
    for (const auto& p : v) {
        for (int c = 0; c < 3; ++c)
            be(verts, uint32_t(p[c]) << 16, 4);
        be(verts, 0, 4);
    }
    verts.append(QByteArray(16, '\0'));
    chunk(out, "----VERT----", verts);
    QByteArray polys;
    for (const auto& q : quads) {
        const int16_t tris[2][3] = {{q[0], q[1], q[2]}, {q[0], q[2], q[3]}};
        for (const auto& t : tris) {
            for (int16_t i : t) {
                be(polys, 0, 2);
                be(polys, uint32_t(i), 2);
            }
            be(polys, 0, 2);   // material 0
            be(polys, 0, 2);
        }
    }
    polys.append(QByteArray(8, '\0'));
    chunk(out, "----POLY----", polys);
    return out;
}

} // namespace

// The light fixtures of the catalogue ("備品/照明"), checked in with the
// catalogue: a ceiling light and a wall bracket, each a box whose lower face
// wears the lamp material, a texture whose attributes make it a light.
bool writeLights(const QString& data)
{
    bool ok = true;
    const QString folder = data + QStringLiteral("/テクスチャ/照明");
    QDir().mkpath(folder);
    QImage lamp(64, 64, QImage::Format_RGB32);
    lamp.fill(qRgb(255, 244, 214));
    QImage body(64, 64, QImage::Format_RGB32);
    body.fill(qRgb(236, 236, 232));
    ok &= lamp.save(folder + QStringLiteral("/発光.bmp"), "BMP");
    ok &= body.save(folder + QStringLiteral("/器具.bmp"), "BMP");
    // CP932 like every settings file of the data folder.
    const auto ini = [&](const QString& path, const QString& text) {
        QByteArray bytes;
        for (const QString& line : text.split(QLatin1Char('\n')))
            bytes += vb::toCp932(line) + "\r\n";
        ok &= writeBytes(path, bytes);
    };
    ini(folder + QStringLiteral("/発光.atd"),
        QStringLiteral("[Attribute]\nname=照明 発光面\narealight=1\nfade_distance=2500\nfade_power=2\ncolor=1,1,1\nambient=1.0"));
    ini(folder + QStringLiteral("/器具.atd"), QStringLiteral("[Attribute]\nname=照明 器具"));

    const QString lampName = QStringLiteral("テクスチャ\\照明\\発光.bmp");
    const QString bodyName = QStringLiteral("テクスチャ\\照明\\器具.bmp");
    TDModule::InitModel();
    lampBox(500, 120, 500, bodyName, lampName);
    ok &= writeBytes(data + QStringLiteral("/備品/照明/シーリングライト.tdd"), TDXModule::WriteTddFile());
    TDModule::InitModel();
    lampBox(300, 200, 150, bodyName, lampName);
    ok &= writeBytes(data + QStringLiteral("/備品/照明/ブラケットライト.tdd"), TDXModule::WriteTddFile());
    return ok;
}

int main(int argc, char** argv)
{
    const bool lights = argc == 3 && QByteArray(argv[1]) == "--lights";
    if (argc != 2 && !lights) {
        std::fprintf(stderr, "usage: make_part_models DATA_FOLDER\n"
                             "       make_part_models --lights SOURCE_DATA_FOLDER\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    const QString data = QString::fromLocal8Bit(argv[lights ? 2 : 1]);
    gDataFolder = gTextFolder = data;
    if (lights) {
        if (!writeLights(data)) {
            std::fprintf(stderr, "make_part_models: could not write the light fixtures under %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    bool ok = true;

    TDModule::InitModel();
    box(300, 1200, 300, QStringLiteral("@外壁１:gaiheki.bmp"));
    ok &= writeBytes(data + QStringLiteral("/外構部品/門柱.tdd"), TDXModule::WriteTddFile());
    ok &= writeBytes(data + QStringLiteral("/外構部品/門柱.qs3"), TDXModule::WriteQs3File());
    ok &= writeBytes(data + QStringLiteral("/外構部品/門柱.3dv"), gatePost3dv(300, 1200, 300));

    TDModule::InitModel();
    box(900, 1800, 400, QStringLiteral("dummy.bmp"));
    ok &= writeBinary(data + QStringLiteral("/DL部品/収納棚.tds"), TDXModule::kTdsTagMask);
    ok &= writeBinary(data + QStringLiteral("/DL部品/収納棚.tdb"), 0);
    if (!ok) {
        std::fprintf(stderr, "make_part_models: could not write the models under %s\n", argv[1]);
        return 1;
    }
    return 0;
}
