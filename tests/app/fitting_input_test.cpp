// Doors and windows placed on a room edge with the mouse: one click at the
// palette's width or two points, then the side they open to.
#include <algorithm>
#include <cmath>
#include <tuple>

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
#include "plan/model/file_io.h"
#include "platform/draw/picturebox.h"
#include "platform/draw/vb_units.h"
#include "platform/sys/database.h"
#include "platform/ui/controls.h"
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
    // The fitting command from the plan bar, then the palette's kind button `key`.
    void pickFromPalette(const char* key)
    {
        clickToolKey("kInputTategu");
        ::TateguSelectForm& palette = testsupport::opened(::TateguSelectForm::existing(), "the fitting palette");
        EXPECT_USER_CLICK(palette.Toolbar1->Buttons(QString::fromLatin1(key)).widget());
    }
    // The palette stands over the canvas's corner: a click of the user's
    // path lands on the canvas only away from it.
    bool besidePalette(PlanPoint p) const
    {
        const ::TateguSelectForm* palette = ::TateguSelectForm::existing();
        return !palette || !palette->isVisible()
               || !palette->frameGeometry().contains(form->mainCanvas->mapToGlobal(pixel(p.x, p.y)));
    }
    // The fitting the last click made (the list takes new ones first).
    int16_t newest() const
    {
        const auto f = fittings();
        return f.empty() ? int16_t(-1) : f.front();
    }
    // The last click of a fitting: beside the line from the first point,
    // the side it opens to.
    void clickBeside()
    {
        const PlanPoint side = beside(1, 1);
        ASSERT_TRUE(besidePalette(side));
        move(side.x, side.y);
        click(side.x, side.y);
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

// A one-click fitting on an edge that lies off the grid (the room's upper
// edge, y = 2000, on the 910 grid) stays on that edge, whether the click
// snaps its ends or its centre.
TEST_F(FittingInputTest, OneClickOnAnEdgeOffTheGridStaysOnTheEdge)
{
    gGridPitch = 910;
    gModule = 910;
    for (const int16_t base : {0, 1}) {
        SCOPED_TRACE(base == 0 ? "ends snapped" : "centre snapped");
        form->TateguPosBase(base);
        chooseWidth(600);
        ASSERT_EQ(form->cmdStep, 0);
        move(2000, 1990);
        ASSERT_TRUE(form->mainCanvas->OverlayLineItem(QStringLiteral("LineShape"), 0).Visible);
        EXPECT_EQ(form->inputPt1.y, 2000) << "the preview on the edge";
        click(2000, 1990);
        ASSERT_EQ(form->cmdStep, 1);
        const PlanPoint p = beside(1, -1);
        move(p.x, p.y);
        click(p.x, p.y);
        ASSERT_NE(newest(), -1);
        const DrawNode& d = gDrawNode[newest()];
        EXPECT_EQ(d.Points[0].y, 2000);
        EXPECT_EQ(d.Points[1].y, 2000);
        EXPECT_EQ(std::abs(d.Points[1].x - d.Points[0].x), 720);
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

// A hinged door (片開きドア) taken from the palette by two points: the second
// point stays on the edge the first one caught, within its run, wherever the
// hand goes off it, and the saved drawing keeps the door there.
TEST_F(FittingInputTest, TheSecondOfTwoPointsStaysOnTheFirstPointsEdge)
{
    pickFromPalette("KatabirakiDoor");
    ASSERT_EQ(gCurTategu.TypeCode, 6);
    ASSERT_EQ(form->curTateguInputMode, 1);
    ASSERT_EQ(form->cmdStep, 2);

    // The room (0, 0)-(4000, 2000): lower edge y = 0, upper edge y = 2000.
    struct Case {
        const char* where;
        int32_t grid;
        PlanPoint first, to;   // the pointer at the two clicks
        PlanPoint s, e;        // the door's points
    } cases[] = {
        {"in the room a little off the edge", 10, {1000, 10}, {2500, 400}, {1000, 0}, {2500, 0}},
        {"in the room's corner, nearer the side wall", 10, {1000, 10}, {3800, 250}, {1000, 0}, {3800, 0}},
        {"on the side wall", 10, {1000, 10}, {3990, 1000}, {1000, 0}, {3990, 0}},
        {"past the edge's end, beside the side wall", 10, {1000, 10}, {4200, 300}, {1000, 0}, {4000, 0}},
        {"past the edge's other end", 10, {1000, 10}, {-200, 400}, {1000, 0}, {0, 0}},
        // The upper edge lies off the 910 grid: the snapped points go back onto it.
        {"on an edge off the grid", 910, {1000, 1990}, {2000, 1800}, {910, 2000}, {1820, 2000}},
    };
    std::vector<std::pair<PlanPoint, PlanPoint>> made;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        gModule = c.grid;
        gGridPitch = c.grid;
        ASSERT_TRUE(besidePalette(c.first));
        move(c.first.x, c.first.y);
        click(c.first.x, c.first.y);
        ASSERT_EQ(form->cmdStep, 3);
        EXPECT_EQ(form->inputPt1, c.s);
        // The hand leaves along the edge, then goes off it to the second point.
        move(c.first.x + 300, c.first.y);
        move(c.to.x, c.to.y);
        const platform::OverlayLine& band = form->mainCanvas->OverlayLineItem(QStringLiteral("LineShape"), 0);
        EXPECT_TRUE(band.Visible);
        const PlanPoint bandStart{int32_t(band.X1), int32_t(band.Y1)}, bandEnd{int32_t(band.X2), int32_t(band.Y2)};
        EXPECT_EQ(bandStart, c.s);
        EXPECT_EQ(bandEnd, c.e) << "the rubber band ends on the edge";
        const platform::OverlayShape& mark = form->mainCanvas->Shape(QStringLiteral("rectShape"));
        EXPECT_TRUE(mark.Visible);
        const double f = platform::kTwipsPerPixel;
        const PlanPoint marked{int32_t(mark.Left + f), int32_t(mark.Top + f)};
        EXPECT_EQ(marked, c.e);
        EXPECT_EQ(form->SizeLabel(0).Caption, QString::number(CommonModule::Distance(c.s, c.e)));
        ASSERT_TRUE(besidePalette(c.to));
        click(c.to.x, c.to.y);
        ASSERT_EQ(form->cmdStep, 1);
        ASSERT_NO_FATAL_FAILURE(clickBeside());
        const int16_t n = newest();
        ASSERT_NE(n, -1);
        EXPECT_EQ(gDrawNode[n].Points[0], c.s);
        EXPECT_EQ(gDrawNode[n].Points[1], c.e);
        const TateguRec& r = gTateguRec[gDrawNode[n].RecIndex];
        EXPECT_EQ(r.TypeCode, 6);
        EXPECT_EQ(r.Width, CommonModule::Distance(c.s, c.e) - 120);
        made.emplace_back(c.s, c.e);
        ASSERT_EQ(form->cmdStep, 2);
    }

    // Written by the drawing writer and read back into a new drawing.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("doors.qsz"));
    ASSERT_EQ(FileIOModule::WriteDrawingFile(file, false), 0);
    FileIOModule::InitDrawingData();
    ASSERT_TRUE(fittings().empty());
    ASSERT_EQ(FileIOModule::ReadDrawingFile(file, 0), -1);
    std::vector<std::pair<PlanPoint, PlanPoint>> read;
    for (const int16_t n : fittings()) {
        EXPECT_EQ(gTateguRec[gDrawNode[n].RecIndex].TypeCode, 6);
        read.emplace_back(gDrawNode[n].Points[0], gDrawNode[n].Points[1]);
    }
    auto order = [](const auto& a, const auto& b) {
        return std::tie(a.first.x, a.first.y, a.second.x, a.second.y)
               < std::tie(b.first.x, b.first.y, b.second.x, b.second.y);
    };
    std::sort(made.begin(), made.end(), order);
    std::sort(read.begin(), read.end(), order);
    EXPECT_EQ(read, made);
}

// The palette's width box says 二点 as long as the input takes two points:
// after each door placed by two points, and after the right button steps
// back from a second point, as it did when the kind was chosen.
TEST_F(FittingInputTest, TheWidthBoxShowsTwoPointsWhileTheInputTakesTwoPoints)
{
    pickFromPalette("KatabirakiDoor");
    ::TateguSelectForm& palette = *::TateguSelectForm::existing();
    ASSERT_EQ(form->curTateguInputMode, 1);
    EXPECT_EQ(palette.Combo2->Text(), QStringLiteral("二点"));
    for (const int32_t x : {1000, 2600}) {
        SCOPED_TRACE(x);
        move(x, 10);
        click(x, 10);
        ASSERT_EQ(form->cmdStep, 3);
        move(x + 1000, 300);
        click(x + 1000, 300);
        ASSERT_EQ(form->cmdStep, 1);
        ASSERT_NO_FATAL_FAILURE(clickBeside());
        ASSERT_NE(newest(), -1);
        EXPECT_EQ(gDrawNode[newest()].Points[0], (PlanPoint{x, 0}));
        EXPECT_EQ(form->curTateguInputMode, 1);
        EXPECT_EQ(form->cmdStep, 2);
        EXPECT_EQ(palette.Combo2->Text(), QStringLiteral("二点")) << "after a door placed by two points";
        EXPECT_TRUE(palette.Combo2->isEnabled());
    }
    // Two points given, then the right button instead of the side.
    move(1500, 1990);
    click(1500, 1990);
    move(2500, 1800);
    click(2500, 1800);
    ASSERT_EQ(form->cmdStep, 1);
    click(2000, 1500, Qt::RightButton);
    EXPECT_EQ(form->cmdStep, 3);
    EXPECT_EQ(palette.Combo2->Text(), QStringLiteral("二点")) << "after the right button stepped back";
    EXPECT_EQ(fittings().size(), 2u);
}

// On a slanted edge the two points stay on its line and within its run too,
// even with the hand nearer another edge or past the edge's end.
TEST_F(FittingInputTest, TwoPointsOnASlantedEdgeStayOnIt)
{
    form->ZoomToRect({4000, -1500}, {10000, 3500});
    form->CmdInputRoomPolygon();
    for (const PlanPoint p : {PlanPoint{5000, 0}, PlanPoint{9000, 0}, PlanPoint{5000, 3000}, PlanPoint{5000, 0}}) {
        move(p.x, p.y);
        click(p.x, p.y);
    }
    ASSERT_EQ(nodesOf(form->GetRoomType(), ObjKind::Room).size(), 2u);
    pickFromPalette("KatabirakiDoor");
    ASSERT_EQ(form->cmdStep, 2);

    // The slanted edge runs from (9000, 0) to (5000, 3000): 3x + 4y = 27000.
    auto offLine = [](PlanPoint p) { return std::abs(3.0 * p.x + 4.0 * p.y - 27000) / 5; };
    auto along = [](PlanPoint p) { return (9000.0 - p.x) * 0.8 + p.y * 0.6; };   // 0 to 5000 on the run
    const struct {
        const char* where;
        PlanPoint to;
        double at;   // where the pointer's foot lies on the edge, clamped to its run
    } cases[] = {{"in the room by the lower edge", {8000, 150}, 890}, {"past the edge's end", {9500, -300}, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const PlanPoint first{7010, 1500};
        ASSERT_TRUE(besidePalette(first));
        move(first.x, first.y);
        click(first.x, first.y);
        ASSERT_EQ(form->cmdStep, 3);
        const PlanPoint s = form->inputPt1;
        EXPECT_LE(offLine(s), 1);
        ASSERT_TRUE(besidePalette(c.to));
        move(c.to.x, c.to.y);
        click(c.to.x, c.to.y);
        ASSERT_EQ(form->cmdStep, 1);
        ASSERT_NO_FATAL_FAILURE(clickBeside());
        const int16_t n = newest();
        ASSERT_NE(n, -1);
        const PlanPoint e = gDrawNode[n].Points[1];
        EXPECT_EQ(gDrawNode[n].Points[0], s);
        EXPECT_LE(offLine(e), 1) << e.x << ", " << e.y;
        EXPECT_NEAR(along(e), c.at, 10) << e.x << ", " << e.y;
    }
}
