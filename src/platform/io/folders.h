#pragma once
// Folders of the program and of the user, and the path helper for names read
// from data files. Folder paths are returned without a trailing '/'.
#include <optional>
#include <vector>

#include <QString>

namespace platform {

// The folder of the running executable (App.Path).
QString programFolder();
// The user's documents folder: XDG_DOCUMENTS_DIR from user-dirs.dirs, else
// ~/Documents.
QString documentsFolder();
// A private temporary folder of this user, created with mode 0700: under
// $XDG_RUNTIME_DIR, else "vozur-<uid>" in the system temporary folder, else
// "tmp-<host>" in the cache folder. An existing folder that is not owned by
// the user, is a link or is open to others is not used. Every process of the
// user gets the same folder (vb::RuntimeError(75) when no safe one can be had).
QString privateTempFolder();
// $XDG_CONFIG_HOME/vozur, $XDG_STATE_HOME/vozur, $XDG_CACHE_HOME/vozur
// (defaults ~/.config, ~/.local/state, ~/.cache), created when missing.
QString configFolder();
// configFolder()'s path without creating it (for reads).
QString configFolderPath();
QString stateFolder();
QString cacheFolder();

// What stat() says of a path, to tell whether it changed since it was read:
// size, times and identity. A path that cannot be stat()ed reads as missing.
struct PathStamp {
    bool exists = false;
    bool regular = false;
    bool directory = false;
    qint64 size = 0, mtimeNs = 0, ctimeNs = 0;
    quint64 inode = 0, device = 0;
    bool operator==(const PathStamp&) const = default;
};
PathStamp pathStamp(const QString& path);
// True when the last change is older than the clock's resolution, so a
// later change will show in the times (a missing path is settled).
bool isSettled(const PathStamp& st);

// `\` becomes '/'.
QString toSlashes(const QString& path);
// The existing file or folder whose path differs from path only in letter
// case, component by component (exact matches preferred); nullopt when
// there is none.
std::optional<QString> findIgnoringCase(const QString& path);
// True when a relative name stays inside its folder: not absolute, no drive
// letter ("C:"), no ".." component, not empty (`\` counts as a separator).
bool staysInFolder(const QString& name);
// A name read from a file, taken relative to folder: separators turned to
// '/', refused (nullopt) when it would leave the folder; the existing file
// when one differs only in letter case, else folder + "/" + name.
std::optional<QString> resolveInFolder(const QString& folder, const QString& name);

// Renames a file or folder unless something is already called `to` (rename(2)
// would replace a file there). False with the errno value in *error: EEXIST
// when the name is taken.
bool renameNoReplace(const QString& from, const QString& to, int* error = nullptr);

// One entry of a folder listing.
struct FolderEntry {
    QString name;
    bool isDir = false;   // a folder, or a link to one
};
// The entries of a folder but "." and "..", in the order the file system
// gives them, read in one pass: the kind comes with the entry where the file
// system tells it, so only links and unknown kinds cost a stat. False when
// the folder cannot be read (out is then empty).
bool ReadFolderEntries(const QString& folder, std::vector<FolderEntry>& out);

} // namespace platform
