#pragma once
// Buffered little-endian binary reader and writer, field by field, as the
// drawing and catalogue files are laid out: Integer (int16), Long (int32),
// Single (float), Double, Byte, counted texts (a 16-bit byte count then the
// CP932 bytes), fixed-length blank-padded texts and raw bytes.
//
// Reading never runs past the data: a short or damaged file gives
// vb::RuntimeError(62, "Input past end of file"), or, with
// setThrowOnError(false), a zero/empty value and failed() == true (handy for
// readers that want to check once at the end, and for fuzz targets).
//
// Writing goes to a temporary file in the target's folder that commit()
// renames over the target once every write has reached the disk (SafeFile);
// a writer destroyed without commit(), or any failed write, leaves the old
// file as it was.
//
// Positions are 0-based byte offsets; vbSeek()/vbLoc() give the 1-based
// positions of the Seek statement and function.
#include <cstdint>
#include <cstring>
#include <memory>

#include <QByteArray>
#include <QString>

class QFile;

namespace platform {

class SafeFile;

class BinaryReader {
public:
    BinaryReader(); // empty source: every read fails
    ~BinaryReader();
    BinaryReader(BinaryReader&&) noexcept;
    BinaryReader& operator=(BinaryReader&&) noexcept;
    BinaryReader(const BinaryReader&) = delete;
    BinaryReader& operator=(const BinaryReader&) = delete;

    // Opens a file for reading. Throws vb::RuntimeError: 53 when it does not
    // exist, 75 when it cannot be opened (a folder, no permission).
    static BinaryReader openFile(const QString& path);
    // Reads over bytes held in memory (the reader keeps a shallow copy).
    static BinaryReader fromBytes(const QByteArray& data);

    // Default true: a failed read throws vb::RuntimeError(62). When false a
    // failed read returns 0 / empty, sets failed() and leaves the position at
    // the end of the data.
    void setThrowOnError(bool on) { throwOnError_ = on; }
    bool throwOnError() const { return throwOnError_; }
    bool failed() const { return failed_; }
    void clearFailed() { failed_ = false; }

    int16_t readInteger() { int16_t v; readLe(&v, 2); return v; }
    int32_t readLong() { int32_t v; readLe(&v, 4); return v; }
    float readSingle() { float v; readLe(&v, 4); return v; }
    double readDouble() { double v; readLe(&v, 8); return v; }
    uint8_t readByte() { uint8_t v; readLe(&v, 1); return v; }
    uint16_t readUInt16() { uint16_t v; readLe(&v, 2); return v; }
    uint32_t readUInt32() { uint32_t v; readLe(&v, 4); return v; }
    // A truth value stored as Integer: any non-zero is true.
    bool readBoolean() { return readInteger() != 0; }

    // Counted text: 16-bit byte count (0..65535) then that many CP932 bytes.
    QString readText();
    QByteArray readCountedBytes();
    // Fixed-length text of byteCount CP932 bytes; with trimTrailing the blank
    // padding (spaces and NULs) at the end is removed.
    QString readFixedText(int byteCount, bool trimTrailing = false);
    QByteArray readBytes(qint64 count);
    // Reads exactly count bytes into dst (zero-filled on failure).
    void readRaw(void* dst, qint64 count);
    void skip(qint64 count);

    qint64 pos() const;
    qint64 size() const { return size_; }
    qint64 remaining() const { return size_ - pos(); }
    bool atEnd() const { return pos() >= size_; }
    // Negative positions give vb::RuntimeError(63); a position past the end
    // is allowed, the next read then fails.
    void seek(qint64 pos);
    void vbSeek(qint64 pos1) { seek(pos1 - 1); }
    qint64 vbLoc() const { return pos() + 1; }

    // The 10-byte header of a list that is a field of a record: 16-bit
    // dimension count (1), 32-bit element count, 32-bit lower bound (0).
    // Returns the element count. Another dimension count or lower bound, a
    // negative count, or more elements of at least bytesEach bytes than the
    // rest of the data can hold, fails as a read past the end does (0 back).
    int32_t readListHeader(qint64 bytesEach);

