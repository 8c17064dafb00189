// The roof tools of the plan window started from the roof palette and the
// toolbar: the dispatch, eaves input with the palette's values, the roof
// selection's palette, rebuilding the storey's roofs and the automatic
// eaves made ordinary.
#include <algorithm>

#include "editing/palette_fixture.h"

#include "elements/structure/roofs/yane_module.h"
#include "plan/model/design_outline.h"
#include "app/palettes/yane_palette.h"
#include "plan/model/drawing_file_sections.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/storey_levels.h"
#include "plan/derived/rebuild.h"
#include "platform/ui/controls.h"
#include "support/user_input.h"

class RoofStartersTest : public PaletteTest {
protected:
    void SetUp() override
    {
        PaletteTest::SetUp();
        savedGaiyou = gGaiyou;
        savedAuto = gAutoYane;
        gAutoYane = 1;
        gKeraba = 0;
    }
    void TearDown() override
    {
        gGaiyou = savedGaiyou;
        gAutoYane = savedAuto;
        gKeraba = 0;
        PaletteTest::TearDown();
    }
    YaneSelectForm& open() { return openPalette<YaneSelectForm>("kInputYane"); }
    int16_t room(int16_t storey, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
    {
        return add(storey, ObjKind::Room, 0, {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}});
    }
    // An eaves outline of the user's, with its record.
    int16_t userNoki(int16_t storey, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
    {
        const int16_t n = add(10, ObjKind::Noki, storey, {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}});
        const int16_t r = FileIOModule::AllocNokiRec();
        gNokiRec[r] = NokiRec{n, 3000, 3.0f, 450, 0};
        gDrawNode[n].RecIndex = r;
        return n;
    }
    static int count(int16_t kind, int16_t storey, bool gray)
    {
        int c = 0;
        for (int16_t n : nodesOf(10, kind))
            if (gDrawNode[n].Code == storey && (gDrawNode[n].Generated != 0) == gray)
                ++c;
        return c;
    }

    GaiyouRec savedGaiyou;
    int16_t savedAuto = 1;
};

TEST_F(RoofStartersTest, RoofButtonStartsThePalettesToolAndShowsIt)
{
    YaneSelectForm& p = open();   // a fresh palette: the gable setting
    EXPECT_EQ(form->curCmd, 15);
    struct Case {
        const char* key;
        int16_t cmd;
    };
    // Each tool is left down in a palette out of sight (its press set without
    // its click, so only the roof button can start the command).
    const Case cases[] = {{"select", 10}, {"douma", 14}, {"kEntotu", 23}, {"kMado", 24}, {"tuma", 15}};
    for (const Case& c : cases) {
        p.Toolbar1->Buttons(QString::fromLatin1(c.key)).setValue(platform::tbrPressed);
        p.hide();
        clickToolKey("kInputYane");
        EXPECT_EQ(form->curCmd, c.cmd) << c.key;
        EXPECT_TRUE(p.isVisible()) << c.key;
        EXPECT_EQ(YaneSelectForm::existing(), &p) << c.key;
    }
    // A tool that names no command leaves the running one.
    p.Toolbar1->Buttons(QStringLiteral("nokiBox")).setValue(platform::tbrPressed);
    p.hide();
    clickToolKey("kInputYane");
    EXPECT_EQ(form->curCmd, 15);
    EXPECT_TRUE(p.isVisible());
}

TEST_F(RoofStartersTest, EavesInputClearsTheAutomaticRoofsOfEveryStoreyAndKeepsTheUsersOwn)
{
    room(1, 0, 0, 7280, 5460);
    room(2, 0, 0, 3640, 3640);
    const int16_t mine = userNoki(2, 5000, 5000, 9000, 8000);
    YaneSelectForm& p = open();   // prepares the automatic outlines
    ASSERT_GT(count(ObjKind::AutoNoki, 1, true), 0);
    ASSERT_GT(count(ObjKind::AutoNoki, 2, true), 0);
    ASSERT_GT(count(ObjKind::Noki, 1, true), 0);
    CommonVozurModule::RebuildRoofGroup(1);
    ASSERT_GT(count(ObjKind::YanePlane, 1, true), 0);

    // The tool starts the input; the first outline drawn clears.
    clickTool(*p.Toolbar1, QStringLiteral("nokiBox"));
    EXPECT_EQ(form->curCmd, 28);
    EXPECT_GT(count(ObjKind::YanePlane, 1, true), 0);
    click(910, 910);
    move(4550, 3640);
    click(4550, 3640);
    const std::vector<int16_t> drawn = nodesOf(10, ObjKind::Noki);
    ASSERT_EQ(drawn.size(), 2u);
    for (int16_t s : {1, 2, 3}) {
        EXPECT_EQ(count(ObjKind::AutoNoki, s, true), 0) << s;
        EXPECT_EQ(count(ObjKind::Noki, s, true), 0) << s;
        EXPECT_EQ(count(ObjKind::YanePlane, s, true), 0) << s;
    }
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), mine), drawn.end());
    EXPECT_EQ(gNokiRec[gDrawNode[mine].RecIndex].NokiHeight, 3000);
}

