// Roofs of a house drawn the way a new user draws it: rooms by box on each
// storey, the roof button, then the palette's automatic roof (自動屋根伏せ) and
// its eaves input.
#include "editing/palette_fixture.h"

#include <cmath>

#include "elements/structure/roofs/yane_module.h"
#include "model3d/builders/build_driver.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/td_class.h"
#include "model3d/support/model_check.h"
#include "plan/derived/perimeter_join.h"
#include "plan/model/design_outline.h"
#include "app/palettes/yane_palette.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/storey_levels.h"
#include "plan/model/undo.h"
#include "platform/ui/menu.h"
#include "platform/ui/threed.h"
#include "support/user_input.h"

namespace {
struct Box {
    int32_t x1, y1, x2, y2;
};
// A 9100 x 7280 ground floor of five rooms on the 910 grid.
const Box kGround[] = {{0, 0, 5460, 3640},      {5460, 0, 9100, 3640}, {0, 3640, 3640, 7280},
                       {3640, 3640, 5460, 7280}, {5460, 3640, 9100, 7280}};
// An upper floor of two rooms over the left part: 5460 x 7280.
const Box kUpper[] = {{0, 0, 5460, 3640}, {0, 3640, 5460, 7280}};
// A 9100 x 7280 house of four rooms round a 3640 square courtyard.
const Box kRing[] = {{0, 0, 9100, 1820}, {0, 5460, 9100, 7280}, {0, 1820, 2730, 5460}, {6370, 1820, 9100, 5460}};
} // namespace

class AutoRoofTest : public PaletteTest {
protected:
    void SetUp() override
    {
        PaletteTest::SetUp();
        savedGaiyou = gGaiyou;
        savedAuto = gAutoYane;
        gAutoYane = 1;
        gKeraba = 0;
        gGaiyou.Siyou[0] = 4.0f;
        gGaiyou.Siyou[1] = 600.0f;
        YaneModule::InstallRoofBuilders();
    }
    void TearDown() override
    {
        gGaiyou = savedGaiyou;
        gAutoYane = savedAuto;
        gKeraba = 0;
        PaletteTest::TearDown();
    }
    void storey(int16_t k) { EXPECT_USER_CLICK(form->KaisuBtn[size_t(k - 1)]); }
    // The rooms drawn by box with the room tool on the current storey.
    template <std::size_t N>
    void drawRooms(const Box (&rooms)[N])
    {
        clickToolKey("kInputRoom");
        ASSERT_EQ(form->curCmd, 1);
        for (const Box& b : rooms) {
            click(b.x1, b.y1);
            move(b.x2, b.y2);
            click(b.x2, b.y2);
        }
    }
    // The plan bar's roof button clicked: the roof palette, null when none opened.
    YaneSelectForm* openRoofs()
    {
        clickToolKey("kInputYane");
        return YaneSelectForm::existing();
    }
    static std::vector<int16_t> planes(int16_t s)
    {
        std::vector<int16_t> out;
        for (int16_t n : nodesOf(10, ObjKind::YanePlane))
            if (gDrawNode[n].Code == s)
                out.push_back(n);
        return out;
    }
    static double area(int16_t n)
    {
        double a = 0;
        const DrawNode& d = gDrawNode[n];
        for (int i = 0; i < d.PointCount; ++i) {
            const PlanPoint p = d.Points[i], q = d.Points[(i + 1) % d.PointCount];
            a += double(p.x) * q.y - double(q.x) * p.y;
        }
        return std::fabs(a) / 2;
    }
    static double totalArea(int16_t s)
    {
        double a = 0;
        for (int16_t n : planes(s))
            a += area(n);
        return a;
    }
    // Height of the storey's uppermost roof over a point, above its storey level.
    static int32_t roofAt(int16_t s, PlanPoint p)
    {
        const int16_t n = YaneModule::FindUpperYaneAt(p, s);
        if (n == -1)
            return INT32_MIN;
        return YaneModule::GetYanePlaneHeightAt(n, p) - CommonETCModule::GetFloorLevel(s);
    }

    GaiyouRec savedGaiyou;
    int16_t savedAuto = 1;
};

