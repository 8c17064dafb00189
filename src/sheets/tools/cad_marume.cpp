// "角丸め": the corner of two straight elements rounded with an arc of short
// lines.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "plan/geometry/plan_geometry.h"
#include "platform/sys/uihooks.h"
#include "platform/vb/numeric.h"
#include "sheets/document/cad_module.h"
#include "sheets/editor/cad_form.h"

using namespace CADModule;

namespace {

// A constructed point that fits the sheet's 32-bit coordinates.
bool toPoint(double x, double y, PlanPoint& out)
{
    // A NaN compares false with both bounds and would slip through the range test below, so it is
    // refused here first.
    if (!std::isfinite(x) || !std::isfinite(y))
        return false;
    constexpr double lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    // The half unit lets in values that may still round onto a bound; the second test after
    // rounding decides. 2147483647.4 becomes 2147483647 and is kept, while 2147483647.5 rounds to
    // the even 2147483648 and is refused.
    if (x < lo - 0.5 || x > hi + 0.5 || y < lo - 0.5 || y > hi + 0.5)
        return false;
    const double rx = std::nearbyint(x), ry = std::nearbyint(y);   // halves to even
    if (rx < lo || rx > hi || ry < lo || ry > hi)
        return false;
    out = {int32_t(rx), int32_t(ry)};
    return true;
}

} // namespace

