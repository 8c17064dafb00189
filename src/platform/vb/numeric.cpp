/*
 * Implements the runtime's rounding, number parsing and printing, Format patterns, date text,
 * random numbers and colour conversion on Qt types. Text becomes a number through a strict parser
 * (CDbl, IsNumeric) or a lenient one (Val). In the other direction toDecimal yields decimal digits
 * and an exponent, and both the plain printer and the pattern formatter work on those digits
 * instead of on binary values. Failures are thrown as RuntimeError. The one mutable global is the
 * Rnd state, shared by Rnd, Randomize and ResetRnd.
 */
#include "platform/vb/numeric.h"
#include "platform/vb/numeric_read.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cstring>
#include <limits>
#include <string>

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QGuiApplication>
#include <QPalette>
#include <QTime>

#include "platform/vb/clock.h"
#include "platform/vb/error.h"

namespace vb {

// ---- rounding and conversions ----------------------------------------------

double RoundEven(double v)
{
    // Infinity and NaN pass through here; roundChecked rejects them afterwards.
    if (!std::isfinite(v))
        return v;
    const double f = std::floor(v);
    const double d = v - f;
    if (d > 0.5)
        return f + 1.0;
    if (d < 0.5)
        return f;
    // An exact tie goes to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 has floor -3,
    // which is odd, so it gives -2.
    return std::fmod(f, 2.0) == 0.0 ? f : f + 1.0;
}

namespace {

[[noreturn]] void overflow() { throw RuntimeError(ErrOverflow); }
[[noreturn]] void typeMismatch() { throw RuntimeError(ErrTypeMismatch); }
[[noreturn]] void invalidCall() { throw RuntimeError(ErrInvalidCall); }

// The value as printed with 15 significant digits, read back.
double shown15(double v)
{
    // One digit before the point and 14 after make 15, so 0.30000000000000004 comes back as 0.3.
    // If the shortened text exceeds the Double range, as it does for the largest Double,
    // from_chars leaves out untouched and v is returned.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
    double out = v;
    std::from_chars(buf, r.ptr, out);
    return out;
}

int64_t roundChecked(double v, double lo, double hi)
{
    if (std::isnan(v))
        overflow();
    const double r = RoundEven(v);
    // The range is tested after rounding: for CInt, 32767.4 passes as 32767, while 32767.5 is a
    // tie that rounds to 32768 and overflows. Infinity fails here too.
    if (!(r >= lo && r <= hi))
        overflow();
    return int64_t(r);
}

} // namespace

int16_t CInt(double v) { return int16_t(roundChecked(v, -32768.0, 32767.0)); }
int32_t CLng(double v) { return int32_t(roundChecked(v, -2147483648.0, 2147483647.0)); }
uint8_t CByte(double v) { return uint8_t(roundChecked(v, 0.0, 255.0)); }

float CSng(double v)
{
    if (std::isnan(v) || std::fabs(v) > double(FLT_MAX))
        overflow();
    return float(v);
}

double Round(double v, int digits)
{
    if (digits < 0)
        invalidCall();
    if (digits == 0)
        return RoundEven(v); // as CLng rounds, on the binary value
    if (!std::isfinite(v) || digits > 15)
        return v;
    // Work on the value as printed (15 digits) so 2.5 and 0.125 are the ties
    // they look like.
    const double scale = std::pow(10.0, digits);
    // 2.675 is stored slightly below its printed value. Taking the printed 2.675, scaling it to
    // 267.5 and cleaning the product again makes it a true tie, so two digits give 2.68.
    const double x = shown15(v) * scale;
    // From 1e15 up, 15 digits leave no fraction to round.
    if (!std::isfinite(x) || std::fabs(x) >= 1e15)
        return v;
    return RoundEven(shown15(x)) / scale;
}

int32_t IntDiv(double a, double b)
{
    // Both operands are rounded to whole numbers before dividing, so 7.5 by 2 is 8 by 2 and gives
    // 4. The quotient is cut towards zero.
    const int64_t x = CLng(a);
    const int64_t y = CLng(b);
    if (y == 0)
        throw RuntimeError(ErrDivisionByZero);
    // In 64 bits -2147483648 by -1 is a valid 2147483648, which the next test reports as overflow;
    // in 32 bits the division itself would be undefined.
    const int64_t q = x / y;
    if (q > std::numeric_limits<int32_t>::max())
        overflow();
    return int32_t(q);
}

int32_t Mod(double a, double b)
{
    const int64_t x = CLng(a);
    const int64_t y = CLng(b);
    if (y == 0)
        throw RuntimeError(ErrDivisionByZero);
    // The result takes the sign of the dividend: -7 and 3 give -1.
    return int32_t(x % y);
}

// ---- parsing -----------------------------------------------------------------

namespace {

bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\u3000'; }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// &H/&O digits to a value: up to 16 bits read as Integer, up to 32 bits as
// Long; anything wider overflows.
double radixValue(uint64_t v)
{
    // The value decides the width, not the number of digits typed: FFFF and 0000FFFF both give -1,
    // while 10000 gives 65536.
    if (v <= 0xFFFF)
        return double(int16_t(uint16_t(v)));
    if (v <= 0xFFFFFFFFu)
        return double(int32_t(uint32_t(v)));
    overflow();
}

double parseDecimal(const std::string& text)
{
    if (text.empty())
        return 0.0;
    double d = 0.0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), d);
    if (r.ec == std::errc::result_out_of_range) {
        // Underflow reads as 0; overflow is the runtime's error 6.
        const auto e = text.find_first_of("eE");
        // A minus sign after the "e" tells too small from too large: 1e-400 reads as 0, 1e400
        // raises error 6.
        if (e != std::string::npos && text.find('-', e) != std::string::npos)
            return 0.0;
        overflow();
    }
    if (r.ec != std::errc() || !std::isfinite(d))
        overflow();
    return d;
}

