#include "platform/draw/picturebox.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace platform {

namespace {

inline QRgb toQRgb(COLORREF c)
{
    if (vb::isSystemColor(c))
        c = vb::fromQColor(vb::toQColor(c));
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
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

struct PictureBox::Impl {
    QImage image;
    bool autoRedraw = true;
    bool inPaint = false;
    std::map<OverlayKey, OverlayShape> shapes;
    std::map<OverlayKey, OverlayLine> lines;
    std::map<OverlayKey, OverlayLabel> labels;
};

PictureBox::PictureBox(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>())
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    canvasDc().setUpdateWidget(this);
    syncImage(); // sizes the image and the twips scale
}

PictureBox::~PictureBox()
{
    canvasDc().GdiFlush();
    canvasDc().setTarget(nullptr);
}

// The image follows the widget size (also before the widget is shown, when
// Qt holds the resize event back). Content is kept at the top left.
QImage& PictureBox::syncImage()
{
    const QSize want(std::max(1, width()), std::max(1, height()));
    if (d->image.size() != want) {
        canvasDc().GdiFlush();
        QImage next(want, QImage::Format_RGB32);
        next.fill(toQRgb(BackColor()));
        if (!d->image.isNull()) {
            QPainter p(&next);
            p.drawImage(0, 0, d->image);
        }
        d->image = std::move(next);
        canvasDc().setTarget(&d->image);
        canvasResized(want);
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

void PictureBox::canvasChanged() { update(); }

void PictureBox::canvasClear(COLORREF rgb)
{
    syncImage();
    canvasDc().GdiFlush();
    d->image.fill(toQRgb(rgb));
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
    syncImage();
    if (!d->autoRedraw && onPaint && !d->inPaint) {
        d->inPaint = true;
        onPaint();
        d->inPaint = false;
    }
    canvasDc().GdiFlush();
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
        p.setFont(FontFromPoints(l.Font.Name, l.Font.Size, l.Font.Bold, l.Font.Italic, l.Font.Underline, l.Font.Strikethrough));
        p.setPen(QColor::fromRgb(toQRgb(l.ForeColor)));
        const int align = (l.Alignment == 1 ? Qt::AlignRight : l.Alignment == 2 ? Qt::AlignHCenter : Qt::AlignLeft) |
                          Qt::AlignTop | Qt::TextWordWrap;
        p.drawText(r, align, l.Caption);
    }
}

void PictureBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    syncImage();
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
