#include "plan/geometry/arcs.h"

#include <cmath>

#include <QPointF>

#include "platform/draw/canvas.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"

namespace Geom2Module {

namespace {

int32_t checkedDiff(int32_t a, int32_t b)
{
    const int64_t d = int64_t(a) - b;
    if (d < INT32_MIN || d > INT32_MAX)
        throw vb::RuntimeError(vb::ErrOverflow);
    return int32_t(d);
}

// Foot of the perpendicular from p to the line a-b, to whole mm; a vertical
// line only sets x, a horizontal one only y.
PlanPoint projectOnLine(PlanPoint p, PlanPoint a, PlanPoint b)
{
    if (a.x == b.x) {
        p.x = a.x;
        return p;
    }
    if (a.y == b.y) {
        p.y = a.y;
        return p;
    }
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double t = ((double(p.x) - a.x) * dx + (double(p.y) - a.y) * dy) / (dx * dx + dy * dy);
    return {vb::CLng(a.x + t * dx), vb::CLng(a.y + t * dy)};
}

} // namespace

bool ArcFromChord(PlanPoint P, PlanPoint Q, float b, PlanPoint& centre, float& radius)
{
    const double dx = checkedDiff(Q.x, P.x), dy = checkedDiff(Q.y, P.y);
    const double c = std::sqrt(dx * dx + dy * dy);
    if (std::fabs(b) < 0.0001f || c < 0.0001)
        return false;
    const double nx = -dy / c, ny = dx / c;
    const float R = float(((c / 2) * (c / 2) + double(b) * b) / (2 * std::fabs(double(b))));
    const int64_t sx = int64_t(P.x) + Q.x, sy = int64_t(P.y) + Q.y;
    const int32_t mx = vb::CLng(double(sx) / 2), my = vb::CLng(double(sy) / 2);
    const double t = b >= 0 ? double(b) - R : double(b) + R;
    centre = {vb::CLng(mx + t * nx), vb::CLng(my + t * ny)};
    radius = R;
    return true;
}

void DrawChordArc(platform::Canvas& canvas, PlanPoint P, PlanPoint Q, float b)
{
    // Scale units per device pixel, from the canvas's own mapping, so the arc
    // lands where the canvas draws its lines on a picture box, an image or paper.
    const QPointF o = canvas.toPixel(canvas.ScaleLeft(), canvas.ScaleTop());
    const QPointF e = canvas.toPixel(canvas.ScaleLeft() + canvas.ScaleWidth(), canvas.ScaleTop() + canvas.ScaleHeight());
    if (!(std::fabs(e.x() - o.x()) >= 1) || !(std::fabs(e.y() - o.y()) >= 1))
        return;
    const float kx = float(canvas.ScaleWidth() / (e.x() - o.x()));
    const float ky = float(canvas.ScaleHeight() / (e.y() - o.y()));
    if (!(std::fabs(kx) > 0) || !(std::fabs(ky) > 0))
        return;
    const PlanPoint p{vb::CLng((P.x - canvas.ScaleLeft()) / kx + o.x()), vb::CLng((P.y - canvas.ScaleTop()) / ky + o.y())};
    const PlanPoint q{vb::CLng((Q.x - canvas.ScaleLeft()) / kx + o.x()), vb::CLng((Q.y - canvas.ScaleTop()) / ky + o.y())};
    PlanPoint centre{0, 0};
    float r = 0;
    if (!ArcFromChord(p, q, b / kx, centre, r))
        return; // centre and radius 0: an empty box, nothing drawn
    const int32_t left = vb::CLng(centre.x - double(r)), top = vb::CLng(centre.y - double(r));
    const int32_t right = vb::CLng(centre.x + double(r)), bottom = vb::CLng(centre.y + double(r));
    platform::Dc& dc = canvas.hDC();
    if (b > 0)
        dc.Arc(left, top, right, bottom, p.x, p.y, q.x, q.y);
    else
        dc.Arc(left, top, right, bottom, q.x, q.y, p.x, p.y);
}

void DrawArcPolygon(platform::Canvas& canvas, const ArcOutline& o)
{
    const int n = std::min<int>(o.Count < 0 ? 0 : o.Count, int(std::min(o.Points.size(), o.Flags.size())));
    for (int c = 0; c < n; ++c) {
        const int b = c == 0 ? n - 1 : c - 1;
        const int d = (c + 1) % n;
        if (o.Flags[c] > 0) {
            const PlanPoint F = projectOnLine(o.Points[c], o.Points[b], o.Points[d]);
            const double dx = double(o.Points[c].x) - F.x, dy = double(o.Points[c].y) - F.y;
            const double hgt = std::sqrt(dx * dx + dy * dy);
            DrawChordArc(canvas, o.Points[b], o.Points[d], float(-hgt));
        } else if (o.Flags[b] == 0) {
            canvas.Line(o.Points[b].x, o.Points[b].y, o.Points[c].x, o.Points[c].y);
        }
    }
    // Drawing on a picture box already schedules its repaint.
}

} // namespace Geom2Module
