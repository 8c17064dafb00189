// Save and read of whole drawings: round trips, the container layout and the
// failures the user sees.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QFileDevice>
#include <QFileInfo>

#include "model3d/store/texture_maps.h"
#include "file/drawing_file_fixture.h"
#include "plan/model/design_outline.h"
#include "model3d/store/pers_view_module.h"
#include "plan/model/drawing_file_sections.h"
#include "platform/io/binstream.h"
#include "file/foreign_files.h"
#include "sheets/document/cad_module.h"
#include "plan/geometry/layer_codes.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/exterior_textures.h"
#include "plan/model/grid_table.h"
#include "plan/model/storeys.h"
#include "plan/model/naikan_tables.h"
#include "elements/structure/roofs/yane_module.h"
#include "elements/structure/gridlines/hojyo_module.h"

namespace {

// Reads a signed 16-bit number, low byte first. The uint8_t casts keep bytes from 0x80 up from
// being sign-extended into the high half, and the last cast restores the sign: F5 FF gives 0xFFF5,
// which is -11, the end tag. The offset is 0-based, while positions stored in the file are
// 1-based, so callers subtract 1. Both bytes must lie inside the array.
int16_t le16(const QByteArray& b, qsizetype at)
{
    return int16_t(uint16_t(uint8_t(b[at])) | uint16_t(uint8_t(b[at + 1])) << 8);
}

// The 32-bit counterpart of le16, used for recorded positions and the state word. The shifts are
// done in uint32_t so that a top byte of 0x80 or more does not run into the sign bit of an int.
int32_t le32(const QByteArray& b, qsizetype at)
{
    return int32_t(uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
                   uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24);
}

} // namespace

