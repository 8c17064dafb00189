/*
 * Feeds byte strings and temporary files to the text reader and writer and compares fields, lines,
 * error numbers and output bytes. The reader takes its whole input at once, then hands it out
 * either by line or by comma-separated field, moving one shared position forward. The writer
 * collects quoted fields or column-aligned print output in CP932, and a file target changes only
 * when commit is called. Most cases work in memory; those about refusal and replacement need real
 * files.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/io/textfile.h"
#include "platform/vb/cp932.h"
#include "platform/vb/error.h"
#include "support/test_helpers.h"

using namespace platform;

namespace {

// readLine returns false at the end of the input, so the loop needs no atEnd test; lineInput
// throws there instead.
QStringList allLines(const QByteArray& bytes)
{
    TextReader r = TextReader::fromBytes(bytes);
    QStringList out;
    QString line;
    while (r.readLine(line))
        out << line;
    return out;
}

} // namespace

TEST(TextFile, LineInputSplitsAtEveryLineEnd)
{
    // A line end closes a line and does not open another, so "a\r\n" is one line and "\n\n" two
    // empty ones. A final 0x1A is dropped as an end mark. The second byte of 表 in CP932 is 0x5C, a
    // backslash, so it must be decoded as part of a pair.
    struct Case {
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a\r\n", {"a"}},
        {"a\r\n\r\n", {"a", ""}},
        {"\n\n", {"", ""}},
        {"", {}},
        {"last\x1a", {"last"}},
        {vb::toCp932(QStringLiteral("ドミラ2010\r\n表")), {QStringLiteral("ドミラ2010"), QStringLiteral("表")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(allLines(c.bytes), c.lines) << c.bytes.toHex().toStdString();
}

TEST(TextFile, ReadingPastTheEnd)
{
    TextReader r = TextReader::fromBytes("one\r\n");
    EXPECT_FALSE(r.atEnd());
    EXPECT_EQ(r.lineInput(), QStringLiteral("one"));
    EXPECT_TRUE(r.atEnd());
    EXPECT_EQ(errorOf([&] { r.lineInput(); }), vb::ErrInputPastEnd);
    EXPECT_EQ(errorOf([&] { r.inputString(); }), vb::ErrInputPastEnd);

    TextReader q = TextReader::fromBytes("1,");
    // With throwing switched off, a read past the end gives 0 and sets failed. The 0 alone cannot
    // be told from a real 0 in the data, so the caller has to ask failed.
    q.setThrowOnError(false);
    EXPECT_EQ(q.inputInteger(), 1);
    EXPECT_EQ(q.inputInteger(), 0);
    EXPECT_TRUE(q.failed());

    EXPECT_EQ(errorOf([] { TextReader::openFile(QStringLiteral("/nonexistent/x.txt")); }), vb::ErrFileNotFound);
}

// A text file is read whole: what is no regular file (a device that never
// ends, a pipe that blocks) or too large is refused by name before a byte
// is read; a file at the limit still reads.
TEST(TextFile, OpenFileRefusesWhatIsNoPlainFileOrTooLarge)
{
    QTemporaryDir dir;
    const QString zero = dir.filePath(QStringLiteral("grid.txt"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString pipe = dir.filePath(QStringLiteral("pipe.txt"));
    // Opening a pipe for reading blocks until someone writes to it, so the file type has to be
    // checked before the open or this test would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString large = dir.filePath(QStringLiteral("large.txt"));
    const QString edge = dir.filePath(QStringLiteral("edge.txt"));
    // One byte over the limit and exactly at it, so the pair pins down that the limit itself is
    // still allowed.
    for (const auto& [name, size] : {std::pair{large, kTextFileLimit + 1}, std::pair{edge, kTextFileLimit}}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(size));   // sparse
    }
    struct Case {
        QString path;
        const char* why;
    } cases[] = {
        {zero, "は通常のファイルではないため読み込みません。"},
        {pipe, "は通常のファイルではないため読み込みません。"},
        {dir.path(), "は通常のファイルではないため読み込みません。"},
        {large, "は大きすぎるため読み込みません（16 MB まで）。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        try {
            TextReader::openFile(c.path);
            ADD_FAILURE() << "read";
        } catch (const RefusedFile& e) {
            EXPECT_EQ(e.number(), vb::ErrPathFileAccess);
            EXPECT_EQ(e.description(), QStringLiteral("「") + c.path + QStringLiteral("」") + QString::fromUtf8(c.why));
        }
    }
    EXPECT_EQ(TextReader::openFile(edge).size(), kTextFileLimit);
    // The limit is an argument here, so the file just accepted is refused with a limit of 10.
    EXPECT_THROW(readWholeFile(edge, 10), RefusedFile);
}

// Text after a closing quote is skipped up to the comma, so junk disappears. Blanks around an
// unquoted field are trimmed. The comma ending the x line leaves one more, empty field, and a
// missing closing quote ends at the line end.
TEST(TextFile, InputSplitsFieldsAsTheStatementDoes)
{
    QByteArray text = vb::toCp932(QStringLiteral(
        "\"abc\", plain text  ,\"with, comma\"junk,  \"\"\r\n"
        "\"ドミラ\",last\r\n"
        "x,\r\n"
        "\"unterminated\r\n"
        "tail"));
    TextReader r = TextReader::fromBytes(text);
    QStringList fields;
    while (!r.atEnd())
        fields << r.inputString();
    EXPECT_EQ(fields, (QStringList{"abc", "plain text", "with, comma", "", QStringLiteral("ドミラ"), "last", "x", "",
                                   "unterminated", "tail"}));
}

TEST(TextFile, InputReadsNumbers)
{
    TextReader r = TextReader::fromBytes("12, -3.5 ,1 2,#TRUE#,#FALSE#,,2.5,3.5,1E3,&H10\r\n12abc,40000,abc");
    EXPECT_EQ(r.inputInteger(), 12);
    EXPECT_EQ(r.inputDouble(), -3.5);
    EXPECT_EQ(r.inputInteger(), 1); // a blank ends a number
    EXPECT_EQ(r.inputInteger(), 2);
    // #TRUE# read as a number is -1, and the empty field between two commas further on reads as 0.
    EXPECT_EQ(r.inputInteger(), -1);
    EXPECT_FALSE(r.inputBoolean());
    EXPECT_EQ(r.inputLong(), 0);
    EXPECT_EQ(r.inputInteger(), 2); // halves to even
    EXPECT_EQ(r.inputInteger(), 4);
    EXPECT_EQ(r.inputSingle(), 1000.0f);
    EXPECT_EQ(r.inputLong(), 16);
    EXPECT_EQ(r.inputDouble(), 12);
    // 40000 is above 32767, the largest Integer. The field is used up even though it fails:
    // otherwise the next read would return 40000 instead of failing on abc.
    EXPECT_EQ(errorOf([&] { r.inputInteger(); }), vb::ErrOverflow);
    EXPECT_EQ(errorOf([&] { r.inputDouble(); }), vb::ErrTypeMismatch);
}

TEST(TextFile, WriteAndPrintLayout)
{
    TextWriter w = TextWriter::toMemory();
    w.writeString(QStringLiteral("ドミラ"));
    w.writeNumber(1.5);
    w.writeNumber(-0.25);
    w.writeBoolean(true);
    w.writeBoolean(false);
    w.writeSingle(0.1f);
    w.writeNull();
    w.endWrite();
    w.printText(QStringLiteral("A"));
    // Print zones are 14 columns wide. A and 13 blanks fill the first; " 5 -2 " takes 6 columns of
    // the second and 8 blanks fill it up, so B starts in column 29. A number has a blank or minus
    // before it and a blank after it.
    w.nextZone();
    w.printNumber(5);
    w.printNumber(-2);
    w.nextZone();
    w.printText(QStringLiteral("B"));
    w.newLine();
    w.nextZone();
    w.printSingle(0.5f);
    w.printLine();
    w.printLine(QStringLiteral("end"));
    QByteArray expected = vb::toCp932(QStringLiteral("\"ドミラ\",1.5,-.25,#TRUE#,#FALSE#,.1,#NULL#\r\n"))
        + "A" + QByteArray(13, ' ') + " 5 -2 " + QByteArray(8, ' ') + "B\r\n"
        + QByteArray(15, ' ') + ".5 \r\n"
        + "end\r\n";
    EXPECT_EQ(w.data(), expected);
}

TEST(TextFile, WriteThenInputRoundTrip)
{
    TextWriter w = TextWriter::toMemory();
    // The comma and the final blank survive because writeString puts quotes around the text;
    // unquoted, the field would be split and trimmed.
    w.writeString(QStringLiteral("名前, 空白 "));
    w.writeNumber(123456789.125);
    w.writeNumber(1e20);
    w.writeBoolean(true);
    w.endWrite();
    TextReader r = TextReader::fromBytes(w.data());
    EXPECT_EQ(r.inputString(), QStringLiteral("名前, 空白 "));
    EXPECT_EQ(r.inputDouble(), 123456789.125);
    EXPECT_EQ(r.inputDouble(), 1e20);
    EXPECT_TRUE(r.inputBoolean());
    EXPECT_TRUE(r.atEnd());
}

TEST(TextFile, FilesAreReplacedOnlyOnCommit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    {
        TextWriter w = TextWriter::createFile(path);
        w.printLine(QStringLiteral("一行目"));
        w.commit();
    }
    EXPECT_EQ(readAll(path), vb::toCp932(QStringLiteral("一行目\r\n")));
    {
        // The writer goes out of scope without a commit, which discards its text and leaves the
        // first version in place.
        TextWriter w = TextWriter::createFile(path);
        w.printLine(QStringLiteral("lost"));
    }
    EXPECT_EQ(readAll(path), vb::toCp932(QStringLiteral("一行目\r\n")));
    {
        // Appending also needs a commit, and the result holds the old text followed by the new
        // line.
        TextWriter w = TextWriter::appendFile(path);
        w.printLine(QStringLiteral("二行目"));
        w.commit();
    }
    TextReader r = TextReader::openFile(path);
    EXPECT_EQ(r.lineInput(), QStringLiteral("一行目"));
    EXPECT_EQ(r.lineInput(), QStringLiteral("二行目"));
    EXPECT_TRUE(r.atEnd());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.txt")});
    EXPECT_EQ(errorOf([&] { TextWriter::createFile(dir.filePath(QStringLiteral("no/x.txt"))); }), vb::ErrPathNotFound);
}
