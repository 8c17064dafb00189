/*
 * Paints one horizontal line across a small widget and reports left clicks on it. The setters
 * store a property and request a repaint, and paintEvent builds the pen from the stored values
 * each time.
 */
#include "sheets/tools/line_sample.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/vb/numeric.h"

namespace SheetDialogs {

LineSample::LineSample(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground, false); }

void LineSample::setBorderStyle(int style)
{
    style_ = style;
    update();
}

void LineSample::setBorderWidth(int pixels)
{
    // Widths below 1 are raised to 1, so the pen never gets zero or a negative width.
    width_ = pixels < 1 ? 1 : pixels;
    update();
}

void LineSample::setBorderColor(uint32_t colorref)
{
    colour_ = colorref;
    update();
}

void LineSample::setDrawMode(int mode)
{
    drawMode_ = mode;
    update();
}

void LineSample::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    Qt::PenStyle style = Qt::SolidLine;
    if (width_ <= 1) {
        switch (style_) {
        case 2: style = Qt::DashLine; break;
        case 3: style = Qt::DotLine; break;
        case 4: style = Qt::DashDotLine; break;
        case 5: style = Qt::DashDotDotLine; break;
        default: break;
        }
    }
    if (drawMode_ == 9)
        p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    QPen pen(vb::toQColor(colour_), width_, style, Qt::FlatCap);
    p.setPen(pen);
    // The pen's middle on a pixel row: odd widths cover whole rows.
    const double y = height() / 2 + (width_ % 2 ? 0.5 : 0.0);
    // At height 17 a one-pixel pen runs at y = 8.5 and fills row 8; a two-pixel pen runs at 8.0
    // and covers rows 7 and 8.
    p.drawLine(QPointF(0, y), QPointF(width(), y));
}

void LineSample::mouseReleaseEvent(QMouseEvent* e)
{
    // A press dragged off the widget before release does not count. Click is tested because
    // calling an empty std::function throws.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && Click)
        Click();
}

} // namespace SheetDialogs