TEST_F(RoofStartersTest, NewEavesOutlineTakesThePalettesValues)
{
    YaneSelectForm& p = open();
    clickTool(*p.Toolbar1, QStringLiteral("nokiBox"));
    click(910, 910);
    move(4550, 3640);
    click(4550, 3640);
    auto outlines = nodesOf(10, ObjKind::Noki);
    ASSERT_EQ(outlines.size(), 1u);
    DrawNode& d = gDrawNode[outlines[0]];
    EXPECT_EQ(d.Kind, ObjKind::Noki);
    EXPECT_EQ(d.Code, 1);
    EXPECT_EQ(pointsOf(outlines[0]), (std::vector<PlanPoint>{{910, 910}, {4550, 910}, {4550, 3640}, {910, 3640}}));
    NokiRec rec = gNokiRec[d.RecIndex];
    EXPECT_EQ(rec.Owner, outlines[0]);
    EXPECT_EQ(rec.NokiHeight, 3400);
    EXPECT_EQ(rec.Pitch, 4.0f);
    EXPECT_EQ(rec.Overhang, 600);
    EXPECT_EQ(rec.PassValue, 0);

    // No roof of its own, level soffit, edited values; by polygon.
    EXPECT_USER_CLICK(p.MakeYane);
    EXPECT_USER_CLICK(p.NokiSuihei);
    p.NokiHeight->setText(QStringLiteral("3500.5"));
    p.NokiKoubai->setText(QStringLiteral("2.5"));
    p.NokiDe->setText(QStringLiteral("455"));
    clickTool(*p.Toolbar1, QStringLiteral("nokiPolygon"));
    click(0, 0);
    click(1820, 0);
    click(1820, 1820);
    click(0, 0);
    outlines = nodesOf(10, ObjKind::Noki);
    ASSERT_EQ(outlines.size(), 2u);
    rec = gNokiRec[gDrawNode[outlines[0]].RecIndex];
    EXPECT_EQ(rec.NokiHeight, 3500);   // half to even
    EXPECT_EQ(rec.Pitch, 2.5f);
    EXPECT_EQ(rec.Overhang, -455);
    EXPECT_EQ(rec.PassValue, -1);
}

TEST_F(RoofStartersTest, ChangeYaneOpensThePaletteOnTheSelectedPlane)
{
    struct Case {
        int16_t storey;
        int32_t base;
        double pitch;
        int16_t soffit;
        const char* height;
        const char* koubai;
    };
    const Case cases[] = {{1, 0, 0.4, 0, "3400", "4"}, {2, 250, 0.35, -1, "6450", "3.5"}};
    YaneSelectForm& palette = open();
    clickTool(*palette.Toolbar1, QStringLiteral("select"));
    for (const Case& c : cases) {
        chooseStorey(c.storey);
        const int16_t n = add(10, ObjKind::YanePlane, c.storey, {{0, 0}, {3640, 0}, {3640, 2730}});
        const int16_t r = FileIOModule::AllocYaneRec();
        gYaneRec[r].Owner = n;
        gYaneRec[r].BaseHeight = c.base;
        gYaneRec[r].Pitch = c.pitch;
        gYaneRec[r].Value1 = c.soffit;
        gDrawNode[n].RecIndex = r;
        click(2730, 910);   // inside the plane, with the palette's select tool
        YaneSelectForm* p = YaneSelectForm::existing();
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->isVisible());
        EXPECT_EQ(p->GetChangeMode(), 2);
        EXPECT_EQ(p->ShownPanel(), 6);
        EXPECT_EQ(form->selectNode, n);
        EXPECT_EQ(p->YaneHeight->Text(), QString::fromLatin1(c.height)) << c.storey;
        EXPECT_EQ(p->YaneKoubai->Text(), QString::fromLatin1(c.koubai)) << c.storey;
        EXPECT_EQ(p->YaneSuihei->Value() != 0, c.soffit != 0) << c.storey;
    }
}

