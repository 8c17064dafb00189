// The 3D part class: its vertex hash, the part file read and written, and
// the part moved and placed into the model as the dormer builder does.
#include <gtest/gtest.h>

#include <set>

#include <QCoreApplication>
#include <QFile>

#include "exchange/file_tdb_class.h"
#include "exchange/tdb_records.h"
#include "model3d/builders/mark_owner.h"
#include "model3d/store/render_values.h"
#include "model3d/store/shape_readers.h"
#include "model3d/store/store_fixture.h"
#include "platform/io/binstream.h"
#include "support/test_helpers.h"

namespace {

// Helpers for tests that need real files: cubeFile saves a known part, chunk builds one piece of
// the file format, and write puts altered bytes back on disk for LoadFile.
class FileTdbTest : public StoreTest {
protected:
    // A cube of six planes with one texture, written to name.
    QString cubeFile(const char* name)
    {
        FileTDBClass part;
        const int16_t t = part.AddTexture(QStringLiteral("wall.bmp"), 1, 2.5f, 4.0f);
        part.AddCube(1000, 600, 400, t);
        const QString file = path(name);
        // SaveAs reports success as 0, unlike LoadFile, which returns true.
        EXPECT_EQ(part.SaveAs(file), 0);
        return file;
    }
    // The file's bytes with a chunk appended or cut.
    static QByteArray chunk(const char tag[4], const QByteArray& payload)
    {
        platform::BinaryWriter w = platform::BinaryWriter::toMemory();
        w.writeRaw(tag, 4);
        // The length field holds the payload alone, without the eight bytes of tag and length, and
        // a reader uses it to step to the next chunk.
        w.writeLong(int32_t(payload.size()));
        w.writeRaw(payload.constData(), payload.size());
        return w.data();
    }
    QString write(const char* name, const QByteArray& bytes)
    {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // The returned name is safe to open at once, since f is closed and flushed when the
        // function ends.
        return path(name);
    }
};

// The bucket is the absolute value of (x * 7) xor (height * 3 + y * 11), modulo 1021. For (1, 2,
// 3) that is 7 xor 39 = 32. When a product or the sum does not fit in 32 bits the result is bucket
// 0, so distant vertices still have a valid place in the table.
TEST(FileTdbHash, BucketsFollowTheFormulaAndOverflowGoesToZero)
{
    struct Case {
        int32_t x, h, y, bucket;
    };
    const Case cases[] = {
        {0, 0, 0, 0},
        {1, 2, 3, (7 ^ 39) % 1021},
        {-1000, 250, 3000, std::abs(-7000 ^ (750 + 33000)) % 1021},
        {1000000, 0, 0, 7000000 % 1021},
        {400000000, 0, 0, 0},    // x * 7 leaves 32 bits
        {0, 0, 300000000, 0},    // y * 11 leaves 32 bits
        {0, 800000000, 0, 0},    // height * 3 leaves 32 bits
        {0, 700000000, 100000000, 0},   // the sum leaves 32 bits
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileTDBClass::CalcHashVertex(c.x, c.h, c.y), c.bucket) << c.x << "," << c.h << "," << c.y;
}

// AddVertex returns the index of an existing vertex when all three coordinates match, so the
// planes of a part share corners. Vertices that merely fall in the same bucket stay separate and
// are linked in a ring through Next.
TEST(FileTdbHash, EqualTriplesShareOneVertexAndBucketRingsStayWhole)
{
    FileTDBClass part;
    // Nine vertices of one bucket (x steps of 1021 keep x * 7 mod 1021), and
    // five of another.
    std::vector<int32_t> ring9, ring5;
    // Height and y are 0, so the xor changes nothing and the bucket is x * 7 modulo 1021: 7 for
    // this group and 14 for the next.
    for (int k = 0; k < 9; ++k)
        ring9.push_back(part.AddVertex(1 + 1021 * k, 0, 0));
    for (int k = 0; k < 5; ++k)
        ring5.push_back(part.AddVertex(2 + 1021 * k, 0, 0));
    EXPECT_EQ(part.VertexCount(), 14);
    // Adding the same nine again must find them and not the head alone, so the search has to
    // follow the ring to its end.
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(part.AddVertex(1 + 1021 * k, 0, 0), ring9[size_t(k)]);
    EXPECT_EQ(part.VertexCount(), 14);
    EXPECT_TRUE(part.PrintHashTbl());
    // The last added heads its bucket; the ring runs through all of them.
    const int32_t head = part.HashHead(FileTDBClass::CalcHashVertex(1, 0, 0));
    EXPECT_EQ(head, ring9.back());
    std::set<int32_t> seen;
    int32_t v = head;
    // The last link leads back to the head, which is why the walk tests after the step and not
    // before it.
    do {
        seen.insert(v);
        v = part.HashLink(v).Next;
    } while (v != head && seen.size() < 20);
    EXPECT_EQ(seen, std::set<int32_t>(ring9.begin(), ring9.end()));
    // Past the first storage (11 vertices) the table grows.
    for (int k = 0; k < 200; ++k)
        part.AddVertex(k, k, k);
    EXPECT_TRUE(part.PrintHashTbl());
}

TEST_F(FileTdbTest, APartWrittenReadsBackWithItsBoundsPlanesAndTextures)
{
    const QString file = cubeFile("cube.tdb");
    FileTDBClass part;
    ASSERT_TRUE(part.LoadFile(file));
    // A part begins with four reserved planes, so the cube's six are planes 4 to 9 and the count
    // is 10. The eight vertices show that the planes share their corners after loading as well.
    EXPECT_EQ(part.PlaneCount(), 10);
    EXPECT_EQ(part.VertexCount(), 8);
    ASSERT_EQ(part.TextureCount(), 1);
    EXPECT_EQ(part.Texture(0).Name, QStringLiteral("wall.bmp"));
    EXPECT_EQ(part.Param(0).Mode, 1);
    EXPECT_EQ(part.Param(0).ScaleU, 2.5f);
    int32_t b[6];
    part.GetBound(b[0], b[1], b[2], b[3], b[4], b[5]);
    // The bounds come as the three minimums and then the three maximums, in the order x, height,
    // y. The cube is centred on the origin, so 1000, 600 and 400 become 500, 300 and 200 either
    // way.
    EXPECT_EQ(std::vector<int32_t>(b, b + 6), (std::vector<int32_t>{-500, -300, -200, 500, 300, 200}));
    // AddCube's first plane is corners 0, 3, 2, 1, facing down.
    int32_t x = 0, y = 0, z = 0;
    ASSERT_TRUE(part.GetPlanePoint(4, 1, x, y, z));
    EXPECT_EQ((std::array<int32_t, 3>{x, y, z}), (std::array<int32_t, 3>{-500, -300, 200}));
    // Corners are numbered from 0, so 4 is one past the end of a plane with four corners and is
    // refused.
    EXPECT_FALSE(part.GetPlanePoint(4, 4, x, y, z));
    double a = 0, bb = 0, c = 0, d = 0;
    part.GetPlaneParam(4, a, bb, c, d);
    // The plane satisfies a * x + b * height + c * y + d = 0. At height -300 this is (-1) * (-300)
    // - 300 = 0.
    EXPECT_EQ(bb, -1.0);
    EXPECT_EQ(d, -300.0);
    // A plane made by AddQuadPlane heads a group of its own.
    EXPECT_EQ(part.Plane(5).ParentIndex, 5);
    EXPECT_EQ(part.Plane(5).NextSub, -1);
    EXPECT_EQ(part.Plane(5).TextureScaleU, 32767);
}

TEST_F(FileTdbTest, ATddNameFallsBackToItsTdbTwin)
{
    cubeFile("part.tdb");
    FileTDBClass part;
    // Only part.tdb exists, so the name ending in tdd succeeds through its twin; with neither file
    // present the load fails.
    EXPECT_TRUE(part.LoadFile(path("part.tdd")));
    EXPECT_EQ(part.PlaneCount(), 10);
    EXPECT_FALSE(part.LoadFile(path("none.tdd")));
}

TEST_F(FileTdbTest, UnknownChunksAndEmptyHeadersArePassedOver)
{
    const QByteArray cube = readAll(cubeFile("cube.tdb"));
    // Both strange chunks stand before the real ones. A reader that did not skip 12 bytes for the
    // first, or that stopped at the length of 0 in the second, would never reach the planes.
    const QByteArray odd = chunk("XTRA", QByteArray(12, '\x7f')) + chunk("ZERO", QByteArray()) + cube;
    FileTDBClass part;
    ASSERT_TRUE(part.LoadFile(write("odd.tdb", odd)));
    EXPECT_EQ(part.PlaneCount(), 10);
    EXPECT_EQ(part.Texture(0).Name, QStringLiteral("wall.bmp"));
    // "END " stops the reading: the mapping parameters after it are not read.
    const qsizetype txt2 = cube.indexOf("TXT2");
    // The mark is inserted exactly where the TXT2 tag begins. The planes and texture name before
    // it are still read, but the scale stays at its default of 1 and does not become the 2.5 in
    // the file.
    const QByteArray ended = cube.left(txt2) + chunk("END ", QByteArray(4, '\0')) + cube.mid(txt2);
    FileTDBClass part2;
    ASSERT_TRUE(part2.LoadFile(write("ended.tdb", ended)));
    EXPECT_EQ(part2.Param(0).ScaleU, 1.0f);
}

TEST_F(FileTdbTest, WithoutTxt2EveryTextureMapsOneToOne)
{
    QByteArray bytes = readAll(cubeFile("cube.tdb"));
    const qsizetype at = bytes.indexOf("TXT2");
    ASSERT_GT(at, 0);
    // Cutting here leaves the texture list whole, so the texture still loads; only its mode of 1
    // and its scales of 2.5 and 4.0 are lost.
    bytes.truncate(at);
    FileTDBClass part;
    ASSERT_TRUE(part.LoadFile(write("notxt2.tdb", bytes)));
    ASSERT_EQ(part.TextureCount(), 1);
    EXPECT_EQ(part.Param(0).Mode, 0);
    EXPECT_EQ(part.Param(0).ScaleU, 1.0f);
    EXPECT_EQ(part.Param(0).ScaleV, 1.0f);
}

TEST_F(FileTdbTest, DamagedFilesAreRefusedAndLeaveThePartEmpty)
{
    const QByteArray cube = readAll(cubeFile("cube.tdb"));
    // Cut inside the planes; a count larger than the file; a plane corner
    // past the vertices.
    QByteArray huge = cube;
    const qsizetype plan = huge.indexOf("PLAN");
    // The count follows the tag and the length, four bytes each. Lowest byte first, these four
    // make 0x0FFFFFFF, over 268 million planes, which the reader must refuse before it relies on
    // the number.
    huge[plan + 8] = '\xff';
    huge[plan + 9] = '\xff';
    huge[plan + 10] = '\xff';
    huge[plan + 11] = '\x0f';
    QByteArray corner = cube;
    // Plane 4's first corner: after the header, count, 4 reserved records
    // (empty arrays: fixed bytes + 4 blocks of 2) and flags and point count.
    const qsizetype firstCorner = plan + 12 + 4 * (TDXModule::kFaceRecordFixedBytes + 8) + 4 + 2 + 8;
    // 0x63 is 99, while the cube's vertices are numbered 0 to 7.
    corner[firstCorner] = '\x63';
    const QByteArray cases[] = {cube.left(cube.size() / 2), huge, corner};
    int k = 0;
    for (const QByteArray& bad : cases) {
        FileTDBClass part;
        EXPECT_FALSE(part.LoadFile(write(qPrintable(QStringLiteral("bad%1.tdb").arg(k)), bad))) << k;
        // After a refusal the part is as empty as a new one: the four reserved planes remain and
        // no vertices, with nothing kept from the chunks already read.
        EXPECT_EQ(part.PlaneCount(), 4) << k;
        EXPECT_EQ(part.VertexCount(), 0) << k;
        ++k;
    }
}

TEST_F(FileTdbTest, Modify3DTransformsVerticesAndReversesPlanes)
{
    FileTDBClass part;
    part.AddCube(10, 14, 6, 0);
    // M(3,3) = 2 halves every coordinate, halves to even: 5 -> 2, 7 -> 4, 3 -> 2.
    double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 2}};
    // The corner list is copied out because Modify3D changes it in place.
    const std::vector<int32_t> before(&part.Plane(4).Vertex[0], &part.Plane(4).Vertex[0] + 4);
    // The -1 asks for the corners to be reversed, which a mirroring matrix needs to keep the
    // planes facing outwards; the call with 0 further down leaves the order alone.
    part.Modify3D(m, -1);
    int32_t b[6];
    part.GetBound(b[0], b[1], b[2], b[3], b[4], b[5]);
    EXPECT_EQ(std::vector<int32_t>(b, b + 6), (std::vector<int32_t>{-2, -4, -2, 2, 4, 2}));
    const std::vector<int32_t> after(&part.Plane(4).Vertex[0], &part.Plane(4).Vertex[0] + 4);
    EXPECT_EQ(after, (std::vector<int32_t>{before[3], before[2], before[1], before[0]}));
    // Reversed, the bottom plane faces up.
    EXPECT_EQ(part.Plane(4).Plane[1], 1.0);
    // A matrix whose last column sums to nothing changes nothing.
    double none[4][4] = {};
    // The divisor would be 0 for the vertices, so the part must come through with its earlier
    // bounds, the far x end still at 2.
    part.Modify3D(none, 0);
    part.GetBound(b[0], b[1], b[2], b[3], b[4], b[5]);
    EXPECT_EQ(b[3], 2);
}

