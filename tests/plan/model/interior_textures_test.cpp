// The interior texture set: its INI files, their round trip and bad input,
// how other INI tools see them, and the set a reset and a drawing read keep.
#include <tuple>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "model_fixture.h"
#include "plan/model/file_io.h"
#include "plan/model/interior_textures.h"
#include "platform/io/folders.h"
#include "platform/io/ini.h"
#include "platform/io/safe_file.h"
#include "platform/io/user_data.h"
#include "platform/sys/uihooks.h"
#include "platform/vb/cp932.h"

namespace {

// A file that can't be opened reads as empty, the same as an empty file.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the folders on the way and then drops the profile cache, because INI values read earlier
// could otherwise be served in place of the bytes just written.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    platform::clearProfileCache();
}

// Gives the trimmed standard output, or a "<failed: ...>" text with the error output. A tool that
// can't start, runs over 30 seconds or exits with an error therefore fails the caller's comparison
// and shows its reason there.
QString runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("<failed: ") + QString::fromUtf8(p.readAllStandardError()) + QStringLiteral(">");
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Runs each test with the temporary folder as data folder and with a recording handler in place of
// the user interface, so message boxes are collected in ui instead of shown. The texture tables
// are globals and are emptied before and after each test.
class InteriorTexturesTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        gDataFolder = dir.path();
        ui = std::make_shared<platform::RecordingUiHandler>();
        // The handler in use before is kept because TearDown has to put it back for the tests that
        // follow.
        previousUi = platform::setUiHandler(ui);
        clearTables();
    }
    void TearDown() override
    {
        platform::setUiHandler(previousUi);
        gDataFolder = sourceDataFolder();
        clearTables();
    }
    // Empties the globals without loading anything. Slots become empty strings here, whereas
    // loading a missing set fills them with "dummy.bmp", so the two states can be told apart.
    static void clearTables()
    {
        for (auto& set : gNaikanTexSets)
            for (QString& s : set)
                s.clear();
        gNaikanTexName.redim(0);
        gNaikanTexIndex.redim(0);
        gNaikanTexCount = 0;
        gNaikanEtcTex.redim(0);
        gNaikanEtcTexCount = 0;
        gNaikanTexSetName.clear();
        gNaikanExtraTex = {};
    }
    static void setMap(std::initializer_list<std::pair<const char*, int16_t>> entries)
    {
        gNaikanTexCount = int16_t(entries.size());
        // redim takes the highest index, not a size, so this leaves one spare entry behind the
        // map, as loading does.
        gNaikanTexName.redim(gNaikanTexCount);
        gNaikanTexIndex.redim(gNaikanTexCount);
        int i = 0;
        for (const auto& [name, set] : entries) {
            gNaikanTexName[i] = QString::fromUtf8(name);
            gNaikanTexIndex[i++] = set;
        }
    }
    // The set as installed in the data folder, in contrast to savedFile, where saving writes.
    QString setFile(const QString& name) const { return dir.filePath(QStringLiteral("テクスチャ設定/内観/") + name + ".ini"); }
    // Where a set the user saves lands: the user's copy.
    QString savedFile(const QString& name) const
    {
        return platform::userDataFolderPath() + QStringLiteral("/テクスチャ設定/内観/") + name + ".ini";
    }
    // Set files are stored in code page 932, so the text is converted before it is written.
    void writeSet(const QString& name, const QString& text) { writeBytes(setFile(name), vb::toCp932(text)); }
    // Picks the prompts of the message boxes out of all recorded calls, in the order they
    // appeared.
    QStringList messages() const
    {
        QStringList out;
        for (const auto& c : ui->calls)
            if (c.kind == platform::RecordingUiHandler::Kind::MsgBox)
                out << c.msgBox.prompt;
        return out;
    }

    QTemporaryDir dir;
    std::shared_ptr<platform::RecordingUiHandler> ui;
    std::shared_ptr<platform::UiHandler> previousUi;
};

