// The sheet document's tables, parts, element adders, entry access and
// compaction.
#include <algorithm>
#include <vector>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include "program/program_globals.h"
#include "program/settings_files.h"
#include "platform/io/folders.h"
#include "platform/sys/images.h"
#include "platform/vb/error.h"
#include "sheets/document/cad_module.h"

namespace CADModule {

vb::Array<CadLineRec> gCadLine;
vb::Array<CadTextRec> gCadText;
vb::Array<CadPolyRec> gCadPoly;
vb::Array<CadPolyPtsRec> gCadPolyPts;
vb::Array<CadRectRec> gCadRect;
vb::Array<CadImageRec> gCadImage;
vb::Array<CadDimRec> gCadDim;
vb::Array<CadObjectRec> gCadObject;
CadTableHead gCadLineHead, gCadTextHead, gCadPolyHead, gCadRectHead, gCadImageHead, gCadDimHead, gCadObjectHead;

vb::Array<QString> gCadFont;
int16_t gCadFontCount = 0, gCadFontMax = 0, gCadFontThird = -1;
vb::Array<CadElemRef> gCadLoose;
int16_t gCadLooseCount = 0, gCadLooseMax = 0;
vb::Array<CadPartRec> gCadPart;
int16_t gCadPartCount = 0, gCadPartMax = 0;
vb::Array<CadBookRec> gCadBook;
int16_t gCadBookCount = 0, gCadBookMax = 0;

int16_t gCadCurPart = -1;
int16_t gCadGroupOpen = 0, gCadGroupMembers = 0, gCadGroupEntry = 0;
CadGroupStack gCadGroupStack;
int16_t gCadBasePoint = 0, gCadKabeFlag = 0;
int16_t gRoomStoreyMask = 0;

namespace {

// A 16-bit count that would pass 32767 is an overflow.
int16_t next16(int32_t v)
{
    if (v > 32767 || v < -32768)
        throw vb::RuntimeError(vb::ErrOverflow);
    return int16_t(v);
}

// Hands out a record: the free-list head first, else the record at count
// after growing by 10. `link` reads a free record's link.
template <typename T, typename Link>
int32_t allocRecord(vb::Array<T>& table, CadTableHead& head, Link link)
{
    if (head.Free != -1) {
        const int32_t r = head.Free;
        head.Free = link(table[r]);
        return r;
    }
    if (head.Count == head.Max) {
        head.Max += 10;
        table.redimPreserve(head.Max);
    }
    return head.Count++;
}

CadPartRec& part(int16_t p) { return gCadPart[p]; }
CadPartRec& current() { return gCadPart[gCadCurPart]; }

} // namespace

// ---- document, parts --------------------------------------------------------------

void ClearSheetData()
{
    gCadObject.erase();
    gCadPart.erase();
    gCadDim.erase();
    gCadImage.erase();
    gCadPolyPts.erase();
    gCadPoly.erase();
    gCadRect.erase();
    gCadFont.erase();
    gCadLoose.erase();
    gCadText.erase();
    gCadLine.erase();
    for (CadTableHead* h : {&gCadLineHead, &gCadTextHead, &gCadPolyHead, &gCadRectHead, &gCadImageHead,
                            &gCadDimHead, &gCadObjectHead})
        *h = CadTableHead{};
    gCadFontCount = gCadFontMax = 0;
    gCadFontThird = -1;
    gCadLooseCount = gCadLooseMax = 0;
    gCadCurPart = -1;
    gCadPartCount = gCadPartMax = 0;
    gCadGroupOpen = 0;
    gCadGroupMembers = 0;
    gCadGroupEntry = 0;
    gCadGroupStack.Depth = 0;
    gCadGroupStack.Max = 5;
    gCadGroupStack.Entry.redim(5);
    gCadGroupStack.Members.redim(5);
    gCadBook.erase();
    gCadBookCount = gCadBookMax = 0;
    ++gCadImageGeneration;
}

void ResetSheetDocument()
{
    ClearSheetData();
    gCadPartMax = 10;
    gCadPartCount = 0;
    gCadPart.redim(10);
    gCadCurPart = 0;
    AllocPart(QStringLiteral("用紙枠"));
    AllocPart(QStringLiteral("用紙"));
    const int16_t site = AllocPart(QStringLiteral("敷地図"));
    gCadPart[site].Scale = 1.0f / 100.0f;
    SetPartFlag4(0, -1);
    SetPartFlag4(site, -1);
}

void ResetSheetDocumentGlobals()
{
    ResetSheetDocument();
    gRoomStoreyMask = 0;
}

int16_t AllocPart(const QString& name)
{
    int16_t n = -1;
    for (int16_t i = 0; i < gCadPartCount; ++i)
        if (gCadPart[i].UseCount == 0) {
            n = i;
            break;
        }
    if (n == -1) {
        if (gCadPartCount == gCadPartMax) {
            gCadPartMax = next16(int32_t(gCadPartMax) + 3);
            gCadPart.redimPreserve(gCadPartMax);
        }
        n = gCadPartCount;
        gCadPartCount = next16(int32_t(gCadPartCount) + 1);
    }
    CadPartRec& p = gCadPart[n];
    p.Name = name;
    p.Scale = 1.0f;
    p.Flags = 0;
    p.Count = 0;
    p.Max = 0;
    p.UseCount = 1;
    return n;
}

void ReleasePart(int16_t partIndex)
{
    // Holders keep part numbers from files too: a number outside the table
    // names no part.
    CadPartRec* p = partIndex < 0 ? nullptr : gCadPart.find(partIndex);
    if (!p || partIndex >= gCadPartCount || p->UseCount <= 0)
        return;
    --p->UseCount;
    if (p->UseCount == 0) {
        // A free slot as a new part starts: its entries gone and no scale
        // or flags of the part it held (they would be saved with it).
        p->Count = 0;
        p->Max = 0;
        p->Scale = 1.0f;
        p->Flags = 0;
        p->Elems.erase();
        if (gCadCurPart == partIndex)
            gCadCurPart = -1;
    }
}

int16_t CreateTempPart()
{
    const int16_t n = AllocPart(QString());
    gCadPart[n].Name = QStringLiteral("$$temp") + QString::number(n) + QStringLiteral("$$");
    return n;
}

// ---- record allocation -------------------------------------------------------------

int32_t AllocLineRecord()
{
    return allocRecord(gCadLine, gCadLineHead, [](const CadLineRec& r) { return r.x1; });
}

int16_t AllocTextRecord()
{
    return next16(allocRecord(gCadText, gCadTextHead, [](const CadTextRec& r) { return r.x1; }));
}

int32_t AllocPolyRecord()
{
    CadTableHead& h = gCadPolyHead;
    if (h.Free != -1) {
        const int32_t r = h.Free;
        h.Free = gCadPoly[r].Width;
        return r;
    }
    if (h.Count == h.Max) {
        h.Max += 10;
        gCadPoly.redimPreserve(h.Max);
        gCadPolyPts.redimPreserve(h.Max);
    }
    return h.Count++;
}

int32_t AllocRectRecord()
{
    return allocRecord(gCadRect, gCadRectHead, [](const CadRectRec& r) { return r.Left; });
}

int32_t AllocImageRecord()
{
    ++gCadImageGeneration;
    return allocRecord(gCadImage, gCadImageHead, [](const CadImageRec& r) { return r.x; });
}

int32_t AllocObjectRecord()
{
    return allocRecord(gCadObject, gCadObjectHead, [](const CadObjectRec& r) { return r.x; });
}

int32_t AllocDimRecord()
{
    const int32_t r = allocRecord(gCadDim, gCadDimHead, [](const CadDimRec& d) { return d.x; });
    gCadDim[r].SegCount = 0;
    return r;
}

// ---- adders ------------------------------------------------------------------------

int16_t AddElementRef(int16_t type, int32_t record, int16_t& partIndex)
{
    if (partIndex == -1)
        partIndex = gCadCurPart;
    if (partIndex == -1) {
        if (gCadLooseCount == gCadLooseMax) {
            gCadLooseMax = next16(int32_t(gCadLooseMax) + 20);
            gCadLoose.redimPreserve(gCadLooseMax);
        }
        gCadLoose[gCadLooseCount] = CadElemRef{type, record, 0, 0};
        gCadLooseCount = next16(int32_t(gCadLooseCount) + 1);
        return 0;
    }
    CadPartRec& p = part(partIndex);
    if (p.Count == p.Max) {
        p.Max = next16(int32_t(p.Max) + 10);
        p.Elems.redimPreserve(p.Max);
    }
    CadElemRef& e = p.Elems[p.Count];
    e = CadElemRef{type, record, 0, 0};
    if (gCadGroupOpen) {
        e.Flags |= kCadInGroup;
        gCadGroupMembers = next16(int32_t(gCadGroupMembers) + 1);
    }
    const int16_t n = p.Count;
    p.Count = next16(int32_t(p.Count) + 1);
    return n;
}

int16_t AddLineElement(PlanPoint p1, PlanPoint p2, int16_t width, int32_t colour, int16_t style)
{
    const int32_t r = AllocLineRecord();
    CadLineRec& l = gCadLine[r];
    l.x1 = p1.x;
    l.y1 = p1.y;
    l.x2 = p2.x;
    l.y2 = p2.y;
    l.Width = width;
    l.Color = colour;
    l.Style = style;
    int16_t p = -1;
    return AddElementRef(kCadEntryLine, r, p);
}

int16_t AddTextElement(PlanPoint p1, PlanPoint p2, const QString& text, const CadFont& font, int32_t colour,
                       int16_t align, float angle)
{
    if (text.isEmpty())
        return 0;
    const int16_t fontIndex = InternFontName(font.Name);
    const int32_t r = AllocTextRecord();
    CadTextRec& t = gCadText[r];
    t.x1 = p1.x;
    t.y1 = p1.y;
    t.x2 = p2.x;
    t.y2 = p2.y;
    t.Text = text;
    t.Font = fontIndex;
    t.Size = float(font.Size);
    t.Bold = font.Bold ? -1 : 0;
    t.Italic = font.Italic ? -1 : 0;
    t.Strikethrough = font.Strikethrough ? -1 : 0;
    t.Underline = font.Underline ? -1 : 0;
    t.Color = colour;
    t.Align = align;
    t.Angle = angle;
    int16_t p = -1;
    return AddElementRef(kCadEntryText, r, p);
}

int16_t AddPolylineElement(const vb::Array<PlanPoint>& points, int16_t count, int32_t lineColour,
                           int32_t fillColour, int16_t width, int16_t flags)
{
    if (count < 2)
        return -1;
    if (points.lbound() != 0 || int64_t(points.size()) < count)
        throw vb::RuntimeError(vb::ErrSubscript);
    const int32_t r = AllocPolyRecord();
    CadPolyRec& pl = gCadPoly[r];
    pl.Points.redim(count);
    for (int16_t i = 0; i < count; ++i)
        pl.Points[i] = points[i];
    pl.PointCount = count;
    pl.LineColor = lineColour;
    pl.FillColor = fillColour;
    pl.Width = width;
    pl.Flags = flags;
    CadPolyPtsRec& a = gCadPolyPts[r];
    a.Codes.redim(count);
    a.PenStyle = 0;
    int16_t p = -1;
    return AddElementRef(kCadEntryPolyline, r, p);
}

int16_t AddSegmentElement(PlanPoint p1, PlanPoint p2, int16_t width, int32_t colour, int16_t penStyle)
{
    if (p1 == p2)
        return -1;
    const int32_t r = AllocPolyRecord();
    CadPolyRec& pl = gCadPoly[r];
    pl.Points.redim(2);
    pl.Points[0] = p1;
    pl.Points[1] = p2;
    pl.PointCount = 2;
    pl.Width = width;
    pl.LineColor = colour;
    pl.Flags = 0;
    CadPolyPtsRec& a = gCadPolyPts[r];
    a.Codes.redim(2);
    a.PenStyle = penStyle;
    int16_t p = -1;
    return AddElementRef(kCadEntryPolyline, r, p);
}

int16_t AddRectElement(PlanPoint p1, PlanPoint p2)
{
    if (p1 == p2)
        return -1;
    const int32_t r = AllocRectRecord();
    gCadRect[r] = CadRectRec{std::min(p1.x, p2.x), std::min(p1.y, p2.y), std::max(p1.x, p2.x), std::max(p1.y, p2.y)};
    int16_t p = -1;
    return AddElementRef(kCadEntryRect, r, p);
}

namespace {

// A folder with "/" separators and no trailing separator.
QString folderPrefix(const QString& folder)
{
    QString d = platform::toSlashes(folder);
    while (d.endsWith(QLatin1Char('/')))
        d.chop(1);
    return d;
}

QString dataFolderPrefix() { return folderPrefix(gDataFolder); }

// The rest of a whole name after folder and its separator, with "/"; empty
// when the name does not lie inside the folder or would leave it again.
QString restInside(const QString& name, const QString& folder)
{
    const QString f = folderPrefix(folder);
    const QString n = platform::toSlashes(name);
    if (f.isEmpty() || !n.startsWith(f + QLatin1Char('/'), Qt::CaseInsensitive))
        return QString();
    const QString rest = n.mid(f.size() + 1);
    return platform::staysInFolder(rest) ? rest : QString();
}

// The name an image keeps: under the data folder on a fixed drive relative
// with "\"; under the texture folder on a fixed drive whole, as given;
// anything else embedded (no name, the pixels are saved).
QString storedImageName(const QString& fileName)
{
    if (fileName.isEmpty() || fileName.at(0) == QChar(1))
        return fileName;
    if (!CommonModule::IsFixedDrive(platform::toSlashes(fileName)))
        return QString();
    const QString rest = restInside(fileName, gDataFolder);
    if (!rest.isEmpty())
        return QString(rest).replace(QLatin1Char('/'), QLatin1Char('\\'));
    return restInside(fileName, gTextFolder).isEmpty() ? QString() : fileName;
}

constexpr qint64 kMaxImageFileBytes = 256LL * 1024 * 1024;
constexpr qint64 kMaxImagePixels = 64LL * 1024 * 1024;

} // namespace

int16_t AddImageElement(PlanPoint pos, int32_t width, int32_t height, const QString& fileName,
                        const QImage* picture)
{
    if (width <= 0 || height <= 0)
        return -1;
    const QString stored = storedImageName(fileName);
    const int32_t r = AllocImageRecord();
    CadImageRec& im = gCadImage[r];
    im.FileName = stored;
    im.x = pos.x;
    im.y = pos.y;
    im.Width = width;
    im.Height = height;
    if (picture)
        GetPictureBits(picture, im.Pixels, im.PixelWidth, im.PixelHeight);
    ++gCadImageGeneration;
    int16_t p = -1;
    return AddElementRef(kCadEntryImage, r, p);
}

int16_t AddFormObjectElement(PlanPoint pos, int32_t width, int32_t height, const QString& kind)
{
    const int32_t r = AllocObjectRecord();
    CadObjectRec& o = gCadObject[r];
    o.Kind = kind;
    o.Setting1.clear();
    o.Setting3.clear();
    o.x = pos.x;
    o.y = pos.y;
    o.Width = width;
    o.Height = height;
    int16_t p = -1;
    return AddElementRef(kCadEntryObject, r, p);
}

int16_t CopyElementRef(int16_t entry, int16_t duplicate)
{
    const CadElemRef src = current().Elems[entry];
    int16_t p = -1;
    const int16_t n = AddElementRef(src.Type, src.Record, p);
    CadElemRef& e = current().Elems[n];
    if (duplicate)
        e.Record = DuplicateElementRecord(e, e.Record);
    else
        e.Flags |= kCadFixed;
    return n;
}

int32_t DuplicateElementRecord(const CadElemRef& entry, int32_t r)
{
    // A record outside its table (a damaged file) is left as it is.
    switch (entry.Type) {
    case kCadEntryLine:
        if (r >= 0 && r < gCadLineHead.Count && gCadLine.inRange(r)) {
            const CadLineRec copy = gCadLine[r];
            const int32_t n = AllocLineRecord();
            gCadLine[n] = copy;
            return n;
        }
        break;
    case kCadEntryText:
        if (r >= 0 && r < gCadTextHead.Count && gCadText.inRange(r)) {
            const CadTextRec copy = gCadText[r];
            const int32_t n = AllocTextRecord();
            gCadText[n] = copy;
            return n;
        }
        break;
    case kCadEntryPolyline:
        if (r >= 0 && r < gCadPolyHead.Count && gCadPoly.inRange(r) && gCadPolyPts.inRange(r)) {
            const CadPolyRec copy = gCadPoly[r];
            const CadPolyPtsRec attrs = gCadPolyPts[r];
            const int32_t n = AllocPolyRecord();
            gCadPoly[n] = copy;
            gCadPolyPts[n] = attrs;
            return n;
        }
        break;
    case kCadEntryRect:
        if (r >= 0 && r < gCadRectHead.Count && gCadRect.inRange(r)) {
            const CadRectRec copy = gCadRect[r];
            const int32_t n = AllocRectRecord();
            gCadRect[n] = copy;
            return n;
        }
        break;
    case kCadEntryImage:
        if (r >= 0 && r < gCadImageHead.Count && gCadImage.inRange(r)) {
            const CadImageRec copy = gCadImage[r];
            const int32_t n = AllocImageRecord();
            gCadImage[n] = copy;
            return n;
        }
        break;
    case kCadEntryDim:
        if (r >= 0 && r < gCadDimHead.Count && gCadDim.inRange(r)) {
            const CadDimRec copy = gCadDim[r];
            const int32_t n = AllocDimRecord();
            gCadDim[n] = copy;
            return n;
        }
        break;
    case kCadEntryObject:
        if (r >= 0 && r < gCadObjectHead.Count && gCadObject.inRange(r)) {
            const CadObjectRec copy = gCadObject[r];
            const int32_t n = AllocObjectRecord();
            gCadObject[n] = copy;
            return n;
        }
        break;
    default:
        break;
    }
    return r;
}

int16_t PushElementGroup()
{
    CadGroupStack& s = gCadGroupStack;
    if (gCadGroupOpen) {
        if (s.Depth == s.Max) {
            s.Max = next16(int32_t(s.Max) + 5);
            s.Entry.redimPreserve(s.Max);
            s.Members.redimPreserve(s.Max);
        }
        s.Entry[s.Depth] = gCadGroupEntry;
        s.Members[s.Depth] = gCadGroupMembers;
        ++s.Depth;
    }
    int16_t p = -1;
    const int16_t n = AddElementRef(kCadEntryGroup, 0, p);
    gCadGroupOpen = -1;
    gCadGroupMembers = 0;
    gCadGroupEntry = n;
    return n;
}

void PopElementGroup()
{
    CadPartRec& p = current();
    const int16_t m = gCadGroupMembers;
    if (m != 0)
        p.Elems[gCadGroupEntry].Record = m;
    else
        p.Count = int16_t(p.Count - 1);
    CadGroupStack& s = gCadGroupStack;
    if (s.Depth > 0) {
        --s.Depth;
        int32_t c = s.Members[s.Depth];
        if (m != 0)
            c += m + 1;
        gCadGroupMembers = next16(c);
        gCadGroupEntry = s.Entry[s.Depth];
    } else {
        gCadGroupOpen = 0;
    }
}

int16_t InternFontName(const QString& name)
{
    for (int16_t i = 0; i < gCadFontCount; ++i)
        if (gCadFont[i] == name)
            return i;
    if (gCadFontCount == gCadFontMax) {
        gCadFontMax = next16(int32_t(gCadFontMax) + 5);
        gCadFont.redimPreserve(gCadFontMax);
    }
    gCadFont[gCadFontCount] = name;
    const int16_t n = gCadFontCount;
    gCadFontCount = next16(int32_t(gCadFontCount) + 1);
    return n;
}

int16_t GetPictureBits(const QImage* picture, vb::Array<uint32_t>& pixels, int32_t& width, int32_t& height)
{
    if (!picture || picture->isNull())
        return 0;
    const QImage img = picture->convertToFormat(QImage::Format_RGB32);
    width = img.width();
    height = img.height();
    pixels.redim(int32_t(int64_t(width) * height - 1));
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(img.constScanLine(y));
        uint32_t* out = pixels.data() + std::size_t(y) * std::size_t(width);
        for (int x = 0; x < width; ++x)
            out[x] = row[x] & 0x00FFFFFFu;
    }
    return 0;
}

