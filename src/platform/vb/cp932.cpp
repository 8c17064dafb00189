/*
 * Converts between UTF-16 and CP932 through two tables of 65,536 entries each, built on first
 * need. Encoding and decoding copy leading ASCII directly, so plain ASCII text never triggers the
 * build. The length and cutting functions use the same byte widths as the encoder, so their counts
 * agree with what toCp932 writes.
 */
#include "platform/vb/cp932.h"

#include <iconv.h>

#include <array>
#include <memory>

namespace vb {
namespace {

// U+FFFF is a Unicode noncharacter, so it cannot be mistaken for decoded text.
constexpr char16_t kNone = 0xFFFF;
// No real code reaches 0xFFFF, because lead bytes end at 0xFC.
constexpr uint16_t kNoCode = 0xFFFF;

bool isTrailByte(uint8_t b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

// Both directions as flat tables, filled once from iconv's CP932 module so the
// mapping (NEC/IBM duplicates, JIS-variant code points such as U+301C) is
// exactly the system converter's, and every later call is a table look-up.
struct Tables {
    std::array<char16_t, 0x10000> decode; // CP932 code -> UTF-16
    std::array<uint16_t, 0x10000> encode; // UTF-16 -> CP932 code

    Tables()
    {
        // Entries that nothing below fills keep the "no mapping" mark, including a lead byte
        // looked up on its own.
        decode.fill(kNone);
        encode.fill(kNoCode);
        for (int b = 0; b < 0x80; ++b) {
            decode[b] = char16_t(b);
            encode[b] = uint16_t(b);
        }
        // The katakana run is linear: byte 0xB1 is 0x10 past the start and gives U+FF71.
        for (int b = 0xA1; b <= 0xDF; ++b) {
            decode[b] = char16_t(0xFF61 + (b - 0xA1));
            encode[0xFF61 + (b - 0xA1)] = uint16_t(b);
        }

        iconv_t dec = iconv_open("UTF-16LE", "CP932");
        iconv_t enc = iconv_open("CP932", "UTF-16LE");
        if (dec == iconv_t(-1) || enc == iconv_t(-1)) {
            // Without the converter only ASCII and half-width katakana map.
            if (dec != iconv_t(-1))
                iconv_close(dec);
            if (enc != iconv_t(-1))
                iconv_close(enc);
            return;
        }
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (!isCp932LeadByte(uint8_t(lead)))
                continue;
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                if (!isTrailByte(uint8_t(trail)))
                    continue;
                char in[2] = {char(lead), char(trail)};
                char out[8];
                char* ip = in;
                char* op = out;
                size_t il = 2, ol = sizeof out;
                // Returns the converter to its initial state, so that a failed pair cannot affect
                // the next one.
                iconv(dec, nullptr, nullptr, nullptr, nullptr);
                // Accepts a pair only if both bytes were consumed and exactly one UTF-16 unit came
                // out.
                if (iconv(dec, &ip, &il, &op, &ol) == size_t(-1) || il != 0 || op - out != 2)
                    continue;
                decode[size_t(lead << 8 | trail)] =
                    char16_t(uint8_t(out[0]) | (uint8_t(out[1]) << 8));
            }
        }
        // The encoder's own choice among duplicates and its extra mappings.
        for (uint32_t u = 0x80; u < 0x10000; ++u) {
            // Half a surrogate pair is not valid input by itself; it stays unmapped and is encoded
            // as "?".
            if (u >= 0xD800 && u <= 0xDFFF)
                continue;
            // Already set above as single bytes.
            if (u >= 0xFF61 && u <= 0xFF9F)
                continue;
            char in[2] = {char(u & 0xFF), char(u >> 8)};
            char out[8];
            char* ip = in;
            char* op = out;
            size_t il = 2, ol = sizeof out;
            iconv(enc, nullptr, nullptr, nullptr, nullptr);
            if (iconv(enc, &ip, &il, &op, &ol) == size_t(-1) || il != 0)
                continue;
            const auto n = op - out;
            // A one-byte answer below 0x80 matches neither case, so a non-ASCII character is never
            // turned into an ASCII one by the table.
            if (n == 2 && isCp932LeadByte(uint8_t(out[0])))
                encode[u] = uint16_t(uint8_t(out[0]) << 8 | uint8_t(out[1]));
            else if (n == 1 && uint8_t(out[0]) >= 0x80)
                encode[u] = uint8_t(out[0]);
        }
        iconv_close(dec);
        iconv_close(enc);
    }
};

const Tables& tables()
{
    // Kept on the heap because the tables take 256 KB. The static is initialised once even with
    // concurrent first callers, and is only read afterwards.
    static const std::unique_ptr<Tables> t = std::make_unique<Tables>();
    return *t;
}

// Bytes a UTF-16 unit takes (1 for unmapped: it becomes "?").
inline int unitBytes(const Tables& t, char16_t c)
{
    if (c < 0x80)
        return 1;
    const uint16_t code = t.encode[c];
    return code != kNoCode && code > 0xFF ? 2 : 1;
}

// Walks s and appends its encoding to out, stopping before the first
// character that would pass maxBytes. A surrogate pair is one "?".
QByteArray encode(const QString& s, qsizetype maxBytes)
{
    const qsizetype n = s.size();
    const char16_t* p = reinterpret_cast<const char16_t*>(s.constData());
    // A UTF-16 unit needs at most two bytes, so a huge maxBytes does not cause a huge allocation.
    const qsizetype cap = std::min<qsizetype>(maxBytes, n * 2);
    QByteArray out(cap, Qt::Uninitialized);
    char* o = out.data();
    qsizetype k = 0;
    qsizetype i = 0;
    // ASCII needs no table.
    while (i < n && k < cap && p[i] < 0x80)
        o[k++] = char(p[i++]);
    // Skipped when the ASCII loop has used up the text or the room, which avoids building the
    // tables.
    if (i < n && k < cap) {
        const Tables& t = tables();
        while (i < n) {
            const char16_t c = p[i];
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] <= 0xDFFF) {
                if (k + 1 > cap)
                    break;
                o[k++] = '?';
                i += 2;
                continue;
            }
            const uint16_t code = c < 0x80 ? uint16_t(c) : t.encode[c];
            if (code == kNoCode) {
                if (k + 1 > cap)
                    break;
                o[k++] = '?';
            } else if (code > 0xFF) {
                // With maxBytes 3 and two double-byte characters, the second would need 4 bytes,
                // so the loop ends with 2 written. Shorter characters further on are not tried.
                if (k + 2 > cap)
                    break;
                o[k++] = char(code >> 8);
                o[k++] = char(code & 0xFF);
            } else {
                if (k + 1 > cap)
                    break;
                o[k++] = char(code);
            }
            ++i;
        }
    }
    out.truncate(k);
    return out;
}

} // namespace

