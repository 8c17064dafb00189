// Files replaced on a disk that fills up: every writer of the platform layer
// leaves the old file byte for byte, no temporary file beside it, and says
// why it failed (61 for no room).
#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "platform/io/binstream.h"
#include "platform/io/folders.h"
#include "platform/io/ini.h"
#include "platform/io/lz.h"
#include "platform/io/registry.h"
#include "platform/io/safe_file.h"
#include "platform/io/textfile.h"
#include "platform/sys/images.h"
#include "platform/vb/error.h"
#include "support/test_helpers.h"
#include "support/write_faults.h"

using namespace platform;

namespace {

// The folder in dir is fresh for each test and removed with the fixture, so comparing a whole
// folder listing shows just what the test and the writer under test left there.
class SafeFileTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.path() + u'/' + name; }

    // Lays down the starting state with plain QFile, not through the writers under test; an
    // existing file is truncated. A failed ASSERT leaves this helper and not the calling test,
    // which goes on with the failure recorded.
    void put(const QString& name, const QByteArray& bytes) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Pseudo-random bytes that no compressor shrinks much.
    static QByteArray noise(qsizetype n, uint32_t seed)
    {
        QByteArray b(n, Qt::Uninitialized);
        for (qsizetype i = 0; i < n; ++i) {
            // A linear congruential step that relies on unsigned wrap-around. The top byte is
            // taken because the low bits of such a sequence repeat after a short period. Seed 1
            // becomes 0x41C67EA6, so the first byte is 0x41. The same seed gives the same bytes in
            // a child process too.
            seed = seed * 1103515245u + 12345u;
            b[i] = char(seed >> 24);
        }
        return b;
    }

    // An INI of `keys` keys in two sections.
    static QByteArray iniWith(int keys)
    {
        QByteArray b = "; settings\r\n[Main]\r\n";
        for (int k = 0; k < keys; ++k) {
            // The second section opens halfway: with 300 keys, Key0 to Key149 stand under Main and
            // the rest under Other. Key1 is therefore an existing key of Main, which the settings
            // tests change while all other lines have to survive.
            if (k == keys / 2)
                b += "[Other]\r\n";
            b += "Key" + QByteArray::number(k) + "=" + QByteArray::number(k * 7919) + ",value\r\n";
        }
        return b;
    }

    // stat follows links, so for a link this is the mode of the file it names. The mask drops the
    // file type and keeps the permission, set-id and sticky bits.
    static mode_t modeOf(const QString& p)
    {
        struct stat st {};
        ::stat(QFile::encodeName(p).constData(), &st);
        return st.st_mode & 07777;
    }

    QTemporaryDir dir;
};

TEST_F(SafeFileTest, ReplacesTheTargetKeepingItsModeAndFollowingALink)
{
    put(QStringLiteral("a.bin"), "old");
    ::chmod(QFile::encodeName(path(QStringLiteral("a.bin"))).constData(), 0640);
    // The mode was set to 0640 beforehand because a freshly created file would usually get another
    // one from the umask. A replacement that forgot to copy the old mode would show here.
    ASSERT_EQ(WriteWholeFile(path(QStringLiteral("a.bin")), "new content"), 0);
    EXPECT_EQ(readAll(path(QStringLiteral("a.bin"))), QByteArray("new content"));
    EXPECT_EQ(modeOf(path(QStringLiteral("a.bin"))), 0640u);

    // Through a link the file it names changes; the link stays a link.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("a.bin")), path(QStringLiteral("link"))));
    // Renaming a new file onto the link's own path would put a plain file in place of the link and
    // leave a.bin unchanged, so the link has to be resolved before the target is replaced.
    ASSERT_EQ(WriteWholeFile(path(QStringLiteral("link")), "via link"), 0);
    EXPECT_EQ(readAll(path(QStringLiteral("a.bin"))), QByteArray("via link"));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("link"))).isSymLink());

    // A new file, and nothing else in the folder.
    ASSERT_EQ(WriteWholeFile(path(QStringLiteral("b.bin")), QByteArray()), 0);
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("b.bin"))).isFile());
    // Hidden entries are listed as well, because the temporary names start with a dot and would
    // otherwise go unnoticed. The expected names are in the default order of entryList, which is
    // by name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              (QStringList{QStringLiteral("a.bin"), QStringLiteral("b.bin"), QStringLiteral("link")}));
}

