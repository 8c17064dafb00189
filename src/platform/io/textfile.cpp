/*
 * Reads and writes text in the manner of VB's Line Input #, Input #, Print # and Write #, with
 * CP932 as the byte encoding. The reader holds the whole file in memory and moves one position
 * through it, so line and field reads can be mixed; its errors all go through fail(), which throws
 * or only sets a flag. The writer gathers bytes in a buffer that put() alone fills, hands them to
 * a SafeFile in portions, and replaces the target only in commit(). A writer dropped before that
 * leaves the old file as it was.
 */
#include "platform/io/textfile.h"

#include <cmath>
#include <limits>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/io/file_errors.h"
#include "platform/io/safe_file.h"
#include "platform/vb/cp932.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"

namespace platform {

namespace {

constexpr int kZoneWidth = 14;
// A threshold, not a cap: each piece is appended whole before the size is compared, so the buffer
// can pass it.
constexpr qsizetype kFlushAt = 64 * 1024;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

} // namespace

// Up to 7 digits the value is narrowed to float first, so a Single of 0.1 does not show the digits
// that widening to double added. 0.5 becomes ".5" and -0.5 becomes "-.5".
QString formatVbNumber(double value, int significantDigits)
{
    QString s = significantDigits <= 7 ? vb::CStr(float(value)) : vb::CStr(value);
    // Print and Write show no zero before the point.
    if (s.startsWith(QStringLiteral("0.")))
        s.remove(0, 1);
    else if (s.startsWith(QStringLiteral("-0.")))
        s.remove(1, 1);
    return s;
}

// ---------------------------------------------------------------- reader

TextReader::TextReader() = default;
TextReader::~TextReader() = default;
TextReader::TextReader(TextReader&&) noexcept = default;
TextReader& TextReader::operator=(TextReader&&) noexcept = default;

QByteArray readWholeFile(const QString& path, qint64 limit)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw vb::RuntimeError(vb::ErrFileNotFound);
    // Checked before opening: a pipe would block the open, a device never end.
    if (!info.isFile())
        throw RefusedFile(vb::ErrPathFileAccess,
                          QStringLiteral("「%1」は通常のファイルではないため読み込みません。").arg(path));
    const auto tooLarge = [&] {
        return RefusedFile(vb::ErrPathFileAccess, QStringLiteral("「%1」は大きすぎるため読み込みません（%2 MB まで）。")
                                                      .arg(path)
                                                      .arg(limit / (1024 * 1024)));
    };
    if (info.size() > limit)
        throw tooLarge();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        io_detail::throwOpenError(path, f);
    // A file that grew since the check is held to the same limit.
    QByteArray bytes;
    // The size is only a hint for the allocation; the loop reads until a chunk comes back empty.
    bytes.reserve(qsizetype(info.size()));
    for (;;) {
        const QByteArray chunk = f.read(64 * 1024);
        // Tested before the empty check, because a failed read also gives an empty chunk and would
        // pass for the end of the file.
        if (f.error() != QFileDevice::NoError)
            throw vb::RuntimeError(vb::ErrDeviceIO);
        if (chunk.isEmpty())
            return bytes;
        bytes += chunk;
        if (bytes.size() > limit)
            throw tooLarge();
    }
}

TextReader TextReader::openFile(const QString& path)
{
    return fromBytes(readWholeFile(path));
}

// Only one mark at the very end is dropped; a 0x1A further in stays as data.
TextReader TextReader::fromBytes(const QByteArray& data)
{
    TextReader r;
    r.data_ = data;
    // A DOS end-of-file mark ends the text.
    if (r.data_.endsWith('\x1a'))
        r.data_.chop(1);
    return r;
}

void TextReader::fail(int number)
{
    // Set before the throw, so the failure stays recorded either way. Without throwing, control
    // returns to the caller, which is why callers return an empty or zero value right after.
    failed_ = true;
    if (throwOnError_)
        throw vb::RuntimeError(number);
}

// CR LF, a lone CR and a lone LF each end a line and are left out of the result. "a\r\n\nb" gives
// "a", "" and "b"; the last line needs no line break.
QByteArray TextReader::lineInputBytes()
{
    if (atEnd()) {
        fail(vb::ErrInputPastEnd);
        return {};
    }
    const char* b = data_.constData();
    qsizetype n = data_.size();
    qsizetype start = qsizetype(pos_);
    qsizetype i = start;
    while (i < n && !isLineEnd(b[i]))
        ++i;
    QByteArray line(b + start, i - start);
    if (i < n) {
        if (b[i] == '\r' && i + 1 < n && b[i + 1] == '\n')
            i += 2;
        else
            ++i;
    }
    pos_ = i;
    return line;
}

QString TextReader::lineInput()
{
    return vb::fromCp932(lineInputBytes());
}

bool TextReader::readLine(QString& line)
{
    if (atEnd())
        return false;
    line = lineInput();
    return true;
}

