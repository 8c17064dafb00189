// The property settings record's upgrade against a master database, and the
// shared utilities.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "plan/model/design_outline.h"
#include "plan/model/gaiyo.h"
#include "platform/sys/database.h"
#include "platform/vb/error.h"

namespace {

// Checks how an older property settings record is turned into the current one, with names looked
// up in a master database, and checks the shared conversion, byte length and path utilities. The
// fixture builds a small master database in a temporary folder and points the global path at it,
// so each upgrade test reads known rows. The upgrade writes its result into a global record, which
// the tests then compare entry by entry. The utility tests need no database and stand outside the
// fixture.
class GaiyoUpgradeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The path is global, so the value found here is put back in TearDown; otherwise later
        // tests would look in a folder that has been deleted.
        saved = gMasterDBPath;
        gMasterDBPath = dir.path() + QStringLiteral("/master.db");
        platform::Database d;
        ASSERT_TRUE(d.open(gMasterDBPath, QStringLiteral("gaiyo_test_setup"), platform::Database::OpenMode::Create));
        // The exterior list leaves out ids 4 and 6 to 9 on purpose, so the upgrade also meets
        // parts without a name. Sheet 99 is there for the last part slot.
        ASSERT_TRUE(d.executeScript(QStringLiteral(
            "CREATE TABLE \"外部リスト\" (\"外部ID\" INTEGER, \"外部項目\" TEXT);"
            "CREATE TABLE \"外部マスタ\" (\"シートID\" INTEGER, \"シート名\" TEXT);"
            "INSERT INTO \"外部リスト\" VALUES (1, '共通'), (3, '屋根'), (5, '軒天下地'), (10, '付属品');"
            "INSERT INTO \"外部マスタ\" VALUES (11, 'A'), (12, 'B'), (30, '瓦'), (99, 'Z');")));
        gInitSettingRec = InitSettingRec{};
    }
    void TearDown() override
    {
        gMasterDBPath = saved;
        gInitSettingRec = InitSettingRec{};
    }
    QTemporaryDir dir;
    QString saved;
};

// Builds an older record with n common sheets and m room items. Sheet ids count up from 11, and
// only 11 and 12 have rows in the master, so n above 2 would give common sheets without a name.
OldBukkenSetteiRec older(int16_t n, int16_t m)
{
    OldBukkenSetteiRec o;
    o.SettingsName = QStringLiteral("標準");
    o.MethodNo = 2;
    o.CommonCount = n;
    o.CommonSheetIds.redim(n);
    for (int16_t i = 0; i < n; ++i)
        o.CommonSheetIds[i] = int16_t(11 + i);
    // Eight fixed slots stand for parts 3 to 10: slot 0 puts sheet 30 on part 3 and slot 7 puts
    // sheet 99 on part 10. A zero means no sheet.
    o.PartSheetIds = {30, 0, 0, 0, 0, 0, 0, 99};
    o.ItemCount = m;
    o.Items.redim(m);
    for (int16_t j = 0; j < m; ++j)
        o.Items[j] = {int16_t(100 + j), QStringLiteral("部屋%1").arg(j), int16_t(200 + j), QStringLiteral("シート%1").arg(j)};
    return o;
}

} // namespace

TEST_F(GaiyoUpgradeTest, OlderRecordBecomesCommonPartAndRoomItemsWithMasterNames)
{
    EXPECT_EQ(Gaiyo::UpgradeBukkenSettei(older(2, 3), gBukkenSettei), 0);
    const BukkenSetteiRec& r = gBukkenSettei;
    EXPECT_EQ(r.FileName, QStringLiteral("標準"));
    EXPECT_EQ(r.Kouhou, 2);
    EXPECT_EQ(r.UpperA, 2);
    // Two common sheets, eight parts and three room items make 13. They lie in that order: common
    // at 0 and 1, parts at 2 to 9, rooms from 10.
    ASSERT_EQ(r.Values[9], 13);
    ASSERT_EQ(r.Entries.ubound(), 13);   // the last slot is spare
    EXPECT_EQ(r.Entries[0], (InitSettingEntry{1, 1, 11, QStringLiteral("共通"), QStringLiteral("A")}));
    EXPECT_EQ(r.Entries[1], (InitSettingEntry{1, 1, 12, QStringLiteral("共通"), QStringLiteral("B")}));
    EXPECT_EQ(r.Entries[2], (InitSettingEntry{1, 3, 30, QStringLiteral("屋根"), QStringLiteral("瓦")}));
    // Part 4 is not in the exterior list: no name, its sheet still looked up.
    EXPECT_EQ(r.Entries[3], (InitSettingEntry{1, 4, 0, {}, {}}));
    EXPECT_EQ(r.Entries[9], (InitSettingEntry{1, 10, 99, QStringLiteral("付属品"), QStringLiteral("Z")}));
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ(r.Entries[10 + j], (InitSettingEntry{2, int16_t(100 + j), int16_t(200 + j), QStringLiteral("部屋%1").arg(j),
                                                       QStringLiteral("シート%1").arg(j)}));
    // The part sheets are also kept by slot in Values, beside the entry count at index 9.
    EXPECT_EQ(r.Values[0], 30);
    EXPECT_EQ(r.Values[7], 99);
}