TEST_F(InteriorTexturesTest, SavedSetLoadsBackTheSameAndDefaultsAreWrittenAsValues)
{
    // A set whose file is missing reads "dummy.bmp" everywhere.
    NaikanModule::LoadInteriorRoomTextures(QStringLiteral("無い"));
    EXPECT_EQ(gNaikanTexSets[3][4], QStringLiteral("dummy.bmp"));
    EXPECT_EQ(gNaikanTexCount, 0);
    for (int s = 0; s < kNaikanSetCount; ++s)
        for (int slot = 0; slot < kNaikanSlotCount; ++slot)
            gNaikanTexSets[s][slot] = QStringLiteral("内観\\%1_%2.jpg").arg(s).arg(slot);
    // One slot is given the default name on purpose: the saved file must contain it as a value and
    // not leave the key out.
    gNaikanTexSets[2][0] = QStringLiteral("dummy.bmp");
    gNaikanTexSets[6][5] = QStringLiteral("untouched");
    setMap({{"和室", 1}, {"a,b", 2}, {"浴室", 3}});
    gNaikanEtcTex[2] = QStringLiteral("内観\\引込.jpg");
    gNaikan3DHabaki = QStringLiteral("h");
    gNaikan3DKaidanRail = QStringLiteral("r");
    ASSERT_TRUE(NaikanModule::SaveInteriorTextureIni(QStringLiteral("試験")));
    EXPECT_EQ(platform::profileValue(QStringLiteral("YOUSITU"), QStringLiteral("tenjyou"), savedFile(QStringLiteral("試験"))),
              std::optional<QString>(QStringLiteral("dummy.bmp")));
    // The kaidan entry was never set in this test, so it still holds the default from loading the
    // missing set, and that is written out too.
    EXPECT_EQ(platform::profileValue(QStringLiteral("ETC"), QStringLiteral("kaidan"), savedFile(QStringLiteral("試験"))),
              std::optional<QString>(QStringLiteral("dummy.bmp")));

    const auto sets = gNaikanTexSets;
    const auto etc = gNaikanEtcTex;
    clearTables();
    // clearTables also emptied this slot, so it is put back before loading. The whole-table
    // comparison then fails if the load overwrites the slot with a default.
    gNaikanTexSets[6][5] = QStringLiteral("untouched");
    NaikanModule::LoadInteriorRoomTextures(QStringLiteral("試験"));
    EXPECT_EQ(gNaikanTexSets, sets);
    EXPECT_EQ(gNaikanTexSetName, QStringLiteral("試験"));
    ASSERT_EQ(gNaikanTexCount, 3);
    EXPECT_EQ(gNaikanTexName.ubound(), 3);   // one spare entry
    // The name itself contains a comma, so "a,b,2" has to be split at its last comma to come back
    // as "a,b" and 2.
    EXPECT_EQ(gNaikanTexName[1], QStringLiteral("a,b"));
    EXPECT_EQ(gNaikanTexIndex[1], 2);
    EXPECT_EQ(gNaikanTexName[2], QStringLiteral("浴室"));
    EXPECT_EQ(gNaikanTexIndex[2], 3);
    EXPECT_EQ(gNaikanEtcTex, etc);
    EXPECT_EQ(gNaikanEtcTexCount, 4);
    EXPECT_EQ(gNaikan3DHabaki, QStringLiteral("h"));
    EXPECT_EQ(gNaikan3DMawari, QString());
    EXPECT_EQ(gNaikan3DKaidanRail, QStringLiteral("r"));
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(InteriorTexturesTest, SavingAShorterMapLeavesNoOldRoomKeys)
{
    QString rooms = QStringLiteral("[ROOMS]\r\nCOUNT=5\r\n");
    for (int i = 1; i <= 5; ++i)
        rooms += QStringLiteral("ROOM%1=r%1,1\r\n").arg(i);
    writeSet(QStringLiteral("古い"), rooms + QStringLiteral("[ETC]\r\nkaidan=k.jpg\r\n"));
    NaikanModule::LoadInteriorRoomTextures(QStringLiteral("古い"));
    setMap({{"和室", 1}, {"洋室", 2}});
    // The installed bytes are taken before saving, to show afterwards that the save went to the
    // user's copy alone.
    const QByteArray installed = readBytes(setFile(QStringLiteral("古い")));
    ASSERT_TRUE(NaikanModule::SaveInteriorTextureIni(QStringLiteral("古い")));
    // The key list is compared as a whole: a leftover ROOM3 to ROOM5 from the longer map would
    // show here even though COUNT says 2.
    EXPECT_EQ(platform::GetPrivateProfileKeys(QStringLiteral("ROOMS"), savedFile(QStringLiteral("古い"))),
              (QStringList{QStringLiteral("COUNT"), QStringLiteral("ROOM1"), QStringLiteral("ROOM2")}));
    EXPECT_EQ(NaikanModule::InteriorSetPath(QStringLiteral("古い")), savedFile(QStringLiteral("古い")))
        << "the user's set of an installed name is the one read";
    EXPECT_EQ(readBytes(setFile(QStringLiteral("古い"))), installed) << "the installed set stays as shipped";
}

// A COUNT that is no number, negative or zero gives an empty map. Otherwise each ROOM entry is
// judged by itself and the good ones close up without gaps. In the fifth case "abc" has no comma
// and "a," no number, so both drop out; " 1 " is read as 1, and "x,9" is kept with set 0 because 9
// is out of range.
TEST_F(InteriorTexturesTest, BadRoomEntriesArePassedOver)
{
    struct Case {
        const char* rooms;
        QStringList names;
        QList<int16_t> sets;
    } cases[] = {
        {"COUNT=x\r\nROOM1=和室,1\r\n", {}, {}},
        {"COUNT=-1\r\nROOM1=和室,1\r\n", {}, {}},
        {"COUNT=0\r\n", {}, {}},
        {"COUNT=1\r\nROOM1=a,b,2\r\n", {"a,b"}, {2}},
        {"COUNT=4\r\nROOM1=abc\r\nROOM2=a,\r\nROOM3=和室, 1 \r\nROOM4=x,9\r\n", {"和室", "x"}, {1, 0}},
        {"COUNT=3\r\nROOM1=a,1\r\nROOM3=c,3\r\n", {"a", "c"}, {1, 3}},   // ROOM2 missing
    };
    for (const Case& c : cases) {
        writeSet(QStringLiteral("壊れ"), QStringLiteral("[ROOMS]\r\n") + QString::fromUtf8(c.rooms));
        NaikanModule::LoadInteriorRoomTextures(QStringLiteral("壊れ"));
        QStringList names;
        QList<int16_t> sets;
        for (int i = 0; i < gNaikanTexCount; ++i) {
            names << gNaikanTexName[i];
            sets << gNaikanTexIndex[i];
        }
        EXPECT_EQ(names, c.names) << c.rooms;
        EXPECT_EQ(sets, c.sets) << c.rooms;
        // The spare entry has to be there for an empty map as well, where the highest index is 0.
        EXPECT_EQ(gNaikanTexName.ubound(), gNaikanTexCount) << c.rooms;
    }
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(InteriorTexturesTest, OtherIniToolsReadOursAndWeReadTheirs)
{
    NaikanModule::LoadInteriorRoomTextures(QStringLiteral("新規"));
    gNaikanTexSets[1][1] = QStringLiteral("内観\\和室_壁.jpg");
    setMap({{"和室", 1}});
    ASSERT_TRUE(NaikanModule::SaveInteriorTextureIni(QStringLiteral("新規")));
    const QString utf8 = dir.filePath(QStringLiteral("utf8.ini"));
    // The external tools are given a UTF-8 copy, since our own file is in code page 932.
    writeBytes(utf8, vb::fromCp932(readBytes(savedFile(QStringLiteral("新規")))).toUtf8());
    EXPECT_EQ(runTool(QStringLiteral("crudini"), {QStringLiteral("--get"), utf8, QStringLiteral("WASITU"), QStringLiteral("kabe")}),
              QStringLiteral("内観\\和室_壁.jpg"));
    // Interpolation is turned off so that a percent sign in a value would be taken literally by
    // the Python parser.
    EXPECT_EQ(runTool(QStringLiteral("python3"),
                      {QStringLiteral("-c"),
                       QStringLiteral("import configparser,sys;c=configparser.ConfigParser(interpolation=None);"
                                      "c.read(sys.argv[1],encoding='utf-8');print(c['ROOMS']['ROOM1'])"),
                       utf8}),
              QStringLiteral("和室,1"));

    const QString theirs = setFile(QStringLiteral("crudini"));
    // The tool writes this file itself, without writeBytes, so the folder has to be made here and
    // the cache dropped by hand further down.
    QDir().mkpath(QFileInfo(theirs).absolutePath());
    for (const auto& [section, key, value] :
         {std::tuple{"ROOMS", "COUNT", "1"}, std::tuple{"ROOMS", "ROOM1", "bath,3"}, std::tuple{"ETC", "kaidan", "stairs.jpg"}})
        ASSERT_EQ(runTool(QStringLiteral("crudini"), {QStringLiteral("--set"), theirs, QString::fromLatin1(section),
                                                      QString::fromLatin1(key), QString::fromLatin1(value)}),
                  QString());
    platform::clearProfileCache();
    NaikanModule::LoadInteriorRoomTextures(QStringLiteral("crudini"));
    ASSERT_EQ(gNaikanTexCount, 1);
    EXPECT_EQ(gNaikanTexName[0], QStringLiteral("bath"));
    EXPECT_EQ(gNaikanTexIndex[0], 3);
    EXPECT_EQ(gNaikanEtcTex[1], QStringLiteral("stairs.jpg"));
}

TEST_F(InteriorTexturesTest, AFailedSaveSaysSoAndLeavesTheOldFile)
{
    writeSet(QStringLiteral("既存"), QStringLiteral("[ETC]\r\nkaidan=old.jpg\r\n"));
    const QByteArray before = readBytes(setFile(QStringLiteral("既存")));
    // The temporary files present beforehand are listed so that the check at the end finds just
    // those a failed save left behind.
    const QStringList tempsBefore = QDir(platform::privateTempFolder()).entryList({QStringLiteral("naikan-*")});
    setMap({{"和室", 1}});
    {
        // The fault lives for this block alone, so the file reads after it work normally again.
        platform::SafeFileFault fault(10);
        EXPECT_FALSE(NaikanModule::SaveInteriorTextureIni(QStringLiteral("既存")));
    }
    EXPECT_EQ(readBytes(setFile(QStringLiteral("既存"))), before);
    // Either no user copy came into being or it holds the old content; a partly written file is
    // not accepted.
    EXPECT_TRUE(!QFile::exists(savedFile(QStringLiteral("既存"))) || readBytes(savedFile(QStringLiteral("既存"))) == before);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].startsWith(QStringLiteral("内観テクスチャ設定を保存できませんでした。")));
    EXPECT_EQ(QDir(platform::privateTempFolder()).entryList({QStringLiteral("naikan-*")}), tempsBefore);
}