void LoadImageElementBitmap(int32_t record)
{
    CadImageRec* im = gCadImage.find(record);
    // Loaded: the list holds all of its width x height pixels (one pixel
    // counts too).
    if (!im || (im->PixelWidth > 0 && im->PixelHeight > 0 &&
                int64_t(im->Pixels.size()) == int64_t(im->PixelWidth) * im->PixelHeight))
        return;
    const std::optional<QString> file = ImageElementFile(im->FileName);
    if (!file)
        return;
    const QString& path = *file;
    if (QFileInfo(path).size() > kMaxImageFileBytes)
        return;
    // The size from the file's header first, so an oversized picture is never
    // decoded.
    const QSize size = QImageReader(path).size();
    if (size.isValid() && int64_t(size.width()) * size.height() > kMaxImagePixels)
        return;
    QImage picture;
    if (!platform::LoadImage(path, picture) || picture.isNull())
        return;
    if (int64_t(picture.width()) * picture.height() > kMaxImagePixels)
        return;
    if (!CommonModule::IsFixedDrive(path))
        im->FileName.clear();
    GetPictureBits(&picture, im->Pixels, im->PixelWidth, im->PixelHeight);
    ++gCadImageGeneration;
}

std::optional<QString> ImageElementFile(const QString& name)
{
    if (name.isEmpty() || name.at(0) == QChar(1))
        return std::nullopt;
    std::optional<QString> path;
    if (QDir::isAbsolutePath(platform::toSlashes(name))) {
        const QString rest = restInside(name, gTextFolder);
        if (!rest.isEmpty())
            path = platform::resolveInFolder(folderPrefix(gTextFolder), rest);
    } else if (!name.contains(QLatin1Char(':'))) {   // a drive: not ours to read
        const QString folder = dataFolderPrefix();
        if (!folder.isEmpty())
            path = platform::resolveInFolder(folder, name);
    }
    if (!path || !QFileInfo(*path).isFile())
        return std::nullopt;
    return path;
}

