#include "platform/io/folders.h"

#include <cerrno>
#include <chrono>
#include <filesystem>

#include <cstdio>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTextStream>

#include "platform/vb/error.h"

namespace platform {

namespace {

QString homeFolder()
{
    QString h = qEnvironmentVariable("HOME");
    return h.isEmpty() ? QDir::homePath() : h;
}

// An XDG base directory: the variable when it holds an absolute path (the
// rule of the XDG base directories), else the default under home.
QString xdgBase(const char* variable, const QString& fallback)
{
    QString v = qEnvironmentVariable(variable);
    if (!v.isEmpty() && QDir::isAbsolutePath(v))
        return QDir::cleanPath(v);
    return QDir::cleanPath(homeFolder() + u'/' + fallback);
}

// Creates base/vozur (mode 0700 for what is created) and returns it.
QString ownFolder(const QString& base)
{
    QString path = base + QStringLiteral("/vozur");
    if (!QFileInfo(path).isDir()) {
        QDir().mkpath(base);
        ::mkdir(QFile::encodeName(path).constData(), 0700);
    }
    return path;
}

// A folder that only this user can use: a real folder (not a link), owned by
// the user, closed to group and others. One that was ever open is not
// trusted (someone may have put files in it), it is not repaired.
bool isPrivateFolder(const QByteArray& path)
{
    struct stat sb {};
    return ::lstat(path.constData(), &sb) == 0 && S_ISDIR(sb.st_mode) && sb.st_uid == ::geteuid()
        && (sb.st_mode & 077) == 0;
}

// base/name made private: created 0700 when missing, checked when present.
bool makePrivate(const QByteArray& path)
{
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return isPrivateFolder(path);
}

// The host name as a folder name: a home folder shared between machines
// must not give two machines one socket and lock folder.
QString hostTag()
{
    QString tag;
    for (QChar c : QSysInfo::machineHostName())
        tag += (c.unicode() < 0x80 && (c.isLetterOrNumber() || c == u'-' || c == u'_')) ? c : QChar(u'_');
    return tag.isEmpty() ? QStringLiteral("localhost") : tag;
}

QString choosePrivateTemp()
{
    const QString uid = QString::number(::geteuid());
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && isPrivateFolder(QFile::encodeName(runtime))) {
        QString p = QDir::cleanPath(runtime) + QStringLiteral("/vozur");
        if (makePrivate(QFile::encodeName(p)))
            return p;
    }
    QString p = QDir::cleanPath(QDir::tempPath()) + QStringLiteral("/vozur-") + uid;
    if (makePrivate(QFile::encodeName(p)))
        return p;
    // The usual name is taken by someone else. Every process of the user
    // must still find the same folder (the single-instance lock, chain.dat
    // shared with the launcher), so no random name: one below the user's own
    // cache folder, where nobody else can put anything.
    p = ownFolder(xdgBase("XDG_CACHE_HOME", QStringLiteral(".cache"))) + QStringLiteral("/tmp-") + hostTag();
    if (makePrivate(QFile::encodeName(p)))
        return p;
    throw vb::RuntimeError(vb::ErrPathFileAccess);
}

bool isDriveLetter(const QString& s)
{
    return s.size() >= 2 && s[1] == u':' && s[0].unicode() < 128 && s[0].isLetter();
}

} // namespace

QString programFolder()
{
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec)
        return QFile::decodeName(QByteArray::fromStdString(exe.parent_path().string()));
    return QDir::currentPath();
}