// Gives the tests a drawing that puts recognisable values into many tables at once, so that a
// section that is skipped, shifted or read into the wrong slot shows up as a difference. The tests
// below rely on particular numbers and texts set here, so a change to one has to be followed
// there.
class DrawingRoundTrip : public DrawingFileTest {
protected:
    // Rooms, walls, fittings, fixtures, stairs and dimensions on each storey;
    // roofs, roof items, part and site objects, foundations; and settings.
    void buildHouse()
    {
        for (int16_t s = 1; s <= 3; ++s) {
            gCurLayer = CommonVozurModule::MakeLayerCode(int16_t(s), s);
            // Shifts each storey's coordinates so that storeys mixed up on reading compare
            // unequal: the room of storey 2 runs from x = 2000 to 5640.
            const int32_t o = s * 1000;
            const int16_t room = makeElement(s, ObjKind::Room, 3);
            setPoints(room, {{o, o}, {o + 3640, o}, {o + 3640, o + 2730}, {o, o + 2730}});
            // A node and its kind record are separate: points and links sit in gDrawNode, and
            // RecIndex leads to the record in the table of that kind.
            RoomRec& rr = gRoomRec[gDrawNode[room].RecIndex];
            rr.RoomName = QStringLiteral("洋室%1").arg(s);
            rr.LabelText = QStringLiteral("洋室 6帖");
            // The area of the outline above in square millimetres: 3640 * 2730 = 9937200.
            // FloorArea below is the same area in square metres, rounded.
            rr.Area = 9.9372e6;
            rr.Flags = 0x31;
            rr.FloorArea = 9.94f;

            const int16_t wall = makeElement(CommonETCModule::GetKabeListOfStorey(s), ObjKind::Kabe);
            setPoints(wall, {{o, o}, {o + 3640, o}});
            KabeRec& kr = gKabeRec[gDrawNode[wall].RecIndex];
            // redim takes the upper index, as setPoints shows, so this makes entries 0 to 2. Just
            // one is filled, and a different one in Heights2, so that swapped lists or entries
            // shifted by one do not compare equal.
            kr.Heights1.redim(2);
            kr.Heights1[0] = 2400 + s;
            kr.Heights2.redim(2);
            kr.Heights2[1] = 2700;

            const int16_t door = makeElement(CommonETCModule::GetTateguListOfStorey(s), ObjKind::Tategu, 9);
            setPoints(door, {{o + 100, o}, {o + 880, o}});
            TateguRec& tr = gTateguRec[gDrawNode[door].RecIndex];
            // The line break inside the name has to come back from the file as it is.
            tr.Name = QStringLiteral("片開き\n扉");
            // Matches the two points of the fitting: 880 - 100 = 780.
            tr.Width = 780;
            tr.NameText = QStringLiteral("WD1");

            const int16_t fix = makeElement(s, ObjKind::Bihin, 12);
            setPoints(fix, {{o, o}, {o + 600, o}, {o + 600, o + 600}, {o, o + 600}});
            gBihinRec[gDrawNode[fix].RecIndex].Width = 600;

            const int16_t stairs = makeElement(s, ObjKind::Kaidan, 1);
            setPoints(stairs, {{o, o}, {o + 910, o}, {o + 910, o + 1820}, {o, o + 1820}});

            const int16_t dim = makeElement(s, ObjKind::Sunpou);
            setPoints(dim, {{o, o - 500}, {o + 3640, o - 500}});
            gSunpouRec[gDrawNode[dim].RecIndex].Text = QStringLiteral("3,640");
        }
        // The roof, part and foundation elements go to the lists above the storeys, 10, 11, 12 and
        // 14. List 13 stays empty here; DerivedRoofLinesAreFreedAndTheFileStaysStable fills it
        // itself.
        const int16_t noki = makeElement(10, ObjKind::Noki);
        setPoints(noki, {{0, 0}, {9000, 0}, {9000, 8000}, {0, 8000}});
        gNokiRec[gDrawNode[noki].RecIndex].Pitch = 4.0f;
        const int16_t plane = makeElement(10, ObjKind::YanePlane, 2);
        setPoints(plane, {{0, 0}, {9000, 0}, {4500, 4000}});
        // A reference from one node to another by index. It holds after reading only if nodes keep
        // their numbers, which the comparison of the whole node table checks.
        gDrawNode[plane].Source = noki;
        YanePlaneRec& yr = gYaneRec[gDrawNode[plane].RecIndex];
        yr.Pitch = 0.4;
        yr.PlaneB = -1.0;
        makeElement(10, ObjKind::YaneLine);
        makeElement(12, ObjKind::Douma);
        makeElement(12, ObjKind::Entotu);
        makeElement(12, ObjKind::RoofWind);
        const int16_t part = makeElement(11, ObjKind::Buhin);
        // The doubled backslash is one character in the name, so this is also a text with a
        // path-like separator.
        gBuhinRec[gDrawNode[part].RecIndex].PartName = QStringLiteral("外構部品\\門柱");
        makeElement(11, ObjKind::Site);
        const int16_t kiso = makeElement(14, ObjKind::Kiso);
        setPoints(kiso, {{0, 0}, {9000, 0}});
        // The side tables run parallel to the record tables and are sized from their Max. This has
        // to come after the elements are made, as Max would otherwise be that of the table before
        // it grew.
        gSiteSub.redim(gSiteRec.Max);
        gSiteSub[0].FillColor = 0x00FF00;
        YaneModule::InitYaneAttrTable(gNokiRec.Max);
        YaneModule::InitYaneAttrTableB(gYaneRec.Max);
        gRoofWindText.redim(gRoofWindRec.Max);
        gRoofWindText[0].Text = QStringLiteral("天窓");
        gBihinSub.redim(gBihinRec.Max);
        // The lowest 16-bit value, at the edge of what a 2-byte field can hold.
        gBihinSub[1] = -32768;

        gGaiyou.Text[0] = QStringLiteral("山田邸新築工事");
        // Slots 0 and 15 are filled and those between left alone, so a text that moves to a
        // neighbouring slot is noticed.
        gGaiyou.Text[15] = QStringLiteral("備考");
        gGaiyou.Gaiheki = {2700, 150, 3};
        gGaiyouFlag = 4;
        gNorthAngle = 12.5f;
        gAreaTexts[3] = QStringLiteral("29.81");
        gInitSettingRec.FileName = QStringLiteral("標準.bsd");
        gInitSettingRec.ListA.redim(2);
        gInitSettingRec.ListA[1] = 7;
        gInitSettingRec.Entries.redim(1);
        gInitSettingRec.Entries[1].Text2 = QStringLiteral("床");
        gKaiLayers[2].Count = 2;
        // Upper index 1 gives two entries, in step with Count = 2. Entry 0 keeps its default, so
        // empty and filled entries are both written.
        gKaiLayers[2].Values.redim(1);
        gKaiLayers[2].Values[1] = 450;
        gKaiLayers[2].Names.redim(1);
        gKaiLayers[2].Names[1] = QStringLiteral("中二階");
        // The zeros in the middle keep the two values apart: a reader that is off by one puts 2.25
        // somewhere other than index 3.
        gExtraSingles = {1.5f, 0, 0, 2.25f};
        gHafuSetting = QStringLiteral("破風");
        gNoDrawMune = -1;
        gExtraLongB = 123456;
        gNaikanExtraTex[2] = QStringLiteral("枠.bmp");
        gWallPartsFile = QStringLiteral("wallparts.ini");
        gNaikanTexName.redim(2);
        gNaikanTexIndex.redim(2);
        gNaikanTexName[1] = QStringLiteral("和室");
        gNaikanTexSets[6][5] = QStringLiteral("畳.bmp");
        gNaikanEtcTex.redim(3);
        gNaikanEtcTex[0] = QStringLiteral("建具.bmp");
        gBukkenSheetCount = 1;
        gBukkenSheet.redim(1);
        gBukkenSheet[0].SheetName = QStringLiteral("居間");
        gBukkenSheet[0].Quantity = 3.5f;
        gFaceMarks.redim(1);
        gFaceMarkCapacity = 1;
        gFaceMarkCount = 1;
        // LookupMark(7, 6, 3) later finds this mark by owner, markType and serial, in that order.
        // The three numbers differ so that mixed-up fields would miss it.
        gFaceMarks[0] = FaceMarkRec{.inUse = -1, .owner = 7, .serial = 3, .markType = 6, .face = 12, .map = 2};
        NaikanModule::ResizeRoomInteriorTables(gRoomRec.Max);
        gNaikanRooms[2].MouldingHeight = 35;
        NaikanModule::ResizeFixtureInteriorTable(gBihinRec.Max);
        gNaikanBihin[1].Text = QStringLiteral("吊戸棚");
        // Payloads of subsystems that keep their own sections.
        // The texture-map list: one listed map in a table of capacity 5.
        TDModule::ClearTextureMaps();
        gTDTextureMap.redim(5);
        gTDMapAttr.redim(5);
        gTDMapPath.redim(5);
        gTDTextureMapMax = 5;
        gTDTextureMapCount = 1;
        gTDTextureMap[0].name = QStringLiteral("色\\白.bmp");
        // A sheet book whose page holds a line.
        CADModule::ResetSheetDocument();
        // The page "平面図:ページ1" is looked up by the book's name, so the book has to exist before the
        // part can be found and selected.
        const int16_t book = CADModule::FindOrAddBook(QStringLiteral("平面図"));
        CADModule::gCadBook[book].Paper = QStringLiteral("0092");
        CADModule::SelectPart(CADModule::FindPart(QStringLiteral("平面図:ページ1")));
        // The line is expected later as element 0 of that page, so the page must be selected
        // before this call. Its end x of 1440 is checked after reading.
        CADModule::AddLineElement({0, 0}, {1440, 567}, 2, 0xFF, 0);
        // Section 40 is held as raw bytes with a Present flag. The payload is 13 * 20 = 260 bytes
        // of 0x01.
        KeptSectionOf(40) = {true, QByteArray(13 * 20, '\x01')};
        // The first line added is the grid line, and the round trip expects the label "1" on entry
        // 0, so these two calls must keep their order.
        HojyoModule::AddHojyoLine({1000, 0}, {1000, 8000}, 1, HojyoModule::kGridLine);
        HojyoModule::AddHojyoLine({0, 0}, {500, 700}, 2, HojyoModule::kAuxLine);
        // Three saved views with thumbnails.
        for (int i = 0; i < 3; ++i) {
            TDViewSettings cam;
            // Each view gets its own camera, counted from 1 on lookup: view 2 is made with i = 1
            // and has CameraX 2000.
            cam.CameraX = 1000 * (i + 1);
            cam.CameraY = -500;
            cam.ViewAngle = 0.5 * i;
            const int16_t id = PersViewModule::AddPersView(cam);
            QImage thumb(64, 48, QImage::Format_RGB32);
            // The red part tells the thumbnails apart. View 3 is made with i = 2, so its colour is
            // (20, 20, 30), or 0x14141E.
            thumb.fill(QColor(10 * i, 20, 30));
            PersViewModule::SetPersViewThumbnail(id, thumb);
        }
    }
};

