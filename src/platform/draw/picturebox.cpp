#include "platform/draw/picturebox.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "platform/vb/error.h"

namespace platform {

namespace {

constexpr int kInvalidPropertyValue = 380;
constexpr int kInvalidPicture = 481;

// Plain RGB of a colour property; system colours come from the palette.
inline COLORREF rgbOf(COLORREF c)
{
    return vb::isSystemColor(c) ? (vb::fromQColor(vb::toQColor(c)) & 0xFFFFFFu) : (c & 0xFFFFFFu);
}

inline QRgb toQRgb(COLORREF c)
{
    c = rgbOf(c);
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

// Twips in one unit of each scale mode (x direction; characters differ in y).
double twipsPerUnit(int mode, bool vertical)
{
    switch (mode) {
    case vbTwips: return 1.0;
    case vbPoints: return 20.0;
    case vbPixels: return kTwipsPerPixel;
    case vbCharacters: return vertical ? 240.0 : 120.0;
    case vbInches: return 1440.0;
    case vbMillimeters: return 1440.0 / 25.4;
    case vbCentimeters: return 1440.0 / 2.54;
    case vbHimetric: return 1440.0 / 2540.0;
    default: return 0.0;
    }
}

inline int toInt(double v)
{
    if (!std::isfinite(v))
        return 0;
    return static_cast<int>(std::lround(std::clamp(v, -1.0e8, 1.0e8)));
}

Qt::PenStyle qtPenStyle(int borderStyle)
{
    switch (borderStyle) {
    case 0: return Qt::NoPen;
    case 2: return Qt::DashLine;
    case 3: return Qt::DotLine;
    case 4: return Qt::DashDotLine;
    case 5: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
    }
}

Qt::BrushStyle qtFillStyle(int fillStyle)
{
    switch (fillStyle) {
    case 0: return Qt::SolidPattern;
    case 2: return Qt::HorPattern;
    case 3: return Qt::VerPattern;
    case 4: return Qt::BDiagPattern;
    case 5: return Qt::FDiagPattern;
    case 6: return Qt::CrossPattern;
    case 7: return Qt::DiagCrossPattern;
    default: return Qt::NoBrush;
    }
}

struct OverlayKey {
    QString array;
    int index;
    bool operator<(const OverlayKey& o) const
    {
        const int c = QString::compare(array, o.array, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : index < o.index;
    }
};

} // namespace

static Pen boxPen(int drawStyle, int drawWidth, COLORREF color)
{
    int style = drawStyle;
    if (style == vbInsideSolid)
        style = PS_SOLID;
    if (style == vbInvisible)
        return NullPen();
    return CreatePen(style, drawWidth, color);
}

static Brush boxBrush(int fillStyle, COLORREF fillColor)
{
    fillColor = rgbOf(fillColor);
    switch (fillStyle) {
    case 0: return CreateSolidBrush(fillColor);
    case 2: return CreateHatchBrush(HS_HORIZONTAL, fillColor);
    case 3: return CreateHatchBrush(HS_VERTICAL, fillColor);
    case 4: return CreateHatchBrush(HS_BDIAGONAL, fillColor);
    case 5: return CreateHatchBrush(HS_FDIAGONAL, fillColor);
    case 6: return CreateHatchBrush(HS_CROSS, fillColor);
    case 7: return CreateHatchBrush(HS_DIAGCROSS, fillColor);
    default: return NullBrush();
    }
}

static LogFont logFontOf(const StdFont& f)
{
    LogFont lf;
    lf.faceName = f.Name;
    double px = f.Size * 96.0 / 72.0;
    if (!(px > 0) || !std::isfinite(px))
        px = 12;
    lf.height = -static_cast<std::int32_t>(std::lround(std::min(px, 10000.0)));
    lf.weight = f.Bold ? FW_BOLD : FW_NORMAL;
    lf.italic = f.Italic;
    lf.underline = f.Underline;
    lf.strikeOut = f.Strikethrough;
    lf.charSet = SHIFTJIS_CHARSET;
    return lf;
}

struct PictureBox::Impl {
    QImage image;
    Dc dc;
    bool autoRedraw = true;
    int scaleMode = vbTwips;
    double scaleLeft = 0, scaleTop = 0, scaleWidth = 0, scaleHeight = 0;
    double currentX = 0, currentY = 0;
    int drawMode = R2_COPYPEN;
    int drawStyle = vbSolid;
    int drawWidth = 1;
    int fillStyle = vbFSTransparent;
    COLORREF fillColor = 0;
    COLORREF foreColor = 0;
    COLORREF backColor = 0xFFFFFF;
    StdFont font;
    bool fontTransparent = true;
    bool inPaint = false;

    std::map<OverlayKey, OverlayShape> shapes;
    std::map<OverlayKey, OverlayLine> lines;
    std::map<OverlayKey, OverlayLabel> labels;

    // The device context follows the properties, as the original's did: a
    // GDI call after setting ForeColor or DrawWidth draws with them.
    std::optional<StdFont> syncedFont;
    void syncPen()
    {
        dc.SelectPen(boxPen(drawStyle, drawWidth, rgbOf(foreColor)));
        dc.SetTextColor(rgbOf(foreColor));
    }
    void syncBrush() { dc.SelectBrush(boxBrush(fillStyle, fillColor)); }
    void syncText()
    {
        dc.SetBkMode(fontTransparent ? TRANSPARENT : OPAQUE);
        dc.SetBkColor(rgbOf(backColor));
    }
    void syncFont()
    {
        if (!syncedFont || !(*syncedFont == font)) {
            dc.SelectFont(logFontOf(font));
            syncedFont = font;
        }
    }
    void syncAll()
    {
        syncPen();
        syncBrush();
        syncText();
        syncFont();
        dc.SetROP2(drawMode);
    }
};

PictureBox::PictureBox(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>())
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    d->dc.setUpdateWidget(this);
    d->syncAll();
    Image(); // sizes the image and the twips scale
}

PictureBox::~PictureBox()
{
    d->dc.GdiFlush();
}

// The image follows the widget size (also before the widget is shown, when
// Qt holds the resize event back). Content is kept at the top left.
QImage& PictureBox::Image()
{
    const QSize want(std::max(1, width()), std::max(1, height()));
    if (d->image.size() != want) {
        d->dc.GdiFlush();
        QImage next(want, QImage::Format_RGB32);
        next.fill(toQRgb(d->backColor));
        if (!d->image.isNull()) {
            QPainter p(&next);
            p.drawImage(0, 0, d->image);
        }
        d->image = std::move(next);
        d->dc.setTarget(&d->image);
        if (d->scaleMode != vbUser) {
            const double k = kTwipsPerPixel / twipsPerUnit(d->scaleMode, false);
            const double kv = kTwipsPerPixel / twipsPerUnit(d->scaleMode, true);
            d->scaleWidth = d->image.width() * k;
            d->scaleHeight = d->image.height() * kv;
        }
    }
    return d->image;
}

bool PictureBox::AutoRedraw() const { return d->autoRedraw; }
void PictureBox::setAutoRedraw(bool on) { d->autoRedraw = on; }

Dc& PictureBox::hDC()
{
    Image();
    d->syncFont();
    return d->dc;
}

void PictureBox::Refresh()
{
    update();
}

// ---- scale

int PictureBox::ScaleMode() const { return d->scaleMode; }

void PictureBox::setScaleMode(int mode)
{
    if (mode < vbUser || mode > vbHimetric)
        throw vb::RuntimeError(kInvalidPropertyValue);
    Image();
    d->scaleMode = mode;
    if (mode == vbUser)
        return;
    d->scaleLeft = 0;
    d->scaleTop = 0;
    d->scaleWidth = d->image.width() * kTwipsPerPixel / twipsPerUnit(mode, false);
    d->scaleHeight = d->image.height() * kTwipsPerPixel / twipsPerUnit(mode, true);
}

double PictureBox::ScaleLeft() const { return d->scaleLeft; }
double PictureBox::ScaleTop() const { return d->scaleTop; }
double PictureBox::ScaleWidth() const
{
    const_cast<PictureBox*>(this)->Image();
    return d->scaleWidth;
}
double PictureBox::ScaleHeight() const
{
    const_cast<PictureBox*>(this)->Image();
    return d->scaleHeight;
}
void PictureBox::setScaleLeft(double v)
{
    d->scaleLeft = v;
    d->scaleMode = vbUser;
}
void PictureBox::setScaleTop(double v)
{
    d->scaleTop = v;
    d->scaleMode = vbUser;
}
void PictureBox::setScaleWidth(double v)
{
    if (v == 0 || !std::isfinite(v))
        throw vb::RuntimeError(kInvalidPropertyValue);
    Image();
    d->scaleWidth = v;
    d->scaleMode = vbUser;
}
void PictureBox::setScaleHeight(double v)
{
    if (v == 0 || !std::isfinite(v))
        throw vb::RuntimeError(kInvalidPropertyValue);
    Image();
    d->scaleHeight = v;
    d->scaleMode = vbUser;
}

void PictureBox::Scale()
{
    setScaleMode(vbTwips);
}

void PictureBox::Scale(double x1, double y1, double x2, double y2)
{
    if (x1 == x2 || y1 == y2 || !std::isfinite(x1) || !std::isfinite(x2) || !std::isfinite(y1) ||
        !std::isfinite(y2))
        throw vb::RuntimeError(kInvalidPropertyValue);
    Image();
    d->scaleLeft = x1;
    d->scaleTop = y1;
    d->scaleWidth = x2 - x1;
    d->scaleHeight = y2 - y1;
    d->scaleMode = vbUser;
}

double PictureBox::ScaleX(double value, int fromScale, int toScale) const
{
    const_cast<PictureBox*>(this)->Image();
    if (toScale == -1)
        toScale = d->scaleMode;
    auto twips = [&](int mode) {
        if (mode == vbUser)
            return d->scaleWidth != 0 ? d->image.width() * double(kTwipsPerPixel) / d->scaleWidth : 0.0;
        return twipsPerUnit(mode, false);
    };
    const double from = twips(fromScale), to = twips(toScale);
    if (from == 0 || to == 0)
        throw vb::RuntimeError(vb::ErrInvalidCall);
    return value * from / to;
}

double PictureBox::ScaleY(double value, int fromScale, int toScale) const
{
    const_cast<PictureBox*>(this)->Image();
    if (toScale == -1)
        toScale = d->scaleMode;
    auto twips = [&](int mode) {
        if (mode == vbUser)
            return d->scaleHeight != 0 ? d->image.height() * double(kTwipsPerPixel) / d->scaleHeight : 0.0;
        return twipsPerUnit(mode, true);
    };
    const double from = twips(fromScale), to = twips(toScale);
    if (from == 0 || to == 0)
        throw vb::RuntimeError(vb::ErrInvalidCall);
    return value * from / to;
}

QPointF PictureBox::toPixel(double x, double y) const
{
    const_cast<PictureBox*>(this)->Image();
    const double sw = d->scaleWidth != 0 ? d->scaleWidth : 1;
    const double sh = d->scaleHeight != 0 ? d->scaleHeight : 1;
    return QPointF((x - d->scaleLeft) * d->image.width() / sw, (y - d->scaleTop) * d->image.height() / sh);
}

QPointF PictureBox::fromPixel(double px, double py) const
{
    const_cast<PictureBox*>(this)->Image();
    const int w = std::max(1, d->image.width()), h = std::max(1, d->image.height());
    return QPointF(d->scaleLeft + px * d->scaleWidth / w, d->scaleTop + py * d->scaleHeight / h);
}

// ---- state

double PictureBox::CurrentX() const { return d->currentX; }
double PictureBox::CurrentY() const { return d->currentY; }
void PictureBox::setCurrentX(double v) { d->currentX = v; }
void PictureBox::setCurrentY(double v) { d->currentY = v; }
int PictureBox::DrawMode() const { return d->drawMode; }
void PictureBox::setDrawMode(int mode)
{
    if (mode < R2_BLACK || mode > R2_WHITE)
        throw vb::RuntimeError(kInvalidPropertyValue);
    d->drawMode = mode;
    d->dc.SetROP2(mode);
}
int PictureBox::DrawStyle() const { return d->drawStyle; }
void PictureBox::setDrawStyle(int style)
{
    if (style < vbSolid || style > vbInsideSolid)
        throw vb::RuntimeError(kInvalidPropertyValue);
    d->drawStyle = style;
    d->syncPen();
}
int PictureBox::DrawWidth() const { return d->drawWidth; }
void PictureBox::setDrawWidth(int width)
{
    if (width < 1 || width > 32767)
        throw vb::RuntimeError(kInvalidPropertyValue);
    d->drawWidth = width;
    d->syncPen();
}
int PictureBox::FillStyle() const { return d->fillStyle; }
void PictureBox::setFillStyle(int style)
{
    if (style < 0 || style > 7)
        throw vb::RuntimeError(kInvalidPropertyValue);
    d->fillStyle = style;
    d->syncBrush();
}
COLORREF PictureBox::FillColor() const { return d->fillColor; }
void PictureBox::setFillColor(COLORREF c)
{
    d->fillColor = c;
    d->syncBrush();
}
COLORREF PictureBox::ForeColor() const { return d->foreColor; }
void PictureBox::setForeColor(COLORREF c)
{
    d->foreColor = c;
    d->syncPen();
}
COLORREF PictureBox::BackColor() const { return d->backColor; }
void PictureBox::setBackColor(COLORREF c)
{
    d->backColor = c;
    d->syncText();
    Cls();
}
StdFont& PictureBox::Font() { return d->font; }
void PictureBox::setFont(const StdFont& f)
{
    d->font = f;
    d->syncFont();
}
bool PictureBox::FontTransparent() const { return d->fontTransparent; }
void PictureBox::setFontTransparent(bool on)
{
    d->fontTransparent = on;
    d->syncText();
}

// ---- drawing

namespace {

// Selects the picture box's pen, brush and raster op into its DC for one
// call and puts the previous ones back afterwards.
class DrawScope {
public:
    DrawScope(Dc& dc, int rop, const Pen& pen, const Brush& brush) : dc_(dc)
    {
        oldRop_ = dc.SetROP2(rop);
        oldPen_ = dc.SelectPen(pen);
        oldBrush_ = dc.SelectBrush(brush);
        oldBk_ = dc.SetBkMode(TRANSPARENT);
    }
    ~DrawScope()
    {
        dc_.SetROP2(oldRop_);
        dc_.SelectPen(oldPen_);
        dc_.SelectBrush(oldBrush_);
        dc_.SetBkMode(oldBk_);
    }

private:
    Dc& dc_;
    int oldRop_;
    Pen oldPen_;
    Brush oldBrush_;
    int oldBk_;
};

} // namespace

static COLORREF colorArg(std::int64_t color, COLORREF fallback)
{
    return rgbOf(color < 0 ? fallback : static_cast<COLORREF>(color & 0xFFFFFFFF));
}

void PictureBox::Cls()
{
    Image();
    d->dc.GdiFlush();
    d->image.fill(toQRgb(d->backColor));
    d->currentX = 0;
    d->currentY = 0;
    update();
}

void PictureBox::Line(double x1, double y1, double x2, double y2, std::int64_t color, LineBox box)
{
    Image();
    const COLORREF c = colorArg(color, d->foreColor);
    const QPointF a = toPixel(x1, y1), b = toPixel(x2, y2);
    const int ax = toInt(a.x()), ay = toInt(a.y()), bx = toInt(b.x()), by = toInt(b.y());
    Dc& dc = d->dc;
    if (box == LineBox::None) {
        DrawScope scope(dc, d->drawMode, boxPen(d->drawStyle, d->drawWidth, c), NullBrush());
        dc.MoveToEx(ax, ay);
        dc.LineTo(bx, by);
    } else {
        // The box takes both corners.
        const int l = std::min(ax, bx), r = std::max(ax, bx) + 1;
        const int t = std::min(ay, by), btm = std::max(ay, by) + 1;
        if (box == LineBox::BF) {
            DrawScope scope(dc, d->drawMode, NullPen(), CreateSolidBrush(c));
            dc.Rectangle(l, t, r + 1, btm + 1); // a null pen fills one pixel short
        } else {
            DrawScope scope(dc, d->drawMode, boxPen(d->drawStyle, d->drawWidth, c),
                            boxBrush(d->fillStyle, d->fillColor));
            dc.Rectangle(l, t, r, btm);
        }
    }
    d->currentX = x2;
    d->currentY = y2;
}

void PictureBox::LineTo(double x2, double y2, std::int64_t color, LineBox box)
{
    Line(d->currentX, d->currentY, x2, y2, color, box);
}

void PictureBox::Circle(double x, double y, double radius, std::int64_t color, std::optional<double> start,
                        std::optional<double> end, std::optional<double> aspect)
{
    Image();
    const COLORREF c = colorArg(color, d->foreColor);
    const QPointF centre = toPixel(x, y);
    const double asp = aspect.value_or(1.0);
    if (!std::isfinite(asp) || !std::isfinite(radius))
        throw vb::RuntimeError(vb::ErrInvalidCall);
    // The radius is measured along x (or along y when the aspect exceeds 1).
    const double rpx = std::fabs(ScaleX(radius, d->scaleMode, vbPixels));
    const double aspAbs = std::fabs(asp);
    double rx = rpx, ry = rpx * aspAbs;
    if (aspAbs > 1.0) {
        ry = rpx;
        rx = rpx / aspAbs;
    }
    const int l = toInt(centre.x() - rx), r = toInt(centre.x() + rx) + 1;
    const int t = toInt(centre.y() - ry), b = toInt(centre.y() + ry) + 1;
    Dc& dc = d->dc;
    d->currentX = x;
    d->currentY = y;
    if (!start && !end) {
        DrawScope scope(dc, d->drawMode, boxPen(d->drawStyle, d->drawWidth, c),
                        boxBrush(d->fillStyle, d->fillColor));
        dc.Ellipse(l, t, r, b);
        return;
    }
    const double a1 = start.value_or(0.0), a2 = end.value_or(0.0);
    if (std::fabs(a1) > 2 * 3.14159266 || std::fabs(a2) > 2 * 3.14159266)
        throw vb::RuntimeError(vb::ErrInvalidCall);
    const double s = std::fabs(a1), e = std::fabs(a2);
    const double cx = (l + r - 1) / 2.0, cy = (t + b - 1) / 2.0;
    // Ray end points far along each angle (counter-clockwise on screen).
    const int xs = toInt(cx + std::cos(s) * 1000), ys = toInt(cy - std::sin(s) * 1000);
    const int xe = toInt(cx + std::cos(e) * 1000), ye = toInt(cy - std::sin(e) * 1000);
    const int oldDir = dc.SetArcDirection(AD_COUNTERCLOCKWISE);
    const bool radS = a1 < 0 || (a1 == 0 && std::signbit(a1));
    const bool radE = a2 < 0 || (a2 == 0 && std::signbit(a2));
    if (radS && radE) {
        DrawScope scope(dc, d->drawMode, boxPen(d->drawStyle, d->drawWidth, c),
                        boxBrush(d->fillStyle, d->fillColor));
        dc.Pie(l, t, r, b, xs, ys, xe, ye);
    } else {
        DrawScope scope(dc, d->drawMode, boxPen(d->drawStyle, d->drawWidth, c), NullBrush());
        dc.Arc(l, t, r, b, xs, ys, xe, ye);
        auto radiusTo = [&](double ang) {
            dc.MoveToEx(toInt(centre.x()), toInt(centre.y()));
            dc.LineTo(toInt(cx + std::cos(ang) * (r - l - 1) / 2.0), toInt(cy - std::sin(ang) * (b - t - 1) / 2.0));
        };
        if (radS)
            radiusTo(s);
        if (radE)
            radiusTo(e);
    }
    dc.SetArcDirection(oldDir);
}

void PictureBox::PSet(double x, double y, std::int64_t color)
{
    Image();
    const COLORREF c = colorArg(color, d->foreColor);
    const QPointF p = toPixel(x, y);
    const int px = toInt(p.x()), py = toInt(p.y());
    Dc& dc = d->dc;
    DrawScope scope(dc, d->drawMode, NullPen(), CreateSolidBrush(c));
    if (d->drawWidth <= 1) {
        dc.Rectangle(px, py, px + 2, py + 2); // one pixel with a null pen
    } else {
        const int h = d->drawWidth / 2;
        dc.Ellipse(px - h, py - h, px - h + d->drawWidth + 1, py - h + d->drawWidth + 1);
    }
    d->currentX = x;
    d->currentY = y;
}

std::int64_t PictureBox::Point(double x, double y)
{
    Image();
    const QPointF p = toPixel(x, y);
    const int px = static_cast<int>(std::floor(p.x())), py = static_cast<int>(std::floor(p.y()));
    if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !d->image.rect().contains(px, py))
        return -1;
    const COLORREF c = d->dc.GetPixel(px, py);
    return c == 0xFFFFFFFFu ? -1 : static_cast<std::int64_t>(c);
}

static QFont pictureFont(const StdFont& f)
{
    return FontFromPoints(f.Name, f.Size, f.Bold, f.Italic, f.Underline, f.Strikethrough, 96.0);
}

void PictureBox::Print(const QString& text, bool newline)
{
    Image();
    const QFont f = pictureFont(d->font);
    const QFontMetrics fm(f);
    const QStringList lines = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
    d->dc.GdiFlush();
    {
        QPainter* p = d->dc.painter();
        if (!p)
            return;
        p->resetTransform();
        const bool vertical = ResolveFace(d->font.Name).vertical;
        for (int i = 0; i < lines.size(); ++i) {
            const QString& line = lines[i];
            const QPointF at = toPixel(d->currentX, d->currentY);
            const int x = toInt(at.x()), y = toInt(at.y());
            const int w = fm.horizontalAdvance(line);
            if (!d->fontTransparent)
                p->fillRect(QRect(x, y, w, fm.height()), QColor::fromRgb(toQRgb(d->backColor)));
            p->setPen(QColor::fromRgb(toQRgb(d->foreColor)));
            DrawFaceText(*p, f, QPointF(x, y + fm.ascent()), line, vertical);
            const bool last = i + 1 == lines.size();
            if (!last || newline) {
                d->currentX = d->scaleLeft;
                d->currentY = fromPixel(0, y + fm.height()).y();
            } else {
                d->currentX = fromPixel(x + w, 0).x();
            }
        }
    }
    d->dc.GdiFlush();
    update();
}

double PictureBox::TextWidth(const QString& text)
{
    const QFontMetrics fm(pictureFont(d->font));
    int w = 0;
    for (const QString& l : QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n')))
        w = std::max(w, fm.horizontalAdvance(l));
    return std::fabs(ScaleX(w, vbPixels, -1));
}

double PictureBox::TextHeight(const QString& text)
{
    const QFontMetrics fm(pictureFont(d->font));
    const auto n = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).count(QLatin1Char('\n')) + 1;
    return std::fabs(ScaleY(static_cast<double>(fm.height() * n), vbPixels, -1));
}

void PictureBox::PaintPicture(const QImage& picture, double x1, double y1, std::optional<double> width1,
                              std::optional<double> height1, std::optional<double> x2, std::optional<double> y2,
                              std::optional<double> width2, std::optional<double> height2, std::uint32_t rop)
{
    if (picture.isNull())
        throw vb::RuntimeError(kInvalidPicture);
    Image();
    const QPointF a = toPixel(x1, y1);
    // Sizes in scale units; omitted ones are the picture's own (in pixels).
    const int m = d->scaleMode;
    const double wPx = width1 ? ScaleX(*width1, m, vbPixels) : picture.width();
    const double hPx = height1 ? ScaleY(*height1, m, vbPixels) : picture.height();
    const double sxPx = x2 ? ScaleX(*x2, m, vbPixels) : 0;
    const double syPx = y2 ? ScaleY(*y2, m, vbPixels) : 0;
    const double swPx = width2 ? ScaleX(*width2, m, vbPixels) : picture.width() - sxPx;
    const double shPx = height2 ? ScaleY(*height2, m, vbPixels) : picture.height() - syPx;
    d->dc.DrawImage(toInt(a.x()), toInt(a.y()), toInt(wPx), toInt(hPx), picture, toInt(sxPx), toInt(syPx),
                    toInt(swPx), toInt(shPx), rop);
    update();
}

// ---- overlays

OverlayShape& PictureBox::Shape(const QString& array, int index)
{
    update();
    return d->shapes[OverlayKey{array, index}];
}
OverlayLine& PictureBox::OverlayLineItem(const QString& array, int index)
{
    update();
    return d->lines[OverlayKey{array, index}];
}
OverlayLabel& PictureBox::Label(const QString& array, int index)
{
    update();
    return d->labels[OverlayKey{array, index}];
}
bool PictureBox::hasOverlay(const QString& array, int index) const
{
    const OverlayKey k{array, index};
    return d->shapes.count(k) || d->lines.count(k) || d->labels.count(k);
}
void PictureBox::UnloadOverlay(const QString& array, int index)
{
    const OverlayKey k{array, index};
    d->shapes.erase(k);
    d->lines.erase(k);
    d->labels.erase(k);
    update();
}

// ---- events

void PictureBox::paintEvent(QPaintEvent*)
{
    Image();
    if (!d->autoRedraw && onPaint && !d->inPaint) {
        d->inPaint = true;
        onPaint();
        d->inPaint = false;
    }
    d->dc.GdiFlush();
    QPainter p(this);
    p.drawImage(0, 0, d->image);
    p.setRenderHint(QPainter::Antialiasing, false);
    auto px = [&](double x, double y) { return toPixel(x, y); };
    for (const auto& [key, s] : d->shapes) {
        if (!s.Visible)
            continue;
        QRectF r(px(s.Left, s.Top), px(s.Left + s.Width, s.Top + s.Height));
        r = r.normalized();
        if (s.Shape == 1 || s.Shape == 3 || s.Shape == 5) {
            const double side = std::min(r.width(), r.height());
            r = QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
        }
        QPen pen(QColor::fromRgb(toQRgb(s.BorderColor)), std::max(1, s.BorderWidth), qtPenStyle(s.BorderStyle));
        if (s.BorderWidth <= 1)
            pen.setWidth(0);
        r.adjust(0, 0, -1, -1);
        QPainterPath shape;
        if (s.Shape == 2 || s.Shape == 3)
            shape.addEllipse(r);
        else if (s.Shape == 4 || s.Shape == 5)
            shape.addRoundedRect(r, std::min(r.width(), r.height()) / 6, std::min(r.width(), r.height()) / 6);
        else
            shape.addRect(r);
        if (s.DrawMode == R2_XORPEN || s.DrawMode == R2_NOT || s.DrawMode == R2_NOTXORPEN)
            p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        else
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        if (s.BackStyle == 1)
            p.fillPath(shape, QColor::fromRgb(toQRgb(s.BackColor)));
        const Qt::BrushStyle fs = qtFillStyle(s.FillStyle);
        if (fs != Qt::NoBrush)
            p.fillPath(shape, QBrush(QColor::fromRgb(toQRgb(s.FillColor)), fs));
        p.strokePath(shape, pen);
    }
    for (const auto& [key, l] : d->lines) {
        if (!l.Visible)
            continue;
        QPen pen(QColor::fromRgb(toQRgb(l.BorderColor)), std::max(1, l.BorderWidth), qtPenStyle(l.BorderStyle));
        if (l.BorderWidth <= 1)
            pen.setWidth(0);
        if (l.DrawMode == R2_XORPEN || l.DrawMode == R2_NOT || l.DrawMode == R2_NOTXORPEN)
            p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        else
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setPen(pen);
        p.drawLine(px(l.X1, l.Y1), px(l.X2, l.Y2));
    }
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (const auto& [key, l] : d->labels) {
        if (!l.Visible)
            continue;
        const QRectF r = QRectF(px(l.Left, l.Top), px(l.Left + l.Width, l.Top + l.Height)).normalized();
        if (l.BackStyle == 1)
            p.fillRect(r, QColor::fromRgb(toQRgb(l.BackColor)));
        if (l.BorderStyle == 1) {
            p.setPen(QPen(Qt::black, 0));
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
        p.setFont(pictureFont(l.Font));
        p.setPen(QColor::fromRgb(toQRgb(l.ForeColor)));
        const int align = (l.Alignment == 1 ? Qt::AlignRight : l.Alignment == 2 ? Qt::AlignHCenter : Qt::AlignLeft) |
                          Qt::AlignTop | Qt::TextWordWrap;
        p.drawText(r, align, l.Caption);
    }
}

void PictureBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Image();
    if (onResize)
        onResize();
}

static int vbButton(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return vbLeftButton;
    case Qt::RightButton: return vbRightButton;
    case Qt::MiddleButton: return vbMiddleButton;
    default: return 0;
    }
}

