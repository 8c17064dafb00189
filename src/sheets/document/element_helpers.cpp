// Small helpers around sheet elements: turned text frames, the centre of the
// selection, point projection and point-list boxes.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "plan/geometry/shape_centroid.h"
#include "platform/vb/numeric.h"
#include "sheets/document/cad_module.h"

namespace CADModule {

// x2 and y2 serve as width and height here, and Angle is in degrees about (x1, y1). With x1 = 10,
// y1 = 20, width 30, height 5 and 90 degrees, the corners are (10, 20), (10, 50), (5, 50) and (5,
// 20).
std::array<PlanPoint, 4> GetRotatedTextCorners(int32_t record)
{
    const CadTextRec& t = gCadText[record];
    const double a = double(t.Angle) * std::numbers::pi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    const double x1 = t.x1, y1 = t.y1, w = t.x2, h = t.y2;
    const auto turn = [&](double x, double y) {
        return PlanPoint{vb::CLng(x * c - y * s + x1), vb::CLng(x * s + y * c + y1)};
    };
    return {turn(0, 0), turn(w, 0), turn(w, h), turn(0, h)};
}

void GetTextFrameBounds(int32_t record, PlanPoint& mn, PlanPoint& mx)
{
    const std::array<PlanPoint, 4> c = GetRotatedTextCorners(record);
    PointArray pts(3);
    for (int i = 0; i < 4; ++i)
        pts[i] = c[size_t(i)];
    CommonETCModule::GetPointsBounds(pts, 4, mn, mx);
}

// Averages points, not elements: a line or rectangle weighs two, a polyline or image one. A line
// from (0, 0) to (10, 0) and an image centred at (40, 0) give x = 50 / 3. With nothing to average
// the result is (0, 0).
void GetSelectionCenter(float& cx, float& cy)
{
    cx = 0;
    cy = 0;
    int32_t n = 0;
    const CadPartRec* pr = gCadPart.find(gCadCurPart);
    const int32_t count = pr ? std::min<int32_t>(pr->Count, pr->Elems.ubound() + 1) : 0;
    for (int32_t i = 0; i < count; ++i) {
        const CadElemRef& e = pr->Elems[i];
        if ((e.Type & kCadDeleted) || !(e.Flags & kCadSelected))
            continue;
        switch (e.Type) {
        case kCadEntryLine: {
            const CadLineRec& r = gCadLine[e.Record];
            // The cast comes first, so both additions run in double and just the running sum is
            // rounded to float.
            cx = float(double(cx) + r.x1 + r.x2);
            cy = float(double(cy) + r.y1 + r.y2);
            n += 2;
            break;
        }
        case kCadEntryText: {
            const CadTextRec& r = gCadText[e.Record];
            cx = float(double(cx) + r.x1 + r.x2);
            cy = float(double(cy) + r.y1 + r.y2);
            n += 2;
            break;
        }
        case kCadEntryRect: {
            const CadRectRec& r = gCadRect[e.Record];
            cx = float(double(cx) + r.Left + r.Right);
            cy = float(double(cy) + r.Top + r.Bottom);
            n += 2;
            break;
        }
        case kCadEntryPolyline: {
            const CadPolyRec& r = gCadPoly[e.Record];
            double px = 0, py = 0, area = 0;
            if (!CommonVozurModule::GetShapeCentroid(r.Points, r.PointCount, px, py, area)) {
                // A flat outline has no area centroid: the mean of its points.
                const int32_t m = std::min<int32_t>(r.PointCount, r.Points.ubound() + 1);
                // Leaves the switch before n is raised, so an outline without points does not pull
                // the centre towards the origin.
                if (m <= 0)
                    break;
                for (int32_t k = 0; k < m; ++k) {
                    px += r.Points[k].x;
                    py += r.Points[k].y;
                }
                px /= m;
                py /= m;
            }
            cx = float(double(cx) + px);
            cy = float(double(cy) + py);
            n += 1;
            break;
        }
        case kCadEntryImage: {
            const CadImageRec& r = gCadImage[e.Record];
            cx = float(double(cx) + r.x + r.Width / 2.0);
            cy = float(double(cy) + r.y + r.Height / 2.0);
            n += 1;
            break;
        }
        // Selected groups, dimensions and objects add nothing; group members are entries of their
        // own and count if selected.
        default:
            break;
        }
    }
    if (n != 0) {
        cx /= float(n);
        cy /= float(n);
    }
}

// Moves p in place. With a = (5, 0) and b = (5, 10), p = (8, 30) becomes (5, 30): the line is not
// cut off at b.
void ProjectPointOnLine(PlanPoint& p, PlanPoint a, PlanPoint b)
{
    if (a.x == b.x) {
        p.x = a.x;
    } else if (a.y == b.y) {
        p.y = a.y;
    } else {
        double la = 0, lb = 0, lc = 0;
        CommonETCModule::LineEquation(a, b, la, lb, lc);
        ProjectPointOnLineEq(p, la, lb, lc);
    }
}

void RectToPolygon(const PlanRect& r, vb::Array<PlanPoint>& out)
{
    // Grows a short array but leaves a longer one as it is, so callers should count four points
    // rather than go by the array's size. The first corner is not repeated.
    if (out.ubound() < 3)
        out.redimPreserve(3);
    out[0] = {r.x1, r.y1};
    out[1] = {r.x2, r.y1};
    out[2] = {r.x2, r.y2};
    out[3] = {r.x1, r.y2};
}

// pts needs at least count filled slots. With a count of zero or less, mn and mx stay as
// ResetBounds left them.
void GetPointArrayBounds(const vb::Array<PlanPoint>& pts, int16_t count, PlanPoint& mn, PlanPoint& mx)
{
    CommonModule::ResetBounds(mn, mx);
    for (int32_t i = 0; i < count; ++i)
        CommonModule::ExtendBounds(mn, mx, pts[i]);
}

// The points may come in either order: (8, 1) and (3, 6) give mn = (3, 1) and mx = (8, 6).
void GetTwoPointBounds(PlanPoint a, PlanPoint b, PlanPoint& mn, PlanPoint& mx)
{
    vb::Array<PlanPoint> pts(1);
    pts[0] = a;
    pts[1] = b;
    GetPointArrayBounds(pts, 2, mn, mx);
}

void NoOp(QWidget*, int16_t&) {}

} // namespace CADModule
