// Dragging a handle mark: the press fixes what follows the mouse, each move
// edits the element live (refusing a self-crossing outline), the release
// brings every selected element back into a consistent state.
#include <algorithm>
#include <cmath>
#include <vector>

#include "program/program_globals.h"
#include "app/plan_services.h"
#include "app/vozur_form.h"
#include "elements/fittings/tategu_module.h"
#include "elements/fixtures/bihin_module.h"
#include "elements/structure/dimensions/sunpou_module.h"
#include "elements/structure/gridlines/hojyo_module.h"
#include "estimate/rooms/room_module.h"
#include "model3d/store/td_module.h"
#include "plan/draw/columns.h"
#include "plan/draw/plan_draw.h"
#include "app/editing/edit_tategu.h"
#include "plan/geometry/frames.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/dispatch/paste_refit.h"
#include "platform/draw/picturebox.h"
#include "platform/sys/uihooks.h"
#include "platform/vb/numeric.h"

namespace {
// The smaller of the stored count and the real array size, so loops over the points stay inside
// the array even when the two disagree.
int pointCount(const DrawNode& d) { return std::min<int>(d.PointCount, int(d.Points.ubound()) + 1); }

// Rounds halves to even (2.5 gives 2) and stops at the 32-bit limits, as casting a larger double
// would be undefined. Infinity and NaN give 0.
int32_t clampLong(double v)
{
    if (!std::isfinite(v))
        return 0;
    return int32_t(std::clamp(vb::RoundEven(v), -2147483648.0, 2147483647.0));
}

// Text without a leading number reads as 0; larger values stop at the 16-bit limits.
int16_t tagNumber(const QString& text)
{
    const double v = vb::Val(text);
    return int16_t(std::clamp(vb::RoundEven(v), -32768.0, 32767.0));
}

// A fixture's or part object's outline corners at its current size.
void objectOutline(int16_t node, std::array<PlanPoint, 4>& out)
{
    // With no node, or a fixture of fewer than two points, out is left as it was, so a caller that
    // passes dragOutline keeps the previous outline.
    const DrawNode* d = gDrawNode.find(node);
    if (!d)
        return;
    PointArray o;
    if (IsKindOf(*d, ObjKind::Bihin)) {
        if (pointCount(*d) < 2)
            return;
        int32_t w = 0, h = 0;
        BihinModule::GetObjectSizePair(node, w, h);
        // A fixture without an entry in gBihinSub is built with 0 for that argument.
        const int16_t* side = gBihinSub.find(d->RecIndex);
        o = BihinModule::BuildBihinOutline(d->Code, d->Points[0], d->Points[1], w, h, side ? *side : 0);
    } else {
        o = BihinModule::BuildObjectOutline(node);
    }
    for (int i = 0; i < 4; ++i)
        out[std::size_t(i)] = o.find(i) ? o[i] : PlanPoint{};
}

platform::OverlayLine& rubber(platform::PictureBox& c, int i)
{
    // Asked before the item is fetched, because afterwards the item exists and a new one could no
    // longer be told from an old one.
    const bool fresh = !c.hasOverlay(QStringLiteral("LineShape"), i);
    platform::OverlayLine& l = c.OverlayLineItem(QStringLiteral("LineShape"), i);
    if (fresh && i > 0) {
        // A newly loaded item takes the look of item 0.
        const platform::OverlayLine& first = c.OverlayLineItem(QStringLiteral("LineShape"), 0);
        l.BorderColor = first.BorderColor;
        l.BorderStyle = first.BorderStyle;
        l.BorderWidth = first.BorderWidth;
        l.DrawMode = first.DrawMode;
    }
    return l;
}

void setLine(platform::OverlayLine& l, PlanPoint p, PlanPoint q)
{
    l.X1 = p.x;
    l.Y1 = p.y;
    l.X2 = q.x;
    l.Y2 = q.y;
    l.Visible = true;
}

// The segments that make an element's rubber band.
std::vector<std::pair<PlanPoint, PlanPoint>> bandSegments(VozurForm& f, int16_t node, bool sizeHandle)
{
    std::vector<std::pair<PlanPoint, PlanPoint>> out;
    const DrawNode* d = gDrawNode.find(node);
    if (!d)
        return out;
    // For a size handle the corners come from f.dragOutline, which the caller must have filled; a
    // fixture's other bands are worked out from its record, since its points alone do not give its
    // four corners.
    if (sizeHandle || IsKindOf(*d, ObjKind::Bihin)) {
        std::array<PlanPoint, 4> o{};
        if (sizeHandle)
            o = f.dragOutline;
        else
            objectOutline(node, o);
        for (int i = 0; i < 4; ++i)
            out.emplace_back(o[std::size_t(i)], o[std::size_t((i + 1) % 4)]);
        return out;
    }
    const int n = pointCount(*d);
    // Two points make one segment. The closing loop below would give the same line twice, as 0-1
    // and 1-0.
    if (n == 2) {
        out.emplace_back(d->Points[0], d->Points[1]);
        return out;
    }
    // The modulo closes the outline: with four points the last segment runs from 3 back to 0.
    for (int i = 0; i < n; ++i)
        out.emplace_back(d->Points[i], d->Points[(i + 1) % n]);
    return out;
}
} // namespace