// Full-width digits, signs and points to ASCII for the strict parsers.
QString narrowDigits(const QString& s)
{
    QString t = s;
    for (QChar& ch : t) {
        const char16_t c = ch.unicode();
        // These full-width forms lie 0xFEE0 above their ASCII twins, so U+FF11 becomes "1".
        // Besides digits they cover the letters needed for hex, octal and exponents. The minus
        // sign U+2212 lies outside that block and is handled separately.
        if ((c >= 0xFF10 && c <= 0xFF19) || c == 0xFF0B || c == 0xFF0D || c == 0xFF0E || c == 0xFF0C
            || (c >= 0xFF21 && c <= 0xFF26) || (c >= 0xFF41 && c <= 0xFF46) || c == 0xFF06
            || c == 0xFF28 || c == 0xFF48 || c == 0xFF2F || c == 0xFF4F)
            ch = QChar(char16_t(c - 0xFEE0));
        else if (c == 0x2212)
            ch = QChar(u'-');
    }
    return t;
}

// The strict number syntax of IsNumeric and the C-conversions.
bool parseStrict(const QString& input, double& out)
{
    // The whole text must be one number, apart from blanks at the ends and after the sign;
    // anything left over makes it fail, where Val would stop and keep what it had.
    const QString s = narrowDigits(input);
    const char16_t* p = reinterpret_cast<const char16_t*>(s.constData());
    qsizetype i = 0, n = s.size();
    while (i < n && isBlank(p[i]))
        ++i;
    while (n > i && isBlank(p[n - 1]))
        --n;
    if (i >= n)
        return false;
    bool neg = false;
    if (p[i] == u'+' || p[i] == u'-') {
        neg = p[i] == u'-';
        ++i;
        while (i < n && isBlank(p[i]))
            ++i;
    }
    if (i < n && p[i] == u'&') {
        ++i;
        // "&" without a letter is read as octal here, so "&17" is 15; Val returns 0 for it.
        int radix = 8;
        if (i < n && (p[i] == u'H' || p[i] == u'h')) {
            radix = 16;
            ++i;
        } else if (i < n && (p[i] == u'O' || p[i] == u'o')) {
            ++i;
        }
        if (i >= n)
            return false;
        uint64_t v = 0;
        for (; i < n; ++i) {
            const int d = hexValue(p[i]);
            if (d < 0 || d >= radix)
                return false;
            v = v * uint64_t(radix) + uint64_t(d);
            // Too wide a value is reported as "not a number", and the radixValue call below
            // therefore never throws.
            if (v > 0xFFFFFFFFu)
                return false;
        }
        const double r = radixValue(v);
        out = neg ? -r : r;
        return true;
    }
    std::string text;
    if (neg)
        text += '-';
    bool digits = false;
    // Commas are skipped wherever they follow a first digit, without checking groups of three:
    // "1,234" and "12,34" both read as 1234.
    for (; i < n && (isDigit(p[i]) || p[i] == u','); ++i) {
        if (p[i] == u',') {
            if (!digits)
                return false;
            continue;
        }
        digits = true;
        text += char(p[i]);
    }
    if (i < n && p[i] == u'.') {
        text += '.';
        for (++i; i < n && isDigit(p[i]); ++i) {
            digits = true;
            text += char(p[i]);
        }
    }
    if (!digits)
        return false;
    // "d" is accepted as an exponent letter and rewritten as "e" for from_chars: "1D3" is 1000.
    if (i < n && (p[i] == u'e' || p[i] == u'E' || p[i] == u'd' || p[i] == u'D')) {
        std::string exp = "e";
        ++i;
        if (i < n && (p[i] == u'+' || p[i] == u'-'))
            exp += char(p[i++]);
        bool expDigits = false;
        for (; i < n && isDigit(p[i]); ++i) {
            expDigits = true;
            exp += char(p[i]);
        }
        if (!expDigits)
            return false;
        text += exp;
    }
    if (i != n)
        return false;
    try {
        out = parseDecimal(text);
    } catch (const RuntimeError&) {
        // A number beyond the Double range counts as malformed, so IsNumeric answers False and
        // CDbl raises error 13, not 6.
        return false;
    }
    return true;
}

} // namespace

double Val(const QString& s)
{
    // Reads as much of a number as the text starts with and returns 0 if there is none. Blanks are
    // skipped even between digits, so "1 2 3" is 123. Full-width digits are not converted, unlike
    // in parseStrict.
    const char16_t* p = reinterpret_cast<const char16_t*>(s.constData());
    const qsizetype n = s.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && isBlank(p[i]))
            ++i;
    };
    skipBlanks();
    if (i < n && p[i] == u'&') {
        ++i;
        int radix = 0;
        if (i < n && (p[i] == u'H' || p[i] == u'h'))
            radix = 16;
        else if (i < n && (p[i] == u'O' || p[i] == u'o'))
            radix = 8;
        if (radix == 0)
            return 0.0;
        ++i;
        uint64_t v = 0;
        for (;; ++i) {
            skipBlanks();
            if (i >= n)
                break;
            const int d = hexValue(p[i]);
            if (d < 0 || d >= radix)
                break;
            v = v * uint64_t(radix) + uint64_t(d);
            // Checked after every digit, so v cannot wrap its 64 bits. Unlike a malformed ending,
            // this raises error 6.
            if (v > 0xFFFFFFFFu)
                overflow();
        }
        return radixValue(v);
    }
    std::string text;
    if (i < n && (p[i] == u'+' || p[i] == u'-')) {
        if (p[i] == u'-')
            text += '-';
        ++i;
    }
    bool digits = false, point = false;
    for (;; ++i) {
        skipBlanks();
        if (i >= n)
            break;
        if (isDigit(p[i])) {
            digits = true;
            text += char(p[i]);
        } else if (p[i] == u'.' && !point) {
            point = true;
            text += '.';
        } else {
            break;
        }
    }
    if (!digits)
        return 0.0;
    if (i < n && (p[i] == u'e' || p[i] == u'E' || p[i] == u'd' || p[i] == u'D')) {
        std::string exp = "e";
        ++i;
        skipBlanks();
        if (i < n && (p[i] == u'+' || p[i] == u'-'))
            exp += char(p[i++]);
        bool expDigits = false;
        for (;; ++i) {
            skipBlanks();
            if (i >= n || !isDigit(p[i]))
                break;
            expDigits = true;
            exp += char(p[i]);
        }
        // An exponent letter without digits is dropped together with its sign, so "12E" and "3
        // days" read as 12 and 3.
        if (expDigits)
            text += exp;
    }
    const double v = parseDecimal(text);
    return v == 0.0 ? 0.0 : v; // no negative zero
}

