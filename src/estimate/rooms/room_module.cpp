/*
 * Keeps a room's derived data in step with its outline, draws the mat lines inside it, splits it
 * along a polyline and marks the fittings on its edge. UpdateRoomLabel is the centre: it sets the
 * outline's direction, refreshes area and perimeter, builds the text and has placeLabel measure
 * and position it. A split copies the room twice, cleans each new outline and sends both through
 * that same path. Fitting marks are bits in the node's Kind, cleared before each marking run and
 * set room by room.
 */
#include "estimate/rooms/room_module.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include <memory>

#include <QImage>

#include "program/program_globals.h"
#include "estimate/formula/expr_module.h"
#include "estimate/formula/sekisan_module.h"
#include "plan/draw/labels.h"
#include "plan/draw/plan_draw.h"
#include "plan/draw/plan_draw_points.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/duplicate.h"
#include "plan/model/grid_table.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/room_quantities.h"
#include "plan/polygons/edge_list.h"
#include "plan/polygons/polygon_debug.h"
#include "plan/polygons/polygon_offset.h"
#include "platform/draw/canvas.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"

namespace {

// The first number of each pair runs along the base side, the second at a right angle to it.
struct Seg {
    int a1, b1, a2, b2; // in modules
};

// Segments of layouts 1-6 in multiples of the module (layout 0 depends on
// the side length and is built by the caller).
std::vector<Seg> layoutSegments(int16_t layout)
{
    const std::vector<Seg> six{{1, 0, 1, 4}, {1, 1, 3, 1}, {0, 2, 1, 2}, {2, 1, 2, 3}, {1, 3, 3, 3}};
    switch (layout) {
    case 1: return {{0, 1, 2, 1}, {1, 1, 1, 3}};
    case 2: return {{0, 1, 2, 1}, {1, 1, 1, 3}, {0, 3, 2, 3}};
    case 3: return {{0, 1, 2, 1}, {2, 0, 2, 2}, {1, 1, 1, 3}, {1, 2, 3, 2}};
    case 4: return six;
    // The larger layouts extend the smaller ones: layout 4 has 5 segments, layout 5 has 7 and
    // layout 6 has 9.
    case 5: {
        auto s = six;
        s.push_back({3, 0, 3, 4});
        s.push_back({3, 2, 4, 2});
        return s;
    }
    case 6: {
        auto s = layoutSegments(5);
        s.push_back({0, 4, 4, 4});
        s.push_back({2, 4, 2, 5});
        return s;
    }
    default: return {};
    }
}

} // namespace

