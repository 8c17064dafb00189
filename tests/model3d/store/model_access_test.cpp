// Copies of faces and maps, texture coordinates of faces and the texture-map
// list a drawing keeps.
#include "store_fixture.h"

#include <QProcess>

#include "model3d/store/face_building.h"
#include "model3d/store/model_access.h"
#include "platform/io/binstream.h"
#include "platform/vb/cp932.h"
#include "platform/vb/error.h"

namespace {

// Writes the current global table to memory, so that tests can compare the exact bytes.
QByteArray listBytes()
{
    platform::BinaryWriter out = platform::BinaryWriter::toMemory();
    TDModule::WriteTextureMapList(out);
    return out.data();
}

// Replaces the global table from the bytes. Errors of the reader pass through to the caller, which
// the tests of damaged lists depend on.
void readList(const QByteArray& bytes)
{
    platform::BinaryReader in = platform::BinaryReader::fromBytes(bytes);
    TDModule::ReadTextureMapList(in);
}

// Puts a two-byte length, low byte first, before the text: "wall.bmp" becomes 08 00 and eight
// bytes, and an empty string just 00 00. The length counts CP932 bytes, not characters.
QByteArray counted(const QByteArray& cp932)
{
    QByteArray b;
    b.append(char(cp932.size() & 0xFF)).append(char(cp932.size() >> 8)).append(cp932);
    return b;
}

// The count of names and then the capacity, each as two bytes with the low one first; header(2, 5)
// is 02 00 05 00. The unsigned cast lets -1 come out as ff ff.
QByteArray header(int16_t n, int16_t c)
{
    QByteArray b;
    b.append(char(n & 0xFF)).append(char((uint16_t(n) >> 8) & 0xFF));
    b.append(char(c & 0xFF)).append(char((uint16_t(c) >> 8) & 0xFF));
    return b;
}

// Takes exactly four corners, since the array's indexes run from 0 to 3. The offsets are written
// to the stored face after it is added, and the face's index is returned.
int32_t quad(std::initializer_list<TDVertex> corners, int16_t offU = 0, int16_t offV = 0)
{
    vb::Array<TDVertex> p(3);
    int32_t i = 0;
    for (const TDVertex& v : corners)
        p[i++] = v;
    const int32_t f = TDModule::AddQuadFace(p, 0, 1, 2, 3, 0, 0);
    gTDFace[f].TextureOffsetU = offU;
    gTDFace[f].TextureOffsetV = offV;
    return f;
}

} // namespace

using ModelAccess = StoreTest;

TEST_F(ModelAccess, CopiesAreIndependentAndBadIndexesRaiseError9)
{
    const int32_t f = quad({{0, 0, 0}, {0, 3000, 0}, {3000, 3000, 0}, {3000, 0, 0}});
    TDFace copy = TDModule::GetFace(f);
    EXPECT_EQ(TDModule::GetFaceVertexCount(f), 4);
    // The copy is a value, so the table sees the change only once SetFace writes it back.
    copy.Vertex[0] = 99;
    EXPECT_NE(gTDFace[f].Vertex[0], 99);
    TDModule::SetFace(f, copy);
    EXPECT_EQ(gTDFace[f].Vertex[0], 99);
    try {
        // One past the upper bound is the nearest bad index. FAIL catches a call that returns
        // instead of raising error 9, the Basic "Subscript out of range".
        TDModule::GetFace(gTDFace.ubound() + 1);
        FAIL();
    } catch (const vb::RuntimeError& e) {
        EXPECT_EQ(e.number(), 9);
    }
    EXPECT_THROW(TDModule::GetTextureMapRecord(-1), vb::RuntimeError);
}

