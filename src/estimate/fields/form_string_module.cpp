/*
 * Helpers for texts and corner points on sheets: a kept field text, comma splitting, compass names
 * and offset corners. The kept text is one value for the whole program, so each SetFieldCodeValue
 * replaces the last.
 */
#include "estimate/fields/form_string_module.h"

#include <cmath>

#include "plan/geometry/plan_geometry.h"
#include "plan/model/drawing_reset.h"
#include "platform/vb/error.h"

namespace FormStringModule {
namespace {
QString gFieldCodeR;
} // namespace

QString SetFieldCodeValue(const QString& text)
{
    gFieldCodeR = text;
    return gFieldCodeR;
}

QString GetFieldCodeValue() { return gFieldCodeR; }

QStringList SplitFields(const QString& text)
{
    QStringList fields = text.split(QLatin1Char(','));
    // split() returns at least one field, so last() is valid even for an empty text.
    if (fields.last().isEmpty())
        fields.removeLast();
    return fields;
}

QString GetDirectionName(int16_t angle, const QString& suffix)
{
    const float corrected = float(360 - int32_t(angle)) + gNorthAngle;
    // An angle beyond any whole number names no side.
    if (!std::isfinite(corrected) || std::fabs(corrected) > 2.0e9f)
        return suffix;
    const int64_t rounded = int64_t(std::nearbyint(double(corrected)));   // halves to even
    // With a north angle of 0, view angle 90 gives 270 and thus 西.
    switch (rounded % 360) {
    case 0: return QStringLiteral("南") + suffix;
    case 90: return QStringLiteral("東") + suffix;
    case 180: return QStringLiteral("北") + suffix;
    case 270: return QStringLiteral("西") + suffix;
    default: return suffix;
    }
}

void OffsetVertexPoint(PlanPoint a, PlanPoint v, PlanPoint b, double s, PlanPoint& out)
{
    const double bx = double(b.x) - v.x, by = double(b.y) - v.y;
    const double ax = double(a.x) - v.x, ay = double(a.y) - v.y;
    const double lb = std::hypot(bx, by), la = std::hypot(ax, ay);
    if (lb == 0 || la == 0)
        throw vb::RuntimeError(vb::ErrDivisionByZero);
    const double ux = bx / lb, uy = by / lb;
    // c is the cosine of the corner angle and the root is the tangent of its half. For a (0,0), v
    // (10,0), b (10,10) and s = 1, c is 0, e becomes -1 and the result is (11,-1).
    const double c = (ax * bx + ay * by) / (la * lb);
    double e = std::fabs(c) > 0.999 ? 0.0 : s / std::sqrt((1 - c) / (1 + c));
    if (bx * ay - by * ax >= 0)
        e = -e;
    out = {RoundToLong(v.x + s * uy + e * ux), RoundToLong(v.y - s * ux + e * uy)};
}
} // namespace FormStringModule
