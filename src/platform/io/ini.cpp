#include "platform/io/ini.h"

#include <memory>
#include <vector>

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSaveFile>

#include "platform/io/folders.h"
#include "platform/vb/cp932.h"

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

struct FileStamp {
    bool exists = false;
    qint64 size = 0;
    qint64 mtimeNs = 0;
    quint64 inode = 0;
    quint64 device = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const QString& path)
{
    FileStamp st;
    struct stat sb {};
    if (::stat(QFile::encodeName(path).constData(), &sb) == 0 && S_ISREG(sb.st_mode)) {
        st.exists = true;
        st.size = qint64(sb.st_size);
        st.mtimeNs = qint64(sb.st_mtim.tv_sec) * 1000000000 + sb.st_mtim.tv_nsec;
        st.inode = quint64(sb.st_ino);
        st.device = quint64(sb.st_dev);
    }
    return st;
}

struct CacheEntry {
    FileStamp stamp;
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
    FileStamp st = stampOf(path);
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

bool save(const QString& path, const IniData& d)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray bytes = serialize(d);
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        f.commit();
        return false;
    }
    if (!f.commit())
        return false;
    QMutexLocker lock(&cacheMutex());
    cache().remove(path);
    return true;
}

// A private copy of the file to edit; an empty one when nothing is at the
// path; nullptr when something is there that cannot be read (it must not be
// replaced by a file holding only the new key).
std::shared_ptr<IniData> loadForEdit(const QString& path)
{
    if (auto d = load(path))
        return std::make_shared<IniData>(*d);
    if (QFileInfo(path).exists() || QFileInfo(path).isSymLink())
        return nullptr;
    return parse(QByteArray());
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

bool WritePrivateProfileString(const QString& section, const QString& key,
                               const QString& value, const QString& fileName)
{
    if (holdsLineBreak(section) || holdsLineBreak(key) || holdsLineBreak(value))
        return false;
    // Names that would read back as something else are refused.
    QString k = key.trimmed();
    if (k.isEmpty() || k.contains(u'=') || k.startsWith(u';') || k.startsWith(u'['))
        return false;
    if (section.trimmed().isEmpty() || section.contains(u']'))
        return false;
    // A name written as "?" would never be found again; the key would be
    // added once more on every write.
    if (!fileCanHold(k) || !fileCanHold(section.trimmed()))
        return false;
    QString path = resolvePath(fileName);
    auto d = loadForEdit(path);
    if (!d)
        return false;
    QByteArray valueBytes = vb::toCp932(value);

    const Section* s = d->findSection(section);
    if (s) {
        int index = -1;
        if (const Line* l = d->findKey(*s, key, &index)) {
            QByteArray raw = vb::toCp932(l->name) + '=' + valueBytes;
            if (raw == l->raw)
                return true; // nothing changes: leave the file alone
            d->lines[std::size_t(index)] = parseLine(raw);
            return save(path, *d);
        }
        // After the section's last non-blank line, so blank separators stay.
        int at = s->end;
        while (at > s->header + 1 && d->lines[std::size_t(at - 1)].kind == Line::Blank)
            --at;
        d->lines.insert(d->lines.begin() + at, parseLine(vb::toCp932(k) + '=' + valueBytes));
        return save(path, *d);
    }
    if (!d->lines.empty())
        d->endsWithEol = true;
    d->lines.push_back(parseLine('[' + vb::toCp932(section.trimmed()) + ']'));
    d->lines.push_back(parseLine(vb::toCp932(k) + '=' + valueBytes));
    d->endsWithEol = true;
    return save(path, *d);
}

bool DeletePrivateProfileKey(const QString& section, const QString& key, const QString& fileName)
{
    QString path = resolvePath(fileName);
    auto current = load(path);
    if (!current)
        return true;
    const Section* s = current->findSection(section);
    int index = -1;
    if (!s || !current->findKey(*s, key, &index))
        return true;
    auto d = std::make_shared<IniData>(*current);
    d->lines.erase(d->lines.begin() + index);
    return save(path, *d);
}

bool DeletePrivateProfileSection(const QString& section, const QString& fileName)
{
    QString path = resolvePath(fileName);
    auto current = load(path);
    if (!current || !current->findSection(section))
        return true;
    auto d = std::make_shared<IniData>(*current);
    QString k = folded(section);
    // From the last to the first, so earlier indexes stay valid.
    for (auto it = d->sections.rbegin(); it != d->sections.rend(); ++it)
        if (it->header >= 0 && it->key == k)
            d->lines.erase(d->lines.begin() + it->header, d->lines.begin() + it->end);
    return save(path, *d);
}

void clearProfileCache()
{
    QMutexLocker lock(&cacheMutex());
    cache().clear();
}

} // namespace platform
