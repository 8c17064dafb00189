#include "platform/draw/dc.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <QWidget>

namespace platform {

namespace {

constexpr COLORREF kInvalidColor = 0xFFFFFFFF;
// Off only in tests, which compare the direct pixel route with the painter's.
bool gDirectPixels = true;
// Figures the direct route drew, so those tests can see it was taken.
std::atomic<std::uint64_t> gDirectFigures{0};
// Fills are drawn shifted by just under half a pixel: Qt samples pixel
// centres, GDI takes a pixel when its top-left corner is inside, and this
// shift makes the two agree (left and top edges in, right and bottom out).
constexpr double kFillShift = 0.49;

inline QRgb toQRgb(COLORREF c)
{
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
inline COLORREF fromQRgb(QRgb p)
{
    return ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16);
}

inline std::uint32_t applyRop2(int rop, std::uint32_t p, std::uint32_t d)
{
    switch (rop) {
    case R2_BLACK: return 0;
    case R2_NOTMERGEPEN: return ~(d | p);
    case R2_MASKNOTPEN: return d & ~p;
    case R2_NOTCOPYPEN: return ~p;
    case R2_MASKPENNOT: return p & ~d;
    case R2_NOT: return ~d;
    case R2_XORPEN: return p ^ d;
    case R2_NOTMASKPEN: return ~(p & d);
    case R2_MASKPEN: return p & d;
    case R2_NOTXORPEN: return ~(p ^ d);
    case R2_NOP: return d;
    case R2_MERGENOTPEN: return d | ~p;
    case R2_MERGEPENNOT: return p | ~d;
    case R2_MERGEPEN: return p | d;
    case R2_WHITE: return 0xFFFFFFFFu;
    default: return p; // R2_COPYPEN and anything unknown
    }
}

// Blit raster operations we carry out on pixels: s source, d destination.
inline bool applyRop3(std::uint32_t rop, std::uint32_t s, std::uint32_t d, std::uint32_t& out)
{
    switch (rop) {
    case SRCCOPY: out = s; return true;
    case SRCPAINT: out = s | d; return true;
    case SRCAND: out = s & d; return true;
    case SRCINVERT: out = s ^ d; return true;
    case SRCERASE: out = s & ~d; return true;
    case NOTSRCCOPY: out = ~s; return true;
    case NOTSRCERASE: out = ~(s | d); return true;
    case DSTINVERT: out = ~d; return true;
    case BLACKNESS: out = 0; return true;
    case WHITENESS: out = 0xFFFFFFFFu; return true;
    default: return false;
    }
}

// 8x8 hatch patterns, one byte a row, bit 7 the leftmost pixel; aligned to
// the device origin.
constexpr std::uint8_t kHatch[6][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF}, // HS_HORIZONTAL
    {0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01}, // HS_VERTICAL
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}, // HS_FDIAGONAL (\)
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, // HS_BDIAGONAL (/)
    {0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0xFF}, // HS_CROSS
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}, // HS_DIAGCROSS
};
// A hatch's row of eight pixels at y; the leftmost pixel is the top bit.
inline unsigned hatchRow(int hatch, int y)
{
    const int h = (hatch >= 0 && hatch <= 5) ? hatch : 0;
    return kHatch[h][y & 7];
}
inline bool hatchBit(int hatch, int x, int y) { return (hatchRow(hatch, y) >> (7 - (x & 7))) & 1; }

Qt::BrushStyle qtHatch(int hatch)
{
    switch (hatch) {
    case HS_VERTICAL: return Qt::VerPattern;
    case HS_FDIAGONAL: return Qt::FDiagPattern;
    case HS_BDIAGONAL: return Qt::BDiagPattern;
    case HS_CROSS: return Qt::CrossPattern;
    case HS_DIAGCROSS: return Qt::DiagCrossPattern;
    default: return Qt::HorPattern;
    }
}

inline std::int32_t clampCoord(std::int64_t v)
{
    // Keeps device arithmetic far away from overflow; nothing is drawn there.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -(1 << 26), 1 << 26));
}

// The image formats drawn on directly: one 32-bit word a pixel.
bool isPixelFormat(QImage::Format f)
{
    return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied;
}

bool isGeometric(const Pen& p)
{
    return (p.style & PS_TYPE_MASK) == PS_GEOMETRIC && p.width > 1;
}

int penExtent(const Pen& p)
{
    return isGeometric(p) ? std::min<std::int32_t>(p.width, 1 << 16) : 1;
}

struct State {
    Pen pen;
    Brush brush;
    LogFont font;
    int rop2 = R2_COPYPEN;
    int bkMode = OPAQUE;
    COLORREF bkColor = 0xFFFFFF;
    COLORREF textColor = 0;
    int polyFill = ALTERNATE;
    int arcDir = AD_COUNTERCLOCKWISE;
    unsigned textAlign = TA_LEFT | TA_TOP;
    float miterLimit = 10.0f;
    int stretchMode = BLACKONWHITE;
    GdiPoint vpOrg;
    GdiPoint curPos;
    std::optional<QRegion> clip; // device pixels
};

// A path of straight figures as it is recorded: the calls, replayed to make
// the painter path, and the elements that path will hold, read by the
// direct pixel route. A painter path is made only when one is needed.
struct PathRecord {
    enum Op : std::uint8_t { Move, Line, Close };
    struct Step {
        Op op;
        QPoint pt;
    };
    struct Element {
        QPoint pt;
        bool move;
    };
    std::vector<Step> steps;
    std::vector<Element> elements;
    size_t figureStart = 0;
    bool requireMove = false;

    void clear()
    {
        steps.clear();
        elements.clear();
        figureStart = 0;
        requireMove = false;
    }
    // The elements follow QPainterPath's own rules: a move after a move
    // replaces it, a line to the point reached adds nothing, a line after a
    // close starts from the point reached, closing adds the line back to the
    // figure's start, and an empty path starts at (0, 0).
    void moveTo(QPoint p)
    {
        steps.push_back({Move, p});
        requireMove = false;
        if (!elements.empty() && elements.back().move)
            elements.back().pt = p;
        else
            elements.push_back({p, true});
        figureStart = elements.size() - 1;
    }
    void lineTo(QPoint p)
    {
        steps.push_back({Line, p});
        if (elements.empty()) {
            elements.push_back({QPoint(0, 0), true});
            figureStart = 0;
        }
        if (requireMove) {
            elements.push_back({elements.back().pt, true});
            figureStart = elements.size() - 1;
            requireMove = false;
        }
        if (p == elements.back().pt)
            return;
        elements.push_back({p, false});
    }
    void close()
    {
        steps.push_back({Close, QPoint()});
        if (elements.empty() || (elements.size() == 1 && elements[0].move))
            return;
        requireMove = true;
        const QPoint first = elements[figureStart].pt;
        if (first != elements.back().pt)
            elements.push_back({first, false});
    }
    void replay(QPainterPath& out) const
    {
        for (const Step& s : steps) {
            switch (s.op) {
            case Move: out.moveTo(s.pt); break;
            case Line: out.lineTo(s.pt); break;
            case Close: out.closeSubpath(); break;
            }
        }
    }
};

// Geometry handed to the drawing pipeline: a point list, a recorded path or
// a painter path, logical coordinates.
struct Shape {
    const QPoint* pts = nullptr;
    int n = 0;
    bool closed = false;
    const QPainterPath* path = nullptr;
    const PathRecord* record = nullptr;
    bool closeOpen = false; // a path outlined with its open figures closed
    bool lazyBounds = false; // bounds are the path's, found when needed
    QRect bounds;            // logical, inclusive of the outline
};

QRect pointsBounds(const QPoint* pts, int n)
{
    if (n <= 0)
        return {};
    int x0 = pts[0].x(), x1 = x0, y0 = pts[0].y(), y1 = y0;
    for (int i = 1; i < n; ++i) {
        x0 = std::min(x0, pts[i].x());
        x1 = std::max(x1, pts[i].x());
        y0 = std::min(y0, pts[i].y());
        y1 = std::max(y1, pts[i].y());
    }
    return QRect(QPoint(x0, y0), QPoint(x1, y1));
}

QRect pathBounds(const QPainterPath& p)
{
    return p.controlPointRect().toAlignedRect().adjusted(-1, -1, 1, 1);
}

Shape pointsShape(const QPoint* pts, int n, bool closed)
{
    Shape s;
    s.pts = pts;
    s.n = n;
    s.closed = closed;
    s.bounds = pointsBounds(pts, n);
    return s;
}

Shape pathShape(const QPainterPath& p, QRect bounds)
{
    Shape s;
    s.path = &p;
    s.bounds = bounds;
    return s;
}

// Most paths go straight onto the pixels and never need their bounds.
Shape pathShape(const QPainterPath& p)
{
    Shape s = pathShape(p, QRect());
    s.lazyBounds = true;
    return s;
}

QRect shapeBounds(const Shape& s) { return s.lazyBounds && s.path ? pathBounds(*s.path) : s.bounds; }

// The corners of a box in either order, put in order and into the
// coordinate range.
void orderBox(int& left, int& top, int& right, int& bottom)
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    left = clampCoord(left);
    right = clampCoord(right);
    top = clampCoord(top);
    bottom = clampCoord(bottom);
}

// A DC setting: stores the value when the setting accepts it and returns
// the one before.
template <typename T>
T exchangeIf(T& setting, T value, bool accepted)
{
    const T old = setting;
    if (accepted)
        setting = value;
    return old;
}

// One-pixel solid polylines in copy mode, set pixel for pixel as Qt's raster
// engine sets a cosmetic pen's: the major axis steps through pixel centres,
// the minor one follows in 16.16 fixed point from 26.6 end points, and the
// joints get the same dropout control (a pixel shared with the segment before
// is left out, a gap at a turn is filled). The painter clips lines to a pixel
// around the image in floating point first, which moves their pixels; lines
// it would clip are not taken here, unless all of them lie past one edge.
class ThinPolyline {
public:
    ThinPolyline(uchar* bits, qsizetype stride, const QRect& clip, QRgb colour)
        : bits_(bits), stride_(stride), clip_(clip), colour_(colour)
    {
    }

    enum Reach { Inside, Beyond, Across };
    // Inside: the painter clips none of the points; Beyond: all are past one
    // edge and it draws nothing; Across: it clips some segments.
    static Reach reach(const QPoint* pts, int n, QPoint origin, QSize device)
    {
        bool inside = true, left = true, right = true, above = true, below = true;
        for (int i = 0; i < n; ++i) {
            const std::int64_t x = std::int64_t(pts[i].x()) + origin.x(), y = std::int64_t(pts[i].y()) + origin.y();
            left = left && x < -1;
            right = right && x > device.width() + 1;
            above = above && y < -1;
            below = below && y > device.height() + 1;
            inside = inside && x >= -1 && x <= device.width() + 1 && y >= -1 && y <= device.height() + 1;
        }
        return inside ? Inside : (left || right || above || below) ? Beyond : Across;
    }

    void draw(const QPoint* pts, int n, QPoint origin)
    {
        if (n < 2)
            return;
        auto at = [&](int i) { return pts[i] + origin; };
        QPoint from = at(0);
        // A figure ending where it starts joins its first segment to its last.
        if (pts[0] == pts[n - 1])
            segment(at(n > 2 ? n - 2 : n - 1), from, false);
        for (int i = 1; i < n; ++i) {
            const QPoint to = at(i);
            // A segment too short to set a pixel does not move the start.
            if (segment(from, to, true))
                from = to;
        }
    }

private:
    enum Dir { None = 0, Down = 1, Up = 2, Right = 4, Left = 8, Vertical = Down | Up, Horizontal = Right | Left };

    bool segment(QPoint p, QPoint q, bool paint)
    {
        const int dx = std::abs(q.x() - p.x()), dy = std::abs(q.y() - p.y());
        if (dx == 0 && dy == 0)
            return true;
        return dx < dy ? run<true>(p, q, paint) : run<false>(p, q, paint);
    }

    // Along the major axis `a` (26.6), the minor one `b` (16.16).
    template <bool Steep>
    bool run(QPoint p, QPoint q, bool paint)
    {
        int a1 = (Steep ? p.y() : p.x()) * 64, b1 = (Steep ? p.x() : p.y()) * 64;
        int a2 = (Steep ? q.y() : q.x()) * 64, b2 = (Steep ? q.x() : q.y()) * 64;
        const bool back = a1 > a2;
        int dir = Steep ? Down : Right;
        if (back) {
            std::swap(a1, a2);
            std::swap(b1, b2);
            dir = Steep ? Up : Left;
        }
        const int inc = int(std::int64_t(b2 - b1) * 65536 / (a2 - a1));
        int b = b1 * 1024;
        // Turning straight back extends the segment by half a pixel.
        if ((lastDir_ ^ (Steep ? Vertical : Horizontal)) == dir) {
            if (back) {
                a2 += 32;
            } else {
                a1 -= 32;
                b -= inc >> 1;
            }
        }
        int a = (a1 + 32) >> 6;
        int aEnd = (a2 + 32) >> 6;
        if (a == aEnd)
            return false;
        b += int((std::int64_t(a) * 64 + (inc > 0 ? 32 : 0) - a1) * inc >> 6);
        QPoint first = pixel<Steep>(a, b >> 16);
        QPoint last = pixel<Steep>(aEnd - 1, int((std::int64_t(b) + std::int64_t(aEnd - a - 1) * inc) >> 16));
        if (back)
            std::swap(first, last);
        const bool axisAligned = std::abs(inc) < (1 << 14);
        if (hasLast_) {
            const int ex = std::abs(lastPixel_.x() - first.x()), ey = std::abs(lastPixel_.y() - first.y());
            const int along = Steep ? ey : ex, across = Steep ? ex : ey;
            if (first == lastPixel_) {
                if (back) {
                    --aEnd;
                } else {
                    ++a;
                    b += inc;
                }
            } else if (lastDir_ != dir && (((axisAligned && lastAxisAligned_) && ex != 0 && ey != 0) || ex > 1 || ey > 1)) {
                if (back) {
                    ++aEnd;
                } else {
                    --a;
                    b -= inc;
                }
            } else if (lastDir_ == dir && across <= 1 && along > 1) {
                b += inc >> 1;
                const int minor = back ? b >> 16 : int((std::int64_t(b) + std::int64_t(aEnd - a - 1) * inc) >> 16);
                last = Steep ? QPoint(minor, last.y()) : QPoint(last.x(), minor);
            }
        }
        lastDir_ = dir;
        lastAxisAligned_ = axisAligned;
        if (paint) {
            // At least one pixel, even where the dropout control took the
            // segment's only one.
            do {
                put(pixel<Steep>(a, b >> 16));
                b += inc;
            } while (++a < aEnd);
        }
        lastPixel_ = last;
        hasLast_ = true;
        return true;
    }

