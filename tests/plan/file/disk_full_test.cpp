// The drawing save and the backup on a disk that fills up part-way: the old
// file stays byte for byte, nothing is left beside it, the failure is shown
// with "Disk full" and the drawing stays due for a save or backup. Run with
// a drawing under 16 KiB (all of it in the writer's first block) and one of
// about 80 KB (the last block written at the end).
#include <gtest/gtest.h>

#include <QDir>

#include "app/sample_house.h"
#include "drawing_file_fixture.h"
#include "plan/model/backup.h"
#include "plan/model/object_store.h"
#include "platform/io/folders.h"
#include "support/test_helpers.h"
#include "support/write_faults.h"

namespace {

const QString kDiskFull = QStringLiteral("書き込みに失敗しました。\n") + vb::errorDescription(vb::ErrDiskFull);

struct HouseSize {
    const char* name;
    int cols, rows, storeys;
    qint64 minBytes, maxBytes;
};

const HouseSize kSizes[] = {
    {"small drawing", 3, 1, 1, 1024, 16 * 1024 - 1},
    {"80 KB drawing", 130, 1, 1, 76 * 1024, 84 * 1024},
};

class DiskFullTest : public DrawingFileTest {
protected:
    // What the user sees of a failed write: its number when the message
    // says no room, -1 for another message, 0 when nothing was shown.
    int shownError() const
    {
        const QStringList m = messages();
        if (m.isEmpty())
            return 0;
        // The writer's message: no room, and the file it could not write.
        return m.size() == 1 && m[0].startsWith(kDiskFull + QStringLiteral("\n「")) && m[0].endsWith(QStringLiteral("」"))
            ? int(vb::ErrDiskFull)
            : -1;
    }
};

TEST_F(DiskFullTest, DrawingSaveKeepsTheOldDrawing)
{
    writefault::Session faults;
    for (const HouseSize& size : kSizes) {
        // The old file on disk is another drawing than the one saved.
        SampleHouse::Build(2, 1, 1);
        const QString target = path(QStringLiteral("house.qsz"));
        ASSERT_EQ(FileIOModule::WriteDrawingFile(target, false), 0);
        SampleHouse::Build(size.cols, size.rows, size.storeys);
        CommonModule::BumpChangeStamp(StampTag::Room);
        ASSERT_EQ(FileIOModule::WriteDrawingFile(path(QStringLiteral("probe.qsz")), true), 0);
        const qint64 bytes = QFileInfo(path(QStringLiteral("probe.qsz"))).size();
        ASSERT_TRUE(bytes >= size.minBytes && bytes <= size.maxBytes) << size.name << ": " << bytes;
        QFile::remove(path(QStringLiteral("probe.qsz")));
        faults.check({QString::fromLatin1(size.name), {dir.path()}, [&] {
                          ui->calls.clear();
                          CommonModule::BumpChangeStamp(StampTag::Room);
                          const int32_t r = FileIOModule::WriteDrawingFile(target, false);
                          // A failed save is shown and leaves the drawing unsaved.
                          if (r != 0 && (shownError() != r || !CommonModule::IsModifiedSinceSave()))
                              return -1;
                          return int(r);
                      }});
    }
    faults.finish();
}

TEST_F(DiskFullTest, BackupKeepsTheOldBackupAndStaysDue)
{
    const QString state = platform::stateFolder();
    writefault::Session faults;
    for (const HouseSize& size : kSizes) {
        SampleHouse::Build(2, 1, 1);
        CommonVozurModule::WriteBackup();
        ASSERT_TRUE(QFileInfo::exists(CommonVozurModule::BackupPath()));
        SampleHouse::Build(size.cols, size.rows, size.storeys);
        faults.check({QStringLiteral("backup, ") + QLatin1String(size.name), {state}, [&] {
                          ui->calls.clear();
                          CommonModule::BumpChangeStamp(StampTag::Room);
                          CommonVozurModule::WriteBackup();
                          if (!CommonModule::IsModifiedSinceBackup())
                              return shownError() == 0 ? 0 : -1;
                          return shownError();
                      }});
    }
    faults.finish();
}

// The user's backup is theirs: never in the folder the program was started
// from, and a normal end removes it.
TEST_F(DiskFullTest, BackupLivesInTheUsersStateFolder)
{
    EXPECT_EQ(CommonVozurModule::BackupPath(), platform::stateFolder() + QStringLiteral("/バックアップ.bak"));
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const QString oldDrawings = gVozurFolder;
    gVozurFolder = dir.path();
    SampleHouse::Build(2, 1, 1);
    CommonModule::BumpChangeStamp(StampTag::Room);
    CommonVozurModule::WriteBackup();
    EXPECT_EQ(CommonModule::IsModifiedSinceBackup(), 0);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(CommonVozurModule::BackupPath()));
    EXPECT_FALSE(QFileInfo::exists(CommonVozurModule::AutosavePath()));
    CommonVozurModule::CleanupTempFiles();
    EXPECT_FALSE(QFileInfo::exists(CommonVozurModule::BackupPath()));
    gVozurFolder = oldDrawings;
    QDir::setCurrent(cwd);
}

// A real full disk: a small tmpfs, mounted in a child of its own, with 72
// KiB left for the 80 KB drawing.
TEST_F(DiskFullTest, DrawingSaveOnARealFullDisk)
{
    if (testchild::childRole() == u"tmpfs") {
        const QString disk = path(QStringLiteral("disk"));
        QDir().mkpath(disk);
        if (const auto refused = writefault::mountSmallDisk(disk, 512 * 1024)) {
            testchild::childSay(QStringLiteral("skip ") + *refused);
            return;
        }
        const QString target = disk + QStringLiteral("/house.qsz");
        SampleHouse::Build(2, 1, 1);
        ASSERT_EQ(FileIOModule::WriteDrawingFile(target, false), 0);
        writefault::fillUpTo(disk, 72 * 1024);
        const writefault::Folder before = writefault::folderState(disk);
        SampleHouse::Build(130, 1, 1);
        CommonModule::BumpChangeStamp(StampTag::Room);
        EXPECT_EQ(FileIOModule::WriteDrawingFile(target, false), vb::ErrDiskFull);
        EXPECT_EQ(messages(), QStringList{kDiskFull + QStringLiteral("\n「") + target + QStringLiteral("」")});
        EXPECT_EQ(CommonModule::IsModifiedSinceSave(), -1);
        EXPECT_TRUE(writefault::folderState(disk) == before);
        // With room again the same drawing is saved whole.
        QFile::remove(disk + QStringLiteral("/filler"));
        EXPECT_EQ(FileIOModule::WriteDrawingFile(target, false), 0);
        EXPECT_EQ(FileIOModule::ReadDrawingFile(target, -1), -1);
        EXPECT_EQ(Drawlinks[1].Count, 130);
        writefault::unmountSmallDisk(disk);
        testchild::childSay(QStringLiteral("done"));
        return;
    }
    testchild::Child c;
    c.start(QStringLiteral("tmpfs"));
    ASSERT_TRUE(c.finish(120000));
    const QStringList said = c.said();
    ASSERT_EQ(said.size(), 1);
    if (said[0].startsWith(QStringLiteral("skip ")))
        GTEST_SKIP() << "no small disk can be mounted here: " << qPrintable(said[0].mid(5));
    EXPECT_EQ(said[0], QStringLiteral("done"));
}

} // namespace
