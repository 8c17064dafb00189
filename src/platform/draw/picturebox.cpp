/*
 * Keeps one persistent image per widget and shows it, with the shape, line and label overlays
 * composed on a separate copy. Clearing, size queries, resizing and painting go through syncImage,
 * which brings the image to the widget size first. The canvas device context may hold a painter
 * open on that image, so GdiFlush comes before its pixels are replaced, filled or shown.
 * paintEvent runs the paint handler when AutoRedraw is off, then shows either the image or the
 * composed frame. Mouse positions are converted to scale units before the handlers get them.
 */
#include "platform/draw/picturebox.h"
#include "platform/sys/handler_errors.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace platform {

namespace {

// COLORREF holds blue, green, red from the high byte down and QRgb holds red, green, blue, so the
// outer bytes swap: 0x0000FF (red) becomes 0xFFFF0000.
inline QRgb toQRgb(COLORREF c)
{
    // A system colour is resolved first; its code would otherwise be read as colour channels.
    if (vb::isSystemColor(c))
        c = vb::fromQColor(vb::toQColor(c));
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

// Map order ignores case in the array name, so "Shp" 2 and "SHP" 2 are the same entry.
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

struct PictureBox::Impl {
    QImage image;
    QImage frame; // the image with the overlays, for showing
    // Declared after frame, so it is destroyed first, while its target still exists.
    Dc frameDc;
    bool autoRedraw = true;
    // True while onPaint runs; it holds back repaint requests and a nested handler call.
    bool inPaint = false;
    // Map nodes do not move, so a reference from Shape stays valid until its entry is erased. The
    // same holds for lines and labels.
    std::map<OverlayKey, OverlayShape> shapes;
    std::map<OverlayKey, OverlayLine> lines;
    std::map<OverlayKey, OverlayLabel> labels;
};

PictureBox::PictureBox(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>())
{
    // paintEvent covers the whole widget with the image, so Qt need not erase the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt reports moves only while a button is held.
    setMouseTracking(true);
    canvasDc().setUpdateWidget(this);
    syncImage(); // sizes the image and the twips scale
}

PictureBox::~PictureBox()
{
    // The image dies with Impl, before the base classes do, so the DC has to let go of it here.
    canvasDc().GdiFlush();
    canvasDc().setTarget(nullptr);
}

// The image follows the widget size (also before the widget is shown, when
// Qt holds the resize event back). Content is kept at the top left.
QImage& PictureBox::syncImage(const QRgb* clearTo)
{
    // At least 1 x 1: a QImage with a zero side is null and cannot be painted on.
    const QSize want(std::max(1, width()), std::max(1, height()));
    if (d->image.size() != want) {
        canvasDc().GdiFlush();
        QImage next(want, QImage::Format_RGB32);
        next.fill(clearTo ? *clearTo : toQRgb(BackColor()));
        // Growing from 100 to 150 pixels wide keeps the old 100 columns and leaves 50 in
        // BackColor; shrinking crops.
        if (!clearTo && !d->image.isNull()) {
            QPainter p(&next);
            p.drawImage(0, 0, d->image);
        }
        d->image = std::move(next);
        // Image and target are in place before canvasResized runs, so a size query from there
        // finds matching sizes and does not resize again.
        canvasDc().setTarget(&d->image);
        canvasResized(want);
    } else if (clearTo) {
        canvasDc().GdiFlush();
        d->image.fill(*clearTo);
    }
    return d->image;
}

// Handed out for reading or for painting with a QPainter of one's own, so
// the DC's painter is closed first.
QImage& PictureBox::Image()
{
    QImage& im = syncImage();
    canvasDc().GdiFlush();
    return im;
}

QSize PictureBox::canvasPixelSize() { return syncImage().size(); }

void PictureBox::canvasChanged()
{
    // During onPaint the request is dropped, because the running paintEvent shows the result;
    // otherwise each paint could cause the next.
    if (!d->inPaint)
        canvasDc().requestUpdate();
}

void PictureBox::canvasClear(COLORREF rgb)
{
    ClearedImage(rgb);
}

QImage& PictureBox::ClearedImage(COLORREF rgb)
{
    const QRgb colour = toQRgb(rgb);
    return syncImage(&colour);
}

bool PictureBox::AutoRedraw() const { return d->autoRedraw; }
void PictureBox::setAutoRedraw(bool on) { d->autoRedraw = on; }

void PictureBox::Refresh()
{
    update();
}

// ---- overlays

OverlayShape& PictureBox::Shape(const QString& array, int index)
{
    // update() only queues a repaint, so the caller can still set fields through the returned
    // reference before it is drawn.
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
// Removes the key from all three kinds; a missing key does nothing. References handed out earlier
// for it become invalid.
void PictureBox::UnloadOverlay(const QString& array, int index)
{
    const OverlayKey k{array, index};
    d->shapes.erase(k);
    d->lines.erase(k);
    d->labels.erase(k);
    update();
}

// ---- events

namespace {

// The limit keeps the cast and later differences within int: 12.5 gives 13, 1e12 gives 100000000,
// and NaN or infinity gives 0.
inline int toInt(double v)
{
    if (!std::isfinite(v))
        return 0;
    return static_cast<int>(std::lround(std::clamp(v, -1.0e8, 1.0e8)));
}

COLORREF plainRgb(COLORREF c)
{
    return vb::isSystemColor(c) ? (vb::fromQColor(vb::toQColor(c)) & 0xFFFFFFu) : (c & 0xFFFFFFu);
}

// Border styles of shape and line controls: 0 transparent, 1 solid, 2 dash,
// 3 dot, 4 dash-dot, 5 dash-dot-dot, 6 inside solid.
Pen controlPen(int borderStyle, int borderWidth, COLORREF color)
{
    if (borderStyle <= 0 || borderStyle > 6)
        return NullPen();
    // Border styles are one above the pen codes, so 2 (dash) becomes 1. Style 6 is drawn as a
    // solid line centred like style 1.
    const int style = borderStyle == 6 ? PS_SOLID : borderStyle - 1;
    return CreatePen(style, std::clamp(borderWidth, 1, 8192), plainRgb(color));
}

// Style 0 is solid and 2 to 7 index the hatch table from 0, so 2 is horizontal and 7 the diagonal
// cross. Anything else, 1 included, leaves the inside unfilled.
Brush controlBrush(int fillStyle, COLORREF color)
{
    static constexpr int hatch[] = {HS_HORIZONTAL, HS_VERTICAL, HS_BDIAGONAL, HS_FDIAGONAL, HS_CROSS, HS_DIAGCROSS};
    if (fillStyle == 0)
        return CreateSolidBrush(plainRgb(color));
    if (fillStyle >= 2 && fillStyle <= 7)
        return CreateHatchBrush(hatch[fillStyle - 2], plainRgb(color));
    return NullBrush();
}

int validRop(int mode) { return mode >= R2_BLACK && mode <= R2_WHITE ? mode : R2_COPYPEN; }

} // namespace

bool PictureBox::hasVisibleOverlays() const
{
    for (const auto& [key, s] : d->shapes)
        if (s.Visible)
            return true;
    for (const auto& [key, l] : d->lines)
        if (l.Visible)
            return true;
    for (const auto& [key, l] : d->labels)
        if (l.Visible)
            return true;
    return false;
}

// Overlays go on a copy of the image through a device context, so that
// their draw modes are raster ops on the pixels (XOR rubber bands show on
// any background and leave the image itself alone).
void PictureBox::paintOverlays(Dc& dc)
{
    auto pix = [&](double x, double y) {
        const QPointF q = toPixel(x, y);
        return QPoint(toInt(q.x()), toInt(q.y()));
    };
    dc.SetBkMode(TRANSPARENT);
    for (const auto& entry : d->shapes) {
        const OverlayShape& s = entry.second;
        if (!s.Visible)
            continue;
        // A negative size or a reversed scale axis swaps the corners, so they are put in order
        // below.
        const QPoint a = pix(s.Left, s.Top), b = pix(s.Left + s.Width, s.Top + s.Height);
        int l = std::min(a.x(), b.x()), r = std::max(a.x(), b.x());
        int t = std::min(a.y(), b.y()), btm = std::max(a.y(), b.y());
        if (s.Shape == 1 || s.Shape == 3 || s.Shape == 5) {
            // The shorter side wins and the figure is centred: a 100 x 60 box at 0,0 gives side
            // 60, from x 20 to 80.
            const int side = std::min(r - l, btm - t);
            l += (r - l - side) / 2;
            t += (btm - t - side) / 2;
            r = l + side;
            btm = t + side;
        }
        const int corner = std::min(r - l, btm - t) / 3;
        auto outline = [&](int right, int bottom) {
            if (s.Shape == 2 || s.Shape == 3)
                dc.Ellipse(l, t, right, bottom);
            else if (s.Shape == 4 || s.Shape == 5)
                dc.RoundRect(l, t, right, bottom, corner, corner);
            else
                dc.Rectangle(l, t, right, bottom);
        };
        dc.SetROP2(validRop(s.DrawMode));
        // The background goes first, so hatch gaps show it and the border lies on top. It uses the
        // same draw mode as the rest of the shape.
        if (s.BackStyle == 1) {
            dc.SelectPen(NullPen());
            dc.SelectBrush(CreateSolidBrush(plainRgb(s.BackColor)));
            outline(r + 1, btm + 1); // a null pen fills one pixel short
        }
        dc.SelectPen(controlPen(s.BorderStyle, s.BorderWidth, s.BorderColor));
        dc.SelectBrush(controlBrush(s.FillStyle, s.FillColor));
        outline(r, btm);
    }
    for (const auto& [key, ln] : d->lines) {
        if (!ln.Visible)
            continue;
        dc.SetROP2(validRop(ln.DrawMode));
        dc.SelectPen(controlPen(ln.BorderStyle, ln.BorderWidth, ln.BorderColor));
        const QPoint a = pix(ln.X1, ln.Y1), b = pix(ln.X2, ln.Y2);
        dc.MoveToEx(a.x(), a.y());
        dc.LineTo(b.x(), b.y());
    }
    // Labels have no draw mode, so the last item's mode must not stay set.
    dc.SetROP2(R2_COPYPEN);
    bool anyLabel = false;
    for (const auto& [key, lb] : d->labels)
        anyLabel = anyLabel || lb.Visible;
    if (!anyLabel)
        return;
    QPainter* p = dc.painter();
    if (!p)
        return;
    for (const auto& [key, lb] : d->labels) {
        if (!lb.Visible)
            continue;
        // A QRect made from two points includes both, hence the pixel taken off: edges 10 and 30
        // cover 10 to 29.
        const QRect r = QRect(pix(lb.Left, lb.Top), pix(lb.Left + lb.Width, lb.Top + lb.Height) - QPoint(1, 1)).normalized();
        if (lb.BackStyle == 1)
            p->fillRect(r, QColor::fromRgb(toQRgb(lb.BackColor)));
        if (lb.BorderStyle == 1) {
            p->setPen(QPen(Qt::black, 0));
            p->setBrush(Qt::NoBrush);
            // drawRect reaches one pixel past the rectangle at the right and bottom; shrinking it
            // keeps the border inside.
            p->drawRect(r.adjusted(0, 0, -1, -1));
        }
        p->setFont(FontFromPoints(lb.Font.Name, lb.Font.Size, lb.Font.Bold, lb.Font.Italic, lb.Font.Underline,
                                  lb.Font.Strikethrough));
        p->setPen(QColor::fromRgb(toQRgb(lb.ForeColor)));
        const int align = (lb.Alignment == 1 ? Qt::AlignRight : lb.Alignment == 2 ? Qt::AlignHCenter : Qt::AlignLeft) |
                          Qt::AlignTop | Qt::TextWordWrap;
        p->drawText(r, align, lb.Caption);
    }
}

void PictureBox::paintEvent(QPaintEvent*)
{
    canvasDc().updateDone();
    syncImage();
    if (!d->autoRedraw && onPaint && !d->inPaint) {
        // What the handler draws shows in this paint: no further repaints.
        d->inPaint = true;
        canvasDc().setUpdateWidget(nullptr);
        onPaint();
        canvasDc().setUpdateWidget(this);
        d->inPaint = false;
    }
    canvasDc().GdiFlush();
    QPainter p(this);
    if (!hasVisibleOverlays()) {
        p.drawImage(0, 0, d->image);
        return;
    }
    // The frame is reused between paints; the DC is detached before its pixels are replaced.
    if (d->frame.size() != d->image.size() || d->frame.format() != d->image.format()) {
        d->frameDc.setTarget(nullptr);
        d->frame = QImage(d->image.size(), d->image.format());
    }
    // An allocation can fail; the image is then shown without overlays.
    if (d->frame.isNull()) {
        p.drawImage(0, 0, d->image);
        return;
    }
    d->frameDc.setTarget(nullptr); // the copy below needs the frame unpainted
    // Size and format match, so the byte counts do too. Assigning the QImage would share the
    // pixels and force a new allocation at the first drawing.
    std::memcpy(d->frame.bits(), d->image.constBits(), static_cast<size_t>(d->image.sizeInBytes()));
    d->frameDc.setTarget(&d->frame);
    paintOverlays(d->frameDc);
    d->frameDc.GdiFlush();
    p.drawImage(0, 0, d->frame);
}

void PictureBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The image takes the new size before onResize, so the handler draws on the resized canvas.
    syncImage();
    if (onResize)
        onResize();
}

void PictureBox::mousePressEvent(QMouseEvent* event)
{
    if (onMouseDown) {
        const QPointF s = fromPixel(event->position().x(), event->position().y());
        RunHandler([&] { onMouseDown(vbMouseButtons(event->button()), vbShiftState(event->modifiers()), s.x(), s.y()); });
    }
}

void PictureBox::mouseMoveEvent(QMouseEvent* event)
{
    if (onMouseMove) {
        const QPointF s = fromPixel(event->position().x(), event->position().y());
        // A move passes all buttons held, while press and release pass the one that changed.
        RunHandler([&] { onMouseMove(vbMouseButtons(event->buttons()), vbShiftState(event->modifiers()), s.x(), s.y()); });
    }
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (onMouseUp) {
        const QPointF s = fromPixel(event->position().x(), event->position().y());
        RunHandler([&] { onMouseUp(vbMouseButtons(event->button()), vbShiftState(event->modifiers()), s.x(), s.y()); });
    }
    // A click comes after the mouse-up handler, and only if the release is still inside the
    // widget.
    if (onClick && rect().contains(event->position().toPoint()))
        RunHandler(onClick);
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (onDblClick)
        RunHandler(onDblClick);
    else
        QWidget::mouseDoubleClickEvent(event);
}

} // namespace platform
