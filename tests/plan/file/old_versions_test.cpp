// Drawings of older format versions: where their streams end, their older
// sections and the repairs of the read completion.
#include "model3d/store/face_marks.h"
#include "model3d/store/texture_maps.h"
#include "file/drawing_file_fixture.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/exterior_textures.h"
#include "elements/fittings/estimate_db.h"

namespace {

// An old file: header, version, the given body, end tag. Header entries of
// sections below 20 are filled from `at` (tag -> 1-based position).
struct OldFile {
    FileBuilder b;
    int32_t headerAt = 0;
    explicit OldFile(int16_t version)
    {
        // The header returns the place of its entry 0, which later calls patch by tag: entry n
        // lies 4 * n bytes further on. Entry 0 is set to position 1, the start of the file.
        headerAt = b.header();
        b.patchLong(headerAt, 1);
        section(17).i16(version);
    }
    FileBuilder& section(int16_t tag)
    {
        // The position is taken before the tag is written, so the entry points at the tag and not
        // at the payload. Tags from 20 on have no header entry and are only written.
        if (tag >= 0 && tag < 20)
            b.patchLong(headerAt + 4 * tag, b.pos1());
        return b.i16(tag);
    }
    // Adds the end tag on every call, so it is called once, after the last section.
    QByteArray finish()
    {
        b.i16(-11);
        return b.bytes();
    }
};

} // namespace

class OldVersions : public DrawingFileTest {};

