#include "platform/io/safe_file.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include <cctype>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include "platform/io/file_errors.h"
#include "platform/vb/error.h"

namespace platform {

namespace {

struct Fault {
    bool active = false;
    qint64 budget = 0;
    int errnum = 0;
    SafeFileFault::Stage stage = SafeFileFault::Stage::Write;
    qint64 written = 0;
};

std::mutex& faultMutex()
{
    static std::mutex m;
    return m;
}

Fault& fault()
{
    static Fault f;
    return f;
}

// How much of `want` bytes the test fault lets through; 0 with errno set
// when none.
qint64 writeAllowance(qint64 want)
{
    std::lock_guard lock(faultMutex());
    Fault& f = fault();
    if (!f.active || f.stage != SafeFileFault::Stage::Write)
        return want;
    const qint64 left = std::max<qint64>(f.budget - f.written, 0);
    if (left == 0) {
        errno = f.errnum;
        return 0;
    }
    return std::min(want, left);
}

void noteWritten(qint64 n)
{
    std::lock_guard lock(faultMutex());
    fault().written += n;
}

// True (errno set) when the test fault makes this sync or rename fail.
bool stageFails(SafeFileFault::Stage stage)
{
    std::lock_guard lock(faultMutex());
    Fault& f = fault();
    if (!f.active || f.stage != stage)
        return false;
    if (f.budget > 0) {
        --f.budget;
        return false;
    }
    errno = f.errnum;
    return true;
}

QByteArray randomSuffix()
{
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray s(6, 'x');
    for (char& c : s)
        c = kChars[QRandomGenerator::global()->bounded(int(sizeof kChars - 1))];
    return s;
}

// A hidden name beside `target` that does not exist yet: the prefix, the
// target's name and a random suffix (a short name when that would be too
// long for the folder).
QByteArray besideName(const QByteArray& target, const char* tag, bool shortName)
{
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray dir = target.left(slash + 1);
    const QByteArray name = target.mid(slash + 1);
    if (shortName)
        return dir + ".vozur-" + tag + '-' + randomSuffix();
    return dir + '.' + name + '.' + tag + '-' + randomSuffix();
}

// Removes what a save of this file left behind when the program stopped
// between writing and renaming: hidden ".name.new-XXXXXX" (and ".old-")
// files of our own pattern, older than a minute so that a save under way in
// another process is left alone.
void removeLeftoversOf(const QByteArray& target)
{
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray dir = slash <= 0 ? QByteArray("/") : target.left(slash);
    const QByteArray name = target.mid(slash + 1);
    DIR* d = ::opendir(dir.constData());
    if (!d)
        return;
    const auto ours = [&](const QByteArray& entry) {
        for (const char* tag : {".new-", ".old-"}) {
            const QByteArray prefix = '.' + name + tag;
            if (entry.size() == prefix.size() + 6 && entry.startsWith(prefix)
                && std::all_of(entry.end() - 6, entry.end(), [](char c) { return std::isalnum(uchar(c)) != 0; }))
                return true;
        }
        return false;
    };
    const time_t now = ::time(nullptr);
    std::vector<QByteArray> stale;
    while (const dirent* e = ::readdir(d)) {
        const QByteArray entry(e->d_name);
        if (!ours(entry))
            continue;
        const QByteArray path = dir + '/' + entry;
        struct stat st {};
        if (::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
            && now - st.st_mtime > 60)
            stale.push_back(path);
    }
    ::closedir(d);
    for (const QByteArray& path : stale)
        ::unlink(path.constData());
}

void syncFolderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray dir = slash <= 0 ? QByteArray("/") : path.left(slash);
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd); // the rename is on disk too; a folder that cannot sync is no failure of the file
    ::close(fd);
}

int renameChecked(const QByteArray& from, const QByteArray& to)
{
    if (stageFails(SafeFileFault::Stage::Rename))
        return -1;
    return ::rename(from.constData(), to.constData());
}

} // namespace

// ---------------------------------------------------------------- SafeFile

SafeFile::SafeFile(const QString& path)
    : path_(path)
{
}

SafeFile::~SafeFile()
{
    if (!committed_)
        dropTemporary();
}

QString SafeFile::targetPath() const
{
    return target_.isEmpty() ? path_ : QFile::decodeName(target_);
}

void SafeFile::create()
{
    if (fd_ >= 0 || committed_)
        throw vb::RuntimeError(vb::ErrFileAlreadyOpen);
    QString target = path_;
    const QFileInfo given(path_);
    // A save through a link changes the file it names, as an editor's would.
    if (given.isSymLink() && !given.symLinkTarget().isEmpty())
        target = given.symLinkTarget();
    const QFileInfo info(target);
    if (!info.absoluteDir().exists())
        throw vb::RuntimeError(vb::ErrPathNotFound);
    if (info.isDir())
        throw vb::RuntimeError(vb::ErrPathFileAccess);
    target_ = QFile::encodeName(info.absoluteFilePath());

    struct stat old {};
    const bool hasOld = ::stat(target_.constData(), &old) == 0;
    bool shortName = false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = besideName(target_, "new", shortName);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            fd_ = fd;
            temp_ = name;
            break;
        }
        if (errno == EEXIST || errno == EINTR)
            continue;
        if (errno == ENAMETOOLONG && !shortName) {
            shortName = true;
            continue;
        }
        throw vb::RuntimeError(io_detail::createErrorNumber(errno));
    }
    if (fd_ < 0)
        throw vb::RuntimeError(vb::ErrPathFileAccess);
    // The new file keeps the old one's permissions; a folder that cannot
    // hold them (a FAT stick) is no reason to refuse the save.
    if (hasOld)
        (void)::fchmod(fd_, old.st_mode & 07777);
    pos_ = 0;
    size_ = 0;
    error_ = 0;
}

