/*
 * Runs the program's start steps against temporary folders and checks what they leave on disk, in
 * the globals and in the recorded message boxes. The steps find the data, text and drawings
 * folders, expand a compressed drawing named on the command line, clear caches, write the chain
 * file and choose the estimate database. Several of them work through globals such as gDataFolder,
 * gTempFolder and gMasterDBPath, so a test points these at its own folder first and puts the old
 * values back at the end. Disk-full cases hand an action to a writefault::Session, which judges it
 * by its return code.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QDir>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "app/app_globals.h"
#include "app/start_module.h"
#include "plan/model/file_io.h"
#include "platform/io/ini.h"
#include "platform/io/lz.h"
#include "platform/io/user_data.h"
#include "plan/model/design_outline.h"
#include "plan/model/sheet_rows.h"
#include "program/program_globals.h"
#include "platform/sys/uihooks.h"
#include "sample_house.h"
#include "support/write_faults.h"
#include "plan/model/user_settings.h"

namespace {

// The ASSERT leaves only this helper when the file cannot be opened; the calling test runs on. An
// existing file is truncated, and the bytes are on disk at return because QFile closes in its
// destructor.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened reads as empty, the same as an empty file, so compare the result
// with contents that are not empty.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(StartFolders, ReadFromTheProgramFoldersSettings)
{
    QTemporaryDir dir;
    const QString prog = dir.path() + QStringLiteral("/prog");
    // The capitals in "Text" and "Data" matter: the settings below spell both in lower case, and
    // the folders returned must carry the spelling found on disk.
    QDir().mkpath(prog + QStringLiteral("/Text"));
    QDir().mkpath(dir.path() + QStringLiteral("/Data"));

    // Without "heimen.ini" both folders are the program folder.
    StartModule::Folders f = StartModule::ReadFolders(prog);
    EXPECT_EQ(f.data, prog);
    EXPECT_EQ(f.text, prog);
    EXPECT_FALSE(f.temp.isEmpty());
    // Users of the temporary folder append "/name" themselves, so a slash at the end would be
    // doubled.
    EXPECT_FALSE(f.temp.endsWith(QLatin1Char('/')));

    // An absolute data folder, spelled in another letter case, and a text
    // folder relative to the program folder, written with a backslash.
    platform::WritePrivateProfileString(kProgramTitle, QStringLiteral("DATA"), dir.path() + QStringLiteral("/data"),
                                        prog + QStringLiteral("/heimen.ini"));
    // The setting holds .\text after C++ unescaping. It is resolved against prog, not the current
    // directory, and comes back with a forward slash and the disk's letter case: prog + "/Text".
    platform::WritePrivateProfileString(kProgramTitle, QStringLiteral("TEXT"), QStringLiteral(".\\text"),
                                        prog + QStringLiteral("/heimen.ini"));
    f = StartModule::ReadFolders(prog);
    EXPECT_EQ(f.data, dir.path() + QStringLiteral("/Data"));
    EXPECT_EQ(f.text, prog + QStringLiteral("/Text"));

    // A folder that does not exist gets an empty name.
    platform::WritePrivateProfileString(kProgramTitle, QStringLiteral("DATA"), QStringLiteral("/no/such/folder"),
                                        prog + QStringLiteral("/heimen.ini"));
    EXPECT_TRUE(StartModule::ReadFolders(prog).data.isEmpty());
}

// A copied installation (program folder and data folder side by side) must
// read its own data, not the folder it was copied from.
TEST(StartFolders, TheBuildsSettingsFollowACopiedInstallation)
{
    // The settings file lying beside the test executable is copied unchanged to copy/bin. The
    // expected copy/data can only come out if its folder entry is taken relative to the program
    // folder; an absolute path would lead back to the build's own data.
    const QString built = QCoreApplication::applicationDirPath() + QStringLiteral("/heimen.ini");
    ASSERT_TRUE(QFileInfo::exists(built));
    QTemporaryDir dir;
    const QString prog = dir.path() + QStringLiteral("/copy/bin");
    QDir().mkpath(prog);
    QDir().mkpath(dir.path() + QStringLiteral("/copy/data"));
    ASSERT_TRUE(QFile::copy(built, prog + QStringLiteral("/heimen.ini")));
    const StartModule::Folders f = StartModule::ReadFolders(prog);
    EXPECT_EQ(f.data, dir.path() + QStringLiteral("/copy/data"));
    EXPECT_EQ(f.text, dir.path() + QStringLiteral("/copy/data"));
}

TEST(StartFolders, DrawingsFolderIsMadeUnderTheDocumentsFolder)
{
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    const bool hadCfg = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    const QByteArray oldCfg = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.path().toUtf8());
    // On Linux, Qt finds the documents folder through HOME and through user-dirs.dirs in the
    // configuration folder. Both are redirected, so the real user's settings cannot steer the
    // result and no folder is made in the real home.
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/cfg")).toUtf8());
    QDir().mkpath(home.path() + QStringLiteral("/Documents"));
    const QString folder = StartModule::DrawingsFolder();
    qputenv("HOME", oldHome);
    // qgetenv gives an empty array for an unset variable as well as for an empty one, so hadCfg
    // decides whether to set the variable or remove it again.
    if (hadCfg)
        qputenv("XDG_CONFIG_HOME", oldCfg);
    else
        qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(folder, home.path() + QStringLiteral("/Documents/ドミラ2010/図面"));
    EXPECT_TRUE(QDir(folder).exists());
}

// Half the thickness is an integer division: "121" gives 121 / 2 = 60. Text that is no number,
// empty text, a negative value and 99999, which is beyond the int16_t limit of 32767, all fall
// back to 120 and 60.
TEST(StartModuleHelpers, WallThicknessAndNulCut)
{
    struct Case {
        const char* text;
        int16_t thickness, half;
    } cases[] = {{"120", 120, 60}, {"121", 121, 60}, {"150", 150, 75}, {"abc", 120, 60},
                 {"", 120, 60},    {"99999", 120, 60}, {"-5", 120, 60}};
    for (const Case& c : cases) {
        // Starting from 0 shows that the fallback values are really written by ParseKabeAtu and
        // not left over from the previous case.
        int16_t t = 0, h = 0;
        StartModule::ParseKabeAtu(QString::fromLatin1(c.text), t, h);
        EXPECT_EQ(t, c.thickness) << c.text;
        EXPECT_EQ(h, c.half) << c.text;
    }
    EXPECT_EQ(StartModule::CutAtNul(QStringLiteral("abc") + QChar(0) + QStringLiteral("def")), QStringLiteral("abc"));
    EXPECT_EQ(StartModule::CutAtNul(QStringLiteral("abc")), QStringLiteral("abc"));
}

// Gives each test an empty folder with a "tmp" subfolder, a recorder that answers message boxes,
// and the bytes of a small valid drawing to compress. A fatal failure in SetUp keeps the test body
// from running.
class ExpandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        handler = std::make_shared<platform::RecordingUiHandler>();
        scoped = std::make_unique<platform::ScopedUiHandler>(handler);
        QDir().mkpath(dir.path() + QStringLiteral("/tmp"));
        // Only a drawing is put in place: a small one, as its bytes.
        SampleHouse::Build(2, 1, 1);
        const QString plain = dir.path() + QStringLiteral("/plain.tmp");
        ASSERT_EQ(FileIOModule::WriteDrawingFile(plain, false), 0);
        drawing = readFile(plain);
        // The test folder must hold nothing but what a test puts there, since one test compares
        // its whole file listing. The drawing lives on as bytes, and the global drawing data is
        // then reset so the sample house does not stay loaded.
        QFile::remove(plain);
        FileIOModule::InitDrawingData();
    }
    QTemporaryDir dir;
    std::shared_ptr<platform::RecordingUiHandler> handler;
    std::unique_ptr<platform::ScopedUiHandler> scoped;
    QByteArray drawing;
    QString temp() const { return dir.path() + QStringLiteral("/tmp"); }
};

TEST_F(ExpandTest, CompressedDrawingIsExpandedBesideIt)
{
    const QString src = dir.path() + QStringLiteral("/Plan.QS_");
    writeFile(src, platform::LzCompressBuffer(drawing));
    QString cmd = src;
    // cmd goes in as the compressed file's path and comes out as the path of the drawing to open.
    // Only the final "_" becomes "z", so the letter case of the rest is kept: "Plan.QS_" gives
    // "Plan.QSz".
    ASSERT_TRUE(StartModule::ExpandCompressedDrawing(cmd, temp()));
    EXPECT_EQ(cmd, dir.path() + QStringLiteral("/Plan.QSz"));
    EXPECT_EQ(readFile(cmd), drawing);
    // The expansion's intermediate file in the temporary folder must be gone once the drawing is
    // in place.
    EXPECT_FALSE(QFile::exists(temp() + QStringLiteral("/%temp.qsz")));
    EXPECT_EQ(handler->count(platform::RecordingUiHandler::Kind::MsgBox), 0);

    // Other names pass unchanged.
    QString plain = dir.path() + QStringLiteral("/a.qsz");
    // True means that the start may go on with the name in cmd, not that something was expanded.
    EXPECT_TRUE(StartModule::ExpandCompressedDrawing(plain, temp()));
    EXPECT_EQ(plain, dir.path() + QStringLiteral("/a.qsz"));
}

TEST_F(ExpandTest, AnExistingDrawingIsReplacedOnlyWhenTheUserAgrees)
{
    const QString src = dir.path() + QStringLiteral("/a.qs_");
    const QString target = dir.path() + QStringLiteral("/a.qsz");
    writeFile(src, platform::LzCompressBuffer(drawing));
    writeFile(target, "older drawing");

    // No: the drawing that is there is the one to open.
    QString cmd = src;
    // Answers are queued before the call, because the recorder replies at the moment the question
    // is shown.
    handler->pushMsgBoxAnswer(vb::vbNo);
    EXPECT_TRUE(StartModule::ExpandCompressedDrawing(cmd, temp()));
    EXPECT_EQ(cmd, target);
    EXPECT_EQ(readFile(target), QByteArray("older drawing"));
    EXPECT_FALSE(QFile::exists(temp() + QStringLiteral("/%temp.qsz")));

    handler->pushMsgBoxAnswer(vb::vbYes);
    // The first call changed cmd to the finished drawing's name. Without this reset the second
    // call would get a name that passes unchanged, and the queued Yes would not be used.
    cmd = src;
    EXPECT_TRUE(StartModule::ExpandCompressedDrawing(cmd, temp()));
    EXPECT_EQ(readFile(target), drawing);
    // Hidden files are listed too, so a partial or backup file left beside the drawing would show
    // up. The "tmp" subfolder is not in the list because only files are asked for.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("a.qs_"), QStringLiteral("a.qsz")}));
}

TEST_F(ExpandTest, FailedExpansionShowsThePathAndOpensNothing)
{
    QString cmd = dir.path() + QStringLiteral("/missing.qs_");
    EXPECT_FALSE(StartModule::ExpandCompressedDrawing(cmd, temp()));
    ASSERT_EQ(handler->msgBoxPrompts().size(), 1);
    EXPECT_EQ(handler->msgBoxPrompts().front(),
              QStringLiteral("「") + dir.path() + QStringLiteral("/missing.qs_」は読み込むことができません。"));
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/missing.qsz")));

    // A damaged compressed file (any negative code) ends the same way.
    const QString bad = dir.path() + QStringLiteral("/bad.qs_");
    QByteArray damaged = platform::LzCompressBuffer(drawing);
    damaged.truncate(20);
    writeFile(bad, damaged);
    cmd = bad;
    const bool ok = StartModule::ExpandCompressedDrawing(cmd, temp());
    // The cut data may or may not be refused by the expansion; the rule held here is that a
    // refusal leaves no drawing under the target name.
    if (!ok)
        EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/bad.qsz")));
}

TEST(AppInit, ClearCacheOnceOrEveryTime)
{
    QTemporaryDir dir;
    const QString ini = dir.path() + QStringLiteral("/heimen.ini");
    const QString savedData = gDataFolder, savedTemp = gTempFolder;
    gDataFolder = dir.path();
    gTempFolder = dir.path();
    // The order matters: "every" keeps its key in the settings file, while "1" is removed after it
    // has been carried out. Running "1" last leaves no key for the check after the loop.
    for (const char* value : {"every", "1"}) {
        writeFile(dir.path() + QStringLiteral("/Bihin.dat"), "cache");
        writeFile(dir.path() + QStringLiteral("/texture.dat"), "cache");
        platform::WritePrivateProfileString(QStringLiteral("Program"), QStringLiteral("ClearCache"),
                                            QString::fromLatin1(value), ini);
        StartModule::AppInit();
        EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/Bihin.dat"))) << value;
        EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/texture.dat"))) << value;
        const bool kept = platform::profileValue(QStringLiteral("Program"), QStringLiteral("ClearCache"), ini)
                              .has_value();
        // The QByteArray makes this a comparison of text; two plain char pointers would be
        // compared by address.
        EXPECT_EQ(kept, QByteArray(value) == "every") << value;
    }
    // Without the key nothing is cleared.
    writeFile(dir.path() + QStringLiteral("/Bihin.dat"), "cache");
    StartModule::AppInit();
    EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/Bihin.dat")));
    EXPECT_EQ(gKabeAtu[0], 120);
    gDataFolder = savedData;
    gTempFolder = savedTemp;
}

// On a read-only install the request to clear once cannot be taken out of
// the installed file: the user's settings note it as done for that file, so
// the caches are not cleared at every start; a newer installed file asks again.
TEST(AppInit, ClearCacheOnceNotedInTheUsersSettingsIsNotRepeated)
{
    QTemporaryDir dir;
    const QString ini = dir.path() + QStringLiteral("/heimen.ini");
    const QString savedData = gDataFolder, savedTemp = gTempFolder;
    gDataFolder = dir.path();
    gTempFolder = dir.path();
    platform::WritePrivateProfileString(QStringLiteral("Program"), QStringLiteral("ClearCache"), QStringLiteral("1"), ini);
    // The stamp joins the setting's value to the file's modification time in UTC with
    // milliseconds. It must be taken after the settings file is written, because that write
    // changes the time.
    const QString stamp = QStringLiteral("1 ") + QFileInfo(ini).lastModified().toUTC().toString(Qt::ISODateWithMs);
    ASSERT_TRUE(SaveHeimenSetting(QStringLiteral("Program"), QStringLiteral("ClearCacheDone"), stamp));
    writeFile(dir.path() + QStringLiteral("/Bihin.dat"), "cache");
    StartModule::AppInit();
    EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/Bihin.dat"))) << "cleared again";

    // The installed file changed (an update asks again): cleared once more.
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Only the time is moved, by 60 seconds, and the contents stay as they are. The stored stamp
    // then no longer matches, which is enough for the "1" to count as a new request.
    ASSERT_TRUE(f.setFileTime(QFileInfo(ini).lastModified().addSecs(60), QFileDevice::FileModificationTime));
    f.close();
    StartModule::AppInit();
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/Bihin.dat")));
    // The user's settings lie outside this test's folder and outlive it, so the stamp is cleared
    // here to keep it from later tests.
    SaveHeimenSetting(QStringLiteral("Program"), QStringLiteral("ClearCacheDone"), QString());
    gDataFolder = savedData;
    gTempFolder = savedTemp;
}

// Replacing a drawing by the expanded one on a disk that fills up: the old
// drawing stays whole and nothing is opened.
TEST_F(ExpandTest, ReplacingADrawingOnAFullDiskKeepsTheOldOne)
{
    const QString src = dir.path() + QStringLiteral("/a.qs_");
    const QString target = dir.path() + QStringLiteral("/a.qsz");
    writeFile(src, platform::LzCompressBuffer(drawing));
    writeFile(target, "older drawing");
    const QString failed = QStringLiteral("「") + src + QStringLiteral("」は読み込むことができません。");
    writefault::Session faults;
    // The action returns 0 for success, ErrDiskFull for a failure that was reported properly, and
    // a negative code for anything else: -1 if the call succeeded with the wrong name in cmd, -2
    // if it failed without the expected message. It clears the recorder and queues its own Yes, so
    // it does not depend on an earlier run.
    faults.check({QStringLiteral("expansion over a drawing"), {dir.path(), temp()}, [&] {
                      handler->calls.clear();
                      handler->pushMsgBoxAnswer(vb::vbYes);
                      QString cmd = src;
                      if (StartModule::ExpandCompressedDrawing(cmd, temp()))
                          return cmd == target ? 0 : -1;
                      // The expansion into the temporary folder, or the
                      // drawing put in place, failed; either is shown.
                      const QString shown = handler->msgBoxPrompts().isEmpty() ? QString() : handler->msgBoxPrompts().last();
                      // Two texts are accepted, as the failure can come from either step: the
                      // plain message, or the same message with the disk-full description on a
                      // second line.
                      if (shown == failed + QLatin1Char('\n') + vb::errorDescription(vb::ErrDiskFull) || shown == failed)
                          return int(vb::ErrDiskFull);
                      return -2;
                  }});
    faults.finish();
}

// chain.dat tells the next program what to do: a cut one must not be taken
// for written.
TEST(ChainFile, FullDiskIsNoWrittenChainFile)
{
    QTemporaryDir dir;
    const QString oldTemp = gTempFolder;
    gTempFolder = dir.path();
    // An older chain file is already in place, so the write under test has to replace one rather
    // than create it.
    writeFile(dir.path() + QStringLiteral("/chain.dat"), "\\old\\chain.exe");
    writefault::Session faults;
    faults.check({QStringLiteral("chain.dat"), {dir.path()}, [] {
                      // The 300 filler characters make a command of 331 characters. Any result
                      // other than Written or Failed becomes -1, so an unexpected outcome is not
                      // mistaken for a full disk.
                      switch (StartModule::WriteChainFile(QStringLiteral("\\rendbay\\velkor.exe -tdd \"")
                                                          + QString(300, u'x') + QStringLiteral(".tdd\""))) {
                      case StartModule::ChainResult::Written: return 0;
                      case StartModule::ChainResult::Failed: return int(vb::ErrDiskFull);
                      default: return -1;
                      }
                  }});
    faults.finish();
    gTempFolder = oldTemp;
}

// The estimate database on a read-only install: the program works on the
// user's own copy, made at the first start, so the drawing's estimate rows
// are written and kept while the installed database keeps every byte.
class ReadOnlyInstall : public ::testing::Test {
protected:
    void SetUp() override
    {
        handler = std::make_shared<platform::RecordingUiHandler>();
        scoped = std::make_unique<platform::ScopedUiHandler>(handler);
        savedData = gDataFolder;
        savedDb = gMasterDBPath;
        gDataFolder = dir.path();
        const QString built = QCoreApplication::applicationDirPath() + QStringLiteral("/../data/");
        for (const char* name : {"qs_Engine3.mfl", "qs_Engine3.ebf"})
            ASSERT_TRUE(QFile::copy(built + QLatin1String(name), dir.filePath(QLatin1String(name)))) << name;
        shipped = readFile(dir.filePath(QStringLiteral("qs_Engine3.mfl")));
        for (const char* name : {"qs_Engine3.mfl", "qs_Engine3.ebf"})
            QFile::setPermissions(dir.filePath(QLatin1String(name)), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
        // The folder loses its write permission last, because the copies above still need it. From
        // here on files in it can be read, but none can be created, renamed or deleted.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    void TearDown() override
    {
        // The database is closed while the globals still describe this test's setup. The folder
        // then gets its write permission back, without which QTemporaryDir could not delete the
        // files inside it.
        SheetModule::CloseSheetDatabase();
        QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFileDevice::WriteOwner);
        gDataFolder = savedData;
        gMasterDBPath = savedDb;
    }
    static int rowsOf(int16_t sheetNo)
    {
        return gSheetDB.scalar(QStringLiteral("SELECT COUNT(*) FROM \"物件シート\" WHERE \"種別\" = 2 AND "
                                              "\"シートNo\" = ?"),
                               {int(sheetNo)})
            .toInt();
    }
    QTemporaryDir dir;
    std::shared_ptr<platform::RecordingUiHandler> handler;
    std::unique_ptr<platform::ScopedUiHandler> scoped;
    QString savedData, savedDb;
    QByteArray shipped;
};

TEST_F(ReadOnlyInstall, EstimateRowsAreWrittenToTheUsersCopyOfTheDatabase)
{
    StartModule::AppInit();
    EXPECT_EQ(gMasterDBPath, platform::userDataFolderPath() + QStringLiteral("/qs_Engine3.mfl"));
    ASSERT_TRUE(gSheetDB.isOpen());
    // A room sheet of two lines in the master (the user's copy takes it).
    const int sheet = 901;
    // Two master lines for sheet 901, with part IDs 10 and 20, should become two rows for sheet
    // 7001, and copying that sheet should give two more for 7002. The exact count of 2 relies on
    // the user's copy holding no earlier rows for these numbers.
    ASSERT_TRUE(gSheetDB.execute(QStringLiteral("INSERT INTO \"積算部屋マスタ\" (\"シートID\", \"部位ID\") "
                                                "VALUES (?, 10), (?, 20)"),
                                 {sheet, sheet}))
        << gSheetDB.lastError().toStdString();
    TextModule::InsertRoomSheet(7001, int16_t(sheet));
    const int added = rowsOf(7001);
    ASSERT_EQ(added, 2);
    SheetModule::CopyRoomSheet(7001, 7002);
    EXPECT_EQ(rowsOf(7002), added);

    // Kept for the next start, which reads the user's copy again.
    StartModule::AppInit();
    ASSERT_TRUE(gSheetDB.isOpen());
    // The rows surviving a second start show that an existing user copy is opened again and not
    // overwritten from the installed database.
    EXPECT_EQ(rowsOf(7002), added);
    // Closing comes before the comparison, so that nothing still held by the open database can
    // reach the disk after the check.
    SheetModule::CloseSheetDatabase();
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("qs_Engine3.mfl"))), shipped);
    // The listing includes hidden entries, so a journal or temporary file created beside the
    // installed database would be noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("qs_Engine3.ebf"), QStringLiteral("qs_Engine3.mfl")}));
    for (const auto& call : handler->calls)
        EXPECT_FALSE(call.msgBox.prompt.contains(QStringLiteral("qs_Engine3"))) << call.msgBox.prompt.toStdString();
}

TEST_F(ReadOnlyInstall, AUserFolderThatCannotTakeTheDatabaseIsReportedAtTheStart)
{
    const QString own = platform::userDataFolderPath();
    // Only the parent folder is made. An ordinary file then takes the user folder's own name, so
    // neither the folder nor a database inside it can be created.
    QDir().mkpath(QFileInfo(own).path());
    writeFile(own, "a file where the folder should be");
    // When the copy cannot be made, the installed database's path is returned, so the start still
    // has one to read. Calling this step directly instead of AppInit keeps messages from other
    // start steps out of the count of one.
    EXPECT_EQ(StartModule::WorkingDatabasePath(), dir.filePath(QStringLiteral("qs_Engine3.mfl")));
    ASSERT_EQ(handler->count(platform::RecordingUiHandler::Kind::MsgBox), 1);
    const QString text = handler->calls.front().msgBox.prompt;
    EXPECT_TRUE(text.startsWith(QStringLiteral("見積データベースを保存できませんでした。"))) << text.toStdString();
    // The message has to name the path that could not be written, not the installed file that is
    // used in its place.
    EXPECT_TRUE(text.contains(own + QStringLiteral("/qs_Engine3.mfl"))) << text.toStdString();
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("qs_Engine3.mfl"))), shipped);
}
