#include "platform/io/ini.h"

#include <atomic>

#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include "platform/io/folders.h"
#include "platform/io/safe_file.h"
#include "platform/vb/cp932.h"
#include "platform/vb/error.h"

namespace platform {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArray trimmed(const char* b, const char* e)
{
    while (b < e && isBlank(*b))
        ++b;
    while (e > b && isBlank(e[-1]))
        --e;
    return QByteArray(b, e - b);
}

QString folded(const QString& s)
{
    return s.trimmed().toCaseFolded();
}

struct Line {
    enum Kind : uint8_t { Blank, Comment, Section, Key };
    QByteArray raw;   // as in the file, without the line end
    Kind kind = Blank;
    bool hasEquals = false;
    QString name;     // section or key name as written
    QString key;      // case-folded name, for lookups
    QByteArray value; // Key: trimmed value bytes
};

struct Section {
    QString key;      // case-folded name
    QString name;
    int header = -1;  // line index of the header, -1 for lines before any section
    int end = 0;      // one past its last line
};

struct IniData {
    std::vector<Line> lines;
    std::vector<Section> sections; // in file order, the nameless one first
    QByteArray eol = "\r\n";
    bool endsWithEol = true;

    const Section* findSection(const QString& name) const
    {
        QString k = folded(name);
        for (const Section& s : sections)
            if (s.header >= 0 && s.key == k)
                return &s;
        return nullptr;
    }