// One Input # field. In number mode an unquoted field also ends at a blank.
bool TextReader::fieldBytes(QByteArray& out, bool& quoted, bool number)
{
    out.clear();
    quoted = false;
    const char* b = data_.constData();
    const qsizetype n = data_.size();
    qsizetype i = qsizetype(pos_);
    // Line breaks are not skipped here: one met at once makes an empty field, and is then consumed
    // below.
    while (i < n && isBlank(b[i]))
        ++i;
    if (i >= n) {
        pos_ = n;
        fail(vb::ErrInputPastEnd);
        return false;
    }
    if (b[i] == '"') {
        quoted = true;
        qsizetype s = ++i;
        // A quoted field may hold commas and blanks, but a missing closing quote ends it at the
        // line break.
        while (i < n && b[i] != '"' && !isLineEnd(b[i]))
            ++i;
        out = QByteArray(b + s, i - s);
        if (i < n && b[i] == '"')
            ++i;
        // Whatever follows the closing quote up to the separator is dropped.
        while (i < n && b[i] != ',' && !isLineEnd(b[i]))
            ++i;
    } else {
        qsizetype s = i;
        // With "12 34,5" number mode yields 12, then 34, then 5; string mode yields "12 34", then
        // "5".
        while (i < n && b[i] != ',' && !isLineEnd(b[i]) && !(number && isBlank(b[i])))
            ++i;
        qsizetype e = i;
        while (e > s && isBlank(b[e - 1]))
            --e;
        out = QByteArray(b + s, e - s);
        while (i < n && isBlank(b[i]))
            ++i;
    }
    // One separator at most is consumed, so "a,,b" gives an empty field in the middle. CR LF
    // counts as one.
    if (i < n && b[i] == ',') {
        ++i;
    } else if (i < n && isLineEnd(b[i])) {
        if (b[i] == '\r' && i + 1 < n && b[i + 1] == '\n')
            i += 2;
        else
            ++i;
    }
    pos_ = i;
    return true;
}

QString TextReader::inputString()
{
    QByteArray f;
    bool quoted = false;
    if (!fieldBytes(f, quoted, false))
        return {};
    return vb::fromCp932(f);
}

double TextReader::toDouble(const QByteArray& field, bool quoted)
{
    QByteArray t = field.trimmed();
    // Only unquoted marks have a value; a quoted "#TRUE#" falls through to the type mismatch
    // below.
    if (!quoted) {
        QByteArray u = t.toUpper();
        if (u == "#TRUE#")
            return -1;
        if (u == "#FALSE#" || u == "#NULL#")
            return 0;
    }
    if (t.isEmpty())
        return 0;
    char c = t[0];
    bool startsNumeric = (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == '&';
    if (!startsNumeric) {
        fail(vb::ErrTypeMismatch);
        return 0;
    }
    double v = 0;
    try {
        v = vb::Val(QString::fromLatin1(t));
    } catch (const vb::RuntimeError& e) { // e.g. "1E999": overflow
        fail(e.number());
        return 0;
    }
    if (!std::isfinite(v)) {
        fail(vb::ErrOverflow);
        return 0;
    }
    return v;
}

double TextReader::inputDouble()
{
    QByteArray f;
    bool quoted = false;
    if (!fieldBytes(f, quoted, true))
        return 0;
    return toDouble(f, quoted);
}

float TextReader::inputSingle()
{
    double v = inputDouble();
    // Compared as double, since converting a value outside float's range is undefined.
    if (std::fabs(v) > double(std::numeric_limits<float>::max())) {
        fail(vb::ErrOverflow);
        return 0;
    }
    return float(v);
}

int16_t TextReader::inputInteger()
{
    double v = inputDouble();
    double r = vb::RoundEven(v);
    // The range is tested after rounding: 32767.4 becomes 32767 and passes, 32767.5 becomes 32768
    // and overflows. The field is already consumed when this fails.
    if (!(r >= -32768.0 && r <= 32767.0)) {
        fail(vb::ErrOverflow);
        return 0;
    }
    return int16_t(r);
}

int32_t TextReader::inputLong()
{
    double v = inputDouble();
    double r = vb::RoundEven(v);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) {
        fail(vb::ErrOverflow);
        return 0;
    }
    return int32_t(r);
}

bool TextReader::inputBoolean()
{
    return inputDouble() != 0;
}

// ---------------------------------------------------------------- writer

TextWriter::TextWriter() = default;

TextWriter::~TextWriter()
{
    if (file_ && open_)
        file_->cancel();
}

TextWriter::TextWriter(TextWriter&& o) noexcept
{
    *this = std::move(o);
}

TextWriter& TextWriter::operator=(TextWriter&& o) noexcept
{
    if (this == &o)
        return *this;
    // The file this writer held is given up uncommitted before the other's takes its place.
    if (file_ && open_)
        file_->cancel();
    file_ = std::move(o.file_);
    out_ = std::move(o.out_);
    column_ = o.column_;
    fieldOpen_ = o.fieldOpen_;
    memory_ = o.memory_;
    open_ = o.open_;
    // The source is closed, so a later put() on it throws.
    o.open_ = false;
    return *this;
}

