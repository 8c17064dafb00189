// Part files: a part's elements as CP932 text records with an element list
// at the end (.qsp), or that text with the pixels of its images appended and
// the whole packed in the LZ format (.qsc). Files are built in memory and
// replace the target only once complete; loads read in memory and undo
// everything they added when the file turns out damaged.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include "program/program_globals.h"
#include "platform/io/lz.h"
#include "platform/io/safe_file.h"
#include "platform/io/textfile.h"
#include "platform/sys/images.h"
#include "platform/vb/cp932.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "sheets/document/cad_module.h"

namespace CADModule {

namespace {

// Shared by loading and saving: it is cleared at the start of each call and filled when one fails,
// so it speaks only of the latest call and is empty after a success.
QString gLastPartFileError;

// Checked against the size on disk in LoadPartFile, and in load against the expanded size that the
// LZ header states, before memory is taken for the result.
constexpr qint64 kMaxPartFileBytes = 64LL * 1024 * 1024;
constexpr qint64 kMaxPictureFileBytes = 256LL * 1024 * 1024;
// At four bytes a pixel this comes to 256 MiB for one picture.
constexpr qint64 kMaxPicturePixels = 64LL * 1024 * 1024;

// Thrown by the parsing and writing helpers alike. load and the two save functions catch it and
// turn it into the error text, so callers outside do not see it.
struct PartFileError {
    QString what;
};

[[noreturn]] void fail(const QString& what) { throw PartFileError{what}; }

// Only the ending counts, in any case of letters. It decides both whether a load expands the bytes
// and whether SavePartFile packs them.
bool isCompressedPath(const QString& path) { return path.right(4).compare(QLatin1String(".qsc"), Qt::CaseInsensitive) == 0; }

// ---------------------------------------------------------------- reading

struct Item {
    // Still in CP932 and without the quotes. The flag below is what tells the string "5" from the
    // number 5 afterwards.
    QByteArray raw;
    bool quoted = false;
};

// A cursor that only moves forward over bytes it does not own. List lines and printed lines are
// read by different methods, because quotes and blanks have a meaning in the former and none in
// the latter. The running line number serves the error messages.
class Reader {
public:
    explicit Reader(const QByteArray& data) : d_(data) {}

    int line() const { return line_; }
    qint64 pos() const { return pos_; }
    bool atEnd() const { return pos_ >= d_.size(); }

    // Blank lines and a DOS end mark between sections carry nothing.
    void skipEmpty()
    {
        while (pos_ < d_.size()) {
            const char c = d_[pos_];
            if (c == ' ' || c == '\t')
                ++pos_;
            else if (c == '\r' || c == '\n')
                consumeLineEnd();
            else if (c == 0x1A && pos_ + 1 == d_.size())
                ++pos_;
            else
                break;
        }
    }

    // One list line of n items; the rest of the line is passed over.
    std::vector<Item> listLine(int n)
    {
        // Blanks round the commas are allowed, and items past the n-th are dropped: "1 , 2, 3"
        // read with n = 2 gives 1 and 2. An empty item between two commas passes here and is
        // refused later where a number is wanted.
        if (atEnd())
            fail(QStringLiteral("line missing"));
        std::vector<Item> items;
        items.reserve(std::size_t(n));
        for (int k = 0; k < n; ++k) {
            skipBlanks();
            if (k > 0) {
                if (pos_ >= d_.size() || d_[pos_] != ',')
                    fail(QStringLiteral("%1 items expected, %2 found").arg(n).arg(k));
                ++pos_;
                skipBlanks();
            }
            items.push_back(item());
        }
        restOfLine();
        return items;
    }

    // A printed line, whole.
    QByteArray rawLine()
    {
        if (atEnd())
            fail(QStringLiteral("line missing"));
        // Commas, quotes and blanks stay in the result, and the line end is consumed but not
        // returned.
        const qint64 start = pos_;
        while (pos_ < d_.size() && d_[pos_] != '\r' && d_[pos_] != '\n')
            ++pos_;
        QByteArray out = d_.mid(start, pos_ - start);
        consumeLineEnd();
        return out;
    }

private:
    void skipBlanks()
    {
        while (pos_ < d_.size() && (d_[pos_] == ' ' || d_[pos_] == '\t'))
            ++pos_;
    }

    void consumeLineEnd()
    {
        if (pos_ >= d_.size())
            return;
        // CR, LF and the pair CR LF each count as one line; without taking the pair together the
        // line numbers in messages would double.
        if (d_[pos_] == '\r') {
            ++pos_;
            if (pos_ < d_.size() && d_[pos_] == '\n')
                ++pos_;
            ++line_;
        } else if (d_[pos_] == '\n') {
            ++pos_;
            ++line_;
        }
    }

