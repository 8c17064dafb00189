#pragma once
// The numeric rules of the original runtime: conversions that round halves to
// even and fail with error 6 on overflow, the integer operators that round
// their operands first, Val's lenient parsing, and numbers printed the way the
// runtime printed them. Everything works in the C locale.
#include <cmath>
#include <cstdint>
#include <type_traits>

#include <QString>

class QColor;
class QDate;
class QDateTime;
class QTime;

namespace vb {

// ---- conversions (error 6 on overflow or NaN, halves to even) -------------
int16_t CInt(double v);
int32_t CLng(double v);
uint8_t CByte(double v);
float CSng(double v); // error 6 beyond the Single range
// String forms: the text must be numeric (IsNumeric), otherwise error 13.
int16_t CInt(const QString& s);
int32_t CLng(const QString& s);
double CDbl(const QString& s);
float CSng(const QString& s);
bool CBool(const QString& s); // "True"/"False" or a number; error 13 otherwise

// Round half to even, no range check (the rounding CInt and CLng use).
double RoundEven(double v);
// VB Round(v, digits): halves to even; Round(v) on the binary value as CLng
// does, with digits > 0 on the decimal value as printed (15 digits), so
// Round(0.125, 2) = 0.12 and Round(-1.2345, 3) = -1.234. Negative digits is
// error 5.
double Round(double v, int digits = 0);

// Fix truncates toward zero, Int rounds toward minus infinity.
inline double Fix(double v) { return std::trunc(v); }
inline float Fix(float v) { return std::trunc(v); }
inline double Int(double v) { return std::floor(v); }
inline float Int(float v) { return std::floor(v); }
// Whole numbers come back unchanged, in their own type.
template <typename T>
    requires std::is_integral_v<T>
T Fix(T v)
{
    return v;
}
template <typename T>
    requires std::is_integral_v<T>
T Int(T v)
{
    return v;
}

// a \ b and a Mod b: both operands are first rounded to Long (halves to even,
// error 6 when out of range); error 11 when the divisor rounds to zero; the
// result has the sign of the dividend (Mod) / truncates toward zero (\).
int32_t IntDiv(double a, double b);
int32_t Mod(double a, double b);

// Sgn: -1, 0 or 1.
inline int16_t Sgn(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// ---- parsing ----------------------------------------------------------------
// Val: skips leading blanks (space, tab, LF, CR, full-width space), reads as
// much of a number as it can ("12abc" -> 12, "1 2 3" -> 123, "&H1F" -> 31,
// "&O17" -> 15, "1.5e3" -> 1500, "-.5" -> -0.5), 0 when nothing is numeric.
// &H/&O values that fit 16 bits are Integer (so "&HFFFF" -> -1), otherwise Long.
double Val(const QString& s);
// IsNumeric: the whole text (blanks around allowed) is one number: optional
// sign, digits with optional "," group separators, decimal point, exponent,
// or &H/&O forms. Empty text is not numeric.
bool IsNumeric(const QString& s);

// ---- printing ---------------------------------------------------------------
// CStr as the runtime prints: Single up to 7 significant digits, Double up to
// 15, E notation beyond ("1E+16", "1.5E-05"), no leading zero lost ("0.1"),
// negative zero prints "0". Booleans print "True"/"False".
QString CStr(double v);
QString CStr(float v);
QString CStr(int32_t v);
QString CStr(int64_t v);
QString CStr(uint32_t v);
QString CStr(bool v);
// Other integer types (qsizetype, long long, unsigned, size_t) print as they are.
template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
QString CStr(T v)
{
    return QString::number(v);
}
// Str: as CStr with a leading blank for values >= 0.
QString Str(double v);
QString Str(float v);
QString Str(int32_t v);
QString Str(int64_t v);
QString Str(uint32_t v);
template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
QString Str(T v)
{
    return v < T(0) ? QString::number(v) : QLatin1Char(' ') + QString::number(v);
}

// Format with the runtime's numeric codes: "0", "00000", "#", "#.#", "#.0",
// "0.00", "0.##", "#,##0", "0%", "0.0E+00", literal text, "\x" escapes,
// quoted literals, and ";"-separated sections (positive;negative;zero).
// An empty format prints as CStr. Rounding is half away from zero as the
// runtime's Format does.
QString Format(double v, const QString& fmt = QString());
QString Format(float v, const QString& fmt = QString());
QString Format(int32_t v, const QString& fmt = QString());
QString Format(int64_t v, const QString& fmt = QString());
QString Format(uint32_t v, const QString& fmt = QString());
template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
QString Format(T v, const QString& fmt = QString())
{
    return fmt.isEmpty() ? QString::number(v) : Format(double(v), fmt);
}
// A numeric text formats as its number; other text comes back unchanged
// (with "@"/">"/"<" handled).
QString Format(const QString& v, const QString& fmt = QString());
// Date and time codes: yyyy yy m mm mmm mmmm d dd ddd dddd h hh n nn s ss
// AM/PM am/pm, "/" ":" and literal text; "m" after "h"/"hh" means minutes.
// Named formats "General Date", "Long Date", "Short Date", "Long Time",
// "Short Time".
QString Format(const QDateTime& v, const QString& fmt = QString());
QString Format(const QDate& v, const QString& fmt = QString());
QString Format(const QTime& v, const QString& fmt = QString());

// Hex of the value as stored: Integer "FFFF" for -1, Long "FFFFFFFF".
QString Hex(int16_t v);
QString Hex(int32_t v);
QString Hex(uint32_t v);
QString Hex(double v); // rounds to Long first (error 6 out of range)
QString Oct(int32_t v);

// ---- random numbers (the runtime's own generator) --------------------------
// Rnd(): next number in [0, 1). Rnd(n < 0): the same number for the same n
// (reseeds from n). Rnd(0): the last number again.
float Rnd(float n = 1.0f);
// Randomize(seed): mixes the seed into the generator as the runtime does;
// Randomize() uses the timer.
void Randomize(double seed);
void Randomize();
// Restores the generator's start state (as at program start).
void ResetRnd();

// ---- colours ----------------------------------------------------------------
// COLORREF layout 0x00BBGGRR. VB system colours (0x80000000 | index) are
// accepted by toQColor and resolved from the application palette.
using COLORREF = uint32_t;
// Components are clamped to 0..255.
inline int32_t RGB(int r, int g, int b)
{
    auto c = [](int x) { return x < 0 ? 0 : (x > 255 ? 255 : x); };
    return int32_t(uint32_t(c(r)) | (uint32_t(c(g)) << 8) | (uint32_t(c(b)) << 16));
}
inline int RedOf(uint32_t c) { return int(c & 0xFF); }
inline int GreenOf(uint32_t c) { return int((c >> 8) & 0xFF); }
inline int BlueOf(uint32_t c) { return int((c >> 16) & 0xFF); }
// Opaque colour; system colours resolve through the palette.
QColor toQColor(uint32_t colorref);
// Alpha is dropped.
uint32_t fromQColor(const QColor& c);
// True for VB system colours (0x80000000 | index).
inline bool isSystemColor(uint32_t c) { return (c & 0xFF000000u) == 0x80000000u; }

} // namespace vb
