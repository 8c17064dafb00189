// Section 53, the rooms' skirting and moulding records: their bytes, our
// earlier 26-byte records, and tables of a size the reader does not know.
#include <functional>

#include "file/drawing_file_fixture.h"
#include "plan/model/naikan_tables.h"

namespace {

// The bytes go through uint8_t because plain char may be signed: a low byte of 0xFF would
// otherwise extend to -1 and overwrite the high byte. 35 00 gives 53.
int16_t le16(const QByteArray& b, qsizetype at)
{
    return int16_t(uint16_t(uint8_t(b[at])) | uint16_t(uint8_t(b[at + 1])) << 8);
}
int32_t le32(const QByteArray& b, qsizetype at)
{
    return int32_t(uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
                   uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24);
}
// Overwrites four bytes in place, low byte first, so the file length and all other offsets stay as
// they are. The shift works on an unsigned copy, which keeps negative values well defined.
void putLe32(QByteArray& b, qsizetype at, int32_t v)
{
    for (int k = 0; k < 4; ++k)
        b[at + k] = char(uint32_t(v) >> (8 * k) & 0xFF);
}
QByteArray le16Bytes(int16_t v)
{
    QByteArray b(2, '\0');
    b[0] = char(v & 0xFF);
    b[1] = char(uint16_t(v) >> 8);
    return b;
}

// Where a saved file keeps section 53 (0-based, the tag) and where the
// section behind it begins.
struct Section53 {
    qsizetype dirEntries = 0, tag = 0, end = 0;
};
// Header entry 19 holds the 1-based position of the directory, whose entries start 4 bytes in,
// hence -1 + 4 = +3. Entry k belongs to section 20 + k, so section 53 is entry 33 and section 54
// is entry 34.
Section53 locate(const QByteArray& f)
{
    Section53 s;
    const int32_t dirPos = le32(f, 2 + 19 * 4);
    s.dirEntries = dirPos + 3;   // 0-based offset of directory entry 0
    s.tag = le32(f, s.dirEntries + 33 * 4) - 1;
    s.end = le32(f, s.dirEntries + 34 * 4) - 1;   // section 54 follows
    return s;
}

// The file with section 53's payload replaced (or, with nothing, the whole
// section gone), every recorded position behind it moved along.
QByteArray withSection53(QByteArray f, const std::optional<QByteArray>& payload)
{
    const Section53 s = locate(f);
    // A replacement payload keeps the two tag bytes; dropping the section takes the tag away too.
    const qsizetype from = payload ? s.tag + 2 : s.tag;
    const QByteArray put = payload.value_or(QByteArray());
    // For the rooms of these tests the old payload is 2 + 11 * 28 = 310 bytes. With 26-byte
    // records the new one is 2 + 11 * 26 = 288, so delta is -22; without the section it is -312.
    const int32_t delta = int32_t(put.size() - (s.end - from));
    const int32_t tagPos1 = int32_t(s.tag + 1);
    f.replace(from, s.end - from, put);
    // Only positions strictly behind the tag move. Unused entries are 0 and the section's own
    // entry equals tagPos1, so both stay. The second loop still uses the old dirEntries, so the
    // directory has to lie in front of section 53.
    for (int k = 1; k < 20; ++k)
        if (const int32_t v = le32(f, 2 + k * 4); v > tagPos1)
            putLe32(f, 2 + k * 4, v + delta);
    for (int k = 1; k < 63; ++k)
        if (const int32_t v = le32(f, s.dirEntries + k * 4); v > tagPos1)
            putLe32(f, s.dirEntries + k * 4, v + delta);
    // The section's own entry was not moved above and would now point at section 54, so it is set
    // to 0, meaning not recorded.
    if (!payload)
        putLe32(f, s.dirEntries + 33 * 4, 0);
    return f;
}

// n + 1 records of `size` bytes: heights 100 + i and 50 + i, flags byte 4 in
// record 1.
QByteArray records(int16_t n, int size)
{
    // The count word is the highest index, not the number of records: n = 10 is followed by 11
    // records.
    QByteArray b = le16Bytes(n);
    for (int16_t i = 0; i <= n; ++i) {
        QByteArray r(size, '\0');
        r.replace(0, 2, le16Bytes(int16_t(100 + i)));
        r.replace(2, 2, le16Bytes(int16_t(50 + i)));
        if (i == 1)
            r[8] = 4;
        b += r;
    }
    return b;
}

} // namespace