// Saves the full house, clears the model, reads the file back and compares, then writes what was
// read and compares bytes. The two calls report success differently: WriteDrawingFile returns 0 or
// an error number, ReadDrawingFile returns -1 for success and 0 for failure.
TEST_F(DrawingRoundTrip, SavedReadAndSavedAgainIsByteIdenticalAndNotModified)
{
    buildHouse();
    // Plain auto makes values of their own instead of references to the globals. They have to be
    // taken before the model is reset below, or there would be nothing left to compare with.
    const auto nodes = gDrawNode;
    const auto rooms = gRoomRec.Rec;
    const auto walls = gKabeRec.Rec;
    const auto fittings = gTateguRec.Rec;
    const auto dims = gSunpouRec.Rec;
    const auto lists = Drawlinks;
    const auto layers = gKaiLayers;
    const GaiyouRec gaiyou = gGaiyou;
    const InitSettingRec init = gInitSettingRec;
    const auto textures = gTextureTable;
    const auto hojyo = gHojyoLines;

    const QString a = path(QStringLiteral("house.qsz"));
    const QString b = path(QStringLiteral("again.qsz"));
    ASSERT_EQ(FileIOModule::WriteDrawingFile(a, false), 0);
    EXPECT_EQ(CommonModule::IsModifiedSinceSave(), 0);

    // Empties the model first, so that a section the reader leaves out cannot pass on values still
    // there from buildHouse.
    FileIOModule::ResetFileSections();
    FileIOModule::InitDrawingData();
    ASSERT_EQ(FileIOModule::ReadDrawingFile(a, -1), -1) << messages().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(CommonModule::IsModifiedSinceSave(), 0);
    EXPECT_EQ(CommonModule::IsModifiedSinceBackup(), 0);
    EXPECT_EQ(gFileVersion, 36);
    // 0x4000 is the flags word of an ordinary drawing; a remodel drawing has 0x2000 added to it.
    EXPECT_EQ(gFileFlags, 0x4000);

    EXPECT_TRUE(gDrawNode == nodes);
    EXPECT_TRUE(gRoomRec.Rec == rooms);
    EXPECT_TRUE(gKabeRec.Rec == walls);
    EXPECT_TRUE(gTateguRec.Rec == fittings);
    EXPECT_TRUE(gSunpouRec.Rec == dims);
    for (int l = 0; l < 15; ++l)
        EXPECT_EQ(Drawlinks[l], lists[l]) << "list " << l;
    // The loop above covers lists 0 to 14, with list 0 being the chain of free nodes. List 15 has
    // no elements and must come back in its default state.
    EXPECT_EQ(Drawlinks[15], DrawLink{});
    EXPECT_TRUE(gKaiLayers == layers);
    EXPECT_TRUE(gGaiyou == gaiyou);
    EXPECT_TRUE(gInitSettingRec == init);
    EXPECT_TRUE(gTextureTable == textures);
    EXPECT_TRUE(gHojyoLines == hojyo);
    EXPECT_EQ(gHojyoLines[0].Label, QStringLiteral("1"));
    EXPECT_EQ(gGaiyouFlag, 4);
    EXPECT_EQ(gNorthAngle, 12.5f);
    EXPECT_EQ(gExtraSingles[3], 2.25f);
    EXPECT_EQ(gNoDrawMune, -1);
    EXPECT_EQ(gExtraLongB, 123456);
    EXPECT_EQ(gHafuSetting, QStringLiteral("破風"));
    EXPECT_EQ(gNaikanTexName[1], QStringLiteral("和室"));
    EXPECT_EQ(gBukkenSheet[0].SheetName, QStringLiteral("居間"));
    EXPECT_EQ(gFaceMarkCapacity, 1);
    EXPECT_EQ(gFaceMarkCount, 1);
    EXPECT_EQ(TDMarkModule::LookupMark(7, 6, 3), 0);
    EXPECT_EQ(gFaceMarks[0].face, 12);
    EXPECT_EQ(gFaceMarks[0].map, 2);
    ASSERT_EQ(PersViewModule::CountPersViews(), 3);
    EXPECT_EQ(PersViewModule::GetPersViewCamera(2).CameraX, 2000);
    EXPECT_EQ(gPersViews[3].Width, 64);
    // A 64 by 48 thumbnail has 3072 pixels, and the table holds one entry more.
    EXPECT_EQ(gPersViews[3].Pixels.size(), 64u * 48u + 1u);
    // Index 64 * 47 = 3008 starts the last of the 48 rows, so a picture cut short is noticed. The
    // value is the fill colour of view 3 without an alpha byte, blue lowest.
    EXPECT_EQ(gPersViews[3].Pixels[64 * 47], 0x14141Eu);
    EXPECT_EQ(gSiteSub[0].FillColor, 0x00FF00);
    const int16_t page = CADModule::FindPart(QStringLiteral("平面図:ページ1"));
    ASSERT_GE(page, 0);
    EXPECT_EQ(CADModule::gCadBook[0].Paper, QStringLiteral("0092"));
    // A page element is a type plus an index into the table of that type, so the line's
    // coordinates are reached through Record.
    const CADModule::CadElemRef line = CADModule::gCadPart[page].Elems[0];
    EXPECT_EQ(line.Type, CADModule::kCadEntryLine);
    EXPECT_EQ(CADModule::gCadLine[line.Record].x2, 1440);

    // A normal save renumbers the sheet records, a backup writes them as they
    // are: the backup of what was read is the same file but for its state word.
    ASSERT_EQ(FileIOModule::WriteDrawingFile(b, true), 0);
    QByteArray again = slurp(b);
    ASSERT_EQ(again.size(), slurp(a).size());
    EXPECT_EQ(le32(again, 2 + 20 * 4), 2);
    // Clearing the low byte is enough, as the word was just checked to be 2 and its other three
    // bytes are 0. The size check above keeps this index inside the array.
    again[2 + 20 * 4] = 0;
    EXPECT_EQ(slurp(a), again);
}

