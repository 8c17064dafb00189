// Shape files through what callers use: the model saved as ".tdd" / ".tdb"
// by name, read back with the neutral placement or a placement, damaged
// files, the load messages and the save that keeps the old file.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include "exchange/shape_files.h"
#include "exchange/tdb_records.h"
#include "model3d/store/face_marks.h"
#include "model3d/store/store_fixture.h"
#include "platform/io/safe_file.h"
#include "platform/sys/uihooks.h"
#include "platform/vb/cp932.h"
#include "support/bad_model_files.h"
#include "support/box_model.h"
#include "support/outside_tool.h"

namespace {

// Saves a small model, clears the global tables and reads the file back, so the checks look at
// what the reader rebuilt. The fixture also swaps in a recording message handler, and tests count
// its calls to tell a silent load from a reported failure. Model state is global: InitModel leaves
// a face count of 4, so sampleModel's floor, wall and hole become faces 4, 5 and 6. Where a test
// saves first and then checks fixed face numbers, InitModel has to come between save and load, or
// the faces read would land behind the sample's.
class ShapeFiles : public StoreTest {
protected:
    // The base sets up first, then the recorder replaces the current handler. The old one is kept
    // in previousUi, because the handler is shared by the whole process and later tests need it
    // back.
    void SetUp() override
    {
        StoreTest::SetUp();
        ui = std::make_shared<platform::RecordingUiHandler>();
        previousUi = platform::setUiHandler(ui);
    }
    // Undoes SetUp in reverse order: the handler goes back before the base tears down its own
    // part.
    void TearDown() override
    {
        platform::setUiHandler(previousUi);
        StoreTest::TearDown();
    }
    // A 900 x 600 floor quad at (-450, 0, -300) and a wall quad with a hole.
    void sampleModel()
    {
        const int16_t map = BoxModel::plainMap();
        // This face's number is dropped here; tests reach it as face 4 or through gTDRenderFirst.
        BoxModel::quad({{-450, 0, -300}, {450, 0, -300}, {450, 0, 300}, {-450, 0, 300}}, map);
        const int32_t wall = BoxModel::quad({{-450, 0, 300}, {450, 0, 300}, {450, 900, 300}, {-450, 900, 300}}, map);
        // The hole runs round the opposite way to the wall: the wall goes right along its bottom
        // edge first, the hole goes up its left side first. Tests of corner order depend on this.
        const int32_t hole = BoxModel::quad({{-100, 200, 300}, {-100, 600, 300}, {100, 600, 300}, {100, 200, 300}}, map);
        TDModule::AttachSubFace(wall, hole);
        // Linking and flagging are separate steps: AttachSubFace ties the face to the wall, and
        // the flag is what marks it as a hole rather than some other sub-face.
        gTDFace[hole].Flags |= kFaceHole;
    }
    // Reads a text model as lines without their ends. As the file must end in CR LF, the split
    // leaves one empty entry at the back, which is removed so that indices and counts match the
    // real lines. It returns a value, so it can only use EXPECT, not ASSERT.
    QStringList lines(const QString& file)
    {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray b = f.readAll();
        EXPECT_TRUE(b.endsWith("\r\n"));
        QStringList l = vb::fromCp932(b).split(QStringLiteral("\r\n"));
        l.removeLast();
        return l;
    }
    // Resolves each face's vertex numbers into coordinates, from face number `from` to the end.
    // Entry 0 is therefore face `from`: with 4, entry 1 is the wall. Comparing coordinates keeps
    // the tests free of how vertices are numbered.
    std::vector<std::vector<TDVertex>> facePoints(int32_t from)
    {
        std::vector<std::vector<TDVertex>> out;
        for (int32_t i = from; i < gTDFaceCount; ++i) {
            std::vector<TDVertex> p;
            for (int32_t j = 0; j < gTDFace[i].VertexMax; ++j)
                p.push_back(gTDVertex[gTDFace[i].Vertex[j]]);
            out.push_back(p);
        }
        return out;
    }
    std::shared_ptr<platform::RecordingUiHandler> ui;
    std::shared_ptr<platform::UiHandler> previousUi;
};

} // namespace

