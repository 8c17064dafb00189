/*
 * Turns a line drawn for a stair into a chain of straight parts and winders, draws each part in
 * plan and works out its levels. MakeKaidanFromPattern walks the line and calls AddKaidanPart,
 * which stores four corners and links the part through two shared variables that are reset for
 * each stair. DrawKaidan brings the corners to pixels, picks a drawing helper by the low four bits
 * of the part's code and gives up the part on an overflow or a division by zero. The remaining
 * functions read levels, neighbours and the head part back from the stored nodes and records.
 */
#include "elements/structure/stairs/kaidan_module.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "program/program_globals.h"
#include "elements/fittings/tategu_module.h"
#include "estimate/fields/form_string_module.h"
#include "estimate/sheet_module.h"
#include "plan/draw/draw_handover.h"
#include "plan/draw/plan_draw.h"
#include "plan/draw/plan_draw_points.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/grid_table.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/storey_levels.h"
#include "plan/model/storeys.h"
#include "plan/polygons/polygon_debug.h"
#include "plan/polygons/polygon_offset.h"
#include "platform/draw/canvas.h"
#include "platform/vb/error.h"

namespace KaidanModule {

// First part of the stair being made, -1 until there is one.
int16_t gKaidanHead = -1;
// Part made last, to which the next one is linked; -1 at the start.
int16_t gKaidanPrev = -1;

namespace {

constexpr int32_t kWhite = 0xFFFFFF;

// The bits above the low four hold flags such as WallOffset, so shapes have to be compared after
// this mask.
int16_t shapeOf(int16_t code) { return int16_t(code & 0xF); }

// Rounds halves to even; a value beyond 32 bits is an overflow (error 6).
int32_t clng(double v)
{
    // The limits are not symmetric because halves go to even: 2147483647.5 would become
    // 2147483648, which does not fit, while -2147483648.5 becomes -2147483648, which does.
    if (!std::isfinite(v) || v >= 2147483647.5 || v < -2147483648.5)
        throw vb::RuntimeError(vb::ErrOverflow);
    return int32_t(std::nearbyint(v));
}

int16_t cint(double v)
{
    if (!std::isfinite(v) || v >= 32767.5 || v < -32768.5)
        throw vb::RuntimeError(vb::ErrOverflow);
    return int16_t(std::nearbyint(v));
}

double divide(double a, double b)
{
    // Raises an error where plain doubles would yield infinity; DrawKaidan catches it and gives up
    // the part.
    if (b == 0)
        throw vb::RuntimeError(vb::ErrDivisionByZero);
    return a / b;
}

bool hasRecord(int16_t node)
{
    return IsNodeIndex(node) && gKaidanRec.find(gDrawNode[node].RecIndex) && gDrawNode[node].RecIndex >= 0;
}

int16_t layerOfNode(int16_t node)
{
    const int16_t* l = gNodeLayer.find(node);
    return l ? *l : int16_t(0);
}

// ---- drawing helpers ----

struct PartFrame {
    // Pixel of the part's first corner, the origin of its local system.
    platform::GdiPoint B;
    // Unit direction of the first side in pixels.
    double cosA = 0, sinA = 0;
};

platform::GdiPoint toPixel(platform::Canvas& c, PlanPoint p)
{
    return {clng(divide(double(p.x) - c.ScaleLeft(), gViewScaleX)),
            clng(divide(double(p.y) - c.ScaleTop(), gViewScaleY))};
}

PlanPoint asPlan(platform::GdiPoint p) { return {p.x, p.y}; }
platform::GdiPoint asGdi(PlanPoint p) { return {p.x, p.y}; }

// Local (u, v) in pixels to the target's pixels.
platform::GdiPoint local(const PartFrame& f, double u, double v)
{
    PointArray a(0);
    a[0] = {clng(u), clng(v)};
    CommonVozurModule::RotateTranslatePoints(a, 1, f.sinA, f.cosA, f.B.x, f.B.y);
    return asGdi(a[0]);
}

platform::GdiPoint mid(platform::GdiPoint a, platform::GdiPoint b)
{
    return {int32_t((int64_t(a.x) + b.x) / 2), int32_t((int64_t(a.y) + b.y) / 2)};
}

void line(platform::Dc& dc, platform::GdiPoint a, platform::GdiPoint b) { TateguModule::DrawDcLine(dc, a, b); }

void box(platform::Canvas& c, const PartFrame& f, double u0, double v0, double u1, double v1, int32_t pen,
         int32_t fill)
{
    const platform::GdiPoint q[4] = {local(f, u0, v0), local(f, u0, v1), local(f, u1, v1), local(f, u1, v0)};
    StrokeFillPolyline(c, q, 4, pen, fill);
}

void drawStraight(platform::Canvas& c, platform::Dc& dc, const PointArray& P, int16_t code, const PartFrame& f,
                  double L, int32_t W, int32_t wallPx, int32_t colour, int16_t steps, int16_t flags)
{
    platform::GdiPoint Q[4];
    // Without the wall offset the full outline is drawn and filled white. With it the two long
    // sides are moved by h, and the two ends get no line here, so that neighbouring parts run into
    // each other.
    if (!(code & WallOffset)) {
        for (int i = 0; i < 4; ++i)
            Q[i] = toPixel(c, P[i]);
        StrokeFillPolyline(c, Q, 4, colour, kWhite);
    } else {
        const double h = gKabeAtu[1];
        PlanPoint m[4];
        CommonETCModule::OffsetCornerPoint(P[0], P[3], P[1], 0, h, m[0]);
        CommonETCModule::OffsetCornerPoint(P[1], P[0], P[2], h, 0, m[1]);
        CommonETCModule::OffsetCornerPoint(P[2], P[1], P[3], 0, h, m[2]);
        CommonETCModule::OffsetCornerPoint(P[3], P[2], P[0], h, 0, m[3]);
        for (int i = 0; i < 4; ++i)
            Q[i] = toPixel(c, m[i]);
        if ((flags & BackFill) && gKaidanBackColor != -1 && colour == 0)
            StrokeFillPolyline(c, Q, 4, colour, gKaidanBackColor);
        line(dc, Q[0], Q[1]);
        line(dc, Q[2], Q[3]);
    }

    // Counts outside 1 to 48 draw no treads. n steps need n + 1 lines, both ends included.
    if (steps >= 1 && steps <= 48) {
        const int16_t n = steps;
        auto tread = [&](int16_t k) {
            // The weight k moves the line from Q[0] towards Q[1]: with n 4 and k 1 it lies a
            // quarter of the way along.
            const PlanPoint a = DividePoint(asPlan(Q[1]), asPlan(Q[0]), k, int16_t(n - k));
            const PlanPoint b = DividePoint(asPlan(Q[2]), asPlan(Q[3]), k, int16_t(n - k));
            line(dc, asGdi(a), asGdi(b));
        };
        if (shapeOf(code) == StraightExit)
            for (int16_t k = n; k >= 0; --k)
                tread(k);
        else
            for (int16_t k = 0; k <= n; ++k)
                tread(k);
    }

    if (shapeOf(code) == StraightEntrance) {
        // Zoomed in below 1 mm a pixel the barb keeps the 1 mm length.
        const int32_t scale = std::max<int32_t>(1, clng(gViewScaleX));
        const int32_t b = 200 / scale;
        const platform::GdiPoint tip = local(f, clng(L - W / 8), W / 2);
        line(dc, local(f, W / 5, W / 2), tip);
        line(dc, tip, local(f, clng(L - W / 8 - b), W / 2 + b));
    }

    const int32_t Lr = clng(L);
    if (flags & RailLeft)
        line(dc, local(f, 0, wallPx), local(f, Lr, wallPx));
    if (flags & RailRight)
        line(dc, local(f, 0, W - wallPx), local(f, Lr, W - wallPx));
}

// Paints a plain white area over the part, in pen and brush alike. With a wall offset the default
// box stays half a wall inside both sides: W 40 and a wall of 6 give d 3 and Wd 34, so it runs
// from 3 to 37.
void drawBlank(platform::Canvas& c, platform::Dc& dc, int16_t shape, const PartFrame& f, double L, int32_t W,
               int32_t d, int32_t Wd, int32_t wallPx, int32_t colour, int16_t flags)
{
    const int32_t Lr = clng(L);
    switch (shape) {
    case EntranceFromLeft: box(c, f, 0, d, Lr, int64_t(W) - d + 1, kWhite, kWhite); break;
    case LeftTurnExit: box(c, f, 0, d, Lr, int64_t(W) - d, kWhite, kWhite); break;
    default: box(c, f, 0, d, Lr, int64_t(d) + Wd, kWhite, kWhite); break;
    }
    if (shape == EntranceFromLeft && (flags & RailRight))
        line(dc, local(f, 0, wallPx), local(f, Lr, wallPx));
    (void)colour;
}

// Both wall modes first reduce the part to the same few points, and the step lines are then drawn
// from these alone, for left and right turns alike. Corners 0 and 1 are the entry side, the order
// AddKaidanPart gives to turns.
void drawWinder(platform::Canvas& c, platform::Dc& dc, const PointArray& P, int16_t code, int32_t colour,
                int16_t steps, int16_t flags, int16_t neighbour)
{
    const bool left = shapeOf(code) == LeftTurn;
    platform::GdiPoint entryA, entryB, I, O, Mentry, Mexit;
    if (!(code & WallOffset)) {
        platform::GdiPoint Q[4];
        for (int i = 0; i < 4; ++i)
            Q[i] = toPixel(c, P[i]);
        StrokeFillPolyline(c, Q, 4, colour, kWhite);
        entryA = Q[0];
        entryB = Q[1];
        if (left) {
            I = Q[1], O = Q[3], Mentry = mid(Q[3], Q[0]), Mexit = mid(Q[2], Q[3]);
        } else {
            I = Q[0], O = Q[2], Mentry = mid(Q[2], Q[1]), Mexit = mid(Q[3], Q[2]);
        }
    } else {
        const double h = gKabeAtu[1];
        PlanPoint Cm, Oim;
        PlanPoint E1m, E2m, X1m, X2m;
        if (left) {
            // Going h times root 2 along the diagonal moves the corner by h in both directions
            // when the part is square: with h 60 that is about 84.85.
            Cm = PointAlongSegment(P[1], P[3], h * std::sqrt(2.0));
            FormStringModule::OffsetVertexPoint(P[2], P[3], P[0], -h, Oim);
            E1m = PointAlongSegment(P[0], P[1], h);
            E2m = PointAlongSegment(P[1], P[0], h);
            X1m = PointAlongSegment(P[1], P[2], h);
            X2m = PointAlongSegment(P[2], P[1], h);
        } else {
            Cm = PointAlongSegment(P[0], P[2], h * std::sqrt(2.0));
            FormStringModule::OffsetVertexPoint(P[1], P[2], P[3], -h, Oim);
            E1m = PointAlongSegment(P[1], P[0], h);
            E2m = PointAlongSegment(P[0], P[1], h);
            X1m = PointAlongSegment(P[0], P[3], h);
            X2m = PointAlongSegment(P[3], P[0], h);
        }
        const platform::GdiPoint C = toPixel(c, Cm), Oi = toPixel(c, Oim), E1 = toPixel(c, E1m),
                                 E2 = toPixel(c, E2m), X1 = toPixel(c, X1m), X2 = toPixel(c, X2m);
        if ((flags & BackFill) && gKaidanBackColor != -1 && colour == 0) {
            const platform::GdiPoint hexL[6] = {X2, Oi, E1, E2, C, X1};
            const platform::GdiPoint hexR[6] = {E1, Oi, X2, X1, C, E2};
            StrokeFillPolyline(c, left ? hexL : hexR, 6, colour, gKaidanBackColor);
        }
        if (left) {
            // Just the outer and the inner wall are drawn, so the entry and exit sides stay open.
            line(dc, X2, Oi), line(dc, Oi, E1), line(dc, E2, C), line(dc, C, X1);
        } else {
            line(dc, E1, Oi), line(dc, Oi, X2), line(dc, X1, C), line(dc, C, E2);
        }
        entryA = E1, entryB = E2, I = C, O = Oi, Mentry = mid(Oi, E1), Mexit = mid(X2, Oi);
    }

    // One step gives just the entry line, two add one line from the inner corner, three add two;
    // other counts draw none.
    switch (steps) {
    case 1: line(dc, entryA, entryB); break;
    case 2: {
        line(dc, entryA, entryB);
        platform::GdiPoint end = O;
        // With WinderSplit the neighbour decides where the dividing line ends: at the middle of an
        // outer side for join 1 or 2, else at the outer corner.
        if (code & WinderSplit) {
            const int16_t join = GetKaidanTurnJoin(code, neighbour, 0);
            end = join == 1 ? Mentry : join == 2 ? Mexit : O;
        }
        line(dc, I, end);
        break;
    }
    case 3:
        line(dc, entryA, entryB);
        line(dc, I, Mexit);
        line(dc, I, Mentry);
        break;
    default: break;
    }

    // The handrail runs round the outer side, so a left turn shows the right rail and a right turn
    // the left one. A rail on the inner side is not drawn here.
    if ((left && (flags & RailRight)) || (!left && (flags & RailLeft))) {
        const double wall = gKabeAtu[0];
        PlanPoint R0, R1, R2;
        if (left) {
            CommonETCModule::OffsetCornerPoint(P[0], P[3], P[1], wall, 0, R0);
            CommonETCModule::OffsetCornerPoint(P[3], P[2], P[0], wall, wall, R1);
            CommonETCModule::OffsetCornerPoint(P[2], P[1], P[3], 0, wall, R2);
        } else {
            CommonETCModule::OffsetCornerPoint(P[1], P[0], P[2], 0, wall, R0);
            CommonETCModule::OffsetCornerPoint(P[2], P[1], P[3], wall, wall, R1);
            CommonETCModule::OffsetCornerPoint(P[3], P[2], P[0], wall, 0, R2);
        }
        const platform::GdiPoint r1 = toPixel(c, R1);
        line(dc, toPixel(c, R0), r1);
        line(dc, r1, toPixel(c, R2));
    }
}

} // namespace

// ---- shapes ----

bool IsKaidanStraightPart(int16_t code)
{
    const int16_t s = shapeOf(code);
    return s == 0 || s == 3 || s == 4 || s == 7;
}

bool IsKaidanTurnPart(int16_t code)
{
    const int16_t s = shapeOf(code);
    return s == 1 || s == 2 || s == 5 || s == 6 || s == 8 || s == 9;
}

int16_t GetKaidanTurnJoin(int16_t code, int16_t neighbourShape, int16_t)
{
    if (!IsKaidanTurnPart(code))
        return 0;
    // -1 is tested on its own, because it would mask to shape 15 and fit neither group. No
    // neighbour counts like a straight one.
    if (neighbourShape == -1 || IsKaidanStraightPart(neighbourShape))
        return 2;
    if (IsKaidanTurnPart(neighbourShape))
        return 1;
    return 0;
}

// ---- drawing ----

PlanPoint PointAlongSegment(PlanPoint p, PlanPoint q, double s)
{
    // Point at distance s from p towards q, as a weighted mean: with p at 0, q at 900 and s 60 the
    // weights are 840 and 60 and the result is 60. Equal points give a length of 0 and so a
    // division error.
    const double n = CommonModule::DistanceD(p, q);
    const double k = clng(n - s);
    return {clng(divide(s * q.x + k * p.x, n)), clng(divide(s * q.y + k * p.y, n))};
}

PlanPoint DividePoint(PlanPoint p, PlanPoint q, int16_t a, int16_t b)
{
    // p has weight a and q weight b: a 1, b 3, p 400 and q 0 give 100. The sum has to fit 16 bits,
    // and a sum of 0 ends in a division error.
    const int32_t sum = int32_t(a) + b;
    if (sum > INT16_MAX || sum < INT16_MIN)
        throw vb::RuntimeError(vb::ErrOverflow);
    auto term = [](int64_t v) {
        if (v > INT32_MAX || v < INT32_MIN)
            throw vb::RuntimeError(vb::ErrOverflow);
        return v;
    };
    const int64_t x = term(term(int64_t(a) * p.x) + term(int64_t(b) * q.x));
    const int64_t y = term(term(int64_t(a) * p.y) + term(int64_t(b) * q.y));
    return {clng(divide(double(x), sum)), clng(divide(double(y), sum))};
}

void StrokeFillPolyline(platform::Canvas& canvas, const platform::GdiPoint* pts, int count, int32_t penColour,
                        int32_t fillColour)
{
    platform::Dc& dc = canvas.hDC();
    // The path is recorded first and then stroked and filled at once; StrokeAndFillPath closes the
    // open figure, so four points are enough for a box.
    dc.BeginPath();
    dc.Polyline(pts, count);
    dc.EndPath();
    const platform::Pen pen = platform::ExtCreatePen(
        platform::PS_GEOMETRIC | platform::PS_ENDCAP_SQUARE | platform::PS_JOIN_MITER | platform::PS_SOLID,
        canvas.DrawWidth(), platform::LogBrush{platform::BS_SOLID, platform::COLORREF(penColour), 0});
    const platform::Pen oldPen = dc.SelectPen(pen);
    const platform::Brush oldBrush = dc.SelectBrush(platform::CreateSolidBrush(platform::COLORREF(fillColour)));
    dc.StrokeAndFillPath();
    dc.AbortPath();
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
}

void DrawKaidan(platform::Canvas& canvas, PointArray& pts, int16_t& count, int16_t& code, int16_t& width,
                int32_t& colour, int16_t& steps, int16_t& flags, int16_t& neighbourShape, int16_t&)
{
    NotifySymbolHandOver("KaidanModule::DrawKaidan", canvas, colour);
    if (gDebug != 0) {
        uint32_t red = 255;
        platform::PictureBox* plan = nullptr;
        GaisyuModule::DebugDrawPolygon(std::span<const PlanPoint>(pts.data(), pts.size()), count, red, plan, 0);
    }
    if (pts.lbound() != 0 || pts.size() < 4)
        return;
    platform::Dc& dc = canvas.hDC();
    platform::Pen oldPen;
    bool penSelected = false;
    try {
        const platform::GdiPoint B = toPixel(canvas, pts[0]), E = toPixel(canvas, pts[1]);
        const double L = std::hypot(double(E.x) - B.x, double(E.y) - B.y);
        // Both ends fall on one pixel, and the frame below would divide by zero.
        if (L < 0.1)
            return;
        canvas.setDrawWidth(1);
        const int32_t wallPx = cint(divide(gKabeAtu[0], gViewScaleX));
        const int32_t W = cint(divide(width, gViewScaleX));
        const int32_t d = (code & WallOffset) ? wallPx / 2 : 0;
        const int32_t Wd = (code & WallOffset) ? W - wallPx : W;

        int32_t penWidth = 1;
        // On a device canvas the pen is 0.1 mm wide. Setting the lowest bit makes the width odd
        // and so at least 1: 2.36 pixels round to 2 and become 3.
        if (dynamic_cast<platform::DeviceCanvas*>(&canvas))
            penWidth = clng(canvas.ScaleX(0.1, platform::vbMillimeters, platform::vbPixels)) | 1;
        const platform::Pen pen = platform::ExtCreatePen(
            platform::PS_GEOMETRIC | platform::PS_ENDCAP_SQUARE | platform::PS_JOIN_MITER | platform::PS_SOLID,
            penWidth, platform::LogBrush{platform::BS_SOLID, platform::COLORREF(colour), 0});
        oldPen = dc.SelectPen(pen);
        penSelected = true;

        const PartFrame f{B, (E.x - B.x) / L, (E.y - B.y) / L};
        switch (shapeOf(code)) {
        case StraightEntrance:
        case StraightRun:
        case StraightExit:
            drawStraight(canvas, dc, pts, code, f, L, W, wallPx, colour, steps, flags);
            break;
        case EntranceFromLeft:
        case EntranceFromRight:
        case Landing:
        case LeftTurnExit:
        case RightTurnExit:
            drawBlank(canvas, dc, shapeOf(code), f, L, W, d, Wd, wallPx, colour, flags);
            break;
        case LeftTurn:
        case RightTurn:
            drawWinder(canvas, dc, pts, code, colour, steps, flags, neighbourShape);
            break;
        default: break;
        }
    } catch (const vb::RuntimeError&) {
        // A failing step ends this part only.
    }
    // Runs after a caught error as well, so the canvas gets its own pen back. The flag tells
    // whether it was exchanged at all.
    if (penSelected)
        dc.SelectPen(oldPen);
}

// ---- creation ----

void AddKaidanPart(double dirX, double dirY, PlanPoint origin, int16_t shape, bool sideFlag, bool wallOffset,
                   int16_t width, double length, int16_t roomList)
{
    // The negated test also turns away a length that is not a number. MakeKaidanFromPattern relies
    // on this to drop straight parts of length 0.
    if (shape == -1 || !(length > 0))
        return;
    const double L = std::nearbyint(length), W = width;
    // Corners in the part's own system, u along the run and v across it; sideFlag moves the part
    // from v 0 to W over to v -W to 0. Turns start their list one corner earlier, so that corners
    // 0 and 1 are the entry side, whereas in the other parts they bound a long side.
    double uv[4][2];
    const bool turn = shape == LeftTurn || shape == RightTurn;
    if (turn) {
        const double a[4][2] = {{0, W}, {0, 0}, {L, 0}, {L, W}};
        const double b[4][2] = {{0, 0}, {0, -W}, {L, -W}, {L, 0}};
        std::copy(&(sideFlag ? b : a)[0][0], &(sideFlag ? b : a)[0][0] + 8, &uv[0][0]);
    } else {
        const double a[4][2] = {{0, 0}, {L, 0}, {L, W}, {0, W}};
        const double b[4][2] = {{0, -W}, {L, -W}, {L, 0}, {0, 0}};
        std::copy(&(sideFlag ? b : a)[0][0], &(sideFlag ? b : a)[0][0] + 8, &uv[0][0]);
    }
    PlanPoint P[4];
    for (int i = 0; i < 4; ++i) {
        const double u = uv[i][0], v = uv[i][1];
        P[i] = {RoundToLong(u * dirX - v * dirY + origin.x), RoundToLong(u * dirY + v * dirX + origin.y)};
    }

    const int16_t n = CommonETCModule::AddDrawLink(roomList);
    if (n == -1)
        return;
    DrawNode& d = gDrawNode[n];
    d.Kind = ObjKind::Kaidan;
    d.Points.redim(4);
    for (int i = 0; i < 4; ++i)
        d.Points[i] = P[i];
    d.PointCount = 4;
    d.Code = int16_t(shape | (wallOffset ? WallOffset : 0));
    d.Source = width;
    const bool bottom = gKaidanHead == -1;
    if (bottom) {
        d.GroupHead = -1;
        gKaidanHead = n;
    } else {
        d.GroupHead = gKaidanHead;
    }
    d.GroupNext = gKaidanPrev;
    gKaidanPrev = n;
    CommonModule::CreateKaidanRecord(n);
    if (bottom && hasRecord(n)) {
        KaidanRec& rec = gKaidanRec[gDrawNode[n].RecIndex];
        try {
            SheetModule::GetBihinDefaultSheet(100, rec.SheetId);
        } catch (const vb::RuntimeError&) {
            // No estimate database: the stair keeps no sheet (-1).
        }
    }
}

void MakeKaidanFromPattern(const PointArray& pts, int16_t count, bool sideFlag, int16_t width, bool wallOffset,
                           int16_t roomList)
{
    const int32_t cnt = std::min<int32_t>(count, int32_t(pts.size()));
    if (cnt < 1 || pts.lbound() != 0)
        return;
    // Without this reset the new parts would join the previous stair's chain.
    gKaidanHead = -1;
    gKaidanPrev = -1;
    // Length at the start of a segment that the winder at the corner before it already covers.
    int32_t carry = 0;
    int16_t run = StraightEntrance;
    const double W = width;
    auto at = [&](int32_t i, PlanVec dir, double s) {
        return PlanPoint{RoundToLong(pts[i].x + s * dir.x), RoundToLong(pts[i].y + s * dir.y)};
    };
    for (int32_t i = 0; i + 1 < cnt; ++i) {
        PlanVec dir;
        double L = 0;
        CommonETCModule::VectorAndLength(pts[i], pts[i + 1], dir, L);
        if (L > 0.1) {
            double t = 0;
            if (i + 2 < cnt) {
                PlanVec next;
                double nl = 0;
                CommonETCModule::VectorAndLength(pts[i + 1], pts[i + 2], next, nl);
                // Cross product of two unit directions, the sine of the bend. Below 0.1, about 6
                // degrees, the line counts as straight on, as does the last segment, where t stays
                // 0.
                t = dir.x * next.y - dir.y * next.x;
            }
            if (std::fabs(t) < 0.1) {
                const int16_t shape = i == 0 ? StraightEntrance : i == cnt - 2 ? StraightExit : StraightRun;
                AddKaidanPart(dir.x, dir.y, at(i, dir, carry), shape, sideFlag, wallOffset, width, L - carry,
                              roomList);
                carry = 0;
            } else {
                const int16_t turn = t < 0 ? LeftTurn : RightTurn;
                // True when the stair lies on the side the line turns to. The winder then takes
                // the last W of this segment and the first W of the next; otherwise it lies beyond
                // the corner. With L 2700, W 900 and no carry, inside gives a run of 1800, a
                // winder from 1800 to 2700 and a carry of 900; outside gives a run of 2700, a
                // winder from 2700 to 3600 and a carry of 0.
                const bool inside = (t < 0 && sideFlag) || (t > 0 && !sideFlag);
                if (inside) {
                    const double m = std::nearbyint(L - carry);
                    // No room for a straight part: the winder takes the whole rest and is shorter
                    // than W.
                    if (m < W) {
                        AddKaidanPart(dir.x, dir.y, at(i, dir, carry), turn, sideFlag, wallOffset, width, m,
                                      roomList);
                    } else {
                        AddKaidanPart(dir.x, dir.y, at(i, dir, carry), run, sideFlag, wallOffset, width, m - W,
                                      roomList);
                        AddKaidanPart(dir.x, dir.y, at(i, dir, m - W + carry), turn, sideFlag, wallOffset, width, W,
                                      roomList);
                    }
                    carry = width;
                } else {
                    const double m = std::nearbyint(W + L - carry);
                    AddKaidanPart(dir.x, dir.y, at(i, dir, carry), run, sideFlag, wallOffset, width, m - W,
                                  roomList);
                    AddKaidanPart(dir.x, dir.y, at(i, dir, m - W + carry), turn, sideFlag, wallOffset, width, W,
                                  roomList);
                    carry = 0;
                }
            }
        }
        run = StraightRun;
    }
    // Closes the chain into a ring. Each later part points to the one made before it, so parts A,
    // B and C link C to B, B to A and now A to C.
    if (IsNodeIndex(gKaidanHead))
        gDrawNode[gKaidanHead].GroupNext = gKaidanPrev;
}

// ---- levels ----

void GetKaidanCentre(int16_t node, PlanPoint& out)
{
    if (!IsNodeIndex(node) || gDrawNode[node].Points.size() < 4 || gDrawNode[node].Points.lbound() != 0)
        return;
    const DrawNode& d = gDrawNode[node];
    // In a straight part corners 0 and 3 bound the edge where it starts, so the result is the
    // middle of that edge and not of the area.
    const PlanPoint a = d.Points[0];
    const PlanPoint b = d.Code >= 5 && d.Code <= 6 ? d.Points[1] : d.Points[3];
    out = {RoundToLong((double(a.x) + b.x) / 2), RoundToLong((double(a.y) + b.y) / 2)};
}

int32_t GetKaidanBottomLevel(int16_t storey, int16_t node)
{
    if (!hasRecord(node))
        return 0;
    const KaidanRec& rec = gKaidanRec[gDrawNode[node].RecIndex];
    // A stored start height is taken as it is; 0 means not set, and the floor under the part is
    // looked up instead.
    if (rec.StartHeight != 0)
        return rec.StartHeight;
    PlanPoint c;
    GetKaidanCentre(node, c);
    const int16_t list = storey == 1 ? 1 : storey == 2 ? 2 : 3;
    int16_t room = -1;
    return GetFloorLevelAt(c, list, storey, room, layerOfNode(node), 0x200, -1);
}

int32_t GetKaidanTopLevel(int16_t storey, int16_t node, int32_t base)
{
    if (!hasRecord(node))
        return 0;
    const KaidanRec& rec = gKaidanRec[gDrawNode[node].RecIndex];
    auto sat = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    // Unlike the start height, this one is measured from base.
    if (rec.EndHeight != 0)
        return sat(int64_t(base) + rec.EndHeight);
    // With a storey table set, layers 0 and 2 have a top of their own; other layers go on to the
    // level of the storey above.
    if (FileIOModule::IsStoreyTableSet(storey, -1)) {
        const int16_t layer = layerOfNode(node);
        if (layer == 0)
            return sat(int64_t(FileIOModule::GetStoreyTableValue(storey, 1))
                       + CommonETCModule::GetStoreyBaseLevel(storey));
        if (layer == 2)
            return CommonETCModule::GetStoreyBaseLevel(storey);
    }
    const int16_t above = int16_t(storey + 1);
    return sat(int64_t(FileIOModule::GetStoreyTableValue(above, 0)) + CommonETCModule::GetStoreyBaseLevel(above));
}

int16_t GetNextKaidanPart(int16_t node)
{
    // The head's link leads round to the last part, so the head is stopped here: a walk from C
    // goes to B, then A, and ends with -1.
    if (!IsNodeIndex(node) || gDrawNode[node].GroupHead == -1)
        return -1;
    const int16_t next = gDrawNode[node].GroupNext;
    return IsNodeIndex(next) ? next : int16_t(-1);
}

int16_t GetNextKaidanPartShape(int16_t node)
{
    const int16_t next = GetNextKaidanPart(node);
    return next == -1 ? int16_t(-1) : shapeOf(gDrawNode[next].Code);
}

int16_t GetKaidanConstructionType(int16_t node)
{
    if (!hasRecord(node))
        return 0;
    return int16_t((gKaidanRec[gDrawNode[node].RecIndex].Flags / 256) & 3);
}

int16_t GetKaidanHeadPart(int16_t node)
{
    if (!IsNodeIndex(node))
        return -1;
    // The head has -1 here and returns itself, and so does a part whose head index is no valid
    // node.
    const int16_t head = gDrawNode[node].GroupHead;
    return head == -1 ? node : (IsNodeIndex(head) ? head : node);
}

} // namespace KaidanModule