// Appends after the bands already made, so calls for several elements add up. A new drag must
// start with moveLineCount at 0.
void VozurForm::MakeDragLines(int16_t node, int16_t sizeHandle)
{
    if (!mainCanvas)
        return;
    for (const auto& [p, q] : bandSegments(*this, node, sizeHandle == 1)) {
        // The counter is 16-bit, so it stops here rather than wrap to a negative index.
        if (moveLineCount == INT16_MAX)
            return;
        platform::OverlayLine& l = rubber(*mainCanvas, moveLineCount);
        l.BorderWidth = 3;
        l.BorderColor = 0xFF0000;
        l.DrawMode = 6;
        setLine(l, p, q);
        ++moveLineCount;
        // lineShapeCount keeps the highest number of line items reached; it does not drop when a
        // later drag needs fewer.
        lineShapeCount = std::max<int16_t>(lineShapeCount, moveLineCount);
    }
}

void VozurForm::MakeHojyoDragLine(int16_t line)
{
    const HojyoLine* h = gHojyoLines.find(line);
    if (!h || !mainCanvas || moveLineCount == INT16_MAX)
        return;
    platform::OverlayLine& l = rubber(*mainCanvas, moveLineCount);
    l.BorderWidth = 3;
    l.BorderColor = 0xFF0000;
    l.DrawMode = 6;
    setLine(l, {h->X1, h->Y1}, {h->X2, h->Y2});
    ++moveLineCount;
    lineShapeCount = std::max<int16_t>(lineShapeCount, moveLineCount);
}

// Lays an element's existing bands again from item first onward and returns how many segments it
// has, so a caller moving several elements can add that to first. A four-cornered fixture at 0
// returns 4, and the next element starts at 4.
int16_t VozurForm::UpdateDragLines(int16_t first, int16_t node)
{
    if (!mainCanvas)
        return 0;
    // While a size handle is held, the outline is worked out again from the record the move has
    // just changed, and bandSegments then reads it from dragOutline.
    const bool size = dragMode == 1 && node == dragNode && grabbedHandle >= 0;
    if (size)
        objectOutline(node, dragOutline);
    const auto segs = bandSegments(*this, node, size);
    int i = first;
    for (const auto& [p, q] : segs) {
        if (i >= INT16_MAX)
            break;
        setLine(rubber(*mainCanvas, i), p, q);
        ++i;
    }
    lineShapeCount = std::max<int16_t>(lineShapeCount, int16_t(i));
    return int16_t(segs.size());
}

void VozurForm::UpdateHojyoDragLine(int16_t line)
{
    const HojyoLine* h = gHojyoLines.find(line);
    if (!h || !mainCanvas)
        return;
    // Item 0 is the right one because the press resets moveLineCount before it makes this single
    // line.
    setLine(rubber(*mainCanvas, 0), {h->X1, h->Y1}, {h->X2, h->Y2});
}