TEST_F(SafeFileTest, ASaveRemovesWhatAnInterruptedSaveOfTheSameFileLeftBehind)
{
    // Left by a save that stopped before its rename, an hour ago.
    const QStringList stale{QStringLiteral(".家.qsz.new-Ab3dE9"), QStringLiteral(".家.qsz.old-zz9Zz9")};
    // Not ours, another file's, or too young to be left over.
    const QStringList kept{QStringLiteral(".家.qsz.new-short"), QStringLiteral(".家.qsz.new-Ab3dE9x"),
                           QStringLiteral(".他.qsz.new-Ab3dE9"), QStringLiteral("家.qsz.new-Ab3dE9"),
                           QStringLiteral(".家.qsz.new-fresh1")};
    for (const QString& n : stale + kept)
        put(n, "half a drawing");
    const struct timespec anHourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    // mid(0, 4) leaves out the fifth kept name, whose pattern does match. Its time stays that of
    // the put above, so its age alone must save it; it could belong to a save still running.
    for (const QString& n : stale + kept.mid(0, 4))
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path(n)).constData(), anHourAgo, 0), 0);
    ASSERT_EQ(WriteWholeFile(path(QStringLiteral("家.qsz")), "drawing"), 0);
    for (const QString& n : stale)
        EXPECT_FALSE(QFile::exists(path(n))) << n.toStdString();
    for (const QString& n : kept)
        EXPECT_TRUE(QFile::exists(path(n))) << n.toStdString();
    EXPECT_EQ(readAll(path(QStringLiteral("家.qsz"))), QByteArray("drawing"));
}

TEST_F(SafeFileTest, NamesThatCannotBeCreatedGiveTheirNumbers)
{
    put(QStringLiteral("plain"), "x");
    // A folder that is a file: works as root too.
    EXPECT_EQ(WriteWholeFile(path(QStringLiteral("plain/a.bin")), "x"), vb::ErrPathNotFound);
    EXPECT_EQ(WriteWholeFile(path(QStringLiteral("missing/a.bin")), "x"), vb::ErrPathNotFound);
    // An existing folder as the target gives a different number from a missing parent folder: the
    // path is found but cannot be replaced by a file.
    EXPECT_EQ(WriteWholeFile(dir.path(), "x"), vb::ErrPathFileAccess);
    EXPECT_EQ(readAll(path(QStringLiteral("plain"))), QByteArray("x"));
}

