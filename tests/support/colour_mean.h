#pragma once
// Whether a picture shown smaller than its pixels shows their mean: the
// pixels of an area that stand off a colour, as a check on averaging.
#include <cstdlib>

#include <QImage>
#include <QRect>
#include <QString>

namespace colourmean {

struct Check {
    int checked = 0;
    int off = 0;
    QString first;   // where the first pixel off the mean is, and its colour
};

// Every `step`th pixel of `area` (inside the image) against `mean`, each
// channel within `tolerance`.
inline Check offTheMean(const QImage& image, const QRect& area, QRgb mean, int tolerance = 16, int step = 1)
{
    Check r;
    const QRect in = area.intersected(image.rect());
    for (int y = in.top(); y <= in.bottom(); y += step)
        for (int x = in.left(); x <= in.right(); x += step) {
            const QRgb c = image.pixel(x, y);
            ++r.checked;
            const bool near = std::abs(qRed(c) - qRed(mean)) <= tolerance
                              && std::abs(qGreen(c) - qGreen(mean)) <= tolerance
                              && std::abs(qBlue(c) - qBlue(mean)) <= tolerance;
            if (!near && r.off++ == 0)
                r.first = QStringLiteral("(%1,%2) is %3,%4,%5").arg(x).arg(y).arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
        }
    return r;
}

} // namespace colourmean