QByteArray toCp932(const QString& s)
{
    return encode(s, s.size() * 2);
}

QByteArray toCp932(const QString& s, qsizetype maxBytes)
{
    if (maxBytes <= 0)
        return QByteArray();
    return encode(s, maxBytes);
}

QString fromCp932(const char* data, qsizetype size)
{
    QString out;
    if (!data || size <= 0)
        return out;
    // Each input byte gives at most one UTF-16 unit, so this size suffices until the final
    // truncate.
    out.resize(size);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    const auto* p = reinterpret_cast<const uint8_t*>(data);
    qsizetype i = 0, k = 0;
    while (i < size && p[i] < 0x80)
        o[k++] = p[i++];
    if (i < size) {
        const Tables& t = tables();
        while (i < size) {
            const uint8_t b = p[i];
            if (b < 0x80) {
                o[k++] = b;
                ++i;
            } else if (isCp932LeadByte(b)) {
                if (i + 1 < size && isTrailByte(p[i + 1])) {
                    const char16_t c = t.decode[size_t(b << 8 | p[i + 1])];
                    o[k++] = c == kNone ? u'\u30FB' : c;
                    i += 2;
                } else {
                    // Consumes the lead byte alone; the byte after it is decoded afresh. 0x81 0x20
                    // gives "?" and a space.
                    o[k++] = u'?';
                    ++i;
                }
            } else {
                // Besides katakana, the bytes 0x80, 0xA0 and 0xFD to 0xFF arrive here; they have
                // no entry and become "?".
                const char16_t c = t.decode[b];
                o[k++] = c == kNone ? u'?' : c;
                ++i;
            }
        }
    }
    out.truncate(k);
    return out;
}

QString fromCp932(const QByteArray& bytes)
{
    return fromCp932(bytes.constData(), bytes.size());
}

QString fromCp932Field(const char* data, qsizetype size)
{
    if (!data || size <= 0)
        return QString();
    // The scan is bounded by size, so a completely filled field needs no terminator.
    qsizetype n = 0;
    while (n < size && data[n] != '\0')
        ++n;
    return fromCp932(data, n);
}

qsizetype cp932Length(const QString& s)
{
    const char16_t* p = reinterpret_cast<const char16_t*>(s.constData());
    const qsizetype n = s.size();
    qsizetype bytes = 0;
    qsizetype i = 0;
    while (i < n && p[i] < 0x80) {
        ++i;
        ++bytes;
    }
    if (i == n)
        return bytes;
    const Tables& t = tables();
    for (; i < n; ++i) {
        const char16_t c = p[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] <= 0xDFFF) {
            ++i;
            ++bytes;
            continue;
        }
        bytes += unitBytes(t, c);
    }
    return bytes;
}

QString cutCp932(const QString& s, qsizetype maxBytes)
{
    if (maxBytes <= 0)
        return QString();
    const char16_t* p = reinterpret_cast<const char16_t*>(s.constData());
    const qsizetype n = s.size();
    const Tables& t = tables();
    qsizetype bytes = 0;
    qsizetype i = 0;
    while (i < n) {
        const char16_t c = p[i];
        const bool pair =
            c >= 0xD800 && c <= 0xDBFF && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] <= 0xDFFF;
        // Must match encode(): a surrogate pair is written as one "?" and so costs one byte.
        const int w = pair ? 1 : unitBytes(t, c);
        if (bytes + w > maxBytes)
            break;
        bytes += w;
        i += pair ? 2 : 1;
    }
    // i moves by whole characters, so the cut never separates a surrogate pair.
    return s.left(i);
}

int32_t cp932Encode(char16_t c)
{
    if (c < 0x80)
        return c;
    const uint16_t code = tables().encode[c];
    return code == kNoCode ? -1 : code;
}

char16_t cp932Decode(uint16_t code)
{
    return tables().decode[code];
}

} // namespace vb