TEST_F(FileTdbTest, SetNvFindsTheSquaresPlaneAndRefusesALine)
{
    FileTDBClass part;
    vb::Array<int32_t> sq(4);
    sq[0] = part.AddVertex(0, 0, 0);
    sq[1] = part.AddVertex(1000, 0, 0);
    sq[2] = part.AddVertex(1000, 0, 1000);
    sq[3] = part.AddVertex(0, 0, 1000);
    // The array's size is its highest index, so vb::Array(4) has five places, and the fifth closes
    // the ring for the second call.
    sq[4] = sq[0];
    double nv[4];
    int16_t n = 4;
    part.SetNV(sq, n, nv);
    // The count is passed by reference and doubles as the result: it keeps its value when a plane
    // is found and becomes 0 when the points span none, as with the three points on one line
    // below.
    EXPECT_EQ(n, 4);
    EXPECT_EQ((std::array<double, 4>{nv[0], nv[1], nv[2], nv[3]}), (std::array<double, 4>{0, -1, 0, 0}));
    // The first vertex repeated at the end gives the same plane.
    int16_t n5 = 5;
    double nv5[4];
    part.SetNV(sq, n5, nv5);
    EXPECT_EQ(nv5[1], -1.0);
    vb::Array<int32_t> line(2);
    line[0] = sq[0];
    line[1] = sq[1];
    line[2] = part.AddVertex(2000, 0, 0);
    int16_t n3 = 3;
    part.SetNV(line, n3, nv);
    EXPECT_EQ(n3, 0);
}

