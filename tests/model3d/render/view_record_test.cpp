// The view record: its entries, its stored bytes and the view accessors.
#include "render_fixture.h"

#include <QProcess>

#include "platform/io/binstream.h"

namespace {

// Serialises through WriteViewRecord into memory, so the size, layout and round-trip checks all
// look at the writer's own bytes and no file is involved.
QByteArray bytesOf(const TDViewSettings& rec)
{
    platform::BinaryWriter out = platform::BinaryWriter::toMemory();
    TDModule::WriteViewRecord(out, rec);
    return out.data();
}

} // namespace

TEST_F(RenderTest, SettingValuesReplaceOrAppend)
{
    TDViewSettings rec;
    TDModule::SetViewSettingValue(rec, QStringLiteral("DropShadow"), QStringLiteral("False"));
    // The second new name is appended, so "AngleX" sits at index 1. Setting it again to 0.5
    // rewrites that entry and leaves the count at 2.
    TDModule::SetViewSettingValue(rec, QStringLiteral("AngleX"), 0.0);
    ASSERT_EQ(rec.EntryCount, 2);
    TDModule::SetViewSettingValue(rec, QStringLiteral("AngleX"), 0.5);
    EXPECT_EQ(rec.Entries[1], QStringLiteral("AngleX=0.5"));
    EXPECT_EQ(rec.EntryCount, 2);
    // The third entry lands at index 2 while the array reaches to index 3. The array carries a
    // spare empty slot, so EntryCount and not the bound says how many entries are valid.
    TDModule::SetViewSettingValue(rec, QStringLiteral("K"), 3.0);
    EXPECT_EQ(rec.EntryCount, 3);
    EXPECT_EQ(rec.Entries.ubound(), 3);
    EXPECT_EQ(rec.Entries[2], QStringLiteral("K=3"));
    EXPECT_EQ(rec.Entries[3], QString());

    // Reading stops at the second "=", so "X=a=b" gives back only "a". Names are compared with
    // case: "x" does not find "X" and yields the caller's default.
    TDModule::SetViewSettingValue(rec, QStringLiteral("X"), QStringLiteral("a=b"));
    EXPECT_EQ(TDModule::GetViewSettingValue(rec, QStringLiteral("X"), QStringLiteral("d")), QStringLiteral("a"));
    EXPECT_EQ(TDModule::GetViewSettingValue(rec, QStringLiteral("x"), QStringLiteral("d")), QStringLiteral("d"));
}

TEST_F(RenderTest, ViewRecordBytesAreTheFixedBlocksThenTheEntries)
{
    auto box = picture(800, 600);
    TDModule::SetViewTarget(box.get());
    gTDViewPitch = 0.25;
    gTDFogOn = -1;
    gTDFogStart = 1000;
    TDViewSettings rec;
    platform::PictureBox* target = nullptr;
    TDModule::GetViewSettings(rec, target);
    EXPECT_EQ(target, box.get());
    const QByteArray bytes = bytesOf(rec);
    // Seven little-endian 16-bit numbers: 20 03 is 0x0320 = 800, 58 02 is 600, then come the
    // halves 400 and 300, and 800 once more.
    EXPECT_EQ(bytes.left(14).toHex(' '), QByteArray("00 00 00 00 20 03 58 02 90 01 2c 01 20 03"));
    // 130 bytes of fixed part, a list header of five texts, the texts.
    EXPECT_EQ(bytes.mid(130, 2), QByteArray::fromHex("0100"));
    // Four entries against five stored texts: the array's spare slot is written too.
    EXPECT_EQ(rec.EntryCount, 4);

    // Python's struct reads the camera block where the blocks say.
    QProcess py;
    // The "<" in the format turns off alignment padding, so 3 longs, a double, a long and a short
    // take 12 + 8 + 4 + 2 = 26 bytes, exactly offsets 14 to 40. An independent reader catches a
    // layout error that writer and reader might share.
    py.start(QStringLiteral("python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import struct,sys;b=sys.stdin.buffer.read();"
                             "print(struct.unpack('<7h',b[:14]),struct.unpack('<3ldlh',b[14:40]))")});
    ASSERT_TRUE(py.waitForStarted());
    py.write(bytes);
    // The script reads its input to the end, so without closing the channel it would keep waiting
    // and never print.
    py.closeWriteChannel();
    ASSERT_TRUE(py.waitForFinished());
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed(),
              QStringLiteral("(0, 0, 800, 600, 400, 300, 800) (%1, 500, %2, 0.0, 25000, -1)")
                  .arg(gTDCameraX)
                  .arg(gTDCameraY));

    platform::BinaryReader in = platform::BinaryReader::fromBytes(bytes);
    TDViewSettings back;
    ASSERT_TRUE(TDModule::ReadViewRecord(in, back));
    EXPECT_EQ(back, rec);
    // The reader must consume exactly what was written, or data stored behind the record would be
    // read from the wrong place.
    EXPECT_TRUE(in.atEnd());

    // Without entries: an Integer 0 after the fixed part.
    const QByteArray none = bytesOf(TDViewSettings{});
    EXPECT_EQ(none.size(), 132);
    platform::BinaryReader in2 = platform::BinaryReader::fromBytes(none);
    // The record still holds the four entries of the previous read, so equality with a fresh one
    // also shows that reading clears old entries.
    ASSERT_TRUE(TDModule::ReadViewRecord(in2, back));
    EXPECT_EQ(back, TDViewSettings{});

    // An entry count that the list does not match is refused.
    QByteArray lying = bytes;
    // Offset 128 lies just before the list at 130. The low byte of the count changes from 4 to 9
    // while the list stays as it was.
    lying[128] = 9;
    platform::BinaryReader in3 = platform::BinaryReader::fromBytes(lying);
    in3.setThrowOnError(false);
    EXPECT_FALSE(TDModule::ReadViewRecord(in3, back));
}

