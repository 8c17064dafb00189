/*
 * Draws lines, circles, points, text and pictures on a Qt-backed device context, with Visual Basic
 * style properties and scale units. Property setters store a value in CanvasData and most push it
 * on to the DC. Drawing calls first ask canvasPixelSize for the current size, turn scale units
 * into pixels with toPixel, round with toInt and draw, through a DrawScope for shapes. Text takes
 * another path: a per-thread font cache holds widths, layouts and group pictures, and a
 * TextPainter supplies the painter. The image and device canvases at the end supply the target,
 * its size and its resolution.
 */
#include "platform/draw/canvas.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QStaticText>

#include "platform/vb/error.h"

namespace platform {

namespace {

constexpr int kInvalidPropertyValue = 380;
constexpr int kInvalidPicture = 481;

// Plain RGB of a colour property; system colours come from the palette.
inline COLORREF rgbOf(COLORREF c)
{
    // A system colour is a palette index with a flag in its high byte, so it has to be looked up
    // before masking. The mask then leaves 0x00BBGGRR.
    return vb::isSystemColor(c) ? (vb::fromQColor(vb::toQColor(c)) & 0xFFFFFFu) : (c & 0xFFFFFFu);
}

// COLORREF holds red in its low byte and QRgb holds blue there, so the outer two bytes swap and
// green stays. Full alpha is added: red 0x0000FF becomes 0xFFFF0000.
inline QRgb toQRgb(COLORREF c)
{
    c = rgbOf(c);
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

// Twips in one unit of each scale mode (characters differ across and down).
double twipsPerUnit(int mode, bool vertical, double dpi)
{
    switch (mode) {
    case vbTwips: return 1.0;
    case vbPoints: return 20.0;
    // At 96 dpi a pixel is 15 twips, at 600 dpi 2.4.
    case vbPixels: return 1440.0 / dpi;
    case vbCharacters: return vertical ? 240.0 : 120.0;
    case vbInches: return 1440.0;
    case vbMillimeters: return 1440.0 / 25.4;
    case vbCentimeters: return 1440.0 / 2.54;
    case vbHimetric: return 1440.0 / 2540.0;
    // Zero means the mode has no fixed unit; ScaleX and ScaleY turn it into an error before they
    // would divide by it.
    default: return 0.0;
    }
}

inline int toInt(double v)
{
    // NaN and infinity have no integer value, so they map to 0.
    if (!std::isfinite(v))
        return 0;
    // Rounds half away from zero (2.5 gives 3, -2.5 gives -3). The clamp keeps the result inside
    // int with room to spare, so callers can add a pixel or a width without overflow.
    return static_cast<int>(std::lround(std::clamp(v, -1.0e8, 1.0e8)));
}

// Selects the canvas's pen, brush and raster op into its DC for one call
// and puts the previous ones back afterwards.
class DrawScope {
public:
    // The DC is held by reference and must outlive the scope. Each setter returns the previous
    // value, which the destructor puts back, so the pen and brush that the properties selected
    // survive a call that draws in another colour.
    DrawScope(Dc& dc, int rop, const Pen& pen, const Brush& brush) : dc_(dc)
    {
        oldRop_ = dc.SetROP2(rop);
        oldPen_ = dc.SelectPen(pen);
        oldBrush_ = dc.SelectBrush(brush);
        // Keeps the gaps of dashed pens and hatched brushes unpainted, even when FontTransparent
        // is off and the DC is set to OPAQUE for text.
        oldBk_ = dc.SetBkMode(TRANSPARENT);
    }
    ~DrawScope()
    {
        dc_.SetROP2(oldRop_);
        dc_.SelectPen(oldPen_);
        dc_.SelectBrush(oldBrush_);
        dc_.SetBkMode(oldBk_);
    }
    DrawScope(const DrawScope&) = delete;
    DrawScope& operator=(const DrawScope&) = delete;

private:
    Dc& dc_;
    int oldRop_;
    Pen oldPen_;
    Brush oldBrush_;
    int oldBk_;
};

} // namespace

// The remaining draw styles share their numbers with the GDI pen styles and pass straight through.
// Inside-solid is drawn as an ordinary solid pen.
static Pen boxPen(int drawStyle, int drawWidth, COLORREF color)
{
    int style = drawStyle;
    if (style == vbInsideSolid)
        style = PS_SOLID;
    if (style == vbInvisible)
        return NullPen();
    return CreatePen(style, drawWidth, color);
}

// Style 1 (transparent) reaches the default branch and gives a null brush, so the shape keeps what
// is behind it.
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

static LogFont logFontOf(const StdFont& f, double dpi)
{
    LogFont lf;
    lf.faceName = f.Name;
    // A point is 1/72 inch: 9 points at 96 dpi are 12 pixels.
    double px = f.Size * dpi / 72.0;
    // Written as a negated comparison so that NaN also takes the 12 pixel fallback, along with
    // zero and negative sizes.
    if (!(px > 0) || !std::isfinite(px))
        px = 12;
    // A negative height asks GDI for the character height without internal leading; a positive one
    // would be taken as the cell height and give smaller letters.
    lf.height = -static_cast<std::int32_t>(std::lround(std::min(px, 10000.0)));
    lf.weight = f.Bold ? FW_BOLD : FW_NORMAL;
    lf.italic = f.Italic;
    lf.underline = f.Underline;
    lf.strikeOut = f.Strikethrough;
    lf.charSet = SHIFTJIS_CHARSET;
    return lf;
}

// Everything a canvas remembers. The fields are the truth and the DC is a copy, brought up to date
// by the sync methods; code that changes a field directly has to call the matching one if the DC
// must follow.
struct Canvas::CanvasData {
    Dc dc;
    QSize pixels{1, 1};
    double dpi = 96.0;
    int scaleMode = vbTwips;
    // The defaults agree with one another: one pixel at 96 dpi is 15 twips each way.
    double scaleLeft = 0, scaleTop = 0, scaleWidth = 15, scaleHeight = 15;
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
    QPainter* textRun = nullptr;   // Print's painter between beginTextRun and endTextRun

