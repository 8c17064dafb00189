#pragma once
// A writer failing part-way, as on a full disk, checked the same way for
// every writer: the failure is reported (with the error number it should
// carry), the folder holds exactly what it held before - the old file
// byte-identical, no temporary file - and the writer works again once the
// disk has room.
//
// Two ways to make the disk "full" after N bytes:
// - the SafeFile test fault, in this process (ENOSPC after N bytes);
// - the file-size limit (RLIMIT_FSIZE) in a child process with SIGXFSZ
//   ignored, so that a write past N fails with EFBIG in the kernel, below
//   every buffer of the program.
// A Session runs both: the faults here, then the same test again in a child
// that applies the limits. A third way, a real full tmpfs, needs a mount
// (mountSmallDisk()).
#include <cerrno>
#include <csignal>
#include <cstring>
#include <limits>
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>

#include "platform/io/safe_file.h"
#include "platform/test_child.h"
#include "platform/vb/error.h"

namespace writefault {

// Every file of a folder (hidden ones too) with its bytes.
using Folder = QMap<QString, QByteArray>;

inline Folder folderState(const QString& dir)
{
    Folder f;
    const QDir d(dir);
    for (const QString& name : d.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        QFile file(d.filePath(name));
        f.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
    }
    return f;
}

inline void restoreFolder(const QString& dir, const Folder& state)
{
    const QDir d(dir);
    for (const QString& name : d.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (!state.contains(name))
            QFile::remove(d.filePath(name));
    for (auto it = state.begin(); it != state.end(); ++it) {
        QFile f(d.filePath(it.key()));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(it.value());
    }
}

// What differs, for the failure message.
inline QString describeChange(const Folder& before, const Folder& after)
{
    QStringList out;
    for (auto it = after.begin(); it != after.end(); ++it) {
        if (!before.contains(it.key()))
            out << QStringLiteral("new %1 (%2 bytes)").arg(it.key()).arg(it->size());
        else if (before.value(it.key()) != *it)
            out << QStringLiteral("changed %1 (%2 -> %3 bytes)").arg(it.key()).arg(before.value(it.key()).size())
                       .arg(it->size());
    }
    for (auto it = before.begin(); it != before.end(); ++it)
        if (!after.contains(it.key()))
            out << QStringLiteral("gone %1").arg(it.key());
    return out.join(QStringLiteral(", "));
}

struct Writer {
    QString name;
    // The folders the writer changes; all must stay as they were on failure.
    QStringList folders;
    // Runs the writer: the error number it reports, 0 when it says written.
    std::function<int()> write;
    // The number a write cut short by a full disk must report.
    int expected = vb::ErrDiskFull;
};

inline std::vector<Folder> states(const Writer& w)
{
    std::vector<Folder> s;
    for (const QString& f : w.folders)
        s.push_back(folderState(f));
    return s;
}

inline void restore(const Writer& w, const std::vector<Folder>& s)
{
    for (int i = 0; i < w.folders.size(); ++i)
        restoreFolder(w.folders[i], s[std::size_t(i)]);
}

// What the writer writes when nothing hinders it: the bytes in all (the
// injected fault counts those) and the size of its largest file (the
// file-size limit counts per file). The folders are put back after.
struct Extent {
    qint64 total = 0;
    qint64 largest = 0;
};

inline Extent bytesWritten(const Writer& w)
{
    const std::vector<Folder> before = states(w);
    Extent e;
    {
        platform::SafeFileFault count(std::numeric_limits<qint64>::max());
        EXPECT_EQ(w.write(), 0) << qPrintable(w.name) << ": the unhindered write failed";
        e.total = platform::SafeFileFault::written();
    }
    const std::vector<Folder> after = states(w);
    for (std::size_t i = 0; i < after.size(); ++i)
        for (auto it = after[i].begin(); it != after[i].end(); ++it)
            if (before[i].value(it.key(), QByteArray("\x01<none>")) != *it)
                e.largest = std::max<qint64>(e.largest, it->size());
    restore(w, before);
    return e;
}

// Byte counts after which the disk fills: at once, inside the first block,
// halfway, and inside the last block (one byte short).
inline std::vector<qint64> cutPoints(qint64 total)
{
    std::vector<qint64> v{0};
    for (qint64 n : {qint64(4096), total / 2, total - 1})
        if (n > v.back() && n < total)
            v.push_back(n);
    return v;
}

// One failed write: reported with the expected number, nothing changed.
template <class Hinder>
void expectCleanFailure(const Writer& w, qint64 cut, const char* how, Hinder&& hinder)
{
    SCOPED_TRACE(QStringLiteral("%1, %2 after %3 bytes").arg(w.name, QString::fromLatin1(how)).arg(cut).toStdString());
    const std::vector<Folder> before = states(w);
    const int error = hinder(cut);
    EXPECT_EQ(error, w.expected);
    const std::vector<Folder> after = states(w);
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_TRUE(after[i] == before[i]) << qPrintable(describeChange(before[i], after[i]));
    restore(w, before);
}

// The file-size limit of this process for one call; SIGXFSZ ignored so a
// write past it fails with EFBIG instead of ending the process.
inline int underFileSizeLimit(qint64 limit, const std::function<int()>& f)
{
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit low = old;
    low.rlim_cur = rlim_t(limit);
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &low), 0);
    const int r = f();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    return r;
}

