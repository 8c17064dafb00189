#pragma once
// Expansion of files packed by the DOS/Windows COMPRESS tool ("SZDD" header,
// LZSS body). Plain files go through unchanged, as the old LZ copy calls did.
#include <cstdint>
#include <QByteArray>
#include <QString>

namespace platform {

// Negative results of the LZ calls, same values as the Windows ones.
enum LzError : int32_t {
    LZERROR_BADINHANDLE = -1,
    LZERROR_BADOUTHANDLE = -2,
    LZERROR_READ = -3,
    LZERROR_WRITE = -4,
    LZERROR_GLOBALLOC = -5,
    LZERROR_BADVALUE = -7,
    LZERROR_UNKNOWNALG = -8,
};

// Size of the "SZDD" header: magic (8), mode (1), last name character (1),
// uncompressed length (4).
constexpr int kLzHeaderSize = 14;

// True when `data` starts with a complete SZDD header.
bool IsLzCompressed(const QByteArray& data);

// Header fields of an SZDD file; ok is false when the header is absent/short.
struct LzHeader {
    bool ok = false;
    char mode = 0;              // 'A' is the only known algorithm
    char missingChar = 0;       // last character of the original name, 0 = unknown
    uint32_t expandedSize = 0;  // as announced by the header
};
LzHeader ReadLzHeader(const QByteArray& data);

// Expands `in` into `out`. An SZDD buffer is decoded (stopping at the
// announced size; a body that ends early gives LZERROR_READ), any other
// buffer is copied as it is. Returns the number of bytes in `out` or an
// LzError. Never reads or writes outside its buffers.
int32_t LzExpandBuffer(const QByteArray& in, QByteArray& out);

// LZOpenFile + LZCopy + LZClose: expands (or copies) `source` to `dest`.
// The result is written to a temporary name beside `dest` and renamed over it.
// Returns the size of `dest` or an LzError: LZERROR_BADINHANDLE when the
// source cannot be opened, LZERROR_BADOUTHANDLE when the destination cannot
// be created, LZERROR_WRITE when writing or renaming fails.
int32_t LzCopyFile(const QString& source, const QString& dest);

// Packs `in` into the SZDD format (what COMPRESS -r writes), storing
// `missingChar` as the last character of the original name (0: none). Any
// input works; LzExpandBuffer gives it back byte for byte.
QByteArray LzCompressBuffer(const QByteArray& in, char missingChar = 0);

// Packs the file `source` into `dest` (temporary name, then renamed), the
// stored character being the last one of the source's name. Returns the
// size of `dest` or an LzError as LzCopyFile does. Stands in for the outside
// COMPRESS program.
int32_t LzCompressFile(const QString& source, const QString& dest);

// The name the expanded file had: "PLAN.QS_" with the stored character 'Z'
// gives "PLAN.QSZ" (case follows the name). A name not ending in '_' or a
// file without the stored character gives the name unchanged. Reads only
// the header of `compressedPath`.
QString LzExpandedName(const QString& compressedPath);

} // namespace platform