// The press decodes the mark's tag and fixes what the moves will work on: dragPoints, the offset
// from the mark to the first point, and dragMode (0 moves points, 1 changes a size, 2 moves points
// of a polygon). The move and release handlers rely on this state.
void VozurForm::OnMarkObjMouseDown(int16_t index, int button, int shift, float x, float y)
{
    (void)shift, (void)x, (void)y;
    if (index < 0 || std::size_t(index) >= MarkObj.size() || !MarkObj[std::size_t(index)].Visible)
        return;
    if (button & 1) {
        // The bands of this drag must begin at item 0, where the move handler rewrites them.
        moveLineCount = 0;
        const QString tag = MarkObj[std::size_t(index)].Tag;
        const QString letter = tag.left(1);
        // The tag is one letter and two fields of five characters: "P0012300002" means letter P,
        // node 123, handle 2.
        const int16_t node = tagNumber(tag.mid(1, 5));
        const int16_t handle = tagNumber(tag.mid(6, 5));
        dragNode = node;
        int n = 0;
        PlanPoint p0, p1;
        const bool sizeHandle = letter == QLatin1String("W") || letter == QLatin1String("H");
        // In this command the number in the tag is an index into gHojyoLines, not into gDrawNode.
        if (curCmd == 35) {
            n = 2;
            MakeHojyoDragLine(node);
            if (const HojyoLine* h = gHojyoLines.find(node)) {
                p0 = {h->X1, h->Y1};
                p1 = {h->X2, h->Y2};
                // The line's equation is fixed at the press. Each move projects onto this first
                // line, so rounding the ends to whole numbers does not slowly turn it.
                CommonETCModule::LineEquation(p0, p1, dragLineA, dragLineB, dragLineC);
                dragLineNorm = dragLineA * dragLineA + dragLineB * dragLineB;
            }
        } else {
            if (const DrawNode* d = gDrawNode.find(node))
                n = pointCount(*d);
            // The outline of the pressed element: the marks may have been
            // made for several fixtures since.
            if (sizeHandle)
                objectOutline(node, dragOutline);
            // dragOutline has to be filled by now, because a size handle's bands are read from it.
            MakeDragLines(node, sizeHandle ? 1 : 0);
        }
        dragMode = 0;
        dragTag = letter;
        // Mode 2 lets a polygon's outline cross itself; the move handler skips its crossing test
        // for it.
        if (curCmd != 35)
            if (const DrawNode* d = gDrawNode.find(node); d && (d->Kind & ~KindFlag::Selected) == ObjKind::Polygon)
                dragMode = 2;
        auto point = [&](int i) -> PlanPoint {
            if (curCmd == 35)
                return i == 0 ? p0 : p1;
            const DrawNode* d = gDrawNode.find(node);
            return d && d->Points.find(i) ? d->Points[i] : PlanPoint{};
        };
        if (letter == QLatin1String("P")) {
            dragPoints = {handle, 0};
            dragPointCount = 1;
            // A vertex mark stands for the vertex itself, so the pointer's position needs no
            // correction.
            dragOffsetX = dragOffsetY = 0;
        } else if (letter == QLatin1String("L") && n > 0) {
            // An edge handle moves its two end points. On the last edge the second one wraps to
            // point 0; n > 0 in the condition keeps the modulo from dividing by zero.
            dragPoints = {handle, int16_t((handle + 1) % n)};
            dragPointCount = 2;
            const PlanPoint p = point(dragPoints[0]), q = point(dragPoints[1]);
            // The offset runs from the first point to the middle of the edge: ends at 1000 and
            // 3000 give 1000. The move handler takes it off the pointer to get the first point's
            // new place. The 64-bit sum cannot overflow.
            dragOffsetX = int32_t((int64_t(p.x) + q.x) / 2 - p.x);
            dragOffsetY = int32_t((int64_t(p.y) + q.y) / 2 - p.y);
        } else if (sizeHandle) {
            dragMode = 1;
            // The second modulo brings a negative handle into 0 to 3 as well: -1 becomes 3.
            const int h = ((handle % 4) + 4) % 4;
            dragPoints = {int16_t(h), int16_t((h + 1) % 4)};
            const PlanPoint p = dragOutline[std::size_t(h)], q = dragOutline[std::size_t((h + 1) % 4)];
            dragOffsetX = int32_t((int64_t(p.x) + q.x) / 2 - p.x);
            dragOffsetY = int32_t((int64_t(p.y) + q.y) / 2 - p.y);
            PlanVec u;
            // In this mode dragLineA and dragLineB hold the direction of the outline's side 0-1,
            // not the coefficients of a line equation as under command 35.
            CommonETCModule::VectorAndLength(dragOutline[0], dragOutline[1], u, dragLineNorm);
            dragLineA = u.x;
            dragLineB = u.y;
        }
        // The marks are hidden but must stay in MarkObj, since the move handler still reads the
        // grabbed mark's Left and Top.
        HideHandleMarks();
        grabbedHandle = index;
    }
    if (button & 2)
        OpenCommandPopup(true, x, y);
}