inline constexpr char kLimitRole[] = "file-size-limit";

// True in the child that Session::finish() starts: the test runs again from
// its start there, and each check() applies the file-size limits.
inline bool inLimitChild()
{
    return testchild::childRole() == QLatin1String(kLimitRole);
}

// The checks of one test: check() each writer (the injected faults here),
// then finish(), which runs the test once more in a child where every
// check() applies the file-size limits instead. The test must set up the
// same state in both processes, as it does when it simply runs again.
class Session {
public:
    void check(const Writer& w)
    {
        const bool child = inLimitChild();
        const Extent extent = bytesWritten(w);
        ASSERT_GT(extent.total, 0) << qPrintable(w.name);
        for (qint64 cut : cutPoints(child ? extent.largest : extent.total)) {
            if (child) {
                expectCleanFailure(w, cut, "file-size limit",
                                   [&](qint64 n) { return underFileSizeLimit(n, w.write); });
            } else {
                expectCleanFailure(w, cut, "injected fault", [&](qint64 n) {
                    platform::SafeFileFault fault(n);
                    return w.write();
                });
            }
        }
        // Once there is room again the write goes through.
        const std::vector<Folder> before = states(w);
        EXPECT_EQ(w.write(), 0) << qPrintable(w.name) << ": no write after the disk had room again";
        restore(w, before);
        if (child)
            testchild::childSay(QStringLiteral("checked ") + w.name);
        names_ << QStringLiteral("checked ") + w.name;
    }

    void finish()
    {
        if (inLimitChild())
            return;
        testchild::Child c;
        c.start(QString::fromLatin1(kLimitRole));
        EXPECT_TRUE(c.finish(300000)) << "the file-size limit run failed";
        EXPECT_EQ(c.said(), names_);
    }

private:
    QStringList names_;
};

// Mounts a tmpfs of `bytes` on the empty folder `dir`, in a mount namespace
// of its own so nothing outside this process sees it (and it goes with the
// process). Needs root or user namespaces; nullopt when the machine allows
// it, else the reason it refused.
inline std::optional<QString> mountSmallDisk(const QString& dir, qint64 bytes)
{
    if (::unshare(CLONE_NEWNS) != 0) {
        // An ordinary user: a user namespace of its own, in which the user
        // stays who it is, so the disk it mounts (mode 0700) is its own.
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return QStringLiteral("no mount namespace (%1)").arg(QString::fromLocal8Bit(strerror(errno)));
        const auto put = [](const char* file, const QByteArray& text) {
            const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
            if (fd < 0)
                return false;
            const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
            const int e = errno;
            ::close(fd);
            errno = e;
            return written;
        };
        // The group map needs setgroups off for a user without privileges.
        if (!put("/proc/self/setgroups", "deny") ||
            !put("/proc/self/uid_map", QByteArray::number(uid) + ' ' + QByteArray::number(uid) + " 1") ||
            !put("/proc/self/gid_map", QByteArray::number(gid) + ' ' + QByteArray::number(gid) + " 1"))
            return QStringLiteral("the user is not mapped into its namespace (%1)")
                .arg(QString::fromLocal8Bit(strerror(errno)));
    }
    // Nothing mounted here reaches the parent's mounts.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return QStringLiteral("mounts not private (%1)").arg(QString::fromLocal8Bit(strerror(errno)));
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
    if (::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", 0, options.constData()) != 0)
        return QStringLiteral("tmpfs refused (%1)").arg(QString::fromLocal8Bit(strerror(errno)));
    return std::nullopt;
}

// Lets go of the small disk, so the folder can be removed.
inline void unmountSmallDisk(const QString& dir)
{
    ::umount2(QFile::encodeName(dir).constData(), MNT_DETACH);
}

// Fills the file system of `dir` with a file "filler" until at most `room`
// bytes are left for others.
inline void fillUpTo(const QString& dir, qint64 room)
{
    QFile f(dir + QStringLiteral("/filler"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray page(4096, 'f');
    const QByteArray path = QFile::encodeName(dir);
    for (;;) {
        struct ::statvfs st {};
        ASSERT_EQ(::statvfs(path.constData(), &st), 0);
        if (qint64(st.f_bavail) * qint64(st.f_frsize) <= room)
            return;
        if (f.write(page) != page.size())
            return; // full
    }
}

} // namespace writefault