    // True when count items of at least bytesEach bytes can still be in the
    // data (count from a file checked before any allocation). Never overflows.
    bool canHold(qint64 count, qint64 bytesEach) const;
    // Like canHold, but failing as a read past the end does.
    void requireCount(qint64 count, qint64 bytesEach);

private:
    void readLe(void* dst, int n)
    {
        if (end_ - cur_ >= n) {
            std::memcpy(dst, cur_, std::size_t(n)); // the target is little-endian
            cur_ += n;
        } else {
            readSlow(dst, n);
        }
    }
    void readSlow(void* dst, qint64 n);
    bool fill();
    void fail();

    std::unique_ptr<QFile> file_;
    QByteArray data_;     // memory source, or the file's buffer
    const char* cur_ = nullptr;
    const char* end_ = nullptr;
    qint64 bufStart_ = 0; // file offset of data_[0]
    qint64 size_ = 0;
    bool throwOnError_ = true;
    bool failed_ = false;
};

class BinaryWriter {
public:
    BinaryWriter();
    ~BinaryWriter(); // without commit() the target is left untouched
    BinaryWriter(BinaryWriter&&) noexcept;
    BinaryWriter& operator=(BinaryWriter&&) noexcept;
    BinaryWriter(const BinaryWriter&) = delete;
    BinaryWriter& operator=(const BinaryWriter&) = delete;

    // Starts writing a new content for path (a temporary file beside it).
    // Throws vb::RuntimeError: 76 when the folder does not exist, 75 / 70 /
    // 61 when the temporary file cannot be created.
    static BinaryWriter createFile(const QString& path);
    // Collects the bytes in memory; data() returns them.
    static BinaryWriter toMemory();

    void writeInteger(int16_t v) { writeLe(&v, 2); }
    void writeLong(int32_t v) { writeLe(&v, 4); }
    void writeSingle(float v) { writeLe(&v, 4); }
    void writeDouble(double v) { writeLe(&v, 8); }
    void writeByte(uint8_t v) { writeLe(&v, 1); }
    void writeUInt16(uint16_t v) { writeLe(&v, 2); }
    void writeUInt32(uint32_t v) { writeLe(&v, 4); }
    // A truth value as Integer: -1 true, 0 false.
    void writeBoolean(bool v) { writeInteger(v ? int16_t(-1) : int16_t(0)); }

    // The 10-byte header of a list field (see BinaryReader::readListHeader).
    void writeListHeader(int32_t count)
    {
        writeInteger(1);
        writeLong(count);
        writeLong(0);
    }

    // Counted text in CP932. More than 65535 bytes: vb::RuntimeError(6).
    void writeText(const QString& text);
    void writeCountedBytes(const QByteArray& bytes);
    // Exactly byteCount bytes: cut without splitting a double-byte character,
    // padded with spaces.
    void writeFixedText(const QString& text, int byteCount);
    void writeBytes(const QByteArray& bytes);
    void writeRaw(const void* src, qint64 count);

    qint64 pos() const;
    // Moves the write position (e.g. back to a count written as a place
    // holder). Past the end, the gap is filled with zero bytes.
    void seek(qint64 pos);
    void vbSeek(qint64 pos1) { seek(pos1 - 1); }
    qint64 size() const;

    // Memory writer: the bytes written so far.
    QByteArray data() const;

    // Writes the rest and renames the temporary file over the target.
    // Throws vb::RuntimeError (61 disk full, 57 device error, 70 permission)
    // on failure, as every write before does; the old file is kept then and
    // the temporary file is gone. A memory writer only flushes.
    void commit();
    // Drops what was written; the target stays as it was.
    void cancel();
    bool isOpen() const;

private:
    void writeLe(const void* src, int n)
    {
        if (bufCap_ - bufLen_ >= n) {
            std::memcpy(buf_.get() + bufLen_, src, std::size_t(n));
            bufLen_ += n;
        } else {
            writeSlow(src, n);
        }
    }
    void writeSlow(const void* src, qint64 n);
    void flushBuffer();

    std::unique_ptr<SafeFile> file_;
    QByteArray mem_;          // memory target
    qint64 memPos_ = 0;       // memory target: offset where buf_ starts
    std::unique_ptr<char[]> buf_;
    qint64 bufLen_ = 0;
    qint64 bufCap_ = 0;
    qint64 filePos_ = 0;      // file target: offset where buf_ starts
    bool memory_ = false;
    bool open_ = false;
    bool error_ = false;
};

} // namespace platform
