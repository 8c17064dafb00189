/*
 * Checks the small file services behind the settings: reading INI values, building and correcting
 * paths, expanding compressed files and loading the sets of exterior textures. Each test works in
 * a temporary folder that stands in as the data folder, and writes its input there in CP932. The
 * texture tests go through global state: a set name selects a .dat file, whose fields fill
 * gTextureTable, with the default set as the fallback. The last one reads the data folder of the
 * source tree instead.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "model_fixture.h"
#include "plan/model/exterior_textures.h"
#include "program/settings_files.h"
#include "platform/io/ini.h"
#include "platform/vb/cp932.h"

namespace {

// Makes the missing folders, replaces the file and then drops the cached profiles. Without that
// last step a test that writes the same INI file twice could still read its first contents. A
// failed open leaves only this helper; the test itself runs on.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    platform::clearProfileCache();
}

class SettingsFilesTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        gDataFolder = dir.path();
    }
    // The temporary folder vanishes with the fixture, so the global path must not go on pointing
    // to it.
    void TearDown() override { gDataFolder = sourceDataFolder(); }
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(SettingsFilesTest, IniMissingKeyGivesDefaultEmptyValueGivesEmpty)
{
    const QString ini = path(QStringLiteral("a.ini"));
    writeBytes(ini, vb::toCp932(QStringLiteral("[S]\r\nempty=\r\nname=部屋\r\nlong=") + QString(1030, QLatin1Char('x'))
                                + QStringLiteral("\r\n")));
    // An existing key without a value gives an empty string; the default is only for a missing
    // key.
    EXPECT_EQ(CommonModule::GetIniString(QStringLiteral("S"), QStringLiteral("empty"), QStringLiteral("d"), ini),
              QString());
    EXPECT_EQ(CommonModule::GetIniString(QStringLiteral("S"), QStringLiteral("none"), QStringLiteral("d"), ini),
              QStringLiteral("d"));
    EXPECT_EQ(CommonModule::GetIniString(QStringLiteral("S"), QStringLiteral("none"), QString(), ini), QString());
    // Section and key are found regardless of case.
    EXPECT_EQ(CommonModule::GetIniString(QStringLiteral("s"), QStringLiteral("NAME"), QString(), ini),
              QStringLiteral("部屋"));
    // The value has 1030 characters and is cut to 1023.
    EXPECT_EQ(CommonModule::GetIniString(QStringLiteral("S"), QStringLiteral("long"), QString(), ini).size(), 1023);
    // A missing file behaves like a missing key.
    EXPECT_EQ(CommonModule::GetIniString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("d"),
                                         path(QStringLiteral("missing.ini"))),
              QStringLiteral("d"));
}

TEST_F(SettingsFilesTest, TextureFoldersStopAtTheFirstGap)
{
    // Folder3 is left out, so reading ends after Folder2 and Folder4 is never reached.
    writeBytes(path(QStringLiteral("Heimen.ini")),
               vb::toCp932(QStringLiteral("[TextureFolder]\r\nFolder1=テクスチャ\r\nFolder2=D:\\tex\r\nFolder4=x\r\n")));
    // The old entry shows that the list is replaced, not extended.
    QStringList list{QStringLiteral("old")};
    CommonModule::ReadTextureFolders(list);
    EXPECT_EQ(list, (QStringList{QStringLiteral("テクスチャ"), QStringLiteral("D:\\tex")}));
}

TEST_F(SettingsFilesTest, SmallKeyAndPathRules)
{
    // The dot counts as illegal, so a name with its extension does not pass.
    for (const char* c : {"\\", "/", ".", "<", ">", "*", "?", "|", ";", ":", "\""})
        EXPECT_TRUE(CommonModule::HasIllegalFileChar(QString::fromLatin1(c))) << c;
    EXPECT_FALSE(CommonModule::HasIllegalFileChar(QStringLiteral(" ")));
    EXPECT_FALSE(CommonModule::HasIllegalFileChar(QStringLiteral("a")));
    // 48 and 57 are the codes of 0 and 9; 47 and 58 lie just outside.
    EXPECT_TRUE(CommonETCModule::IsDigitKey(48));
    EXPECT_TRUE(CommonETCModule::IsDigitKey(57));
    EXPECT_FALSE(CommonETCModule::IsDigitKey(47));
    EXPECT_FALSE(CommonETCModule::IsDigitKey(58));

    gInitSettingRec.FileName = QStringLiteral("標準.bsd");
    // Methods 0 and 1 share a folder, 2 has its own, and an unknown method gives an empty path
    // even though a file name is set. The result includes that file name, despite the function's
    // name.
    const std::pair<int16_t, QString> cases[] = {
        {0, gDataFolder + QStringLiteral("/初期設定/在来工法/標準.bsd")},
        {1, gDataFolder + QStringLiteral("/初期設定/在来工法/標準.bsd")},
        {2, gDataFolder + QStringLiteral("/初期設定/2X4工法/標準.bsd")},
        {3, QString()},
    };
    for (const auto& [method, expected] : cases) {
        gInitSettingRec.Kouhou = method;
        EXPECT_EQ(CommonETCModule::GetInitialSettingsFolder(), expected) << method;
    }
    gInitSettingRec = InitSettingRec{};

    // Callers can append a file name directly.
    EXPECT_TRUE(CommonETCModule::GetTempFolder().endsWith(QLatin1Char('/')));
}

TEST_F(SettingsFilesTest, ExpandPathNamesFindsTheSpellingOrNothing)
{
    QDir(dir.path()).mkpath(QStringLiteral("Plans/Sub"));
    const QString lower = (dir.path() + QStringLiteral("/plans/sub"));
    EXPECT_EQ(CommonModule::ExpandPathNames(lower), dir.path() + QStringLiteral("/Plans/Sub"));
    // One part that does not exist empties the whole result; the part that was found is not
    // returned.
    EXPECT_EQ(CommonModule::ExpandPathNames(dir.path() + QStringLiteral("/plans/none")), QString());
}

TEST_F(SettingsFilesTest, ExpandCompressedFileReportsFailureAsNegative)
{
    const QString plain = path(QStringLiteral("plain.qsz"));
    writeBytes(plain, QByteArray("PLAIN DRAWING"));
    // A file without the compression header is copied as it is, and the result is its size: 13
    // bytes.
    EXPECT_EQ(CommonModule::ExpandCompressedFile(plain, path(QStringLiteral("out.qsz"))), 13);
    // A missing source must not leave an empty target file behind.
    EXPECT_LT(CommonModule::ExpandCompressedFile(path(QStringLiteral("missing.qs_")), path(QStringLiteral("o2"))), 0);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("o2"))));
    EXPECT_LT(CommonModule::ExpandCompressedFile(plain, path(QStringLiteral("no/such/folder/out.qsz"))), 0);
    // A truncated LZ file is a failure too, not a short success.
    QByteArray lz("SZDD\x88\xf0\x27\x33" "A" "z", 10);
    // The expanded length, low byte first: 0x40 promises 64 bytes. The explicit size keeps the
    // zero bytes, at which a plain C string would end.
    lz.append(QByteArray("\x40\x00\x00\x00", 4));
    // The control byte 0xff announces eight literal bytes, but only a and b follow. The literal is
    // split because a and b are hex digits and would otherwise belong to the escape.
    lz.append(QByteArray("\xff" "ab", 3));
    writeBytes(path(QStringLiteral("short.qs_")), lz);
    EXPECT_LT(CommonModule::ExpandCompressedFile(path(QStringLiteral("short.qs_")), path(QStringLiteral("o3"))), 0);
}

TEST_F(SettingsFilesTest, IsFixedDriveForALocalFile)
{
    EXPECT_TRUE(CommonModule::IsFixedDrive(QStringLiteral(VOZUR_SOURCE_DIR "/CMakeLists.txt")));
}

class ExteriorTextureTest : public SettingsFilesTest {
protected:
    // Writes a set whose entries carry the set's name and the slot number, so a value in the table
    // shows which file and field it came from.
    void writeSet(const QString& name, int fields)
    {
        QString text;
        for (int i = 0; i < fields; ++i)
            text += QStringLiteral("\"%1\\%2.jpg\"\r\n").arg(name).arg(i);
        writeBytes(path(QStringLiteral("テクスチャ設定/外観/") + name + QStringLiteral(".dat")), vb::toCp932(text));
    }
};

TEST_F(ExteriorTextureTest, NamedSetWithFewerFieldsEmptiesTheRest)
{
    // The default fills slots 0 to 30, the named set only 0 to 19. Slots 20 to 30 must end up
    // empty and not keep the default's entries.
    writeSet(QStringLiteral("default"), 31);
    writeSet(QStringLiteral("洋風"), 20);
    gTextureTable.redim(31);
    // Slot 31 lies behind the 31 entries of a set, so loading must leave it alone.
    gTextureTable[31] = QStringLiteral("keep");
    CommonETCModule::LoadExteriorTextureSet(QStringLiteral("洋風"));
    EXPECT_EQ(gTextureCount, 31);
    EXPECT_EQ(gTextureSetName, QStringLiteral("洋風"));
    EXPECT_EQ(gTextureTable[0], QStringLiteral("洋風\\0.jpg"));
    EXPECT_EQ(gTextureTable[19], QStringLiteral("洋風\\19.jpg"));
    for (int i = 20; i <= 30; ++i)
        EXPECT_EQ(gTextureTable[i], QString()) << i;
    EXPECT_EQ(gTextureTable[31], QStringLiteral("keep"));
}

TEST_F(ExteriorTextureTest, MissingNamedSetLeavesTheDefaultAndSlot30TakesSlot27)
{
    // Thirty fields fill slots 0 to 29; slot 30 has none and takes the entry of slot 27.
    writeSet(QStringLiteral("default"), 30);
    CommonETCModule::LoadExteriorTextureSet(QStringLiteral("none"));
    // The requested name is kept although the entries are the default's.
    EXPECT_EQ(gTextureSetName, QStringLiteral("none"));
    EXPECT_EQ(gTextureTable[3], QStringLiteral("default\\3.jpg"));
    EXPECT_EQ(gTextureTable[30], QStringLiteral("default\\27.jpg"));
    CommonETCModule::LoadExteriorTextureSet(QStringLiteral("../../etc/passwd"));
    EXPECT_EQ(gTextureTable[3], QStringLiteral("default\\3.jpg"));
}

TEST_F(ExteriorTextureTest, ChoiceFileWithoutNameLeavesTheTable)
{
    writeSet(QStringLiteral("default"), 31);
    gTextureTable.redim(31);
    gTextureTable[0] = QStringLiteral("before");
    // Without NAME nothing is loaded, not even the default set that exists here.
    writeBytes(path(QStringLiteral("テクスチャ設定/外観.ini")), vb::toCp932(QStringLiteral("[INIT]\r\n")));
    CommonETCModule::LoadDefaultExteriorTextures();
    EXPECT_EQ(gTextureTable[0], QStringLiteral("before"));
    writeBytes(path(QStringLiteral("テクスチャ設定/外観.ini")), vb::toCp932(QStringLiteral("[INIT]\r\nNAME=default\r\n")));
    CommonETCModule::LoadDefaultExteriorTextures();
    EXPECT_EQ(gTextureTable[0], QStringLiteral("default\\0.jpg"));
}

TEST_F(ExteriorTextureTest, CheckedInSetsLoad)
{
    // Ties the code to the real data: renaming the standard set or moving its entries breaks this
    // test.
    gDataFolder = sourceDataFolder();
    gTextureTable.redim(31);
    CommonETCModule::LoadDefaultExteriorTextures();
    EXPECT_EQ(gTextureSetName, QStringLiteral("標準"));
    EXPECT_EQ(gTextureTable[0], QStringLiteral("外観\\屋根.jpg"));
    EXPECT_EQ(gTextureTable[4], QStringLiteral("外観\\地面.jpg"));
    EXPECT_EQ(gTextureTable[30], QStringLiteral("外観\\ケーシング.jpg"));
}
