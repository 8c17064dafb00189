/*
 * Paints a small fill sample whose setters store a value and schedule a repaint, so several
 * changes in a row can share one paint. Painting goes from back to front: back colour, hatch, then
 * border.
 */
#include "plan/draw/room_style_sample.h"

#include <QPainter>

#include "platform/vb/numeric.h"

RoomStyleSample::RoomStyleSample(QWidget* parent, int border) : QWidget(parent), border_(border) {}

void RoomStyleSample::setFillStyle(int style)
{
    style_ = style;
    update();
}

void RoomStyleSample::setFillColor(uint32_t colour)
{
    colour_ = colour;
    update();
}

void RoomStyleSample::setBackColor(uint32_t colour)
{
    back_ = colour;
    update();
}

void RoomStyleSample::setOpen(bool open)
{
    open_ = open;
    update();
}

void RoomStyleSample::paintEvent(QPaintEvent*)
{
    static const Qt::BrushStyle kHatch[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern, Qt::BDiagPattern,
                                            Qt::CrossPattern, Qt::DiagCrossPattern, Qt::SolidPattern};
    QPainter p(this);
    if (!open_) {
        // The back colour goes first because hatch brushes leave the gaps between their lines
        // unpainted.
        p.fillRect(rect(), vb::toQColor(back_ & 0xFFFFFF));
        // A style outside 0 to 6 is painted solid, though FillStyle still returns the value that
        // was set.
        const int s = style_ >= 0 && style_ <= 6 ? style_ : 6;
        p.fillRect(rect(), QBrush(vb::toQColor(colour_ & 0xFFFFFF), kHatch[s]));
    }
    if (border_ > 0) {
        QPen pen(Qt::black, border_);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // A stroked rectangle reaches one pixel past its right and bottom
        // edges: inset those by one more, so every side lies inside.
        const int h = border_ / 2;
        // With a border of 3, h is 1: the left and top edges move in by 1, the right and bottom by
        // 2.
        p.drawRect(rect().adjusted(h, h, -h - 1, -h - 1));
    }
}
