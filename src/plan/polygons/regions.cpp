/*
 * Represents plane regions as trees whose leaves are rectangles or polygons and whose inner nodes
 * combine two subtrees. Combining computes no new outline: it records the operation and a bounding
 * box, and a point test later walks the tree, using the boxes to stop early. Nodes are shared
 * between regions through const pointers, so a change such as a translation builds new nodes. The
 * same tree can be turned into a painter path or sampled into a device region. A null region,
 * without a root, differs from an empty one, which has a root but no points.
 */
#include "plan/polygons/regions.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <QPainterPath>
#include <QPolygonF>
#include <QRegion>

#include "plan/geometry/plan_geometry.h"
#include "platform/draw/dc.h"

// The kind decides which fields count: Rect uses the box alone, Polygon the points and fill mode,
// Op the operation with both children, which must then be set.
struct PlanRegion::Node {
    enum Kind { Empty, Rect, Polygon, Op } kind = Empty;
    int op = 0;             // kRgnAnd/Or/Xor/Diff for Op
    int fillMode = kRgnWinding;
    // Half open: left and top belong to it, right and bottom do not. For an Op it may be larger
    // than the points really inside.
    RegionBox box;           // bounding box of the inside points
    std::vector<PlanPoint> pts;
    std::shared_ptr<const Node> a, b;
};

