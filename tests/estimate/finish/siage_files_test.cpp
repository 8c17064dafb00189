// The finish schedule's data and text files: their bytes, and a failed write
// or rename that leaves the target as it was.
#include <gtest/gtest.h>

#include <memory>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include "estimate/finish/preview_data.h"
#include "platform/io/safe_file.h"
#include "platform/sys/uihooks.h"
#include "platform/vb/cp932.h"

namespace {

// The tests here turn a small hand-made schedule into the bytes of the data file or the lines of
// the text file and check them piece by piece; the last one saves to disk under injected faults.
// This helper builds that schedule with its counts and line numbers set by hand, because no loader
// runs to derive them. The first two rooms are on storey 1 and the others on storey 2, and each
// room takes two lines. The single accessory sits at index 4 so that its place on the second line
// can be checked.
PreviewHeyaData scheduleWith(int rooms)
{
    PreviewHeyaData d;
    d.InitScheduleHeadings();
    d.SchedulePages.redim(1);
    SchedulePage& p = d.SchedulePages[0];
    p.RoomCount = int16_t(rooms);
    p.Rooms.redim(rooms);
    for (int k = 0; k < rooms; ++k) {
        ScheduleRoom& r = p.Rooms[k];
        r.Storey = int16_t(k < 2 ? 1 : 2);
        r.SheetNo = int16_t(10 + k);
        r.RoomName = QStringLiteral("部屋%1").arg(k);
        r.Finishes.redim(10);
        r.Finishes.at(0, 0) = QStringLiteral("クロス");
        r.Finishes.at(7, 0) = QStringLiteral("巾木");
        r.FinishCounts[0] = 1;
        r.FittingCounts[0] = QStringLiteral("2");
        r.Accessories.redim(6);
        r.Accessories[4] = QStringLiteral("棚");
        r.UpperLines = r.LowerLines = 1;
        r.LineCount = 2;
    }
    return d;
}

// Numbers in the file are little-endian whatever the host. The offset is not checked, so callers
// must stay inside the array.
int32_t long32(const QByteArray& b, qsizetype at) { return qFromLittleEndian<int32_t>(b.constData() + at); }
int16_t int16(const QByteArray& b, qsizetype at) { return qFromLittleEndian<int16_t>(b.constData() + at); }

} // namespace

TEST(SiageFiles, DataFileBlocksFromTheHeaderToTheEnd)
{
    const QByteArray b = scheduleWith(0).SiageDataBytes();
    // The header block is a number 0, a size of 0x1a = 26, and then 26 bytes: 4 + 4 + 26 = 34.
    EXPECT_EQ(b.left(34).toHex(' '), QByteArray("00 00 00 00 1a 00 00 00 74 61 6d 72 69 78 70 72 6f 09 8e 64 8f e3 "
                                                "88 ea 97 97 95 5c 83 66 81 5b 83 5e"));
    // The closing block carries -1 for its number and a size of 0.
    EXPECT_EQ(b.right(8).toHex(), QByteArray("ffffffff00000000"));
    // No rooms: the count 0, then straight to the remarks block (size 0).
    EXPECT_EQ(b.right(28).toHex(), QByteArray("03000000040000000000000005000000"
                                              "00000000ffffffff00000000"));
    // These eight bytes open a room's block, which the next test searches for, so a file without
    // rooms must not hold them.
    EXPECT_FALSE(b.contains(QByteArray::fromHex("0400000052000000")));
}

TEST(SiageFiles, AnElevenEntryRowStoresTwentyOneSlotsBehindItsDescriptor)
{
    PreviewHeyaData d = scheduleWith(1);
    ScheduleRoom& r = d.SchedulePages[0].Rooms[0];
    // The argument is the highest entry index, so 20 gives 21 slots. The texts set by the helper
    // are kept.
    r.Finishes.redimPreserve(20);
    r.RoomName = QStringLiteral("한");   // no CP932 form
    const QByteArray b = d.SiageDataBytes();
    const QByteArray room = QByteArray::fromHex("0400000052000000");
    // The blocks before the room vary in length with their texts, so the room is found by its
    // opening bytes and not by a fixed offset.
    const qsizetype at = b.indexOf(room);
    ASSERT_GE(at, 0);
    qsizetype p = at + 8;
    // Behind the two opening numbers come the storey, the sheet number and the counted room name.
    EXPECT_EQ(int16(b, p), 1);
    EXPECT_EQ(int16(b, p + 2), 10);
    EXPECT_EQ(int16(b, p + 4), 1);   // "?"
    EXPECT_EQ(b.at(p + 6), '?');
    // Three 16-bit numbers and the one-byte name make 7 bytes.
    p += 7;
    // The array descriptor gives the number of dimensions and then a count and a lower bound for
    // each: 9 rows from 0 and 21 entries from 0. That is 2 + 4 * 4 = 18 bytes.
    EXPECT_EQ(int16(b, p), 2);
    EXPECT_EQ(long32(b, p + 2), 9);
    EXPECT_EQ(long32(b, p + 6), 0);
    EXPECT_EQ(long32(b, p + 10), 21);
    EXPECT_EQ(long32(b, p + 14), 0);
    p += 18;
    // 189 counted strings, row fastest: entry 0 of rows 0 and 1 first.
    const QByteArray cloth = vb::toCp932(QStringLiteral("クロス"));
    // The count before a string is in CP932 bytes, not in characters, and no terminator follows.
    EXPECT_EQ(int16(b, p), cloth.size());
    p += 2 + cloth.size();
    EXPECT_EQ(int16(b, p), 0);
    int strings = 2;
    p += 2;
    // The rest of the 9 * 21 = 189 strings is skipped by their own lengths. The finish count is
    // found behind them only if the number of strings is exactly right.
    for (; strings < 189; ++strings) {
        const int16_t n = int16(b, p);
        ASSERT_GE(n, 0);
        p += 2 + n;
    }
    EXPECT_EQ(int16(b, p), 1);   // FinishCounts(0)
}

