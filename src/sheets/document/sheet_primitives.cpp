// The drawing primitives of the page renderer: polylines with fill, pen and
// end marks, images stretched into their frames, field-image parameters and
// texts placed line by line in a box.
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include <QImage>
#include <QStringList>

#include "plan/geometry/placement.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/geometry/view_mapping.h"
#include "platform/draw/canvas.h"
#include "platform/draw/dc.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "sheets/document/cad_module.h"
#include "sheets/document/sheet_settings.h"

namespace CADModule {

// Draws polylines, images and texts through a Canvas and its Dc. A polyline is transformed once;
// the fill, the end marks and the stroke then follow in that order, because a mark may pull in the
// end of the line. An image is loaded on first use and drawn from a cache of pictures stretched to
// screen size, or directly with StretchDIBits. This counter is stored with each cached picture,
// and a changed value makes the older ones fail the comparison. Text output shifts the canvas
// origin for a while and then puts it back.
int32_t gCadImageGeneration = 0;

namespace {

using platform::GdiPoint;

constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kModeGrey = platform::RgbColor(100, 100, 100);
constexpr int32_t kFigureGrey = platform::RgbColor(200, 200, 200);
constexpr int32_t kPlaceholderRed = platform::RgbColor(255, 0, 0);

GdiPoint toGdi(PlanPoint p) { return {p.x, p.y}; }
PlanPoint toPlan(GdiPoint p) { return {p.x, p.y}; }

// A solid brush selected for one fill, the previous one back afterwards.
class BrushScope {
public:
    BrushScope(platform::Dc& dc, int32_t colour) : dc_(dc), old_(dc.SelectBrush(platform::CreateSolidBrush(colour))) {}
    ~BrushScope() { dc_.SelectBrush(old_); }
    // A copy would select the old brush a second time when its own scope ends.
    BrushScope(const BrushScope&) = delete;
    BrushScope& operator=(const BrushScope&) = delete;

private:
    platform::Dc& dc_;
    platform::Brush old_;
};

// Pictures of images already stretched to their size on screen, per record.
// A picture is used again only for the same pixels, name, size and
// generation of the image table.
struct StretchedPicture {
    int32_t pixelWidth = 0, pixelHeight = 0;
    // Compared as an address only, to notice that the record's pixels have moved; it is not read
    // through.
    const void* pixels = nullptr;
    QString fileName;
    int32_t width = 0, height = 0;
    int32_t generation = -1;
    QImage picture;
};
std::unordered_map<int32_t, StretchedPicture>& stretchedPictures()
{
    static std::unordered_map<int32_t, StretchedPicture> cache;
    return cache;
}
// Counted in pixels, not bytes: a picture of 4096 x 2048 just fits.
constexpr int64_t kMaxStretchedPixels = 8LL * 1024 * 1024;   // one picture
constexpr int64_t kMaxKeptPixels = 12LL * 1024 * 1024;       // all of them

bool imageLoaded(const CadImageRec& r)
{
    // Multiplied in 64 bits so that large sizes cannot wrap round to the length of the array. The
    // record counts as loaded when there is exactly one element per pixel.
    const int64_t n = int64_t(r.PixelWidth) * int64_t(r.PixelHeight);
    return r.PixelWidth > 0 && r.PixelHeight > 0 && n > 0 && int64_t(r.Pixels.size()) == n;
}

// The picture stretched to w x h, kept for the next redraw: enlarged pixel
// for pixel as a copy-mode StretchDIBits at COLORONCOLOR draws it, shrunk
// by averaging (rows and columns left out would break a photograph up).
const QImage* stretchedPicture(int32_t record, const CadImageRec& r, int w, int h)
{
    // Too large to keep; the caller then stretches straight from the record's pixels.
    if (int64_t(w) * h > kMaxStretchedPixels)
        return nullptr;
    auto& cache = stretchedPictures();
    auto it = cache.find(record);
    if (it != cache.end()) {
        const StretchedPicture& s = it->second;
        if (s.generation == gCadImageGeneration && s.pixelWidth == r.PixelWidth && s.pixelHeight == r.PixelHeight &&
            s.pixels == r.Pixels.data() && s.fileName == r.FileName && s.width == w && s.height == h)
            return &s.picture;
    }
    int64_t kept = 0;
    for (const auto& [k, s] : cache)
        if (k != record)
            kept += int64_t(s.width) * s.height;
    // Drops everything rather than choosing what to evict. This has to come before cache[record]
    // below, as clearing would leave that reference dangling.
    if (kept + int64_t(w) * h > kMaxKeptPixels)
        cache.clear();
    // Borrows the record's pixels without copying them, so they must stay in place while the view
    // is in use.
    const QImage view(reinterpret_cast<const uchar*>(r.Pixels.data()), r.PixelWidth, r.PixelHeight,
                      r.PixelWidth * 4, QImage::Format_RGB32);
    StretchedPicture& s = cache[record];
    s = StretchedPicture{r.PixelWidth, r.PixelHeight, r.Pixels.data(), r.FileName, w, h, gCadImageGeneration,
                         view.scaled(w, h, Qt::IgnoreAspectRatio,
                                     w < r.PixelWidth || h < r.PixelHeight ? Qt::SmoothTransformation
                                                                           : Qt::FastTransformation)};
    // Good until the next call, which may clear the cache or replace this entry.
    return &s.picture;
}

} // namespace

// ---- polylines -----------------------------------------------------------------------

void DrawEndMark(platform::Dc& dc, int16_t type, platform::GdiPoint& e, int32_t colour, float length, float spread,
                 int32_t penWidth, double ux, double uy)
{
    // -1 is a filled disc, -2 a filled head and -3 an open head of two strokes; other types draw
    // nothing. (ux, uy) points from the end into the line.
    if (type != -1 && type != -2 && type != -3)
        return;
    if (type == -1) {
        const bool pushed = CommonModule::PushPen(dc, platform::PS_SOLID, colour, 1);
        {
            BrushScope brush(dc, colour);
            // The extra 1 is there because GDI leaves out the right and bottom edge: centre 100
            // with length 4 gives 96 to 105.
            dc.Ellipse(RoundToLong(double(e.x) - length), RoundToLong(double(e.y) - length),
                       RoundToLong(double(e.x) + length + 1), RoundToLong(double(e.y) + length + 1));
        }
        if (pushed)
            CommonModule::PopPen(dc);
        return;
    }
    // The head in a frame along (ux, uy): the tip on e, the barbs L back and
    // half the spread to either side.
    const double L = std::nearbyint(double(length));
    const double half = std::nearbyint(double(spread) / 2), minusHalf = std::nearbyint(-double(spread) / 2);
    const auto place = [&](double x, double y) {
        // Turns a point of the head's own frame into the line's direction. With e = (100, 50),
        // direction (1, 0), L = 15 and half = 4 the barbs land on (115, 54) and (115, 46).
        return GdiPoint{RoundToLong(x * ux - y * uy + e.x), RoundToLong(y * ux + x * uy + e.y)};
    };
    const GdiPoint b[3] = {place(0, 0), place(L, half), place(L, minusHalf)};
    if (type == -3) {
        if (!CommonModule::PushPen(dc, platform::PS_SOLID, colour, penWidth))
            return;
        dc.MoveToEx(b[1].x, b[1].y);
        dc.LineTo(b[0].x, b[0].y);
        dc.MoveToEx(b[2].x, b[2].y);
        dc.LineTo(b[0].x, b[0].y);
        CommonModule::PopPen(dc);
        return;
    }
    // Moves the line's end to the middle of the head, so that a wide line does not show beyond the
    // tip. The corners must be worked out before this, because place reads e by reference.
    e = toGdi(CommonModule::Midpoint(CommonModule::Midpoint(toPlan(b[1]), toPlan(b[2])), toPlan(b[0])));
    const bool pushed = CommonModule::PushPen(dc, platform::PS_SOLID, colour, 1);
    dc.BeginPath();
    dc.Polyline(b, 3);
    dc.CloseFigure();
    dc.EndPath();
    {
        BrushScope brush(dc, colour);
        dc.FillPath();
    }
    dc.AbortPath();
    if (pushed)
        CommonModule::PopPen(dc);
}

void FillPathPolygon(platform::Canvas& canvas, int32_t i, const Matrix3& m, float scale, int16_t hairline,
                     int32_t colour, int16_t figure, int32_t minWidth)
{
    const CadPolyRec& p = gCadPoly[i];
    // Limited to the points that really exist, should PointCount be larger than the array.
    const int16_t n = int16_t(std::min<int32_t>(p.PointCount, p.Points.ubound() + 1));
    if (n < 1)
        return;
    // A polyline without an attribute row is drawn with the default values of an empty record.
    const CadPolyPtsRec* attributes = gCadPolyPts.find(i);
    const CadPolyPtsRec none;
    const CadPolyPtsRec& a = attributes ? *attributes : none;
    const PointArray pts = CommonVozurModule::TransformPolygon(m, p.Points, n);
    std::vector<GdiPoint> t(static_cast<size_t>(n));
    for (int16_t k = 0; k < n; ++k)
        t[size_t(k)] = toGdi(pts[k]);

    int32_t w = RoundToLong(double(scale * float(canvas.ScaleX(p.Width, platform::vbPoints, platform::vbPixels))));
    platform::Dc& dc = canvas.hDC();
    const bool closed = (p.Flags & 1) != 0;

    // A colour other than 0 replaces the line colour and leaves the interior unfilled.
    if (colour == 0) {
        int32_t fill = p.FillColor;
        if (figure == -1 && !gBihinKeepFill && gDispYokaWhite)
            fill = kWhite;
        dc.BeginPath();
        dc.MoveToEx(t[0].x, t[0].y);
        for (int16_t k = 1; k < n; ++k)
            dc.LineTo(t[size_t(k)].x, t[size_t(k)].y);
        dc.CloseFigure();
        dc.EndPath();
        if (p.Flags & 2) {
            BrushScope brush(dc, fill);
            dc.FillPath();
        }
        // Discards the path when the polyline has no fill bit, so that it does not linger in the
        // device context.
        dc.AbortPath();
    }

    int32_t c;
    if (canvas.DrawMode() != platform::R2_COPYPEN)
        c = kModeGrey;
    else
        c = colour != 0 ? colour : p.LineColor;
    // Tested last, so this grey wins over the passed colour, the line's own colour and the draw
    // mode grey.
    if (figure == -1 && gDispBihinSheetColor && canvas.DrawStyle() == platform::vbDot)
        c = kFigureGrey;

    if (!closed) {
        // The unit for the end marks is a third of the line width, or of one point when the width
        // rounds to 0. A width of 6 pixels gives u = 2, heads 30 long and discs of radius 8. It
        // must be taken before w is reduced for hairlines.
        const float u = w != 0 ? float(w) / 3.0f
                               : float(scale * float(canvas.ScaleX(1, platform::vbPoints, platform::vbPixels))) / 3.0f;
        if (hairline != 0 || w < 1)
            w = 0;
        if (w < minWidth)
            w = minWidth;
        const auto lengthOf = [u](int32_t type) {
            return type == -2 || type == -3 ? 15 * u : type == -1 ? 4 * u : 0.0f;
        };
        const float startL = lengthOf(a.StartType), endL = lengthOf(a.EndType);
        // The ratio is in thousandths: a head 30 long with a ratio of 500 spreads over 15.
        const float startSpread = startL * float(a.StartRatio) / 1000.0f;
        const float endSpread = endL * float(a.EndRatio) / 1000.0f;
        PlanVec dir;
        double d = 0;
        if (a.StartType != 0 && n >= 2) {
            CommonETCModule::VectorAndLength(toPlan(t[0]), toPlan(t[1]), dir, d);
            DrawEndMark(dc, int16_t(std::clamp<int32_t>(a.StartType, -32768, 32767)), t[0], c, startL, startSpread, w,
                        dir.x, dir.y);
        }
        if (a.EndType != 0 && n >= 2) {
            // With two points the direction found for the start mark is kept, because DrawEndMark
            // may have moved t[0] since. It is worked out here when there was no start mark or
            // when the last segment is a different one.
            if (d == 0 || n > 2)
                CommonETCModule::VectorAndLength(toPlan(t[size_t(n - 2)]), toPlan(t[size_t(n - 1)]), dir, d);
            // Negated, so that the direction again leads from the end back into the line.
            DrawEndMark(dc, int16_t(std::clamp<int32_t>(a.EndType, -32768, 32767)), t[size_t(n - 1)], c, endL,
                        endSpread, w, -dir.x, -dir.y);
        }
    }

    if (w < 0)
        return;
    if (hairline != 0 || w <= 0)
        w = 0;
    platform::LogBrush lb;
    lb.style = platform::BS_SOLID;
    lb.color = platform::COLORREF(c);
    const int style = a.PenStyle;
    platform::Pen pen;
    if (w > 0) {
        dc.SetMiterLimit(10);
        pen = platform::ExtCreatePen(style | platform::PS_GEOMETRIC | platform::PS_ENDCAP_FLAT | platform::PS_JOIN_MITER,
                                     w, lb);
    } else {
        pen = platform::ExtCreatePen(style | platform::PS_GEOMETRIC, 1, lb);
    }
    const platform::Pen old = dc.SelectPen(pen);
    // Stroked as a closed path, so the last corner gets a proper join instead of two flat ends
    // meeting.
    if (closed) {
        dc.BeginPath();
        dc.Polyline(t.data(), n);
        dc.CloseFigure();
        dc.EndPath();
        dc.StrokePath();
        dc.AbortPath();
    } else {
        dc.Polyline(t.data(), n);
    }
    dc.SelectPen(old);
}

// ---- images --------------------------------------------------------------------------

void DrawImageElement(platform::Canvas& canvas, int32_t i)
{
    CadImageRec* r = gCadImage.find(i);
    if (!r)
        return;
    if (!imageLoaded(*r)) {
        LoadImageElementBitmap(i);
        // Looked up again so that no pointer is carried across the load.
        r = gCadImage.find(i);
        if (!r)
            return;
    }
    if (!imageLoaded(*r)) {
        // When the canvas refuses the style or width, the placeholder is still drawn, with the
        // settings it has.
        try {
            canvas.setDrawStyle(platform::vbDot);
            canvas.setDrawWidth(1);
        } catch (const vb::RuntimeError&) {
        }
        // Added as doubles, so a position near the integer limit cannot overflow.
        const double x = r->x, y = r->y, x2 = double(r->x) + r->Width, y2 = double(r->y) + r->Height;
        canvas.Line(x, y, x2, y2, kPlaceholderRed, platform::Canvas::LineBox::B);
        canvas.Line(x, y, x2, y2, kPlaceholderRed);
        canvas.Line(x2, y, x, y2, kPlaceholderRed);
        return;
    }
    int32_t X = 0, Y = 0, W = 0, H = 0;
    try {
        const int mode = canvas.ScaleMode();
        // Positions are taken relative to the canvas origin before conversion; the sizes below
        // need no origin, only their absolute value.
        X = RoundToLong(canvas.ScaleX(r->x - canvas.ScaleLeft(), mode, platform::vbPixels));
        Y = RoundToLong(canvas.ScaleY(r->y - canvas.ScaleTop(), mode, platform::vbPixels));
        W = RoundToLong(std::fabs(canvas.ScaleX(r->Width, mode, platform::vbPixels)));
        H = RoundToLong(std::fabs(canvas.ScaleY(r->Height, mode, platform::vbPixels)));
    } catch (const vb::RuntimeError&) {
        return;
    }
    platform::Dc& dc = canvas.hDC();
    // The page's views drawn after the picture keep the target's own mode,
    // which keeps their lines when they are shrunk.
    struct ModeKept {
        platform::Dc& dc;
        int mode;
        // SetStretchBltMode returns the mode it replaces, and the destructor sets that again on
        // both ways out of the function.
        ~ModeKept() { dc.SetStretchBltMode(mode); }
    } kept{dc, dc.SetStretchBltMode(platform::COLORONCOLOR)};
    // Printers get the full pixels below instead of a picture reduced to screen size.
    if (!canvas.isPrinter() && W > 0 && H > 0) {
        if (const QImage* picture = stretchedPicture(i, *r, W, H)) {
            dc.DrawImage(X, Y, W, H, *picture, 0, 0, W, H, platform::SRCCOPY);
            return;
        }
    }
    platform::DibInfo info;
    info.width = r->PixelWidth;
    // A negative height marks a DIB whose first row is the top one.
    info.height = -r->PixelHeight;
    info.bitCount = 32;
    dc.StretchDIBits(X, Y, W, H, 0, 0, r->PixelWidth, r->PixelHeight, r->Pixels.data(), r->Pixels.size() * 4, info,
                     platform::SRCCOPY);
}

bool IsFieldImage(int32_t i)
{
    const CadImageRec& r = gCadImage[i];
    // A field image is recognised by character code 1 at the start of its file name; the
    // parameters follow it, separated by commas.
    return !r.FileName.isEmpty() && r.FileName.at(0).unicode() == 1;
}

QStringList SplitFieldImageName(int32_t i)
{
    // The six added commas guarantee at least seven parts once the marker is cut off, so missing
    // parameters read as empty strings.
    const QString name = gCadImage[i].FileName + QStringLiteral(",,,,,,");
    return name.mid(1).split(QLatin1Char(','));
}

// ---- texts -----------------------------------------------------------------------------

void DrawTextAt(platform::Canvas& canvas, const QString& text, PlanPoint p1, PlanPoint p2, int16_t align,
                double& outX, double& outY)
{
    // Lines end at a carriage return; the character after it (the line
    // feed) belongs to the break.
    QStringList lines;
    int start = 0;
    for (int k = 0; k < text.size(); ++k) {
        if (text.at(k).unicode() == 13) {
            lines << text.mid(start, k - start);
            start = k + 2;
            // The loop's own increment then lands on start. In "AB", CR, LF, "CD" the break is at
            // 2, and the next line starts at 4.
            k = start - 1;
        }
    }
    // A text that is empty or ends in a break still gets a last, empty line, so the list has at
    // least one element.
    lines << (start < text.size() ? text.mid(start) : QString());

    const int h = align & 3;
    // The low two bits of align place the text across (0 left, 1 right, 2 centred, 3 not printed),
    // and the rounded eighth places it down the box (0 centred, 1 top, 2 bottom). An align of 10
    // gives 2 and 1: centred along the top.
    const int v = int(vb::RoundEven(align / 8.0)) & 3;
    const double H = RoundToLong(canvas.TextHeight(lines.join(QLatin1Char('\n'))));
    const double x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y;
    const double savedLeft = canvas.ScaleLeft();
    const int savedMode = canvas.ScaleMode();
    // Moves the origin so that x = 0 falls on the left edge of the box, and the positions below
    // can be counted from there.
    canvas.setScaleLeft(savedLeft - x1);
    canvas.setCurrentX(0);
    switch (v) {
    case 0: canvas.setCurrentY(y1 + (y2 - y1 - H) / 2); break;
    case 1: canvas.setCurrentY(y1); break;
    case 2: canvas.setCurrentY(y2 - H); break;
    default: break;
    }
    if (h != 3) {
        for (int k = 0; k < lines.size(); ++k) {
            const double wl = RoundToLong(canvas.TextWidth(lines[k]));
            switch (h) {
            case 1: canvas.setCurrentX((x2 - x1) - wl); break;
            case 2: canvas.setCurrentX(((x2 - x1) - wl) / 2); break;
            default: canvas.setCurrentX(0); break;
            }
            canvas.Print(lines[k], k + 1 < lines.size());
        }
    }
    const double endX = canvas.CurrentX();
    canvas.setScaleLeft(savedLeft);
    // Changing ScaleLeft switches the canvas to a user scale. Setting the mode again would reset
    // the origin to 0, so it is done only when the origin was 0 before.
    if (savedMode != platform::vbUser && savedLeft == 0)
        canvas.setScaleMode(savedMode);
    // endX was measured from the box edge, so x1 is added to express it in the caller's scale; the
    // vertical origin was not moved.
    canvas.setCurrentX(endX + x1);
    outX = canvas.CurrentX();
    outY = canvas.CurrentY();
}

} // namespace CADModule