    // There is no escape for a quote inside a string, which is why Writer::str refuses text that
    // holds one. An unquoted item ends at a comma, a blank or a line end.
    Item item()
    {
        Item it;
        if (pos_ < d_.size() && d_[pos_] == '"') {
            // A quoted string runs to the next quote, line ends included.
            const qint64 start = ++pos_;
            while (pos_ < d_.size() && d_[pos_] != '"') {
                // Inside a string a CR followed by LF is not counted, since the LF that comes next
                // is.
                if (d_[pos_] == '\n' || (d_[pos_] == '\r' && (pos_ + 1 >= d_.size() || d_[pos_ + 1] != '\n')))
                    ++line_;
                ++pos_;
            }
            if (pos_ >= d_.size())
                fail(QStringLiteral("string without its closing quote"));
            it.raw = d_.mid(start, pos_ - start);
            it.quoted = true;
            ++pos_;
            return it;
        }
        const qint64 start = pos_;
        while (pos_ < d_.size()) {
            const char c = d_[pos_];
            if (c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n')
                break;
            ++pos_;
        }
        it.raw = d_.mid(start, pos_ - start);
        return it;
    }

    void restOfLine()
    {
        while (pos_ < d_.size() && d_[pos_] != '\r' && d_[pos_] != '\n')
            ++pos_;
        consumeLineEnd();
    }

    // Only a reference, so the bytes must outlive the reader; in load they are a local declared
    // before the loader.
    const QByteArray& d_;
    qint64 pos_ = 0;
    int line_ = 1;
};

double number(const QByteArray& raw, bool quoted)
{
    if (quoted)
        fail(QStringLiteral("a number expected, a string found"));
    const QByteArray t = raw.trimmed();
    if (t.isEmpty())
        fail(QStringLiteral("a number expected, nothing found"));
    if (t.startsWith('#'))
        fail(QStringLiteral("a number expected, \"%1\" found").arg(QString::fromLatin1(t)));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        fail(QStringLiteral("\"%1\" is not a number").arg(vb::fromCp932(t)));
    return v;
}

int32_t toLong(const QByteArray& raw, bool quoted = false)
{
    // Rounding and the range test both come before the cast, because casting a double that does
    // not fit is undefined behaviour.
    const double v = vb::RoundEven(number(raw, quoted));
    if (v < INT32_MIN || v > INT32_MAX)
        fail(QStringLiteral("number out of range"));
    return int32_t(v);
}

int16_t toInt(const QByteArray& raw, bool quoted = false)
{
    // The limit applies to the rounded value, so 32767.4 is accepted as 32767 while 32768 fails.
    const double v = vb::RoundEven(number(raw, quoted));
    if (v < INT16_MIN || v > INT16_MAX)
        fail(QStringLiteral("number out of range"));
    return int16_t(v);
}

float toSingle(const QByteArray& raw, bool quoted = false)
{
    const double v = number(raw, quoted);
    // The limit is the largest finite single, so the conversion below cannot run over into
    // infinity.
    if (std::fabs(v) > 3.402823466e38)
        fail(QStringLiteral("number out of range"));
    return float(v);
}

// The numeric short forms pass the quoted flag on, so a string where a number belongs ends the
// load. S takes quoted and bare items alike.
int32_t L(const Item& i) { return toLong(i.raw, i.quoted); }
int16_t I(const Item& i) { return toInt(i.raw, i.quoted); }
float R(const Item& i) { return toSingle(i.raw, i.quoted); }
QString S(const Item& i) { return vb::fromCp932(i.raw); }

// Truth values come out as -1 or 0, the VB way. Plain numbers are accepted too, so 1 gives -1, but
// a quoted "#TRUE#" fails in number().
int16_t B(const Item& i)
{
    if (!i.quoted) {
        const QByteArray t = i.raw.trimmed().toUpper();
        if (t == "#TRUE#")
            return -1;
        if (t == "#FALSE#")
            return 0;
    }
    return number(i.raw, i.quoted) != 0 ? -1 : 0;
}

// The pieces of a printed line split at commas.
std::vector<QByteArray> pieces(const QByteArray& line)
{
    // Splitting an empty line still gives one empty piece, so the first element always exists.
    std::vector<QByteArray> out;
    for (const QByteArray& p : line.split(','))
        out.push_back(p);
    return out;
}

// A record slot at the table's count, the capacity grown when needed.
template <typename T>
int32_t nextSlot(vb::Array<T>& table, CadTableHead& head, int32_t remaining, int32_t limit = INT32_MAX)
{
    if (head.Count >= limit)
        fail(QStringLiteral("too many records"));
    if (head.Count >= head.Max) {
        // Grows by what the section still announces, between 1 and 256 slots: 3 records to come
        // add 3, 1000 add 256. A false count in a file therefore cannot claim a huge table at
        // once.
        head.Max = int32_t(std::min<int64_t>(int64_t(head.Count) + std::clamp(remaining, 1, 256), INT32_MAX));
        table.redimPreserve(head.Max);
    }
    // The count is not raised here. Callers raise it after the record is filled, so a line that
    // fails halfway leaves no half-read record inside the count.
    return head.Count;
}

// Outline and point data sit in two parallel tables under one head; they must grow together so
// that one index is valid in both.
int32_t nextPolySlot(int32_t remaining)
{
    CadTableHead& h = gCadPolyHead;
    if (h.Count >= h.Max) {
        h.Max = int32_t(std::min<int64_t>(int64_t(h.Count) + std::clamp(remaining, 1, 256), INT32_MAX));
        gCadPoly.redimPreserve(h.Max);
        gCadPolyPts.redimPreserve(h.Max);
    }
    return h.Count;
}

// The table counts when the load began. Numbers in a file start from 0 for each type, and adding
// the base gives the place in the table.
struct Bases {
    int32_t line = 0, text = 0, rect = 0, poly = 0, image = 0, object = 0;
};

// Reads one file into the shared tables and one part, section by section in file order. Element
// lists are checked against the records read so far, so they have to follow the sections they
// refer to. The loader does not clean up after a failure; load notes the counts beforehand and
// puts them back.
class Loader {
public:
    Loader(const QByteArray& text, int16_t part, bool compressed) : r_(text), data_(text), part_(part),
        compressed_(compressed) {}

    int line() const { return r_.line(); }

    // The tables are compacted by the caller, so the counts are the bases.
    void run()
    {
        base_ = {gCadLineHead.Count, gCadTextHead.Count, gCadRectHead.Count,
                 gCadPolyHead.Count, gCadImageHead.Count, gCadObjectHead.Count};
        startCount_ = gCadPart[part_].Count;
        // Each section opens with a keyword and a count. SavePartFile closes its sections with an
        // "end" line, while library files have none and stop at the end of the data.
        for (;;) {
            r_.skipEmpty();
            if (r_.atEnd())
                break;
            const auto head = r_.listLine(2);
            const QString key = S(head[0]);
            const int16_t n = I(head[1]);
            if (key == QLatin1String("end"))
                break;
            section(key, n);
        }
        // The groups are cut once the final entry count is known, and the pixel tail is read last
        // because it begins right behind the line where the loop stopped.
        cutGroups();
        readTail();
    }

