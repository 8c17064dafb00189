// The sheet document's section of the drawing file: a stream of chunks,
// "VERS", "V3DT" (older "V2DT", "V1DT"), "END ", then "MES1" and "DPL2".
// Every count read is checked against the bytes left before anything is
// sized; a damaged stream fails the read as a whole.
#include <algorithm>
#include <functional>
#include <new>
#include <vector>

#include "platform/io/binstream.h"
#include "platform/vb/error.h"
#include "sheets/document/cad_module.h"

namespace CADModule {

namespace {

using platform::BinaryReader;
using platform::BinaryWriter;

// Smallest stored size of each record, for the checks against bytes left.
constexpr qint64 kLineBytes = 24, kTextBytes = 42, kPolyBytes = 16, kEntryBytes = 10, kOldEntryBytes = 8,
                 kRectBytes = 16, kPartBytes = 18, kBookBytes = 12, kPageBytes = 8, kOldBookBytes = 12,
                 kOldPageBytes = 4, kImageBytes = 38, kDimBytes = 42, kSegBytes = 10, kPtsBytes = 72,
                 kStringBytes = 2;

// One error for each broken rule in the stream. ReadSheetData turns it into a false result, while
// the book readers may first use it to try another layout.
[[noreturn]] void damaged() { throw vb::RuntimeError(kSheetDataDamaged); }

// Exactly four bytes are written, so a shorter tag needs its blank, as in "END ".
void writeTag(BinaryWriter& out, const char* tag) { out.writeRaw(tag, 4); }

// ---- list fields ------------------------------------------------------------------
template <typename T, typename F>
void writeList(BinaryWriter& out, const vb::Array<T>& list, F&& each)
{
    // A list without storage is a single 0, which readList takes as the sign to erase the list; no
    // length follows it.
    if (list.empty()) {
        out.writeInteger(0);
        return;
    }
    out.writeListHeader(int32_t(list.size()));
    for (const T& v : list)
        each(v);
}

// A list field: no storage (0) or one dimension from 0. Returns false for a
// list without storage.
template <typename T, typename F>
void readList(BinaryReader& in, vb::Array<T>& list, qint64 bytesEach, F&& each)
{
    // Reads what writeList wrote: the number of dimensions, then for one dimension the length, the
    // lower bound and the items.
    const int16_t dims = in.readInteger();
    if (dims == 0) {
        list.erase();
        return;
    }
    if (dims != 1)
        damaged();
    const int32_t n = in.readLong();
    const int32_t lower = in.readLong();
    // The length is tested against the smallest possible item before memory is taken: a count of
    // 1000000 at 8 bytes each with 500 bytes left fails here and not in the allocation.
    if (n < 0 || lower != 0 || !in.canHold(n, bytesEach))
        damaged();
    // redim takes the highest index, not the length: three items need an upper bound of 2.
    list.redim(n - 1);
    for (T& v : list)
        each(v);
}

// ---- records ------------------------------------------------------------------------
void writeLine(BinaryWriter& out, const CadLineRec& r)
{
    // The order and width of the fields are the file format. readLine must mirror them, and their
    // sum, 4 x 4 + 2 + 2 + 4 = 24, is kLineBytes; a change here touches all three.
    out.writeLong(r.x1);
    out.writeLong(r.y1);
    out.writeLong(r.x2);
    out.writeLong(r.y2);
    out.writeInteger(r.Width);
    out.writeInteger(r.Style);
    out.writeLong(r.Color);
}

void readLine(BinaryReader& in, CadLineRec& r)
{
    r.x1 = in.readLong();
    r.y1 = in.readLong();
    r.x2 = in.readLong();
    r.y2 = in.readLong();
    r.Width = in.readInteger();
    r.Style = in.readInteger();
    r.Color = in.readLong();
}

void writeTextRec(BinaryWriter& out, const CadTextRec& r)
{
    out.writeLong(r.x1);
    out.writeLong(r.y1);
    out.writeLong(r.x2);
    out.writeLong(r.y2);
    out.writeText(r.Text);
    out.writeInteger(r.Font);
    out.writeSingle(r.Size);
    out.writeLong(r.Color);
    out.writeSingle(r.Angle);
    out.writeInteger(r.Bold);
    out.writeInteger(r.Italic);
    out.writeInteger(r.Strikethrough);
    out.writeInteger(r.Underline);
    out.writeInteger(r.Align);
}

// Its smallest size, kTextBytes, counts the text as 2 bytes, the size of an empty one; longer
// texts raise an error only when the bytes run out while reading.
void readTextRec(BinaryReader& in, CadTextRec& r)
{
    r.x1 = in.readLong();
    r.y1 = in.readLong();
    r.x2 = in.readLong();
    r.y2 = in.readLong();
    r.Text = in.readText();
    r.Font = in.readInteger();
    r.Size = in.readSingle();
    r.Color = in.readLong();
    r.Angle = in.readSingle();
    r.Bold = in.readInteger();
    r.Italic = in.readInteger();
    r.Strikethrough = in.readInteger();
    r.Underline = in.readInteger();
    r.Align = in.readInteger();
}

void writePoly(BinaryWriter& out, const CadPolyRec& r)
{
    out.writeInteger(r.PointCount);
    writeList(out, r.Points, [&](const PlanPoint& p) {
        out.writeLong(p.x);
        out.writeLong(p.y);
    });
    out.writeInteger(r.Width);
    out.writeLong(r.LineColor);
    out.writeLong(r.FillColor);
    out.writeInteger(r.Flags);
}

void readPoly(BinaryReader& in, CadPolyRec& r)
{
    r.PointCount = in.readInteger();
    readList(in, r.Points, 8, [&](PlanPoint& p) {
        p.x = in.readLong();
        p.y = in.readLong();
    });
    // PointCount may be smaller than the stored list but not larger, since drawing and bounds code
    // index the points up to it.
    if (r.PointCount < 0 || r.PointCount > int64_t(r.Points.size()))
        damaged();
    r.Width = in.readInteger();
    r.LineColor = in.readLong();
    r.FillColor = in.readLong();
    r.Flags = in.readInteger();
}

void writeEntry(BinaryWriter& out, const CadElemRef& e)
{
    out.writeInteger(e.Type);
    out.writeLong(e.Record);
    out.writeInteger(e.Flags);
    out.writeInteger(e.Group);
}

void readEntry(BinaryReader& in, CadElemRef& e)
{
    e.Type = in.readInteger();
    e.Record = in.readLong();
    e.Flags = in.readInteger();
    e.Group = in.readInteger();
}

void readOldEntry(BinaryReader& in, CadElemRef& e)
{
    e.Type = in.readInteger();
    // Older parts hold the record number in 16 bits, so an entry takes 8 bytes instead of 10.
    // Using the wrong reader would shift everything that follows.
    e.Record = in.readInteger();
    e.Flags = in.readInteger();
    e.Group = in.readInteger();
}

void writeRect(BinaryWriter& out, const CadRectRec& r)
{
    out.writeLong(r.Left);
    out.writeLong(r.Top);
    out.writeLong(r.Right);
    out.writeLong(r.Bottom);
}

void readRect(BinaryReader& in, CadRectRec& r)
{
    r.Left = in.readLong();
    r.Top = in.readLong();
    r.Right = in.readLong();
    r.Bottom = in.readLong();
}

void writePart(BinaryWriter& out, const CadPartRec& p)
{
    out.writeText(p.Name);
    out.writeInteger(p.Flags);
    out.writeSingle(p.Scale);
    out.writeInteger(p.Count);
    out.writeInteger(p.SavedCount);
    out.writeInteger(p.Max);
    writeList(out, p.Elems, [&](const CadElemRef& e) { writeEntry(out, e); });
    out.writeInteger(p.UseCount);
}

// The two layouts differ just in the width of the entries. Count and Max are not compared with the
// list here, because free slots may hold leftovers; checkParts does it later for the parts in use.
void readPartWith(BinaryReader& in, CadPartRec& p, bool old)
{
    p.Name = in.readText();
    p.Flags = in.readInteger();
    p.Scale = in.readSingle();
    p.Count = in.readInteger();
    p.SavedCount = in.readInteger();
    p.Max = in.readInteger();
    if (old)
        readList(in, p.Elems, kOldEntryBytes, [&](CadElemRef& e) { readOldEntry(in, e); });
    else
        readList(in, p.Elems, kEntryBytes, [&](CadElemRef& e) { readEntry(in, e); });
    p.UseCount = in.readInteger();
}

void writePage(BinaryWriter& out, const CadPageRec& g)
{
    out.writeText(g.PartName);
    out.writeInteger(g.Style);
    writeList(out, g.Values, [&](int16_t v) { out.writeInteger(v); });
    out.writeInteger(g.Value);
}

void readPage(BinaryReader& in, CadPageRec& g)
{
    g.PartName = in.readText();
    g.Style = in.readInteger();
    readList(in, g.Values, 2, [&](int16_t& v) { v = in.readInteger(); });
    g.Value = in.readInteger();
}

void writeBook(BinaryWriter& out, const CadBookRec& b)
{
    writeList(out, b.Pages, [&](const CadPageRec& g) { writePage(out, g); });
    out.writeInteger(b.PageCount);
    out.writeText(b.Paper);
    out.writeInteger(b.Id);
    out.writeInteger(b.Style);
    out.writeText(b.Name);
}

void readBook(BinaryReader& in, CadBookRec& b)
{
    readList(in, b.Pages, kPageBytes, [&](CadPageRec& g) { readPage(in, g); });
    b.PageCount = in.readInteger();
    b.Paper = in.readText();
    b.Id = in.readInteger();
    b.Style = in.readInteger();
    b.Name = in.readText();
    // Spare items after the last page are allowed, as dropPage keeps one, but each counted page
    // must be stored.
    if (b.PageCount < 0 || b.PageCount > int64_t(b.Pages.size()))
        damaged();
}

void writeImage(BinaryWriter& out, const CadImageRec& r)
{
    out.writeLong(r.x);
    out.writeLong(r.y);
    out.writeLong(r.Width);
    out.writeLong(r.Height);
    out.writeSingle(r.Reserved1);
    out.writeText(r.FileName);
    out.writeInteger(r.Reserved2);
    out.writeLong(r.PixelWidth);
    out.writeLong(r.PixelHeight);
    out.writeLong(r.Reserved3);
    // The pixels go out as one block behind the same header that writeList uses, not item by item.
    if (r.Pixels.empty()) {
        out.writeInteger(0);
    } else {
        out.writeListHeader(int32_t(r.Pixels.size()));
        out.writeRaw(r.Pixels.data(), qint64(r.Pixels.size()) * 4);   // little-endian target
    }
}

void readImage(BinaryReader& in, CadImageRec& r)
{
    r.x = in.readLong();
    r.y = in.readLong();
    r.Width = in.readLong();
    r.Height = in.readLong();
    r.Reserved1 = in.readSingle();
    r.FileName = in.readText();
    r.Reserved2 = in.readInteger();
    r.PixelWidth = in.readLong();
    r.PixelHeight = in.readLong();
    r.Reserved3 = in.readLong();
    const int16_t dims = in.readInteger();
    if (dims == 0) {
        r.Pixels.erase();
        return;
    }
    if (dims != 1)
        damaged();
    const int32_t n = in.readLong();
    const int32_t lower = in.readLong();
    // The pixel count must equal width times height, multiplied in 64 bits so that it cannot wrap.
    // The test for a negative width is needed because -10 x -10 would also give 100.
    if (n < 0 || lower != 0 || !in.canHold(n, 4) ||
        int64_t(n) != int64_t(r.PixelWidth) * int64_t(r.PixelHeight) || r.PixelWidth < 0)
        damaged();
    r.Pixels.redim(n - 1);
    in.readRaw(r.Pixels.data(), qint64(n) * 4);
}

void writeDim(BinaryWriter& out, const CadDimRec& r)
{
    out.writeLong(r.x);
    out.writeLong(r.y);
    out.writeInteger(r.SegCount);
    // Each segment holds a text of its own, so its size varies; kSegBytes = 4 + 2 + 4 is the size
    // with an empty text.
    writeList(out, r.Segs, [&](const CadDimSeg& s) {
        out.writeLong(s.A);
        out.writeText(s.Text);
        out.writeLong(s.B);
    });
    out.writeLong(r.FrameWidth);
    out.writeLong(r.FrameHeight);
    out.writeSingle(r.Direction);
    out.writeLong(r.V1);
    out.writeLong(r.V2);
    out.writeLong(r.x2);
    out.writeLong(r.y2);
    out.writeInteger(r.Value);
}

void readDim(BinaryReader& in, CadDimRec& r)
{
    r.x = in.readLong();
    r.y = in.readLong();
    r.SegCount = in.readInteger();
    readList(in, r.Segs, kSegBytes, [&](CadDimSeg& s) {
        s.A = in.readLong();
        s.Text = in.readText();
        s.B = in.readLong();
    });
    r.FrameWidth = in.readLong();
    r.FrameHeight = in.readLong();
    r.Direction = in.readSingle();
    r.V1 = in.readLong();
    r.V2 = in.readLong();
    r.x2 = in.readLong();
    r.y2 = in.readLong();
    r.Value = in.readInteger();
}

void writePts(BinaryWriter& out, const CadPolyPtsRec& r)
{
    out.writeLong(r.A);
    out.writeInteger(r.B);
    writeList(out, r.Codes, [&](int16_t v) { out.writeInteger(v); });
    // The order in this list is the order in the file. readPts repeats it with pointers, and the
    // two lists must be changed together.
    for (int32_t v : {r.StartType, r.StartRatio, r.C, r.D, r.E, r.EndType, r.EndRatio, r.F, r.G, r.H})
        out.writeLong(v);
    out.writeInteger(r.I);
    out.writeInteger(r.PenStyle);
    out.writeInteger(r.J);
    out.writeLong(r.K);
    out.writeLong(r.L);
    out.writeLong(r.M);
    out.writeInteger(r.N);
    out.writeInteger(r.StringCount);
    writeList(out, r.Strings, [&](const QString& s) { out.writeText(s); });
}

void readPts(BinaryReader& in, CadPolyPtsRec& r)
{
    r.A = in.readLong();
    r.B = in.readInteger();
    readList(in, r.Codes, 2, [&](int16_t& v) { v = in.readInteger(); });
    // Pointers, so that each value read lands in the record's own field.
    for (int32_t* v : {&r.StartType, &r.StartRatio, &r.C, &r.D, &r.E, &r.EndType, &r.EndRatio, &r.F, &r.G, &r.H})
        *v = in.readLong();
    r.I = in.readInteger();
    r.PenStyle = in.readInteger();
    r.J = in.readInteger();
    r.K = in.readLong();
    r.L = in.readLong();
    r.M = in.readLong();
    r.N = in.readInteger();
    r.StringCount = in.readInteger();
    readList(in, r.Strings, kStringBytes, [&](QString& s) { s = in.readText(); });
}

// ---- table blocks -------------------------------------------------------------------
template <typename T, typename W>
void writeTable(BinaryWriter& out, const vb::Array<T>& table, const CadTableHead& h, W&& each)
{
    // All records from 0 to Max are written, the freed and unused ones too, because entries refer
    // to records by index and the free list runs through the freed ones. With Max 0 the three head
    // values stand alone.
    out.writeLong(h.Count);
    out.writeLong(h.Max);
    out.writeLong(h.Free);
    if (h.Max > 0)
        for (int32_t i = 0; i <= h.Max; ++i)
            each(table[i]);
}

// Count and capacity as a block header holds them: checked against the
// bytes left before the table is sized.
void checkHead(BinaryReader& in, int32_t count, int32_t max, qint64 bytesEach)
{
    // Max is the highest index, so Max + 1 records must follow; the sum is made in 64 bits, as Max
    // may be the largest 32-bit number. With Max 0 Count must be 0 as well, since no records are
    // stored.
    if (max < 0 || count < 0 || count > max)
        damaged();
    if (max > 0 && !in.canHold(int64_t(max) + 1, bytesEach))
        damaged();
}

template <typename T, typename R>
void readTable(BinaryReader& in, vb::Array<T>& table, CadTableHead& h, bool wide, qint64 bytesEach, R&& each)
{
    // The wide head belongs to "V3DT"; the older layouts store the same three values in 16 bits
    // each. The records themselves have one form in all of them.
    if (wide) {
        h.Count = in.readLong();
        h.Max = in.readLong();
        h.Free = in.readLong();
    } else {
        h.Count = in.readInteger();
        h.Max = in.readInteger();
        h.Free = in.readInteger();
    }
    checkHead(in, h.Count, h.Max, bytesEach);
    if (h.Max > 0) {
        table.redim(h.Max);
        for (T& r : table)
            each(r);
    } else {
        // A head with Max 0 is followed by no records, so the table is emptied instead of keeping
        // those of the previous drawing.
        table.erase();
    }
}

void readShortHead(BinaryReader& in, int16_t& count, int16_t& max, qint64 bytesEach)
{
    // The head of the tables without a free list: just Count and Max, 16 bits each in every
    // layout.
    count = in.readInteger();
    max = in.readInteger();
    checkHead(in, count, max, bytesEach);
}

void readLoose(BinaryReader& in)
{
    // Loose entries have the 32-bit record number in the older layouts too, unlike the entries
    // inside old parts, so there is no switch here.
    readShortHead(in, gCadLooseCount, gCadLooseMax, kEntryBytes);
    if (gCadLooseMax > 0) {
        gCadLoose.redim(gCadLooseMax);
        for (CadElemRef& e : gCadLoose)
            readEntry(in, e);
    } else {
        gCadLoose.erase();
    }
}

void readFonts(BinaryReader& in)
{
    readShortHead(in, gCadFontCount, gCadFontMax, kStringBytes);
    // This value stands between the head and the names and must be read even when no names follow.
    gCadFontThird = in.readInteger();
    if (gCadFontMax > 0) {
        gCadFont.redim(gCadFontMax);
        for (QString& s : gCadFont)
            s = in.readText();
    } else {
        gCadFont.erase();
    }
}

void readParts(BinaryReader& in)
{
    readShortHead(in, gCadPartCount, gCadPartMax, kPartBytes);
    if (gCadPartMax > 0) {
        gCadPart.redim(gCadPartMax);
        for (CadPartRec& p : gCadPart)
            readPartWith(in, p, false);
    } else {
        gCadPart.erase();
    }
}

// Parts of the older layout (16-bit entries), converted.
void readOldParts(BinaryReader& in, bool v1)
{
    readShortHead(in, gCadPartCount, gCadPartMax, kPartBytes);
    gCadPart.erase();
    if (gCadPartMax <= 0)
        return;
    // The old parts are first read into a temporary list with all Max + 1 records, which brings
    // the stream to the right place whatever is copied afterwards.
    std::vector<CadPartRec> old(std::size_t(gCadPartMax) + 1);
    for (CadPartRec& p : old)
        readPartWith(in, p, true);
    gCadPart.redim(gCadPartMax);
    // Stopping before Max still reaches every part in use, because checkHead has made sure that
    // Count is not above Max.
    for (int32_t i = 0; i < gCadPartMax; ++i) {
        const CadPartRec& o = old[std::size_t(i)];
        CadPartRec& p = gCadPart[i];
        p.Count = o.Count;
        p.Max = o.Max;
        p.Flags = o.Flags;
        p.Scale = o.Scale;
        p.Name = o.Name;
        p.UseCount = o.UseCount;
        p.SavedCount = 0;
        // Free slots of "V2DT" keep an empty entry list; for "V1DT" the entries are copied
        // whatever the use count says.
        if (v1 || o.UseCount > 0) {
            // Max entries are needed as the source, while the new list gets Max + 1: an old list
            // of 10 entries with Max 10 fills the indexes 0 to 9 and leaves 10 as it was created.
            if (o.Max < 0 || int64_t(o.Elems.size()) < int64_t(o.Max))
                damaged();
            p.Elems.redim(o.Max);
            for (int32_t j = 0; j < o.Max; ++j)
                p.Elems[j] = o.Elems[j];
        }
    }
}

// Books of the current layout; count + 1 records as a second try.
void readBooks(BinaryReader& in, bool retryWithCount)
{
    readShortHead(in, gCadBookCount, gCadBookMax, kBookBytes);
    // Remembered behind the head, so the second try starts at the first book and keeps the counts
    // already read.
    const qint64 first = in.pos();
    try {
        gCadBook.erase();
        if (gCadBookMax > 0) {
            gCadBook.redim(gCadBookMax);
            for (CadBookRec& b : gCadBook)
                readBook(in, b);
        }
    } catch (const vb::RuntimeError&) {
        // Only "V3DT" asks for the second try. For "V2DT" the error ends the read, and for "V1DT"
        // it sends ReadSheetData to the oldest book layout.
        if (!retryWithCount)
            throw;
        // An older writer stored count + 1 books; try that from the first one.
        in.seek(first);
        // Count + 1 books may be fewer than the capacity; ReadSheetDataOrDefaults enlarges the
        // table to gCadBookMax afterwards.
        gCadBook.redim(gCadBookCount);
        for (CadBookRec& b : gCadBook)
            readBook(in, b);
    }
}

// The oldest books store no usable style, so it follows from the name, with the same numbers that
// makeDefaultBooks uses. An unknown name gets 0.
int16_t styleOfBookName(const QString& name)
{
    if (name == QStringLiteral("パース"))
        return 6;
    if (name == QStringLiteral("立面図"))
        return 7;
    if (name == QStringLiteral("敷地図"))
        return 2;
    if (name == QStringLiteral("配置図"))
        return 3;
    return 0;
}

void readOldestBooks(BinaryReader& in)
{
    readShortHead(in, gCadBookCount, gCadBookMax, kOldBookBytes);
    gCadBook.erase();
    if (gCadBookMax <= 0)
        return;
    struct OldPage {
        QString PartName;
        int16_t Style = 0;
    };
    struct OldBook {
        vb::Array<OldPage> Pages;
        int16_t PageCount = 0;
        QString Paper, Name;
    };
    // Each stored record is read, including those beyond Count, so that the stream ends up behind
    // the block.
    std::vector<OldBook> old(std::size_t(gCadBookMax) + 1);
    for (OldBook& b : old) {
        readList(in, b.Pages, kOldPageBytes, [&](OldPage& g) {
            g.PartName = in.readText();
            g.Style = in.readInteger();
        });
        b.PageCount = in.readInteger();
        b.Paper = in.readText();
        // Two values without a use here; they are read to keep the position right.
        in.readInteger();
        in.readInteger();
        b.Name = in.readText();
        if (b.PageCount < 0 || b.PageCount > int64_t(b.Pages.size()))
            damaged();
    }
    gCadBook.redim(gCadBookMax);
    for (int32_t i = 0; i < gCadBookCount; ++i) {
        const OldBook& o = old[std::size_t(i)];
        CadBookRec& b = gCadBook[i];
        // The upper bound is the page count itself, which gives the spare item that dropPage
        // expects: two pages make three items.
        b.Pages.redim(o.PageCount);
        for (int32_t j = 0; j < o.PageCount; ++j) {
            b.Pages[j].PartName = o.Pages[j].PartName;
            b.Pages[j].Style = o.Pages[j].Style;
        }
        b.PageCount = o.PageCount;
        b.Paper = o.Paper;
        b.Name = o.Name;
        b.Id = 0;
        b.Style = styleOfBookName(o.Name);
    }
}

QByteArray readTag(BinaryReader& in) { return in.readBytes(4); }

// ---- repairs after reading ------------------------------------------------------------

// A free list whose head or link leaves the handed-out records, or runs in
// a circle, ends where it went wrong.
template <typename T, typename Get, typename Set>
void repairFreeList(vb::Array<T>& table, CadTableHead& h, Get link, Set setLink)
{
    // Head and links must be -1 or an index below Count. The list is cut at the last good record,
    // so the records behind it are not reused but nothing drawn is lost.
    if (h.Free < -1 || h.Free >= h.Count)
        h.Free = -1;
    std::vector<uint8_t> seen(std::size_t(std::max(h.Count, 0)), 0);
    int32_t r = h.Free;
    while (r != -1) {
        seen[std::size_t(r)] = 1;
        T& rec = table[r];
        const int32_t next = link(rec);
        // With a head of 2 and the links 2 to 5 to 2, the walk marks 2 and then 5, finds 2 already
        // seen and ends the list at 5. Without the marks this loop would not end.
        if (next < -1 || next >= h.Count || (next != -1 && seen[std::size_t(next)])) {
            setLink(rec, -1);
            break;
        }
        r = next;
    }
}

void repairAllFreeLists()
{
    // A freed record keeps the index of the next free one in its first coordinate; polylines use
    // their 16-bit Width instead. Each pair of functions must name the field that the allocating
    // code uses.
    repairFreeList(gCadLine, gCadLineHead, [](const CadLineRec& r) { return r.x1; },
                   [](CadLineRec& r, int32_t v) { r.x1 = v; });
    repairFreeList(gCadText, gCadTextHead, [](const CadTextRec& r) { return r.x1; },
                   [](CadTextRec& r, int32_t v) { r.x1 = v; });
    repairFreeList(gCadPoly, gCadPolyHead, [](const CadPolyRec& r) { return int32_t(r.Width); },
                   [](CadPolyRec& r, int32_t v) { r.Width = int16_t(v); });
    repairFreeList(gCadRect, gCadRectHead, [](const CadRectRec& r) { return r.Left; },
                   [](CadRectRec& r, int32_t v) { r.Left = v; });
    repairFreeList(gCadImage, gCadImageHead, [](const CadImageRec& r) { return r.x; },
                   [](CadImageRec& r, int32_t v) { r.x = v; });
    repairFreeList(gCadDim, gCadDimHead, [](const CadDimRec& r) { return r.x; },
                   [](CadDimRec& r, int32_t v) { r.x = v; });
    // Objects have no chunk in this stream. With the table emptied, validateEntries finds no
    // record for an object entry and marks it deleted, so this has to run first.
    gCadObject.erase();
    gCadObjectHead = CadTableHead{};
}

// A part's counts must fit its entry list; otherwise the stream is damaged.
void checkParts()
{
    // A table with capacity holds Max + 1 records, one with Max 0 may hold none; the comparison
    // that yields 0 or 1 adds the extra record.
    if (gCadPartCount > gCadPartMax || int64_t(gCadPart.size()) < int64_t(gCadPartMax) + (gCadPartMax > 0))
        damaged();
    for (int16_t i = 0; i < gCadPartCount; ++i) {
        CadPartRec& p = gCadPart[i];
        if (p.UseCount == 0) {
            p.Count = 0;   // a free slot has no entries
            continue;
        }
        // Only parts in use are held to the rule. Count may equal Max, and the list must reach
        // index Max, so Max 10 needs 11 entries.
        if (p.Count < 0 || p.Max < 0 || p.Count > p.Max)
            damaged();
        if ((p.Max > 0 || p.Count > 0) && p.Elems.ubound() < p.Max)
            damaged();
    }
    if (gCadLooseCount > gCadLooseMax || gCadFontCount > gCadFontMax || gCadBookCount > gCadBookMax)
        damaged();
}

// A result of -1 tells validateEntries to leave the record number alone. Groups need that, since
// their number is a member count and not an index.
int32_t tableCount(int16_t type)
{
    switch (type) {
    case kCadEntryLine: return gCadLineHead.Count;
    case kCadEntryText: return gCadTextHead.Count;
    case kCadEntryPolyline: return gCadPolyHead.Count;
    case kCadEntryRect: return gCadRectHead.Count;
    case kCadEntryImage: return gCadImageHead.Count;
    case kCadEntryObject: return gCadObjectHead.Count;
    default: return -1;
    }
}

// Marks entries whose record lies outside their table deleted, cuts group
// counts to the entries that follow, and clears the in-group bit outside
// every group, at any depth.
void validateEntries()
{
    // Walks each part once with a stack of the groups that are open at the current entry, the
    // innermost at the back. Groups that ended before the entry are taken off first, so an empty
    // stack means that the entry is in no group.
    for (int16_t i = 0; i < gCadPartCount; ++i) {
        CadPartRec& p = gCadPart[i];
        if (p.UseCount == 0)
            continue;
        std::vector<int32_t> ends;   // last entry of each enclosing group
        for (int32_t k = 0; k < p.Count; ++k) {
            while (!ends.empty() && ends.back() < k)
                ends.pop_back();
            CadElemRef& e = p.Elems[k];
            if ((e.Flags & kCadInGroup) && ends.empty())
                e.Flags &= int16_t(~kCadInGroup);
            const int32_t n = tableCount(e.Type);
            // The entry stays in its place and is only marked, because removing it would shift the
            // members that group counts refer to.
            if (n >= 0 && (e.Record < 0 || e.Record >= n))
                e.Type |= kCadDeleted;
            if (e.Type == kCadEntryGroup) {
                // A group ends inside the part and inside the group around it.
                const int32_t limit = ends.empty() ? p.Count - 1 : ends.back();
                // In a part of 10 entries a group at index 6 that claims 8 members is cut to 3,
                // the entries 7 to 9. Inside another group the limit is that group's last entry.
                // The limit is never below k, as ended groups are gone from the stack.
                const int32_t members = std::clamp<int32_t>(e.Record, 0, limit - k);
                e.Record = members;
                if (members > 0)
                    ends.push_back(k + members);
            }
        }
    }
}

// The editor's undo snapshot belongs to the session, not to the drawing: it
// is written as a free slot, and one found in an older file is dropped.
bool isUndoSnapshot(const CadPartRec& p)
{
    // Three reserved names mark a snapshot; a free slot with such a leftover name does not count.
    return p.UseCount > 0 && (p.Name == QStringLiteral("$$undo$$") || p.Name == QStringLiteral("$$undo_w$$") ||
                              p.Name == QStringLiteral("$$undo_h$$"));
}

void dropUndoSnapshots()
{
    // Released again and again while the slot is still a snapshot, since its use count may be
    // above one.
    for (int16_t i = 0; i < gCadPartCount; ++i)
        while (isUndoSnapshot(gCadPart[i]))
            ReleasePart(i);
}

// Serves drawings stored without books: parts with one of the five plan names become books, in the
// order of this table. MakeBookFromPart renames each part, so it is no longer found under its
// plain name afterwards.
void makeDefaultBooks()
{
    static const struct {
        const char16_t* name;
        int16_t style;
    } kOld[] = {{u"平面図", 0}, {u"パース", 6}, {u"立面図", 7}, {u"敷地図", 2}, {u"配置図", 3}};
    for (const auto& o : kOld) {
        const QString name = QString::fromUtf16(o.name);
        const int16_t p = FindPart(name);
        if (p == -1)
            continue;
        if (name == QStringLiteral("敷地図") && gCadPart[p].Count == 0) {
            // Only its own use goes: a part held elsewhere too would lose
            // one use at every open.
            if (gCadPart[p].UseCount == 1)
                ReleasePart(p);
            continue;
        }
        const int16_t b = MakeBookFromPart(p);
        gCadBook[b].Style = o.style;
    }
}

} // namespace

// ---- writing ---------------------------------------------------------------------------

void WriteSheetData(BinaryWriter& out, bool backup)
{
    // Writing is not free of side effects: unless it is a backup the parts are renumbered first,
    // and the loop below drops pixels from memory in both cases.
    if (!backup)
        RenumberAllParts();
    for (int32_t i = 0; i < gCadImageHead.Count; ++i)
        if (CadImageRec* im = gCadImage.find(i); im && !im->FileName.isEmpty()) {
            // A picture with a file name is stored by that name, so its pixels are neither written
            // nor kept. The generation number is raised to let users of the pixels notice the
            // change.
            im->Pixels.erase();
            im->Reserved3 = 0;
            ++gCadImageGeneration;
        }
    writeTag(out, "VERS");
    // ReadSheetData skips this number; the layout is recognised by the tag that follows.
    out.writeInteger(2);
    writeTag(out, "V3DT");
    writeTable(out, gCadLine, gCadLineHead, [&](const CadLineRec& r) { writeLine(out, r); });
    writeTable(out, gCadText, gCadTextHead, [&](const CadTextRec& r) { writeTextRec(out, r); });
    writeTable(out, gCadPoly, gCadPolyHead, [&](const CadPolyRec& r) { writePoly(out, r); });
    // Loose entries, fonts, parts and books have a 16-bit head and no free list, so they are
    // written by hand instead of through writeTable, in the order in which the reader expects
    // them.
    out.writeInteger(gCadLooseCount);
    out.writeInteger(gCadLooseMax);
    if (gCadLooseMax > 0)
        for (int32_t i = 0; i <= gCadLooseMax; ++i)
            writeEntry(out, gCadLoose[i]);
    out.writeInteger(gCadFontCount);
    out.writeInteger(gCadFontMax);
    out.writeInteger(gCadFontThird);
    if (gCadFontMax > 0)
        for (int32_t i = 0; i <= gCadFontMax; ++i)
            out.writeText(gCadFont[i]);
    writeTable(out, gCadRect, gCadRectHead, [&](const CadRectRec& r) { writeRect(out, r); });
    out.writeInteger(gCadPartCount);
    out.writeInteger(gCadPartMax);
    if (gCadPartMax > 0)
        for (int32_t i = 0; i <= gCadPartMax; ++i)
            writePart(out, isUndoSnapshot(gCadPart[i]) ? CadPartRec{} : gCadPart[i]);
    // Two unused values between parts and books; the reader skips them in each layout, so they
    // must stay.
    out.writeInteger(0);
    out.writeInteger(0);
    out.writeInteger(gCadBookCount);
    out.writeInteger(gCadBookMax);
    if (gCadBookMax > 0)
        for (int32_t i = 0; i <= gCadBookMax; ++i)
            writeBook(out, gCadBook[i]);
    writeTable(out, gCadImage, gCadImageHead, [&](const CadImageRec& r) { writeImage(out, r); });
    writeTag(out, "END ");
    writeTag(out, "MES1");
    writeTable(out, gCadDim, gCadDimHead, [&](const CadDimRec& r) { writeDim(out, r); });
    writeTag(out, "DPL2");
    const int32_t polyMax = gCadPolyHead.Max;
    if (polyMax > 0) {
        // "DPL2" carries no count of its own: the reader takes it from the polyline table. The
        // side table is therefore brought to the same size first, so that record i belongs to
        // polyline i.
        gCadPolyPts.redimPreserve(polyMax);
        for (int32_t i = 0; i <= polyMax; ++i)
            writePts(out, gCadPolyPts[i]);
    }
}

namespace {

// One entry by what it shows: its record's content in place of the record's
// number, its font by name.
void writeEntryContent(BinaryWriter& out, const CadElemRef& e)
{
    const int16_t type = int16_t(e.Type & 0x7FFF);
    out.writeInteger(type);
    out.writeInteger(e.Flags);
    out.writeInteger(e.Group);
    switch (type) {
    case kCadEntryLine:
        if (const CadLineRec* r = gCadLine.find(e.Record))
            writeLine(out, *r);
        break;
    case kCadEntryText:
        if (const CadTextRec* r = gCadText.find(e.Record)) {
            // Changed in a copy: the font number is set to 0 and the name written behind the
            // record, so the same text gives the same bytes even if the font list is ordered
            // differently.
            CadTextRec t = *r;
            const QString* font = gCadFont.find(t.Font);
            t.Font = 0;
            writeTextRec(out, t);
            out.writeText(font ? *font : QString());
        }
        break;
    case kCadEntryPolyline:
        if (const CadPolyRec* r = gCadPoly.find(e.Record))
            writePoly(out, *r);
        // The extra data has the same index as the polyline and follows it directly.
        if (const CadPolyPtsRec* r = gCadPolyPts.find(e.Record))
            writePts(out, *r);
        break;
    case kCadEntryGroup:
        out.writeLong(e.Record);   // its member count
        break;
    case kCadEntryRect:
        if (const CadRectRec* r = gCadRect.find(e.Record))
            writeRect(out, *r);
        break;
    case kCadEntryImage:
        if (const CadImageRec* r = gCadImage.find(e.Record)) {
            // A picture from a file is that file, loaded or not.
            if (r->FileName.isEmpty()) {
                writeImage(out, *r);
            } else {
                out.writeLong(r->x);
                out.writeLong(r->y);
                out.writeLong(r->Width);
                out.writeLong(r->Height);
                out.writeText(r->FileName);
            }
        }
        break;
    case kCadEntryDim:
        if (const CadDimRec* r = gCadDim.find(e.Record))
            writeDim(out, *r);
        break;
    default:
        break;
    }
}

void writeEntriesContent(BinaryWriter& out, const vb::Array<CadElemRef>& entries, int32_t count)
{
    // The count is limited to the entries that are really stored, so a wrong count cannot lead
    // past the list.
    const int32_t n = std::clamp<int32_t>(count, 0, int32_t(entries.size()));
    int32_t live = 0;
    for (int32_t k = 0; k < n; ++k)
        live += (entries[k].Type & kCadDeleted) ? 0 : 1;
    // The number of entries that are not deleted has to stand in front of them, hence the separate
    // counting pass.
    out.writeLong(live);
    for (int32_t k = 0; k < n; ++k)
        if (!(entries[k].Type & kCadDeleted))
            writeEntryContent(out, entries[k]);
}

} // namespace

// Writes the drawing by its content and not by its storage: free slots, deleted entries and record
// numbers do not show, so two states that differ just in these give the same bytes.
void WriteSheetContent(BinaryWriter& out)
{
    // Parts by name (books name their pages' parts): the session's undo
    // snapshot and scratch parts are no content.
    std::vector<int16_t> parts;
    for (int16_t i = 0; i < gCadPartCount && gCadPart.inRange(i); ++i) {
        const CadPartRec& p = gCadPart[i];
        if (p.UseCount > 0 && !isUndoSnapshot(p) && !p.Name.startsWith(QStringLiteral("$$temp")))
            parts.push_back(i);
    }
    // Sorting by name makes the result independent of the slots the parts lie in; parts with equal
    // names keep their slot order.
    std::stable_sort(parts.begin(), parts.end(),
                     [](int16_t a, int16_t b) { return gCadPart[a].Name < gCadPart[b].Name; });
    out.writeLong(int32_t(parts.size()));
    for (const int16_t i : parts) {
        const CadPartRec& p = gCadPart[i];
        out.writeText(p.Name);
        out.writeInteger(p.Flags);
        out.writeSingle(p.Scale);
        out.writeInteger(p.UseCount);
        writeEntriesContent(out, p.Elems, p.Count);
    }
    writeEntriesContent(out, gCadLoose, gCadLooseCount);
    out.writeInteger(gCadFontThird);
    // Books stay in table order, as their order is part of the document. Slots without a name are
    // free and are passed over.
    for (int16_t i = 0; i < gCadBookCount && gCadBook.inRange(i); ++i)
        if (!gCadBook[i].Name.isEmpty())
            writeBook(out, gCadBook[i]);
}

// ---- reading ---------------------------------------------------------------------------

bool ReadSheetData(BinaryReader& in, int16_t fileVersion)
{
    const bool throwing = in.throwOnError();
    // Within the loop a short read has to raise an error, since the steps below do not test each
    // value.
    in.setThrowOnError(true);
    const qint64 start = in.pos();
    // Goes to 1 when the stream is read a second time from its start, and there is no third time.
    // On that second pass a "V1DT" stream has its books read in the oldest layout.
    int retry = 0;
    bool ok = false;
    try {
        gCadPolyPts.redim(gCadPolyHead.Max);
        for (;;) {
            const QByteArray t = readTag(in);
            if (t == "VERS") {
                in.readInteger();
            } else if (t == "V3DT" || t == "V2DT") {
                const bool v3 = t == "V3DT";
                readTable(in, gCadLine, gCadLineHead, v3, kLineBytes, [&](CadLineRec& r) { readLine(in, r); });
                readTable(in, gCadText, gCadTextHead, v3, kTextBytes, [&](CadTextRec& r) { readTextRec(in, r); });
                readTable(in, gCadPoly, gCadPolyHead, v3, kPolyBytes, [&](CadPolyRec& r) { readPoly(in, r); });
                // Sized together with the polylines, because the "DPL2" chunk that fills it may
                // not be there.
                gCadPolyPts.redim(gCadPolyHead.Max);
                readLoose(in);
                readFonts(in);
                readTable(in, gCadRect, gCadRectHead, v3, kRectBytes, [&](CadRectRec& r) { readRect(in, r); });
                if (v3)
                    readParts(in);
                else
                    readOldParts(in, false);
                in.readInteger();
                in.readInteger();
                // The retry with count + 1 books is allowed for "V3DT" alone.
                readBooks(in, v3);
                ++gCadImageGeneration;
                // "V2DT" streams contain the picture table only from file version 19 on; reading
                // it earlier would take the next chunk for pictures.
                if (v3 || fileVersion > 18)
                    readTable(in, gCadImage, gCadImageHead, v3, kImageBytes,
                              [&](CadImageRec& r) { readImage(in, r); });
            } else if (t == "V1DT") {
                // The oldest layout has neither polylines nor pictures, so those of the drawing
                // that was open before must be removed here.
                gCadPolyHead = CadTableHead{};
                gCadImageHead = CadTableHead{};
                gCadPoly.erase();
                gCadPolyPts.erase();
                gCadImage.erase();
                ++gCadImageGeneration;
                readTable(in, gCadLine, gCadLineHead, false, kLineBytes, [&](CadLineRec& r) { readLine(in, r); });
                readTable(in, gCadText, gCadTextHead, false, kTextBytes,
                          [&](CadTextRec& r) { readTextRec(in, r); });
                readLoose(in);
                readFonts(in);
                readTable(in, gCadRect, gCadRectHead, false, kRectBytes, [&](CadRectRec& r) { readRect(in, r); });
                readOldParts(in, true);
                in.readInteger();
                in.readInteger();
                if (retry != 1) {
                    try {
                        readBooks(in, false);
                    } catch (const vb::RuntimeError&) {
                        // Books of the oldest layout: read the stream again with it.
                        retry = 1;
                        in.seek(start);
                        // Starts over from the first tag. The tables already read are simply read
                        // again, which costs time but keeps the stream position simple.
                        continue;
                    }
                } else {
                    readOldestBooks(in);
                }
            } else if (t == "END ") {
                break;
            } else {
                // An unknown tag can mean that oldest books were read in the newer layout without
                // an error and left the stream in the wrong place. The first time the stream is
                // read again with retry at 1, which selects the oldest layout; the second time the
                // read fails.
                if (retry >= 1)
                    return false;
                ++retry;
                in.seek(start);
            }
        }
        // Trailer chunks; the first other four bytes begin the next section.
        for (;;) {
            const qint64 p = in.pos();
            // Fewer than four bytes cannot hold a tag, so the end of the stream is a normal end
            // here and not an error.
            if (in.remaining() < 4)
                break;
            const QByteArray t = readTag(in);
            if (t == "MES1") {
                readTable(in, gCadDim, gCadDimHead, true, kDimBytes, [&](CadDimRec& r) { readDim(in, r); });
            } else if (t == "DPL2") {
                if (gCadPolyHead.Max > 0) {
                    // The head of the polyline table gives the number of records, so their
                    // smallest size is compared with the bytes left before the table is sized.
                    in.requireCount(int64_t(gCadPolyHead.Max) + 1, kPtsBytes);
                    gCadPolyPts.redim(gCadPolyHead.Max);
                    for (CadPolyPtsRec& r : gCadPolyPts)
                        readPts(in, r);
                }
            } else if (t == "TXV2") {
                // This tag has no content to read; the next tag follows at once.
                continue;
            } else {
                // The four bytes belong to the next section, whose reader must find them again.
                in.seek(p);
                break;
            }
        }
        ok = true;
    } catch (const vb::RuntimeError&) {
        ok = false;
    } catch (const std::bad_alloc&) {
        // Running out of memory on a huge but formally possible count is reported like damaged
        // data.
        ok = false;
    }
    in.setThrowOnError(throwing);
    return ok;
}

// The steps build on each other: the counts are checked before any part is used, free lists are
// repaired and object records cleared before entries are compared with their tables, and snapshots
// are released last, when their entries have been checked.
void ReadSheetDataOrDefaults(BinaryReader& in, int16_t fileVersion)
{
    bool ok = ReadSheetData(in, fileVersion);
    if (ok) {
        try {
            // Kept apart from the reading, because these rules span whole tables and can be tested
            // only when the last chunk is in.
            checkParts();
        } catch (const vb::RuntimeError&) {
            ok = false;
        }
    }
    if (!ok) {
        // Nothing read can be trusted: no defaults are made from it.
        ClearSheetData();
        throw vb::RuntimeError(kSheetDataDamaged);
    }
    // A capacity of 0 means that no books were stored, as opposed to a table whose books are all
    // unnamed.
    if (gCadBookMax == 0)
        makeDefaultBooks();
    // A section without parts leaves the document in the state of a cleared one, and the repairs
    // below have nothing to work on.
    if (gCadPartCount == 0 && gCadPartMax == 0) {
        ClearSheetData();
        return;
    }
    repairAllFreeLists();
    // After the second try in readBooks the table may be short: with Count 2 and Max 5 it holds 3
    // books and is enlarged to 6, because AllocBook relies on the capacity that gCadBookMax
    // states.
    if (gCadBookMax > 0)
        gCadBook.redimPreserve(gCadBookMax);
    validateEntries();
    dropUndoSnapshots();
}

} // namespace CADModule