QString documentsFolder()
{
    const QString home = homeFolder();
    QFile f(xdgBase("XDG_CONFIG_HOME", QStringLiteral(".config")) + QStringLiteral("/user-dirs.dirs"));
    if (f.open(QIODevice::ReadOnly)) {
        // Lines like XDG_DOCUMENTS_DIR="$HOME/Documents" (the format xdg-user-dir reads).
        static const QRegularExpression re(QStringLiteral(R"(^\s*XDG_DOCUMENTS_DIR\s*=\s*"([^"]*)\"\s*$)"));
        QTextStream in(&f);
        QString line;
        while (in.readLineInto(&line)) {
            auto m = re.match(line);
            if (!m.hasMatch())
                continue;
            QString v = m.captured(1);
            v.replace(QStringLiteral("\\\""), QStringLiteral("\""));
            if (v.startsWith(QStringLiteral("$HOME")))
                v = home + v.mid(5);
            else if (!v.startsWith(u'/'))
                continue;
            v = QDir::cleanPath(v);
            // A value equal to home means the folder is switched off.
            if (v != QDir::cleanPath(home))
                return v;
        }
    }
    // The usual folder, made when missing so the programs' folders land where
    // the user looks for them; the home folder only when it cannot be made.
    QString docs = home + QStringLiteral("/Documents");
    if (QFileInfo(docs).isDir() || (QFileInfo(home).isDir() && QDir().mkdir(docs)))
        return docs;
    return QDir::cleanPath(home);
}

QString privateTempFolder()
{
    // Checked on every call (a few system calls): a cleaner may have removed
    // the folder, or someone may have put something else in its place.
    return choosePrivateTemp();
}

QString configFolderPath()
{
    return xdgBase("XDG_CONFIG_HOME", QStringLiteral(".config")) + QStringLiteral("/vozur");
}

QString configFolder()
{
    return ownFolder(xdgBase("XDG_CONFIG_HOME", QStringLiteral(".config")));
}

QString stateFolder()
{
    return ownFolder(xdgBase("XDG_STATE_HOME", QStringLiteral(".local/state")));
}

QString cacheFolder()
{
    return ownFolder(xdgBase("XDG_CACHE_HOME", QStringLiteral(".cache")));
}

QString toSlashes(const QString& path)
{
    QString s = path;
    s.replace(u'\\', u'/');
    return s;
}

PathStamp pathStamp(const QString& path)
{
    PathStamp st;
    struct stat sb {};
    if (::stat(QFile::encodeName(path).constData(), &sb) == 0) {
        st.exists = true;
        st.regular = S_ISREG(sb.st_mode);
        st.directory = S_ISDIR(sb.st_mode);
        st.size = qint64(sb.st_size);
        st.mtimeNs = qint64(sb.st_mtim.tv_sec) * 1000000000 + sb.st_mtim.tv_nsec;
        st.ctimeNs = qint64(sb.st_ctim.tv_sec) * 1000000000 + sb.st_ctim.tv_nsec;
        st.inode = quint64(sb.st_ino);
        st.device = quint64(sb.st_dev);
    }
    return st;
}

bool isSettled(const PathStamp& st)
{
    const qint64 now = qint64(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count());
    return !st.exists || now - std::max(st.mtimeNs, st.ctimeNs) > 100000000LL;
}

namespace {

// Directory listings for the letter-case search, kept while the directory's
// change time and identity stay the same: settings read per element of a
// large drawing would otherwise list the same folder thousands of times.
struct Listing {
    PathStamp stamp;
    QStringList names;
};

QStringList listDirectory(const QString& dirPath)
{
    static QMutex mutex;
    static QHash<QString, Listing> cache;
    Listing now;
    const QString key = QFileInfo(dirPath).absoluteFilePath();
    now.stamp = pathStamp(key);
    const bool stamped = now.stamp.directory;
    if (stamped) {
        QMutexLocker lock(&mutex);
        auto it = cache.constFind(key);
        if (it != cache.constEnd() && it->stamp == now.stamp)
            return it->names;
    }
    now.names = QDir(dirPath).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                        QDir::NoSort);
    // A listing taken within the clock's resolution of a change could miss
    // it: such a directory is listed again next time.
    if (stamped && isSettled(now.stamp)) {
        QMutexLocker lock(&mutex);
        if (cache.size() >= 64)
            cache.clear();
        cache.insert(key, now);
    }
    return now.names;
}

} // namespace

std::optional<QString> findIgnoringCase(const QString& path)
{
    QString p = toSlashes(path);
    if (p.isEmpty())
        return std::nullopt;
    if (QFileInfo::exists(p))
        return p;
    const bool absolute = p.startsWith(u'/');
    QString current = absolute ? QStringLiteral("/") : QString();
    QStringList parts = p.split(u'/', Qt::SkipEmptyParts);
    // Most often only the last name differs (or is missing): when the folder
    // above exists as written, the walk would reach it unchanged.
    if (parts.size() > 1 && !p.endsWith(u'/') && parts.last() != u"." && parts.last() != u"..") {
        const qsizetype cut = p.lastIndexOf(u'/');
        const QString parent = cut == 0 ? QStringLiteral("/") : p.left(cut);
        if (QFileInfo(parent).isDir()) {
            current = parent;
            parts = QStringList{parts.last()};
        }
    }
    for (const QString& part : parts) {
        QString dirPath = current.isEmpty() ? QStringLiteral(".") : current;
        auto join = [&](const QString& name) {
            if (current.isEmpty())
                return name;
            return current.endsWith(u'/') ? current + name : current + u'/' + name;
        };
        QString exact = join(part);
        if (part == u"." || part == u".." || QFileInfo::exists(exact)) {
            current = exact;
            continue;
        }
        const QStringList names = listDirectory(dirPath);
        // Of several candidates the smallest name, so the choice does not
        // depend on the order the file system lists them in.
        QString match;
        for (const QString& n : names) {
            if (n.compare(part, Qt::CaseInsensitive) == 0 && (match.isEmpty() || n < match))
                match = n;
        }
        if (match.isEmpty())
            return std::nullopt;
        current = join(match);
    }
    return current;
}

bool staysInFolder(const QString& name)
{
    QString s = toSlashes(name);
    if (s.isEmpty() || s.startsWith(u'/') || isDriveLetter(s) || s.contains(QChar(0)))
        return false;
    bool any = false;
    for (const QString& part : s.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u"..")
            return false;
        if (part != u".")
            any = true;
    }
    return any;
}

std::optional<QString> resolveInFolder(const QString& folder, const QString& name)
{
    if (!staysInFolder(name))
        return std::nullopt;
    QStringList parts;
    for (const QString& part : toSlashes(name).split(u'/', Qt::SkipEmptyParts))
        if (part != u".")
            parts << part;
    QString base = toSlashes(folder);
    while (base.size() > 1 && base.endsWith(u'/'))
        base.chop(1);
    QString full = (base.isEmpty() ? QString() : (base == u"/" ? base : base + u'/')) + parts.join(u'/');
    if (QFileInfo::exists(full))
        return full;
    if (auto found = findIgnoringCase(full))
        return found;
    return full;
}

bool renameNoReplace(const QString& from, const QString& to, int* error)
{
    const QByteArray a = QFile::encodeName(from), b = QFile::encodeName(to);
    int rc = ::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without the flag: look first, then rename.
        struct stat sb {};
        if (::lstat(b.constData(), &sb) == 0) {
            errno = EEXIST;
        } else {
            rc = ::rename(a.constData(), b.constData());
        }
    }
    if (rc != 0 && error)
        *error = errno;
    return rc == 0;
}

bool ReadFolderEntries(const QString& folder, std::vector<FolderEntry>& out)
{
    out.clear();
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return false;
    const int fd = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
        const char* n = e->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        bool isDir = e->d_type == DT_DIR;
        if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            struct stat st;
            isDir = ::fstatat(fd, n, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        out.push_back({QFile::decodeName(n), isDir});
    }
    ::closedir(dir);
    return true;
}

} // namespace platform
