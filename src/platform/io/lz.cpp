/*
 * Expands and packs SZDD data in memory, with thin file wrappers around that core. After a 14-byte
 * header the body is a run of groups: one flag byte, then up to eight items, each a literal byte
 * or a two-byte reference into a 4096-byte ring of recent output. Encoder and decoder keep no
 * shared state, so they must agree on ring size, start position and minimum match length. The file
 * functions read the whole source, transform it and then write through SafeFile; sizes and
 * negative error codes share one int32_t result, hence the size limits.
 */
#include "platform/io/lz.h"

#include <array>
#include <limits>
#include <vector>
#include <QFile>
#include <QFileInfo>

#include "platform/io/safe_file.h"
#include "platform/vb/error.h"

namespace platform {

namespace {

constexpr char kMagic[8] = {'S', 'Z', 'D', 'D', char(0x88), char(0xF0), char(0x27), char(0x33)};
constexpr int kWindowSize = 4096;
constexpr int kWindowMask = kWindowSize - 1;
// The first output byte lands at ring index 4080, not 0. The encoder adds the same offset to its
// data positions, so changing it on one side breaks every reference.
constexpr int kStartPos = kWindowSize - 16;
constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 18;  // 4-bit length + kMinMatch

bool hasMagic(const QByteArray& data)
{
    return data.size() >= 8 && std::equal(kMagic, kMagic + 8, data.constData());
}

uint32_t readU32(const char* p)
{
    // The uint8_t step matters where char is signed: a byte such as 0x88 would otherwise be
    // sign-extended and flood the upper bits of the result.
    auto b = [p](int i) { return uint32_t(uint8_t(p[i])); };
    return b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24);
}

void appendU32(QByteArray& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

// Reads a whole file: 0, LZERROR_BADINHANDLE when it cannot be opened (or
// is not a plain file), LZERROR_GLOBALLOC when its size does not fit the
// 32-bit results, LZERROR_READ when reading fails.
int32_t readAll(const QString& path, QByteArray& data)
{
    if (!QFileInfo(path).isFile())
        return LZERROR_BADINHANDLE;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return LZERROR_BADINHANDLE;
    if (f.size() > std::numeric_limits<int32_t>::max())
        return LZERROR_GLOBALLOC;
    data = f.readAll();
    return f.error() == QFileDevice::NoError ? 0 : LZERROR_READ;
}

int32_t writeAll(const QString& path, const QByteArray& data)
{
    if (data.size() > std::numeric_limits<int32_t>::max())
        return LZERROR_WRITE;
    SafeFile f(path);
    // Creating and writing have separate try blocks so that each failure gets its own LzError.
    try {
        f.create();
    } catch (const vb::RuntimeError&) {
        return LZERROR_BADOUTHANDLE;
    }
    try {
        f.writeAll(data);
        f.commit();
    } catch (const vb::RuntimeError&) {
        return LZERROR_WRITE;
    }
    return int32_t(data.size());
}

} // namespace

bool IsLzCompressed(const QByteArray& data)
{
    // The magic alone is not enough: a buffer of 8 to 13 bytes can have it without a full header.
    // LzExpandBuffer reports such a buffer as LZERROR_READ instead of copying it.
    return hasMagic(data) && data.size() >= kLzHeaderSize;
}

LzHeader ReadLzHeader(const QByteArray& data)
{
    LzHeader h;
    if (!IsLzCompressed(data))
        return h;
    h.ok = true;
    h.mode = data[8];
    h.missingChar = data[9];
    h.expandedSize = readU32(data.constData() + 10);
    return h;
}

int32_t LzExpandBuffer(const QByteArray& in, QByteArray& out)
{
    // `in` and `out` must be different objects, because `out` is emptied before `in` is looked at.
    out.clear();
    if (!hasMagic(in)) {
        // Not compressed: the LZ calls copy such a file as it is.
        if (in.size() > std::numeric_limits<int32_t>::max())
            return LZERROR_GLOBALLOC;
        out = in;
        return int32_t(out.size());
    }
    const LzHeader h = ReadLzHeader(in);
    if (!h.ok)
        return LZERROR_READ;  // the magic is there but the header is cut short
    if (h.mode != 'A')
        return LZERROR_UNKNOWNALG;
    if (h.expandedSize > uint32_t(std::numeric_limits<int32_t>::max()))
        return LZERROR_GLOBALLOC;

    const auto* src = reinterpret_cast<const uint8_t*>(in.constData());
    const qsizetype srcSize = in.size();
    qsizetype ip = kLzHeaderSize;
    const qsizetype want = qsizetype(h.expandedSize);
    // Each body byte gives at most 18 / 2 = 9 bytes, so a header announcing
    // more than that cannot be honoured: do not reserve memory for it.
    const qsizetype bound = (srcSize - ip) * 9 + 16;
    out.reserve(std::min(want, bound));

    std::array<uint8_t, kWindowSize> window;
    // A reference to a ring position not yet written yields blanks.
    window.fill(' ');
    int pos = kStartPos;
    // Each output byte goes into the ring as well, so pos stays equal to (kStartPos + out.size())
    // modulo 4096.
    auto put = [&](uint8_t c) {
        out.append(char(c));
        window[size_t(pos)] = c;
        pos = (pos + 1) & kWindowMask;
    };

    // The announced size ends decoding, even in the middle of a group or a match; source bytes
    // after that point are ignored.
    while (out.size() < want) {
        if (ip >= srcSize)
            return LZERROR_READ;  // body ends before the announced size
        const uint8_t flags = src[ip++];
        for (int bit = 0; bit < 8 && out.size() < want; ++bit) {
            if (flags & (1u << bit)) {
                if (ip >= srcSize)
                    return LZERROR_READ;
                put(src[ip++]);
            } else {
                if (ip + 1 >= srcSize)
                    return LZERROR_READ;
                const uint8_t b0 = src[ip++];
                const uint8_t b1 = src[ip++];
                // The position has 12 bits: b0 holds the low eight, the upper half of b1 the high
                // four. For b0 = 0xF0 and b1 = 0xF2, at is 0xFF0 (4080) and len is 2 + 3 = 5.
                const int at = b0 | ((b1 & 0xF0) << 4);
                const int len = (b1 & 0x0F) + kMinMatch;
                // Copying must go byte by byte, since a match may run into its own output: one 'A'
                // at 4080 followed by a reference to 4080 of length 5 gives five more 'A's.
                for (int k = 0; k < len && out.size() < want; ++k)
                    put(window[size_t((at + k) & kWindowMask)]);
            }
        }
    }
    return int32_t(out.size());
}

QByteArray LzCompressBuffer(const QByteArray& in, char missingChar)
{
    QByteArray out(kMagic, 8);
    out.append('A');
    out.append(missingChar);
    appendU32(out, uint32_t(std::min<qsizetype>(in.size(), std::numeric_limits<uint32_t>::max())));

    const auto* data = reinterpret_cast<const uint8_t*>(in.constData());
    const qsizetype n = in.size();
    // Hash chains over 3-byte prefixes; positions are data indexes.
    constexpr int kHashBits = 13;
    constexpr int kMaxChain = 128;
    // head holds the newest position for each hash, prev the next older one with the same hash; -1
    // ends a chain.
    std::vector<int64_t> head(size_t(1) << kHashBits, -1);
    std::vector<int64_t> prev(size_t(kWindowSize), -1);
    // Reads three bytes, so i + 2 must be below n; both callers check this. The shift by 19 leaves
    // 13 bits, an index into the 8192 heads. Collisions do no harm because candidates are compared
    // byte by byte.
    auto hashAt = [&](qsizetype i) {
        const uint32_t v = uint32_t(data[i]) | (uint32_t(data[i + 1]) << 8) | (uint32_t(data[i + 2]) << 16);
        return size_t((v * 2654435761u) >> (32 - kHashBits));
    };
    auto insert = [&](qsizetype i) {
        if (i + kMinMatch > n)
            return;
        const size_t h = hashAt(i);
        prev[size_t(i) & kWindowMask] = head[h];
        head[h] = i;
    };

    qsizetype i = 0;
    while (i < n) {
        const qsizetype flagAt = out.size();
        // Holds the place of the flag byte, which is known only after its items are written. An
        // index is kept, not a pointer, because out may reallocate as it grows.
        out.append('\0');
        uint8_t flags = 0;
        for (int bit = 0; bit < 8 && i < n; ++bit) {
            int bestLen = 0;
            qsizetype bestPos = -1;
            if (i + kMinMatch <= n) {
                const qsizetype maxLen = std::min<qsizetype>(kMaxMatch, n - i);
                int64_t cand = head[hashAt(i)];
                // Stopping after 128 candidates bounds the time spent on repetitive input; the
                // cost is at most a shorter match.
                for (int chain = 0; cand >= 0 && chain < kMaxChain; ++chain) {
                    // The decoder's ring still holds positions less than a
                    // window back.
                    if (i - cand >= kWindowSize - 1)
                        break;
                    int len = 0;
                    while (len < maxLen && data[cand + len] == data[i + len])
                        ++len;
                    if (len > bestLen) {
                        bestLen = len;
                        bestPos = cand;
                        if (len == maxLen)
                            break;
                    }
                    const int64_t next = prev[size_t(cand) & kWindowMask];
                    if (next >= cand)
                        break;  // slot reused by a newer position
                    cand = next;
                }
            }
            if (bestLen >= kMinMatch) {
                // The reverse of the decoder's split: bestPos 0 with length 5 gives at = 0xFF0,
                // written as 0xF0 and 0xF2.
                const int at = int((kStartPos + bestPos) & kWindowMask);
                out.append(char(at & 0xFF));
                out.append(char(((at >> 4) & 0xF0) | (bestLen - kMinMatch)));
                // Every position of the match is indexed, so later matches can start inside it.
                // This happens after the search, which keeps a position from finding itself.
                for (int k = 0; k < bestLen; ++k)
                    insert(i + k);
                i += bestLen;
            } else {
                flags |= uint8_t(1u << bit);
                out.append(char(data[i]));
                insert(i);
                ++i;
            }
        }
        out[flagAt] = char(flags);
    }
    return out;
}

int32_t LzCopyFile(const QString& source, const QString& dest)
{
    QByteArray in;
    if (const int32_t r = readAll(source, in); r < 0)
        return r;
    QByteArray out;
    const int32_t r = LzExpandBuffer(in, out);
    if (r < 0)
        return r;
    // dest is not touched until the expansion has succeeded.
    return writeAll(dest, out);
}

int32_t LzCompressFile(const QString& source, const QString& dest)
{
    QByteArray in;
    if (const int32_t r = readAll(source, in); r < 0)
        return r;
    const QString name = QFileInfo(source).fileName();
    // Only an ASCII last character is stored; 0 marks any other as unknown, and LzExpandedName
    // then leaves the name alone.
    char last = 0;
    if (!name.isEmpty() && name.back().unicode() < 0x80)
        last = char(name.back().unicode());
    return writeAll(dest, LzCompressBuffer(in, last));
}

QString LzExpandedName(const QString& compressedPath)
{
    if (!compressedPath.endsWith(QLatin1Char('_')))
        return compressedPath;
    QFile f(compressedPath);
    if (!f.open(QIODevice::ReadOnly))
        return compressedPath;
    const LzHeader h = ReadLzHeader(f.read(kLzHeaderSize));
    if (!h.ok || h.missingChar == 0 || uint8_t(h.missingChar) >= 0x80)
        return compressedPath;
    QChar c = QLatin1Char(h.missingChar);
    // Follow the case of the character before the underscore.
    const QChar before = compressedPath.size() >= 2 ? compressedPath.at(compressedPath.size() - 2) : QChar();
    // With a stored 'Z', "plan.qs_" becomes "plan.qsz". After a digit or other caseless character
    // the stored letter is used as it is.
    c = before.isLower() ? c.toLower() : before.isUpper() ? c.toUpper() : c;
    QString name = compressedPath;
    name.back() = c;
    return name;
}

} // namespace platform