// Walks the raw bytes of a saved file. It starts with a 2-byte tag 0 and 21 positions of 4 bytes,
// so entry n lies at offset 2 + n * 4. Recorded positions are 1-based and point at a section's
// tag: position p has its tag at offset p - 1 and its payload from p + 1.
TEST_F(DrawingRoundTrip, ContainerLayout)
{
    buildHouse();
    const QString p = path(QStringLiteral("layout.qsz"));
    ASSERT_EQ(FileIOModule::WriteDrawingFile(p, false), 0);
    const QByteArray f = slurp(p);
    // The header takes 2 + 21 * 4 = 86 bytes and the directory 2 + 2 + 63 * 4 = 256, so a file
    // with contents must be longer than both together.
    ASSERT_GT(f.size(), 86 + 256);
    EXPECT_EQ(le16(f, 0), 0);
    EXPECT_EQ(le32(f, 2), 1);            // entry 0: the header itself
    EXPECT_EQ(le32(f, 2 + 20 * 4), 0);   // state word: finished, not a backup
    // Entry 19 leads to the directory, which has its tag 20, its upper index 62 and then 63
    // positions. Directory entry k is therefore at offset dirPos + 3 + k * 4.
    const int32_t dirPos = le32(f, 2 + 19 * 4);
    EXPECT_EQ(le16(f, dirPos - 1), 20);
    EXPECT_EQ(le16(f, dirPos + 1), 62);
    EXPECT_EQ(le32(f, dirPos + 3), 1);   // directory entry 0 in the final image
    const int32_t versionPos = le32(f, 2 + 17 * 4);
    EXPECT_EQ(le16(f, versionPos - 1), 17);
    EXPECT_EQ(le16(f, versionPos + 1), 36);
    // Every recorded position holds its own tag.
    for (int tag = 0; tag < 19; ++tag)
        if (const int32_t at = le32(f, 2 + tag * 4))
            EXPECT_EQ(le16(f, at - 1), tag) << tag;
    // Directory entry k belongs to tag 20 + k, which covers tags 21 to 82. A position of 0 means
    // that the section was not written, so it is passed over.
    for (int k = 1; k <= 62; ++k)
        if (const int32_t at = le32(f, dirPos + 3 + k * 4))
            EXPECT_EQ(le16(f, at - 1), 20 + k) << 20 + k;
    // The end tag is the last two bytes; nothing may follow it.
    EXPECT_EQ(le16(f, f.size() - 2), -11);

    // A backup keeps bit 1 of the state word and leaves the stamps alone.
    CommonModule::BumpChangeStamp(StampTag::Room);
    const QString bak = path(QStringLiteral("バックアップ.bak"));
    ASSERT_EQ(FileIOModule::WriteDrawingFile(bak, true), 0);
    EXPECT_EQ(le32(slurp(bak), 2 + 20 * 4), 2);
    EXPECT_EQ(CommonModule::IsModifiedSinceSave(), -1);
}

