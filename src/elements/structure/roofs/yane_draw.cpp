// Plan symbols of dormers, chimneys and roof windows, and the dormer preview
// of the roof palette.
#include <cmath>
#include <vector>

#include "elements/structure/roofs/yane_module.h"
#include "plan/draw/draw_handover.h"
#include "plan/draw/plan_draw.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/kind_records.h"
#include "platform/draw/canvas.h"

namespace YaneModule {

namespace {

using platform::GdiPoint;

constexpr vb::COLORREF kWhite = 0xFFFFFF;

// Local symbol frame: x along the base line from its first point, y to its
// right on the screen; device points of the target.
struct Frame {
    double x0 = 0, y0 = 0, c = 0, s = 0;

    GdiPoint at(double u, double v) const
    {
        return GdiPoint{RoundToLong(RoundToLong(u) * c - RoundToLong(v) * s + x0),
                        RoundToLong(RoundToLong(u) * s + RoundToLong(v) * c + y0)};
    }
};

bool makeFrame(platform::Canvas& target, PlanPoint p1, PlanPoint p2, Frame& f)
{
    const double dx = double(p2.x) - p1.x, dy = double(p2.y) - p1.y;
    const double L = std::hypot(dx, dy);
    if (L < 0.001)
        return false;
    double r;
    if (dynamic_cast<platform::DeviceCanvas*>(&target)) {
        r = gViewScaleX;   // the printer draws at the plan's view scale
    } else {
        const QPointF far = target.toPixel(target.ScaleLeft() + target.ScaleWidth(), target.ScaleTop());
        r = far.x() != 0 ? target.ScaleWidth() / far.x() : 0;
    }
    if (!std::isfinite(r) || r == 0)
        return false;
    f.x0 = RoundToLong((p1.x - target.ScaleLeft()) / r);
    f.y0 = RoundToLong((p1.y - target.ScaleTop()) / r);
    f.c = dx / L / r;
    f.s = dy / L / r;
    return true;
}

// One path of figures, stroked in the colour and filled white; with
// strokeOnly the open polylines are only stroked.
void drawFigures(platform::Canvas& target, const Frame& f, const std::vector<std::vector<std::pair<double, double>>>& figs,
                 int32_t colour, bool strokeOnly = false)
{
    target.setForeColor(vb::COLORREF(colour) & 0xFFFFFF);
    platform::Dc& dc = target.hDC();
    dc.BeginPath();
    for (const auto& fig : figs) {
        std::vector<GdiPoint> pts;
        for (const auto& [u, v] : fig)
            pts.push_back(f.at(u, v));
        dc.Polyline(pts.data(), int(pts.size()));
    }
    dc.EndPath();
    const platform::Brush previous = dc.SelectBrush(platform::CreateSolidBrush(kWhite));
    if (strokeOnly)
        dc.StrokePath();
    else
        dc.StrokeAndFillPath();
    dc.AbortPath();
    dc.SelectBrush(previous);
}

} // namespace

void DrawDouma(platform::Canvas& canvas, PlanPoint& p1, PlanPoint& p2, DoumaRec& rec, int32_t& colour)
{
    NotifySymbolHandOver("YaneModule::DrawDouma", canvas, colour);
    Frame f;
    if (!makeFrame(canvas, p1, p2, f))
        return;
    const double w = rec.Value3, H = rec.Value2, t = rec.Single1;   // width, front height, plane pitch
    const double R = w / 2 * rec.Single2 / 10;                        // rise of the dormer's own roof
    double D = rec.DoumaType == 2 ? H : (t != 0 ? (H + R) / t : H + R);
    if (D < 0.01)
        D = w;
    if (rec.DoumaType == 2)
        drawFigures(canvas, f, {{{0, 0}, {0, D}, {w, D}, {w, 0}}}, colour);
    else if (H < 1)
        drawFigures(canvas, f, {{{0, 0}, {w / 2, D}, {w, 0}}, {{w / 2, 0}, {w / 2, D}, {w, 0}}}, colour);
    else {
        const double G = t != 0 ? H / t : H;
        drawFigures(canvas, f, {{{0, 0}, {0, G}, {w / 2, D}, {w / 2, 0}}, {{w / 2, 0}, {w / 2, D}, {w, G}, {w, 0}}},
                    colour);
    }
}

void DrawEntotu(platform::Canvas& canvas, PlanPoint& p1, PlanPoint& p2, EntotuRec& rec, int32_t& colour)
{
    NotifySymbolHandOver("YaneModule::DrawEntotu", canvas, colour);
    Frame f;
    if (!makeFrame(canvas, p1, p2, f))
        return;
    const double S = rec.Size, Q = S / 4;
    // Alternate filling leaves the flue square open.
    drawFigures(canvas, f, {{{0, 0}, {0, S}, {S, S}, {S, 0}}, {{Q, Q}, {Q, S - Q}, {S - Q, S - Q}, {S - Q, Q}}},
                colour);
}

void DrawRoofWindow(platform::Canvas& canvas, PlanPoint& p1, PlanPoint& p2, RoofWindRec& rec, int32_t& colour,
                    RoofWindTextRec&)
{
    NotifySymbolHandOver("YaneModule::DrawRoofWindow", canvas, colour);
    Frame f;
    if (!makeFrame(canvas, p1, p2, f))
        return;
    const double w = rec.Value1;                                            // width along the base line
    const double g = rec.Value2 / std::sqrt(double(rec.Single1) * rec.Single1 + 1);   // depth seen from above
    drawFigures(canvas, f, {{{0, 0}, {0, g}, {w, g}, {w, 0}}}, colour, canvas.DrawStyle() == 2);
}

void DrawDoumaPreview(platform::Canvas& box, float pitch, int32_t height, int32_t width, int32_t colour)
{
    const double w = width, H = height;
    const double R = RoundToLong(w / 2 * pitch / 10);
    const double pw = box.Width() / box.TwipsPerPixel() - 4, ph = box.Height() / box.TwipsPerPixel() - 4;
    if (!(pw > 0) || !(ph > 0))
        return;
    const double f = std::max(w / pw, (R + H) / ph) + 1;
    box.setScaleWidth(f * pw);
    box.setScaleHeight(-f * ph);
    box.setScaleLeft(-box.ScaleWidth() / 2);
    box.setScaleTop(-box.ScaleHeight() / 2 + (R + H) / 2);
    const vb::COLORREF k = vb::COLORREF(colour) & 0xFFFFFF;
    box.Line(-w / 2, 0, -w / 2, H, k);
    box.LineTo(0, H + R, k);
    box.LineTo(w / 2, H, k);
    box.LineTo(w / 2, 0, k);
    box.LineTo(-w / 2, 0, k);
}

} // namespace YaneModule
