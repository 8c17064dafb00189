/*
 * Draws two antialiased button pictures on transparent square pixmaps: an arrow turned to one of
 * four sides, and a circle with a cross.
 */
#include "plan/draw/compass_pictures.h"

#include <QPainter>
#include <QPolygonF>

namespace CompassPictures {

QPixmap NorthArrow(int side, int px, bool pressed)
{
    QPixmap p(px, px);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    // The origin moves to the centre first so that the quarter turns pivot there: side 1 swings
    // the upward arrow 90 degrees to the right.
    g.translate(px / 2.0, px / 2.0);
    g.rotate(90.0 * side);
    const double r = px / 2.0 - 1;
    const QPolygonF arrow{{QPointF(0, -r), QPointF(r * 0.8, r), QPointF(0, r * 0.45), QPointF(-r * 0.8, r)}};
    g.setPen(QPen(Qt::black, 1));
    g.setBrush(pressed ? QBrush(Qt::black) : QBrush(Qt::white));
    g.drawPolygon(arrow);
    return p;
}

QPixmap Compass(int px)
{
    QPixmap p(px, px);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(Qt::black, 1));
    const double c = px / 2.0, r = px / 2.0 - 3;
    g.drawEllipse(QPointF(c, c), r, r);
    g.drawLine(QPointF(c, 0.5), QPointF(c, px - 0.5));
    g.drawLine(QPointF(0.5, c), QPointF(px - 0.5, c));
    return p;
}

} // namespace CompassPictures
