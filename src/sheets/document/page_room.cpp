/*
 * Finds a place on a page for a new box. PageRoom works out the usable area and AddViewBoxes
 * collects what already stands on a part; both append to the caller's list of taken boxes and
 * never clear it, so it has to be filled before FindFreeCorner searches it. That search tries a
 * small set of candidate corners in reading order and falls back to the least covered one, in
 * which case it returns false and TellPageFull has the message for the user.
 */
#include "sheets/document/page_room.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "plan/geometry/plan_geometry.h"
#include "platform/sys/uihooks.h"
#include "sheets/document/cad_module.h"

namespace CADModule {

namespace {

// A bound of zero width or height still counts as something; only a maximum below its minimum
// means that nothing was added.
bool empty(PlanPoint mn, PlanPoint mx) { return mx.x < mn.x || mx.y < mn.y; }

// Infinite and NaN values become 0, negative ones are raised to 0 and fractions are dropped, so
// 11905.9 gives 11905. The clamp comes before the cast, which would be undefined for a value
// outside the range.
int32_t toTwips(float v)
{
    if (!std::isfinite(v))
        return 0;
    return int32_t(std::clamp(std::floor(double(v)), 0.0, double(std::numeric_limits<int32_t>::max())));
}

// The area of two page-sized sides can pass 32 bits, hence the 64-bit product. Boxes that merely
// share an edge give a width of 0 and do not overlap.
int64_t overlap(const PageBox& a, const PageBox& b)
{
    const int64_t w = std::min<int64_t>(a.x2, b.x2) - std::max<int64_t>(a.x1, b.x1);
    const int64_t h = std::min<int64_t>(a.y2, b.y2) - std::max<int64_t>(a.y1, b.y1);
    return w > 0 && h > 0 ? w * h : 0;
}

} // namespace

PageBox PageRoom(float width, float height, int16_t framePart, std::vector<PageBox>& taken)
{
    PageBox room{0, 0, toTwips(width), toTwips(height)};
    if (framePart < 0 || !gCadPart.find(framePart))
        return room;
    PlanPoint mn, mx;
    CommonModule::ResetBounds(mn, mx);
    GetPartOutlineExtent(framePart, mn, mx);
    if (!empty(mn, mx)) {
        const PageBox inner{std::max(room.x1, mn.x), std::max(room.y1, mn.y), std::min(room.x2, mx.x),
                            std::min(room.y2, mx.y)};
        // A border that leaves nothing of the printable area is ignored and the whole page stays
        // the room.
        if (inner.x1 < inner.x2 && inner.y1 < inner.y2)
            room = inner;
    }
    // Everything but the border: the title block with its logo and texts.
    CommonModule::ResetBounds(mn, mx);
    const CadPartRec& frame = gCadPart[framePart];
    for (int32_t i = 0; i < frame.Count && frame.Elems.inRange(i); ++i) {
        if (frame.Elems[i].Type == kCadEntryPolyline)
            continue;
        int16_t p = framePart;
        ExtendBoundsByElement(int16_t(i), mn, mx, p);
    }
    // The title block becomes one box round its elements, so gaps between them count as taken as
    // well.
    if (!empty(mn, mx))
        taken.push_back({mn.x, mn.y, mx.x, mx.y});
    return room;
}

void AddViewBoxes(int16_t part, std::vector<PageBox>& taken, const ViewReach& reach)
{
    const CadPartRec* pr = gCadPart.find(part);
    if (!pr)
        return;
    for (int32_t i = 0; i < pr->Count && pr->Elems.inRange(i) && i <= INT16_MAX; ++i) {
        const CadElemRef& e = pr->Elems[i];
        // A rectangle's group word is its view code; a plain box has none.
        if (e.Type != kCadEntryRect || e.Group == 0)
            continue;
        // The range starts as the rectangle alone, which is what a view outside any group amounts
        // to.
        int16_t first = int16_t(i), size = 1, p = part;
        GetGroupRange(int16_t(i), first, size, p);
        PlanPoint mn, mx;
        CommonModule::ResetBounds(mn, mx);
        for (int32_t k = first; k < int32_t(first) + size && k <= INT16_MAX; ++k) {
            int16_t q = part;
            ExtendBoundsByElement(int16_t(k), mn, mx, q);
        }
        if (empty(mn, mx))
            continue;
        PageBox box{mn.x, mn.y, mx.x, mx.y};
        // The frame's corners are put in order first, so `reach` can rely on x1 <= x2 and y1 <= y2
        // however the rectangle was drawn.
        if (const CadRectRec* r = reach ? gCadRect.find(e.Record) : nullptr)
            reach(e.Group,
                  PageBox{std::min(r->Left, r->Right), std::min(r->Top, r->Bottom), std::max(r->Left, r->Right),
                          std::max(r->Top, r->Bottom)},
                  box);
        taken.push_back(box);
    }
}

bool FindFreeCorner(int32_t w, int32_t h, const PageBox& room, const std::vector<PageBox>& taken, PlanPoint& at,
                    int32_t gap, FillFrom from)
{
    w = std::max(w, 0);
    h = std::max(h, 0);
    // The sums are 64-bit because a room edge may be as large as INT32_MAX.
    const int64_t left = int64_t(room.x1) + gap, top = int64_t(room.y1) + gap;
    const int64_t right = int64_t(room.x2) - gap, bottom = int64_t(room.y2) - gap;
    if (left + w > right || top + h > bottom) {
        at = PlanPoint{room.x1, room.y1};
        return false;
    }

    // A free place can always be pushed towards the row it starts from and
    // to the left until it meets the room's edge or a taken box plus the
    // gap: those edges are the places worth trying, and no free place is
    // missed.
    std::vector<int64_t> xs{left}, ys{from == FillFrom::Top ? top : bottom - h};
    // With gap 283 and a taken box from (283, 283) to (4283, 3283), the columns to try are 283 and
    // 4566 and the rows are 283 and 3566. The first corner collides; (4566, 283) is free if the
    // box still fits the room there.
    for (const PageBox& t : taken) {
        xs.push_back(int64_t(t.x2) + gap);
        ys.push_back(from == FillFrom::Top ? int64_t(t.y2) + gap : int64_t(t.y1) - gap - h);
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    if (from == FillFrom::Bottom)
        std::reverse(ys.begin(), ys.end());

    PlanPoint best{int32_t(left), int32_t(from == FillFrom::Top ? top : bottom - h)};
    int64_t leastCovered = std::numeric_limits<int64_t>::max();
    for (const int64_t y : ys) {
        if (y < top || y + h > bottom)
            continue;
        for (const int64_t x : xs) {
            if (x < left || x + w > right)
                continue;
            const PageBox box{int32_t(x), int32_t(y), int32_t(x + w), int32_t(y + h)};
            // The bounds test above keeps this enlarged box inside the room, so the casts back to
            // 32 bits lose nothing.
            const PageBox kept{int32_t(x - gap), int32_t(y - gap), int32_t(x + w + gap), int32_t(y + h + gap)};
            int64_t covered = 0, touched = 0;
            for (const PageBox& t : taken) {
                covered += overlap(box, t);
                touched += overlap(kept, t);
            }
            if (touched == 0) {
                at = PlanPoint{box.x1, box.y1};
                return true;
            }
            // The strict comparison keeps the earliest place among equals, and the first corner
            // inside the room always replaces the starting value.
            if (covered < leastCovered) {
                leastCovered = covered;
                best = PlanPoint{box.x1, box.y1};
            }
        }
    }
    at = best;
    return false;
}

void TellPageFull()
{
    vb::MsgBox(QStringLiteral("用紙に空きがないため、他の図と重ねて配置しました。"), vb::vbOKOnly | vb::vbInformation);
}

} // namespace CADModule
