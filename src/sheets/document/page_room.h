#pragma once
// Room on a page for a new view of the house: inside the printable area and
// the paper frame's border, clear of the frame's title block and of the views
// already there, so that a view printed where it lands is not cut and hides
// nothing. Page coordinates are twips from the printable area's top left.
#include <cstdint>
#include <functional>
#include <vector>

#include "plan/geometry/plan_types.h"

namespace CADModule {

struct PageBox {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const PageBox&) const = default;
};

// 5 mm of paper between a new view and the edges and items round it.
constexpr int32_t kViewGap = 283;

// The room of a page whose printable area is width x height twips: all of
// it, or, when framePart is a part (not -1), only what lies within the
// frame's border (the box of its polylines); the box of the frame's other
// elements (its title block) is added to `taken`.
PageBox PageRoom(float width, float height, int16_t framePart, std::vector<PageBox>& taken);

// Widens a view's box by what its drawing covers beyond its group (the
// dimension chains round a plan): the view code, its frame and the box.
using ViewReach = std::function<void(int16_t code, const PageBox& frame, PageBox& box)>;

// Adds the box of every view on the part: its rectangle's outermost group,
// title included, widened by `reach` when given.
void AddViewBoxes(int16_t part, std::vector<PageBox>& taken, const ViewReach& reach = {});

// Which row a new box tries first: the top one (views), or the foot of the
// page (a table, which then sits beside the title block and leaves the
// large free area to the views).
enum class FillFrom { Top, Bottom };

// The top-left corner `at` for a box of w x h twips: the first place, along
// the top row and then row under row (or along the bottom row and then row
// over row), that lies inside the room and `gap` clear of its edges and of
// everything taken; true when there is one. On a full page, `at` is the
// place inside the room that covers the least of what is taken; a box larger
// than the room goes to the room's corner.
bool FindFreeCorner(int32_t w, int32_t h, const PageBox& room, const std::vector<PageBox>& taken, PlanPoint& at,
                    int32_t gap = kViewGap, FillFrom from = FillFrom::Top);

// Tells the user that a new view found no free room on its page and was laid
// over the others.
void TellPageFull();

} // namespace CADModule
