// Call names of fittings: the label placed beside a fitting's wall and the
// rotated mark drawn there.
#include <cmath>
#include <limits>
#include <memory>

#include <QImage>

#include "elements/fittings/tategu_module.h"
#include "estimate/sheet_module.h"
#include "plan/draw/labels.h"
#include "plan/draw/plan_draw.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/edge_finders.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/polygons/polygon_offset.h"
#include "program/program_globals.h"
#include "platform/draw/canvas.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"

namespace TateguModule {
namespace {

// The canvas the two-argument FindTateguRooms measures text on. It is borrowed, so it must stay
// alive until another canvas or null is set; null selects a temporary image instead.
platform::Canvas* gCallNameCanvas = nullptr;

// Rounds halves to even, so 2.5 gives 2 and 3.5 gives 4. NaN becomes 0 and values beyond 32 bits
// stop at the limits, because casting such a double to int32_t is undefined.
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

// Both the stored count and the array size are checked, since the callers read Points[0] and
// Points[1] directly.
bool HasTwoPoints(const DrawNode& n) { return n.PointCount >= 2 && n.Points.size() >= 2; }

} // namespace

void SetCallNameCanvas(platform::Canvas* canvas) { gCallNameCanvas = canvas; }

void FindTateguRooms(int16_t node, int16_t perimeterOnly)
{
    if (gCallNameCanvas) {
        FindTateguRooms(node, perimeterOnly, *gCallNameCanvas);
        return;
    }
    // No plan canvas: measure at the plan view's scale with the canvas font.
    QImage img(8, 8, QImage::Format_RGB32);
    platform::ImageCanvas canvas(&img);
    const double s = gViewScaleX > 0 ? gViewScaleX : 27.0;
    // Eight pixels span 8 * s units, so one pixel stands for s plan units; 27 serves while no
    // positive view scale is set.
    canvas.Scale(0, 0, 8 * s, 8 * (gViewScaleY > 0 ? gViewScaleY : s));
    FindTateguRooms(node, perimeterOnly, canvas);
}

void FindTateguRooms(int16_t node, int16_t perimeterOnly, platform::Canvas& measure)
{
    if (!IsNodeIndex(node))
        return;
    const DrawNode& fitting = gDrawNode[node];
    TateguRec* rec = gTateguRec.find(fitting.RecIndex);
    if (!rec)
        return;
    // Bit 0 is cleared before the tests below, so each early return leaves the label hidden. It is
    // set again only once a position has been computed.
    rec->NameDisplay = int16_t(rec->NameDisplay & ~1);
    if (rec->TypeCode == Kaikou)
        return;
    if (rec->SheetId == 0 || rec->SheetId == -1)
        return;
    QString name;
    try {
        name = SheetModule::GetTateguName(rec->SheetId);
    } catch (const vb::RuntimeError&) {
        return;   // no master to ask: the label stays hidden, the old name stays
    }
    rec->NameText = name;
    if (name.isEmpty() || !HasTwoPoints(fitting))
        return;
    const int16_t storey = fitting.List == 4 ? 1 : fitting.List == 5 ? 2 : 3;
    const PlanPoint a = fitting.Points[0], b = fitting.Points[1];
    const PlanPoint M{R((double(a.x) + b.x) / 2), R((double(a.y) + b.y) / 2)};
    const int16_t layer = gNodeLayer.inRange(node) ? gNodeLayer[node] : 0;

    int count = 0;
    int16_t room = -1;
    // Rooms on the fitting's layer are tested with their outline offset by the negated
    // gKabeAtu[1]. count tells how many contain the midpoint, and room keeps the last of them for
    // the edge search.
    ForEachOnList(storey, [&](int16_t n) {
        const DrawNode& r = gDrawNode[n];
        if (!IsKindOf(r, ObjKind::Room) || (r.Code & 0x80) != 0)
            return;
        if ((gNodeLayer.inRange(n) ? gNodeLayer[n] : 0) != layer)
            return;
        const int16_t pc = int16_t(std::min<int>(r.PointCount, int(r.Points.size())));
        if (pc < 3)
            return;
        const PlanRegion rgn = GaisyuModule::CreateOffsetPolygonRgn(
            std::span<const PlanPoint>(&r.Points[0], std::size_t(pc)), pc, int16_t(-gKabeAtu[1]));
        if (rgn && rgn.contains(M)) {
            ++count;
            room = n;
        }
    });
    // With perimeterOnly the midpoint must lie in exactly one room region; none and two both leave
    // the label hidden.
    if (perimeterOnly != 0 && count != 1)
        return;

    // The direction comes from an edge of the containing room, else from an edge found near the
    // midpoint on the storey, else from the fitting's own two points.
    PlanPoint p = a, q = b;
    bool found = false;
    if (count > 0)
        found = CommonETCModule::FindEdgeForFitting(room, M.x, M.y, 1, gKabeAtu[1], p, q) != -1;
    if (!found)
        found = CommonETCModule::FindObjectEdgeNearPoint(storey, M.x, M.y, 0, 300, 0, p, q, -1) != -1;
    double dx = double(q.x) - p.x, dy = double(q.y) - p.y;
    double L = std::sqrt(dx * dx + dy * dy);
    if (!found || !(L > 0.0001)) {
        // A found edge of no length says nothing of the wall's direction.
        dx = double(b.x) - a.x;
        dy = double(b.y) - a.y;
        L = std::sqrt(dx * dx + dy * dy);
        if (!(L > 0.0001))
            return;
    }
    const double ux = dx / L, uy = dy / L;
    const int32_t tw = R(measure.TextWidth(name));
    const int32_t th = R(measure.TextHeight(name));
    // Centres the text one text height from the midpoint, at right angles to the wall. With M
    // (1000, 2000), direction (1, 0), width 400 and height 200 the corner is (800, 1700), so the
    // centre is (1000, 1800). The reversed direction puts it on the other side.
    rec->NamePos.x = R(M.x + uy * th - double(tw / 2));
    rec->NamePos.y = R(M.y - ux * th - double(th / 2));
    rec->NameDisplay = int16_t(rec->NameDisplay | 1);
}

// ------------------------------------------------------------- the mark --

int32_t GetTateguCallNameFontSize(platform::Canvas& target)
{
    // A point is 20 twips, so 160 twips give size 8. A result that rounds to 0 is raised to 1.
    const double twips = target.ScaleX(282, platform::vbUser, platform::vbTwips);
    const int32_t size = R(twips / 20.0);
    return size == 0 ? 1 : size;
}

// Computes where the rotated text starts, its angle in tenths of a degree and its signed size. The
// target's font must be set first, as the text is measured here. On a bad index, a missing record
// or fewer than two points the outputs stay untouched, so callers fill them beforehand.
void GetTateguCallNameMarkFrame(platform::Canvas& target, int16_t node, PlanPoint& origin, int32_t& textWidth,
                                int32_t& textHeight, double& ux, double& uy, QString& text, int32_t& angle)
{
    if (!IsNodeIndex(node))
        return;
    const DrawNode& n = gDrawNode[node];
    const TateguRec* rec = gTateguRec.find(n.RecIndex);
    if (!rec || !HasTwoPoints(n))
        return;
    PlanPoint p0 = n.Points[0], p1 = n.Points[1];
    text = rec->NameText;
    const PlanPoint L = rec->NamePos;
    if (n.Code == 0 || n.Code == 1)
        std::swap(p0, p1);
    textHeight = R(target.TextHeight(text));
    textWidth = R(target.TextWidth(text));
    PlanVec u;
    double len = 0;
    CommonETCModule::VectorAndLength(p0, p1, u, len);
    ux = u.x;
    uy = u.y;
    // NamePos relative to p0, split into the part along the wall and the part across it.
    const double lx = double(L.x) - p0.x, ly = double(L.y) - p0.y;
    const int32_t along = R(lx * ux + ly * uy);
    const int32_t across = R(-lx * uy + ly * ux);
    constexpr double kTenthsPerRadian = 1800.0 / 3.14159265358979;
    // Opposite directions of one wall must read the same way. The second branch therefore takes
    // the angle of the reversed direction and negates the size, so that the box extends backwards
    // along u.
    if ((ux > 0 && std::fabs(uy) <= ux) || uy < -std::fabs(ux)) {
        angle = R(CommonETCModule::Atan2(ux, -uy) * kTenthsPerRadian);
    } else {
        angle = R(CommonETCModule::Atan2(-ux, uy) * kTenthsPerRadian);
        textWidth = -textWidth;
        textHeight = -textHeight;
    }
    // NamePos is taken as the text's centre. For NamePos (500, -200) and a 400 by 100 text, p0 (0,
    // 0) with direction (1, 0) gives origin (300, -250); p0 (1000, 0) with direction (-1, 0) and
    // the negated size gives the same point.
    const double a = along - textWidth / 2.0, c = across - textHeight / 2.0;
    origin.x = R(a * ux + p0.x - c * uy);
    origin.y = R(a * uy + p0.y + c * ux);
}

void DrawTateguCallNameMark(platform::Canvas& target, int16_t node)
{
    if (!IsNodeIndex(node))
        return;
    const int32_t size = GetTateguCallNameFontSize(target);
    target.Font().Size = size;
    PlanPoint origin = gTateguRec.find(gDrawNode[node].RecIndex) ? gTateguRec[gDrawNode[node].RecIndex].NamePos
                                                                  : PlanPoint{};
    int32_t w = 0, h = 0, angle = 0;
    double ux = 1, uy = 0;
    QString text;
    GetTateguCallNameMarkFrame(target, node, origin, w, h, ux, uy, text, angle);
    target.setDrawStyle(platform::vbSolid);
    target.setDrawWidth(1);
    target.setForeColor((gDrawNode[node].Kind & KindFlag::Selected) ? 0x0000FF : 0);
    // The scale's left and top are subtracted first, because ScaleX and ScaleY are used here to
    // convert lengths, not positions.
    const int32_t x = R(target.ScaleX(origin.x - target.ScaleLeft(), platform::vbUser, platform::vbPixels));
    const int32_t y = R(target.ScaleY(origin.y - target.ScaleTop(), platform::vbUser, platform::vbPixels));
    const int32_t px = R(target.ScaleY(size, platform::vbPoints, platform::vbPixels));
    SunpouModule::DrawRotatedText(target, px, x, y, text, angle, -1);
}

std::array<PlanPoint, 4> GetTateguCallNameMarkRect(platform::Canvas& target, int16_t node)
{
    PlanPoint origin{};
    if (IsNodeIndex(node))
        if (const TateguRec* rec = gTateguRec.find(gDrawNode[node].RecIndex))
            origin = rec->NamePos;
    if (!IsNodeIndex(node))
        return {origin, origin, origin, origin};
    target.Font().Size = GetTateguCallNameFontSize(target);
    int32_t w = 0, h = 0, angle = 0;
    double ux = 1, uy = 0;
    QString text;
    GetTateguCallNameMarkFrame(target, node, origin, w, h, ux, uy, text, angle);
    // Turns a corner from the text's own axes into plan coordinates. The signed w and h keep the
    // rectangle on the text in both branches of the angle choice; without a record they are 0 and
    // all four corners coincide.
    auto map = [&](double a, double b) { return PlanPoint{R(a * ux - b * uy + origin.x), R(a * uy + b * ux + origin.y)}; };
    return {map(0, 0), map(w, 0), map(w, h), map(0, h)};
}

} // namespace TateguModule
