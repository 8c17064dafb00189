// A single roof plane drawn with the mouse: the roof palette's plane tool,
// the outline by two corners, then the eave point and the way the roof
// falls; the plane takes the palette's eaves height and pitch.
#include "canvas_input_fixture.h"

#include "app/palettes/yane_palette.h"
#include "elements/structure/roofs/yane_module.h"
#include "plan/model/storey_levels.h"

namespace {
class RoofPlaneInputTest : public CanvasInputTest {
protected:
    // The palette as the plan bar's roof key opens it, with its plane tool
    // pressed.
    YaneSelectForm& planeTool() { return roofTool("yaneOne"); }
    std::vector<int16_t> planes() const { return nodesOf(10, ObjKind::YanePlane); }
};
} // namespace

TEST_F(RoofPlaneInputTest, TwoCornersThenTheEavePointAndTheFallMakeAPlaneOfThePalettesValues)
{
    form->ZoomToRect({-1000, -1000}, {6000, 5000});
    YaneSelectForm& p = planeTool();
    ASSERT_EQ(form->curCmd, 38);
    const double height = p.GetNokiHeight(), pitch = p.GetKoubai();
    ASSERT_GT(pitch, 0);

    click(0, 0);
    click(3640, 2730);
    EXPECT_TRUE(planes().empty()) << "the outline waits for its eave";
    click(1820, 2730);   // the eave on the lower edge
    EXPECT_TRUE(planes().empty());
    click(1820, 3640);   // the roof falls towards +y
    const auto made = planes();
    ASSERT_EQ(made.size(), 1u);
    const DrawNode& n = gDrawNode[made[0]];
    ASSERT_EQ(n.PointCount, 4);
    std::set<std::pair<int32_t, int32_t>> corners;
    for (int i = 0; i < 4; ++i)
        corners.insert({n.Points[i].x, n.Points[i].y});
    EXPECT_EQ(corners, (std::set<std::pair<int32_t, int32_t>>{{0, 0}, {3640, 0}, {3640, 2730}, {0, 2730}}));
    const YanePlaneRec& r = gYaneRec[n.RecIndex];
    EXPECT_EQ(r.EaveStart, (PlanPoint{1820, 2730}));
    EXPECT_DOUBLE_EQ(r.Pitch, pitch / 10);
    EXPECT_EQ(r.BaseHeight, std::lround(height) - CommonETCModule::GetFloorLevel(1));
    // Level along the eave, rising 2730 mm × pitch/10 to the far edge.
    const int32_t eave = YaneModule::GetYanePlaneHeightAt(made[0], {1820, 2730});
    EXPECT_EQ(YaneModule::GetYanePlaneHeightAt(made[0], {0, 2730}), eave);
    EXPECT_NEAR(YaneModule::GetYanePlaneHeightAt(made[0], {1820, 0}) - eave, 2730 * pitch / 10, 1);
    EXPECT_EQ(form->cmdStep, 0) << "ready for the next plane";
}

// A right click while the eave is asked gives the outline up: nothing is
// made and the second corner is asked again.
TEST_F(RoofPlaneInputTest, ARightClickAtTheEaveGivesTheOutlineUp)
{
    form->ZoomToRect({-1000, -1000}, {6000, 5000});
    planeTool();
    click(0, 0);
    click(3640, 2730);
    click(1820, 2730, Qt::RightButton);
    EXPECT_EQ(form->cmdStep, 1);
    EXPECT_TRUE(planes().empty());
    click(2730, 1820);   // a new second corner, then the eave and the fall
    click(0, 1820);
    click(-910, 1820);
    const auto made = planes();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(gYaneRec[gDrawNode[made[0]].RecIndex].EaveStart, (PlanPoint{0, 1820}));
}

// By points: the outline closes on a click at its first point, then the
// eave and the fall as for a box.
TEST_F(RoofPlaneInputTest, AnOutlineByPointsClosesOnItsFirstPoint)
{
    form->ZoomToRect({-1000, -1000}, {6000, 5000});
    YaneSelectForm& p = planeTool();
    EXPECT_USER_CLICK(p.ShapeBar->Buttons(QStringLiteral("yanePoly")).widget());
    ASSERT_EQ(form->curCmd, 39);
    for (const PlanPoint& q : {PlanPoint{0, 0}, PlanPoint{3640, 0}, PlanPoint{3640, 2730}, PlanPoint{0, 0}})
        click(q.x, q.y);
    EXPECT_TRUE(planes().empty()) << "the outline waits for its eave";
    click(3640, 1820);
    click(4550, 1820);   // falls towards +x
    const auto made = planes();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(gDrawNode[made[0]].PointCount, 3);
    EXPECT_EQ(gYaneRec[gDrawNode[made[0]].RecIndex].EaveStart, (PlanPoint{3640, 1820}));
    const int32_t eave = YaneModule::GetYanePlaneHeightAt(made[0], {3640, 1820});
    EXPECT_GT(YaneModule::GetYanePlaneHeightAt(made[0], {910, 0}), eave) << "rising away from the fall";
}