double ValOrInfinity(const QString& s)
{
    try {
        return Val(s);
    } catch (const RuntimeError&) {
        // The value itself is lost when Val throws, so the sign is taken from the text.
        const QString t = s.trimmed();
        return t.startsWith(QLatin1Char('-')) ? -std::numeric_limits<double>::infinity()
                                              : std::numeric_limits<double>::infinity();
    }
}

bool IsNumeric(const QString& s)
{
    double v;
    return parseStrict(s, v);
}

double CDbl(const QString& s)
{
    double v;
    if (!parseStrict(s, v))
        typeMismatch();
    return v;
}

// Text that is no number raises error 13 in CDbl; a number out of range raises error 6 in the
// second step, as "40000" does here.
int16_t CInt(const QString& s) { return CInt(CDbl(s)); }
int32_t CLng(const QString& s) { return CLng(CDbl(s)); }
float CSng(const QString& s) { return CSng(CDbl(s)); }

bool CBool(const QString& s)
{
    const QString t = s.trimmed();
    if (t.compare(u"True", Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(u"False", Qt::CaseInsensitive) == 0)
        return false;
    // Text that is neither word must be a valid number, otherwise this raises error 13.
    return CDbl(s) != 0.0;
}

// ---- printing ------------------------------------------------------------------

namespace {

// Significant digits (no trailing zeros, at least one) and the decimal
// exponent of the first digit, for a finite non-zero value, as the runtime
// sees it: 15 digits for Double, 7 for Single.
struct Decimal {
    bool negative = false;
    std::string digits; // "0" for zero
    int exponent = 0;   // value = d1.d2d3... * 10^exponent
};

Decimal toDecimal(double v, int precision)
{
    Decimal d;
    // Zero leaves negative false, so minus zero prints without a sign. Callers must handle NaN and
    // infinity first, since they would also come out as "0".
    if (v == 0.0 || !std::isfinite(v)) {
        d.digits = "0";
        return d;
    }
    char buf[64];
    std::to_chars_result r;
    // A Single rounds as a Single; a value beyond its range keeps its Double.
    if (precision <= 7 && std::isfinite(float(v)) && float(v) != 0.0f)
        r = std::to_chars(buf, buf + sizeof buf, float(v), std::chars_format::scientific, precision - 1);
    else
        r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, precision - 1);
    // The text looks like "1.2345e+03" for 1234.5, from which the digits "12345" and exponent 3
    // are taken. A failed conversion gives an empty string and ends as "0".
    const std::string s(buf, r.ec == std::errc() ? r.ptr : buf);
    const auto e = s.find('e');
    if (e == std::string::npos) {
        d.digits = "0";
        return d;
    }
    std::size_t pos = 0;
    if (s[0] == '-') {
        d.negative = true;
        pos = 1;
    }
    for (std::size_t k = pos; k < e; ++k)
        if (s[k] != '.')
            d.digits += s[k];
    d.exponent = std::atoi(s.c_str() + e + 1);
    while (d.digits.size() > 1 && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

// The general number form of CStr/Str; leadingZero false gives ".5".
QString general(double v, int precision, bool leadingZero)
{
    if (std::isnan(v))
        return QStringLiteral("NaN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    const Decimal d = toDecimal(v, precision);
    if (d.digits == "0")
        return QStringLiteral("0");
    std::string out;
    if (d.negative)
        out += '-';
    const int e = d.exponent;
    const int nd = int(d.digits.size());
    // For a Double, 1e14 still prints in full and 1e15 becomes "1E+15"; for a Single the switch
    // comes at 1e7. At the small end 0.0001 stays plain and 0.00001 becomes "1E-05".
    if (e >= precision || e <= -5) {
        out += d.digits[0];
        if (nd > 1) {
            out += '.';
            out.append(d.digits, 1, std::string::npos);
        }
        out += 'E';
        out += e < 0 ? '-' : '+';
        const int ae = e < 0 ? -e : e;
        if (ae < 10)
            out += '0';
        out += std::to_string(ae);
    } else if (e < 0) {
        if (leadingZero)
            out += '0';
        out += '.';
        // 0.05 has exponent -2, so one zero goes between the point and the digit 5.
        out.append(std::size_t(-e - 1), '0');
        out += d.digits;
    } else {
        // Digits "12" with exponent 3 need two zeros to make 1200; "12345" with exponent 3 is
        // split into 1234 and 5.
        if (nd <= e + 1) {
            out += d.digits;
            out.append(std::size_t(e + 1 - nd), '0');
        } else {
            out.append(d.digits, 0, std::size_t(e + 1));
            out += '.';
            out.append(d.digits, std::size_t(e + 1), std::string::npos);
        }
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

QString withBlank(const QString& s)
{
    // The blank stands where a minus sign would, so 0.5 becomes " .5" and -0.5 becomes "-.5".
    return s.startsWith(u'-') ? s : QLatin1Char(' ') + s;
}

} // namespace

QString CStr(double v) { return general(v, 15, true); }
// The Single arrives widened to Double; toDecimal narrows it again before printing, so 0.1 appears
// as "0.1".
QString CStr(float v) { return general(v, 7, true); }
QString CStr(int32_t v) { return QString::number(v); }
QString CStr(int64_t v) { return QString::number(v); }
QString CStr(uint32_t v) { return QString::number(v); }
QString CStr(bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); }

QString Str(double v) { return withBlank(general(v, 15, false)); }
QString Str(float v) { return withBlank(general(v, 7, false)); }
QString Str(int32_t v) { return withBlank(QString::number(v)); }
QString Str(int64_t v) { return withBlank(QString::number(v)); }
QString Str(uint32_t v) { return withBlank(QString::number(v)); }

// ---- Format ----------------------------------------------------------------------

namespace {

// Splits a format at ";" outside quotes and escapes.
QStringList sections(const QString& fmt)
{
    // Quotes and backslashes are kept in the pieces because parsePattern interprets them again.
    // There is at least one piece, even for an empty format, so callers may read the first without
    // a check.
    QStringList out;
    QString cur;
    bool quoted = false;
    for (qsizetype i = 0; i < fmt.size(); ++i) {
        const QChar c = fmt[i];
        if (c == u'"')
            quoted = !quoted;
        if (!quoted && c == u'\\' && i + 1 < fmt.size()) {
            cur += c;
            cur += fmt[++i];
            continue;
        }
        if (!quoted && c == u';') {
            out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    out << cur;
    return out;
}

struct Token {
    enum Kind { Literal, IntDigit, Point, FracDigit, Exponent } kind;
    QString text;  // literal text; for Exponent "E+"/"E-"/"e+"/"e-"
    char16_t placeholder = 0;
    int expDigits = 0; // Exponent: minimum exponent digits
};

// One parsed format section: the tokens in print order plus the totals needed before printing
// starts. "#,##0.0#" gives intPlaces 4, intMin 1, fracMax 2, fracMin 1 and grouping.
struct Pattern {
    std::vector<Token> tokens;
    int intPlaces = 0;
    int intMin = 0; // digits forced by '0' in the integer part
    int fracMax = 0;
    int fracMin = 0;
    bool grouping = false;
    int scaleThousands = 0;
    int percent = 0;
    bool scientific = false;
    bool hasDigits = false;
};

Pattern parsePattern(const QString& f)
{
    Pattern p;
    bool inFrac = false;
    bool seenExp = false;
    int firstZero = -1; // index among int placeholders of the first '0'
    for (qsizetype i = 0; i < f.size(); ++i) {
        const char16_t c = f[i].unicode();
        if (c == u'"') {
            const qsizetype end = f.indexOf(u'"', i + 1);
            // An unclosed quote takes the rest of the format as literal text.
            const qsizetype stop = end < 0 ? f.size() : end;
            p.tokens.push_back({Token::Literal, f.mid(i + 1, stop - i - 1)});
            i = stop;
            continue;
        }
        if (c == u'\\') {
            if (i + 1 < f.size())
                p.tokens.push_back({Token::Literal, f.mid(++i, 1)});
            continue;
        }
        // After the exponent mark, placeholders print nothing themselves; they raise the digit
        // count stored in the last token.
        if (seenExp) {
            if (c == u'0' || c == u'#') {
                ++p.tokens.back().expDigits;
                continue;
            }
        }
        // An "E" is an exponent only with a sign after it and a digit placeholder before it;
        // otherwise it is printed as a letter.
        if ((c == u'E' || c == u'e') && i + 1 < f.size() && (f[i + 1] == u'+' || f[i + 1] == u'-')
            && !seenExp && p.hasDigits) {
            Token t{Token::Exponent, f.mid(i, 2)};
            p.tokens.push_back(t);
            p.scientific = seenExp = true;
            ++i;
            continue;
        }
        if ((c == u'0' || c == u'#') && !seenExp) {
            p.hasDigits = true;
            if (inFrac) {
                Token t{Token::FracDigit, QString()};
                t.placeholder = c;
                p.tokens.push_back(t);
                ++p.fracMax;
                // The last "0" decides, so "0.0#0" forces three decimals.
                if (c == u'0')
                    p.fracMin = p.fracMax;
            } else {
                Token t{Token::IntDigit, QString()};
                t.placeholder = c;
                p.tokens.push_back(t);
                // From the first "0" on, later "#" places are forced as well: "0##" shows 5 as
                // "005".
                if (c == u'0' && firstZero < 0)
                    firstZero = p.intPlaces;
                ++p.intPlaces;
            }
            continue;
        }
        if (c == u'.' && !inFrac && !seenExp) {
            inFrac = true;
            p.tokens.push_back({Token::Point, QString()});
            continue;
        }
        if (c == u',' && !inFrac && !seenExp) {
            // Between digit placeholders: grouping. Right of the last one: scale.
            qsizetype j = i + 1;
            // A run of commas is judged as a whole. Before another digit place it switches
            // grouping on; otherwise each comma divides by a thousand, so "0,," shows 1234567 as
            // "1". With no digit place before it, the run is plain text.
            while (j < f.size() && f[j] == u',')
                ++j;
            const bool digitFollows = j < f.size() && (f[j] == u'0' || f[j] == u'#');
            if (p.intPlaces > 0 && digitFollows) {
                p.grouping = true;
            } else if (p.intPlaces > 0) {
                p.scaleThousands += int(j - i);
            } else {
                p.tokens.push_back({Token::Literal, f.mid(i, j - i)});
            }
            i = j - 1;
            continue;
        }
        // The sign is counted for scaling and then also falls through to be printed as text.
        if (c == u'%')
            ++p.percent;
        if (!p.tokens.empty() && p.tokens.back().kind == Token::Literal)
            p.tokens.back().text += QChar(c);
        else
            p.tokens.push_back({Token::Literal, QString(QChar(c))});
    }
    p.intMin = firstZero < 0 ? 0 : p.intPlaces - firstZero;
    return p;
}

// Digits of |d| rounded half away from zero at `frac` decimals, as the integer
// part and the fraction (exactly `frac` digits).
void roundedDigits(const Decimal& d, int frac, std::string& ip, std::string& fp)
{
    // Place the digits around the decimal point.
    const int pointPos = d.digits == "0" ? 1 : d.exponent + 1; // digits before point
    std::string digits = d.digits == "0" ? std::string("0") : d.digits;
    std::string intPart, fracPart;
    // With one decimal, 0.001 has two zeros after the point, so its first digit lies beyond the
    // deciding place. 0.05 has just one, goes to the next branch and rounds up to 0.1.
    if (pointPos <= 0 && -pointPos > frac) {
        intPart = "0"; // every shown digit is a zero and nothing rounds up
    } else if (pointPos <= 0) {
        intPart = "0";
        fracPart = std::string(std::size_t(-pointPos), '0') + digits;
    } else if (int(digits.size()) <= pointPos) {
        intPart = digits + std::string(std::size_t(pointPos - int(digits.size())), '0');
    } else {
        // 1234.567 splits into "1234" and "567". At two decimals the 7 rounds up, the joined
        // digits "123456" become "123457", and cutting off the last two gives "1234" and "57".
        intPart = digits.substr(0, std::size_t(pointPos));
        fracPart = digits.substr(std::size_t(pointPos));
    }
    bool roundUp = false;
    if (int(fracPart.size()) > frac) {
        roundUp = fracPart[std::size_t(frac)] >= '5';
        fracPart.resize(std::size_t(frac));
    }
    fracPart.append(std::size_t(frac - int(fracPart.size())), '0');
    // Joining both parts lets a carry cross the point: 9.99 at one decimal is "99", which turns
    // into "00", gains a leading 1 and is split into "10" and "0".
    std::string num = intPart + fracPart;
    if (roundUp) {
        int k = int(num.size()) - 1;
        while (k >= 0) {
            if (num[std::size_t(k)] == '9') {
                num[std::size_t(k)] = '0';
                --k;
            } else {
                ++num[std::size_t(k)];
                break;
            }
        }
        if (k < 0)
            num.insert(num.begin(), '1');
    }
    ip = num.substr(0, num.size() - std::size_t(frac));
    fp = num.substr(num.size() - std::size_t(frac));
    std::size_t z = 0;
    // Strips leading zeros but leaves one digit, so a zero integer part is exactly "0", as
    // applyPattern expects.
    while (z + 1 < ip.size() && ip[z] == '0')
        ++z;
    ip.erase(0, z);
}

bool allZero(const std::string& a, const std::string& b)
{
    for (char c : a)
        if (c != '0')
            return false;
    for (char c : b)
        if (c != '0')
            return false;
    return true;
}

// |v| as the pattern shows it: "%" multiplies by a hundred and a scaling ","
// divides by a thousand, both by moving the decimal point of the printed
// digits, so the largest Single or Double never overflows to infinity.
Decimal scaledDecimal(const Pattern& p, double v, int precision)
{
    // The sign is dropped here; formatNumber decides whether a minus is shown.
    Decimal d = toDecimal(std::fabs(v), precision);
    if (d.digits == "0")
        return d;
    // 0.125 has digits "125" and exponent -1; one "%" makes the exponent 1, which reads as 12.5. A
    // scaling comma lowers it by 3.
    const std::int64_t e = std::int64_t(d.exponent) + 2 * std::int64_t(p.percent) - 3 * std::int64_t(p.scaleThousands);
    // The bound only keeps the digit arithmetic in range; no format reaches it.
    constexpr std::int64_t kLimit = 1 << 24;
    d.exponent = int(std::clamp<std::int64_t>(e, -kLimit, kLimit));
    return d;
}

QString applyPattern(const Pattern& p, double v, int precision, bool withSign)
{
    QString out;
    // The sign precedes all tokens, literal text included: -5 under "No. "0 prints the minus
    // before "No. ".
    if (withSign)
        out += u'-';
    const Decimal x = scaledDecimal(p, v, precision);

    std::string ip, fp;
    int exponent = 0;
    if (p.scientific) {
        // The integer places set how many digits stand before the point. 12345 has exponent 4:
        // "0.00E+00" prints 1.23E+04, while "##0.0E+0" keeps three digits, lowers the exponent to
        // 2 and prints 123.5E+2.
        const int lead = std::max(1, p.intPlaces);
        const bool zero = x.digits == "0";
        exponent = zero ? 0 : x.exponent - (lead - 1);
        // The mantissa is the same digits with `lead` of them before the point.
        Decimal m = x;
        m.exponent = zero ? 0 : lead - 1;
        roundedDigits(m, p.fracMax, ip, fp);
        // 9.999 under "0.00E+00" first rounds to 10.00, one digit too many. Raising the exponent
        // and rounding the same digits one place lower gives 1.00E+01.
        if (!zero && int(ip.size()) > lead) { // rounding carried into a new digit
            ++exponent;
            --m.exponent;
            roundedDigits(m, p.fracMax, ip, fp);
        }
    } else {
        roundedDigits(x, p.fracMax, ip, fp);
    }
    // A lone zero is dropped and comes back only if a "0" place demands it: 0.5 is ".5" under
    // "#.##" and "0.5" under "0.##".
    if (ip == "0")
        ip.clear();
    if (int(ip.size()) < p.intMin)
        ip.insert(0, std::size_t(p.intMin - int(ip.size())), '0');
    // Trailing optional fraction digits.
    std::size_t fracLen = fp.size();
    // Under "0.0##", 1.5 has the fraction "500"; the two zeros behind the last forced place are
    // cut.
    while (int(fracLen) > p.fracMin && fp[fracLen - 1] == '0')
        --fracLen;

    int intSeen = 0;
    int fracSeen = 0;
    // Negative when there are more places than digits: 12 under "####" gives -2, and the first two
    // places print nothing.
    const int extra = int(ip.size()) - p.intPlaces; // digits beyond the placeholders
    auto emitInt = [&](int from, int to) {
        for (int k = from; k < to; ++k) {
            out += QChar(char16_t(ip[std::size_t(k)]));
            // A comma follows a digit when the count still to come is a multiple of three: in
            // 1234567 after the 1 and after the 4.
            const int remaining = int(ip.size()) - k - 1;
            if (p.grouping && remaining > 0 && remaining % 3 == 0)
                out += u',';
        }
    };
    for (const Token& t : p.tokens) {
        switch (t.kind) {
        case Token::Literal:
            out += t.text;
            break;
        case Token::IntDigit: {
            // Placeholder number intSeen maps to digit index intSeen + extra;
            // the first placeholder takes every surplus digit.
            const int idx = intSeen + extra;
            if (intSeen == 0 && extra > 0)
                emitInt(0, idx + 1);
            else if (idx >= 0)
                emitInt(idx, idx + 1);
            ++intSeen;
            break;
        }
        case Token::Point:
            // Without integer places nothing has printed the whole part yet, so ".00" shows 12.5
            // as "12.50" from here.
            if (p.intPlaces == 0 && !ip.empty())
                emitInt(0, int(ip.size()));
            // The point is printed even if no decimals follow: 5 under "0.##" is "5.".
            out += u'.';
            break;
        case Token::FracDigit:
            if (fracSeen < int(fracLen))
                out += QChar(char16_t(fp[std::size_t(fracSeen)]));
            ++fracSeen;
            break;
        case Token::Exponent: {
            const bool negExp = exponent < 0;
            out += t.text[0];
            // "E-" shows a sign for negative exponents alone, "E+" for both.
            if (negExp)
                out += u'-';
            else if (t.text[1] == u'+')
                out += u'+';
            QString e = QString::number(negExp ? -exponent : exponent);
            while (e.size() < t.expDigits)
                e.prepend(u'0');
            out += e;
            break;
        }
        }
    }
    return out;
}

QString namedFormat(const QString& fmt)
{
    // An empty result means the format is not one of these names and is used as written.
    const QString f = fmt.trimmed().toLower();
    if (f == u"fixed")
        return QStringLiteral("0.00");
    if (f == u"standard")
        return QStringLiteral("#,##0.00");
    if (f == u"percent")
        return QStringLiteral("0.00%");
    if (f == u"scientific")
        return QStringLiteral("0.00E+00");
    if (f == u"currency")
        return QStringLiteral("\\\\#,##0;\\\\-#,##0");
    return QString();
}

QString formatNumber(double v, const QString& fmtIn, int precision)
{
    if (fmtIn.isEmpty() || fmtIn.compare(u"General Number", Qt::CaseInsensitive) == 0)
        return general(v, precision, true);
    if (std::isnan(v) || std::isinf(v))
        return general(v, precision, true);
    const QString lower = fmtIn.trimmed().toLower();
    if (lower == u"yes/no")
        return v != 0 ? QStringLiteral("Yes") : QStringLiteral("No");
    if (lower == u"true/false")
        return v != 0 ? QStringLiteral("True") : QStringLiteral("False");
    if (lower == u"on/off")
        return v != 0 ? QStringLiteral("On") : QStringLiteral("Off");
    QString fmt = namedFormat(fmtIn);
    if (fmt.isEmpty())
        fmt = fmtIn;
    const QStringList secs = sections(fmt);
    const Pattern pos = parsePattern(secs[0]);

    // Which section: decided on the value as it rounds in the first section.
    const auto roundsToZero = [&](const Pattern& p) {
        const Decimal x = scaledDecimal(p, v, precision);
        // A scientific pattern can show any magnitude, so only an exact zero counts.
        if (p.scientific)
            return x.digits == "0";
        std::string ip, fp;
        roundedDigits(x, p.fracMax, ip, fp);
        return allZero(ip, fp);
    };
    // The second section gets no automatic minus: -5 under "0;(0)" is "(5)". It is passed over if
    // the value rounds to zero in it and a third section exists, or if it is empty; the first
    // section then adds the sign.
    if (v < 0 && secs.size() >= 2 && !secs[1].isEmpty()) {
        const Pattern neg = parsePattern(secs[1]);
        if (!roundsToZero(neg) || secs.size() < 3 || secs[2].isEmpty())
            return applyPattern(neg, v, precision, false);
    }
    // 0.3 under "0;-0;none" rounds to zero in the first section and therefore prints through the
    // third.
    if (secs.size() >= 3 && !secs[2].isEmpty() && roundsToZero(pos))
        return applyPattern(parsePattern(secs[2]), 0.0, precision, false);
    // An empty first section, as in ";(0)", has nothing to print with, so the plain form is used.
    if (!pos.hasDigits && pos.tokens.empty())
        return general(v, precision, true);
    // A value that rounds to zero prints without a minus sign.
    const bool minus = v < 0 && !roundsToZero(pos);
    return applyPattern(pos, v, precision, minus);
}

} // namespace

QString Format(double v, const QString& fmt) { return formatNumber(v, fmt, 15); }
QString Format(float v, const QString& fmt) { return formatNumber(v, fmt, 7); }
QString Format(int32_t v, const QString& fmt)
{
    return fmt.isEmpty() ? QString::number(v) : formatNumber(v, fmt, 15);
}
QString Format(int64_t v, const QString& fmt)
{
    // Without a format every digit is printed. With one, the value passes through toDecimal and
    // keeps 15 significant digits, with zeros after them.
    return fmt.isEmpty() ? QString::number(v) : formatNumber(double(v), fmt, 15);
}
QString Format(uint32_t v, const QString& fmt)
{
    return fmt.isEmpty() ? QString::number(v) : formatNumber(v, fmt, 15);
}

QString Format(const QString& v, const QString& fmt)
{
    double d;
    // Text that reads as a number is formatted as one, unless the format is one of the text forms
    // handled below.
    if (!fmt.isEmpty() && !fmt.contains(u'@') && fmt != u">" && fmt != u"<" && parseStrict(v, d))
        return formatNumber(d, fmt, 15);
    if (fmt == u">")
        return v.toUpper();
    if (fmt == u"<")
        return v.toLower();
    if (fmt.contains(u'@')) {
        // "@" placeholders filled from the right; surplus text goes first.
        const qsizetype places = fmt.count(u'@');
        QString out;
        // Negative when the text is too short: "ab" under "@@@@" starts at -2 and prints two
        // blanks first. "abc" under "@-@" starts at 1, so the surplus "a" goes out ahead of the
        // first place, giving "ab-c".
        qsizetype k = v.size() - places; // text index for the first placeholder
        bool first = true;
        for (QChar c : fmt) {
            if (c != u'@') {
                out += c;
                continue;
            }
            if (first && k > 0)
                out += v.left(k);
            first = false;
            out += k >= 0 && k < v.size() ? v[k] : QChar(u' ');
            ++k;
        }
        return out;
    }
    return v;
}

// ---- date and time -----------------------------------------------------------

namespace {

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
// Starts on Monday because QDate::dayOfWeek() counts Monday as 1; the Japanese names use the same
// order.
const char* const kDays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
const char16_t* const kDaysJa[] = {u"月", u"火", u"水", u"木", u"金", u"土", u"日"};

QString two(int v) { return QString::number(v).rightJustified(2, u'0'); }

QString formatDateTime(const QDate& date, const QTime& time, const QString& fmtIn)
{
    const QString named = fmtIn.trimmed().toLower();
    QString fmt = fmtIn;
    if (named == u"short date")
        fmt = QStringLiteral("yyyy/mm/dd");
    else if (named == u"long date")
        fmt = QStringLiteral("yyyy\"年\"m\"月\"d\"日\"");
    else if (named == u"medium date")
        fmt = QStringLiteral("yy-mmm-dd");
    else if (named == u"long time")
        fmt = QStringLiteral("h:nn:ss");
    else if (named == u"medium time")
        fmt = QStringLiteral("hh:nn AMPM");
    else if (named == u"short time")
        fmt = QStringLiteral("hh:nn");
    else if (named.isEmpty() || named == u"general date") {
        // 1899-12-30 is the zero date, used by the overload for a time alone. Midnight is tested
        // first, so a midnight time on the zero date prints the date.
        const bool noTime = !time.isValid() || time.msecsSinceStartOfDay() == 0;
        const bool noDate = !date.isValid() || date == QDate(1899, 12, 30);
        if (noTime)
            fmt = QStringLiteral("yyyy/mm/dd");
        else if (noDate)
            fmt = QStringLiteral("h:nn:ss");
        else
            fmt = QStringLiteral("yyyy/mm/dd h:nn:ss");
    }
    // An invalid QDate reports month and weekday 0, which would index before the start of the name
    // tables. The zero date keeps those look-ups in range.
    const QDate d = date.isValid() ? date : QDate(1899, 12, 30);
    const QTime t = time.isValid() ? time : QTime(0, 0);

    QString out;
    bool afterHour = false; // "m" right after an hour token means minutes
    const qsizetype n = fmt.size();
    auto run = [&](qsizetype i, QChar c) {
        qsizetype j = i;
        while (j < n && fmt[j].toLower() == c.toLower())
            ++j;
        return j - i;
    };
    // AM/PM forms decide 12-hour clock.
    const bool twelve = fmt.contains(QLatin1String("AM/PM"), Qt::CaseInsensitive)
        || fmt.contains(QLatin1String("A/P"), Qt::CaseInsensitive)
        || fmt.contains(QLatin1String("AMPM"), Qt::CaseInsensitive);
    // Quotes, escapes and the AM/PM forms are tested before letter runs; otherwise their "a" and
    // "m" would be read as weekday and month.
    for (qsizetype i = 0; i < n;) {
        const QChar c = fmt[i];
        const char16_t lc = c.toLower().unicode();
        // Leaves afterHour as it is, so in h"時"mm the "mm" still means minutes. The same text
        // without quotes would reset it and give the month.
        if (c == u'"') {
            const qsizetype end = fmt.indexOf(u'"', i + 1);
            const qsizetype stop = end < 0 ? n : end;
            out += fmt.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        if (c == u'\\') {
            if (i + 1 < n)
                out += fmt[i + 1];
            i += 2;
            continue;
        }
        if (fmt.mid(i, 5).compare(u"AM/PM", Qt::CaseInsensitive) == 0) {
            const bool am = t.hour() < 12;
            const QString s = fmt.mid(i, 5);
            // Copied from the format, so "am/pm" prints in lower case; the AMPM form below is
            // printed in capitals.
            out += am ? s.left(2) : s.mid(3, 2);
            i += 5;
            continue;
        }
        if (fmt.mid(i, 4).compare(u"AMPM", Qt::CaseInsensitive) == 0) {
            out += t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            i += 4;
            continue;
        }
        if (fmt.mid(i, 3).compare(u"A/P", Qt::CaseInsensitive) == 0) {
            const QString s = fmt.mid(i, 3);
            out += t.hour() < 12 ? s.left(1) : s.mid(2, 1);
            i += 3;
            continue;
        }
        const qsizetype len = run(i, c);
        bool wasHour = false;
        switch (lc) {
        case u'y':
            // Three or more letters give the full year, two its last two digits, and a single "y"
            // the day of the year.
            if (len >= 3)
                out += QString::number(d.year()).rightJustified(4, u'0');
            else if (len == 2)
                out += two(d.year() % 100);
            else
                out += QString::number(d.dayOfYear());
            break;
        case u'm':
            // Longer runs stay month names even after an hour. Using up the minutes clears
            // afterHour, so a second "mm" in "h:mm mm" is the month.
            if (afterHour && len <= 2)
                out += len == 2 ? two(t.minute()) : QString::number(t.minute());
            else if (len >= 4)
                out += QLatin1String(kMonths[d.month() - 1]);
            else if (len == 3)
                out += QLatin1String(kMonths[d.month() - 1]).left(3);
            else
                out += len == 2 ? two(d.month()) : QString::number(d.month());
            break;
        case u'd':
            if (len >= 4)
                out += QLatin1String(kDays[d.dayOfWeek() - 1]);
            else if (len == 3)
                out += QLatin1String(kDays[d.dayOfWeek() - 1]).left(3);
            else
                out += len == 2 ? two(d.day()) : QString::number(d.day());
            break;
        case u'a':
            // "aaa" gives the one-character weekday and "aaaa" adds its ending; shorter runs are
            // copied as text.
            if (len >= 3) {
                out += QString::fromUtf16(kDaysJa[d.dayOfWeek() - 1]);
                if (len >= 4)
                    out += QStringLiteral("曜日");
            } else {
                out += fmt.mid(i, len);
            }
            break;
        case u'h': {
            int h = t.hour();
            // Midnight and noon both show as 12, and 13 shows as 1.
            if (twelve) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += len >= 2 ? two(h) : QString::number(h);
            wasHour = true;
            break;
        }
        case u'n':
            out += len >= 2 ? two(t.minute()) : QString::number(t.minute());
            break;
        case u's':
            out += len >= 2 ? two(t.second()) : QString::number(t.second());
            break;
        case u'q':
            // May is (5 - 1) / 3 + 1 = 2, the second quarter.
            out += QString::number((d.month() - 1) / 3 + 1);
            break;
        case u'w':
            // "ww" is the ISO week number from QDate, whose weeks begin on Monday, whereas a
            // single "w" counts days from Sunday.
            if (len >= 2)
                out += QString::number(d.weekNumber());
            else
                out += QString::number(d.dayOfWeek() % 7 + 1); // Sunday = 1
            break;
        default:
            out += fmt.mid(i, len);
            break;
        }
        // Literal separators between "h" and "m" keep the minute reading.
        if (wasHour)
            afterHour = true;
        else if (lc != u':' && lc != u' ')
            afterHour = false;
        i += len;
    }
    return out;
}

} // namespace

QString Format(const QDateTime& v, const QString& fmt) { return formatDateTime(v.date(), v.time(), fmt); }
QString Format(const QDate& v, const QString& fmt)
{
    return formatDateTime(v, QTime(0, 0), fmt);
}
QString Format(const QTime& v, const QString& fmt)
{
    return formatDateTime(QDate(1899, 12, 30), v, fmt);
}

// ---- Hex -------------------------------------------------------------------------

QString Hex(int16_t v) { return QString::number(uint16_t(v), 16).toUpper(); }
QString Hex(int32_t v) { return QString::number(uint32_t(v), 16).toUpper(); }
QString Hex(uint32_t v) { return QString::number(v, 16).toUpper(); }
QString Hex(double v)
{
    // Rounds first and raises error 6 outside the 32-bit range. Small values use the 16-bit form,
    // so -1 is "FFFF" and 40000 is "9C40", but -40000 takes eight digits, "FFFF63C0".
    const int32_t l = CLng(v);
    if (l >= -32768 && l <= 32767)
        return Hex(int16_t(l));
    return Hex(l);
}
QString Oct(int32_t v) { return QString::number(uint32_t(v), 8); }

// ---- Rnd -------------------------------------------------------------------------

namespace {

// A program that never calls Randomize gets the same sequence on each run from here.
constexpr uint32_t kRndStart = 0x50000;
std::atomic<uint32_t> gRndSeed{kRndStart};

// The state is 24 bits wide. Unsigned wrap-around at 32 bits does no harm, because the mask keeps
// just the low bits.
uint32_t rndNext(uint32_t x) { return (x * 0x43FD43FDu + 0xC39EC3u) & 0xFFFFFFu; }

} // namespace

float Rnd(float n)
{
    uint32_t x = gRndSeed.load(std::memory_order_relaxed);
    // A negative n replaces the state with one derived from its own bits, so the same n always
    // gives the same result. Zero skips the step below and repeats the last number; a positive n
    // moves on.
    if (n < 0.0f) {
        const uint32_t bits = std::bit_cast<uint32_t>(n);
        x = (bits + (bits >> 24)) & 0xFFFFFFu;
    }
    if (n != 0.0f)
        x = rndNext(x);
    gRndSeed.store(x, std::memory_order_relaxed);
    // x is below 2^24, which a Single holds exactly, so the result lies from 0 up to but not
    // including 1.
    return float(x) / 16777216.0f;
}

void Randomize(double seed)
{
    const uint64_t bits = std::bit_cast<uint64_t>(seed);
    // Only the upper half of the Double is used, folded to 16 bits and placed in bits 8 to 23. The
    // low byte of the old state survives, so the same seed repeats a sequence only from the same
    // low byte, for instance after ResetRnd.
    const uint32_t hi = uint32_t(bits >> 32);
    const uint32_t mixed = ((hi & 0xFFFFu) ^ (hi >> 16)) << 8;
    const uint32_t x = gRndSeed.load(std::memory_order_relaxed);
    gRndSeed.store((x & 0xFF0000FFu) | (mixed & 0x00FFFF00u), std::memory_order_relaxed);
}

void Randomize() { Randomize(double(float(Timer()))); }

void ResetRnd() { gRndSeed.store(kRndStart, std::memory_order_relaxed); }

// ---- colours -----------------------------------------------------------------------

QColor toQColor(uint32_t c)
{
    if (isSystemColor(c)) {
        if (!qGuiApp) {
            // No application (a command-line tool): the usual Windows defaults.
            static const uint32_t defaults[25] = {
                0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464,
                0x000000, 0x000000, 0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xD77800,
                0xFFFFFF, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF,
                0x696969, 0xE3E3E3, 0x000000, 0xE1FFFF};
            // Indexes past the table fall back to one grey. Entries have red in the lowest byte,
            // the layout fromQColor writes, and go through the ordinary path at the end.
            const uint32_t i = c & 0xFFu;
            return toQColor(i < 25 ? defaults[i] : 0xF0F0F0u);
        }
        // Fetched on each call, so a changed palette shows up in the next conversion.
        const QPalette pal = QGuiApplication::palette();
        QPalette::ColorRole role = QPalette::Window;
        switch (c & 0xFFu) {
        case 0: role = QPalette::Button; break;          // scroll bars
        case 1: role = QPalette::Window; break;          // desktop
        case 2: role = QPalette::Highlight; break;       // active title bar
        case 3: role = QPalette::Mid; break;             // inactive title bar
        case 4: role = QPalette::Window; break;          // menu bar
        case 5: role = QPalette::Base; break;            // window background
        case 6: role = QPalette::Shadow; break;          // window frame
        case 7: role = QPalette::WindowText; break;      // menu text
        case 8: role = QPalette::Text; break;            // window text
        case 9: role = QPalette::HighlightedText; break; // title bar text
        case 10: role = QPalette::Midlight; break;       // active border
        case 11: role = QPalette::Midlight; break;       // inactive border
        case 12: role = QPalette::Dark; break;           // application workspace
        case 13: role = QPalette::Highlight; break;
        case 14: role = QPalette::HighlightedText; break;
        case 15: role = QPalette::Button; break;         // button face
        case 16: role = QPalette::Dark; break;           // button shadow
        case 17: role = QPalette::PlaceholderText; break; // grey text
        case 18: role = QPalette::ButtonText; break;
        case 19: role = QPalette::WindowText; break;     // inactive caption text
        case 20: role = QPalette::Light; break;          // 3D highlight
        case 21: role = QPalette::Shadow; break;         // 3D dark shadow
        case 22: role = QPalette::Midlight; break;       // 3D light
        case 23: role = QPalette::ToolTipText; break;
        case 24: role = QPalette::ToolTipBase; break;
        default: break;
        }
        QColor q = pal.color(role);
        // Palette colours may be translucent, but these colour numbers carry no alpha, so the
        // result is made opaque.
        q.setAlpha(255);
        return q;
    }
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

uint32_t fromQColor(const QColor& c)
{
    // Colours held in another model such as HSV are converted first. Red 255, green 128, blue 0
    // gives 255 + 128 * 256 = 33023; alpha is dropped.
    const QColor rgb = c.toRgb();
    return uint32_t(rgb.red()) | (uint32_t(rgb.green()) << 8) | (uint32_t(rgb.blue()) << 16);
}

} // namespace vb
