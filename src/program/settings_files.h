#pragma once
// INI access and the folders of the program: the reader every subsystem uses,
// the texture root folders, the temporary and documents folders, the case
// rebuilding of a path, fixed-drive test, compressed-file expansion and key
// tests of input boxes.
#include <cstdint>
#include <optional>

#include <QString>
#include <QStringList>

class QWidget;

namespace CommonModule {
// The value of key in section of file (CP932, at most 1023 bytes); a missing
// key gives the default, a key present with an empty value gives "".
QString GetIniString(const QString& section, const QString& key, const QString& defaultValue,
                     const QString& file);
// The texture root folders: keys Folder1, Folder2, ... of section
// "TextureFolder" of the data folder's "Heimen.ini", up to the first empty one.
void ReadTextureFolders(QStringList& list);
// The user's documents folder, or "" when it cannot be found.
QString GetDocumentsFolder(QWidget* window = nullptr);
// The path with every component spelled as the file system has it; "" when
// a component does not exist.
QString ExpandPathNames(const QString& path);
// True when the path lies on a local, non-removable file system.
bool IsFixedDrive(const QString& path);
// Expands an LZ-compressed file (or copies a plain one) to target. Returns
// the bytes written, or a negative LZ error: every negative result is a
// failure, and the target is then left as it was.
int32_t ExpandCompressedFile(const QString& source, const QString& target);
// True for \ / . < > * ? | ; : and the double quote.
bool HasIllegalFileChar(const QString& ch);
} // namespace CommonModule

namespace CommonETCModule {
// The private temporary folder with its trailing separator.
QString GetTempFolder();
bool IsDigitKey(int16_t key);
} // namespace CommonETCModule

// The data folder's "heimen.ini" (found without regard to letter case).
QString DataHeimenIniPath();

// A file of the data folder by its relative name: the user's own copy when
// there is one, else the installed file.
QString DataFileToRead(const QString& name);
// The user's own copy of a data-folder file, made from the installed one the
// first time: what the user changes is written there, never into the data
// folder. Throws vb::RuntimeError when it cannot be made.
QString DataFileToWrite(const QString& name);
// A file (or folder) of the data folder by its relative name: the user's own
// copy when there is one, else the installed one (which may not exist); none
// when the name leaves the folder.
std::optional<QString> FindDataFile(const QString& name);
// The user's own copy of a data-relative folder, made when missing: where a
// file the user saves by name into that folder goes. Throws vb::RuntimeError
// when it cannot be made.
QString DataFolderToWrite(const QString& folder);
// The message for a change that could not be kept: what, where, why.
QString UserDataWriteFailure(const QString& what, const QString& name, const QString& cause);
// The files matching nameFilters in a data-relative folder: the installed
// ones and the user's own, each name once.
QStringList DataFolderEntries(const QString& folder, const QStringList& nameFilters);
// The existing folders of a data-relative folder, the user's copy first and
// then the installed one: a walk of a tree the user may add to covers both.
QStringList DataFolders(const QString& folder);
