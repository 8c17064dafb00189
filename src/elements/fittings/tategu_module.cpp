/*
 * Draws fitting symbols from a kind, a variant and two end points, and also packs type codes,
 * splits names and derives opening heights. DrawTateguSymbol works out scale, frame and pixel
 * sizes, then passes a Symbol to the drawer for its kind. Drawers lay out points with u along the
 * fitting and v across the wall, and TransformSymbolPoints mirrors, turns and moves them to device
 * pixels. That mapping lives in the shared gFrame, which each symbol and each wall band
 * overwrites, so the drawing helpers need a frame set beforehand and drawings cannot be
 * interleaved. AddTateguSymbolExtent estimates the covered plan area without touching the frame.
 */
#include "elements/fittings/tategu_module.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include <QStringList>

#include "program/program_globals.h"
#include "plan/draw/draw_handover.h"
#include "plan/draw/plan_draw.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/geometry/view_mapping.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "platform/draw/canvas.h"
#include "platform/vb/numeric.h"

using platform::COLORREF;
using platform::Dc;
using platform::GdiPoint;

// At 0 a symbol's length is its recorded width plus the wall thickness; at other values it is the
// width alone. At 2 the insets at both ends are dropped as well.
int16_t gTateguModifyOption = 0;

namespace TateguModule {

// ---------------------------------------------------------------- values --

int16_t MakeTateguTypeCode(int16_t kind, int16_t woodFlag, int16_t maisu)
{
    // Packs the three values into one number: the variant within its group of four, 4 for
    // woodFlag, 8 per kind, 256 per group, plus 1. Kind 5, no flag and maisu 6 give n = 5, quarter
    // 1 and rem 1, so 256 + 1 + 40 + 1 = 298. Kinds of 32 and above run into the group part.
    const int32_t n = int32_t(maisu) - 1;
    // floor for the quarter, the remainder with the dividend's sign.
    const int32_t quarter = n >= 0 ? n / 4 : -((-n + 3) / 4);
    const int32_t rem = n % 4;
    const int32_t v = 256 * quarter + rem + 8 * int32_t(kind) + (woodFlag != 0 ? 4 : 0) + 1;
    // A code that does not fit 16 bits becomes 0 instead of wrapping to another fitting's code.
    if (v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max())
        return 0;
    return int16_t(v);
}

namespace {
// The two added line feeds guarantee that parts 0 and 1 exist even for a one-line name, whose
// second line is then empty. Further lines are ignored.
QString NameLine(const QString& name, int index)
{
    if (name.isEmpty())
        return QString();
    const QStringList parts = (name + QChar(10) + QChar(10)).split(QChar(10));
    return parts.value(index);
}
} // namespace

QString GetTateguNameLine1(const QString& name) { return NameLine(name, 0); }

QString GetTateguNameLine2(const QString& name) { return NameLine(name, 1); }

// The line feed is written even when line2 is empty, and NameLine splits such a name back into the
// same two lines.
QString JoinTateguName(const QString& line1, const QString& line2) { return line1 + QChar(10) + line2; }

namespace {
// A slope number must begin the text; "4.tdp" reads as 4.
bool ReadSlope(const QString& text, double& slope)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    int i = 0;
    // Accepts an optional sign, an optional point and then an ASCII digit, so "-.5x" passes. The
    // limit of 127 is needed because isDigit also accepts digits of other scripts.
    if (t[0] == QLatin1Char('+') || t[0] == QLatin1Char('-'))
        ++i;
    if (i < t.size() && t[i] == QLatin1Char('.'))
        ++i;
    if (i >= t.size() || !t[i].isDigit() || t[i].unicode() > 127)
        return false;
    // Narrowed to single precision; a number too large for it becomes infinite and is refused on
    // the next line.
    slope = double(float(vb::Val(t)));
    return std::isfinite(slope);
}

// Writes out only on success, so the caller's value survives a non-finite or too large result.
bool StoreRounded(double v, int32_t& out)
{
    if (!std::isfinite(v))
        return false;
    const double r = vb::RoundEven(v);
    if (r < double(std::numeric_limits<int32_t>::min()) || r > double(std::numeric_limits<int32_t>::max()))
        return false;
    out = int32_t(r);
    return true;
}
} // namespace

// Gives the opening's top height at each of its two points. The outputs stay unchanged for a bad
// index, a missing record, an unknown tag or a result beyond 32 bits, so callers must set them
// first.
void GetTateguOpeningTopHeights(int16_t node, int32_t& topHeight1, int32_t& topHeight2)
{
    if (!IsNodeIndex(node))
        return;
    const DrawNode& n = gDrawNode[node];
    const TateguRec* rec = gTateguRec.find(n.RecIndex);
    if (!rec)
        return;
    const QString model = GetTateguNameLine1(rec->Name);
    if (!model.endsWith(QStringLiteral(".tdp"), Qt::CaseSensitive)) {
        topHeight1 = rec->Height;
        topHeight2 = rec->Height;
        return;
    }
    const QStringList parts = model.split(QLatin1Char('_'));
    const QString tag = parts.value(0);
    double divisor = 0;
    // The same slope number falls half as steeply for FD2 and FD4 as for FD1 and FD3.
    if (tag == QLatin1String("FD1") || tag == QLatin1String("FD3"))
        divisor = 10;
    else if (tag == QLatin1String("FD2") || tag == QLatin1String("FD4"))
        divisor = 20;
    else
        return;
    double slope = 0;
    if (parts.size() < 2 || !ReadSlope(parts[1], slope) || n.PointCount < 2 || !n.Points.inRange(1)) {
        // A tag without a slope number: a level top.
        topHeight1 = rec->Height;
        topHeight2 = rec->Height;
        return;
    }
    const int32_t L = CommonModule::Distance(n.Points[0], n.Points[1]);
    const double T = gKabeAtu[0];
    int32_t h2 = 0;
    // The slope runs over the length less one wall thickness. "FD1_4.tdp" with height 2400, length
    // 2000 and wall 150 gives 2400 - 0.4 * 1850 = 1660. This comes before both assignments, so a
    // failure leaves neither height changed.
    if (!StoreRounded(rec->Height - slope / divisor * (double(L) - T), h2))
        return;
    topHeight1 = rec->Height;
    topHeight2 = h2;
}

// ------------------------------------------------------------ the frame --

