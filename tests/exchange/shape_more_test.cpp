// qs3 files, fitting models and shape boxes, as the builders and the
// catalogue use them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "exchange/shape_files.h"
#include "elements/fixtures/bihin_module.h"
#include "model3d/builders/mark_owner.h"
#include "model3d/store/face_marks.h"
#include "model3d/store/shape_bound.h"
#include "model3d/store/shape_readers.h"
#include "model3d/store/store_fixture.h"
#include "platform/io/folders.h"
#include "platform/io/safe_file.h"
#include "platform/sys/uihooks.h"
#include "platform/vb/cp932.h"
#include "platform/vb/error.h"
#include "support/box_model.h"

namespace {

// Fixture for the shape tests. A recording UI handler takes the place of the current one, so a
// message box raised by a reader or the writer ends up in ui->calls, where a test can count it and
// compare its prompt.
class ShapeMore : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        ui = std::make_shared<platform::RecordingUiHandler>();
        // The earlier handler is kept so that TearDown can put it back before the store itself is
        // torn down, the reverse of the order here.
        previousUi = platform::setUiHandler(ui);
        TDXModule::InstallShapeReaders();
    }
    void TearDown() override
    {
        platform::setUiHandler(previousUi);
        StoreTest::TearDown();
    }
    // ASSERT_EQ returns from this helper only. When the write fails the test is marked failed but
    // its body carries on.
    void write(const QString& file, const QByteArray& bytes) { ASSERT_EQ(platform::WriteWholeFile(file, bytes), 0); }
    // A file that cannot be opened reads as an empty array, so a missing file and an empty one
    // look alike to the caller.
    QByteArray read(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    TDVertex corner(int32_t face, int32_t j) { return gTDVertex[gTDFace[face].Vertex[j]]; }

    // As a member it is constructed before SetUp installs the readers and destroyed after TearDown
    // has run.
    TDXModule::ScopedShapeReaders guard;
    std::shared_ptr<platform::RecordingUiHandler> ui;
    std::shared_ptr<platform::UiHandler> previousUi;
};

// A fitting 1000 wide, 2000 high, 100 deep at x 500, with one textured
// front face and a hole in it.
const char* kDoor =
    "Head{\r\nMinVertex= 500 , 0 , 0 \r\nMaxVertex= 1500 , 2000 , 100 \r\n}\r\nParts{\r\n}\r\n"
    "Face{\r\nVertexMax= 4 \r\nVertex= 500 , 0 , 0 \r\nVertex= 500 , 2000 , 0 \r\nVertex= 1500 , 2000 , 0 \r\n"
    "Vertex= 1500 , 0 , 0 \r\nColorType=1\r\nTexture=door.bmp\r\nTextureSp= 500 , 0 , 0 \r\n"
    "TextureEp= 1500 , 0 , 0 \r\nTextureVectMode=1\r\nTextureWidthScale= 2 \r\nTextureHeightScale= 3 \r\n}\r\n"
    "Hole{\r\nVertexMax= 3 \r\nVertex= 600 , 100 , 0 \r\nVertex= 700 , 100 , 0 \r\nVertex= 700 , 200 , 0 \r\n"
    "ParentIndex= 1 \r\n}\r\n"
    "Face{\r\nVertexMax= 4 \r\nVertex= 500 , 0 , 100 \r\nVertex= 1500 , 0 , 100 \r\nVertex= 1500 , 2000 , 100 \r\n"
    "Vertex= 500 , 2000 , 100 \r\nColorType=0\r\n}\r\n";

} // namespace