// Section 39: the upper indexes before the record, the record's own a and b
// and its lists say the same; saves of the older form (-1 and unsized lists)
// still read.
TEST_F(DrawingRoundTrip, InitialSettingsAreWrittenInOneFormAndBothFormsRead)
{
    FileIOModule::ResetFileSections();
    FileIOModule::InitDrawingData();
    const InitSettingRec fresh = gInitSettingRec;
    platform::BinaryWriter mem = platform::BinaryWriter::toMemory();
    ASSERT_TRUE(DrawingFileSections::WriteSettingsSection(mem, 39));
    const QByteArray b = mem.data();
    // The offsets below hold only for an empty name, which takes just its 2-byte length at offset
    // 4. A longer one would move everything after it, hence the hard stop. The number list then
    // starts at 10 and its single value ends at 21, so the ten numbers fill 22 to 41 and the entry
    // list starts at 42.
    ASSERT_EQ(le16(b, 4), 0);        // no file name
    EXPECT_EQ(le16(b, 0), 0);        // upper index a
    EXPECT_EQ(le16(b, 2), 0);        // upper index b
    EXPECT_EQ(le16(b, 8), 0);        // the record's a
    EXPECT_EQ(le16(b, 10), 1);       // its number list: one entry
    EXPECT_EQ(le32(b, 12), 1);
    EXPECT_EQ(le16(b, 40), 0);       // the record's b, last of its ten numbers
    EXPECT_EQ(le16(b, 42), 1);       // its entry list: one entry
    EXPECT_EQ(le32(b, 44), 1);

    // A new drawing saved and read keeps the record as it was.
    const QString p = path(QStringLiteral("new.qsz"));
    ASSERT_EQ(FileIOModule::WriteDrawingFile(p, false), 0);
    // Changes the record in memory so that the comparison with fresh depends on the read putting
    // the saved value back.
    gInitSettingRec.Kouhou = 2;
    ASSERT_EQ(FileIOModule::ReadDrawingFile(p, -1), -1);
    EXPECT_TRUE(gInitSettingRec == fresh);

    // The older form.
    platform::BinaryWriter old = platform::BinaryWriter::toMemory();
    old.writeInteger(-1);
    old.writeInteger(-1);
    old.writeText(QStringLiteral("標準.bsd"));
    old.writeInteger(2);
    old.writeInteger(0);
    old.writeInteger(0);   // a list never sized
    for (int i = 0; i < 10; ++i)
        old.writeInteger(0);
    old.writeInteger(0);
    const QByteArray o = old.data();
    platform::BinaryReader in = platform::BinaryReader::fromBytes(o);
    DrawingFileSections::ReadInitSetting(in);
    // The reader must use up exactly these bytes. In a whole file, one that stops early or late
    // would take the wrong word for the next tag.
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(gInitSettingRec.FileName, QStringLiteral("標準.bsd"));
    EXPECT_EQ(gInitSettingRec.Kouhou, 2);
    // Written again, it takes the one form.
    platform::BinaryWriter again = platform::BinaryWriter::toMemory();
    // The indexes read as -1 are now written as 0, the same as for a new drawing.
    ASSERT_TRUE(DrawingFileSections::WriteSettingsSection(again, 39));
    EXPECT_EQ(le16(again.data(), 0), 0);
    EXPECT_EQ(le16(again.data(), 2), 0);
}

TEST_F(DrawingRoundTrip, OmittedSheetSectionLeavesItsMarkersTogether)
{
    buildHouse();
    const QString p = path(QStringLiteral("nosheet.qsz"));
    // A request for one save: the writer sets it back to 0, so the next save has the sheets again
    // unless the flag is set anew.
    gOmitSheetSection = 1;
    ASSERT_EQ(FileIOModule::WriteDrawingFile(p, false), 0);
    EXPECT_EQ(gOmitSheetSection, 0);
    const QByteArray f = slurp(p);
    // The six bytes are the words -1, -2 and -3, low byte first, with nothing between them.
    EXPECT_TRUE(f.contains(QByteArray::fromHex("fffffeff" "fdff")));
    const int32_t dirPos = le32(f, 2 + 19 * 4);
    // Directory entry 17 stands for section 20 + 17 = 37.
    EXPECT_EQ(le32(f, dirPos + 3 + 17 * 4), 0);   // no position for section 37

    // The flag is cleared after a failed write too.
    gOmitSheetSection = 1;
    EXPECT_NE(FileIOModule::WriteDrawingFile(path(QStringLiteral("no/such/folder.qsz")), false), 0);
    EXPECT_EQ(gOmitSheetSection, 0);
}

