/*
 * Lays a per-user folder over the installed data folder. Data-relative names are joined to the
 * user's root and looked up there by exact spelling, then ignoring letter case; the installed
 * folder comes second. Lookups for reading create nothing, while those for writing make folders,
 * and the file one starts the user's copy from the installed content. No path is cached, so each
 * call sees the environment and the disk as they are then.
 */
#include "platform/io/user_data.h"

#include <cerrno>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "platform/io/folders.h"
#include "platform/io/safe_file.h"
#include "platform/vb/error.h"

namespace platform {

namespace {

// Gives the tidy relative form of a name, so "a//b/./c" becomes "a/b/c". A name that leaves the
// folder throws error 52 before any path is built from it.
QString cleanName(const QString& name)
{
    if (!staysInFolder(name))
        throw vb::RuntimeError(52, QStringLiteral("データフォルダーの外を指す名前です: ") + name);
    return QDir::cleanPath(toSlashes(name));
}

} // namespace

QString userDataFolderPath()
{
    // Read at every call: a test process switches it per test.
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // An unset, empty or relative XDG_DATA_HOME is ignored: with "data" there and HOME at /home/u
    // the result is /home/u/.local/share/vozur.
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) {
        QString home = qEnvironmentVariable("HOME");
        if (home.isEmpty())
            home = QDir::homePath();
        base = home + QStringLiteral("/.local/share");
    }
    return QDir::cleanPath(base) + QStringLiteral("/vozur");
}

namespace {

// The user's copy at `own`, of any letter case; none when there is none.
std::optional<QString> ownFile(const QString& own)
{
    if (QFileInfo(own).isFile())
        return own;
    // Finds a copy saved under another spelling; the isFile test keeps a folder of that name from
    // being taken for the file.
    if (auto found = findIgnoringCase(own); found && QFileInfo(*found).isFile())
        return found;
    return std::nullopt;
}

} // namespace

QString userDataFileToRead(const QString& installedFolder, const QString& name)
{
    // Must precede cleanName, which would throw for such a name instead of giving a path.
    if (!staysInFolder(name))
        return QDir::cleanPath(installedFolder + u'/' + toSlashes(name));
    const QString relative = cleanName(name);
    const QString own = userDataFolderPath() + u'/' + relative;
    if (auto mine = ownFile(own))
        return *mine;
    if (auto installed = resolveInFolder(installedFolder, relative))
        return *installed;
    return installedFolder + u'/' + relative;
}

std::optional<QString> findUserDataFile(const QString& installedFolder, const QString& name)
{
    if (!staysInFolder(name))
        return std::nullopt;
    const QString relative = cleanName(name);
    const QString own = userDataFolderPath() + u'/' + relative;
    // Tests exists rather than isFile, because folders may be asked for here too.
    if (QFileInfo::exists(own))
        return own;
    if (auto found = findIgnoringCase(own))
        return found;
    return resolveInFolder(installedFolder, relative);
}

namespace {

// Makes folder and its parents; the error number says why it could not.
void makeFolder(const QString& folder)
{
    if (QDir().mkpath(folder))
        return;
    const int err = errno;
    throw vb::RuntimeError(err == ENOSPC ? 61 : err == EACCES || err == EPERM || err == EROFS ? 70 : 75,
                           QStringLiteral("フォルダーを作れません: ") + folder);
}

} // namespace

QString userDataFolderToWrite(const QString& folder)
{
    const QString relative = cleanName(folder);
    const QString own = userDataFolderPath() + u'/' + relative;
    if (QFileInfo(own).isDir())
        return own;
    // An existing "Save" is reused for "save", so no second folder differing only in case appears
    // beside it.
    if (auto found = findIgnoringCase(own); found && QFileInfo(*found).isDir())
        return *found;
    makeFolder(own);
    return own;
}

QString userDataFileToWrite(const QString& installedFolder, const QString& name)
{
    const QString relative = cleanName(name);
    const QString own = userDataFolderPath() + u'/' + relative;
    // An existing copy is returned before anything is written, so the installed content does not
    // replace the user's changes.
    if (auto mine = ownFile(own))
        return *mine;
    const QString folder = QFileInfo(own).absolutePath();
    makeFolder(folder);
    const std::optional<QString> installed = resolveInFolder(installedFolder, relative);
    if (installed && QFileInfo(*installed).isFile()) {
        QFile in(*installed);
        if (!in.open(QIODevice::ReadOnly))
            throw vb::RuntimeError(75, QStringLiteral("読み込めません: ") + *installed);
        const QByteArray bytes = in.readAll();
        // readAll returns whatever it got before an error; without this test a cut-off file would
        // become the user's copy and hide the installed one from then on.
        if (in.error() != QFileDevice::NoError)
            throw vb::RuntimeError(75, QStringLiteral("読み込めません: ") + *installed);
        if (const int error = WriteWholeFile(own, bytes))
            throw vb::RuntimeError(error, vb::errorDescription(error) + QStringLiteral(": ") + own);
    } else {
        // Nothing installed to start from: the writer makes the file, but the
        // folder must take it, or the failure is told now.
        QFileInfo dir(folder);
        // makeFolder also succeeds for a folder that was already there, perhaps without write
        // permission.
        if (!dir.isWritable())
            throw vb::RuntimeError(70, vb::errorDescription(70) + QStringLiteral(": ") + folder);
    }
    return own;
}

bool isUserDataFile(const QString& path)
{
    // The closing slash matters: without it a sibling such as vozur2 would count as inside. The
    // root folder itself does not count.
    const QString root = userDataFolderPath() + u'/';
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath()).startsWith(root);
}

} // namespace platform

namespace platform {

QStringList userDataFolderEntries(const QString& installedFolder, const QString& folder,
                                  const QStringList& nameFilters)
{
    QStringList names;
    QSet<QString> seen;
    // The user's copy first, so that its spelling of a shared name is kept.
    for (const QString& dir : userDataFolders(installedFolder, folder)) {
        const QStringList found =
            QDir(dir).entryList(nameFilters, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        // With "Map.txt" from the user and "map.TXT" installed, only "Map.txt" is listed.
        for (const QString& name : found)
            if (!seen.contains(name.toLower())) {
                seen.insert(name.toLower());
                names << name;
            }
    }
    // Each folder came sorted, but one was appended after the other.
    names.sort();
    return names;
}

QStringList userDataFolders(const QString& installedFolder, const QString& folder)
{
    if (!staysInFolder(folder))
        return {};
    const QString relative = QDir::cleanPath(toSlashes(folder));
    QStringList dirs;
    const QString own = userDataFolderPath() + u'/' + relative;
    if (QFileInfo(own).isDir())
        dirs << own;
    else if (const auto found = findIgnoringCase(own); found && QFileInfo(*found).isDir())
        dirs << *found;
    if (const auto installed = resolveInFolder(installedFolder, relative); installed && QFileInfo(*installed).isDir())
        dirs << *installed;
    return dirs;
}

} // namespace platform