void SafeFile::fail(int vbError)
{
    if (!error_)
        error_ = vbError;
}

void SafeFile::raise()
{
    dropTemporary();
    throw vb::RuntimeError(error_ ? error_ : int(vb::ErrDeviceIO));
}

void SafeFile::writeAll(const char* data, qint64 size)
{
    if (size < 0)
        throw vb::RuntimeError(vb::ErrInvalidCall);
    if (!error_ && fd_ < 0)
        fail(vb::ErrBadFileNameOrNumber);
    if (error_)
        raise();
    qint64 done = 0;
    while (done < size) {
        const qint64 allowed = writeAllowance(size - done);
        const ssize_t n = allowed > 0 ? ::pwrite(fd_, data + done, size_t(allowed), off_t(pos_ + done)) : -1;
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            fail(n < 0 ? io_detail::writeErrorNumber(errno) : int(vb::ErrDeviceIO));
            raise();
        }
        noteWritten(n);
        done += n;
    }
    pos_ += size;
    size_ = std::max(size_, pos_);
}

bool SafeFile::seek(qint64 pos)
{
    if (pos < 0 || fd_ < 0)
        return false;
    pos_ = pos;
    return true;
}

void SafeFile::finishWriting()
{
    if (error_ || fd_ < 0) {
        if (!error_)
            fail(vb::ErrBadFileNameOrNumber);
        raise();
    }
    int r = stageFails(SafeFileFault::Stage::Sync) ? -1 : ::fsync(fd_);
    // A file system that cannot sync at all (EINVAL) has nothing to report.
    if (r != 0 && errno != EINVAL)
        fail(io_detail::writeErrorNumber(errno));
    r = ::close(fd_);
    fd_ = -1;
    // After EINTR the descriptor is closed all the same.
    if (r != 0 && errno != EINTR)
        fail(io_detail::writeErrorNumber(errno));
    if (error_)
        raise();
}

void SafeFile::commit()
{
    finishWriting();
    if (renameChecked(temp_, target_) != 0) {
        fail(io_detail::renameErrorNumber(errno));
        raise();
    }
    temp_.clear();
    committed_ = true;
    syncFolderOf(target_);
    removeLeftoversOf(target_);
}

void SafeFile::cancel()
{
    dropTemporary();
}

void SafeFile::dropTemporary()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.isEmpty()) {
        ::unlink(temp_.constData());
        temp_.clear();
    }
}

void SafeFile::commitTogether(std::initializer_list<SafeFile*> files)
{
    commitTogether(std::vector<SafeFile*>(files));
}

void SafeFile::commitTogether(const std::vector<SafeFile*>& files, SafeFile** failed)
{
    if (failed)
        *failed = nullptr;
    const auto dropAll = [&] {
        for (SafeFile* f : files)
            f->dropTemporary();
    };
    for (SafeFile* f : files) {
        try {
            f->finishWriting();
        } catch (...) {
            if (failed)
                *failed = f;
            dropAll();
            throw;
        }
    }
    // Each old file gets a second name, so it can come back when a later
    // rename fails. Where the folder holds no links the old file cannot be
    // kept that way; the renames still go ahead.
    std::vector<QByteArray> kept;
    std::vector<bool> existed;
    for (SafeFile* f : files) {
        QByteArray keep;
        struct stat st {};
        const bool exists = ::lstat(f->target_.constData(), &st) == 0;
        if (exists && S_ISREG(st.st_mode)) {
            for (int attempt = 0; attempt < 100; ++attempt) {
                const QByteArray name = besideName(f->target_, "old", attempt > 0 && errno == ENAMETOOLONG);
                if (::link(f->target_.constData(), name.constData()) == 0) {
                    keep = name;
                    break;
                }
                if (errno != EEXIST && errno != ENAMETOOLONG && errno != EINTR)
                    break;
            }
        }
        kept.push_back(keep);
        existed.push_back(exists);
    }
    const auto dropKept = [&] {
        for (const QByteArray& k : kept)
            if (!k.isEmpty())
                ::unlink(k.constData());
    };
    std::size_t done = 0;
    for (SafeFile* f : files) {
        if (renameChecked(f->temp_, f->target_) != 0) {
            const int err = errno;
            std::size_t i = 0;
            for (SafeFile* back : files) {
                if (i == done)
                    break;
                if (!kept[i].isEmpty()) {
                    if (::rename(kept[i].constData(), back->target_.constData()) == 0)
                        kept[i].clear();
                } else if (!existed[i]) {
                    ::unlink(back->target_.constData());
                }
                ++i;
            }
            f->fail(io_detail::renameErrorNumber(err));
            if (failed)
                *failed = f;
            dropAll();
            dropKept();
            throw vb::RuntimeError(f->error_);
        }
        f->temp_.clear();
        ++done;
    }
    dropKept();
    for (SafeFile* f : files) {
        f->committed_ = true;
        syncFolderOf(f->target_);
        removeLeftoversOf(f->target_);
    }
}

int WriteWholeFile(const QString& path, const QByteArray& bytes)
{
    try {
        SafeFile f(path);
        f.create();
        f.writeAll(bytes);
        f.commit();
        return 0;
    } catch (const vb::RuntimeError& e) {
        return e.number();
    }
}

// ---------------------------------------------------------------- test fault

SafeFileFault::SafeFileFault(qint64 budget, int errnum, Stage stage)
{
    std::lock_guard lock(faultMutex());
    fault() = Fault{true, budget, errnum, stage, 0};
}

SafeFileFault::~SafeFileFault()
{
    std::lock_guard lock(faultMutex());
    fault() = Fault{};
}

qint64 SafeFileFault::written()
{
    std::lock_guard lock(faultMutex());
    return fault().written;
}

} // namespace platform