TEST_F(DrawingRoundTrip, NewDrawingForgetsTheSectionsKeptFromTheLastOne)
{
    buildHouse();
    const QString p = path(QStringLiteral("kept.qsz"));
    ASSERT_EQ(FileIOModule::WriteDrawingFile(p, false), 0);
    ASSERT_TRUE(FileIOModule::ReadDrawingFile(p, false));
    // Makes sure that the sheet book was really read, so that the checks after InitDrawingData
    // have something to lose.
    ASSERT_EQ(CADModule::FindBook(QStringLiteral("平面図")), 0);

    FileIOModule::InitDrawingData();
    for (int16_t tag : {40, 42, 52})
        EXPECT_FALSE(KeptSectionOf(tag).Present) << "section " << tag;
    EXPECT_EQ(PersViewModule::CountPersViews(), 0);
    EXPECT_EQ(CADModule::gCadBookCount, 0);
    const QString fresh = path(QStringLiteral("fresh.qsz"));
    ASSERT_EQ(FileIOModule::WriteDrawingFile(fresh, false), 0);
    // "0092" is the paper text that buildHouse gave the sheet book, and it must not reach the file
    // of a new drawing.
    EXPECT_FALSE(slurp(fresh).contains(QByteArray("0092")));
}

TEST_F(DrawingRoundTrip, DerivedRoofLinesAreFreedAndTheFileStaysStable)
{
    buildHouse();
    // Made after the whole house, as the sole element of list 13. The read drops it and puts its
    // node on the free chain, so the node index is what the next AddDrawLink hands out.
    const int16_t join = makeElement(13, ObjKind::YaneJoin);
    setPoints(join, {{0, 0}, {100, 100}});
    const QString a = path(QStringLiteral("a.qsz"));
    ASSERT_EQ(FileIOModule::WriteDrawingFile(a, false), 0);
    ASSERT_EQ(FileIOModule::ReadDrawingFile(a, -1), -1);
    EXPECT_EQ(Drawlinks[13], DrawLink{});
    EXPECT_EQ(Drawlinks[0].First, join);   // back on the free chain
    EXPECT_EQ(CommonModule::IsModifiedSinceSave(), 0);
    // The slot is handed out again instead of a fresh one.
    EXPECT_EQ(CommonETCModule::AddDrawLink(1), join);

    // Reads the file again because AddDrawLink has just changed the drawing. The comparison is
    // between b and c, not with a, which was written while the join element was still there.
    ASSERT_EQ(FileIOModule::ReadDrawingFile(a, -1), -1);
    const QString b = path(QStringLiteral("b.qsz"));
    const QString c = path(QStringLiteral("c.qsz"));
    ASSERT_EQ(FileIOModule::WriteDrawingFile(b, false), 0);
    ASSERT_EQ(FileIOModule::ReadDrawingFile(b, -1), -1);
    // A backup keeps the sheet records where the normal save put them.
    ASSERT_EQ(FileIOModule::WriteDrawingFile(c, true), 0);
    QByteArray again = slurp(c);
    ASSERT_GT(again.size(), 2 + 20 * 4);
    again[2 + 20 * 4] = 0;   // the state word of a backup
    EXPECT_EQ(slurp(b), again);
}

TEST_F(DrawingRoundTrip, LargeNodeTableIsReadWhole)
{
    // Each polygon has its own x, so nodes that are lost or exchanged make the tables differ.
    for (int i = 0; i < 1500; ++i) {
        const int16_t n = makeElement(1, ObjKind::Polygon);
        setPoints(n, {{i, 0}, {i, 10}});
    }
    // Stops the test if the table did not grow large, since the rest would then prove nothing
    // about large tables.
    ASSERT_GE(gDrawNodeMax, 1000);
    const auto nodes = gDrawNode;
    const QString p = path(QStringLiteral("big.qsz"));
    ASSERT_EQ(FileIOModule::WriteDrawingFile(p, false), 0);
    ASSERT_EQ(FileIOModule::ReadDrawingFile(p, -1), -1);
    EXPECT_TRUE(gDrawNode == nodes);
    EXPECT_EQ(Drawlinks[1].Count, 1500);
}

// ---- failures ------------------------------------------------------------------

TEST_F(DrawingRoundTrip, MissingFileShowsOpenFailureAndKeepsTheDrawing)
{
    // The drawing in memory must outlive a file that cannot be opened, unlike a damaged file,
    // which leaves an empty drawing.
    buildHouse();
    const int16_t rooms = Drawlinks[1].Count;
    const QString p = path(QStringLiteral("nothere.qsz"));
    EXPECT_EQ(FileIOModule::ReadDrawingFile(p, -1), 0);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages()[0], QStringLiteral("「") + p + QStringLiteral("」を開くことができません\nファイルが見つかりません。"));
    // Masks the button value because the icon is one part of it, combined with the choice of
    // buttons.
    EXPECT_EQ(ui->calls[0].msgBox.buttons & vb::vbCritical, vb::vbCritical);
    EXPECT_EQ(Drawlinks[1].Count, rooms);

    // Without messages nothing is shown.
    EXPECT_EQ(FileIOModule::ReadDrawingFile(p, 0), 0);
    // The recorded calls were not cleared, so the count still being 1 shows that the second read
    // added no message.
    EXPECT_EQ(messages().size(), 1);
}