TEST_F(InteriorTexturesTest, ANameLeavingTheSetFolderIsRefused)
{
    // This file lies one folder above the sets, just where "../x" leads. If the name were
    // followed, the load would replace "held" with its value.
    writeBytes(dir.filePath(QStringLiteral("テクスチャ設定/x.ini")), vb::toCp932(QStringLiteral("[WASITU]\r\nkabe=外.jpg\r\n")));
    for (const QString& name : {QStringLiteral("../x"), QStringLiteral("a/b"), QStringLiteral("..\\x"), QString()}) {
        gNaikanTexSets[1][1] = QStringLiteral("held");
        gNaikanTexSetName = QStringLiteral("before");
        NaikanModule::LoadInteriorRoomTextures(name);
        EXPECT_EQ(gNaikanTexSets[1][1], QStringLiteral("held")) << name.toStdString();
        EXPECT_EQ(gNaikanTexSetName, QStringLiteral("before"));
        EXPECT_FALSE(NaikanModule::InteriorSetPath(name).has_value());
        // Calls are cleared for each name so that the single message counted below belongs to this
        // save.
        ui->calls.clear();
        EXPECT_FALSE(NaikanModule::SaveInteriorTextureIni(name));
        EXPECT_EQ(messages().size(), 1);
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.ini"))));
}

TEST_F(InteriorTexturesTest, TheAuthoredSelectorLoadsTheStandardSet)
{
    gDataFolder = sourceDataFolder();
    NaikanModule::LoadInteriorTextureSettings();
    EXPECT_EQ(gNaikanTexSetName, QStringLiteral("標準"));
    EXPECT_EQ(gNaikanTexSets[1][1], QStringLiteral("内観\\和室_壁.jpg"));
    ASSERT_EQ(gNaikanTexCount, 6);
    EXPECT_EQ(gNaikanTexName[5], QStringLiteral("寝室"));
    EXPECT_EQ(gNaikanTexIndex[5], 2);
    EXPECT_EQ(gNaikanEtcTex[3], QStringLiteral("内観\\建具枠.jpg"));
    // A selector naming nothing changes nothing.
    gDataFolder = dir.path();
    // The temporary folder holds no settings file here, so the set loaded just before has to stay
    // selected.
    NaikanModule::LoadInteriorTextureSettings();
    EXPECT_EQ(gNaikanTexSetName, QStringLiteral("標準"));
}

TEST_F(InteriorTexturesTest, ADrawingWithoutSetsKeepsTheSelectedSet)
{
    // A new drawing loads the selected set.
    gDataFolder = sourceDataFolder();
    FileIOModule::ResetFileSections();
    ASSERT_EQ(gNaikanTexSets[1][1], QStringLiteral("内観\\和室_壁.jpg"));
    // A drawing with an empty map (so no sets) and two further textures.
    gNaikanTexName.redim(0);
    gNaikanTexIndex.redim(0);
    gNaikanTexCount = 0;
    // The highest index is 1, which makes room for two textures.
    gNaikanEtcTex.redim(1);
    gNaikanEtcTex[0] = gNaikanEtcTex[1] = QStringLiteral("own.jpg");
    const QString file = dir.filePath(QStringLiteral("a.qsz"));
    ASSERT_EQ(FileIOModule::WriteDrawingFile(file, false), 0);
    // The tables are emptied between writing and reading, so whatever is found afterwards was put
    // there by the read.
    clearTables();
    // Reading reports success as -1, while writing reports it as 0. The data folder still points
    // at the checked-in data, where the selected set can be found.
    ASSERT_EQ(FileIOModule::ReadDrawingFile(file, -1), -1) << messages().join('|').toStdString();
    EXPECT_EQ(gNaikanTexSets[1][1], QStringLiteral("内観\\和室_壁.jpg"));
    ASSERT_EQ(gNaikanEtcTexCount, 4);
    // The standard stairs texture is back, not "own.jpg": without sets in the drawing, its further
    // textures give way to those of the selected set.
    EXPECT_EQ(gNaikanEtcTex[1], QStringLiteral("内観\\階段.jpg"));
}

} // namespace
