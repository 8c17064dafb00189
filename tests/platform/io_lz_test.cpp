/*
 * Exercises the LZ code in both directions: it expands a checked-in sample and files packed by an
 * outside tool, then packs data and hands it to its own expander or to another program. A
 * successful expansion returns the expanded size, while a failure returns an LZERROR code, so one
 * return value is checked for both. Larger inputs come from a seeded generator, which makes a
 * failing run repeatable. Files written by the tests live in a QTemporaryDir that is removed when
 * the test ends.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/io/lz.h"
#include "support/test_helpers.h"
#include "support/outside_tool.h"

using namespace platform;

namespace {

// VOZUR_TEST_DATA has to be a string literal macro, because the compiler joins it to the path
// inside QStringLiteral.
QString fixture(const QString& name)
{
    return QStringLiteral(VOZUR_TEST_DATA "/fixtures/lz/") + name;
}

// Replaces earlier content of the file. The data is flushed when f goes out of scope, so a caller
// can read it back at once. A failed ASSERT leaves this helper but not the test that called it.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(data), data.size());
}

// Content with long runs, short repeats and noise, so that matches reach
// back across the ring boundary and overlap their own output.
QByteArray mixedContent(int size, quint32 seed)
{
    QRandomGenerator rng(seed);
    QByteArray out;
    // The zero bytes are built by count, since a literal would end at its first zero and give an
    // empty array.
    const QByteArray words[] = {"kabe", "yane", "\x95\x94\x89\xae", "        ", QByteArray(4, '\0')};
    while (out.size() < size) {
        // Draws 0 to 5 add a word, 6 and 7 a single random byte, 8 and 9 a run of 1 to 39 spaces,
        // as the upper bound 40 is excluded.
        const int k = rng.bounded(10);
        if (k < 6)
            out += words[rng.bounded(5)];
        else if (k < 8)
            out += char(rng.bounded(256));
        else
            out += QByteArray(rng.bounded(1, 40), ' ');
    }
    // The last piece can overshoot, for example a run of 30 spaces when 5 bytes were still wanted.
    out.truncate(size);
    return out;
}

} // namespace

TEST(IoLz, ExpandsCheckedInFixture)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("out.qsz");
    const QByteArray original = readAll(fixture("sample.qsz"));
    ASSERT_FALSE(original.isEmpty());
    EXPECT_EQ(LzCopyFile(fixture("sample.qs_"), out), original.size());
    EXPECT_EQ(readAll(out), original);
}

TEST(IoLz, ExpandsFilesMadeByMscompress)
{
    REQUIRE_OUTSIDE_TOOLS(QStringLiteral("mscompress"));
    const QString tool = QStandardPaths::findExecutable("mscompress");
    QTemporaryDir dir;
    const struct { const char* name; QByteArray data; } cases[] = {
        {"empty.qsz", QByteArray()},
        // (mscompress itself mangles inputs of a few bytes, so none here)
        {"line.qsz", QByteArray("hello hello hello world\r\n")},
        {"spaces.qsz", QByteArray(10000, ' ')},  // matches the initial window
        {"mixed.qsz", mixedContent(50000, 1)},
        {"noise.qsz", mixedContent(3000, 2) + QByteArray::fromHex("00ff10ef") + mixedContent(7000, 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.name);
        writeFile(path, c.data);
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(tool, {path});
        ASSERT_TRUE(p.waitForFinished(30000));
        ASSERT_EQ(p.exitCode(), 0);
        // The tool leaves its result beside the input, under the same name with an underscore
        // added.
        const QByteArray packed = readAll(path + "_");
        ASSERT_TRUE(IsLzCompressed(packed));
        QByteArray out;
        EXPECT_EQ(LzExpandBuffer(packed, out), c.data.size());
        EXPECT_EQ(out, c.data);
        const QString dest = dir.filePath(QString(c.name) + ".out");
        EXPECT_EQ(LzCopyFile(path + "_", dest), c.data.size());
        EXPECT_EQ(readAll(dest), c.data);
    }
}

TEST(IoLz, PlainFileIsCopiedUnchanged)
{
    QTemporaryDir dir;
    // The text SZDD is just the start of a signature, so it has to be copied as plain data and not
    // reported as a cut header. It also follows the longer "plain" into the same destination, so a
    // leftover fifth byte would show.
    const QByteArray cases[] = {QByteArray(), QByteArray("plain"), QByteArray("SZDD"),
                                mixedContent(5000, 9)};
    for (const QByteArray& data : cases) {
        writeFile(dir.filePath("in"), data);
        EXPECT_EQ(LzCopyFile(dir.filePath("in"), dir.filePath("out")), data.size());
        EXPECT_EQ(readAll(dir.filePath("out")), data);
    }
}

TEST(IoLz, OwnCompressorRoundTrips)
{
    // 70000 is 0x11170, so the size field needs more than its two low bytes here.
    const QByteArray cases[] = {QByteArray(), QByteArray("a"), QByteArray(5000, ' '),
                                QByteArray(5000, 'q'), mixedContent(70000, 4), mixedContent(17, 5)};
    for (const QByteArray& data : cases) {
        const QByteArray packed = LzCompressBuffer(data, 'p');
        const LzHeader h = ReadLzHeader(packed);
        ASSERT_TRUE(h.ok);
        EXPECT_EQ(h.mode, 'A');
        EXPECT_EQ(h.missingChar, 'p');
        EXPECT_EQ(h.expandedSize, uint32_t(data.size()));
        QByteArray out;
        EXPECT_EQ(LzExpandBuffer(packed, out), data.size());
        EXPECT_EQ(out, data);
    }
    // Repetitive data really shrinks.
    EXPECT_LT(LzCompressBuffer(mixedContent(70000, 4)).size(), 70000 / 2);
}

TEST(IoLz, OwnCompressorOutputExpandsWithMsexpand)
{
    REQUIRE_OUTSIDE_TOOLS(QStringLiteral("msexpand"));
    const QString tool = QStandardPaths::findExecutable("msexpand");
    const QByteArray data = mixedContent(40000, 6);
    QProcess p;
    p.start(tool, {});
    ASSERT_TRUE(p.waitForStarted());
    p.write(LzCompressBuffer(data, 'p'));
    // Closing the channel tells the tool its input has ended. Without it the tool could wait for
    // more until the 30 second limit.
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.readAllStandardOutput(), data);
}

TEST(IoLz, DamagedInputGivesErrorsNotOverruns)
{
    const QByteArray good = readAll(fixture("sample.qs_"));
    // The cases below cut into the body and overwrite header bytes up to index 13, so the sample
    // must be comfortably longer than its header.
    ASSERT_GT(good.size(), kLzHeaderSize + 10);
    QByteArray out;

    struct Case { const char* what; QByteArray data; int32_t result; };
    QByteArray badMode = good;
    badMode[8] = 'B';
    QByteArray bigSize = good;
    // The size is stored low byte first, so these bytes give 0x7FFFFFFF, or 2147483647. That still
    // fits an int32_t, so the error expected is running out of body and not a refused size.
    bigSize[10] = bigSize[11] = bigSize[12] = char(0xFF);
    bigSize[13] = 0x7F;  // 2 GB announced, a few KB of body
    QByteArray hugeSize = good;
    // With 0xFF as the top byte the size is at least 4278190080, which the signed 32-bit result
    // cannot express.
    hugeSize[13] = char(0xFF);
    const Case cases[] = {
        {"header cut inside", good.left(11), LZERROR_READ},
        {"body cut", good.left(good.size() / 2), LZERROR_READ},
        {"body cut to last byte", good.left(good.size() - 1), LZERROR_READ},
        {"header only", good.left(kLzHeaderSize), LZERROR_READ},
        {"unknown mode", badMode, LZERROR_UNKNOWNALG},
        {"size beyond the body", bigSize, LZERROR_READ},
        {"size beyond 2 GB", hugeSize, LZERROR_GLOBALLOC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LzExpandBuffer(c.data, out), c.result);
    }

    // An announced size of 0 gives an empty file whatever follows.
    QByteArray zero = good;
    zero[10] = zero[11] = zero[12] = zero[13] = 0;
    // The packed body is still present after the header, and out has already been passed to the
    // failing cases, so it must come back empty.
    EXPECT_EQ(LzExpandBuffer(zero, out), 0);
    EXPECT_TRUE(out.isEmpty());
}

TEST(IoLz, FileErrorsUseTheLzCodes)
{
    QTemporaryDir dir;
    // Missing source: bad input handle, and nothing is created.
    EXPECT_EQ(LzCopyFile(dir.filePath("missing.qs_"), dir.filePath("out")), LZERROR_BADINHANDLE);
    EXPECT_FALSE(QFile::exists(dir.filePath("out")));
    EXPECT_EQ(LzCopyFile(dir.path(), dir.filePath("out")), LZERROR_BADINHANDLE);  // a folder
    EXPECT_EQ(LzCompressFile(dir.filePath("missing"), dir.filePath("out")), LZERROR_BADINHANDLE);
    // Destination in a missing folder: bad output handle.
    EXPECT_EQ(LzCopyFile(fixture("sample.qs_"), dir.filePath("no/such/out")), LZERROR_BADOUTHANDLE);
    // A failed expansion leaves an existing destination as it was.
    writeFile(dir.filePath("keep"), "old content");
    // 100 bytes keep the header whole and cut the body, so the failure comes after expansion has
    // begun.
    writeFile(dir.filePath("cut.qs_"), readAll(fixture("sample.qs_")).left(100));
    EXPECT_EQ(LzCopyFile(dir.filePath("cut.qs_"), dir.filePath("keep")), LZERROR_READ);
    EXPECT_EQ(readAll(dir.filePath("keep")), QByteArray("old content"));
    // Only the destination is left in the folder: no temporary files.
    EXPECT_EQ(LzCopyFile(fixture("sample.qs_"), dir.filePath("keep")), 9004);
    // The two files are keep and cut.qs_. The count also shows that the failed calls above left no
    // "out" behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

TEST(IoLz, CompressFileAndExpandedName)
{
    QTemporaryDir dir;
    const QByteArray data = mixedContent(20000, 8);
    writeFile(dir.filePath("_temp.qsp"), data);
    // The result is the packed size, not the size of the source. The final letter of the source
    // name, p, goes into the header, from which LzExpandedName restores it below.
    const int32_t n = LzCompressFile(dir.filePath("_temp.qsp"), dir.filePath("_temp.qs_"));
    ASSERT_GT(n, 0);
    EXPECT_EQ(n, QFileInfo(dir.filePath("_temp.qs_")).size());
    EXPECT_EQ(LzExpandedName(dir.filePath("_temp.qs_")), dir.filePath("_temp.qsp"));
    EXPECT_EQ(LzCopyFile(dir.filePath("_temp.qs_"), dir.filePath("back.qsp")), data.size());
    EXPECT_EQ(readAll(dir.filePath("back.qsp")), data);

    // Case of the restored letter follows the name.
    writeFile(dir.filePath("PLAN.QS_"), LzCompressBuffer("x", 'z'));
    // The header holds a small z, but the capitals in the name turn it into Z.
    EXPECT_EQ(LzExpandedName(dir.filePath("PLAN.QS_")), dir.filePath("PLAN.QSZ"));
    // No stored letter (mscompress) or not an LZ file: name unchanged.
    EXPECT_EQ(LzExpandedName(fixture("sample.qs_")), fixture("sample.qs_"));
    writeFile(dir.filePath("plain.qs_"), "plain");
    EXPECT_EQ(LzExpandedName(dir.filePath("plain.qs_")), dir.filePath("plain.qs_"));
}