// Each case is a good file with one thing spoilt. The reader must refuse it with a single message
// and leave an empty drawing instead of a partly read one.
TEST_F(DrawingRoundTrip, DamagedFilesFailAndLeaveAnEmptyDrawing)
{
    buildHouse();
    const QString good = path(QStringLiteral("good.qsz"));
    ASSERT_EQ(FileIOModule::WriteDrawingFile(good, false), 0);
    const QByteArray f = slurp(good);
    const int32_t dirPos = le32(f, 2 + 19 * 4);
    const int32_t nodesPos = le32(f, 2 + 6 * 4);
    const int32_t linksPos = le32(f, dirPos + 3 + 13 * 4);   // section 33

    QByteArray unfinished = f;
    // State word 1 marks a file whose writing was not finished; a finished save has 0 and a backup
    // 2.
    unfinished[2 + 20 * 4] = 1;
    QByteArray unknownTag = f;
    // The tag is two bytes at linksPos - 1, and the high byte of 33 is already 0, so changing the
    // low byte is enough.
    unknownTag[linksPos - 1] = 100;   // tag 33 becomes 100
    QByteArray endTag = f;
    endTag[linksPos - 1] = 12;        // a tag that ends only older files
    QByteArray lyingCount = f;
    // The tag takes offsets nodesPos - 1 and nodesPos, so the count begins at nodesPos + 1, low
    // byte first. The file holds far fewer nodes than it then claims.
    lyingCount[nodesPos + 1] = char(0x30);   // node table upper index 0x7530 = 30000
    lyingCount[nodesPos + 2] = char(0x75);
    QByteArray badLink = f;
    // Draw list 1's first node far outside the table.
    badLink[linksPos + 1 + 2 + 4] = char(0x10);
    // Together with the byte before it, this makes the number 0x2710 = 10000.
    badLink[linksPos + 1 + 2 + 5] = char(0x27);

    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"cut in a payload", f.left(f.size() / 2)},
        {"cut at a section start", f.left(linksPos - 1)},
        {"cut before the end tag", f.left(f.size() - 2)},
        {"unfinished write", unfinished},
        {"unknown tag", unknownTag},
        {"end tag in a current file", endTag},
        {"lying count", lyingCount},
        {"list head outside the table", badLink},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui->calls.clear();
        // Fills the model again for each case, as the failed read before has emptied it. Without
        // this the checks for an empty drawing would hold whatever the reader did.
        buildHouse();
        const QString p = put(QStringLiteral("bad.qsz"), c.bytes);
        EXPECT_EQ(FileIOModule::ReadDrawingFile(p, -1), 0);
        ASSERT_EQ(messages().size(), 1);
        EXPECT_EQ(messages()[0], damagedMessage(p));
        // No half-filled store: an empty drawing with reset settings.
        for (int l = 1; l < 16; ++l)
            EXPECT_EQ(Drawlinks[l], DrawLink{}) << l;
        EXPECT_EQ(gRoomRec.Max, 0);
        EXPECT_TRUE(gGaiyou.Text[0].isEmpty());
        EXPECT_EQ(CADModule::gCadBookCount, 0);
        EXPECT_EQ(CADModule::FindPart(QStringLiteral("平面図:ページ1")), -1);
    }
}

TEST_F(DrawingRoundTrip, FilesThatAreNotDrawingsFail)
{
    // Runs the reader over contents of other kinds, both as a file with messages and straight from
    // memory without them. The list loop starts at 1 because list 0 is the free chain, which need
    // not be empty.
    for (const ForeignFile& c : ForeignFiles::All()) {
        SCOPED_TRACE(c.kind);
        ui->calls.clear();
        buildHouse();
        const QString p = put(QStringLiteral("foreign.qsz"), c.bytes);
        EXPECT_EQ(FileIOModule::ReadDrawingFile(p, -1), 0);
        EXPECT_EQ(messages(), QStringList{damagedMessage(p)});
        for (int l = 1; l < 16; ++l)
            EXPECT_EQ(Drawlinks[l], DrawLink{}) << l;
        EXPECT_TRUE(gGaiyou.Text[0].isEmpty());
        EXPECT_EQ(FileIOModule::ReadDrawingData(c.bytes, 0), 0);
    }
    // The smallest drawings still read: a header and one section, of the
    // oldest version and of the current one.
    ui->calls.clear();
    // The words are tag 38 with the value 7, then the end tag. No version section is present, and
    // the reader then takes the version to be 1.
    const QByteArray oldest = ForeignFiles::WithHeader(ForeignFiles::Words({38, 7, -11}));
    EXPECT_EQ(FileIOModule::ReadDrawingData(oldest, -1), -1);
    EXPECT_EQ(gFileVersion, 1);
    EXPECT_EQ(gGaiyouFlag, 7);
    // Here tag 17 gives version 36 before tag 38 brings the value 5.
    const QByteArray current = ForeignFiles::WithHeader(ForeignFiles::Words({17, 36, 38, 5, -11}));
    EXPECT_EQ(FileIOModule::ReadDrawingData(current, -1), -1);
    EXPECT_EQ(gGaiyouFlag, 5);
    EXPECT_TRUE(messages().isEmpty());
}

