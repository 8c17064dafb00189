// Makes the small models of the parts library that ship with the program:
// a gate post as a part object in each model format the builders read
// ("外構部品/門柱.tdd", ".qs3", ".3dv") and a storage shelf of the fixture
// catalogue's download folder, scrambled ("DL部品/収納棚.tds") with its plain
// binary twin (".tdb"). Written through the model store and our writers.
// With --lights it writes the catalogue's light fixtures into the source data
// folder instead (they are checked in: the catalogue block is made from there),
// and with --fixtures the models of its kitchens, tables, toilet, baths, beds,
// sofas, shoe cupboard, vanity unit, washing machine and refrigerator. With
// --fitting-figures it draws beside every door and window model of the
// source data folder's "建具" the sheet figure ("<name>.qsp") that the
// fitting attribute dialog shows for it: the model seen from the front.
#include <cmath>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <tuple>
#include <utility>
#include <vector>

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
    // The lamp keeps its full colour at night, when the renderer takes every
    // material's own light ("ambient") to 30 %; the body keeps the rooms'
    // daylight share.
    ini(folder + QStringLiteral("/発光.atd"),
        QStringLiteral("[Attribute]\nname=照明 発光面\narealight=1\nfade_distance=2500\nfade_power=2\ncolor=1,1,1\nambient=3.5"));
    ini(folder + QStringLiteral("/器具.atd"), QStringLiteral("[Attribute]\nname=照明 器具\nambient=0.85"));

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

// ---- the fixtures of the catalogue --------------------------------------------------
// Each model stands on the floor in its symbol's footprint: x along the
// reference line, z away from the wall the line runs on (0 at the wall), y
// up, all in millimetres.
namespace fixtures {

using P = std::pair<int32_t, int32_t>;

struct Solid {
    // Faces out of a solid: a ring's points as seen from outside run
    // counter-clockwise, as the gate post's box above.
    static void face(const std::vector<TDVertex>& ring, int16_t map)
    {
        vb::Array<TDVertex> p(int32_t(ring.size()) - 1);
        vb::Array<int16_t> idx(int32_t(ring.size()) - 1);
        for (std::size_t i = 0; i < ring.size(); ++i) {
            p[int32_t(i)] = ring[i];
            idx[int32_t(i)] = int16_t(i);
        }
        TDModule::AddPolygonFace(p, idx, int16_t(ring.size()), map);
    }
};

int16_t map(const QString& name)
{
    return TDModule::RegisterTextureMap(QStringLiteral("テクスチャ\\設備\\") + name + QStringLiteral(".bmp"), QString(), 0);
}

// A box between two corners.
void box(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1, int16_t m)
{
    vb::Array<TDVertex> p(7);
    p[0] = {x0, y0, z0}, p[1] = {x1, y0, z0}, p[2] = {x1, y0, z1}, p[3] = {x0, y0, z1};
    p[4] = {x0, y1, z0}, p[5] = {x1, y1, z0}, p[6] = {x1, y1, z1}, p[7] = {x0, y1, z1};
    const int16_t quads[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 4, 5, 1}, {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 4, 0}};
    for (const auto& q : quads)
        TDModule::AddQuadFace(p, q[0], q[1], q[2], q[3], m, 0);
}

// An open basin let into a top at y1, its floor at y0: four walls and the
// floor, facing into it.
void basin(int32_t x0, int32_t z0, int32_t x1, int32_t z1, int32_t y0, int32_t y1, int16_t m)
{
    vb::Array<TDVertex> p(7);
    p[0] = {x0, y0, z0}, p[1] = {x1, y0, z0}, p[2] = {x1, y0, z1}, p[3] = {x0, y0, z1};
    p[4] = {x0, y1, z0}, p[5] = {x1, y1, z0}, p[6] = {x1, y1, z1}, p[7] = {x0, y1, z1};
    const int16_t quads[5][4] = {{3, 2, 1, 0}, {1, 5, 4, 0}, {2, 6, 5, 1}, {3, 7, 6, 2}, {0, 4, 7, 3}};
    for (const auto& q : quads)
        TDModule::AddQuadFace(p, q[0], q[1], q[2], q[3], m, 0);
}