class InteriorRoomsSection : public DrawingFileTest {
protected:
    // Two rooms (records 0 and 1 of a table of 10) and a fixture with text.
    void twoRooms()
    {
        for (int i = 0; i < 2; ++i) {
            const int16_t room = makeElement(1, ObjKind::Room);
            setPoints(room, {{0, 0}, {3640, 0}, {3640, 2730}, {0, 2730}});
        }
        // The fixture goes on the same link as the rooms, which makes three elements there; the
        // size test counts them after each read.
        const int16_t fixture = makeElement(1, ObjKind::Bihin);
        gNaikanBihin[gDrawNode[fixture].RecIndex].Text = QStringLiteral("吊戸棚");
        // The byte counts in the tests rest on this size: index 0 to 10 is 11 records.
        ASSERT_EQ(gRoomRec.Max, 10);
    }
    QByteArray saved()
    {
        const QString p = path(QStringLiteral("rooms.qsz"));
        EXPECT_EQ(FileIOModule::WriteDrawingFile(p, false), 0);
        return slurp(p);
    }
    int16_t read(const QByteArray& bytes) { return FileIOModule::ReadDrawingFile(put(QStringLiteral("r.qsz"), bytes), -1); }
};

TEST_F(InteriorRoomsSection, RoomsAreSavedAs28ByteRecordsAndReadBackWithoutCeilings)
{
    twoRooms();
    gNaikanRooms[1].MouldingHeight = 0;
    gNaikanRooms[1].SkirtingHeight = 120;
    gNaikanRooms[1].Flags = NaikanRoomRec::kTrimSkirtingSolid | NaikanRoomRec::kTrimMouldingSolid;
    // Reserved9 starts at byte 9 of the record, so element 18 is byte 27, the last of the 28.
    gNaikanRooms[1].Reserved9[18] = 0x5A;   // what a drawing brought stays
    // Room 0 gets a ceiling of one polygon with three points, so that the empty lists after the
    // read show that ceilings are neither saved here nor left over from memory.
    TenjyouList& l = gTenjyouPolys[0];
    l.Count = 1;
    l.Polys.redim(1);
    l.Polys[0].PointCount = 3;
    l.Polys[0].Points.redim(2);
    l.Polys[0].PlaneB = -1;
    const QByteArray f = saved();
    const Section53 s = locate(f);
    EXPECT_EQ(le16(f, s.tag), 53);
    EXPECT_EQ(le16(f, s.tag + 2), 10);
    ASSERT_EQ(s.end - s.tag, 2 + 2 + 11 * 28);
    const QByteArray room0 = f.mid(s.tag + 4, 28);
    // 0x23 is 35 and 0x3c is 60, the moulding and skirting heights a new room has without being
    // set here.
    EXPECT_EQ(room0, QByteArray::fromHex("23003c00") + QByteArray(24, '\0'));
    QByteArray room1 = QByteArray::fromHex("00007800") + QByteArray(24, '\0');
    // Both trim flags together give 6 in the flags byte.
    room1[8] = 6;
    room1[27] = 0x5A;
    EXPECT_EQ(f.mid(s.tag + 4 + 28, 28), room1);
    EXPECT_EQ(f.mid(s.tag + 4 + 56, 28), QByteArray(28, '\0'));   // a record no room took

    // Copied before the read, which replaces the table.
    const NaikanRoomRec kept = gNaikanRooms[1];
    ASSERT_EQ(read(f), -1);
    EXPECT_EQ(messages(), QStringList{});
    ASSERT_EQ(gNaikanRooms.ubound(), 10);
    EXPECT_EQ(gNaikanRoomsMax, 10);
    EXPECT_EQ(gNaikanRooms[0].MouldingHeight, 35);
    EXPECT_EQ(gNaikanRooms[0].SkirtingHeight, 60);
    EXPECT_EQ(gNaikanRooms[1], kept);
    ASSERT_EQ(gTenjyouPolys.ubound(), 10);
    for (int i = 0; i <= 10; ++i)
        EXPECT_EQ(gTenjyouPolys[i].Count, 0) << i;
}

