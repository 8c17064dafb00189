// Imports of other programs' shapes: 3dv bytes, the VRML cube, DXF faces and
// polyface meshes, OBJ polygons, and what damaged files get.
#include <gtest/gtest.h>

#include <QFile>

#include "exchange/shape_files.h"
#include "model3d/store/store_fixture.h"
#include "platform/io/safe_file.h"
#include "platform/sys/uihooks.h"
#include "platform/vb/cp932.h"
#include "platform/vb/error.h"

namespace {

class Imports : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        ui = std::make_shared<platform::RecordingUiHandler>();
        previousUi = platform::setUiHandler(ui);
    }
    void TearDown() override
    {
        platform::setUiHandler(previousUi);
        StoreTest::TearDown();
    }
    QString put(const char* name, const QByteArray& bytes)
    {
        EXPECT_EQ(platform::WriteWholeFile(path(name), bytes), 0);
        return path(name);
    }
    bool load(const QString& file, const char* ext, int16_t skip = 0)
    {
        float scale = 1;
        return TDXModule::LoadShapeFile(file, scale, QString::fromLatin1(ext), skip);
    }
    TDVertex corner(int32_t face, int32_t j) { return gTDVertex[gTDFace[face].Vertex[j]]; }
    std::shared_ptr<platform::RecordingUiHandler> ui;
    std::shared_ptr<platform::UiHandler> previousUi;
};

QByteArray be(uint32_t v, int bytes)
{
    QByteArray b;
    for (int k = bytes - 1; k >= 0; --k)
        b += char((v >> (8 * k)) & 0xFF);
    return b;
}

QByteArray section(const char* name, const QByteArray& body, int32_t statedLength = -1)
{
    return QByteArray(1, '\0') + be(uint32_t(statedLength < 0 ? body.size() : statedLength), 3) + QByteArray(name, 12)
           + body;
}

// Three vertices (one repeated), two triangles of materials 5 and 0.
QByteArray file3dv(char layout, int names = 6)
{
    QByteArray head(904, '\0');
    head[5] = layout;
    head.replace(8, 2, be(4, 2));
    head.replace(10, 2, be(2, 2));
    QByteArray patr;
    const char* const all[6] = {"a", "b", "c", "d", "e", "wood"};
    for (int k = 0; k < names; ++k) {
        QByteArray r(all[k]);
        r.resize(16, '\0');
        patr += r;
    }
    auto fixed = [](double v) { return be(uint32_t(int32_t(v * 65536)), 4); };
    QByteArray vert;
    const double pts[4][3] = {{-0.5, 0, 0}, {1.5, 0, 0}, {0, 0, 2}, {-0.5, 0, 0}};
    for (const auto& p : pts)
        vert += fixed(p[0]) + fixed(p[1]) + fixed(p[2]) + QByteArray(4, '\0');
    vert += QByteArray(16, '\0');
    QByteArray poly;
    if (layout == '0') {
        poly += be(0, 2) + be(1, 2) + be(2, 2) + be(0x0014, 2);
        poly += be(3, 2) + be(2, 2) + be(1, 2) + be(0x0803, 2);
    } else {
        poly += be(0, 4) + be(1, 4) + be(2, 4) + be(0x0014, 2) + be(0, 2);
        poly += be(3, 4) + be(2, 4) + be(1, 4) + be(0x0803, 2) + be(0, 2);
    }
    poly += QByteArray(8, '\0');
    return head + section("----PATR----", patr) + section("----XTRA----", "zz") + section("----VERT----", vert)
           + section("----POLY----", poly);
}

} // namespace

TEST_F(Imports, ThreeDvBothLayoutsSharedPointsAndMaterials)
{
    for (char layout : {'0', '1'}) {
        SCOPED_TRACE(layout);
        TDModule::InitModel();
        ASSERT_TRUE(load(put("m.3dv", file3dv(layout)), "3DV"));
        EXPECT_TRUE(ui->calls.empty());
        ASSERT_EQ(gTDFaceCount, 6);
        EXPECT_EQ(gTDVertexCount, 3);   // the repeated point is one vertex
        EXPECT_EQ(gImportNameCount, 6);
        // FF FF 80 00 is -0.5: rounds to 0 (halves to even); 1.5 to 2.
        EXPECT_EQ(corner(4, 0), (TDVertex{0, 0, 0}));
        EXPECT_EQ(corner(4, 1), (TDVertex{2, 0, 0}));
        EXPECT_EQ(gImportNames[5], QStringLiteral("wood"));
        EXPECT_EQ(gTDFace[4].TextureScaleU, layout == '0' ? 32768 : 262144);
    }
    EXPECT_EQ(QByteArray::fromHex("ffff8000"), be(uint32_t(int32_t(-0.5 * 65536)), 4));
    // Attribute 0x0014 is material 5: with five names it is missing, unless
    // textures are skipped (the names are still read).
    TDModule::InitModel();
    EXPECT_TRUE(load(put("five.3dv", file3dv('0', 5)), "3dv", -1));
    EXPECT_EQ(gImportNameCount, 5);
    EXPECT_EQ(gTDFaceCount, 6);
    ui->calls.clear();
    EXPECT_FALSE(load(put("five.3dv", file3dv('0', 5)), "3dv"));
    // Damage: a vertex number past the section, a material past the names,
    // a section longer than the file.
    QByteArray badVertex = file3dv('0');
    badVertex.replace(badVertex.size() - 8 - 16 + 2, 2, be(9, 2));
    QByteArray shortFile = file3dv('0').left(904 + 16 + 40);
    for (const QByteArray& bytes : {badVertex, shortFile}) {
        TDModule::InitModel();
        ui->calls.clear();
        EXPECT_FALSE(load(put("bad.3dv", bytes), "3dv"));
        EXPECT_EQ(ui->calls.size(), 1u);
    }
}