// A top with a rectangular hole (a worktop round its sink): four slabs.
void topWithHole(int32_t W, int32_t D, int32_t y0, int32_t y1, int32_t hx0, int32_t hz0, int32_t hx1, int32_t hz1,
                 int16_t m)
{
    box(0, y0, 0, hx0, y1, D, m);
    box(hx1, y0, 0, W, y1, D, m);
    box(hx0, y0, 0, hx1, y1, hz0, m);
    box(hx0, y0, hz1, hx1, y1, D, m);
}

// A solid between two horizontal ellipses (a cylinder when they are equal):
// n sides, a floor and a top.
void loft(double cx, double cz, double rx0, double rz0, int32_t y0, double rx1, double rz1, int32_t y1, int n,
          int16_t m)
{
    std::vector<TDVertex> low, high;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        low.push_back({int32_t(std::lround(cx + rx0 * std::cos(a))), y0, int32_t(std::lround(cz + rz0 * std::sin(a)))});
        high.push_back({int32_t(std::lround(cx + rx1 * std::cos(a))), y1, int32_t(std::lround(cz + rz1 * std::sin(a)))});
    }
    Solid::face(low, m);
    Solid::face(std::vector<TDVertex>(high.rbegin(), high.rend()), m);
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        Solid::face({low[std::size_t(i)], high[std::size_t(i)], high[std::size_t(j)], low[std::size_t(j)]}, m);
    }
}

// Doors across the front z of a carcass from x0 to x1, each with its bar handle.
void doors(int32_t x0, int32_t x1, int count, int32_t y0, int32_t y1, int32_t z, int32_t handleY, int16_t door,
           int16_t handle)
{
    for (int i = 0; i < count; ++i) {
        const int32_t a = x0 + (x1 - x0) * i / count, b = x0 + (x1 - x0) * (i + 1) / count;
        box(a + 3, y0, z, b - 3, y1, z + 18, door);
        box(a + 40, handleY - 10, z + 18, b - 40, handleY + 10, z + 38, handle);
    }
}

// An I-shaped kitchen: base units with doors, a worktop round the sink, the
// hob with its burners, wall units and the hood over the hob.
void kitchen(int32_t W, int32_t sx0, int32_t sx1, const std::vector<std::pair<int32_t, int32_t>>& burners)
{
    const int16_t door = map(QStringLiteral("扉")), top = map(QStringLiteral("天板")),
                  steel = map(QStringLiteral("ステンレス")), glass = map(QStringLiteral("黒"));
    box(0, 0, 0, W, 100, 540, glass);                                   // plinth, set back
    box(0, 100, 0, W, 850, 600, door);                                  // base units
    doors(0, W, int(std::lround(W / 600.0)), 110, 840, 600, 780, door, steel);
    topWithHole(W, 650, 850, 880, sx0, 100, sx1, 550, top);
    basin(sx0, 100, sx1, 550, 680, 880, steel);                         // sink
    const int32_t tap = (sx0 + sx1) / 2;
    box(tap - 20, 880, 30, tap + 20, 1150, 70, steel);                  // mixer tap
    box(tap - 15, 1110, 70, tap + 15, 1150, 250, steel);
    const int32_t h0 = burners.front().first - 100, h1 = burners.back().second + 100;
    box(h0, 880, 100, h1, 890, 550, glass);                             // hob
    for (const auto& [a, b] : burners)
        loft((a + b) / 2.0, 300, 110, 110, 890, 110, 110, 905, 16, steel);
    box(0, 1500, 0, h0 - 50, 2200, 350, door);                          // wall units
    doors(0, h0 - 50, std::max(1, int(std::lround((h0 - 50) / 600.0))), 1510, 2190, 350, 1530, door, steel);
    box(h0 - 50, 1850, 0, h1 + 50, 2200, 500, steel);                   // hood
    box(h0 - 50, 1800, 30, h1 + 50, 1850, 500, steel);
}