// Every platform writer through the same check: injected faults here, file-
// size limits in a child, at several points including the last block.
TEST_F(SafeFileTest, EveryWriterKeepsTheOldFileWhenTheDiskFills)
{
    writefault::Session faults;
    // Noise keeps the packed output close to the source size, so the LZ writer also has a good
    // deal to write in both cases.
    const QByteArray small = noise(9000, 1), large = noise(80 * 1024, 2);
    const struct {
        const char* name;
        QByteArray bytes;
    } sizes[] = {{"small", small}, {"large", large}};
    for (const auto& size : sizes) {
        const QString name = QString::fromLatin1(size.name);
        const QByteArray& bytes = size.bytes;
        put(QStringLiteral("bin-%1.dat").arg(name), "old binary");
        const QString bin = path(QStringLiteral("bin-%1.dat").arg(name));
        // The action returns 0 for success or an error number. It captures name, bytes and bin by
        // reference, so it must not be called after this pass of the loop has ended.
        faults.check({QStringLiteral("binary writer, %1").arg(name), {dir.path()}, [&] {
                                     return errorOf([&] {
                                         BinaryWriter w = BinaryWriter::createFile(bin);
                                         w.writeLong(0); // a place holder, filled in at the end
                                         w.writeBytes(bytes);
                                         // Going back over bytes already written makes the writer
                                         // handle a late change at the front: the 0 becomes 9000
                                         // or 81920, the length of the data that follows.
                                         w.seek(0);
                                         w.writeLong(int32_t(bytes.size()));
                                         // A write error has to be thrown by commit at the latest,
                                         // since errorOf sees just what leaves the lambda. An
                                         // error noticed first in the destructor would be reported
                                         // as success.
                                         w.commit();
                                     });
                                 }});
        put(QStringLiteral("text-%1.txt").arg(name), "old text");
        const QString txt = path(QStringLiteral("text-%1.txt").arg(name));
        faults.check({QStringLiteral("text writer, %1").arg(name), {dir.path()}, [&] {
                                     return errorOf([&] {
                                         TextWriter w = TextWriter::createFile(txt);
                                         // Hex digits are plain ASCII, so the text encoding cannot
                                         // alter them. Each 64 bytes give a line of 128 digits;
                                         // 9000 bytes make 141 lines, the last from the remaining
                                         // 40 bytes.
                                         for (qsizetype i = 0; i < bytes.size(); i += 64)
                                             w.printLine(QString::fromLatin1(bytes.mid(i, 64).toHex()));
                                         w.commit();
                                     });
                                 }});
        put(QStringLiteral("raw-%1.dat").arg(name), "old raw");
        faults.check({QStringLiteral("whole file, %1").arg(name), {dir.path()}, [&] {
                                     return WriteWholeFile(path(QStringLiteral("raw-%1.dat").arg(name)), bytes);
                                 }});
        put(QStringLiteral("packed-%1.qs_").arg(name), "old packed");
        // The source has to be in place before the check starts, because it lies in the same
        // folder as the packed file and is not something the compressor made.
        put(QStringLiteral("source-%1.qsz").arg(name), bytes);
        faults.check({QStringLiteral("LZ writer, %1").arg(name), {dir.path()},
                                 [&] {
                                     const int32_t r = LzCompressFile(path(QStringLiteral("source-%1.qsz").arg(name)),
                                                                      path(QStringLiteral("packed-%1.qs_").arg(name)));
                                     // A negative result is the error and anything else means
                                     // success, which is folded to 0 as the other actions return
                                     // it. LZERROR_WRITE is handed to the check because this call
                                     // has its own error codes instead of the numbers used
                                     // elsewhere.
                                     return r < 0 ? int(r) : 0;
                                 },
                                 LZERROR_WRITE});
    }
    QImage picture(300, 200, QImage::Format_RGB32);
    // The three channels run at different rates so that the picture is not one flat colour: the
    // pixel at x 40, y 20 is 24, 4, 32.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x * y) % 256));
    for (const char* ext : {"png", "jpg", "bmp"}) {
        const QString file = path(QStringLiteral("picture.") + QLatin1String(ext));
        put(QStringLiteral("picture.") + QLatin1String(ext), "old picture");
        faults.check({QStringLiteral("picture ") + QLatin1String(ext), {dir.path()}, [&] {
                                     // Starting from -1 keeps a SaveImage that returns without
                                     // setting the error from passing as a success.
                                     int error = -1;
                                     SaveImage(picture, file, ImageFormat::Auto, 90, nullptr, &error);
                                     return error;
                                 }});
    }
    faults.finish();
}

TEST_F(SafeFileTest, SettingsKeepEveryKeyWhenTheDiskFills)
{
    writefault::Session faults;
    for (int keys : {300, 3500}) {   // under 16 KiB, and about 80 KB
        const QString name = QStringLiteral("settings-%1.ini").arg(keys);
        put(name, iniWith(keys));
        const qint64 size = QFileInfo(path(name)).size();
        // Guards the two size classes in case iniWith changes: 300 keys make 6374 bytes and 3500
        // keys 81511. Without it both runs could drift into the same class unnoticed.
        ASSERT_TRUE(keys < 400 ? size < 16 * 1024 : size > 76 * 1024 && size < 84 * 1024) << size;
        faults.check({QStringLiteral("profile, %1 keys").arg(keys), {dir.path()}, [&] {
                                     // The cache is emptied so that the call starts from the file
                                     // on disk and not from settings remembered from an earlier
                                     // attempt, which may have failed halfway.
                                     clearProfileCache();
                                     // Key1 already holds 7919,value, so this replaces one line
                                     // and has to carry all the others over to the new file. The
                                     // call itself tells just success or failure;
                                     // ProfileWriteError gives the number and is read right after
                                     // it.
                                     if (WritePrivateProfileString(QStringLiteral("Main"), QStringLiteral("Key1"),
                                                                   QStringLiteral("changed"), path(name)))
                                         return 0;
                                     return ProfileWriteError();
                                 }});
        // A new file is not left behind either, not even empty.
        faults.check({QStringLiteral("new profile, %1 keys").arg(keys), {dir.path()}, [&] {
                                     clearProfileCache();
                                     // An attempt that succeeded leaves fresh.ini behind. It is
                                     // removed first so that the next one again creates a new file
                                     // instead of replacing one.
                                     QFile::remove(path(QStringLiteral("fresh.ini")));
                                     if (WritePrivateProfileString(QStringLiteral("Main"), QStringLiteral("Key"),
                                                                   QString(keys, u'v'), path(QStringLiteral("fresh.ini"))))
                                         return 0;
                                     return ProfileWriteError();
                                 }});
    }
    // The registry calls on the same files report the error by number.
    const QString config = configFolder();
    // Saved before the check so that there is an old file with a key to lose. These calls write
    // below the configuration folder, so that folder is watched and not the fixture's.
    vb::SaveSetting(QStringLiteral("TAMRIX2"), QStringLiteral("Vozur"), QStringLiteral("First"), QStringLiteral("1"));
    faults.check({QStringLiteral("registry"), {config}, [&] {
                                 return errorOf([] {
                                     vb::SaveSetting(QStringLiteral("TAMRIX2"), QStringLiteral("Vozur"),
                                                     QStringLiteral("DispHeimenSunpou"), QStringLiteral("0"));
                                 });
                             }});
    faults.finish();
}

