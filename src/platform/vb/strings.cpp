/*
 * Basic-style string functions on QString: 1-based positions are turned into Qt's 0-based ones,
 * and arguments out of range go to invalidCall, which throws and never returns. Searching,
 * comparing, replacing and splitting take their case rule from sensitivity(). StrConv chains small
 * converters in a fixed order, and the two width converters read the same half-width table in
 * opposite directions. Chr, Asc, LenB and LeftB go through the CP932 helpers, while ChrW and AscW
 * use the UTF-16 unit itself. Like runs on a recursive matcher. Nothing is kept between calls.
 */
#include "platform/vb/strings.h"

#include "platform/vb/cp932.h"
#include "platform/vb/error.h"

namespace vb {

namespace {

[[noreturn]] void invalidCall() { throw RuntimeError(ErrInvalidCall); }

Qt::CaseSensitivity sensitivity(CompareMethod cmp)
{
    return cmp == vbTextCompare ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

// Tabs and line breaks are not blanks here, so the Trim functions leave them in place.
bool isTrimBlank(QChar c) { return c == u' ' || c == u'\u3000'; }

} // namespace

QString Left(const QString& s, int32_t n)
{
    if (n < 0)
        invalidCall();
    return s.left(n);
}

QString Right(const QString& s, int32_t n)
{
    if (n < 0)
        invalidCall();
    return s.right(n);
}

QString Mid(const QString& s, int32_t start)
{
    if (start < 1)
        invalidCall();
    // Starting past the end is not an error: Mid("abc", 3) gives "c" and Mid("abc", 4) gives an
    // empty string.
    if (start > s.size())
        return QString();
    return s.mid(start - 1);
}

QString Mid(const QString& s, int32_t start, int32_t len)
{
    if (start < 1 || len < 0)
        invalidCall();
    if (start > s.size())
        return QString();
    return s.mid(start - 1, len);
}

void MidAssign(QString& s, int32_t start, const QString& repl, int32_t len)
{
    // A len of -1 means no limit, so only values below it are rejected. Empty text raises the
    // error for any start, because no position exists to overwrite.
    if (start < 1 || start > s.size() || len < -1)
        invalidCall();
    // The count is the smallest of the replacement's length, the room left from start and len. For
    // "abcde", start 4 and "XYZ" the room is 5 - 3 = 2, which gives "abcXY"; the loop therefore
    // cannot write past the end.
    qsizetype n = std::min<qsizetype>(repl.size(), s.size() - (start - 1));
    if (len >= 0)
        n = std::min<qsizetype>(n, len);
    for (qsizetype k = 0; k < n; ++k)
        s[start - 1 + k] = repl[k];
}

int32_t InStr(const QString& s, const QString& find, CompareMethod cmp)
{
    return InStr(1, s, find, cmp);
}

int32_t InStr(int32_t start, const QString& s, const QString& find, CompareMethod cmp)
{
    if (start < 1)
        invalidCall();
    // Tested before the empty find, so searching empty text gives 0 even when find is empty too.
    if (start > s.size())
        return 0;
    if (find.isEmpty())
        return start;
    // indexOf reports a miss as -1, which the added 1 turns into the result 0.
    return int32_t(s.indexOf(find, start - 1, sensitivity(cmp)) + 1);
}

int32_t InStrRev(const QString& s, const QString& find, int32_t start, CompareMethod cmp)
{
    if (start == 0 || start < -1)
        invalidCall();
    const qsizetype len = s.size();
    // On empty text start becomes 0 here, past the check above; the lines below then return 0 for
    // any find.
    if (start == -1)
        start = int32_t(len);
    if (start > len)
        return 0;
    if (find.isEmpty())
        return start;
    // The match has to end at or before position start.
    const qsizetype from = qsizetype(start) - find.size();
    // Qt reads a negative from as counted from the end of the text, so a find longer than the
    // allowed part has to leave here instead of matching near the end.
    if (from < 0)
        return 0;
    // For "abcabc", find "bc" and start 5, from is 3: the match at index 4 would end at position 6
    // and is passed over, the one at index 1 is found, and the result is 2.
    return int32_t(s.lastIndexOf(find, from, sensitivity(cmp)) + 1);
}

QString Trim(const QString& s) { return LTrim(RTrim(s)); }

QString LTrim(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && isTrimBlank(s[i]))
        ++i;
    return s.mid(i);
}

QString RTrim(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && isTrimBlank(s[n - 1]))
        --n;
    return s.left(n);
}