TEST_F(AutoRoofTest, OneStoreyHouseGetsItsHipRoof)
{
    drawRooms(kGround);
    ASSERT_EQ(nodesOf(1, ObjKind::Room).size(), 5u);
    YaneSelectForm* roofs = openRoofs();
    ASSERT_NE(roofs, nullptr);
    YaneSelectForm& p = *roofs;
    clickTool(*p.Toolbar1, QStringLiteral("yosemune"));

    // A hip roof over the eaves 600 beyond the walls: four planes covering
    // (−600, −600) to (9700, 7880 + 600), the ridge 3640 + 600 in from the long sides.
    EXPECT_EQ(planes(1).size(), 4u);
    EXPECT_NEAR(totalArea(1), 10300.0 * 8480.0, 10300.0 * 8480.0 * 1e-4);
    EXPECT_EQ(roofAt(1, {4550, 3640}), 1456);   // 3640 x 0.4 on the ridge
    EXPECT_EQ(roofAt(1, {4550, 0}), 0);          // at the wall line
    EXPECT_FALSE(nodesOf(10, ObjKind::AutoNoki).empty());   // the eaves stay shown
    EXPECT_TRUE(ui->msgBoxPrompts().isEmpty());
}

TEST_F(AutoRoofTest, TwoStoreyHouseGetsAHipRoofAboveAndALeanToRoofBelow)
{
    drawRooms(kGround);
    storey(2);
    ASSERT_EQ(form->curKai, 2);
    drawRooms(kUpper);
    YaneSelectForm* roofs = openRoofs();
    ASSERT_NE(roofs, nullptr);
    YaneSelectForm& p = *roofs;
    clickTool(*p.Toolbar1, QStringLiteral("yosemune"));
    // 5460 x 7280 upper floor: its hip roof of four planes.
    EXPECT_EQ(planes(2).size(), 4u);
    EXPECT_NEAR(totalArea(2), 6660.0 * 8480.0, 6660.0 * 8480.0 * 1e-4);
    EXPECT_EQ(roofAt(2, {2730, 3640}), 1092);   // 2730 x 0.4 on the ridge

    storey(1);
    clickTool(*p.Toolbar1, QStringLiteral("yosemune"));
    // The part of the ground floor the upper one leaves open, 3640 wide, runs
    // up against the upper floor's wall: a handful of planes, not dozens.
    const auto lower = planes(1);
    EXPECT_GE(lower.size(), 1u);
    EXPECT_LE(lower.size(), 4u);
    EXPECT_EQ(planes(2).size(), 4u);
    EXPECT_EQ(roofAt(1, {9100, 3640}), 0);
    EXPECT_GT(roofAt(1, {6000, 3640}), 0);
}

