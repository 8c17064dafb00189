// The face marks (section 67) and the saved views (section 55) in the
// drawing file: what a new drawing writes, and that a damaged table is
// emptied while the rest of the drawing is still read.
#include "file/drawing_file_fixture.h"

#include <cstring>

#include <QFile>
#include <QImage>

#include "model3d/store/face_marks.h"
#include "model3d/store/pers_view_module.h"
#include "plan/model/drawing_reset.h"

namespace {

// Copies the bytes instead of casting the pointer, since positions in the file need not be
// aligned. The value comes out in host byte order, so a little-endian machine is assumed.
int32_t longAt(const QByteArray& f, qint64 at)
{
    int32_t v = 0;
    std::memcpy(&v, f.constData() + at, 4);
    return v;
}

// Offset of a section's payload (past its tag), from the directory.
qint64 payloadAt(const QByteArray& f, int16_t tag)
{
    // Recorded positions are 1-based, hence the -1 here and below. The directory's entries start 4
    // bytes in, with section 20 first, so section 67 is entry 47.
    const qint64 dir = longAt(f, 2 + 19 * 4) - 1;
    return longAt(f, dir + 4 + (tag - 20) * 4) - 1 + 2;
}

// With VOZUR_UPDATE_FUZZ_SEEDS=1 the drawing reader's fuzz corpus gets the file.
void seed(const QString& name, const QByteArray& bytes)
{
    if (qEnvironmentVariableIntValue("VOZUR_UPDATE_FUZZ_SEEDS") != 1)
        return;
    QFile f(QStringLiteral(VOZUR_SOURCE_DIR "/tests/plan/fuzz_corpus/") + name);
    // A failed open leaves only this helper; the calling test goes on, already marked as failed.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

using MarkAndViewSections = DrawingFileTest;

TEST_F(MarkAndViewSections, NewDrawingWritesEmptyTables)
{
    FileIOModule::InitDrawingData();
    const QString p = path(QStringLiteral("new.qsz"));
    ASSERT_EQ(FileIOModule::WriteDrawingFile(p, false), 0);
    const QByteArray f = slurp(p);
    // Capacity 0 and count 0 as 32-bit values, then the marker -6 right behind, so no mark records
    // are written.
    EXPECT_EQ(f.mid(payloadAt(f, 67), 10), QByteArray::fromHex("0000000000000000faff"));
    const qint64 views = payloadAt(f, 55);
    EXPECT_EQ(f.mid(views, 6), QByteArray::fromHex("01000a00ffff"));
    // 11 records of 146 bytes, all zero: a view without pixels takes 146 bytes.
    EXPECT_EQ(f.mid(views + 6, 1606), QByteArray(1606, '\0'));
    EXPECT_EQ(f.mid(views + 1612, 2), QByteArray::fromHex("fcff"));   // the marker after it
}

TEST_F(MarkAndViewSections, DamagedTablesAreEmptiedAndTheReadGoesOn)
{
    FileIOModule::InitDrawingData();
    // Set to 0 again before each read below, so 33 can only come from the file.
    gNorthAngle = 33.0f;
    const int32_t m = TDMarkModule::AllocMark();
    gFaceMarks[m].inUse = -1;
    gFaceMarks[m].owner = 5;
    // The hash is built from the same owner, 5, that was just put into the mark.
    TDMarkModule::LinkMark(m, TDMarkModule::MarkHash(5, 0, 0));
    // Both views get a thumbnail, so their records are longer than 146 bytes and the pixel cases
    // have a pixel block to damage.
    for (int i = 0; i < 2; ++i) {
        const int16_t id = PersViewModule::AddPersView(TDViewSettings{});
        QImage thumb(8, 6, QImage::Format_RGB32);
        thumb.fill(Qt::gray);
        PersViewModule::SetPersViewThumbnail(id, thumb);
    }
    const QString p = path(QStringLiteral("good.qsz"));
    ASSERT_EQ(FileIOModule::WriteDrawingFile(p, false), 0);
    const QByteArray good = slurp(p);
    const qint64 marks = payloadAt(good, 67), views = payloadAt(good, 55);
    const qint64 view1 = views + 6 + 146;   // record 0 has no pixels
    struct Case {
        const char* what;
        qint64 at;
        QByteArray bytes;
        const char* seedName;
    };
    // Each case overwrites a few bytes at a fixed place. In a view record the next index is at
    // byte 0, the number of pixel dimensions at 4 + 132 + 8 = 144 and the size of the pixel data
    // at 146. 0x63 is 99, far past either table; a next index of 1 in record 1 makes it point at
    // itself.
    const Case cases[] = {
        {"67 count past capacity", marks + 4, QByteArray::fromHex("63000000"), "marks_count_past_capacity.qsz"},
        {"67 capacity -1", marks, QByteArray::fromHex("ffffffff"), nullptr},
        {"67 records past the end", marks, QByteArray::fromHex("ff000000"), nullptr},
        {"55 Next past Max", view1, QByteArray::fromHex("6300"), nullptr},
        {"55 open ring", view1, QByteArray::fromHex("0100"), "views_open_ring.qsz"},
        {"55 pixels past the end", view1 + 4 + 132 + 8 + 2, QByteArray::fromHex("ffff0000"),
         "views_pixels_past_end.qsz"},
        {"55 two dimensions", view1 + 4 + 132 + 8, QByteArray::fromHex("0200"), nullptr},
    };
    for (const Case& c : cases) {
        QByteArray bad = good;
        // As many bytes go in as come out, so every recorded position stays right and only the
        // table itself is damaged.
        bad.replace(c.at, c.bytes.size(), c.bytes);
        if (c.seedName)
            seed(QString::fromUtf8(c.seedName), bad);
        gNorthAngle = 0;
        ASSERT_EQ(FileIOModule::ReadDrawingFile(put(QStringLiteral("bad.qsz"), bad), -1), -1) << c.what;
        EXPECT_EQ(gNorthAngle, 33.0f) << c.what;
        // The first character of the case name tells the section: 5 for the views, 6 for the
        // marks. The damaged table must be empty and the other one complete, with 1 mark or 2
        // views.
        const bool viewsDamaged = c.what[0] == '5';
        EXPECT_EQ(gFaceMarkCount, viewsDamaged ? 1 : 0) << c.what;
        EXPECT_EQ(PersViewModule::CountPersViews(), viewsDamaged ? 0 : 2) << c.what;
        // Emptying a damaged table is silent: the read succeeds and the user sees no message.
        EXPECT_TRUE(messages().isEmpty()) << c.what;
    }
}