QString Replace(const QString& s, const QString& find, const QString& repl, int32_t start,
                int32_t count, CompareMethod cmp)
{
    if (start < 1 || count < -1)
        invalidCall();
    if (start > s.size())
        return QString();
    // The text before start is dropped for good: Replace("aXbX", "X", "-", 3) works on "bX" and
    // gives "b-".
    QString src = s.mid(start - 1);
    if (find.isEmpty() || count == 0)
        return src;
    QString out;
    qsizetype pos = 0;
    int32_t done = 0;
    // A count of -1 keeps the first condition true, so the loop then ends only when no match is
    // left.
    while (count < 0 || done < count) {
        const qsizetype hit = src.indexOf(find, pos, sensitivity(cmp));
        if (hit < 0)
            break;
        out += QStringView(src).mid(pos, hit - pos);
        out += repl;
        // The search goes on behind the match in the source, never in the inserted text, so it
        // ends even when repl contains find. "aaa" with "aa" replaced by "a" gives "aa".
        pos = hit + find.size();
        ++done;
    }
    out += QStringView(src).mid(pos);
    return out;
}

QStringList Split(const QString& s, const QString& delim, int32_t limit, CompareMethod cmp)
{
    if (limit < -1)
        invalidCall();
    QStringList out;
    if (s.isEmpty() || limit == 0)
        return out;
    if (delim.isEmpty() || limit == 1) {
        out << s;
        return out;
    }
    qsizetype pos = 0;
    // With a positive limit only limit - 1 pieces are cut off, and the rest stays whole: "a,b,c"
    // with limit 2 gives "a" and "b,c".
    while (limit < 0 || out.size() < limit - 1) {
        const qsizetype hit = s.indexOf(delim, pos, sensitivity(cmp));
        if (hit < 0)
            break;
        out << s.mid(pos, hit - pos);
        pos = hit + delim.size();
    }
    // The rest is added even when empty, so "a," gives "a" and an empty element.
    out << s.mid(pos);
    return out;
}

QString Join(const QStringList& parts, const QString& delim) { return parts.join(delim); }