TEST_F(ModelAccess, TextureCoordinatesOfWallsAndFloors)
{
    // A wall facing +x: u runs against y, v down the wall.
    const int32_t wall = quad({{0, 0, 0}, {0, 0, 1000}, {0, 2000, 1000}, {0, 2000, 0}}, 10, 20);
    // The normal is set by hand so that the face counts as a wall whatever the adder computed. The
    // components run x, height, y, like the vertex coordinates.
    gTDFace[wall].Plane[0] = 1, gTDFace[wall].Plane[1] = 0, gTDFace[wall].Plane[2] = 0;
    // The texture starts at this vertex: the coordinates below are distances from corner 0 plus
    // the offsets.
    gTDFace[wall].TextureSp = gTDFace[wall].Vertex[0];
    vb::Array<TDTexCoord> uv;
    int32_t u0 = -1, v0 = -1;
    TDModule::CalcFaceTextureUV(wall, uv, u0, v0);
    ASSERT_GE(uv.ubound(), 3);
    // Corner 1 lies 1000 along y at height 0: u = -1000 + 10 = -990 and v = 0 + 20. Corner 2 is
    // 2000 higher, so v = -2000 + 20 = -1980.
    EXPECT_EQ(uv[1], (TDTexCoord{-1000 + 10, 20}));
    EXPECT_EQ(uv[2], (TDTexCoord{-1000 + 10, -2000 + 20}));
    EXPECT_EQ(u0, 10);
    EXPECT_EQ(v0, 20);

    // A floor: u along its texture axis in the plan.
    const int32_t floor = quad({{0, 0, 0}, {0, 0, 1000}, {1000, 0, 1000}, {1000, 0, 0}});
    // A normal along the height makes this face a floor.
    gTDFace[floor].Plane[0] = 0, gTDFace[floor].Plane[1] = 1, gTDFace[floor].Plane[2] = 0;
    gTDFace[floor].TextureSp = TDModule::AddVertex({0, 0, 0});
    gTDFace[floor].TextureEp = TDModule::AddVertex({0, 0, 1000});
    TDModule::CalcFaceTextureUV(floor, uv, u0, v0);
    EXPECT_EQ(uv[1], (TDTexCoord{1000, 0}));     // (0, 0, 1000): along the axis
    // Corner 3 is (1000, 0, 0), at a right angle to the axis along y, so nothing of it counts
    // towards u.
    EXPECT_EQ(uv[3].u, 0);
    // Coincident axis vertices: u along x.
    gTDFace[floor].TextureEp = gTDFace[floor].TextureSp;
    // Equal axis vertices give no direction to measure along. With x taken instead, corner 3 gets
    // u = 1000 and corner 1, 1000 along y, gets v = 1000.
    TDModule::CalcFaceTextureUV(floor, uv, u0, v0);
    EXPECT_EQ(uv[3].u, 1000);
    EXPECT_EQ(uv[1], (TDTexCoord{0, 1000}));
}

TEST_F(ModelAccess, EmptyListIsSixZeroBytes)
{
    TDModule::ClearTextureMaps();
    // Two bytes each for the count, the capacity and the empty string that closes the list.
    EXPECT_EQ(listBytes(), QByteArray(6, '\0'));
}