TextWriter TextWriter::createFile(const QString& path)
{
    TextWriter w;
    auto f = std::make_unique<SafeFile>(path);
    f->create();
    w.file_ = std::move(f);
    w.open_ = true;
    return w;
}

// The old content is copied into the new temporary file, so the original stays untouched until
// commit(). A missing file starts empty.
TextWriter TextWriter::appendFile(const QString& path)
{
    QByteArray old;
    if (QFileInfo(path).isFile()) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            io_detail::throwOpenError(path, f);
        old = f.readAll();
    }
    TextWriter w = createFile(path);
    w.put(old);
    return w;
}

TextWriter TextWriter::toMemory()
{
    TextWriter w;
    w.memory_ = true;
    w.open_ = true;
    return w;
}

void TextWriter::put(const QByteArray& bytes)
{
    if (!open_)
        throw vb::RuntimeError(vb::ErrBadFileNameOrNumber);
    out_ += bytes;
    qsizetype lastEnd = bytes.lastIndexOf('\n');
    // Columns count bytes, so a double-byte character takes two. After "ab\r\ncde" the column is 7
    // - 3 - 1 = 3; without a line break the length is added.
    column_ = lastEnd >= 0 ? int(bytes.size() - lastEnd - 1) : column_ + int(bytes.size());
    if (!memory_ && out_.size() >= kFlushAt) {
        try {
            file_->writeAll(out_);
        } catch (...) {
            // Closes the writer, so later output throws instead of continuing after a gap.
            cancel();
            throw;
        }
        out_.clear();
    }
}

void TextWriter::printText(const QString& text)
{
    put(vb::toCp932(text));
}

void TextWriter::printNumber(double value)
{
    QString s = formatVbNumber(value, 15);
    // The sign position is a blank for non-negative numbers, and a blank always follows: 5 prints
    // as " 5 ", -5 as "-5 ".
    put(vb::toCp932((s.startsWith(u'-') ? QString() : QStringLiteral(" ")) + s + u' '));
}

void TextWriter::printSingle(float value)
{
    QString s = formatVbNumber(double(value), 7);
    put(vb::toCp932((s.startsWith(u'-') ? QString() : QStringLiteral(" ")) + s + u' '));
}

void TextWriter::nextZone()
{
    // Always moves on by at least one blank: column 13 goes to 14, and column 14 to 28.
    int target = (column_ / kZoneWidth + 1) * kZoneWidth;
    put(QByteArray(target - column_, ' '));
}

void TextWriter::newLine()
{
    put(QByteArrayLiteral("\r\n"));
    fieldOpen_ = false;
}

void TextWriter::printLine(const QString& text)
{
    printText(text);
    newLine();
}

// Called before each Write # field, so the comma falls only between fields; newLine() resets it
// for the next record.
void TextWriter::fieldSeparator()
{
    if (fieldOpen_)
        put(QByteArrayLiteral(","));
    fieldOpen_ = true;
}

void TextWriter::writeString(const QString& text)
{
    fieldSeparator();
    put('"' + vb::toCp932(text) + '"');
}

void TextWriter::writeNumber(double value)
{
    fieldSeparator();
    put(formatVbNumber(value, 15).toLatin1());
}

void TextWriter::writeSingle(float value)
{
    fieldSeparator();
    put(formatVbNumber(double(value), 7).toLatin1());
}

void TextWriter::writeBoolean(bool value)
{
    fieldSeparator();
    put(value ? QByteArrayLiteral("#TRUE#") : QByteArrayLiteral("#FALSE#"));
}

void TextWriter::writeNull()
{
    fieldSeparator();
    put(QByteArrayLiteral("#NULL#"));
}

void TextWriter::endWrite()
{
    newLine();
}

void TextWriter::writeRawBytes(const QByteArray& bytes)
{
    put(bytes);
}

QByteArray TextWriter::data() const
{
    // A file writer's buffer holds only the part not yet flushed, so it is not offered as the
    // content.
    return memory_ ? out_ : QByteArray();
}

void TextWriter::commit()
{
    // A memory writer has nothing to replace; it stays open and keeps its data.
    if (memory_)
        return;
    if (!open_ || !file_)
        throw vb::RuntimeError(vb::ErrBadFileNameOrNumber);
    // Closed before the attempt, so a second commit() throws whether or not this one succeeds.
    open_ = false;
    try {
        // The remainder below the flush threshold must reach the file before the rename.
        file_->writeAll(out_);
        out_.clear();
        file_->commit();
    } catch (...) {
        file_->cancel();
        out_.clear();
        throw;
    }
}

// After a successful commit() this no longer touches the file. For a memory writer it discards the
// collected data.
void TextWriter::cancel()
{
    if (file_ && open_)
        file_->cancel();
    open_ = false;
    out_.clear();
}

} // namespace platform