TEST_F(SafeFileTest, FailedSyncOrRenameKeepsTheOldFile)
{
    put(QStringLiteral("a.dat"), "old");
    const auto write = [&] {
        return errorOf([&] {
            BinaryWriter w = BinaryWriter::createFile(path(QStringLiteral("a.dat")));
            w.writeBytes("new");
            w.commit();
        });
    };
    // The stage alone does not decide the number: a full disk found while syncing is still
    // reported as disk full, while an I/O error at the same stage is a device error.
    const struct {
        SafeFileFault::Stage stage;
        int errnum;
        int expected;
    } cases[] = {
        {SafeFileFault::Stage::Sync, EIO, vb::ErrDeviceIO},
        {SafeFileFault::Stage::Sync, ENOSPC, vb::ErrDiskFull},
        {SafeFileFault::Stage::Rename, EACCES, vb::ErrPermissionDenied},
        {SafeFileFault::Stage::Rename, EXDEV, vb::ErrPathFileAccess},
    };
    for (const auto& c : cases) {
        // A budget of 0 makes the first call of that stage fail. The fault lasts until the end of
        // the loop body, so the write after the loop runs without one and succeeds.
        SafeFileFault fault(0, c.errnum, c.stage);
        EXPECT_EQ(write(), c.expected);
        EXPECT_EQ(writefault::folderState(dir.path()), (writefault::Folder{{QStringLiteral("a.dat"), "old"}}));
    }
    EXPECT_EQ(write(), 0);
    EXPECT_EQ(readAll(path(QStringLiteral("a.dat"))), QByteArray("new"));
}

