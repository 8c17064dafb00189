#include "sheets/document/cad_module.h"

#include <cmath>

#include <QStringList>
#include <QVarLengthArray>

#include "plan/geometry/plan_geometry.h"
#include "platform/draw/canvas.h"

namespace CADModule {

void PlaceTextAt(platform::Canvas& canvas, const QString& text, PlanPoint p1, PlanPoint p2, int16_t align,
                 platform::COLORREF colour, std::vector<platform::Canvas::TextPiece>& out)
{
    const QStringList lines = text.contains(QLatin1Char('\n'))
                                  ? QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'))
                                  : QStringList{text};
    double total = 0;
    QVarLengthArray<double, 4> heights;
    for (const QString& l : lines) {
        const double h = canvas.TextHeight(l.isEmpty() ? QStringLiteral(" ") : l);
        heights.append(h);
        total += h;
    }
    const int h = align & 3;
    const int v = int(std::nearbyint(align / 8.0)) & 3;
    const double x1 = std::min(p1.x, p2.x), x2 = std::max(p1.x, p2.x);
    const double y1 = std::min(p1.y, p2.y), y2 = std::max(p1.y, p2.y);
    double y = v == 1 ? y1 : v == 2 ? y2 - total : (y1 + y2 - total) / 2;
    for (int i = 0; i < lines.size(); ++i) {
        const double w = canvas.TextWidth(lines[i]);
        const double x = h == 1 ? x2 - w : h == 2 ? (x1 + x2 - w) / 2 : x1;
        out.push_back({lines[i], x, y, colour});
        y += heights[i];
    }
}

void DrawTextAt(platform::Canvas& canvas, const QString& text, PlanPoint p1, PlanPoint p2, int16_t align,
                double& outX, double& outY)
{
    std::vector<platform::Canvas::TextPiece> lines;
    PlaceTextAt(canvas, text, p1, p2, align, canvas.ForeColor(), lines);
    for (const auto& l : lines) {
        canvas.setCurrentX(l.x);
        canvas.setCurrentY(l.y);
        canvas.Print(l.text, false);
    }
    outX = canvas.CurrentX();
    outY = canvas.CurrentY();
}

void ProjectPointOnLineEq(PlanPoint& p, double a, double b, double c)
{
    const double den = a * a + b * b;
    if (!(den > 0))
        return;
    const double t = (a * p.x + b * p.y + c) / den;
    p = {RoundToLong(p.x - a * t), RoundToLong(p.y - b * t)};
}

} // namespace CADModule
