// Where a new view goes on a page: the room inside the paper frame, clear of
// its title block, and the first free place beside what is there.
#include <gtest/gtest.h>

#include "sheets/document/cad_module.h"
#include "sheets/document/page_room.h"
#include "sheets/document/sheet_settings.h"

using namespace CADModule;

namespace {

struct PlaceCase {
    const char* what;
    int32_t w, h;
    std::vector<PageBox> taken;
    bool free;
    PlanPoint at;
};

// A page of 10000 x 8000 twips, 100 twips kept clear round every box.
TEST(PageRoom, TheFirstFreePlaceGoesAlongTheTopRowThenRowUnderRow)
{
    const PageBox room{0, 0, 10000, 8000};
    const PlaceCase cases[] = {
        {"an empty page: its corner, the gap in", 3000, 2000, {}, true, {100, 100}},
        {"beside the first", 3000, 2000, {{100, 100, 3100, 2100}}, true, {3200, 100}},
        {"no room right: under the lowest of the row", 6000, 2000, {{100, 100, 3100, 2100}, {3200, 100, 6200, 3000}},
         true, {100, 3100}},
        {"in a gap under a short one", 3000, 2000, {{100, 100, 3100, 5000}, {3200, 100, 9900, 2000}}, true,
         {3200, 2100}},
        {"larger than the room: its corner", 12000, 2000, {}, false, {0, 0}},
        {"a full page: the place that covers least", 9800, 3000, {{100, 100, 9900, 4000}, {100, 4100, 2000, 7900}},
         false, {100, 4100}},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        PlanPoint at;
        EXPECT_EQ(FindFreeCorner(c.w, c.h, room, c.taken, at, 100), c.free);
        EXPECT_EQ(at, c.at);
    }
}

// A table starts at the foot of the page, beside the title block, and goes
// up row by row.
TEST(PageRoom, FromTheFootTheFirstFreePlaceIsTheLowestOneOnTheLeft)
{
    const PageBox room{0, 0, 10000, 8000};
    const std::vector<PageBox> titleBlock{{6000, 6000, 10000, 8000}};
    const PlaceCase cases[] = {
        {"beside the title block", 3000, 1000, titleBlock, true, {100, 6900}},
        {"too wide beside it: over it", 7000, 1000, titleBlock, true, {100, 4900}},
        {"a plan stands at the foot: the lowest row left, over the title block",
         3000,
         1000,
         {{6000, 6000, 10000, 8000}, {100, 3000, 5800, 7900}},
         true,
         {5900, 4900}},
        {"no room at all: the place that covers least, from the foot",
         3000,
         1000,
         {{6000, 6000, 10000, 8000}, {100, 100, 9900, 5900}, {100, 6000, 5900, 7900}},
         false,
         {100, 6900}},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        PlanPoint at;
        EXPECT_EQ(FindFreeCorner(c.w, c.h, room, c.taken, at, 100, FillFrom::Bottom), c.free);
        EXPECT_EQ(at, c.at);
    }
}

class PageRoomTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSheetDocumentGlobals(); }
    void TearDown() override { ResetSheetDocumentGlobals(); }
};

// The A4 landscape frame as its file draws it: the border as a polyline,
// the title block's lines and a text in the bottom right.
TEST_F(PageRoomTest, TheFrameBorderBoundsTheRoomAndItsTitleBlockIsTaken)
{
    const int16_t frame = AllocPart(QStringLiteral("用紙枠"));
    SelectPart(frame);
    vb::Array<PlanPoint> border(4);
    border[0] = {567, 567};
    border[1] = {16271, 567};
    border[2] = {16271, 11339};
    border[3] = {567, 11339};
    AddPolylineElement(border, 4, 0, 0xFFFFFF, 1, 0);
    AddLineElement({10601, 9299}, {16271, 9299}, 1, 0, 0);
    AddLineElement({10601, 9299}, {10601, 11339}, 1, 0, 0);
    std::vector<PageBox> taken;
    EXPECT_EQ(PageRoom(16800, 11800, frame, taken), (PageBox{567, 567, 16271, 11339}));
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0], (PageBox{10601, 9299, 16271, 11339}));

    // Without the frame, the printable area whole; a frame larger than the
    // paper is cut to it.
    taken.clear();
    EXPECT_EQ(PageRoom(16800, 11800, -1, taken), (PageBox{0, 0, 16800, 11800}));
    EXPECT_TRUE(taken.empty());
    EXPECT_EQ(PageRoom(12000, 11000, frame, taken), (PageBox{567, 567, 12000, 11000}));
}

} // namespace
