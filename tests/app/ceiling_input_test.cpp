// Ceiling shapes drawn on the canvas for the room chosen by the ceiling-edit
// menu: a rectangle (command 66) or an outline (command 67) becomes a flat
// ceiling polygon of that room at its wall height, turned the way room
// outlines turn.
#include "canvas_input_fixture.h"

#include <vector>

#include "plan/geometry/plan_geometry.h"
#include "plan/model/naikan_tables.h"
#include "platform/ui/menu.h"

namespace {

class CeilingInputTest : public CanvasInputTest {
protected:
    void SetUp() override
    {
        CanvasInputTest::SetUp();
        left = room(0, 2400);
        right = room(5460, 2600);
        form->ZoomToRect({-1000, -1000}, {10000, 5000});
        // The right room is chosen: selected by a click, then 天井編集. That
        // item is never shown in the canvas's pop-up and no control starts
        // the ceiling commands: the item's handler and the commands' starters.
        form->cmdSelect();
        click(5460 + 1820, 1820);
        ASSERT_EQ(form->FirstSelectedRoom(), right);
        form->mnu(QStringLiteral("mnuEditTenjyou")).Click();
        ASSERT_EQ(form->editNode, right);
    }
    int16_t room(int32_t x, int16_t wallHeight)
    {
        const int16_t n = add(1, ObjKind::Room, 0, {{x, 0}, {x + 3640, 0}, {x + 3640, 3640}, {x, 3640}});
        gDrawNode[n].RecIndex = FileIOModule::AllocRoomRec(n);
        RoomRec& r = gRoomRec[gDrawNode[n].RecIndex];
        r.WallHeight = wallHeight;
        r.Area = 3640.0 * 3640.0;
        return n;
    }
    static const TenjyouList& ceilings(int16_t node) { return gTenjyouPolys[gDrawNode[node].RecIndex]; }
    static std::vector<PlanPoint> outline(const TenjyouPoly& t)
    {
        std::vector<PlanPoint> out;
        for (int i = 0; i < t.PointCount; ++i)
            out.push_back(t.Points[i]);
        return out;
    }
    // Every point of the polygon lies at the height on its plane.
    static void expectFlatAt(int16_t node, int16_t polygon, int32_t height)
    {
        const TenjyouPoly& t = ceilings(node).Polys[polygon];
        for (int i = 0; i < t.PointCount; ++i)
            EXPECT_EQ(NaikanModule::PlaneHeightAt(t.Points[i], gDrawNode[node].RecIndex, polygon), height) << i;
    }
    void outlineBy(const std::vector<PlanPoint>& pts)
    {
        for (const PlanPoint& p : pts) {
            move(p.x, p.y);
            click(p.x, p.y);
        }
        move(pts.front().x, pts.front().y);
        click(pts.front().x, pts.front().y);
    }

    int16_t left = -1, right = -1;
};

TEST_F(CeilingInputTest, BoxCommandStartedByItsHandlerMakesARectangleACeilingOfTheChosenRoomAtItsWallHeight)
{
    form->CmdTenjyouBoxInput();
    ASSERT_EQ(form->curCmd, 66);

    // Corners given from bottom right to top left come out in a room's order.
    move(5460 + 2730, 2730);
    click(5460 + 2730, 2730);
    move(5460 + 910, 910);
    click(5460 + 910, 910);
    ASSERT_EQ(ceilings(right).Count, 1);
    EXPECT_EQ(outline(ceilings(right).Polys[0]),
              (std::vector<PlanPoint>{{6370, 910}, {8190, 910}, {8190, 2730}, {6370, 2730}}));
    expectFlatAt(right, 0, 2600);
    EXPECT_EQ(ceilings(left).Count, 0);

    // Coinciding corners add nothing; a rectangle of no width still counts.
    click(6370, 1820);
    move(6370, 1820);
    click(6370, 1820);
    EXPECT_EQ(ceilings(right).Count, 1);
    move(6370, 1820);
    click(6370, 1820);
    move(8190, 1820);
    click(8190, 1820);
    EXPECT_EQ(ceilings(right).Count, 2);
    EXPECT_EQ(form->curCmd, 66) << "the command waits for the next rectangle";

    // Without a chosen room the rectangle is dropped.
    form->editNode = -1;
    move(6370, 910);
    click(6370, 910);
    move(7280, 1820);
    click(7280, 1820);
    EXPECT_EQ(ceilings(right).Count, 2);
}

TEST_F(CeilingInputTest, OutlineCommandStartedByItsHandlerStoresOutlinesTurningLikeRoomsWhicheverWayTheyWereDrawn)
{
    form->CmdTenjyouPolygonInput();
    ASSERT_EQ(form->curCmd, 67);

    // An L-shape drawn against the rooms' turn, then a triangle drawn with it.
    const std::vector<PlanPoint> against{{6370, 910}, {6370, 2730}, {8190, 2730}, {8190, 1820}, {7280, 1820},
                                         {7280, 910}};
    PointArray probe;
    probe.redim(int32_t(against.size()) - 1);
    for (std::size_t i = 0; i < against.size(); ++i)
        probe[int32_t(i)] = against[i];
    ASSERT_LT(CommonETCModule::PolygonArea2(probe, int16_t(against.size())), 0);
    ASSERT_GT(CommonETCModule::PolygonArea2(gDrawNode[right].Points, 4), 0);
    outlineBy(against);
    const std::vector<PlanPoint> with{{6370, 910}, {8190, 910}, {8190, 2730}};
    outlineBy(with);

    ASSERT_EQ(ceilings(right).Count, 2);
    EXPECT_EQ(outline(ceilings(right).Polys[0]), (std::vector<PlanPoint>(against.rbegin(), against.rend())));
    EXPECT_EQ(outline(ceilings(right).Polys[1]), with);
    expectFlatAt(right, 0, 2600);
    expectFlatAt(right, 1, 2600);
    EXPECT_EQ(ceilings(left).Count, 0);
    EXPECT_EQ(form->cmdStep, 0);
}

} // namespace