void VozurForm::OnMarkObjMouseMove(int16_t index, int button, int shift, float px, float py)
{
    if (!(button & 1) || grabbedHandle < 0 || !mainCanvas)
        return;
    if (index < 0 || std::size_t(index) >= MarkObj.size())
        return;
    // The position is reckoned from the mark that was grabbed; index is just checked for range.
    const HandleMark& mark = MarkObj[std::size_t(grabbedHandle)];
    platform::PictureBox& c = *mainCanvas;
    // Canvas units per pixel, with 4 pixels taken off the control's size. A canvas too small for
    // that falls back to the view scale.
    const double kx = c.width() > 4 ? c.ScaleWidth() / (c.width() - 4) : gViewScaleX;
    const double ky = c.height() > 4 ? c.ScaleHeight() / (c.height() - 4) : gViewScaleY;
    // Both factors are divided by just below.
    if (!(kx != 0) || !(ky != 0))
        return;
    // The pointer in whole pixels from the mark's corner, as the mark sees it.
    const double wx = std::floor((px - mark.Left) / kx + 1e-6);
    // The small addend keeps a quotient such as 2.9999999, meant to be 3, from being floored to 2.
    const double wy = std::floor((py - mark.Top) / ky + 1e-6);
    // Back from pixels to canvas units, less the offset. With kx 10, the mark at 500, px 537 and
    // an offset of 500, wx is 3 and x is 30: the edge's first point, which was at 0, goes to 30.
    const float x = float(kx * wx + mark.Left - dragOffsetX);
    const float y = float(ky * wy + mark.Top - dragOffsetY);

    if (curCmd == 35) {
        HojyoLine* h = gHojyoLines.find(dragNode);
        if (!h)
            return;
        const double gx = OnXGrid(x), gy = OnYGrid(y);
        const double a = dragLineA, b = dragLineB, cc = dragLineC, d = dragLineNorm;
        // A line of no length has no direction to slide along.
        if (!(std::abs(d) > 0))
            return;
        // The foot of the perpendicular from the grid point to the line, so an end slides along
        // its line without leaving it. For y = 500 (a = 0, b = 1, c = -500) and a pointer at
        // (1200, 730) this gives (1200, 500).
        const int32_t fx = clampLong((b * b * gx - a * b * gy - a * cc) / d);
        const int32_t fy = clampLong((a * a * gy - a * b * gx - b * cc) / d);
        if (dragPoints[0] == 0) {
            h->X1 = fx;
            h->Y1 = fy;
        } else {
            h->X2 = fx;
            h->Y2 = fy;
        }
        UpdateHojyoDragLine(dragNode);
        c.Refresh();
        return;
    }
    PlanPoint out;
    SnapToGridOrAux(x, y, out, shift);
    DrawNode* d = gDrawNode.find(dragNode);
    if (!d)
        return;
    const int16_t kind = int16_t(d->Kind & KindFlag::TestMask);
    // Resizing changes the record's size values and leaves the node's points alone, so it returns
    // before the code that moves points.
    if (dragMode == 1) {
        int32_t along = 0, across = 0;
        // The pointer is measured from the corner two further on, which lies on the side opposite
        // the dragged one: for side 1-2 that is corner 3. So along and across are the new sizes
        // themselves, not changes to them.
        Geom2Module::ToLineFrame(out, dragOutline[std::size_t((dragPoints[0] + 2) % 4)], dragLineA, dragLineB, along,
                                 across);
        // Shift takes gKabeAtu[1] off a fixture's measured size: 900 with a value of 120 becomes
        // 780.
        const int32_t h = (shift & 1) ? gKabeAtu[1] : 0;
        const bool width = dragTag == QLatin1String("W");
        if (kind == ObjKind::Bihin) {
            // Width keeps its sign: -600 dragged to 750 becomes -750, and a width of 0 stays 0.
            // Depth is stored as a positive amount.
            if (BihinRec* r = gBihinRec.find(d->RecIndex)) {
                // Within 10 mm, past the opposite side or shrunk to nothing by
                // Shift, the size stays: a fixture of no size is broken.
                if (width && along > 10 && int64_t(along) - h > 0)
                    r->Width = (r->Width < 0 ? -1 : (r->Width > 0 ? 1 : 0)) * (along - h);
                else if (!width && std::abs(int64_t(across)) > 10 && std::abs(int64_t(across)) - h > 0)
                    r->Depth = int32_t(std::abs(int64_t(across)) - h);
            }
        } else if (kind == ObjKind::Buhin) {
            if (BuhinRec* r = gBuhinRec.find(d->RecIndex)) {
                // A part object ignores Shift, and Value4 keeps the sign of across, unlike a
                // fixture's Depth.
                if (width && along > 10)
                    r->Value3 = along;
                else if (!width && std::abs(int64_t(across)) > 10)
                    r->Value4 = across;
            }
        }
        UpdateDragLines(0, dragNode);
        c.Refresh();
        return;
    }
    const int n = pointCount(*d);
    const int i0 = dragPoints[0];
    const int i1 = dragPoints[1];
    // The indices come from the tag's text, so they are checked against the present point count
    // before use.
    if (i0 < 0 || i0 >= n || (dragPointCount == 2 && (i1 < 0 || i1 >= n)))
        return;
    // Kept so that a refused move can be taken back.
    const PlanPoint old0 = d->Points[i0];
    const PlanPoint old1 = dragPointCount == 2 ? d->Points[i1] : PlanPoint{};
    // Old minus new, so subtracting it carries the edge's other end along: the first from 0 to 30
    // gives dx = -30, and a second end at 1000 goes to 1030. The edge keeps its length and
    // direction.
    const int64_t dx = int64_t(old0.x) - out.x, dy = int64_t(old0.y) - out.y;
    d->Points[i0] = out;
    if (dragPointCount == 2)
        d->Points[i1] = {clampLong(double(old1.x) - dx), clampLong(double(old1.y) - dy)};
    if (n > 2 && dragMode != 2) {
        for (int i = 0; i < n; ++i) {
            // Each side is tested against the whole closed outline. Up to two hits are accepted as
            // normal; a third counts as a crossing.
            const int16_t hits = CommonModule::IntersectPolylineWithLine(d->Points, int16_t(n), true, d->Points[i],
                                                                         d->Points[(i + 1) % n]);
            if (hits > 2) {
                // The outline goes back to its last accepted shape, which the bands still show.
                // The drag stays alive, and the next move tries again.
                d->Points[i0] = old0;
                if (dragPointCount == 2)
                    d->Points[i1] = old1;
                return;
            }
        }
    }
    UpdateDragLines(0, dragNode);
    c.Refresh();
}