// Half of 5 is 2.5, which goes to 2 and not to 3, so a cube of 5 ends up 4 wide. The planes are
// still all there.
TEST_F(FileTdbTest, AddCubeRoundsHalvesToEven)
{
    FileTDBClass part;
    part.AddCube(5, 5, 5, 0);
    int32_t b[6];
    part.GetBound(b[0], b[1], b[2], b[3], b[4], b[5]);
    EXPECT_EQ(std::vector<int32_t>(b, b + 6), (std::vector<int32_t>{-2, -2, -2, 2, 2, 2}));
    EXPECT_EQ(part.PlaneCount(), 10);
}

TEST_F(FileTdbTest, Store3DPlacesFacesMarksOpeningsAndTheHousesRoofMaterial)
{
    ASSERT_GE(gTDKaikouMap, 0) << "heimen.ini names the opening texture";
    FileTDBClass part;
    const int16_t roof = part.AddTexture(QStringLiteral("@屋根:yane.bmp"), 1, 4.0f, 4.0f);
    const int16_t opening = part.AddTexture(QStringLiteral("開口.bmp"));
    part.AddCube(1000, 1000, 1000, roof);
    // Only the first four corners are filled in, since the quad uses indexes 0 to 3.
    const std::array<TDVertex, 8> f{{{0, 0, 0}, {1000, 0, 0}, {1000, 0, 1000}, {0, 0, 1000}, {}, {}, {}, {}}};
    part.AddQuadPlane(f, 0, 1, 2, 3, opening);
    // Openings are numbered from 1, and -1 means there is no such opening. The quad is plane 10,
    // after the reserved planes 0 to 3 and the cube's 4 to 9.
    EXPECT_EQ(part.GetKaikouPlane(1), 10);
    EXPECT_EQ(part.GetKaikouPlane(2), -1);
    const int32_t first = gTDFaceCount;
    Make3DModule::SetMarkOwner(7, 0);
    part.Store3D(7, 18);
    // Seven faces are stored, as the reserved planes do not go into the model. Part plane p
    // therefore becomes face first + p - 4, which puts the opening, plane 10, at first + 6.
    EXPECT_EQ(gTDFaceCount, first + 7);
    const std::vector<int32_t> k = part.StoreKaikouPlane();
    // The list of openings ends with a 0, so its size is one more than the number of openings. It
    // holds model face indexes, which exist only once Store3D has run.
    ASSERT_EQ(k.size(), 2u);
    EXPECT_EQ(k[0], first + 6);
    EXPECT_EQ(k[1], 0);
    EXPECT_TRUE(gTDFace[first + 6].Flags & 0x10);
    EXPECT_FALSE(gTDFace[first].Flags & 0x10);
    // The opening gives up the part's own texture for the model's opening texture and carries flag
    // 0x10; the cube's faces do not have that flag.
    EXPECT_EQ(gTDFace[first + 6].Texture, gTDKaikouMap);
    // Each face heads its own group in the model.
    for (int32_t i = first; i < first + 7; ++i) {
        EXPECT_EQ(gTDFace[i].ParentIndex, i);
        EXPECT_EQ(gTDFace[i].NextSub, -1);
    }
}