    // The device context follows the properties, as the original's did: a
    // GDI call after setting ForeColor or DrawWidth draws with them.
    std::optional<StdFont> syncedFont;
    // ForeColor serves both outlines and text, so the pen and the text colour are set together.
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
        // The font can be edited through the reference Font() returns, with no setter being
        // called. Comparing with the last synced copy finds such edits and skips rebuilding an
        // unchanged font.
        if (!syncedFont || !(*syncedFont == font)) {
            dc.SelectFont(logFontOf(font, dpi));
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
    double tpu(int mode, bool vertical) const { return twipsPerUnit(mode, vertical, dpi); }
};

// Only the default properties are applied here: a derived class is not yet constructed, so its
// size and resolution cannot be asked for. The derived constructors do that themselves.
Canvas::Canvas() : c_(std::make_unique<CanvasData>())
{
    c_->syncAll();
}

Canvas::~Canvas() = default;

Dc& Canvas::canvasDc() { return c_->dc; }

void Canvas::canvasSync()
{
    // syncFont compares font properties and not the resolution or the DC, so the remembered copy
    // is dropped to force a new font after either has changed.
    c_->syncedFont.reset();
    c_->syncAll();
}

void Canvas::canvasResized(QSize pixels)
{
    // At least one pixel each way, so the extents derived below are never zero and divisions by
    // them stay valid.
    c_->pixels = QSize(std::max(1, pixels.width()), std::max(1, pixels.height()));
    c_->dpi = canvasDpi() > 1 ? canvasDpi() : 96.0;
    // A user scale keeps its extents, so its units stretch over the new size. Other modes have
    // units of fixed size and get new extents: 200 pixels at 96 dpi in twips are 200 * 15 = 3000.
    if (c_->scaleMode != vbUser) {
        c_->scaleWidth = c_->pixels.width() * (1440.0 / c_->dpi) / c_->tpu(c_->scaleMode, false);
        c_->scaleHeight = c_->pixels.height() * (1440.0 / c_->dpi) / c_->tpu(c_->scaleMode, true);
    }
}

void Canvas::canvasClear(COLORREF rgb)
{
    Dc& dc = c_->dc;
    // The clear has to replace pixels whatever DrawMode is; under an XOR mode the fill would mix
    // with the old picture.
    const int old = dc.SetROP2(R2_COPYPEN);
    // With the origin at zero the rectangle covers the whole surface, even if a caller has shifted
    // the viewport. It is put back below.
    const GdiPoint org = dc.SetViewportOrgEx(0, 0);
    dc.FillRect(GdiRect{0, 0, c_->pixels.width(), c_->pixels.height()}, CreateSolidBrush(rgb));
    dc.SetViewportOrgEx(org.x, org.y);
    dc.SetROP2(old);
}

// Pen, brush and text settings reach the DC from their setters; the font may have been edited
// through Font(), so it is synced before the DC is handed out.
Dc& Canvas::hDC()
{
    canvasPixelSize();
    c_->syncFont();
    return c_->dc;
}

double Canvas::Width() const
{
    // canvasPixelSize is not const because it may take in a new target size, and the width must
    // reflect that size.
    const_cast<Canvas*>(this)->canvasPixelSize();
    return c_->pixels.width() * 1440.0 / c_->dpi;
}

double Canvas::Height() const
{
    const_cast<Canvas*>(this)->canvasPixelSize();
    return c_->pixels.height() * 1440.0 / c_->dpi;
}

double Canvas::TwipsPerPixel() const { return 1440.0 / c_->dpi; }

// ---- scale

int Canvas::ScaleMode() const { return c_->scaleMode; }

// Choosing vbUser keeps the present origin and extents as the start of a custom scale. Any other
// mode moves the origin to zero and measures the canvas in its unit: 800 pixels at 96 dpi are
// 12000 twips, or about 211.67 mm.
void Canvas::setScaleMode(int mode)
{
    if (mode < vbUser || mode > vbHimetric)
        throw vb::RuntimeError(kInvalidPropertyValue);
    canvasPixelSize();
    c_->scaleMode = mode;
    if (mode == vbUser)
        return;
    c_->scaleLeft = 0;
    c_->scaleTop = 0;
    c_->scaleWidth = c_->pixels.width() * (1440.0 / c_->dpi) / c_->tpu(mode, false);
    c_->scaleHeight = c_->pixels.height() * (1440.0 / c_->dpi) / c_->tpu(mode, true);
}

double Canvas::ScaleLeft() const { return c_->scaleLeft; }
double Canvas::ScaleTop() const { return c_->scaleTop; }
double Canvas::ScaleWidth() const
{
    const_cast<Canvas*>(this)->canvasPixelSize();
    return c_->scaleWidth;
}
double Canvas::ScaleHeight() const
{
    const_cast<Canvas*>(this)->canvasPixelSize();
    return c_->scaleHeight;
}
// Changing any one edge of the scale makes it a user scale, so a later resize no longer recomputes
// the extents.
void Canvas::setScaleLeft(double v)
{
    c_->scaleLeft = v;
    c_->scaleMode = vbUser;
}
void Canvas::setScaleTop(double v)
{
    c_->scaleTop = v;
    c_->scaleMode = vbUser;
}
void Canvas::setScaleWidth(double v)
{
    // A zero extent would leave no unit to divide by. Negative values are accepted and reverse the
    // axis.
    if (v == 0 || !std::isfinite(v))
        throw vb::RuntimeError(kInvalidPropertyValue);
    // Takes in a changed size while the old mode is still in force, so the height is derived from
    // the current pixels before vbUser freezes it.
    canvasPixelSize();
    c_->scaleWidth = v;
    c_->scaleMode = vbUser;
}
void Canvas::setScaleHeight(double v)
{
    if (v == 0 || !std::isfinite(v))
        throw vb::RuntimeError(kInvalidPropertyValue);
    canvasPixelSize();
    c_->scaleHeight = v;
    c_->scaleMode = vbUser;
}

void Canvas::Scale()
{
    setScaleMode(vbTwips);
}

// The first point is the top left corner and the second the bottom right, in the new units.
// Scale(0, 100, 100, 0) gives top 100 and height -100, so y grows upwards: y = 100 lands on pixel
// row 0 and y = 0 on the bottom edge.
void Canvas::Scale(double x1, double y1, double x2, double y2)
{
    if (x1 == x2 || y1 == y2 || !std::isfinite(x1) || !std::isfinite(x2) || !std::isfinite(y1) ||
        !std::isfinite(y2))
        throw vb::RuntimeError(kInvalidPropertyValue);
    canvasPixelSize();
    c_->scaleLeft = x1;
    c_->scaleTop = y1;
    c_->scaleWidth = x2 - x1;
    c_->scaleHeight = y2 - y1;
    c_->scaleMode = vbUser;
}

// Converts a length and not a position, so ScaleLeft plays no part. The value goes through twips:
// 2540 himetric units are 1440 twips, which at 96 dpi are 96 pixels. With a reversed user scale
// the result changes sign.
double Canvas::ScaleX(double value, int fromScale, int toScale) const
{
    const_cast<Canvas*>(this)->canvasPixelSize();
    // -1 stands for the canvas's own current scale mode.
    if (toScale == -1)
        toScale = c_->scaleMode;
    auto twips = [&](int mode) {
        // A user unit has no fixed size; it is the canvas width in twips divided by the number of
        // units across it.
        if (mode == vbUser)
            return c_->scaleWidth != 0 ? c_->pixels.width() * (1440.0 / c_->dpi) / c_->scaleWidth : 0.0;
        return c_->tpu(mode, false);
    };
    const double from = twips(fromScale), to = twips(toScale);
    if (from == 0 || to == 0)
        throw vb::RuntimeError(vb::ErrInvalidCall);
    return value * from / to;
}

// As ScaleX, with the canvas height and the vertical character unit, which is 240 twips where the
// horizontal one is 120.
double Canvas::ScaleY(double value, int fromScale, int toScale) const
{
    const_cast<Canvas*>(this)->canvasPixelSize();
    if (toScale == -1)
        toScale = c_->scaleMode;
    auto twips = [&](int mode) {
        if (mode == vbUser)
            return c_->scaleHeight != 0 ? c_->pixels.height() * (1440.0 / c_->dpi) / c_->scaleHeight : 0.0;
        return c_->tpu(mode, true);
    };
    const double from = twips(fromScale), to = twips(toScale);
    if (from == 0 || to == 0)
        throw vb::RuntimeError(vb::ErrInvalidCall);
    return value * from / to;
}

// The result keeps its fraction, so callers decide how to round. With 3000 units across 200 pixels
// and left at 0, x = 1500 gives pixel 100.
QPointF Canvas::toPixel(double x, double y) const
{
    const_cast<Canvas*>(this)->canvasPixelSize();
    const double sw = c_->scaleWidth != 0 ? c_->scaleWidth : 1;
    const double sh = c_->scaleHeight != 0 ? c_->scaleHeight : 1;
    return QPointF((x - c_->scaleLeft) * c_->pixels.width() / sw, (y - c_->scaleTop) * c_->pixels.height() / sh);
}

// The inverse of toPixel. Text output uses it to turn a pixel position back into CurrentX and
// CurrentY.
QPointF Canvas::fromPixel(double px, double py) const
{
    const_cast<Canvas*>(this)->canvasPixelSize();
    const int w = std::max(1, c_->pixels.width()), h = std::max(1, c_->pixels.height());
    return QPointF(c_->scaleLeft + px * c_->scaleWidth / w, c_->scaleTop + py * c_->scaleHeight / h);
}

// ---- state

double Canvas::CurrentX() const { return c_->currentX; }
double Canvas::CurrentY() const { return c_->currentY; }
void Canvas::setCurrentX(double v) { c_->currentX = v; }
void Canvas::setCurrentY(double v) { c_->currentY = v; }
int Canvas::DrawMode() const { return c_->drawMode; }
void Canvas::setDrawMode(int mode)
{
    if (mode < R2_BLACK || mode > R2_WHITE)
        throw vb::RuntimeError(kInvalidPropertyValue);
    c_->drawMode = mode;
    c_->dc.SetROP2(mode);
}
int Canvas::DrawStyle() const { return c_->drawStyle; }
void Canvas::setDrawStyle(int style)
{
    if (style < vbSolid || style > vbInsideSolid)
        throw vb::RuntimeError(kInvalidPropertyValue);
    c_->drawStyle = style;
    c_->syncPen();
}
int Canvas::DrawWidth() const { return c_->drawWidth; }
void Canvas::setDrawWidth(int width)
{
    if (width < 1 || width > 32767)
        throw vb::RuntimeError(kInvalidPropertyValue);
    c_->drawWidth = width;
    c_->syncPen();
}
int Canvas::FillStyle() const { return c_->fillStyle; }
void Canvas::setFillStyle(int style)
{
    if (style < 0 || style > 7)
        throw vb::RuntimeError(kInvalidPropertyValue);
    c_->fillStyle = style;
    c_->syncBrush();
}
COLORREF Canvas::FillColor() const { return c_->fillColor; }
void Canvas::setFillColor(COLORREF c)
{
    c_->fillColor = c;
    c_->syncBrush();
}
COLORREF Canvas::ForeColor() const { return c_->foreColor; }
void Canvas::setForeColor(COLORREF c)
{
    c_->foreColor = c;
    c_->syncPen();
}
COLORREF Canvas::BackColor() const { return c_->backColor; }
void Canvas::setBackColor(COLORREF c)
{
    c_->backColor = c;
    c_->syncText();
    // A new background wipes the drawing and returns the current position to (0, 0), so set the
    // colour before drawing.
    Cls();
}
// Edits through this reference reach the DC at the next font sync, for example in hDC(). Print and
// the text measures read the stored font directly and see them at once.
StdFont& Canvas::Font() { return c_->font; }
void Canvas::setFont(const StdFont& f)
{
    c_->font = f;
    c_->syncFont();
}
bool Canvas::FontTransparent() const { return c_->fontTransparent; }
void Canvas::setFontTransparent(bool on)
{
    c_->fontTransparent = on;
    c_->syncText();
}

// ---- drawing


static COLORREF colorArg(std::int64_t color, COLORREF fallback)
{
    // A negative value means the argument was left out. A system colour such as 0x80000005
    // therefore has to arrive as a positive 64-bit number; sign-extended from 32 bits it would be
    // taken as omitted.
    return rgbOf(color < 0 ? fallback : static_cast<COLORREF>(color & 0xFFFFFFFF));
}

void Canvas::Cls()
{
    canvasPixelSize();
    c_->dc.GdiFlush();
    canvasClear(rgbOf(c_->backColor));
    // The position returns to (0, 0) in scale units, which is the top left corner only when the
    // scale starts at zero.
    c_->currentX = 0;
    c_->currentY = 0;
    canvasChanged();
}

void Canvas::Line(double x1, double y1, double x2, double y2, std::int64_t color, LineBox box)
{
    canvasPixelSize();
    const COLORREF c = colorArg(color, c_->foreColor);
    const QPointF a = toPixel(x1, y1), b = toPixel(x2, y2);
    const int ax = toInt(a.x()), ay = toInt(a.y()), bx = toInt(b.x()), by = toInt(b.y());
    Dc& dc = c_->dc;
    if (box == LineBox::None) {
        DrawScope scope(dc, c_->drawMode, boxPen(c_->drawStyle, c_->drawWidth, c), NullBrush());
        dc.MoveToEx(ax, ay);
        dc.LineTo(bx, by);
    } else {
        // The box takes both corners.
        const int l = std::min(ax, bx), r = std::max(ax, bx) + 1;
        const int t = std::min(ay, by), btm = std::max(ay, by) + 1;
        // A BF box is filled with the line colour and ignores FillStyle and FillColor; the plain
        // box below uses both.
        if (box == LineBox::BF) {
            DrawScope scope(dc, c_->drawMode, NullPen(), CreateSolidBrush(c));
            dc.Rectangle(l, t, r + 1, btm + 1); // a null pen fills one pixel short
        } else {
            DrawScope scope(dc, c_->drawMode, boxPen(c_->drawStyle, c_->drawWidth, c),
                            boxBrush(c_->fillStyle, c_->fillColor));
            dc.Rectangle(l, t, r, btm);
        }
    }
    // The current position is kept in scale units as given, without pixel rounding, so a chain of
    // LineTo calls does not build up error.
    c_->currentX = x2;
    c_->currentY = y2;
}

void Canvas::LineTo(double x2, double y2, std::int64_t color, LineBox box)
{
    Line(c_->currentX, c_->currentY, x2, y2, color, box);
}

void Canvas::Circle(double x, double y, double radius, std::int64_t color, std::optional<double> start,
                        std::optional<double> end, std::optional<double> aspect)
{
    canvasPixelSize();
    const COLORREF c = colorArg(color, c_->foreColor);
    const QPointF centre = toPixel(x, y);
    const double asp = aspect.value_or(1.0);
    if (!std::isfinite(asp) || !std::isfinite(radius))
        throw vb::RuntimeError(vb::ErrInvalidCall);
    // The radius is measured along x (or along y when the aspect exceeds 1).
    const double rpx = std::fabs(ScaleX(radius, c_->scaleMode, vbPixels));
    // The larger half-axis keeps the radius and the other shrinks. With 100 pixels, aspect 0.5
    // gives rx 100 and ry 50, and aspect 2 gives rx 50 and ry 100.
    const double aspAbs = std::fabs(asp);
    double rx = rpx, ry = rpx * aspAbs;
    if (aspAbs > 1.0) {
        ry = rpx;
        rx = rpx / aspAbs;
    }
    // The right and bottom edges are exclusive, so one is added to take in the outermost pixel.
    const int l = toInt(centre.x() - rx), r = toInt(centre.x() + rx) + 1;
    const int t = toInt(centre.y() - ry), b = toInt(centre.y() + ry) + 1;
    Dc& dc = c_->dc;
    c_->currentX = x;
    c_->currentY = y;
    // Without angles the whole ellipse is drawn and filled; giving either one turns the shape into
    // an arc or a pie, with the other defaulting to 0.
    if (!start && !end) {
        DrawScope scope(dc, c_->drawMode, boxPen(c_->drawStyle, c_->drawWidth, c),
                        boxBrush(c_->fillStyle, c_->fillColor));
        dc.Ellipse(l, t, r, b);
        return;
    }
    const double a1 = start.value_or(0.0), a2 = end.value_or(0.0);
    if (std::fabs(a1) > 2 * 3.14159266 || std::fabs(a2) > 2 * 3.14159266)
        throw vb::RuntimeError(vb::ErrInvalidCall);
    // The sign is only a flag asking for a radius line; the angle itself is the absolute value.
    const double s = std::fabs(a1), e = std::fabs(a2);
    // The centre of the covered pixels: l = 10 and r = 21 cover 10..20, so cx is 15.
    const double cx = (l + r - 1) / 2.0, cy = (t + b - 1) / 2.0;
    // Ray end points far along each angle (counter-clockwise on screen).
    const int xs = toInt(cx + std::cos(s) * 1000), ys = toInt(cy - std::sin(s) * 1000);
    // Only the direction of the ray matters to Arc and Pie; a distance of 1000 keeps the error
    // from rounding to whole pixels small. Sine is subtracted because y grows downwards on screen.
    const int xe = toInt(cx + std::cos(e) * 1000), ye = toInt(cy - std::sin(e) * 1000);
    const int oldDir = dc.SetArcDirection(AD_COUNTERCLOCKWISE);
    // Minus zero compares equal to zero, so its sign bit is tested too; a radius at angle 0 can
    // then be asked for with -0.0.
    const bool radS = a1 < 0 || (a1 == 0 && std::signbit(a1));
    const bool radE = a2 < 0 || (a2 == 0 && std::signbit(a2));
    // Two radii close the figure, so it is drawn as a pie with the fill. With one or none it stays
    // open and gets no fill.
    if (radS && radE) {
        DrawScope scope(dc, c_->drawMode, boxPen(c_->drawStyle, c_->drawWidth, c),
                        boxBrush(c_->fillStyle, c_->fillColor));
        dc.Pie(l, t, r, b, xs, ys, xe, ye);
    } else {
        DrawScope scope(dc, c_->drawMode, boxPen(c_->drawStyle, c_->drawWidth, c), NullBrush());
        dc.Arc(l, t, r, b, xs, ys, xe, ye);
        // Draws from the centre to the ellipse, using half of the covered width and height as its
        // half-axes so that the line meets the arc.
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

void Canvas::PSet(double x, double y, std::int64_t color)
{
    canvasPixelSize();
    const COLORREF c = colorArg(color, c_->foreColor);
    const QPointF p = toPixel(x, y);
    const int px = toInt(p.x()), py = toInt(p.y());
    Dc& dc = c_->dc;
    DrawScope scope(dc, c_->drawMode, NullPen(), CreateSolidBrush(c));
    if (c_->drawWidth <= 1) {
        dc.Rectangle(px, py, px + 2, py + 2); // one pixel with a null pen
    } else {
        // Centres a dot of DrawWidth pixels. Width 5 gives h = 2 and a box from px - 2 to px + 4;
        // the exclusive edge and the null pen each take one, leaving px - 2 to px + 2.
        const int h = c_->drawWidth / 2;
        dc.Ellipse(px - h, py - h, px - h + c_->drawWidth + 1, py - h + c_->drawWidth + 1);
    }
    c_->currentX = x;
    c_->currentY = y;
}

std::int64_t Canvas::Point(double x, double y)
{
    canvasPixelSize();
    const QPointF p = toPixel(x, y);
    // Tested as a negated "inside" so that NaN coordinates also give -1.
    if (!(p.x() >= 0 && p.y() >= 0 && p.x() < c_->pixels.width() && p.y() < c_->pixels.height()))
        return -1;
    // Truncated and not rounded: 99.6 on a canvas 100 pixels wide lies in pixel 99, and rounding
    // would read pixel 100, outside it.
    const int px = static_cast<int>(p.x()), py = static_cast<int>(p.y());
    const COLORREF c = c_->dc.GetPixel(px, py);
    // 0xFFFFFFFF is GDI's invalid colour, reported as -1 like a point outside.
    return c == 0xFFFFFFFFu ? -1 : static_cast<std::int64_t>(c);
}

namespace {

// A canvas font with its metrics and the widths and layouts of texts drawn
// in it: plan labels draw the same few texts many times (a halo is five
// copies), and building a font or shaping a text costs far more than drawing.
struct FontEntry {
    FontEntry(const StdFont& f, double d)
        : font(f), dpi(d),
          qfont(FontFromPoints(f.Name, f.Size, f.Bold, f.Italic, f.Underline, f.Strikethrough, d)), fm(qfont),
          vertical(ResolveFace(f.Name).vertical)
    {
    }
    StdFont font;
    double dpi;
    QFont qfont;
    // Built from qfont, so it must stay declared after it: members are initialised in declaration
    // order.
    QFontMetrics fm;
    bool vertical;
    QHash<QString, int> widths;
    QHash<QString, QStaticText> layouts;
    // Text groups by their texts, colours and offsets from the first piece:
    // the inked pixels and where they start. A null picture marks a group
    // seen once, drawn piece by piece: most groups that come once never
    // come again, and making a picture costs more than drawing.
    struct GroupPicture {
        QImage picture;
        QPoint offset;
    };
    QHash<QString, GroupPicture> groups;
    // Bytes held by the pictures in groups. It must be reset whenever groups is cleared, since
    // PrintGroup uses it as a memory limit.
    qsizetype groupBytes = 0;

    int width(const QString& line)
    {
        auto it = widths.constFind(line);
        if (it != widths.constEnd())
            return *it;
        // The whole table is dropped when full, which bounds memory without tracking the age of
        // each entry.
        if (widths.size() >= 4096)
            widths.clear();
        const int w = fm.horizontalAdvance(line);
        widths.insert(line, w);
        return w;
    }

    // Laid out for a painter without transform, drawn with its top at the
    // position: the same pixels as drawText at the baseline.
    const QStaticText& layout(const QString& line)
    {
        auto it = layouts.find(line);
        if (it != layouts.end())
            return *it;
        // Clearing happens before the insert, so the returned reference is good until the next
        // call that adds a layout. Use it at once and do not keep it.
        if (layouts.size() >= 1024)
            layouts.clear();
        QStaticText st(line);
        st.setTextFormat(Qt::PlainText);
        // Prepared for the identity transform, which is why printLine uses layouts only under a
        // plain shift.
        st.prepare(QTransform(), qfont);
        return *layouts.insert(line, st);
    }
};

// Finds or builds the entry for a font at a resolution. Entries are held by pointer, so reordering
// the list does not move them, but a reference dies when its entry is pushed out; fetch it anew
// for each call.
FontEntry& fontEntry(const StdFont& f, double dpi)
{
    thread_local std::vector<std::unique_ptr<FontEntry>> cache; // most recent first
    for (size_t i = 0; i < cache.size(); ++i) {
        if (cache[i]->dpi == dpi && cache[i]->font == f) {
            // Moves the hit to the front and shifts those before it back by one: a, b, c with i =
            // 2 becomes c, a, b. The last one is thus the least recently used, and is dropped when
            // 16 are held.
            if (i)
                std::rotate(cache.begin(), cache.begin() + qsizetype(i), cache.begin() + qsizetype(i) + 1);
            return *cache.front();
        }
    }
    if (cache.size() >= 16)
        cache.pop_back();
    cache.insert(cache.begin(), std::make_unique<FontEntry>(f, dpi));
    return *cache.front();
}

} // namespace

namespace {

// The painter text goes through: the open text run's, or the DC's (device
// pixels, with its origin and clip) with its state put back at the end.
class TextPainter {
public:
    // The run pointer is taken by reference so that a stale one is cleared in the canvas itself,
    // and later calls do not meet it again.
    TextPainter(QPainter*& run, Dc& dc) : dc_(dc)
    {
        if (run && !run->isActive())
            run = nullptr; // the painter was closed under the run: its state went with it
        p_ = run ? run : dc.beginPainter();
        // Only a painter opened here is ended by the destructor; a text run's painter stays open
        // until endTextRun. get() is null when no painter could be opened.
        own_ = !run && p_;
    }
    ~TextPainter()
    {
        if (own_)
            dc_.endPainter(p_);
    }
    TextPainter(const TextPainter&) = delete;
    TextPainter& operator=(const TextPainter&) = delete;
    QPainter* get() const { return p_; }

private:
    Dc& dc_;
    QPainter* p_ = nullptr;
    bool own_ = false;
};

// One line with its top left at (x, y) in device pixels.
void printLine(QPainter& p, FontEntry& fe, int x, int y, const QString& line, COLORREF colour, bool transparent,
               COLORREF back)
{
    if (!transparent)
        p.fillRect(QRect(x, y, fe.width(line), fe.fm.height()), QColor::fromRgb(toQRgb(back)));
    const QColor c = QColor::fromRgb(toQRgb(colour));
    // The pen, and below it the font, are set only when they differ, since many labels in a row
    // often share them.
    if (p.pen().color() != c || p.pen().style() != Qt::SolidLine)
        p.setPen(c);
    // Prepared layouts fit only unrotated, unscaled text, so other cases and vertical faces are
    // drawn directly. That path is given the baseline, hence the added ascent, while static text
    // is placed by its top.
    if (fe.vertical || p.transform().type() > QTransform::TxTranslate) {
        DrawFaceText(p, fe.qfont, QPointF(x, y + fe.fm.ascent()), line, fe.vertical);
    } else {
        if (p.font() != fe.qfont)
            p.setFont(fe.qfont);
        p.drawStaticText(QPointF(x, y), fe.layout(line));
    }
}

// Whether pieces drawn into a transparent picture and the picture put down
// give the pixels drawing them one by one gives: only with one-bit glyphs
// drawn over, in whole-pixel positions, on the raster engine.
bool groupPicturesFit(const QPainter& p)
{
    const QPaintEngine* e = p.paintEngine();
    if (!e || e->type() != QPaintEngine::Raster || p.opacity() != 1.0)
        return false;
    if (p.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    if (p.renderHints() & (QPainter::TextAntialiasing | QPainter::Antialiasing))
        return false;
    const QPaintDevice* d = p.device();
    if (!d || d->devicePixelRatio() != 1.0)
        return false;
    const QTransform& t = p.transform();
    // A fractional shift could round each piece to pixels differently from one picture put down as
    // a whole.
    return t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) && t.dy() == std::floor(t.dy());
}

// The inked part of a group drawn into a transparent picture.
FontEntry::GroupPicture makeGroupPicture(FontEntry& fe, const Canvas::TextPiece* pieces, const QPoint* at, int count)
{
    const int h = fe.fm.height();
    const int margin = h + 4; // overhangs, underlines, italics
    QRect box;
    // Boxes are taken relative to the first piece, so the picture does not depend on where the
    // group stands. The minimum width of 1 keeps the box of an empty text valid.
    for (int i = 0; i < count; ++i)
        box |= QRect(at[i] - at[0], QSize(std::max(1, fe.width(pieces[i].text)), h));
    box.adjust(-margin, -margin, margin, margin);
    FontEntry::GroupPicture g;
    // A null picture tells the caller to draw piece by piece; it keeps widely scattered groups
    // from taking huge images.
    if (box.width() > 4096 || box.height() > 4096)
        return g;
    QImage work(box.size(), QImage::Format_ARGB32_Premultiplied);
    if (work.isNull())
        return g;
    work.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixels are read below.
        QPainter p(&work);
        // Both hints are off to give the one-bit glyphs groupPicturesFit requires, so every pixel
        // is either full ink or empty.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        for (int i = 0; i < count; ++i) {
            // The box starts above and left of the first piece; subtracting its corner moves each
            // piece into the image's own coordinates.
            const QPoint o = at[i] - at[0] - box.topLeft();
            printLine(p, fe, o.x(), o.y(), pieces[i].text, pieces[i].colour, true, 0);
        }
    }
    // The bounds start inside out, so the first inked pixel sets all four, and bottom stays at -1
    // when there is no ink.
    int top = work.height(), bottom = -1, left = work.width(), right = -1;
    for (int y = 0; y < work.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(work.constScanLine(y));
        for (int x = 0; x < work.width(); ++x) {
            if (line[x] >> 24) {
                top = std::min(top, y);
                bottom = y;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    // A group of blanks gets a one-pixel transparent picture. A null one would mean "not made yet"
    // and the work would be repeated at every draw.
    if (bottom < 0) {
        g.picture = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        g.picture.fill(Qt::transparent);
        return g;
    }
    g.picture = work.copy(QRect(QPoint(left, top), QPoint(right, bottom)));
    // Where the trimmed picture starts relative to the first piece; PrintGroup adds that piece's
    // position to it.
    g.offset = box.topLeft() + QPoint(left, top);
    return g;
}

// Offsets, colours and texts in one string, each text after its length so
// that no two groups share a key.
QString groupKey(const Canvas::TextPiece* pieces, const QPoint* at, int count)
{
    qsizetype n = 0;
    // Each piece takes four 32-bit numbers, stored as two 16-bit characters each, plus its text.
    for (int i = 0; i < count; ++i)
        n += 8 + pieces[i].text.size();
    QString key;
    key.reserve(n);
    auto put = [&key](std::uint32_t v) {
        key.append(QChar(char16_t(v & 0xFFFFu)));
        key.append(QChar(char16_t(v >> 16)));
    };
    for (int i = 0; i < count; ++i) {
        // Offsets from the first piece make the key the same wherever the group is drawn, so one
        // picture serves all its positions.
        const QPoint o = at[i] - at[0];
        put(std::uint32_t(o.x()));
        put(std::uint32_t(o.y()));
        put(pieces[i].colour);
        put(std::uint32_t(pieces[i].text.size()));
        key.append(pieces[i].text);
    }
    return key;
}

} // namespace

void Canvas::PrintGroup(const TextPiece* pieces, int count)
{
    if (!pieces || count <= 0)
        return;
    canvasPixelSize();
    FontEntry& fe = fontEntry(c_->font, c_->dpi);
    // Kept between calls to save an allocation each time; every used element is overwritten in the
    // loop below.
    thread_local std::vector<QPoint> at;
    at.resize(static_cast<size_t>(count));
    // Pictures and single-line drawing suit only horizontal faces on a transparent background,
    // with no line breaks in any piece.
    bool single = !fe.vertical && c_->fontTransparent;
    for (int i = 0; i < count; ++i) {
        const QPointF px = toPixel(pieces[i].x, pieces[i].y);
        at[size_t(i)] = QPoint(toInt(px.x()), toInt(px.y()));
        if (pieces[i].text.contains(QLatin1Char('\n')) || pieces[i].text.contains(QLatin1Char('\r')))
            single = false;
    }
    if (!single) {
        // Lines and opaque backgrounds: as Print does them.
        for (int i = 0; i < count; ++i) {
            // Print reads the field itself, so the piece's colour is lent to it and put back
            // without touching the DC's pen.
            const COLORREF keep = c_->foreColor;
            c_->foreColor = pieces[i].colour;
            c_->currentX = pieces[i].x;
            c_->currentY = pieces[i].y;
            Print(pieces[i].text, false);
            c_->foreColor = keep;
        }
        return;
    }
    {
        TextPainter tp(c_->textRun, c_->dc);
        QPainter* p = tp.get();
        if (!p)
            return;
        const FontEntry::GroupPicture* g = nullptr;
        if (groupPicturesFit(*p)) {
            const QString key = groupKey(pieces, at.data(), count);
            auto it = fe.groups.find(key);
            if (it == fe.groups.end()) {
                // Starts over past 8192 groups or 32 MiB of pictures, whichever comes first.
                if (fe.groups.size() >= 8192 || fe.groupBytes > (qsizetype(32) << 20)) {
                    fe.groups.clear();
                    fe.groupBytes = 0;
                }
                // First sight leaves a null marker and draws piece by piece. The second draw makes
                // the picture, and from the third on it is reused.
                fe.groups.insert(key, {});
            } else {
                if (it->picture.isNull()) {
                    *it = makeGroupPicture(fe, pieces, at.data(), count);
                    fe.groupBytes += it->picture.sizeInBytes();
                }
                // The pointer refers into the hash, so nothing may be inserted before the picture
                // is drawn below.
                if (!it->picture.isNull())
                    g = &*it;
            }
        }
        if (g)
            p->drawImage(at[0] + g->offset, g->picture);
        else
            for (int i = 0; i < count; ++i)
                printLine(*p, fe, at[size_t(i)].x(), at[size_t(i)].y(), pieces[i].text, pieces[i].colour, true, 0);
    }
    const TextPiece& last = pieces[count - 1];
    // Leaves the position just after the last piece, as Print does without a newline. It is
    // measured from the rounded pixel where the text really starts.
    c_->currentX = fromPixel(at[size_t(count - 1)].x() + fe.width(last.text), 0).x();
    c_->currentY = last.y;
    canvasChanged();
}

void Canvas::Print(const QString& text, bool newline)
{
    canvasPixelSize();
    FontEntry& fe = fontEntry(c_->font, c_->dpi);
    const QFontMetrics& fm = fe.fm;
    // CR LF pairs become LF first, so that no CR is left at the end of a line to be drawn or
    // measured. Text without LF takes the short path as a single line.
    const QStringList lines = text.contains(QLatin1Char('\n'))
                                  ? QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'))
                                  : QStringList{text};
    {
        TextPainter tp(c_->textRun, c_->dc);
        QPainter* p = tp.get();
        if (!p)
            return;
        for (int i = 0; i < lines.size(); ++i) {
            const QString& line = lines[i];
            const QPointF at = toPixel(c_->currentX, c_->currentY);
            const int x = toInt(at.x()), y = toInt(at.y());
            const int w = fe.width(line);
            printLine(*p, fe, x, y, line, c_->foreColor, c_->fontTransparent, c_->backColor);
            const bool last = i + 1 == lines.size();
            if (!last || newline) {
                // Each further line starts at the left edge of the scale, not under the start of
                // the first one.
                c_->currentX = c_->scaleLeft;
                // Steps down from the rounded pixel row, so lines stand exactly one font height
                // apart whatever the scale.
                c_->currentY = fromPixel(0, y + fm.height()).y();
            } else {
                c_->currentX = fromPixel(x + w, 0).x();
            }
        }
    }
    canvasChanged();
}

void Canvas::beginTextRun()
{
    // Runs are not counted: a second begin does nothing, and the first endTextRun closes the run.
    if (c_->textRun)
        return;
    canvasPixelSize();
    // Print and PrintGroup use this painter until endTextRun, saving the set-up and restore for
    // each text. If none can be opened the pointer stays null and each call opens its own.
    c_->textRun = c_->dc.beginPainter();
}

void Canvas::endTextRun()
{
    if (!c_->textRun)
        return;
    c_->dc.endPainter(c_->textRun);
    c_->textRun = nullptr;
}

double Canvas::TextWidth(const QString& text)
{
    FontEntry& fe = fontEntry(c_->font, c_->dpi);
    int w = 0;
    if (!text.contains(QLatin1Char('\n')))
        w = fe.width(text);
    else
        for (const QString& l : QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n')))
            w = std::max(w, fe.width(l));
    // A reversed user scale would give a negative width, so the sign is dropped.
    return std::fabs(ScaleX(w, vbPixels, -1));
}

double Canvas::TextHeight(const QString& text)
{
    const QFontMetrics& fm = fontEntry(c_->font, c_->dpi).fm;
    // A CR LF pair is one line break, as a lone LF.
    const auto n = text.count(QLatin1Char('\n')) + 1;
    // An empty text still counts as one line. Two lines of 16 pixels at 96 dpi are 32 pixels, or
    // 480 twips.
    return std::fabs(ScaleY(static_cast<double>(fm.height() * n), vbPixels, -1));
}

void Canvas::PaintPicture(const QImage& picture, double x1, double y1, std::optional<double> width1,
                              std::optional<double> height1, std::optional<double> x2, std::optional<double> y2,
                              std::optional<double> width2, std::optional<double> height2, std::uint32_t rop)
{
    if (picture.isNull())
        throw vb::RuntimeError(kInvalidPicture);
    canvasPixelSize();
    const QPointF a = toPixel(x1, y1);
    // Sizes in scale units; omitted ones are the picture's own (in pixels).
    const int m = c_->scaleMode;
    // A picture's own size is in screen pixels; on paper it keeps its inches.
    const double k = c_->dpi / 96.0;
    // On a 600 dpi device k is 6.25, so a picture 96 pixels wide covers 600 device pixels, which
    // is one inch.
    const double wPx = width1 ? ScaleX(*width1, m, vbPixels) : picture.width() * k;
    const double hPx = height1 ? ScaleY(*height1, m, vbPixels) : picture.height() * k;
    const double sxPx = x2 ? ScaleX(*x2, m, vbPixels) : 0;
    const double syPx = y2 ? ScaleY(*y2, m, vbPixels) : 0;
    // An omitted source size takes what is left of the picture from the source offset. It is in
    // picture pixels, so k is not applied.
    const double swPx = width2 ? ScaleX(*width2, m, vbPixels) : picture.width() - sxPx;
    const double shPx = height2 ? ScaleY(*height2, m, vbPixels) : picture.height() - syPx;
    c_->dc.DrawImage(toInt(a.x()), toInt(a.y()), toInt(wPx), toInt(hPx), picture, toInt(sxPx), toInt(syPx),
                    toInt(swPx), toInt(shPx), rop);
    canvasChanged();
}

// ---- image and device canvases

ImageCanvas::ImageCanvas(QImage* image) : image_(image)
{
    // The image is borrowed: it has to outlive the canvas, whose destructor still flushes drawing
    // to it.
    canvasDc().setTarget(image);
    canvasPixelSize();
}

ImageCanvas::ImageCanvas(QImage* image, double dpi) : image_(image), dpi_(dpi > 1 ? dpi : 96.0)
{
    canvasDc().setTarget(image);
    canvasPixelSize();
    // The base constructor made its font for 96 dpi. canvasPixelSize has by now taken in the
    // resolution, so the font is made again to match.
    canvasSync(); // fonts at this resolution
}

ImageCanvas::~ImageCanvas()
{
    canvasDc().GdiFlush();
}

QSize ImageCanvas::canvasPixelSize()
{
    const QSize s = image_ ? image_->size() : QSize();
    // Nearly every canvas call comes through here, so the scale is recomputed only when the image
    // has changed size. This also notices an image replaced by one of another size behind the same
    // pointer.
    if (s != size_) {
        size_ = s;
        canvasResized(s);
    }
    return s;
}

DeviceCanvas::DeviceCanvas(QPaintDevice* device) : device_(device)
{
    // Replacing the DC loses the pen, brush and font selected by the base constructor. The size
    // and resolution must be taken in next, because canvasSync builds the font from the
    // resolution.
    canvasDc() = Dc(device);
    canvasResized(canvasPixelSize());
    canvasSync(); // the new DC takes the properties at the device's resolution
}

DeviceCanvas::~DeviceCanvas() = default;

bool DeviceCanvas::NewPage()
{
    return canvasDc().NewPage();
}

void DeviceCanvas::EndDoc()
{
    canvasDc().EndDoc();
}

QSize DeviceCanvas::canvasPixelSize()
{
    return device_ ? QSize(device_->width(), device_->height()) : QSize(1, 1);
}

double DeviceCanvas::canvasDpi() const
{
    // The horizontal resolution serves both directions, as the canvas keeps a single dpi value.
    return device_ && device_->logicalDpiX() > 0 ? device_->logicalDpiX() : 96.0;
}

void DeviceCanvas::canvasClear(COLORREF)
{
    // Paper is not cleared.
}

} // namespace platform