TEST_F(ShapeFiles, EmptyModelWritesTheHeadAndPartsBlocksOnly)
{
    ASSERT_TRUE(TDXModule::SaveShapeFile(path("empty.tdd")));
    // With no face to narrow them, the bounds keep their starting values, the largest int32 as
    // minimum and the smallest as maximum. Computed numbers carry a blank or a minus in front and
    // a blank behind, while fixed entries such as Index=0 carry none; the blanks are part of the
    // format checked here.
    EXPECT_EQ(lines(path("empty.tdd")),
              QStringList({"Head{", "Ver=1.03", "FaceMax= 0 ", "DataMax= 1 ",
                           "MinVertex= 2147483647 , 2147483647 , 2147483647 ",
                           "MaxVertex=-2147483648 ,-2147483648 ,-2147483648 ", "}", "Parts{", "Index=0",
                           "ParentMax=0", "ChildMax= 0 ", "}"}));
}

TEST_F(ShapeFiles, TddBytesFollowTheFormatAndHolesFollowTheirFace)
{
    sampleModel();
    ASSERT_TRUE(TDXModule::SaveShapeFile(path("m.TDD")));   // upper case picks the text writer
    const QStringList l = lines(path("m.TDD"));
    ASSERT_GE(l.size(), 20);
    // Three model faces give a count of 4 because the hole goes out twice: as number 3 under the
    // wall and as number 4 on its own.
    EXPECT_EQ(l[2], "FaceMax= 4 ");
    EXPECT_EQ(l[4], "MinVertex=-450 , 0 ,-300 ");
    EXPECT_EQ(l[5], "MaxVertex= 450 , 900 , 300 ");
    EXPECT_EQ(l[10], "ChildMax= 3 ");
    // Number 3 is left out of the parts list, since that copy of the hole is reached through its
    // wall.
    EXPECT_EQ(l.mid(11, 3), QStringList({"ChildIndex= 1 ", "ChildIndex= 2 ", "ChildIndex= 4 "}));
    // The "pn" comment holds the face's number in the model, which starts at 4 here, while Index
    // and ParentIndex count from 1 within the file. The floor is pn 4 but number 1.
    const int face1 = int(l.indexOf("comment=pn: 4 "));
    ASSERT_GT(face1, 0);
    EXPECT_EQ(l.mid(face1 + 1, 2), QStringList({"VertexMax= 4 ", "Vertex=-450 , 0 ,-300 "}));
    EXPECT_TRUE(l.contains("Texture=boxmodel.bmp"));
    EXPECT_TRUE(l.contains("TextureWidthScale= 1000 "));
    // The wall's Face block lists one child, its Hole block follows with the
    // corners reversed and the wall's number as parent.
    const int wall = int(l.indexOf("comment=pn: 5 "));
    const int hole = int(l.indexOf("Hole{"));
    ASSERT_GT(hole, wall);
    EXPECT_EQ(l[hole + 1], "comment=pn: 6 ");
    // The model's last hole corner, (100, 200, 300), comes out first. Four corner lines follow the
    // comment and VertexMax lines, which puts Index at offset 7.
    EXPECT_EQ(l[hole + 3], "Vertex= 100 , 200 , 300 ");
    EXPECT_EQ(l[hole + 7], "Index= 3 ");
    // The parent is given by file number: the wall is 2 here, though its model number is 5.
    EXPECT_EQ(l[hole + 9], "ParentIndex= 2 ");
}