TEST_F(AutoRoofTest, TheEavesToolOnlyStartsInputAndTheFirstOutlineReplacesTheAutomaticRoofsUndoably)
{
    drawRooms(kGround);
    storey(2);
    drawRooms(kUpper);
    YaneSelectForm* roofs = openRoofs();
    ASSERT_NE(roofs, nullptr);
    YaneSelectForm& p = *roofs;
    clickTool(*p.Toolbar1, QStringLiteral("yosemune"));
    storey(1);
    clickTool(*p.Toolbar1, QStringLiteral("yosemune"));
    const auto lower = planes(1), upper = planes(2);
    const auto autoEaves = nodesOf(10, ObjKind::AutoNoki), autoOutlines = nodesOf(10, ObjKind::Noki);
    ASSERT_FALSE(lower.empty());
    ASSERT_EQ(upper.size(), 4u);
    ASSERT_EQ(autoEaves.size(), 2u);

    // Pressing 軒矩形 starts the eaves input and takes nothing away.
    clickTool(*p.Toolbar1, QStringLiteral("nokiBox"));
    EXPECT_EQ(form->curCmd, 28);
    EXPECT_EQ(planes(1), lower);
    EXPECT_EQ(planes(2), upper);
    EXPECT_EQ(nodesOf(10, ObjKind::AutoNoki), autoEaves);
    EXPECT_EQ(nodesOf(10, ObjKind::Noki), autoOutlines);
    // Nor does leaving it again without an outline.
    clickTool(*p.Toolbar1, QStringLiteral("select"));
    clickTool(*p.Toolbar1, QStringLiteral("nokiBox"));
    EXPECT_EQ(planes(1), lower);
    EXPECT_EQ(nodesOf(10, ObjKind::AutoNoki), autoEaves);

    // The user's first eaves outline: the roofs come from the user's
    // outlines from now on, so the automatic ones of every storey go.
    click(-910, -910);
    move(10010, 8190);
    click(10010, 8190);
    std::vector<int16_t> mine = nodesOf(10, ObjKind::Noki);
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(gDrawNode[mine[0]].Generated, 0);
    EXPECT_TRUE(planes(1).empty());
    EXPECT_TRUE(planes(2).empty());
    EXPECT_TRUE(nodesOf(10, ObjKind::AutoNoki).empty());

    // One undo takes the outline away and gives the automatic roofs back.
    rec.undo = true;
    auto undo = [&] { chooseItem("mnuUndo1"); };
    undo();
    EXPECT_EQ(planes(1), lower);
    EXPECT_EQ(planes(2), upper);
    EXPECT_EQ(nodesOf(10, ObjKind::AutoNoki), autoEaves);
    EXPECT_EQ(nodesOf(10, ObjKind::Noki), autoOutlines);
    // Undoing again puts the outline back in their place.
    undo();
    EXPECT_EQ(nodesOf(10, ObjKind::Noki), mine);
    EXPECT_TRUE(planes(1).empty());
    EXPECT_TRUE(nodesOf(10, ObjKind::AutoNoki).empty());

    // The outline stays when the input goes on; the automatic roofs are gone
    // for good, and the roof of its storey comes from it.
    clickTool(*p.Toolbar1, QStringLiteral("yosemune"));
    EXPECT_EQ(nodesOf(10, ObjKind::Noki), mine);
    EXPECT_EQ(planes(1).size(), 4u);
    EXPECT_TRUE(ui->msgBoxPrompts().isEmpty());
}

TEST_F(AutoRoofTest, AnEavesOutlineDrawnEitherWayRoundMakesItsRoof)
{
    drawRooms(kGround);
    storey(2);
    drawRooms(kUpper);
    YaneSelectForm* roofs = openRoofs();
    ASSERT_NE(roofs, nullptr);
    YaneSelectForm& p = *roofs;
    // Around the upper floor 910 out, clockwise and anticlockwise on the screen.
    const std::vector<PlanPoint> ways[] = {{{-910, -910}, {6370, -910}, {6370, 8190}, {-910, 8190}},
                                           {{-910, -910}, {-910, 8190}, {6370, 8190}, {6370, -910}}};
    for (const auto& corners : ways) {
        clickTool(*p.Toolbar1, QStringLiteral("nokiPolygon"));
        for (PlanPoint q : corners)
            click(q.x, q.y);
        click(corners[0].x, corners[0].y);
        clickTool(*p.Toolbar1, QStringLiteral("yosemune"));
        const auto outlines = nodesOf(10, ObjKind::Noki);
        ASSERT_FALSE(outlines.empty());
        EXPECT_GT(CommonETCModule::PolygonArea2(gDrawNode[outlines[0]].Points, gDrawNode[outlines[0]].PointCount), 0);
        // A hip roof over the outline moved out by its 600 overhang.
        EXPECT_EQ(planes(2).size(), 4u * outlines.size());
        EXPECT_EQ(roofAt(2, {2730, 3640}), 1456);   // 3640 in from the short sides, rising 4 in 10
    }
}