namespace RoomModule {

// Draws only when the low four flag bits are 11 and the outline is a rectangle whose area and
// short side fit one of the layouts; any other room is left without lines.
void DrawRoomInnerLines(platform::Canvas& canvas, int16_t node)
{
    if (!IsNodeIndex(node))
        return;
    const DrawNode& n = gDrawNode[node];
    const RoomRec* rec = gRoomRec.find(n.RecIndex);
    if (!rec || (rec->Flags & 0xF) != 11 || n.PointCount != 4 || !n.Points.inRange(3))
        return;
    PlanVec prev;
    double prevLen = 0;
    // The closing side 3-0 seeds the search, so the loop has a previous side for corner 0. Another
    // side wins only when strictly shorter: a square keeps side 3 as its base.
    CommonETCModule::VectorAndLength(n.Points[3], n.Points[0], prev, prevLen);
    int16_t s = 3;
    int32_t d = RoundToLong(prevLen);
    for (int i = 0; i < 4; ++i) {
        PlanVec cur;
        double len = 0;
        CommonETCModule::VectorAndLength(n.Points[i], n.Points[(i + 1) % 4], cur, len);
        if (!(len > 0) || !(prevLen > 0))
            return;
        // VectorAndLength gives unit vectors: the dot product is the cosine.
        if (std::fabs(CommonModule::Dot2D(prev, cur)) > 0.001)
            return;
        const int32_t l = RoundToLong(len);
        if (l < d) {
            d = l;
            s = int16_t(i);
        }
        prev = cur;
        prevLen = len;
    }
    if (rec->Module < INT16_MIN || rec->Module > INT16_MAX || rec->Module <= 0)
        return;
    const int32_t m = rec->Module;
    const int64_t mm = int64_t(m) * m;
    if (mm > INT32_MAX)
        return;
    // Ten times the number of mats, a mat being 1 x 2 modules. With a module of 910, a room of
    // 2730 x 3640 has the area 9937200; divided by 828100 * 0.2 that gives 60, six mats.
    const int32_t cls = RoundToLong(rec->Area / (double(mm) * 0.2));
    int16_t layout = 7;
    int32_t need = 0;
    switch (cls) {
    case 20: layout = 0; break;
    case 30: layout = 1; need = 2; break;
    case 40: layout = 2; need = 2; break;
    case 45: layout = 3; need = 3; break;
    case 60: layout = 4; need = 3; break;
    case 80: layout = 5; need = 4; break;
    case 100: layout = 6; need = 4; break;
    default: return;
    }
    // The area alone does not fix the shape. Six mats need a short side of exactly 3 modules, 2730
    // in the example above; two mats may be 2 x 2 or 1 x 4, so there any whole multiple of the
    // module passes.
    if (layout == 0 ? (d % m != 0) : (d != need * m))
        return;
    DrawTatamiLines(canvas, layout, n.Points[s], n.Points[(s + 1) % 4], m);
}

// q to r is the base side. The pattern grows from it along (-s, c), so the room must lie on that
// side and the direction of its outline matters.
void DrawTatamiLines(platform::Canvas& canvas, int16_t layout, PlanPoint q, PlanPoint r, int32_t m)
{
    const double dx = double(r.x) - q.x, dy = double(r.y) - q.y;
    const double L = std::sqrt(dx * dx + dy * dy);
    if (L < 0.1)
        return;
    const double c = dx / L, s = dy / L;
    canvas.setDrawWidth(1);
    std::vector<Seg> segs;
    if (layout == 0) {
        // Two mats: on a base of two modules the line halves the square; on a base of one module
        // it crosses the strip after two modules.
        if (std::fabs(L - m) >= 0.1)
            segs = {{0, 1, 2, 1}};
        else
            segs = {{0, 2, 1, 2}};
    } else {
        segs = layoutSegments(layout);
    }
    // Turns module steps into plan points. On a base along x with module 910, segment {1, 1, 1, 3}
    // runs from q + (910, 910) to q + (910, 2730). The offset is truncated before q is added, so
    // rounding does not depend on where the room lies.
    auto map = [&](int a, int b, double& x, double& y) {
        const double u = double(a) * m, v = double(b) * m;
        x = std::trunc(u * c - v * s) + q.x;
        y = std::trunc(u * s + v * c) + q.y;
    };
    for (const Seg& g : segs) {
        double x1, y1, x2, y2;
        map(g.a1, g.b1, x1, y1);
        map(g.a2, g.b2, x2, y2);
        canvas.Line(x1, y1, x2, y2, 0);
    }
}

} // namespace RoomModule

