/*
 * Resolves the program's files and settings on top of the platform layer. Data-file lookups pass
 * gDataFolder to the platform's user-data functions, so it must be set before they are called. INI
 * values come through one profile reader, and the texture list takes its file from
 * DataHeimenIniPath. The path helpers and tests mostly report failure as an empty string or false.
 */
#include "program/settings_files.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include "program/program_globals.h"
#include "platform/io/folders.h"
#include "platform/io/ini.h"
#include "platform/io/lz.h"
#include "platform/io/user_data.h"
#include "platform/sys/rastel_loader.h"
#include "platform/vb/error.h"

QString DataHeimenIniPath()
{
    if (auto p = platform::resolveInFolder(gDataFolder, QStringLiteral("heimen.ini")))
        return *p;
    // Without a match the plain path is returned anyway, so callers get a usable name even though
    // the file may not exist.
    return gDataFolder + QStringLiteral("/heimen.ini");
}

QString DataFileToRead(const QString& name) { return platform::userDataFileToRead(gDataFolder, name); }

QString DataFileToWrite(const QString& name) { return platform::userDataFileToWrite(gDataFolder, name); }

std::optional<QString> FindDataFile(const QString& name) { return platform::findUserDataFile(gDataFolder, name); }

QString DataFolderToWrite(const QString& folder) { return platform::userDataFolderToWrite(folder); }

QStringList DataFolderEntries(const QString& folder, const QStringList& nameFilters)
{
    return platform::userDataFolderEntries(gDataFolder, folder, nameFilters);
}

QStringList DataFolders(const QString& folder) { return platform::userDataFolders(gDataFolder, folder); }

QString UserDataWriteFailure(const QString& what, const QString& name, const QString& cause)
{
    return what + QStringLiteral("を保存できませんでした。\n") + platform::userDataFolderPath() + QLatin1Char('/')
        + name + QLatin1Char('\n') + cause;
}

namespace CommonModule {

QString GetIniString(const QString& section, const QString& key, const QString& defaultValue, const QString& file)
{
    return platform::GetPrivateProfileString(section, key, defaultValue, file, platform::kProfileBufferSize);
}

void ReadTextureFolders(QStringList& list)
{
    list.clear();
    const QString file = DataHeimenIniPath();
    for (int i = 1;; ++i) {
        const QString v = platform::GetPrivateProfileString(QStringLiteral("TextureFolder"),
                                                            QStringLiteral("Folder%1").arg(i), QString(), file, 255);
        // The numbering must have no gap: with Folder1 and Folder3 set but Folder2 missing, only
        // Folder1 is listed.
        if (v.isEmpty())
            break;
        list.append(v);
    }
}

QString GetDocumentsFolder(QWidget* window)
{
    QString folder;
    try {
        folder = platform::rastel::DocumentsFolder(window);
    } catch (const vb::RuntimeError&) {
        // Without the raster library the platform answers the same question.
        folder = platform::documentsFolder();
    }
    // A folder that is not there is not found.
    return (!folder.isEmpty() && QFileInfo(folder).isDir()) ? folder : QString();
}

QString ExpandPathNames(const QString& path)
{
    if (path.isEmpty())
        return QString();
    const auto found = platform::findIgnoringCase(platform::toSlashes(path));
    return found ? *found : QString();
}

bool IsFixedDrive(const QString& path)
{
    QFileInfo info(platform::toSlashes(path));
    // A file still to be created cannot be queried itself, so its parent folder stands in for it.
    QString probe = info.exists() ? info.absoluteFilePath() : info.absolutePath();
    QStorageInfo storage(probe);
    // A volume that cannot be queried counts as not fixed.
    if (!storage.isValid() || !storage.isReady())
        return false;
    // Lower-cased because the comparison below is exact; names must also match in full, which is
    // why nfs and nfs4 both appear.
    const QByteArray type = storage.fileSystemType().toLower();
    static const char* const kRemote[] = {"nfs", "nfs4", "cifs", "smbfs", "smb3", "fuse.sshfs", "9p", "afs", "davfs"};
    for (const char* t : kRemote)
        if (type == t)
            return false;
    // Removable media are mounted below these folders by the desktop.
    const QString root = storage.rootPath();
    // The closing slash limits the match to mounts below the folder: /media/usb is removable,
    // while a mount at /mediadata is not.
    return !(root.startsWith(QStringLiteral("/media/")) || root.startsWith(QStringLiteral("/run/media/")));
}

int32_t ExpandCompressedFile(const QString& source, const QString& target)
{
    return platform::LzCopyFile(source, target);
}

bool HasIllegalFileChar(const QString& ch)
{
    // Tests one character only: an empty or longer string gives false, so a whole file name has to
    // be passed character by character.
    if (ch.size() != 1)
        return false;
    return QStringLiteral("\\/.<>*?|;:\"").contains(ch.at(0));
}

} // namespace CommonModule

namespace CommonETCModule {

QString GetTempFolder()
{
    return platform::privateTempFolder() + QLatin1Char('/');
}

// 48 to 57 are the character codes of the digits 0 to 9.
bool IsDigitKey(int16_t key) { return key >= 48 && key <= 57; }

} // namespace CommonETCModule