// Normals, a projection vector and a texture name outside ASCII: reals lose
// the "0" before the point, the name goes out in the code page.
TEST_F(ShapeFiles, TddWritesNormalsProjectionAndNamesInTheCodePage)
{
    sampleModel();
    QString folder;
    const int16_t tile = TDModule::RegisterTextureMap(QStringLiteral("外壁\\タイル.bmp"), folder, 0);
    TDFace& floor = gTDFace[gTDRenderFirst];
    floor.Texture = tile;
    floor.NormalFlag = 1;
    // redim takes the highest index, not a count, so 3 makes room for the four corners 0 to 3.
    floor.Normal.redim(3);
    // Normals are stored in thousandths: -500 + 1 = -499 is written as -.499, and 866 as .866. A
    // different value per corner shows that none is repeated or swapped.
    for (int j = 0; j < 4; ++j)
        floor.Normal[j] = TDNormal{int16_t(-500 + j), 0, 866};
    floor.Flags |= kFaceProjected;
    floor.ProjVector[0] = 0.25f;
    floor.ProjVector[1] = -1.5f;
    floor.ProjVector[2] = 0;
    ASSERT_TRUE(TDXModule::SaveShapeFile(path("n.tdd")));
    QFile raw(path("n.tdd"));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // Compared on the raw bytes, because lines() decodes the text and would not show directly what
    // is on disk.
    EXPECT_TRUE(raw.readAll().contains(QByteArray("Texture=") + vb::toCp932(QStringLiteral("外壁\\タイル.bmp")) + "\r\n"));
    const QStringList l = lines(path("n.tdd"));
    const int at = int(l.indexOf("NormalFlag=1"));
    ASSERT_GT(at, 0);
    EXPECT_EQ(l.mid(at + 1, 5), QStringList({"Normal=-.5 , 0 , .866 ", "Normal=-.499 , 0 , .866 ",
                                             "Normal=-.498 , 0 , .866 ", "Normal=-.497 , 0 , .866 ",
                                             "ProjVector= .25 ,-1.5 , 0 "}));
    EXPECT_TRUE(l.contains(QStringLiteral("Texture=外壁\\タイル.bmp")));
}

TEST_F(ShapeFiles, TddWrittenAndReadBackMovesFacesByMinusMinVertex)
{
    sampleModel();
    ASSERT_TRUE(TDXModule::SaveShapeFile(path("m.tdd")));
    TDModule::InitModel();
    float scale = 1;
    // The type is matched whatever its case. The last argument, 7, comes back below as the owner
    // in every face mark.
    ASSERT_TRUE(TDXModule::LoadShapeFile(path("m.tdd"), scale, QStringLiteral("TDD"), 0, 7));
    EXPECT_TRUE(ui->calls.empty());
    // Three faces and the hole twice: as a sub-face and as a face of its own.
    ASSERT_EQ(gTDFaceCount, 4 + 4);
    // The stored minimum is (-450, 0, -300), so each corner moves by (450, 0, 300). The floor's
    // first corner lands on the origin, and the wall's third, (450, 900, 300), on (900, 900, 600).
    const auto after = facePoints(4);
    EXPECT_EQ(after[0][0], (TDVertex{0, 0, 0}));
    EXPECT_EQ(after[1][2], (TDVertex{900, 900, 600}));
    const TDFace& hole = gTDFace[6];
    EXPECT_EQ(hole.Flags, kFaceHole);
    // The file's parent number 2 has been turned into model number 5. The link runs both ways: the
    // hole names its parent, and the wall's NextSub names the hole.
    EXPECT_EQ(hole.ParentIndex, 5);
    EXPECT_EQ(gTDFace[5].NextSub, 6);
    EXPECT_EQ(gTDVertex[hole.Vertex[0]], (TDVertex{350, 200, 600}));   // model order again
    for (int32_t i = 4; i < gTDFaceCount; ++i) {
        const int32_t m = gTDFace[i].Mark;
        ASSERT_TRUE(gFaceMarks.inRange(m)) << i;
        EXPECT_EQ(gFaceMarks[m].markType, 27);
        EXPECT_EQ(gFaceMarks[m].owner, 7);
        EXPECT_EQ(gTDFace[i].TextureOffsetU, 0);
    }
}

