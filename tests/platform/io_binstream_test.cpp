/*
 * Checks BinaryWriter and BinaryReader against fixed byte strings and against each other, first in
 * memory and then through files in a temporary folder. writeRecord, skipRecord and kRecordBytes
 * describe the same record three times, so a change to one field has to be made in all three.
 * Failures are checked in two modes: by default a bad read throws and errorOf turns the exception
 * into its number, while the quiet mode returns empty values and sets a flag. The file tests add
 * what memory cannot show: buffering, committing, and the error numbers for paths that cannot be
 * opened.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/io/binstream.h"
#include "platform/vb/cp932.h"
#include "platform/vb/error.h"
#include "support/test_helpers.h"

using namespace platform;

namespace {

// One record of every field kind, as the drawing files mix them.
void writeRecord(BinaryWriter& w)
{
    // The sign, byte order and width of each value show in the bytes: 0x1234 must come out as 34
    // 12, so swapped bytes cannot go unnoticed.
    w.writeInteger(int16_t(0x1234));
    w.writeLong(-2);
    w.writeSingle(1.0f);
    w.writeDouble(-0.5);
    w.writeByte(0xAB);
    w.writeText(QStringLiteral("ドミラ"));
    // Two characters in a field of four bytes, so the writer has to add two blanks.
    w.writeFixedText(QStringLiteral("ab"), 4);
    w.writeBoolean(true);
}

// Reads the fields of one such record, discarding them.
void skipRecord(BinaryReader& r)
{
    // The data carries no type marks, so these calls must keep the order of writeRecord, and the
    // width 4 of the fixed text must be repeated here because it is not stored.
    r.readInteger();
    r.readLong();
    r.readSingle();
    r.readDouble();
    r.readByte();
    r.readText();
    r.readFixedText(4);
    r.readBoolean();
}

// The record is 33 bytes long: 2 + 4 + 4 + 8 + 1 = 19 bytes of numbers, 2 + 6 of counted text, 4
// of fixed text and 2 for the truth value. The truncation tests depend on these offsets.
const QByteArray kRecordBytes = QByteArray::fromHex(
    "3412"                 // Integer
    "feffffff"             // Long
    "0000803f"             // Single 1.0
    "000000000000e0bf"     // Double -0.5
    "ab"                   // Byte
    "0600" "8368837e8389"  // counted text: 6 CP932 bytes
    "61622020"             // fixed text, blank padded
    "ffff");               // truth value -1

} // namespace

TEST(BinStream, WritesLittleEndianFieldsAndReadsThemBack)
{
    BinaryWriter w = BinaryWriter::toMemory();
    writeRecord(w);
    // Comparing with literal bytes pins the format itself; a round trip alone would also pass if
    // writer and reader shared the same mistake.
    ASSERT_EQ(w.data(), kRecordBytes);

    BinaryReader r = BinaryReader::fromBytes(kRecordBytes);
    EXPECT_EQ(r.readInteger(), 0x1234);
    EXPECT_EQ(r.readLong(), -2);
    // Comparing floating-point values for equality works here because 1.0 and -0.5 are exact in
    // binary.
    EXPECT_EQ(r.readSingle(), 1.0f);
    EXPECT_EQ(r.readDouble(), -0.5);
    EXPECT_EQ(r.readByte(), 0xAB);
    EXPECT_EQ(r.readText(), QStringLiteral("ドミラ"));
    // Without the second argument the padding blanks stay in the result.
    EXPECT_EQ(r.readFixedText(4), QStringLiteral("ab  "));
    EXPECT_TRUE(r.readBoolean());
    EXPECT_TRUE(r.atEnd());
    EXPECT_FALSE(r.failed());
}

TEST(BinStream, FixedTextsAreCutWithoutSplittingACharacter)
{
    // The width counts bytes, not characters. Three double-byte characters in 5 bytes: two fill 4
    // bytes, the third would need bytes 5 and 6, so it is dropped and byte 5 becomes a blank.
    struct Case {
        QString text;
        int bytes;
        QByteArray expected;
    } cases[] = {
        {QStringLiteral("ドミラ"), 5, QByteArray::fromHex("8368837e20")},
        {QStringLiteral("ドミラ"), 6, QByteArray::fromHex("8368837e8389")},
        {QStringLiteral(""), 3, QByteArray("   ")},
        {QStringLiteral("abc"), 0, QByteArray()},
    };
    for (const Case& c : cases) {
        BinaryWriter w = BinaryWriter::toMemory();
        w.writeFixedText(c.text, c.bytes);
        EXPECT_EQ(w.data(), c.expected) << c.text.toStdString() << " " << c.bytes;
    }
    // The length 7 is given because the text holds zero bytes, at which a plain C string would
    // end.
    BinaryReader r = BinaryReader::fromBytes(QByteArray("ab \0\0cd", 7));
    // With the second argument set, the blank and the zero bytes at the end are dropped, yet the
    // reader still moves on by the full 5 bytes; otherwise the next read would not give "cd".
    EXPECT_EQ(r.readFixedText(5, true), QStringLiteral("ab"));
    EXPECT_EQ(r.readFixedText(2, true), QStringLiteral("cd"));
}

TEST(BinStream, TooLongCountedTextIsAnError)
{
    // The count in front of the text has 16 bits, so 65535 bytes is the longest text it can
    // describe. The refused text must leave the position at 0, with no count already written; the
    // accepted one ends at 2 + 65535 = 65537.
    BinaryWriter w = BinaryWriter::toMemory();
    EXPECT_EQ(errorOf([&] { w.writeText(QString(65536, u'a')); }), vb::ErrOverflow);
    EXPECT_EQ(w.pos(), 0);
    EXPECT_EQ(errorOf([&] { w.writeText(QString(65535, u'a')); }), 0);
    EXPECT_EQ(w.pos(), 65537);
}

// A file cut at every length: each read either succeeds with the right value
// or fails with error 62; nothing crashes, nothing reads beyond the data.
TEST(BinStream, TruncatedDataFailsCleanly)
{
    // The loop stops at 32 of 33 bytes, so at least the last field is incomplete in each round and
    // an error is always due.
    for (qsizetype cut = 0; cut < kRecordBytes.size(); ++cut) {
        QByteArray part = kRecordBytes.left(cut);
        BinaryReader r = BinaryReader::fromBytes(part);
        int error = errorOf([&] { skipRecord(r); });
        EXPECT_EQ(error, vb::ErrInputPastEnd) << "cut at " << cut;

        // The quiet mode: zeros, a flag, and the reader stays at the end.
        BinaryReader q = BinaryReader::fromBytes(part);
        // Reading goes on after the first failure here, so the later calls run on a reader that
        // has already failed and must still return.
        q.setThrowOnError(false);
        q.readInteger();
        q.readLong();
        q.readSingle();
        q.readDouble();
        q.readByte();
        QString t = q.readText();
        q.readFixedText(4);
        // The truth value is the last field, so it is incomplete at every cut and has to come back
        // false.
        bool b = q.readBoolean();
        EXPECT_TRUE(q.failed()) << cut;
        EXPECT_FALSE(b);
        EXPECT_TRUE(q.atEnd());
        // The numbers take 19 bytes and the count 2, so below 21 bytes the length of the text is
        // unknown and nothing of it may be returned.
        if (cut < 21) // the text's count is incomplete
            EXPECT_TRUE(t.isEmpty()) << cut;
    }
}

TEST(BinStream, CountsFromTheDataAreCheckedBeforeUse)
{
    // A counted text that claims more bytes than there are.
    BinaryReader r = BinaryReader::fromBytes(QByteArray::fromHex("ffff616263"));
    // The count ffff claims 65535 bytes while 3 follow.
    EXPECT_EQ(errorOf([&] { r.readText(); }), vb::ErrInputPastEnd);

    BinaryReader big = BinaryReader::fromBytes(QByteArray(100, '\0'));
    // 25 elements of 4 bytes fill the 100 bytes exactly, and 26 would need 104. The largest 64-bit
    // count times 8 would overflow if simply multiplied, and must be refused as well.
    EXPECT_TRUE(big.canHold(25, 4));
    EXPECT_FALSE(big.canHold(26, 4));
    EXPECT_FALSE(big.canHold(std::numeric_limits<qint64>::max(), 8));
    EXPECT_FALSE(big.canHold(-1, 4));
    // 2^30 elements of 16 bytes make 2^34, which would wrap to 0 in 32-bit arithmetic and then
    // seem to fit.
    EXPECT_EQ(errorOf([&] { big.requireCount(1 << 30, 16); }), vb::ErrInputPastEnd);
    EXPECT_EQ(errorOf([&] { BinaryReader::fromBytes(QByteArray(4, 'x')).readBytes(-1); }), vb::ErrInputPastEnd);
    EXPECT_EQ(errorOf([&] { BinaryReader().readLong(); }), vb::ErrInputPastEnd);

    // A list that says it is empty reads into an empty array (no storage at
    // all), in the middle of data and from a reader with none.
    std::vector<int32_t> none;
    // data() of an empty vector may be null, so a read of zero bytes must accept that pointer and
    // leave the position alone: the integer after it is still 1.
    BinaryReader mid = BinaryReader::fromBytes(QByteArray::fromHex("0100"));
    mid.readRaw(none.data(), 0);
    EXPECT_EQ(mid.readInteger(), 1);
    BinaryReader empty;
    empty.readRaw(none.data(), 0);
    EXPECT_FALSE(empty.failed());
}

TEST(BinStream, ListHeaders)
{
    // A list header takes 10 bytes: the number of dimensions in 2, the count in 4 and the lower
    // bound in 4.
    BinaryWriter w = BinaryWriter::toMemory();
    w.writeListHeader(2);
    w.writeLong(7);
    w.writeLong(8);
    EXPECT_EQ(w.data().left(10), QByteArray::fromHex("0100" "02000000" "00000000"));
    BinaryReader r = BinaryReader::fromBytes(w.data());
    // The argument is the element size, which lets the reader compare the count with the bytes
    // left: 2 * 4 = 8, just what follows the header.
    EXPECT_EQ(r.readListHeader(4), 2);
    EXPECT_EQ(r.readLong(), 7);

    // Each entry breaks one condition of the header. In the fourth, 3 elements of 4 bytes need 12
    // bytes and 8 follow.
    struct Case {
        const char* hex;
        const char* why;
    } bad[] = {
        {"0200" "00000000" "00000000", "two dimensions"},
        {"0100" "00000000" "01000000", "lower bound 1"},
        {"0100" "ffffffff" "00000000", "negative count"},
        {"0100" "03000000" "00000000" "0000000000000000", "more elements than bytes"},
        {"0100" "0300", "short header"},
    };
    for (const Case& c : bad) {
        BinaryReader b = BinaryReader::fromBytes(QByteArray::fromHex(c.hex));
        EXPECT_EQ(errorOf([&] { b.readListHeader(4); }), vb::ErrInputPastEnd) << c.why;
        // A second reader is needed because the first has already moved through the header.
        BinaryReader q = BinaryReader::fromBytes(QByteArray::fromHex(c.hex));
        q.setThrowOnError(false);
        // A count of 0 lets a caller's loop over the elements run zero times after a quiet
        // failure.
        EXPECT_EQ(q.readListHeader(4), 0) << c.why;
        EXPECT_TRUE(q.failed()) << c.why;
    }
}

TEST(BinStream, PositionsAndSeeks)
{
    // vbLoc and vbSeek count from 1, pos and seek from 0: vbSeek(5) lands on offset 4, where the
    // third integer starts.
    BinaryReader r = BinaryReader::fromBytes(QByteArray::fromHex("0100020003000400"));
    EXPECT_EQ(r.vbLoc(), 1);
    r.vbSeek(5);
    EXPECT_EQ(r.pos(), 4);
    EXPECT_EQ(r.readInteger(), 3);
    r.seek(0);
    EXPECT_EQ(r.readInteger(), 1);
    r.skip(4);
    EXPECT_EQ(r.readInteger(), 4);
    EXPECT_EQ(errorOf([&] { r.seek(-1); }), vb::ErrBadRecordNumber);
    // Position 0 in the count from 1 would be offset -1, so it gives the same error as seek(-1).
    EXPECT_EQ(errorOf([&] { r.vbSeek(0); }), vb::ErrBadRecordNumber);
    // Seeking past the end is allowed and the next read fails, whereas skip checks at once: from
    // offset 2 there are 6 bytes left, so skipping 7 is an error.
    r.seek(100);
    EXPECT_EQ(errorOf([&] { r.readByte(); }), vb::ErrInputPastEnd);
    r.seek(2);
    EXPECT_EQ(errorOf([&] { r.skip(7); }), vb::ErrInputPastEnd);
}

// googletest builds a new fixture object for each test, so each one starts with an empty folder,
// which QTemporaryDir removes afterwards.
class BinFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

// Bigger than the read and write buffers, with seeks across their edges.
TEST_F(BinFileTest, LargeFileRoundTripAcrossBuffers)
{
    // The file comes to 1,888,896 bytes: 14 fixed bytes per record, 488,890 digits, the count in
    // front and the integer at the end.
    const int n = 100000;
    {
        BinaryWriter w = BinaryWriter::createFile(path("big.bin"));
        w.writeLong(0); // count, patched below
        for (int i = 0; i < n; ++i) {
            w.writeLong(i);
            w.writeText(QString::number(i));
            w.writeDouble(i * 0.25);
        }
        // The end is remembered before going back to patch the count; without the second seek the
        // closing integer would overwrite the start of the first record.
        qint64 end = w.pos();
        w.seek(0);
        w.writeLong(n);
        w.seek(end);
        w.writeInteger(-1);
        w.commit();
    }
    BinaryReader r = BinaryReader::openFile(path("big.bin"));
    int32_t count = r.readLong();
    ASSERT_EQ(count, n);
    // 4 + 2 + 8 is the smallest possible record, one with an empty text, so this rejects an
    // impossible count before the loop without knowing the text lengths.
    ASSERT_TRUE(r.canHold(count, 4 + 2 + 8));
    qint64 mid = 0;
    for (int i = 0; i < count; ++i) {
        // Taken before record 50000 is read, so that the later seek lands on its first field.
        if (i == n / 2)
            mid = r.pos();
        ASSERT_EQ(r.readLong(), i);
        ASSERT_EQ(r.readText(), QString::number(i));
        ASSERT_EQ(r.readDouble(), i * 0.25);
    }
    EXPECT_EQ(r.readInteger(), -1);
    EXPECT_TRUE(r.atEnd());
    r.seek(mid);
    EXPECT_EQ(r.readLong(), n / 2);
    // Offset 4 is just behind the count, where record 0 begins.
    r.seek(4);
    EXPECT_EQ(r.readLong(), 0);
    EXPECT_EQ(errorOf([&] { r.seek(r.size()); r.readByte(); }), vb::ErrInputPastEnd);
}

TEST_F(BinFileTest, TruncatedFileOnDisk)
{
    {
        BinaryWriter w = BinaryWriter::createFile(path("rec.bin"));
        for (int i = 0; i < 3; ++i)
            writeRecord(w);
        w.commit();
    }
    // 2 * 33 + 7 bytes leave the third record with its Integer, its Long and one byte of its
    // Single.
    QFile::resize(path("rec.bin"), kRecordBytes.size() * 2 + 7);
    BinaryReader r = BinaryReader::openFile(path("rec.bin"));
    int records = 0;
    int error = errorOf([&] {
        // The loop has no exit of its own: the exception from the third record ends it before the
        // counter goes up, which leaves 2.
        for (;;) {
            skipRecord(r);
            ++records;
        }
    });
    EXPECT_EQ(error, vb::ErrInputPastEnd);
    EXPECT_EQ(records, 2);
}

TEST_F(BinFileTest, UncommittedOrFailedWriteKeepsTheOldFile)
{
    const QString target = path("keep.bin");
    {
        BinaryWriter w = BinaryWriter::createFile(target);
        w.writeLong(1);
        w.commit();
    }
    // The bytes are taken from the disk after the commit, as the reference for both abandoned
    // writes below.
    const QByteArray old = readAll(target);
    {
        BinaryWriter w = BinaryWriter::createFile(target);
        for (int i = 0; i < 100000; ++i) // past the buffer, so bytes reach the temporary file
            w.writeLong(2);
        // destroyed without commit
    }
    EXPECT_EQ(readAll(target), old);
    {
        BinaryWriter w = BinaryWriter::createFile(target);
        w.writeLong(3);
        w.cancel();
        // After a cancel the writer no longer has a file to commit, which is reported as an error
        // instead of passing silently.
        EXPECT_EQ(errorOf([&] { w.commit(); }), vb::ErrBadFileNameOrNumber);
    }
    EXPECT_EQ(readAll(target), old);
    // No temporary files left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("keep.bin")});
}

TEST_F(BinFileTest, OpenErrors)
{
    // A missing file, a missing folder on the way and a folder in place of the file have three
    // different numbers, which callers can tell apart.
    EXPECT_EQ(errorOf([&] { BinaryReader::openFile(path("missing.bin")); }), vb::ErrFileNotFound);
    EXPECT_EQ(errorOf([&] { BinaryReader::openFile(dir.path()); }), vb::ErrPathFileAccess);
    EXPECT_EQ(errorOf([&] { BinaryWriter::createFile(path("no/such/folder/x.bin")); }), vb::ErrPathNotFound);
    EXPECT_EQ(errorOf([&] { BinaryWriter::createFile(dir.path()); }), vb::ErrPathFileAccess);
}

TEST_F(BinFileTest, SeekPastTheEndFillsWithZeros)
{
    // One byte at offset 0 and one at offset 5 leave bytes 1 to 4 to be filled with zeros, six
    // bytes in total.
    BinaryWriter w = BinaryWriter::createFile(path("gap.bin"));
    w.writeByte(1);
    w.seek(5);
    w.writeByte(2);
    w.commit();
    EXPECT_EQ(readAll(path("gap.bin")), QByteArray::fromHex("010000000002"));

    // Memory follows the same rule. 04 03 02 01 becomes 04 09 02 01 through the write at offset 1,
    // then bytes 4 and 5 are filled with zeros and 07 lands at offset 6, for a size of 7.
    BinaryWriter m = BinaryWriter::toMemory();
    m.writeLong(0x01020304);
    m.seek(1);
    m.writeByte(9);
    m.seek(6);
    m.writeByte(7);
    EXPECT_EQ(m.data(), QByteArray::fromHex("040902010000" "07"));
    EXPECT_EQ(m.size(), 7);
}
