// Doors and windows placed on a room edge with the mouse: one click at the
// palette's width or two points, then the side they open to.
#include <cmath>

#include <QTemporaryDir>

#include "canvas_input_fixture.h"

#include "app/app_globals.h"
#include "plan/model/design_outline.h"
#include "elements/fittings/estimate_db.h"
#include "elements/fittings/tategu_module.h"
#include "elements/fittings/tategu_select_form.h"
#include "app/editing/edit_tategu.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/drawing_reset.h"
#include "platform/draw/picturebox.h"
#include "platform/sys/database.h"
#include "platform/ui/menu.h"

class FittingInputTest : public CanvasInputTest {
protected:
    void SetUp() override
    {
        CanvasInputTest::SetUp();
        FileIOModule::InitDrawingData();
        gGridPitch = 10;
        gModule = 10;
        gMasterDBPath.clear();
        gKabeAtu = {120, 60};
        gTateguWModify = 0;
        gCurTategu.TypeCode = 0;
        gCurTategu.PanelCount = 2;
        gCurTategu.Width = 600;
        form->ZoomToRect({-1000, -1500}, {5000, 3500});
        // The room whose lower edge (y = 0) takes the fittings.
        form->CmdInputRoomBox();
        click(0, 0);
        move(4000, 2000);
        click(4000, 2000);
        form->CmdInputTategu();
    }
    void TearDown() override
    {
        gTateguWModify = 0;
        form->CancelCommand(0);
        CanvasInputTest::TearDown();
    }
    // The palette's width choice: a width means one click, as the palette says.
    void chooseWidth(int16_t w)
    {
        TateguHost().SetTateguInputMode(0);
        TateguHost().SetCurTateguWidth(w);
    }
    std::vector<int16_t> fittings() const { return nodesOf(form->GetTateguType(), ObjKind::Tategu); }
    // The fitting the last click made (the list takes new ones first).
    int16_t newest() const
    {
        const auto f = fittings();
        return f.empty() ? int16_t(-1) : f.front();
    }
    // A pointer beside the placed fitting: along 1 past the midpoint toward
    // the second point, side 1 to the left of the line from the first.
    PlanPoint beside(int along, int side) const
    {
        const PlanPoint s = form->inputPt1, e = form->inputPt2;
        const double len = std::hypot(double(e.x - s.x), double(e.y - s.y));
        const double ux = (e.x - s.x) / len, uy = (e.y - s.y) / len;
        const double mx = (s.x + e.x) / 2.0, my = (s.y + e.y) / 2.0;
        return {int32_t(std::lround(mx + along * len / 4 - side * 300 * uy)),
                int32_t(std::lround(my + along * len / 4 + side * 300 * ux))};
    }
};

TEST_F(FittingInputTest, OneClickOccupiesTheWidthPlusTheWallUnlessTheKindOrSwitchSaysOtherwise)
{
    struct Case {
        int16_t kind;
        int16_t wmodify;
        int32_t length;
    } cases[] = {{0, 0, 720}, {0, 1, 600}, {3, 0, 600}};
    for (const Case& c : cases) {
        gTateguWModify = c.wmodify;
        gCurTategu.TypeCode = c.kind;
        chooseWidth(600);
        ASSERT_EQ(form->cmdStep, 0);
        // Kind 3 is offered only where an end meets the edge's corner.
        const double x = c.kind == 3 ? 300 : 2000;
        move(x, 20);
        ASSERT_TRUE(form->mainCanvas->OverlayLineItem(QStringLiteral("LineShape"), 0).Visible) << c.kind;
        click(x, 20);
        ASSERT_EQ(form->cmdStep, 1);
        const PlanPoint p = beside(1, 1);
        move(p.x, p.y);
        click(p.x, p.y);
        ASSERT_NE(newest(), -1);
        const DrawNode& d = gDrawNode[newest()];
        EXPECT_EQ(d.Points[0].y, 0);
        EXPECT_EQ(d.Points[1].y, 0);
        EXPECT_EQ(std::abs(d.Points[1].x - d.Points[0].x), c.length) << "kind " << c.kind << " wm " << c.wmodify;
        EXPECT_EQ(gTateguRec[d.RecIndex].Width, 600);
        EXPECT_EQ(gTateguRec[d.RecIndex].TypeCode, c.kind);
        EXPECT_EQ(form->cmdStep, 0);
    }
}

