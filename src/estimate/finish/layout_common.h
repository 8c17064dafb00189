#pragma once
// What the two page layouts share: fonts, pens and text placement on a
// canvas in its current scale.
#include <algorithm>

#include <QString>

#include "platform/draw/canvas.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"

namespace FinishDraw {

// Column widths in full-width characters of the base font.
inline constexpr double kFinishColumnWidths[18] = {2.25,  8.25, 13.25, 13.25, 13.25, 13.25, 2.25,  2.25,  2.25,
                                                   2.25,  2.25, 2.25,  2.25,  2.25,  2.25,  13.25, 13.25, 13.25};
inline constexpr double kEstimateColumnWidths[9] = {7.5, 2, 2.5, 13.5, 4, 2.5, 5.5, 6.5, 2.5};

inline const QString kGothic = QStringLiteral("ＭＳ ゴシック");
inline const QString kMincho = QStringLiteral("ＭＳ 明朝");
inline const QString kRef = QStringLiteral("あ");

inline void setFont(platform::Canvas& c, const QString& name, double points, bool bold)
{
    platform::StdFont f = c.Font();
    f.Name = name;
    f.Size = points;
    f.Bold = bold;
    c.setFont(f);
}

inline void printAt(platform::Canvas& c, const QString& text, double x, double y)
{
    if (text.isEmpty())
        return;
    c.setCurrentX(x);
    c.setCurrentY(y);
    c.Print(text, false);
}

inline void printCentred(platform::Canvas& c, const QString& text, double left, double right, double y)
{
    printAt(c, text, (left + right - c.TextWidth(text)) / 2, y);
}

inline void printRight(platform::Canvas& c, const QString& text, double right, double y)
{
    printAt(c, text, right - c.TextWidth(text), y);
}

// Prints `text` from x so that it ends before `right`: a text too long for
// its column is drawn in a smaller font (down to half its size, centred on
// the line) and, when even that is too long, cut short with "…".
inline void printFitted(platform::Canvas& c, const QString& text, double x, double right, double y)
{
    const double room = right - x;
    const double wide = c.TextWidth(text);
    if (text.isEmpty() || wide <= room || room <= 0) {
        printAt(c, text, x, y);
        return;
    }
    const platform::StdFont font = c.Font();
    const double height = c.TextHeight(text);
    platform::StdFont small = font;
    small.Size = std::max(font.Size * room / wide, font.Size / 2);
    c.setFont(small);
    // Sizes go in whole pixels on screen: measured again until it fits.
    while (c.TextWidth(text) > room && small.Size - 0.25 >= font.Size / 2) {
        small.Size -= 0.25;
        c.setFont(small);
    }
    QString shown = text;
    while (shown.size() > 1 && c.TextWidth(shown) > room)
        shown = shown.left(shown.size() - 2) + QStringLiteral("…");
    printAt(c, shown, x, y + (height - c.TextHeight(shown)) / 2);
    c.setFont(font);
}

// Pen widths: 2 and 1 pixels on screen; 0.1 and 0.05 mm on a printer, odd.
inline int penOf(platform::Canvas& c, double mm, int screen)
{
    if (!c.isPrinter())
        return screen;
    try {
        return vb::CInt(c.ScaleX(mm, platform::vbMillimeters)) | 1;
    } catch (const vb::RuntimeError&) {
        return 1;
    }
}
inline int thickPen(platform::Canvas& c) { return penOf(c, 0.1, 2); }
inline int thinPen(platform::Canvas& c) { return penOf(c, 0.05, 1); }

} // namespace FinishDraw
