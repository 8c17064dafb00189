/*
 * Tests how folders and file names are found: names confined to a folder, lookup without regard to
 * letter case, the XDG folders, the private temporary folder, renaming and walking through links.
 * They work on real folders below a QTemporaryDir, and those that depend on environment variables
 * change them through EnvGuard, which puts them back at the end of the test. The temporary folder
 * is also tested across processes: the test starts itself as a child and takes another branch
 * there.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include "platform/io/folder_walk.h"
#include "platform/io/folders.h"
#include "platform/vb/error.h"
#include "test_child.h"

using namespace platform;

namespace {

// Sets environment variables for one test and puts the old values back.
class EnvGuard {
public:
    // A null string removes the variable, while an empty one sets it to nothing; tests use
    // QString() for a variable that must be missing.
    void set(const char* name, const QString& value)
    {
        // The value is saved at the first call for a name only. A second call would otherwise save
        // what the test itself had set, and the destructor would put that back.
        if (!saved_.contains(name))
            saved_.insert(name, qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt);
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, QFile::encodeName(value));
    }
    // Runs on an early return from a failed ASSERT too, so later tests in the same process do not
    // inherit the changed variables.
    ~EnvGuard()
    {
        for (auto it = saved_.cbegin(); it != saved_.cend(); ++it) {
            if (it.value())
                qputenv(it.key().constData(), *it.value());
            else
                qunsetenv(it.key().constData());
        }
    }

private:
    // An empty optional stands for a variable that was not set, so it is removed again instead of
    // being left as an empty string.
    QMap<QByteArray, std::optional<QByteArray>> saved_;
};

// lstat describes a link itself, not its target. If the path is missing, the zeroed structure
// gives mode 0, which matches none of the modes expected here.
mode_t modeOf(const QString& path)
{
    struct stat sb {};
    ::lstat(QFile::encodeName(path).constData(), &sb);
    return sb.st_mode & 07777;
}

// Creates the missing folders on the way as well. A failed ASSERT in here leaves this helper only;
// the calling test carries on.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

} // namespace

TEST(Folders, ProgramFolderIsTheExecutablesFolder)
{
    EXPECT_EQ(programFolder(), QCoreApplication::applicationDirPath());
}

TEST(Folders, NamesThatLeaveTheirFolderAreRefused)
{
    // Backslashes count as separators, so "..\x" climbs out just as "../x" does. "a/../../b" goes
    // one down and two up, and "sub/.." ends at the folder itself, which is refused like ".". Dots
    // inside a name, as in "a..b" or "...", are ordinary characters.
    struct Case {
        const char* name;
        bool stays;
    } cases[] = {
        {"a.txt", true},          {"sub\\a.txt", true},   {"./a", true},       {"a/../../b", false},
        {"..\\x", false},         {"..", false},          {"/etc/passwd", false}, {"\\\\server\\x", false},
        {"C:\\x", false},         {"c:x", false},         {"", false},         {".", false},
        {"a..b", true},           {"...", true},          {"sub/..", false},   {"テクスチャ\\壁.bmp", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(staysInFolder(QString::fromUtf8(c.name)), c.stays) << c.name;
    EXPECT_EQ(toSlashes(QStringLiteral("a\\b\\c")), QStringLiteral("a/b/c"));
    // A refused name gives no path, which differs from a name that is merely missing.
    EXPECT_EQ(resolveInFolder(QStringLiteral("/data"), QStringLiteral("..\\x")), std::nullopt);
}

TEST(Folders, FindsFilesWhoseNamesDifferInLetterCase)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    touch(root + QStringLiteral("/Data/Tex/Wall.BMP"));
    // Full-width letters have upper and lower case too, so folding ASCII alone would not find this
    // file.
    touch(root + QStringLiteral("/Data/テクスチャ/Ｆｌｏｏｒ.jpg"));
    touch(root + QStringLiteral("/exact.txt"));
    touch(root + QStringLiteral("/EXACT.txt"));

    EXPECT_EQ(resolveInFolder(root, QStringLiteral("data\\tex\\wall.bmp")), root + QStringLiteral("/Data/Tex/Wall.BMP"));
    // The slash at the end of the root must not appear twice in the result.
    EXPECT_EQ(resolveInFolder(root + u'/', QStringLiteral("DATA/テクスチャ/ｆｌｏｏｒ.JPG")),
              root + QStringLiteral("/Data/テクスチャ/Ｆｌｏｏｒ.jpg"));
    // Both spellings exist, so the exact one must win; taking the first match without letter case
    // could return the other file.
    EXPECT_EQ(resolveInFolder(root, QStringLiteral("EXACT.txt")), root + QStringLiteral("/EXACT.txt"));
    EXPECT_EQ(resolveInFolder(root, QStringLiteral("exact.txt")), root + QStringLiteral("/exact.txt"));
    // Missing: the plain join, for a caller that creates or reports it.
    EXPECT_EQ(resolveInFolder(root, QStringLiteral("data\\new.txt")), root + QStringLiteral("/data/new.txt"));
    // A folder missing on the way ends the search, even though "data" itself has a match.
    EXPECT_EQ(findIgnoringCase(root + QStringLiteral("/data/none/wall.bmp")), std::nullopt);
    EXPECT_EQ(findIgnoringCase(root + QStringLiteral("\\DATA\\TEX")), root + QStringLiteral("/Data/Tex"));
}

TEST(Folders, LetterCaseSearchSeesFilesAddedAndRemovedAfterAnEarlierSearch)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    touch(root + QStringLiteral("/Conf/other.ini"));
    // Let the folder's change time age so its listing may be reused.
    QThread::msleep(200);
    const QString asked = root + QStringLiteral("/conf/SETTINGS.ini");
    // Asked several times so that a remembered listing may answer; the file created next has to be
    // found all the same.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(findIgnoringCase(asked), std::nullopt);
    touch(root + QStringLiteral("/Conf/Settings.ini"));
    EXPECT_EQ(findIgnoringCase(asked), root + QStringLiteral("/Conf/Settings.ini"));
    QThread::msleep(200);
    EXPECT_EQ(findIgnoringCase(asked), root + QStringLiteral("/Conf/Settings.ini"));
    // The opposite direction: a name found before must not be returned once the file is gone.
    ASSERT_TRUE(QFile::remove(root + QStringLiteral("/Conf/Settings.ini")));
    EXPECT_EQ(findIgnoringCase(asked), std::nullopt);
}

TEST(Folders, XdgFoldersFollowTheEnvironment)
{
    QTemporaryDir dir;
    EnvGuard env;
    const QString home = dir.path() + QStringLiteral("/home");
    QDir().mkpath(home);
    env.set("HOME", home);
    // Unset, so the default below HOME applies, as it does for the relative cache path set further
    // down.
    env.set("XDG_CONFIG_HOME", QString());
    env.set("XDG_STATE_HOME", dir.path() + QStringLiteral("/state"));
    env.set("XDG_CACHE_HOME", QStringLiteral("relative/is/ignored"));

    EXPECT_EQ(stateFolder(), dir.path() + QStringLiteral("/state/vozur"));
    // Asking for the folder also creates it, so a caller can write there straight away.
    EXPECT_TRUE(QFileInfo(stateFolder()).isDir());
    EXPECT_EQ(cacheFolder(), home + QStringLiteral("/.cache/vozur"));
    EXPECT_EQ(configFolder(), home + QStringLiteral("/.config/vozur"));
    EXPECT_EQ(modeOf(configFolder()), 0700u);

    // No user-dirs.dirs and no ~/Documents: ~/Documents is made.
    EXPECT_EQ(documentsFolder(), home + QStringLiteral("/Documents"));
    EXPECT_TRUE(QFileInfo(home + QStringLiteral("/Documents")).isDir());
    EXPECT_EQ(documentsFolder(), home + QStringLiteral("/Documents"));
    // This needs the .config folder that the call of configFolder() above has created; opening the
    // file for writing does not create folders.
    QFile f(home + QStringLiteral("/.config/user-dirs.dirs"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/\xe6\x96\x87\xe6\x9b\xb8\"\n");
    f.close();
    // The answer follows the file at once, although the same function has already been called
    // without it: $HOME is replaced, the other entry and the comment are passed over, and the
    // escaped bytes are read as UTF-8.
    EXPECT_EQ(documentsFolder(), home + QStringLiteral("/文書"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("XDG_DOCUMENTS_DIR=\"$HOME/\"\n"); // switched off
    f.close();
    // An entry that names the home folder itself does not count, so the default is used again.
    EXPECT_EQ(documentsFolder(), home + QStringLiteral("/Documents"));
}

TEST(Folders, PrivateTempFolderIsOnlyForTheUser)
{
    QTemporaryDir dir;
    EnvGuard env;
    const QString runtime = dir.path() + QStringLiteral("/run");
    const QString tmp = dir.path() + QStringLiteral("/tmp");
    QDir().mkpath(runtime);
    QDir().mkpath(tmp);
    // Set before the first call, so that the fallback goes into the test's own folder and not the
    // real system one.
    env.set("TMPDIR", tmp);

    ::chmod(QFile::encodeName(runtime).constData(), 0700);
    env.set("XDG_RUNTIME_DIR", runtime);
    EXPECT_EQ(privateTempFolder(), runtime + QStringLiteral("/vozur"));
    EXPECT_EQ(modeOf(runtime + QStringLiteral("/vozur")), 0700u);

    // A runtime folder open to others is not used.
    ::chmod(QFile::encodeName(runtime).constData(), 0755);
    // The user's number is part of the name because the system temporary folder is shared by
    // several users.
    const QString usual = tmp + QStringLiteral("/vozur-") + QString::number(::geteuid());
    EXPECT_EQ(privateTempFolder(), usual);
    EXPECT_EQ(modeOf(usual), 0700u);

    // The usual name open to others (or a link): the one folder of the user
    // under the cache folder instead, the same at every call.
    const QString cache = dir.path() + QStringLiteral("/cache");
    env.set("XDG_CACHE_HOME", cache);
    ::chmod(QFile::encodeName(usual).constData(), 0777);
    // With the runtime folder gone and the usual name at 0777, both earlier choices drop out.
    env.set("XDG_RUNTIME_DIR", QString());
    QString other = privateTempFolder();
    EXPECT_EQ(QFileInfo(other).path(), cache + QStringLiteral("/vozur"));
    EXPECT_TRUE(QFileInfo(other).fileName().startsWith(QStringLiteral("tmp-"))) << qPrintable(other);
    EXPECT_EQ(modeOf(other), 0700u);
    EXPECT_EQ(privateTempFolder(), other);
    EXPECT_EQ(modeOf(usual), 0777u);       // left alone, not repaired

    QDir(usual).removeRecursively();
    // The link leads to a folder of the same user, yet it must not be followed: the result stays
    // the folder under the cache.
    ASSERT_EQ(::symlink(QFile::encodeName(runtime).constData(), QFile::encodeName(usual).constData()), 0);
    EXPECT_EQ(privateTempFolder(), other);
    // Nothing else was made beside the usual name.
    EXPECT_EQ(QDir(tmp).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QFileInfo(usual).fileName()});

    // That one is checked like the others: open to others, it is not used.
    ::chmod(QFile::encodeName(other).constData(), 0755);
    // With the last choice refused too there is nothing left to return, so the call has to throw.
    // Reaching the line after it is the failure.
    try {
        privateTempFolder();
        ADD_FAILURE() << "a folder open to others was used";
    } catch (const vb::RuntimeError& e) {
        EXPECT_EQ(e.number(), vb::ErrPathFileAccess);
    }
    EXPECT_EQ(modeOf(other), 0755u);
}

TEST(Folders, PrivateTempFolderIsOneFolderForAllProcesses)
{
    // True in a child started below: it reports its folder, or the error number, as one line and
    // returns before the parent's part.
    if (testchild::childRole() == u"temp") {
        try {
            testchild::childSay(QStringLiteral("folder ") + privateTempFolder());
        } catch (const vb::RuntimeError& e) {
            testchild::childSay(QStringLiteral("error %1").arg(e.number()));
        }
        return;
    }
    // No runtime folder, and the usual name in the system temporary folder
    // taken: every process of the user must still meet in one folder.
    QTemporaryDir dir;
    const QString tmp = dir.path() + QStringLiteral("/tmp");
    const QString cache = dir.path() + QStringLiteral("/cache");
    const QString usual = tmp + QStringLiteral("/vozur-") + QString::number(::geteuid());
    QDir().mkpath(usual);
    ::chmod(QFile::encodeName(usual).constData(), 0777);
    // An empty optional means the variable is removed for the child. The same table is applied to
    // this process further down.
    const testchild::Env childEnv{{"XDG_RUNTIME_DIR", std::nullopt}, {"TMPDIR", tmp}, {"XDG_CACHE_HOME", cache}};

    testchild::Child a, b;
    // Both are started before either is waited for, so they may try to create the folder at the
    // same time.
    a.start(QStringLiteral("temp"), childEnv);
    b.start(QStringLiteral("temp"), childEnv);
    ASSERT_TRUE(a.finish());
    ASSERT_TRUE(b.finish());
    const QStringList saidA = a.said(), saidB = b.said();
    ASSERT_EQ(saidA.size(), 1);
    ASSERT_TRUE(saidA[0].startsWith(QStringLiteral("folder "))) << qPrintable(saidA[0]);
    EXPECT_EQ(saidB, saidA);
    // Drops the 7 characters of "folder ", leaving the path.
    const QString folder = saidA[0].mid(7);
    EXPECT_TRUE(folder.startsWith(cache + u'/')) << qPrintable(folder);
    EXPECT_EQ(modeOf(folder), 0700u);
    struct stat sb {};
    // Called directly, since modeOf does not report a failure and the owner is needed as well.
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &sb), 0);
    EXPECT_EQ(sb.st_uid, ::geteuid());

    // This process, with the same environment, meets them there too.
    EnvGuard env;
    // value_or would not help here: a missing value has to become a null string, which EnvGuard
    // takes as a removal.
    for (const auto& [name, value] : childEnv)
        env.set(qPrintable(name), value ? *value : QString());
    EXPECT_EQ(privateTempFolder(), folder);

    // No folder left behind per run.
    const auto entries = [](const QString& path) {
        return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    EXPECT_EQ(entries(tmp), QStringList{QFileInfo(usual).fileName()});
    EXPECT_EQ(entries(cache + QStringLiteral("/vozur")), QStringList{QFileInfo(folder).fileName()});
}

TEST(Folders, ARenameNeverReplacesWhatIsThere)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("house.qsz")), b = dir.filePath(QStringLiteral("villa.qsz"));
    // The file is closed when the lambda returns, so its bytes are on disk before the rename.
    auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // A marker for a file that cannot be opened keeps it apart from an empty one.
    auto read = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    };
    write(a, "house");
    write(b, "villa");
    int error = 0;
    // A refusal must leave both files as they were, and the code EEXIST tells the caller that the
    // name is taken.
    EXPECT_FALSE(renameNoReplace(a, b, &error));
    EXPECT_EQ(error, EEXIST);
    EXPECT_EQ(read(a), "house");
    EXPECT_EQ(read(b), "villa");
    // Nor a folder, nor a dangling link standing on the name.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    EXPECT_FALSE(renameNoReplace(a, dir.filePath(QStringLiteral("sub")), &error));
    // The link's target does not exist. A check that follows links would take the name as free, so
    // the name itself has to count.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("gone")), dir.filePath(QStringLiteral("link"))));
    EXPECT_FALSE(renameNoReplace(a, dir.filePath(QStringLiteral("link")), &error));
    EXPECT_EQ(read(a), "house");

    const QString c = dir.filePath(QStringLiteral("cottage.qsz"));
    EXPECT_TRUE(renameNoReplace(a, c, &error));
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_EQ(read(c), "house");
    // Folders can be renamed too, and the error pointer may be left out.
    EXPECT_TRUE(renameNoReplace(dir.filePath(QStringLiteral("sub")), dir.filePath(QStringLiteral("物件A"))));
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("物件A"))).isDir());
    // A missing source has its own code, so it cannot be mistaken for a name that is taken.
    EXPECT_FALSE(renameNoReplace(dir.filePath(QStringLiteral("none")), dir.filePath(QStringLiteral("x")), &error));
    EXPECT_EQ(error, ENOENT);
}

TEST(FolderWalk, AFolderIsEnteredOncePerWalkThroughAnyLink)
{
    QTemporaryDir d;
    const QString a = d.filePath(QStringLiteral("a"));
    ASSERT_TRUE(QDir().mkpath(a + QStringLiteral("/b")));
    // The link leads back to "a", so a walk that followed it blindly would go round without end:
    // a/b/up/b/up and so on.
    ASSERT_TRUE(QFile::link(a, a + QStringLiteral("/b/up")));
    {
        platform::FolderWalkScope walk;
        EXPECT_TRUE(walk.enter(a));
        {
            platform::FolderWalkScope inner;   // a recursive call shares the walk
            EXPECT_TRUE(inner.enter(a + QStringLiteral("/b")));
            // The path is new but it leads to "a", which the outer scope has entered, so folders
            // are told apart by what they are and not by how they are spelled.
            EXPECT_FALSE(inner.enter(a + QStringLiteral("/b/up")));
        }
        // The end of the inner scope must not forget the folders, or the rest of the outer walk
        // could enter them again.
        EXPECT_FALSE(walk.enter(a));
        // A folder that does not exist is refused as well, so false does not always mean that it
        // was visited.
        EXPECT_FALSE(walk.enter(d.filePath(QStringLiteral("missing"))));
    }
    platform::FolderWalkScope next;   // a new walk starts afresh
    EXPECT_TRUE(next.enter(a));
}
