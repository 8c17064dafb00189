// The model as a VRML 1.0 scene: the lines other programs read (points,
// the embedded picture, texture coordinates in repeats of the map), a
// reading by view3dscene's converter, and failures that keep the old file.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>

#include "exchange/vrml_export.h"
#include "model3d/store/face_building.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/store_fixture.h"
#include "model3d/store/texture_maps.h"
#include "platform/vb/cp932.h"
#include "support/box_model.h"
#include "support/outside_tool.h"

namespace {

class VrmlExport : public StoreTest {
protected:
    // A 64 x 2 picture whose pixel (x, y) is 0xXX01YY... : x in red, y in green.
    int16_t gradientMap()
    {
        QImage img(64, 2, QImage::Format_RGB32);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 64; ++x)
                img.setPixel(x, y, qRgb(x, y, 7));
        img.save(QDir(gTextFolder).filePath(QStringLiteral("grad.bmp")), "BMP");
        return TDModule::RegisterTextureMap(QStringLiteral("grad.bmp"), QString(), 0);
    }
    QStringList lines(const QString& file)
    {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray b = f.readAll();
        EXPECT_TRUE(b.endsWith("}\r\n"));
        QStringList l = vb::fromCp932(b).split(QStringLiteral("\r\n"));
        l.removeLast();
        return l;
    }
    // The texture coordinate lines of the n-th face set of the file.
    static QStringList uvLines(const QStringList& l, int n)
    {
        int seen = -1;
        for (qsizetype i = 0; i < l.size(); ++i) {
            if (l[i] != QStringLiteral("\t\t\tTextureCoordinate2 {") || ++seen != n)
                continue;
            QStringList out;
            for (qsizetype j = i + 2; l[j] != QStringLiteral("\t\t\t\t]"); ++j)
                out << l[j];
            return out;
        }
        return {};
    }
    QString out(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
};

TEST_F(VrmlExport, PointsPictureAndFacesAreWrittenAsOtherProgramsReadThem)
{
    const int16_t grad = gradientMap();
    const int16_t plain = BoxModel::plainMap();
    TDModule::RegisterTextureMap(QStringLiteral("dummy.bmp"), QString(), 0);   // used by no face
    vb::Array<TDVertex> p(2);
    p[0] = {0, 2450, -910};
    p[1] = {1000, 2450, -910};
    p[2] = {0, 3450, -910};
    const int32_t tri = TDModule::AddTriangleFace(p, 0, 1, 2, grad);
    // A 4 m x 2 m wall, its 4-texel map at 1000 mm a texel: one repeat is 4 m.
    const int32_t wall = BoxModel::quad({{0, 0, 0}, {4000, 0, 0}, {4000, 2000, 0}, {0, 2000, 0}}, plain);
    const QString file = out("house.wrl");
    ASSERT_EQ(VRMLModule::WriteVrml(file), -1);
    const QStringList l = lines(file);

    EXPECT_EQ(l.mid(0, 8), (QStringList{QStringLiteral("#VRML V1.0 ascii"), QStringLiteral("# Created by ドミラ2010"),
                                        QStringLiteral("Separator {"), QStringLiteral("\tMaterialBinding {"),
                                        QStringLiteral("\t\tvalue PER_PART"), QStringLiteral("\t}"),
                                        QStringLiteral("\tCoordinate3 {"), QStringLiteral("\t\tpoint [")}));
    const qsizetype first = 8;
    const qsizetype close = l.indexOf(QStringLiteral("\t\t]"));
    ASSERT_EQ(close - first, gTDVertexCount);
    EXPECT_EQ(l[first + gTDFace[tri].Vertex[0]], QStringLiteral("\t\t\t 0  2.45 -.91 ,"));
    EXPECT_FALSE(l[close - 1].endsWith(QLatin1Char(',')));

    // The 64 x 2 picture: 128 pixels on 16 lines, the bottom row first, the
    // colour bits only.
    const qsizetype image = l.indexOf(QStringLiteral("\t\t\timage  64  2  3 \t\t\t"));
    ASSERT_GT(image, 0);
    EXPECT_EQ(l[image - 1], QStringLiteral("\t\t\t# grad.bmp"));
    EXPECT_EQ(l[image + 1],
              QStringLiteral("\t\t\t 0x107 0x10107 0x20107 0x30107 0x40107 0x50107 0x60107 0x70107"));
    EXPECT_EQ(l[image + 9].left(17), QStringLiteral("\t\t\t 0x7 0x10007 0"));
    EXPECT_TRUE(l[image + 16].endsWith(QStringLiteral(" 0x3F0007")));
    EXPECT_EQ(l[image + 17], QStringLiteral("\t\t}"));

    // The triangle: three coordinate lines, the last without ",", and its
    // index lines.
    const QStringList triUv = uvLines(l, 0);
    ASSERT_EQ(triUv.size(), 3);
    EXPECT_TRUE(triUv[0].endsWith(QLatin1Char(',')));
    EXPECT_FALSE(triUv[2].endsWith(QLatin1Char(',')));
    const QString idx = QStringLiteral("\t\t\t\t\t %1 , %2 , %3 ,-1 ")
                            .arg(gTDFace[tri].Vertex[0])
                            .arg(gTDFace[tri].Vertex[1])
                            .arg(gTDFace[tri].Vertex[2]);
    EXPECT_TRUE(l.contains(idx));
    EXPECT_TRUE(l.contains(QStringLiteral("\t\t\t\t\t 0 , 1 , 2 ,-1 ")));

    // The wall counts repeats of 4 m: its corners lie 0 or 1 repeat along u
    // and 0 or half a repeat along v.
    QSet<QString> u, v;
    for (const QString& line : uvLines(l, 1)) {
        const QStringList n = line.trimmed().remove(QLatin1Char(',')).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        ASSERT_EQ(n.size(), 2) << line.toStdString();
        u << n[0].mid(n[0].startsWith(QLatin1Char('-')) ? 1 : 0);
        v << n[1].mid(n[1].startsWith(QLatin1Char('-')) ? 1 : 0);
    }
    EXPECT_EQ(u, (QSet<QString>{QStringLiteral("0"), QStringLiteral("1")}));
    EXPECT_EQ(v, (QSet<QString>{QStringLiteral("0"), QStringLiteral(".5")}));
    // Without a scale the coordinates stay metres.
    gTDFace[wall].TextureScaleU = gTDFace[wall].TextureScaleV = 0;
    ASSERT_EQ(VRMLModule::WriteVrml(file), -1);
    u.clear();
    for (const QString& line : uvLines(lines(file), 1)) {
        const QString n = line.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts).value(0);
        u << n.mid(n.startsWith(QLatin1Char('-')) ? 1 : 0);
    }
    EXPECT_EQ(u, (QSet<QString>{QStringLiteral("0"), QStringLiteral("4")}));