// ---- part and element access ----------------------------------------------------------

void SetPartHoldFlag(int16_t p) { part(p).Flags |= kCadPartHold; }
void ClearPartHoldFlag(int16_t p) { part(p).Flags &= int16_t(~kCadPartHold); }

void SetPartFlag4(int16_t p, int16_t on)
{
    if (on)
        part(p).Flags |= kCadPartSheet;
    else
        part(p).Flags &= int16_t(~kCadPartSheet);
}

int16_t SelectPart(int16_t p)
{
    const int16_t before = gCadCurPart;
    gCadCurPart = p;
    return before;
}

int16_t GetCurrentPart() { return gCadCurPart; }

int16_t FindPart(const QString& name)
{
    for (int16_t i = 0; i < gCadPartCount; ++i) {
        const CadPartRec& p = gCadPart[i];
        if (p.UseCount > 0 && p.Name == name)
            return i;
    }
    return -1;
}

int16_t FindOrAddPart(const QString& name, float scale)
{
    int16_t p = FindPart(name);
    if (p == -1) {
        p = AllocPart(name);
        gCadPart[p].Scale = scale;
    }
    return p;
}

int16_t GetElementEntry(int16_t entry, int16_t& type, int32_t& record, int16_t& flags, int16_t& p)
{
    if (p == -1)
        p = gCadCurPart;
    const CadElemRef& e = part(p).Elems[entry];
    type = e.Type;
    record = e.Record;
    flags = e.Flags;
    return e.Group;
}