namespace {

// Separates the visible label text from the font description stored behind it.
const QChar kFontMark(1);
// Borrowed, not owned: it must be reset before the canvas it points to goes away.
platform::Canvas* gLabelCanvas = nullptr;

// Removes plain blanks only; tabs and full-width spaces stay.
QString trimSpaces(const QString& s)
{
    int a = 0, b = int(s.size());
    while (a < b && s[a] == QLatin1Char(' '))
        ++a;
    while (b > a && s[b - 1] == QLatin1Char(' '))
        --b;
    return s.mid(a, b - a);
}

// Integer halves truncated towards zero, in 64 bits.
int32_t half(int64_t a, int64_t b) { return int32_t((a + b) / 2); }

// Clamped to the array, so a count larger than the stored points cannot lead to reading past them.
int16_t usedPoints(const DrawNode& d)
{
    return int16_t(std::clamp<int64_t>(d.PointCount, 0, int64_t(d.Points.size())));
}

// Null for a bad index, another kind of node or a missing record. UpdateRoomLabel asks again after
// calling other modules rather than keep the old pointer.
RoomRec* roomOf(int16_t node)
{
    if (!IsNodeIndex(node))
        return nullptr;
    const DrawNode& d = gDrawNode[node];
    if ((d.Kind & KindFlag::KindMask) != ObjKind::Room || d.RecIndex < 0)
        return nullptr;
    return gRoomRec.find(d.RecIndex);
}

// Measures text in plan units on the label canvas and stores the rectangle
// centred on the room's label point.
void placeLabel(int16_t node, const QString& fontText, const QString& firstLine)
{
    // The canvas set by SetLabelCanvas comes first, then the debug plan canvas, and last a private
    // 64 x 64 bitmap, so labels can be measured without a window.
    platform::Canvas* canvas = gLabelCanvas;
    if (!canvas)
        canvas = GaisyuModule::DebugPlanCanvas();
    static QImage image;
    static std::unique_ptr<platform::ImageCanvas> own;
    if (!canvas) {
        if (!own) {
            image = QImage(64, 64, QImage::Format_RGB32);
            own = std::make_unique<platform::ImageCanvas>(&image);
        }
        // 64 pixels span 64 times the view scale, so sizes come out in plan units; 27 stands in
        // when no view scale is set.
        const double sx = gViewScaleX > 0 ? gViewScaleX : 27.0, sy = gViewScaleY > 0 ? gViewScaleY : 27.0;
        own->Scale(0, 0, 64 * sx, 64 * sy);
        canvas = own.get();
    }
    CommonVozurModule::SetFontFromText(*canvas, fontText);
    const int32_t w = RoundToLong(canvas->TextWidth(firstLine));
    const int32_t h = RoundToLong(canvas->TextHeight(firstLine));
    const DrawNode& d = gDrawNode[node];
    // FindLabelPoint leaves this untouched for fewer than three points; the label is then centred
    // on the origin.
    PlanPoint at{0, 0};
    RoomModule::FindLabelPoint(d.Points, usedPoints(d), at);
    RoomRec* rec = roomOf(node);
    if (!rec)
        return;
    // The stored position is the corner, not the centre: a text of 800 x 300 around (5000, 4000)
    // starts at (4600, 3850).
    rec->LabelPos = {int32_t(int64_t(at.x) - w / 2), int32_t(int64_t(at.y) - h / 2)};
    rec->Value1 = w;
    rec->Value2 = h;
}

// Cross product of the directions to the next and the previous point, positive at a corner that
// bulges outwards when the outline runs in the direction UpdateRoomLabel gives it. The small limit
// also excludes corners on a straight line.
bool convexAt(const std::vector<PlanPoint>& p, size_t j)
{
    const size_t n = p.size();
    PlanVec a, b;
    CommonETCModule::UnitDirection(p[j], p[(j + 1) % n], a);
    CommonETCModule::UnitDirection(p[j], p[(j + n - 1) % n], b);
    return a.x * b.y - a.y * b.x > 0.000001;
}

// Reads p[0] unchecked, so p must hold at least one point.
PlanPoint boxCentre(const std::vector<PlanPoint>& p)
{
    int32_t x1 = p[0].x, x2 = p[0].x, y1 = p[0].y, y2 = p[0].y;
    for (const PlanPoint& q : p) {
        x1 = std::min(x1, q.x);
        x2 = std::max(x2, q.x);
        y1 = std::min(y1, q.y);
        y2 = std::max(y2, q.y);
    }
    return {half(x1, x2), half(y1, y2)};
}

// Moves each point to the middle of the edge that starts there. It reads from a copy because the
// last edge still needs the original first point.
void smooth(std::vector<PlanPoint>& p)
{
    const std::vector<PlanPoint> q = p;
    for (size_t j = 0; j < p.size(); ++j) {
        const PlanPoint& b = q[(j + 1) % q.size()];
        p[j] = {half(q[j].x, b.x), half(q[j].y, b.y)};
    }
}

// Does the fitting lie on the outline whose grown region is rgn?
bool onOutline(const PlanRegion& rgn, const DrawNode& f)
{
    const int16_t n = usedPoints(f);
    if (n < 1 || rgn.isNull())
        return false;
    // Starting with the last point includes the closing edge. Two neighbouring points must both
    // lie inside, so a fitting that touches with one end does not count; a fitting with a single
    // point is compared with itself.
    bool prev = rgn.contains(f.Points[n - 1]);
    for (int i = 0; i < n; ++i) {
        const bool in = rgn.contains(f.Points[i]);
        if (in && prev)
            return true;
        prev = in;
    }
    return false;
}

// Nodes without an entry give -1, so two such nodes count as lying on the same layer.
int16_t layerOf(int16_t node)
{
    const int16_t* l = gNodeLayer.find(node);
    return l ? *l : int16_t(-1);
}

PlanRegion grownRegion(const DrawNode& room)
{
    const int16_t n = usedPoints(room);
    // Too few points give a null region, which onOutline answers with false.
    if (n < 3)
        return {};
    return GaisyuModule::CreateOffsetPolygonRgn(std::span<const PlanPoint>(room.Points.data(), size_t(n)), n, -5);
}

template <typename F>
void forEachSelected(int16_t list, F&& visit)
{
    const DrawLink* head = gSelectChain.find(list);
    if (!head)
        return;
    // Ends the walk after as many steps as there are nodes, even if the links form a ring. The
    // next link is read after visit, which therefore must not change the chain.
    int32_t guard = int32_t(gDrawNode.size());
    for (int16_t n = head->First; IsNodeIndex(n) && guard-- > 0; n = gDrawNode[n].SelectNext)
        visit(n);
}

// Sets A on a fitting of the room's outline, or B when it already has A.
void markFittingsOn(int16_t room, int16_t tateguList)
{
    const PlanRegion rgn = grownRegion(gDrawNode[room]);
    const int16_t layer = layerOf(room);
    ForEachOnList(tateguList, [&](int16_t f) {
        DrawNode& d = gDrawNode[f];
        if ((d.Kind & KindFlag::TestMask) != ObjKind::Tategu || layerOf(f) != layer || !onOutline(rgn, d))
            return;
        // A fitting between two visited rooms is met twice: the first room sets Mark1, the second
        // Mark2, and a third changes nothing.
        d.Kind = int16_t(d.Kind | ((d.Kind & KindFlag::Mark1) ? KindFlag::Mark2 : KindFlag::Mark1));
    });
}

void setOutline(int16_t node, const std::vector<PlanPoint>& pts)
{
    DrawNode& d = gDrawNode[node];
    // redim takes the upper index, so an empty outline still keeps one slot; PointCount tells how
    // many points are valid.
    d.Points.redim(std::max<int32_t>(int32_t(pts.size()) - 1, 0));
    for (size_t i = 0; i < pts.size(); ++i)
        d.Points[int32_t(i)] = pts[i];
    d.PointCount = int16_t(pts.size());
}

} // namespace