    // What n counts depends on the keyword: records for most, printed lines for polylines. A
    // negative count makes the loops run zero times.
    void section(const QString& key, int16_t n)
    {
        if (key == QLatin1String("xline"))
            return lines(n, 7);
        if (key == QLatin1String("line") || key == QLatin1String("rline"))
            return lines(n, 6);
        if (key == QLatin1String("xtext") || key == QLatin1String("r2text"))
            return texts(n, 14);
        if (key == QLatin1String("text") || key == QLatin1String("rtext"))
            return texts(n, 12);
        if (key == QLatin1String("rarea"))
            return rects(n);
        // A polyline takes five lines here, so a count of 10 means two of them; the older form
        // below takes two lines each.
        if (key == QLatin1String("xpoly"))
            return polys(n / 5);
        if (key == QLatin1String("rpoly"))
            return oldPolys(n / 2);
        if (key == QLatin1String("rfig"))
            return images(n);
        if (key == QLatin1String("xobj"))
            return objects(n, 8);
        if (key == QLatin1String("robj"))
            return objects(n, 6);
        if (key == QLatin1String("rrend"))
            return entries(n, true);
        if (key == QLatin1String("rend"))
            return entries(n, false);
        if (key == QLatin1String("infon"))
            return infoNumbers(n);
        // These lines are read and dropped, so a load leaves the part's name alone. They are read
        // as lists because a quoted string may run over a line end, which a count of raw lines
        // would get wrong.
        if (key == QLatin1String("infos")) {
            for (int k = 0; k < n; ++k)
                r_.listLine(2);
            return;
        }
        // An unknown section is passed over by its stated number of lines, which keeps the reader
        // in step with the next keyword.
        for (int k = 0; k < n; ++k)
            r_.rawLine();
    }

    void lines(int n, int items)
    {
        for (int k = 0; k < n; ++k) {
            const auto it = r_.listLine(items);
            const int32_t s = nextSlot(gCadLine, gCadLineHead, n - k);
            CadLineRec& l = gCadLine[s];
            if (items == 7)
                l = CadLineRec{};
            l.x1 = L(it[0]), l.y1 = L(it[1]), l.x2 = L(it[2]), l.y2 = L(it[3]);
            l.Width = I(it[4]);
            l.Color = L(it[5]);
            if (items == 7)
                l.Style = I(it[6]);
            ++gCadLineHead.Count;
        }
    }

    void texts(int n, int items)
    {
        for (int k = 0; k < n; ++k) {
            const auto it = r_.listLine(items);
            // Text records stop at 32767, unlike the other tables, which are limited only by
            // 32-bit counts.
            const int32_t s = nextSlot(gCadText, gCadTextHead, n - k, INT16_MAX);
            // The record is built in a copy and stored after its items have converted and the font
            // has its number, so a bad line leaves the slot as it was.
            CadTextRec t = gCadText[s];
            if (items == 14)
                t = CadTextRec{};
            t.x1 = L(it[0]), t.y1 = L(it[1]), t.x2 = L(it[2]), t.y2 = L(it[3]);
            t.Text = S(it[4]);
            const QString font = S(it[5]);
            t.Size = R(it[6]);
            t.Color = L(it[7]);
            t.Bold = B(it[8]), t.Italic = B(it[9]), t.Strikethrough = B(it[10]), t.Underline = B(it[11]);
            if (items == 14) {
                t.Align = I(it[12]);
                t.Angle = R(it[13]);
            }
            t.Font = InternFontName(font);
            gCadText[s] = t;
            ++gCadTextHead.Count;
        }
    }

    void rects(int n)
    {
        for (int k = 0; k < n; ++k) {
            const auto it = r_.listLine(4);
            const int32_t s = nextSlot(gCadRect, gCadRectHead, n - k);
            gCadRect[s] = CadRectRec{L(it[0]), L(it[1]), L(it[2]), L(it[3])};
            ++gCadRectHead.Count;
        }
    }

    static int16_t pointCount(const Item& i)
    {
        // Refused before anyone sizes an array with it.
        const int16_t c = I(i);
        if (c < 0)
            fail(QStringLiteral("negative point count"));
        return c;
    }

    // Reads the five lines of each polyline: head, points, pen data, point codes and strings. Both
    // records are built locally and moved into the tables once the fifth line has been understood.
    void polys(int n)
    {
        for (int k = 0; k < n; ++k) {
            const auto head = r_.listLine(5);
            CadPolyRec p;
            p.LineColor = L(head[0]), p.FillColor = L(head[1]);
            p.Width = I(head[2]), p.Flags = I(head[3]);
            const int16_t c = pointCount(head[4]);
            p.PointCount = c;
            p.Points.redim(c);
            // The point line is there even for a polyline without points, so it is read before the
            // count is looked at. Three points need six numbers; anything beyond them is ignored.
            const auto pts = pieces(r_.rawLine());
            if (c > 0 && int64_t(pts.size()) < 2 * int64_t(c))
                fail(QStringLiteral("%1 points expected in the point line").arg(c));
            for (int32_t j = 0; j < c; ++j)
                p.Points[j] = PlanPoint{toLong(pts[std::size_t(2 * j)]), toLong(pts[std::size_t(2 * j + 1)])};
            // The items are known by position alone. writeElements writes the same fifteen in the
            // same order, so a change here needs the same change there.
            const auto st = r_.listLine(15);
            CadPolyPtsRec a;
            a.A = L(st[0]), a.I = I(st[1]), a.PenStyle = I(st[2]), a.N = I(st[3]), a.J = I(st[4]);
            a.K = L(st[5]), a.L = L(st[6]), a.StartType = L(st[7]), a.StartRatio = L(st[8]);
            a.C = L(st[9]), a.D = L(st[10]), a.EndType = L(st[11]), a.EndRatio = L(st[12]);
            a.F = L(st[13]), a.G = L(st[14]);
            const auto codes = pieces(r_.rawLine());
            a.Codes.redim(c);
            if (c > 0 && int64_t(codes.size()) < c)
                fail(QStringLiteral("%1 point codes expected").arg(c));
            for (int32_t j = 0; j < c; ++j)
                a.Codes[j] = toInt(codes[std::size_t(j)]);
            // The first piece is the number of strings and the strings follow it. The line is cut
            // at plain commas without regard to quotes, so a string cannot contain one.
            const auto strs = pieces(r_.rawLine());
            a.StringCount = toInt(strs[0]);
            if (a.StringCount > 0) {
                if (int64_t(strs.size()) < int64_t(a.StringCount) + 1)
                    fail(QStringLiteral("%1 strings expected").arg(a.StringCount));
                a.Strings.redim(a.StringCount);
                for (int32_t j = 0; j < a.StringCount; ++j)
                    a.Strings[j] = vb::fromCp932(strs[std::size_t(j + 1)]);
            }
            const int32_t s = nextPolySlot(n - k);
            gCadPoly[s] = std::move(p);
            gCadPolyPts[s] = std::move(a);
            ++gCadPolyHead.Count;
        }
    }

