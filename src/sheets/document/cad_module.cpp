/*
 * Lays out multi-line text inside a box and projects points onto lines. Measuring is kept apart
 * from placing, so one MeasuredText can serve many boxes; PlaceTextAt runs both steps for a single
 * use.
 */
#include "sheets/document/cad_module.h"

#include <cmath>

#include <QStringList>

#include "plan/geometry/plan_geometry.h"
#include "platform/draw/canvas.h"

namespace CADModule {

void MeasureText(platform::Canvas& canvas, const QString& text, MeasuredText& out)
{
    if (text.contains(QLatin1Char('\n')))
        out.lines = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
    else
        out.lines = QStringList{text};
    out.widths.clear();
    out.heights.clear();
    out.total = 0;
    for (const QString& l : out.lines) {
        // An empty line is measured as a space so that it still takes up a line's height.
        const double h = canvas.TextHeight(l.isEmpty() ? QStringLiteral(" ") : l);
        out.heights.push_back(h);
        out.widths.push_back(canvas.TextWidth(l));
        out.total += h;
    }
}

void PlaceMeasuredText(const MeasuredText& text, PlanPoint p1, PlanPoint p2, int16_t align, platform::COLORREF colour,
                       std::vector<platform::Canvas::TextPiece>& out)
{
    const int h = align & 3;
    // Halves round to even, so align 12 (1.5) gives 2. Align 10 gives v = 1 and h = 2: top,
    // centred.
    const int v = int(std::nearbyint(align / 8.0)) & 3;
    const double x1 = std::min(p1.x, p2.x), x2 = std::max(p1.x, p2.x);
    const double y1 = std::min(p1.y, p2.y), y2 = std::max(p1.y, p2.y);
    // In a box from 0 to 100 with total 20, text starts at 0, 80 or 40. Text taller than the box
    // is not clipped.
    double y = v == 1 ? y1 : v == 2 ? y2 - text.total : (y1 + y2 - text.total) / 2;
    for (int i = 0; i < text.lines.size(); ++i) {
        const double w = text.widths[size_t(i)];
        const double x = h == 1 ? x2 - w : h == 2 ? (x1 + x2 - w) / 2 : x1;
        out.push_back({text.lines[i], x, y, colour});
        y += text.heights[size_t(i)];
    }
}

void PlaceTextAt(platform::Canvas& canvas, const QString& text, PlanPoint p1, PlanPoint p2, int16_t align,
                 platform::COLORREF colour, std::vector<platform::Canvas::TextPiece>& out)
{
    MeasuredText m;
    MeasureText(canvas, text, m);
    PlaceMeasuredText(m, p1, p2, align, colour, out);
}

void ProjectPointOnLineEq(PlanPoint& p, double a, double b, double c)
{
    const double den = a * a + b * b;
    // Written as a negation so that a NaN also returns here.
    if (!(den > 0))
        return;
    // For a=1, b=0, c=-10 and p=(13, 4), t is 3 and p becomes (10, 4).
    const double t = (a * p.x + b * p.y + c) / den;
    p = {RoundToLong(p.x - a * t), RoundToLong(p.y - b * t)};
}

} // namespace CADModule
