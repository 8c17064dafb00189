#pragma once
// Profile (INI) functions with the semantics the program relies on:
// - section and key names compared without letter case, blanks around names
//   and values trimmed, the first matching section and key win;
// - lines starting with ';' are comments; a value in matching quotes ('...'
//   or "...") loses them;
// - values are cut to bufferSize - 1 CP932 bytes without splitting a
//   double-byte character (bufferSize is the caller's buffer, 1024 by
//   default; kProfileNoLimit for none);
// - a missing file, section or key gives the default (trailing blanks of the
//   default removed, as the system function does); a present key with an
//   empty value gives "" - profileValue() tells the two apart;
// - a section name ends at the first ']' (what follows, such as a comment,
//   is ignored), found by character: a CP932 trail byte may equal ']';
// - files are CP932; writes keep every other line (comments, order, other
//   sections), create the file and section when needed and replace the file
//   atomically (temporary file + rename);
// - each change reads the file afresh and replaces it under an exclusive
//   advisory lock (flock) on the file, so processes and threads writing the
//   same file at once lose none of each other's keys. Readers take no lock:
//   they see the old file or the new one, never a mix.
// File names may use `\` as separator and may differ in letter case from the
// file on disk. Parsed files are cached by path, modification time, size and
// inode, so an edit by any means is seen at the next call.
#include <optional>

#include <QString>
#include <QStringList>

namespace platform {

class SafeFile;

inline constexpr int kProfileBufferSize = 1024;
inline constexpr int kProfileNoLimit = -1;

// Grows with every edit of a profile file made by this process.
quint64 ProfileWriteCount();

// The value of key in section, or nullopt when the file, section or key is
// missing.
std::optional<QString> profileValue(const QString& section, const QString& key,
                                    const QString& fileName, int bufferSize = kProfileBufferSize);

QString GetPrivateProfileString(const QString& section, const QString& key,
                                const QString& defaultValue, const QString& fileName,
                                int bufferSize = kProfileBufferSize);

// The leading decimal integer of the value (blanks, then an optional sign,
// then digits: "12abc" -> 12, "abc" -> 0); the default when the key is
// missing or its value is empty. Wraps at 32 bits like the system function.
int GetPrivateProfileInt(const QString& section, const QString& key, int defaultValue,
                         const QString& fileName);

// The lines of a section as "key=value" (a line without '=' as it stands),
// comments left out; empty when the section is missing.
QStringList GetPrivateProfileSection(const QString& section, const QString& fileName);
// The key names of a section in file order.
QStringList GetPrivateProfileKeys(const QString& section, const QString& fileName);
// The section names in file order.
QStringList GetPrivateProfileSectionNames(const QString& fileName);

// Sets key = value in section (first matching key replaced, else added at the
// end of the first matching section, else a new section at the end). Returns
// false (file unchanged) when the file cannot be written or the section, key
// or value holds a line break, the key is empty or holds '=', the section
// holds ']', or the section or key name has a character that CP932 cannot
// hold (it would be written as "?" and never found again). Such characters
// in the value become "?".
bool WritePrivateProfileString(const QString& section, const QString& key,
                               const QString& value, const QString& fileName);
// The same, replacing the settings file together with `companion` (written,
// not yet committed): both change or neither does. The companion is
// committed alone when the settings file needs no change.
bool WritePrivateProfileStringWith(const QString& section, const QString& key, const QString& value,
                                   const QString& fileName, SafeFile& companion);
// Why the last write of this thread failed: its run-time error number (61
// disk full, 70, 57, ...), 0 when it was refused for its arguments or did
// not fail.
int ProfileWriteError();
// Removes the first matching key of the section (true also when nothing to do).
bool DeletePrivateProfileKey(const QString& section, const QString& key, const QString& fileName);
// Removes every section of that name with its lines.
bool DeletePrivateProfileSection(const QString& section, const QString& fileName);
// Removes the whole file (true also when there is none).
bool DeleteProfileFile(const QString& fileName);

// Forgets the cached parses (tests; after writing an INI file by other means
// within the same second and size).
void clearProfileCache();

} // namespace platform
