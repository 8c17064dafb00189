/*
 * Draws a storey's walls, fitting symbols and circled marks onto a page, and derives the texts
 * those marks show. DrawTateguPlan runs three passes in a fixed order: DrawWalls strokes the
 * bands, the symbol pass draws over them or blanks openings, and the mark pass writes on top. The
 * passes share the scale from SetSheetScale, which must fit the target before drawing starts, and
 * the node from SetHighlightIndex. The symbols themselves come from TateguModule, which reads the
 * global view scales on printers, so these are swapped for the sheet's scale and put back
 * afterwards.
 */
#include "elements/fittings/tategu_list_module.h"

#include <cmath>
#include <algorithm>
#include <limits>

#include "program/program_globals.h"
#include "elements/fittings/tategu_module.h"
#include "plan/draw/plan_draw.h"
#include "plan/geometry/view_mapping.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/storeys.h"
#include "platform/draw/canvas.h"
#include "platform/vb/numeric.h"

using platform::GdiPoint;

namespace TateguListModule {
namespace {

int16_t gHighlight = -1;
double gRatioX = 27.0, gRatioY = 27.0;

constexpr platform::COLORREF kGrey = 0xA0A0A0;   // RGB(160, 160, 160)
constexpr platform::COLORREF kWhite = 0xFFFFFF;

// Halves go to the even neighbour, NaN to 0, and values beyond 32 bits to the nearest limit, which
// keeps the cast defined.
int32_t R(double v)
{
    const double r = vb::RoundEven(v);
    if (!(r == r))
        return 0;
    if (r <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (r >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return int32_t(r);
}

bool IsPrinter(platform::Canvas& target) { return dynamic_cast<platform::DeviceCanvas*>(&target) != nullptr; }

// Positions are taken relative to the target's scale origin: at 27 per pixel a point 270 right of
// ScaleLeft lands on pixel 10.
GdiPoint ToDevice(platform::Canvas& target, const PlanPoint& p)
{
    return GdiPoint{R((p.x - target.ScaleLeft()) / gRatioX), R((p.y - target.ScaleTop()) / gRatioY)};
}

// The view scales as they were, whichever way the drawing leaves.
struct ViewScaleGuard {
    // Saved at construction and written back by the destructor, so early returns and exceptions
    // restore them too.
    double x = gViewScaleX, y = gViewScaleY;
    ~ViewScaleGuard()
    {
        gViewScaleX = x;
        gViewScaleY = y;
    }
};

const TateguRec* RecordOf(const DrawNode& n) { return gTateguRec.find(n.RecIndex); }

void DrawWalls(platform::Canvas& target, int16_t roomList)
{
    platform::Dc& dc = target.hDC();
    platform::LogBrush lb;
    lb.style = platform::BS_SOLID;
    lb.color = kGrey;
    // The lowest bit is set to make the width odd, which lets the band lie evenly about the wall
    // line: 150 / 27 rounds to 6 and becomes 7.
    const int32_t width = R(gKabeAtu[0] / gRatioX) | 1;
    const platform::Pen previous = dc.SelectPen(platform::ExtCreatePen(
        platform::PS_GEOMETRIC | platform::PS_ENDCAP_SQUARE | platform::PS_JOIN_MITER, width, lb));
    dc.SetMiterLimit(2);
    // One path for all rooms: the same pixels as a stroke per room with the
    // copy pen the plan is drawn with, at one stroke's cost.
    dc.BeginPath();
    ForEachOnList(roomList, [&](int16_t n) {
        const DrawNode& room = gDrawNode[n];
        if (!IsKindOf(room, ObjKind::Room) || (room.Code & 0x80) != 0)
            return;
        const int count = std::min<int>(room.PointCount, int(room.Points.size()));
        if (count < 2)
            return;
        // Starting at the last point makes the first LineTo the closing side, so the room's
        // outline is complete without a separate step.
        const GdiPoint last = ToDevice(target, room.Points[count - 1]);
        dc.MoveToEx(last.x, last.y);
        for (int i = 0; i < count; ++i) {
            const GdiPoint p = ToDevice(target, room.Points[i]);
            dc.LineTo(p.x, p.y);
        }
    });
    dc.EndPath();
    dc.StrokePath();
    dc.AbortPath();
    dc.SelectPen(previous);
}

// An opening blanks the wall band, leaving B + 1 pixels at each end.
void BlankOpening(platform::Canvas& target, const DrawNode& node)
{
    const GdiPoint p0 = ToDevice(target, node.Points[0]), p1 = ToDevice(target, node.Points[1]);
    const double dx = double(p1.x) - p0.x, dy = double(p1.y) - p0.y;
    const double L = std::sqrt(dx * dx + dy * dy);
    if (!(L > 0.0001))
        return;
    const double ux = dx / L, uy = dy / L;
    double sx = 0, sy = 0, shift = 0;
    // Mirrors the band as the direction code asks. A mirrored u is counted back from the far end
    // by shift, so it still falls between the two points.
    switch (node.Code) {
    case 0: sx = 1; sy = 1; break;
    case 1: sx = -1; sy = 1; shift = R(L); break;
    case 2: sx = -1; sy = -1; shift = R(L); break;
    case 3: sx = 1; sy = -1; break;
    default: break;   // shrinks to p0: nothing shows
    }
    // For a wall of 150 at 27 per pixel B is 3. An opening 60 pixels long is then blanked from 4
    // to 56 along the wall and from -3 to 3 across it.
    const int32_t B = int16_t(R(gKabeAtu[0] / gRatioX)) / 2;
    const double far = R(L - B - 1);
    const double local[4][2] = {{double(B + 1), double(-B)}, {double(B + 1), double(B)}, {far, double(B)},
                                {far, double(-B)}};
    GdiPoint pts[4];
    for (int i = 0; i < 4; ++i) {
        const double u = local[i][0], v = local[i][1];
        pts[i] = GdiPoint{R(ux * (shift + u * sx) - uy * (v * sy) + p0.x),
                          R(ux * (v * sy) + uy * (shift + u * sx) + p0.y)};
    }
    target.setDrawWidth(1);
    target.setForeColor(kWhite);
    platform::Dc& dc = target.hDC();
    dc.BeginPath();
    dc.Polyline(pts, 4);
    dc.EndPath();
    const platform::Brush previous = dc.SelectBrush(platform::CreateSolidBrush(kWhite));
    dc.StrokeAndFillPath();
    dc.AbortPath();
    dc.SelectBrush(previous);
}

void DrawTateguListSymbol(platform::Canvas& target, int16_t node)
{
    const DrawNode& n = gDrawNode[node];
    const TateguRec* rec = RecordOf(n);
    if (!rec || n.PointCount < 2 || n.Points.size() < 2)
        return;
    if (rec->TypeCode == TateguModule::Kaikou) {
        BlankOpening(target, n);
        return;
    }
    const ViewScaleGuard keep;
    // DrawTateguSymbol takes its scale from these globals when the target is a printer; without
    // this the symbols would not match the walls.
    gViewScaleX = gRatioX;
    gViewScaleY = gRatioY;
    // The drawer takes these by reference, so it gets local copies and the node stays unchanged.
    int16_t dir = n.Code, recIndex = -1;
    int32_t colour = int32_t(kGrey);
    TateguModule::DrawTateguSymbol(target, rec->TypeCode, n.Points[0].x, n.Points[0].y, n.Points[1].x,
                                   n.Points[1].y, dir, rec->PanelCount, colour, rec->Options, rec->Width, recIndex);
}

void DrawTateguListMark(platform::Canvas& target, int16_t node)
{
    const DrawNode& n = gDrawNode[node];
    const TateguRec* rec = RecordOf(n);
    if (!rec || n.PointCount < 2 || n.Points.size() < 2 || rec->TypeCode == TateguModule::Kaikou)
        return;
    const bool printer = IsPrinter(target);
    // The highlight is for screens only: a printer target gets black marks throughout.
    const platform::COLORREF colour = (!printer && node == gHighlight) ? 0x0000FF : 0;
    // The sum is formed in 64 bits, since two large coordinates could overflow 32.
    const int32_t cx = int32_t((int64_t(n.Points[0].x) + n.Points[1].x) / 2);
    const int32_t cy = int32_t((int64_t(n.Points[0].y) + n.Points[1].y) / 2);
    target.setFillStyle(platform::vbFSTransparent);
    target.setDrawWidth(1);
    target.setForeColor(colour);
    target.Circle(cx, cy, 300);
    target.Line(cx - 300, cy, cx + 300, cy);
    const ListMark texts = GetListMark(*rec);
    const QString& mark = texts.mark;
    const int32_t t = int16_t(R(target.TextHeight(mark)));
    const int32_t w = int16_t(R(target.TextWidth(mark)));
    // The mark sits on the circle's horizontal diameter, with its lower edge at cy. The number is
    // centred in the lower half: a text height of 200 starts it at cy + 50 and ends it at cy +
    // 250.
    target.setCurrentX(cx - w / 2);
    target.setCurrentY(cy - t);
    target.Print(mark);
    const QString& number = texts.number;
    const int32_t w2 = int16_t(R(target.TextWidth(number)));
    target.setCurrentX(cx - w2 / 2);
    target.setCurrentY(cy + (300 - t) / 2);
    target.Print(number);
}

// A record holds its own mark when its list mark is set.
bool holdsListMark(const TateguRec& r) { return !r.Text2.isEmpty(); }

} // namespace

ListMark GetListMark(const TateguRec& rec)
{
    // A record's own list mark wins over the call name. With neither, this branch returns the
    // empty mark with Value4.
    if (holdsListMark(rec) || rec.NameText.isEmpty())
        return {rec.Text2, QString::number(rec.Value4)};
    const QString& name = rec.NameText;
    qsizetype digits = name.size();
    // Walks back over the closing digits: "D_12" splits into "D_" and "12", and the separator is
    // then dropped. A name of digits alone gives an empty mark, and one without closing digits an
    // empty number.
    while (digits > 0 && name.at(digits - 1).isDigit())
        --digits;
    QString mark = name.left(digits);
    // The separator between the two halves belongs to neither.
    while (!mark.isEmpty() && QStringLiteral("-－‐_ 　").contains(mark.back()))
        mark.chop(1);
    return {mark, name.mid(digits)};
}

QString GetListSymbol(const TateguRec& rec)
{
    if (holdsListMark(rec))
        return rec.Value4 != 0 ? rec.Text2 + QString::number(rec.Value4) : rec.Text2;
    return rec.NameText;
}

void SetHighlightIndex(int16_t index) { gHighlight = index; }

void SetSheetScale(double ratioX, double ratioY)
{
    gRatioX = ratioX;
    gRatioY = ratioY;
}

void DrawTateguPlan(platform::Canvas& target, int16_t storey)
{
    const ViewScaleGuard keep;
    // The negated comparisons also reject NaN. All drawing divides by these ratios.
    if (!(gRatioX > 0) || !(gRatioY > 0) || !std::isfinite(gRatioX) || !std::isfinite(gRatioY))
        return;
    const int16_t roomList = CommonETCModule::ClampStorey(storey);
    const int16_t fittingList = CommonETCModule::GetTateguListOfStorey(storey);
    // Walls come first because openings and symbols paint over them; marks wait until every symbol
    // is drawn so that none covers a text.
    DrawWalls(target, roomList);
    ForEachOnList(fittingList, [&](int16_t n) {
        if (IsKindOf(gDrawNode[n], ObjKind::Tategu))
            DrawTateguListSymbol(target, n);
    });
    target.Font().Name = QStringLiteral("ＭＳ ゴシック");
    // 6 points at 1:100, in proportion to the scale; the same for every mark.
    target.Font().Size = 6000.0 * target.TwipsPerPixel() / (567.0 * gRatioX);
    ForEachOnList(fittingList, [&](int16_t n) {
        if (IsKindOf(gDrawNode[n], ObjKind::Tategu))
            DrawTateguListMark(target, n);
    });
}

} // namespace TateguListModule