namespace {

// Maps symbol coordinates to the device: u * sx + shift and v * sy are turned by the angle and
// moved to (ox, oy).
struct Frame {
    int32_t ox = 0, oy = 0;
    double cosA = 1, sinA = 0;
    // In pixels. A recorded width can replace the distance between the end points, so it need not
    // reach the second point exactly.
    float SymLen = 0;
    int32_t sx = 1, sy = 1;
    // Equals SymLen when sx is -1, which brings the mirrored symbol back between its ends.
    double shift = 0;
    int32_t penWidth = 1;
};
// One frame serves the whole file. SetSymbolFrame fills only origin, angle and length, so its
// callers set sx, sy and shift themselves, or the previous symbol's mirroring stays in force.
Frame gFrame;

// What the set-up computes for the kinds of one symbol. The work lists of
// the kinds are local arrays, zeroed at every call.
struct Symbol {
    Dc* dc = nullptr;
    double ratioX = 1, ratioY = 1;
    // All in pixels: T is the wall thickness and hw its half, rounded down. insetA and insetB are
    // the gaps at the near and far end, and thickPx is how far sliding leaves reach past their
    // meeting point.
    int32_t T = 0, hw = 0, inset = 0, insetA = 0, insetB = 0, thickPx = 3;
    int16_t maisu = 0;
    int16_t flag = 0;
    COLORREF color = 0;
    // Carries the colour of the next pen made by SolidPen or DotPen; pens already made keep
    // theirs.
    platform::LogBrush logBrush;
};

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr int kSolidPenStyle = platform::PS_GEOMETRIC | platform::PS_ENDCAP_SQUARE | platform::PS_JOIN_MITER;
constexpr int kDotPenStyle = kSolidPenStyle | platform::PS_DOT;

// Cuts off the fraction. NaN gives 0, and values beyond 32 bits stop at the limits so that the
// cast stays defined.
int32_t Sat32(double v)
{
    if (!(v == v))
        return 0;
    if (v <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (v >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return int32_t(v);
}

// round(x), halves to even, saturated to 32 bits.
int32_t R(double v) { return Sat32(vb::RoundEven(v)); }

// Rounds before the mapping, so a symbol snaps to whole pixels in its own axes and is rounded once
// more after the turn.
GdiPoint P(double u, double v) { return GdiPoint{R(u), R(v)}; }

double DeviceDistance(const GdiPoint& a, const GdiPoint& b)
{
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

platform::Pen SolidPen(const Symbol& s)
{
    return platform::ExtCreatePen(kSolidPenStyle, gFrame.penWidth, s.logBrush);
}

platform::Pen DotPen(const Symbol& s)
{
    return platform::ExtCreatePen(kDotPenStyle, gFrame.penWidth, s.logBrush);
}

// Paints the outline white inside and strokes it with the current pen.
void WhiteBox(Dc& dc, const GdiPoint* pts, int count)
{
    dc.BeginPath();
    dc.Polyline(pts, count);
    dc.EndPath();
    const platform::Brush previous = dc.SelectBrush(platform::CreateSolidBrush(kWhite));
    dc.StrokeAndFillPath();
    dc.AbortPath();
    dc.SelectBrush(previous);
}

// The opening blanked white between the insets across the wall; selects
// solidPen and returns the pen to restore.
platform::Pen OpeningBox(Symbol& s)
{
    // With SymLen 60, insets of 4 and hw 3 the box runs from 4 to 56 along the wall and from -3 to
    // 3 across it.
    std::array<GdiPoint, 4> pts{P(s.insetA, -s.hw), P(s.insetA, s.hw), P(double(gFrame.SymLen) - s.insetB, s.hw),
                                P(double(gFrame.SymLen) - s.insetB, -s.hw)};
    TransformSymbolPoints(pts.data(), 4);
    const platform::Pen previous = s.dc->SelectPen(SolidPen(s));
    WhiteBox(*s.dc, pts.data(), 4);
    return previous;
}

// The swing arc about the hinge h with radius r between the closed end c and
// the open end o, so that it covers the swing area in every mirror case.
void SwingArc(Dc& dc, const GdiPoint& h, double r, const GdiPoint& c, const GdiPoint& o)
{
    dc.SetArcDirection(platform::AD_COUNTERCLOCKWISE);
    const int32_t l = R(h.x - r), t = R(h.y - r), rr = R(h.x + r), b = R(h.y + r);
    // An arc runs counterclockwise from its first to its second end point. One mirror reverses
    // that sense and would draw the rest of the circle, so the ends are swapped; two mirrors
    // amount to a half turn and need no swap.
    if (gFrame.sx * gFrame.sy > 0)
        dc.Arc(l, t, rr, b, c.x, c.y, o.x, o.y);
    else
        dc.Arc(l, t, rr, b, o.x, o.y, c.x, c.y);
}

// ---- symbol kinds 0 and 1: sliding windows ----

void DrawSlidingSymbol(Symbol& s, int16_t kind)
{
    Dc& dc = *s.dc;
    const float SymLen = gFrame.SymLen;
    const int16_t maisu = s.maisu;
    const int16_t flag = s.flag;
    std::array<float, 11> XS{};
    std::array<float, 11> YS{};
    std::array<GdiPoint, 21> PTS{};
    XS[0] = float(s.insetA);
    XS[1] = SymLen - float(s.insetB);
    // The storm-shutter box is one leaf long; without leaves there is none.
    const bool hasBox = maisu > 0;
    if (hasBox)
        XS[2] = SymLen + SymLen / float(maisu);
    YS[0] = float(-s.hw);
    YS[1] = kind == 0 ? float(s.hw + 1) : float(80.0 / s.ratioX + s.hw);
    YS[2] = float(s.hw);
    YS[3] = float(80.0 / s.ratioX + s.hw);

    PTS[0] = P(XS[0], YS[0]);
    PTS[1] = P(XS[0], YS[1]);
    PTS[2] = P(XS[1], YS[1]);
    PTS[3] = P(XS[1], YS[0]);
    const bool rolling = (flag & kFlagAmadoType) != 0;
    // This flag replaces the box beside the window with one dotted line along it. PTS[6] is then
    // unset; it goes through the mapping but is not drawn.
    if (rolling) {
        const double v = kind == 0 ? double(YS[3]) : double(YS[1]) + 4;
        PTS[4] = P(XS[0], v);
        PTS[5] = P(XS[1], v);
    } else {
        PTS[4] = P(XS[2], YS[2]);
        PTS[5] = P(XS[2], YS[3]);
        PTS[6] = P(kind == 0 ? double(XS[1]) : double(XS[1]) + 1, YS[3]);
    }
    TransformSymbolPoints(PTS.data(), 7);

    const platform::Pen solidPen = SolidPen(s);
    const platform::Pen dotPen = DotPen(s);
    const platform::Pen previous = dc.SelectPen(solidPen);
    WhiteBox(dc, PTS.data(), 4);

    if (flag & kFlagAmado) {
        if (rolling) {
            dc.SelectPen(dotPen);
            DrawDcLine(dc, PTS[4], PTS[5]);
            dc.SelectPen(solidPen);
        } else if (hasBox) {
            DrawDcLine(dc, PTS[4], PTS[5]);
            DrawDcLine(dc, PTS[5], PTS[6]);
        }
    }

    // Three lines just outside the wall, 3, 4 and 5 pixels past its face: the outer two dotted,
    // the middle one solid. PTS can be reused because its earlier points have been drawn.
    if (flag & kFlagKousi) {
        for (int i = 0; i < 3; ++i) {
            PTS[std::size_t(2 * i)] = P(XS[0], s.hw + 3 + i);
            PTS[std::size_t(2 * i + 1)] = P(XS[1], s.hw + 3 + i);
        }
        TransformSymbolPoints(PTS.data(), 6);
        dc.SelectPen(dotPen);
        DrawDcLine(dc, PTS[0], PTS[1]);
        DrawDcLine(dc, PTS[4], PTS[5]);
        dc.SelectPen(solidPen);
        DrawDcLine(dc, PTS[2], PTS[3]);
    }

    const double openLen = double(SymLen) - double(s.insetB + s.insetA);
    const double v0 = -4.0 - s.hw, v1 = s.hw + 8.0;
    // Draws n - 1 strokes across the wall that split the opening into n equal parts. With SymLen
    // 60, insets of 4 and n = 2 the stroke is at 52 / 2 + 4 = 30. The test for n <= 1 also keeps
    // the array size from going negative.
    auto divisions = [&](int32_t n, bool useFloor) {
        if (n <= 1)
            return;
        std::vector<GdiPoint> pts(std::size_t(2 * (n - 1)));
        for (int32_t i = 0; i < n - 1; ++i) {
            const float x = (SymLen - float(s.insetB + s.insetA)) * float(i + 1) / float(n) + float(s.insetA);
            const int32_t u = useFloor ? Sat32(std::floor(double(x))) : R(x);
            pts[std::size_t(2 * i)] = GdiPoint{u, R(v0)};
            pts[std::size_t(2 * i + 1)] = GdiPoint{u, R(v1)};
        }
        TransformSymbolPoints(pts.data(), int16_t(pts.size()));
        for (std::size_t i = 0; i + 1 < pts.size(); i += 2)
            DrawDcLine(dc, pts[i], pts[i + 1]);
    };

    if (kind == 0) {
        // Variants 5 to 8 draw like 1 to 4.
        const int32_t n = ((int32_t(maisu) - 1) % 4) + 1;
        divisions(n, true);
    } else {
        const int32_t openPx = R(openLen);
        PTS[0] = P(XS[0], s.hw);
        PTS[1] = P(XS[1], s.hw);
        TransformSymbolPoints(PTS.data(), 2);
        DrawDcLine(dc, PTS[0], PTS[1]);
        divisions(maisu, false);

        // Leaves run on rails a quarter of the wall thickness either side of its middle line, here
        // in terms of hw.
        const double railM = vb::RoundEven(-s.hw / 4.0), railP = vb::RoundEven(s.hw / 4.0);
        const double a = s.insetA, t = s.thickPx, end = double(SymLen) - s.insetB;
        std::vector<GdiPoint> sash;
        // Neighbouring leaves overlap by t on each side of their meeting point. An opening of 52
        // pixels with a = 4 and t = 4 gives leaves from 4 to 34 and from 26 to 56.
        if (maisu == 2) {
            const double h = openPx / 2;
            sash = {P(a, railM), P(h + a + t, railM), P(h + a - t, railP), P(end, railP)};
        } else if (maisu == 3) {
            const double third = openPx / 3.0;
            sash = {P(a, railM), P(third + a + t, railM), P(third + a - t, 0), P(2.0 * openPx / 3.0 + a + t, 0),
                    P(2.0 * openPx / 3.0 + a - t, railP), P(double(SymLen) - s.inset, railP)};
        } else if (maisu == 4) {
            // The two middle leaves share one rail and meet at 2q without overlap; the outer
            // leaves lie on the other rail.
            const double q = openPx / 4.0;
            sash = {P(a, railM),         P(q + a + t, railM),         P(q + a - t, railP),
                    P(2.0 * q + a, railP), P(2.0 * q + a, railP),      P(3.0 * q + a + t, railP),
                    P(3.0 * q + a - t, railM), P(end, railM)};
        }
        if (!sash.empty()) {
            TransformSymbolPoints(sash.data(), int16_t(sash.size()));
            for (std::size_t i = 0; i + 1 < sash.size(); i += 2)
                DrawDcLine(dc, sash[i], sash[i + 1]);
        }
    }
    dc.SelectPen(previous);
}

// ---- symbol kinds 5, 6 and 7: swing doors ----

void DrawSwingSymbol(Symbol& s, int16_t kind)
{
    Dc& dc = *s.dc;
    const float SymLen = gFrame.SymLen;
    const platform::Pen previous = OpeningBox(s);
    // OpeningBox has left the solid pen selected, so it is picked up here rather than made again.
    const platform::Pen solidPen = dc.currentPen();
    const int16_t maisu = s.maisu;
    const double hw = s.hw, a = s.insetA, b = s.insetB;

    if (kind == 5 || kind == 6) {
        // The leaf is hinged at the far end and as long as the opening. With SymLen 60, insets of
        // 4 and hw 3 the hinge is (56, 3) and the open end (56, 55); variant 2 opens by only 45
        // degrees, to about (19, 40).
        const float d = SymLen - float(s.insetB + s.insetA);
        std::array<GdiPoint, 3> pts{P(double(SymLen) - b, hw), P(a, hw), GdiPoint{}};
        if (maisu == 2)
            pts[2] = P((double(SymLen) - b) - 0.707 * d, hw + 0.707 * d);
        else
            pts[2] = P(double(SymLen) - b, double(d) + hw);
        TransformSymbolPoints(pts.data(), 3);
        DrawDcLine(dc, pts[0], pts[2]);
        SwingArc(dc, pts[0], DeviceDistance(pts[0], pts[1]), pts[1], pts[2]);
        dc.SelectPen(previous);
        return;
    }

    // Kind 7: variants outside 1..6 have no leaves, only the opening box.
    if (maisu < 1 || maisu > 6) {
        dc.SelectPen(previous);
        return;
    }
    // 32-bit, so a long symbol at a fine zoom cannot overflow.
    const int32_t openPx = R(double(SymLen) - double(s.insetB + s.insetA));
    const int64_t iA = s.insetA;
    std::array<GdiPoint, 4> pts{};
    if (maisu == 1 || maisu == 5 || maisu == 2 || maisu == 6) {
        // The part nearest the start takes a third or a half of the opening, and the main leaf
        // covers the rest. For openPx 52 in variant 1 the part is 17, so the leaf closes at 17 + 4
        // = 21 and is 35 long from its hinge at 56.
        const int32_t part = (maisu == 1 || maisu == 5) ? openPx / 3 : openPx / 2;
        const GdiPoint H = P(double(SymLen) - b, hw);
        const GdiPoint C{Sat32(double(part + iA)), R(hw)};
        const GdiPoint O{H.x, Sat32(std::fabs(double(C.x) - H.x) + hw)};
        pts = {H, C, O, H};
    } else {
        // The leaf covers the middle half: with openPx 52, SymLen 60 and insets of 4 it is hinged
        // at 43 and closes at 17. S lies on the opposite wall face, so the leaf's line also
        // crosses the wall at the hinge.
        const GdiPoint H = P(double(SymLen) - (openPx / 4.0 + b), hw);
        const GdiPoint C = P(openPx / 4.0 + a, hw);
        const GdiPoint O{H.x, Sat32(double(H.x) - C.x + hw)};
        const GdiPoint S{H.x, R(-hw)};
        pts = {H, C, O, S};
    }
    TransformSymbolPoints(pts.data(), 4);
    DrawDcLine(dc, pts[3], pts[2]);
    SwingArc(dc, pts[0], std::floor(DeviceDistance(pts[0], pts[2])), pts[1], pts[2]);

    auto jamb = [&](double u) {
        std::array<GdiPoint, 2> j{P(u, hw), P(u, -hw)};
        TransformSymbolPoints(j.data(), 2);
        DrawDcLine(dc, j[0], j[1]);
    };
    // Variants 4, 5 and 6 have a single leaf, and a stroke across the wall ends the part beside
    // it. The others get a second leaf in that part, hinged at the near end.
    if (maisu == 4) {
        jamb(openPx / 4.0 + a);
    } else if (maisu == 5) {
        jamb(double((int64_t(openPx) - 2) / 3 + iA));
    } else if (maisu == 6) {
        jamb(double((int64_t(openPx) - 2) / 2 + iA));
    } else {
        GdiPoint H2 = P(a, hw), O2, C2;
        if (maisu == 3) {
            O2 = P(a, openPx / 4.0 + hw);
            C2 = P(openPx / 4.0 + a, hw);
        } else {
            const int64_t part = maisu == 1 ? openPx / 3 : openPx / 2;
            O2 = P(a, double(part) + hw);
            C2 = P(double(part + iA), hw);
        }
        std::array<GdiPoint, 3> q{H2, O2, C2};
        TransformSymbolPoints(q.data(), 3);
        const double r = std::floor(DeviceDistance(q[0], q[2]));
        dc.SetArcDirection(platform::AD_COUNTERCLOCKWISE);
        const int32_t l = R(q[0].x - r), t = R(q[0].y - r), rr = R(q[0].x + r), bb = R(q[0].y + r);
        // The second leaf opens the other way round, so its arc starts at the open end. The swap
        // for a single mirror works as in SwingArc.
        if (gFrame.sx * gFrame.sy > 0)
            dc.Arc(l, t, rr, bb, q[1].x, q[1].y, q[2].x, q[2].y);
        else
            dc.Arc(l, t, rr, bb, q[2].x, q[2].y, q[1].x, q[1].y);
        dc.SelectPen(solidPen);
        DrawDcLine(dc, q[0], q[1]);
    }
    dc.SelectPen(previous);
}


// A fixed depth of D mm in pixels: D \ round(ratioX). Finer than 0.5 mm a
// pixel that divisor is 0, so the depth is taken as round(D / ratioX).
int32_t FixedDepth(int32_t D, double ratioX)
{
    // The integer division cuts off: 300 at 27 per pixel gives 11.
    const int32_t r = R(ratioX);
    if (r != 0)
        return D / r;
    return R(D / ratioX);
}

// Line with the pen that is selected now.
void Line(Dc& dc, const GdiPoint& p, const GdiPoint& q) { DrawDcLine(dc, p, q); }

// ---- symbol kind 2: bay windows ----

void DrawBaySymbol(Symbol& s)
{
    Dc& dc = *s.dc;
    const float SymLen = gFrame.SymLen;
    const int16_t maisu = s.maisu;
    const double hw = s.hw, a = s.insetA, b = s.insetB, rx = s.ratioX;
    const double XS0 = a, XS1 = double(SymLen) - b, YS0 = -hw, YS1 = hw;
    std::array<GdiPoint, 21> PTS{};
    int count = 0;
    // Returns the pen that was selected before and leaves the solid one in place, so callers can
    // add lines before restoring.
    auto fillOutline = [&](int n) {
        const platform::Pen previous = dc.SelectPen(SolidPen(s));
        WhiteBox(dc, PTS.data(), n);
        return previous;
    };

    if (maisu == 1 || maisu == 5) {
        const int32_t D = maisu == 1 ? 500 : 250;
        const float XS2 = float(double(SymLen) - double(int16_t(s.insetB + s.insetA))) / 2.0f + float(a);
        double YS2;
        // A window narrower than 600 mm plus the inset takes half its length as depth instead of
        // the fixed one.
        if (double(SymLen) < double(FixedDepth(600, rx)) + s.inset)
            YS2 = double(SymLen) / 2 + hw;
        else
            YS2 = FixedDepth(D, rx) + hw;
        PTS[0] = P(XS0, YS0);
        PTS[1] = P(XS0, YS1);
        PTS[2] = P(XS2, float(YS2));
        PTS[3] = P(XS1, YS1);
        PTS[4] = P(XS1, YS0);
        count = 5;
        TransformSymbolPoints(PTS.data(), int16_t(count));
        dc.SelectPen(fillOutline(count));
        return;
    }
    if (maisu == 2 || maisu == 6) {
        const int32_t D = maisu == 2 ? 300 : 200;
        // At 27 per pixel, with a wall of 150 and hw 3, variant 2 has its front at 11 + 3 = 14 and
        // the second line one wall thickness behind it, at 14 - 5 = 9.
        const double front = FixedDepth(D, rx) + hw;
        const double inside = front - FixedDepth(gKabeAtu[0], rx);
        PTS[0] = P(XS0, YS0);
        PTS[1] = P(XS0, front);
        PTS[2] = P(XS1, front);
        PTS[3] = P(XS1, YS0);
        PTS[4] = P(XS0, inside);
        PTS[5] = P(XS1, inside);
        TransformSymbolPoints(PTS.data(), 6);
        const platform::Pen previous = fillOutline(4);
        Line(dc, PTS[4], PTS[5]);
        const float u = (SymLen - float(s.T)) / 2.0f + float(hw);
        // A short stroke across the front at mid-length, from 260 mm behind it to 100 mm before
        // it. For D = 300 at 27 per pixel and hw 3 it runs from 4 to 17.
        std::array<GdiPoint, 2> mid{P(u, FixedDepth(int16_t(D - 260), rx) + hw),
                                    P(u, FixedDepth(int16_t(D + 100), rx) + hw)};
        TransformSymbolPoints(mid.data(), 2);
        Line(dc, mid[0], mid[1]);
        dc.SelectPen(previous);
        return;
    }
    if (maisu == 3 || maisu == 7) {
        const int32_t d = FixedDepth(300, rx);
        // The sides go out as far as they go in, d each way, which makes them slope at 45 degrees.
        const float XS2 = float(d + s.insetA);
        const float XS3 = maisu == 3 ? (SymLen - float(s.insetB)) - float(d) : SymLen - float(d + s.insetB);
        const double YS2 = d + hw;
        PTS[0] = P(XS0, YS0);
        PTS[1] = P(XS0, YS1);
        PTS[2] = P(XS2, YS2);
        PTS[3] = P(XS3, YS2);
        PTS[4] = P(XS1, YS1);
        PTS[5] = P(XS1, YS0);
        if (maisu == 3) {
            TransformSymbolPoints(PTS.data(), 6);
            dc.SelectPen(fillOutline(6));
            return;
        }
        // Casements: each side's far corner turned outwards about its wall corner.
        const double r = std::hypot(double(PTS[2].x) - PTS[1].x, double(PTS[2].y) - PTS[1].y);
        // The open casements are the slanted sides mirrored about lines square to the wall at its
        // corners, so they keep the length r.
        PTS[6] = P(XS0 - d, hw + d);
        PTS[7] = P(XS1 + d, hw + d);
        TransformSymbolPoints(PTS.data(), 8);
        const platform::Pen previous = fillOutline(6);
        Line(dc, PTS[1], PTS[6]);
        Line(dc, PTS[4], PTS[7]);
        dc.SetArcDirection(platform::AD_COUNTERCLOCKWISE);
        const bool same = gFrame.sx * gFrame.sy > 0;
        auto arc = [&](const GdiPoint& c, const GdiPoint& from, const GdiPoint& to) {
            const int32_t l = R(c.x - r), t = R(c.y - r), rr = R(c.x + r), bb = R(c.y + r);
            if (same)
                dc.Arc(l, t, rr, bb, from.x, from.y, to.x, to.y);
            else
                dc.Arc(l, t, rr, bb, to.x, to.y, from.x, from.y);
        };
        // The left arc goes from open to closed and the right one from closed to open, which gives
        // both the same turning sense.
        arc(PTS[1], PTS[6], PTS[2]);
        arc(PTS[4], PTS[3], PTS[7]);
        dc.SelectPen(previous);
        return;
    }
    if (maisu == 4) {
        // Circle through the wall corners with a sagitta of 400 mm.
        const double c = double(SymLen) - s.T;
        // The radius is (c * c + 4 * sag * sag) / (8 * sag), written with the scale worked in. For
        // c = 54 at 27 per pixel that is 3794 / 119, cut to 31. A divisor of 0 or a length within
        // the wall thickness ends here, before a pen is selected.
        const int32_t divisor = R(3200.0 / rx);
        if (!(c > 0) || divisor == 0)
            return;
        const double sag = 400.0 / rx;
        const double big = vb::RoundEven(c * c + (800.0 / rx) * (800.0 / rx));
        const double Rad = std::trunc(big / divisor);
        const double phi = 2.0 * std::atan(sag / (c / 2.0));
        const int32_t depth = FixedDepth(400, rx);
        PTS[0] = P(XS0, YS0);
        const double step = 2.0 * phi / 6.0;
        // Seven points from -phi to phi approximate the arc; the middle one lies depth pixels
        // outside the wall face.
        for (int i = 0; i < 7; ++i) {
            const double ang = -phi + step * i;
            PTS[std::size_t(i + 1)] = P(std::sin(ang) * Rad + double(SymLen) / 2,
                                        std::cos(ang) * Rad - (Rad - depth) + hw);
        }
        // The arc's ends are replaced by the exact wall corners, because the rounded radius would
        // miss them.
        PTS[1] = P(XS0, YS1);
        PTS[7] = P(XS1, YS1);
        PTS[8] = P(XS1, YS0);
        TransformSymbolPoints(PTS.data(), 9);
        dc.SelectPen(fillOutline(9));
        return;
    }
    // Any other variant: nothing, and no pen.
}

// ---- symbol kind 3: corner bay window ----

void DrawCornerBaySymbol(Symbol& s)
{
    Dc& dc = *s.dc;
    const double SymLen = gFrame.SymLen;
    const double hw = s.hw, in = s.inset;
    const int32_t bayPx = FixedDepth(300, s.ratioX);
    const int32_t bayInnerPx = FixedDepth(int16_t(300 - gKabeAtu[0]), s.ratioX);
    // The far end is cut at 45 degrees: from the inner to the outer corner both u and v grow by
    // bayPx + 2 * hw. The bay therefore reaches past the fitting's end by hw + bayPx.
    std::array<GdiPoint, 8> p{P(in, -hw),
                              P(in, bayPx + hw),
                              P(SymLen + hw + bayPx, bayPx + hw),
                              P(SymLen - hw, -hw),
                              P(in, bayInnerPx + hw),
                              P(SymLen + hw + bayInnerPx + 1, bayInnerPx + hw),
                              P(SymLen + hw + bayPx - 1, bayPx + hw - 1),
                              P(SymLen - hw, -hw)};
    TransformSymbolPoints(p.data(), 8);
    const platform::Pen previous = dc.SelectPen(SolidPen(s));
    WhiteBox(dc, p.data(), 4);
    Line(dc, p[4], p[5]);
    // The slanted end is drawn over in white, starting one pixel in from the front corner. The
    // brush may stay white because this is the symbol's last pen.
    s.logBrush.color = kWhite;
    dc.SelectPen(SolidPen(s));
    Line(dc, p[6], p[7]);
    dc.SelectPen(previous);
}

// ---- symbol kind 8: sliding doors ----

platform::Pen WhitePen(Symbol& s)
{
    s.logBrush.color = kWhite;
    const platform::Pen pen = SolidPen(s);
    // Put back so that pens made later have the symbol's colour again.
    s.logBrush.color = s.color;
    return pen;
}

void DrawSlidingDoorSymbol(Symbol& s)
{
    Dc& dc = *s.dc;
    const double S = gFrame.SymLen;
    const int16_t maisu = s.maisu;
    const double hw = s.hw, a = s.insetA, b = s.insetB, t = s.thickPx;
    // 32-bit: a long fitting at a fine zoom must not wrap.
    const int32_t openPx = R(S - double(s.insetB + s.insetA));
    const double o = openPx;

    if (maisu >= 2 && maisu <= 4) {
        std::array<GdiPoint, 4> box{P(a, -hw), P(a, hw), P(S - b, hw), P(S - b, -hw)};
        TransformSymbolPoints(box.data(), 4);
        s.logBrush.color = s.color;
        const platform::Pen solidPen = SolidPen(s);
        [[maybe_unused]] const platform::Pen dotPen = DotPen(s); // made with the others, never used
        const platform::Pen whitePen = WhitePen(s);
        const platform::Pen previous = dc.SelectPen(solidPen);
        WhiteBox(dc, box.data(), 4);
        // White strokes take the outline off the two long sides. They also touch the corners, so
        // the short ends are drawn again afterwards.
        dc.SelectPen(whitePen);
        Line(dc, box[1], box[2]);
        Line(dc, box[3], box[0]);
        dc.SelectPen(solidPen);
        Line(dc, box[0], box[1]);
        Line(dc, box[1], box[0]);
        Line(dc, box[2], box[3]);
        Line(dc, box[3], box[2]);
        std::vector<GdiPoint> m;
        for (int i = 0; i <= maisu - 2; ++i) {
            const float x = float(S - double(s.insetB + s.insetA)) * float(i + 1) / float(maisu) + float(a);
            m.push_back(P(x, -hw - 4));
            m.push_back(P(x, hw + 4));
        }
        TransformSymbolPoints(m.data(), int16_t(m.size()));
        for (std::size_t i = 0; i + 1 < m.size(); i += 2)
            Line(dc, m[i], m[i + 1]);
        const double tm = -hw / 3.0, tp = hw / 3.0;
        std::vector<GdiPoint> pan;
        // Leaves overlap by t at each meeting point. With three, the middle leaf runs on the
        // centre line; with four, the middle pair meets without overlap on one track.
        if (maisu == 2)
            pan = {P(a, tm), P(o / 2 + a + t, tm), P(o / 2 + a - t, tp), P(S - b, tp)};
        else if (maisu == 3)
            pan = {P(a, tm),          P(o / 3 + a + t, tm),     P(o / 3 + a - t, 0),
                   P(2 * o / 3 + a + t, 0), P(2 * o / 3 + a - t, tp), P(S - b, tp)};
        else
            pan = {P(a, tm),          P(o / 4 + a + t, tm),     P(o / 4 + a - t, tp),     P(2 * o / 4 + a, tp),
                   P(2 * o / 4 + a, tp), P(3 * o / 4 + a + t, tp), P(3 * o / 4 + a - t, tm), P(S - b, tm)};
        TransformSymbolPoints(pan.data(), int16_t(pan.size()));
        for (std::size_t i = 0; i + 1 < pan.size(); i += 2)
            Line(dc, pan[i], pan[i + 1]);
        dc.SelectPen(previous);
        return;
    }

    if (maisu == 1 || maisu == 5 || maisu == 6) {
        double E, F, Y;
        // E is how far the open leaves reach past the opening. With SymLen 60 and insets of 4 it
        // is 112 for variant 1, 86 for variant 5 and 76 for variant 6.
        if (maisu == 1) {
            E = 2 * S - double(s.insetB + s.insetA);
            F = S - b + 1;
            Y = hw;
        } else if (maisu == 5) {
            E = 3 * S / 2 - a;
            F = S - b;
            Y = hw + 3;
        } else {
            E = 4 * S / 3 - a;
            F = S - b;
            Y = hw + 3;
        }
        // An L shape: the full depth over the opening up to F, and only the half from 0 to Y on to
        // E.
        std::array<GdiPoint, 6> outline{P(F, -hw), P(F, 0), P(E, 0), P(E, Y), P(a, Y), P(a, -hw)};
        TransformSymbolPoints(outline.data(), 6);
        auto tp = [&](double u, double v) {
            GdiPoint q = P(u, v);
            TransformSymbolPoints(&q, 1);
            return q;
        };
        s.logBrush.color = s.color;
        const platform::Pen solidPen = SolidPen(s);
        const platform::Pen dotPen = DotPen(s);
        const platform::Pen previous = dc.SelectPen(solidPen);
        WhiteBox(dc, outline.data(), 6);
        dc.SelectPen(WhitePen(s));
        Line(dc, outline[3], outline[4]);
        Line(dc, outline[5], outline[0]);
        dc.SelectPen(solidPen);
        Line(dc, outline[4], outline[5]);
        Line(dc, outline[5], outline[4]);
        Line(dc, outline[3], outline[2]);
        Line(dc, outline[2], outline[3]);
        if (maisu == 1) {
            dc.SelectPen(dotPen);
            Line(dc, tp(E, hw), tp(S, hw));
            dc.SelectPen(solidPen);
            Line(dc, tp(S, hw), tp(a, hw));
        } else if (maisu == 5) {
            // Two leaves on two tracks. With SymLen 60, openPx 52, a = 4 and hw 3 the solid leaves
            // run from 60 to 30 at v = 3 and from 30 to 4 at v = 6; dotted lines continue each
            // track to E.
            const double t1 = (hw + 3) / 2, t2 = hw + 3;
            const double G = 3 * S / 2 - (o / 2 + a), M = S / 2;
            dc.SelectPen(dotPen);
            Line(dc, tp(E, t1), tp(G, t1));
            Line(dc, tp(E, t2), tp(M, t2));
            dc.SelectPen(solidPen);
            Line(dc, tp(G, t1), tp(M, t1));
            Line(dc, tp(M, t2), tp(a, t2));
        } else {
            // Three tracks at thirds of the depth, each with a leaf a third of the length; the
            // last one stops at the inset. Dotted lines show the way to E.
            const double t1 = (hw + 3) / 3, t2 = 2 * (hw + 3) / 3, t3 = hw + 3;
            dc.SelectPen(dotPen);
            Line(dc, tp(E, t1), tp(S, t1));
            Line(dc, tp(E, t2), tp(2 * S / 3, t2));
            Line(dc, tp(E, t3), tp(S / 3, t3));
            dc.SelectPen(solidPen);
            Line(dc, tp(S, t1), tp(2 * S / 3, t1));
            Line(dc, tp(2 * S / 3, t2), tp(S / 3, t2));
            Line(dc, tp(S / 3, t3), tp(a, t3));
        }
        Line(dc, tp(E, -hw), tp(F, -hw));
        dc.SelectPen(previous);
        return;
    }

    if (maisu == 7) {
        // A pocket of half the wall's depth reaches from the opening to twice its width, 104 for
        // openPx 52. The leaf's line is solid across the opening and dotted inside the pocket.
        const double Pk = 2.0 * o;
        std::array<GdiPoint, 11> A{P(a, -hw),        P(a, hw),          P(S - b, hw),     P(S - b, hw / 2),
                                   P(Pk, hw / 2),    P(Pk, -hw / 2),    P(S - b, -hw / 2), P(S - b, -hw),
                                   P(a, 0),          P(S - b, 0),       P(Pk, 0)};
        TransformSymbolPoints(A.data(), 11);
        const platform::Pen previous = dc.SelectPen(WhitePen(s));
        WhiteBox(dc, A.data(), 8);
        s.logBrush.color = s.color;
        const platform::Pen solid = SolidPen(s);
        const platform::Pen dot = DotPen(s);
        dc.SelectPen(solid);
        Line(dc, A[8], A[9]);
        Line(dc, A[1], A[0]);
        for (int i = 2; i < 7; ++i)
            Line(dc, A[std::size_t(i)], A[std::size_t(i + 1)]);
        const int32_t u = R((Pk + a) / 4 + a);
        DrawSymbolLine(dc, u, s.hw, u, -s.hw);
        dc.SelectPen(dot);
        Line(dc, A[9], A[10]);
        dc.SelectPen(previous);
        return;
    }

    if (maisu == 8) {
        // Two leaves part from the middle, each sliding half the length past its end: with SymLen
        // 60 and insets of 4 from -26 to 86. The dotted stretches lie beyond the opening, the
        // solid one across it.
        std::array<GdiPoint, 14> B{P(a - S / 2, 0),     P(a - S / 2, hw),     P(3 * S / 2 - b, hw),
                                   P(3 * S / 2 - b, 0), P(S - b, 0),          P(S - b, -hw),
                                   P(a, -hw),           P(a, 0),              P(a - S / 2, hw),
                                   P(a, hw),            P(S - b, hw),         P(3 * S / 2 - b, hw),
                                   P(S / 2, hw - 5),    P(S / 2, hw + 5)};
        TransformSymbolPoints(B.data(), 14);
        const platform::Pen previous = dc.SelectPen(WhitePen(s));
        WhiteBox(dc, B.data(), 8);
        s.logBrush.color = s.color;
        const platform::Pen solid = SolidPen(s);
        const platform::Pen dot = DotPen(s);
        dc.SelectPen(dot);
        Line(dc, B[8], B[9]);
        Line(dc, B[10], B[11]);
        dc.SelectPen(solid);
        Line(dc, B[9], B[10]);
        Line(dc, B[12], B[13]);
        Line(dc, B[2], B[3]);
        // The side from B[5] to B[6] is left out on purpose of the redraw, so it stays white.
        Line(dc, B[3], B[4]);
        Line(dc, B[4], B[5]);
        Line(dc, B[6], B[7]);
        Line(dc, B[7], B[0]);
        Line(dc, B[0], B[1]);
        dc.SelectPen(previous);
        return;
    }
    // Any other variant: nothing, and no pen.
}

// ---- symbol kind 9: folding doors ----

void DrawFoldingSymbol(Symbol& s)
{
    Dc& dc = *s.dc;
    const double S = gFrame.SymLen;
    const double hw = s.hw, in = s.inset;
    const platform::Pen previous = OpeningBox(s);
    const int32_t openPx = R(S - double(s.inset + s.inset));
    const double o = openPx;
    const double E = R(S - in);
    std::vector<GdiPoint> p;
    bool chain = false;
    switch (s.maisu) {
    case 1:
        // One fold at the far end, half the opening wide: with SymLen 60, T 6, hw 3 and insets of
        // 4 it goes from (56, -3) over (43, 24) to (30, -3).
        p = {P(S - in, -hw), P((S - in) - o / 4, (S - s.T) / 2 - hw), P((S - in) - o / 2, -hw)};
        break;
    case 2:
        p = {P(in, -hw),        P(in + o / 8, o / 4 - hw), P(in + o / 4, -hw),
             P(E, -hw),         P(E - o / 8, o / 4 - hw),  P(E - o / 4, -hw)};
        break;
    case 3:
        // One fold at the near end and two at the far end, each a sixth of the opening wide. The
        // points from index 3 on belong to the far end.
        p = {P(in, -hw),
             P(in + o * 0.0833, o * 0.1666 - hw),
             P(in + o * 0.1666, -hw),
             P(E, -hw),
             P(E - o * 0.0833, o * 0.1666 - hw),
             P(E - o * 0.1666, -hw),
             P(E - o * 0.25, o * 0.1666 - hw),
             P(E - o * 0.3333, -hw)};
        break;
    case 4:
        p = {P(in, -hw),         P(in + o / 16, o / 8 - hw),     P(in + o / 8, -hw),
             P(in + 3 * o / 16, o / 8 - hw), P(in + o / 4, -hw), P(E, -hw),
             P(E - o / 16, o / 8 - hw), P(E - o / 8, -hw),       P(E - 3 * o / 16, o / 8 - hw),
             P(E - o / 4, -hw)};
        // Two folds at each end. Drawing them as one chain also joins p[4] to p[5], a line along
        // the wall face across the gap.
        chain = true;
        break;
    case 5:
        // A leaf over the near third swings open by a right angle, and a fold as deep as SymLen /
        // 3 stands at the far end. p stays empty, so the common drawing below is skipped.
        DrawSwingLeft(dc, s.inset, R(S / 3), s.hw, float(1.5707963267949), s.color);
        DrawSymbolLine(dc, R(S - in), s.hw, R(S * 11 / 12), R(S / 3 + hw));
        DrawSymbolLine(dc, R(S * 11 / 12), R(S / 3 + hw), R(S * 5 / 6), s.hw);
        break;
    default: break;
    }
    if (!p.empty()) {
        TransformSymbolPoints(p.data(), int16_t(p.size()));
        if (chain) {
            for (std::size_t i = 0; i + 1 < p.size(); ++i)
                Line(dc, p[i], p[i + 1]);
        } else {
            // The first fold mark, then the far end's marks as one chain.
            Line(dc, p[0], p[1]);
            Line(dc, p[1], p[2]);
            for (std::size_t i = 3; i + 1 < p.size(); ++i)
                Line(dc, p[i], p[i + 1]);
        }
    }
    dc.SelectPen(previous);
}

// ---- symbol kind 11: openings ----

void DrawOpeningSymbol(Symbol& s)
{
    Dc& dc = *s.dc;
    const double S = gFrame.SymLen;
    const int16_t maisu = s.maisu;
    const double hw = s.hw;
    const int32_t k = s.inset == 0 ? 0 : s.inset - 1;
    // Variants up to 4 end before the far point and those above 4 reach past it. With SymLen 60
    // and k = 3, variants 1 to 3 run from 4 to 56, variant 4 from 3 to 57 and variants 5 to 8 from
    // 3 to 63.
    float XS0 = float(k);
    float XS1 = maisu <= 4 ? float(S) - float(k) : float(S) + float(k);
    if (maisu < 4) {
        XS0 += 1;
        XS1 -= 1;
    }
    std::array<GdiPoint, 4> pts{P(XS0, -hw), P(XS0, hw), P(XS1, hw), P(XS1, -hw)};
    TransformSymbolPoints(pts.data(), 4);
    // Black is replaced by a middle grey here; other colours are used as they are.
    const COLORREF lineColor = s.color == 0 ? COLORREF(0x808080) : s.color;
    // True for variants 3 and 7, which are filled grey and outlined; the others are blanked white.
    const bool sill = ((int32_t(maisu) - 1) & 3) == 2;
    const COLORREF outline = sill ? lineColor : kWhite;
    const platform::Brush previousBrush = dc.SelectBrush(platform::CreateSolidBrush(sill ? 0xC8C8C8 : kWhite));
    s.logBrush.color = outline;
    const platform::Pen previous = dc.SelectPen(SolidPen(s));
    dc.BeginPath();
    dc.Polyline(pts.data(), 4);
    dc.EndPath();
    dc.StrokeAndFillPath();
    dc.AbortPath();
    dc.SelectBrush(previousBrush);
    // Odd variants get solid lines along both wall faces, even ones dotted. Outside 1 to 8 the pen
    // of the outline stays selected for them.
    if (maisu >= 1 && maisu <= 8) {
        s.logBrush.color = lineColor;
        dc.SelectPen(platform::ExtCreatePen((maisu & 1) ? kSolidPenStyle : kDotPenStyle, gFrame.penWidth,
                                            s.logBrush));
    }
    Line(dc, pts[1], pts[2]);
    Line(dc, pts[0], pts[3]);
    dc.SelectPen(previous);
    // These two variants also get a grey box half as deep as the wall, reaching along it like the
    // outer one.
    if (maisu == 4 || maisu == 8) {
        const float x0 = float(hw), x1 = maisu == 4 ? float(S - hw) : float(S + hw);
        const float y0 = float(-hw / 2), y1 = float(hw / 2);
        std::array<GdiPoint, 4> in{P(x0, y0), P(x0, y1), P(x1, y1), P(x1, y0)};
        TransformSymbolPoints(in.data(), 4);
        s.logBrush.color = 0x808080;
        dc.SelectPen(SolidPen(s));
        dc.BeginPath();
        dc.Polyline(in.data(), 4);
        dc.EndPath();
        const platform::Brush pb = dc.SelectBrush(platform::CreateSolidBrush(0xC8C8C8));
        dc.StrokeAndFillPath();
        dc.AbortPath();
        dc.SelectBrush(pb);
        dc.SelectPen(previous);
    }
}

// ---- symbol kinds 10, 14 and 15: shutter, double-hung, jalousie ----

void DrawShutterLikeSymbol(Symbol& s, int16_t kind)
{
    Dc& dc = *s.dc;
    const double S = gFrame.SymLen;
    const double hw = s.hw, in = s.inset;
    const double XS0 = in, XS1 = S - in;
    // Kind 10 keeps its box to the wall face, leaving the next pixel row free for the dotted line.
    const double boxOuter = kind == 10 ? hw : hw + 1;
    std::array<GdiPoint, 10> p{P(XS0, -hw), P(XS0, boxOuter), P(XS1, boxOuter), P(XS1, -hw)};
    int n = 4;
    if (kind == 10) {
        p[4] = P(XS0, hw + 1);
        p[5] = P(XS1, hw + 1);
        n = 6;
    } else if (kind == 14) {
        const double q = s.T / 5;
        p[4] = P(XS0, -q);
        p[5] = P(XS1, -q);
        p[6] = P(XS0, q);
        p[7] = P(XS1, q);
        n = 8;
    } else {
        // Three parallel slanted strokes about the middle, one inset apart. With SymLen 60, inset
        // 4 and hw 3 the middle one goes from (26, -3) to (30, 4).
        const int32_t M = R(S - (in + in)) / 2 + s.inset;
        p[4] = P(M - in, -hw);
        p[5] = P(M, hw + 1);
        p[6] = P(M - 2 * in, -hw);
        p[7] = P(M - in, hw + 1);
        p[8] = P(M, -hw);
        p[9] = P(M + in, hw + 1);
        n = 10;
    }
    TransformSymbolPoints(p.data(), int16_t(n));
    const platform::Pen solidPen = SolidPen(s);
    const platform::Pen dotPen = DotPen(s);
    const platform::Pen previous = dc.SelectPen(solidPen);
    WhiteBox(dc, p.data(), 4);
    if (kind == 10) {
        dc.SelectPen(dotPen);
        Line(dc, p[4], p[5]);
    } else {
        for (int i = 4; i + 1 < n; i += 2)
            Line(dc, p[std::size_t(i)], p[std::size_t(i + 1)]);
        if (s.flag & kFlagKousi) {
            std::array<GdiPoint, 6> g{P(R(XS0), hw + 3), P(R(XS1), hw + 3), P(R(XS0), hw + 4),
                                      P(R(XS1), hw + 4), P(R(XS0), hw + 5), P(R(XS1), hw + 5)};
            TransformSymbolPoints(g.data(), 6);
            dc.SelectPen(dotPen);
            Line(dc, g[0], g[1]);
            Line(dc, g[4], g[5]);
            dc.SelectPen(solidPen);
            Line(dc, g[2], g[3]);
        }
    }
    dc.SelectPen(previous);
}

// ---- symbol kinds 12 and 13: fixed and projected windows ----

void DrawFixedOrProjectedSymbol(Symbol& s, int16_t kind)
{
    Dc& dc = *s.dc;
    const double S = gFrame.SymLen;
    const int32_t in = s.inset, hw = s.hw;
    // Without a pen nothing is drawn. From here on the code must reach PopPen at the end, so no
    // early return may be added between them.
    if (!CommonModule::PushPen(dc, 0, int32_t(s.color), 1))
        return;
    std::array<GdiPoint, 4> box{};
    if (kind == 12) {
        const float eighth = float(1.5707963267949 / 2);
        const int16_t m = s.maisu;
        // The leaves come before the box, whose white filling then covers what lies inside the
        // wall. Variant 3 has one at each end, variant 2 only at the far end.
        if (m == 3)
            DrawSwingLeft(dc, in, R(S / 3), hw, eighth, s.color);
        if (m == 2 || m == 3)
            DrawSwingRight(dc, R((S + S) / 3), R(S - in), hw, eighth, s.color);
        MakeSymbolBox(box.data(), in, in, hw);
        FillSymbolPolygon(dc, box.data(), 4, 1, kWhite);
        if (m == 3)
            DrawSymbolLine(dc, R(S / 3), hw, R(S / 3), -hw);
        if (m == 2 || m == 3)
            DrawSymbolLine(dc, R((S + S) / 3), hw, R((S + S) / 3), -hw);
        if (m == 5)
            DrawSymbolLine(dc, R(S - 2), hw, R(S - 2), -hw);
    } else {
        const double k = 0.707106781186547;
        MakeSymbolBox(box.data(), in, in, hw);
        FillSymbolPolygon(dc, box.data(), 4, 1, kWhite);
        DrawSymbolLine(dc, in, 0, R(S - in), 0);
        // The sash is SymLen long at 45 degrees, the second line its stay. With SymLen 60 the sash
        // goes from (45, 0) to (3, 42) and the stay from (15, 0) to (30, 15), which lies on the
        // sash.
        DrawSymbolLine(dc, R(S / 4 * 3), 0, R(S / 4 * 3 - S * k), R(S * k));
        DrawSymbolLine(dc, R(S / 4), 0, R(S / 2), R(S / 4));
    }
    CommonModule::PopPen(dc);
}

// ---- symbol kind 16: zigzag ----

void DrawZigzagSymbol(Symbol& s)
{
    Dc& dc = *s.dc;
    const double S = gFrame.SymLen;
    const int16_t maisu = s.maisu;
    const int32_t hw = s.hw;
    const double in = s.inset;
    std::array<GdiPoint, 4> box{P(in, -hw), P(in, hw), P(S - in, hw), P(S - in, -hw)};
    TransformSymbolPoints(box.data(), 4);
    // Variants 2 and 6 have no visible outline: it is stroked in white.
    s.logBrush.color = ((int32_t(maisu) - 1) & 3) == 1 ? kWhite : s.color;
    const platform::Pen previous = dc.SelectPen(SolidPen(s));
    WhiteBox(dc, box.data(), 4);
    s.logBrush.color = s.color;
    dc.SelectPen(SolidPen(s));
    std::vector<GdiPoint> z;
    // Variants 1 and 2 zigzag over the whole opening in nine strokes. Variants 5 and 6 make five
    // strokes from the far end over a third of it, 3 pixels wider than the wall on both sides.
    if (maisu == 1 || maisu == 2) {
        for (int i = 0; i <= 9; ++i)
            z.push_back(GdiPoint{R((S - (in + in)) / 9 * i + in), (i % 2 == 0 ? 1 : -1) * hw});
    } else if (maisu == 5 || maisu == 6) {
        for (int i = 0; i <= 5; ++i)
            z.push_back(GdiPoint{R((S - in) - (S - (in + in)) / 15 * i), (i % 2 == 0 ? 1 : -1) * (hw + 3)});
    }
    if (!z.empty()) {
        TransformSymbolPoints(z.data(), int16_t(z.size()));
        for (std::size_t i = 0; i + 1 < z.size(); ++i)
            Line(dc, z[i], z[i + 1]);
    }
    dc.SelectPen(previous);
}

} // namespace

// The length of the frame set last, in pixels, including a recorded width that replaced the
// distance.
float SymbolLength() { return gFrame.SymLen; }

// Takes device pixels: (0, 0) to (30, 40) gives length 50, cosine 0.6 and sine 0.8. On false the
// origin and length are already overwritten but the angle is the previous one, so the frame must
// not be used.
bool SetSymbolFrame(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2)
{
    gFrame.ox = x1;
    gFrame.oy = y1;
    const double dx = double(x2) - x1, dy = double(y2) - y1;
    gFrame.SymLen = float(std::sqrt(dx * dx + dy * dy));
    if (!(gFrame.SymLen > 0.0001f))
        return false;
    gFrame.cosA = dx / gFrame.SymLen;
    gFrame.sinA = dy / gFrame.SymLen;
    return true;
}

// Works in place, so each point may pass through only once. With origin (0, 0), cosine 0.6, sine
// 0.8 and no mirror (10, 5) becomes (2, 11). Mirrored along a length of 60, u = 4 is first turned
// into 56.
void TransformSymbolPoints(GdiPoint* pts, int16_t count)
{
    for (int i = 0; i < count; ++i) {
        const double u = double(pts[i].x) * gFrame.sx + gFrame.shift;
        const double v = double(pts[i].y) * gFrame.sy;
        pts[i].x = R(gFrame.cosA * u - gFrame.sinA * v + gFrame.ox);
        pts[i].y = R(gFrame.sinA * u + gFrame.cosA * v + gFrame.oy);
    }
}

void DrawDcLine(Dc& hdc, const GdiPoint& p, const GdiPoint& q)
{
    hdc.MoveToEx(p.x, p.y);
    hdc.LineTo(q.x, q.y);
}

// Expects points already mapped to the device. With stroke set, outline and filling are painted
// together; without it the sides are drawn one by one after filling, the last one back to the
// first point.
void FillSymbolPolygon(Dc& hdc, GdiPoint* pts, int16_t count, int16_t stroke, COLORREF fillColor)
{
    if (count < 1)
        return;
    hdc.BeginPath();
    hdc.Polyline(pts, count);
    hdc.EndPath();
    const platform::Brush previous = hdc.SelectBrush(platform::CreateSolidBrush(fillColor));
    if (stroke != 0)
        hdc.StrokeAndFillPath();
    else
        hdc.FillPath();
    hdc.AbortPath();
    if (stroke == 0)
        for (int i = 0; i < count; ++i)
            DrawDcLine(hdc, pts[i], pts[(i + 1) % count]);
    hdc.SelectBrush(previous);
}

namespace {
void DrawSwing(Dc& hdc, const GdiPoint& hinge, const GdiPoint& leafEnd, const GdiPoint& arcFrom,
               const GdiPoint& arcTo, COLORREF color)
{
    const platform::Brush previousBrush = hdc.SelectBrush(platform::CreateSolidBrush(kWhite));
    const double r = vb::RoundEven(DeviceDistance(hinge, leafEnd));
    hdc.SetArcDirection(platform::AD_COUNTERCLOCKWISE);
    // The pen found here belongs to the leaf and the pushed one to the arc. If the push fails, the
    // leaf is still drawn.
    const platform::Pen leafPen = hdc.currentPen();
    if (CommonModule::PushPen(hdc, platform::PS_SOLID, int32_t(color), gFrame.penWidth)) {
        const int32_t l = R(hinge.x - r), t = R(hinge.y - r), rr = R(hinge.x + r), b = R(hinge.y + r);
        if (gFrame.sx * gFrame.sy > 0)
            hdc.Arc(l, t, rr, b, arcFrom.x, arcFrom.y, arcTo.x, arcTo.y);
        else
            hdc.Arc(l, t, rr, b, arcTo.x, arcTo.y, arcFrom.x, arcFrom.y);
        CommonModule::PopPen(hdc);
    }
    hdc.SelectPen(leafPen);
    DrawDcLine(hdc, hinge, leafEnd);
    hdc.SelectBrush(previousBrush);
}
} // namespace

// The hinge is at u0. For u0 = 4, u1 = 20, v = 3 and a right angle the open end is (4, 19) and the
// closed one (20, 3); the arc runs from open to closed.
void DrawSwingLeft(Dc& hdc, int32_t u0, int32_t u1, int32_t v, float angle, COLORREF color)
{
    const double len = std::fabs(double(u1) - u0);
    std::array<GdiPoint, 3> p{GdiPoint{u0, v}, GdiPoint{Sat32(vb::RoundEven(len * std::cos(angle)) + u0),
                                                        Sat32(vb::RoundEven(len * std::sin(angle)) + v)},
                              GdiPoint{u1, v}};
    TransformSymbolPoints(p.data(), 3);
    DrawSwing(hdc, p[0], p[1], p[1], p[2], color);
}

// The counterpart hinged at u1. For u0 = 40, u1 = 56, v = 3 and 45 degrees the leaf ends at (45,
// 14). The arc runs from closed to open, the reverse of DrawSwingLeft, to keep the turning sense.
void DrawSwingRight(Dc& hdc, int32_t u0, int32_t u1, int32_t v, float angle, COLORREF color)
{
    const double len = std::fabs(double(u1) - u0);
    std::array<GdiPoint, 3> p{GdiPoint{u1, v}, GdiPoint{u0, v},
                              GdiPoint{Sat32(vb::RoundEven(-std::cos(angle) * len) + u1),
                                       Sat32(vb::RoundEven(len * std::sin(angle)) + v)}};
    TransformSymbolPoints(p.data(), 3);
    // Radius from the hinge to the closed point; the leaf is the open one.
    const platform::Brush previousBrush = hdc.SelectBrush(platform::CreateSolidBrush(kWhite));
    const double r = vb::RoundEven(DeviceDistance(p[0], p[1]));
    hdc.SetArcDirection(platform::AD_COUNTERCLOCKWISE);
    const platform::Pen leafPen = hdc.currentPen();
    if (CommonModule::PushPen(hdc, platform::PS_SOLID, int32_t(color), gFrame.penWidth)) {
        const int32_t l = R(p[0].x - r), t = R(p[0].y - r), rr = R(p[0].x + r), b = R(p[0].y + r);
        if (gFrame.sx * gFrame.sy > 0)
            hdc.Arc(l, t, rr, b, p[1].x, p[1].y, p[2].x, p[2].y);
        else
            hdc.Arc(l, t, rr, b, p[2].x, p[2].y, p[1].x, p[1].y);
        CommonModule::PopPen(hdc);
    }
    hdc.SelectPen(leafPen);
    DrawDcLine(hdc, p[0], p[2]);
    hdc.SelectBrush(previousBrush);
}

// Writes four points already mapped to the device, so pts needs room for them. u0 counts from the
// start, while endInset is measured back from the far end and may be negative.
void MakeSymbolBox(GdiPoint* pts, int32_t u0, int32_t endInset, int32_t halfV)
{
    const int32_t e = R(double(gFrame.SymLen) - endInset);
    pts[0] = GdiPoint{u0, -halfV};
    pts[1] = GdiPoint{u0, halfV};
    pts[2] = GdiPoint{e, halfV};
    pts[3] = GdiPoint{e, -halfV};
    TransformSymbolPoints(pts, 4);
}

// Takes symbol coordinates, unlike DrawDcLine, which expects device points.
void DrawSymbolLine(Dc& hdc, int32_t ua, int32_t va, int32_t ub, int32_t vb)
{
    std::array<GdiPoint, 2> p{GdiPoint{ua, va}, GdiPoint{ub, vb}};
    TransformSymbolPoints(p.data(), 2);
    DrawDcLine(hdc, p[0], p[1]);
}

void DrawOutlineWallBands(platform::Canvas& target, int16_t node, int32_t color)
{
    const DrawNode* n = gDrawNode.find(node);
    if (!n)
        return;
    double ratioX = gViewScaleX, ratioY = gViewScaleY;
    if (!dynamic_cast<platform::DeviceCanvas*>(&target)) {
        const QPointF far = target.toPixel(target.ScaleLeft() + target.ScaleWidth(),
                                           target.ScaleTop() + target.ScaleHeight());
        ratioX = far.x() != 0 ? target.ScaleWidth() / far.x() : 0;
        ratioY = far.y() != 0 ? target.ScaleHeight() / far.y() : 0;
    }
    if (!std::isfinite(ratioX) || !std::isfinite(ratioY) || ratioX == 0 || ratioY == 0)
        return;
    Dc& dc = target.hDC();
    const int count = std::min<int>(n->PointCount, int(n->Points.size()));
    for (int i = 0; i < count; ++i) {
        const PlanPoint& a = n->Points[i];
        const PlanPoint& b = n->Points[(i + 1) % count];
        int32_t x1 = R((a.x - target.ScaleLeft()) / ratioX), y1 = R((a.y - target.ScaleTop()) / ratioY);
        int32_t x2 = R((b.x - target.ScaleLeft()) / ratioX), y2 = R((b.y - target.ScaleTop()) / ratioY);
        // A side shorter than a pixel has no direction and is skipped. The frame's mirroring is
        // then reset, since it may still be that of the last symbol.
        if (!SetSymbolFrame(x1, y1, x2, y2))
            continue;
        gFrame.sx = 1;
        gFrame.sy = 1;
        gFrame.shift = 0;
        const int32_t e = R(gKabeAtu[0] / ratioX) / 2;
        if (!CommonModule::PushPen(dc, platform::PS_SOLID, color, 1))
            return;
        GdiPoint box[4];
        // The band stops one pixel inside the wall's faces and runs past both corners, so
        // neighbouring sides overlap. A wall of 150 at 27 per pixel gives e = 3: from -2 to SymLen
        // + 2 along, from -2 to 2 across.
        MakeSymbolBox(box, 1 - e, 1 - e, e - 1);
        FillSymbolPolygon(dc, box, 4, 1, COLORREF(color) & 0xFFFFFF);
        CommonModule::PopPen(dc);
    }
}

// ------------------------------------------------------------ the drawer --

void AddTateguSymbolExtent(int16_t node, PlanPoint& mn, PlanPoint& mx)
{
    // Only ever widens mn and mx, so the caller must start them with real points or with inverted
    // limits. Nodes that are no fitting or have fewer than two points change nothing.
    const DrawNode* d = gDrawNode.find(node);
    if (!d || !IsKindOf(*d, ObjKind::Tategu) || d->PointCount < 2 || !d->Points.inRange(1))
        return;
    const TateguRec* rec = gTateguRec.find(d->RecIndex);
    const PlanPoint a = d->Points[0], b = d->Points[1];
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 0.0001))
        return;
    const double c = dx / length, s = dy / length;
    // The symbol's length as the drawer takes it.
    const int16_t kind = rec ? rec->TypeCode : int16_t(Hikichigai);
    const double wall = gKabeAtu[0];
    // In plan units. Without a record, with width 0 and for the two excluded kinds the distance
    // between the points stays.
    double L = length;
    if (rec && kind != Kaikou && kind != CornerDemado && rec->Width != 0)
        L = gTateguModifyOption != 0 ? double(rec->Width) : double(rec->Width) + wall;
    const double hw = wall / 2;
    // Along: a corner bay reaches 300 mm and half a wall past the end, a
    // storm-shutter box one leaf past it. Across: the deepest bay is 600 mm,
    // a leaf swings out its own length; the near side keeps to the wall.
    double uMax = L + hw + 300;
    if (rec && (rec->Options & kFlagAmado) && !(rec->Options & kFlagAmadoType) && rec->PanelCount > 0)
        uMax = std::max(uMax, L + L / rec->PanelCount);
    // For L = 900 and a wall of 150 the box reaches from -225 to 975 across the wall.
    const double uMin = -hw, vMin = -(hw + 150), vMax = hw + std::max(L, 700.0);
    // The direction code mirrors the frame as the drawer does.
    double sx = 1, sy = 1, shift = 0;
    switch (d->Code) {
    case 1: sx = -1; shift = L; break;
    case 2: sx = -1; sy = -1; shift = L; break;
    case 3: sy = -1; break;
    default: break;
    }
    auto clamp32 = [](double v) {
        return int32_t(std::clamp(std::floor(v + 0.5), double(INT32_MIN), double(INT32_MAX)));
    };
    // All four corners are needed, because after the turn any of them can be the outermost.
    for (double u : {uMin, uMax})
        for (double v : {vMin, vMax}) {
            const double uu = u * sx + shift, vv = v * sy;
            const int32_t x = clamp32(a.x + c * uu - s * vv), y = clamp32(a.y + s * uu + c * vv);
            mn.x = std::min(mn.x, x);
            mn.y = std::min(mn.y, y);
            mx.x = std::max(mx.x, x);
            mx.y = std::max(mx.y, y);
        }
}

// The steps build on each other: the scale gives the end points in pixels, these give the frame,
// the recorded width may then replace its length, and only after that can the mirroring take the
// length as its shift. Unusable scales and coinciding points end the call before anything is
// drawn.
void DrawTateguSymbol(platform::Canvas& target, int16_t kind, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                      int16_t& dirCode, int16_t maisu, int32_t& color, int16_t flag, int32_t width, int16_t&)
{
    NotifySymbolHandOver("TateguModule::DrawTateguSymbol", target, color);
    Symbol s;
    gFrame.penWidth = 1;
    if (dynamic_cast<platform::DeviceCanvas*>(&target)) {
        // The printer: the caller's view scales, whatever its own scale says.
        s.ratioX = gViewScaleX;
        s.ratioY = gViewScaleY;
    } else {
        // A picture box or an image: its scale units per pixel (no border).
        const QPointF far = target.toPixel(target.ScaleLeft() + target.ScaleWidth(),
                                           target.ScaleTop() + target.ScaleHeight());
        // The scale's whole width divided by the pixel position of its far edge: 2700 units over
        // 100 pixels are 27 per pixel. A far edge at 0 gives 0, which is refused below.
        s.ratioX = far.x() != 0 ? target.ScaleWidth() / far.x() : 0;
        s.ratioY = far.y() != 0 ? target.ScaleHeight() / far.y() : 0;
    }
    if (!std::isfinite(s.ratioX) || !std::isfinite(s.ratioY) || s.ratioX == 0 || s.ratioY == 0)
        return;
    int32_t px1 = R((x1 - target.ScaleLeft()) / s.ratioX), px2 = R((x2 - target.ScaleLeft()) / s.ratioX);
    int32_t py1 = R((y1 - target.ScaleTop()) / s.ratioY), py2 = R((y2 - target.ScaleTop()) / s.ratioY);
    if (!SetSymbolFrame(px1, py1, px2, py2))
        return;
    const int16_t wallMm = gKabeAtu[0];
    // The angle stays that of the end points; only the length changes. A width of 1470 with a wall
    // of 150 at 27 per pixel gives 1620 / 27 = 60, or about 54.4 when gTateguModifyOption is set.
    if (kind != Kaikou && kind != CornerDemado && width != 0)
        gFrame.SymLen = float(gTateguModifyOption != 0 ? double(width) / s.ratioX
                                                        : (double(width) + wallMm) / s.ratioX);
    s.color = COLORREF(color) & 0xFFFFFF;
    s.logBrush.style = platform::BS_SOLID;
    s.logBrush.color = s.color;
    // A code outside 0..3 draws as 0, never with the previous symbol's mirror.
    switch (dirCode) {
    case 1: gFrame.sx = -1; gFrame.sy = 1; gFrame.shift = gFrame.SymLen; break;
    case 2: gFrame.sx = -1; gFrame.sy = -1; gFrame.shift = gFrame.SymLen; break;
    case 3: gFrame.sx = 1; gFrame.sy = -1; gFrame.shift = 0; break;
    default: gFrame.sx = 1; gFrame.sy = 1; gFrame.shift = 0; break;
    }
    // At 27 per pixel 100 mm become 4 pixels, and 3 is the least at coarser scales. A wall of 150
    // gives T = 6, hw = 3 and an inset of 4.
    s.thickPx = std::max(R(100.0 / s.ratioX), 3);
    s.T = R(wallMm / s.ratioX);
    s.hw = s.T / 2;
    s.inset = gTateguModifyOption == 2 ? 0 : s.T / 2 + 1;
    s.insetA = s.insetB = s.inset;

    int16_t sym = kind;
    s.maisu = maisu;
    s.flag = flag;
    // Some kinds borrow another kind's drawer, with the variant renumbered to match it. All others
    // go to the drawer of their own number.
    switch (kind) {
    case GenkanHikido: sym = 0; s.flag = 0; break;
    case GenkanDoor:
        // Variants 2 to 4 become swing variants 1 to 3, so 4 is drawn as 3.
        if (maisu == 1) { sym = 6; }
        else if (maisu >= 2 && maisu <= 4) { sym = 7; s.maisu = int16_t(maisu - 1); }
        else if (maisu == 5) { sym = 7; s.maisu = 4; }
        else if (maisu == 6) { sym = 7; s.maisu = 3; }
        else if (maisu == 7) { sym = 7; s.maisu = 5; }
        break;
    case FixMado:
        // Drawn as the plain sliding frame: one leaf has no division strokes, and flag 0 leaves
        // out the additions.
        if (maisu == 1) { sym = 0; s.flag = 0; }
        break;
    case HirakiMado:
        // Variant 1 becomes the single leaf open by 45 degrees, variant 2 the plain frame without
        // divisions.
        if (maisu == 1) { sym = 6; s.maisu = 2; s.flag = 0; }
        else if (maisu == 2) { sym = 0; s.maisu = 1; s.flag = 0; }
        break;
    default: break;
    }

    s.dc = &target.hDC();
    switch (sym) {
    case 0:
    case 1: DrawSlidingSymbol(s, sym); break;
    case 5:
    case 6:
    case 7: DrawSwingSymbol(s, sym); break;
    case 2: DrawBaySymbol(s); break;
    case 3: DrawCornerBaySymbol(s); break;
    case 8: DrawSlidingDoorSymbol(s); break;
    case 9: DrawFoldingSymbol(s); break;
    case 10:
    case 14:
    case 15: DrawShutterLikeSymbol(s, sym); break;
    case 11: DrawOpeningSymbol(s); break;
    case 12:
    case 13: DrawFixedOrProjectedSymbol(s, sym); break;
    case 16: DrawZigzagSymbol(s); break;
    default: break; // no symbol (kind 4 never arrives here)
    }
}

} // namespace TateguModule

namespace CommonVozurModule {

int16_t GetTateguInfo(const TateguRec& rec)
{
    // The second argument is the opposite of MetalFlag, so the 4 in the code is set for a fitting
    // whose MetalFlag is 0.
    return TateguModule::MakeTateguTypeCode(rec.TypeCode, rec.MetalFlag == 0 ? kTrue : kFalse, rec.PanelCount);
}

} // namespace CommonVozurModule