TEST_F(RoofStartersTest, AutomaticEavesBecomeOrdinaryWithDefaultRecordsOnTheCurrentStoreyOnly)
{
    room(1, 0, 0, 7280, 5460);
    room(2, 0, 0, 3640, 3640);
    const int16_t mine = userNoki(3, 10000, 0, 12000, 2000);   // another storey's own outline
    const NokiRec kept = gNokiRec[gDrawNode[mine].RecIndex];
    YaneModule::PrepareNokiOutlines();
    CommonVozurModule::RebuildRoofGroup(1);
    CommonVozurModule::RebuildRoofGroup(2);
    ASSERT_GT(count(ObjKind::YanePlane, 1, true), 0);
    const int planes2 = count(ObjKind::YanePlane, 2, true);
    const int gray2 = count(ObjKind::Noki, 2, true);
    // A stale record on the free list must not leak into the new ones.
    const int16_t stale = FileIOModule::AllocNokiRec();
    gNokiRec[stale] = NokiRec{0, 1, 9.0f, 9, -1};
    CommonETCModule::FreeKindRecord(0, stale, ObjKind::Noki);

    YaneSelectForm& p = open();
    clickTool(*p.Toolbar1, QStringLiteral("select"));
    EXPECT_USER_CLICK(p.NokiToNokiButton);
    EXPECT_EQ(count(ObjKind::Noki, 1, true), 0);
    EXPECT_EQ(count(ObjKind::YanePlane, 1, true), 0);
    EXPECT_EQ(count(ObjKind::YanePlane, 2, true), planes2);
    EXPECT_EQ(count(ObjKind::Noki, 2, true), gray2);
    EXPECT_EQ(gNokiRec[gDrawNode[mine].RecIndex], kept);
    int made = 0;
    for (int16_t n : nodesOf(10, ObjKind::Noki)) {
        if (gDrawNode[n].Code != 1 || n == mine)
            continue;
        ++made;
        const NokiRec& r = gNokiRec[gDrawNode[n].RecIndex];
        EXPECT_EQ(r.Owner, n);
        EXPECT_EQ(r.NokiHeight, 3400);
        EXPECT_EQ(r.Pitch, 4.0f);
        EXPECT_EQ(r.Overhang, 600);
        EXPECT_EQ(r.PassValue, 0);
    }
    EXPECT_GE(made, 1);
}

TEST_F(RoofStartersTest, RebuildingTheStoreysRoofsNeedsRoomsAndAStoreyOneToThree)
{
    userNoki(1, 0, 0, 7280, 5460);
    YaneSelectForm& p = open();
    clickTool(*p.Toolbar1, QStringLiteral("select"));
    clickTool(*p.Toolbar1, QStringLiteral("yosemune"));   // no rooms: nothing built
    EXPECT_EQ(count(ObjKind::YanePlane, 1, false) + count(ObjKind::YanePlane, 1, true), 0);
    EXPECT_EQ(form->curCmd, 10);

    room(1, 0, 0, 7280, 5460);
    clickTool(*p.Toolbar1, QStringLiteral("yosemune"));
    EXPECT_GT(count(ObjKind::YanePlane, 1, false) + count(ObjKind::YanePlane, 1, true), 0);
    EXPECT_EQ(form->curCmd, 10);

    // A dormer off every roof plane does not stay bound to nothing.
    const int16_t dormer = add(12, ObjKind::Douma, 1, {{20000, 20000}, {21000, 20000}});
    gDrawNode[dormer].RecIndex = FileIOModule::AllocDoumaRec();
    clickTool(*p.Toolbar1, QStringLiteral("yosemune"));
    EXPECT_TRUE(nodesOf(12, ObjKind::Douma).empty());

    form->curKai = 4;   // no storey button reaches it
    rec.calls.clear();
    clickTool(*p.Toolbar1, QStringLiteral("yosemune"));
    EXPECT_TRUE(rec.calls.isEmpty());   // no redraw
    form->curKai = 1;
}