TEST_F(RenderTest, CapturedViewComesBackWithoutTheDropShadow)
{
    auto box = picture(320, 200);
    TDModule::SetViewTarget(box.get());
    TDModule::SetCameraPosition(100, 1600, -300);
    TDModule::SetViewAngle(30);
    gTDViewPitch = 0.2;
    TDModule::SetPerspectiveMode(0);
    TDModule::SetParallelScale(0.05);
    TDModule::SetLightingEnabled(-1);
    TDModule::SetLightVector(-1, 1, 2, 3);
    TDModule::SetFogParams(-1, 2000, 9000);
    gTDDropShadow = -1;
    gTDShadowActive = -1;
    TDViewSettings rec;
    platform::PictureBox* target = nullptr;
    TDModule::GetViewSettings(rec, target);
    // The flag does reach the record, so the 0 found after applying it is not caused by a missing
    // entry.
    EXPECT_EQ(TDModule::GetViewSettingValue(rec, QStringLiteral("DropShadow"), QString()), QStringLiteral("True"));

    // Resetting first makes sure that the values checked below come from the record and not from
    // the setters above.
    TDModule::ResetRenderStateForTests();
    TDModule::ApplyViewSettings(box.get(), rec);
    int32_t x, h, y;
    TDModule::GetCameraPosition(x, h, y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(h, 1600);
    EXPECT_EQ(y, -300);
    // The angle is set in degrees but read back in radians as a float: 30 degrees is about 0.5236.
    EXPECT_FLOAT_EQ(TDModule::GetViewAngle(), float(30 * 3.1415927 / 180));
    EXPECT_DOUBLE_EQ(gTDViewPitch, 0.2);
    EXPECT_EQ(gTDPerspective, 0);
    // The inverse of the scale is checked: 1 / 0.05 = 20.
    EXPECT_DOUBLE_EQ(gTDParallelInverse, 20);
    EXPECT_EQ(gTDLightMode, -1);
    EXPECT_EQ(gTDLightVector[2], 3);
    int16_t on;
    int32_t start, range;
    TDModule::GetFogParams(on, start, range);
    EXPECT_EQ(on, -1);
    EXPECT_EQ(start, 2000);
    EXPECT_EQ(range, 9000);
    EXPECT_EQ(gTDDropShadow, 0);
    EXPECT_EQ(gTDTarget, box.get());

    // Without "AngleX" the pitch is 0.
    TDViewSettings bare = rec;
    // The count and the array are emptied together so that they agree. The pitch was 0.2 after the
    // previous apply, so a 0 proves that it is written and not just left alone.
    bare.EntryCount = 0;
    bare.Entries.erase();
    TDModule::ApplyViewSettings(nullptr, bare);
    EXPECT_EQ(gTDViewPitch, 0);
}

TEST_F(RenderTest, AccessorsRefuseDistancesAndScalesOutOfRange)
{
    gTDEyeDistance = 49500;
    // 49500 + 1000 = 50500 is refused with 0 and the distance stays. The next change ends at
    // exactly 0, which is accepted with -1.
    EXPECT_EQ(TDModule::ChangeViewDistance(1000), 0);
    EXPECT_EQ(TDModule::GetViewDistance(), 49500);
    gTDEyeDistance = 25000;
    EXPECT_EQ(TDModule::ChangeViewDistance(-25000), -1);
    EXPECT_EQ(TDModule::GetViewDistance(), 0);
    struct Case {
        int16_t from, delta, ok;
    };
    // The results 50 and 30001 are refused, 51 and 30000 accepted, so the cases sit on both sides
    // of each limit.
    for (const Case& c : {Case{60, -10, 0}, Case{61, -10, -1}, Case{29999, 1, -1}, Case{30000, 1, 0}}) {
        gTDViewScale = c.from;
        EXPECT_EQ(TDModule::ChangeViewScale(c.delta), c.ok) << c.from;
        EXPECT_EQ(TDModule::GetViewScale(), c.ok ? c.from + c.delta : c.from);
    }
}

TEST_F(RenderTest, ModelCentreRowAtEyeDistanceZeroIsTheMiddleRow)
{
    // Heights run from 0 to 3000, so the model's centre is at 1500. In perspective it is shifted
    // by 1500 x 200 / 20000 = 15 rows, a division that distance 0 would not allow.
    TDModule::SetModelBounds(0, 0, 0, 10, 3000, 10);
    gTDViewport = TDViewport{0, 0, 200, 101};
    gTDViewScale = 200;
    gTDEyeDistance = 0;
    EXPECT_EQ(TDModule::CalcModelCenterY(), 50);
    gTDEyeDistance = 20000;
    EXPECT_EQ(TDModule::CalcModelCenterY(), 65);   // 50 + 1500 / 100
    gTDPerspective = 0;
    // Without perspective the shift is 1500 x 0.01 = 15 rows, whatever the eye distance is.
    gTDParallelScale = 0.01;
    EXPECT_EQ(TDModule::CalcModelCenterY(), 65);
}