TEST_F(ShapeFiles, TddReaderPlacesMirrorsAndKeepsKeyLinesWithBraces)
{
    const QByteArray file = vb::toCp932(QStringLiteral(
        "Head{\r\nMinVertex= 100 , 0 , 0 \r\n}\r\nParts{\r\n}\r\n"
        "Face{\r\nVertexMax= 4 \r\nVertex= 100 , 0 , 0 \r\nVertex= 300 , 0 , 0 \r\nVertex= 300 , 100 , 0 \r\n"
        "Vertex= 100 , 100 , 0 \r\nColorType=1\r\nTexture=a{b}.bmp\r\nTextureSp= 100 , 0 , 0 \r\n"
        "TextureEp= 300 , 0 , 0 \r\nTextureWidthScale= 1 \r\nTextureHeightScale= 1 \r\n}\r\n"
        "Hole{\r\nVertexMax= 3 \r\nVertex= 150 , 10 , 0 \r\nVertex= 200 , 10 , 0 \r\nVertex= 200 , 50 , 0 \r\n"
        "ParentIndex= 99 \r\n}\r\n"));
    // Calls the reader directly, with a base corner and a scale of -1 in x. A corner is first
    // taken relative to MinVertex, then scaled, then moved to the base: x 300 gives 300 - 100 =
    // 200, then -200, then 800.
    TDXModule::ReadTddFile(file, 3, TDVertex{1000, 0, 0}, 0.0f, 0, 0, -1.0f, 1.0f, 1.0f);
    ASSERT_EQ(gTDFaceCount, 6);
    const auto p = facePoints(4);
    // Mirrored in x about the base corner: first corner kept, the rest reversed.
    EXPECT_EQ(p[0], (std::vector<TDVertex>{{1000, 0, 0}, {1000, 100, 0}, {800, 100, 0}, {800, 0, 0}}));
    // Braces inside a value belong to the name; they neither open nor close a block.
    EXPECT_EQ(gTDTextureMap[gTDFace[4].Texture].name, QStringLiteral("a{b}.bmp"));
    // A hole pointing at no face of this read stands alone.
    EXPECT_EQ(gTDFace[5].ParentIndex, 5);
    EXPECT_EQ(gTDFace[5].NextSub, -1);
    EXPECT_EQ(gTDFace[4].NextSub, -1);
}