TEST_F(RoofStartersTest, FasciaAndGuttersAreLaidOnTheStoreysRoofsOnlyWhenItHasRooms)
{
    userNoki(1, 0, 0, 8000, 5000);
    // Gable ends on the short sides, where the fascia go.
    for (const auto& [a, b] : {std::pair{PlanPoint{8000, 0}, PlanPoint{8000, 5000}},
                               std::pair{PlanPoint{0, 5000}, PlanPoint{0, 0}}}) {
        const int16_t n = add(10, ObjKind::YaneLine, 1, {a, b});
        const int16_t r = FileIOModule::AllocYaneLineRec();
        gYaneLineRec[r] = YaneLineRec{};
        gYaneLineRec[r].Owner = n;
        gYaneLineRec[r].LineType = 1;
        gYaneLineRec[r].Value1 = 300;
        gDrawNode[n].RecIndex = r;
    }
    auto lines = [](int16_t state) {
        int c = 0;
        for (int16_t n : nodesOf(10, ObjKind::YaneLine))
            if (gDrawNode[n].Code == 1 && gYaneLineRec[gDrawNode[n].RecIndex].LineType == state)
                ++c;
        return c;
    };
    gHafuSetting = QStringLiteral("破風");
    gToiSetting = QStringLiteral("樋");
    YaneSelectForm& p = open();
    clickTool(*p.Toolbar1, QStringLiteral("select"));
    // No control runs the fascia and gutter layout: their handlers are run.
    form->CmdAutoHahu();   // no rooms yet
    EXPECT_EQ(lines(2), 0);
    room(1, 0, 0, 8000, 5000);
    clickTool(*p.Toolbar1, QStringLiteral("yosemune"));
    form->CmdAutoHahu();
    EXPECT_GT(lines(2), 0);
    EXPECT_EQ(lines(3), 0);
    form->CmdAutoToi();
    EXPECT_GT(lines(3), 0);
    EXPECT_EQ(form->curCmd, 10);
    gHafuSetting.clear();
    gToiSetting.clear();
}

// A click selects a lone plane before the change starts; a selection led by
// another kind reaches the change only from code (a point-height change).
TEST_F(RoofStartersTest, ChangeYaneHandlerLeavesThePaletteAloneWhenTheFirstSelectedIsNoRoofPlane)
{
    YaneSelectForm& p = open();
    clickTool(*p.Toolbar1, QStringLiteral("select"));
    const int16_t outline = userNoki(1, 0, 0, 3640, 2730);
    // Plane records exist at the outline's record index too.
    for (int i = 0; i <= gDrawNode[outline].RecIndex; ++i)
        FileIOModule::AllocYaneRec();
    ASSERT_NE(gYaneRec.find(gDrawNode[outline].RecIndex), nullptr);
    p.YaneHeight->setText(QStringLiteral("1234"));
    form->SetSelect(outline, -1);
    form->CmdChangeYane();
    EXPECT_EQ(p.GetChangeMode(), 0);
    EXPECT_EQ(p.YaneHeight->Text(), QStringLiteral("1234"));
}

// ---- one roof plane by two corners or by points ------------------------------------------

namespace {
// The plane's height at a plan point, from its equation a*x + b*h + c*y + d = 0.
double planeHeight(const YanePlaneRec& r, PlanPoint p)
{
    return -(r.PlaneA * p.x + r.PlaneC * p.y + r.PlaneD) / r.PlaneB;
}
} // namespace

