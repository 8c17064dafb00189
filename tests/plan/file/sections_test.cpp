// Single sections of the drawing file, the read completion and the
// settings-only read of a property settings file.
#include <functional>

#include <QFileInfo>

#include "file/drawing_file_fixture.h"
#include "sheets/document/cad_module.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/exterior_textures.h"
#include "plan/model/grid_table.h"

namespace {

// A current file: header, version 36, the body, the end tag.
QByteArray current(const std::function<void(FileBuilder&)>& body)
{
    FileBuilder b;
    b.header();
    // Tag 17 carries the version. The body is written after it, so its sections are read as those
    // of a version 36 file.
    b.i16(17).i16(36);
    body(b);
    b.i16(-11);
    return b.bytes();
}

} // namespace

// Builds on the shared fixture, which supplies put(), path(), messages() and makeElement(). Its
// read() stores the bytes under one fixed name, so a second read in the same test replaces the
// first file.
class Sections : public DrawingFileTest {
protected:
    // ReadDrawingFile returns -1 for a drawing it accepted and 0 for a failed read, which is why
    // the tests compare with -1 for success.
    int16_t read(const QByteArray& bytes) { return FileIOModule::ReadDrawingFile(put(QStringLiteral("s.qsz"), bytes), -1); }
};

TEST_F(Sections, EmptyKindTableHasOneResetEntry)
{
    ASSERT_EQ(read(current([](FileBuilder& b) { b.i16(2).frame(0, 0); })), -1);
    EXPECT_EQ(gRoomRec.Max, 0);
    EXPECT_EQ(gRoomRec.Free, -1);
    // Max is the highest index and not a count, so Max 0 goes with one entry in the vector.
    EXPECT_EQ(gRoomRec.Rec.size(), 1u);
}

TEST_F(Sections, TextureTableCounts)
{
    // n = 0: no texts, the names in place stay and entry 30 takes entry 27.
    FileIOModule::ResetFileSections();
    gTextureTable[27] = QStringLiteral("瓦.bmp");
    // Slot 30 is emptied and slot 27 given a known name, so the name found in slot 30 at the end
    // can have come from slot 27 alone.
    gTextureTable[30].clear();
    FileBuilder b;
    b.i16(24).i16(0);
    {
        platform::BinaryReader in = platform::BinaryReader::fromBytes(b.bytes());
        // The tag is taken off by hand because ReadTextureTable expects the stream behind it, with
        // the count passed as an argument.
        in.readInteger();
        CommonETCModule::ReadTextureTable(in, in.readInteger());
        // Reaching the end of the bytes shows that a count of 0 reads no text at all, whereas a
        // count of 40 stands for 41 texts.
        EXPECT_TRUE(in.atEnd());
    }
    EXPECT_EQ(gTextureTable.ubound(), 31);
    EXPECT_EQ(gTextureTable[30], QStringLiteral("瓦.bmp"));

    // n = 40 with 41 texts: every slot comes from the file, the last included.
    ASSERT_EQ(read(current([](FileBuilder& f) {
                  f.i16(24).i16(40);
                  // The count is the highest index, so the loop includes it: 40 means texts 0 to
                  // 40, and the table is resized from an upper bound of 31 to 40.
                  for (int i = 0; i <= 40; ++i)
                      f.text(QStringLiteral("tex%1").arg(i));
              })),
              -1);
    ASSERT_EQ(gTextureTable.ubound(), 40);
    EXPECT_EQ(gTextureCount, 40);
    EXPECT_EQ(gTextureTable[0], QStringLiteral("tex0"));
    EXPECT_EQ(gTextureTable[40], QStringLiteral("tex40"));
}