int16_t GetElementEntry(int16_t entry, int16_t& type, int32_t& record, int16_t& flags, int16_t&& p)
{
    int16_t v = p;
    return GetElementEntry(entry, type, record, flags, v);
}

void SetElementGroup(int16_t entry, int16_t group) { current().Elems[entry].Group = group; }
int16_t GetElementGroup(int16_t entry) { return current().Elems[entry].Group; }
int32_t GetElementRecord(int16_t entry) { return current().Elems[entry].Record; }
int16_t GetElementFlags(int16_t entry) { return current().Elems[entry].Flags; }

void SetElementMark(int16_t entry, int16_t on)
{
    CadElemRef& e = current().Elems[entry];
    if (on)
        e.Flags |= kCadLockMark;
    else
        e.Flags &= int16_t(~kCadLockMark);
}

bool IsElementMarked(int32_t entry) { return (current().Elems[entry].Flags & kCadLockMark) != 0; }

bool GetSelectableElement(int16_t entry, int16_t& type, int32_t& record, int16_t& flags, int16_t& group)
{
    const CadElemRef& e = current().Elems[entry];
    type = e.Type;
    record = e.Record;
    flags = e.Flags;
    group = e.Group;
    return !(e.Type & kCadDeleted) && !(e.Flags & kCadFixed) && (e.Flags & kCadSelected);
}

