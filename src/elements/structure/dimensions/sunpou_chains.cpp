/*
 * Draws strings of dimension figures on the four outer sides of a storey's plan and works out how
 * much room they need. Points from rooms and walls, or from grid lines, are gathered without
 * duplicates in a SunpouChainState. For each side the same steps then run on it: distances from
 * one edge, one half dropped to 0, sorting, and DrawSunpouChain, which thins out crowded positions
 * before drawing. The extent functions gather the same points without drawing, so a change to what
 * is measured or how far out it stands concerns both.
 */
#include "elements/structure/dimensions/sunpou_chains.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "elements/fittings/tategu_module.h"
#include "elements/structure/gridlines/hojyo_module.h"
#include "plan/draw/labels.h"
#include "plan/draw/plan_draw.h"
#include "plan/draw/plan_draw_points.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/grid_table.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/storeys.h"
#include "platform/draw/canvas.h"
#include "platform/draw/fonts.h"
#include "platform/vb/error.h"

namespace SunpouModule {

namespace {

constexpr int32_t kFar = 800;
const QString kChainFace = QStringLiteral("ＭＳ ゴシック");

int32_t mid(int32_t a, int32_t b) { return RoundToLong((double(a) + b) / 2); }

// Bounds start inverted, minimum at the largest value and maximum at the smallest, so the first
// bounded point sets both.
void resetCollection(SunpouChainState& s)
{
    s = SunpouChainState{};
    s.points.reserve(101);
}

void extend(int32_t& mnX, int32_t& mnY, int32_t& mxX, int32_t& mxY, PlanPoint p)
{
    mnX = std::min(mnX, p.x), mnY = std::min(mnY, p.y);
    mxX = std::max(mxX, p.x), mxY = std::max(mxY, p.y);
}

// Counts a position once however many passes mark it. DrawSunpouChain takes n - skipCount as the
// number of positions left, so flag and count must change together.
void mark(SunpouChainState& s, std::size_t j)
{
    if (!s.skip[j])
        ++s.skipCount;
    s.skip[j] = 1;
}

// How far a chain reaches out from the line it measures: the overall line
// 2000 mm out and its figures beyond it, 8 points at the drawing's scale
// (the point size is rounded at the canvas's scale: half a point more).
const int32_t kChainReach = 2000 + int32_t(std::ceil(8.5 / 72.0 * 144000.0 / 56.7));

// Takes 64-bit corners so that callers can add a margin to a coordinate without overflow.
void widen(PlanPoint& mn, PlanPoint& mx, int64_t x1, int64_t y1, int64_t x2, int64_t y2)
{
    auto c = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    mn.x = std::min(mn.x, c(x1));
    mn.y = std::min(mn.y, c(y1));
    mx.x = std::max(mx.x, c(x2));
    mx.y = std::max(mx.y, c(y2));
}

// The points the room chains of a storey measure (rooms and walls); rooms
// without walls (porches, balconies) only widen the e box.
void collectRoomChains(int16_t storey, SunpouChainState& s, int32_t& eMinX, int32_t& eMinY, int32_t& eMaxX,
                       int32_t& eMaxY)
{
    // These two flags are masked out before the kind is compared, so a selected room or wall is
    // still measured.
    const int16_t ignored = int16_t(KindFlag::Selected | KindFlag::Mark1);
    ForEachOnList(CommonETCModule::ClampStorey(storey), [&](int16_t n) {
        const DrawNode& d = gDrawNode[n];
        if ((d.Kind & ~ignored) != ObjKind::Room)
            return;
        const int16_t cnt = int16_t(std::min<int32_t>(d.PointCount, int32_t(d.Points.size())));
        if (d.Code & 0x80) {
            for (int16_t i = 0; i < cnt; ++i)
                extend(eMinX, eMinY, eMaxX, eMaxY, d.Points[i]);
            return;
        }
        for (int16_t i = 0; i < cnt; ++i)
            AddSunpouPoint(s, d.Points[i], true);
    });
    ForEachOnList(CommonETCModule::GetKabeListOfStorey(storey), [&](int16_t n) {
        const DrawNode& d = gDrawNode[n];
        const KabeRec* r = gKabeRec.find(d.RecIndex);
        if ((d.Kind & ~ignored) != ObjKind::Kabe || d.RecIndex == -1 || !r)
            return;
        const int16_t cnt = int16_t(std::min<int32_t>(d.PointCount, int32_t(d.Points.size())));
        // A line type not named here falls to the default and is measured at every point.
        switch (r->LineType) {
        case 3: case 7: case 8:
            if (cnt >= 1)
                AddSunpouPoint(s, d.Points[0], true);
            break;
        case 2: case 5: case 6: case 9: case 10: break;
        default:
            for (int16_t i = 0; i < cnt; ++i)
                AddSunpouPoint(s, d.Points[i], true);
        }
    });
    // Without measured points the bounds are still inverted and would spoil the e box. Otherwise
    // the merge makes the e box enclose the walls, so the differences in roomChainSides are never
    // negative.
    if (s.points.empty())
        return;
    extend(eMinX, eMinY, eMaxX, eMaxY, {s.minX, s.minY});
    extend(eMinX, eMinY, eMaxX, eMaxY, {s.maxX, s.maxY});
}

// The lines the four room chains stand on: at the walls, or at the rooms
// without walls where those lie far beyond them.
struct ChainSides {
    int32_t top, bottom, left, right;
};

// Each side is chosen on its own. With walls from y = 0 and a porch out to -500 the gap is under
// kFar, so the top chain stands at 0 and its ticks, which begin 1000 out, still clear the porch.
// With the porch at -900 the chain moves to -900.
ChainSides roomChainSides(const SunpouChainState& s, int32_t eMinX, int32_t eMinY, int32_t eMaxX, int32_t eMaxY)
{
    return {int64_t(s.minY) - eMinY < kFar ? s.minY : eMinY, int64_t(eMaxY) - s.maxY < kFar ? s.maxY : eMaxY,
            int64_t(s.minX) - eMinX < kFar ? s.minX : eMinX, int64_t(eMaxX) - s.maxX < kFar ? s.maxX : eMaxX};
}

platform::GdiPoint toPixel(platform::Canvas& c, PlanPoint p)
{
    const QPointF q = c.toPixel(p.x, p.y);
    return {RoundToLong(q.x()), RoundToLong(q.y())};
}

} // namespace

// Only points equal in both coordinates are duplicates; equal x with different y is left to
// MarkCrowdedOffsets. A repeated point returns before the bounds are touched, even if it was first
// added with bounds false.
void AddSunpouPoint(SunpouChainState& s, PlanPoint p, bool bounds)
{
    auto key = [](PlanPoint q) { return (uint64_t(uint32_t(q.x)) << 32) | uint32_t(q.y); };
    // Rebuilds the lookup if the points were changed without this function; equal sizes are taken
    // to mean equal contents.
    if (s.seen.size() != s.points.size()) {
        s.seen.clear();
        for (const PlanPoint& q : s.points)
            s.seen.insert(key(q));
    }
    if (!s.seen.insert(key(p)).second)
        return;
    s.points.push_back(p);
    if (bounds)
        extend(s.minX, s.minY, s.maxX, s.maxY, p);
}

// Gives one distance per point, in the order of the points. The difference is taken in 64 bits and
// capped, as two 32-bit coordinates can lie further apart than 32 bits hold.
void MakeOffsetsFromX(SunpouChainState& s, int32_t ref)
{
    s.offsets.clear();
    for (const PlanPoint& p : s.points)
        s.offsets.push_back(int32_t(std::min<int64_t>(std::llabs(int64_t(p.x) - ref), INT32_MAX)));
}

void MakeOffsetsFromY(SunpouChainState& s, int32_t ref)
{
    s.offsets.clear();
    for (const PlanPoint& p : s.points)
        s.offsets.push_back(int32_t(std::min<int64_t>(std::llabs(int64_t(p.y) - ref), INT32_MAX)));
}

// Must run before SortOffsets, while offsets[i] still belongs to points[i]. A dropped point is not
// removed but falls onto the chain's start, where MarkCrowdedOffsets marks it as a duplicate.
// Points exactly on the middle count for both sides.
void DropHalfByX(SunpouChainState& s, bool side, int32_t middle)
{
    for (std::size_t i = 0; i < s.points.size() && i < s.offsets.size(); ++i)
        if (side ? s.points[i].x < middle : s.points[i].x > middle)
            s.offsets[i] = 0;
}

void DropHalfByY(SunpouChainState& s, bool side, int32_t middle)
{
    for (std::size_t i = 0; i < s.points.size() && i < s.offsets.size(); ++i)
        if (side ? s.points[i].y < middle : s.points[i].y > middle)
            s.offsets[i] = 0;
}

void SortOffsets(SunpouChainState& s) { std::stable_sort(s.offsets.begin(), s.offsets.end()); }

// Decides which positions get a figure; the offsets must be in ascending order. With module 910
// and threshold 455, the offsets 0, 900, 910, 3640 lose 900 in the first pass, as its remainder
// 900 is larger than 0, and the spans left are 910 and 2730.
void MarkCrowdedOffsets(SunpouChainState& s, int32_t t)
{
    const std::vector<int32_t>& o = s.offsets;
    const std::size_t n = o.size();
    s.skip.assign(n, 0);
    s.skipCount = 0;
    if (n == 0)
        return;
    // Avoids a division by zero; with 1 all remainders are 0 and the earlier of two crowded
    // positions goes.
    const int32_t M = gModule != 0 ? gModule : 1;
    for (std::size_t i = 1; i < n; ++i) {
        const int64_t d = int64_t(o[i]) - o[i - 1];
        if (d == 0)
            mark(s, i);
        else if (d < t)
            mark(s, (o[i] % M) > (o[i - 1] % M) ? i : i - 1);
    }
    // The first pass compares direct neighbours only, so positions on either side of a marked one
    // may still be crowded. This walk from the far end drops the farther of such a pair and stops
    // after the first gap above 455.
    if (n >= 3) {
        std::size_t b = n - 1;
        for (std::size_t i = n - 2; i >= 1; --i) {
            if (s.skip[i])
                continue;
            const int64_t d = int64_t(o[b]) - o[i];
            if (d < t)
                mark(s, b);
            b = i;
            if (d > 455)
                break;
        }
    }
    // Measures from the last kept position j instead of the neighbour. The far end is settled
    // separately below.
    std::size_t j = 0;
    for (std::size_t i = 1; i + 1 < n; ++i) {
        if (s.skip[i])
            continue;
        if (int64_t(o[i]) - o[j] < t)
            mark(s, i);
        else
            j = i;
    }
    // The far end comes back unless a kept position has the same offset, so the single spans add
    // up to the overall length.
    if (o[n - 1] != o[j] && s.skip[n - 1]) {
        s.skip[n - 1] = 0;
        --s.skipCount;
    }
}

// Lays the chain out from 0 along x with outward negative, then turns and moves it to O. Only the
// signs of dx and dy count, and dy is read only when dx is 0. The offsets must be sorted and
// measured from O.
void DrawSunpouChain(platform::Canvas& S, SunpouChainState& s, PlanPoint O, int32_t dx, int32_t dy, int32_t u,
                     int32_t t)
{
    const std::size_t n = s.offsets.size();
    if (n == 0)
        return;
    double cosA = 0, sinA = 0;
    int32_t esc = 0;
    if (dx == 0) {
        sinA = dy > 0 ? 1 : -1;
        esc = 900;
    } else {
        cosA = dx > 0 ? 1 : -1;
    }
    // Chain points, ticks, and the overall's ends in plan units.
    PointArray T(int32_t(n) - 1), Bt(int32_t(n) - 1), E(3);
    for (std::size_t i = 0; i < n; ++i) {
        T[int32_t(i)] = {s.offsets[i], -1500};
        Bt[int32_t(i)] = {s.offsets[i], -1000};
    }
    E[0] = {0, -2000};
    E[1] = {0, -1000};
    E[2] = {s.offsets[n - 1], -2000};
    E[3] = {s.offsets[n - 1], -1000};
    CommonVozurModule::RotateTranslatePoints(T, int16_t(n), sinA, cosA, O.x, O.y);
    CommonVozurModule::RotateTranslatePoints(Bt, int16_t(n), sinA, cosA, O.x, O.y);
    CommonVozurModule::RotateTranslatePoints(E, 4, sinA, cosA, O.x, O.y);

    S.setForeColor(0);
    platform::StdFont f = S.Font();
    f.Name = kChainFace;
    f.Size = std::max(1.0, std::nearbyint(double(CommonVozurModule::GetFontScale(S, 8.0f))));
    S.setFont(f);
    // H is a text height and C half a digit's width, in plan units and negative. Changing their
    // signs for two of the four directions cancels the sign of sinA or cosA in text, so figures on
    // opposite sides are shifted and read the same way.
    int32_t H = -RoundToLong(S.ScaleX(f.Size, platform::vbPoints, -1));
    int32_t C = int32_t(-RoundToLong(S.TextWidth(QStringLiteral("0"))) / 2);
    if (sinA > 0 || cosA < 0)
        H = -H, C = -C;

    MarkCrowdedOffsets(s, t);
    // With no position left there is nothing to draw. With one left, as when all offsets are 0,
    // there is no span and the overall line is left out.
    const std::size_t k = std::size_t(s.skipCount);
    if (n < k + 1)
        return;
    const bool overall = n != k + 1;

    platform::Dc& dc = S.hDC();
    platform::LogFont lf;
    lf.height = RoundToLong(std::fabs(double(H)) / gViewScaleX);
    lf.escapement = esc;
    lf.orientation = esc;
    lf.weight = 400;
    lf.charSet = platform::SHIFTJIS_CHARSET;
    lf.faceName = kChainFace;
    const platform::LogFont oldFont = dc.SelectFont(lf);
    dc.SetBkMode(platform::TRANSPARENT);
    dc.SetTextColor(0);

    auto text = [&](int32_t v, PlanPoint a, PlanPoint b) {
        const QString str = u == 1 ? QString::number(v) : QString::number(double(v) / u, 'f', 2);
        const int32_t L = int32_t(str.size());
        // Moves the start back by half the figure's width and off the line by one text height: for
        // 3640, L is 4 and the start goes back two digit widths.
        const int32_t F = RoundToLong(double(L) * C * cosA - H * sinA);
        const int32_t N = RoundToLong(double(L) * C * sinA + H * cosA);
        const PlanPoint ref{int32_t((int64_t(a.x) + b.x) / 2) + F, int32_t((int64_t(a.y) + b.y) / 2) + N};
        const platform::GdiPoint px = toPixel(S, ref);
        dc.TextOut(px.x, px.y, str);
    };
    PlanPoint P = T[0];
    int32_t q = 0;
    // A marked position leaves P and q alone, so its span goes into the next figure.
    for (std::size_t i = 1; i < n; ++i) {
        if (s.skip[i])
            continue;
        text(s.offsets[i] - q, P, T[int32_t(i)]);
        P = T[int32_t(i)];
        q = s.offsets[i];
    }
    if (overall)
        text(s.offsets[n - 1], E[0], E[2]);
    dc.SelectFont(oldFont);

    const platform::Pen pen = platform::ExtCreatePen(
        platform::PS_GEOMETRIC | platform::PS_ENDCAP_SQUARE | platform::PS_JOIN_MITER | platform::PS_SOLID, 1,
        platform::LogBrush{platform::BS_SOLID, 0, 0});
    const platform::Pen oldPen = dc.SelectPen(pen);
    const platform::Brush oldBrush = dc.SelectBrush(platform::CreateSolidBrush(0));
    S.setDrawWidth(1);
    S.setDrawStyle(0);
    TateguModule::DrawDcLine(dc, toPixel(S, T[0]), toPixel(S, T[int32_t(n) - 1]));
    if (overall)
        TateguModule::DrawDcLine(dc, toPixel(S, E[0]), toPixel(S, E[2]));
    S.setFillColor(0);
    S.setFillStyle(platform::vbFSSolid);
    // At a view scale of 20 the radius is 2 pixels. Ellipse leaves out the right and bottom edge,
    // hence the extra 1 that keeps the dot centred.
    const int32_t R = RoundToLong(40.0 / gViewScaleX);
    // Done after the figures are written, so both ends get a tick without gaining a figure. From
    // here on skipCount no longer matches the flags.
    s.skip[0] = 0;
    s.skip[n - 1] = 0;
    auto tick = [&](PlanPoint a, PlanPoint b) {
        const platform::GdiPoint pa = toPixel(S, a);
        TateguModule::DrawDcLine(dc, pa, toPixel(S, b));
        dc.Ellipse(pa.x - R, pa.y - R, pa.x + R + 1, pa.y + R + 1);
    };
    for (std::size_t i = 0; i < n; ++i)
        if (!s.skip[i])
            tick(T[int32_t(i)], Bt[int32_t(i)]);
    if (overall) {
        tick(E[0], E[1]);
        tick(E[2], E[3]);
    }
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
}

void DrawRoomSunpou(platform::Canvas& S, int16_t storey)
{
    SunpouChainState s;
    resetCollection(s);
    int32_t eMinX = INT32_MAX, eMinY = INT32_MAX, eMaxX = INT32_MIN, eMaxY = INT32_MIN;
    platform::StdFont f = S.Font();
    f.Name = kChainFace;
    S.setFont(f);
    S.setDrawMode(13);
    collectRoomChains(storey, s, eMinX, eMinY, eMaxX, eMaxY);
    if (s.points.empty())
        return;
    const ChainSides side = roomChainSides(s, eMinX, eMinY, eMaxX, eMaxY);
    const int32_t my = mid(s.minY, s.maxY), mx = mid(s.minX, s.maxX);
    try {
        // Reference, origin and direction belong together: offsets from minX need an origin at
        // minX and dx = 1, offsets from maxX an origin at maxX and dx = -1. The points stay as
        // they are, so each chain only rebuilds the offsets.
        MakeOffsetsFromX(s, s.minX);
        // Leaves the points with smaller y to the top chain. If the rightmost points all lie in
        // the other half, this chain ends short of the full width.
        DropHalfByY(s, false, my);
        SortOffsets(s);
        DrawSunpouChain(S, s, {s.minX, side.top}, 1, 0, 1, 455);
        MakeOffsetsFromY(s, s.maxY);
        DropHalfByX(s, false, mx);
        SortOffsets(s);
        DrawSunpouChain(S, s, {side.left, s.maxY}, 0, -1, 1, 455);
        MakeOffsetsFromY(s, s.minY);
        DropHalfByX(s, true, mx);
        SortOffsets(s);
        DrawSunpouChain(S, s, {side.right, s.minY}, 0, 1, 1, 455);
        MakeOffsetsFromX(s, s.maxX);
        DropHalfByY(s, true, my);
        SortOffsets(s);
        DrawSunpouChain(S, s, {s.maxX, side.bottom}, -1, 0, 1, 455);
    } catch (const vb::RuntimeError&) {
        // Coordinates beyond 32 bits: the remaining chains are not drawn.
    }
}

void AddRoomSunpouExtent(int16_t storey, PlanPoint& mn, PlanPoint& mx)
{
    SunpouChainState s;
    resetCollection(s);
    int32_t eMinX = INT32_MAX, eMinY = INT32_MAX, eMaxX = INT32_MIN, eMaxY = INT32_MIN;
    collectRoomChains(storey, s, eMinX, eMinY, eMaxX, eMaxY);
    if (s.points.empty())
        return;
    const ChainSides side = roomChainSides(s, eMinX, eMinY, eMaxX, eMaxY);
    widen(mn, mx, eMinX, eMinY, eMaxX, eMaxY);
    // kChainReach comes to 2000 + 300, so sides at 0 and 9100 widen the box to -2300 and 11400.
    widen(mn, mx, int64_t(side.left) - kChainReach, int64_t(side.top) - kChainReach,
          int64_t(side.right) + kChainReach, int64_t(side.bottom) + kChainReach);
}

void AddHojyoSunpouExtent(int16_t storey, PlanPoint& mn, PlanPoint& mx)
{
    // Lines along x are measured by chains at their left and right ends,
    // lines along y by chains above and below them.
    for (bool horizontal : {true, false}) {
        SunpouChainState s;
        resetCollection(s);
        for (int32_t i = 0; i < gHojyoCount && gHojyoLines.inRange(i); ++i) {
            const HojyoLine& l = gHojyoLines[i];
            // A line of storey 0 counts for every storey. Slanting lines match neither test and
            // are not measured.
            if ((l.Storey != storey && l.Storey != 0) || !(horizontal ? l.Y1 == l.Y2 : l.X1 == l.X2))
                continue;
            AddSunpouPoint(s, {l.X1, l.Y1}, true);
            AddSunpouPoint(s, {l.X2, l.Y2}, true);
        }
        if (s.points.empty())
            continue;
        if (horizontal)
            widen(mn, mx, int64_t(s.minX) - kChainReach, s.minY, int64_t(s.maxX) + kChainReach, s.maxY);
        else
            widen(mn, mx, s.minX, int64_t(s.minY) - kChainReach, s.maxX, int64_t(s.maxY) + kChainReach);
    }
}

void DrawHojyoSunpou(platform::Canvas& S, int16_t storey)
{
    SunpouChainState s;
    // Each call wipes the state, so the chains of one direction must be drawn before the other is
    // collected.
    auto collect = [&](bool horizontal) {
        resetCollection(s);
        S.setDrawMode(13);
        for (int32_t i = 0; i < gHojyoCount && gHojyoLines.inRange(i); ++i) {
            const HojyoLine& l = gHojyoLines[i];
            if (l.Storey != storey && l.Storey != 0)
                continue;
            if (horizontal ? l.Y1 == l.Y2 : l.X1 == l.X2) {
                AddSunpouPoint(s, {l.X1, l.Y1}, true);
                AddSunpouPoint(s, {l.X2, l.Y2}, true);
            }
        }
    };
    platform::StdFont f = S.Font();
    f.Name = kChainFace;
    S.setFont(f);
    try {
        collect(true);
        if (!s.points.empty()) {
            const int32_t mx = mid(s.minX, s.maxX);
            // Each end goes to the chain on its own side of the middle, so a short line wholly in
            // the left half is measured on the left only.
            MakeOffsetsFromY(s, s.maxY);
            DropHalfByX(s, false, mx);
            SortOffsets(s);
            DrawSunpouChain(S, s, {s.minX, s.maxY}, 0, -1, 1, 455);
            MakeOffsetsFromY(s, s.minY);
            DropHalfByX(s, true, mx);
            SortOffsets(s);
            DrawSunpouChain(S, s, {s.maxX, s.minY}, 0, 1, 1, 455);
        }
        // Shares the try with the chains above, so an error there leaves these out too.
        collect(false);
        if (!s.points.empty()) {
            const int32_t my = mid(s.minY, s.maxY);
            MakeOffsetsFromX(s, s.minX);
            DropHalfByY(s, false, my);
            SortOffsets(s);
            DrawSunpouChain(S, s, {s.minX, s.minY}, 1, 0, 1, 455);
            MakeOffsetsFromX(s, s.maxX);
            DropHalfByY(s, true, my);
            SortOffsets(s);
            DrawSunpouChain(S, s, {s.maxX, s.maxY}, -1, 0, 1, 455);
        }
    } catch (const vb::RuntimeError&) {
    }
}

} // namespace SunpouModule