TEST_F(ModelAccess, ListRoundTripsNamesOnlyEachMapItsOwnRing)
{
    const QString name = QStringLiteral("色\\ダークグレー.bmp");
    // Only the two counted names are in the data; the capacity of 5 just sizes the arrays. An
    // empty string follows the last name.
    readList(header(2, 5) + counted(vb::toCp932(name)) + counted("wall.bmp") + counted(""));
    EXPECT_EQ(gTDTextureMapCount, 2);
    EXPECT_EQ(gTDTextureMapMax, 5);
    EXPECT_EQ(gTDTextureMap.ubound(), 5);
    EXPECT_EQ(gTDMapAttr.ubound(), 5);
    EXPECT_EQ(gTDMipNext, 0);
    EXPECT_EQ(gTDTextureMap[0].name, name);
    // Reading the list loads no pictures, and a map linked to itself in both directions has no
    // other sizes yet.
    for (int16_t i : {0, 1}) {
        EXPECT_EQ(gTDTextureMap[i].loaded, 0);
        EXPECT_EQ(gTDTextureMap[i].nextSmaller, i);
        EXPECT_EQ(gTDTextureMap[i].nextLarger, i);
    }
    const QByteArray bytes = listBytes();
    EXPECT_EQ(bytes, header(2, 5) + counted(vb::toCp932(name)) + counted("wall.bmp") + counted(""));

    // A CP932 reader of another program gets the same name.
    QProcess py;
    // The script skips the four header bytes, takes the length from bytes 4 and 5 and decodes that
    // many bytes from offset 6, which is the first name. It needs python3 on the search path.
    py.start(QStringLiteral("python3"),
             {QStringLiteral("-c"), QStringLiteral("import sys;b=sys.stdin.buffer.read();n=b[4]|b[5]<<8;"
                                                   "sys.stdout.buffer.write(b[6:6+n].decode('cp932').encode('utf-8'))")});
    ASSERT_TRUE(py.waitForStarted());
    py.write(bytes);
    // The script reads its input to the end, so without this close it would wait for more and
    // never finish.
    py.closeWriteChannel();
    ASSERT_TRUE(py.waitForFinished());
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()), name);

    // A listed map loads into its own entry, on demand.
    EXPECT_EQ(TDModule::GetTextureMapRecord(1).loaded, 0);
    // GetTextureMapRecord above returned the entry as it stood; GetTextureMap is the call that
    // loads it. The count stays 2 because the picture goes into the listed entry.
    const TextureMapRec loaded = TDModule::GetTextureMap(1);
    EXPECT_NE(loaded.loaded, 0);
    EXPECT_EQ(gTDTextureMapCount, 2);
    EXPECT_EQ(TDModule::RegisterTextureMap(QStringLiteral("色\\ダークグレー.bmp"), QString(), 0), 0);
    EXPECT_EQ(gTDTextureMapCount, 2);
}

TEST_F(ModelAccess, OverlongNamesBecomeDummy)
{
    const QByteArray n200(200, 'a'), n201(201, 'b');
    // 200 characters is the longest name kept. One more and the whole name is replaced by
    // dummy.bmp, not cut, and reading goes on.
    readList(header(2, 2) + counted(n200) + counted(n201) + counted(""));
    EXPECT_EQ(gTDTextureMap[0].name, QString(n200));
    EXPECT_EQ(gTDTextureMap[1].name, QStringLiteral("dummy.bmp"));
    // 200 characters of two bytes each are still 200 characters.
    const QString wide(200, QChar(0x8272));
    // The length prefix says 400 here, so a limit checked against bytes would wrongly refuse this
    // name.
    readList(header(1, 1) + counted(vb::toCp932(wide)) + counted(""));
    EXPECT_EQ(gTDTextureMap[0].name, wide);
}

TEST_F(ModelAccess, LyingListsFailAndLeaveTheTable)
{
    // A known list goes in first, so that a failed read can be seen to leave it as it was.
    readList(header(1, 3) + counted("kept.bmp") + counted(""));
    // Capacity 3 means indexes 0 to 3, so five names are one too many even though all of them are
    // present.
    const QByteArray cases[] = {
        header(-1, 3) + counted(""),
        header(1, -1) + counted("a.bmp") + counted(""),
        header(5, 3) + counted("a") + counted("b") + counted("c") + counted("d") + counted("e") + counted(""),
        header(1, 3) + QByteArray::fromHex("ff7f") + "abc",        // a name past the data
        header(30000, 32000),                                      // counts nothing backs
    };
    for (const QByteArray& bytes : cases) {
        try {
            readList(bytes);
            ADD_FAILURE() << bytes.toHex().toStdString();
        } catch (const vb::RuntimeError& e) {
            // Impossible counts raise the same error as data that ends early, so a caller has one
            // error to handle.
            EXPECT_EQ(e.number(), vb::ErrInputPastEnd);
        }
        EXPECT_EQ(gTDTextureMapCount, 1);
        EXPECT_EQ(gTDTextureMap[0].name, QStringLiteral("kept.bmp"));
    }
    // count = capacity + 1 fills the table to its last entry.
    readList(header(2, 1) + counted("a.bmp") + counted("b.bmp") + counted(""));
    EXPECT_EQ(gTDTextureMap[1].name, QStringLiteral("b.bmp"));
    // Both entries of the table are taken, so it has to grow before index 2 can be handed out.
    EXPECT_EQ(TDModule::RegisterTextureMap(QStringLiteral("c.bmp"), QString(), 0), 2);
}