bool IsElementSelected(int16_t entry)
{
    const CadElemRef& e = current().Elems[entry];
    return !(e.Type & kCadDeleted) && (e.Flags & kCadSelected);
}

int16_t GetPartElementCount(int16_t p)
{
    const CadPartRec* r = p < 0 ? nullptr : gCadPart.find(p);
    return r ? r->Count : 0;
}

float GetCurrentPartScale() { return current().Scale; }

namespace {

// Members of a group entry at i that lie inside the part's count.
int32_t groupSpan(const CadPartRec& p, int32_t i)
{
    const int32_t m = p.Elems[i].Record;
    return std::clamp<int32_t>(m, 0, p.Count - 1 - i);
}

} // namespace

void CopyPartElements(int16_t source, int16_t dest, int16_t duplicate)
{
    const CadPartRec& s = part(source);
    int32_t counted = 0;
    for (int32_t i = 0; i < s.Count; ++i) {
        const CadElemRef& e = s.Elems[i];
        if (!(e.Type & kCadDeleted) && (e.Flags & kCadSelected)) {
            ++counted;
            if (e.Type == kCadEntryGroup)
                counted += groupSpan(s, i);
        }
        if (e.Type == kCadEntryGroup)
            i += groupSpan(s, i);
    }
    if (counted == 0)
        return;
    CadPartRec& d = part(dest);
    if (int32_t(d.Count) + counted >= d.Max) {
        d.Max = next16(int32_t(d.Max) + counted);
        d.Elems.redimPreserve(d.Max);
    }
    const CadPartRec src = source == dest ? s : CadPartRec{};
    const CadPartRec& from = source == dest ? src : part(source);
    int32_t n = d.Count;
    const auto put = [&](const CadElemRef& e) {
        CadElemRef c = e;
        if (duplicate)
            c.Record = DuplicateElementRecord(c, c.Record);
        d.Elems[n++] = c;
    };
    for (int32_t i = 0; i < from.Count; ++i) {
        const CadElemRef& e = from.Elems[i];
        const bool take = !(e.Type & kCadDeleted) && (e.Flags & kCadSelected);
        const int32_t span = e.Type == kCadEntryGroup ? groupSpan(from, i) : 0;
        if (take)
            for (int32_t k = 0; k <= span; ++k)
                put(from.Elems[i + k]);
        i += span;
    }
    d.Count = next16(n);
}

