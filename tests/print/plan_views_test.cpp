// The passes of a plan view on a sheet, recorded through the trace seam.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "plan/model/model_fixture.h"
#include "plan/geometry/view_mapping.h"
#include "plan/model/storey_extents.h"
#include "platform/draw/canvas.h"
#include "print/plan_views.h"
#include "sheets/document/sheet_settings.h"

using namespace PrinterModule;

namespace {

using Trace = std::vector<std::pair<int16_t, int16_t>>;

// Checks what a plan view draws and in which order without looking at pixels. Each test puts
// elements into the numbered lists, calls DrawPlan or one of its passes on a small canvas, and the
// gDrawPlanTrace hook records a pair of step and node for what is visited. The helpers then pick
// the nodes of one step or the place where a step begins. Display switches are globals, -1 for on
// and 0 for off; setup turns off those saved here except gDispHasira, so a test enables just the
// pass it needs.
class PlanViewsTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // The order must match the std::tie in TearDown, which writes the values back by position.
        saved = {gDispToorisin, gDispYanesen, gDispSunpou, gDispHasira, gDispGaikou};
        gDispToorisin = gDispYanesen = gDispSunpou = gDispGaikou = 0;
        gDispHasira = -1;
        gPlanScale = 1000;
        gViewScaleX = gViewScaleY = 10.0;
        image = QImage(400, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        // Draws into the member image through a pointer, so the image must outlive the canvas;
        // TearDown drops the canvas first.
        canvas = std::make_unique<platform::ImageCanvas>(&image);
        gDrawPlanTrace = [this](int16_t step, int16_t node) { trace.emplace_back(step, node); };
    }
    void TearDown() override
    {
        // The hook captures this fixture; left in place, it would write into a destroyed trace on
        // the next plan drawn.
        gDrawPlanTrace = nullptr;
        canvas.reset();
        std::tie(gDispToorisin, gDispYanesen, gDispSunpou, gDispHasira, gDispGaikou) = saved;
        ModelTest::TearDown();
    }
    static int16_t wall(int16_t list, int16_t lineType, int16_t code = 0)
    {
        const int16_t n = makeElement(list, ObjKind::Kabe, code);
        gKabeRec[gDrawNode[n].RecIndex].LineType = lineType;
        return n;
    }
    static int16_t fitting(int16_t list, int16_t type)
    {
        const int16_t n = makeElement(list, ObjKind::Tategu);
        gTateguRec[gDrawNode[n].RecIndex].TypeCode = type;
        return n;
    }
    // Keeps the order of drawing. The second value is not always a node: some steps record a
    // negative number instead.
    std::vector<int16_t> nodesOf(int16_t step) const
    {
        std::vector<int16_t> out;
        for (auto [s, n] : trace)
            if (s == step)
                out.push_back(n);
        return out;
    }
    // The nodes among wanted in the order of the list (new nodes go first).
    static std::vector<int16_t> inListOrder(int16_t list, std::initializer_list<int16_t> wanted)
    {
        // The order of wanted does not count, and a node that is not in the list is dropped
        // without notice.
        std::vector<int16_t> out;
        for (int16_t n : listNodes(list))
            if (std::find(wanted.begin(), wanted.end(), n) != wanted.end())
                out.push_back(n);
        return out;
    }
    // A step that never ran yields the trace's length. A comparison with firstOf on the right
    // would therefore also pass if that step were missing, so the tests check its nodes first.
    size_t firstOf(int16_t step) const
    {
        for (size_t i = 0; i < trace.size(); ++i)
            if (trace[i].first == step)
                return i;
        return trace.size();
    }

    std::tuple<int16_t, int16_t, int16_t, int16_t, int16_t> saved;
    QImage image;
    std::unique_ptr<platform::ImageCanvas> canvas;
    Trace trace;
};