TEST_F(AutoRoofTest, TheRoofPlaneToolOnlyStartsInputAndTheFirstPlaneReplacesTheAutomaticRoofsUndoably)
{
    drawRooms(kGround);
    storey(2);
    drawRooms(kUpper);
    YaneSelectForm* roofs = openRoofs();
    ASSERT_NE(roofs, nullptr);
    YaneSelectForm& p = *roofs;
    clickTool(*p.Toolbar1, QStringLiteral("yosemune"));
    storey(1);
    clickTool(*p.Toolbar1, QStringLiteral("yosemune"));
    const auto lower = planes(1), upper = planes(2);
    const auto autoEaves = nodesOf(10, ObjKind::AutoNoki), autoOutlines = nodesOf(10, ObjKind::Noki);
    ASSERT_FALSE(lower.empty());
    ASSERT_EQ(upper.size(), 4u);
    ASSERT_FALSE(autoEaves.empty());
    auto unchanged = [&](const char* when) {
        EXPECT_EQ(planes(1), lower) << when;
        EXPECT_EQ(planes(2), upper) << when;
        EXPECT_EQ(nodesOf(10, ObjKind::AutoNoki), autoEaves) << when;
        EXPECT_EQ(nodesOf(10, ObjKind::Noki), autoOutlines) << when;
    };

    // Pressing 屋根面 (by two corners, then by points) starts the input and
    // takes nothing away, nor does leaving it or an outline given up.
    clickTool(*p.Toolbar1, QStringLiteral("yaneOne"));
    EXPECT_EQ(form->curCmd, 38);
    unchanged("box tool");
    clickTool(*p.ShapeBar, QStringLiteral("yanePoly"));
    EXPECT_EQ(form->curCmd, 39);
    unchanged("polygon tool");
    click(0, 0);
    click(3640, 0, Qt::RightButton);
    clickTool(*p.Toolbar1, QStringLiteral("select"));
    clickTool(*p.Toolbar1, QStringLiteral("yaneOne"));
    EXPECT_EQ(form->curCmd, 39);
    unchanged("again");

    // The user's first roof plane: outline, eave point, direction. The roofs
    // come from the user's input from now on, so the automatic ones of every
    // storey go.
    for (PlanPoint q : {PlanPoint{-910, -910}, PlanPoint{10010, -910}, PlanPoint{10010, 8190}, PlanPoint{-910, 8190}})
        click(q.x, q.y);
    click(-910, -910);
    ASSERT_EQ(form->cmdStep, -1);
    click(4550, 8190);
    move(4550, 3640);
    click(4550, 3640);
    ASSERT_EQ(form->cmdStep, 0);
    const std::vector<int16_t> mine = planes(1);
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(gDrawNode[mine[0]].Generated, 0);
    EXPECT_TRUE(planes(2).empty());
    EXPECT_TRUE(nodesOf(10, ObjKind::AutoNoki).empty());
    EXPECT_TRUE(nodesOf(10, ObjKind::Noki).empty());

    // One undo takes the plane away and gives the automatic roofs back;
    // undoing again puts the plane back in their place.
    rec.undo = true;
    auto undo = [&] { chooseItem("mnuUndo1"); };
    undo();
    unchanged("undone");
    undo();
    EXPECT_EQ(planes(1), mine);
    EXPECT_TRUE(planes(2).empty());
    EXPECT_TRUE(nodesOf(10, ObjKind::AutoNoki).empty());

    // A second plane replaces nothing more; its own undo takes only it away.
    clickTool(*p.ShapeBar, QStringLiteral("yaneBox"));
    EXPECT_EQ(form->curCmd, 38);
    click(0, 0);
    move(3640, 2730);
    click(3640, 2730);
    click(1820, 2730);
    move(1820, 910);
    click(1820, 910);
    ASSERT_EQ(planes(1).size(), 2u);
    undo();
    EXPECT_EQ(planes(1), mine);
    EXPECT_TRUE(nodesOf(10, ObjKind::AutoNoki).empty());
    EXPECT_TRUE(ui->msgBoxPrompts().isEmpty());
}