int32_t StrComp(const QString& a, const QString& b, CompareMethod cmp)
{
    const int r = a.compare(b, sensitivity(cmp));
    // Qt promises only the sign of compare, so the result is brought to -1, 0 or 1 for callers
    // that test exact values.
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

QString UCase(const QString& s) { return s.toUpper(); }
QString LCase(const QString& s) { return s.toLower(); }

QString Space(int32_t n)
{
    if (n < 0)
        invalidCall();
    return QString(n, QChar(u' '));
}

QString String(int32_t n, const QString& ch)
{
    if (n < 0 || ch.isEmpty())
        invalidCall();
    return QString(n, ch[0]);
}

QString String(int32_t n, int32_t charCode)
{
    if (n < 0)
        invalidCall();
    const QString c = Chr(charCode);
    return QString(n, c.isEmpty() ? QChar(u'?') : c[0]);
}

QString StrReverse(const QString& s)
{
    QString out(s.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i)
        out[i] = s[s.size() - 1 - i];
    return out;
}

// ---- StrConv ---------------------------------------------------------------------

namespace {

// Half-width katakana U+FF61..U+FF9F and their full-width forms.
constexpr char16_t kHalfToFull[] = {
    u'。', u'「', u'」', u'、', u'・', u'ヲ', u'ァ', u'ィ', u'ゥ', u'ェ', u'ォ', u'ャ', u'ュ', u'ョ', u'ッ', //
    u'ー', u'ア', u'イ', u'ウ', u'エ', u'オ', u'カ', u'キ', u'ク', u'ケ', u'コ', u'サ', u'シ', u'ス', u'セ', //
    u'ソ', u'タ', u'チ', u'ツ', u'テ', u'ト', u'ナ', u'ニ', u'ヌ', u'ネ', u'ノ', u'ハ', u'ヒ', u'フ', u'ヘ', //
    u'ホ', u'マ', u'ミ', u'ム', u'メ', u'モ', u'ヤ', u'ユ', u'ヨ', u'ラ', u'リ', u'ル', u'レ', u'ロ', u'ワ', //
    u'ン', u'゛', u'゜'};
// Both converters map by position, with U+FF61 at index 0. A missing or extra entry would shift
// the letters behind it, so the length is pinned to 63.
static_assert(sizeof kHalfToFull / sizeof kHalfToFull[0] == 0xFF9F - 0xFF61 + 1);

// Works on the Unicode order of full-width katakana. From カ to チ plain and voiced letters
// alternate, so plain ones have even offsets; the small ッ breaks that rhythm, hence a second range
// from ツ. From ハ to ホ the letters come in threes: plain, voiced, semi-voiced. ウ is named alone
// because ヴ does not follow it directly.
bool canTakeDakuten(char16_t full)
{
    return (full >= u'カ' && full <= u'チ' && (full - u'カ') % 2 == 0)
        || (full >= u'ツ' && full <= u'ト' && (full - u'ツ') % 2 == 0)
        || (full >= u'ハ' && full <= u'ホ' && (full - u'ハ') % 3 == 0) || full == u'ウ';
}

bool canTakeHandakuten(char16_t full) { return full >= u'ハ' && full <= u'ホ' && (full - u'ハ') % 3 == 0; }

// ASCII that the Japanese code page widens to something else than U+FF01+.
char16_t wideAscii(char16_t c)
{
    switch (c) {
    case u' ': return u'\u3000';
    case u'"': return u'”';
    case u'\'': return u'’';
    case u'\\': return u'￥';
    case u'`': return u'｀';
    // Expects c in 0x20..0x7E, as toWide ensures. The two blocks run in parallel: "A" is 0x41 -
    // 0x21 + 0xFF01 = 0xFF21.
    default: return char16_t(c - 0x21 + 0xFF01);
    }
}

QString toWide(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c >= 0x20 && c <= 0x7E) {
            out += QChar(wideAscii(c));
        } else if (c >= 0xFF61 && c <= 0xFF9F) {
            char16_t full = kHalfToFull[c - 0xFF61];
            // Zero stands for the end of the text and matches neither mark.
            const char16_t next = i + 1 < s.size() ? s[i + 1].unicode() : 0;
            // A mark is swallowed only if the letter before it can carry it: ｶﾞ becomes ガ, but ｱﾞ
            // becomes ア゛, the mark being widened by itself on the next pass. The extra step of i
            // keeps a used mark from being output twice.
            if (next == 0xFF9E && canTakeDakuten(full)) {
                full = full == u'ウ' ? u'ヴ' : char16_t(full + 1);
                ++i;
            } else if (next == 0xFF9F && canTakeHandakuten(full)) {
                full = char16_t(full + 2);
                ++i;
            }
            out += QChar(full);
        } else {
            out += QChar(c);
        }
    }
    return out;
}

QString toNarrow(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (const QChar ch : s) {
        const char16_t c = ch.unicode();
        // Reverses the default case of wideAscii. The characters in the switch below lie outside
        // this block and need their own cases.
        if (c >= 0xFF01 && c <= 0xFF5E) {
            out += QChar(char16_t(c - 0xFF01 + 0x21));
            continue;
        }
        switch (c) {
        case u'\u3000': out += u' '; continue;
        case u'”': out += u'"'; continue;
        case u'’': out += u'\''; continue;
        case u'￥': out += u'\\'; continue;
        case u'￣': out += u'~'; continue;
        default: break;
        }
        // Katakana: plain forms from the table, voiced ones split into base + mark.
        bool done = false;
        // Each entry is tried as itself, as its voiced and as its semi-voiced form. パ is ハ + 2, so
        // it leaves as ﾊ followed by ﾟ, and the result can be longer than the input.
        for (int k = 0; k < int(sizeof kHalfToFull / sizeof kHalfToFull[0]); ++k) {
            const char16_t full = kHalfToFull[k];
            const char16_t half = char16_t(0xFF61 + k);
            if (c == full) {
                out += QChar(half);
                done = true;
            } else if (canTakeDakuten(full) && c == (full == u'ウ' ? u'ヴ' : full + 1)) {
                out += QChar(half);
                out += QChar(u'ﾞ');
                done = true;
            } else if (canTakeHandakuten(full) && c == full + 2) {
                out += QChar(half);
                out += QChar(u'ﾟ');
                done = true;
            }
            if (done)
                break;
        }
        if (!done) {
            // Small forms that share a half-width letter with no own form stay.
            out += ch;
        }
    }
    return out;
}