TEST_F(Sections, FormulaTextsExtraSettingsAndShortOutline)
{
    ASSERT_EQ(read(current([](FileBuilder& b) {
                  // A count of 5 brings six texts, 0.50 to 5.50. Entries 6 to 10 are not in the
                  // file and must read "0" afterwards.
                  b.i16(36).i16(5);
                  for (int i = 0; i <= 5; ++i)
                      b.text(QStringLiteral("%1.50").arg(i));
                  // Section 74 is a run of pairs, a long key and a text, closed by key -1. An
                  // unknown key such as 30 still has its text consumed, otherwise the next key
                  // would be read from the wrong place.
                  b.i16(74);
                  b.i32(30).text(QStringLiteral("unknown"));
                  // A text that is no number must not fail the read; the pairs behind it are still
                  // taken.
                  b.i32(8).text(QStringLiteral("not a number"));
                  b.i32(2).text(QStringLiteral("3.75"));
                  b.i32(6).text(QStringLiteral("1"));
                  b.i32(20).text(QStringLiteral("255"));
                  b.i32(-1).text(QString());
                  // The short outline, tag 8, has 14 texts, so it fills Text[0] to Text[13] and
                  // leaves Text[14] as the reset set it. It also ends after three numbers, which
                  // go to Tategu, while Gaiheki stays at zero.
                  b.i16(8).texts(14, QStringLiteral("t")).f32(4).f32(600).f32(9000).f32(6200).f32(3400).f32(400).f32(0);
                  b.texts(9).i16(1).i16(2).i16(3);
              })),
              -1);
    EXPECT_EQ(gAreaTexts[5], QStringLiteral("5.50"));
    for (int i = 6; i <= 10; ++i)
        EXPECT_EQ(gAreaTexts[i], QStringLiteral("0"));
    EXPECT_EQ(gExtraLongA, 0);
    EXPECT_EQ(gExtraSingles[2], 3.75f);
    // The text "1" under key 6 arrives as -1, the value this code uses for true.
    EXPECT_EQ(gNoDrawMune, -1);
    EXPECT_EQ(gKabeColor, 255);
    EXPECT_EQ(gGaiyou.Text[13], QStringLiteral("t"));
    EXPECT_EQ(gGaiyou.Text[14], QStringLiteral("0.00"));   // from the reset
    EXPECT_EQ(gGaiyou.Tategu, (std::array<int16_t, 3>{1, 2, 3}));
    EXPECT_EQ(gGaiyou.Gaiheki, (std::array<int16_t, 3>{0, 0, 0}));
}

TEST_F(Sections, GridWithCurrentEqualToCountSelectsGridZero)
{
    ASSERT_EQ(read(current([](FileBuilder& b) {
                  // Count 1 announces two grids, 0 and 1, and the current grid is given as 1,
                  // equal to the count.
                  b.i16(13).i16(1).i16(1);
                  // Each array in a grid is preceded by its element count and a 0: 2 before the
                  // divisions 2 and 4, 1 before the origin 5, 7. The module number 910 + i tells
                  // the two grids apart.
                  for (int i = 0; i <= 1; ++i)
                      b.i16(int16_t(910 + i)).i16(1).i16(1).i32(2).i32(0).i16(2).i16(4).i16(1).i16(1).i32(1).i32(0)
                          .i32(5).i32(7).i16(0).i16(0);
              })),
              -1);
    EXPECT_EQ(gGridCount, 1);
    EXPECT_EQ(gCurGrid, 0);
    ASSERT_EQ(gGridTable.ubound(), 1);
    EXPECT_EQ(gGridTable[1].Module, 911);
    EXPECT_EQ(gGridTable[1].Divs.vector(), (std::vector<int16_t>{2, 4}));
    EXPECT_EQ(gGridTable[1].Origins[0], (PlanPoint{5, 7}));
}

TEST_F(Sections, CompletionRebuildsSideTablesAndDropsMarksWithoutMapList)
{
    // Two elements with the same code give the Bihin table two used records, 0 and 1, for the
    // completion to work through.
    const int16_t fix = makeElement(1, ObjKind::Bihin, 12);
    makeElement(1, ObjKind::Bihin, 12);
    ASSERT_EQ(gDrawNode[fix].RecIndex, 0);
    FileBuilder b;
    const int32_t header = b.header();
    b.patchLong(header, 1);
    b.i16(17).i16(36);
    // The header holds a row of longs, and slot 6 is filled with the position where the node
    // table's tag starts. pos1() counts from one, so it must be taken before the tag is written.
    b.patchLong(header + 4 * 6, b.pos1());
    b.i16(6);
    DrawingFileSections::WriteNodeTable(b.w());
    b.patchLong(header + 4 * 19, b.pos1());
    b.i16(29);
    DrawingFileSections::WriteTableSection(b.w(), 29);
    b.i16(33);
    DrawingFileSections::WriteDrawLinks(b.w());
    // Two records of 64 bytes follow although both numbers are 1, since the count is again the
    // highest index. They give the read real marks to drop.
    b.i16(67).i32(1).i32(1).raw(QByteArray(2 * 64, '\x01'));
    b.i16(-11);
    ASSERT_EQ(read(b.bytes()), -1);
    // gBihinSub is a side table beside gBihinRec and must end with the same upper bound, or a
    // record index could miss its entry.
    ASSERT_EQ(gBihinSub.ubound(), gBihinRec.Max);
    EXPECT_EQ(gBihinSub[0], -32768);   // built-in fixture codes below 200
    EXPECT_EQ(gBihinSub[1], -32768);
    EXPECT_EQ(gBihinSub[2], 0);
    // No texture-map list: the face marks go too.
    EXPECT_EQ(gFaceMarkCapacity, 0);
    EXPECT_EQ(gFaceMarkCount, 0);
    EXPECT_EQ(gFaceMarks.ubound(), 0);
    EXPECT_EQ(gLegacyFaceMarks, 1);
    // The rebuilding and dropping after the read must not make a freshly opened drawing count as
    // modified.
    EXPECT_EQ(CommonModule::IsModifiedSinceSave(), 0);
}