TEST_F(Imports, VrmlCubeExampleAndItsEdgeCases)
{
    ASSERT_TRUE(load(put("cube.wrl", "#VRML V1.0 ascii\n"
                                     "Separator { Transform { translation 1000 0 0 } Cube { width 200 height 400 "
                                     "depth 600 } }\n"),
                     "wrl"));
    ASSERT_EQ(gTDFaceCount, 10);
    EXPECT_EQ(gTDBounds.MinX, 900);
    EXPECT_EQ(gTDBounds.MaxX, 1100);
    EXPECT_EQ(gTDBounds.MinH, -200);
    EXPECT_EQ(gTDBounds.MaxH, 200);
    EXPECT_EQ(gTDBounds.MinY, -300);
    EXPECT_EQ(gTDBounds.MaxY, 300);

    TDModule::InitModel();
    ASSERT_TRUE(load(put("odd.wrl", "#VRML\nSeparator { Cube { width 5 height 0 depth 2 } Cube { height 2 } }\n"), "wrl"));
    EXPECT_EQ(gTDFaceCount, 4 + 6);   // the first cube has no height
    EXPECT_EQ(gTDBounds.MaxX, 2);

    // Broken: a value too many, nesting too deep, a brace too many, not VRML,
    // empty, cut short inside a node or before a value.
    for (const char* bad : {"#\nSeparator { Cube { width  200 } }\n", "#\n{ { { { { { }\n", "#\n}\n",
                            "Separator { Cube { width 200 } }\n", "", "#VRML V1.0 ascii\nSeparator { Cube { width 200 ",
                            "#VRML V1.0 ascii\nSeparator { Cube { width"}) {
        SCOPED_TRACE(bad);
        ui->calls.clear();
        EXPECT_FALSE(load(put("bad.wrl", bad), "wrl"));
        EXPECT_EQ(ui->calls.size(), 1u);
    }
}

TEST_F(Imports, DxfFacesColoursPolyfaceAndNoOriginVertex)
{
    const QByteArray dxf = "0\nSECTION\n2\nTABLES\n0\nLAYER\n2\nGREEN\n62\n3\n0\nENDTAB\n0\nENDSEC\n"
                           "0\nSECTION\n2\nENTITIES\n"
                           "0\n3DFACE\n8\nGREEN\n10\n100\n20\n100\n30\n0\n11\n200\n21\n100\n31\n0\n12\n200\n22\n200\n32\n0\n"
                           "13\n200\n23\n200\n33\n0\n"
                           "0\n3DFACE\n8\nX\n62\n8\n10\n100\n20\n100\n30\n0\n11\n200\n21\n100\n31\n0\n12\n200\n22\n200\n32\n0\n"
                           "13\n100\n23\n200\n33\n5\n"
                           "0\nPOLYLINE\n8\nX\n70\n64\n10\n0\n20\n0\n30\n0\n"
                           "0\nVERTEX\n10\n300\n20\n0\n30\n0\n70\n192\n"
                           "0\nVERTEX\n10\n400\n20\n0\n30\n0\n70\n192\n"
                           "0\nVERTEX\n10\n400\n20\n100\n30\n0\n70\n192\n"
                           "0\nVERTEX\n10\n300\n20\n100\n30\n0\n70\n192\n"
                           "0\nVERTEX\n10\n0\n20\n0\n30\n0\n70\n128\n71\n1\n72\n2\n73\n3\n74\n4\n"
                           "0\nSEQEND\n0\nENDSEC\n0\nEOF\n";
    ASSERT_TRUE(load(put("chair.dxf", dxf), "dxf"));
    ASSERT_EQ(gTDFaceCount, 4 + 1 + 2 + 2);
    EXPECT_TRUE(gTDTextureMap[gTDFace[4].Texture].name.contains(QStringLiteral("緑")));
    EXPECT_TRUE(gTDTextureMap[gTDFace[5].Texture].name.contains(QStringLiteral("赤")));
    // DXF X, Y, Z are the model's x, y and height.
    EXPECT_EQ(corner(5, 0), (TDVertex{100, 5, 200}));
    // The polyface triangles use the VERTEX points, not the POLYLINE's own.
    for (int32_t f = 7; f < 9; ++f)
        for (int32_t j = 0; j < 3; ++j)
            EXPECT_GE(corner(f, j).X, 300);
    // No vertex at the origin is made up, so the box is the shape's.
    EXPECT_EQ(gTDBounds.MinX, 0);   // the POLYLINE's own point is at the origin
    TDModule::InitModel();
    ASSERT_TRUE(load(put("one.dxf", "0\n3DFACE\n10\n100\n20\n100\n30\n10\n11\n200\n21\n100\n31\n10\n12\n200\n22\n"
                                    "200\n32\n10\n0\nEOF\n"),
                     "dxf"));
    EXPECT_EQ(gTDBounds.MinX, 100);
    EXPECT_EQ(gTDBounds.MinH, 10);
}