    void oldPolys(int n)
    {
        for (int k = 0; k < n; ++k) {
            const auto head = r_.listLine(5);
            const int16_t c = pointCount(head[4]);
            QByteArray rest = r_.rawLine();
            vb::Array<PlanPoint> points(c);
            bool usedUp = false;
            // Pairs are taken off the front of the line. "10,20,30,40" with two points gives (10,
            // 20), then (30, 40), whose y has no comma behind it and marks the line as used up; a
            // third point would then fail.
            for (int32_t j = 0; j < c; ++j) {
                const qsizetype a = usedUp ? -1 : rest.indexOf(',');
                if (a < 0)
                    fail(QStringLiteral("point %1 missing in the point line").arg(j + 1));
                const QByteArray x = rest.left(a);
                rest = rest.mid(a + 1);
                const qsizetype b = rest.indexOf(',');
                QByteArray y;
                if (b < 0) {
                    y = rest;
                    usedUp = true;
                } else {
                    y = rest.left(b);
                    rest = rest.mid(b + 1);
                }
                points[j] = PlanPoint{toLong(x), toLong(y)};
            }
            const int32_t s = nextPolySlot(n - k);
            CadPolyRec& p = gCadPoly[s];
            p.LineColor = L(head[0]), p.FillColor = L(head[1]);
            p.Width = I(head[2]), p.Flags = I(head[3]);
            p.PointCount = c;
            p.Points = std::move(points);
            CadPolyPtsRec& a = gCadPolyPts[s];
            a.Codes.redim(c);
            a.PenStyle = 0;
            ++gCadPolyHead.Count;
        }
    }

    void images(int n)
    {
        for (int k = 0; k < n; ++k) {
            const auto it = r_.listLine(9);
            CadImageRec im;
            im.x = L(it[0]), im.y = L(it[1]), im.Width = L(it[2]), im.Height = L(it[3]);
            im.Reserved1 = R(it[4]);
            im.FileName = S(it[5]);
            im.Reserved2 = I(it[6]);
            im.PixelWidth = L(it[7]), im.PixelHeight = L(it[8]);
            // Noted before lookUpPicture replaces the size with that of the file on disk, since
            // readTail compares the pixel blocks with what the list line stated.
            stated_.push_back({im.PixelWidth, im.PixelHeight});
            // A packed file carries the pixels itself.
            if (!compressed_)
                lookUpPicture(im);
            const int32_t s = nextSlot(gCadImage, gCadImageHead, n - k);
            gCadImage[s] = std::move(im);
            ++gCadImageHead.Count;
            ++gCadImageGeneration;
        }
    }

    // Fills in the pixels of a plain file's image from the picture it names. A missing picture is
    // no error, but one that is there and is too large or unreadable ends the whole load.
    static void lookUpPicture(CadImageRec& im)
    {
        const QString& name = im.FileName;
        // A picture that is not there keeps its name and shows as missing.
        const std::optional<QString> path = ImageElementFile(name);
        if (!path)
            return;
        const QFileInfo info(*path);
        if (info.size() > kMaxPictureFileBytes)
            fail(QStringLiteral("picture \"%1\" too large").arg(name));
        // This reads the size from the picture's header without decoding it, so an oversized
        // picture is turned away before its pixels take memory. Formats that cannot tell give an
        // invalid size, hence the second test after decoding.
        const QSize size = QImageReader(*path).size();
        if (size.isValid() && int64_t(size.width()) * size.height() > kMaxPicturePixels)
            fail(QStringLiteral("picture \"%1\" too large").arg(name));
        QImage picture;
        if (!platform::LoadImage(*path, picture) || picture.isNull())
            fail(QStringLiteral("picture \"%1\" cannot be read").arg(name));
        if (int64_t(picture.width()) * picture.height() > kMaxPicturePixels)
            fail(QStringLiteral("picture \"%1\" too large").arg(name));
        GetPictureBits(&picture, im.Pixels, im.PixelWidth, im.PixelHeight);
    }

    void objects(int n, int items)
    {
        for (int k = 0; k < n; ++k) {
            const auto it = r_.listLine(items);
            const int32_t s = nextSlot(gCadObject, gCadObjectHead, n - k);
            CadObjectRec& o = gCadObject[s];
            if (items == 8)
                o = CadObjectRec{};
            o.x = L(it[0]), o.y = L(it[1]), o.Width = L(it[2]), o.Height = L(it[3]);
            o.Kind = S(it[4]);
            o.Setting1 = S(it[5]);
            if (items == 8) {
                o.Setting2 = S(it[6]);
                o.Setting3 = S(it[7]);
            }
            ++gCadObjectHead.Count;
        }
    }

    // The record index an element-list keyword stands for, checked against
    // the records this load has read.
    int32_t local(int32_t base, int32_t count, int32_t number, const QString& key)
    {
        // With 40 lines in the table before the load and 45 now, the numbers 0 to 4 stand for
        // records 40 to 44 and 5 is refused. The sum is 64-bit so that a wild number cannot wrap
        // into the valid range.
        const int64_t r = int64_t(base) + number;
        if (number < 0 || r >= count)
            fail(QStringLiteral("entry \"%1\" refers to record %2, which the file does not hold").arg(key).arg(number));
        // Kept for entries with an unknown keyword, whose number is shifted by the base used last.
        lastBase_ = base;
        return int32_t(r);
    }

