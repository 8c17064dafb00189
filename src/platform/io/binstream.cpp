/*
 * Reads and writes little-endian fields through a buffer, over either a file or a block of memory.
 * Reads copy from cur_ towards end_; when too little is left there, readSlow calls fill for the
 * next piece of the file, and a request beyond size_ ends in fail. Writes gather in buf_, which
 * flushBuffer puts at memPos_ or filePos_, the offset where the buffer starts. A file writer has
 * to end with commit; destroying it while still open cancels the temporary file.
 */
#include "platform/io/binstream.h"

#include <algorithm>
#include <limits>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/io/file_errors.h"
#include "platform/io/safe_file.h"
#include "platform/vb/cp932.h"
#include "platform/vb/error.h"

// Fields are copied byte for byte into float and double, so their sizes must match the 4 and 8
// bytes stored.
static_assert(sizeof(float) == 4 && sizeof(double) == 8, "IEEE single and double expected");
static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<double>::is_iec559);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "The binary streams copy fields as they are: a little-endian target is expected"
#endif

namespace platform {

namespace {

constexpr qint64 kReadChunk = 64 * 1024;
constexpr qint64 kWriteChunk = 64 * 1024;

// Strips spaces and NULs in any mixture from the end; blanks inside the text stay.
QString trimPadding(QString s)
{
    qsizetype n = s.size();
    while (n > 0 && (s[n - 1] == u' ' || s[n - 1] == QChar(0)))
        --n;
    s.truncate(n);
    return s;
}

} // namespace

// ---------------------------------------------------------------- reader

BinaryReader::BinaryReader() = default;
// Defined here because the header only forward-declares QFile, and unique_ptr needs the complete
// type to delete it.
BinaryReader::~BinaryReader() = default;

BinaryReader::BinaryReader(BinaryReader&& o) noexcept
{
    *this = std::move(o);
}

BinaryReader& BinaryReader::operator=(BinaryReader&& o) noexcept
{
    if (this == &o)
        return *this;
    // cur_/end_ point into data_, whose buffer moves along with it.
    qint64 off = o.cur_ ? o.cur_ - o.data_.constData() : 0;
    qint64 len = o.end_ ? o.end_ - o.data_.constData() : 0;
    file_ = std::move(o.file_);
    data_ = std::move(o.data_);
    // The pointers are rebuilt from offsets taken before the move, as the old addresses may no
    // longer belong to this object's data_.
    cur_ = data_.isNull() ? nullptr : data_.constData() + off;
    end_ = data_.isNull() ? nullptr : data_.constData() + len;
    bufStart_ = o.bufStart_;
    size_ = o.size_;
    throwOnError_ = o.throwOnError_;
    failed_ = o.failed_;
    o.cur_ = o.end_ = nullptr;
    o.size_ = o.bufStart_ = 0;
    return *this;
}

BinaryReader BinaryReader::openFile(const QString& path)
{
    auto f = std::make_unique<QFile>(path);
    // Checked before opening: a pipe would block the open, a device never end.
    const QFileInfo info(path);
    if (info.exists() && !info.isDir() && !info.isFile())
        throw vb::RuntimeError(vb::ErrPathFileAccess, QStringLiteral("「%1」は通常のファイルではありません").arg(path));
    if (info.isDir() || !f->open(QIODevice::ReadOnly))
        io_detail::throwOpenError(path, *f);
    BinaryReader r;
    // The size is taken once, and later bounds checks rely on it: growth of the file goes unseen,
    // and shrinking shows up as a failed fill.
    r.size_ = f->size();
    r.file_ = std::move(f);
    r.data_.reserve(kReadChunk);
    // An empty but non-null buffer makes pos() 0, and the first read finds cur_ == end_ and fills.
    r.cur_ = r.end_ = r.data_.constData();
    return r;
}

BinaryReader BinaryReader::fromBytes(const QByteArray& data)
{
    BinaryReader r;
    r.data_ = data;
    r.size_ = data.size();
    r.cur_ = r.data_.constData();
    r.end_ = r.cur_ + r.size_;
    return r;
}

qint64 BinaryReader::pos() const
{
    // For a memory source bufStart_ stays 0, so the pointer offset alone is the position.
    return bufStart_ + (cur_ ? cur_ - data_.constData() : 0);
}

void BinaryReader::fail()
{
    failed_ = true;
    // Park at the end so that a reader that goes on reads nothing more.
    if (file_) {
        // With an empty buffer starting at size_, pos() equals size_ and remaining() is 0.
        bufStart_ = size_;
        data_.clear();
        cur_ = end_ = data_.constData();
    } else {
        cur_ = end_;
    }
    if (throwOnError_)
        throw vb::RuntimeError(vb::ErrInputPastEnd);
}

// Refills the file buffer from the current position; false at the end or on
// a read error.
bool BinaryReader::fill()
{
    if (!file_)
        return false;
    // The position must be taken before data_ is resized, because pos() depends on cur_ and the
    // old buffer. A 100000-byte file read in sequence fills 65536 bytes, then 34464.
    qint64 at = pos();
    if (at >= size_)
        return false;
    if (!file_->seek(at))
        return false;
    data_.resize(qsizetype(std::min(kReadChunk, size_ - at)));
    qint64 got = file_->read(data_.data(), data_.size());
    if (got <= 0) {
        data_.clear();
        cur_ = end_ = data_.constData();
        bufStart_ = at;
        return false;
    }
    // A short read is accepted: the buffer shrinks to what arrived, and readSlow asks again for
    // the rest.
    data_.resize(qsizetype(got));
    bufStart_ = at;
    cur_ = data_.constData();
    end_ = cur_ + got;
    return true;
}

void BinaryReader::readSlow(void* dst, qint64 n)
{
    auto* out = static_cast<char*>(dst);
    // The whole request is checked first, so asking for 8 bytes with 5 left copies none of them:
    // the destination is zeroed and the reader parks at the end.
    if (n < 0 || n > remaining()) {
        std::memset(out, 0, std::size_t(std::max<qint64>(n, 0)));
        fail();
        return;
    }
    while (n > 0) {
        if (cur_ == end_ && !fill()) {
            // Zeroes only the part not yet delivered; out has already moved past the bytes copied
            // before.
            std::memset(out, 0, std::size_t(n));
            fail(); // the file shrank or could not be read
            return;
        }
        qint64 k = std::min<qint64>(n, end_ - cur_);
        std::memcpy(out, cur_, std::size_t(k));
        cur_ += k;
        out += k;
        n -= k;
    }
}

void BinaryReader::readRaw(void* dst, qint64 count)
{
    // An empty list's array may have no storage at all.
    if (count == 0)
        return;
    // A negative count would pass the first comparison, so it is sent on to readSlow, which fails
    // it.
    if (end_ - cur_ >= count && count > 0) {
        std::memcpy(dst, cur_, std::size_t(count));
        cur_ += count;
    } else {
        readSlow(dst, count);
    }
}

QByteArray BinaryReader::readBytes(qint64 count)
{
    // Checked before the allocation, so a damaged count cannot request a huge array.
    if (count < 0 || count > remaining()) {
        fail();
        return {};
    }
    QByteArray b(qsizetype(count), Qt::Uninitialized);
    readSlow(b.data(), count);
    if (failed_ && !throwOnError_)
        b.fill(0);
    return b;
}

QByteArray BinaryReader::readCountedBytes()
{
    bool wasFailed = failed_;
    uint16_t n = readUInt16();
    // Stops only when reading the count itself failed just now; a failure flag left from an
    // earlier read does not block this one.
    if (failed_ && !wasFailed)
        return {};
    return readBytes(n);
}

QString BinaryReader::readText()
{
    return vb::fromCp932(readCountedBytes());
}

QString BinaryReader::readFixedText(int byteCount, bool trimTrailing)
{
    if (byteCount < 0) {
        fail();
        return {};
    }
    QByteArray b = readBytes(byteCount);
    // Decoding comes before trimming, so padding is removed as whole characters, not as bytes.
    QString s = vb::fromCp932(b);
    return trimTrailing ? trimPadding(s) : s;
}

void BinaryReader::skip(qint64 count)
{
    // Unlike seek, skipping past the end fails at once; the check also keeps pos() + count from
    // overflowing.
    if (count < 0 || count > remaining()) {
        fail();
        return;
    }
    seek(pos() + count);
}

void BinaryReader::seek(qint64 p)
{
    // The position stays where it was, unlike after fail(), which parks at the end.
    if (p < 0) {
        failed_ = true;
        if (throwOnError_)
            throw vb::RuntimeError(vb::ErrBadRecordNumber);
        return;
    }
    if (!file_) {
        if (data_.isNull()) {
            // An empty reader: only position 0 exists; keep the pointers null.
            return;
        }
        cur_ = data_.constData() + std::min<qint64>(p, data_.size());
        // Past the end: remember nothing more, reads fail at the end anyway.
        return;
    }
    qint64 bufLen = end_ - data_.constData();
    // A target inside the buffer, its end included, just moves cur_. With bufStart_ 65536 and
    // 34464 bytes held, positions 65536 to 100000 need no new read.
    if (p >= bufStart_ && p <= bufStart_ + bufLen) {
        cur_ = data_.constData() + (p - bufStart_);
        return;
    }
    // Outside the buffer: drop it; the next read refills from p.
    data_.clear();
    cur_ = end_ = data_.constData();
    bufStart_ = std::min(p, size_);
}

int32_t BinaryReader::readListHeader(qint64 bytesEach)
{
    bool wasFailed = failed_;
    int16_t dims = readInteger();
    int32_t count = readLong();
    int32_t lower = readLong();
    if (failed_ && !wasFailed)
        return 0;
    // The count is checked against the remaining data before the caller sizes an array by it: 1000
    // elements of 8 bytes need at least 8000 bytes after the header.
    if (dims != 1 || lower != 0 || !canHold(count, bytesEach)) {
        fail();
        return 0;
    }
    return count;
}

bool BinaryReader::canHold(qint64 count, qint64 bytesEach) const
{
    if (count < 0 || bytesEach < 0)
        return false;
    // Returning here also avoids dividing by zero; with no minimum element size, any non-negative
    // count passes.
    if (bytesEach == 0 || count == 0)
        return true;
    // Dividing instead of multiplying rules out overflow. With 100 bytes left and 8 each, 12 items
    // pass and 13 do not.
    return count <= remaining() / bytesEach;
}

void BinaryReader::requireCount(qint64 count, qint64 bytesEach)
{
    if (!canHold(count, bytesEach))
        fail();
}

// ---------------------------------------------------------------- writer

BinaryWriter::BinaryWriter() = default;

BinaryWriter::~BinaryWriter()
{
    if (file_ && open_)
        file_->cancel();
}

BinaryWriter::BinaryWriter(BinaryWriter&& o) noexcept
{
    *this = std::move(o);
}

BinaryWriter& BinaryWriter::operator=(BinaryWriter&& o) noexcept
{
    if (this == &o)
        return *this;
    // An unfinished file of this writer is abandoned before the other's takes its place.
    if (file_ && open_)
        file_->cancel();
    file_ = std::move(o.file_);
    mem_ = std::move(o.mem_);
    memPos_ = o.memPos_;
    buf_ = std::move(o.buf_);
    bufLen_ = o.bufLen_;
    bufCap_ = o.bufCap_;
    filePos_ = o.filePos_;
    memory_ = o.memory_;
    open_ = o.open_;
    error_ = o.error_;
    // The source is closed with no buffer capacity, so its destructor cancels nothing and a later
    // non-empty write reaches writeSlow, which throws.
    o.open_ = false;
    o.bufLen_ = o.bufCap_ = 0;
    return *this;
}

BinaryWriter BinaryWriter::createFile(const QString& path)
{
    BinaryWriter w;
    auto f = std::make_unique<SafeFile>(path);
    f->create();
    w.file_ = std::move(f);
    w.buf_ = std::make_unique<char[]>(std::size_t(kWriteChunk));
    w.bufCap_ = kWriteChunk;
    w.open_ = true;
    return w;
}

BinaryWriter BinaryWriter::toMemory()
{
    BinaryWriter w;
    w.memory_ = true;
    w.buf_ = std::make_unique<char[]>(std::size_t(kWriteChunk));
    w.bufCap_ = kWriteChunk;
    w.open_ = true;
    return w;
}

bool BinaryWriter::isOpen() const
{
    return open_;
}

void BinaryWriter::flushBuffer()
{
    if (bufLen_ == 0)
        return;
    if (memory_) {
        qint64 end = memPos_ + bufLen_;
        // Grows only when the buffer ends past the data, so overwriting 4 bytes at offset 10 of
        // 100 keeps the other 96.
        if (end > mem_.size())
            mem_.resize(qsizetype(end), '\0');
        std::memcpy(mem_.data() + memPos_, buf_.get(), std::size_t(bufLen_));
        memPos_ = end;
    } else {
        if (!open_ || !file_)
            throw vb::RuntimeError(vb::ErrBadFileNameOrNumber);
        try {
            file_->writeAll(buf_.get(), bufLen_);
        } catch (...) {
            // The failure is remembered for seek, and the buffer is emptied so that these bytes
            // are not written again.
            error_ = true;
            bufLen_ = 0;
            throw;
        }
        filePos_ += bufLen_;
    }
    bufLen_ = 0;
}

void BinaryWriter::writeSlow(const void* src, qint64 n)
{
    if (!open_)
        throw vb::RuntimeError(vb::ErrBadFileNameOrNumber);
    const char* in = static_cast<const char*>(src);
    while (n > 0) {
        // The buffer is flushed only when more bytes are waiting, so it may stay completely full
        // until the next write, seek or commit.
        if (bufLen_ == bufCap_)
            flushBuffer();
        qint64 k = std::min(n, bufCap_ - bufLen_);
        std::memcpy(buf_.get() + bufLen_, in, std::size_t(k));
        bufLen_ += k;
        in += k;
        n -= k;
    }
}

void BinaryWriter::writeRaw(const void* src, qint64 count)
{
    if (count <= 0)
        return;
    if (bufCap_ - bufLen_ >= count) {
        std::memcpy(buf_.get() + bufLen_, src, std::size_t(count));
        bufLen_ += count;
    } else {
        writeSlow(src, count);
    }
}

void BinaryWriter::writeBytes(const QByteArray& bytes)
{
    writeRaw(bytes.constData(), bytes.size());
}

void BinaryWriter::writeCountedBytes(const QByteArray& bytes)
{
    // Checked before the count goes out, so an oversized text leaves no partial field behind.
    if (bytes.size() > 0xFFFF)
        throw vb::RuntimeError(vb::ErrOverflow);
    writeUInt16(uint16_t(bytes.size()));
    writeBytes(bytes);
}

void BinaryWriter::writeText(const QString& text)
{
    writeCountedBytes(vb::toCp932(text));
}

void BinaryWriter::writeFixedText(const QString& text, int byteCount)
{
    if (byteCount <= 0)
        return;
    QByteArray b = vb::toCp932(text, byteCount);
    // Also fills the byte left when the cut would split a character: three double-byte characters
    // in 5 bytes become two characters and one space.
    if (b.size() < byteCount)
        b.append(byteCount - b.size(), ' ');
    writeBytes(b);
}

qint64 BinaryWriter::pos() const
{
    // The buffer's starting offset plus what waits in it, so the position includes bytes not yet
    // flushed.
    return (memory_ ? memPos_ : filePos_) + bufLen_;
}

qint64 BinaryWriter::size() const
{
    if (memory_)
        return std::max<qint64>(mem_.size(), memPos_ + bufLen_);
    const qint64 written = file_ ? file_->size() : 0;
    // After seeking back the buffer may lie inside what is already written, so the larger end
    // counts, not the sum.
    return std::max(written, filePos_ + bufLen_);
}

void BinaryWriter::seek(qint64 p)
{
    if (p < 0)
        throw vb::RuntimeError(vb::ErrBadRecordNumber);
    if (!open_)
        throw vb::RuntimeError(vb::ErrBadFileNameOrNumber);
    // Pending bytes belong to the old position and must go out before the offset changes.
    flushBuffer();
    if (memory_) {
        if (p > mem_.size())
            mem_.resize(qsizetype(p), '\0');
        memPos_ = p;
        return;
    }
    if (error_)
        throw vb::RuntimeError(file_->errorNumber() ? file_->errorNumber() : int(vb::ErrDeviceIO));
    const qint64 sz = file_->size();
    if (p > sz) {
        // Fill the gap explicitly so the content does not depend on the file system.
        file_->seek(sz);
        filePos_ = sz;
        QByteArray zeros(qsizetype(std::min<qint64>(p - sz, kWriteChunk)), '\0');
        // Moving from a size of 10 to position 70000 writes 65536 zeros, then 4454, and leaves
        // filePos_ at 70000.
        while (filePos_ < p) {
            const qint64 k = std::min<qint64>(p - filePos_, zeros.size());
            try {
                file_->writeAll(zeros.constData(), k);
            } catch (...) {
                error_ = true;
                throw;
            }
            filePos_ += k;
        }
        return;
    }
    file_->seek(p);
    filePos_ = p;
}

QByteArray BinaryWriter::data() const
{
    if (!memory_)
        return {};
    // Being const, this cannot flush; the pending bytes are laid over a copy at memPos_, giving
    // the result a flush would.
    QByteArray out = mem_;
    if (bufLen_ > 0) {
        qint64 end = memPos_ + bufLen_;
        if (end > out.size())
            out.resize(qsizetype(end), '\0');
        std::memcpy(out.data() + memPos_, buf_.get(), std::size_t(bufLen_));
    }
    return out;
}

void BinaryWriter::commit()
{
    if (memory_) {
        // A memory writer stays open, so more can be written after commit.
        flushBuffer();
        return;
    }
    if (!open_ || !file_)
        throw vb::RuntimeError(vb::ErrBadFileNameOrNumber);
    try {
        flushBuffer();
        // Cleared before the file's own commit, so the destructor does not cancel a finished file
        // and a second commit throws.
        open_ = false;
        file_->commit();
    } catch (...) {
        cancel();
        throw;
    }
}

void BinaryWriter::cancel()
{
    // Tests file_ and not open_, because commit has already cleared open_ when its final step
    // fails and it calls this.
    if (file_)
        file_->cancel();
    open_ = false;
    bufLen_ = 0;
}

} // namespace platform