TEST_F(ShapeFiles, DamagedTddNamesTheLineAndKeepsEarlierFaces)
{
    struct Case {
        const char* text;
        const char* where;
    };
    const Case cases[] = {
        {"Face{\r\nVertexMax= 3 \r\nVertex=0,0,0\r\nVertex=1,0,0\r\nVertex=1,1,0\r\n}\r\nFace{\r\nVertexMax=x\r\n",
         "8 行目"},
        {"Face{\r\nVertexMax= 70000 \r\n", "2 行目"},
        // The list keeps at least 11 entries: the 12th point is one too many.
        {"Face{\r\nVertexMax= 1 \r\nVertex=0,0,0\r\nVertex=0,0,0\r\nVertex=0,0,0\r\nVertex=0,0,0\r\n"
         "Vertex=0,0,0\r\nVertex=0,0,0\r\nVertex=0,0,0\r\nVertex=0,0,0\r\nVertex=0,0,0\r\nVertex=0,0,0\r\n"
         "Vertex=0,0,0\r\nVertex=0,0,0\r\n",
         "14 行目"},
        {"Face{\r\nVertex=0,0\r\n", "2 行目"},
        {"Face{\r\nNormal=0,0,1\r\n", "2 行目"},
        {"Face{\r\nVertex=1e300,0,0\r\n", "2 行目"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TDModule::InitModel();
        QFile f(path("bad.tdd"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.text);
        f.close();
        // Emptied for each case, so that the single message found below belongs to this load.
        ui->calls.clear();
        float scale = 1;
        EXPECT_FALSE(TDXModule::LoadShapeFile(path("bad.tdd"), scale, QStringLiteral("tdd"), 0));
        ASSERT_EQ(ui->calls.size(), 1u);
        const QString msg = ui->calls[0].msgBox.prompt;
        EXPECT_TRUE(msg.startsWith(path("bad.tdd") + QStringLiteral("の読み込みでエラーが発生しました\r\n"))) << msg.toStdString();
        EXPECT_TRUE(msg.contains(QString::fromUtf8(c.where))) << msg.toStdString();
    }
    // The last case was read into a fresh model and stored no face, which leaves just the four
    // that InitModel sets up.
    EXPECT_EQ(gTDFaceCount, 4);
    // The first case kept its first face.
    TDModule::InitModel();
    QFile f(path("bad.tdd"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(cases[0].text);
    f.close();
    float scale = 1;
    // A failed load does not roll back: the face completed before the bad line stays, so the count
    // is 4 + 1 even though the result is false.
    EXPECT_FALSE(TDXModule::LoadShapeFile(path("bad.tdd"), scale, QStringLiteral("tdd"), 0));
    EXPECT_EQ(gTDFaceCount, 5);
}

// Whatever cannot be read as a text model fails with the file named, and the
// pipe is never opened (the test would hang).
TEST_F(ShapeFiles, AnUnreadableTddFailsNamingTheFile)
{
    for (const BadModel::Case& c : BadModel::kCases) {
        SCOPED_TRACE(c.label);
        TDModule::InitModel();
        ASSERT_TRUE(BadModel::put(path("bad.tdd"), c.kind));
        ui->calls.clear();
        float scale = 1;
        EXPECT_FALSE(TDXModule::LoadShapeFile(path("bad.tdd"), scale, QStringLiteral("tdd"), 0));
        ASSERT_EQ(ui->calls.size(), 1u);
        // Only the opening with the file name is checked, since these cases need not have a line
        // to blame.
        EXPECT_TRUE(ui->calls[0].msgBox.prompt.startsWith(path("bad.tdd") + QStringLiteral("の読み込みでエラーが発生しました")))
            << ui->calls[0].msgBox.prompt.toStdString();
    }
    BadModel::put(path("bad.tdd"), BadModel::Kind::Missing);
}

// The header's face count ends the read: what follows it is not the model.
TEST_F(ShapeFiles, TddIsReadOnlyAsFarAsItsHeadersFaceCount)
{
    QByteArray file = BadModel::goodTdd();
    // The replaced text has to match the header exactly, blanks included. With the count lowered
    // from 2 to 1, both the second good face and the broken block added below lie beyond the end
    // of the read.
    file.replace("FaceMax= 2 ", "FaceMax= 1 ");
    file += "Face{\r\nVertexMax=x\r\n";   // would fail were it read
    ASSERT_EQ(platform::WriteWholeFile(path("long.tdd"), file), 0);
    float scale = 1;
    EXPECT_TRUE(TDXModule::LoadShapeFile(path("long.tdd"), scale, QStringLiteral("tdd"), 0));
    EXPECT_TRUE(ui->calls.empty());
    EXPECT_EQ(gTDFaceCount - gTDRenderFirst, 1);
    // Without a count the whole file is read.
    TDModule::InitModel();
    file = BadModel::goodTdd();
    file.replace("FaceMax= 2 \r\n", "");
    ASSERT_EQ(platform::WriteWholeFile(path("long.tdd"), file), 0);
    EXPECT_TRUE(TDXModule::LoadShapeFile(path("long.tdd"), scale, QStringLiteral("tdd"), 0));
    EXPECT_EQ(gTDFaceCount - gTDRenderFirst, 2);
}

TEST_F(ShapeFiles, TdbRoundTripTheTwinAndAnUnknownChunk)
{
    sampleModel();
    gTDFace[4].Flags |= kFaceHidden;
    ASSERT_TRUE(TDXModule::SaveShapeFile(path("m.tdb")));
    // Filled with ones, a value that no bound of this model has, so an output left unset would
    // show up in the comparison.
    int32_t b[6] = {1, 1, 1, 1, 1, 1};
    ASSERT_TRUE(TDXModule::ReadTdbBound(path("m.tdb"), b[0], b[1], b[2], b[3], b[4], b[5], 0));
    // The box of the visible faces: the hidden floor is not in it.
    EXPECT_EQ(std::vector<int32_t>(b, b + 6), (std::vector<int32_t>{-450, 0, 300, 450, 900, 300}));
    // The mask changes the chunk tags that are looked for, so a file written with plain tags has
    // no bound to offer under it.
    EXPECT_FALSE(TDXModule::ReadTdbBound(path("m.tdb"), b[0], b[1], b[2], b[3], b[4], b[5], TDXModule::kTdsTagMask));

    // An unknown chunk in front of the rest is skipped.
    QFile f(path("m.tdb"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    // A chunk is a four-byte tag, a four-byte little-endian length and the data: 4 + 4 + 3 = 11
    // bytes. The size is passed explicitly because the literal holds zero bytes, at which a plain
    // C string would end.
    bytes.prepend(QByteArray("XTRA\x03\0\0\0abc", 11));
    ASSERT_EQ(platform::WriteWholeFile(path("m.tdb"), bytes), 0);
    // Loading m.tdd reads its binary twin.
    TDModule::InitModel();
    float scale = 1;
    ASSERT_TRUE(TDXModule::LoadShapeFile(path("m.tdd"), scale, QStringLiteral("tdd"), 0, 2));
    // The binary form brings the hole back once, where the text form gives it twice.
    ASSERT_EQ(gTDFaceCount, 4 + 3);
    EXPECT_TRUE(gTDFace[4].Flags & kFaceHidden);
    // Moved by the stored minimum corner of the visible faces.
    EXPECT_EQ(gTDVertex[gTDFace[5].Vertex[0]], (TDVertex{0, 0, 0}));
    EXPECT_EQ(gTDFace[6].ParentIndex, 5);
    EXPECT_EQ(gTDFace[5].NextSub, 6);
    // The scale is held in steps of 1/32768, so the 1000 that the text form writes becomes 1000 *
    // 32768.
    EXPECT_EQ(gTDFace[5].TextureScaleU, 1000 * 32768);
    EXPECT_EQ(gFaceMarks[gTDFace[6].Mark].markType, 27);
}

TEST_F(ShapeFiles, TdbMirroredReadReversesCornersAndTextureV)
{
    sampleModel();
    platform::BinaryWriter w = platform::BinaryWriter::toMemory();
    TDXModule::WriteTdbFile(w, TDXModule::kTdsTagMask);
    w.commit();
    const QByteArray bytes = w.data();
    // The masked form starts with a plain, empty END chunk, yet the masked read below still gets
    // the three faces stored behind it.
    EXPECT_EQ(bytes.left(8), QByteArray("END \0\0\0\0", 8));
    TDModule::InitModel();
    platform::BinaryReader r = platform::BinaryReader::fromBytes(bytes);
    TDXModule::ReadTdbFile(r, 1, TDVertex{}, 0.0f, 0, 0, 1.0f, 1.0f, -1.0f, TDXModule::kTdsTagMask);
    ASSERT_EQ(gTDFaceCount, 7);
    const TDFace& floor = gTDFace[4];
    EXPECT_EQ(gTDVertex[floor.Vertex[0]], (TDVertex{0, 0, 0}));
    // The floor is visible here, so the minimum is (-450, 0, -300). Its last corner, (-450, 0,
    // 300), becomes (0, 0, 600), is mirrored to z -600 and, as all corners but the first are
    // reversed, moves to place 1. The old second corner ends up in place 3.
    EXPECT_EQ(gTDVertex[floor.Vertex[1]], (TDVertex{0, 0, -600}));
    EXPECT_EQ(gTDVertex[floor.Vertex[3]], (TDVertex{900, 0, 0}));
    EXPECT_EQ(floor.TextureScaleV, -1000 * 32768);
}

TEST_F(ShapeFiles, DamagedTdbFailsWithItsChunkAndNoReadOfOtherTypesPretends)
{
    sampleModel();
    platform::BinaryWriter w = platform::BinaryWriter::toMemory();
    TDXModule::WriteTdbFile(w, 0);
    w.commit();
    const QByteArray good = w.data();
    const qsizetype plan = good.indexOf("PLAN");
    QByteArray hugeCount = good;
    // The count sits right after the tag and the length, hence offset 8. The bytes are 0x7FFFFFFF
    // in little-endian order, far more faces than the chunk can hold.
    hugeCount.replace(plan + 8, 4, QByteArray::fromHex("ffffff7f"));
    QByteArray noText = good.left(good.indexOf("TEXT"));
    // Each case names the chunk to be blamed: one with an impossible count, one that is absent
    // altogether, and one that is cut off partway.
    const std::pair<QByteArray, const char*> cases[] = {{hugeCount, "PLAN"}, {noText, "TEXT"}, {good.left(plan + 300), "PLAN"}};
    for (const auto& [bytes, chunk] : cases) {
        ASSERT_EQ(platform::WriteWholeFile(path("bad.tdb"), bytes), 0);
        ui->calls.clear();
        float scale = 1;
        EXPECT_FALSE(TDXModule::LoadShapeFile(path("bad.tdb"), scale, QStringLiteral("tdb"), 0));
        ASSERT_EQ(ui->calls.size(), 1u);
        EXPECT_TRUE(ui->calls[0].msgBox.prompt.contains(QLatin1String(chunk))) << ui->calls[0].msgBox.prompt.toStdString();
    }
    float scale = 1;
    ui->calls.clear();
    // An unknown type counts as success and nothing is reported, even though no such file was
    // made. The single message found below therefore comes from the missing .tdd alone.
    EXPECT_TRUE(TDXModule::LoadShapeFile(path("a.xyz"), scale, QStringLiteral("xyz"), 0));
    EXPECT_FALSE(TDXModule::LoadShapeFile(path("missing.tdd"), scale, QStringLiteral("tdd"), 0));
    ASSERT_EQ(ui->calls.size(), 1u);
    EXPECT_TRUE(ui->calls[0].msgBox.prompt.startsWith(path("missing.tdd")));
}

TEST_F(ShapeFiles, FailedSaveKeepsTheOldFileAndSaysSo)
{
    sampleModel();
    ASSERT_EQ(platform::WriteWholeFile(path("keep.tdd"), "old"), 0);
    ASSERT_EQ(platform::WriteWholeFile(path("keep.tdb"), "old"), 0);
    {
        // The fault lasts only as long as this object, so the braces keep it to the two saves and
        // away from what follows.
        platform::SafeFileFault full(100);
        EXPECT_FALSE(TDXModule::SaveShapeFile(path("keep.tdd")));
        EXPECT_FALSE(TDXModule::SaveShapeFile(path("keep.tdb")));
    }
    for (const char* n : {"keep.tdd", "keep.tdb"}) {
        QFile f(path(n));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "old") << n;
    }
    // One message per failed save, the text form's first.
    ASSERT_EQ(ui->calls.size(), 2u);
    EXPECT_TRUE(ui->calls[0].msgBox.prompt.startsWith(QStringLiteral("エラーが発生しました\r\n")));
}

TEST_F(ShapeFiles, AStructWalkerAgreesWithTheWriterAndTheReaderReadsItsFile)
{
    REQUIRE_OUTSIDE_TOOLS(QStringLiteral("python3"));
    sampleModel();
    ASSERT_TRUE(TDXModule::SaveShapeFile(path("w.tdb")));
    QProcess walker;
    walker.start(QStringLiteral("python3"),
                 {QStringLiteral(VOZUR_TEST_DATA "/tdb_walk.py"), path("w.tdb")});
    ASSERT_TRUE(walker.waitForFinished(20000));
    // The output in the message is read only when the check fails. On success it is still there
    // for the next line; reading it earlier would leave that line nothing.
    EXPECT_EQ(walker.exitCode(), 0) << walker.readAllStandardOutput().toStdString();
    const QStringList out = QString::fromLatin1(walker.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(out.size(), 5);
    // The expected counts come from the live tables, so this must run before InitModel. PLAN
    // counts the whole face table, 7 here with the first four entries, although a read adds only
    // the three faces of the sample.
    EXPECT_TRUE(out[1].startsWith(QStringLiteral("VERT %1 ").arg(gTDVertexCount)));
    EXPECT_TRUE(out[2].startsWith(QStringLiteral("PLAN %1 ").arg(gTDFaceCount)));
    EXPECT_TRUE(out[3].startsWith(QStringLiteral("TEXT %1 ").arg(gTDTextureMapCount)));

    // A file made by the walker's own packing (with an unknown chunk) reads.
    TDModule::InitModel();
    float scale = 1;
    ASSERT_TRUE(TDXModule::LoadShapeFile(QStringLiteral(VOZUR_TEST_DATA "/fuzz_corpus/tdb/quad.tdb"), scale,
                                         QStringLiteral("tdb"), 0));
    // The stored file adds two faces, a quad as face 4 and its sub-face as face 5.
    ASSERT_EQ(gTDFaceCount, 6);
    EXPECT_EQ(gTDFace[4].NextSub, 5);
    EXPECT_EQ(gTDFace[5].ParentIndex, 4);
    EXPECT_EQ(gTDFace[4].NormalFlag, 1);
}