TEST(SiageFiles, TextHasFiveBlocksOfSeventeenAndEighteenFields)
{
    PreviewHeyaData d = scheduleWith(3);
    // The empty line in the middle must survive as a line of its own.
    d.Remarks = QStringLiteral("A\r\n\r\nB");
    const QString text = vb::fromCp932(d.SiageTextBytes());
    ASSERT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    // The last line break is cut off first, or the split would add an empty line at the end.
    const QStringList lines = text.chopped(2).split(QStringLiteral("\r\n"));
    // The sum follows the blocks: 10 outline lines, 9 exterior lines, 2 heading lines, 3 rooms of
    // 2 lines, the remarks title and 3 remark lines. The fixed indexes below rest on it.
    ASSERT_EQ(lines.size(), 10 + 9 + 2 + 6 + 1 + 3);
    EXPECT_EQ(lines[0], QStringLiteral("設計概要書"));
    EXPECT_EQ(lines[10], QStringLiteral("外部仕上表"));
    const QStringList heads = lines[19].split(QLatin1Char('\t'));
    ASSERT_EQ(heads.size(), 17);
    EXPECT_EQ(heads[13], QStringLiteral("ＴＶ"));
    EXPECT_EQ(heads[14], QStringLiteral("ＴＥＬ"));
    EXPECT_EQ(lines[20].split(QLatin1Char('\t')).size(), 17);
    for (int i = 21; i < 27; ++i)
        EXPECT_EQ(lines[i].split(QLatin1Char('\t')).size(), 18) << i;
    // The storey only where it changes.
    EXPECT_EQ(lines[21].section(QLatin1Char('\t'), 0, 0), QStringLiteral("1階"));
    EXPECT_EQ(lines[23].section(QLatin1Char('\t'), 0, 0), QString());
    EXPECT_EQ(lines[25].section(QLatin1Char('\t'), 0, 0), QStringLiteral("2階"));
    // Accessories stand three to a line from field 15 on, so index 4 falls on the room's second
    // line in field 16.
    EXPECT_EQ(lines[22].section(QLatin1Char('\t'), 16, 16), QStringLiteral("棚"));
    EXPECT_EQ(lines[27], QStringLiteral("備　　考"));
    EXPECT_EQ(lines.mid(28), (QStringList{QStringLiteral("\tA"), QStringLiteral("\t"), QStringLiteral("\tB")}));
}

TEST(SiageFiles, AFailedWriteOrRenameLeavesTheTargetAndNoFile)
{
    auto ui = std::make_shared<platform::RecordingUiHandler>();
    platform::ScopedUiHandler scoped(ui);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("schedule.sgh"));
    // An older file stands at the target, so a failed save has something to destroy.
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    PreviewHeyaData d = scheduleWith(2);
    // An empty message means that the text is not compared, just that one prompt came up.
    struct Case {
        platform::SafeFileFault::Stage stage;
        QString message;
    } cases[] = {{platform::SafeFileFault::Stage::Write, QStringLiteral("ファイルの保存中にエラーが発生しました。")},
                 {platform::SafeFileFault::Stage::Rename, QString()}};
    for (const Case& c : cases) {
        // Clearing the recorder lets each case expect exactly one prompt of its own.
        ui->calls.clear();
        {
            // The fault holds for as long as this object lives. The inner block ends it before the
            // file is read back.
            platform::SafeFileFault fault(c.stage == platform::SafeFileFault::Stage::Write ? 10 : 0, EACCES, c.stage);
            EXPECT_FALSE(d.SaveSiageData(target));
        }
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("old"));
        // A leftover temporary file would show up in this listing next to the target.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("schedule.sgh")});
        ASSERT_EQ(ui->msgBoxPrompts().size(), 1);
        if (!c.message.isEmpty())
            EXPECT_EQ(ui->msgBoxPrompts()[0], c.message);
    }
    ui->calls.clear();
    {
        // The text writer is put to the same kind of test with a full disk. Its message starts
        // with the name of the method.
        platform::SafeFileFault fault(10, ENOSPC, platform::SafeFileFault::Stage::Write);
        EXPECT_FALSE(d.SaveSiageText(target));
    }
    ASSERT_EQ(ui->msgBoxPrompts().size(), 1);
    EXPECT_TRUE(ui->msgBoxPrompts()[0].startsWith(QStringLiteral("SaveSiageText\r")));
    // With no fault alive, the same object now saves, so the failed attempts did it no harm.
    EXPECT_TRUE(d.SaveSiageData(target));
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), d.SiageDataBytes());
}