static int vbButtons(Qt::MouseButtons b)
{
    int r = 0;
    if (b & Qt::LeftButton)
        r |= vbLeftButton;
    if (b & Qt::RightButton)
        r |= vbRightButton;
    if (b & Qt::MiddleButton)
        r |= vbMiddleButton;
    return r;
}

static int vbShift(Qt::KeyboardModifiers m)
{
    int r = 0;
    if (m & Qt::ShiftModifier)
        r |= vbShiftMask;
    if (m & Qt::ControlModifier)
        r |= vbCtrlMask;
    if (m & Qt::AltModifier)
        r |= vbAltMask;
    return r;
}

void PictureBox::mousePressEvent(QMouseEvent* event)
{
    if (onMouseDown) {
        const QPointF s = fromPixel(event->position().x(), event->position().y());
        onMouseDown(vbButton(event->button()), vbShift(event->modifiers()), s.x(), s.y());
    }
}

void PictureBox::mouseMoveEvent(QMouseEvent* event)
{
    if (onMouseMove) {
        const QPointF s = fromPixel(event->position().x(), event->position().y());
        onMouseMove(vbButtons(event->buttons()), vbShift(event->modifiers()), s.x(), s.y());
    }
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (onMouseUp) {
        const QPointF s = fromPixel(event->position().x(), event->position().y());
        onMouseUp(vbButton(event->button()), vbShift(event->modifiers()), s.x(), s.y());
    }
    if (onClick && rect().contains(event->position().toPoint()))
        onClick();
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (onDblClick)
        onDblClick();
    else
        QWidget::mouseDoubleClickEvent(event);
}

} // namespace platform