TEST_F(GaiyoUpgradeTest, EmptyOlderRecordStillHasTheEightPartItems)
{
    // With no common sheets the parts move up to entry 0, so entry j holds part j + 3.
    Gaiyo::UpgradeBukkenSettei(older(0, 0), gBukkenSettei);
    EXPECT_EQ(gBukkenSettei.Values[9], 8);
    for (int j = 0; j < 8; ++j)
        EXPECT_EQ(gBukkenSettei.Entries[j].V2, j + 3);
}

TEST_F(GaiyoUpgradeTest, MissingDatabaseRaisesAfterTheRecordIsBuilt)
{
    gMasterDBPath = dir.path() + QStringLiteral("/none.db");
    EXPECT_THROW(Gaiyo::UpgradeBukkenSettei(older(1, 1), gBukkenSettei), vb::RuntimeError);
    // One common sheet, eight parts and one room item make 10. The tests above leave 13 or 8 in
    // the same global, so a leftover record could not pass here.
    EXPECT_EQ(gBukkenSettei.Values[9], 10);
    EXPECT_FALSE(QFile::exists(gMasterDBPath));   // never created
}

TEST(GaiyoUtilities, NullSafeConversions)
{
    EXPECT_EQ(Gaiyo::NzStr(QVariant()), QString());
    EXPECT_EQ(Gaiyo::NzStr(QVariant(12)), QStringLiteral("12"));
    EXPECT_EQ(Gaiyo::NzLong(QVariant()), 0);
    // Halves round to the even neighbour, as in VB: 2.5 gives 2 and 3.5 gives 4.
    EXPECT_EQ(Gaiyo::NzLong(QVariant(2.5)), 2);
    EXPECT_EQ(Gaiyo::NzLong(QVariant(3.5)), 4);
    EXPECT_EQ(Gaiyo::NzLong(QVariant(QStringLiteral("7"))), 7);
    EXPECT_EQ(Gaiyo::NzSingle(QVariant()), 0.0f);
    EXPECT_EQ(Gaiyo::NzSingle(QVariant(1.25)), 1.25f);
    // Only null becomes zero. Text that is no number, and a value too large for 32 bits, raise an
    // error instead.
    EXPECT_THROW(Gaiyo::NzLong(QVariant(QStringLiteral("abc"))), vb::RuntimeError);
    EXPECT_THROW(Gaiyo::NzLong(QVariant(1e12)), vb::RuntimeError);
}

TEST(GaiyoUtilities, ByteLengthCountsCp932Bytes)
{
    // Each hiragana takes two bytes in CP932, so three need 6. The limit itself still fits.
    EXPECT_TRUE(Gaiyo::FitsByteLength(QStringLiteral("あいう"), 6));
    EXPECT_FALSE(Gaiyo::FitsByteLength(QStringLiteral("あいう"), 5));
    EXPECT_TRUE(Gaiyo::FitsByteLength(QStringLiteral("abc"), 3));
    EXPECT_TRUE(Gaiyo::FitsByteLength(QStringLiteral("ｱｲｳ"), 3));   // half-width kana: one byte each
}

TEST(GaiyoUtilities, PathHelpersTakeEitherSeparator)
{
    // The less obvious rows: a dot in a folder name starts no extension, a file directly under the
    // root keeps the root's separator, and only the last of several extensions is removed.
    const struct {
        const char* path;
        const char* noName;
        const char* noExt;
        const char* bmp;
    } cases[] = {
        {"C:\\data\\a.txt", "C:\\data", "C:\\data\\a", "C:\\data\\a.bmp"},
        {"/data/a.txt", "/data", "/data/a", "/data/a.bmp"},
        {"/d.x/a", "/d.x", "/d.x/a", "/d.x/a.bmp"},
        {"C:\\a.txt", "C:\\", "C:\\a", "C:\\a.bmp"},
        {"/a.txt", "/", "/a", "/a.bmp"},
        {"a.tar.gz", "", "a.tar", "a.tar.bmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const QString p = QString::fromUtf8(c.path);
        EXPECT_EQ(Gaiyo::PathRemoveFileName(p), QString::fromUtf8(c.noName));
        EXPECT_EQ(Gaiyo::PathRemoveExt(p), QString::fromUtf8(c.noExt));
        EXPECT_EQ(Gaiyo::PathChangeExt(p, QStringLiteral(".bmp")), QString::fromUtf8(c.bmp));
    }
    // This path has 307 characters, more than the 260 of the Windows MAX_PATH, and must come back
    // uncut. Dropping four characters removes ".qsz".
    const QString longPath = QStringLiteral("/") + QString(300, QLatin1Char('x')) + QStringLiteral("/b.qsz");
    EXPECT_EQ(Gaiyo::PathChangeExt(longPath, QStringLiteral(".bak")), longPath.left(longPath.size() - 4) + ".bak");
    QTemporaryDir dir;
    EXPECT_TRUE(Gaiyo::PathExists(dir.path()));
    EXPECT_FALSE(Gaiyo::PathExists(dir.path() + QStringLiteral("\\none")));
}