// Only adds the new lines and returns true when it did. The two originals stay on the page for the
// caller to delete, and a false return before SaveUndo leaves the page unchanged.
bool CADForm::Marume()
{
    PlanPoint A[2], B[2];
    int k = 0;
    int16_t width = 0, style = 0;
    int32_t colour = 0;
    const CadPartRec* pr = gCadPart.find(GetCurrentPart());
    for (int32_t i = 0; pr && i < pr->Count; ++i) {
        const CadElemRef& e = pr->Elems[i];
        if (!(e.Flags & kCadSelected) || (e.Type & 0x4000))
            continue;
        if (e.Type == kCadEntryLine && gCadLine.find(e.Record)) {
            // A third matching element makes the corner ambiguous, so the command gives up instead
            // of picking two.
            if (k == 2)
                return false;
            const CadLineRec& l = gCadLine[e.Record];
            A[k] = {l.x1, l.y1};
            B[k] = {l.x2, l.y2};
            // Width, style and colour are overwritten by the second element found, so the new
            // lines take their look from the later one in the part's order.
            width = l.Width;
            style = l.Style;
            colour = l.Color;
            ++k;
        } else if (e.Type == kCadEntryPolyline && gCadPoly.find(e.Record) && gCadPoly[e.Record].PointCount == 2) {
            if (k == 2)
                return false;
            const CadPolyRec& p = gCadPoly[e.Record];
            A[k] = p.Points[0];
            B[k] = p.Points[1];
            width = p.Width;
            colour = p.LineColor;
            style = 0;
            ++k;
        }
    }
    if (k < 2)
        return false;

    const QString answer = vb::InputBox(QStringLiteral("丸め半径"), QStringLiteral("角丸め"), LastRadiusText);
    if (answer.isEmpty() || !vb::IsNumeric(answer))
        return false;
    // The text is remembered before the geometry is tried, so a radius that does not fit is
    // offered again next time.
    LastRadiusText = answer;
    // 1440 / 25.4 turns millimetres into twips: 10 at a CurScale of 1 gives about 567. A negative
    // entry counts by its size.
    const double r = double(std::fabs(float(vb::Val(answer))) * CurScale * 1440.0f / 25.4f);

    PlanPoint X;
    if (!CommonETCModule::IntersectLines(A[0], B[0], A[1], B[1], X))
        return false;
    // The end farther from the crossing X is kept; the nearer one is replaced by the tangent
    // point.
    const PlanPoint P1 = CommonModule::Distance(A[0], X) > CommonModule::Distance(B[0], X) ? A[0] : B[0];
    const PlanPoint P2 = CommonModule::Distance(A[1], X) > CommonModule::Distance(B[1], X) ? A[1] : B[1];
    const double ax = double(P1.x) - X.x, ay = double(P1.y) - X.y;
    const double bx = double(P2.x) - X.x, by = double(P2.y) - X.y;
    if ((ax == 0 && ay == 0) || (bx == 0 && by == 0))
        return false;
    const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    // c and s are the cosine and sine of the angle from the first arm to the second; the sign of s
    // tells on which side the second arm lies.
    const double c = (ax * bx + ay * by) / (la * lb);
    const double s = (ax * by - ay * bx) / (la * lb);
    const double ux = ax / la, uy = ay / la;
    // Nearly parallel: the tangent length would divide by zero.
    if (1 - c < 1e-9)
        return false;
    // The distance from X to both tangent points, r / tan(angle / 2). At a right angle c is 0 and
    // d equals r; at 60 degrees d is about 1.73 r. Radius 0 gives d = 0, so the two lines simply
    // meet at X and no arc is built.
    const double d = r * std::sqrt((1 + c) / (1 - c));

    // Every point is built and checked before the page changes.
    PlanPoint T1, T2, C;
    if (!toPoint(X.x + d * ux, X.y + d * uy, T1)
        || !toPoint(X.x + d * (c * ux - s * uy), X.y + d * (s * ux + c * uy), T2))
        return false;
    std::vector<PlanPoint> arc;   // intermediate points, T1 and T2 excluded
    if (d > 0) {
        const double sg = s > 0 ? 1 : s < 0 ? -1 : 0;
        // The centre lies r away from T1, square to the first arm and towards the second.
        if (!toPoint(X.x + d * ux - sg * r * uy, X.y + d * uy + sg * r * ux, C))
            return false;
        const PlanVec toT1{double(T1.x) - C.x, double(T1.y) - C.y};
        const PlanVec toT2{double(T2.x) - C.x, double(T2.y) - C.y};
        const double a0 = CommonETCModule::AngleBetween(PlanVec{1, 0}, toT1);
        const double sweep = CommonETCModule::AngleBetween(toT1, toT2);
        const double step = sweep >= 0 ? double(0.2f) : -double(0.2f);
        // Steps of 0.2 radian stop short of T2. A right-angle corner sweeps about 1.57, which
        // gives 7 points at 0.2 to 1.4.
        for (double t = step; sweep >= 0 ? t <= sweep : t >= sweep; t += step) {
            PlanPoint R;
            if (!toPoint(C.x + r * std::cos(a0 + t), C.y + r * std::sin(a0 + t), R))
                return false;
            arc.push_back(R);
        }
    }
    // Two straight lines plus one piece more than there are intermediate points: 7 points make 10
    // elements. Element indices are 16-bit, so the total is checked before anything is added.
    const int adds = 2 + (d > 0 ? int(arc.size()) + 1 : 0);
    if (GetPartElementCount(GetCurrentPart()) + adds > INT16_MAX)
        return false;

    // The one undo page holds the two elements as they were.
    SaveUndo();
    AddLineElement(P1, T1, width, colour, style);
    AddLineElement(P2, T2, width, colour, style);
    if (d > 0) {
        PlanPoint q = T1;
        for (const PlanPoint& R : arc) {
            // Pieces ending at an intermediate point are marked as chained when they got an index;
            // the last piece to T2 is added without the mark.
            const int16_t e = AddLineElement(q, R, width, colour, style);
            if (e >= 0)
                SetElementChained(e);
            q = R;
        }
        AddLineElement(q, T2, width, colour, style);
    }
    return true;
}

void CADForm::OnMnuMarumeClick()
{
    if (!Marume())
        return;
    int16_t part = -1;
    // The originals are removed only after Marume has succeeded, so a refused corner loses
    // nothing.
    DeleteSelectedElements(part);
    RemakeSelectMark();
    ClearAllGuide();
    AllDraw();
}