TEST_F(OldVersions, StreamEndsOfOlderFilesAreSuccesses)
{
    // A header and one section: a drawing of version 1 without a flags word.
    {
        FileBuilder b;
        b.header();
        // Without section 17 the version counts as 1, and without a flags word the flags are -1.
        // The first -1 here is the value of section 38, not a marker tag.
        b.i16(38).i16(-1).i16(-11);
        EXPECT_EQ(FileIOModule::ReadDrawingFile(put(QStringLiteral("end.qsz"), b.bytes()), -1), -1);
        EXPECT_EQ(gFileVersion, 1);
        EXPECT_EQ(gFileFlags, -1);
        EXPECT_EQ(gGaiyouFlag, -1);
    }
    const struct {
        const char* name;
        int16_t version;
        int16_t stop;   // the tag that ends the stream before section 22
    } cases[] = {
        {"marker below its version", 17, -1},
        {"repeated low tag before version 18", 10, 17},
        {"tag 12", 20, 12},
        {"tag beyond the table", 20, 100},
        {"negative tag before version 18", 17, -3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui->calls.clear();
        FileBuilder b;
        b.header();
        b.i16(17).i16(c.version);
        // A value in front of the stop tag shows that the sections read before the end are kept.
        b.i16(38).i16(7);
        b.i16(c.stop);
        // Section 17 carries a value, so the repeated tag gets one too and the stream stays well
        // formed.
        if (c.stop == 17)
            b.i16(c.version);
        b.i16(22).f32(45.0f);   // behind the end: never read
        b.i16(-11);
        EXPECT_EQ(FileIOModule::ReadDrawingFile(put(QStringLiteral("old.qsz"), b.bytes()), -1), -1);
        EXPECT_TRUE(messages().isEmpty());
        EXPECT_EQ(gGaiyouFlag, 7);
        EXPECT_EQ(gNorthAngle, 0.0f);
    }
    // A marker whose version is reached is passed.
    FileBuilder b;
    b.header();
    // The same marker -1 that ended the version 17 stream above is stepped over in version 18, and
    // section 22 behind it is read.
    b.i16(17).i16(18).i16(-1).i16(22).f32(45.0f).i16(-11);
    EXPECT_EQ(FileIOModule::ReadDrawingFile(put(QStringLiteral("m.qsz"), b.bytes()), -1), -1);
    EXPECT_EQ(gNorthAngle, 45.0f);
}

TEST_F(OldVersions, OldestWallRecordsBecomeCurrentOnes)
{
    // The three tags hold three layouts of the wall record: 14 has one height, 23 adds 12 bytes
    // behind it, and 50 has a second height in front of those 12 bytes.
    for (int16_t tag : {14, 23, 50}) {
        SCOPED_TRACE(tag);
        OldFile f(30);
        f.section(tag).frame(1, 1);
        const auto record = [&](int16_t a, int16_t b, int32_t c, int32_t c2, int16_t d, int16_t e) {
            f.b.i16(a).i16(b).i32(c);
            if (tag == 50)
                f.b.i32(c2);
            // Filler of a value that no field is expected to hold, so a reader that skips the
            // wrong number of bytes shows up in the fields behind it.
            if (tag != 14)
                f.b.raw(QByteArray(12, '\x55'));
            f.b.i16(d).i16(e);
        };
        record(1, 2, 500, 600, 3, 4);
        // The table counts one wall but the stream holds two records. The second must be read past
        // and then dropped, or its nines would appear in gKabeRec[1].
        record(9, 9, 9, 9, 9, 9);
        ASSERT_EQ(FileIOModule::ReadDrawingFile(put(QStringLiteral("w.qsz"), f.finish()), -1), -1);
        ASSERT_EQ(gKabeRec.Max, 1);
        const KabeRec& r = gKabeRec[0];
        EXPECT_EQ(r.Owner, 1);
        EXPECT_EQ(r.LineType, 2);
        // The one stored height becomes the first two values of the current three, and the third
        // is 0.
        EXPECT_EQ(r.Heights1.vector(), (std::vector<int32_t>{500, 500, 0}));
        // Only tag 50 brings a height for the second side, 600; the other two layouts use the
        // first height, 500, on both sides.
        EXPECT_EQ(r.Heights2.vector(), (std::vector<int32_t>{tag == 50 ? 600 : 500, tag == 50 ? 600 : 500, 0}));
        EXPECT_EQ(r.SheetId, 3);
        EXPECT_EQ(r.EstimateFlag, 4);
        EXPECT_EQ(gKabeRec[1], KabeRec{});   // beyond the count: reset state
    }
}

TEST_F(OldVersions, OlderFittingFixtureEavesAndListSections)
{
    OldFile f(30);
    // Sixteen empty links, so no list refers to the records that follow.
    f.section(1);
    for (int i = 0; i < 16; ++i)
        f.b.i16(-1).i16(0);
    // Fittings: 12, text, 2, 16.
    f.section(4).frame(1, 1);
    // Two records although the count is 1, as the stream holds index 0 to 1. Each has six words
    // (12 bytes), the name, one word, then two longs and four words (16 bytes).
    for (int i = 0; i < 2; ++i)
        f.b.i16(5).i16(9).i16(2).i16(780).i16(1).i16(3).text(QStringLiteral("片開き")).i16(7)
            .i32(2000).i32(-1).i16(11).i16(2100).i16(-1).i16(-2);
    // Six words for two records of three: owner 8, sheet 21 and estimate flag -1, then a record of
    // zeros.
    f.section(7).frame(1, 1).i16(8).i16(21).i16(-1).i16(0).i16(0).i16(0);
    // Each eaves record is owner, height, pitch and overhang: 3, 3400, 4.5, 600 and then 4, 6200,
    // 3.0, 450.
    f.section(18).frame(1, 1).i16(3).i32(3400).f32(4.5f).i32(600).i16(4).i32(6200).f32(3.0f).i32(450);
    ASSERT_EQ(FileIOModule::ReadDrawingFile(put(QStringLiteral("o.qsz"), f.finish()), -1), -1);

    const TateguRec& t = gTateguRec[0];
    EXPECT_EQ(t.Owner, 5);
    EXPECT_EQ(t.TypeCode, 9);
    EXPECT_EQ(t.Width, 780);
    EXPECT_EQ(t.Options, 3);
    EXPECT_EQ(t.Name, QStringLiteral("片開き"));
    EXPECT_EQ(t.Value1, 7);
    EXPECT_EQ(t.TopHeight, 2000);
    EXPECT_EQ(t.Value2, 0);   // not taken
    EXPECT_EQ(t.SheetId, 11);
    EXPECT_EQ(t.Height, 2100);
    EXPECT_EQ(t.EstimateFlag, -1);
    // The last word of the record is -2, and like the -1 above it is not taken over.
    EXPECT_EQ(t.Value3, 0);

    EXPECT_EQ(gBihinRec[0].Owner, 8);
    EXPECT_EQ(gBihinRec[0].SheetId, 21);
    EXPECT_EQ(gBihinRec[0].EstimateFlag, -1);

    // Eaves: records 0 to count, the count included.
    EXPECT_EQ(gNokiRec[0].Owner, 3);
    EXPECT_EQ(gNokiRec[0].NokiHeight, 3400);
    EXPECT_EQ(gNokiRec[0].Pitch, 4.5f);
    EXPECT_EQ(gNokiRec[1].Owner, 4);
    EXPECT_EQ(gNokiRec[1].Overhang, 450);
    EXPECT_EQ(Drawlinks[15], DrawLink{});
}

TEST_F(OldVersions, Tag41ContinuesAtTheSiteSection)
{
    FileBuilder b;
    b.header();
    // The comma operator writes section 17 first and then yields the directory's position, so the
    // directory follows the version.
    const int32_t dir = (b.i16(17).i16(30), b.directory());
    b.i16(41);
    b.i16(22).f32(90.0f);   // passed over
    // Entry 23 is section 43 (20 + 23). The reader jumps there from tag 41, so the 90 degrees in
    // between must not reach gNorthAngle.
    b.patchLong(dir + 4 * 23, b.pos1());
    b.i16(43).frame(0, 0);
    // Section 38 behind the jump target shows that reading goes on normally from there.
    b.i16(38).i16(5).i16(-11);
    ASSERT_EQ(FileIOModule::ReadDrawingFile(put(QStringLiteral("t41.qsz"), b.bytes()), -1), -1);
    EXPECT_EQ(gNorthAngle, 0.0f);
    EXPECT_EQ(gGaiyouFlag, 5);

    // Without a recorded section 43 the read fails.
    FileBuilder c;
    // This stream has no directory, so tag 41 has no place to continue. The read returns 0 instead
    // of -1 and reports the file as damaged.
    c.header();
    c.i16(17).i16(30).i16(41).i16(-11);
    EXPECT_EQ(FileIOModule::ReadDrawingFile(put(QStringLiteral("t41b.qsz"), c.bytes()), -1), 0);
    EXPECT_EQ(messages().value(0), damagedMessage(path(QStringLiteral("t41b.qsz"))));
}

TEST_F(OldVersions, ObsoleteSectionsAreSkippedThroughTheDirectory)
{
    FileBuilder b;
    b.header();
    b.i16(17).i16(30);
    const int32_t dir = b.directory();
    b.patchLong(dir + 4 * 27, b.pos1());   // section 47
    // Nothing in the section gives its length. The reader gets past the 37 bytes by the next
    // recorded position, that of section 22, so both directory entries are needed.
    b.i16(47).raw(QByteArray(37, '\x33'));
    b.patchLong(dir + 4 * 2, b.pos1());    // section 22
    b.i16(22).f32(30.0f).i16(-11);
    ASSERT_EQ(FileIOModule::ReadDrawingFile(put(QStringLiteral("ob.qsz"), b.bytes()), -1), -1);
    EXPECT_EQ(gNorthAngle, 30.0f);
}

TEST_F(OldVersions, VersionThreeDropsWallsOfTwoEqualPoints)
{
    const int16_t flat = makeElement(7, ObjKind::Kabe);
    // Two equal points give a wall without length, which the read has to delete.
    setPoints(flat, {{500, 500}, {500, 500}});
    const int16_t wall = makeElement(7, ObjKind::Kabe);
    setPoints(wall, {{0, 0}, {1000, 0}});
    // A wrong owner on purpose: the read must set it back to the wall's own node number.
    gKabeRec[gDrawNode[wall].RecIndex].Owner = 99;
    gKabeRec[gDrawNode[wall].RecIndex].Heights1.redim(2);
    gKabeRec[gDrawNode[wall].RecIndex].Heights1[0] = 2400;
    // Heights2 gets its three values but no height, so the 2400 expected after the read can only
    // be taken from Heights1.
    gKabeRec[gDrawNode[wall].RecIndex].Heights2.redim(2);

    OldFile f(3);
    f.section(6);
    // The program's own writers put the tables set up above into the old stream, so they have to
    // run before InitDrawingData clears those tables.
    DrawingFileSections::WriteNodeTable(f.b.w());
    // In these old streams header entry 19 gives the end of the node table and has to be set once
    // the table is written.
    f.b.patchLong(f.headerAt + 4 * 19, f.b.pos1());   // the node table ends here
    f.b.i16(33);
    DrawingFileSections::WriteDrawLinks(f.b.w());
    f.b.i16(73);
    DrawingFileSections::WriteTableSection(f.b.w(), 73);
    const QByteArray bytes = f.finish();

    // Clears the walls made above, so what is checked below comes from the file's bytes.
    FileIOModule::InitDrawingData();
    ASSERT_EQ(FileIOModule::ReadDrawingFile(put(QStringLiteral("v3.qsz"), bytes), -1), -1);
    // Only the real wall is left on link 7, and it is now first because the flat one in front of
    // it is gone.
    EXPECT_EQ(Drawlinks[7].Count, 1);
    EXPECT_EQ(Drawlinks[7].First, wall);
    const KabeRec& r = gKabeRec[gDrawNode[wall].RecIndex];
    EXPECT_EQ(r.Owner, wall);             // walls own their records again
    EXPECT_EQ(r.Heights2[0], 2400);       // before version 30: heights taken over
    EXPECT_EQ(CommonModule::IsModifiedSinceSave(), -1);   // the read deleted an element
}

TEST_F(OldVersions, VersionSevenTexturePathsKeepTheirLibraryPart)
{
    OldFile f(7);
    // The word is the highest index, so 32 names follow, 0 to 31.
    f.section(24).i16(31);
    for (int i = 0; i <= 31; ++i) {
        if (i == 3)
            f.b.text(QStringLiteral("D:\\OLD\\テクスチャ\\外壁\\tile.bmp"));
        else if (i == 4)
            f.b.text(QStringLiteral("D:\\elsewhere\\brick.bmp"));
        else
            f.b.text(QStringLiteral("t%1").arg(i));
    }
    ASSERT_EQ(FileIOModule::ReadDrawingFile(put(QStringLiteral("v7.qsz"), f.finish()), -1), -1);
    // The path is cut in front of the texture library's folder name, which drops D:\OLD\. A path
    // without that folder, like name 4, is kept whole.
    EXPECT_EQ(gTextureTable[3], QStringLiteral("テクスチャ\\外壁\\tile.bmp"));
    EXPECT_EQ(gTextureTable[4], QStringLiteral("D:\\elsewhere\\brick.bmp"));
}

TEST_F(OldVersions, RepairsOfVersionsBeforeTwentyFive)
{
    const int16_t room = makeElement(1, ObjKind::Room);
    gDrawNode[room].Code = 0x80;
    // A room of 1000 by 2000; the read works out its perimeter as 2 * (1000 + 2000) = 6000.
    setPoints(room, {{0, 0}, {1000, 0}, {1000, 2000}, {0, 2000}});
    const int16_t part = makeElement(11, ObjKind::Buhin);
    BuhinRec& pr = gBuhinRec[gDrawNode[part].RecIndex];
    pr.PartName = QStringLiteral("C:\\x\\外構部品\\門柱.qsp");
    // SheetPart and Value5 get values that must not survive: the read resets them to -1 and 0.
    pr.SheetPart = 4;
    pr.Value5 = 77;
    const int16_t fit = makeElement(4, ObjKind::Tategu);
    // The two points are 901 apart, the length from which the read works out the fitting's width.
    setPoints(fit, {{0, 0}, {901, 0}});
    gTateguRec[gDrawNode[fit].RecIndex].TypeCode = 9;
    gTateguRec[gDrawNode[fit].RecIndex].PanelCount = 4;

    OldFile f(7);
    f.section(6);
    DrawingFileSections::WriteNodeTable(f.b.w());
    f.b.patchLong(f.headerAt + 4 * 19, f.b.pos1());
    // Rooms, parts and fittings in the table format of the current writer; only the version number
    // 7 makes the reader repair them.
    for (int16_t tag : {2, 34, 35}) {
        f.b.i16(tag);
        DrawingFileSections::WriteTableSection(f.b.w(), tag);
    }
    f.b.i16(33);
    DrawingFileSections::WriteDrawLinks(f.b.w());
    ASSERT_EQ(FileIOModule::ReadDrawingFile(put(QStringLiteral("v7b.qsz"), f.finish()), -1), -1);

    const RoomRec& r = gRoomRec[gDrawNode[room].RecIndex];
    EXPECT_EQ(r.FloorHeight, 200);
    EXPECT_DOUBLE_EQ(r.Perimeter, 6000.0);
    const BuhinRec& b = gBuhinRec[gDrawNode[part].RecIndex];
    // As with the textures, the path is cut in front of the part library's folder.
    EXPECT_EQ(b.PartName, QStringLiteral("外構部品\\門柱.qsp"));
    EXPECT_EQ(b.SheetPart, -1);
    EXPECT_EQ(b.Value5, 0);
    const TateguRec& t = gTateguRec[gDrawNode[fit].RecIndex];
    EXPECT_EQ(t.PanelCount, 2);
    EXPECT_EQ(t.Width, 781);   // 901 - 120 (no flags word)
}

TEST_F(OldVersions, InteriorTexturesBeforeVersion32AreFoundByTrial)
{
    OldFile f(30);
    // A count of 1 would mean two names, index 0 to 1, while three follow. The reader has to find
    // the real number by trying.
    f.section(60).i16(1).texts(42, QStringLiteral("x"));
    // Three names and indexes although the count says 1.
    f.b.text(QStringLiteral("洋室")).text(QStringLiteral("和室")).text(QStringLiteral("水回り"));
    f.b.i16(1).i16(2).i16(3);
    // Four further textures: with fewer the reader takes the current set's.
    f.b.i16(3).text(QStringLiteral("a")).text(QStringLiteral("b")).text(QStringLiteral("c")).text(QStringLiteral("d"));
    f.b.i16(-5);
    // Section 38 comes out right only if the trial found the exact end of section 60; one name too
    // many or too few would shift everything behind it.
    f.b.i16(38).i16(9);
    ASSERT_EQ(FileIOModule::ReadDrawingFile(put(QStringLiteral("n.qsz"), f.finish()), -1), -1);
    // Upper bound 2 is three names, one more than the stored count promises.
    ASSERT_EQ(gNaikanTexName.ubound(), 2);
    EXPECT_EQ(gNaikanTexName[2], QStringLiteral("水回り"));
    EXPECT_EQ(gNaikanTexIndex[2], 3);
    ASSERT_EQ(gNaikanEtcTex.ubound(), 3);
    EXPECT_EQ(gNaikanEtcTex[2], QStringLiteral("c"));
    EXPECT_EQ(gGaiyouFlag, 9);
}

TEST_F(OldVersions, OlderOutlineInitSettingsAndFaceMarks)
{
    // Left in memory before the read, to show that old outline texts do not survive it.
    gGaiyou.Text[15] = QStringLiteral("keep");
    FileBuilder b;
    b.header();
    b.i16(17).i16(30);
    const int32_t dir = b.directory();
    // The 14 texts fill Text[0] to Text[13]. The fifth of the floats, 3000, becomes Siyou[4].
    b.i16(26).texts(14, QStringLiteral("o")).f32(4).f32(600).f32(9000).f32(6200).f32(3000).f32(400).f32(0);
    b.texts(9).i16(1).i16(2).i16(3).i16(2700).i16(150).i16(6);
    b.i16(44);
    // Initial settings of the older layout: a, b, then the record.
    b.i16(16).i16(1).i16(0).text(QStringLiteral("旧.bsd")).i16(2).i16(1);
    // The list starts with one dimension, two elements and lower bound 0, then its values 5 and 6.
    // Only one common sheet counts, so the 6 is dropped and ListA ends up as 5, 0.
    b.i16(1).i32(2).i32(0).i16(5).i16(6);
    // The first eight words are the part sheets. The last one, 9, is in the place of the item
    // count, but the list that follows has only one item and that decides.
    for (int i = 0; i < 10; ++i)
        b.i16(int16_t(i));
    b.i16(1).i32(1).i32(0).i16(1).text(QStringLiteral("a")).i32(2).text(QStringLiteral("b")).i16(3);
    b.raw(QByteArray(12, 0)).text(QStringLiteral("c"));
    // Two marks in the 32-byte form, filled with 0x09. Section 61 behind them holds two 64-byte
    // marks of 0x04, and those are the ones kept.
    b.i16(30).frame(1, 1).raw(QByteArray(64, '\x09'));
    b.i16(61).i16(1).i16(1).i16(-1).raw(QByteArray(128, '\x04'));
    b.patchLong(dir + 4 * 11, b.pos1());   // section 31
    b.i16(31).i16(0).i16(0).text(QString());
    b.patchLong(dir + 4 * 2, b.pos1());    // section 22 ends it
    b.i16(22).f32(1.0f).i16(-11);
    ASSERT_EQ(FileIOModule::ReadDrawingFile(put(QStringLiteral("o26.qsz"), b.bytes()), -1), -1);

    EXPECT_EQ(gGaiyou.Text[13], QStringLiteral("o"));
    EXPECT_EQ(gGaiyou.Text[15], QString());   // a read starts from the reset outline
    EXPECT_EQ(gGaiyou.Siyou[4], 3000.0f);
    EXPECT_EQ(gGaiyou.Gaiheki, (std::array<int16_t, 3>{2700, 150, 6}));
    EXPECT_EQ(gInitSettingRec.FileName, QStringLiteral("旧.bsd"));
    EXPECT_EQ(gInitSettingRec.Kouhou, 2);
    // One common sheet, the eight parts and the one older room item.
    EXPECT_EQ(gInitSettingRec.ListA.vector(), (std::vector<int16_t>{5, 0}));
    // One common sheet, eight parts and one room item make 10. Entries has index 0 to 10, one more
    // than are used, and the room item is at 9.
    EXPECT_EQ(gInitSettingRec.Values[9], 10);
    ASSERT_EQ(gInitSettingRec.Entries.size(), 11u);
    EXPECT_EQ(gInitSettingRec.Entries[9], (InitSettingEntry{2, 1, 2, QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(gFaceMarkCapacity, 1);
    EXPECT_EQ(gFaceMarkCount, 1);
    // Both records straight from the file's bytes.
    EXPECT_EQ(gFaceMarks[0].owner, 0x0404);
    EXPECT_EQ(gFaceMarks[0].scaleV, 0x04040404);
    EXPECT_EQ(gFaceMarks[1].face, 0x04040404);
    EXPECT_EQ(gTDTextureMapCount, 0);   // section 31: no maps listed
    EXPECT_EQ(gNorthAngle, 1.0f);
}

// The older property settings record becomes the current one: two common
// sheets, the eight part sheets, then the room items; exterior names come
// from the estimate masters when they can be read.
TEST_F(OldVersions, OlderPropertySettingsAreUpgraded)
{
    // The stream is made anew for each pass; only the path of the masters changes between the two
    // reads.
    auto build = [] {
        OldFile f(30);
        f.section(16).i16(1).i16(2);
        f.b.text(QStringLiteral("標準.bsd")).i16(2).i16(2);
        f.b.i16(1).i32(2).i32(0).i16(501).i16(502);   // common sheet list
        // Part sheets 600 to 607 go to entries 2 to 9, behind the two common sheets, so entry 9
        // has 607.
        for (int j = 0; j < 8; ++j)
            f.b.i16(int16_t(600 + j));
        f.b.i16(0).i16(3);              // value 9: three items
        // One dimension, three elements, lower bound 0; the three items follow directly.
        f.b.i16(1).i32(3).i32(0);       // item list of three
        for (int k = 0; k < 3; ++k)
            f.b.i16(int16_t(k + 1)).text(QStringLiteral("部屋%1").arg(k)).i16(int16_t(110 + k)).i16(0)
                .text(QStringLiteral("シート%1").arg(k)).raw(QByteArray(14, '\0')).text(QString());
        return f.finish();
    };
    QTemporaryDir db;
    ASSERT_TRUE(db.isValid());
    const QString masters = db.filePath(QStringLiteral("qs_Engine3.mfl"));
    ASSERT_TRUE(MakeEstimateDb(masters));

    for (const bool withMasters : {true, false}) {
        SCOPED_TRACE(withMasters);
        // A path in a folder that does not exist makes the masters unreadable. The upgrade must
        // still succeed, only without the exterior names.
        gMasterDBPath = withMasters ? masters : db.filePath(QStringLiteral("missing/none.mfl"));
        ASSERT_EQ(FileIOModule::ReadDrawingFile(put(QStringLiteral("s.qsz"), build()), -1), -1);
        const InitSettingRec& r = gInitSettingRec;
        EXPECT_EQ(r.FileName, QStringLiteral("標準.bsd"));
        EXPECT_EQ(r.Kouhou, 2);
        // 2 common sheets, 8 parts and 3 items make 13. The upper bound is also 13, so the last
        // item is at index 12.
        EXPECT_EQ(r.Values[9], 13);
        ASSERT_EQ(r.Entries.ubound(), 13);
        EXPECT_EQ(r.Entries[1].V3, 502);
        EXPECT_EQ(r.Entries[2].V2, 3);          // first part: roof
        EXPECT_EQ(r.Entries[9].V3, 607);
        EXPECT_EQ(r.Entries[12].V1, 2);         // room items
        EXPECT_EQ(r.Entries[12].V2, 3);
        // The sheet number is stored as two words, 110 + k and 0, which give 112 for the third
        // item, k = 2.
        EXPECT_EQ(r.Entries[12].V3, 112);
        EXPECT_EQ(r.Entries[12].Text1, QStringLiteral("部屋2"));
        EXPECT_EQ(r.Entries[12].Text2, QStringLiteral("シート2"));
        EXPECT_EQ(r.Entries[2].Text1, withMasters ? QStringLiteral("屋根") : QString());
    }
    // The path points into the temporary folder, which is removed when this test ends, so later
    // tests must not see it.
    gMasterDBPath.clear();
}

// A version-30 drawing keeps its face marks in the oldest 32-byte form:
// they become current marks whose axis is taken from the face next build.
TEST_F(OldVersions, OldestFaceMarksAreConverted)
{
    FileBuilder b;
    b.header();
    b.i16(17).i16(30);
    const int32_t dir = b.directory();
    // Two marks are stored but the count is 1, so the second, though marked as in use, is not
    // counted after the read.
    b.i16(30).i16(1).i16(1).i16(-1);
    for (int i = 0; i < 2; ++i)
        b.i16(-1).i16(7).i16(3).i16(6).i16(-2).i16(0).raw(QByteArray(4, '\x55')).i16(10).i16(20).i32(32768).i32(65536)
            .i16(0).i16(1);
    b.patchLong(dir + 4 * 11, b.pos1());   // section 31
    b.i16(31).i16(0).i16(0).text(QString());
    b.patchLong(dir + 4 * 2, b.pos1());    // section 22 ends it
    b.i16(22).f32(1.0f).i16(-11);
    if (qEnvironmentVariableIntValue("VOZUR_UPDATE_FUZZ_SEEDS") == 1) {
        QFile f(QStringLiteral(VOZUR_SOURCE_DIR "/tests/plan/fuzz_corpus/marks_section_30.qsz"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b.bytes());
    }
    ASSERT_EQ(FileIOModule::ReadDrawingFile(put(QStringLiteral("o30.qsz"), b.bytes()), -1), -1);
    ASSERT_EQ(gFaceMarkCount, 1);
    EXPECT_EQ(gFaceMarkCapacity, 1);
    const FaceMarkRec& m = gFaceMarks[0];
    EXPECT_EQ(m.owner, 7);
    EXPECT_EQ(m.serial, 3);
    EXPECT_EQ(m.markType, 6);
    // The face was a 16-bit word and is 32 bits wide in the current mark; without the sign it
    // would come out as 65534.
    EXPECT_EQ(m.face, -2) << "sign-extended";
    EXPECT_EQ(m.offsetV, 20);
    EXPECT_EQ(m.scaleV, 65536);
    EXPECT_EQ(m.markState, MARK_GENERATED | MARK_AXIS_PENDING);
    EXPECT_EQ(m.axisStart[0], 0);
    EXPECT_EQ(m.axisEnd[1], 0);
    // The key is owner, type, serial, not the stored order of owner, serial, type. The result is
    // the mark's index, 0, so the conversion must also have linked the mark for searching.
    EXPECT_EQ(TDMarkModule::FindMark(7, 6, 3), 0) << "found by its key";
    EXPECT_EQ(gLegacyFaceMarks, 1);
}