TEST_F(PlanViewsTest, TheThirdStoreyReadsItsOwnListsItsRoofPlanesAndTheSecondStoreysPerimeter)
{
    gDispYanesen = -1;
    // Walls and perimeters of storeys 1 to 3 are in lists 7 to 9, fittings in 4 to 6, stairs in 1
    // to 3. Roof planes share list 10 and are told apart by their code, the storey counted from
    // zero.
    const int16_t ownWall = wall(9, 0);
    const int16_t wallOfStorey2 = wall(8, 0);
    const int16_t perimeter2 = makeElement(8, ObjKind::Gaisyu);
    const int16_t perimeter1 = makeElement(7, ObjKind::Gaisyu);
    const int16_t roof3 = makeElement(10, ObjKind::YanePlane, 2);
    const int16_t roof2 = makeElement(10, ObjKind::YanePlane, 1);
    const int16_t door3 = fitting(6, 1);
    const int16_t door2 = fitting(5, 1);
    const int16_t stair3 = makeElement(3, ObjKind::Kaidan);
    const int16_t stair1 = makeElement(1, ObjKind::Kaidan);

    DrawPlan(*canvas, 2, 1.0f, -1);

    // The roof planes come first, then the perimeter of the storey below, from list 8 and not from
    // the storey's own list 9.
    EXPECT_EQ(nodesOf(4), (std::vector<int16_t>{roof3, perimeter2}));
    EXPECT_EQ(nodesOf(7), std::vector<int16_t>{ownWall});
    EXPECT_EQ(nodesOf(12), std::vector<int16_t>{door3});
    EXPECT_EQ(nodesOf(13), std::vector<int16_t>{stair3});
    // The elements of other storeys may not turn up in any step, not only in the one where they
    // would belong.
    for (int16_t other : {wallOfStorey2, perimeter1, roof2, door2, stair1})
        for (auto [s, n] : trace)
            EXPECT_NE(n, other) << "step " << s;

    // The first storey has no storey below: its roof planes only.
    trace.clear();
    const int16_t roof1 = makeElement(10, ObjKind::YanePlane, 0);
    DrawPlan(*canvas, 0, 1.0f, -1);
    EXPECT_EQ(nodesOf(4), std::vector<int16_t>{roof1});
    // Roof lines off: no roof pass at all.
    trace.clear();
    gDispYanesen = 0;
    DrawPlan(*canvas, 2, 1.0f, -1);
    EXPECT_TRUE(nodesOf(4).empty());
}

TEST_F(PlanViewsTest, WallPassesSkipCodedWallsAndDrawHandrailsOverWalls)
{
    const int16_t plain = wall(7, 0);
    const int16_t hanging = wall(7, 4);
    const int16_t handrail = wall(7, 2);
    const int16_t coded = wall(7, 0, 3);
    const int16_t codedRail = wall(7, 2, 1);
    DrawPlan(*canvas, 0, 1.0f, -1);
    // Line types 0 and 4 go through the wall pass and type 2 through the later one. A nonzero code
    // keeps a wall out of both, whatever its line type.
    EXPECT_EQ(nodesOf(7), inListOrder(7, {plain, hanging}));
    EXPECT_EQ(nodesOf(8), std::vector<int16_t>{handrail});
    EXPECT_LT(firstOf(7), firstOf(8));
    for (auto [s, n] : trace)
        if (s == 7 || s == 8)
            EXPECT_TRUE(n != coded && n != codedRail);
}

TEST_F(PlanViewsTest, AnOpeningIsDrawnOnceAndOtherFittingsAgainOverStairsAndFixtures)
{
    const int16_t door = fitting(4, 1);
    // Type 11 is the opening: it appears in step 12 but not in the repeat at step 15, where the
    // other two are drawn over what step 14 has put on top of them.
    const int16_t opening = fitting(4, 11);
    const int16_t window = fitting(4, 5);
    DrawPlan(*canvas, 0, 1.0f, -1);
    EXPECT_EQ(nodesOf(12), inListOrder(4, {door, opening, window}));
    EXPECT_EQ(nodesOf(15), inListOrder(4, {door, window}));
    EXPECT_LT(firstOf(14), firstOf(15));
}

TEST_F(PlanViewsTest, LayersFilterTheNodesAndOnlyARealLayerDrawsTheLayerPass)
{
    const int16_t onZero = wall(7, 0);
    const int16_t onOne = wall(7, 0);
    gNodeLayer[onOne] = 1;
    const struct {
        int16_t layer;
        std::vector<int16_t> walls;
    } cases[] = {{-1, inListOrder(7, {onZero, onOne})}, {0, {onZero}}, {1, {onOne}}};
    // Layer -1 takes the nodes of both layers, while 0 is a layer like 1 and shows only its own
    // wall.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layer);
        trace.clear();
        DrawPlan(*canvas, 0, 1.0f, c.layer);
        EXPECT_EQ(nodesOf(7), c.walls);
        // The layer pass only looks at fixtures of category 4000; none here.
        EXPECT_TRUE(nodesOf(19).empty());
    }
}

