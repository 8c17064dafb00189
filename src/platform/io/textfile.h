#pragma once
// Text files in CP932 as the Line Input #, Input #, Print # and Write #
// statements read and write them.
//
// Reading: lines end at CR LF, LF or CR. Input # fields: blanks before a
// field are skipped; a field in double quotes runs to the next quote (there
// is no escape for a quote inside), anything up to the following comma or
// line end is dropped; an unquoted field runs to the next comma or line end,
// trailing blanks trimmed (a field read as a number also ends at a blank);
// "#TRUE#", "#FALSE#" and "#NULL#" are the literals Write # produces. A DOS
// end-of-file mark (Ctrl+Z) at the very end is not part of the text. Reading past the end gives vb::RuntimeError(62) (or, with
// setThrowOnError(false), an empty value and failed()).
//
// Writing goes to a temporary file that commit() renames over the target
// once all of it has reached the disk (SafeFile); lines end with CR LF.
#include <cstdint>
#include <memory>

#include <QByteArray>
#include <QString>

#include "platform/vb/error.h"

namespace platform {

class SafeFile;

// The largest file the text readers take whole. The data folder's text files
// hold a few kilobytes; this only keeps a wrong file from filling memory.
inline constexpr qint64 kTextFileLimit = 16 * 1024 * 1024;

// A file a whole-file reader will not read: not a regular file (a device, a
// pipe, a folder; a link counts as what it names) or larger than its limit.
// Error 75; the description names the file and says why.
class RefusedFile : public vb::RuntimeError {
public:
    using vb::RuntimeError::RuntimeError;
};

// The bytes of a file, read whole. Throws vb::RuntimeError 53 (missing), 70
// (access refused), 75 (cannot be opened), 57 (read error), or RefusedFile.
QByteArray readWholeFile(const QString& path, qint64 limit = kTextFileLimit);

class TextReader {
public:
    TextReader();
    ~TextReader();
    TextReader(TextReader&&) noexcept;
    TextReader& operator=(TextReader&&) noexcept;

    // Reads the whole file (the text files are small) through readWholeFile
    // and throws as that does.
    static TextReader openFile(const QString& path);
    static TextReader fromBytes(const QByteArray& data);

    void setThrowOnError(bool on) { throwOnError_ = on; }
    bool failed() const { return failed_; }

    // EOF(): nothing left to read (a final line end counts as read).
    bool atEnd() const { return pos_ >= data_.size(); }

    // Line Input #: the next line without its line end.
    QString lineInput();
    // Convenience: false at the end instead of an error.
    bool readLine(QString& line);
    QByteArray lineInputBytes();

    // Input #: the next field as text.
    QString inputString();
    // Input # into a Double: the leading number of the field ("12abc" -> 12,
    // "" -> 0, "#TRUE#" -> -1, "#FALSE#" -> 0); text that does not start
    // with a number gives vb::RuntimeError(13).
    double inputDouble();
    float inputSingle();
    // Rounded halves to even; out of range gives vb::RuntimeError(6).
    int16_t inputInteger();
    int32_t inputLong();
    bool inputBoolean(); // any non-zero number, or #TRUE#

    qint64 pos() const { return pos_; }
    qint64 size() const { return data_.size(); }

private:
    bool fieldBytes(QByteArray& out, bool& quoted, bool number);
    double toDouble(const QByteArray& field, bool quoted);
    void fail(int number);

    QByteArray data_;
    qint64 pos_ = 0;
    bool throwOnError_ = true;
    bool failed_ = false;
};

class TextWriter {
public:
    TextWriter();
    ~TextWriter(); // without commit() the target is left untouched
    TextWriter(TextWriter&&) noexcept;
    TextWriter& operator=(TextWriter&&) noexcept;

    // Open For Output: a new content for path. Throws vb::RuntimeError 76
    // (no folder) or 75/70 (cannot create).
    static TextWriter createFile(const QString& path);
    // Open For Append: the existing content (if any) followed by what is
    // written; still replaced as a whole on commit().
    static TextWriter appendFile(const QString& path);
    static TextWriter toMemory();

    // Print # pieces. printText writes the text as it is ("Print #f, s;"),
    // printNumber as Print shows a number (a leading blank for the sign of a
    // positive number, a trailing blank), nextZone moves to the next 14-column
    // print zone (the ',' separator), newLine ends the line.
    void printText(const QString& text);
    void printNumber(double value);
    void printSingle(float value); // Single: 7 significant digits
    void nextZone();
    void newLine();
    // Print #f, text (the whole statement: the text and a line end).
    void printLine(const QString& text = QString());

    // Write # pieces: each call writes one field, commas between fields of a
    // line, endWrite() ends the line. Texts in quotes, numbers bare,
    // truth values #TRUE#/#FALSE#. As with the statement, a quote inside a
    // text is written as it is and ends that field when read back.
    void writeString(const QString& text);
    void writeNumber(double value);
    void writeSingle(float value);
    void writeBoolean(bool value);
    void writeNull();
    void endWrite();

    void writeRawBytes(const QByteArray& bytes);

    QByteArray data() const; // memory writer
    // Throws vb::RuntimeError (61, 57, 70) on failure; the old file stays.
    void commit();
    void cancel();

private:
    void put(const QByteArray& bytes);
    void fieldSeparator();

    std::unique_ptr<SafeFile> file_;
    QByteArray out_;
    int column_ = 0;        // bytes since the last line end
    bool fieldOpen_ = false; // a Write # field already on this line
    bool memory_ = false;
    bool open_ = false;
};

// Number texts as Print/Write show them: up to 15 significant digits for a
// Double, 7 for a Single, no leading zero before the point (".5"), exponent
// as "1E+20". No sign blank.
QString formatVbNumber(double value, int significantDigits = 15);

} // namespace platform