TEST_F(ShapeMore, Qs3WrittenByAnyOtherNameReadsBackShifted)
{
    const int16_t map = BoxModel::plainMap();
    BoxModel::box(100, 0, 200, 400, 300, 500, map);
    // Gives the saved file a parent and sub-face pair, 4 and 5, so that the renumbering of links
    // can be checked after loading.
    TDModule::AttachSubFace(4, 5);
    ASSERT_TRUE(TDXModule::SaveShapeFile(path("m.xyz")));
    const QString text = vb::fromCp932(read(path("m.xyz")));
    EXPECT_TRUE(text.startsWith(QStringLiteral("\"bound\",1\r\n100,0,200,400,300,500\r\n\"vertex\",8\r\n")));
    const int32_t vertices = gTDVertexCount;
    TDModule::InitModel();
    // With one vertex already in the store, vertex numbers in the file no longer equal store
    // indices. The reader has to offset them, or the corners below come out wrong.
    TDModule::AddVertexPlain(1, 2, 3);   // something before the shape
    float scale = 0;
    ASSERT_TRUE(TDXModule::LoadShapeFile(path("m.xyz"), scale, QStringLiteral("QS3"), 0, 4));
    EXPECT_EQ(scale, 1.0f);   // a scale of 0 counts as 1
    EXPECT_EQ(gTDVertexCount, 1 + vertices);
    // The written model's reserved records come back as ordinary faces.
    ASSERT_EQ(gTDFaceCount, 4 + 4 + 6);
    // The box's minimum, 100,0,200, moves to the origin. The opposite bottom corner becomes
    // 400-100, 0, 500-200, which is 300,0,300. TDVertex holds x, height, y in that order.
    EXPECT_EQ(corner(8, 0), (TDVertex{0, 0, 0}));
    EXPECT_EQ(corner(8, 2), (TDVertex{300, 0, 300}));
    // Four faces stood in the store before the load, so the saved pair 4 and 5 is now 8 and 9.
    EXPECT_EQ(gTDFace[8].NextSub, 9);     // links moved by the face count at "plane"
    EXPECT_EQ(gTDFace[9].ParentIndex, 8);
    EXPECT_EQ(gFaceMarks[gTDFace[8].Mark].markType, 27);

    // Turned by 90 degrees: x runs along y.
    TDModule::InitModel();
    scale = 1;
    TDXModule::ReadQs3File(read(path("m.xyz")), scale, TDVertex{1000, 0, 0}, float(M_PI / 2), 0);
    // The corner at 300,0,0 after the shift to the origin turns to 0,0,300, and the position then
    // adds 1000 to x.
    EXPECT_EQ(corner(8, 1), (TDVertex{1000, 0, 300}));
}