// Takes one element off a list's selection chain, leaving its selected bit as it is. The guard
// ends the walk should the links form a loop.
void VozurForm::DeatchDataFromSelectLink(int16_t list, int16_t element)
{
    DrawLink* chain = gSelectChain.find(list);
    if (!chain)
        return;
    int16_t prev = -1;
    int16_t n = chain->First;
    for (int guard = 0; n != -1 && guard <= gDrawNode.ubound(); ++guard) {
        DrawNode* d = gDrawNode.find(n);
        if (!d)
            return;
        if (n == element) {
            // Without a predecessor the element is the head, so the chain's First must change
            // instead of a link.
            if (prev == -1)
                chain->First = d->SelectNext;
            else
                gDrawNode[prev].SelectNext = d->SelectNext;
            d->SelectNext = -1;
            if (chain->Count > 0)
                --chain->Count;
            return;
        }
        prev = n;
        n = d->SelectNext;
    }
}

void VozurForm::DeleteGroupInSelect(int16_t list, int16_t group)
{
    int16_t m = group;
    for (int guard = 0; IsNodeIndex(m) && guard <= gDrawNode.ubound(); ++guard) {
        DeatchDataFromSelectLink(list, m);
        // Read before the delete, after which the node's links can no longer be relied on.
        const int16_t next = gDrawNode[m].GroupNext;
        CommonETCModule::DeleteDrawObject(m);
        // The ring is done when it comes back to the node it started from, or when a link ends it.
        if (next < 0 || next == group)
            return;
        m = next;
    }
}