    template <bool Steep>
    static QPoint pixel(int major, int minor)
    {
        return Steep ? QPoint(minor, major) : QPoint(major, minor);
    }

    void put(QPoint p)
    {
        if (p.x() >= clip_.left() && p.x() <= clip_.right() && p.y() >= clip_.top() && p.y() <= clip_.bottom())
            reinterpret_cast<QRgb*>(bits_ + stride_ * p.y())[p.x()] = colour_;
    }

    uchar* bits_;
    qsizetype stride_;
    QRect clip_;
    QRgb colour_;
    QPoint lastPixel_;
    bool hasLast_ = false;
    int lastDir_ = None;
    bool lastAxisAligned_ = false;
};

} // namespace

// ---------------------------------------------------------------- objects

Pen CreatePen(int style, std::int32_t width, COLORREF color)
{
    Pen p;
    int s = style & PS_STYLE_MASK;
    if (s > PS_INSIDEFRAME)
        s = PS_SOLID;
    p.color = color & 0xFFFFFF;
    if (width > 1) {
        // GDI draws wide classic pens solid whatever the dash style.
        if (s != PS_NULL)
            s = PS_SOLID;
        p.style = s | PS_GEOMETRIC | PS_ENDCAP_ROUND | PS_JOIN_ROUND;
        p.width = width;
    } else {
        p.style = s;
        p.width = 1;
    }
    return p;
}

Pen ExtCreatePen(int style, std::int32_t width, const LogBrush& brush)
{
    Pen p;
    p.color = brush.color & 0xFFFFFF;
    p.style = style;
    if ((style & PS_STYLE_MASK) > PS_INSIDEFRAME)
        p.style = (style & ~PS_STYLE_MASK) | PS_SOLID;
    if (brush.style == BS_NULL)
        p.style = (p.style & ~PS_STYLE_MASK) | PS_NULL;
    if ((style & PS_TYPE_MASK) == PS_GEOMETRIC)
        p.width = std::max<std::int32_t>(1, width);
    else
        p.width = 1;
    return p;
}

Brush CreateSolidBrush(COLORREF color) { return Brush{BS_SOLID, color & 0xFFFFFF, 0}; }
Brush CreateHatchBrush(int hatch, COLORREF color)
{
    return Brush{BS_HATCHED, color & 0xFFFFFF, (hatch >= 0 && hatch <= 5) ? hatch : HS_HORIZONTAL};
}
Brush CreateBrushIndirect(const LogBrush& lb)
{
    if (lb.style == BS_NULL)
        return NullBrush();
    if (lb.style == BS_HATCHED)
        return CreateHatchBrush(lb.hatch, lb.color);
    return CreateSolidBrush(lb.color);
}
Pen NullPen() { return Pen{PS_NULL, 1, 0}; }
Brush NullBrush() { return Brush{BS_NULL, 0, 0}; }

// ---------------------------------------------------------------- regions

namespace {

int regionKind(const QRegion& r)
{
    if (r.isEmpty())
        return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// A path's fill as a region with GDI's pixel rule (rendered, so any fill
// rule and any number of figures work).
QRegion regionFromPath(const QPainterPath& path, const QRect& window)
{
    const QRect b = path.controlPointRect().toAlignedRect().adjusted(-1, -1, 2, 2) & window;
    if (b.isEmpty() || b.width() > 32768 || b.height() > 32768)
        return {};
    QImage mask(b.size(), QImage::Format_ARGB32_Premultiplied);
    if (mask.isNull())
        return {};
    mask.fill(0u);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawPath(path.translated(-b.left() + kFillShift, -b.top() + kFillShift));
    }
    // Runs of covered pixels, one band a row, in the order QRegion wants.
    std::vector<QRect> runs;
    for (int y = 0; y < mask.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        int x = 0;
        while (x < mask.width()) {
            while (x < mask.width() && !(line[x] >> 24))
                ++x;
            const int start = x;
            while (x < mask.width() && (line[x] >> 24))
                ++x;
            if (x > start)
                runs.emplace_back(b.left() + start, b.top() + y, x - start, 1);
        }
    }
    QRegion r;
    if (!runs.empty())
        r.setRects(runs.data(), static_cast<int>(runs.size()));
    return r;
}

} // namespace

namespace {

// Regions are sets of scan lines, so their extent costs memory: polygons are
// clipped to a window far beyond any plan or screen, which keeps the winding
// number of every point inside the window.
constexpr std::int64_t kRegionLimit = 1 << 21;

QPolygon clipToRegionWindow(const GdiPoint* points, int count)
{
    bool inside = true;
    for (int i = 0; i < count && inside; ++i)
        inside = std::llabs(points[i].x) <= kRegionLimit && std::llabs(points[i].y) <= kRegionLimit;
    if (inside) {
        QPolygon poly(count);
        for (int i = 0; i < count; ++i)
            poly[i] = QPoint(points[i].x, points[i].y);
        return poly;
    }
    // Sutherland-Hodgman against the four sides, in doubles.
    std::vector<QPointF> cur(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        cur[static_cast<size_t>(i)] = QPointF(points[i].x, points[i].y);
    const double lim = static_cast<double>(kRegionLimit);
    for (int side = 0; side < 4 && !cur.empty(); ++side) {
        auto in = [&](const QPointF& p) {
            switch (side) {
            case 0: return p.x() >= -lim;
            case 1: return p.x() <= lim;
            case 2: return p.y() >= -lim;
            default: return p.y() <= lim;
            }
        };
        auto cut = [&](const QPointF& a, const QPointF& b) {
            const bool vertical = side < 2;
            const double edge = (side == 0 || side == 2) ? -lim : lim;
            const double t = vertical ? (edge - a.x()) / (b.x() - a.x()) : (edge - a.y()) / (b.y() - a.y());
            QPointF r = a + (b - a) * t;
            if (vertical)
                r.setX(edge);
            else
                r.setY(edge);
            return r;
        };
        std::vector<QPointF> next;
        next.reserve(cur.size() + 4);
        for (size_t i = 0; i < cur.size(); ++i) {
            const QPointF& a = cur[i];
            const QPointF& b = cur[(i + 1) % cur.size()];
            if (in(a)) {
                next.push_back(a);
                if (!in(b))
                    next.push_back(cut(a, b));
            } else if (in(b)) {
                next.push_back(cut(a, b));
            }
        }
        cur.swap(next);
    }
    QPolygon poly(static_cast<int>(cur.size()));
    for (size_t i = 0; i < cur.size(); ++i)
        poly[static_cast<int>(i)] = QPoint(static_cast<int>(std::lround(cur[i].x())), static_cast<int>(std::lround(cur[i].y())));
    return poly;
}

} // namespace

Region CreatePolygonRgn(const GdiPoint* points, int count, int fillMode)
{
    if (!points || count < 3)
        return Region(QRegion());
    const QPolygon poly = clipToRegionWindow(points, count);
    if (poly.size() < 3)
        return Region(QRegion());
    return Region(QRegion(poly, fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill));
}

Region CreatePolyPolygonRgn(const GdiPoint* points, const int* counts, int polyCount, int fillMode)
{
    if (!points || !counts || polyCount <= 0)
        return Region(QRegion());
    // One outline: every figure starts from and returns to the first point,
    // so the joining segments run both ways and cancel under either rule.
    std::vector<GdiPoint> all;
    std::int64_t k = 0; // points used so far
    for (int i = 0; i < polyCount; ++i) {
        const int n = counts[i];
        if (n < 0 || n > (1 << 24) || k + n > (1 << 26))
            return Region();
        if (n >= 3) {
            const size_t start = all.size();
            all.insert(all.end(), points + k, points + k + n);
            all.push_back(points[k]);
            if (start > 0)
                all.push_back(all.front());
        }
        k += n;
    }
    if (all.size() < 3)
        return Region(QRegion());
    return CreatePolygonRgn(all.data(), static_cast<int>(all.size()), fillMode);
}

Region CreateRectRgn(int left, int top, int right, int bottom)
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    return Region(QRegion(QRect(QPoint(clampCoord(left), clampCoord(top)),
                                QPoint(clampCoord(right) - 1, clampCoord(bottom) - 1))));
}

Region CreateEllipticRgn(int left, int top, int right, int bottom)
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    const std::int64_t w = static_cast<std::int64_t>(right) - left, h = static_cast<std::int64_t>(bottom) - top;
    if (w <= 0 || h <= 0 || w > 2 * kRegionLimit || h > 2 * kRegionLimit)
        return Region(QRegion());
    // Like every region, it lies within the coordinate range.
    if (left != clampCoord(left) || top != clampCoord(top) || right != clampCoord(right) || bottom != clampCoord(bottom))
        return Region(QRegion());
    return Region(QRegion(QRect(left, top, static_cast<int>(w), static_cast<int>(h)), QRegion::Ellipse));
}

int CombineRgn(Region& dest, const Region& a, const Region& b, int mode)
{
    if (a.isNull() || (mode != RGN_COPY && b.isNull()))
        return RGN_ERROR;
    QRegion r;
    switch (mode) {
    case RGN_AND: r = a.qregion() & b.qregion(); break;
    case RGN_OR: r = a.qregion() | b.qregion(); break;
    case RGN_XOR: r = a.qregion() ^ b.qregion(); break;
    case RGN_DIFF: r = a.qregion() - b.qregion(); break;
    case RGN_COPY: r = a.qregion(); break;
    default: return RGN_ERROR;
    }
    dest = Region(r);
    return regionKind(r);
}

bool PtInRegion(const Region& rgn, int x, int y)
{
    return !rgn.isNull() && rgn.qregion().contains(QPoint(x, y));
}

bool RectInRegion(const Region& rgn, const GdiRect& r)
{
    if (rgn.isNull())
        return false;
    // Regions lie within the coordinate range, so the rectangle is taken there.
    const int l = clampCoord(std::min(r.left, r.right)), rr = clampCoord(std::max(r.left, r.right));
    const int t = clampCoord(std::min(r.top, r.bottom)), b = clampCoord(std::max(r.top, r.bottom));
    if (rr <= l || b <= t)
        return false;
    return rgn.qregion().intersects(QRect(QPoint(l, t), QPoint(rr - 1, b - 1)));
}

