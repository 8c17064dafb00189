#pragma once
// The runtime's string functions on QString (UTF-16 like the original, so
// lengths and positions count as the original counted). Positions are
// 1-based; bad arguments raise the runtime's error 5 as the original did.
#include <cstdint>

#include <QString>
#include <QStringList>

namespace vb {

enum CompareMethod : int { vbBinaryCompare = 0, vbTextCompare = 1 };

enum StrConvFlags : int {
    vbUpperCase = 1,
    vbLowerCase = 2,
    vbProperCase = 3,
    vbWide = 4,      // ASCII and half-width katakana -> full-width
    vbNarrow = 8,    // full-width ASCII and katakana -> half-width
    vbKatakana = 16, // hiragana -> katakana
    vbHiragana = 32, // katakana -> hiragana
};

// Left/Right: n < 0 is error 5; n beyond the length gives the whole string.
QString Left(const QString& s, int32_t n);
QString Right(const QString& s, int32_t n);
// Mid: start < 1 or len < 0 is error 5; len < 0 omitted means "to the end".
QString Mid(const QString& s, int32_t start);
QString Mid(const QString& s, int32_t start, int32_t len);
// Mid statement: overwrites characters in place, never changing the length.
void MidAssign(QString& s, int32_t start, const QString& repl, int32_t len = -1);
inline int32_t Len(const QString& s) { return int32_t(s.size()); }

// InStr: 1-based position or 0; start < 1 is error 5; an empty find gives
// start (0 when start is beyond the end).
int32_t InStr(const QString& s, const QString& find, CompareMethod cmp = vbBinaryCompare);
int32_t InStr(int32_t start, const QString& s, const QString& find,
              CompareMethod cmp = vbBinaryCompare);
// InStrRev: searches backward from start (-1 = end); start 0 or < -1 is error 5.
int32_t InStrRev(const QString& s, const QString& find, int32_t start = -1,
                 CompareMethod cmp = vbBinaryCompare);

// Trim removes blanks: space and, as the Japanese runtime did, the
// full-width space U+3000.
QString Trim(const QString& s);
QString LTrim(const QString& s);
QString RTrim(const QString& s);

// Replace from position start (the result starts there, as the runtime's
// does), at most count replacements (-1 = all). An empty find returns the
// text from start unchanged.
QString Replace(const QString& s, const QString& find, const QString& repl, int32_t start = 1,
                int32_t count = -1, CompareMethod cmp = vbBinaryCompare);
// Split: empty text gives an empty list (UBound -1); an empty delimiter gives
// the whole text as one element; limit -1 = no limit.
QStringList Split(const QString& s, const QString& delim = QStringLiteral(" "),
                  int32_t limit = -1, CompareMethod cmp = vbBinaryCompare);
QString Join(const QStringList& parts, const QString& delim = QStringLiteral(" "));
int32_t StrComp(const QString& a, const QString& b, CompareMethod cmp = vbBinaryCompare);

QString UCase(const QString& s);
QString LCase(const QString& s);
QString Space(int32_t n);                 // n < 0 is error 5
QString String(int32_t n, const QString& ch); // first character of ch; empty is error 5
QString String(int32_t n, int32_t charCode); // CP932 code as Chr takes it
QString StrReverse(const QString& s);

// StrConv with the flags above (combinations such as vbWide | vbKatakana
// work); voiced marks combine/split (ｶﾞ <-> ガ, ﾊﾟ <-> パ, ｳﾞ <-> ヴ).
// An unknown flag combination is error 5.
QString StrConv(const QString& s, int conversion);

// Chr takes a CP932 code (0-255 single byte, a double-byte code such as
// &H82A0, or its signed 16-bit form -32096); an unmapped code gives "?".
// Codes outside -32768..65535 are error 5.
QString Chr(int32_t code);
// Asc: CP932 code of the first character as a signed 16-bit value
// (Asc("あ") = -32096); "?" (63) when it has no CP932 code; empty is error 5.
int16_t Asc(const QString& s);
QString ChrW(int32_t code); // UTF-16 unit; error 5 out of -32768..65535
int32_t AscW(const QString& s);
// LenB: length of the text in CP932 bytes.
int32_t LenB(const QString& s);
// LeftB/MidB/RightB count CP932 bytes and never split a double-byte
// character (a cut inside one drops the whole character).
QString LeftB(const QString& s, int32_t nbytes);

// Like operator with "?", "*", "#", [charlist], [!charlist].
bool Like(const QString& s, const QString& pattern);

} // namespace vb