// A dining table with its chairs, half of them each side.
void table(int32_t W, int32_t D, int chairsPerSide)
{
    const int16_t wood = map(QStringLiteral("木"));
    box(0, 690, 0, W, 720, D, wood);
    for (const P& q : std::initializer_list<P>{{40, 40}, {W - 100, 40}, {W - 100, D - 100}, {40, D - 100}})
        box(q.first, 0, q.second, q.first + 60, 690, q.second + 60, wood);
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < chairsPerSide; ++i) {
            const int32_t cx = W * (2 * i + 1) / (2 * chairsPerSide);
            // Seat 400 x 400 set 50 off the table's edge, its back away from it.
            const int32_t z0 = side == 0 ? -450 : D + 50, z1 = z0 + 400;
            const int32_t back0 = side == 0 ? z0 : z1 - 30, back1 = back0 + 30;
            box(cx - 200, 420, z0, cx + 200, 450, z1, wood);
            box(cx - 200, 450, back0, cx + 200, 850, back1, wood);
            for (const P& q : std::initializer_list<P>{{cx - 200, z0}, {cx + 170, z0}, {cx + 170, z1 - 30}, {cx - 200, z1 - 30}})
                box(q.first, 0, q.second, q.first + 30, 420, q.second + 30, wood);
        }
}

// A close-coupled toilet: the cistern at the wall, the bowl and its seat.
void toilet()
{
    const int16_t china = map(QStringLiteral("陶器"));
    box(50, 400, 0, 350, 800, 200, china);                    // cistern
    box(40, 800, 0, 360, 820, 210, china);
    loft(200, 440, 110, 160, 0, 170, 250, 380, 24, china);    // bowl, wider at the top
    loft(200, 440, 175, 255, 380, 175, 255, 420, 24, china);  // seat and lid
}

// A built-in bath: the rim round an inner tub, and the mixer on the wall.
void bath(int32_t W, int32_t D)
{
    const int16_t china = map(QStringLiteral("陶器")), steel = map(QStringLiteral("ステンレス"));
    topWithHole(W, D, 0, 550, 100, 100, W - 100, D - 100, china);
    basin(100, 100, W - 100, D - 100, 60, 550, china);
    box(W / 2 - 150, 700, 0, W / 2 + 150, 780, 60, steel);
    box(W / 2 - 15, 680, 60, W / 2 + 15, 700, 160, steel);
}

// A vanity unit: the cabinet with two doors, the counter round its bowl, the
// tap, and the mirror cabinet with its light above.
void washbowl()
{
    const int16_t door = map(QStringLiteral("扉")), china = map(QStringLiteral("陶器")),
                  steel = map(QStringLiteral("ステンレス")), glass = map(QStringLiteral("黒"));
    box(0, 0, 0, 750, 780, 500, door);
    doors(0, 750, 2, 60, 760, 500, 700, door, steel);
    topWithHole(750, 550, 780, 820, 150, 100, 600, 450, china);
    basin(150, 100, 600, 450, 640, 820, china);
    box(355, 820, 30, 395, 980, 70, steel);
    box(360, 950, 70, 390, 980, 200, steel);
    box(0, 1000, 0, 750, 1800, 150, door);
    box(20, 1020, 150, 730, 1780, 160, glass);   // mirror
    box(0, 1800, 0, 750, 1880, 200, door);       // light
}

// A top-loading washing machine on its waterproof pan.
void washer()
{
    const int16_t china = map(QStringLiteral("陶器")), glass = map(QStringLiteral("黒"));
    box(0, 0, 0, 640, 60, 640, china);
    box(70, 60, 70, 570, 900, 570, china);
    box(70, 900, 70, 570, 1000, 180, china);          // control panel
    box(100, 900, 200, 540, 915, 540, glass);         // lid
    loft(320, 125, 25, 25, 1000, 25, 25, 1020, 12, glass);
}