TEST_F(SafeFileTest, FilesCommittedTogetherChangeTogether)
{
    const auto writePair = [&](const QByteArray& a, const QByteArray& b) {
        return errorOf([&] {
            // Both files are written in full before either is committed, so a failure in create or
            // writeAll leaves the scope with neither target touched. commitTogether takes them in
            // list order, the picture first.
            SafeFile fa(path(QStringLiteral("pic.jpg"))), fb(path(QStringLiteral("pic.ini")));
            fa.create();
            fb.create();
            fa.writeAll(a);
            fb.writeAll(b);
            SafeFile::commitTogether({&fa, &fb});
        });
    };
    // Both new: when the second cannot be renamed the first goes again.
    {
        // A budget of 1 lets one rename through and fails the next, when the picture is already in
        // place. As there was no old picture to bring back, undoing means removing it, hence the
        // empty folder.
        SafeFileFault fault(1, EACCES, SafeFileFault::Stage::Rename);
        EXPECT_EQ(writePair("jpeg 1", "ini 1"), vb::ErrPermissionDenied);
    }
    EXPECT_TRUE(writefault::folderState(dir.path()).isEmpty());
    ASSERT_EQ(writePair("jpeg 1", "ini 1"), 0);
    const writefault::Folder first{{QStringLiteral("pic.ini"), "ini 1"}, {QStringLiteral("pic.jpg"), "jpeg 1"}};
    EXPECT_EQ(writefault::folderState(dir.path()), first);
    // Both old ones stay when any step fails.
    for (auto stage : {SafeFileFault::Stage::Write, SafeFileFault::Stage::Sync, SafeFileFault::Stage::Rename}) {
        for (int budget : {0, 1}) {
            // For writes the budget counts bytes: 6 is the length of "jpeg 2", so the picture is
            // written and the settings file fails. For sync and rename it counts calls, so 0 and 1
            // fail the first and the second.
            SafeFileFault fault(budget == 1 && stage == SafeFileFault::Stage::Write ? 6 : budget, ENOSPC, stage);
            EXPECT_EQ(writePair("jpeg 2", "ini 2"), vb::ErrDiskFull);
            EXPECT_EQ(writefault::folderState(dir.path()), first);
        }
    }
    ASSERT_EQ(writePair("jpeg 2", "ini 2"), 0);
    EXPECT_EQ(writefault::folderState(dir.path()),
              (writefault::Folder{{QStringLiteral("pic.ini"), "ini 2"}, {QStringLiteral("pic.jpg"), "jpeg 2"}}));

    // The settings file and its picture through the profile call.
    const auto placePicture = [&](const QByteArray& jpeg, const QString& rect) {
        SafeFile f(path(QStringLiteral("pic.jpg")));
        f.create();
        f.writeAll(jpeg);
        // The picture is handed over written but not committed; the profile call commits it
        // together with the settings file. Committing it here would leave a new picture beside the
        // old rectangle if the settings then failed.
        return WritePrivateProfileStringWith(QStringLiteral("INFO"), QStringLiteral("RECT"), rect,
                                             path(QStringLiteral("pic.ini")), f);
    };
    ASSERT_TRUE(placePicture("jpeg 3", QStringLiteral("1,2,3,4")));
    const writefault::Folder placed = writefault::folderState(dir.path());
    {
        SafeFileFault fault(1, ENOSPC, SafeFileFault::Stage::Rename);
        EXPECT_FALSE(placePicture("jpeg 4", QStringLiteral("5,6,7,8")));
        EXPECT_EQ(ProfileWriteError(), vb::ErrDiskFull);
    }
    EXPECT_EQ(writefault::folderState(dir.path()), placed);
    // Same rectangle: the picture alone changes.
    ASSERT_TRUE(placePicture("jpeg 5", QStringLiteral("1,2,3,4")));
    EXPECT_EQ(readAll(path(QStringLiteral("pic.jpg"))), QByteArray("jpeg 5"));
}

// A real full disk: a small tmpfs mounted in a child process of its own.
TEST_F(SafeFileTest, RealFullDiskKeepsTheOldFile)
{
    // The same test body runs twice: the parent starts a child with this role, and the child does
    // the work and reports back in one message.
    if (testchild::childRole() == u"tmpfs") {
        const QString disk = path(QStringLiteral("disk"));
        QDir().mkpath(disk);
        if (const auto refused = writefault::mountSmallDisk(disk, 256 * 1024)) {
            testchild::childSay(QStringLiteral("skip ") + *refused);
            return;
        }
        const QString target = disk + QStringLiteral("/big.ini");
        const QByteArray old = iniWith(3500);
        ASSERT_TRUE(WriteWholeFile(target, old) == 0);
        // What stays free must be less than the 81511 bytes of big.ini. The new copy is written
        // while the old one still exists, so it needs its own room and cannot fit.
        writefault::fillUpTo(disk, 40 * 1024);
        const writefault::Folder before = writefault::folderState(disk);
        EXPECT_FALSE(WritePrivateProfileString(QStringLiteral("Main"), QStringLiteral("Key1"), QStringLiteral("x"),
                                               target));
        EXPECT_EQ(ProfileWriteError(), vb::ErrDiskFull);
        EXPECT_EQ(errorOf([&] {
                      BinaryWriter w = BinaryWriter::createFile(target);
                      w.writeBytes(old);
                      w.writeBytes(old);
                      w.commit();
                  }),
                  vb::ErrDiskFull);
        EXPECT_TRUE(writefault::folderState(disk) == before);
        writefault::unmountSmallDisk(disk);
        testchild::childSay(QStringLiteral("done"));
        return;
    }
    testchild::Child c;
    c.start(QStringLiteral("tmpfs"));
    ASSERT_TRUE(c.finish(60000));
    const QStringList said = c.said();
    // A child that ended before reporting would have said nothing, so exactly one message is
    // required before it is read. A refused mount comes back as "skip " plus the reason and skips
    // the test; mid(5) cuts off that prefix.
    ASSERT_EQ(said.size(), 1);
    if (said[0].startsWith(QStringLiteral("skip ")))
        GTEST_SKIP() << "no small disk can be mounted here: " << qPrintable(said[0].mid(5));
    EXPECT_EQ(said[0], QStringLiteral("done"));
}

} // namespace