TEST_F(FileTdbTest, TheBuildersPlaceTheDormerPartFile)
{
    // The part file the build makes.
    const QString dormer = QStringLiteral(VOZUR_SOURCE_DIR "/build/test/data/3D/ドーマ.tdb");
    const QString built = QCoreApplication::applicationDirPath() + QStringLiteral("/../data/3D/ドーマ.tdb");
    FileTDBClass probe;
    ASSERT_TRUE(probe.LoadFile(built)) << built.toStdString();
    // Plane 12 is the ninth after the reserved four, which agrees with the nine faces counted
    // after the placement below.
    EXPECT_EQ(probe.GetKaikouPlane(1), 12);
    (void)dormer;
    TDXModule::ScopedShapeReaders scoped;
    TDXModule::InstallPartFilePlacement();
    const int32_t first = gTDFaceCount;
    std::vector<int32_t> openings;
    // The callback receives the part's bounds and fills in the matrix that places it. Points
    // multiply from the left, so the shift stands in row 3: b[3] is the largest x, and 5000 - b[3]
    // brings that end to 5000, while 3000 raises the part.
    const bool ok = TDXModule::ShapeReaders().PlacePartFile(
        built,
        [](const std::array<int32_t, 6>& b, double mat[4][4]) {
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    mat[r][c] = r == c ? 1 : 0;
            mat[3][0] = 5000 - b[3];
            mat[3][1] = 3000;
        },
        3, 18, openings);
    ASSERT_TRUE(ok);
    EXPECT_EQ(gTDFaceCount, first + 9);
    ASSERT_EQ(openings.size(), 1u);
    EXPECT_TRUE(gTDFace[openings[0]].Flags & 0x10);
    // Moved: the part's far x end stands at 5000.
    int32_t maxX = INT32_MIN;
    for (int32_t i = first; i < gTDFaceCount; ++i)
        for (int32_t j = 0; j < gTDFace[i].VertexMax; ++j)
            maxX = std::max(maxX, gTDVertex[gTDFace[i].Vertex[j]].X);
    EXPECT_EQ(maxX, 5000);
}

} // namespace