TEST_F(Sections, MissingLabelFontsAreReplaced)
{
    EXPECT_EQ(FileIOModule::HashFontName(QStringLiteral("ABC")), 850);
    EXPECT_EQ(FileIOModule::HashFontName(QString()), 0);
    const int16_t a = makeElement(1, ObjKind::Room);
    const int16_t b = makeElement(1, ObjKind::Room);
    // The character with code 1 separates the visible label from its font description, a comma
    // list that starts with the face name.
    const QChar one(1);
    gRoomRec[gDrawNode[a].RecIndex].LabelText = QStringLiteral("洋室") + one + QStringLiteral("NoSuchFaceX,12,1,0,0,0,255");
    // This label has no separator and so no font description; it must come back unchanged.
    gRoomRec[gDrawNode[b].RecIndex].LabelText = QStringLiteral("和室 6帖");
    const QString p = path(QStringLiteral("fonts.qsz"));
    // The two directions report success differently: writing returns 0, reading returns -1.
    ASSERT_EQ(FileIOModule::WriteDrawingFile(p, false), 0);
    ASSERT_EQ(FileIOModule::ReadDrawingFile(p, -1), -1);
    // Just the face name is exchanged. The size 12 and the fields behind it stay as they were.
    EXPECT_EQ(gRoomRec[gDrawNode[a].RecIndex].LabelText,
              QStringLiteral("洋室") + one + QStringLiteral("ＭＳ Ｐゴシック,12,1,0,0,0,255"));
    EXPECT_EQ(gRoomRec[gDrawNode[b].RecIndex].LabelText, QStringLiteral("和室 6帖"));
    EXPECT_EQ(CommonModule::IsModifiedSinceSave(), 0);
}

TEST_F(Sections, LyingCountsFailWithoutHugeTables)
{
    // The counts here are negative, as -3 and -2, or promise more than the bytes hold: the first
    // announces 32000, so 32001 texts, and a single one follows.
    const std::function<void(FileBuilder&)> bodies[] = {
        [](FileBuilder& b) { b.i16(24).i16(32000).text(QStringLiteral("a")); },
        [](FileBuilder& b) { b.i16(73).frame(1, 30000).i16(0); },
        [](FileBuilder& b) { b.i16(70).i16(0).i16(1).i32(0x7FFFFFFF).i32(0); },
        [](FileBuilder& b) { b.i16(67).i32(0x7FFFFFF0).i32(0); },
        [](FileBuilder& b) { b.i16(15).i16(30000).i16(30000).i16(1).i32(30001).i32(0); },
        [](FileBuilder& b) { b.i16(33).i16(-3); },
        [](FileBuilder& b) { b.i16(69).i16(-2); },
        [](FileBuilder& b) { b.i16(20).i16(62).i32(0).i32(0x7FFFFFFF); },
    };
    int k = 0;
    for (const auto& body : bodies) {
        // The index in the trace tells which body failed, as the lambdas have no names.
        SCOPED_TRACE(k++);
        // Without this, messages().value(0) would still show the message of the previous body and
        // hide a missing one.
        ui->calls.clear();
        EXPECT_EQ(read(current(body)), 0);
        EXPECT_EQ(messages().value(0), damagedMessage(path(QStringLiteral("s.qsz"))));
    }
}

TEST_F(Sections, SheetDocumentWithoutRecordedEndIsDroppedAndTheReadGoesOn)
{
    // Header and version are written out because current() puts 36 in the file, and this case
    // needs version 30.
    FileBuilder b;
    b.header();
    // Tag 37 opens the sheet document and has nothing behind it. Tag 38 with the value 3 follows
    // directly, so the flag arrives if reading resumes right after tag 37.
    b.i16(17).i16(30).i16(37).i16(38).i16(3).i16(-11);
    ASSERT_EQ(read(b.bytes()), -1);
    EXPECT_EQ(CADModule::gCadPartCount, 0);   // the sheets are dropped
    EXPECT_EQ(gGaiyouFlag, 3);   // the stream goes on behind the tag
}