class RoofPlaneInputTest : public RoofStartersTest {
protected:
    // The palette's roof-plane tool with the outline given by two corners
    // (box) or by points, and the plane's height and pitch typed in.
    YaneSelectForm& start(bool box)
    {
        YaneSelectForm& p = open();
        clickTool(*p.Toolbar1, QStringLiteral("yaneOne"));
        clickTool(*p.ShapeBar, box ? QStringLiteral("yaneBox") : QStringLiteral("yanePoly"));
        EXPECT_EQ(form->curCmd, box ? 38 : 39);
        p.YaneHeight->setText(QStringLiteral("5000"));
        p.YaneKoubai->setText(QStringLiteral("4"));
        return p;
    }
    void at(int32_t x, int32_t y, Qt::MouseButton b = Qt::LeftButton)
    {
        move(x, y);
        click(x, y, b);
    }
    // The one plane made, its eave through (1820, 2730) at the palette's
    // height, its slope towards y = 0.
    void expectPlane(const std::vector<PlanPoint>& outline)
    {
        const auto planes = nodesOf(10, ObjKind::YanePlane);
        ASSERT_EQ(planes.size(), 1u);
        const DrawNode& d = gDrawNode[planes[0]];
        EXPECT_EQ(d.Code, 1);
        std::vector<PlanPoint> pts = pointsOf(planes[0]);
        std::vector<PlanPoint> want = outline;
        const auto less = [](PlanPoint a, PlanPoint b) { return std::pair(a.x, a.y) < std::pair(b.x, b.y); };
        std::sort(pts.begin(), pts.end(), less);
        std::sort(want.begin(), want.end(), less);
        EXPECT_EQ(pts, want);
        const YanePlaneRec& r = gYaneRec[d.RecIndex];
        EXPECT_EQ(r.Owner, planes[0]);
        EXPECT_EQ(r.EaveStart, (PlanPoint{1820, 2730}));
        EXPECT_EQ(r.BaseHeight, 5000 - CommonETCModule::GetFloorLevel(1));
        EXPECT_DOUBLE_EQ(r.Pitch, 0.4);
        // Level along the eave, sloping by the pitch towards the direction point.
        EXPECT_NEAR(planeHeight(r, {1820, 2730}), r.BaseHeight, 1);
        EXPECT_NEAR(planeHeight(r, {0, 2730}), r.BaseHeight, 1);
        EXPECT_NEAR(std::abs(planeHeight(r, {1820, 0}) - r.BaseHeight), 0.4 * 2730, 1);
        // The outline's feedback is gone and the next outline can start.
        EXPECT_EQ(form->cmdStep, 0);
        EXPECT_FALSE(form->mainCanvas->hasOverlay(QStringLiteral("LineShape"), 1));
    }
};

TEST_F(RoofPlaneInputTest, ByTwoCornersThenTheEavePointAndTheDirection)
{
    start(true);
    at(0, 0);
    at(3640, 2730);
    ASSERT_EQ(form->cmdStep, 2);
    EXPECT_TRUE(nodesOf(10, ObjKind::YanePlane).empty());
    EXPECT_TRUE(form->mainCanvas->OverlayLineItem(QStringLiteral("LineShape"), 3).Visible);

    at(1820, 2730);
    ASSERT_EQ(form->cmdStep, 3);
    // The direction may not be the eave point itself.
    const int before = beeps();
    at(1820, 2730);
    EXPECT_EQ(beeps(), before + 1);
    EXPECT_EQ(form->cmdStep, 3);
    // A right click asks for the eave point again.
    at(910, 910, Qt::RightButton);
    ASSERT_EQ(form->cmdStep, 2);
    at(1820, 2730);
    at(1820, 910);
    expectPlane({{0, 0}, {3640, 0}, {3640, 2730}, {0, 2730}});
}

TEST_F(RoofPlaneInputTest, ByPointsThenTheEavePointAndTheDirection)
{
    start(false);
    for (const PlanPoint p : {PlanPoint{0, 0}, PlanPoint{3640, 0}, PlanPoint{3640, 2730}, PlanPoint{0, 2730}})
        at(p.x, p.y);
    at(0, 0);
    ASSERT_EQ(form->cmdStep, -1);
    EXPECT_TRUE(nodesOf(10, ObjKind::YanePlane).empty());
    EXPECT_TRUE(form->mainCanvas->OverlayLineItem(QStringLiteral("LineShape"), 3).Visible);
    // A right click opens the outline again; closing it asks for the eave.
    at(910, 910, Qt::RightButton);
    ASSERT_EQ(form->cmdStep, 4);
    at(0, 0);
    ASSERT_EQ(form->cmdStep, -1);

    at(1820, 2730);
    ASSERT_EQ(form->cmdStep, -2);
    at(1820, 910, Qt::RightButton);
    ASSERT_EQ(form->cmdStep, -1);
    at(1820, 2730);
    at(1820, 910);
    expectPlane({{0, 0}, {3640, 0}, {3640, 2730}, {0, 2730}});
}