// A shoe cupboard on a plinth, three doors.
void shoeBox()
{
    const int16_t wood = map(QStringLiteral("木")), steel = map(QStringLiteral("ステンレス"));
    box(0, 0, 0, 1200, 80, 360, wood);
    box(0, 80, 0, 1200, 900, 380, wood);
    doors(0, 1200, 3, 90, 890, 380, 820, wood, steel);
    box(0, 900, 0, 1200, 930, 400, wood);   // top
}

// A two-door refrigerator.
void fridge()
{
    const int16_t china = map(QStringLiteral("陶器")), steel = map(QStringLiteral("ステンレス"));
    box(0, 0, 0, 700, 1800, 660, china);
    box(10, 20, 660, 690, 1150, 690, china);
    box(10, 1170, 660, 690, 1790, 690, china);
    box(620, 900, 690, 650, 1120, 720, steel);
    box(620, 1200, 690, 650, 1420, 720, steel);
}

// A bed: the frame on legs, the mattress, the headboard at the wall and a pillow.
void bed(int32_t W, int32_t D)
{
    const int16_t wood = map(QStringLiteral("木")), cloth = map(QStringLiteral("陶器"));
    for (const P& q : std::initializer_list<P>{{0, 0}, {W - 60, 0}, {W - 60, D - 60}, {0, D - 60}})
        box(q.first, 0, q.second, q.first + 60, 150, q.second + 60, wood);
    box(0, 150, 0, W, 250, D, wood);
    box(20, 250, 60, W - 20, 450, D - 20, cloth);
    box(0, 150, 0, W, 900, 60, wood);
    box(100, 450, 100, W - 100, 550, 450, cloth);
}

// Two sofas facing each other across a low table.
void reception()
{
    const int16_t cloth = map(QStringLiteral("扉")), wood = map(QStringLiteral("木"));
    for (const auto& [z0, z1, back] : {std::tuple{0, 400, 0}, std::tuple{1100, 1500, 1350}}) {
        box(0, 0, z0, 2000, 250, z1, wood);
        box(100, 250, z0, 1900, 420, z1, cloth);
        box(0, 250, back, 2000, 800, back + 150, cloth);
        box(0, 250, z0, 100, 600, z1, cloth);
        box(1900, 250, z0, 2000, 600, z1, cloth);
    }
    box(600, 380, 600, 1400, 410, 1000, wood);
    for (const P& q : std::initializer_list<P>{{620, 620}, {1330, 620}, {1330, 930}, {620, 930}})
        box(q.first, 0, q.second, q.first + 50, 380, q.second + 50, wood);
}

} // namespace fixtures