// Only the letters the code page has in both scripts change (ヴ, ヵ, ヶ stay).
QString toKatakana(const QString& s)
{
    QString out = s;
    for (QChar& ch : out) {
        const char16_t c = ch.unicode();
        // The two kana blocks lie 0x60 apart: ぁ U+3041 becomes ァ U+30A1. The iteration marks
        // follow the same distance but sit outside the letter range.
        if (c >= u'ぁ' && c <= u'ん')
            ch = QChar(char16_t(c + 0x60));
        else if (c == u'ゝ' || c == u'ゞ')
            ch = QChar(char16_t(c + 0x60));
    }
    return out;
}

QString toHiragana(const QString& s)
{
    QString out = s;
    for (QChar& ch : out) {
        const char16_t c = ch.unicode();
        // ヴ comes right after ン and so falls outside the range, as does the long vowel mark ー.
        if (c >= u'ァ' && c <= u'ン')
            ch = QChar(char16_t(c - 0x60));
        else if (c == u'ヽ' || c == u'ヾ')
            ch = QChar(char16_t(c - 0x60));
    }
    return out;
}

// Lowers the whole text, then raises a letter only at the start or right after a blank, line break
// or null character. "o'neil SMITH" becomes "O'neil Smith", and "3d" stays as it is because the
// digit ends the word start.
QString properCase(const QString& s)
{
    QString out = s.toLower();
    bool start = true;
    for (QChar& ch : out) {
        if (start && ch.isLetter())
            ch = ch.toUpper();
        start = ch == u' ' || ch == u'\t' || ch == u'\n' || ch == u'\r' || ch == u'\0' || ch == u'\u3000';
    }
    return out;
}

} // namespace

QString StrConv(const QString& s, int conversion)
{
    constexpr int known = vbProperCase | vbWide | vbNarrow | vbKatakana | vbHiragana;
    // Refuses unknown bits and the pairs that contradict each other. Upper and lower together are
    // no conflict, since 1 | 2 is vbProperCase; a conversion of 0 returns the text unchanged.
    if (conversion < 0 || (conversion & ~known) != 0 || (conversion & vbWide && conversion & vbNarrow)
        || (conversion & vbKatakana && conversion & vbHiragana))
        invalidCall();
    QString out = s;
    const int cases = conversion & vbProperCase;
    if (cases == vbUpperCase)
        out = out.toUpper();
    else if (cases == vbLowerCase)
        out = out.toLower();
    else if (cases == vbProperCase)
        out = properCase(out);
    // Narrowing after the kana change, widening before it, so that
    // vbNarrow|vbKatakana gives half-width katakana from hiragana and
    // vbWide|vbHiragana gives hiragana from half-width katakana.
    if (conversion & vbWide)
        out = toWide(out);
    if (conversion & vbKatakana)
        out = toKatakana(out);
    if (conversion & vbHiragana)
        out = toHiragana(out);
    if (conversion & vbNarrow)
        out = toNarrow(out);
    return out;
}

// ---- character codes ---------------------------------------------------------

QString Chr(int32_t code)
{
    if (code < -32768 || code > 65535)
        invalidCall();
    // Brings the signed form back to the unsigned code: -32096 + 65536 = 33440, which is 0x82A0.
    const uint16_t c = uint16_t(code < 0 ? code + 65536 : code);
    if (c <= 0xFF) {
        const char16_t u = cp932Decode(c);
        return QString(QChar(u == 0xFFFF ? u'?' : u));
    }
    // A two-byte code whose high byte cannot begin a CP932 character is answered here, without a
    // table lookup.
    if (!isCp932LeadByte(uint8_t(c >> 8)))
        return QStringLiteral("?");
    const char16_t u = cp932Decode(c);
    return QString(QChar(u == 0xFFFF ? u'?' : u));
}