TEST_F(FittingInputTest, TheOutlinesFrameMaterialMarksANewFitting)
{
    gTateguWModify = 0;
    gCurTategu.TypeCode = 0;
    for (const bool kenzai : {true, false}) {
        gGaiyou.Tategu[0] = kenzai ? 0 : -1;
        gGaiyou.Tategu[1] = kenzai ? -1 : 0;
        chooseWidth(600);
        move(2000, 20);
        click(2000, 20);
        const PlanPoint p = beside(1, 1);
        move(p.x, p.y);
        click(p.x, p.y);
        ASSERT_NE(newest(), -1);
        EXPECT_EQ(gTateguRec[gDrawNode[newest()].RecIndex].Options & TateguModule::kFlagKenzai,
                  kenzai ? TateguModule::kFlagKenzai : 0)
            << kenzai;
    }
}

TEST_F(FittingInputTest, ThePointerChoosesTheCodeAndTheClickStoresItForUndo)
{
    chooseWidth(600);
    const struct {
        int along, side;
        int16_t code;
    } table[] = {{1, 1, 0}, {1, -1, 3}, {-1, 1, 1}, {-1, -1, 2}};
    for (const auto& t : table) {
        move(2000, 10);
        click(2000, 10);
        ASSERT_EQ(form->cmdStep, 1);
        // Across the line and back, past the midpoint and back: the code follows.
        for (const auto& u : table) {
            const PlanPoint p = beside(u.along, u.side);
            move(p.x, p.y);
            EXPECT_EQ(form->tateguPlace, u.code);
        }
        const PlanPoint p = beside(t.along, t.side);
        move(p.x, p.y);
        click(p.x, p.y);
        const int16_t n = newest();
        EXPECT_EQ(gDrawNode[n].Code, t.code);
        EXPECT_EQ(UndoModule::gUndoState, 1);
        ASSERT_GE(UndoModule::gUndoCount, 1);
        EXPECT_EQ(UndoModule::gUndoNodes[0], n);
    }
    EXPECT_EQ(fittings().size(), 4u);
}

TEST_F(FittingInputTest, TwoPointsGiveTheWidthAndAChosenWidthStretchesThemAboutTheMiddle)
{
    struct Case {
        int16_t kind;
        int16_t wmodify;
        int16_t width;
    } cases[] = {{0, 0, 910}, {3, 0, 970}, {0, 1, 1030}};
    for (const Case& c : cases) {
        gTateguWModify = c.wmodify;
        gCurTategu.TypeCode = c.kind;
        form->CmdInputTategu();
        ASSERT_EQ(form->cmdStep, 2);
        move(1000, 15);
        click(1000, 15);
        ASSERT_EQ(form->cmdStep, 3);
        move(2030, -15);
        click(2030, -15);
        ASSERT_EQ(form->cmdStep, 1);
        EXPECT_EQ(gCurTategu.Width, c.width) << c.kind;
        // The width list stays open: 1200 re-centres the fitting.
        if (c.kind == 0 && c.wmodify == 0) {
            TateguHost().SetCurTateguWidth(1200);
            EXPECT_EQ(form->cmdStep, 1);
            EXPECT_EQ(std::abs(form->inputPt2.x - form->inputPt1.x), 1320);
            EXPECT_EQ((form->inputPt1.x + form->inputPt2.x) / 2, 1515);
        }
        click(1500, 300);
        const DrawNode& d = gDrawNode[newest()];
        EXPECT_EQ(gTateguRec[d.RecIndex].Width, c.kind == 0 && c.wmodify == 0 ? 1200 : c.width);
        EXPECT_EQ(form->cmdStep, 2);
    }
}

TEST_F(FittingInputTest, RightClicksStepBackAndEqualPointsOrNoEdgeDoNothing)
{
    // Two-point mode: away from every edge the first click does nothing.
    move(2000, 1000);
    click(2000, 1000);
    EXPECT_EQ(form->cmdStep, 2);
    move(1000, 0);
    click(1000, 0);
    click(1000, 0);   // same point again
    EXPECT_EQ(form->cmdStep, 3);
    move(2000, 0);
    click(2000, 0);
    ASSERT_EQ(form->cmdStep, 1);
    click(2000, 300, Qt::RightButton);
    EXPECT_EQ(form->cmdStep, 3);
    EXPECT_TRUE(form->mainCanvas->OverlayLineItem(QStringLiteral("LineShape"), 0).Visible);
    click(2000, 0, Qt::RightButton);
    EXPECT_EQ(form->cmdStep, 2);
    EXPECT_TRUE(fittings().empty());
    // Fixed width: a right click while choosing the side drops the placement.
    chooseWidth(600);
    move(2000, 0);
    click(2000, 0);
    ASSERT_EQ(form->cmdStep, 1);
    click(2000, 300, Qt::RightButton);
    EXPECT_EQ(form->cmdStep, 0);
    EXPECT_TRUE(fittings().empty());
}