    void entries(int n, bool full)
    {
        CadPartRec& p = gCadPart[part_];
        if (n <= 0)
            return;
        // A part counts its entries in 16 bits, so the whole list is refused before any of it is
        // added.
        if (int32_t(p.Count) + n > INT16_MAX)
            fail(QStringLiteral("too many entries for one part"));
        if (p.Count + n >= p.Max) {
            p.Max = int16_t(std::min<int32_t>(int32_t(p.Max) + n, INT16_MAX));
            p.Elems.redimPreserve(p.Max);
        }
        for (int k = 0; k < n; ++k) {
            // The full form adds flags and a group word to keyword and number. The short one knows
            // lines, texts and groups; its other keywords fall through to the last branch.
            const auto it = r_.listLine(full ? 4 : 2);
            const QString key = S(it[0]);
            const int32_t number = L(it[1]);
            CadElemRef e;
            if (full) {
                e.Flags = I(it[2]);
                e.Group = I(it[3]);
            }
            if (key == QLatin1String("ln") || key == QLatin1String("rl")) {
                e.Type = kCadEntryLine;
                e.Record = local(base_.line, gCadLineHead.Count, number, key);
            } else if (key == QLatin1String("tx") || key == QLatin1String("rt")) {
                e.Type = kCadEntryText;
                e.Record = local(base_.text, gCadTextHead.Count, number, key);
            } else if (full && key == QLatin1String("ar")) {
                e.Type = kCadEntryRect;
                e.Record = local(base_.rect, gCadRectHead.Count, number, key);
            } else if (full && key == QLatin1String("po")) {
                e.Type = kCadEntryPolyline;
                e.Record = local(base_.poly, gCadPolyHead.Count, number, key);
            } else if (full && key == QLatin1String("fg")) {
                e.Type = kCadEntryImage;
                e.Record = local(base_.image, gCadImageHead.Count, number, key);
            } else if (full && key == QLatin1String("ob")) {
                e.Type = kCadEntryObject;
                e.Record = local(base_.object, gCadObjectHead.Count, number, key);
            } else if (key == QLatin1String("gr")) {
                e.Type = kCadEntryGroup;
                // For a group this is the number of entries that follow it and belong to it, not a
                // record index, so no base is added and cutGroups does the checking.
                e.Record = number;
            } else {
                // Unknown keywords stay as deleted entries until the part is packed.
                e.Type = -1;
                e.Record = int32_t(std::clamp<int64_t>(int64_t(number) + lastBase_, INT32_MIN, INT32_MAX));
            }
            p.Elems[p.Count] = e;
            p.Count = int16_t(p.Count + 1);
        }
    }

    void infoNumbers(int n)
    {
        for (int k = 0; k < n; ++k) {
            const auto it = r_.listLine(2);
            const QString key = S(it[0]);
            const float v = R(it[1]);
            // Other keywords are read and dropped. The scale belongs to the part, the other two
            // values are globals; load restores all three after a failure.
            if (key == QLatin1String("scale")) {
                gCadPart[part_].Scale = v;
            } else if (key == QLatin1String("basep") || key == QLatin1String("kabef")) {
                if (!(std::fabs(double(v)) <= 32767.5))
                    fail(QStringLiteral("\"%1\" out of range").arg(key));
                (key == QLatin1String("basep") ? gCadBasePoint : gCadKabeFlag) = vb::CInt(v);
            }
        }
    }

    // A group never reaches past the entries this load added.
    void cutGroups()
    {
        CadPartRec& p = gCadPart[part_];
        // Starts at the first entry this load added and leaves older ones alone. In a part of 15
        // entries, a group at index 12 that claims 9 members is cut to 15 - 1 - 12 = 2, and a
        // negative claim becomes 0.
        for (int32_t i = startCount_; i < p.Count; ++i) {
            CadElemRef& e = p.Elems[i];
            if ((e.Type & ~kCadDeleted) == kCadEntryGroup)
                e.Record = std::clamp<int32_t>(e.Record, 0, p.Count - 1 - i);
        }
    }

    // Each block is a 32-bit upper bound followed by one more value than it says, four bytes each:
    // a 2 x 3 picture has the bound 5 and 24 bytes of pixels. The blocks follow the order of the
    // image section. A file without a tail leaves the loop at once.
    void readTail()
    {
        qint64 pos = r_.pos();
        const int32_t images = gCadImageHead.Count - base_.image;
        for (int32_t k = 0; pos + 4 <= data_.size() && k < images; ++k) {
            int32_t u = 0;
            std::memcpy(&u, data_.constData() + pos, 4);   // little-endian hosts only
            pos += 4;
            const auto [pw, ph] = stated_[std::size_t(k)];
            const int64_t want = int64_t(pw) * ph;
            // Widened before adding, so the largest bound does not overflow. A bound of -1 stands
            // for a picture without pixels.
            const int64_t have = int64_t(u) + 1;
            if (pw < 0 || ph < 0 || have != want)
                fail(QStringLiteral("pixel block %1 holds %2 values for a %3 x %4 picture").arg(k + 1).arg(have).arg(pw).arg(ph));
            // Tested before the array is sized, so a block that claims more than the file holds
            // takes no memory.
            if (have * 4 > data_.size() - pos)
                fail(QStringLiteral("pixel block %1 cut short").arg(k + 1));
            CadImageRec& im = gCadImage[base_.image + k];
            im.PixelWidth = pw;
            im.PixelHeight = ph;
            if (have == 0) {
                im.Pixels.erase();
            } else {
                im.Pixels.redim(u);
                std::memcpy(im.Pixels.data(), data_.constData() + pos, std::size_t(have) * 4);
            }
            pos += have * 4;
            ++gCadImageGeneration;
        }
    }

