// The user's own copies of data-folder files: read before the installed
// file, made from it at the first write, the installed file never touched.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/io/user_data.h"
#include "platform/vb/error.h"

using namespace platform;

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void put(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class UserDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        installed = tmp.filePath(QStringLiteral("installed"));
        put(installed + QStringLiteral("/bihin.ini"), "[Bed]\r\n\r\nName=ベッド\r\n");
        put(installed + QStringLiteral("/テクスチャ設定/外観.ini"), "[a]\r\n");
        QDir().mkpath(installed + QStringLiteral("/空"));
        saved = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(tmp.filePath(QStringLiteral("share"))));
        own = userDataFolderPath();
    }
    void TearDown() override
    {
        // A test leaves the installed folder writable again for the clean-up.
        ::chmod(QFile::encodeName(installed).constData(), 0755);
        qputenv("XDG_DATA_HOME", saved);
    }
    QTemporaryDir tmp;
    QString installed, own;
    QByteArray saved;
};

TEST_F(UserDataTest, TheUserFolderFollowsXdgDataHome)
{
    const QByteArray home = qgetenv("HOME");
    EXPECT_EQ(userDataFolderPath(), tmp.filePath(QStringLiteral("share/vozur")));
    // Unset or relative: the default under home.
    qputenv("HOME", QFile::encodeName(tmp.path()));
    for (const char* value : {"", "relative/share"}) {
        qputenv("XDG_DATA_HOME", value);
        EXPECT_EQ(userDataFolderPath(), tmp.filePath(QStringLiteral(".local/share/vozur"))) << value;
    }
    qputenv("HOME", home);
}

TEST_F(UserDataTest, TheFirstWriteCopiesTheInstalledFileAndLaterReadsFindTheCopy)
{
    const QByteArray shipped = bytesOf(installed + QStringLiteral("/bihin.ini"));
    EXPECT_EQ(userDataFileToRead(installed, QStringLiteral("bihin.ini")), installed + QStringLiteral("/bihin.ini"));
    ::chmod(QFile::encodeName(installed).constData(), 0555);

    const QString copy = userDataFileToWrite(installed, QStringLiteral("bihin.ini"));
    EXPECT_EQ(copy, own + QStringLiteral("/bihin.ini"));
    EXPECT_EQ(bytesOf(copy), shipped) << "the writer starts from the installed content, blank lines and all";
    put(copy, "[Bed]\r\nName=寝台\r\n");
    EXPECT_EQ(userDataFileToRead(installed, QStringLiteral("bihin.ini")), copy);
    // A second write keeps the user's content.
    EXPECT_EQ(userDataFileToWrite(installed, QStringLiteral("bihin.ini")), copy);
    EXPECT_EQ(bytesOf(copy), QByteArray("[Bed]\r\nName=寝台\r\n"));
    EXPECT_EQ(bytesOf(installed + QStringLiteral("/bihin.ini")), shipped);
    EXPECT_EQ(QDir(installed).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("bihin.ini")})
        << "no temporary file beside the installed one";
}

