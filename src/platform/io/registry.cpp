/*
 * Keeps application settings in INI files, one per application name, inside the configuration
 * folder. Values are quoted and escaped on the way in and unescaped on the way out, while the
 * profile functions do the file work. GetSetting goes through a memo of one file's values, shared
 * by all threads under a mutex and checked by write count, age and file stamps. Saving and
 * deleting clear that memo before and after the change. Failed changes throw RuntimeError, whereas
 * a failed lookup gives the caller's default.
 */
#include "platform/io/registry.h"

#include <chrono>
#include <optional>

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>

#include "platform/io/folders.h"
#include "platform/io/ini.h"
#include "platform/vb/cp932.h"
#include "platform/vb/error.h"

namespace vb {

namespace {

// Values are stored in quotes with \\, \r, \n and \uXXXX (a character CP932
// cannot hold) escaped, so that any text comes back as it was saved.
QString encodeValue(const QString& v)
{
    QString out;
    out.reserve(v.size() + 2);
    // Profile reads trim blanks and strip one matching pair of quotes. The outer pair added here
    // takes that loss, so blanks and quotes at the ends of the value survive.
    out += u'"';
    for (QChar c : v) {
        switch (c.unicode()) {
        // Without doubling, the path C:\new would come back with a line break in place of \n.
        case u'\\': out += QStringLiteral("\\\\"); break;
        case u'\r': out += QStringLiteral("\\r"); break;
        case u'\n': out += QStringLiteral("\\n"); break;
        default: {
            // Only what comes back from CP932 unchanged is written as it is.
            int32_t code = c.unicode() < 0x20 ? -1 : vb::cp932Encode(c.unicode());
            if (code < 0 || vb::cp932Decode(uint16_t(code)) != c.unicode())
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
            else
                out += c;
        }
        }
    }
    out += u'"';
    return out;
}

int hexValue(QChar c)
{
    ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Unknown escapes are kept as they stand, so a hand-edited value survives.
QString decodeValue(const QString& v)
{
    QString out;
    out.reserve(v.size());
    for (qsizetype i = 0; i < v.size(); ++i) {
        QChar c = v[i];
        // A backslash at the very end has nothing to escape and is kept.
        if (c != u'\\' || i + 1 >= v.size()) {
            out += c;
            continue;
        }
        QChar n = v[i + 1];
        if (n == u'\\') { out += u'\\'; ++i; }
        else if (n == u'r') { out += u'\r'; ++i; }
        else if (n == u'n') { out += u'\n'; ++i; }
        else if (n == u'u' && i + 5 < v.size()) {
            int code = 0;
            bool ok = true;
            for (int k = 2; k < 6; ++k) {
                int h = hexValue(v[i + k]);
                if (h < 0) { ok = false; break; }
                code = code * 16 + h;
            }
            if (ok) {
                out += QChar(char16_t(code));
                i += 5;
            } else {
                out += c;
            }
        } else {
            out += c;
        }
    }
    return out;
}

bool validName(const QString& s)
{
    return !s.trimmed().isEmpty() && !s.contains(u'\n') && !s.contains(u'\r');
}

// The store keeps names in CP932; one it cannot hold would be saved as "?".
bool storableName(const QString& s)
{
    const QString name = s.trimmed();
    return vb::fromCp932(vb::toCp932(name)) == name;
}

// Values read from one settings file, kept while the file (or, when it is
// missing, its folder) keeps its size, times and identity: some settings are
// read once per element of a drawing.
struct Memo {
    QString file;
    platform::PathStamp fileStamp, folderStamp;
    // The value of ProfileWriteCount() when the values were read; any later edit by this process
    // makes the memo stale.
    quint64 writes = 0;
    std::chrono::steady_clock::time_point checked;
    // An entry without a value records that the key is missing, so each caller still gets its own
    // default.
    QHash<QString, std::optional<QString>> values;
};

// How long values are trusted without looking at the file again: only a
// change by another program can go unseen, and for no longer than this.
constexpr auto kRecheck = std::chrono::milliseconds(50);

QMutex& memoMutex()
{
    static QMutex m;
    return m;
}

Memo& memo()
{
    static Memo m;
    return m;
}

// Takes the mutex itself, so it must not be called with the mutex held.
void forgetMemo()
{
    QMutexLocker lock(&memoMutex());
    memo() = Memo{};
}

} // namespace

namespace {

// Case is folded and separators are replaced, so the name stays a single file in the folder:
// "My/App:1" gives "my_app_1.ini".
QString settingsFileName(const QString& appName)
{
    QString name = appName.trimmed().toLower();
    for (QChar& c : name) {
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c == u':')
            c = u'_';
    }
    if (name.isEmpty() || name == u"." || name == u"..")
        name = QStringLiteral("_") + name;
    return name + QStringLiteral(".ini");
}

} // namespace

QString settingsFilePath(const QString& appName)
{
    return platform::configFolder() + u'/' + settingsFileName(appName);
}

QString GetSetting(const QString& appName, const QString& section, const QString& key,
                   const QString& defaultValue)
{
    if (!validName(appName) || !validName(section) || !validName(key))
        return defaultValue;
    // Reads need no folder: one that is missing holds no values.
    const QString file = platform::configFolderPath() + u'/' + settingsFileName(appName);
    // The separator keeps "ab" + "c" apart from "a" + "bc". Names differing in case get separate
    // entries, which costs a second read but gives the same value.
    const QString name = section + QChar(0x1F) + key;
    // Taken before the file is read, so that a write made during the read shows up in the
    // comparison before storing.
    const quint64 writes = platform::ProfileWriteCount();
    {
        QMutexLocker lock(&memoMutex());
        Memo& m = memo();
        // Within 50 ms of the last check the answer comes without touching the file system.
        if (m.file == file && m.writes == writes && std::chrono::steady_clock::now() - m.checked < kRecheck) {
            auto it = m.values.constFind(name);
            if (it != m.values.constEnd())
                return *it ? **it : defaultValue;
        }
    }
    const platform::PathStamp fileStamp = platform::pathStamp(file);
    // When the file is missing its folder is stamped instead, since creating the file changes the
    // folder.
    const platform::PathStamp folderStamp = fileStamp.exists ? platform::PathStamp{}
                                                               : platform::pathStamp(QFileInfo(file).path());
    {
        QMutexLocker lock(&memoMutex());
        Memo& m = memo();
        if (m.file == file && m.writes == writes && m.fileStamp == fileStamp && m.folderStamp == folderStamp) {
            // The stamps still match, so the values are trusted for another 50 ms.
            m.checked = std::chrono::steady_clock::now();
            auto it = m.values.constFind(name);
            if (it != m.values.constEnd())
                return *it ? **it : defaultValue;
        }
    }
    auto v = platform::profileValue(section, key, file, platform::kProfileNoLimit);
    std::optional<QString> value;
    if (v)
        value = decodeValue(*v);
    // The value is remembered only if the file and the write count are the same as before the
    // read; otherwise new content could be filed under an old stamp. The value is returned either
    // way.
    if (platform::isSettled(fileStamp) && platform::isSettled(folderStamp) && platform::pathStamp(file) == fileStamp &&
        platform::ProfileWriteCount() == writes) {
        QMutexLocker lock(&memoMutex());
        Memo& m = memo();
        // Another thread may have replaced the memo since the lock was released, so it is compared
        // again. A memo for another file or state is dropped whole.
        if (!(m.file == file && m.writes == writes && m.fileStamp == fileStamp && m.folderStamp == folderStamp))
            m = Memo{file, fileStamp, folderStamp, writes, std::chrono::steady_clock::now(), {}};
        // Once 4096 entries are held, further names are read from the file each time.
        if (m.values.size() < 4096)
            m.values.insert(name, value);
    }
    return value ? *value : defaultValue;
}

void SaveSetting(const QString& appName, const QString& section, const QString& key,
                 const QString& value)
{
    // A key starting with ';' would be read back as a comment and one starting with '[' as a
    // section header; '=' or ']' would cut the name short.
    if (!validName(appName) || !validName(section) || !validName(key) || key.contains(u'=')
        || key.trimmed().startsWith(u';') || key.trimmed().startsWith(u'[') || section.contains(u']'))
        throw RuntimeError(ErrInvalidCall);
    for (const QString* name : {&section, &key})
        if (!storableName(*name))
            throw RuntimeError(ErrInvalidCall,
                               QStringLiteral("The setting name \"%1\" has a character the settings file cannot "
                                              "hold (CP932)")
                                   .arg(*name));
    forgetMemo();
    const bool written = platform::WritePrivateProfileString(section, key, encodeValue(value), settingsFilePath(appName));
    // Drops whatever a reader on another thread stored while the write was running.
    forgetMemo();
    if (!written) {
        const int cause = platform::ProfileWriteError();
        // A cause of 0 means the write was refused for its arguments, so a general access error is
        // thrown.
        throw RuntimeError(cause ? cause : int(ErrPathFileAccess));
    }
}

void DeleteSetting(const QString& appName, const QString& section, const QString& key)
{
    if (!validName(appName))
        return;
    QString file = settingsFilePath(appName);
    forgetMemo();
    bool ok = true;
    // The order of these tests decides the scope: a blank section deletes the whole file even when
    // a key is given, and a blank key deletes the whole section.
    if (section.trimmed().isEmpty())
        ok = platform::DeleteProfileFile(file);
    else if (key.trimmed().isEmpty())
        ok = platform::DeletePrivateProfileSection(section, file);
    else
        ok = platform::DeletePrivateProfileKey(section, key, file);
    forgetMemo();
    if (!ok)
        throw RuntimeError(ErrPathFileAccess);
}

std::vector<std::pair<QString, QString>> GetAllSettings(const QString& appName, const QString& section)
{
    std::vector<std::pair<QString, QString>> out;
    if (!validName(appName) || !validName(section))
        return out;
    QString file = settingsFilePath(appName);
    QSet<QString> seen;
    for (const QString& key : platform::GetPrivateProfileKeys(section, file)) {
        // "Size" and "size" count as one key, listed with the spelling and value of the first.
        QString folded = key.toCaseFolded();
        if (seen.contains(folded))
            continue; // a later duplicate is hidden by the first, as reads see it
        seen.insert(folded);
        auto v = platform::profileValue(section, key, file, platform::kProfileNoLimit);
        // The keys and each value are read in separate calls, so a key deleted in between is
        // listed with an empty value.
        out.emplace_back(key, v ? decodeValue(*v) : QString());
    }
    return out;
}

} // namespace vb