void ClearPartElements(int16_t partIndex)
{
    if (CadPartRec* p = partIndex < 0 ? nullptr : gCadPart.find(partIndex))
        p->Count = 0;
}

void CopyPart(int16_t source, int16_t dest, int16_t duplicate)
{
    if (source == dest)
        return;
    const CadPartRec& s = part(source);
    CadPartRec& d = part(dest);
    d.Scale = s.Scale;
    d.Count = 0;
    if (s.Count >= d.Max) {
        // Room for the copy and as much again, within what a part can count:
        // doubling a page of more than half that size must not overflow.
        d.Max = int16_t(std::min<int32_t>(int32_t(s.Count) + d.Max, INT16_MAX));
        d.Elems.redimPreserve(d.Max);
    }
    int32_t n = 0;
    const auto put = [&](const CadElemRef& e) {
        CadElemRef c = e;
        if (duplicate && !(e.Flags & kCadFixed))
            c.Record = DuplicateElementRecord(c, c.Record);
        d.Elems[n++] = c;
    };
    for (int32_t i = 0; i < s.Count; ++i) {
        const CadElemRef& e = s.Elems[i];
        if (e.Type & kCadDeleted)
            continue;
        if (e.Type == kCadEntryGroup) {
            const int32_t span = groupSpan(s, i);
            for (int32_t k = 0; k <= span; ++k)
                put(s.Elems[i + k]);
            i += span;
        } else {
            put(e);
        }
    }
    d.Count = int16_t(n);
}

