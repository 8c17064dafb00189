/*
 * Tests reading and writing of profile files in CP932, mostly on a copy of a sample file that each
 * test gets for itself. The reading tests compare values, and the writing tests also compare raw
 * bytes, because a write has to leave the rest of the file as it was. A cache shared by the whole
 * process lies behind the calls, so tests empty it where a path gets new content, except where
 * noticing the change is the point. The last two tests let two processes write to one file, with
 * small marker files to start them together.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include "platform/io/ini.h"
#include "platform/io/registry.h"
#include "platform/vb/cp932.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include "support/test_helpers.h"

using namespace platform;

namespace {

// Rewrites the file in place, so it keeps its inode, and closes it on return so that the bytes are
// on disk for the next call.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The cache outlives a single test, so it is emptied along with setting up the copy; what one test
// read must not answer another.
class IniTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("profile.ini"));
        QFile::copy(QStringLiteral(VOZUR_TEST_DATA "/io_data/profile_cp932.ini"), file);
        // A copy takes over the permissions of its source, which may be read-only, while the tests
        // write to it.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        clearProfileCache();
    }
    QTemporaryDir dir;
    QString file;
};

// The sample file holds this section twice, which the tests use to see which of the two a call
// works on.
const QString kSec = QStringLiteral("ドミラ2010");

} // namespace

TEST_F(IniTest, ReadsValuesLikeTheSystemFunction)
{
    // The default "<missing>" separates a key that is absent from one that is empty: "Empty" and
    // "NoEquals" exist and give an empty text, so the default must not appear for them.
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"ドミラ2010", "名前", "ドミラ 2010"},   // quotes stripped, blanks trimmed
        {"ドミラ2010", "  名前  ", "ドミラ 2010"}, // blanks around the asked name
        {"ドミラ2010", "COUNT", "12abc"},          // key without letter case
        {"ドミラ2010", "dup", "first"},            // first key wins
        {"ドミラ2010", "DUP", "first"},
        {"ドミラ2010", "Quoted", "x"},             // single quotes too
        {"ドミラ2010", "Half", "\"x"},             // an unmatched quote stays
        {"ドミラ2010", "Spaced", "a  b"},
        {"ドミラ2010", "Empty", ""},
        {"ドミラ2010", "NoEquals", ""},
        {"other", "KEY", "Value"},                 // section without letter case, comment skipped
        {"OTHER", ";Key", "<missing>"},            // comments are no keys
        {"ドミラ2010", "OnlySecond", "<missing>"}, // first section wins
        {"Nowhere", "Key", "<missing>"},
    };
    for (const Case& c : cases) {
        QString got = GetPrivateProfileString(QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                              QStringLiteral("<missing>"), file);
        EXPECT_EQ(got, QString::fromUtf8(c.expected)) << c.section << " / " << c.key;
    }
}

TEST_F(IniTest, MissingKeyAndEmptyValueAreDifferent)
{
    // profileValue keeps apart what the string function merges: an empty value is a value, while a
    // missing key and a missing file both give nothing.
    EXPECT_EQ(profileValue(kSec, QStringLiteral("Empty"), file), std::optional<QString>(QString()));
    EXPECT_EQ(profileValue(kSec, QStringLiteral("Absent"), file), std::nullopt);
    EXPECT_EQ(profileValue(kSec, QStringLiteral("Empty"), dir.filePath(QStringLiteral("none.ini"))), std::nullopt);
    // The default only for a missing key; its trailing blanks go as the system function drops them.
    EXPECT_EQ(GetPrivateProfileString(kSec, QStringLiteral("Empty"), QStringLiteral("d"), file), QString());
    // The blanks at the end of the default are dropped as well: "d  " comes back as "d".
    EXPECT_EQ(GetPrivateProfileString(kSec, QStringLiteral("Absent"), QStringLiteral("d  "), file), QStringLiteral("d"));
    EXPECT_EQ(GetPrivateProfileString(kSec, QStringLiteral("Absent"), QStringLiteral("d"),
                                      dir.filePath(QStringLiteral("none.ini"))),
              QStringLiteral("d"));
}

TEST_F(IniTest, ReadsIntegersLikeTheSystemFunction)
{
    // Digits are read up to the first other character, so "12abc" gives 12, "0x10" gives 0 and
    // "abc" gives 0. The default 77 applies to a missing key and also to an empty value. Large
    // numbers wrap at 32 bits: 4294967297 is 2^32 + 1 and gives 1, and 2147483648 is 2^31 and
    // gives the smallest negative number.
    struct Case {
        const char* value; // nullptr: key missing
        int expected;
    } cases[] = {
        {"12abc", 12}, {"abc", 0}, {"", 77}, {nullptr, 77}, {"-5", -5}, {" +7", 7},
        {"4294967297", 1}, {"\"42\"", 42}, {"2147483648", INT32_MIN},
        {"0x10", 0}, {"３", 0},
    };
    QString path = dir.filePath(QStringLiteral("ints.ini"));
    for (const Case& c : cases) {
        QByteArray body = "[S]\r\n";
        // For a null value the file holds the section header alone, so the key is really absent
        // and not just empty.
        if (c.value)
            body += "K=" + QString::fromUtf8(c.value).toUtf8() + "\r\n";
        writeAll(path, vb::toCp932(QString::fromUtf8(body)));
        // The same path is rewritten for each case, so nothing may be answered from the previous
        // one.
        clearProfileCache();
        EXPECT_EQ(GetPrivateProfileInt(QStringLiteral("s"), QStringLiteral("k"), 77, path), c.expected)
            << (c.value ? c.value : "(missing)");
    }
}

TEST_F(IniTest, ValuesAreCutToTheBufferWithoutSplittingACharacter)
{
    QString path = dir.filePath(QStringLiteral("long.ini"));
    // 1022 single bytes then a double-byte character across the 1023-byte limit.
    QString value = QString(1022, u'a') + QStringLiteral("日本");
    writeAll(path, vb::toCp932(QStringLiteral("[S]\r\nK=") + value + QStringLiteral("\r\n")));
    // One byte of the buffer is kept for the end of the text, so size 4 gives three letters and
    // size 1 gives none. With 1025 there are 1024 bytes, just enough for the first double-byte
    // character; one byte less and that character is dropped whole.
    struct Case {
        int bufferSize;
        QString expected;
    } cases[] = {
        {kProfileBufferSize, QString(1022, u'a')},
        {1025, QString(1022, u'a') + QStringLiteral("日")},
        {kProfileNoLimit, value},
        {4, QStringLiteral("aaa")},
        {1, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPrivateProfileString(QStringLiteral("S"), QStringLiteral("K"), QString(), path, c.bufferSize),
                  c.expected)
            << c.bufferSize;
}

TEST_F(IniTest, ListsSectionsAndKeys)
{
    // A section that occurs twice is listed twice, in file order, though reads use the first one.
    EXPECT_EQ(GetPrivateProfileSectionNames(file),
              (QStringList{kSec, kSec, QStringLiteral("Other")}));
    QStringList lines = GetPrivateProfileSection(QStringLiteral("ドミラ2010"), file);
    // The lines come as they stand in the file: the quotes stay here, while reading the single
    // value removes them.
    EXPECT_EQ(lines.first(), QStringLiteral("名前=\"ドミラ 2010\""));
    // A line without an equals sign is listed too.
    EXPECT_TRUE(lines.contains(QStringLiteral("NoEquals")));
    EXPECT_EQ(GetPrivateProfileSection(QStringLiteral("other"), file), QStringList{QStringLiteral("Key=Value")});
    EXPECT_EQ(GetPrivateProfileKeys(QStringLiteral("other"), file), QStringList{QStringLiteral("Key")});
    EXPECT_TRUE(GetPrivateProfileSection(QStringLiteral("none"), file).isEmpty());
    EXPECT_TRUE(GetPrivateProfileSectionNames(dir.filePath(QStringLiteral("none.ini"))).isEmpty());
}

TEST_F(IniTest, WritingKeepsEverythingElse)
{
    const QByteArray before = readAll(file);
    // Section and key are given in another letter case than in the file, which must find the
    // existing line and not add a second one.
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("OTHER"), QStringLiteral("key"), QStringLiteral("新しい"), file));
    QByteArray expected = before;
    // The expected bytes are made from the old ones, so a change anywhere else in the file,
    // including comments and blank lines, would fail the comparison.
    expected.replace(QByteArray("Key=Value"), vb::toCp932(QStringLiteral("Key=新しい")));
    EXPECT_EQ(readAll(file), expected); // same key name spelling, everything else byte for byte

    // A new key goes at the end of the first matching section, before its blank line.
    ASSERT_TRUE(WritePrivateProfileString(kSec, QStringLiteral("追加"), QStringLiteral("1"), file));
    QByteArray after = readAll(file);
    EXPECT_TRUE(after.contains(vb::toCp932(QStringLiteral("Spaced   =   a  b   \r\n追加=1\r\n\r\n[ドミラ2010]"))));
    EXPECT_EQ(GetPrivateProfileString(kSec, QStringLiteral("追加"), QString(), file), QStringLiteral("1"));
    EXPECT_EQ(GetPrivateProfileString(kSec, QStringLiteral("Dup"), QString(), file), QStringLiteral("first"));

    // A new section at the end.
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("新規"), QStringLiteral("A"), QStringLiteral(" x "), file));
    // The value is stored with its blanks; they are dropped when it is read.
    EXPECT_TRUE(readAll(file).endsWith(vb::toCp932(QStringLiteral("[新規]\r\nA= x \r\n"))));
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("新規"), QStringLiteral("a"), QString(), file), QStringLiteral("x"));
    // After three writes the part in front of "Spaced" is still the same, byte for byte.
    EXPECT_TRUE(readAll(file).startsWith(before.left(before.indexOf("Spaced"))));
}

TEST_F(IniTest, WritingCreatesTheFileAndDeletes)
{
    QString path = dir.filePath(QStringLiteral("new.ini"));
    // The file does not exist yet. The first write creates it, the second adds to its section and
    // the third opens another section, so the comparison below covers all three cases.
    ASSERT_TRUE(WritePrivateProfileString(kSec, QStringLiteral("名前"), QStringLiteral("値"), path));
    ASSERT_TRUE(WritePrivateProfileString(kSec, QStringLiteral("二"), QStringLiteral("2"), path));
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("B"), QStringLiteral("k"), QStringLiteral("v"), path));
    EXPECT_EQ(readAll(path), vb::toCp932(QStringLiteral("[ドミラ2010]\r\n名前=値\r\n二=2\r\n[B]\r\nk=v\r\n")));

    ASSERT_TRUE(DeletePrivateProfileKey(kSec, QStringLiteral("名前"), path));
    EXPECT_EQ(profileValue(kSec, QStringLiteral("名前"), path), std::nullopt);
    ASSERT_TRUE(DeletePrivateProfileSection(QStringLiteral("ドミラ2010"), path));
    EXPECT_EQ(readAll(path), QByteArray("[B]\r\nk=v\r\n"));
    // Deleting what is not there counts as success, since the wanted state already holds.
    EXPECT_TRUE(DeletePrivateProfileKey(QStringLiteral("none"), QStringLiteral("k"), path));

    // Every section of the name goes, so no older copy shows through.
    ASSERT_TRUE(DeletePrivateProfileSection(kSec, file));
    EXPECT_EQ(profileValue(kSec, QStringLiteral("OnlySecond"), file), std::nullopt);
    EXPECT_EQ(GetPrivateProfileSectionNames(file), QStringList{QStringLiteral("Other")});
    // The comment in front of the first section belongs to no section and stays.
    EXPECT_TRUE(readAll(file).startsWith(vb::toCp932(QStringLiteral("; 設定のコメント\r\n[Other]"))));
}

TEST_F(IniTest, RefusesWritesThatWouldReadBackAsSomethingElse)
{
    const QByteArray before = readAll(file);
    // The line break in the value would start a new section when read back. The other three fail
    // on an equals sign in the key, an empty key, and a closing bracket in the section name.
    EXPECT_FALSE(WritePrivateProfileString(QStringLiteral("Other"), QStringLiteral("Key"), QStringLiteral("a\r\n[Evil]"), file));
    EXPECT_FALSE(WritePrivateProfileString(QStringLiteral("Other"), QStringLiteral("a=b"), QStringLiteral("x"), file));
    EXPECT_FALSE(WritePrivateProfileString(QStringLiteral("Other"), QStringLiteral(""), QStringLiteral("x"), file));
    EXPECT_FALSE(WritePrivateProfileString(QStringLiteral("a]b"), QStringLiteral("k"), QStringLiteral("x"), file));
    EXPECT_EQ(readAll(file), before);
}

TEST_F(IniTest, FailedWriteLeavesTheFile)
{
    const QByteArray before = readAll(file);
    // Encoded here, ahead of the possible fork, for the system calls in the lambda and below.
    const QByteArray folder = QFile::encodeName(dir.path());
    // The checks, each failure as a line: they may run in a child process.
    auto checks = [&] {
        // Failures are collected as text because a googletest failure recorded in a forked child
        // would stay in the child; the text can go through the pipe.
        std::string failed;
        auto check = [&](bool ok, const char* what) {
            if (!ok)
                failed += std::string(what) + "\n";
        };
        // A folder that cannot be written to: the write fails, the file stays.
        check(::chmod(folder.constData(), 0500) == 0, "chmod of the folder failed");
        check(!WritePrivateProfileString(QStringLiteral("Other"), QStringLiteral("Key"), QStringLiteral("x"), file),
              "a write into a read-only folder reported success");
        ::chmod(folder.constData(), 0700);
        // Checked after the folder has its rights back, so that the comparison itself cannot fail
        // for lack of access.
        check(readAll(file) == before, "the failed write changed the file");
        check(GetPrivateProfileString(QStringLiteral("Other"), QStringLiteral("Key"), QString(), file)
                  == QStringLiteral("Value"),
              "the failed write changed the value read");

        // A file that cannot be read is not replaced by one holding only the new key.
        check(QFile::setPermissions(file, QFile::WriteOwner), "chmod of the file failed");
        check(readAll(file).isEmpty(), "the unreadable file could be read");
        // Without this the text could still come from the cache, and the write would not have to
        // deal with the unreadable file.
        clearProfileCache();
        check(!WritePrivateProfileString(QStringLiteral("Other"), QStringLiteral("Key"), QStringLiteral("x"), file),
              "a write over an unreadable file reported success");
        // The owner gets read access back first; otherwise the comparison that follows would see
        // an empty file.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        check(readAll(file) == before, "the unreadable file was replaced");
        return failed;
    };
    // Without root the permission bits apply to this process, so the checks can run directly.
    if (::geteuid() != 0) {
        EXPECT_EQ(checks(), "");
        return;
    }
    // Root reads and writes anywhere: the checks run in a child that has
    // given up root for an ordinary user owning the folder.
    constexpr uid_t kUser = 65534;
    // Folder and file change hands before the fork: the child must own them to use chmod on them,
    // and it can no longer take them over itself.
    ASSERT_EQ(::chown(folder.constData(), kUser, kUser), 0);
    ASSERT_EQ(::chown(QFile::encodeName(file).constData(), kUser, kUser), 0);
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        ::close(out[0]);
        // The order matters: groups and group id first, user id last, because changing the groups
        // needs the rights that setuid gives up. The final test makes sure that the change took
        // effect.
        const bool dropped = ::setgroups(0, nullptr) == 0 && ::setgid(kUser) == 0 && ::setuid(kUser) == 0
                             && ::geteuid() == kUser;
        // If root could not be dropped the checks would mean nothing, so that is reported as a
        // failure of its own.
        const std::string failed = dropped ? checks() : std::string("could not give up root\n");
        // A short write counts as a failure, because the parent would then see an incomplete list.
        const bool written = ::write(out[1], failed.data(), failed.size()) == ssize_t(failed.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(out[1]);
    // The parent has closed its writing end before this; with it open, the read below would never
    // reach the end of the pipe.
    std::string failed;
    char buffer[256];
    // The pipe is emptied before waiting for the child, which could otherwise block on a full pipe
    // while the parent waits for it.
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        failed.append(buffer, size_t(n));
    ::close(out[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Covers a crash as well as a failed write, either of which could leave the text empty and
    // look like success.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(failed, "");
    EXPECT_EQ(readAll(file), before);
}

// The cache is deliberately not emptied in this test: the calls have to notice the changes
// themselves.
TEST_F(IniTest, SeesChangesMadeBehindItsBack)
{
    QString path = dir.filePath(QStringLiteral("c.ini"));
    writeAll(path, "[S]\r\nK=1\r\n");
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("S"), QStringLiteral("K"), QString(), path), QStringLiteral("1"));
    // Same size, same inode, rewritten in place.
    writeAll(path, "[S]\r\nK=2\r\n");
    // The size is no help in noticing this change, as "K=1" and "K=2" are equally long.
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("S"), QStringLiteral("K"), QString(), path), QStringLiteral("2"));
    QFile::remove(path);
    // Once the file is removed the default must come back, not the last value read.
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("gone"), path), QStringLiteral("gone"));
}

TEST_F(IniTest, FileNamesWithBackslashesAndOtherCase)
{
    // The folder and file have other capitals than the path asked for, so both parts must be
    // matched without letter case.
    QDir(dir.path()).mkdir(QStringLiteral("Data"));
    QString path = dir.filePath(QStringLiteral("Data/Heimen.INI"));
    writeAll(path, "[S]\nK=v\n");
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("S"), QStringLiteral("K"), QString(),
                                      dir.path() + QStringLiteral("\\data\\heimen.ini")),
              QStringLiteral("v"));
    // LF-only files keep their line ends when written.
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("S"), QStringLiteral("L"), QStringLiteral("w"),
                                          dir.path() + QStringLiteral("/data/heimen.ini")));
    // Also shows that the write went to the existing file and that the added line took over its
    // plain LF.
    EXPECT_EQ(readAll(path), QByteArray("[S]\nK=v\nL=w\n"));
}

TEST_F(IniTest, DamagedContentNeverFails)
{
    QString path = dir.filePath(QStringLiteral("bad.ini"));
    // Lines that are neither sections nor keys, a lead byte without its trail byte.
    writeAll(path, QByteArray("[S\r\n[]\r\n=x\r\n\x83\r\n[S]\r\nL=a\x83\x40\r\nK=\x83"));
    // The first section of a name wins, so "[S" without its bracket must not count as section S,
    // or the key would not be found. The single byte 83 at the end of the file has no second half
    // and reads as a question mark.
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("d"), path), QStringLiteral("?"));
    // The value is "a" and one double-byte character, 3 bytes in all. A buffer of 3 holds 2 bytes,
    // so that character goes; a buffer of 4 holds it.
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("S"), QStringLiteral("L"), QStringLiteral("d"), path, 3), QStringLiteral("a"));
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("S"), QStringLiteral("L"), QStringLiteral("d"), path, 4), QStringLiteral("aァ"));
    EXPECT_NO_THROW(GetPrivateProfileSectionNames(path));
}

TEST_F(IniTest, SectionHeaderFollowedByACommentKeepsItsName)
{
    // In CP932 each of these ends in the byte of ']'.
    for (const char* c : {"評", "転", "望", "余", "ゾ"}) {
        const QString ch = QString::fromUtf8(c);
        // Makes sure that the example still has the property it is chosen for, since otherwise the
        // test would pass without testing anything.
        ASSERT_TRUE(vb::toCp932(ch).endsWith(']')) << c;
        const QString name = QStringLiteral("設定") + ch;
        QString path = dir.filePath(QStringLiteral("comment.ini"));
        // The byte of the bracket occurs inside the name, as the real bracket, and again inside
        // the comment. Stopping at the first such byte would cut the name and taking the last
        // would include the comment, so the header has to be read character by character.
        writeAll(path, vb::toCp932(QStringLiteral("[%1]  ; %2の説明\r\nK=v\r\n[%1x] ;%2\r\nK=w\r\n").arg(name, ch)));
        clearProfileCache();
        // The second name differs from the first by one letter after the critical character, so a
        // name cut there would make the two the same.
        EXPECT_EQ(GetPrivateProfileSectionNames(path), (QStringList{name, name + u'x'})) << c;
        EXPECT_EQ(GetPrivateProfileString(name, QStringLiteral("K"), QStringLiteral("missing"), path), QStringLiteral("v")) << c;
        EXPECT_EQ(GetPrivateProfileString(name + u'x', QStringLiteral("K"), QStringLiteral("missing"), path), QStringLiteral("w")) << c;
        // A write goes into that section instead of adding another one of the name.
        ASSERT_TRUE(WritePrivateProfileString(name, QStringLiteral("K"), QStringLiteral("2"), path));
        EXPECT_EQ(GetPrivateProfileSectionNames(path).size(), 2) << c;
        EXPECT_EQ(GetPrivateProfileString(name, QStringLiteral("K"), QString(), path), QStringLiteral("2")) << c;
        // The header line with its comment must survive the write unchanged, with the new value
        // directly below it.
        EXPECT_TRUE(readAll(path).startsWith(vb::toCp932(QStringLiteral("[%1]  ; %2の説明\r\nK=2\r\n").arg(name, ch)))) << c;
    }
}

TEST_F(IniTest, RefusesNamesTheFileCannotHold)
{
    // Not in CP932; the last is in it only one way (it would read back as "∥").
    const char* names[] = {"ü", "한국", "😀", "名前é", "‖"};
    // This character is converted to something other than a question mark but does not come back
    // the same, so looking for question marks is not enough; the name has to be converted both
    // ways and compared.
    ASSERT_NE(vb::fromCp932(vb::toCp932(QStringLiteral("‖"))), QStringLiteral("‖"));
    ASSERT_NE(vb::toCp932(QStringLiteral("‖")), QByteArray("?"));
    const QByteArray before = readAll(file);
    for (const char* n : names) {
        const QString name = QString::fromUtf8(n);
        // Tried both as key and as section, since either would later be looked up under a name
        // that the file does not contain.
        EXPECT_FALSE(WritePrivateProfileString(QStringLiteral("Other"), name, QStringLiteral("x"), file)) << n;
        EXPECT_FALSE(WritePrivateProfileString(name, QStringLiteral("Key"), QStringLiteral("x"), file)) << n;
        EXPECT_EQ(readAll(file), before) << n;
    }
    // A name that comes back the same is written.
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("ドミラ～①"), QStringLiteral("∥"), QStringLiteral("x"), file));
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("ドミラ～①"), QStringLiteral("∥"), QString(), file), QStringLiteral("x"));
}

// Writes 200 keys of its own into section "S" and finds them all. Alone it
// uses a file of its own. The test below runs it in two processes at once on
// one shared file (VOZUR_INI_SHARED), one writer through the profile calls,
// the other (VOZUR_INI_WRITER=R) through the settings calls.
TEST(IniSharedFile, WriterKeepsAllItsKeys)
{
    constexpr int kKeys = 200;
    const QString shared = qEnvironmentVariable("VOZUR_INI_SHARED");
    const QString who = qEnvironmentVariable("VOZUR_INI_WRITER", QStringLiteral("A"));
    QTemporaryDir own;
    // The file sits in a folder "vozur" in both cases, because the settings calls look for
    // <config>/vozur/<application>.ini.
    const QString path = shared.isEmpty() ? own.filePath(QStringLiteral("vozur/shared.ini")) : shared;
    QDir().mkpath(QFileInfo(path).path());
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    // The settings store of application "shared" is that file.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(QFileInfo(QFileInfo(path).path()).path()));
    // Unless both interfaces mean the same file, the two writers would never meet and the test
    // would prove nothing.
    ASSERT_EQ(vb::settingsFilePath(QStringLiteral("shared")), QFileInfo(path).absoluteFilePath());
    if (!shared.isEmpty()) {
        // Start together: say ready, wait for the go.
        QFile ready(shared + QStringLiteral(".ready.") + who);
        ASSERT_TRUE(ready.open(QIODevice::WriteOnly));
        ready.close();
        // Waits up to 6000 * 10 ms, about a minute, and then fails instead of hanging if the
        // parent never gives the go.
        for (int i = 0; i < 6000 && !QFileInfo::exists(shared + QStringLiteral(".go")); ++i)
            QThread::msleep(10);
        ASSERT_TRUE(QFileInfo::exists(shared + QStringLiteral(".go")));
    }
    for (int i = 0; i < kKeys; ++i) {
        // The letter in front keeps the keys of the two writers apart, A17 and R17 for example, so
        // neither overwrites the other's.
        const QString key = who + QString::number(i);
        if (who == u"R")
            vb::SaveSetting(QStringLiteral("shared"), QStringLiteral("S"), key, QString::number(i));
        else
            ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("S"), key, QString::number(i), path)) << i;
    }
    // Read back after the last write: a writer that saved an outdated copy of the file would have
    // dropped keys written in between. The empty default makes a lost key differ from its number.
    for (int i = 0; i < kKeys; ++i)
        EXPECT_EQ(GetPrivateProfileString(QStringLiteral("S"), who + QString::number(i), QString(), path),
                  QString::number(i));
    qputenv("XDG_CONFIG_HOME", savedConfig);
}

TEST(IniSharedFile, TwoProcessesWritingAtOnceKeepEveryKey)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString shared = dir.filePath(QStringLiteral("vozur/shared.ini"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(shared).path()));
    const QString writers[] = {QStringLiteral("A"), QStringLiteral("R")};
    std::vector<std::unique_ptr<QProcess>> procs;
    for (const QString& who : writers) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VOZUR_INI_SHARED"), shared);
        env.insert(QStringLiteral("VOZUR_INI_WRITER"), who);
        // Settings meant for the parent's run must not reach the children: sharding could skip the
        // one test they are to run, and an output file could overwrite the parent's report.
        for (const char* v : {"GTEST_FILTER", "GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_OUTPUT"})
            env.remove(QString::fromLatin1(v));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        // Starts this same program again with a filter for the writer test alone.
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=IniSharedFile.WriterKeepsAllItsKeys")});
        ASSERT_TRUE(p->waitForStarted(30000));
        procs.push_back(std::move(p));
    }
    auto bothReady = [&] {
        for (const QString& who : writers)
            if (!QFileInfo::exists(shared + QStringLiteral(".ready.") + who))
                return false;
        return true;
    };
    // The go is given after both have reported, so a slow start of one process does not let the
    // other finish alone.
    for (int i = 0; i < 6000 && !bothReady(); ++i)
        QThread::msleep(10);
    ASSERT_TRUE(bothReady());
    QFile go(shared + QStringLiteral(".go"));
    ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    go.close();
    for (auto& p : procs) {
        // The output is printed with a bad exit code, because the failed checks of a child show up
        // nowhere else.
        ASSERT_TRUE(p->waitForFinished(300000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
    }
    // The file was written by other processes, so the check starts from the disk.
    clearProfileCache();
    const QStringList keys = GetPrivateProfileKeys(QStringLiteral("S"), shared);
    // Two writers with 200 keys each. The count also shows a key that was written twice, which the
    // loop below would not.
    EXPECT_EQ(keys.size(), 400);
    // Lost keys are gathered first and reported together, so one message shows whose keys are gone
    // and in what pattern.
    QStringList lost;
    for (const QString& who : writers)
        for (int i = 0; i < 200; ++i)
            if (GetPrivateProfileString(QStringLiteral("S"), who + QString::number(i), QString(), shared)
                != QString::number(i))
                lost << who + QString::number(i);
    EXPECT_TRUE(lost.isEmpty()) << lost.size() << " lost: " << lost.join(u' ').toStdString();
    // No temporary or lock files are left beside it.
    EXPECT_EQ(QDir(QFileInfo(shared).path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral("shared.ini"), QStringLiteral("shared.ini.go"),
                           QStringLiteral("shared.ini.ready.A"), QStringLiteral("shared.ini.ready.R")}));
}
