#pragma once
// The user's own copies of data-folder files. The installed data folder is
// shared and read-only; what a user changes there is kept in
// $XDG_DATA_HOME/vozur (default ~/.local/share/vozur) under the same
// relative name, and a copy found there is read before the installed file.
#include <optional>

#include <QString>
#include <QStringList>

namespace platform {

// $XDG_DATA_HOME/vozur, not created.
QString userDataFolderPath();

// The file a data-relative name is read from: the user's copy when there is
// one, else installedFolder/name.
QString userDataFileToRead(const QString& installedFolder, const QString& name);

// The user's copy of a data-relative name, ready to be written: its folders
// are made and, the first time, the installed file (when there is one) is
// copied there through a temporary name, so that a writer changing part of
// the file starts from the installed content. The installed file is never
// touched. Throws vb::RuntimeError when the copy cannot be made (70 refused,
// 61 no space, 52 a name that leaves the folder, 75 otherwise).
QString userDataFileToWrite(const QString& installedFolder, const QString& name);

// resolveInFolder with the user's copy first: the user's file or folder of
// the name when there is one, else the installed one as resolveInFolder gives
// it (which may not exist); none when the name leaves the folder.
std::optional<QString> findUserDataFile(const QString& installedFolder, const QString& name);

// The user's copy of a data-relative folder, made when missing, where the
// user's files of that folder are saved. Throws vb::RuntimeError when it
// cannot be made (as userDataFileToWrite).
QString userDataFolderToWrite(const QString& folder);

// True when path lies inside the user's data folder.
bool isUserDataFile(const QString& path);

} // namespace platform

namespace platform {

// The file names matching nameFilters in folder (data-relative) of the
// installed data folder and of the user's copy together, each name once
// (letter case ignored), sorted by name. The user's saves live apart from the
// installed ones, and a list of the folder must show both.
QStringList userDataFolderEntries(const QString& installedFolder, const QString& folder,
                                  const QStringList& nameFilters);

// The existing folders a data-relative folder stands for: the user's copy
// (found without regard to letter case) first, then the installed one; none
// when the name leaves the folder. A walk of the folder's tree lists both.
QStringList userDataFolders(const QString& installedFolder, const QString& folder);

} // namespace platform