TEST_F(FittingInputTest, ALeafCountChangeRedrawsThePreviewAndErasingRestoresThePixels)
{
    chooseWidth(1600);
    move(2000, 0);
    const QImage before = form->mainCanvas->Image().copy();
    click(2000, 0);
    ASSERT_EQ(form->cmdStep, 1);
    const QImage twoLeaves = form->mainCanvas->Image().copy();
    EXPECT_NE(twoLeaves, before);
    TateguHost().SetCurTateguMaisu(4);
    EXPECT_EQ(gCurTategu.PanelCount, 4);
    const QImage fourLeaves = form->mainCanvas->Image().copy();
    EXPECT_NE(fourLeaves, twoLeaves);
    EXPECT_NE(fourLeaves, before);
    click(2000, 300, Qt::RightButton);
    EXPECT_EQ(form->mainCanvas->Image(), before);
}

TEST_F(FittingInputTest, EachModeShowsItsGuidance)
{
    move(2000, 1000);
    EXPECT_EQ(form->GuideText(5), QStringLiteral("建具：種類などを設定後、建具の幅と方向を指定してください"));
    chooseWidth(600);
    move(2000, 1000);
    EXPECT_EQ(form->GuideText(5), QStringLiteral("建具：種類などを設定後、壁の上をクリックし方向を指定してください"));
}

TEST_F(FittingInputTest, AnOddWidthSnapsCandidatesHalfItsLengthAway)
{
    // 1031 on the edge: candidates at t ± 515; the nearer one is the first point.
    gTateguWModify = 1;
    gGridPitch = 100;
    gModule = 100;
    chooseWidth(1031);
    move(2000, 0);
    ASSERT_EQ(form->cmdStep, 0);
    // 2000 - 515 = 1485 snaps to 1500 (15 away), 2515 to 2500 (15 away): a tie
    // takes the lower one.
    EXPECT_EQ(form->inputPt1, (PlanPoint{1500, 0}));
    EXPECT_EQ(form->inputPt2, (PlanPoint{2531, 0}));
}

TEST_F(FittingInputTest, TwoPointsTooFarApartForTheWidthFieldBeepAndWaitForAnotherSecondPoint)
{
    // A long room: 40 m of lower edge.
    form->ZoomToRect({-2000, -20000}, {42000, 20000});
    form->CmdInputRoomBox();
    click(0, -10000);
    move(40000, -5000);
    click(40000, -5000);
    form->CmdInputTategu();
    move(1000, -10000);
    click(1000, -10000);
    ASSERT_EQ(form->cmdStep, 3);
    const int before = beeps();
    // 34000 less the wall is beyond 32767 mm.
    move(35000, -10000);
    click(35000, -10000);
    EXPECT_EQ(beeps(), before + 1);
    EXPECT_EQ(form->cmdStep, 3);
    EXPECT_EQ(gCurTategu.Width, 600);
    // A nearer second point is still taken.
    move(31000, -10000);
    click(31000, -10000);
    EXPECT_EQ(form->cmdStep, 1);
    // The points land on the pixels nearest the pointer at this scale.
    EXPECT_EQ(gCurTategu.Width, CommonModule::Distance(form->inputPt1, form->inputPt2) - 120);
    EXPECT_NEAR(gCurTategu.Width, 30000 - 120, 100);
}

TEST_F(FittingInputTest, PaletteSettersKeepTheRunningInputConsistent)
{
    // Step 3 (second point) back to one-click mode: the line and mark go.
    move(1000, 0);
    click(1000, 0);
    ASSERT_EQ(form->cmdStep, 3);
    TateguHost().SetTateguInputMode(0);
    EXPECT_EQ(form->cmdStep, 0);
    EXPECT_FALSE(form->mainCanvas->OverlayLineItem(QStringLiteral("LineShape"), 0).Visible);
    EXPECT_FALSE(form->mainCanvas->Shape(QStringLiteral("rectShape")).Visible);
    // While a side is chosen the mode does not change.
    chooseWidth(600);
    move(2000, 0);
    click(2000, 0);
    ASSERT_EQ(form->cmdStep, 1);
    TateguHost().SetTateguInputMode(1);
    EXPECT_EQ(form->cmdStep, 1);
    EXPECT_EQ(form->curTateguInputMode, 0);
    click(2000, 300, Qt::RightButton);
    // Without a preview a leaf count is only stored.
    const QImage before = form->mainCanvas->Image().copy();
    TateguHost().SetCurTateguMaisu(3);
    EXPECT_EQ(gCurTategu.PanelCount, 3);
    EXPECT_EQ(form->mainCanvas->Image(), before);
    // Material keys compare exactly; option masks keep the other bits.
    TateguHost().SetCurTateguTukuri(QStringLiteral("kinzoku"));
    EXPECT_EQ(gCurTategu.MetalFlag, 1);
    TateguHost().SetCurTateguTukuri(QStringLiteral("Kinzoku"));
    EXPECT_EQ(gCurTategu.MetalFlag, 0);
    gCurTategu.Options = 0x3F;
    TateguHost().SetCurTateguFlag(18, 0);
    EXPECT_EQ(gCurTategu.Options, 0x3F & ~18);
}