TEST_F(UserDataTest, NamesInSubfoldersBackslashesAndLetterCase)
{
    const struct {
        const char* name;
        const char* expected;   // relative to the user folder
    } rows[] = {
        {"テクスチャ設定/外観.ini", "テクスチャ設定/外観.ini"},
        {"テクスチャ設定\\新しい.ini", "テクスチャ設定/新しい.ini"},   // nothing installed: a new file
        {"空/x.dat", "空/x.dat"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const QString path = userDataFileToWrite(installed, QString::fromUtf8(r.name));
        EXPECT_EQ(path, own + QLatin1Char('/') + QString::fromUtf8(r.expected));
        EXPECT_TRUE(QFileInfo(QFileInfo(path).path()).isDir());
    }
    EXPECT_TRUE(QFileInfo::exists(own + QStringLiteral("/テクスチャ設定/外観.ini")));
    EXPECT_FALSE(QFileInfo::exists(own + QStringLiteral("/テクスチャ設定/新しい.ini")));
    // The installed file is found in another letter case.
    EXPECT_EQ(userDataFileToRead(installed, QStringLiteral("BIHIN.INI")), installed + QStringLiteral("/bihin.ini"));
}

TEST_F(UserDataTest, NamesLeavingTheFolderAndAFolderThatCannotBeMadeAreRefused)
{
    for (const char* name : {"../bihin.ini", "/etc/passwd", "C:\\x.ini", ""}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(userDataFileToWrite(installed, QString::fromUtf8(name)), vb::RuntimeError);
    }
    // A file where the user's folder should be: nothing can be written there,
    // whoever runs the program.
    QDir().mkpath(QFileInfo(own).path());
    put(own, "not a folder");
    try {
        userDataFileToWrite(installed, QStringLiteral("bihin.ini"));
        ADD_FAILURE() << "no error";
    } catch (const vb::RuntimeError& e) {
        EXPECT_TRUE(e.description().contains(own)) << e.description().toStdString();
    }
    EXPECT_EQ(userDataFileToRead(installed, QStringLiteral("bihin.ini")), installed + QStringLiteral("/bihin.ini"));
}

} // namespace

// A folder's list holds the installed files and the user's, a name the two
// share once; a folder name that leaves the data folder lists nothing.
TEST_F(UserDataTest, AFolderListJoinsTheInstalledFilesAndTheUsersOwn)
{
    put(installed + QStringLiteral("/セット/標準.ini"), "a");
    put(installed + QStringLiteral("/セット/共通.ini"), "a");
    put(installed + QStringLiteral("/セット/説明.txt"), "a");
    put(own + QStringLiteral("/セット/和風.ini"), "b");
    put(own + QStringLiteral("/セット/共通.INI"), "b");
    const QStringList filters{QStringLiteral("*.ini")};
    EXPECT_EQ(userDataFolderEntries(installed, QStringLiteral("セット"), filters),
              (QStringList{QStringLiteral("共通.INI"), QStringLiteral("和風.ini"), QStringLiteral("標準.ini")}));
    EXPECT_EQ(userDataFolderEntries(installed, QStringLiteral("空"), filters), QStringList{});
    EXPECT_EQ(userDataFolderEntries(installed, QStringLiteral("無い"), filters), QStringList{});
    EXPECT_EQ(userDataFolderEntries(installed, QStringLiteral("../installed/セット"), filters), QStringList{});
}

// A data-relative name is found in the user's copy first, else where the
// installed folder has it (existing or not); a name leaving it finds nothing.
// The user's copy of a folder is made on demand, never the installed one.
TEST_F(UserDataTest, AFileIsFoundInTheUsersCopyFirstAndAFolderIsMadeThere)
{
    put(own + QStringLiteral("/備品/机.qsp"), "mine");
    put(installed + QStringLiteral("/備品/机.qsp"), "shipped");
    EXPECT_EQ(findUserDataFile(installed, QStringLiteral("備品\\机.qsp")), own + QStringLiteral("/備品/机.qsp"));
    EXPECT_EQ(findUserDataFile(installed, QStringLiteral("bihin.ini")), installed + QStringLiteral("/bihin.ini"));
    EXPECT_EQ(findUserDataFile(installed, QStringLiteral("無い.qsp")), installed + QStringLiteral("/無い.qsp"));
    EXPECT_EQ(findUserDataFile(installed, QStringLiteral("../bihin.ini")), std::nullopt);

    const QStringList before = QDir(installed).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    EXPECT_EQ(userDataFolderToWrite(QStringLiteral("外構部品/外壁部品")), own + QStringLiteral("/外構部品/外壁部品"));
    EXPECT_TRUE(QFileInfo(own + QStringLiteral("/外構部品/外壁部品")).isDir());
    EXPECT_EQ(QDir(installed).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    EXPECT_THROW(userDataFolderToWrite(QStringLiteral("../x")), vb::RuntimeError);
    put(own + QStringLiteral("/部品"), "not a folder");
    EXPECT_THROW(userDataFolderToWrite(QStringLiteral("部品/sub")), vb::RuntimeError);
}