namespace RoomModule {

// The order must match the seven values EvalRoomArea passes.
const QString kDefaultAreaParams =
    QStringLiteral("床面積,モジュール,部屋モジュール,欠如面積,部屋周長,欠如長さ,外壁部長さ");

void SetLabelCanvas(platform::Canvas* canvas) { gLabelCanvas = canvas; }

void UpdateRoomLabel(int16_t node)
{
    RoomRec* rec = roomOf(node);
    if (!rec)
        return;
    {
        DrawNode& d = gDrawNode[node];
        const int16_t n = usedPoints(d);
        double area = CommonETCModule::PolygonArea2(d.Points, n) / 2.0;
        // A negative area means the points run the other way round. They are reversed in place,
        // since convexAt relies on one direction.
        if (area < 0) {
            area = -area;
            for (int i = 0; i < n / 2; ++i)
                std::swap(d.Points[i], d.Points[n - 1 - i]);
        }
        // The current module is recorded only with a real change of area; refreshing the label
        // alone leaves the room on the module it was measured with.
        if (std::fabs(area - rec->Area) > 0.001) {
            rec->Area = area;
            rec->Module = gModule;
        }
        rec->Perimeter = CommonETCModule::PolygonPerimeter(d.Points, n);
    }
    QString tail;
    // A room's own font, from the mark onwards, survives the new text. With no mark, or a mark at
    // position 0, the general room font is used if there is one.
    const int mark = int(rec->LabelText.indexOf(kFontMark));
    if (mark >= 1)
        tail = rec->LabelText.mid(mark);
    else if (!gRoomFont.isEmpty())
        tail = kFontMark + gRoomFont;
    int16_t self = node;
    CommonVozurModule::UpdateRoomSheetData(self);
    rec = roomOf(node);
    if (!rec)
        return;
    QString areaText;
    // Mode 1 shows the result of the area formula, mode 2 square metres: 9937200 becomes 9.94㎡.
    // The other modes leave the name alone.
    if (rec->LabelMode == 1) {
        areaText = vb::Format(EvalRoomArea(rec->Area, node)) + QStringLiteral("帖");
        rec = roomOf(node);
        if (!rec)
            return;
    } else if (rec->LabelMode == 2) {
        areaText = vb::Format(rec->Area / 1000000.0, QStringLiteral("0.##")) + QStringLiteral("㎡");
    }
    const QString first = trimSpaces(rec->RoomName) + areaText;
    rec->LabelText = first + tail;
    placeLabel(node, rec->LabelText, first);
}

// Measures and positions the label again without changing its text; the part from the font mark on
// is not measured.
void CenterRoomLabel(int16_t node)
{
    const RoomRec* rec = roomOf(node);
    if (!rec)
        return;
    const QString text = rec->LabelText;
    const int mark = int(text.indexOf(kFontMark));
    placeLabel(node, text, mark < 0 ? text : text.left(mark));
}

// Triangles and convex outlines are smoothed and the centre of their bounding box is used. That
// centre can fall outside a concave room, so there the middle of a cutting diagonal serves
// instead. With two points or fewer, out keeps its value.
void FindLabelPoint(const PointArray& points, int16_t count, PlanPoint& out)
{
    if (count <= 2)
        return;
    vb::Array<PlanPoint> copy;
    const int16_t c = int16_t(std::min<int64_t>(count, int64_t(points.size())));
    if (c < 1)
        return;
    copy.redim(c - 1);
    for (int i = 0; i < c; ++i)
        copy[i] = points[i];
    int16_t n = c;
    GaisyuModule::RemoveRepeatedVertices(copy, n);
    if (n < 1)
        return;
    std::vector<PlanPoint> p(copy.data(), copy.data() + n);
    if (n <= 3) {
        smooth(p);
        out = boxCentre(p);
        return;
    }
    bool convex = true;
    for (size_t j = 0; j < p.size() && convex; ++j)
        convex = convexAt(p, j);
    if (convex) {
        // Each pass draws the outline together, so a single far corner pulls the box centre less.
        for (int pass = 0; pass < 5; ++pass)
            smooth(p);
        out = boxCentre(p);
        return;
    }
    // Cuts off one corner at a time, the convex one with the shortest diagonal, and remembers each
    // diagonal until a triangle is left. At least four points arrive here, so the list is not
    // empty afterwards.
    std::vector<std::pair<PlanPoint, PlanPoint>> diagonals;
    size_t chosen = 0;
    while (p.size() > 3) {
        const size_t m = p.size();
        double best = 1e30;
        bool found = false;
        size_t pick = 0;
        for (size_t j = 0; j < m; ++j) {
            if (!convexAt(p, j))
                continue;
            const PlanPoint a = p[(j + m - 1) % m], b = p[(j + 1) % m];
            const double dx = double(a.x) - b.x, dy = double(a.y) - b.y;
            const double d2 = dx * dx + dy * dy;
            if (d2 < best) {
                best = d2;
                pick = j;
                found = true;
            }
        }
        // Without a convex corner the previous position is taken, limited to the points left;
        // something is removed in each round, so the loop ends.
        if (!found)
            pick = chosen >= m ? m - 1 : chosen;
        chosen = pick;
        diagonals.emplace_back(p[(pick + m - 1) % m], p[(pick + 1) % m]);
        p.erase(p.begin() + std::ptrdiff_t(pick));
    }
    size_t best = 0;
    double score = 0;
    for (size_t i = 0; i < diagonals.size(); ++i) {
        // Height counts half, which favours wide diagonals: 4000 wide and 1000 high scores 4500,
        // the reverse only 3000.
        const double s = std::fabs(double(diagonals[i].first.x) - diagonals[i].second.x)
                         + 0.5 * std::fabs(double(diagonals[i].first.y) - diagonals[i].second.y);
        if (s > score) {
            score = s;
            best = i;
        }
    }
    out = {half(diagonals[best].first.x, diagonals[best].second.x),
           half(diagonals[best].first.y, diagonals[best].second.y)};
}

float EvalRoomArea(double area, int16_t node)
{
    // A bad formula in a data file must not end a room commit or a mouse move.
    try {
        // With a node, the area argument is not used: the formula gets its values from the
        // element.
        if (node != -1)
            return SekisanModule::EvalFormulaForElement(gJyousuuExpr, node);
        // Node -1 stands for an area without a room: 9937200 at module 910 is passed as 9.9372,
        // 0.91 and 0.91, the other four values as 0.
        const float module = float(gModule / 1000.0);
        return ExprModule::EvaluateWithParameters(kDefaultAreaParams,
                                                  {float(area / 1000000.0), module, module, 0, 0, 0, 0},
                                                  gJyousuuExpr);
    } catch (const vb::RuntimeError&) {
        return 0;
    }
}

void CleanRoomOutline(int16_t node)
{
    if (!IsNodeIndex(node))
        return;
    DrawNode& d = gDrawNode[node];
    const int16_t n = usedPoints(d);
    std::vector<PlanPoint> kept;
    // Compares each point with the next one round the ring, so a closing copy of the first point
    // goes too. A lone point equals itself and is dropped, leaving an empty outline.
    for (int i = 0; i < n; ++i)
        if (!CommonModule::PointsEqual(d.Points[i], d.Points[(i + 1) % n]))
            kept.push_back(d.Points[i]);
    setOutline(node, kept);
    if (kept.empty())
        return;
    const int16_t m = CommonVozurModule::SimplifyPolyline(d.Points, int16_t(kept.size()));
    d.PointCount = m;
    if (m > 0)
        d.Points.redimPreserve(m - 1);
}

// Makes two new rooms from copies and leaves the original in place, so removing it is up to the
// caller. The polyline must start and end on the outline, within 3 units.
bool SplitRoomByPolyline(int16_t node, const std::vector<PlanPoint>& P, int16_t count)
{
    if (!roomOf(node))
        return false;
    const int m = std::min<int>(count, int(P.size()));
    const DrawNode& room = gDrawNode[node];
    const int n = usedPoints(room);
    if (m < 2 || n < 3)
        return false;
    std::vector<PlanPoint> r(room.Points.data(), room.Points.data() + n);
    auto onEdge = [&](PlanPoint p, int i) { return CommonModule::IsPointOnSegment(p, r[i], r[(i + 1) % n], 3); };
    int e = -1;
    for (int i = 0; i < n && e < 0; ++i)
        if (onEdge(P[0], i))
            e = i;
    if (e < 0)
        return false;
    std::vector<PlanPoint> one, two;
    // Both ends on one edge: one is the room with the polyline in place of that stretch, two the
    // piece cut out. The end nearer to the edge's start comes first in one and last in two, so
    // both keep the room's direction.
    if (onEdge(P[m - 1], e)) {
        const bool forward = CommonModule::ManhattanDistance(r[e], P[0]) < CommonModule::ManhattanDistance(r[e], P[m - 1]);
        for (int i = 0; i <= e; ++i)
            one.push_back(r[i]);
        for (int i = 0; i < m; ++i)
            one.push_back(forward ? P[i] : P[m - 1 - i]);
        for (int i = e + 1; i < n; ++i)
            one.push_back(r[i]);
        for (int i = 0; i < m; ++i)
            two.push_back(forward ? P[m - 1 - i] : P[i]);
    } else {
        int k = -1;
        // Tries the other edges in order, beginning after e.
        for (int s = 1; s < n && k < 0; ++s)
            if (onEdge(P[m - 1], (e + s) % n))
                k = (e + s) % n;
        if (k < 0)
            return false;
        for (int i = 0; i < m; ++i)
            one.push_back(P[i]);
        // With four corners, e = 0 and k = 2, this half takes corners 3 and 0 after the polyline,
        // the other takes 1 and 2 after the reversed polyline. The test stands at the end of the
        // loop because the walk may wrap past corner 0.
        for (int i = (k + 1) % n;; i = (i + 1) % n) {
            one.push_back(r[i]);
            if (i == e)
                break;
        }
        for (int i = m - 1; i >= 0; --i)
            two.push_back(P[i]);
        for (int i = (e + 1) % n;; i = (i + 1) % n) {
            two.push_back(r[i]);
            if (i == k)
                break;
        }
    }
    const int16_t a = CommonETCModule::DuplicateDrawObject(node, -1);
    const int16_t b = a < 0 ? int16_t(-1) : CommonETCModule::DuplicateDrawObject(node, -1);
    if (a < 0 || b < 0) {
        CommonETCModule::DeleteDrawObject(a);
        return false;
    }
    setOutline(a, one);
    CleanRoomOutline(a);
    setOutline(b, two);
    CleanRoomOutline(b);
    UpdateRoomLabel(a);
    UpdateRoomLabel(b);
    // The areas are valid only after UpdateRoomLabel; before it the copies still carry the whole
    // room's. A half with practically no area is deleted, and one remaining half still counts as
    // success.
    const bool keepA = roomOf(a) && roomOf(a)->Area >= 0.1;
    const bool keepB = roomOf(b) && roomOf(b)->Area >= 0.1;
    if (!keepA)
        CommonETCModule::DeleteDrawObject(a);
    if (!keepB)
        CommonETCModule::DeleteDrawObject(b);
    return keepA || keepB;
}

void MarkTateguOnRoomOutlines(int16_t roomList, int16_t tateguList)
{
    CommonModule::ClearMarkBits(tateguList);
    forEachSelected(roomList, [&](int16_t room) {
        if ((gDrawNode[room].Kind & KindFlag::TestMask) == ObjKind::Room)
            markFittingsOn(room, tateguList);
    });
}

// Works in three passes: mark the fittings of the selected rooms, take Mark1 from those that also
// touch a staying room, then complete the rest.
void MarkTateguOfSelectedRooms(int16_t roomList, int16_t tateguList)
{
    CommonModule::ClearMarkBits(tateguList);
    forEachSelected(roomList, [&](int16_t room) {
        if ((gDrawNode[room].Kind & KindFlag::TestMask) == ObjKind::Room)
            markFittingsOn(room, tateguList);
    });
    // Rooms that stay (neither selected nor deleted) keep their fittings.
    ForEachOnList(roomList, [&](int16_t room) {
        if ((gDrawNode[room].Kind & 0x7F) != ObjKind::Room)
            return;
        const PlanRegion rgn = grownRegion(gDrawNode[room]);
        const int16_t layer = layerOf(room);
        ForEachOnList(tateguList, [&](int16_t f) {
            DrawNode& d = gDrawNode[f];
            if ((d.Kind & KindFlag::Mark1) && layerOf(f) == layer && onOutline(rgn, d))
                d.Kind = int16_t(d.Kind & ~KindFlag::Mark1);
        });
    });
    // A fitting that kept Mark1 ends with both bits, whether one or two selected rooms met it.
    ForEachOnList(tateguList, [&](int16_t f) {
        DrawNode& d = gDrawNode[f];
        if ((d.Kind & KindFlag::TestMask) == ObjKind::Tategu && (d.Kind & KindFlag::Mark1))
            d.Kind = int16_t(d.Kind | KindFlag::Mark2);
    });
}

} // namespace RoomModule