    // A group per map, the unused ones without faces, then the end.
    EXPECT_EQ(l.count(QStringLiteral("\t\tShapeHints {")), gTDTextureMapCount);
    EXPECT_EQ(l.count(QStringLiteral("\t\t\tIndexedFaceSet {")), 2);
    EXPECT_EQ(l.last(), QStringLiteral("}"));
}

TEST_F(VrmlExport, AWindowOnAWallStandsOffItTowardsTheViewer)
{
    const int16_t wallMap = BoxModel::plainMap();
    const int16_t glass = gradientMap();
    // A wall facing +y with a window picture in its plane and a pane on the window.
    const int32_t wall = BoxModel::quad({{0, 0, 0}, {4000, 0, 0}, {4000, 2000, 0}, {0, 2000, 0}}, wallMap);
    ASSERT_GT(gTDFace[wall].Plane[2], 0.99);
    auto sub = [&](int32_t parent, int32_t x0, int32_t x1, int16_t map) {
        vb::Array<TDVertex> p(3);
        p[0] = {x0, 500, 0};
        p[1] = {x1, 500, 0};
        p[2] = {x1, 1500, 0};
        p[3] = {x0, 1500, 0};
        int16_t n = 4;
        return TDModule::AddPointListFace(p, n, parent, map, 0, 0, 2);
    };
    const int32_t window = sub(wall, 1000, 3000, glass);
    const int32_t pane = sub(window, 1200, 2800, glass);
    ASSERT_EQ(gTDFace[pane].ParentIndex, window);
    const QString file = out("window.wrl");
    ASSERT_EQ(VRMLModule::WriteVrml(file), -1);
    const QStringList l = lines(file);

    // The point list: x, height, y in mm.
    std::vector<std::array<int, 3>> points;
    for (qsizetype i = 8; l[i] != QStringLiteral("\t\t]"); ++i) {
        const QStringList n = QString(l[i]).remove(QLatin1Char(',')).trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        ASSERT_EQ(n.size(), 3) << l[i].toStdString();
        std::array<int, 3> p{};
        for (int k = 0; k < 3; ++k)
            p[size_t(k)] = int(std::lround(n[k].toDouble() * 1000));
        points.push_back(p);
    }
    // The corners of each face set, in file order: the wall, the window, the pane.
    std::vector<std::vector<std::array<int, 3>>> faces;
    for (qsizetype i = 0; i < l.size(); ++i) {
        if (l[i] != QStringLiteral("\t\t\t\tcoordIndex ["))
            continue;
        std::vector<std::array<int, 3>> corners;
        for (const QString& n : QString(l[i + 1]).remove(QLatin1Char(',')).trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const int v = n.toInt();
            if (v < 0)
                break;
            ASSERT_LT(size_t(v), points.size());
            corners.push_back(points[size_t(v)]);
        }
        faces.push_back(corners);
    }
    ASSERT_EQ(faces.size(), 3u);
    const int expectedY[3] = {0, 4, 8};
    const int expectedX[3][2] = {{0, 4000}, {1000, 3000}, {1200, 2800}};
    for (int f = 0; f < 3; ++f) {
        ASSERT_EQ(faces[size_t(f)].size(), 4u);
        for (const auto& c : faces[size_t(f)]) {
            EXPECT_EQ(c[2], expectedY[f]) << "face " << f;
            EXPECT_TRUE(c[0] == expectedX[f][0] || c[0] == expectedX[f][1]) << "face " << f << " x " << c[0];
        }
    }
    // The model's own points come first, unchanged.
    for (int32_t v = 0; v < gTDVertexCount; ++v)
        EXPECT_EQ(points[size_t(v)], (std::array<int, 3>{gTDVertex[v].X, gTDVertex[v].Height, gTDVertex[v].Y}));
}