// The fixture catalogue's models, checked in with the catalogue (its block
// reads their heights): the pictures they wear and one model per item.
bool writeFixtures(const QString& data)
{
    bool ok = true;
    const QString folder = data + QStringLiteral("/テクスチャ/設備");
    QDir().mkpath(folder);
    const struct {
        const char* name;
        QRgb colour;
    } pictures[] = {{"陶器", qRgb(246, 246, 242)}, {"天板", qRgb(206, 204, 198)}, {"扉", qRgb(228, 216, 192)},
                    {"ステンレス", qRgb(184, 188, 192)}, {"黒", qRgb(44, 44, 48)}, {"木", qRgb(164, 118, 76)}};
    for (const auto& p : pictures) {
        QImage img(32, 32, QImage::Format_RGB32);
        img.fill(p.colour);
        const QString name = QString::fromUtf8(p.name);
        ok &= img.save(folder + QLatin1Char('/') + name + QStringLiteral(".bmp"), "BMP");
        QByteArray ini = vb::toCp932(QStringLiteral("[Attribute]")) + "\r\n"
                         + vb::toCp932(QStringLiteral("name=設備 ") + name) + "\r\n" + "ambient=0.85\r\n";
        ok &= writeBytes(folder + QLatin1Char('/') + name + QStringLiteral(".atd"), ini);
    }
    const auto model = [&](const QString& file, const std::function<void()>& make) {
        TDModule::InitModel();
        make();
        ok &= writeBytes(data + QStringLiteral("/備品/") + file, TDXModule::WriteTddFile());
    };
    using namespace fixtures;
    model(QStringLiteral("I型キッチン/I型キッチン2550.tdd"), [] { kitchen(2550, 300, 1100, {{1700, 2000}, {2100, 2400}}); });
    model(QStringLiteral("I型キッチン/I型キッチン1800.tdd"), [] { kitchen(1800, 200, 900, {{1200, 1500}}); });
    model(QStringLiteral("テーブル/テーブル4人.tdd"), [] { table(1200, 800, 2); });
    model(QStringLiteral("テーブル/テーブル6人.tdd"), [] { table(1800, 900, 3); });
    model(QStringLiteral("トイレ/洋便器.tdd"), [] { toilet(); });
    model(QStringLiteral("浴槽/浴槽1200.tdd"), [] { bath(1200, 750); });
    model(QStringLiteral("浴槽/浴槽1600.tdd"), [] { bath(1600, 800); });
    model(QStringLiteral("ベッド/シングルベッド.tdd"), [] { bed(1000, 2000); });
    model(QStringLiteral("ベッド/ダブルベッド.tdd"), [] { bed(1400, 2000); });
    model(QStringLiteral("応接/応接セット.tdd"), [] { reception(); });
    model(QStringLiteral("下駄箱/下駄箱.tdd"), [] { shoeBox(); });
    model(QStringLiteral("洗面/洗面台.tdd"), [] { washbowl(); });
    model(QStringLiteral("洗濯機/洗濯機.tdd"), [] { washer(); });
    model(QStringLiteral("冷蔵庫/冷蔵庫.tdd"), [] { fridge(); });
    return ok;
}

// The figure of each door and window model in "建具", beside it.
bool writeFittingFigures(const QString& data)
{
    const QDir folder(data + QStringLiteral("/建具"));
    const QStringList models = folder.entryList({QStringLiteral("*.tdd")}, QDir::Files, QDir::Name);
    bool ok = !models.isEmpty();
    for (const QString& name : models)
        ok &= TDXModule::WriteFrontViewPartFile(
            folder.filePath(name), folder.filePath(QFileInfo(name).completeBaseName() + QStringLiteral(".qsp")));
    return ok;
}

int main(int argc, char** argv)
{
    const bool lights = argc == 3 && QByteArray(argv[1]) == "--lights";
    const bool fixtureModels = argc == 3 && QByteArray(argv[1]) == "--fixtures";
    const bool fittingFigures = argc == 3 && QByteArray(argv[1]) == "--fitting-figures";
    if (argc != 2 && !lights && !fixtureModels && !fittingFigures) {
        std::fprintf(stderr, "usage: make_part_models DATA_FOLDER\n"
                             "       make_part_models --lights SOURCE_DATA_FOLDER\n"
                             "       make_part_models --fixtures SOURCE_DATA_FOLDER\n"
                             "       make_part_models --fitting-figures SOURCE_DATA_FOLDER\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    const QString data = QString::fromLocal8Bit(argv[lights || fixtureModels || fittingFigures ? 2 : 1]);
    gDataFolder = gTextFolder = data;
    if (fittingFigures) {
        if (!writeFittingFigures(data)) {
            std::fprintf(stderr, "make_part_models: could not write the fitting figures under %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    if (lights) {
        if (!writeLights(data)) {
            std::fprintf(stderr, "make_part_models: could not write the light fixtures under %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    if (fixtureModels) {
        if (!writeFixtures(data)) {
            std::fprintf(stderr, "make_part_models: could not write the fixture models under %s\n", argv[2]);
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