// ---- settings-only read ---------------------------------------------------------

class SettingsOnlyRead : public DrawingFileTest {
protected:
    // Writes a whole outline, tag 27. Of its six closing numbers the first three belong to Tategu
    // and the others, 2400, 150 and last, to Gaiheki.
    static void outline(FileBuilder& b, const QString& name, int16_t last)
    {
        b.i16(27).text(name).texts(15).f32(4).f32(600).f32(9000).f32(6200).f32(3400).f32(400).f32(0);
        b.texts(9).i16(0).i16(-1).i16(0).i16(2400).i16(150).i16(last);
    }
};

TEST_F(SettingsOnlyRead, TakesOutlineAndExtraSettingsAndDeletesTheFile)
{
    const int16_t room = makeElement(1, ObjKind::Room);
    FileBuilder b;
    b.header();
    outline(b, QStringLiteral("改修工事"), 9);
    b.i16(99);   // unknown: only its tag
    // Tag 38 sets gGaiyouFlag. Finding 6 there later shows that the unknown tag 99 cost two bytes
    // and no more.
    b.i16(38).i16(6);
    b.i16(74).i32(4).text(QStringLiteral("雨樋")).i32(-1).text(QString());
    // A short outline after the whole one keeps the last three numbers.
    b.i16(8).texts(14, QStringLiteral("s")).f32(4).f32(600).f32(9000).f32(6200).f32(3400).f32(400).f32(0);
    b.texts(9).i16(7).i16(7).i16(7);
    const QString p = put(QStringLiteral("物件.qsd"), b.bytes());
    // The call returns nothing, so an empty message list is the sign that it worked.
    CommonETCModule::ReadDrawingSettings(p);
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(p));
    EXPECT_EQ(gGaiyou.Text[0], QStringLiteral("s"));
    EXPECT_EQ(gGaiyou.Gaiheki, (std::array<int16_t, 3>{2400, 150, 9}));
    EXPECT_EQ(gGaiyou.Tategu, (std::array<int16_t, 3>{7, 7, 7}));
    EXPECT_EQ(gGaiyouFlag, 6);
    EXPECT_EQ(gHafuSetting, QStringLiteral("雨樋"));
    EXPECT_EQ(Drawlinks[1].First, room);   // the drawing itself is not reset
}

TEST_F(SettingsOnlyRead, DebugModeKeepsTheFile)
{
    gDebug = -1;
    FileBuilder b;
    outline(b, QStringLiteral("x"), 1);
    const QString p = put(QStringLiteral("物件.qsd"), b.bytes());
    CommonETCModule::ReadDrawingSettings(p);
    // The flag is global and is put back before the checks, so later tests run with the normal
    // setting.
    gDebug = 0;
    EXPECT_TRUE(QFileInfo::exists(p));
    EXPECT_EQ(gGaiyou.Text[0], QStringLiteral("x"));
}

TEST_F(SettingsOnlyRead, FailuresShowTheMessageAndChangeNothing)
{
    // Recognisable values are set first, so that any partial takeover by a failed read would show.
    gGaiyou.Text[0] = QStringLiteral("元の工事");
    gGaiyouFlag = 2;
    CommonETCModule::ReadDrawingSettings(path(QStringLiteral("物件.qsd")));
    EXPECT_EQ(messages(), QStringList{QStringLiteral("読み込みに失敗しました\nファイルが見つかりません。\n「")
                                      + path(QStringLiteral("物件.qsd")) + QStringLiteral("」")});

    FileBuilder b;
    b.i16(38).i16(5);
    outline(b, QStringLiteral("途中"), 1);
    const QByteArray whole = b.bytes();
    // Cutting three bytes removes the last number and half of the one before it. Section 38 and
    // the outline's texts are still complete, so the unchanged flag 2 shows that nothing is stored
    // until the whole file has been read.
    const QString p = put(QStringLiteral("物件.qsd"), whole.left(whole.size() - 3));
    CommonETCModule::ReadDrawingSettings(p);
    // The list was not cleared after the missing file, so the second message belongs to the cut
    // one.
    EXPECT_EQ(messages().size(), 2);
    EXPECT_TRUE(QFileInfo::exists(p));
    EXPECT_EQ(gGaiyou.Text[0], QStringLiteral("元の工事"));
    EXPECT_EQ(gGaiyouFlag, 2);
}