int16_t Asc(const QString& s)
{
    if (s.isEmpty())
        invalidCall();
    // A high surrogate is only half of a character, so it is answered with "?" before the encoder
    // sees it.
    if (s[0].isHighSurrogate())
        return 63;
    const int32_t code = cp932Encode(s[0].unicode());
    if (code < 0)
        return 63;
    // Codes from 0x8000 up turn negative: 0x82A0 is 33440 and comes out as -32096, a value Chr
    // accepts.
    return int16_t(uint16_t(code));
}

QString ChrW(int32_t code)
{
    if (code < -32768 || code > 65535)
        invalidCall();
    return QString(QChar(char16_t(code < 0 ? code + 65536 : code)));
}

int32_t AscW(const QString& s)
{
    if (s.isEmpty())
        invalidCall();
    // The cast makes units from U+8000 up negative, such as -223 for U+FF21; ChrW takes that form
    // back.
    return int16_t(s[0].unicode());
}

int32_t LenB(const QString& s) { return int32_t(cp932Length(s)); }

QString LeftB(const QString& s, int32_t nbytes)
{
    if (nbytes < 0)
        invalidCall();
    return cutCp932(s, nbytes);
}

// ---- Like ------------------------------------------------------------------------

namespace {

// Matches the text from si against the pattern from pi and succeeds only if both are used up
// together. Characters are compared by code, so case counts. Only a star recurses; the other
// elements take exactly one character and move both positions on.
bool likeAt(const QString& s, qsizetype si, const QString& p, qsizetype pi)
{
    while (pi < p.size()) {
        const QChar pc = p[pi];
        if (pc == u'*') {
            while (pi < p.size() && p[pi] == u'*')
                ++pi;
            if (pi == p.size())
                return true;
            // Tries each possible length for the star, shortest first. For "abcb" and "a*b" the b
            // at index 1 leaves text over and fails, and the one at index 3 succeeds.
            for (qsizetype k = si; k <= s.size(); ++k)
                if (likeAt(s, k, p, pi))
                    return true;
            return false;
        }
        // What follows needs a character. With the text used up the answer is false, and a bracket
        // list from here on is not checked for its closing bracket.
        if (si >= s.size())
            return false;
        const QChar sc = s[si];
        if (pc == u'?') {
            ++si;
            ++pi;
        } else if (pc == u'#') {
            // isDigit also accepts digits of other scripts, full-width ones included; the second
            // test keeps "#" to ASCII.
            if (!sc.isDigit() || sc.unicode() > 0x7F)
                return false;
            ++si;
            ++pi;
        } else if (pc == u'[') {
            // The first closing bracket ends the list, so it cannot be a member itself. An empty
            // "[]" matches no character, and "[!]" matches any one.
            const qsizetype close = p.indexOf(u']', pi + 1);
            if (close < 0)
                invalidCall(); // the runtime's "invalid pattern string"
            qsizetype k = pi + 1;
            bool negate = false;
            if (k < close && p[k] == u'!') {
                negate = true;
                ++k;
            }
            bool hit = false;
            while (k < close) {
                // A hyphen makes a range only with a character on both sides inside the list; in
                // "[a-]" it stands for itself.
                if (k + 2 < close && p[k + 1] == u'-') {
                    if (sc >= p[k] && sc <= p[k + 2])
                        hit = true;
                    k += 3;
                } else {
                    if (sc == p[k])
                        hit = true;
                    ++k;
                }
            }
            // Fails for a listed character under "!" and for an unlisted one without it.
            if (hit == negate)
                return false;
            ++si;
            pi = close + 1;
        } else {
            if (sc != pc)
                return false;
            ++si;
            ++pi;
        }
    }
    return si == s.size();
}

} // namespace

bool Like(const QString& s, const QString& pattern) { return likeAt(s, 0, pattern, 0); }

} // namespace vb