TEST_F(VrmlExport, AModelWithoutMapsIsTheHeaderAndThePointsOnly)
{
    TDModule::ClearTextureMaps();
    TDModule::AddVertexPlain(1500, 0, -250);
    const QString file = out("empty.wrl");
    ASSERT_EQ(VRMLModule::WriteVrml(file), -1);
    const QStringList l = lines(file);
    EXPECT_EQ(l.mid(8), (QStringList{QStringLiteral("\t\t\t 1.5  0 -.25 "), QStringLiteral("\t\t]"), QStringLiteral("\t}"),
                                     QStringLiteral("}")}));
}

TEST_F(VrmlExport, AFailedExportKeepsTheOldFile)
{
    const int16_t map = BoxModel::plainMap();
    BoxModel::box(0, 0, 0, 1000, 1000, 1000, map);
    const QString file = out("kept.wrl");
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // A map whose picture is missing.
    gTDTextureMap[map].pixels.clear();
    TDModule::TextureMapsChanged();
    EXPECT_EQ(VRMLModule::WriteVrml(file), 0);
    // A folder that does not exist.
    EXPECT_EQ(VRMLModule::WriteVrml(out("none/x.wrl")), 0);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*kept*")}, QDir::Files), QStringList{QStringLiteral("kept.wrl")});
}

TEST_F(VrmlExport, View3dsceneReadsAHouseWithEveryPoint)
{
    REQUIRE_OUTSIDE_TOOLS(QStringLiteral("tovrmlx3d"));   // from view3dscene
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("tovrmlx3d"));
    const int16_t a = BoxModel::plainMap(), b = gradientMap();
    BoxModel::box(0, 0, 0, 8000, 2800, 6000, a);
    BoxModel::box(0, 2800, 0, 8000, 5600, 6000, b);
    const QString file = out("house.wrl");
    ASSERT_EQ(VRMLModule::WriteVrml(file), -1);
    QProcess p;
    p.start(tool, {file});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(err.trimmed().isEmpty()) << err.toStdString();
    // The rewritten scene holds the same points.
    const QStringList out = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    const qsizetype start = out.indexOf(QStringLiteral("\t\tpoint ["));
    ASSERT_GE(start, 0);
    const qsizetype end = out.indexOf(QStringLiteral("\t\t]"), start);
    EXPECT_EQ(end - start - 1, gTDVertexCount);
}

} // namespace