namespace {

// AddSelectPlane starts from faces carrying flag 0x8 and follows NextSub to bring in the rest of
// the group. Only a is flagged, so b arrives through the chain and becomes plane 5 under plane 4.
TEST_F(FileTdbTest, SelectedFacesBecomeAPartWithTheirGroupAndTexture)
{
    vb::Array<TDVertex> q(3);
    q[0] = {0, 0, 0};
    q[1] = {1000, 0, 0};
    q[2] = {1000, 1000, 0};
    q[3] = {0, 1000, 0};
    const int32_t a = TDModule::AddQuadFace(q, 0, 1, 2, 3, 0, 0);
    q[0] = {0, 0, 500};
    q[1] = {1000, 0, 500};
    q[2] = {1000, 1000, 500};
    q[3] = {0, 1000, 500};
    const int32_t b = TDModule::AddQuadFace(q, 0, 1, 2, 3, 0, 0);
    const int32_t stray = TDModule::AddQuadFace(q, 3, 2, 1, 0, 0, 0);
    // a heads a group of b; a stray face is linked in but belongs to itself.
    gTDFace[a].Flags = int16_t(gTDFace[a].Flags | 0x8);
    gTDFace[a].ParentIndex = a;
    gTDFace[a].NextSub = stray;
    // The stray face names itself as parent although a's chain passes through it. Membership is
    // decided by ParentIndex, so the stray is skipped and a is linked directly to b.
    gTDFace[stray].ParentIndex = stray;
    gTDFace[stray].NextSub = b;
    gTDFace[b].ParentIndex = a;
    gTDFace[b].NextSub = -1;
    FileTDBClass part;
    part.AddSelectPlane();
    ASSERT_EQ(part.PlaneCount(), 6);
    EXPECT_EQ(part.VertexCount(), 8);
    // The copy drops the selection flag, and its group links are renumbered from model faces to
    // part planes.
    EXPECT_EQ(part.Plane(4).Flags & 0x8, 0);
    EXPECT_EQ(part.Plane(4).ParentIndex, 4);
    EXPECT_EQ(part.Plane(4).NextSub, 5);
    EXPECT_EQ(part.Plane(5).ParentIndex, 4);
    // The stray face was taken out of the model's group.
    EXPECT_EQ(gTDFace[a].NextSub, b);
    EXPECT_EQ(part.TextureCount(), 1);
    EXPECT_EQ(part.Plane(5).Texture, 0);
    EXPECT_EQ(part.SaveSelectPlane(path("sel.tdb")), 0);
    FileTDBClass back;
    ASSERT_TRUE(back.LoadFile(path("sel.tdb")));
    // Saving the selection does not add the faces a second time: four reserved planes and two
    // copies make 6.
    EXPECT_EQ(back.PlaneCount(), 6);
}

// TextureSp and TextureEp are vertices marking the start and end of the mapping axis, 100 long and
// level. For an upright plane with normal (a, 0, c) the axis is (c, -a) times 100, so a normal
// along +x gives an axis along -y. A horizontal plane has no such direction and uses x.
TEST_F(FileTdbTest, MappingAxesRunHorizontallyAlongEachPlane)
{
    FileTDBClass part;
    part.AddCube(1000, 1000, 1000, 0);
    part.ModelResetMappingUV();
    for (int32_t p = 4; p < part.PlaneCount(); ++p) {
        const TDFace& f = part.Plane(p);
        const TDVertex& s = part.Vertex(f.TextureSp);
        const TDVertex& e = part.Vertex(f.TextureEp);
        EXPECT_EQ(e.Height, s.Height) << p;
        const double a = f.Plane[0], c = f.Plane[2];
        if (a == 0 && c == 0) {
            EXPECT_EQ(e.X - s.X, 100) << p;   // a horizontal plane: along x
            EXPECT_EQ(e.Y, s.Y) << p;
        } else {
            EXPECT_EQ(std::lround(c * 100), e.X - s.X) << p;
            EXPECT_EQ(std::lround(-a * 100), e.Y - s.Y) << p;
        }
    }
}

TEST_F(FileTdbTest, ModifyXPlaneShiftsOrSlopesOneEnd)
{
    FileTDBClass part;
    part.AddCube(1000, 1000, 1000, 0);
    // The first argument picks the end to move: -1 takes the low one from -500 to -700 and leaves
    // the high one at 500, while 0 with no shift changes nothing.
    part.ModifyXPlane(-1, 0, 0, 200);   // low end 200 further out
    int32_t b[6];
    part.GetBound(b[0], b[1], b[2], b[3], b[4], b[5]);
    EXPECT_EQ(b[0], -700);
    EXPECT_EQ(b[3], 500);
    part.ModifyXPlane(0, 0, 0, 0);   // nothing to do
    part.GetBound(b[0], b[1], b[2], b[3], b[4], b[5]);
    EXPECT_EQ(b[3], 500);
}

} // namespace