// A courtyard house drawn as the user draws it, four rooms by box round the
// courtyard: 自動屋根伏せ roofs the ring of rooms and leaves the courtyard open
// to the sky, the ring's planes meeting in hips at its outer corners and in
// valleys at the courtyard's; the rebuild before the 3D build makes the same
// roof, whose slabs are closed solids and none of whose faces (nor any other
// above the ground) covers the courtyard.
TEST_F(AutoRoofTest, ACourtyardHouseIsRoofedRoundItsCourtyardAndStaysOpenToTheSky)
{
    drawRooms(kRing);
    ASSERT_EQ(nodesOf(1, ObjKind::Room).size(), 4u);
    YaneSelectForm* roofs = openRoofs();
    ASSERT_NE(roofs, nullptr);
    YaneSelectForm& p = *roofs;
    clickTool(*p.Toolbar1, QStringLiteral("yosemune"));

    const PlanPoint centre{4550, 3640};
    auto checkRoof = [&](const char* when) {
        SCOPED_TRACE(when);
        // Four planes rising from the outer eaves, four from the courtyard's.
        const auto roof = planes(1);
        EXPECT_EQ(roof.size(), 8u);
        for (int16_t n : roof)
            EXPECT_DOUBLE_EQ(gYaneRec[gDrawNode[n].RecIndex].Pitch, 0.4) << "no gable";
        // Open over the courtyard, up to its eaves 600 in from its walls.
        for (int32_t y = 2490; y <= 4790; y += 230)
            for (int32_t x = 3400; x <= 5700; x += 230)
                EXPECT_EQ(YaneModule::FindUpperYaneAt({x, y}, 1), -1) << "a plane over " << x << ", " << y;
        // Every point of the rooms is under the roof.
        for (const Box& b : kRing)
            for (int32_t y = b.y1; y <= b.y2; y += 455)
                for (int32_t x = b.x1; x <= b.x2; x += 455)
                    EXPECT_NE(YaneModule::FindUpperYaneAt({x, y}, 1), -1) << "no plane over " << x << ", " << y;
        // Ridges along the middle of each wing, hips from the outer corners,
        // valleys from the courtyard's corners: 4 in 10 from the nearest wall.
        EXPECT_EQ(roofAt(1, {4550, 910}), 364);
        EXPECT_EQ(roofAt(1, {1365, 3640}), 546);
        EXPECT_EQ(roofAt(1, {800, 800}), 320);     // by the outer corner's hip
        EXPECT_EQ(roofAt(1, {2000, 1500}), 292);   // by the courtyard corner's valley
        EXPECT_EQ(roofAt(1, {2300, 1200}), 248);
        // Planes meeting along a join agree on its heights.
        for (int16_t n : roof) {
            const DrawNode& d = gDrawNode[n];
            for (int i = 0; i < d.PointCount; ++i) {
                const PlanPoint a = d.Points[i], b = d.Points[(i + 1) % d.PointCount];
                for (double t : {0.0, 0.25, 0.5, 0.75}) {
                    const PlanPoint m{int32_t(std::lround(a.x + t * (b.x - a.x))), int32_t(std::lround(a.y + t * (b.y - a.y)))};
                    const int32_t h = YaneModule::GetYanePlaneHeightAt(n, m);
                    for (int16_t o = Make3DModule::FindYaneAtPoint(Drawlinks[10].First, m, 1, -5, 0); o != -1;
                         o = Make3DModule::FindYaneAtPoint(gDrawNode[o].Next, m, 1, -5, 0))
                        EXPECT_LE(std::abs(YaneModule::GetYanePlaneHeightAt(o, m) - h), 2)
                            << "planes " << n << " and " << o << " at " << m.x << ", " << m.y;
                }
            }
        }
    };
    checkRoof("roof palette");
    EXPECT_TRUE(ui->msgBoxPrompts().isEmpty());

    // The 3D model, built as the perspective and elevation windows build it.
    Make3DModule::InstallBuildDriver();
    TDClass driver;
    int16_t all = 0;
    driver.Make3DAllData(all);
    checkRoof("rebuild");
    ASSERT_GT(gTDFaceCount, gTDRenderFirst);
    for (int16_t n : planes(1)) {
        const std::vector<int32_t> slab = ModelCheck::FacesOf(n, {14, 15, 16});
        ASSERT_FALSE(slab.empty()) << "plane " << n;
        EXPECT_EQ(ModelCheck::Text(ModelCheck::CheckClosedSolid(slab, false)), "") << "plane " << n;
    }
    // Nothing above the ground covers the courtyard's centre.
    for (int32_t f = gTDRenderFirst; f < gTDFaceCount; ++f) {
        const TDFace& face = gTDFace[f];
        bool in = false;
        int32_t top = INT32_MIN;
        for (int k = 0, j = face.VertexMax - 1; k < face.VertexMax; j = k++) {
            const TDVertex& a = gTDVertex[face.Vertex[k]];
            const TDVertex& b = gTDVertex[face.Vertex[j]];
            top = std::max(top, a.Height);
            if ((a.Y > centre.y) != (b.Y > centre.y)
                && centre.x < double(b.X - a.X) * (centre.y - a.Y) / double(b.Y - a.Y) + a.X)
                in = !in;
        }
        if (in)
            EXPECT_LE(top, 0) << "face " << f << " (mark " << face.Mark << ") over the courtyard, up to " << top;
    }
}