// ---- packing and compaction -------------------------------------------------------------

void PackPartEntries(int16_t pi, bool compactTables)
{
    CadPartRec& p = part(pi);
    const int32_t n = p.Count;
    if (n <= 0)
        return;
    if (p.Elems.ubound() < n)
        p.Elems.redimPreserve(n);
    p.Elems[n].Type = kCadDeleted;
    int32_t f = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (p.Elems[i].Type & kCadDeleted)
            continue;
        if (i != f) {
            p.Elems[f] = p.Elems[i];
            p.Elems[i].Type = kCadDeleted;
        }
        ++f;
    }
    p.Count = int16_t(f);
    if (f + 10 < p.Max) {
        p.Max = int16_t(f + 10);
        p.Elems.redimPreserve(p.Max);
    }
    if (compactTables)
        CompactElementArrays();
}

void CompactElementArrays()
{
    CompactLineTable();
    CompactTextTable();
    CompactRectTable();
    CompactPolyTable();
    CompactImageTable();
    CompactDimTable();
    CompactObjectTable();
}

void MarkUsedRecords(int16_t type, vb::Array<int16_t>& map)
{
    // Every live part counts, the &H2000 ones and the loose entries as well:
    // a record they use must not be handed out again.
    const auto mark = [&](const CadElemRef& e) {
        if ((e.Type & 0x7FFF) == type)
            if (int16_t* m = map.find(e.Record))
                *m = -1;
    };
    for (int16_t i = 0; i < gCadPartCount; ++i) {
        const CadPartRec& p = gCadPart[i];
        if (p.UseCount < 1)
            continue;
        const int32_t n = std::min<int32_t>(p.Count, int32_t(p.Elems.size()));
        for (int32_t k = 0; k < n; ++k)
            mark(p.Elems[k]);
    }
    const int32_t loose = std::min<int32_t>(gCadLooseCount, int32_t(gCadLoose.size()));
    for (int32_t k = 0; k < loose; ++k)
        mark(gCadLoose[k]);
}

namespace {

vb::Array<int16_t> usage(int16_t type, int32_t upper)
{
    vb::Array<int16_t> map(upper);
    MarkUsedRecords(type, map);
    return map;
}

template <typename T, typename SetLink>
void rebuildFree(vb::Array<T>& table, CadTableHead& h, const vb::Array<int16_t>& map, SetLink setLink)
{
    h.Free = -1;
    for (int32_t r = h.Count - 1; r >= 0; --r)
        if (map[r] != -1) {
            if (T* rec = table.find(r)) {
                setLink(*rec, h.Free, r);
                h.Free = r;
            }
        }
}

int32_t lastUsed(const vb::Array<int16_t>& map, int32_t count)
{
    int32_t h = count - 1;
    while (h >= 0 && map[h] != -1)
        --h;
    return h;
}

// Lowers the capacity to count + 10 when that is smaller.
template <typename T>
void trimCapacity(vb::Array<T>& table, CadTableHead& h)
{
    if (h.Count + 10 < h.Max) {
        h.Max = h.Count + 10;
        table.redimPreserve(h.Max);
    }
}

} // namespace