// A fitting whose kind and size have a sheet gets the sheet's call name,
// with its label beside the wall; the label follows a move, and hovering
// over it with the call names shown lays the name label over it.
TEST_F(FittingInputTest, APlacedFittingShowsItsCallNameWhichFollowsAMove)
{
    QTemporaryDir dir;
    gMasterDBPath = dir.filePath(QStringLiteral("qs_Engine3.mfl"));
    ASSERT_TRUE(MakeEstimateDb(gMasterDBPath));
    chooseWidth(600);
    // The fitting as the palette will make it: its kind, width and height.
    TateguRec placed = gCurTategu;
    if (const ::TateguSelectForm* p = ::TateguSelectForm::existing()) {
        placed.MetalFlag = p->GetKinzoku();
        placed.Height = int16_t(p->GetHight());
    }
    {
        platform::Database db;
        ASSERT_TRUE(db.open(gMasterDBPath, QStringLiteral("call-name-sheet")));
        ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO \"建具マスタ\" (\"シートID\", \"呼称\", \"シート属性\", "
                                              "\"建具幅\", \"建具高\", \"DispCode\") VALUES (9100, 'WD-9', %1, %2, %3, 0)")
                                   .arg(CommonVozurModule::GetTateguInfo(placed))
                                   .arg(placed.Width)
                                   .arg(placed.Height)));
    }
    move(2000, 10);
    click(2000, 10);
    const PlanPoint side = beside(1, 1);
    move(side.x, side.y);
    click(side.x, side.y);
    const int16_t n = newest();
    ASSERT_NE(n, -1);
    const TateguRec& r = gTateguRec[gDrawNode[n].RecIndex];
    EXPECT_EQ(r.SheetId, 9100);
    EXPECT_EQ(r.NameText, QStringLiteral("WD-9"));
    ASSERT_TRUE(r.NameDisplay & 1);
    // Off the wall (y = 0), near the middle of the fitting.
    const PlanPoint a = gDrawNode[n].Points[0], b = gDrawNode[n].Points[1];
    EXPECT_NEAR(r.NamePos.y, 0, 1000);
    EXPECT_NE(r.NamePos.y, 0);
    EXPECT_NEAR(r.NamePos.x, (a.x + b.x) / 2.0, 1000);
    const PlanPoint before = r.NamePos;

    // Selected and dragged 300 mm along the wall.
    form->cmdSelect();
    click(2000, 0);
    ASSERT_TRUE(gDrawNode[n].Kind & KindFlag::Selected);
    press(2000, 0);
    move(2300, 0, Qt::LeftButton);
    release(2300, 0);
    const int32_t moved = gDrawNode[n].Points[0].x - a.x;
    EXPECT_NEAR(moved, 300, 20);   // the pointer's pixels, snapped
    EXPECT_EQ(r.NamePos, (PlanPoint{before.x + moved, before.y}));

    // Call names shown: the pointer over the mark lays the name label there.
    chooseItem("mnuTateguKosyou");
    ASSERT_NE(form->gDispTateguKosyouFlag, 0);
    const std::array<PlanPoint, 4> q = TateguModule::GetTateguCallNameMarkRect(*form->mainCanvas, n);
    move((q[0].x + q[2].x) / 2.0, (q[0].y + q[2].y) / 2.0);
    const platform::OverlayLabel& label = form->mainCanvas->Label(QStringLiteral("NameLabel"));
    EXPECT_TRUE(label.Visible);
    EXPECT_EQ(form->nameLabelNode, n);
    EXPECT_NEAR(label.Left + label.Width / 2, (q[0].x + q[2].x) / 2.0 - gViewScaleX, 2);
    EXPECT_NEAR(label.Top + label.Height / 2, (q[0].y + q[2].y) / 2.0 - gViewScaleY, 2);
    EXPECT_GT(label.Width, 0);
    gMasterDBPath.clear();
}
