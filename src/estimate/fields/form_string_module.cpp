#include "estimate/fields/form_string_module.h"

#include <cmath>

#include "plan/geometry/plan_geometry.h"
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

void OffsetVertexPoint(PlanPoint a, PlanPoint v, PlanPoint b, double s, PlanPoint& out)
{
    const double bx = double(b.x) - v.x, by = double(b.y) - v.y;
    const double ax = double(a.x) - v.x, ay = double(a.y) - v.y;
    const double lb = std::hypot(bx, by), la = std::hypot(ax, ay);
    if (lb == 0 || la == 0)
        throw vb::RuntimeError(vb::ErrDivisionByZero);
    const double ux = bx / lb, uy = by / lb;
    const double c = (ax * bx + ay * by) / (la * lb);
    double e = std::fabs(c) > 0.999 ? 0.0 : s / std::sqrt((1 - c) / (1 + c));
    if (bx * ay - by * ax >= 0)
        e = -e;
    out = {RoundToLong(v.x + s * uy + e * ux), RoundToLong(v.y - s * ux + e * uy)};
}
} // namespace FormStringModule