void CompactLineTable()
{
    CadTableHead& h = gCadLineHead;
    if (h.Count <= 0)
        return;
    const vb::Array<int16_t> map = usage(kCadEntryLine, h.Count);
    const int32_t last = lastUsed(map, h.Count);
    if (last >= 0 && last < h.Count - 11) {
        h.Count = last + 1;
        h.Max = last + 11;
        gCadLine.redimPreserve(h.Max);
    }
    rebuildFree(gCadLine, h, map, [](CadLineRec& r, int32_t link, int32_t) { r.x1 = link; });
}

void CompactTextTable()
{
    CadTableHead& h = gCadTextHead;
    if (h.Count <= 0)
        return;
    const vb::Array<int16_t> map = usage(kCadEntryText, h.Count);
    h.Count = lastUsed(map, h.Count) + 1;
    trimCapacity(gCadText, h);
    rebuildFree(gCadText, h, map, [](CadTextRec& r, int32_t link, int32_t) {
        r.x1 = link;
        r.Text.clear();
    });
}

void CompactRectTable()
{
    CadTableHead& h = gCadRectHead;
    if (h.Count <= 0)
        return;
    const vb::Array<int16_t> map = usage(kCadEntryRect, h.Count);
    trimCapacity(gCadRect, h);
    rebuildFree(gCadRect, h, map, [](CadRectRec& r, int32_t link, int32_t) { r.Left = link; });
}

void CompactPolyTable()
{
    CadTableHead& h = gCadPolyHead;
    if (h.Count <= 0)
        return;
    const vb::Array<int16_t> map = usage(kCadEntryPolyline, h.Count);
    h.Count = lastUsed(map, h.Count) + 1;
    if (h.Count + 10 < h.Max) {
        h.Max = h.Count + 10;
        gCadPoly.redimPreserve(h.Max);
    }
    gCadPolyPts.redimPreserve(h.Max);
    rebuildFree(gCadPoly, h, map, [](CadPolyRec& r, int32_t link, int32_t) { r.Width = int16_t(link); });
}

void CompactImageTable()
{
    CadTableHead& h = gCadImageHead;
    if (h.Count <= 0)
        return;
    const vb::Array<int16_t> map = usage(kCadEntryImage, h.Count);
    ++gCadImageGeneration;
    trimCapacity(gCadImage, h);
    rebuildFree(gCadImage, h, map, [](CadImageRec& r, int32_t link, int32_t) {
        r.x = link;
        r.Pixels.erase();
    });
}

void CompactObjectTable()
{
    CadTableHead& h = gCadObjectHead;
    if (h.Count <= 0)
        return;
    const vb::Array<int16_t> map = usage(kCadEntryObject, h.Count);
    trimCapacity(gCadObject, h);
    rebuildFree(gCadObject, h, map, [](CadObjectRec& r, int32_t link, int32_t) { r.x = link; });
}

void CompactDimTable()
{
    CadTableHead& h = gCadDimHead;
    if (h.Count <= 0)
        return;
    vb::Array<int16_t> map = usage(kCadEntryDim, std::max(h.Max, h.Count));
    // Records already free stay on the list.
    std::size_t steps = 0;
    for (int32_t r = h.Free; r != -1 && steps++ < map.size();) {
        int16_t* m = map.find(r);
        const CadDimRec* d = gCadDim.find(r);
        if (!m || !d)
            break;
        *m = -1;
        r = d->x;
    }
    for (int32_t r = 0; r < h.Count; ++r)
        if (map[r] != -1) {
            if (CadDimRec* d = gCadDim.find(r)) {
                d->x = h.Free;
                d->Segs.erase();
                h.Free = r;
            }
        }
}

void RenumberAllParts()
{
    CompactElementArrays();
    const int16_t parts = gCadPartCount;
    for (int16_t i = 0; i < parts; ++i) {
        if (gCadPart[i].UseCount < 1)
            continue;
        const int16_t t = CreateTempPart();
        PackPartEntries(i, false);
        CopyPart(i, t, -1);
        CadPartRec& p = gCadPart[i];
        const CadPartRec& tp = gCadPart[t];
        p.Elems = tp.Elems;
        p.Max = tp.Max;
        ReleasePart(t);
        CompactElementArrays();
    }
}

} // namespace CADModule

int16_t gSheetViewFlag = 0;