TEST_F(InteriorRoomsSection, ANewDrawingStillWritesTheSectionInItsPlace)
{
    const QByteArray f = saved();
    const Section53 s = locate(f);
    ASSERT_GT(s.tag, 0);
    // 0x35 is the tag 53, followed by a count of 0. An empty table has no records at all, not even
    // record 0, so the section is 4 bytes long.
    EXPECT_EQ(f.mid(s.tag, 4), QByteArray::fromHex("35000000"));
    EXPECT_EQ(s.end, s.tag + 4);
    EXPECT_EQ(le16(f, s.end), 54);
}

TEST_F(InteriorRoomsSection, EarlierRecordSizesReadAndUnknownOnesCountAsNoTable)
{
    twoRooms();
    const QByteArray f = saved();
    // 11 records of 28 bytes and 3 more make 311 bytes, which 11 records of one whole size cannot
    // fill.
    QByteArray odd = records(10, 28);
    odd += QByteArray(3, '\0');
    const struct {
        const char* what;
        std::optional<QByteArray> payload;
        bool heights;   // the records' own heights, else every room 0 / 0
    } cases[] = {
        {"26-byte records of our earlier saves", records(10, 26), true},
        {"28-byte records", records(10, 28), true},
        {"records of another size", odd, false},
        {"a count the bytes do not match", records(9, 28) + QByteArray(28, '\0'), false},
        {"an empty table", le16Bytes(0), false},
        {"no section", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui->calls.clear();
        ASSERT_EQ(read(withSection53(f, c.payload)), -1);
        EXPECT_EQ(messages(), QStringList{});
        // Even without a usable table the rooms' array must reach the last room record, since it
        // is indexed by room record number.
        ASSERT_EQ(gNaikanRooms.ubound(), gRoomRec.Max);
        ASSERT_GE(gTenjyouPolys.ubound(), gRoomRec.Max);
        for (int16_t i = 0; i <= 1; ++i) {
            EXPECT_EQ(gNaikanRooms[i].MouldingHeight, c.heights ? 100 + i : 0);
            EXPECT_EQ(gNaikanRooms[i].SkirtingHeight, c.heights ? 50 + i : 0);
            EXPECT_EQ(gNaikanRooms[i].Flags, c.heights && i == 1 ? 4 : 0);
        }
        // The read went on past it.
        EXPECT_EQ(Drawlinks[1].Count, 3);
        EXPECT_EQ(gNaikanBihin[0].Text, QStringLiteral("吊戸棚"));
    }
}

TEST_F(InteriorRoomsSection, WithoutARecordedEndTheRecordsAre28Bytes)
{
    // This stream has no directory, so nothing tells the reader where section 53 ends and it
    // cannot work out a record size from the length.
    FileBuilder b;
    b.header();
    b.i16(17).i16(36);
    b.i16(53).raw(records(1, 28));
    // Section 38 directly behind the records checks the size taken: with 26-byte records the
    // reader would stop 4 bytes early and not find this tag.
    b.i16(38).i16(3);
    b.i16(-11);
    ASSERT_EQ(read(b.bytes()), -1);
    ASSERT_EQ(gNaikanRooms.ubound(), 1);
    EXPECT_EQ(gNaikanRooms[1].SkirtingHeight, 51);
    EXPECT_EQ(gNaikanRooms[1].Flags, 4);
    EXPECT_EQ(gGaiyouFlag, 3);
}