    const Line* findKey(const Section& s, const QString& keyName, int* index = nullptr) const
    {
        QString k = folded(keyName);
        for (int i = s.header + 1; i < s.end; ++i) {
            const Line& l = lines[std::size_t(i)];
            if (l.kind == Line::Key && l.key == k) {
                if (index)
                    *index = i;
                return &l;
            }
        }
        return nullptr;
    }
};

Line parseLine(QByteArray raw)
{
    Line l;
    l.raw = std::move(raw);
    const char* b = l.raw.constData();
    const char* e = b + l.raw.size();
    while (b < e && isBlank(*b))
        ++b;
    while (e > b && isBlank(e[-1]))
        --e;
    if (b == e)
        return l;
    if (*b == ';') {
        l.kind = Line::Comment;
        return l;
    }
    if (*b == '[') {
        // The name ends at the first ']' that is a character of its own: the
        // trail byte of a double-byte character may be ']' (評, ゾ), and a
        // comment may follow the header.
        const char* close = b + 1;
        while (close < e && *close != ']')
            close += vb::isCp932LeadByte(uint8_t(*close)) && close + 1 < e ? 2 : 1;
        if (close < e) {
            l.kind = Line::Section;
            l.name = vb::fromCp932(trimmed(b + 1, close)).trimmed();
            l.key = l.name.toCaseFolded();
            return l;
        }
    }
    l.kind = Line::Key;
    // '=' is below the range of trail bytes, so a byte search finds it.
    const char* eq = b;
    while (eq < e && *eq != '=')
        ++eq;
    l.hasEquals = eq < e;
    l.name = vb::fromCp932(trimmed(b, eq));
    l.key = l.name.toCaseFolded();
    if (l.hasEquals)
        l.value = trimmed(eq + 1, e);
    return l;
}

std::shared_ptr<IniData> parse(const QByteArray& bytes)
{
    auto d = std::make_shared<IniData>();
    const char* p = bytes.constData();
    const char* end = p + bytes.size();
    bool eolSeen = false;
    d->endsWithEol = bytes.isEmpty() || bytes.endsWith('\n') || bytes.endsWith('\r');
    Section current;
    current.header = -1;
    while (p < end) {
        const char* s = p;
        while (p < end && *p != '\n' && *p != '\r')
            ++p;
        QByteArray raw(s, p - s);
        if (p < end) {
            const char* eolStart = p;
            if (*p == '\r' && p + 1 < end && p[1] == '\n')
                p += 2;
            else
                ++p;
            if (!eolSeen) {
                d->eol = QByteArray(eolStart, p - eolStart);
                eolSeen = true;
            }
        }
        Line l = parseLine(std::move(raw));
        int index = int(d->lines.size());
        if (l.kind == Line::Section) {
            current.end = index;
            d->sections.push_back(current);
            current = Section{l.key, l.name, index, 0};
        }
        d->lines.push_back(std::move(l));
    }
    current.end = int(d->lines.size());
    d->sections.push_back(current);
    return d;
}

QByteArray serialize(const IniData& d)
{
    QByteArray out;
    qsizetype total = 0;
    for (const Line& l : d.lines)
        total += l.raw.size() + d.eol.size();
    out.reserve(total);
    for (std::size_t i = 0; i < d.lines.size(); ++i) {
        out += d.lines[i].raw;
        if (i + 1 < d.lines.size() || d.endsWithEol)
            out += d.eol;
    }
    return out;
}

// ---- cache

// A file's stamp; anything but a regular file reads as missing.
PathStamp stampOf(const QString& path)
{
    PathStamp st = pathStamp(path);
    return st.regular ? st : PathStamp{};
}

struct CacheEntry {
    PathStamp stamp;
    std::shared_ptr<const IniData> data;
};

QMutex& cacheMutex()
{
    static QMutex m;
    return m;
}

QHash<QString, CacheEntry>& cache()
{
    static QHash<QString, CacheEntry> c;
    return c;
}

constexpr int kMaxCachedFiles = 64;

// The file the caller means: `\` read as a separator, and an existing file
// whose name differs only in letter case when the exact one is missing.
QString resolvePath(const QString& fileName)
{
    QString p = toSlashes(fileName);
    if (!QFileInfo::exists(p)) {
        if (auto found = findIgnoringCase(p))
            p = *found;
    }
    return QFileInfo(p).absoluteFilePath();
}

// The parsed file, nullptr when it does not exist or cannot be read.
std::shared_ptr<const IniData> load(const QString& path)
{
    PathStamp st = stampOf(path);
    if (!st.exists)
        return nullptr;
    {
        QMutexLocker lock(&cacheMutex());
        auto it = cache().constFind(path);
        if (it != cache().constEnd() && it->stamp == st)
            return it->data;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return nullptr;
    QByteArray bytes = f.readAll();
    std::shared_ptr<const IniData> d = parse(bytes);
    // Only trust the stamp if the file did not change while it was read.
    if (stampOf(path) == st && st.size == bytes.size()) {
        QMutexLocker lock(&cacheMutex());
        if (cache().size() >= kMaxCachedFiles)
            cache().clear();
        cache().insert(path, CacheEntry{st, d});
    }
    return d;
}

QByteArray stripQuotes(const QByteArray& v)
{
    if (v.size() >= 2) {
        char q = v.front();
        if ((q == '"' || q == '\'') && v.back() == q)
            return v.mid(1, v.size() - 2);
    }
    return v;
}

// At most max bytes, never half of a double-byte character.
QByteArray cutBytes(const QByteArray& v, qsizetype max)
{
    if (max < 0 || v.size() <= max)
        return v;
    qsizetype i = 0;
    while (i < max) {
        qsizetype step = vb::isCp932LeadByte(uint8_t(v[i])) ? 2 : 1;
        if (i + step > max)
            break;
        i += step;
    }
    return v.left(i);
}

qsizetype byteLimit(int bufferSize)
{
    if (bufferSize == kProfileNoLimit)
        return -1;
    return bufferSize > 0 ? bufferSize - 1 : 0;
}

bool holdsLineBreak(const QString& s)
{
    return s.contains(u'\n') || s.contains(u'\r');
}

thread_local int tWriteError = 0;

// Replaces the file with the edited content, together with the companion
// file when there is one (both or neither).
bool save(const QString& path, const IniData& d, SafeFile* companion)
{
    try {
        SafeFile f(path);
        f.create();
        f.writeAll(serialize(d));
        if (companion)
            SafeFile::commitTogether({companion, &f});
        else
            f.commit();
    } catch (const vb::RuntimeError& e) {
        tWriteError = e.number();
        return false;
    }
    QMutexLocker lock(&cacheMutex());
    cache().remove(path);
    return true;
}

// The companion alone, when the settings file needs no change.
bool commitAlone(SafeFile* companion)
{
    if (!companion)
        return true;
    try {
        companion->commit();
        return true;
    } catch (const vb::RuntimeError& e) {
        tWriteError = e.number();
        return false;
    }
}

// An exclusive advisory lock on the file at a path, held while it is read,
// changed and replaced. Writers replace the file by renaming a new one over
// it, so the lock is taken on the file the path names and taken again when
// the path has come to name another file while this one waited.
class EditLock {
public:
    enum class State { Locked, Missing, Unavailable };

    EditLock(const QString& path, bool create)
        : path_(QFile::encodeName(path))
    {
        for (int attempt = 0; attempt < 10000; ++attempt) {
            struct stat before {};
            if (::stat(path_.constData(), &before) == 0 && !S_ISREG(before.st_mode))
                return; // a folder, device or pipe is no settings file
            int flags = O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
            bool created = false;
            if (create) {
                fd_ = ::open(path_.constData(), flags | O_CREAT | O_EXCL, 0666);
                created = fd_ >= 0;
                if (fd_ < 0 && errno != EEXIST)
                    return;
            }
            if (fd_ < 0)
                fd_ = ::open(path_.constData(), flags);
            if (fd_ < 0) {
                if (errno != ENOENT)
                    return;
                struct stat link {};
                if (::lstat(path_.constData(), &link) == 0)
                    return; // a link to nothing
                if (!create) {
                    state_ = State::Missing;
                    return;
                }
                continue; // removed between the two opens
            }
            int r;
            do
                r = ::flock(fd_, LOCK_EX);
            while (r != 0 && errno == EINTR);
            // A file system without locks still gets the write, unguarded.
            struct stat held {};
            struct stat now {};
            if (::fstat(fd_, &held) == 0 && S_ISREG(held.st_mode)
                && ::stat(path_.constData(), &now) == 0 && now.st_dev == held.st_dev
                && now.st_ino == held.st_ino) {
                state_ = State::Locked;
                created_ = created;
                dev_ = held.st_dev;
                ino_ = held.st_ino;
                return;
            }
            ::close(fd_);
            fd_ = -1;
        }
    }

    ~EditLock()
    {
        if (fd_ >= 0)
            ::close(fd_); // releases the lock
    }

    EditLock(const EditLock&) = delete;
    EditLock& operator=(const EditLock&) = delete;

    State state() const { return state_; }

    // The whole file as it is now; nullopt when it cannot be read.
    std::optional<QByteArray> read() const
    {
        QByteArray out;
        char buf[65536];
        for (off_t at = 0;;) {
            ssize_t n = ::pread(fd_, buf, sizeof buf, at);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return std::nullopt;
            if (n == 0)
                return out;
            out.append(buf, qsizetype(n));
            at += n;
        }
    }

    // Removes the file if the path still names the locked one.
    bool remove() const
    {
        struct stat now {};
        if (::stat(path_.constData(), &now) != 0 || now.st_dev != dev_ || now.st_ino != ino_)
            return true;
        return ::unlink(path_.constData()) == 0;
    }

    // An empty file made to hold the lock for a write that failed goes again.
    void dropIfCreated() const
    {
        struct stat held {};
        if (created_ && ::fstat(fd_, &held) == 0 && held.st_size == 0)
            remove();
    }

private:
    QByteArray path_;
    int fd_ = -1;
    State state_ = State::Unavailable;
    bool created_ = false;
    dev_t dev_ = 0;
    ino_t ino_ = 0;
};

enum class Edit { Unchanged, Changed };

// Applies edit to the file's current content under the lock and writes the
// result. Another process may have changed the file since it was last read,
// so the content is read again under the lock, never taken from the cache.
// Without a lock (a file this user cannot open for writing) an edit that
// changes nothing still succeeds, as no write is needed.
std::atomic<quint64> gWrites{0};

// Counts edits before and after, so a reader that remembers values can tell
// that a file may have changed under it in this process.
struct WriteCount {
    WriteCount() { ++gWrites; }
    ~WriteCount() { ++gWrites; }
};

template <class F>
bool editFile(const QString& path, bool create, F&& edit, SafeFile* companion = nullptr)
{
    WriteCount counted;
    tWriteError = 0;
    EditLock lock(path, create);
    if (lock.state() == EditLock::State::Missing) {
        IniData empty = *parse(QByteArray());
        return edit(empty) == Edit::Unchanged && commitAlone(companion);
    }
    if (lock.state() == EditLock::State::Unavailable) {
        auto current = load(path);
        if (!current) {
            // Something that cannot be read must not be replaced by a file
            // holding only the new key.
            if (QFileInfo(path).exists() || QFileInfo(path).isSymLink())
                return false;
            current = parse(QByteArray());
        }
        IniData copy = *current;
        return edit(copy) == Edit::Unchanged && commitAlone(companion);
    }
    auto bytes = lock.read();
    if (!bytes)
        return false;
    std::shared_ptr<IniData> d = parse(*bytes);
    if (edit(*d) == Edit::Unchanged) {
        lock.dropIfCreated();
        return commitAlone(companion);
    }
    if (save(path, *d, companion))
        return true;
    lock.dropIfCreated();
    return false;
}

// True when the name comes back unchanged from the file: CP932 has every
// character of it, and none only one way.
bool fileCanHold(const QString& name)
{
    return vb::fromCp932(vb::toCp932(name)) == name;
}

} // namespace

std::optional<QString> profileValue(const QString& section, const QString& key,
                                    const QString& fileName, int bufferSize)
{
    auto d = load(resolvePath(fileName));
    if (!d)
        return std::nullopt;
    const Section* s = d->findSection(section);
    if (!s)
        return std::nullopt;
    const Line* l = d->findKey(*s, key);
    if (!l)
        return std::nullopt;
    return vb::fromCp932(cutBytes(stripQuotes(l->value), byteLimit(bufferSize)));
}

QString GetPrivateProfileString(const QString& section, const QString& key,
                                const QString& defaultValue, const QString& fileName,
                                int bufferSize)
{
    if (auto v = profileValue(section, key, fileName, bufferSize))
        return *v;
    qsizetype n = defaultValue.size();
    while (n > 0 && defaultValue[n - 1] == u' ')
        --n;
    QString def = defaultValue.left(n);
    qsizetype limit = byteLimit(bufferSize);
    return limit < 0 ? def : vb::cutCp932(def, limit);
}

int GetPrivateProfileInt(const QString& section, const QString& key, int defaultValue,
                         const QString& fileName)
{
    auto v = profileValue(section, key, fileName, kProfileBufferSize);
    if (!v || v->isEmpty())
        return defaultValue;
    const QString& s = *v;
    qsizetype i = 0;
    while (i < s.size() && (s[i] == u' ' || s[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) {
        negative = s[i] == u'-';
        ++i;
    }
    uint32_t acc = 0; // wraps like the system function's 32-bit result
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i)
        acc = acc * 10u + uint32_t(s[i].unicode() - u'0');
    if (negative)
        acc = 0u - acc;
    return int(int32_t(acc));
}

namespace {

// Calls f with each key line of the section, in file order; nothing when the
// file or the section is missing.
template <class F>
void forEachKeyLine(const QString& section, const QString& fileName, F&& f)
{
    auto d = load(resolvePath(fileName));
    if (!d)
        return;
    const Section* s = d->findSection(section);
    if (!s)
        return;
    for (int i = s->header + 1; i < s->end; ++i) {
        const Line& l = d->lines[std::size_t(i)];
        if (l.kind == Line::Key)
            f(l);
    }
}

} // namespace

QStringList GetPrivateProfileSection(const QString& section, const QString& fileName)
{
    QStringList out;
    forEachKeyLine(section, fileName, [&](const Line& l) {
        out << (l.hasEquals ? l.name + u'=' + vb::fromCp932(l.value) : l.name);
    });
    return out;
}

QStringList GetPrivateProfileKeys(const QString& section, const QString& fileName)
{
    QStringList out;
    forEachKeyLine(section, fileName, [&](const Line& l) { out << l.name; });
    return out;
}

QStringList GetPrivateProfileSectionNames(const QString& fileName)
{
    QStringList out;
    auto d = load(resolvePath(fileName));
    if (!d)
        return out;
    for (const Section& s : d->sections)
        if (s.header >= 0)
            out << s.name;
    return out;
}

namespace {

bool writeProfileString(const QString& section, const QString& key, const QString& value,
                        const QString& fileName, SafeFile* companion)
{
    tWriteError = 0;
    if (holdsLineBreak(section) || holdsLineBreak(key) || holdsLineBreak(value))
        return false;
    // Names that would read back as something else are refused.
    QString k = key.trimmed();
    QString sectionName = section.trimmed();
    if (k.isEmpty() || k.contains(u'=') || k.startsWith(u';') || k.startsWith(u'['))
        return false;
    if (sectionName.isEmpty() || section.contains(u']'))
        return false;
    // A name written as "?" would never be found again; the key would be
    // added once more on every write.
    if (!fileCanHold(k) || !fileCanHold(sectionName))
        return false;
    const QByteArray valueBytes = vb::toCp932(value);
    return editFile(resolvePath(fileName), true, [&](IniData& d) {
        const Section* s = d.findSection(section);
        if (s) {
            int index = -1;
            if (const Line* l = d.findKey(*s, key, &index)) {
                QByteArray raw = vb::toCp932(l->name) + '=' + valueBytes;
                if (raw == l->raw)
                    return Edit::Unchanged; // leave the file alone
                d.lines[std::size_t(index)] = parseLine(raw);
                return Edit::Changed;
            }
            // After the section's last non-blank line, so blank separators stay.
            int at = s->end;
            while (at > s->header + 1 && d.lines[std::size_t(at - 1)].kind == Line::Blank)
                --at;
            d.lines.insert(d.lines.begin() + at, parseLine(vb::toCp932(k) + '=' + valueBytes));
            return Edit::Changed;
        }
        d.lines.push_back(parseLine('[' + vb::toCp932(sectionName) + ']'));
        d.lines.push_back(parseLine(vb::toCp932(k) + '=' + valueBytes));
        d.endsWithEol = true;
        return Edit::Changed;
    }, companion);
}

} // namespace

bool WritePrivateProfileString(const QString& section, const QString& key,
                               const QString& value, const QString& fileName)
{
    return writeProfileString(section, key, value, fileName, nullptr);
}

bool WritePrivateProfileStringWith(const QString& section, const QString& key, const QString& value,
                                   const QString& fileName, SafeFile& companion)
{
    return writeProfileString(section, key, value, fileName, &companion);
}

int ProfileWriteError() { return tWriteError; }

bool DeletePrivateProfileKey(const QString& section, const QString& key, const QString& fileName)
{
    return editFile(resolvePath(fileName), false, [&](IniData& d) {
        const Section* s = d.findSection(section);
        int index = -1;
        if (!s || !d.findKey(*s, key, &index))
            return Edit::Unchanged;
        d.lines.erase(d.lines.begin() + index);
        return Edit::Changed;
    });
}

bool DeletePrivateProfileSection(const QString& section, const QString& fileName)
{
    return editFile(resolvePath(fileName), false, [&](IniData& d) {
        if (!d.findSection(section))
            return Edit::Unchanged;
        QString k = folded(section);
        // From the last to the first, so earlier indexes stay valid.
        for (auto it = d.sections.rbegin(); it != d.sections.rend(); ++it)
            if (it->header >= 0 && it->key == k)
                d.lines.erase(d.lines.begin() + it->header, d.lines.begin() + it->end);
        return Edit::Changed;
    });
}

quint64 ProfileWriteCount() { return gWrites.load(); }

bool DeleteProfileFile(const QString& fileName)
{
    WriteCount counted;
    QString path = resolvePath(fileName);
    bool ok;
    {
        EditLock lock(path, false);
        switch (lock.state()) {
        case EditLock::State::Missing: ok = true; break;
        case EditLock::State::Locked: ok = lock.remove(); break;
        case EditLock::State::Unavailable:
        default: ok = !QFileInfo::exists(path) || QFile::remove(path); break;
        }
    }
    QMutexLocker lock(&cacheMutex());
    cache().remove(path);
    return ok;
}

void clearProfileCache()
{
    QMutexLocker lock(&cacheMutex());
    cache().clear();
}

} // namespace platform
