// The JW-CAD writer through its C ABI: the exact bytes of the file it writes.
// The library keeps one process-wide drawing; every test starts with JwInit,
// and the test that needs never-named layer slots comes first.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <functional>
#include "jwwriter/jwwriter.h"
#include "support/write_faults.h"

namespace {

// Writes five small template pieces into a temporary folder, drives the writer through JwInit, the
// JwAdd calls and JwTerm, and compares the result with bytes built here by hand. The expected file
// is the pieces in order, with the counts and this fixed list laid over the start of piece 2, then
// 22-byte line records, 32-byte circle records, 2048 bytes of layer names and 256 zero bytes. The
// failure tests put an old file at the target first and check that a refused write leaves it
// alone.
const QByteArray kFixedList = "0,0,0,3,2,1,1,50,0,3,2,1,-30.388,5.73359,5,10,153,0,0,0,1,2,3,6,6,251.158,191.842,0,518,0";

// Built from its bit pattern, so the expected values use exactly this double; it is about 0.02467.
double k()
{
    const uint64_t bits = 0x3F994237F94BFE56ull;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Lowest byte first whatever the host's order: 10000 is 0x2710 and gives 10 27 00 00.
QByteArray le32(uint32_t v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char(uint8_t(v >> (8 * i)));
    return b;
}

// Takes a double so that a product with k() is rounded to single precision once, here, before its
// bits are stored.
QByteArray f32(double v)
{
    const float f = float(v);
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return le32(bits);
}

struct Writer : ::testing::Test {
    QTemporaryDir dir;
    // Slot 0 stays empty, so an index equals the suffix of its file, .1 to .5.
    QByteArray pieces[6]; // 1..5

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        pieces[1] = "PIECE-ONE";
        // Longer than the patch on purpose: a Q left over would show that the blanks are missing,
        // and the newline shows that the last byte is kept.
        pieces[2] = QByteArray(150, 'Q') + '\n';
        // The length is given because the first byte is zero; from the pointer alone the piece
        // would be empty.
        pieces[3] = QByteArray("\x00\x01\x02", 3);
        pieces[4] = "four";
        pieces[5] = "5";
        for (int i = 1; i <= 5; ++i)
            writePiece(i, pieces[i]);
    }

    // Opening for writing truncates, so a test can replace a piece with a shorter one. A failed
    // ASSERT leaves only this helper, not the test that called it.
    void writePiece(int i, const QByteArray& bytes)
    {
        QFile f(base() + "." + QString::number(i));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QString base() const { return dir.path() + "/tpl"; }
    QString out() const { return dir.path() + "/out.jww"; }

    // Uses EXPECT because a function that returns a value cannot hold an ASSERT; after a failure
    // the caller goes on with whatever was read.
    QByteArray term()
    {
        EXPECT_EQ(JwTerm(QFile::encodeName(out()).constData(), QFile::encodeName(base()).constData()), 1);
        QFile f(out());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    // The patch overwrites in place, so piece 2 keeps its length: counts and list, blanks, then
    // the original last byte. For "0,0," that is 4 + 89 characters, 57 blanks and the newline, 151
    // in all. The sum works only while the patch is shorter than the piece.
    QByteArray patched(const QByteArray& counts) const
    {
        QByteArray p = counts + kFixedList;
        p += QByteArray(pieces[2].size() - 1 - p.size(), ' ');
        return p + pieces[2].right(1);
    }

    // Its size is also the offset of the first record, which the tests use to find their place in
    // the file.
    QByteArray head(const QByteArray& counts) const
    {
        return pieces[1] + patched(counts) + pieces[3] + pieces[4] + pieces[5];
    }
};

TEST_F(Writer, FreshLayerSlotsAndEmptyDrawing)
{
    JwInit(0, 0);
    // The result is the slot number plus one, which leaves 0 free to mean refused.
    EXPECT_EQ(JwAddLayer("abc", 3), 4);
    const QByteArray file = term();
    QByteArray layers(2048, '\0');
    std::memcpy(layers.data() + 24, "abc", 3); // slots 0..2 never named: 8 zero bytes each
    EXPECT_EQ(file, head("0,0,") + layers + QByteArray(256, '\0'));
}

TEST_F(Writer, LineFromTheOriginIsScaled)
{
    JwInit(100, 50);
    EXPECT_EQ(JwAddLine(100, 50, 110, 40, 300, 0), 1);
    const QByteArray file = term();
    // Relative to the origin the end is x 110 - 100 = 10 and y 50 - 40 = 10. Colour and layer keep
    // one byte each: 300 is 0x12C and leaves 0x2C, and the layer is stored less one, so 0 wraps to
    // 0xFF.
    const QByteArray record = f32(0) + f32(0) + f32(float(10.0f) * k()) + f32(float(10.0f) * k())
        + QByteArray("\x2C\x02\xFF\x00\x00\x00", 6); // colour 300 -> 44, layer 0 -> 255
    EXPECT_EQ(file.mid(head("1,0,").size(), 22), record);
    EXPECT_EQ(file.left(head("1,0,").size()), head("1,0,"));
    EXPECT_EQ(file.size(), head("1,0,").size() + 22 + 2048 + 256);
    // Start (0, 0), end (10k, 10k): the y axis is flipped.
    float endX;
    // Skips the two start coordinates, 4 bytes each.
    std::memcpy(&endX, file.constData() + head("1,0,").size() + 8, 4);
    EXPECT_EQ(endX, float(10.0 * k()));
}

TEST_F(Writer, LinesBeforeCirclesWhateverTheOrder)
{
    JwInit(100, 50);
    // The circle is added first, yet its record must follow both lines, 2 x 22 = 44 bytes after
    // the header.
    ASSERT_EQ(JwAddCir(103, 47, 2, 5, 2), 1);
    ASSERT_EQ(JwAddLine(0, 0, 1, 1, 1, 1), 1);
    ASSERT_EQ(JwAddLine(100, 50, 100, 50, 2, 1), 1);
    const QByteArray file = term();
    const int at = int(head("2,1,").size());
    EXPECT_EQ(file.left(at), head("2,1,"));
    // With the origin at (100, 50), the point (0, 0) becomes x 0 - 100 = -100 and y 50 - 0 = 50
    // before scaling.
    const QByteArray line1 = f32(float(-100.0f) * k()) + f32(float(50.0f) * k()) + f32(float(-99.0f) * k())
        + f32(float(49.0f) * k()) + QByteArray("\x01\x02\x00\x00\x00\x00", 6);
    // A line of no length is kept, with four zero coordinates.
    const QByteArray line2 = f32(0) + f32(0) + f32(0) + f32(0) + QByteArray("\x02\x02\x00\x00\x00\x00", 6);
    // Centre moved by the origin, radius only scaled.
    const QByteArray circle = f32(float(3.0f) * k()) + f32(float(3.0f) * k()) + f32(float(2.0f) * k())
        + le32(10000) + le32(3600000) + QByteArray(6, '\0') + QByteArray("\x05\x02\x01\x00\x00\x00", 6);
    EXPECT_EQ(file.mid(at, 22), line1);
    EXPECT_EQ(file.mid(at + 22, 22), line2);
    EXPECT_EQ(file.mid(at + 44, 32), circle);
    EXPECT_EQ(file.size(), at + 44 + 32 + 2048 + 256);
}

// A name under 8 bytes is filled up to 8 with zeros; a longer one is written at its full length
// with nothing after it. So "z" starts at 8 + 8 + 12 = 28.
TEST_F(Writer, LayerNamesRunTogetherFromEightBytes)
{
    JwInit(0, 0);
    EXPECT_EQ(JwAddLayer("abc", 0), 1);
    EXPECT_EQ(JwAddLayer("abcdefgh", 1), 2);
    EXPECT_EQ(JwAddLayer("abcdefghijkl", 2), 3);
    EXPECT_EQ(JwAddLayer("z", 3), 4);
    const QByteArray file = term();
    QByteArray layers = QByteArray("abc") + QByteArray(5, '\0') + "abcdefgh" + "abcdefghijkl" + "z";
    layers += QByteArray(2048 - layers.size(), '\0');
    EXPECT_EQ(file.mid(head("0,0,").size(), 2048), layers);
    EXPECT_EQ(file.right(256), QByteArray(256, '\0'));
}

TEST_F(Writer, RefusesWhatWouldPassItsTables)
{
    JwInit(0, 0);
    // The limits are tried on both sides: slot 10 is refused and 9 taken, a name of 80 bytes is
    // refused and one of 79 taken.
    EXPECT_EQ(JwAddLayer("x", 10), 0);
    EXPECT_EQ(JwAddLayer("x", -1), 0);
    EXPECT_EQ(JwAddLayer(QByteArray(80, 'n').constData(), 0), 0);
    EXPECT_EQ(JwAddLayer(QByteArray(79, 'n').constData(), 9), 10);
    for (int i = 0; i < JW_MAX_ELEMENTS; ++i)
        ASSERT_EQ(JwAddLine(0, 0, 1, 1, 1, 1), 1);
    EXPECT_EQ(JwAddLine(0, 0, 1, 1, 1, 1), 0);
    // Lines and circles share one limit: a table full of lines has no room for a first circle. The
    // refused shapes must not show in the counts or the file size either.
    EXPECT_EQ(JwAddCir(0, 0, 1, 1, 1), 0);
    const QByteArray file = term();
    EXPECT_TRUE(file.startsWith(pieces[1] + "30000,0,"));
    EXPECT_EQ(file.size(), head("30000,0,").size() + 30000 * 22 + 2048 + 256);
}

TEST_F(Writer, ShortAndMissingPieces)
{
    JwInit(0, 0);
    // Ten bytes take the first nine characters of the patch, "0,0,0,0,0", and keep the piece's own
    // last byte, 9.
    writePiece(2, "0123456789"); // shorter than the patch: cut before its last byte
    // Unlike piece 2, a missing piece 3 is no error: it adds no bytes and the call still returns
    // 1.
    QFile::remove(base() + ".3");
    const QByteArray file = term();
    EXPECT_TRUE(file.startsWith(pieces[1] + "0,0,0,0,09" + pieces[4] + pieces[5]));

}

// Piece 2 is the header that carries the counts: a drawing without it, or
// with counts cut short, would be read wrongly. No file, and the call says so.
TEST_F(Writer, NoHeaderPieceWritesNothing)
{
    const QByteArray target = QFile::encodeName(out());
    const QByteArray tpl = QFile::encodeName(base());
    struct Case {
        const char* what;
        std::function<void()> arrange;
    } cases[] = {
        {"piece 2 missing", [&] { QFile::remove(base() + ".2"); }},
        {"piece 2 empty", [&] { writePiece(2, QByteArray()); }},
        {"no piece at all",
         [&] {
             for (int i = 1; i <= 5; ++i)
                 QFile::remove(base() + "." + QString::number(i));
         }},
        {"piece 2 too short for the counts", [&] { writePiece(2, "12,4,"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Restores the pieces, so the damage done by one case does not reach the next.
        for (int i = 1; i <= 5; ++i)
            writePiece(i, pieces[i]);
        {
            QFile f(out());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("old drawing");
        }
        c.arrange();
        JwInit(0, 0);
        // Twelve lines make the counts "12,0,", five characters. The last case's piece 2 also has
        // five bytes, but its last one is kept, so only four could be patched.
        for (int i = 0; i < 12; ++i)
            ASSERT_EQ(JwAddLine(0, 0, 1, 1, 1, 1), 1);
        EXPECT_EQ(JwTerm(target.constData(), tpl.constData()), 0);
        EXPECT_EQ(writefault::folderState(dir.path()).value(QStringLiteral("out.jww")), QByteArray("old drawing"));
        // The filter also matches a leftover file, hidden or not, whose name contains "out"; one
        // match is the old drawing alone.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter("out").size(), 1);
    }
    // With the header back the same drawing is written.
    for (int i = 1; i <= 5; ++i)
        writePiece(i, pieces[i]);
    // A refused JwTerm leaves the drawing in memory, so the twelve lines can be written without
    // another JwInit.
    EXPECT_TRUE(term().startsWith(pieces[1] + "12,0,"));
}

TEST_F(Writer, UnwritableOutputWritesNothing)
{
    JwInit(0, 0);
    // Folders missing on the way to the output are not created; the call returns 0.
    const QByteArray bad = QFile::encodeName(dir.path() + "/no/such/folder/out.jww");
    EXPECT_EQ(JwTerm(bad.constData(), QFile::encodeName(base()).constData()), 0);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).filter("out").size(), 0);
}

// The library writes without the program's file helper: its own temporary
// file and rename must keep the old drawing on a disk that fills up. The
// file-size limit (in a child) cuts the writes at several points, the last
// one inside the final buffered block.
TEST_F(Writer, FullDiskKeepsTheOldFile)
{
    const QByteArray base = QFile::encodeName(this->base());
    const QByteArray target = QFile::encodeName(out());
    JwInit(0, 0);
    for (int i = 0; i < 300; ++i)
        JwAddLine(float(i), 0, float(i), 100, 1, 1);
    const QByteArray whole = term();
    {
        QFile f(out());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old drawing");
    }
    const writefault::Folder before = writefault::folderState(dir.path());
    // The parent only starts a child and checks its answer. In the child the role is "limits", so
    // it passes this block and runs the loop, and the size limit does not touch the parent.
    if (testchild::childRole() != u"limits") {
        testchild::Child c;
        c.start(QStringLiteral("limits"));
        EXPECT_TRUE(c.finish());
        // The word is sent after the loop, so a child that stopped early or ran nothing does not
        // count as a success.
        EXPECT_EQ(c.said(), QStringList{QStringLiteral("checked")});
        return;
    }
    for (qint64 cut : writefault::cutPoints(whole.size())) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(writefault::underFileSizeLimit(cut, [&] { return int(JwTerm(target.constData(), base.constData())); }),
                  0);
        // Compares the whole folder, so a temporary file left behind fails the test as well as a
        // changed target.
        EXPECT_TRUE(writefault::folderState(dir.path()) == before);
    }
    EXPECT_EQ(JwTerm(target.constData(), base.constData()), 1);
    EXPECT_EQ(writefault::folderState(dir.path()).value(QStringLiteral("out.jww")), whole);
    testchild::childSay(QStringLiteral("checked"));
}

TEST_F(Writer, SecondTermWritesTheSameDrawing)
{
    JwInit(1, 1);
    JwAddCir(1, 1, 1, 1, 1);
    const QByteArray first = term();
    // Moving or scaling the stored shapes in place while writing would make the second file
    // differ.
    EXPECT_EQ(term(), first);
}

} // namespace
