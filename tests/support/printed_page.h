#pragma once
// A page of a printed PDF as a grey picture (pdftoppm), and what a view of
// the house shows on it: the share of ink in a box of the page, so that a
// line drawing on white faces tells itself from a black silhouette.
#include <QFileInfo>
#include <QImage>
#include <QRect>
#include <QString>

#include "support/outside_tool.h"

namespace printedpage {

// The page (1 the first) at `dpi`, grey; null when it cannot be made.
inline QImage render(const QString& pdf, int page, int dpi)
{
    const QString base = QFileInfo(pdf).path() + QStringLiteral("/printed-page");
    if (!outsidetool::runTool(QStringLiteral("pdftoppm"),
                              {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QString::number(page),
                               QStringLiteral("-l"), QString::number(page), QStringLiteral("-gray"),
                               QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, base}))
        return {};
    return QImage(base + QStringLiteral(".png"));
}

// The pixel box of a box in paper twips (from the page's top left).
inline QRect pixels(int x1, int y1, int x2, int y2, int dpi)
{
    const auto px = [dpi](int twips) { return int(double(twips) * dpi / 1440); };
    return QRect(QPoint(px(x1), px(y1)), QPoint(px(x2) - 1, px(y2) - 1));
}

// The share of the box's pixels darker than `grey` (black ink under 128;
// thin lines printed grey, under 200).
inline double inkShare(const QImage& page, const QRect& box, int grey = 128)
{
    const QRect r = box & page.rect();
    if (r.isEmpty())
        return 0;
    int64_t dark = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            dark += qGray(page.pixel(x, y)) < grey;
    return double(dark) / (double(r.width()) * r.height());
}

} // namespace printedpage
