// The sheet document in the drawing file: the chunk stream, older streams,
// default books, repairs and damaged input.
#include <QFile>
#include <QtEndian>
#include <QImage>

#include "plan/model/drawing_reset.h"
#include "plan/model/file_io.h"
#include "plan/model/interior_textures.h"
#include "platform/io/binstream.h"
#include "platform/sys/uihooks.h"
#include "platform/vb/error.h"
#include "sheet_fixture.h"

using namespace CADModule;
using platform::BinaryReader;
using platform::BinaryWriter;

namespace {

// The explicit length 10 is needed because the version number holds a zero byte, at which a plain
// C string would end. Groups of three are count, capacity and head of the free list, here 0, 0 and
// -1. The sizes add up as 10 + 82 + 8 + 12 + 4 = 116.
const QByteArray kEmptyStream = QByteArray("VERS\x02\x00V3DT", 10) +
                                QByteArray::fromHex("00000000" "00000000" "ffffffff"
                                                    "00000000" "00000000" "ffffffff"
                                                    "00000000" "00000000" "ffffffff"
                                                    "0000" "0000"
                                                    "0000" "0000" "ffff"
                                                    "00000000" "00000000" "ffffffff"
                                                    "0000" "0000"
                                                    "0000" "0000"
                                                    "0000" "0000"
                                                    "00000000" "00000000" "ffffffff") +
                                QByteArray("END MES1") +
                                QByteArray::fromHex("00000000" "00000000" "ffffffff") + QByteArray("DPL2");

// Saves the live document to memory. With backup false the save also renumbers the live tables, so
// copies meant for comparison must be taken after the call; with backup true they can be taken
// before it.
QByteArray written(bool backup)
{
    BinaryWriter w = BinaryWriter::toMemory();
    WriteSheetData(w, backup);
    return w.data();
}

// Reads a stream followed by four bytes of the next section; true when the
// reader stopped right before them.
bool readBack(const QByteArray& stream, bool* stoppedAtNext = nullptr)
{
    BinaryReader r = BinaryReader::fromBytes(stream + QByteArray("\xfd\xff\x35\x00", 4));
    try {
        // The version comes from the global, so a test of an older form has to set gFileVersion
        // before it calls readBack.
        ReadSheetDataOrDefaults(r, gFileVersion);
    } catch (const vb::RuntimeError& e) {
        // Only the damage error counts as a rejection. On that path stoppedAtNext is left
        // untouched.
        EXPECT_EQ(e.number(), kSheetDataDamaged);
        return false;
    }
    // A reader that took the next section's bytes for a further chunk and did not step back would
    // end beyond stream.size().
    if (stoppedAtNext)
        *stoppedAtNext = r.pos() == stream.size();
    return true;
}

// Streams of the older forms, written field by field.
class StreamBuilder {
public:
    StreamBuilder() : w_(BinaryWriter::toMemory()) {}
    // Writes exactly four bytes and no length, which is why the end tag is given with its trailing
    // space. The writers return the builder, so a chain of calls reads in stream order.
    StreamBuilder& tag(const char* t) { w_.writeRaw(t, 4); return *this; }
    StreamBuilder& i16(int16_t v) { w_.writeInteger(v); return *this; }
    StreamBuilder& i32(int32_t v) { w_.writeLong(v); return *this; }
    StreamBuilder& f32(float v) { w_.writeSingle(v); return *this; }
    StreamBuilder& text(const QString& s) { w_.writeText(s); return *this; }
    StreamBuilder& head16(int16_t count, int16_t max, int16_t free = -1) { return i16(count).i16(max).i16(free); }
    // A part of the older layout with 8-byte entries.
    StreamBuilder& oldPart(const QString& name, int16_t count, int16_t use, float scale = 0.01f)
    {
        text(name).i16(0).f32(scale).i16(count).i16(0).i16(count);
        if (count == 0)
            i16(0);
        else {
            // An array starts with its number of dimensions, then element count and lower bound.
            // Capacity count means indexes 0 to count, so a part with 2 entries stores 3; an empty
            // list is the single zero above.
            i16(1).i32(count + 1).i32(0);
            for (int i = 0; i <= count; ++i)
                i16(1).i16(int16_t(i)).i16(0).i16(0);
        }
        return i16(use);
    }
    QByteArray bytes() { return w_.data(); }

private:
    BinaryWriter w_;
};

// Lines 0..n-1 with n records, as the older 16-bit block.
void oldLines(StreamBuilder& b, int16_t n)
{
    b.head16(n, n);
    for (int i = 0; i <= n; ++i)
        b.i32(i).i32(0).i32(i + 10).i32(0).i16(1).i16(0).i32(0);
}

class SheetChunks : public SheetTest {};

TEST_F(SheetChunks, EmptiedDocumentWritesTheBareStream)
{
    ClearSheetData();
    EXPECT_EQ(written(false), kEmptyStream);
    ASSERT_EQ(kEmptyStream.size(), 116);
    // Resetting first makes the zero counts below a result of reading the stream and not of the
    // clearing above.
    ResetSheetDocument();
    bool atNext = false;
    EXPECT_TRUE(readBack(kEmptyStream, &atNext));
    EXPECT_TRUE(atNext);
    EXPECT_EQ(gCadPartCount, 0);
    EXPECT_EQ(gCadPartMax, 0);
    EXPECT_EQ(gCadCurPart, -1);
}

// A document with every record type, shared records, groups, books and paper.
void fillDocument()
{
    CadFont f;
    f.Name = QStringLiteral("ＭＳ 明朝");
    f.Size = 12;
    f.Italic = true;
    // A group takes an entry of its own in front of its members. The outer group is therefore
    // entry 0 and the line after it entry 1, the one CopyElementRef copies further down.
    PushElementGroup();
    AddLineElement({1, 2}, {3, 4}, 2, 0x112233, 3);
    AddTextElement({0, 0}, {100, 50}, QStringLiteral("表題\r二行目"), f, 0xFF0000, 10, 15.5f);
    PushElementGroup();
    vb::Array<PlanPoint> pts(3);
    for (int i = 0; i <= 3; ++i)
        pts[i] = {i * 10, i * i};
    AddPolylineElement(pts, 4, 1, 2, 3, 3);
    PopElementGroup();
    PopElementGroup();
    AddSegmentElement({0, 0}, {9, 9}, 1, 5, 2);
    const int16_t rect = AddRectElement({0, 0}, {500, 400});
    // The cast gives -32758, so this also covers a group number whose top bit makes the signed
    // 16-bit field negative.
    SetElementGroup(rect, int16_t(0x8000 | 10));
    QImage pic(2, 2, QImage::Format_RGB32);
    pic.fill(QColor(9, 8, 7));
    AddImageElement({5, 5}, 20, 20, QString(), &pic);
    CopyElementRef(1, 0);   // a fixed line sharing record 0
    // The fields get differing values, some of them negative, so that one skipped or read out of
    // order shows up when the tables are compared.
    CadPolyPtsRec& a = gCadPolyPts[0];
    a.A = 7;
    a.B = -2;
    a.StartType = -2;
    a.EndRatio = 300;
    a.K = 123456;
    a.N = 9;
    a.StringCount = 2;
    a.Strings.redim(1);
    a.Strings[0] = QStringLiteral("ア");
    a.Strings[1] = QStringLiteral("b");
    const int32_t d = AllocDimRecord();
    CadDimRec& dim = gCadDim[d];
    dim.x = 10;
    dim.SegCount = 1;
    // redim takes the highest index, so redim(0) makes room for the one segment counted above.
    dim.Segs.redim(0);
    dim.Segs[0] = CadDimSeg{4, QStringLiteral("910"), 5};
    dim.Direction = 1.5f;
    dim.Value = 3;
    int16_t p = -1;
    AddElementRef(kCadEntryDim, d, p);
    const int16_t b = FindOrAddBook(QStringLiteral("平面図"));
    // The paper is kept as text; as a number it would lose its leading zeros.
    gCadBook[b].Paper = QStringLiteral("0092");
    gCadBook[b].Style = 0;
    const int16_t t = CreateTempPart();
    FindOrAddBookPage(b, t);
    gCadBook[b].Pages[1].Values.redim(1);
    gCadBook[b].Pages[1].Values[1] = 42;
    gCadBook[b].Pages[1].Value = -3;
    // The temporary part stays current when this function returns, so elements a test adds
    // afterwards land in it, behind this one line.
    SelectPart(t);
    AddLineElement({0, 0}, {1, 1}, 1, 0, 0);
}

TEST_F(SheetChunks, BackupSaveRoundTripsEveryRecordByteForByte)
{
    fillDocument();
    // A table of capacity 10 with count 3 keeps records 3 to 10 as written.
    gCadRect[7] = CadRectRec{1, 2, 3, 4};
    // A backup save keeps the record numbers, so copies taken before it must still match after the
    // reading.
    const auto lines = gCadLine;
    const auto texts = gCadText;
    const auto polys = gCadPoly;
    const auto pts = gCadPolyPts;
    const auto rects = gCadRect;
    const auto images = gCadImage;
    const auto dims = gCadDim;
    const auto parts = gCadPart;
    const auto books = gCadBook;
    const auto fonts = gCadFont;
    const QByteArray first = written(true);

    ResetSheetDocument();
    bool atNext = false;
    ASSERT_TRUE(readBack(first, &atNext));
    EXPECT_TRUE(atNext);
    EXPECT_TRUE(gCadLine == lines);
    EXPECT_TRUE(gCadText == texts);
    EXPECT_TRUE(gCadPoly == polys);
    EXPECT_TRUE(gCadPolyPts == pts);
    EXPECT_TRUE(gCadRect == rects);
    EXPECT_TRUE(gCadImage == images);
    EXPECT_TRUE(gCadDim == dims);
    EXPECT_TRUE(gCadPart == parts);
    EXPECT_TRUE(gCadBook == books);
    EXPECT_TRUE(gCadFont == fonts);
    EXPECT_EQ(gCadBook[0].Paper, QStringLiteral("0092"));
    EXPECT_EQ(written(true), first);
}

TEST_F(SheetChunks, NormalSaveRenumbersAndKeepsTheContent)
{
    fillDocument();
    // Records nobody uses any more are dropped by the save.
    for (int i = 0; i < 30; ++i)
        AddLineElement({i, 0}, {i, 1}, 1, 0, 0);
    // Cuts the part back to its first line. The 30 entries just added are no longer counted, and
    // nothing refers to their records any more.
    part(gCadCurPart).Count = 1;
    const QByteArray saved = written(false);
    // Copied after the save, because the save has renumbered the live tables and the stream holds
    // the new numbers.
    const auto parts = gCadPart;
    const auto lines = gCadLine;
    ResetSheetDocument();
    ASSERT_TRUE(readBack(saved));
    EXPECT_TRUE(gCadPart == parts);
    EXPECT_TRUE(gCadLine == lines);
    EXPECT_LT(gCadLineHead.Max, 30);
    // What a line entry shows is the same line.
    const int16_t t = FindPart(QStringLiteral("$$temp4$$"));
    ASSERT_GE(t, 0);
    // The line has to be looked up through its entry, as its record number may have changed. Only
    // the content, (0, 0) to (1, 1), is sure to be the same.
    EXPECT_EQ(gCadLine[part(t).Elems[0].Record].x2, 1);
}

TEST_F(SheetChunks, SavingDropsPixelsOfImagesThatHaveAFile)
{
    QImage pic(2, 1, QImage::Format_RGB32);
    pic.fill(Qt::red);
    ASSERT_TRUE(pic.save(gDataFolder + QStringLiteral("/p.bmp")));
    AddImageElement({0, 0}, 10, 10, gDataFolder + QStringLiteral("/p.bmp"), &pic);
    // This field is cleared by the save along with the pixels, even in a backup save.
    gCadImage[0].Reserved3 = 77;
    const QByteArray s = written(true);
    EXPECT_TRUE(gCadImage[0].Pixels.empty());
    EXPECT_EQ(gCadImage[0].Reserved3, 0);
    ResetSheetDocument();
    ASSERT_TRUE(readBack(s));
    EXPECT_TRUE(gCadImage[0].Pixels.empty());
    // The stream holds just the file name, so the pixels come back only with this call, which
    // needs the bitmap to be still on disk. Its 2 by 1 pixels give two values, red without an
    // alpha part.
    LoadImageElementBitmap(0);
    ASSERT_EQ(gCadImage[0].Pixels.size(), 2u);
    EXPECT_EQ(gCadImage[0].Pixels[1], 0xFF0000u);
}

TEST_F(SheetChunks, ReadingRepairsLinksGroupsAndStrayEntries)
{
    for (int i = 0; i < 4; ++i)
        AddLineElement({i, 0}, {i, 1}, 1, 0, 0);
    // The four lines are entries 0 to 3. The group below becomes entry 4 and claims 9 members, but
    // only entries 5 to 8 will follow it.
    int16_t p = 0;
    AddElementRef(kCadEntryGroup, 9, p);   // a group longer than the part
    AddElementRef(kCadEntryLine, 0, p);
    AddElementRef(kCadEntryObject, 0, p);
    AddElementRef(kCadEntryDim, 55, p);
    entry(0, 0).Flags = kCadInGroup;       // outside every group
    entry(0, 1).Record = 40;               // beyond the line table
    entry(0, 2).Record = -3;
    AddFormObjectElement({0, 0}, 1, 1, QStringLiteral("ObjText"));
    // Free records are linked through x1. Record 3 is made the head of the list and its link, 999,
    // points outside the table, so the repair keeps the head and ends the list there.
    gCadLineHead.Free = 3;                 // head and links outside the table
    gCadLine[3].x1 = 999;
    gCadTextHead.Free = 12;
    gCadRectHead.Free = -7;
    gCadRectHead.Count = 0;
    part(1).UseCount = 0;                  // a free slot claiming entries it has not
    part(1).Count = 7;
    // A backup save writes the tables as they stand, so the bad values reach the stream.
    const QByteArray s = written(true);
    ResetSheetDocument();
    ASSERT_TRUE(readBack(s));
    EXPECT_EQ(entry(0, 0).Flags, 0);
    // A stray entry is marked deleted and stays in its place, so the indexes of the entries behind
    // it do not move.
    EXPECT_EQ(entry(0, 1).Type, kCadEntryLine | kCadDeleted);
    EXPECT_EQ(entry(0, 2).Type, kCadEntryLine | kCadDeleted);
    EXPECT_EQ(entry(0, 4).Record, 4);      // cut to the entries after it
    EXPECT_EQ(entry(0, 5).Type, kCadEntryLine);
    // The object table comes back empty, so even record 0 is out of range for an object entry. The
    // dimension entry after it is left as it was, record 55 included.
    EXPECT_EQ(entry(0, 6).Type, kCadEntryObject | kCadDeleted);
    EXPECT_EQ(entry(0, 7).Type, kCadEntryDim);
    EXPECT_EQ(gCadLineHead.Free, 3);
    EXPECT_EQ(gCadLine[3].x1, -1);
    EXPECT_EQ(gCadTextHead.Free, -1);
    EXPECT_EQ(gCadRectHead.Free, -1);
    EXPECT_EQ(gCadObjectHead.Count, 0);
    EXPECT_EQ(GetPartElementCount(1), 0);
    // The document stays usable: allocation follows the repaired list.
    EXPECT_EQ(AllocLineRecord(), 3);
    EXPECT_EQ(AllocLineRecord(), 4);
}

TEST_F(SheetChunks, NestedGroupsAreCheckedAtAnyDepth)
{
    // Each level adds a group entry and a line, so groups sit at the even indexes and the 14
    // levels fill entries 0 to 27. The outermost group spans the 27 entries after it, the
    // innermost just one.
    for (int i = 0; i < 14; ++i) {
        PushElementGroup();
        AddLineElement({0, 0}, {1, 1}, 1, 0, 0);
    }
    for (int i = 0; i < 14; ++i)
        PopElementGroup();
    // From entry 26 a length of 5 would reach index 31, while the part ends at 27. The repair has
    // to cut it to 1 and leave the outer groups alone.
    entry(0, 26).Record = 5;                // inner group reaching past its outer one
    const QByteArray s = written(true);
    ResetSheetDocument();
    ASSERT_TRUE(readBack(s));
    EXPECT_EQ(entry(0, 0).Record, 27);
    EXPECT_EQ(entry(0, 26).Record, 1);
    EXPECT_EQ(entry(0, 27).Flags, kCadInGroup);
}

TEST_F(SheetChunks, DamagedStreamsAreRejectedWhole)
{
    fillDocument();
    const QByteArray good = written(true);
    // The first four bytes after the tag are the line count and the next four the line capacity,
    // which is where the patches below go.
    const int v3 = good.indexOf("V3DT") + 4;
    const auto patch32 = [&](int at, int32_t v) {
        QByteArray b = good;
        // Numbers are stored with the low byte first, so 11 becomes 0B 00 00 00.
        for (int i = 0; i < 4; ++i)
            b[at + i] = char((uint32_t(v) >> (8 * i)) & 0xFF);
        return b;
    };
    QByteArray badPixels = good;
    {
        // The image's pixel list says 4 pixels; make the size 3 x 2.
        const int img = good.indexOf(QByteArray::fromHex("0200000002000000" "00000000" "0100"));
        ASSERT_GT(img, 0);
        badPixels[img] = 3;
    }
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"line count above capacity", patch32(v3, 11)},
        {"negative line capacity", patch32(v3 + 4, -1)},
        {"capacity beyond the bytes left", patch32(v3 + 4, 0x7FFFFFF0)},
        {"cut inside the books", good.left(good.indexOf("END ") - 30)},
        {"cut before END", good.left(good.indexOf("END "))},
        {"pixel list of the wrong length", badPixels},
        {"unknown chunk", QByteArray("VERS\x02\x00XXXX", 10) + good.mid(v3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSheetDocument();
        // The document is filled again before each attempt, so the checks below show that a failed
        // read empties it and leaves neither the former content nor a half-read one.
        fillDocument();
        EXPECT_FALSE(readBack(c.bytes));
        EXPECT_EQ(gCadPartCount, 0);
        EXPECT_EQ(gCadLineHead.Count, 0);
        // Comparing the whole stream also covers the tables that have no check of their own here.
        EXPECT_EQ(written(false), kEmptyStream);
    }
}

TEST_F(SheetChunks, EntryCountBeyondItsListIsDamage)
{
    AddLineElement({0, 0}, {1, 1}, 1, 0, 0);
    // Count and capacity are raised together, so they still agree with each other and only the
    // length of the stored list can give the damage away.
    part(0).Count = 12;   // the list reaches index 10 only
    part(0).Max = 12;
    EXPECT_FALSE(readBack(written(true)));
    // The failed read has emptied the document, so the polyline needs a new one to go into.
    ResetSheetDocument();
    vb::Array<PlanPoint> pts(1);
    AddPolylineElement(pts, 2, 0, 0, 1, 0);
    gCadPoly[0].PointCount = 4;   // three points stored
    EXPECT_FALSE(readBack(written(true)));
}

// ---- older streams ---------------------------------------------------------------------

QByteArray olderStream(const char* form, bool withImages, bool oldestBooks = false, int16_t siteUses = 1)
{
    StreamBuilder b;
    b.tag("VERS").i16(1).tag(form);
    oldLines(b, 2);
    b.head16(0, 0);                                  // texts
    // The oldest form has no polyline block at all, not even an empty head.
    if (QByteArray(form) != "V1DT")
        b.head16(0, 0);                              // polylines
    b.i16(0).i16(0);                                 // loose
    b.i16(1).i16(1).i16(-1).text(QStringLiteral("ＭＳ ゴシック")).text(QString());
    b.head16(0, 0);                                  // rectangles
    // Capacity 4 calls for five parts, indexes 0 to 4. The fourth has an entry but no use, which
    // makes it a free slot, and the last is empty.
    b.i16(4).i16(4);
    b.oldPart(QStringLiteral("平面図"), 2, 1);
    b.oldPart(QStringLiteral("パース"), 1, 1);
    b.oldPart(QStringLiteral("敷地図"), 0, siteUses);
    b.oldPart(QStringLiteral("旧"), 1, 0);
    b.oldPart(QString(), 0, 0);
    b.i16(0).i16(0);
    if (oldestBooks) {
        // One book of the oldest layout.
        b.i16(1).i16(1);
        // Two records follow for count 1 and capacity 1, the second being the spare slot. In this
        // layout the page list comes first: one dimension, one element, lower bound 0, then the
        // page's part name and its style 6.
        for (int i = 0; i < 2; ++i) {
            b.i16(1).i32(1).i32(0).text(QStringLiteral("パース")).i16(6);
            b.i16(i == 0 ? 1 : 0).text(QStringLiteral("0082")).i16(0).i16(0).text(i == 0 ? QStringLiteral("パース") : QString());
        }
    } else {
        b.i16(0).i16(0);                             // no books
    }
    if (withImages)
        b.head16(0, 0);
    b.tag("END ");
    return b.bytes();
}

TEST_F(SheetChunks, OlderStreamsGetBooksOfTheirStyleParts)
{
    const struct {
        const char* name;
        const char* form;
        int16_t version;
        bool images;
    } cases[] = {
        {"V2DT of version 18", "V2DT", 18, false},
        {"V2DT of version 19", "V2DT", 19, true},
        {"V1DT", "V1DT", 18, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSheetDocument();
        // Both V2DT cases carry the same tag, and only version 19 has an image block before the
        // end tag. The version number is what tells the reader whether to expect one.
        gFileVersion = c.version;
        ASSERT_TRUE(readBack(olderStream(c.form, c.images)));
        // The stream holds no books, so they are made from the parts. The floor plan and the
        // perspective get one each; the empty site plan and the unused part get none.
        ASSERT_EQ(gCadBookCount, 2);
        EXPECT_EQ(gCadBook[0].Name, QStringLiteral("平面図"));
        EXPECT_EQ(gCadBook[0].Style, 0);
        EXPECT_EQ(gCadBook[1].Name, QStringLiteral("パース"));
        EXPECT_EQ(gCadBook[1].Style, 6);
        EXPECT_EQ(gCadBook[1].Pages[0].PartName, QStringLiteral("パース:ページ1"));
        // The part keeps its index and takes the page name, so the name in the book's page leads
        // to it.
        EXPECT_EQ(FindPart(QStringLiteral("平面図:ページ1")), 0);
        EXPECT_TRUE(part(0).Flags & kCadPartHold);
        EXPECT_EQ(part(2).UseCount, 0);   // the empty site plan is released
        EXPECT_EQ(entry(0, 1), (CadElemRef{1, 1, 0, 0}));
        EXPECT_EQ(gCadLine[1].x2, 11);
        EXPECT_EQ(gCadFont[0], QStringLiteral("ＭＳ ゴシック"));
        // A free part of V2DT has no entries; V1DT converts every part.
        EXPECT_EQ(part(3).Elems.empty(), QByteArray(c.form) == "V2DT");
    }
    gFileVersion = kDrawingFileVersion;
}

TEST_F(SheetChunks, AnEmptySiteSheetHeldElsewhereStaysAndReadsTheSameEveryTime)
{
    // Only the site sheet's own use is released; a part still held elsewhere
    // would otherwise lose one use at every open.
    gFileVersion = 18;
    ASSERT_TRUE(readBack(olderStream("V2DT", false, false, 3)));
    // The second reading is of a stream in the current form, so the version has to be back before
    // it.
    gFileVersion = kDrawingFileVersion;
    const int16_t site = FindPart(QStringLiteral("敷地図"));
    ASSERT_NE(site, -1);
    EXPECT_EQ(part(site).UseCount, 3);
    const QByteArray first = written(true);
    ResetSheetDocument();
    ASSERT_TRUE(readBack(first));
    EXPECT_EQ(part(site).UseCount, 3);
    EXPECT_EQ(written(true), first);
}

TEST_F(SheetChunks, OldestBookLayoutIsReadInASecondPass)
{
    gFileVersion = 18;
    // Tag and version are the same as in the V1DT case above, so they can't tell the reader which
    // book layout follows.
    ASSERT_TRUE(readBack(olderStream("V1DT", false, true)));
    gFileVersion = kDrawingFileVersion;
    // A book found in the stream stands alone: no default books are added, and the page keeps the
    // plain part name without a page suffix.
    ASSERT_EQ(gCadBookCount, 1);
    EXPECT_EQ(gCadBook[0].Name, QStringLiteral("パース"));
    EXPECT_EQ(gCadBook[0].Style, 6);
    EXPECT_EQ(gCadBook[0].Paper, QStringLiteral("0082"));
    EXPECT_EQ(gCadBook[0].Pages[0].PartName, QStringLiteral("パース"));
    EXPECT_EQ(gCadBook[0].Pages[0].Style, 6);
}

TEST_F(SheetChunks, BooksStoredWithCountPlusOneRecordsAreAccepted)
{
    FindOrAddBook(QStringLiteral("平面図"));
    // With capacity 1 the save writes two book records, at indexes 0 and 1.
    gCadBookMax = 1;
    QByteArray s = written(true);
    // The header says capacity 5 while 2 records (count + 1) follow.
    const int at = s.indexOf(QByteArray::fromHex("00000000" "0100" "0100" "0100"));
    ASSERT_GT(at, 0);
    // The pattern starts with four zero bytes, then the count at + 4 and the capacity at + 6. Only
    // the low byte of the capacity changes, from 1 to 5.
    s[at + 6] = 5;
    ResetSheetDocument();
    ASSERT_TRUE(readBack(s));
    EXPECT_EQ(gCadBookCount, 1);
    EXPECT_EQ(gCadBookMax, 5);
    // The table has to grow to the capacity in the header, although just two records were there to
    // fill it.
    EXPECT_EQ(gCadBook.ubound(), 5);
    EXPECT_EQ(gCadBook[0].Name, QStringLiteral("平面図"));
}

// ---- inside the drawing file ------------------------------------------------------------

class SheetInDrawing : public SheetTest {
protected:
    void SetUp() override
    {
        SheetTest::SetUp();
        ui = std::make_shared<platform::RecordingUiHandler>();
        scoped = std::make_unique<platform::ScopedUiHandler>(ui);
        FileIOModule::ResetFileSections();
        FileIOModule::InitDrawingData();
        // The flag is global and one test below sets it, so it is put back before each test.
        gOmitSheetSection = 0;
    }
    QString path(const QString& n) const { return data.filePath(n); }
    static QByteArray slurp(const QString& p)
    {
        QFile f(p);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // The bytes between section tag 37 and marker -3.
    static QByteArray section37(const QByteArray& file)
    {
        const int dir = int(qFromLittleEndian<int32_t>(file.constData() + 2 + 19 * 4));
        // Two look-ups lead to the section: the number at byte 78 gives the start of a table, and
        // the number 71 bytes into that table gives the section's position. Zero or less there
        // means the section is absent.
        const int at = int(qFromLittleEndian<int32_t>(file.constData() + dir + 3 + 17 * 4));
        if (at <= 0)
            return QByteArray();
        // The stored position counts from one. With at = 101 the two tag bytes are at 100 and 101,
        // and the data starts at 102, which is at + 1.
        EXPECT_EQ(file.mid(at - 1, 2), QByteArray("\x25\x00", 2));
        const int end = file.indexOf(QByteArray("\xfd\xff\x35\x00", 4), at + 1);
        return file.mid(at + 1, end - at - 1);
    }
    // The scoped handler is declared after this one and so is destroyed first, while the test
    // still holds the recorder.
    std::shared_ptr<platform::RecordingUiHandler> ui;
    std::unique_ptr<platform::ScopedUiHandler> scoped;
};

TEST_F(SheetInDrawing, NewDrawingWritesItsSheetsAndReadsThemBack)
{
    const QString a = path(QStringLiteral("new.qsz"));
    ASSERT_EQ(FileIOModule::WriteDrawingFile(a, false), 0);
    const QByteArray s = section37(slurp(a));
    EXPECT_TRUE(s.startsWith("VERS\x02\x00V3DT"));
    EXPECT_TRUE(s.endsWith("DPL2"));
    // Puts other content into the document, so that what is found after opening must come from the
    // file.
    fillDocument();
    // The two calls report success differently: ReadDrawingFile gives -1 and WriteDrawingFile
    // gives 0.
    ASSERT_EQ(FileIOModule::ReadDrawingFile(a, -1), -1);
    EXPECT_EQ(FindPart(QStringLiteral("用紙枠")), 0);
    EXPECT_EQ(FindPart(QStringLiteral("用紙")), 1);
    EXPECT_EQ(FindPart(QStringLiteral("敷地図")), -1);
    EXPECT_EQ(gCadBookCount, 0);
    EXPECT_TRUE(ui->msgBoxPrompts().isEmpty());
}

TEST_F(SheetInDrawing, SheetsSurviveSaveAndOpen)
{
    // Opening a drawing without its four further interior textures takes
    // the current set's; the first save holds them too, so the two saves
    // compare byte for byte.
    NaikanModule::LoadInteriorEtcTextures();
    fillDocument();
    const auto parts = gCadPart;
    const auto books = gCadBook;
    const auto texts = gCadText;
    const QString a = path(QStringLiteral("a.qsz"));
    const QString b = path(QStringLiteral("b.qsz"));
    const QString c = path(QStringLiteral("c.qsz"));
    ASSERT_EQ(FileIOModule::WriteDrawingFile(a, true), 0);
    ResetSheetDocument();
    ASSERT_EQ(FileIOModule::ReadDrawingFile(a, -1), -1);
    EXPECT_TRUE(gCadPart == parts);
    EXPECT_TRUE(gCadBook == books);
    EXPECT_TRUE(gCadText == texts);
    ASSERT_EQ(FileIOModule::WriteDrawingFile(b, true), 0);
    EXPECT_EQ(slurp(a), slurp(b));
    // A normal save renumbers; what it holds reads back the same again.
    ASSERT_EQ(FileIOModule::WriteDrawingFile(c, false), 0);
    // Taken after the normal save, which changes record numbers in the live parts. The books are
    // compared with the copy made at the start, as renumbering does not touch them.
    const auto renumbered = gCadPart;
    ASSERT_EQ(FileIOModule::ReadDrawingFile(c, -1), -1);
    EXPECT_TRUE(gCadPart == renumbered);
    EXPECT_TRUE(gCadBook == books);
}

TEST_F(SheetInDrawing, DamagedSheetSectionLosesOnlyTheSheets)
{
    fillDocument();
    const QString a = path(QStringLiteral("a.qsz"));
    ASSERT_EQ(FileIOModule::WriteDrawingFile(a, true), 0);
    QByteArray f = slurp(a);
    const QByteArray s = section37(f);
    const int at = f.indexOf(s);
    ASSERT_GT(at, 0);
    // Ten bytes of version and tag come before the count. Setting its lowest and highest bytes
    // gives 0x7F00007F, about two thousand million lines.
    f[at + 10] = char(0x7F);   // line count far above its capacity
    f[at + 13] = char(0x7F);
    {
        QFile out(path(QStringLiteral("bad.qsz")));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(f);
    }
    // The drawing still opens with the usual result and without a message; the sheets alone end up
    // empty, and the next save writes the bare stream for them.
    ASSERT_EQ(FileIOModule::ReadDrawingFile(path(QStringLiteral("bad.qsz")), -1), -1);
    EXPECT_TRUE(ui->msgBoxPrompts().isEmpty());
    EXPECT_EQ(gCadPartCount, 0);
    const QString b = path(QStringLiteral("b.qsz"));
    ASSERT_EQ(FileIOModule::WriteDrawingFile(b, false), 0);
    EXPECT_EQ(section37(slurp(b)), kEmptyStream);
}

TEST_F(SheetInDrawing, EstimateCopyLeavesTheSheetsOut)
{
    fillDocument();
    gOmitSheetSection = 1;
    const QString a = path(QStringLiteral("a.qsz"));
    ASSERT_EQ(FileIOModule::WriteDrawingFile(a, false), 0);
    EXPECT_FALSE(slurp(a).contains("V3DT"));
    // Opening it keeps the reset document.
    ASSERT_EQ(FileIOModule::ReadDrawingFile(a, -1), -1);
    EXPECT_EQ(gCadPartCount, 3);
}

} // namespace

TEST_F(SheetChunks, TheUndoSnapshotStaysOutOfTheDrawing)
{
    const int16_t page = FindOrAddPart(QStringLiteral("平面図:ページ1"), 0.01f);
    SetPartHoldFlag(page);
    SelectPart(page);
    AddLineElement({0, 0}, {100, 100}, 1, 0, 0);
    SaveUndo();
    // Added after the snapshot, so the page has two lines and the snapshot one. The count of 2 at
    // the end shows that the page itself was written.
    AddLineElement({0, 0}, {200, 200}, 1, 0, 0);
    ASSERT_TRUE(HasUndoPart());
    // The normal save works on the live tables, so the snapshot must also outlast that one.
    const QByteArray streams[] = {written(true), written(false)};
    EXPECT_TRUE(HasUndoPart()) << "the session keeps its undo";
    for (const QByteArray& saved : streams) {
        EXPECT_FALSE(saved.contains("$$undo$$")) << "the snapshot's part was written";
        ResetSheetDocument();
        ASSERT_TRUE(readBack(saved));
        EXPECT_FALSE(HasUndoPart());
        EXPECT_EQ(GetPartElementCount(FindPart(QStringLiteral("平面図:ページ1"))), 2);
    }
}

TEST_F(SheetChunks, AnUndoSnapshotInAnOlderFileIsDropped)
{
    const int16_t page = FindOrAddPart(QStringLiteral("平面図:ページ1"), 0.01f);
    SetPartHoldFlag(page);
    SelectPart(page);
    AddLineElement({0, 0}, {100, 100}, 1, 0, 0);
    // As an older save left it: the snapshot under its own name (written
    // under a name of the same length, then named so in the stream).
    const int16_t u = FindOrAddPart(QStringLiteral("$$undq$$"), 1.0f);
    CopyPart(page, u, -1);
    QByteArray saved = written(false);
    ASSERT_TRUE(saved.contains("$$undq$$"));
    // Both names have eight characters, so the stored text length stays right. Saving under the
    // real name would not do, because the save leaves such a part out.
    saved.replace("$$undq$$", "$$undo$$");
    ResetSheetDocument();
    ASSERT_TRUE(readBack(saved));
    EXPECT_FALSE(HasUndoPart()) << "an undo would swap an old page into the current one";
    EXPECT_EQ(GetPartElementCount(FindPart(QStringLiteral("平面図:ページ1"))), 1);
}