namespace {

using Node = PlanRegion::Node;

bool polygonContains(const Node& n, int32_t x, int32_t y)
{
    const int winding = OutlineWinding(n.pts.data(), n.pts.size(), x, y);
    // Alternate filling takes odd winding numbers, winding filling any but 0. A spot circled twice
    // (winding 2) is therefore outside in the first mode and inside in the second.
    return n.fillMode == kRgnAlternate ? (winding & 1) != 0 : winding != 0;
}

bool nodeContains(const Node& n, int32_t x, int32_t y)
{
    // Rejects most distant points before any winding is computed, and is the whole test for a
    // rectangle. A box from 0 to 10 takes 0 and 9 but not 10.
    if (x < n.box.left || x >= n.box.right || y < n.box.top || y >= n.box.bottom)
        return false;
    switch (n.kind) {
    case Node::Empty:
        return false;
    case Node::Rect:
        return true;
    case Node::Polygon:
        return polygonContains(n, x, y);
    case Node::Op: {
        // The left side is tested first, so And, Or and Diff can often skip the right subtree; Xor
        // needs both.
        const bool ia = nodeContains(*n.a, x, y);
        switch (n.op) {
        case kRgnAnd:
            return ia && nodeContains(*n.b, x, y);
        case kRgnOr:
            return ia || nodeContains(*n.b, x, y);
        case kRgnXor:
            return ia != nodeContains(*n.b, x, y);
        case kRgnDiff:
            return ia && !nodeContains(*n.b, x, y);
        }
        return false;
    }
    }
    return false;
}

RegionBox unite(const RegionBox& a, const RegionBox& b)
{
    // An empty box has to be passed over, or its zero coordinates would stretch the result towards
    // the origin.
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

RegionBox intersect(const RegionBox& a, const RegionBox& b)
{
    RegionBox r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
    // Boxes that do not overlap give crossed edges, which are replaced by the default box so that
    // no inverted one is stored.
    if (r.isEmpty())
        return {};
    return r;
}

} // namespace

PlanRegion PlanRegion::empty()
{
    auto n = std::make_shared<Node>();
    n->kind = Node::Empty;
    return PlanRegion(std::move(n));
}

PlanRegion PlanRegion::fromRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    auto n = std::make_shared<Node>();
    n->kind = Node::Rect;
    // GDI orders the corners.
    n->box = {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    // A rectangle without width or height has no inside points under the half-open rule, so it
    // becomes an empty region, not a null one.
    if (n->box.isEmpty()) {
        n->kind = Node::Empty;
        n->box = {};
    }
    return PlanRegion(std::move(n));
}

PlanRegion PlanRegion::fromPolygon(std::span<const PlanPoint> pts, int fillMode)
{
    auto n = std::make_shared<Node>();
    if (pts.size() < 3)
        return empty();
    n->kind = Node::Polygon;
    // Any mode other than alternate is stored as winding.
    n->fillMode = fillMode == kRgnAlternate ? kRgnAlternate : kRgnWinding;
    n->pts.assign(pts.begin(), pts.end());
    int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
    for (const PlanPoint& p : pts) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    n->box = {x0, y0, x1, y1};
    // Points all on one horizontal or vertical line enclose nothing.
    if (n->box.isEmpty())
        return empty();
    // An axis-parallel rectangle needs no crossing test.
    if (pts.size() == 4) {
        bool rect = true;
        for (std::size_t i = 0; i < 4 && rect; ++i) {
            const PlanPoint& a = pts[i];
            const PlanPoint& b = pts[(i + 1) % 4];
            // True when the side changes exactly one coordinate: (0,0) to (5,0) passes, while a
            // slanting side or a repeated point fails.
            rect = (a.x == b.x) != (a.y == b.y);
        }
        if (rect) {
            n->kind = Node::Rect;
            n->pts.clear();
        }
    }
    return PlanRegion(std::move(n));
}

bool PlanRegion::contains(int32_t x, int32_t y) const
{
    return root_ && nodeContains(*root_, x, y);
}

bool PlanRegion::isRectangle() const { return root_ && root_->kind == Node::Rect; }

RegionBox PlanRegion::bounds() const { return root_ ? root_->box : RegionBox{}; }

PlanRegion PlanRegion::combined(const PlanRegion& a, const PlanRegion& b, int op)
{
    // A null operand makes the result null, unlike an empty one, which combines normally.
    if (!a.root_ || !b.root_)
        return PlanRegion();
    auto n = std::make_shared<Node>();
    n->kind = Node::Op;
    n->op = op;
    n->a = a.root_;
    n->b = b.root_;
    switch (op) {
    case kRgnAnd:
        n->box = intersect(a.root_->box, b.root_->box);
        break;
    case kRgnDiff:
        // Taking points away cannot reach beyond a, so its box still bounds the result without
        // looking at b.
        n->box = a.root_->box;
        break;
    default:
        n->box = unite(a.root_->box, b.root_->box);
        break;
    }
    return PlanRegion(std::move(n));
}

PlanRegion PlanRegion::united(const PlanRegion& a, const PlanRegion& b) { return combined(a, b, kRgnOr); }
PlanRegion PlanRegion::intersected(const PlanRegion& a, const PlanRegion& b) { return combined(a, b, kRgnAnd); }
PlanRegion PlanRegion::subtracted(const PlanRegion& a, const PlanRegion& b) { return combined(a, b, kRgnDiff); }
PlanRegion PlanRegion::xored(const PlanRegion& a, const PlanRegion& b) { return combined(a, b, kRgnXor); }

static std::shared_ptr<const Node> translateNode(const Node& src, int32_t dx, int32_t dy)
{
    // The copy still points to the source's children, which other regions may share; they are
    // replaced below by moved copies and never altered.
    auto n = std::make_shared<Node>(src);
    auto mv = [](int32_t v, int32_t d) {
        const int64_t r = int64_t(v) + d;
        // The sum is made in 64 bits and held at the 32-bit limits, so a far move flattens the
        // shape against the limit instead of wrapping round.
        return int32_t(std::clamp<int64_t>(r, INT32_MIN, INT32_MAX));
    };
    n->box = {mv(src.box.left, dx), mv(src.box.top, dy), mv(src.box.right, dx), mv(src.box.bottom, dy)};
    for (PlanPoint& p : n->pts)
        p = {mv(p.x, dx), mv(p.y, dy)};
    if (src.a)
        n->a = translateNode(*src.a, dx, dy);
    if (src.b)
        n->b = translateNode(*src.b, dx, dy);
    return n;
}

PlanRegion PlanRegion::translated(int32_t dx, int32_t dy) const
{
    if (!root_)
        return PlanRegion();
    return PlanRegion(translateNode(*root_, dx, dy));
}

static QPainterPath nodePath(const Node& n)
{
    QPainterPath path;
    switch (n.kind) {
    case Node::Empty:
        break;
    case Node::Rect:
        // Width and height are taken in double, since the difference of two 32-bit coordinates may
        // not fit in 32 bits.
        path.addRect(n.box.left, n.box.top, double(n.box.right) - n.box.left, double(n.box.bottom) - n.box.top);
        break;
    case Node::Polygon: {
        QPolygonF poly;
        for (const PlanPoint& p : n.pts)
            poly << QPointF(p.x, p.y);
        path.addPolygon(poly);
        path.closeSubpath();
        path.setFillRule(n.fillMode == kRgnAlternate ? Qt::OddEvenFill : Qt::WindingFill);
        break;
    }
    case Node::Op: {
        const QPainterPath a = nodePath(*n.a), b = nodePath(*n.b);
        switch (n.op) {
        case kRgnAnd:
            path = a.intersected(b);
            break;
        case kRgnDiff:
            path = a.subtracted(b);
            break;
        case kRgnXor:
            // The path operations used here offer no exclusive or, so it is built as the union
            // less the common part.
            path = a.united(b).subtracted(a.intersected(b));
            break;
        default:
            path = a.united(b);
            break;
        }
        break;
    }
    }
    return path;
}

QPainterPath PlanRegion::toPainterPath() const { return root_ ? nodePath(*root_) : QPainterPath(); }

// Samples the tree once per device pixel, at the pixel's top-left corner, and gathers neighbouring
// hits of a row into strips one pixel high. The cost grows with the pixel area of the bounding
// box, times the depth of the tree.
platform::Region PlanRegion::toDeviceRegion(double left, double top, double scaleX, double scaleY) const
{
    if (!root_)
        return platform::Region();
    QRegion out;
    const RegionBox b = root_->box;
    // The negated comparisons also turn away a NaN scale, before anything is divided by it.
    if (b.isEmpty() || !(scaleX > 0) || !(scaleY > 0))
        return platform::Region(out);
    // Device pixels whose top-left corner maps into the bounding box.
    const double px0 = std::floor((b.left - left) / scaleX), px1 = std::ceil((b.right - left) / scaleX);
    const double py0 = std::floor((b.top - top) / scaleY), py1 = std::ceil((b.bottom - top) / scaleY);
    constexpr double kLimit = 1 << 15; // a device region never needs more
    // Clamping comes before the conversion, because a double beyond the range of int has no
    // defined int value.
    const int x0 = int(std::clamp(px0, -kLimit, kLimit)), x1 = int(std::clamp(px1, -kLimit, kLimit));
    const int y0 = int(std::clamp(py0, -kLimit, kLimit)), y1 = int(std::clamp(py1, -kLimit, kLimit));
    for (int py = y0; py <= y1; ++py) {
        const double my = top + py * scaleY;
        if (!(my >= INT32_MIN && my <= INT32_MAX))
            continue;
        int run = INT_MIN;
        // Runs one column past x1, where nothing counts as inside, so a strip reaching the last
        // column is still closed. A strip with hits at 3 to 7 ends at px = 8 and gets the width 5.
        for (int px = x0; px <= x1 + 1; ++px) {
            bool in = false;
            if (px <= x1) {
                const double mx = left + px * scaleX;
                in = mx >= INT32_MIN && mx <= INT32_MAX &&
                     contains(int32_t(std::floor(mx)), int32_t(std::floor(my)));
            }
            if (in && run == INT_MIN)
                run = px;
            else if (!in && run != INT_MIN) {
                out += QRect(run, py, px - run, 1);
                run = INT_MIN;
            }
        }
    }
    return platform::Region(out);
}

PlanRegion CreatePolygonRgn(std::span<const PlanPoint> pts, int16_t n, int fillMode)
{
    const std::size_t cnt = n <= 0 ? 0 : std::min<std::size_t>(std::size_t(n), pts.size());
    // Fewer than three usable points, a negative n included, give an empty region.
    return PlanRegion::fromPolygon(pts.first(cnt), fillMode);
}

// On an error dest keeps its old value. It may also be one of the operands, since the new region
// is complete before it is assigned.
int CombineRgn(PlanRegion& dest, const PlanRegion& a, const PlanRegion& b, int mode)
{
    if (mode == kRgnCopy) {
        if (a.isNull())
            return kRgnError;
        dest = a;
    } else {
        if (a.isNull() || b.isNull() || mode < kRgnAnd || mode > kRgnDiff)
            return kRgnError;
        switch (mode) {
        case kRgnAnd:
            dest = PlanRegion::intersected(a, b);
            break;
        case kRgnOr:
            dest = PlanRegion::united(a, b);
            break;
        case kRgnXor:
            dest = PlanRegion::xored(a, b);
            break;
        // The range check above leaves only the difference for this branch.
        default:
            dest = PlanRegion::subtracted(a, b);
            break;
        }
    }
    const RegionBox r = dest.bounds();
    if (r.isEmpty())
        return kNullRegion;
    // Judged by the root's kind, not by the shape: two rectangles that join into a larger one
    // still count as complex.
    return dest.isRectangle() ? kSimpleRegion : kComplexRegion;
}

bool PtInRegion(const PlanRegion& rgn, int32_t x, int32_t y) { return rgn.contains(x, y); }

// Drops only this handle's share; regions built from it keep the nodes they refer to.
void DeleteObject(PlanRegion& rgn) { rgn = PlanRegion(); }
