// Part files: what is written, what reads back, the older forms, damaged
// files and the LZ-packed form as the outside COMPRESS tools see it.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "elements/fixtures/bihin_module.h"
#include "platform/io/lz.h"
#include "platform/vb/cp932.h"
#include "sheet_fixture.h"
#include "support/write_faults.h"
#include "support/outside_tool.h"

using namespace CADModule;

namespace {

// Fixture for the part file tests. Each test starts with one selected part, whose index is p, so
// the Add...Element calls fill that part without naming it. Files are written under data.path()
// and read back mostly into a second part from fresh(), so source and result can be compared side
// by side.
class PartFiles : public SheetTest {
protected:
    void SetUp() override
    {
        SheetTest::SetUp();
        p = FindOrAddPart(QStringLiteral("部品"), 1.0f);
        SelectPart(p);
    }

    // The name goes in unchanged, letter case included, because the extension decides which form a
    // save writes: .qsp plain text, .qsc packed.
    QString path(const QString& name) const { return data.path() + QLatin1Char('/') + name; }
    // A file that cannot be opened gives an empty array, the same as an empty file, so a
    // comparison with non-empty bytes also proves that the file exists.
    static QByteArray read(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Replaces whatever the file held. A failed ASSERT leaves only this helper, not the calling
    // test, which then goes on without the file.
    static void write(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Lines joined with CR LF, in CP932.
    static QByteArray text(std::initializer_list<const char*> lines)
    {
        // Each line gets its CR LF, the last one included, so an empty string in the list stands
        // for a blank line and two text() results can be joined with +.
        QByteArray out;
        for (const char* l : lines)
            out += vb::toCp932(QString::fromUtf8(l)) + "\r\n";
        return out;
    }
    // Looks the part up by name, so the same name used twice gives the same part with the entries
    // it already has. It does not call SelectPart itself.
    int16_t fresh(const char* name)
    {
        return FindOrAddPart(QString::fromUtf8(name), 1.0f);
    }
    // LoadPartFile wants a variable for its third argument; these tests only look at the result
    // and at the part.
    bool load(const QString& file, int16_t part)
    {
        int16_t fileNo = 0;
        return LoadPartFile(file, part, fileNo);
    }
    // A snapshot for showing that a failed load left nothing behind. The defaulted comparison
    // covers each member, so a single leftover record in one table makes two snapshots differ.
    struct Counts {
        int32_t line, text, rect, poly, image, object;
        int16_t elems;
        bool operator==(const Counts&) const = default;
    };
    // The six head counts belong to tables shared by all parts; only elems is tied to the part
    // passed in. Records added for another part between two snapshots would therefore show up as a
    // difference too.
    static Counts counts(int16_t part)
    {
        return {gCadLineHead.Count, gCadTextHead.Count, gCadRectHead.Count, gCadPolyHead.Count,
                gCadImageHead.Count, gCadObjectHead.Count, gCadPart[part].Count};
    }

    // One element of every written type, a group holding a dimension, flags
    // and group words on each.
    void everyType()
    {
        // The order of the calls fixes the entry numbers the tests rely on: 0 line, 1 text, 2
        // polyline, 3 group, 4 rectangle, 5 dimension, 6 image, 7 object. A new element in between
        // shifts the indexes in the round trip test.
        AddLineElement({-5, 7}, {1000, -2000}, 3, 0x123456, 4);
        CadFont font;
        font.Name = QStringLiteral("ＭＳ ゴシック");
        font.Size = 10.5;
        font.Bold = true;
        font.Underline = true;
        // The text holds a carriage return, a comma and double-byte characters: a reader that
        // split the file at bare line ends or commas would break it.
        AddTextElement({0, 0}, {500, 100}, QStringLiteral("一行目\r二行目, ok"),
                       font, 0xFF, 2, 12.25f);
        vb::Array<PlanPoint> pts(2);
        pts[0] = {100, 200}, pts[1] = {300, -400};
        const int16_t poly = AddPolylineElement(pts, 2, 0x10, 0x20, 2, 3);
        CadPolyPtsRec& a = gCadPolyPts[entry(p, poly).Record];
        // Nearly every field gets a number of its own, so two fields swapped between writer and
        // reader cannot cancel out in the comparison.
        a.A = 1, a.I = 2, a.PenStyle = 3, a.N = 4, a.J = 5, a.K = 6, a.L = 7, a.StartType = 8, a.StartRatio = 9;
        a.C = 10, a.D = 11, a.EndType = 12, a.EndRatio = 13, a.F = 14, a.G = 15;
        a.Codes[0] = 7, a.Codes[1] = -3;
        a.StringCount = 2;
        a.Strings.redim(2);
        a.Strings[0] = QStringLiteral("abc"), a.Strings[1] = QStringLiteral("漢字");
        // What is added from here to PopElementGroup belongs to the group: rectangle, dimension
        // and image, three members, of which the file can hold two.
        PushElementGroup();
        AddRectElement({1, 2}, {3, 4});
        const int32_t dim = AllocDimRecord();
        int16_t cur = -1;
        AddElementRef(kCadEntryDim, dim, cur);
        QImage img(2, 3, QImage::Format_RGB32);
        img.fill(QColor(10, 20, 30));
        // One pixel in the last row and column differs from the fill, so pixels that come back
        // shifted or mirrored are noticed.
        img.setPixel(1, 2, qRgb(200, 100, 50));
        AddImageElement({5, 6}, 70, 80, QString(), &img);
        PopElementGroup();
        const int16_t obj = AddFormObjectElement({9, 8}, 7, 6, QStringLiteral("kind"));
        gCadObject[entry(p, obj).Record].Setting1 = QStringLiteral("s1");
        gCadObject[entry(p, obj).Record].Setting2 = QStringLiteral("設定");
        gCadObject[entry(p, obj).Record].Setting3 = QStringLiteral("s3");
        for (int i = 0; i < part(p).Count; ++i) {
            // Odd entries get kCadSelected and even ones kCadChained on top of the flags they
            // have. With the group words 100, 101 and so on, an entry that takes its neighbour's
            // values is caught.
            entry(p, i).Flags = int16_t(entry(p, i).Flags | (i % 2 ? kCadSelected : kCadChained));
            entry(p, i).Group = int16_t(100 + i);
        }
        part(p).Scale = 0.05f;
    }

    int16_t p = -1;
};

TEST_F(PartFiles, TheWrittenFileIsTheDocumentedText)
{
    const int16_t first = AddLineElement({0, 0}, {1000, 0}, 1, 0, 0);
    int16_t cur = p;
    // The second entry points at the record of the first instead of adding a line, so the part has
    // two entries but one line record. The file must show the same: "xline" counts 1 and both "ln"
    // lines name record 0.
    AddElementRef(kCadEntryLine, entry(p, first).Record, cur);
    entry(p, first).Flags = 2;
    ASSERT_TRUE(SavePartFile(path("a.qsp"), p)) << LastPartFileError().toStdString();
    // An "ln" line holds record, flags and group word, so the flags value 2 set above appears as
    // the middle number of the first one. The whole file is compared, which pins section order,
    // counts and line ends.
    EXPECT_EQ(read(path("a.qsp")),
              text({"\"infon\",1", "\"scale\",1", "\"infos\",1", "\"name\",\"部品\"", "\"xline\",1",
                    "0,0,1000,0,1,0,0", "\"rrend\",2", "\"ln\",0,2,0", "\"ln\",0,0,0", "\"end\",0"}));

    const int16_t q = fresh("copy");
    ASSERT_TRUE(load(path("a.qsp"), q));
    ASSERT_EQ(part(q).Count, 2);
    EXPECT_EQ(entry(q, 0).Record, entry(q, 1).Record);   // one record, as before the save
    EXPECT_EQ(entry(q, 0).Flags, 2);
}

// A part file saved on a disk that fills up: the old file stays whole, the
// failure names the file and the cause.
TEST_F(PartFiles, FullDiskKeepsTheOldPartFile)
{
    everyType();
    for (int i = 0; i < 200; ++i)
        AddLineElement({i, 0}, {i, 1000 + i}, 1, 0, 0);
    write(path("old.qsp"), "old part");
    write(path("old.qsc"), "old packed part");
    writefault::Session faults;
    for (const char* name : {"old.qsp", "old.qsc"}) {
        // The callback turns a save into a number: 0 for success, the disk full code when the
        // message is exactly file name plus cause, and -1 for any other message. A failure with
        // the wrong text thus counts as a wrong result and not as a full disk.
        faults.check({QString::fromLatin1(name), {data.path()}, [&] {
                          if (SavePartFile(path(QString::fromLatin1(name)), p))
                              return 0;
                          return LastPartFileError() == path(QString::fromLatin1(name)) + QStringLiteral(": cannot be written (")
                                         + vb::errorDescription(vb::ErrDiskFull) + u')'
                                     ? int(vb::ErrDiskFull)
                                     : -1;
                      }});
        faults.check({QStringLiteral("library ") + QLatin1String(name), {data.path()}, [&] {
                          // The library save returns its error number directly, so nothing needs
                          // translating here.
                          return int(SaveLibraryPartFile(path(QString::fromLatin1(name)), p, 1, 0));
                      }});
    }
    faults.finish();
}

TEST_F(PartFiles, EveryElementTypeRoundTripsInBothForms)
{
    everyType();
    // The second name has an upper-case extension on purpose of the check after the loop: it must
    // still select the packed form.
    for (const char* name : {"all.qsp", "all.QSC"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(SavePartFile(path(QString::fromLatin1(name)), p)) << LastPartFileError().toStdString();
        const int16_t q = fresh(name);
        ASSERT_TRUE(load(path(QString::fromLatin1(name)), q)) << LastPartFileError().toStdString();
        EXPECT_FLOAT_EQ(part(q).Scale, 0.05f);
        // The dimension has no place in the file: the group covers the rest.
        std::vector<CadElemRef> want;
        // Expected entries are those of p without the dimension, seven out of eight. From the
        // dimension on, an entry of q therefore sits one place lower than in p: the image is 6 in
        // p and 5 in q, the object 7 and 6.
        for (int i = 0; i < part(p).Count; ++i)
            if (entry(p, i).Type != kCadEntryDim)
                want.push_back(entry(p, i));
        want[3].Record = 2;
        ASSERT_EQ(part(q).Count, int(want.size()));
        for (int i = 0; i < part(q).Count; ++i) {
            const CadElemRef& got = entry(q, i);
            EXPECT_EQ(got.Type, want[i].Type) << i;
            EXPECT_EQ(got.Flags, want[i].Flags) << i;
            EXPECT_EQ(got.Group, want[i].Group) << i;
            // For a group, Record is the number of members and not a table index, so it can be
            // compared with a fixed value: three members less the dimension gives 2. For the other
            // types the index may differ, and the records behind it are compared below.
            if (got.Type == kCadEntryGroup)
                EXPECT_EQ(got.Record, 2);
        }
        const auto rec = [&](int16_t part, int i) { return entry(part, i).Record; };
        EXPECT_EQ(gCadLine[rec(q, 0)], gCadLine[rec(p, 0)]);
        CadTextRec t = gCadText[rec(q, 1)];
        EXPECT_EQ(gCadFont[t.Font], QStringLiteral("ＭＳ ゴシック"));
        // Font is an index into the font table and may differ after a load. The name has been
        // checked through it, so the index is made equal here to let the comparison cover the
        // remaining fields.
        t.Font = gCadText[rec(p, 1)].Font;
        EXPECT_EQ(t, gCadText[rec(p, 1)]);
        EXPECT_EQ(t.Text, QStringLiteral("一行目\r二行目, ok"));
        EXPECT_EQ(gCadPoly[rec(q, 2)], gCadPoly[rec(p, 2)]);
        CadPolyPtsRec a = gCadPolyPts[rec(p, 2)];
        EXPECT_EQ(gCadPolyPts[rec(q, 2)], a);
        EXPECT_EQ(gCadRect[rec(q, 4)], gCadRect[rec(p, 4)]);
        const CadImageRec& im = gCadImage[rec(q, 5)];
        EXPECT_EQ(im.PixelWidth, 2);
        EXPECT_EQ(im.PixelHeight, 3);
        // Only the packed form carries the pixels behind its text. The width and height are part
        // of the image line and come back in both forms.
        if (QString::fromLatin1(name).endsWith(QLatin1String("QSC")))
            EXPECT_EQ(im.Pixels, gCadImage[rec(p, 6)].Pixels);
        else
            EXPECT_TRUE(im.Pixels.empty());   // a plain file keeps no pixels
        EXPECT_EQ(gCadObject[rec(q, 6)], gCadObject[rec(p, 7)]);
    }
    // SZDD is the signature at the start of a file made by COMPRESS, so the upper-case name really
    // gave a packed file.
    EXPECT_TRUE(read(path("all.QSC")).startsWith("SZDD"));
}

TEST_F(PartFiles, PolylinePointsAreWrittenAsPrintedNumbers)
{
    vb::Array<PlanPoint> pts(2);
    pts[0] = {100, 200}, pts[1] = {300, -400};
    AddPolylineElement(pts, 2, 0, 0, 1, 0);
    ASSERT_TRUE(SavePartFile(path("p.qsp"), p));
    const QByteArray bytes = read(path("p.qsp"));
    // Point numbers look as Print writes them in Basic: a blank where the minus sign would be, and
    // a blank after each number. So 300 becomes " 300 " while -400 becomes "-400 " with no blank
    // before it.
    EXPECT_TRUE(bytes.contains("\r\n 100 , 200 , 300 ,-400 \r\n")) << bytes.toStdString();
    // The section counts lines and not polylines. One polyline takes five: its head, the points,
    // fifteen numbers, the codes and the strings.
    EXPECT_TRUE(bytes.contains("\"xpoly\",5\r\n"));
}

TEST_F(PartFiles, WhatTheFormatCannotHoldFailsTheSaveAndKeepsTheOldFile)
{
    AddLineElement({0, 0}, {1, 1}, 1, 0, 0);
    ASSERT_TRUE(SavePartFile(path("k.qsp"), p));
    const QByteArray before = read(path("k.qsp"));
    CadFont font;
    // A double quote inside the text would end the quoted string early when the file is read, so
    // the save has to refuse it.
    const int16_t t = AddTextElement({0, 0}, {1, 1}, QStringLiteral("say \"hi\""), font, 0, 0, 0);
    EXPECT_FALSE(SavePartFile(path("k.qsp"), p));
    EXPECT_TRUE(LastPartFileError().contains(QLatin1String("quote")));
    EXPECT_EQ(read(path("k.qsp")), before);
    // The library save reports the same refusal as an error number, and must leave the earlier
    // file alone as well.
    EXPECT_EQ(SaveLibraryPartFile(path("k.qsp"), p, 1, 0), 5);
    EXPECT_EQ(read(path("k.qsp")), before);

    // With the quote gone the text can be saved again, so the failures below can only come from
    // the polyline string.
    gCadText[entry(p, t).Record].Text = QStringLiteral("fine");
    vb::Array<PlanPoint> pts(2);
    const int16_t poly = AddPolylineElement(pts, 2, 0, 0, 1, 0);
    CadPolyPtsRec& a = gCadPolyPts[entry(p, poly).Record];
    a.StringCount = 1;
    a.Strings.redim(1);
    // A polyline string may hold no comma and no line end, unlike a text element, for which
    // everyType() saves both a comma and a carriage return.
    for (const char* bad : {"a,b", "a\rb", "a\nb"}) {
        a.Strings[0] = QString::fromLatin1(bad);
        EXPECT_FALSE(SavePartFile(path("k.qsc"), p)) << bad;
        // There was no k.qsc before, so a refused save must not leave an empty or half-written one
        // either.
        EXPECT_FALSE(QFile::exists(path("k.qsc")));
    }
    EXPECT_FALSE(SavePartFile(data.path() + QStringLiteral("/no/such/folder/x.qsp"), p));
}

TEST_F(PartFiles, AnEmptyPartIsTheHeaderAndTheEndLine)
{
    ASSERT_TRUE(SavePartFile(path("e.qsp"), p));
    // With no entries there is no "rrend" section at all, not one with a count of zero.
    EXPECT_EQ(read(path("e.qsp")),
              text({"\"infon\",1", "\"scale\",1", "\"infos\",1", "\"name\",\"部品\"", "\"end\",0"}));
    const Counts before = counts(p);
    // The file is read back into the part it came from. A file without elements is a success that
    // adds nothing, not an error.
    EXPECT_TRUE(load(path("e.qsp"), p));
    EXPECT_EQ(counts(p), before);
}

TEST_F(PartFiles, ReadingAcceptsShortNumbersUnknownSectionsAndCase)
{
    // Two "xline" sections with the same values surround an unknown section, whose count of 2 lets
    // the reader step over its lines. The second of them has an unclosed quote, which must not
    // matter there, while the same in a known section is an error.
    write(path("r.qsp"), text({"\"infon\",1", "\"scale\",.01", "\"XLINE\",1", "1,2,3,4,5,6,7",
                               "\"other\",2", "junk", "\"more junk", "\"xline\",0", "\"xline\",1",
                               " 1 , 2 ,3,4,5,6,7", "\"rrend\",1", "\"ln\",0,0,0", "\"end\",0"}));
    const int16_t q = fresh("r");
    ASSERT_TRUE(load(path("r.qsp"), q)) << LastPartFileError().toStdString();
    EXPECT_EQ(part(q).Scale, 0.01f);
    ASSERT_EQ(part(q).Count, 1);
    // The record keeps the last two values in the opposite order from the file: 6,7 in the line
    // becomes 7,6 in CadLineRec.
    EXPECT_EQ(gCadLine[entry(q, 0).Record], (CadLineRec{1, 2, 3, 4, 5, 7, 6}));
}

TEST_F(PartFiles, ADamagedFileFailsWithAReasonAndLeavesEveryCount)
{
    AddLineElement({0, 0}, {1, 1}, 1, 0, 0);
    // Each damaged body follows this sound beginning, so one line record has already been read
    // when the error turns up, and the load has to take it back.
    const QByteArray head = text({"\"infon\",1", "\"scale\",1", "\"xline\",1", "0,0,1,1,1,0,0"});
    struct Case { const char* what; QByteArray body; };
    // Some cases lean on numbers: three points need six values and the line has four; the file has
    // one line record, number 0, so "ln",1 points outside it; 40000 exceeds the 32767 an int16_t
    // can hold.
    const Case cases[] = {
        {"bad number", text({"\"xline\",1", "0,0,x,1,1,0,0"})},
        {"too few items", text({"\"xline\",1", "0,0,1,1,1"})},
        {"missing line", text({"\"xline\",2", "0,0,1,1,1,0,0"})},
        {"string for number", text({"\"rarea\",1", "1,\"2\",3,4"})},
        {"open string", text({"\"xtext\",1", "0,0,1,1,\"abc"})},
        {"short point line", text({"\"xpoly\",5", "0,0,1,0,3", " 1 , 2 , 3 , 4 ", "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0",
                                   "0,0,0", "0"})},
        {"negative points", text({"\"xpoly\",5", "0,0,1,0,-2", "", "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0", "", "0"})},
        {"record outside the file", text({"\"rrend\",1", "\"ln\",1,0,0"})},
        {"picture that is no picture", text({"\"rfig\",1", "0,0,1,1,0,\"bad.bmp\",0,1,1"})},
        {"out of range", text({"\"rrend\",1", "\"ln\",0,40000,0"})},
    };
    // The picture exists and begins like a bitmap but cannot be decoded, which fails the load. A
    // picture that is merely missing does not, as the picture lookup test shows.
    write(path("bad.bmp"), "BM this is not a bitmap");
    const int16_t q = fresh("target");
    for (const Case& c : cases) {
        write(path("d.qsp"), head + c.body);
        // Taken anew for each case, so that one case that leaks records does not make the
        // following ones fail too.
        const Counts before = counts(q);
        gCadBasePoint = 3;
        EXPECT_FALSE(load(path("d.qsp"), q)) << c.what;
        EXPECT_EQ(counts(q), before) << c.what;
        EXPECT_FALSE(LastPartFileError().isEmpty()) << c.what;
        EXPECT_TRUE(LastPartFileError().contains(QLatin1String("line "))) << c.what;
    }
    // A missing file fails in both forms, and so does a folder given in place of a file.
    EXPECT_FALSE(load(path("missing.qsp"), q));
    EXPECT_FALSE(load(path("missing.qsc"), q));
    EXPECT_FALSE(load(data.path(), q));
}

TEST_F(PartFiles, TailBlocksMustHoldThePictureAndExtraBlocksAreIgnored)
{
    QImage img(2, 2, QImage::Format_RGB32);
    img.fill(Qt::red);
    AddImageElement({0, 0}, 10, 10, QString(), &img);
    ASSERT_TRUE(SavePartFile(path("i.qsc"), p));
    QByteArray plain;
    // The packed bytes are expanded first, because the cases change the plain content and pack it
    // again. Changing the packed bytes would test the unpacking instead of the block check.
    ASSERT_GT(platform::LzExpandBuffer(read(path("i.qsc")), plain), 0);
    const int16_t q = fresh("q");
    struct Case { const char* what; QByteArray bytes; bool ok; };
    QByteArray extra = plain;
    // A block is a four-byte upper index, low byte first, followed by four bytes per value. Index
    // 3 means four values, hence 16 bytes. The length 4 is given because the literal contains zero
    // bytes.
    extra += QByteArray("\x03\x00\x00\x00", 4) + QByteArray(16, 'x');
    QByteArray wrongSize = plain;
    // The picture block closes the file with 4 + 4 * 4 = 20 bytes, so size - 20 is the low byte of
    // its upper index.
    wrongSize[plain.size() - 20] = 5;   // U = 5: six values for a 2 x 2 picture
    const Case cases[] = {
        {"whole", plain, true},
        {"an extra block", extra, true},
        {"cut short", plain.left(plain.size() - 1), false},
        {"wrong size", wrongSize, false},
    };
    for (const Case& c : cases) {
        const Counts before = counts(q);
        EXPECT_EQ(LoadPartFileBytes(platform::LzCompressBuffer(c.bytes, 'p'), true, q), c.ok) << c.what;
        if (!c.ok)
            EXPECT_EQ(counts(q), before) << c.what;
        else
            EXPECT_EQ(gCadImage[entry(q, part(q).Count - 1).Record].Pixels.size(), 4u) << c.what;
    }
}

TEST_F(PartFiles, ALibraryPartCarriesBasePointAndWallFlag)
{
    AddLineElement({0, 0}, {10, 10}, 1, 0, 0);
    ASSERT_EQ(SaveLibraryPartFile(path("lib.qsc"), p, 7, -1), 0);
    const QByteArray bytes = read(path("lib.qsc"));
    // "infon" counts the number lines that follow: scale, base point and wall flag make 3, where
    // an ordinary part file has 1 for the scale alone.
    EXPECT_TRUE(bytes.startsWith(text({"\"infon\",3", "\"scale\",1", "\"basep\",7", "\"kabef\",-1", "\"infos\",1"})));
    EXPECT_FALSE(bytes.contains("\"end\""));   // plain text whatever the extension
    // The content is plain text, so the file gets the plain extension before it is loaded.
    ASSERT_TRUE(QFile::rename(path("lib.qsc"), path("lib.qsp")));
    gCadBasePoint = 0, gCadKabeFlag = 0;
    const int16_t q = fresh("lib");
    ASSERT_TRUE(load(path("lib.qsp"), q));
    EXPECT_EQ(part(q).Count, 1);
    EXPECT_EQ(gPartBaseCode, 7);
    EXPECT_EQ(gPartWallFlag, -1);
    // Halves round to even.
    write(path("h.qsp"), text({"\"infon\",2", "\"basep\",2.5", "\"kabef\",3.5"}));
    // A header without scale, name, elements or end line is still a complete file to the loader.
    ASSERT_TRUE(load(path("h.qsp"), q));
    EXPECT_EQ(gCadBasePoint, 2);
    EXPECT_EQ(gCadKabeFlag, 4);
}

TEST_F(PartFiles, OlderRecordFormsLoad)
{
    // Text records are numbered through both text sections in file order, so "tx",0 is the
    // "r2text" one and "rt",1 the "rtext" one. In "rpoly" a polyline takes two lines, so the count
    // 4 covers two polylines, the second without points. Entries have only a type and a number, no
    // flags or group word.
    write(path("old.qsp"),
          text({"\"line\",1", "1,2,3,4,5,6", "\"r2text\",1", "0,0,9,9,\"t\",\"f\",8,1,#TRUE#,#FALSE#,#FALSE#,#TRUE#,3,45",
                "\"rtext\",1", "0,0,9,9,\"u\",\"f\",8,1,#FALSE#,#FALSE#,#FALSE#,#FALSE#",
                "\"rpoly\",4", "1,2,3,0,2", "100,200,300,-400", "1,2,3,0,0", "",
                "\"robj\",1", "1,2,3,4,\"k\",\"s\"",
                "\"rend\",7", "\"gr\",4", "\"rl\",0", "\"tx\",0", "\"rt\",1", "\"po\",1", "\"ln\",0", "\"zz\",3"}));
    const int16_t q = fresh("old");
    ASSERT_TRUE(load(path("old.qsp"), q)) << LastPartFileError().toStdString();
    ASSERT_EQ(part(q).Count, 7);
    EXPECT_EQ(entry(q, 0), (CadElemRef{kCadEntryGroup, 4, 0, 0}));
    EXPECT_EQ(entry(q, 1).Type, kCadEntryLine);
    const CadLineRec& l = gCadLine[entry(q, 1).Record];
    EXPECT_EQ(l, (CadLineRec{1, 2, 3, 4, 5, 0, 6}));   // the old record has no style
    const CadTextRec& t2 = gCadText[entry(q, 2).Record];
    // The file's #TRUE# is stored as -1, the Basic value for true.
    EXPECT_EQ(t2.Bold, -1);
    EXPECT_EQ(t2.Underline, -1);
    EXPECT_EQ(t2.Align, 3);
    EXPECT_EQ(t2.Angle, 45.0f);
    EXPECT_EQ(gCadText[entry(q, 3).Record].Text, QStringLiteral("u"));
    EXPECT_EQ(entry(q, 4).Type, -1);   // "po" is not an old element-list keyword
    EXPECT_EQ(entry(q, 6).Type, -1);
    // The old file brings two polylines; the one with points is the first, hence the last but one
    // in the table.
    const CadPolyRec& poly = gCadPoly[gCadPolyHead.Count - 2];
    EXPECT_EQ(poly.PointCount, 2);
    EXPECT_EQ(poly.Points[1], (PlanPoint{300, -400}));
    EXPECT_EQ(gCadPolyPts[gCadPolyHead.Count - 2].Codes.size(), 3u);
    EXPECT_EQ(gCadObject[gCadObjectHead.Count - 1].Setting1, QStringLiteral("s"));

    // A point count of 3 finds no third point.
    write(path("old3.qsp"), text({"\"rpoly\",2", "1,2,3,0,3", "100,200,300,-400"}));
    CompactElementArrays();   // a load compacts first: unreferenced records go
    const Counts before = counts(q);
    // Three points need six numbers and the line has four. The old form is held to this as
    // strictly as the new one, and nothing may stay behind.
    EXPECT_FALSE(load(path("old3.qsp"), q));
    EXPECT_EQ(counts(q), before);
}

TEST_F(PartFiles, GroupCountsAreCutToTheEntriesThatFollow)
{
    // The group claims nine members but one entry follows it, so its count is cut to 1. Left at 9,
    // a walk over the members would run past the end of the part.
    write(path("g.qsp"), text({"\"xline\",1", "0,0,1,1,1,0,0", "\"rrend\",2", "\"gr\",9,0,0", "\"ln\",0,8,0"}));
    const int16_t q = fresh("g");
    AddLineElement({0, 0}, {1, 1}, 1, 0, 0);
    ASSERT_TRUE(load(path("g.qsp"), q));
    EXPECT_EQ(entry(q, 0).Record, 1);
}

TEST_F(PartFiles, TheOutsideLzToolsReadAndWriteOurPackedForm)
{
    const QString msexpand = QStandardPaths::findExecutable(QStringLiteral("msexpand"));
    const QString mscompress = QStandardPaths::findExecutable(QStringLiteral("mscompress"));
    REQUIRE_OUTSIDE_TOOLS(QStringLiteral("msexpand"), QStringLiteral("mscompress"));
    everyType();
    ASSERT_TRUE(SavePartFile(path("t.qsc"), p));
    QProcess ex;
    ex.setStandardInputFile(path("t.qsc"));
    ex.start(msexpand, {});
    ASSERT_TRUE(ex.waitForFinished());
    const QByteArray expanded = ex.readAllStandardOutput();
    QByteArray ours;
    ASSERT_GT(platform::LzExpandBuffer(read(path("t.qsc")), ours), 0);
    // Two separate unpackers have to agree on every byte, so an error shared by our own packer and
    // unpacker cannot hide.
    EXPECT_EQ(expanded, ours);
    const qsizetype end = ours.indexOf("\"end\",0\r\n");
    ASSERT_GT(end, 0);
    // The end line is nine bytes long with its CR LF, so the tail starts directly behind it.
    const QByteArray tail = ours.mid(end + 9);
    EXPECT_EQ(tail.size(), 4 + 6 * 4);   // U, then 2 x 3 pixels

    ASSERT_TRUE(SavePartFile(path("t.qsp"), p));
    QProcess co;
    co.setWorkingDirectory(data.path());
    co.start(mscompress, {QStringLiteral("t.qsp")});
    ASSERT_TRUE(co.waitForFinished());
    // The packed file may be named in either of two ways: last letter replaced by an underscore,
    // or an underscore appended.
    const QString packed = QFileInfo::exists(path("t.qs_")) ? path("t.qs_") : path("t.qsp_");
    ASSERT_TRUE(QFile::exists(packed));
    // The new name makes the loader treat the file as packed. It was made from the plain form, so
    // it has no pixel block, and the load has to accept that.
    ASSERT_TRUE(QFile::rename(packed, path("m.qsc")));
    const int16_t q = fresh("m");
    ASSERT_TRUE(load(path("m.qsc"), q)) << LastPartFileError().toStdString();
    EXPECT_EQ(part(q).Count, part(p).Count - 1);   // all but the dimension
}

TEST_F(PartFiles, LoadingLeavesNoWorkFilesBehind)
{
    AddLineElement({0, 0}, {1, 1}, 1, 0, 0);
    ASSERT_TRUE(SavePartFile(path("w.qsc"), p));
    ASSERT_TRUE(load(path("w.qsc"), fresh("w")));
    // The listing must hold the part file alone, so anything the unpacking might put on disk next
    // to it has to be gone once the load returns.
    const QStringList files = QDir(data.path()).entryList(QDir::Files);
    EXPECT_EQ(files, QStringList{QStringLiteral("w.qsc")});
}

} // namespace

namespace {

// The fixture catalogue draws a fixture's plan symbol from its part file.
class FixtureSymbolFile : public PartFiles {
protected:
    void TearDown() override
    {
        // The fixture table is global and would otherwise reach the next test with the sofa still
        // in it.
        gBihinDef.erase();
        PartFiles::TearDown();
    }
};

TEST_F(FixtureSymbolFile, TheSymbolComesFromThePartFileWithItsPlacement)
{
    ASSERT_TRUE(QDir(data.path()).mkpath(QStringLiteral("備品")));
    // The catalogue entry names only sofa.qsp; the folder 備品 below the data folder is added by the
    // lookup.
    write(path(QStringLiteral("備品/sofa.qsp")),
          text({"\"infon\",3", "\"scale\",1", "\"basep\",3", "\"kabef\",-1", "\"infos\",1", "\"name\",\"sofa\"",
                "\"xline\",2", "0,0,5670,0,0,0,0", "5670,0,5670,2835,0,0,0", "\"rrend\",2", "\"ln\",0,0,0",
                "\"ln\",1,0,0"}));
    // redim takes the highest index, so 0 leaves room for one entry. LoadBihinPart below is given
    // that index, not the code 5.
    gBihinDef.redim(0);
    BihinDef& def = gBihinDef[0];
    def.Code = 5;
    def.SymbolFile = QStringLiteral("sofa.qsp");
    const int16_t sym = BihinModule::LoadBihinPart(0);
    ASSERT_GE(sym, 0);
    EXPECT_EQ(part(sym).Count, 2);   // the file's two lines, not the stand-in box
    // The base point 3 fills the low bits and the wall flag -1 sets the top bit, so both header
    // values travel in one 16-bit number.
    EXPECT_EQ(def.RefSide, int16_t(3 | 0x8000));
    // The drawing is 5670 by 2835 in the file; divided by 2.835 that gives 2000 by 1000.
    EXPECT_EQ(def.X2 - def.X1, 2000);
    EXPECT_EQ(def.Y2 - def.Y1, 1000);
}

} // namespace

namespace {

TEST_F(PartFiles, PicturesAreLookedUpInsideTheDataAndTextureFoldersOnly)
{
    QImage img(3, 2, QImage::Format_RGB32);
    img.fill(QColor(1, 2, 3));
    ASSERT_TRUE(img.save(path("pic.bmp")));
    ASSERT_TRUE(QDir(data.path()).mkpath(QStringLiteral("folder.bmp")));
    QTemporaryDir outside, textures;
    ASSERT_TRUE(img.save(outside.path() + QStringLiteral("/out.bmp")));
    const QString savedText = gTextFolder;
    // The texture folder is a global setting, so it is kept in savedText and put back after the
    // loop.
    gTextFolder = textures.path();
    const QString texturePicture = textures.path() + QStringLiteral("/tex.bmp");
    ASSERT_TRUE(img.save(texturePicture));
    struct Case { QString name; int32_t pixelWidth; std::size_t pixels; };
    // A picture that is found gives its own width 3 and its 3 x 2 = 6 pixels. One that is refused
    // or missing leaves the width 9 written in the image line and no pixels. The load itself
    // succeeds either way.
    const Case cases[] = {
        {QStringLiteral("pic.bmp"), 3, 6},
        {QStringLiteral("PIC.BMP"), 3, 6},                       // letter case as on Windows
        {QStringLiteral("folder.bmp"), 9, 0},                    // not a regular file
        {QStringLiteral("missing.bmp"), 9, 0},
        {QStringLiteral("C:\\pic.bmp"), 9, 0},                   // a drive: not ours to read
        {QStringLiteral("..\\") + QFileInfo(outside.path()).fileName() + QStringLiteral("\\out.bmp"), 9, 0},
        {QChar(1) + QStringLiteral("field"), 9, 0},              // a field image names no file
        {texturePicture, 3, 6},                                  // a whole name in the texture folder
        {outside.path() + QStringLiteral("/out.bmp"), 9, 0},     // a whole name anywhere else
    };
    for (const Case& c : cases) {
        // The name is put in as a QString and converted afterwards, since text() takes only fixed
        // UTF-8 literals.
        write(path("f.qsp"), text({"\"rfig\",1"}) + vb::toCp932(QStringLiteral("0,0,10,10,0,\"%1\",0,9,9\r\n").arg(c.name)) +
                                 text({"\"rrend\",1", "\"fg\",0,0,0", "\"end\",0"}));
        const int16_t q = fresh("f");
        // Each round gets the same part back, so it is emptied to make entry 0 the image just
        // loaded.
        part(q).Count = 0;
        ASSERT_TRUE(load(path("f.qsp"), q)) << c.name.toStdString() << ": " << LastPartFileError().toStdString();
        const CadImageRec& im = gCadImage[entry(q, 0).Record];
        // The name is kept as written even when the picture was not read, so a refused name is not
        // lost from the part.
        EXPECT_EQ(im.FileName, c.name);
        EXPECT_EQ(im.PixelWidth, c.pixelWidth) << c.name.toStdString();
        EXPECT_EQ(im.Pixels.size(), c.pixels) << c.name.toStdString();
    }
    gTextFolder = savedText;
}

} // namespace