TEST_F(Imports, DxfLinesAreTrimmedAndNamesDecodedAsText)
{
    // CRLF lines, blanks around codes, a signed exponent, and a CP932 layer
    // name whose full-width space trims away like a blank.
    const QString text = QStringLiteral(
        "  0\r\nLAYER\r\n2\r\n部屋\u3000\r\n62\r\n3\r\n0\r\nENDTAB\r\n"
        "0\r\n 3DFACE \r\n8\r\n部屋\r\n10\r\n+1.5e2\r\n20\r\n100\r\n30\r\n0\r\n"
        "11\r\n200\r\n21\r\n100\r\n31\r\n0\r\n12\r\n200\r\n22\r\n200\r\n32\r\n0\r\n"
        "0\r\nEOF\r\n");
    ASSERT_TRUE(load(put("room.dxf", vb::toCp932(text, 1 << 20)), "dxf"));
    ASSERT_EQ(gTDFaceCount, 4 + 1);
    EXPECT_EQ(gImportNameCount, 1);
    EXPECT_EQ(gImportNames[0], QStringLiteral("部屋"));
    EXPECT_TRUE(gTDTextureMap[gTDFace[4].Texture].name.contains(QStringLiteral("緑")));
    EXPECT_EQ(gTDBounds.MinX, 150);
}

TEST_F(Imports, ObjFacesRelativeReferencesContinuationAndErrors)
{
    ASSERT_TRUE(load(put("m.obj", "# a quad and a triangle\nv 0 0 0\nv 100 0 0\nv 100 0 100\nf -3 -2 -1\n"
                                  "g part\nv 0 0 100\nf 1/1/1 2 \\\n 3 4\n"),
                     "obj"));
    ASSERT_EQ(gTDFaceCount, 6);
    EXPECT_EQ(gTDFace[4].VertexMax, 3);
    EXPECT_EQ(gTDFace[5].VertexMax, 4);
    EXPECT_EQ(gTDTextureMap[gTDFace[4].Texture].name, QStringLiteral("dummy"));
    EXPECT_EQ(gTDTextureMap[gTDFace[5].Texture].name, QStringLiteral("dummy.bmp"));   // group 0's keyed map
    EXPECT_EQ(corner(4, 2), (TDVertex{100, 0, 100}));
    for (const char* bad : {"v 0 0 0\nf 0 1 1\n", "v 0 0 0\nf 1 1 2\n", "v 0 x 0\n", "v 0 0 0\nf -2 1 1\n"}) {
        SCOPED_TRACE(bad);
        ui->calls.clear();
        EXPECT_FALSE(load(put("bad.obj", bad), "obj"));
        EXPECT_EQ(ui->calls.size(), 1u);
    }
}

// However a number is spelled, OBJ coordinates and indices and DXF codes and
// values read as the number it is.
TEST_F(Imports, NumbersReadTheSameHoweverSpelled)
{
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {{"7", 7},     {"007", 7},    {"+7", 7},   {"-7", -7},      {"-0", 0},
                 {"7.0", 7},   {"7e0", 7},    {"1e3", 1000}, {"-2.25E2", -225}, {"12345", 12345}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TDModule::InitModel();
        ASSERT_TRUE(load(put("n.obj", QByteArray("v ") + c.text + " 0 0\nv 100 0 0\nv 100 0 100\nf +1 2.0 3\n"), "obj"));
        ASSERT_EQ(gTDFaceCount, 5);
        EXPECT_EQ(corner(4, 0).X, c.value);
        TDModule::InitModel();
        ASSERT_TRUE(load(put("n.dxf", QByteArray("0\n3DFACE\n010\n") + c.text
                                          + "\n20\n0\n30\n0\n11\n100\n21\n0\n31\n0\n12\n100\n22\n100\n32\n0\n"
                                            "13\n100\n23\n100\n33\n0\n0\nEOF\n"),
                         "dxf"));
        ASSERT_EQ(gTDFaceCount, 5);
        EXPECT_EQ(corner(4, 2).X, c.value);
    }
}