    Reader r_;
    const QByteArray& data_;
    int16_t part_;
    bool compressed_;
    Bases base_;
    int32_t startCount_ = 0;
    int32_t lastBase_ = 0;
    // One pair for each image of this load, in file order, so entry k belongs to the table record
    // base_.image + k.
    std::vector<std::pair<int32_t, int32_t>> stated_;
};

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the pixel tail is read and written as little-endian");

// ---------------------------------------------------------------- writing

class Writer {
public:
    // The comma goes in front of an item unless the line is new, so no line ends in one. end()
    // starts the next line, and raw() bypasses this bookkeeping for lines put together elsewhere.
    void item(const QByteArray& b)
    {
        if (!first_)
            out_ += ',';
        out_ += b;
        first_ = false;
    }
    void str(const QString& s)
    {
        // The reader ends a string at the next quote, so stored text with a quote in it would come
        // back cut off; saving fails instead.
        if (s.contains(QLatin1Char('"')))
            fail(QStringLiteral("a double quote in \"%1\" cannot be stored").arg(s));
        item('"' + vb::toCp932(s) + '"');
    }
    void num(int64_t v) { item(QByteArray::number(qlonglong(v))); }
    void single(float v) { item(platform::formatVbNumber(double(v), 7).toLatin1()); }
    // Any value but 0 is written as true and read back as -1, so a 1 does not survive a round trip
    // as 1.
    void truth(int16_t v) { item(v ? QByteArrayLiteral("#TRUE#") : QByteArrayLiteral("#FALSE#")); }
    void raw(const QByteArray& b) { out_ += b; }
    void end()
    {
        out_ += "\r\n";
        first_ = true;
    }
    // Opens a section and also serves for single name and number lines such as "basep".
    void keyed(const char* key, int64_t n)
    {
        str(QString::fromLatin1(key));
        num(n);
        end();
    }
    QByteArray& bytes() { return out_; }

private:
    QByteArray out_;
    bool first_ = true;
};

// Decides what goes into a file. Dimensions and entries marked deleted are not among these types
// and are left out.
bool written(int16_t type)
{
    switch (type) {
    case kCadEntryLine: case kCadEntryText: case kCadEntryPolyline: case kCadEntryGroup:
    case kCadEntryRect: case kCadEntryImage: case kCadEntryObject:
        return true;
    default:
        return false;
    }
}

// Run before a record number is used as a subscript, so a broken entry makes the save fail with a
// message.
void checkRecord(const CadElemRef& e)
{
    if (!IsRecordInTable(e.Type, e.Record))
        fail(QStringLiteral("an entry refers to record %1 outside its table").arg(e.Record));
}

// The section records and element list of a part; `images` receives the
// image records in the order of the tail.
void writeElements(Writer& w, int16_t part, std::vector<int32_t>& images)
{
    // Works in two passes. The first gives each record the part uses a local number in order of
    // first use; then the record sections are written, and the element list last, with those
    // numbers. Entries on line records 7, 9 and 7 get 0, 1 and 0, and two lines are stored.
    const CadPartRec& p = gCadPart[part];
    const int32_t count = std::min<int32_t>(p.Count, int32_t(p.Elems.size()));
    // Per type: record index -> local number, and the records in order.
    const int16_t order[] = {kCadEntryLine, kCadEntryText, kCadEntryRect, kCadEntryPolyline, kCadEntryImage,
                             kCadEntryObject};
    std::unordered_map<int32_t, int32_t> localOf[6];
    std::vector<int32_t> records[6];
    std::vector<int32_t> local(std::size_t(std::max(count, 0)), 0);
    // Relies on groups and unwritten types having been skipped: a type missing from the list would
    // give 6, one past the end of both arrays.
    const auto slot = [&](int16_t t) { return int(std::find(std::begin(order), std::end(order), t) - std::begin(order)); };
    for (int32_t i = 0; i < count; ++i) {
        const CadElemRef& e = p.Elems[i];
        if (!written(e.Type) || e.Type == kCadEntryGroup)
            continue;
        checkRecord(e);
        const int s = slot(e.Type);
        // emplace leaves an existing number alone, so a record shared by several entries is
        // written once.
        auto [it, added] = localOf[s].emplace(e.Record, int32_t(records[s].size()));
        if (added)
            records[s].push_back(e.Record);
        local[std::size_t(i)] = it->second;
    }
    if (!records[0].empty()) {
        w.keyed("xline", int64_t(records[0].size()));
        for (int32_t r : records[0]) {
            const CadLineRec& l = gCadLine[r];
            w.num(l.x1), w.num(l.y1), w.num(l.x2), w.num(l.y2), w.num(l.Width), w.num(l.Color), w.num(l.Style);
            w.end();
        }
    }
    if (!records[1].empty()) {
        w.keyed("xtext", int64_t(records[1].size()));
        for (int32_t r : records[1]) {
            const CadTextRec& t = gCadText[r];
            // Fonts are stored by name, since their numbers hold for the open document alone. The
            // count is tested as well because the table may be larger than what is in use.
            const QString* font = gCadFont.find(t.Font);
            if (!font || t.Font >= gCadFontCount)
                fail(QStringLiteral("a text names font %1, which the document does not hold").arg(t.Font));
            w.num(t.x1), w.num(t.y1), w.num(t.x2), w.num(t.y2);
            w.str(t.Text), w.str(*font), w.single(t.Size), w.num(t.Color);
            w.truth(t.Bold), w.truth(t.Italic), w.truth(t.Strikethrough), w.truth(t.Underline);
            w.num(t.Align), w.single(t.Angle);
            w.end();
        }
    }
    if (!records[2].empty()) {
        w.keyed("rarea", int64_t(records[2].size()));
        for (int32_t r : records[2]) {
            const CadRectRec& a = gCadRect[r];
            w.num(a.Left), w.num(a.Top), w.num(a.Right), w.num(a.Bottom);
            w.end();
        }
    }
    if (!records[3].empty()) {
        // The loader divides this count by five, one for each line a polyline takes.
        w.keyed("xpoly", int64_t(records[3].size()) * 5);
        for (int32_t r : records[3]) {
            const CadPolyRec& pl = gCadPoly[r];
            const CadPolyPtsRec& a = gCadPolyPts[r];
            const int32_t c = std::max<int32_t>(pl.PointCount, 0);
            // Testing the last index is enough, because it covers the ones before it.
            if (c > 0 && !pl.Points.inRange(c - 1))
                fail(QStringLiteral("a polyline holds fewer points than its count"));
            w.num(pl.LineColor), w.num(pl.FillColor), w.num(pl.Width), w.num(pl.Flags), w.num(pl.PointCount);
            w.end();
            QByteArray pts;
            for (int32_t j = 0; j < c; ++j)
                for (const int64_t v : {int64_t(pl.Points[j].x), int64_t(pl.Points[j].y)}) {
                    if (!pts.isEmpty())
                        pts += ',';
                    // Numbers get a sign or a blank in front and a blank behind, as VB prints
                    // them: 12 becomes " 12 " and -5 becomes "-5 ". The loader trims the blanks.
                    // The values are 64-bit so that negating INT32_MIN works.
                    pts += (v < 0 ? "-" : " ") + QByteArray::number(qlonglong(v < 0 ? -v : v)) + ' ';
                }
            w.raw(pts);
            w.end();
            w.num(a.A), w.num(a.I), w.num(a.PenStyle), w.num(a.N), w.num(a.J), w.num(a.K), w.num(a.L);
            w.num(a.StartType), w.num(a.StartRatio), w.num(a.C), w.num(a.D), w.num(a.EndType), w.num(a.EndRatio);
            w.num(a.F), w.num(a.G);
            w.end();
            QByteArray codes;
            for (int32_t j = 0; j < c; ++j) {
                if (j > 0)
                    codes += ',';
                // A missing code is written as 0, since the loader insists on one code for each
                // point.
                const int16_t* code = a.Codes.find(j);
                codes += QByteArray::number(code ? *code : 0);
            }
            w.raw(codes);
            w.end();
            QByteArray strs = QByteArray::number(a.StringCount < 1 ? 0 : a.StringCount);
            for (int32_t j = 0; j < a.StringCount; ++j) {
                const QString* s = a.Strings.find(j);
                const QString text = s ? *s : QString();
                // The strings are stored without quotes, so a comma or line break inside one would
                // shift everything behind it.
                if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')))
                    fail(QStringLiteral("a comma or line break in the polyline string \"%1\" cannot be stored").arg(text));
                strs += ',' + vb::toCp932(text);
            }
            w.raw(strs);
            w.end();
        }
    }
    if (!records[4].empty()) {
        w.keyed("rfig", int64_t(records[4].size()));
        for (int32_t r : records[4]) {
            const CadImageRec& im = gCadImage[r];
            w.num(im.x), w.num(im.y), w.num(im.Width), w.num(im.Height), w.single(im.Reserved1);
            w.str(im.FileName), w.num(im.Reserved2), w.num(im.PixelWidth), w.num(im.PixelHeight);
            w.end();
        }
    }
    if (!records[5].empty()) {
        w.keyed("xobj", int64_t(records[5].size()));
        for (int32_t r : records[5]) {
            const CadObjectRec& o = gCadObject[r];
            w.num(o.x), w.num(o.y), w.num(o.Width), w.num(o.Height);
            w.str(o.Kind), w.str(o.Setting1), w.str(o.Setting2), w.str(o.Setting3);
            w.end();
        }
    }
    int32_t m = 0;
    // Counted beforehand because the section line with the number comes first; the loop further
    // down has to skip exactly the same entries.
    for (int32_t i = 0; i < count; ++i)
        m += written(p.Elems[i].Type) ? 1 : 0;
    if (m > 0) {
        w.keyed("rrend", m);
        const auto keyword = [](int16_t t) {
            switch (t) {
            case kCadEntryLine: return "ln";
            case kCadEntryText: return "tx";
            case kCadEntryPolyline: return "po";
            case kCadEntryGroup: return "gr";
            case kCadEntryRect: return "ar";
            case kCadEntryImage: return "fg";
            default: return "ob";
            }
        };
        for (int32_t i = 0; i < count; ++i) {
            const CadElemRef& e = p.Elems[i];
            if (!written(e.Type))
                continue;
            w.str(QString::fromLatin1(keyword(e.Type)));
            if (e.Type == kCadEntryGroup) {
                // Only the members that are written count, so a reload
                // never takes in the entries after the group.
                const int32_t last = std::min<int64_t>(int64_t(i) + std::max(e.Record, 0), count - 1);
                int32_t members = 0;
                for (int32_t k = i + 1; k <= last; ++k)
                    members += written(p.Elems[k].Type) ? 1 : 0;
                w.num(members);
            } else {
                w.num(local[std::size_t(i)]);
            }
            w.num(e.Flags), w.num(e.Group);
            w.end();
        }
    }
    // Handed on in the order of the image section, which is how the loader matches pixel blocks to
    // images.
    images = records[4];
}

QByteArray pixelTail(const std::vector<int32_t>& images)
{
    QByteArray tail;
    for (int32_t r : images) {
        const CadImageRec& im = gCadImage[r];
        const int64_t n = int64_t(im.Pixels.size());
        // An image whose picture was not found has no pixels that match its size, so a packed save
        // fails here rather than write a block the loader would refuse.
        if (n != int64_t(im.PixelWidth) * im.PixelHeight)
            fail(QStringLiteral("image \"%1\" has no pixels to store").arg(im.FileName));
        // The upper bound is stored, not the number of values, so an image without pixels gets -1.
        const int32_t u = int32_t(n - 1);
        tail.append(reinterpret_cast<const char*>(&u), 4);
        tail.append(reinterpret_cast<const char*>(im.Pixels.data()), qsizetype(n * 4));
    }
    return tail;
}

void header(Writer& w, const CadPartRec& p, bool library, int16_t basePoint, int16_t wallFlag)
{
    // The number has to agree with the lines that follow, because the loader reads exactly that
    // many before it expects the next keyword.
    w.keyed("infon", library ? 3 : 1);
    w.str(QStringLiteral("scale")), w.single(p.Scale), w.end();
    if (library) {
        w.keyed("basep", basePoint);
        w.keyed("kabef", wallFlag);
    }
    w.keyed("infos", 1);
    w.str(QStringLiteral("name")), w.str(p.Name), w.end();
}

// Writes the bytes under a temporary name and renames it over the path;
// the old file stays when anything fails. 0 or a run-time error number.
int writeFile(const QString& path, const QByteArray& bytes)
{
    const int error = platform::WriteWholeFile(path, bytes);
    if (error != 0)
        gLastPartFileError = QStringLiteral("%1: cannot be written (%2)").arg(path, vb::errorDescription(error));
    return error;
}

const CadPartRec* livePart(int16_t part)
{
    // Being inside the array is not enough, as its capacity may exceed the number of parts in use.
    const CadPartRec* p = part < 0 ? nullptr : gCadPart.find(part);
    return p && part < gCadPartCount ? p : nullptr;
}

// Expands packed bytes, compacts the tables and runs the loader. On failure the tables, the part
// and the two globals go back to where they were and the reason is left in gLastPartFileError.
bool load(const QByteArray& fileBytes, bool compressed, int16_t part, const QString& name)
{
    gLastPartFileError.clear();
    CadPartRec* p = part < 0 || part >= gCadPartCount ? nullptr : gCadPart.find(part);
    if (!p) {
        gLastPartFileError = QStringLiteral("%1: no part %2 to load into").arg(name).arg(part);
        return false;
    }
    QByteArray text;
    if (compressed) {
        // The stated size is looked at before expanding, so a small file cannot unfold into an
        // enormous one. A header that is not understood goes on to the expansion, which reports
        // the failure.
        const platform::LzHeader h = platform::ReadLzHeader(fileBytes);
        if (h.ok && h.expandedSize > kMaxPartFileBytes) {
            gLastPartFileError = QStringLiteral("%1: too large").arg(name);
            return false;
        }
        if (platform::LzExpandBuffer(fileBytes, text) < 0) {
            gLastPartFileError = QStringLiteral("%1: cannot be expanded").arg(name);
            return false;
        }
    } else {
        text = fileBytes;
    }
    const int16_t base = gCadBasePoint, wall = gCadKabeFlag;
    // Declared out here because the loader no longer exists in the outer handlers. It stays 0 when
    // the failure came before the loader ran.
    int line = 0;
    try {
        Loader loader(text, part, compressed);
        // The counts to go back to are taken after the compaction.
        CompactElementArrays();
        const int32_t counts[] = {gCadLineHead.Count, gCadTextHead.Count, gCadRectHead.Count,
                                  gCadPolyHead.Count, gCadImageHead.Count, gCadObjectHead.Count};
        const int16_t elems = gCadPart[part].Count;
        const float scale = gCadPart[part].Scale;
        try {
            loader.run();
            return true;
        } catch (...) {
            line = loader.line();
            // Lowering the counts is the whole undo. Slots beyond them stay allocated and are
            // filled again by later records.
            gCadLineHead.Count = counts[0], gCadTextHead.Count = counts[1], gCadRectHead.Count = counts[2];
            gCadPolyHead.Count = counts[3], gCadImageHead.Count = counts[4], gCadObjectHead.Count = counts[5];
            gCadPart[part].Count = elems;
            gCadPart[part].Scale = scale;
            gCadBasePoint = base, gCadKabeFlag = wall;
            throw;
        }
    } catch (const PartFileError& e) {
        gLastPartFileError = QStringLiteral("%1, line %2: %3").arg(name).arg(line).arg(e.what);
    } catch (const std::exception& e) {
        gLastPartFileError = QStringLiteral("%1, line %2: %3").arg(name).arg(line).arg(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

} // namespace

QString LastPartFileError() { return gLastPartFileError; }

bool LoadPartFileBytes(const QByteArray& bytes, bool compressed, int16_t part, const QString& name)
{
    // The name appears in error messages only; nothing is opened here.
    return load(bytes, compressed, part, name.isEmpty() ? QStringLiteral("part file") : name);
}

bool LoadPartFile(const QString& path, int16_t part, int16_t& fileNo)
{
    gLastPartFileError.clear();
    const QFileInfo info(path);
    QFile f(path);
    if (!info.isFile() || !f.open(QIODevice::ReadOnly)) {
        gLastPartFileError = QStringLiteral("%1: cannot be opened").arg(path);
        return false;
    }
    // Tested before the file is read, so an oversized one is never brought into memory.
    if (f.size() > kMaxPartFileBytes) {
        gLastPartFileError = QStringLiteral("%1: too large").arg(path);
        return false;
    }
    // Set once the file is open and within the limit; on the earlier failures the caller's value
    // stays as it was.
    fileNo = 1;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        gLastPartFileError = QStringLiteral("%1: cannot be read").arg(path);
        return false;
    }
    return load(bytes, isCompressedPath(path), part, path);
}

bool SavePartFile(const QString& path, int16_t part)
{
    gLastPartFileError.clear();
    const CadPartRec* p = livePart(part);
    if (!p) {
        gLastPartFileError = QStringLiteral("%1: no part %2 to save").arg(path).arg(part);
        return false;
    }
    QByteArray bytes;
    try {
        Writer w;
        header(w, *p, false, 0, 0);
        std::vector<int32_t> images;
        writeElements(w, part, images);
        // Written even for a part without elements. In a packed file it also marks where the text
        // stops and the pixels begin.
        w.keyed("end", 0);
        bytes = std::move(w.bytes());
        // A plain file drops the pixels and keeps the picture's name, from which a later load
        // fetches them again.
        if (isCompressedPath(path))
            bytes = platform::LzCompressBuffer(bytes + pixelTail(images), 'p');
    } catch (const PartFileError& e) {
        gLastPartFileError = QStringLiteral("%1: %2").arg(path, e.what);
        return false;
    }
    return writeFile(path, bytes) == 0;
}

// Differs from SavePartFile in its result, 0 or a run-time error number, and in its content: base
// point and wall flag are added, while the "end" line and the pixels are left out whatever the
// path's ending.
int32_t SaveLibraryPartFile(const QString& path, int16_t part, int16_t basePoint, int16_t wallFlag)
{
    gLastPartFileError.clear();
    const CadPartRec* p = livePart(part);
    if (!p) {
        gLastPartFileError = QStringLiteral("%1: no part %2 to save").arg(path).arg(part);
        return vb::ErrSubscript;
    }
    QByteArray bytes;
    try {
        Writer w;
        header(w, *p, true, basePoint, wallFlag);
        std::vector<int32_t> images;
        writeElements(w, part, images);
        bytes = std::move(w.bytes());
    } catch (const PartFileError& e) {
        gLastPartFileError = QStringLiteral("%1: %2").arg(path, e.what);
        // Content that cannot be stored, such as a text with a double quote, is reported under
        // this number; an error while writing the file keeps its own.
        return vb::ErrInvalidCall;
    }
    return writeFile(path, bytes);
}

} // namespace CADModule