TEST_F(ShapeMore, Qs3CompactTrianglesNamesAndDamage)
{
    // The unknown "junk" record has no lines of its own. Only its header is passed over, since
    // skipping five lines would swallow the name and a triangle. A "pa" line is three vertex
    // numbers and then a name index, a "p" line just the three vertices.
    write(path("t.qs3"), vb::toCp932(QStringLiteral("\"vertex\",3\r\n0,0,0\r\n100,0,0\r\n0,0,100\r\n\"junk\",5\r\n"
                                                   "\"a\",1\r\n\"外壁\"\r\n\"pa\",1\r\n0,2,1,0\r\n\"p\",1\r\n0,1,2\r\n")));
    float scale = 1;
    ASSERT_TRUE(TDXModule::LoadShapeFile(path("t.qs3"), scale, QStringLiteral("qs3"), -1));
    ASSERT_EQ(gTDFaceCount, 6);
    EXPECT_EQ(gTDFace[4].Mark, -1);   // textures skipped: no mark
    EXPECT_EQ(gImportNames[0], QStringLiteral("外壁"));
    EXPECT_EQ(gTDFace[4].VertexMax, 3);
    // The count expected after the failed load includes the four faces InitModel leaves. Faces
    // finished before the damage stay: in the second case 0,0,0 is added and 0,0,7 is refused,
    // giving 4 + 1 = 5.
    struct Case {
        const char* text;
        int faces;
    };
    const Case cases[] = {
        {"\"p\",1\r\n0,1,2\r\n", 4},                                       // no vertex section yet
        {"\"vertex\",1\r\n0,0,0\r\n\"p\",2\r\n0,0,0\r\n0,0,7\r\n", 5},     // vertex 7 does not exist
        {"\"vertex\",1\r\n0,0,0\r\n\"pa\",1\r\n0,0,0,3\r\n", 4},           // no such name
        {"\"vertex\",1\r\n0,0,x\r\n", 4},                                  // not a number
        {"\"vertex\",40000\r\n", 4},                                       // beyond 16 bits
        {"\"vertex\",1\r\n0,0,0\r\n\"plane\",1\r\n1\r\n0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n1\r\n5\r\n-1\r\n\"x\"\r\n", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TDModule::InitModel();
        write(path("bad.qs3"), c.text);
        // Cleared for each case, so the size check below means one message per failed load and not
        // a running total.
        ui->calls.clear();
        EXPECT_FALSE(TDXModule::LoadShapeFile(path("bad.qs3"), scale, QStringLiteral("qs3"), 0));
        EXPECT_EQ(gTDFaceCount, c.faces);
        ASSERT_EQ(ui->calls.size(), 1u);
        EXPECT_TRUE(ui->calls[0].msgBox.prompt.startsWith(path("bad.qs3") + QStringLiteral("の読み込みでエラーが発生しました\r\n")));
    }
    // Filled with 9 so that an array left alone can be told from one that was zeroed when the text
    // has no bound record.
    float b[6] = {9, 9, 9, 9, 9, 9};
    EXPECT_FALSE(TDXModule::ReadQs3Bound("\"vertex\",0\r\n", b));
    EXPECT_EQ(b[0], 9);
}

TEST_F(ShapeMore, Qs3OverTheSixteenBitLimitWritesNothing)
{
    // The old content shows that the refusal comes before the existing file is touched.
    write(path("big.qs3"), "old");
    // 32768 vertices are one more than a signed 16-bit count can hold, which is 32767.
    for (int32_t i = 0; i < 32768; ++i)
        TDModule::AddVertexPlain(i, 0, 0);
    EXPECT_FALSE(TDXModule::SaveShapeFile(path("big.qs3")));
    EXPECT_EQ(read(path("big.qs3")), "old");
    ASSERT_EQ(ui->calls.size(), 1u);
    EXPECT_TRUE(ui->calls[0].msgBox.prompt.startsWith(QStringLiteral("エラーが発生しました\r\n")));
}

TEST_F(ShapeMore, FittingLandsAtItsCornerMirrorsAndTakesSerialMarks)
{
    // Serials start from 10 here, which is why two marked faces leave the serial at 12 below.
    Make3DModule::SetMarkOwner(3, 10);
    TDXModule::LoadTategu3D(kDoor, 3, TDVertex{}, 0.0f, 0, 120, 1.0f, 1.0f, 1.0f, 0);
    ASSERT_EQ(gTDFaceCount, 7);
    EXPECT_EQ(corner(4, 0), (TDVertex{0, 0, -120}));   // MinVertex at the origin, pivot y back
    EXPECT_EQ(gTDFace[5].Flags, kFaceHole);
    // ParentIndex in the file counts from 1 and the store from 0 after its four reserved faces, so
    // the file's face 1 is face 4.
    EXPECT_EQ(gTDFace[5].ParentIndex, 4);
    EXPECT_EQ(gTDFace[5].Mark, -1);                    // holes take no mark
    EXPECT_EQ(TDXModule::GetKaikouFaceIndex(), -1);
    const int32_t m4 = gTDFace[4].Mark, m6 = gTDFace[6].Mark;
    ASSERT_TRUE(gFaceMarks.inRange(m4) && gFaceMarks.inRange(m6));
    EXPECT_EQ(gFaceMarks[m4].markType, 27);
    EXPECT_EQ(Make3DModule::GetMarkSerial(), 12);      // two faces, consecutive serials
    const int32_t su = gTDFace[4].TextureScaleU, sv = gTDFace[4].TextureScaleV;
    // The mirrored load below expects -sv. With a zero scale that comparison would pass without
    // proving anything.
    EXPECT_GT(sv, 0);
    EXPECT_EQ(gTDBounds.MinX, 0);
    EXPECT_EQ(gTDBounds.MaxH, 2000);

    TDModule::InitModel();
    TDXModule::LoadTategu3D(kDoor, 3, TDVertex{}, 0.0f, 0, 0, 1.0f, 1.0f, 1.0f, 1);
    // Spans -W .. 0 in x; corners fully reversed; v scale turned over.
    EXPECT_EQ(corner(4, 0), (TDVertex{-1000, 0, 0}));
    EXPECT_EQ(corner(4, 1), (TDVertex{-1000, 2000, 0}));
    EXPECT_EQ(corner(4, 3), (TDVertex{0, 0, 0}));
    EXPECT_EQ(gTDFace[4].TextureScaleU, su);
    EXPECT_EQ(gTDFace[4].TextureScaleV, -sv);

    // No face: the box stays as it was.
    TDModule::SetModelBounds(1, 2, 3, 4, 5, 6);
    TDXModule::LoadTategu3D("Head{\r\n}\r\nLight{\r\nPosition=1,2,3\r\n}\r\n", 3, TDVertex{}, 0.0f, 0, 0, 1, 1, 1, 0);
    EXPECT_EQ(gTDBounds.MinX, 1);
    EXPECT_EQ(gTDBounds.MaxY, 6);
    // Through the builders' table, a damaged model is passed over.
    write(path("bad.tdd"), "Face{\r\nVertexMax=x\r\n");
    TDModule::InitModel();
    TDXModule::ShapeReaders().LoadTategu3D(path("bad.tdd"), 3, TDVertex{}, 0.0f, 0, 0, 1, 1, 1, 0);
    EXPECT_EQ(gTDFaceCount, 4);
    EXPECT_TRUE(ui->calls.empty());
}

TEST_F(ShapeMore, BoundsFromHeadBondTwinAndOtherNames)
{
    // The box comes from inside Head, so the later MinVertex=1,1,1 is ignored. In this reader -1.5
    // comes back as -2 and the unreadable x as 0, where a bad number in a qs3 vertex fails the
    // load.
    write(path("a.tdd"), "Head{\r\nMinVertex=-1.5 , 0 , x \r\nMaxVertex= 10 , 20 , 30 \r\n}\r\nMinVertex=1,1,1\r\n");
    float b[6] = {};
    QString p = path("a.tdd");
    ASSERT_TRUE(TDXModule::GetShapeFileBound(p, b[0], b[1], b[2], b[3], b[4], b[5]));
    EXPECT_EQ(std::vector<float>(b, b + 6), (std::vector<float>{-2, 0, 0, 10, 20, 30}));

    const int16_t map = BoxModel::plainMap();
    BoxModel::box(0, 0, 0, 200, 300, 400, map);
    ASSERT_TRUE(TDXModule::SaveShapeFile(path("t.tdb")));
    p = path("t.tdd");   // missing: its twin answers, and the path follows
    ASSERT_TRUE(TDXModule::GetShapeFileBound(p, b[0], b[1], b[2], b[3], b[4], b[5]));
    EXPECT_EQ(p, path("t.tdb"));
    EXPECT_EQ(b[5], 400);

    write(path("x.wrl"), "#VRML");
    p = path("x.wrl");
    // Preset to 5 to tell a written zero from an untouched value. A wrl file answers true with a
    // zero here, while the missing qs3 below answers false and leaves the 5.
    b[0] = 5;
    EXPECT_TRUE(TDXModule::GetShapeFileBound(p, b[0], b[1], b[2], b[3], b[4], b[5]));
    EXPECT_EQ(b[0], 0);
    p = path("none.qs3");
    b[0] = 5;
    EXPECT_FALSE(TDXModule::GetShapeFileBound(p, b[0], b[1], b[2], b[3], b[4], b[5]));
    EXPECT_EQ(b[0], 5);
}

TEST_F(ShapeMore, ImportBoxIsCachedOnceWithoutTouchingTheModel)
{
    const int16_t map = BoxModel::plainMap();
    BoxModel::box(0, 0, 0, 200, 300, 400, map);
    ASSERT_TRUE(TDXModule::SaveShapeFile(path("chair.qs3")));
    TDModule::InitModel();
    // Measuring the file must leave this model as it is, so its counts, bounds and a corner are
    // compared afterwards.
    BoxModel::box(-5, -5, -5, 5, 5, 5, map);   // the caller's model
    const int32_t faces = gTDFaceCount, vertices = gTDVertexCount;
    const TDBounds kept = gTDBounds;

    float b[6] = {};
    QString p = path("chair.qs3");
    ASSERT_TRUE(TDXModule::GetShapeFileBound(p, b[0], b[1], b[2], b[3], b[4], b[5]));
    EXPECT_EQ(std::vector<float>(b, b + 6), (std::vector<float>{0, 0, 0, 200, 300, 400}));
    EXPECT_EQ(read(path("chair..i3d")), "0,0,0,200,300,400\r\n");
    EXPECT_EQ(gTDFaceCount, faces);
    EXPECT_EQ(gTDVertexCount, vertices);
    EXPECT_EQ(gTDBounds.MaxX, kept.MaxX);
    EXPECT_EQ(corner(4, 0), (TDVertex{-5, -5, -5}));

    // The cache answers next time, until the shape is newer than it.
    write(path("chair..i3d"), "1 2 3 4 5 6\r\n");
    ASSERT_TRUE(TDXModule::GetShapeFileBound(p, b[0], b[1], b[2], b[3], b[4], b[5]));
    EXPECT_EQ(b[5], 6);
    QFile shape(path("chair.qs3"));
    ASSERT_TRUE(shape.open(QIODevice::ReadWrite));
    // Setting the time five seconds past the cache's makes the shape newer without waiting,
    // however coarse the file system's clock is.
    shape.setFileTime(QFileInfo(path("chair..i3d")).lastModified().addSecs(5), QFileDevice::FileModificationTime);
    shape.close();
    ASSERT_TRUE(TDXModule::GetShapeFileBound(p, b[0], b[1], b[2], b[3], b[4], b[5]));
    EXPECT_EQ(b[5], 400);

    // A shape that fails to load leaves no cache.
    write(path("bad.qs3"), "\"vertex\",1\r\nx\r\n");
    p = path("bad.qs3");
    EXPECT_FALSE(TDXModule::GetShapeFileBound(p, b[0], b[1], b[2], b[3], b[4], b[5]));
    EXPECT_FALSE(QFileInfo::exists(path("bad..i3d")));
}

TEST_F(ShapeMore, UnwritableCacheBesideGoesToTheUserCache)
{
    const int16_t map = BoxModel::plainMap();
    BoxModel::box(0, 0, 0, 10, 20, 30, map);
    ASSERT_TRUE(TDXModule::SaveShapeFile(path("p.qs3")));
    // A folder where the cache would go: nothing can be written there.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("p..i3d")));
    const QString cacheHome = dir.filePath(QStringLiteral("cache"));
    // The environment belongs to the whole process, so the old value is restored before the checks
    // below, where a failing ASSERT would leave the test early.
    const QByteArray savedXdg = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", cacheHome.toUtf8());
    float b[6] = {};
    QString p = path("p.qs3");
    const bool ok = TDXModule::GetShapeFileBound(p, b[0], b[1], b[2], b[3], b[4], b[5]);
    const QStringList cached = QDir(cacheHome + QStringLiteral("/vozur/i3d")).entryList(QDir::Files);
    // Zeroed so that the second call has to fill it again.
    b[5] = 0;
    const bool again = TDXModule::GetShapeFileBound(p, b[0], b[1], b[2], b[3], b[4], b[5]);
    // A null value means the variable was not set, so it is removed again and not left behind as
    // an empty one.
    if (savedXdg.isNull())
        qunsetenv("XDG_CACHE_HOME");
    else
        qputenv("XDG_CACHE_HOME", savedXdg);
    EXPECT_TRUE(ok);
    ASSERT_EQ(cached.size(), 1);
    EXPECT_EQ(read(cacheHome + QStringLiteral("/vozur/i3d/") + cached[0]), "0,0,0,10,20,30\r\n");
    EXPECT_TRUE(again);
    EXPECT_EQ(b[5], 30);
}

TEST_F(ShapeMore, OuterWallPartsAndExteriorPaletteReadAQs3PartsBox)
{
    const int16_t map = BoxModel::plainMap();
    // The box straddles the origin, so its raw minimum of -300,0,-100 cannot be mistaken for the
    // shifted one.
    BoxModel::box(-300, 0, -100, 300, 1200, 100, map);
    QDir(dir.path()).mkdir(QStringLiteral("部品"));
    ASSERT_TRUE(TDXModule::SaveShapeFile(path("部品/門柱.qs3")));
    TDModule::InitModel();
    int32_t mn[3] = {}, mx[3] = {};
    // The name is given with a backslash although the file was saved with a forward slash, and it
    // must still be found.
    ASSERT_TRUE(BihinModule::LoadBihinListFile(QStringLiteral("部品\\門柱.qs3"), mn, mx));
    // The box of the shape as it loads: its own minimum at the origin.
    EXPECT_EQ(std::vector<int32_t>(mn, mn + 3), (std::vector<int32_t>{0, 0, 0}));
    // The sizes along each axis: 300+300, 1200-0 and 100+100.
    EXPECT_EQ(std::vector<int32_t>(mx, mx + 3), (std::vector<int32_t>{600, 1200, 200}));
    // The box record as the writer quotes it is found in the text as well.
    float b[6] = {};
    // The record lists the three minimums and then the three maximums, each as x, height, y, so
    // b[4] is the top of the box.
    ASSERT_TRUE(TDXModule::ReadBoundLine(vb::fromCp932(read(path("部品/門柱.qs3"))), b));
    EXPECT_EQ(b[4], 1200);
}
