#pragma once
// The Japanese Windows code page (CP932, Microsoft's Shift_JIS with the NEC
// and IBM extensions) at every file boundary. Characters it cannot hold
// become "?" as Windows does; "～" is U+FF5E, "\" is 0x5C. Table-driven after
// the first use, so short strings cost no converter set-up.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QString>

namespace vb {

QByteArray toCp932(const QString& s);
// At most maxBytes bytes; a double-byte character that would not fit is
// dropped whole (never half of it).
QByteArray toCp932(const QString& s, qsizetype maxBytes);

// Bytes that do not form a CP932 character decode as "?" (a lead byte at
// the end, a lead byte with a bad trail byte) or "・" (a well-formed but
// unassigned double-byte code), as Windows decodes them.
QString fromCp932(const QByteArray& bytes);
QString fromCp932(const char* data, qsizetype size);
// A fixed-width text field from a binary record: stops at the first NUL.
QString fromCp932Field(const char* data, qsizetype size);

// Number of bytes the text takes in CP932.
qsizetype cp932Length(const QString& s);
// The longest prefix of s whose CP932 form fits in maxBytes bytes.
QString cutCp932(const QString& s, qsizetype maxBytes);

// True for a byte that starts a double-byte character.
inline bool isCp932LeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// One UTF-16 unit to its CP932 code (0x00-0xFF single byte, else the
// double-byte code); -1 when CP932 has no code for it.
int32_t cp932Encode(char16_t c);
// One CP932 code (single byte or double-byte) to its character; 0xFFFF when
// the code is not assigned.
char16_t cp932Decode(uint16_t code);

} // namespace vb