// The reader's fuzz seeds: those named "not_drawing_" must fail, the
// drawings must read, so each seed starts the fuzzer where its name says.
TEST_F(DrawingRoundTrip, FuzzSeedsReadAsTheirNamesSay)
{
    const QDir corpus(QStringLiteral(VOZUR_SOURCE_DIR "/tests/plan/fuzz_corpus"));
    const QStringList seeds = corpus.entryList(QDir::Files);
    // A wrong path gives an empty list, and the loop would then pass without reading a single
    // seed.
    ASSERT_GE(seeds.size(), 8);
    for (const QString& name : seeds) {
        SCOPED_TRACE(name.toStdString());
        const bool foreign = name.startsWith(QLatin1String("not_drawing_"));
        EXPECT_EQ(FileIOModule::ReadDrawingFile(corpus.filePath(name), 0), foreign ? 0 : -1);
    }
}

TEST_F(DrawingRoundTrip, ReadOnlyTargetFailsAndKeepsTheOldFile)
{
    const QString p = path(QStringLiteral("readonly.qsz"));
    ASSERT_EQ(FileIOModule::WriteDrawingFile(p, false), 0);
    const QByteArray before = slurp(p);
    QFile::setPermissions(p, QFileDevice::ReadOwner);
    // Changes the drawing after the first save, so that a target overwritten in spite of the
    // failure would differ from the bytes kept in before.
    buildHouse();
    const int32_t err = FileIOModule::WriteDrawingFile(p, false);
    // Write access is given back before the checks, because a failing ASSERT leaves the test at
    // once and would skip it.
    QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_NE(err, 0);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].startsWith(QStringLiteral("書き込みに失敗しました。\n")));
    // The fixed first line is 13 characters with its line break, so a longer message has some
    // reason after it.
    EXPECT_GT(messages()[0].size(), 13);
    EXPECT_EQ(slurp(p), before);
    EXPECT_EQ(CommonModule::IsModifiedSinceSave(), -1);
}

TEST_F(DrawingRoundTrip, WriteIntoMissingFolderReportsTheError)
{
    // The writer does not create the folder; it reports the path as not found.
    const int32_t err = FileIOModule::WriteDrawingFile(path(QStringLiteral("gone/x.qsz")), false);
    EXPECT_EQ(err, vb::ErrPathNotFound);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].startsWith(QStringLiteral("書き込みに失敗しました。")));
}

// The user reads why in Japanese and which file it was about.
TEST_F(DrawingRoundTrip, FailedWritesNameTheFileAndTheReasonInJapanese)
{
    const QString readOnly = path(QStringLiteral("readonly.qsz"));
    ASSERT_EQ(FileIOModule::WriteDrawingFile(readOnly, false), 0);
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner);
    // An ordinary file, used below as if it were a folder. That gives the same error as a folder
    // that does not exist.
    const QString notAFolder = put(QStringLiteral("memo.txt"), "memo");
    const struct {
        const char* name;
        QString target;
        int error;
        const char* reason;
    } cases[] = {
        {"missing folder", path(QStringLiteral("gone/x.qsz")), vb::ErrPathNotFound, "パスが見つかりません。"},
        {"a file as the folder", notAFolder + QStringLiteral("/x.qsz"), vb::ErrPathNotFound, "パスが見つかりません。"},
        {"read-only drawing", readOnly, vb::ErrPathFileAccess, "パスまたはファイルにアクセスできません。"},
        {"a folder as the drawing", path(QString()), vb::ErrPathFileAccess, "パスまたはファイルにアクセスできません。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui->calls.clear();
        EXPECT_EQ(FileIOModule::WriteDrawingFile(c.target, false), c.error);
        // Comparing the whole list checks the wording and also that exactly one message was shown.
        // The reasons are narrow literals, so they are decoded as UTF-8 here.
        EXPECT_EQ(messages(), QStringList{QStringLiteral("書き込みに失敗しました。\n") + QString::fromUtf8(c.reason)
                                          + QStringLiteral("\n「") + c.target + QStringLiteral("」")});
    }
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(DrawingRoundTrip, FlagsWordMarksRemodelDrawings)
{
    // Remodel mode adds 0x2000 to the usual 0x4000, which gives 0x6000.
    gRemodelMode = 1;
    const QString p = path(QStringLiteral("remodel.qsz"));
    ASSERT_EQ(FileIOModule::WriteDrawingFile(p, false), 0);
    EXPECT_EQ(gFileFlags, 0x6000);
    const QByteArray f = slurp(p);
    const int32_t dirPos = le32(f, 2 + 19 * 4);
    // Section 28 is directory entry 8, and its flags word follows directly after the 2-byte tag.
    const int32_t flagsPos = le32(f, dirPos + 3 + 8 * 4);   // section 28
    EXPECT_EQ(le16(f, flagsPos + 1), 0x6000);
    // Leaves remodel mode before reading, so the flags expected below do not agree with the mode
    // in force at that moment.
    gRemodelMode = 0;
    ASSERT_EQ(FileIOModule::ReadDrawingFile(p, -1), -1);
    EXPECT_EQ(gFileFlags, 0x6000);
}