// Settles every element on the walked chains, not just the dragged one: lengths, labels and texts
// are brought up to date, and elements shrunk to nothing are deleted. The marks, undo point and
// redraw follow once the data is final.
void VozurForm::OnMarkObjMouseUp(int16_t index, int button, int shift, float x, float y)
{
    (void)button, (void)x, (void)y;
    if (grabbedHandle < 0) {
        dragMode = 0;
        return;
    }
    CommonModule::BumpChangeStamp(StampTag::Nodes);
    bool vertexDone = false;
    const bool alt = (shift & 4) != 0;
    // Alt with a vertex mark deletes that vertex, on the dragged element alone. It runs before the
    // area checks, so they judge the outline that remains.
    auto removeVertex = [&](int16_t n) {
        if (!alt || dragPointCount != 1 || vertexDone || n != dragNode)
            return;
        // Set before the count is tested, so a refusal beeps once.
        vertexDone = true;
        DrawNode& d = gDrawNode[n];
        const int count = pointCount(d);
        // At least three points must remain, so an outline of three is refused.
        if (count < 4) {
            vb::Beep();
            return;
        }
        const int k = dragPoints[0];
        if (k < 0 || k >= count)
            return;
        // Later points move down one place: removing 1 of 5 puts points 2, 3 and 4 into 1, 2 and
        // 3, and PointCount becomes 4. The array keeps its size.
        for (int i = k; i < count - 1; ++i)
            d.Points[i] = d.Points[i + 1];
        d.PointCount = int16_t(count - 1);
    };
        std::vector<bool> handled(gDrawNode.size(), false);
    for (int16_t L = 1; L <= 14; ++L) {
        DrawLink& chain = gSelectChain[L];
        int16_t prev = -1;
        int16_t n = chain.First;
        // The limit is wider than one pass because deleting a group starts the walk again from the
        // head.
        for (int guard = 0; n != -1 && guard <= 4 * (gDrawNode.ubound() + 1); ++guard) {
            if (!IsNodeIndex(n))
                break;
            // Fetched before the element is worked on, since that may delete it.
            const int16_t next = gDrawNode[n].SelectNext;
            // prev still has to advance over a handled node, or a later unlink would cut it off
            // the chain.
            if (std::size_t(n) < handled.size() && handled[std::size_t(n)]) {
                prev = n;
                n = next;
                continue;
            }
            if (std::size_t(n) < handled.size())
                handled[std::size_t(n)] = true;
            bool removed = false;
            bool restart = false;
            // Relinks the chain round the node before deleting it. With removed set, prev stays on
            // the last surviving node, the right predecessor for the next one.
            auto unlinkDelete = [&] {
                if (prev == -1)
                    chain.First = next;
                else
                    gDrawNode[prev].SelectNext = next;
                if (chain.Count > 0)
                    --chain.Count;
                CommonETCModule::DeleteDrawObject(n);
                removed = true;
            };
            DrawNode& d = gDrawNode[n];
            const int16_t kind = int16_t(d.Kind & KindFlag::TestMask);
            switch (kind) {
            case ObjKind::Room: {
                removeVertex(n);
                // Comes before the area test, which then reads the room's record as it stands
                // after this update.
                RoomModule::UpdateRoomLabel(n);
                const RoomRec* r = gRoomRec.find(gDrawNode[n].RecIndex);
                if (r && std::abs(r->Area) < 0.01)
                    unlinkDelete();
                CommonModule::BumpChangeStamp(StampTag::Room);
                break;
            }
            case ObjKind::Tategu: case ObjKind::Kabe: case ObjKind::Bihin: case ObjKind::Douma:
            case ObjKind::YaneLine: case 11: case ObjKind::RoofWind: case ObjKind::Buhin: case ObjKind::Sunpou: {
                if (pointCount(d) < 2)
                    break;
                const double dx = double(d.Points[1].x) - d.Points[0].x;
                const double dy = double(d.Points[1].y) - d.Points[0].y;
                // Both ends on one spot leave an element with no length, so it is deleted; a
                // grouped one takes its whole group along. That may remove any number of chain
                // nodes, next included, hence the restart.
                if (dx == 0 && dy == 0) {
                    if (d.GroupNext != -1) {
                        DeleteGroupInSelect(L, n);
                        restart = true;
                    } else {
                        unlinkDelete();
                    }
                    break;
                }
                const double len = std::sqrt(dx * dx + dy * dy);
                if (kind == ObjKind::Tategu) {
                    if (TateguRec* r = gTateguRec.find(d.RecIndex)) {
                        // With gTateguWModify at 0 the width is the length less gKabeAtu[0]: 900
                        // and 120 give 780. Otherwise it is the full length.
                        const double w = gTateguWModify == 0 ? len - gKabeAtu[0] : len;
                        // Mark 1 of a lone fitting moves it whole: its width stays.
                        if (grabbedHandle != 1)
                            r->Width = int16_t(std::clamp(vb::RoundEven(w), -32768.0, 32767.0));
                    }
                    TateguModule::FindTateguRooms(n, TateguKosyouOneRoom() ? int16_t(-1) : int16_t(0));
                    CommonModule::BumpChangeStamp(StampTag::Tategu);
                } else if (kind == ObjKind::Kabe) {
                    // For these line types the second point is put 10 to the right of the first,
                    // whatever the drag did to it.
                    if (const KabeRec* r = gKabeRec.find(d.RecIndex); r && Geom2Module::IsHasiraType(r->LineType, 0))
                        d.Points[1] = {clampLong(double(d.Points[0].x) + 10), d.Points[0].y};
                    CommonModule::BumpChangeStamp(StampTag::Kabe);
                } else if (kind == ObjKind::Douma) {
                    if (DoumaRec* r = gDoumaRec.find(d.RecIndex))
                        r->Value3 = clampLong(len);
                    CommonModule::BumpChangeStamp(StampTag::Douma);
                } else if (kind == ObjKind::RoofWind) {
                    if (RoofWindRec* r = gRoofWindRec.find(d.RecIndex))
                        r->Value1 = clampLong(len);
                    CommonModule::BumpChangeStamp(StampTag::RoofWind);
                } else if (kind == ObjKind::Buhin) {
                    CommonModule::BumpStampsForList(L);
                    // A part object with a blank name does not survive the release, even when its
                    // length is fine.
                    if (const BuhinRec* r = gBuhinRec.find(d.RecIndex); r && r->PartName.trimmed().isEmpty())
                        unlinkDelete();
                } else if (kind == ObjKind::Sunpou) {
                    // The text is replaced by the length cut, not rounded, to two decimals:
                    // 1234.567 becomes 1234.56.
                    if (SunpouRec* r = gSunpouRec.find(d.RecIndex))
                        r->Text = vb::CStr(vb::Fix(len * 100) / 100);
                }
                break;
            }
            case ObjKind::YanePlane:
                removeVertex(n);
                CommonModule::BumpChangeStamp(StampTag::YanePlane);
                break;
            case ObjKind::Noki: case ObjKind::Site: {
                CommonModule::BumpStampsForList(L);
                removeVertex(n);
                const int count = pointCount(gDrawNode[n]);
                bool degenerate = false;
                // Two points enclose no area, so they are judged by their distance; the area test
                // would delete every plain line.
                if (count == 2)
                    degenerate = CommonModule::Distance(gDrawNode[n].Points[0], gDrawNode[n].Points[1]) == 0;
                else
                    degenerate = std::abs(CommonVozurModule::GetObjectArea(n)) < 0.01;
                if (degenerate)
                    unlinkDelete();
                break;
            }
            case ObjKind::Polygon:
                removeVertex(n);
                CommonModule::BumpChangeStamp(StampTag::Room);
                break;
            default:
                break;
            }
            if (restart) {
                // The group left the chain; what was handled before is
                // skipped on the second walk.
                prev = -1;
                n = chain.First;
                continue;
            }
            if (!removed)
                prev = n;
            n = next;
        }
    }
    // An auxiliary line whose ends have met is deleted. This needs dragNode, so it comes before
    // the reset below.
    if (curCmd == 35)
        if (const HojyoLine* h = gHojyoLines.find(dragNode);
            h && CommonModule::DistanceD({h->X1, h->Y1}, {h->X2, h->Y2}) < 0.001)
            HojyoModule::DeleteHojyoLine(dragNode);
    (void)index;
    if (curCmd == 68)
        TenjyouAfterHandleDrag();
    // The drag is closed before the marks are made anew. The undo point comes after all
    // corrections and deletions, so they belong to the same step as the drag.
    grabbedHandle = -1;
    dragNode = -1;
    UnloadLineShapes();
    RemakeHandleMarks();
    UndoPoint(QStringLiteral("変形"));
    DrawVozur();
    TDModule::DiscardModel();
    dragMode = 0;
}
