/*
 * Draws single dimension lines on a plan and the levelled dimension records held by CADModule.
 * LayoutSunpouLine turns three points into line ends, text and angle without drawing, though it
 * may change the canvas's font size; DrawSunpouLine draws from that layout, and DrawSunpouElement
 * feeds it a stored element. DrawCadSunpou stands apart: it rotates and scales a record's
 * positions itself and draws straight on the device context, level by level.
 */
#include "elements/structure/dimensions/sunpou_module.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include <QRegularExpression>

#include "estimate/fields/form_string_module.h"
#include "plan/draw/draw_handover.h"
#include "plan/draw/labels.h"
#include "plan/draw/line_ends.h"
#include "plan/draw/plan_draw.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/geometry/view_mapping.h"
#include "plan/model/object_store.h"
#include "platform/draw/canvas.h"
#include "platform/draw/fonts.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "sheets/document/cad_module.h"

namespace SunpouModule {

namespace {

constexpr double kPi = 3.14159265358979323846;

int16_t round16(double v)
{
    return int16_t(std::clamp<int32_t>(RoundToLong(v), INT16_MIN, INT16_MAX));
}

// Whole hundredths cut off, no trailing zeros: 1000.556 -> "1000.55".
QString lengthText(double len)
{
    // The two fixed decimals matter for the trimming: 1000.00 loses only .00, while a bare 1000
    // would lose its own zeros and become 1.
    const double hundredths = std::trunc(len * 100.0);
    return QString::number(hundredths / 100.0, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}


// Plan position to device pixels of the canvas.
PlanPoint toPixels(platform::Canvas& c, double x, double y)
{
    // ScaleX and ScaleY convert lengths, not positions, so the origin of the scale is taken off
    // first.
    return {RoundToLong(c.ScaleX(x - c.ScaleLeft(), platform::vbUser, platform::vbPixels)),
            RoundToLong(c.ScaleY(y - c.ScaleTop(), platform::vbUser, platform::vbPixels))};
}

} // namespace

// ---- drawing ---------------------------------------------------------------------

SunpouLayout LayoutSunpouLine(platform::Canvas& canvas, PlanPoint p1, PlanPoint p2, PlanPoint p3, const QString& text,
                              int16_t sizeMode, int16_t textRow)
{
    SunpouLayout L;
    PlanVec u;
    double len = 0;
    CommonETCModule::VectorAndLength(p1, p2, u, len);
    // Points this close give no direction. Callers must test drawn before they use the layout.
    if (len < 0.0001)
        return L;
    L.drawn = true;
    L.text = text.isEmpty() ? lengthText(len) : text;
    if (sizeMode == -1) {
        L.fontSize = RoundToLong(canvas.Font().Size);
    } else {
        // The text height follows the plan's scale, but never falls below 1 point. The size must
        // be on the canvas before the text is measured below.
        L.fontSize = std::max<int32_t>(1, RoundToLong(canvas.ScaleX(282, platform::vbUser, platform::vbPoints)));
        canvas.Font().Size = L.fontSize;
    }
    // a is the place of p3 along the line, c its signed distance from it. For p1 (0, 0), p2 (3640,
    // 0) and p3 (1000, -1200) they are 1000 and -1200.
    const double dx = double(p3.x) - p1.x, dy = double(p3.y) - p1.y;
    const int32_t a = RoundToLong(dy * u.y + dx * u.x);
    int32_t c = RoundToLong(-u.y * dx + u.x * dy);
    int32_t th = RoundToLong(canvas.TextHeight(L.text));
    int32_t tw = RoundToLong(canvas.TextWidth(L.text));
    L.textWidth = tw;
    L.textHeight = th;
    double angle;
    // Keeps the text readable whichever end was given first: (1, 0) and (-1, 0) get the same
    // angle. In the reversed case the text runs against u, so both its measures change sign.
    if (u.y < -std::fabs(u.x) || (u.x > 0 && std::fabs(u.y) <= u.x)) {
        angle = CommonETCModule::Atan2(u.x, -u.y);
    } else {
        th = -th;
        tw = -tw;
        angle = CommonETCModule::Atan2(-u.x, u.y);
    }
    L.escapement = RoundToLong(angle * 1800.0 / kPi);
    // The text is centred on p3's place along the line, not on the middle of the span. In the
    // example a text height of 200 and row 0 give k = -1400; each further row adds one height.
    const double w = a - tw / 2.0, k = c - double(th) * (textRow + 1);
    L.textPos = {RoundToLong(p1.x + w * u.x - k * u.y), RoundToLong(p1.y + w * u.y + k * u.x)};
    // Turns n towards p3, so that c - 500 lies on the way back to the measured line. It must
    // follow textPos, which needs the signed c and the unturned u. In the example A becomes (0,
    // -700) and D1 (0, -1200).
    if (c < 0) {
        u = {-u.x, -u.y};
        c = -c;
    }
    const PlanVec n{-u.y, u.x};
    const auto at = [&](PlanPoint p, double d) { return PlanPoint{RoundToLong(p.x + d * n.x), RoundToLong(p.y + d * n.y)}; };
    L.A = at(p1, c - 500);
    L.C = at(p2, c - 500);
    L.D1 = at(p1, c);
    L.D2 = at(p2, c);
    return L;
}

void DrawSunpouLine(platform::Canvas& canvas, PlanPoint p1, PlanPoint p2, PlanPoint p3, const QString& text,
                    int16_t sizeMode, int16_t textRow)
{
    if (CommonModule::DistanceD(p1, p2) < 0.0001)
        return;
    // Set before the layout, so the value is passed on even if the layout then fails; 3640.9 gives
    // 3640.
    FormStringModule::SetFieldCodeValue(
        QString::number(static_cast<long long>(std::trunc(CommonModule::DistanceD(p1, p2)))));
    SunpouLayout L;
    try {
        L = LayoutSunpouLine(canvas, p1, p2, p3, text, sizeMode, textRow);
    } catch (const vb::RuntimeError&) {
        return;   // a surface without a scale: nothing to draw on
    }
    if (!L.drawn)
        return;
    canvas.setDrawStyle(platform::vbSolid);
    canvas.setDrawWidth(1);
    LineModule::DrawLineWithEnds(canvas, L.A.x, L.A.y, L.D1.x, L.D1.y, 0, 0);
    LineModule::DrawLineWithEnds(canvas, L.C.x, L.C.y, L.D2.x, L.D2.y, 0, 0);
    LineModule::DrawLineWithEnds(canvas, L.D1.x, L.D1.y, L.D2.x, L.D2.y, 1, 1);
    const PlanPoint px = toPixels(canvas, L.textPos.x, L.textPos.y);
    const int32_t size = RoundToLong(canvas.ScaleX(L.fontSize, platform::vbPoints, platform::vbPixels));
    DrawRotatedText(canvas, size, px.x, px.y, L.text, L.escapement, -1);
}

void DrawSunpouElement(platform::Canvas& canvas, int16_t node)
{
    const DrawNode* d = gDrawNode.find(node);
    if (!d)
        return;
    // Red sits in the lowest byte of a colour, so selected elements are red.
    const int32_t colour = (d->Kind & KindFlag::Selected) ? 0x0000FF : 0;
    // Comes before the record and the points are tested, so it also runs for nodes that are then
    // not drawn.
    NotifySymbolHandOver("SunpouModule::DrawSunpouElement", canvas, colour);
    canvas.setForeColor(uint32_t(colour));
    canvas.setDrawStyle(platform::vbSolid);
    canvas.setDrawWidth(1);
    const SunpouRec* r = gSunpouRec.find(d->RecIndex);
    if (!r || d->PointCount < 3 || d->Points.size() < 3)
        return;
    DrawSunpouLine(canvas, d->Points[0], d->Points[1], d->Points[2], r->Text, r->SizeMode, r->TextRow);
}

void DrawCadSunpou(platform::Canvas& canvas, int32_t record, float kx, int16_t highlight, float scale)
{
    // The record's fields as the drawing reads them: the segments' first
    // values are positions in millimetres, their second values the outermost
    // level each takes part in; the value is the highest level.
    struct Entry {
        double Pos = 0;
        int16_t Row = 0;
    };
    const CADModule::CadDimRec* rec =
        record >= 0 && record < CADModule::gCadDimHead.Count ? CADModule::gCadDim.find(record) : nullptr;
    if (!rec || rec->SegCount <= 0)
        return;
    struct {
        int32_t OriginX, OriginY;
        std::vector<Entry> Entries;
        double Angle;
        int32_t MaxRow;
        float Scale;
    } e{rec->x, rec->y, {}, double(rec->Direction), rec->Value, scale * CADModule::DimLengthFactor(*rec)};
    for (int32_t k = 0; k < rec->SegCount && rec->Segs.inRange(k); ++k)
        e.Entries.push_back({double(rec->Segs[k].A), int16_t(std::clamp<int32_t>(rec->Segs[k].B, -32768, 32767))});
    const std::size_t count = e.Entries.size();
    if (count == 0)
        return;
    const float zoom = kx;
    const int16_t selected = highlight;
    const uint32_t colour = selected ? 0x0000FFu : 0u;
    const double cosA = std::cos(double(e.Angle)), sinA = std::sin(double(e.Angle));
    const int32_t esc = std::fabs(cosA) < 0.0001 ? 900 : 0;
    const int mode = canvas.ScaleMode();
    int32_t R = 0, H = 0, C = 0;
    try {
        // A surface without a scale draws nothing.
        R = RoundToLong(canvas.ScaleX(25, mode, platform::vbPixels));
        // With a zoom of 0 the font keeps its size instead of dividing by zero.
        if (zoom != 0)
            canvas.Font().Size = 6.0 / zoom;
        // H and C play the same part as in DrawSunpouChain, but in pixels. These conversions come
        // before anything is selected into the device context, so the return below has nothing to
        // put back.
        H = -RoundToLong(canvas.ScaleY(canvas.TextHeight(QStringLiteral("0")), mode, platform::vbPixels));
        C = round16(-canvas.ScaleX(double(RoundToLong(canvas.TextWidth(QStringLiteral("0"))) / 2), mode,
                                   platform::vbPixels));
    } catch (const vb::RuntimeError&) {
        return;
    }
    platform::Dc& dc = canvas.hDC();
    const platform::LogFont oldFont = dc.SelectFont(DimensionFont(std::abs(H), esc));
    const platform::COLORREF oldText = dc.SetTextColor(colour);
    const platform::Brush oldBrush = dc.SelectBrush(platform::CreateSolidBrush(colour));
    const bool pushed = CommonModule::PushPen(dc, platform::PS_SOLID, int32_t(colour), 1);
    if (sinA > 0 || cosA < 0) {
        H = -H;
        C = -C;
    }
    const double mmToTwips = 1440.0 / 25.4;
    // Takes a along the dimension and b across it in millimetres; at scale 1 and angle 0, 100 mm
    // lie 5669 twips from the origin.
    const auto map = [&](double a, double b) {
        const double X = RoundToLong(e.OriginX + (a * e.Scale * cosA - b * e.Scale * sinA) * mmToTwips);
        const double Y = RoundToLong(e.OriginY + (a * e.Scale * sinA + b * e.Scale * cosA) * mmToTwips);
        return PlanPoint{RoundToLong(canvas.ScaleX(X - canvas.ScaleLeft(), mode, platform::vbPixels)),
                         RoundToLong(canvas.ScaleY(Y - canvas.ScaleTop(), mode, platform::vbPixels))};
    };
    const auto line = [&](PlanPoint p, PlanPoint q) {
        dc.MoveToEx(p.x, p.y);
        dc.LineTo(q.x, q.y);
    };
    const auto dot = [&](PlanPoint p) { dc.Ellipse(p.x - R, p.y - R, p.x + R + 1, p.y + R + 1); };
    const bool printer = canvas.isPrinter();
    // row[n] is the next level position n joins, link[n] the position its last drawn span started
    // from.
    std::vector<int16_t> row(count), link(count, -1);
    for (std::size_t n = 0; n < count; ++n)
        row[n] = e.Entries[n].Row;
    // Level 0 lies farthest out, and a position joins at its own Row and every later level.
    // Positions 0, 910, 3640 with rows 0, 1, 0 and MaxRow 1 give 3640 at a distance of 1000, then
    // 910 and 2730 at 500.
    for (int32_t m = 0; m <= e.MaxRow; ++m) {
        int32_t prev = -1;
        for (std::size_t n = 0; n < count; ++n) {
            const double posN = e.Entries[n].Pos;
            if (selected) {
                if (CommonModule::PushPen(dc, platform::PS_DOT, int32_t(colour), 1)) {
                    line(map(posN, 0), map(posN, -(double(e.MaxRow) + 1) * 500));
                    CommonModule::PopPen(dc);
                }
            }
            if (row[n] != m)
                continue;
            // A span already drawn farther out from the same neighbour is not repeated: two
            // positions of row 0 alone are dimensioned once, on level 0.
            if (prev != -1 && link[n] != prev) {
                // Rounding before subtracting makes the figures of a level add up: 0, 910.4 and
                // 1820.6 give 910 and 911, together 1821.
                const double pp = RoundToLong(e.Entries[std::size_t(prev)].Pos), pn = RoundToLong(posN);
                const double d = (double(e.MaxRow) - m + 1) * 500;
                const PlanPoint P0 = map(pp, 0), P1 = map(pp, -d), P2 = map(pn, 0), P3 = map(pn, -d);
                line(P0, P1);
                dot(P1);
                line(P2, P3);
                dot(P3);
                line(P1, P3);
                const int32_t v = std::abs(RoundToLong(pn - pp));
                const QString t = vb::Format(v, QStringLiteral("###,###,###")).replace(QLatin1Char(','), QLatin1Char('.'));
                const int32_t L = int32_t(t.size());
                const int16_t F = round16(cosA * L * C - sinA * H), N = round16(sinA * L * C + cosA * H);
                const int32_t tx = RoundToLong((P1.x + P3.x) / 2.0 + F), ty = RoundToLong((P1.y + P3.y) / 2.0 + N);
                // In other draw modes the figures are left out, though the lines and dots are
                // still drawn.
                if (canvas.DrawMode() == 13) {
                    if (printer && std::fabs(sinA) > 0.001)
                        DrawRotatedText(canvas, std::abs(H), tx, ty, t, 900, -1);
                    else
                        dc.TextOut(tx, ty, t);
                }
                link[n] = int16_t(prev);
            }
            prev = int32_t(n);
            ++row[n];
        }
    }
    // Popped only if the push at the start succeeded, so that pushes and pops stay paired.
    if (pushed)
        CommonModule::PopPen(dc);
    dc.SelectBrush(oldBrush);
    dc.SetTextColor(oldText);
    dc.SelectFont(oldFont);
}

} // namespace SunpouModule