int GetRgnBox(const Region& rgn, GdiRect* box)
{
    if (rgn.isNull())
        return RGN_ERROR;
    const QRect b = rgn.qregion().boundingRect();
    if (box) {
        if (b.isEmpty())
            *box = GdiRect{};
        else
            *box = GdiRect{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    }
    return regionKind(rgn.qregion());
}

int OffsetRgn(Region& rgn, int dx, int dy)
{
    if (rgn.isNull())
        return RGN_ERROR;
    QRegion r = rgn.qregion();
    // A move that would take the region out of the coordinate range fails
    // and leaves it where it is.
    const QRect b = r.boundingRect();
    if (!b.isEmpty()) {
        const auto inRange = [](std::int64_t v) { return v == clampCoord(v); };
        if (!inRange(std::int64_t(b.left()) + dx) || !inRange(std::int64_t(b.right()) + 1 + dx) ||
            !inRange(std::int64_t(b.top()) + dy) || !inRange(std::int64_t(b.bottom()) + 1 + dy))
            return RGN_ERROR;
    }
    r.translate(dx, dy);
    rgn = Region(r);
    return regionKind(r);
}

bool EqualRgn(const Region& a, const Region& b)
{
    return !a.isNull() && !b.isNull() && a.qregion() == b.qregion();
}

// ---------------------------------------------------------------- Dc::Impl

struct Dc::Impl {
    QImage* img = nullptr;
    std::unique_ptr<QImage> owned;
    QPaintDevice* dev = nullptr;
    QWidget* widget = nullptr;

    QPainter painter;
    bool open = false;
    bool failed = false;
    QPainter* ext = nullptr; // a painter owned by the caller
    QTransform base;         // its transform when we got it
    bool extReady = false;

    State st;
    std::vector<State> saved;

    QFont qfont;
    bool fontVertical = false;
    bool fontValid = false;

    bool inPath = false;
    bool pathReady = false;
    bool figureOpen = false;
    // Straight figures go into `record`; the first curve or added path
    // moves the record into `path`, which takes the rest.
    bool straight = true;
    PathRecord record;
    PathRecord readyRecord;
    QPainterPath path;

    QImage scratch;
    QPainter scratchPainter;
    bool scratchOpen = false;
    std::vector<QPoint> pts;    // reused for conversions
    std::vector<QPointF> ptsF;  // reused for shifted copies

    QPaintDevice* target() const
    {
        if (img)
            return img;
        return ext ? ext->device() : dev;
    }

    void endPainter()
    {
        if (open) {
            painter.end();
            open = false;
        }
    }

    // The image's owner may have put another image in its place since the
    // last call (PictureBox::Image() hands out a reference), of any format
    // and size. Pixels are read and written here as 32-bit words, so another
    // format is converted in place first; sizes are always read afresh.
    bool pixelsReady()
    {
        if (!img || img->isNull())
            return false;
        if (!isPixelFormat(img->format())) {
            endPainter();
            *img = img->convertToFormat(QImage::Format_RGB32);
        }
        return !img->isNull();
    }

    QPainter* ensurePainter()
    {
        if (ext) {
            if (!ext->isActive())
                return nullptr;
            if (!extReady) {
                extReady = true;
                applyClip();
            }
            return ext;
        }
        if (!open) {
            QPaintDevice* t = target();
            if (!t || failed)
                return nullptr;
            if (img && !pixelsReady())
                return nullptr;
            if (!painter.begin(t)) {
                failed = !img; // an image may get valid later; a device will not
                return nullptr;
            }
            open = true;
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setRenderHint(QPainter::TextAntialiasing, false);
            applyClip();
        }
        return &painter;
    }

    void applyClip()
    {
        QPainter* p = ext ? ext : (open ? &painter : nullptr);
        if (!p || !p->isActive())
            return;
        p->setTransform(base);
        if (st.clip)
            p->setClipRegion(*st.clip);
        else
            p->setClipping(false);
    }

    // The device space of a painter: the caller's transform for an outside
    // painter, none for ours.
    const QTransform& baseOf(const QPainter& p) const
    {
        static const QTransform identity;
        return &p == ext ? base : identity;
    }

    // One repaint request until the widget paints: asking again for every
    // figure of a plan costs more than some figures.
    bool updatePending = false;
    void touched()
    {
        if (widget && !updatePending) {
            updatePending = true;
            widget->update();
        }
    }

    const QFont& font()
    {
        if (!fontValid) {
            qfont = FontFromLogFont(st.font);
            fontVertical = ResolveFace(st.font.faceName).vertical;
            fontValid = true;
        }
        return qfont;
    }

    QPen qpen(const Pen& p) const
    {
        const int s = p.style & PS_STYLE_MASK;
        if (s == PS_NULL)
            return QPen(Qt::NoPen);
        QPen q{QColor::fromRgb(toQRgb(p.color))};
        if (!isGeometric(p)) {
            q.setWidth(0);
            q.setCosmetic(true);
            q.setCapStyle(Qt::FlatCap); // leaves out the last pixel, as GDI does
            q.setJoinStyle(Qt::MiterJoin);
            switch (s) {
            case PS_DASH: q.setDashPattern({18, 6}); break;
            case PS_DOT: q.setDashPattern({3, 3}); break;
            case PS_DASHDOT: q.setDashPattern({9, 6, 3, 6}); break;
            case PS_DASHDOTDOT: q.setDashPattern({9, 3, 3, 3, 3, 3}); break;
            default: break;
            }
            return q;
        }
        q.setWidth(penExtent(p));
        switch (p.style & PS_ENDCAP_MASK) {
        case PS_ENDCAP_SQUARE: q.setCapStyle(Qt::SquareCap); break;
        case PS_ENDCAP_FLAT: q.setCapStyle(Qt::FlatCap); break;
        default: q.setCapStyle(Qt::RoundCap); break;
        }
        switch (p.style & PS_JOIN_MASK) {
        case PS_JOIN_BEVEL: q.setJoinStyle(Qt::BevelJoin); break;
        case PS_JOIN_MITER:
            q.setJoinStyle(Qt::MiterJoin);
            // GDI's limit is miter length over width, Qt's is measured from
            // the join point.
            q.setMiterLimit(std::max(0.5, static_cast<double>(st.miterLimit) / 2.0));
            break;
        default: q.setJoinStyle(Qt::RoundJoin); break;
        }
        switch (s) {
        case PS_DASH: q.setDashPattern({3, 1}); break;
        case PS_DOT: q.setDashPattern({1, 1}); break;
        case PS_DASHDOT: q.setDashPattern({3, 1, 1, 1}); break;
        case PS_DASHDOTDOT: q.setDashPattern({3, 1, 1, 1, 1, 1}); break;
        default: break;
        }
        return q;
    }

    bool hasPen() const { return (st.pen.style & PS_STYLE_MASK) != PS_NULL; }
    bool hasBrush() const { return st.brush.style != BS_NULL; }

    // ---- the pipeline

    // Points shifted by (dx, dy) as floats. Qt may round a translation
    // differently from the coordinates, so the shift goes into the points.
    const QPointF* shifted(const QPoint* src, int n, double dx, double dy)
    {
        ptsF.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            ptsF[static_cast<size_t>(i)] = QPointF(src[i].x() + dx, src[i].y() + dy);
        return ptsF.data();
    }

    // The Qt pen of the selected pen, made again only when it changes: plans
    // stroke thousands of figures with a handful of pens.
    Pen penKey;
    float penMiter = 0;
    bool penValid = false;
    QPen penMade;
    const QPen& currentQPen()
    {
        if (!penValid || !(penKey == st.pen) || penMiter != st.miterLimit) {
            penMade = qpen(st.pen);
            penKey = st.pen;
            penMiter = st.miterLimit;
            penValid = true;
        }
        return penMade;
    }

    void strokeOn(QPainter& p, const Shape& s, QPointF shift)
    {
        p.setPen(currentQPen());
        p.setBrush(Qt::NoBrush);
        p.setBackgroundMode(st.bkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
        p.setBackground(QColor::fromRgb(toQRgb(st.bkColor)));
        const bool cosmetic = !isGeometric(st.pen);
        if (cosmetic) {
            // Whole-pixel shift: cosmetic lines sit on integer coordinates.
            p.setTransform(QTransform::fromTranslate(shift.x(), shift.y()) * baseOf(p));
            if (s.pts) {
                if (s.n < 2)
                    return;
                p.drawPolyline(s.pts, s.n);
                if (s.closed && s.n > 2)
                    p.drawLine(s.pts[s.n - 1], s.pts[0]);
            } else if (s.path) {
                p.drawPath(*s.path);
            }
            return;
        }
        p.setTransform(baseOf(p));
        const double dx = shift.x() + kFillShift, dy = shift.y() + kFillShift;
        if (s.pts) {
            const QPointF* f = shifted(s.pts, s.n, dx, dy);
            if (s.n == 1)
                p.drawPoint(f[0]);
            else if (s.closed)
                p.drawPolygon(f, s.n);
            else
                p.drawPolyline(f, s.n);
        } else if (s.path) {
            p.drawPath(s.path->translated(dx, dy));
        }
    }

    void fillOn(QPainter& p, const Shape& s, QPointF shift, const QBrush& brush)
    {
        p.setPen(Qt::NoPen);
        p.setBrush(brush);
        p.setTransform(baseOf(p));
        const double dx = shift.x() + kFillShift, dy = shift.y() + kFillShift;
        const Qt::FillRule rule = st.polyFill == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
        if (s.pts) {
            if (s.n >= 3)
                p.drawPolygon(shifted(s.pts, s.n, dx, dy), s.n, rule);
        } else if (s.path) {
            QPainterPath copy = s.path->translated(dx, dy);
            copy.setFillRule(rule);
            p.drawPath(copy);
        }
    }

    QRect deviceBounds(const Shape& a, const Shape* b) const
    {
        QRect r = shapeBounds(a);
        if (b)
            r |= shapeBounds(*b);
        const int m = penExtent(st.pen) + 2;
        r = r.adjusted(-m, -m, m, m).translated(st.vpOrg.x, st.vpOrg.y);
        return r;
    }

    bool prepareScratch(const QRect& b)
    {
        if (scratch.width() < b.width() || scratch.height() < b.height()) {
            if (scratchOpen) {
                scratchPainter.end();
                scratchOpen = false;
            }
            const int w = std::max(scratch.width(), b.width());
            const int h = std::max(scratch.height(), b.height());
            scratch = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
            if (scratch.isNull())
                return false;
        }
        if (!scratchOpen) {
            if (!scratchPainter.begin(&scratch))
                return false;
            scratchOpen = true;
            scratchPainter.setRenderHint(QPainter::Antialiasing, false);
        }
        for (int y = 0; y < b.height(); ++y)
            std::memset(scratch.scanLine(y), 0, static_cast<size_t>(b.width()) * 4);
        return true;
    }

    // Draws fill and outline into the scratch image, resolves a hatch, then
    // puts the covered pixels on the target image with the raster op. The
    // raster engine draws synchronously, so pixels are read and written
    // while the painters stay open.
    void drawViaScratch(const Shape* fill, const Shape* stroke, int rop)
    {
        QRect b = deviceBounds(fill ? *fill : *stroke, fill && stroke ? stroke : nullptr);
        b &= img->rect();
        if (st.clip)
            b &= st.clip->boundingRect();
        if (b.isEmpty() || !prepareScratch(b))
            return;
        const QPointF shift(st.vpOrg.x - b.left(), st.vpOrg.y - b.top());
        QPainter& p = scratchPainter;
        p.resetTransform(); // clips are taken in the current transform
        p.setClipRect(QRect(0, 0, b.width(), b.height()));
        if (st.clip)
            p.setClipRegion(st.clip->translated(-b.topLeft()), Qt::IntersectClip);
        if (fill) {
            fillOn(p, *fill, shift, QBrush(QColor::fromRgb(toQRgb(st.brush.color))));
            if (st.brush.style == BS_HATCHED)
                resolveHatch(b);
        }
        if (stroke)
            strokeOn(p, *stroke, shift);
        combine(b, rop);
    }

    void resolveHatch(const QRect& b)
    {
        const QRgb fg = toQRgb(st.brush.color);
        const QRgb bk = toQRgb(st.bkColor);
        const bool opaque = st.bkMode == OPAQUE;
        for (int y = 0; y < b.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(scratch.scanLine(y));
            const int dy = b.top() + y;
            for (int x = 0; x < b.width(); ++x) {
                if (!(line[x] >> 24))
                    continue;
                if (hatchBit(st.brush.hatch, b.left() + x, dy))
                    line[x] = fg;
                else
                    line[x] = opaque ? bk : 0;
            }
        }
    }

    void combine(const QRect& b, int rop)
    {
        for (int y = 0; y < b.height(); ++y) {
            const auto* src = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
            auto* dst = reinterpret_cast<QRgb*>(img->scanLine(b.top() + y)) + b.left();
            for (int x = 0; x < b.width(); ++x) {
                if (!(src[x] >> 24))
                    continue;
                dst[x] = 0xFF000000u | (applyRop2(rop, src[x], dst[x]) & 0xFFFFFFu);
            }
        }
    }

    // One-pixel solid lines with a raster op (rubber bands) go straight onto
    // the pixels: each segment leaves out its last pixel, so every joint is
    // touched once and drawing twice in XOR restores the image.
    bool thinSolidLines() const
    {
        const int style = st.pen.style & PS_STYLE_MASK;
        return !isGeometric(st.pen) && (style == PS_SOLID || style == PS_INSIDEFRAME) &&
               (!st.clip || st.clip->rectCount() <= 1);
    }

    // Open one-pixel solid polylines in copy mode (outlines of a line view,
    // thousands a frame) skip the painter; false when it must draw them.
    bool drawThinPolyline(const Shape& s)
    {
        constexpr int kMaxSide = 16384; // minor coordinates stay within 16.16
        if (!gDirectPixels || s.closed || !thinSolidLines() || img->width() > kMaxSide || img->height() > kMaxSide)
            return false;
        const QPoint origin(st.vpOrg.x, st.vpOrg.y);
        const ThinPolyline::Reach reach = ThinPolyline::reach(s.pts, s.n, origin, img->size());
        if (reach == ThinPolyline::Across)
            return false;
        QRect clip = img->rect();
        if (st.clip)
            clip &= st.clip->boundingRect();
        if (reach == ThinPolyline::Beyond || clip.isEmpty() || s.n < 2)
            return true;
        ThinPolyline line(img->bits(), img->bytesPerLine(), clip, toQRgb(st.pen.color));
        line.draw(s.pts, s.n, origin);
        return true;
    }

    void rasterLines(const Shape& s, int rop)
    {
        QRect box = img->rect();
        if (st.clip)
            box &= st.clip->boundingRect();
        if (box.isEmpty() || s.n < 2)
            return;
        const QRgb pen = toQRgb(st.pen.color);
        const int ox = st.vpOrg.x, oy = st.vpOrg.y;
        auto segment = [&](QPoint a, QPoint b) {
            std::int64_t x0 = std::int64_t(a.x()) + ox, y0 = std::int64_t(a.y()) + oy;
            const std::int64_t x1 = std::int64_t(b.x()) + ox, y1 = std::int64_t(b.y()) + oy;
            // Far outside the image: nothing of it can show.
            if ((x0 < box.left() && x1 < box.left()) || (x0 > box.right() && x1 > box.right()) ||
                (y0 < box.top() && y1 < box.top()) || (y0 > box.bottom() && y1 > box.bottom()))
                return;
            const std::int64_t dx = std::llabs(x1 - x0), dy = -std::llabs(y1 - y0);
            if (dx > (1 << 16) || -dy > (1 << 16)) {
                // A very long segment: leave it to the painter pipeline.
                Shape one;
                const QPoint seg[2] = {a, b};
                one.pts = seg;
                one.n = 2;
                one.bounds = pointsBounds(seg, 2);
                drawViaScratch(nullptr, &one, rop);
                return;
            }
            const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
            std::int64_t err = dx + dy;
            while (x0 != x1 || y0 != y1) {
                if (box.contains(int(x0), int(y0))) {
                    QRgb& px = reinterpret_cast<QRgb*>(img->scanLine(int(y0)))[x0];
                    px = 0xFF000000u | (applyRop2(rop, pen, px) & 0xFFFFFFu);
                }
                const std::int64_t e2 = 2 * err;
                if (e2 >= dy) {
                    err += dy;
                    x0 += sx;
                }
                if (e2 <= dx) {
                    err += dx;
                    y0 += sy;
                }
            }
        };
        for (int i = 1; i < s.n; ++i)
            segment(s.pts[i - 1], s.pts[i]);
        if (s.closed && s.n > 2)
            segment(s.pts[s.n - 1], s.pts[0]);
    }

    // ---- axis-aligned figures straight onto the pixels

    // Plans are mostly rectangles and wall segments along the axes: their
    // pixels follow from the coordinates alone, so the Qt stroker and the
    // scratch image are skipped. The pixel sets are exactly those of the
    // painter route (a test draws both ways); anything else goes that way.
    struct Figure {
        std::vector<QPoint> pts;
        bool closed = false;
    };
    std::vector<Figure> figures;
    int figureCount = 0;
    // Pixel boxes, inclusive, device coordinates.
    struct Box {
        std::int64_t x0, y0, x1, y1;
    };
    std::vector<Box> boxes;

    Figure& nextFigure()
    {
        if (figures.size() <= static_cast<size_t>(figureCount))
            figures.emplace_back();
        Figure& f = figures[static_cast<size_t>(figureCount++)];
        f.pts.clear();
        f.closed = false;
        return f;
    }

    // Splits a shape into figures of whole-number points; false when a
    // curve or a fraction is met. A figure ending where it starts is closed,
    // as the Qt stroker takes it.
    bool collectFigures(const Shape& s)
    {
        figureCount = 0;
        auto finish = [&] {
            if (figureCount == 0)
                return true;
            Figure& f = figures[static_cast<size_t>(figureCount - 1)];
            if (f.pts.size() >= 3 && f.pts.front() == f.pts.back()) {
                f.pts.pop_back();
                f.closed = true;
            }
            if (s.closeOpen && !f.closed) {
                // Closing adds the segment back to the start.
                if (f.pts.size() < 3)
                    return false;
                f.closed = true;
            }
            return true;
        };
        if (s.pts) {
            if (s.closed && s.n < 3)
                return false; // there and back: joins, not caps
            Figure& f = nextFigure();
            f.pts.assign(s.pts, s.pts + s.n);
            if (s.closed && s.n > 2)
                f.pts.push_back(s.pts[0]);
            return finish();
        }
        if (s.record) {
            for (const PathRecord::Element& e : s.record->elements) {
                if (e.move) {
                    if (!finish())
                        return false;
                    nextFigure();
                } else if (figureCount == 0) {
                    return false;
                }
                figures[static_cast<size_t>(figureCount - 1)].pts.push_back(e.pt);
            }
            return finish();
        }
        if (!s.path)
            return false;
        const QPainterPath& path = *s.path;
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            if (e.type == QPainterPath::CurveToElement || e.type == QPainterPath::CurveToDataElement)
                return false;
            if (!(std::abs(e.x) < 1e9 && std::abs(e.y) < 1e9))
                return false;
            const int x = static_cast<int>(e.x), y = static_cast<int>(e.y);
            if (x != e.x || y != e.y)
                return false;
            if (e.type == QPainterPath::MoveToElement) {
                if (!finish())
                    return false;
                nextFigure();
            } else if (figureCount == 0) {
                return false;
            }
            figures[static_cast<size_t>(figureCount - 1)].pts.emplace_back(x, y);
        }
        return finish();
    }

    // The box of a one-figure axis-aligned rectangle (corners in either
    // turn), or false.
    bool figureRect(const Figure& f, QRect& r) const
    {
        if (f.pts.size() != 4)
            return false;
        const QPoint* p = f.pts.data();
        const bool hFirst = p[0].y() == p[1].y() && p[1].x() == p[2].x() && p[2].y() == p[3].y() && p[3].x() == p[0].x();
        const bool vFirst = p[0].x() == p[1].x() && p[1].y() == p[2].y() && p[2].x() == p[3].x() && p[3].y() == p[0].y();
        if (!hFirst && !vFirst)
            return false;
        r = QRect(QPoint(std::min(p[0].x(), p[2].x()), std::min(p[0].y(), p[2].y())),
                  QPoint(std::max(p[0].x(), p[2].x()), std::max(p[0].y(), p[2].y())));
        return true;
    }

    // A solid fill of one rectangle takes the pixels whose top-left corner
    // is inside: right and bottom edges out.
    bool fillBoxes(const Shape& s)
    {
        if (!collectFigures(s) || figureCount != 1)
            return false;
        QRect r;
        if (!figureRect(figures[0], r))
            return false;
        if (r.width() > 1 && r.height() > 1)
            boxes.push_back({std::int64_t(r.left()), std::int64_t(r.top()), std::int64_t(r.right()) - 1,
                             std::int64_t(r.bottom()) - 1});
        return true;
    }

    // Wide solid pens: every segment is a band of the pen's width, carried
    // half a width past a right-angle join (a miter) or a square cap.
    bool geometricBoxes(const Shape& s)
    {
        const int style = st.pen.style & PS_STYLE_MASK;
        if (style != PS_SOLID && style != PS_INSIDEFRAME)
            return false;
        const int cap = st.pen.style & PS_ENDCAP_MASK;
        const bool miter = (st.pen.style & PS_JOIN_MASK) == PS_JOIN_MITER;
        const std::int64_t w = penExtent(st.pen);
        if (!collectFigures(s))
            return false;
        for (int fi = 0; fi < figureCount; ++fi) {
            const Figure& f = figures[static_cast<size_t>(fi)];
            const int n = static_cast<int>(f.pts.size());
            if (n < 2)
                return false;
            const int segs = f.closed ? n : n - 1;
            for (int i = 0; i < segs; ++i) {
                const QPoint a = f.pts[static_cast<size_t>(i)];
                const QPoint b = f.pts[static_cast<size_t>((i + 1) % n)];
                if (a == b || (a.x() != b.x() && a.y() != b.y()))
                    return false;
                // The stroker's inner joins cut into segments shorter than
                // the pen is wide.
                const bool joined = f.closed || n > 2;
                if (joined && std::abs(std::int64_t(b.x()) - a.x()) + std::abs(std::int64_t(b.y()) - a.y()) < w)
                    return false;
                // The ends: a join when another segment meets it there.
                auto joinOk = [&](int at) {
                    const QPoint prev = f.pts[static_cast<size_t>((at + n - 1) % n)];
                    const QPoint here = f.pts[static_cast<size_t>(at)];
                    const QPoint next = f.pts[static_cast<size_t>((at + 1) % n)];
                    const QPoint u = here - prev, v = next - here;
                    const std::int64_t dot = std::int64_t(u.x()) * v.x() + std::int64_t(u.y()) * v.y();
                    if (dot == 0)
                        return miter;
                    return dot > 0; // straight on; a turn back is not a band
                };
                // How far the band runs past an end: half a width at a join
                // or a square cap, none at a flat cap; -1 when it is no band.
                auto extension = [&](bool join, int at) {
                    if (join)
                        return joinOk(at) ? 1 : -1;
                    if (cap == PS_ENDCAP_ROUND)
                        return -1;
                    return cap == PS_ENDCAP_SQUARE ? 1 : 0;
                };
                const int endA = extension(f.closed || i > 0, i);
                const int endB = extension(f.closed || i + 1 < n - 1, (i + 1) % n);
                if (endA < 0 || endB < 0)
                    return false;
                const bool extA = endA > 0, extB = endB > 0;
                // In half pixels: the band runs from lo to hi along the
                // segment and w/2 to each side; pixel k is in when its centre
                // k + 1/2 is inside.
                const bool horizontal = a.y() == b.y();
                std::int64_t lo2 = 2 * std::int64_t(horizontal ? a.x() : a.y());
                std::int64_t hi2 = 2 * std::int64_t(horizontal ? b.x() : b.y());
                bool extLo = extA, extHi = extB;
                if (lo2 > hi2) {
                    std::swap(lo2, hi2);
                    std::swap(extLo, extHi);
                }
                lo2 -= extLo ? w : 0;
                hi2 += extHi ? w : 0;
                const std::int64_t c2 = 2 * std::int64_t(horizontal ? a.y() : a.x());
                auto first = [](std::int64_t v2) { return v2 >= 0 ? (v2 + 1) / 2 : -((-v2) / 2); }; // ceil(v2 / 2)
                const std::int64_t along0 = first(lo2), along1 = first(hi2) - 1;
                const std::int64_t across0 = first(c2 - w), across1 = first(c2 + w) - 1;
                if (horizontal)
                    boxes.push_back({along0, across0, along1, across1});
                else
                    boxes.push_back({across0, along0, across1, along1});
            }
        }
        return true;
    }

    // One-pixel solid pens: a closed rectangle takes its whole outline, a
    // lone segment leaves out its last pixel.
    bool cosmeticBoxes(const Shape& s)
    {
        const int style = st.pen.style & PS_STYLE_MASK;
        if (style != PS_SOLID && style != PS_INSIDEFRAME)
            return false;
        if (!collectFigures(s))
            return false;
        for (int fi = 0; fi < figureCount; ++fi) {
            const Figure& f = figures[static_cast<size_t>(fi)];
            QRect r;
            if (f.closed && figureRect(f, r)) {
                if (r.width() < 2 || r.height() < 2)
                    return false;
                const std::int64_t l = r.left(), t = r.top(), rr = r.right(), b = r.bottom();
                boxes.push_back({l, t, rr, t});
                boxes.push_back({l, b, rr, b});
                boxes.push_back({l, t, l, b});
                boxes.push_back({rr, t, rr, b});
                continue;
            }
            // Only point lists are known to draw a lone segment this way.
            if (!s.pts || f.closed || f.pts.size() != 2)
                return false;
            const QPoint a = f.pts[0], b = f.pts[1];
            if (a == b || (a.x() != b.x() && a.y() != b.y()))
                return false;
            if (a.y() == b.y())
                boxes.push_back({std::min(a.x(), b.x()), a.y(), std::int64_t(std::max(a.x(), b.x())) - 1, a.y()});
            else
                boxes.push_back({a.x(), std::min(a.y(), b.y()), a.x(), std::int64_t(std::max(a.y(), b.y())) - 1});
        }
        return true;
    }

    void paintBoxes(size_t from, size_t to, QRgb colour, const QRect& clip, bool hatched)
    {
        const std::int64_t ox = st.vpOrg.x, oy = st.vpOrg.y;
        const QRgb bk = toQRgb(st.bkColor);
        const bool opaque = st.bkMode == OPAQUE;
        // One detach for all rows: scanLine() checks for sharing on every call.
        uchar* bits = img->bits();
        const qsizetype stride = img->bytesPerLine();
        for (size_t i = from; i < to; ++i) {
            const Box& b = boxes[i];
            const int x0 = static_cast<int>(std::max<std::int64_t>(b.x0 + ox, clip.left()));
            const int x1 = static_cast<int>(std::min<std::int64_t>(b.x1 + ox, clip.right()));
            const int y0 = static_cast<int>(std::max<std::int64_t>(b.y0 + oy, clip.top()));
            const int y1 = static_cast<int>(std::min<std::int64_t>(b.y1 + oy, clip.bottom()));
            if (x0 > x1 || y0 > y1)
                continue;
            for (int y = y0; y <= y1; ++y) {
                auto* line = reinterpret_cast<QRgb*>(bits + stride * y);
                if (!hatched) {
                    std::fill(line + x0, line + x1 + 1, colour);
                    continue;
                }
                const unsigned row = hatchRow(st.brush.hatch, y);
                for (int x = x0; x <= x1; ++x) {
                    if ((row >> (7 - (x & 7))) & 1)
                        line[x] = colour;
                    else if (opaque)
                        line[x] = bk;
                }
            }
        }
    }

    // Copy-pen fill and outline of axis-aligned figures on the image; false
    // (nothing drawn) when the figure needs the painter.
    bool drawDirect(const Shape* fill, const Shape* stroke)
    {
        if (!gDirectPixels || st.rop2 != R2_COPYPEN)
            return false;
        QRect clip = img->rect();
        if (st.clip) {
            if (st.clip->rectCount() > 1)
                return false;
            clip &= st.clip->boundingRect();
        }
        if (fill && st.brush.style != BS_SOLID && st.brush.style != BS_HATCHED)
            return false;
        // A one-pixel outline with a slanted edge is no box: spare copying it.
        if (stroke && stroke->pts && !isGeometric(st.pen)) {
            for (int i = 1; i < stroke->n; ++i)
                if (stroke->pts[i].x() != stroke->pts[i - 1].x() && stroke->pts[i].y() != stroke->pts[i - 1].y())
                    return false;
        }
        boxes.clear();
        if (fill && !fillBoxes(*fill))
            return false;
        const size_t fillEnd = boxes.size();
        const bool cosmetic = !isGeometric(st.pen);
        if (stroke && !(cosmetic ? cosmeticBoxes(*stroke) : geometricBoxes(*stroke)))
            return false;
        // The painter leaves out other pixels of a one-pixel outline that
        // the clip cuts, so such outlines go its way; lines wholly inside or
        // wholly outside are safe.
        if (stroke && cosmetic) {
            for (size_t i = fillEnd; i < boxes.size(); ++i) {
                const Box& b = boxes[i];
                const std::int64_t x0 = b.x0 + st.vpOrg.x, x1 = b.x1 + st.vpOrg.x;
                const std::int64_t y0 = b.y0 + st.vpOrg.y, y1 = b.y1 + st.vpOrg.y;
                const bool inside = x0 >= clip.left() && x1 <= clip.right() && y0 >= clip.top() && y1 <= clip.bottom();
                const bool outside = x1 < clip.left() - 1 || x0 > clip.right() + 1 || y1 < clip.top() - 1 ||
                                     y0 > clip.bottom() + 1;
                if (!inside && !outside)
                    return false;
            }
        }
        if (clip.isEmpty())
            return true;
        if (fill)
            paintBoxes(0, fillEnd, toQRgb(st.brush.color), clip, st.brush.style == BS_HATCHED);
        if (stroke)
            paintBoxes(fillEnd, boxes.size(), toQRgb(st.pen.color), clip, false);
        return true;
    }

    // The one entry for drawing a figure: fill (may be null) with the brush,
    // outline (may be null) with the pen, current raster op.
    bool draw(const Shape* fill, const Shape* stroke)
    {
        if (fill && !hasBrush())
            fill = nullptr;
        if (stroke && !hasPen())
            stroke = nullptr;
        if (!fill && !stroke)
            return true;
        const int rop = st.rop2;
        if (rop == R2_NOP)
            return true;
        if (img) {
            if (!pixelsReady())
                return false;
            if (drawDirect(fill, stroke)) {
                gDirectFigures.fetch_add(1, std::memory_order_relaxed);
                touched();
                return true;
            }
        }
        // The painter takes recorded paths as painter paths (one for a
        // fill and outline of the same record).
        QPainterPath madePath;
        Shape madeFill, madeStroke;
        const PathRecord* made = nullptr;
        auto painterShape = [&](const Shape*& sh, Shape& into) {
            if (!sh || !sh->record)
                return;
            if (made != sh->record) {
                madePath = QPainterPath();
                sh->record->replay(madePath);
                made = sh->record;
            }
            into = pathShape(madePath);
            into.closeOpen = sh->closeOpen;
            sh = &into;
        };
        painterShape(fill, madeFill);
        painterShape(stroke, madeStroke);
        // The painter outlines the figures as they are: open ones are
        // closed first where asked.
        QPainterPath closedPath;
        Shape closedShape;
        if (stroke && stroke->closeOpen && stroke->path) {
            for (const QPolygonF& poly : stroke->path->toSubpathPolygons()) {
                closedPath.addPolygon(poly);
                closedPath.closeSubpath();
            }
            closedShape = pathShape(closedPath, shapeBounds(*stroke));
            stroke = &closedShape;
        }
        if (img) {
            if (!fill && stroke && stroke->pts && rop == R2_COPYPEN && drawThinPolyline(*stroke)) {
                gDirectFigures.fetch_add(1, std::memory_order_relaxed);
                touched();
                return true;
            }
            if (!fill && stroke && stroke->pts && rop != R2_COPYPEN && thinSolidLines()) {
                rasterLines(*stroke, rop);
                touched();
                return true;
            }
            if (rop != R2_COPYPEN || (fill && st.brush.style == BS_HATCHED)) {
                drawViaScratch(fill, stroke, rop);
                touched();
                return true;
            }
        }
        QPainter* p = ensurePainter();
        if (!p)
            return false;
        const QPointF shift(st.vpOrg.x, st.vpOrg.y);
        if (fill) {
            QBrush br;
            if (st.brush.style == BS_HATCHED) {
                br = QBrush(QColor::fromRgb(toQRgb(st.brush.color)), qtHatch(st.brush.hatch));
                p->setBackgroundMode(st.bkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
                p->setBackground(QColor::fromRgb(toQRgb(st.bkColor)));
            } else {
                br = QBrush(QColor::fromRgb(toQRgb(st.brush.color)));
            }
            fillOn(*p, *fill, shift, br);
        }
        if (stroke)
            strokeOn(*p, *stroke, shift);
        touched();
        return true;
    }

    // Region fills (device coordinates) with a brush and raster op, on the
    // pixels directly.
    void fillRegion(QRegion r, const Brush& brush, int rop)
    {
        if (brush.style == BS_NULL || rop == R2_NOP)
            return;
        if (st.clip)
            r &= *st.clip;
        if (!img) {
            QPainter* p = ensurePainter();
            if (!p)
                return;
            p->setTransform(baseOf(*p));
            QBrush br = brush.style == BS_HATCHED
                            ? QBrush(QColor::fromRgb(toQRgb(brush.color)), qtHatch(brush.hatch))
                            : QBrush(QColor::fromRgb(toQRgb(brush.color)));
            if (rop == R2_BLACK)
                br = QBrush(Qt::black);
            else if (rop == R2_WHITE)
                br = QBrush(Qt::white);
            for (const QRect& rc : r)
                p->fillRect(rc, br);
            touched();
            return;
        }
        if (!pixelsReady())
            return;
        r &= img->rect();
        const QRgb fg = toQRgb(brush.color);
        const QRgb bk = toQRgb(st.bkColor);
        const bool opaque = st.bkMode == OPAQUE;
        const bool hatched = brush.style == BS_HATCHED;
        uchar* bits = img->bits();
        const qsizetype stride = img->bytesPerLine();
        for (const QRect& rc : r) {
            for (int y = rc.top(); y <= rc.bottom(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(bits + stride * y);
                if (rop == R2_COPYPEN && !hatched) {
                    std::fill(line + rc.left(), line + rc.right() + 1, fg);
                    continue;
                }
                for (int x = rc.left(); x <= rc.right(); ++x) {
                    QRgb src = fg;
                    if (hatched && !hatchBit(brush.hatch, x, y)) {
                        if (!opaque)
                            continue;
                        src = bk;
                    }
                    line[x] = 0xFF000000u | (applyRop2(rop, src, line[x]) & 0xFFFFFFu);
                }
            }
        }
        touched();
    }

    // ---- path recording

    void pathReset()
    {
        record.clear();
        straight = true;
        path = QPainterPath();
    }
    // The path being recorded as a painter path, for curves and added paths.
    QPainterPath& painterPath()
    {
        if (straight) {
            path = QPainterPath();
            record.replay(path);
            record.clear();
            straight = false;
        }
        return path;
    }
    void pathMoveTo(QPoint pt)
    {
        if (straight)
            record.moveTo(pt);
        else
            path.moveTo(pt);
        figureOpen = false;
    }
    void pathLine(QPoint to)
    {
        if (straight)
            record.lineTo(to);
        else
            path.lineTo(to);
    }
    void pathLineTo(QPoint from, QPoint to)
    {
        if (!figureOpen) {
            pathMoveTo(from);
            figureOpen = true;
        }
        pathLine(to);
    }
    void pathClose()
    {
        if (straight)
            record.close();
        else
            path.closeSubpath();
        figureOpen = false;
    }
    // A closed figure drawn while a path is recorded.
    void pathAddClosed(const QPainterPath& p)
    {
        painterPath().addPath(p);
        figureOpen = false;
    }
    void pathAddPolygon(const QPoint* q, int n)
    {
        pathMoveTo(q[0]);
        for (int i = 1; i < n; ++i)
            pathLine(q[i]);
        pathClose();
    }
    // Hands over the path EndPath finished; false when there is none.
    bool takeReadyPath(QPainterPath& out)
    {
        if (!pathReady)
            return false;
        pathReady = false;
        out = std::move(painterPath());
        pathReset();
        return true;
    }
    // The same as a shape: a straight path stays a record (valid until the
    // next path is handed over), any other is moved into `holder`.
    bool takeReadyShape(Shape& s, QPainterPath& holder)
    {
        if (!pathReady)
            return false;
        if (!straight)
            return takeReadyPath(holder) && (s = pathShape(holder), true);
        pathReady = false;
        std::swap(record, readyRecord);
        record.clear();
        s = Shape{};
        s.record = &readyRecord;
        return true;
    }

    const QPoint* toPoints(const GdiPoint* p, int n)
    {
        pts.resize(static_cast<size_t>(std::max(0, n)));
        for (int i = 0; i < n; ++i)
            pts[static_cast<size_t>(i)] = QPoint(clampCoord(p[i].x), clampCoord(p[i].y));
        return pts.data();
    }

    // ---- arcs

    // Parametric angle (degrees, counter-clockwise on screen) of the ray from
    // the centre of `box` towards (x, y).
    static double rayAngle(const QRectF& box, double x, double y)
    {
        const QPointF c = box.center();
        const double a = box.width() / 2.0, b = box.height() / 2.0;
        const double dx = x - c.x(), dy = c.y() - y;
        if (dx == 0 && dy == 0)
            return 0;
        const double theta = std::atan2(dy, dx);
        // Point of the ellipse on that ray, as the parametric angle.
        const double t = std::atan2(std::sin(theta) * a, std::cos(theta) * b);
        return t * 180.0 / std::numbers::pi;
    }

    double sweep(double a1, double a2) const
    {
        double s = a2 - a1;
        if (st.arcDir == AD_CLOCKWISE) {
            s = std::fmod(a1 - a2, 360.0);
            if (s <= 1e-9)
                s += 360.0;
            return -s;
        }
        s = std::fmod(s, 360.0);
        if (s <= 1e-9)
            s += 360.0;
        return s;
    }

    QImage imageForDevice() const { return img ? *img : QImage(); }
};

// ---------------------------------------------------------------- Dc

Dc::Dc() : d(std::make_unique<Impl>()) {}

Dc::Dc(QImage* image) : d(std::make_unique<Impl>())
{
    setTarget(image);
}

Dc::Dc(QPaintDevice* device) : d(std::make_unique<Impl>())
{
    if (device && device->devType() == QInternal::Image)
        setTarget(static_cast<QImage*>(device));
    else
        d->dev = device;
}

Dc::Dc(QPainter* painter) : d(std::make_unique<Impl>())
{
    if (painter && painter->isActive()) {
        d->ext = painter;
        d->base = painter->transform();
    }
}

Dc::Dc(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

Dc Dc::createDibSection(int width, int height)
{
    auto impl = std::make_unique<Impl>();
    if (width > 0 && height > 0 && width <= 32768 && height <= 32768) {
        impl->owned = std::make_unique<QImage>(width, height, QImage::Format_RGB32);
        if (!impl->owned->isNull()) {
            impl->owned->fill(0xFFFFFFFFu);
            impl->img = impl->owned.get();
        }
    }
    return Dc(std::move(impl));
}

Dc::~Dc()
{
    if (d)
        d->endPainter();
}
Dc::Dc(Dc&& o) noexcept = default;
Dc& Dc::operator=(Dc&& o) noexcept
{
    if (this != &o) {
        if (d)
            d->endPainter();
        d = std::move(o.d);
    }
    return *this;
}

bool Dc::isNull() const { return !d || !d->target(); }

void Dc::setDirectPixels(bool on) { gDirectPixels = on; }
std::uint64_t Dc::directPixelFigures() { return gDirectFigures.load(std::memory_order_relaxed); }
QImage* Dc::image() const { return d ? d->img : nullptr; }

std::uint32_t* Dc::bits()
{
    if (!d || !d->owned || d->owned->isNull())
        return nullptr;
    d->endPainter();
    return reinterpret_cast<std::uint32_t*>(d->owned->bits());
}

void Dc::setUpdateWidget(QWidget* widget)
{
    d->widget = widget;
    d->updatePending = false;
}

void Dc::updateDone() { d->updatePending = false; }
void Dc::requestUpdate() { d->touched(); }

void Dc::setTarget(QImage* image)
{
    d->endPainter();
    d->owned.reset();
    d->dev = nullptr;
    d->failed = false;
    d->img = image;
    d->pixelsReady();
}

void Dc::GdiFlush()
{
    if (d->img)
        d->endPainter();
}

bool Dc::NewPage()
{
    QPaintDevice* t = d->target();
    auto* paged = (d->img || !t) ? nullptr : dynamic_cast<QPagedPaintDevice*>(t);
    return paged && paged->newPage();
}

void Dc::EndDoc()
{
    d->endPainter();
    d->failed = !d->img; // a finished job takes no more drawing
}

QPainter* Dc::painter()
{
    QPainter* p = d->ensurePainter();
    if (!p)
        return nullptr;
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->setTransform(QTransform::fromTranslate(d->st.vpOrg.x, d->st.vpOrg.y) * d->baseOf(*p));
    d->touched();
    return p;
}

QPainter* Dc::beginPainter()
{
    QPainter* p = d->ensurePainter();
    if (!p)
        return nullptr;
    p->save();
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->setTransform(QTransform::fromTranslate(d->st.vpOrg.x, d->st.vpOrg.y) * d->baseOf(*p));
    d->touched();
    return p;
}

void Dc::endPainter(QPainter* p)
{
    if (p && p->isActive())
        p->restore();
}

Pen Dc::SelectPen(const Pen& pen)
{
    Pen old = d->st.pen;
    d->st.pen = pen;
    return old;
}
Brush Dc::SelectBrush(const Brush& brush)
{
    Brush old = d->st.brush;
    d->st.brush = brush;
    return old;
}
LogFont Dc::SelectFont(const LogFont& font)
{
    LogFont old = d->st.font;
    if (!(font == d->st.font)) {
        d->st.font = font;
        d->fontValid = false;
    }
    return old;
}
const Pen& Dc::currentPen() const { return d->st.pen; }
const Brush& Dc::currentBrush() const { return d->st.brush; }
const LogFont& Dc::currentFont() const { return d->st.font; }

int Dc::SetROP2(int mode) { return exchangeIf(d->st.rop2, mode, mode >= R2_BLACK && mode <= R2_WHITE); }
int Dc::GetROP2() const { return d->st.rop2; }
int Dc::SetBkMode(int mode) { return exchangeIf(d->st.bkMode, mode, mode == OPAQUE || mode == TRANSPARENT); }
int Dc::GetBkMode() const { return d->st.bkMode; }
COLORREF Dc::SetBkColor(COLORREF color) { return exchangeIf(d->st.bkColor, color & 0xFFFFFF, true); }
COLORREF Dc::GetBkColor() const { return d->st.bkColor; }
COLORREF Dc::SetTextColor(COLORREF color) { return exchangeIf(d->st.textColor, color & 0xFFFFFF, true); }
COLORREF Dc::GetTextColor() const { return d->st.textColor; }
int Dc::SetPolyFillMode(int mode) { return exchangeIf(d->st.polyFill, mode, mode == ALTERNATE || mode == WINDING); }
int Dc::GetPolyFillMode() const { return d->st.polyFill; }
int Dc::SetArcDirection(int direction)
{
    return exchangeIf(d->st.arcDir, direction, direction == AD_CLOCKWISE || direction == AD_COUNTERCLOCKWISE);
}
int Dc::GetArcDirection() const { return d->st.arcDir; }
unsigned Dc::SetTextAlign(unsigned align) { return exchangeIf(d->st.textAlign, align, true); }
unsigned Dc::GetTextAlign() const { return d->st.textAlign; }
float Dc::SetMiterLimit(float limit)
{
    return exchangeIf(d->st.miterLimit, limit, limit >= 1.0f && std::isfinite(limit));
}
int Dc::SetStretchBltMode(int mode)
{
    return exchangeIf(d->st.stretchMode, mode, mode >= BLACKONWHITE && mode <= HALFTONE);
}
GdiPoint Dc::SetViewportOrgEx(int x, int y)
{
    return exchangeIf(d->st.vpOrg, GdiPoint{clampCoord(x), clampCoord(y)}, true);
}
GdiPoint Dc::GetViewportOrgEx() const { return d->st.vpOrg; }

// ---- lines

GdiPoint Dc::MoveToEx(int x, int y)
{
    const GdiPoint old = d->st.curPos;
    d->st.curPos = GdiPoint{clampCoord(x), clampCoord(y)};
    if (d->inPath)
        d->pathMoveTo(QPoint(d->st.curPos.x, d->st.curPos.y));
    return old;
}
GdiPoint Dc::GetCurrentPositionEx() const { return d->st.curPos; }

bool Dc::LineTo(int x, int y)
{
    const QPoint seg[2] = {QPoint(d->st.curPos.x, d->st.curPos.y), QPoint(clampCoord(x), clampCoord(y))};
    d->st.curPos = GdiPoint{seg[1].x(), seg[1].y()};
    if (d->inPath) {
        d->pathLineTo(seg[0], seg[1]);
        return true;
    }
    if (isNull())
        return false;
    const Shape s = pointsShape(seg, 2, false);
    return d->draw(nullptr, &s);
}

bool Dc::Polyline(const GdiPoint* points, int count)
{
    if (!points || count < 2)
        return false;
    const QPoint* q = d->toPoints(points, count);
    if (d->inPath) {
        d->pathMoveTo(q[0]);
        for (int i = 1; i < count; ++i)
            d->pathLineTo(q[0], q[i]);
        return true;
    }
    if (isNull())
        return false;
    const Shape s = pointsShape(q, count, false);
    return d->draw(nullptr, &s);
}

bool Dc::PolylineTo(const GdiPoint* points, int count)
{
    if (!points || count < 1)
        return false;
    std::vector<GdiPoint> all;
    all.reserve(static_cast<size_t>(count) + 1);
    all.push_back(d->st.curPos);
    all.insert(all.end(), points, points + count);
    if (d->inPath) {
        const QPoint from(d->st.curPos.x, d->st.curPos.y);
        for (int i = 0; i < count; ++i)
            d->pathLineTo(from, QPoint(clampCoord(points[i].x), clampCoord(points[i].y)));
        d->st.curPos = GdiPoint{clampCoord(points[count - 1].x), clampCoord(points[count - 1].y)};
        return true;
    }
    const bool ok = Polyline(all.data(), static_cast<int>(all.size()));
    d->st.curPos = GdiPoint{clampCoord(points[count - 1].x), clampCoord(points[count - 1].y)};
    return ok;
}

bool Dc::PolyPolyline(const GdiPoint* points, const int* counts, int polyCount)
{
    if (!points || !counts || polyCount <= 0)
        return false;
    std::int64_t k = 0;
    for (int i = 0; i < polyCount; ++i) {
        if (counts[i] < 0 || k + counts[i] > (1 << 26))
            return false;
        if (counts[i] >= 2)
            Polyline(points + k, counts[i]);
        k += counts[i];
    }
    return true;
}

bool Dc::Polygon(const GdiPoint* points, int count)
{
    if (!points || count < 2)
        return false;
    const QPoint* q = d->toPoints(points, count);
    if (d->inPath) {
        d->pathAddPolygon(q, count);
        return true;
    }
    if (isNull())
        return false;
    const Shape s = pointsShape(q, count, true);
    return d->draw(&s, &s);
}

bool Dc::PolyPolygon(const GdiPoint* points, const int* counts, int polyCount)
{
    if (!points || !counts || polyCount <= 0)
        return false;
    QPainterPath p;
    std::int64_t k = 0;
    for (int i = 0; i < polyCount; ++i) {
        const int n = counts[i];
        if (n < 0 || k + n > (1 << 26))
            return false;
        if (n >= 2) {
            p.moveTo(clampCoord(points[k].x), clampCoord(points[k].y));
            for (int j = 1; j < n; ++j)
                p.lineTo(clampCoord(points[k + j].x), clampCoord(points[k + j].y));
            p.closeSubpath();
        }
        k += n;
    }
    if (d->inPath) {
        d->pathAddClosed(p);
        return true;
    }
    if (isNull())
        return false;
    const Shape s = pathShape(p);
    return d->draw(&s, &s);
}

bool Dc::Rectangle(int left, int top, int right, int bottom)
{
    orderBox(left, top, right, bottom);
    const QPoint outline[4] = {{left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}};
    if (d->inPath) {
        d->pathAddPolygon(outline, 4);
        return true;
    }
    if (isNull())
        return false;
    if (right - left < 1 || bottom - top < 1)
        return true;
    // With a pen the border takes the outermost pixels and the brush the
    // inside; without one the fill stops one pixel short, as in GDI.
    const bool pen = d->hasPen();
    const bool cosmetic = !isGeometric(d->st.pen);
    const int in = (pen && cosmetic) ? 1 : 0;
    const QPoint inner[4] = {{left + in, top + in},
                             {right - 1, top + in},
                             {right - 1, bottom - 1},
                             {left + in, bottom - 1}};
    const QRect box(QPoint(left, top), QPoint(right, bottom));
    Shape f = pointsShape(inner, 4, true);
    f.bounds = box;
    Shape s = pointsShape(outline, 4, true);
    s.bounds = box;
    return d->draw(&f, &s);
}

bool Dc::Ellipse(int left, int top, int right, int bottom)
{
    orderBox(left, top, right, bottom);
    QPainterPath p;
    p.addEllipse(QRectF(left, top, right - left - 1, bottom - top - 1));
    if (d->inPath) {
        d->pathAddClosed(p);
        return true;
    }
    if (isNull())
        return false;
    const Shape s = pathShape(p, QRect(QPoint(left, top), QPoint(right, bottom)));
    return d->draw(&s, &s);
}

bool Dc::RoundRect(int left, int top, int right, int bottom, int w, int h)
{
    orderBox(left, top, right, bottom);
    const double rx = std::clamp(std::abs(clampCoord(w)) / 2.0, 0.0, (right - left) / 2.0);
    const double ry = std::clamp(std::abs(clampCoord(h)) / 2.0, 0.0, (bottom - top) / 2.0);
    QPainterPath p;
    p.addRoundedRect(QRectF(left, top, right - left - 1, bottom - top - 1), rx, ry);
    if (d->inPath) {
        d->pathAddClosed(p);
        return true;
    }
    if (isNull())
        return false;
    const Shape s = pathShape(p, QRect(QPoint(left, top), QPoint(right, bottom)));
    return d->draw(&s, &s);
}

namespace {
enum class ArcKind { Arc, ArcTo, Pie, Chord };
}

static bool arcShape(Dc::Impl& d, ArcKind kind, int l, int t, int r, int b, int xs, int ys, int xe, int ye,
                     bool isNullDc)
{
    if (l > r)
        std::swap(l, r);
    if (t > b)
        std::swap(t, b);
    const QRectF box(clampCoord(l), clampCoord(t), clampCoord(r) - clampCoord(l) - 1,
                     clampCoord(b) - clampCoord(t) - 1);
    if (box.width() < 0 || box.height() < 0)
        return false;
    const double a1 = Dc::Impl::rayAngle(box, xs, ys);
    const double a2 = Dc::Impl::rayAngle(box, xe, ye);
    const double sw = d.sweep(a1, a2);
    QPainterPath p;
    switch (kind) {
    case ArcKind::Pie:
        p.moveTo(box.center());
        p.arcTo(box, a1, sw);
        p.closeSubpath();
        break;
    case ArcKind::Chord:
        p.arcMoveTo(box, a1);
        p.arcTo(box, a1, sw);
        p.closeSubpath();
        break;
    case ArcKind::ArcTo:
        p.moveTo(d.st.curPos.x, d.st.curPos.y);
        p.arcTo(box, a1, sw);
        break;
    case ArcKind::Arc:
        p.arcMoveTo(box, a1);
        p.arcTo(box, a1, sw);
        break;
    }
    if (kind == ArcKind::ArcTo) {
        const QPointF end = p.currentPosition();
        d.st.curPos = GdiPoint{static_cast<std::int32_t>(std::lround(end.x())),
                               static_cast<std::int32_t>(std::lround(end.y()))};
    }
    if (d.inPath) {
        if (kind == ArcKind::ArcTo && d.figureOpen)
            d.painterPath().connectPath(p);
        else
            d.painterPath().addPath(p);
        d.figureOpen = kind == ArcKind::Arc || kind == ArcKind::ArcTo;
        return true;
    }
    if (isNullDc)
        return false;
    const Shape s = pathShape(p);
    if (kind == ArcKind::Pie || kind == ArcKind::Chord)
        return d.draw(&s, &s);
    return d.draw(nullptr, &s);
}

bool Dc::Arc(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye)
{
    return arcShape(*d, ArcKind::Arc, left, top, right, bottom, xs, ys, xe, ye, isNull());
}
bool Dc::ArcTo(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye)
{
    return arcShape(*d, ArcKind::ArcTo, left, top, right, bottom, xs, ys, xe, ye, isNull());
}
bool Dc::Pie(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye)
{
    return arcShape(*d, ArcKind::Pie, left, top, right, bottom, xs, ys, xe, ye, isNull());
}
bool Dc::Chord(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye)
{
    return arcShape(*d, ArcKind::Chord, left, top, right, bottom, xs, ys, xe, ye, isNull());
}

COLORREF Dc::SetPixel(int x, int y, COLORREF color)
{
    color &= 0xFFFFFF;
    const int dx = d->st.vpOrg.x + clampCoord(x), dy = d->st.vpOrg.y + clampCoord(y);
    if (d->st.clip && !d->st.clip->contains(QPoint(dx, dy)))
        return kInvalidColor;
    if (d->img) {
        if (!d->pixelsReady() || !d->img->rect().contains(dx, dy))
            return kInvalidColor;
        reinterpret_cast<QRgb*>(d->img->scanLine(dy))[dx] = toQRgb(color);
        d->touched();
        return color;
    }
    QPainter* p = d->ensurePainter();
    if (!p)
        return kInvalidColor;
    p->setTransform(d->baseOf(*p));
    p->fillRect(QRect(dx, dy, 1, 1), QColor::fromRgb(toQRgb(color)));
    return color;
}

COLORREF Dc::GetPixel(int x, int y)
{
    const int dx = d->st.vpOrg.x + clampCoord(x), dy = d->st.vpOrg.y + clampCoord(y);
    if (!d->pixelsReady() || !d->img->rect().contains(dx, dy))
        return kInvalidColor;
    if (d->st.clip && !d->st.clip->contains(QPoint(dx, dy)))
        return kInvalidColor;
    return fromQRgb(reinterpret_cast<const QRgb*>(d->img->constScanLine(dy))[dx]);
}

namespace {
QRect deviceRect(const GdiRect& r, GdiPoint vp)
{
    const int l = clampCoord(std::min(r.left, r.right)) + vp.x;
    const int rr = clampCoord(std::max(r.left, r.right)) + vp.x;
    const int t = clampCoord(std::min(r.top, r.bottom)) + vp.y;
    const int b = clampCoord(std::max(r.top, r.bottom)) + vp.y;
    if (rr <= l || b <= t)
        return {};
    return QRect(QPoint(l, t), QPoint(rr - 1, b - 1));
}
} // namespace

bool Dc::FillRect(const GdiRect& r, const Brush& brush)
{
    if (isNull())
        return false;
    const QRect q = deviceRect(r, d->st.vpOrg);
    if (!q.isEmpty())
        d->fillRegion(QRegion(q), brush, R2_COPYPEN);
    return true;
}

bool Dc::FrameRect(const GdiRect& r, const Brush& brush)
{
    if (isNull())
        return false;
    const QRect q = deviceRect(r, d->st.vpOrg);
    if (q.isEmpty())
        return true;
    QRegion frame(q);
    frame -= QRegion(q.adjusted(1, 1, -1, -1));
    d->fillRegion(frame, brush, R2_COPYPEN);
    return true;
}

bool Dc::InvertRect(const GdiRect& r)
{
    if (isNull())
        return false;
    const QRect q = deviceRect(r, d->st.vpOrg);
    if (!q.isEmpty())
        d->fillRegion(QRegion(q), CreateSolidBrush(0), R2_NOT);
    return true;
}

bool Dc::PatBlt(int x, int y, int w, int h, std::uint32_t rop)
{
    if (isNull())
        return false;
    x = clampCoord(x);
    y = clampCoord(y);
    w = clampCoord(w);
    h = clampCoord(h);
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    const QRect q = deviceRect(GdiRect{x, y, x + w, y + h}, d->st.vpOrg);
    if (q.isEmpty())
        return true;
    int rop2;
    switch (rop) {
    case PATCOPY: rop2 = R2_COPYPEN; break;
    case 0x005A0049: rop2 = R2_XORPEN; break; // PATINVERT
    case DSTINVERT: rop2 = R2_NOT; break;
    case BLACKNESS: rop2 = R2_BLACK; break;
    case WHITENESS: rop2 = R2_WHITE; break;
    default: return false;
    }
    d->fillRegion(QRegion(q), d->st.brush.style == BS_NULL ? CreateSolidBrush(0) : d->st.brush, rop2);
    return true;
}

// ---- paths

bool Dc::BeginPath()
{
    d->pathReset();
    d->inPath = true;
    d->pathReady = false;
    d->figureOpen = false;
    return true;
}
bool Dc::EndPath()
{
    if (!d->inPath)
        return false;
    d->inPath = false;
    d->pathReady = true;
    return true;
}
bool Dc::CloseFigure()
{
    if (!d->inPath)
        return false;
    d->pathClose();
    return true;
}
bool Dc::AbortPath()
{
    d->inPath = false;
    d->pathReady = false;
    d->pathReset();
    return true;
}

bool Dc::StrokePath()
{
    QPainterPath p;
    Shape s;
    if (!d->takeReadyShape(s, p) || isNull())
        return false;
    return d->draw(nullptr, &s);
}

bool Dc::FillPath()
{
    QPainterPath p;
    Shape s;
    if (!d->takeReadyShape(s, p) || isNull())
        return false;
    return d->draw(&s, nullptr);
}

bool Dc::StrokeAndFillPath()
{
    QPainterPath p;
    Shape f;
    if (!d->takeReadyShape(f, p) || isNull())
        return false;
    // The outline closes open figures as the fill does.
    Shape s = f;
    s.closeOpen = true;
    return d->draw(&f, &s);
}

bool Dc::SelectClipPath(int mode)
{
    QPainterPath p;
    if (!d->takeReadyPath(p))
        return false;
    p.setFillRule(d->st.polyFill == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    QPaintDevice* t = d->target();
    const QRect device = t ? QRect(0, 0, t->width(), t->height()) : QRect();
    QRegion r = regionFromPath(p.translated(d->st.vpOrg.x, d->st.vpOrg.y), device);
    const Region rg(r);
    return ExtSelectClipRgn(&rg, mode) != RGN_ERROR;
}

// ---- clipping

int Dc::SelectClipRgn(const Region* rgn)
{
    if (!rgn || rgn->isNull())
        d->st.clip.reset();
    else
        d->st.clip = rgn->qregion();
    d->applyClip();
    return d->st.clip ? regionKind(*d->st.clip) : SIMPLEREGION;
}

int Dc::ExtSelectClipRgn(const Region* rgn, int mode)
{
    if (mode == RGN_COPY)
        return SelectClipRgn(rgn);
    if (!rgn || rgn->isNull())
        return RGN_ERROR;
    const QRegion whole = d->img ? QRegion(d->img->rect())
                                 : QRegion(QRect(0, 0, d->target() ? d->target()->width() : 0,
                                                 d->target() ? d->target()->height() : 0));
    const QRegion cur = d->st.clip ? *d->st.clip : whole;
    QRegion r;
    switch (mode) {
    case RGN_AND: r = cur & rgn->qregion(); break;
    case RGN_OR: r = cur | rgn->qregion(); break;
    case RGN_XOR: r = cur ^ rgn->qregion(); break;
    case RGN_DIFF: r = cur - rgn->qregion(); break;
    default: return RGN_ERROR;
    }
    d->st.clip = r;
    d->applyClip();
    return regionKind(r);
}

int Dc::IntersectClipRect(int left, int top, int right, int bottom)
{
    const QRect q = deviceRect(GdiRect{left, top, right, bottom}, d->st.vpOrg);
    const Region r{QRegion(q)};
    return ExtSelectClipRgn(&r, RGN_AND);
}

int Dc::GetClipBox(GdiRect* box) const
{
    const QPaintDevice* t = d->target();
    const QRect device = t ? QRect(0, 0, t->width(), t->height()) : QRect();
    const QRect r = d->st.clip ? d->st.clip->boundingRect() : device;
    if (box) {
        if (r.isEmpty())
            *box = GdiRect{};
        else
            *box = GdiRect{r.left() - d->st.vpOrg.x, r.top() - d->st.vpOrg.y, r.right() + 1 - d->st.vpOrg.x,
                           r.bottom() + 1 - d->st.vpOrg.y};
    }
    if (!t)
        return RGN_ERROR;
    if (r.isEmpty())
        return NULLREGION;
    return d->st.clip ? regionKind(*d->st.clip) : SIMPLEREGION;
}

bool Dc::FillRgn(const Region& rgn, const Brush& brush)
{
    if (rgn.isNull() || isNull())
        return false;
    d->fillRegion(rgn.qregion().translated(d->st.vpOrg.x, d->st.vpOrg.y), brush, R2_COPYPEN);
    return true;
}

bool Dc::PaintRgn(const Region& rgn)
{
    if (rgn.isNull() || isNull())
        return false;
    d->fillRegion(rgn.qregion().translated(d->st.vpOrg.x, d->st.vpOrg.y), d->st.brush, d->st.rop2);
    return true;
}

bool Dc::FrameRgn(const Region& rgn, const Brush& brush, int w, int h)
{
    if (rgn.isNull() || isNull() || w < 1 || h < 1)
        return false;
    w = std::min(w, 4096);
    h = std::min(h, 4096);
    const QRegion& r = rgn.qregion();
    const QRegion inner = r & r.translated(w, 0) & r.translated(-w, 0) & r.translated(0, h) & r.translated(0, -h);
    d->fillRegion((r - inner).translated(d->st.vpOrg.x, d->st.vpOrg.y), brush, R2_COPYPEN);
    return true;
}

bool Dc::InvertRgn(const Region& rgn)
{
    if (rgn.isNull() || isNull())
        return false;
    d->fillRegion(rgn.qregion().translated(d->st.vpOrg.x, d->st.vpOrg.y), CreateSolidBrush(0), R2_NOT);
    return true;
}

// ---- text

bool Dc::TextOut(int x, int y, const QString& text)
{
    if (isNull())
        return false;
    const QFont& f = d->font();
    const QFontMetrics fm(f);
    const int w = fm.horizontalAdvance(text);
    const int asc = fm.ascent(), desc = fm.descent();
    const unsigned a = d->st.textAlign;
    GdiPoint pos{clampCoord(x), clampCoord(y)};
    if (a & TA_UPDATECP)
        pos = d->st.curPos;
    int dx = 0;
    if ((a & TA_CENTER) == TA_CENTER)
        dx = -w / 2;
    else if (a & TA_RIGHT)
        dx = -w;
    int base = asc;
    if ((a & TA_BASELINE) == TA_BASELINE)
        base = 0;
    else if (a & TA_BOTTOM)
        base = -desc;
    if (a & TA_UPDATECP) {
        if ((a & TA_CENTER) == TA_CENTER)
            ;
        else if (a & TA_RIGHT)
            d->st.curPos.x = clampCoord(std::int64_t(d->st.curPos.x) - w);
        else
            d->st.curPos.x = clampCoord(std::int64_t(d->st.curPos.x) + w);
    }
    if (text.isEmpty())
        return true;
    QPainter* p = d->ensurePainter();
    if (!p)
        return false;
    QTransform t = QTransform::fromTranslate(d->st.vpOrg.x + pos.x, d->st.vpOrg.y + pos.y);
    if (d->st.font.escapement % 3600 != 0)
        t.rotate(-(d->st.font.escapement / 10.0)); // negated as a double: INT_MIN has no int negative
    p->setTransform(t * d->baseOf(*p));
    if (d->st.bkMode == OPAQUE)
        p->fillRect(QRect(dx, base - asc, w, asc + desc), QColor::fromRgb(toQRgb(d->st.bkColor)));
    p->setPen(QColor::fromRgb(toQRgb(d->st.textColor)));
    p->setBackgroundMode(Qt::TransparentMode);
    DrawFaceText(*p, f, QPointF(dx, base), text, d->fontVertical);
    d->touched();
    return true;
}

GdiSize Dc::textExtent(const QString& text)
{
    const QFontMetrics fm(d->font());
    return GdiSize{fm.horizontalAdvance(text), fm.height()};
}

bool Dc::GetTextExtentPoint32(const QString& text, GdiSize* size)
{
    if (!size)
        return false;
    *size = textExtent(text);
    return true;
}

bool Dc::GetTextMetrics(TextMetric* tm)
{
    if (!tm)
        return false;
    const QFontMetrics fm(d->font());
    tm->height = fm.height();
    tm->ascent = fm.ascent();
    tm->descent = fm.descent();
    tm->internalLeading = std::max(0, fm.height() - d->font().pixelSize());
    tm->externalLeading = std::max(0, fm.leading());
    tm->aveCharWidth = fm.averageCharWidth();
    tm->maxCharWidth = fm.maxWidth();
    return true;
}

namespace {

bool breakableAfter(QChar c) { return c.isSpace(); }

bool wideChar(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 0x3000 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFF00 && u <= 0xFFEF);
}

// Breaks one paragraph into lines no wider than `width`: at spaces, or
// between wide (Japanese) characters; a word wider than the line is cut.
QStringList wrapParagraph(const QString& para, const QFontMetrics& fm, int width)
{
    QStringList out;
    int start = 0;
    const int n = static_cast<int>(para.size());
    while (start < n) {
        int end = start;
        int lastBreak = -1;
        while (end < n) {
            const int w = fm.horizontalAdvance(para.mid(start, end - start + 1));
            if (w > width && end > start)
                break;
            if (breakableAfter(para[end]) || wideChar(para[end]) ||
                (end + 1 < n && wideChar(para[end + 1])))
                lastBreak = end;
            ++end;
        }
        if (end >= n) {
            out << para.mid(start);
            break;
        }
        int cut = (lastBreak >= start) ? lastBreak + 1 : end;
        out << para.mid(start, cut - start).trimmed();
        start = cut;
        while (start < n && para[start] == QLatin1Char(' '))
            ++start;
    }
    if (out.isEmpty())
        out << QString();
    return out;
}

} // namespace

int Dc::DrawText(QString& text, GdiRect& rect, unsigned format)
{
    const QFontMetrics fm(d->font());
    const int lineH = fm.height();
    // The rectangle may span the whole coordinate range: extents in 64 bits,
    // measured lengths held to what an int carries.
    const auto toInt = [](std::int64_t v) {
        return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(),
                                                          std::numeric_limits<int>::max()));
    };
    const int width = toInt(std::max<std::int64_t>(0, std::int64_t(rect.right) - rect.left));
    const int height = toInt(std::max<std::int64_t>(0, std::int64_t(rect.bottom) - rect.top));
    QString src = text;
    src.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    src.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines;
    if (format & DT_SINGLELINE) {
        lines << QString(src).replace(QLatin1Char('\n'), QLatin1Char(' '));
    } else {
        for (const QString& para : src.split(QLatin1Char('\n'))) {
            if (format & DT_WORDBREAK)
                lines << wrapParagraph(para, fm, width);
            else
                lines << para;
        }
    }
    const bool ellipsis = format & (DT_WORD_ELLIPSIS | DT_END_ELLIPSIS);
    if (ellipsis && !(format & DT_CALCRECT)) {
        // Lines below the rectangle are dropped; the last kept one ends in
        // an ellipsis, and so does any line wider than the rectangle.
        const int fit = std::max(1, lineH > 0 ? height / lineH : 1);
        // The shortest cut that leaves room for "..." (the ellipsis the
        // Windows call writes).
        const QString dots = QStringLiteral("...");
        auto withDots = [&](QString l) {
            while (!l.isEmpty() && fm.horizontalAdvance(l + dots) > width)
                l.chop(1);
            return l + dots;
        };
        if (lines.size() > fit) {
            lines = lines.mid(0, fit);
            lines.last() = withDots(lines.last());
        }
        for (QString& l : lines) {
            if (fm.horizontalAdvance(l) > width)
                l = withDots(l);
        }
        if (format & DT_MODIFYSTRING)
            text = lines.join(QLatin1String("\r\n"));
    }
    int maxW = 0;
    for (const QString& l : lines)
        maxW = std::max(maxW, fm.horizontalAdvance(l));
    const int total = toInt(std::int64_t(lineH) * lines.size());
    if (format & DT_CALCRECT) {
        if (!(format & DT_WORDBREAK) || maxW > width)
            rect.right = toInt(std::int64_t(rect.left) + maxW);
        rect.bottom = toInt(std::int64_t(rect.top) + total);
        return total;
    }
    if (isNull())
        return 0;
    QPainter* p = d->ensurePainter();
    if (!p)
        return 0;
    // Drawn within the coordinate range (nothing shows beyond it), with
    // line positions in 64 bits.
    const int left = clampCoord(rect.left), right = std::max(left, clampCoord(rect.right));
    const int top = clampCoord(rect.top), bottom = std::max(top, clampCoord(rect.bottom));
    std::int64_t y = top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = top + (std::int64_t(bottom - top) - lineH) / 2;
        else if (format & DT_BOTTOM)
            y = std::int64_t(bottom) - lineH;
    }
    p->setTransform(QTransform::fromTranslate(d->st.vpOrg.x, d->st.vpOrg.y) * d->baseOf(*p));
    const bool clipIt = !(format & DT_NOCLIP);
    if (clipIt) {
        p->save();
        p->setClipRect(QRect(left, top, right - left, bottom - top), Qt::IntersectClip);
    }
    p->setFont(d->font());
    for (const QString& l : lines) {
        if (y > (1 << 27))
            break; // this line and the rest lie beyond the coordinate range
        const int w = fm.horizontalAdvance(l);
        std::int64_t x = left;
        if (format & DT_CENTER)
            x = left + (std::int64_t(right - left) - w) / 2;
        else if (format & DT_RIGHT)
            x = std::int64_t(right) - w;
        const int cx = clampCoord(x), cy = clampCoord(y);
        if (d->st.bkMode == OPAQUE)
            p->fillRect(QRect(cx, cy, std::min(w, 1 << 28), lineH), QColor::fromRgb(toQRgb(d->st.bkColor)));
        p->setPen(QColor::fromRgb(toQRgb(d->st.textColor)));
        DrawFaceText(*p, d->font(), QPointF(cx, cy + fm.ascent()), l, d->fontVertical);
        y += lineH;
    }
    if (clipIt)
        p->restore();
    d->touched();
    return total;
}

// ---- state

int Dc::SaveDC()
{
    d->saved.push_back(d->st);
    return static_cast<int>(d->saved.size());
}

bool Dc::RestoreDC(int saved)
{
    const int depth = static_cast<int>(d->saved.size());
    int target = saved < 0 ? depth + saved + 1 : saved;
    if (saved == 0 || target < 1 || target > depth)
        return false;
    d->st = d->saved[static_cast<size_t>(target - 1)];
    d->saved.resize(static_cast<size_t>(target - 1));
    d->fontValid = false;
    d->applyClip();
    return true;
}

// ---- blits

namespace {

// What a picture becomes on a printer, which has no raster ops: AND keeps
// what is not white, OR what is not black; the rest is copied. Pixel by
// pixel, so it may be done before the device scales the picture.
QImage paperImage(const QImage& src, std::uint32_t rop)
{
    QImage s = src.convertToFormat(QImage::Format_ARGB32);
    if (rop == SRCAND || rop == SRCPAINT) {
        const QRgb drop = rop == SRCAND ? 0xFFFFFFFFu : 0xFF000000u;
        for (int yy = 0; yy < s.height(); ++yy) {
            auto* line = reinterpret_cast<QRgb*>(s.scanLine(yy));
            for (int xx = 0; xx < s.width(); ++xx)
                if ((line[xx] | 0xFF000000u) == drop)
                    line[xx] = 0;
        }
    } else if (rop == NOTSRCCOPY) {
        s.invertPixels();
    } else if (rop == BLACKNESS || rop == WHITENESS) {
        s.fill(rop == BLACKNESS ? Qt::black : Qt::white);
    }
    return s;
}

// The raster ops paperImage stands in for.
bool paperRop(std::uint32_t rop)
{
    return rop == SRCCOPY || rop == SRCAND || rop == SRCPAINT || rop == NOTSRCCOPY || rop == BLACKNESS ||
           rop == WHITENESS;
}

// Puts `src` (already the destination size) at device (x, y) with a blit
// raster operation.
bool putImage(Dc::Impl& d, int x, int y, const QImage& src, std::uint32_t rop)
{
    if (src.isNull())
        return false;
    std::uint32_t probe;
    if (!applyRop3(rop, 0, 0, probe))
        return false;
    const QRect dest(x, y, src.width(), src.height());
    if (!d.img) {
        QPainter* p = d.ensurePainter();
        if (!p)
            return false;
        p->setTransform(d.baseOf(*p));
        const QImage s = paperImage(src, rop);
        // A document keeps pictures as they are (no lossy compression).
        p->setRenderHint(QPainter::LosslessImageRendering, true);
        p->drawImage(dest.topLeft(), s);
        d.touched();
        return true;
    }
    if (!d.pixelsReady())
        return false;
    QRegion r(dest & d.img->rect());
    if (d.st.clip)
        r &= *d.st.clip;
    if (r.isEmpty())
        return true;
    const QImage s = (src.format() == QImage::Format_RGB32 || src.format() == QImage::Format_ARGB32)
                         ? src
                         : src.convertToFormat(QImage::Format_RGB32);
    for (const QRect& rc : r) {
        for (int yy = rc.top(); yy <= rc.bottom(); ++yy) {
            auto* dl = reinterpret_cast<QRgb*>(d.img->scanLine(yy));
            const auto* sl = reinterpret_cast<const QRgb*>(s.constScanLine(yy - y));
            for (int xx = rc.left(); xx <= rc.right(); ++xx) {
                std::uint32_t out = 0;
                applyRop3(rop, sl[xx - x], dl[xx], out);
                dl[xx] = 0xFF000000u | (out & 0xFFFFFFu);
            }
        }
    }
    d.touched();
    return true;
}

// Source rectangle of an image, clipped pixels outside it left white.
QImage sourceRect(const QImage& img, int sx, int sy, int sw, int sh)
{
    if (sw <= 0 || sh <= 0 || sw > 32768 || sh > 32768)
        return {};
    return img.copy(sx, sy, sw, sh).convertToFormat(QImage::Format_RGB32);
}

// A plain copy between two pixel images, the source rectangle wholly inside
// its image: rows are copied straight across instead of through a copy of
// the source and a raster operation a pixel. Same pixels as putImage with
// SRCCOPY; false leaves the blit to the general path.
bool copyDirect(Dc::Impl& d, int x, int y, int w, int h, Dc::Impl* s, int sx, int sy,
                const Dc::RowSplit* split = nullptr)
{
    if (!s || !s->img || s->img == d.img || s->img->isNull() || s->img->format() != QImage::Format_RGB32)
        return false;
    sx += s->st.vpOrg.x;
    sy += s->st.vpOrg.y;
    if (sx < 0 || sy < 0 || w > s->img->width() - sx || h > s->img->height() - sy)
        return false;
    if (!d.img || !d.pixelsReady())
        return false;
    s->endPainter();
    QRegion r(QRect(x, y, w, h) & d.img->rect());
    if (d.st.clip)
        r &= *d.st.clip;
    if (r.isEmpty())
        return true;
    const QImage& si = *s->img;
    // The pixels' addresses taken here: the rows may be copied on other
    // threads, which must not touch the pictures themselves.
    uchar* const dst = d.img->bits();
    const qsizetype dpl = d.img->bytesPerLine();
    const uchar* const src = si.constBits();
    const qsizetype spl = si.bytesPerLine();
    for (const QRect& rc : r) {
        // By value: the pixel stores must not make the loop read them again.
        auto rows = [dst, dpl, src, spl, n = rc.width(), top = rc.top(), left = rc.left(), dy = sy - y,
                     dx = sx - x](int from, int to) {
            for (int yy = top + from; yy < top + to; ++yy) {
                auto* dl = reinterpret_cast<QRgb*>(dst + yy * dpl) + left;
                const auto* sl = reinterpret_cast<const QRgb*>(src + (yy + dy) * spl) + (left + dx);
                for (int i = 0; i < n; ++i)
                    dl[i] = 0xFF000000u | sl[i];
            }
        };
        if (split && *split)
            (*split)(rc.height(), rows);
        else
            rows(0, rc.height());
    }
    d.touched();
    return true;
}

// Sizes beyond this are refused before any arithmetic on them.
constexpr int kMaxBlit = 32768;

inline bool blitSize(int v) { return v >= -kMaxBlit && v <= kMaxBlit; }

// A negative source extent takes the pixels before the start, mirrored:
// the start and extent become the plain rectangle, true means mirror.
inline bool takeMirror(int& start, int& extent)
{
    if (extent >= 0)
        return false;
    start += extent + 1;
    extent = -extent;
    return true;
}

// The source columns (or rows) that fall into destination column i of n
// when sn of them are stretched to n: at least one, nearest when enlarging.
inline std::pair<int, int> stretchSpan(int i, int n, int sn)
{
    const int first = int(std::int64_t(i) * sn / n);
    const int last = std::max(first + 1, int(std::int64_t(i + 1) * sn / n));
    return {first, std::min(last, sn)};
}

// A stretch that keeps the lines of a drawing: the source pixels that
// collapse into one are ANDed (black on white: a dark pixel wins) or ORed
// (white on black), as the display's default stretch mode does.
QImage shrinkKeeping(const QImage& source, int w, int h, bool andPixels)
{
    const QImage src = source.convertToFormat(QImage::Format_RGB32);
    const int sw = src.width(), sh = src.height();
    const auto merge = [andPixels](std::uint32_t a, std::uint32_t b) { return andPixels ? (a & b) : (a | b); };
    // Columns first, then rows: AND and OR do not care about the order.
    QImage cols(w, sh, QImage::Format_RGB32);
    if (cols.isNull())
        return {};
    std::vector<std::pair<int, int>> spans(static_cast<std::size_t>(w));
    for (int i = 0; i < w; ++i)
        spans[std::size_t(i)] = stretchSpan(i, w, sw);
    for (int y = 0; y < sh; ++y) {
        const auto* in = reinterpret_cast<const std::uint32_t*>(src.constScanLine(y));
        auto* out = reinterpret_cast<std::uint32_t*>(cols.scanLine(y));
        for (int i = 0; i < w; ++i) {
            const auto [a, b] = spans[std::size_t(i)];
            std::uint32_t v = in[a];
            for (int x = a + 1; x < b; ++x)
                v = merge(v, in[x]);
            out[i] = v | 0xFF000000u;
        }
    }
    QImage dst(w, h, QImage::Format_RGB32);
    if (dst.isNull())
        return {};
    for (int j = 0; j < h; ++j) {
        const auto [a, b] = stretchSpan(j, h, sh);
        auto* out = reinterpret_cast<std::uint32_t*>(dst.scanLine(j));
        std::memcpy(out, cols.constScanLine(a), static_cast<std::size_t>(w) * 4);
        for (int y = a + 1; y < b; ++y) {
            const auto* in = reinterpret_cast<const std::uint32_t*>(cols.constScanLine(y));
            for (int i = 0; i < w; ++i)
                out[i] = merge(out[i], in[i]) | 0xFF000000u;
        }
    }
    return dst;
}

bool stretchPut(Dc::Impl& d, int x, int y, int w, int h, QImage src, std::uint32_t rop)
{
    if (src.isNull() || w == 0 || h == 0 || !blitSize(w) || !blitSize(h))
        return false;
    x = clampCoord(x);
    y = clampCoord(y);
    const bool mirrorX = w < 0, mirrorY = h < 0;
    if (mirrorX) {
        x += w + 1;
        w = -w;
    }
    if (mirrorY) {
        y += h + 1;
        h = -h;
    }
    if (w > 32768 || h > 32768)
        return false;
    if (mirrorX || mirrorY)
        src = src.mirrored(mirrorX, mirrorY);
    if (!d.img && paperRop(rop) && (src.width() != w || src.height() != h)) {
        // On paper the device scales: the document keeps the picture at its
        // own resolution instead of one resampled to the printer's (a
        // picture a few times larger to convert, compress and store).
        QPainter* p = d.ensurePainter();
        if (!p)
            return false;
        p->setTransform(d.baseOf(*p));
        p->setRenderHint(QPainter::SmoothPixmapTransform, d.st.stretchMode == HALFTONE);
        p->setRenderHint(QPainter::LosslessImageRendering, true);
        p->drawImage(QRect(x + d.st.vpOrg.x, y + d.st.vpOrg.y, w, h), rop == SRCCOPY ? src : paperImage(src, rop));
        d.touched();
        return true;
    }
    if (src.width() != w || src.height() != h) {
        const int mode = d.st.stretchMode;
        // A picture with transparency is no drawing of lines: it is sampled.
        if ((mode == BLACKONWHITE || mode == WHITEONBLACK) && (src.width() > w || src.height() > h) &&
            !src.hasAlphaChannel())
            src = shrinkKeeping(src, w, h, mode == BLACKONWHITE);
        else
            src = src.scaled(w, h, Qt::IgnoreAspectRatio,
                             mode == HALFTONE ? Qt::SmoothTransformation : Qt::FastTransformation);
    }
    return putImage(d, x + d.st.vpOrg.x, y + d.st.vpOrg.y, src, rop);
}

// A 32-bit DIB as a top-down QImage view (no copy); empty on a bad header.
QImage dibView(const void* bits, const DibInfo& info, int rows)
{
    if (!bits || info.bitCount != 32 || info.width <= 0 || info.width > 32768 || rows <= 0 || rows > 32768)
        return {};
    return QImage(static_cast<const uchar*>(bits), info.width, rows, info.width * 4, QImage::Format_RGB32);
}

} // namespace

namespace {

// A blit's corners as every blit takes them; false for a size none takes.
bool clampBlit(int& x, int& y, int w, int h, int& sx, int& sy)
{
    if (w <= 0 || h <= 0 || w > kMaxBlit || h > kMaxBlit)
        return false;
    x = clampCoord(x);
    y = clampCoord(y);
    sx = clampCoord(sx);
    sy = clampCoord(sy);
    return true;
}

} // namespace

bool Dc::BitBlt(int x, int y, int w, int h, Dc& src, int sx, int sy, std::uint32_t rop)
{
    if (isNull() || !clampBlit(x, y, w, h, sx, sy))
        return false;
    if (rop == SRCCOPY && copyDirect(*d, x + d->st.vpOrg.x, y + d->st.vpOrg.y, w, h, src.d.get(), sx, sy))
        return true;
    QImage s;
    std::uint32_t probe;
    const bool needsSource = applyRop3(rop, 0, 0xFFFFFFFFu, probe) &&
                             !(rop == DSTINVERT || rop == BLACKNESS || rop == WHITENESS);
    if (needsSource) {
        if (!src.d || !src.d->img || src.d->img->isNull())
            return false;
        src.d->endPainter();
        s = sourceRect(*src.d->img, sx + src.d->st.vpOrg.x, sy + src.d->st.vpOrg.y, w, h);
    } else {
        s = QImage(w, h, QImage::Format_RGB32);
        s.fill(0u);
    }
    return putImage(*d, x + d->st.vpOrg.x, y + d->st.vpOrg.y, s, rop);
}

bool Dc::BitBltRows(int x, int y, int w, int h, Dc& src, int sx, int sy, const RowSplit& split)
{
    if (isNull() || !clampBlit(x, y, w, h, sx, sy))
        return false;
    if (copyDirect(*d, x + d->st.vpOrg.x, y + d->st.vpOrg.y, w, h, src.d.get(), sx, sy, &split))
        return true;
    return BitBlt(x, y, w, h, src, sx, sy, SRCCOPY);
}

bool Dc::StretchBlt(int x, int y, int w, int h, Dc& src, int sx, int sy, int sw, int sh, std::uint32_t rop)
{
    if (isNull() || !src.d || !src.d->img || src.d->img->isNull() || !blitSize(sw) || !blitSize(sh))
        return false;
    src.d->endPainter();
    sx = clampCoord(sx);
    sy = clampCoord(sy);
    const bool mx = takeMirror(sx, sw), my = takeMirror(sy, sh);
    QImage s = sourceRect(*src.d->img, sx + src.d->st.vpOrg.x, sy + src.d->st.vpOrg.y, sw, sh);
    if (mx || my)
        s = s.mirrored(mx, my);
    return stretchPut(*d, x, y, w, h, std::move(s), rop);
}

int Dc::StretchDIBits(int x, int y, int w, int h, int sx, int sy, int sw, int sh, const void* bits,
                      std::size_t bufferBytes, const DibInfo& info, std::uint32_t rop)
{
    if (isNull() || info.height == 0 || info.height < -32768 || info.height > 32768 || info.width <= 0 ||
        info.width > 32768)
        return 0;
    const int rows = std::abs(info.height);
    if (bufferBytes / (static_cast<std::size_t>(info.width) * 4) < static_cast<std::size_t>(rows))
        return 0;
    if (!blitSize(sw) || !blitSize(sh))
        return 0;
    sx = clampCoord(sx);
    sy = clampCoord(sy);
    QImage view = dibView(bits, info, rows);
    if (view.isNull())
        return 0;
    const bool mx = takeMirror(sx, sw), my = takeMirror(sy, sh);
    // Bottom-up DIBs count source rows from the bottom.
    QImage s;
    if (info.height < 0) {
        s = sourceRect(view, sx, sy, sw, sh);
    } else {
        s = sourceRect(view.mirrored(false, true), sx, rows - sy - sh, sw, sh);
    }
    if (mx || my)
        s = s.mirrored(mx, my);
    if (!stretchPut(*d, x, y, w, h, std::move(s), rop))
        return 0;
    return sh;
}

int Dc::SetDIBitsToDevice(int x, int y, int w, int h, int sx, int sy, int startScan, int scanLines,
                          const void* bits, std::size_t bufferBytes, const DibInfo& info)
{
    if (isNull() || w <= 0 || h <= 0 || sx < 0 || scanLines <= 0 || startScan < 0 || info.height == 0 ||
        info.height < -32768 || info.height > 32768 || info.width <= 0 || info.width > 32768)
        return 0;
    const int rows = std::abs(info.height);
    if (startScan >= rows)
        return 0;
    scanLines = std::min(scanLines, rows - startScan);
    if (bufferBytes / (static_cast<std::size_t>(info.width) * 4) < static_cast<std::size_t>(scanLines))
        return 0;
    const QImage buf = dibView(bits, info, scanLines);
    if (buf.isNull())
        return 0;
    const int cols = static_cast<int>(std::min<std::int64_t>(w, std::int64_t(info.width) - sx));
    if (cols <= 0)
        return 0;
    // Buffer row b is DIB row startScan + b. Destination row k (from the top)
    // shows DIB row sy + k of a top-down DIB, and row sy + h - 1 - k of a
    // bottom-up one (whose rows count from the bottom). Offsets and sizes may
    // be anything, so rows are placed in 64 bits.
    const auto destRow = [&](int b) {
        const std::int64_t dibRow = std::int64_t(startScan) + b;
        return info.height < 0 ? dibRow - sy : std::int64_t(sy) + h - 1 - dibRow;
    };
    std::int64_t first = std::numeric_limits<std::int64_t>::max(), last = -1;
    for (int b = 0; b < scanLines; ++b) {
        const std::int64_t k = destRow(b);
        if (k >= 0 && k < h) {
            first = std::min(first, k);
            last = std::max(last, k);
        }
    }
    if (last < 0)
        return 0;
    // The rows present are consecutive: one band of them.
    QImage band(cols, static_cast<int>(last - first + 1), QImage::Format_RGB32);
    if (band.isNull())
        return 0;
    int drawn = 0;
    for (int b = 0; b < scanLines; ++b) {
        const std::int64_t k = destRow(b);
        if (k < first || k > last)
            continue;
        std::memcpy(band.scanLine(static_cast<int>(k - first)), buf.constScanLine(b) + static_cast<size_t>(sx) * 4,
                    static_cast<size_t>(cols) * 4);
        ++drawn;
    }
    putImage(*d, clampCoord(x) + d->st.vpOrg.x, clampCoord(std::int64_t(y) + first) + d->st.vpOrg.y, band, SRCCOPY);
    return drawn;
}

int Dc::GetDIBits(int startScan, int scanLines, void* bits, std::size_t bufferBytes, const DibInfo& info)
{
    if (!d->pixelsReady() || !bits || info.bitCount != 32 || info.width <= 0 ||
        info.width > 32768 || startScan < 0 || scanLines <= 0)
        return 0;
    const int rows = d->img->height();
    if (startScan >= rows)
        return 0;
    scanLines = std::min(scanLines, rows - startScan);
    const std::size_t stride = static_cast<std::size_t>(info.width) * 4;
    if (bufferBytes / stride < static_cast<std::size_t>(scanLines))
        return 0;
    const int cols = std::min(info.width, d->img->width());
    auto* out = static_cast<unsigned char*>(bits);
    for (int j = 0; j < scanLines; ++j) {
        const int row = info.height < 0 ? startScan + j : rows - 1 - (startScan + j);
        auto* dst = reinterpret_cast<std::uint32_t*>(out + stride * static_cast<std::size_t>(j));
        const auto* src = reinterpret_cast<const QRgb*>(d->img->constScanLine(row));
        for (int x = 0; x < cols; ++x)
            dst[x] = src[x] & 0xFFFFFFu;
        for (int x = cols; x < info.width; ++x)
            dst[x] = 0;
    }
    return scanLines;
}

bool Dc::DrawImage(int x, int y, int w, int h, const QImage& src, int sx, int sy, int sw, int sh,
                   std::uint32_t rop)
{
    if (isNull() || src.isNull() || !blitSize(sw) || !blitSize(sh))
        return false;
    sx = clampCoord(sx);
    sy = clampCoord(sy);
    const bool mx = takeMirror(sx, sw), my = takeMirror(sy, sh);
    QImage s = sourceRect(src, sx, sy, sw, sh);
    if (mx || my)
        s = s.mirrored(mx, my);
    return stretchPut(*d, x, y, w, h, std::move(s), rop);
}

int Dc::GetDeviceCaps(int index) const
{
    const QPaintDevice* t = d->target();
    if (!t)
        return 0;
    const auto* printer = d->dev ? dynamic_cast<const QPrinter*>(d->dev) : nullptr;
    switch (index) {
    case HORZRES: return t->width();
    case VERTRES: return t->height();
    case HORZSIZE: return t->widthMM();
    case VERTSIZE: return t->heightMM();
    case BITSPIXEL: return 32;
    case LOGPIXELSX: return d->img ? 96 : t->logicalDpiX();
    case LOGPIXELSY: return d->img ? 96 : t->logicalDpiY();
    case PHYSICALWIDTH:
    case PHYSICALHEIGHT:
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY: {
        if (!printer)
            return index == PHYSICALWIDTH ? t->width() : index == PHYSICALHEIGHT ? t->height() : 0;
        const int res = printer->resolution();
        const QPageLayout layout = printer->pageLayout();
        const QRect full = layout.fullRectPixels(res);
        const QRect paint = layout.paintRectPixels(res);
        switch (index) {
        case PHYSICALWIDTH: return full.width();
        case PHYSICALHEIGHT: return full.height();
        case PHYSICALOFFSETX: return paint.left() - full.left();
        default: return paint.top() - full.top();
        }
    }
    default: return 0;
    }
}

} // namespace platform