TEST_F(PlanViewsTest, ExteriorWorksDrawPartObjectsButNeverThoseOfCodeOne)
{
    const int16_t part = makeElement(11, ObjKind::Buhin, 0);
    const int16_t partOne = makeElement(11, ObjKind::Buhin, 1);
    const int16_t site = makeElement(11, ObjKind::Site);
    DrawPlan(*canvas, 0, 1.0f, -1);
    EXPECT_TRUE(nodesOf(17).empty()) << "exterior works off";

    gDispGaikou = -1;
    trace.clear();
    DrawPlan(*canvas, 0, 1.0f, -1);
    std::vector<int16_t> lastFirst = inListOrder(11, {site, part});
    std::reverse(lastFirst.begin(), lastFirst.end());
    // The pass records one entry of -1 before its first object.
    lastFirst.insert(lastFirst.begin(), -1);
    EXPECT_EQ(nodesOf(17), lastFirst) << "list 11 last first";

    trace.clear();
    // This call and the next differ only in the fourth argument: 0 draws the parts, -1 skips them.
    DrawPartObjects(*canvas, 1.0f, 1, 0, -1, -1);
    EXPECT_EQ(nodesOf(kTracePartObjects), std::vector<int16_t>{part});
    trace.clear();
    DrawPartObjects(*canvas, 1.0f, 1, -1, -1, -1);
    EXPECT_TRUE(nodesOf(kTracePartObjects).empty()) << "parts skipped";
    trace.clear();
    DrawSiteObjects(*canvas);
    EXPECT_EQ(nodesOf(kTraceSiteObjects), std::vector<int16_t>{site});
    for (auto [s, n] : trace)
        EXPECT_NE(n, partOne);
}

TEST_F(PlanViewsTest, DimensionChainsComeFromTheGridLinesWhenBothSwitchesAreOn)
{
    const struct {
        int16_t sunpou, toorisin;
        std::vector<int16_t> chains;
        bool gridLines;
    } cases[] = {{0, 0, {}, false}, {-1, 0, {-1}, false}, {-1, -1, {-2}, true}, {0, -1, {}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sunpou << "," << c.toorisin);
        gDispSunpou = c.sunpou;
        gDispToorisin = c.toorisin;
        trace.clear();
        DrawPlan(*canvas, 0, 1.0f, -1);
        EXPECT_EQ(nodesOf(21), c.chains);
        EXPECT_EQ(nodesOf(3).size(), c.gridLines ? 1u : 0u);
        trace.clear();
        DrawSunpou(*canvas, 0, 1.0f, -1);
        EXPECT_EQ(nodesOf(kTraceSunpouChains), c.chains);
        // Labels and names are recorded once in each of the four cases, even with both switches
        // off; only the chains depend on them.
        EXPECT_EQ(nodesOf(kTraceSunpouLabels).size(), 1u);
        EXPECT_EQ(nodesOf(kTraceSunpouNames).size(), 1u);
    }
}

TEST_F(PlanViewsTest, DisabledPartObjectsLeaveTheCanvasAndTheDrawingModeAlone)
{
    makeElement(11, ObjKind::Buhin, 0);
    // A style other than 0, so that a reset by the pass becomes visible. The disabled call has to
    // leave it at 2, and the enabled one sets it to 0.
    canvas->setDrawStyle(2);
    const int16_t mode = CommonModule::SetHighlightAllMode(1);
    DrawPartObjects(*canvas, 1.0f, 1, 0, -1, 0);
    EXPECT_EQ(canvas->DrawStyle(), 2);
    EXPECT_TRUE(trace.empty());
    DrawPartObjects(*canvas, 1.0f, 1, 0, -1, -1);
    EXPECT_EQ(canvas->DrawStyle(), 0);
    DrawPlan(*canvas, 0, 1.0f, -1);
    // The setter returns the mode it replaces. Getting 1 back shows that DrawPlan restored the
    // mode set above, and the same call puts the test's own starting mode back.
    EXPECT_EQ(CommonModule::SetHighlightAllMode(mode), 1) << "the plan drawing mode is put back";
}

} // namespace
