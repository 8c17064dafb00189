// The command engine of the plan window: ending a command for the next one,
// snapping, the canvas dispatch to area zoom and operation objects.
#include "canvas_input_fixture.h"

#include "model3d/store/td_module.h"
#include "platform/ui/comctl.h"
#include "platform/ui/threed.h"

using namespace UndoModule;

namespace {
// An operation object that records what the engine and the canvas ask of it.
struct RecordingOp : OperationObject {
    // The log belongs to the fixture and is shared by the objects, so it also shows the order of
    // calls between two of them.
    QStringList* log;
    QString name;
    bool sunpou;
    RecordingOp(QStringList* l, QString n, bool s) : log(l), name(std::move(n)), sunpou(s) {}
    void CancelCommand() override { *log << name + QStringLiteral(" cancel"); }
    void InitCommand() override { *log << name + QStringLiteral(" init"); }
    void MouseDown(int b, int, float, float) override { *log << name + QStringLiteral(" down %1").arg(b); }
    void MouseMove(int, int, float, float) override { *log << name + QStringLiteral(" move"); }
    void MouseUp(int b, int, float, float) override { *log << name + QStringLiteral(" up %1").arg(b); }
    bool IsSunpou() const override { return sunpou; }
    // One flag answers both questions, so an object is either the dimension kind or the site kind,
    // never both.
    bool IsShikichi() const override { return !sunpou; }
};
} // namespace

class CommandEngineTest : public CanvasInputTest {
protected:
    void SetUp() override
    {
        CanvasInputTest::SetUp();
        // Each call makes a new object, so an unchanged opObject means that the engine kept the
        // one it had.
        form->makeSunpouOp = [this] { return std::make_shared<RecordingOp>(&log, QStringLiteral("dim"), true); };
        form->makeShikichiOp = [this] { return std::make_shared<RecordingOp>(&log, QStringLiteral("site"), false); };
    }
    QStringList log;
};

TEST_F(CommandEngineTest, AuxiliaryLineCommandsKeepTheirPaletteAndLeaveAuxiliarySnapOn)
{
    form->CmdHojyoSelect();
    ASSERT_EQ(form->curCmd, 35);
    ASSERT_TRUE(form->HojyoForm.loaded());
    form->CmdHojyoInput2();
    EXPECT_EQ(form->curCmd, 36);
    EXPECT_TRUE(form->HojyoForm.loaded());
    EXPECT_FALSE(form->SSRibbon1->isEnabled());
    // Both -1 and 1 stand for auxiliary snap switched on; 0 is plain grid snap. The command runs
    // with -1 and the ribbon locked, and ending it leaves 1 with the ribbon free again.
    EXPECT_EQ(form->snapMode, -1);
    EXPECT_FALSE(form->gridDispFlag);
    form->cmdSelect();
    EXPECT_EQ(form->curCmd, 0);
    EXPECT_FALSE(form->HojyoForm.loaded());
    EXPECT_EQ(form->snapMode, 1);
    EXPECT_EQ(form->SSRibbon1->Caption(), QStringLiteral("補"));
    EXPECT_TRUE(form->SSRibbon1->isEnabled());
    EXPECT_TRUE(form->gridDispFlag);
}

TEST_F(CommandEngineTest, FittingCommandReentersAtItsWidthStep)
{
    form->CmdInputTategu();
    ASSERT_EQ(form->cmdStep, 2);
    // Put back a step by hand, so that the 2 expected below can only come from ResetCommand.
    form->cmdStep = 1;
    form->ResetCommand();
    EXPECT_EQ(form->curCmd, 5);
    EXPECT_EQ(form->cmdStep, 2);
    EXPECT_TRUE(form->TateguSelectForm.loaded());
    EXPECT_EQ(form->gDispChangeFlag, -1);   // the next redraw refits the view
    form->cmdSelect();
    EXPECT_FALSE(form->TateguSelectForm.loaded());
}

TEST_F(CommandEngineTest, OperationObjectsAreReplacedCancelledAndReleased)
{
    form->CmdInputSunpou();
    // This copy keeps the first object alive after the engine lets go of it, so the later
    // comparison cannot be fooled by a new object at the same address.
    auto dim = form->opObject;
    EXPECT_EQ(log, QStringList{"dim init"});
    // Restarting keeps the object and does not cancel it.
    form->CmdInputSunpou();
    EXPECT_EQ(form->opObject, dim);
    EXPECT_EQ(log, (QStringList{"dim init", "dim init"}));
    log.clear();
    // The old object must be cancelled before the new one is initialised; the shared log checks
    // that order.
    form->CmdShikichiKaiten();
    EXPECT_EQ(log, (QStringList{"dim cancel", "site init"}));
    EXPECT_NE(form->opObject, dim);
    EXPECT_TRUE(form->opObject->IsShikichi());
    log.clear();
    form->cmdSelect();
    EXPECT_EQ(log, QStringList{"site cancel"});
    EXPECT_EQ(form->opObject, nullptr);
}

TEST_F(CommandEngineTest, OnlySiteRotationGetsMouseUp)
{
    form->CmdInputSunpou();
    // The pointer comes to the point before it is pressed there.
    move(100, 100);
    // The move above is logged as well, so the log is emptied after it. The press then comes where
    // the pointer already is and adds no move of its own.
    log.clear();
    click(100, 100);
    move(200, 200);
    // The click's release is missing from the log: the dimension object is told of the press and
    // the next move only.
    EXPECT_EQ(log, (QStringList{"dim down 1", "dim move"}));
    form->CmdShikichiKaiten();
    move(100, 100);
    // Drops the cancel and init of the change of command along with the move, leaving just the
    // right button's press and release.
    log.clear();
    click(100, 100, Qt::RightButton);
    EXPECT_EQ(log, (QStringList{"site down 2", "site up 2"}));
}

TEST_F(CommandEngineTest, CancelCommitsOnlyTheUndoRecordsOwnElements)
{
    // A fitting hidden while it is changed in place is no element of the record.
    const int16_t hiddenFitting = add(4, int16_t(ObjKind::Tategu | KindFlag::Hidden));
    const int16_t room = add(1, ObjKind::Room);
    // Recorded while still visible and hidden afterwards, the state an undone addition is in when
    // the next command starts.
    UndoModule::RecordNewAdded(room);
    gDrawNode[room].Kind = int16_t(gDrawNode[room].Kind | KindFlag::Hidden);   // as an undo hides it
    form->CmdInputRoomBox();
    EXPECT_EQ(gUndoState, UndoNone);
    EXPECT_EQ(gDrawNode[hiddenFitting].List, 4);
    EXPECT_TRUE(nodesOf(1, ObjKind::Room).empty());
    // Walks the bare chain whatever the Kind bits say, so a room left linked but hidden would
    // still be found.
    int16_t n = Drawlinks[1].First;
    for (; n != -1; n = gDrawNode[n].Next)
        EXPECT_NE(n, room);
    // The List field alone does not prove that the fitting is still linked, so the chain of list 4
    // is searched too.
    bool found = false;
    for (n = Drawlinks[4].First; n != -1; n = gDrawNode[n].Next)
        found = found || n == hiddenFitting;
    EXPECT_TRUE(found);
}

TEST_F(CommandEngineTest, CancelHidesTheFeedbackOfTheOldCommand)
{
    form->CmdInputRoomBox();
    click(0, 0);
    move(1820, 910);
    // Without this check the test would pass even if the labels had never been shown.
    ASSERT_TRUE(form->SizeLabel(0).Visible);
    form->cmdSelect();
    EXPECT_EQ(form->cmdStep, 0);
    for (int i = 0; i <= 2; ++i)
        EXPECT_FALSE(form->SizeLabel(i).Visible) << i;
    EXPECT_FALSE(form->mainCanvas->Shape(QStringLiteral("rectShape")).Visible);
    EXPECT_FALSE(form->RoomSelectForm.loaded());
    EXPECT_EQ(form->StatusBar1->Panels(2).Text(), QStringLiteral("部屋や建具などを指定してドラッグで移動、右クリックでメニュー"));
}

TEST_F(CommandEngineTest, RoomToolsShareTheRoomPalette)
{
    // With this answer CmdInputRoom starts command 2, the outline tool, instead of depending on
    // what a real palette has chosen.
    struct Palette : RoomPalette {
        QString GetMode() override { return QStringLiteral("polygon"); }
    };
    // Must be set before the first room command, which loads the palette through it.
    form->RoomSelectForm.factory = [] { return std::make_unique<Palette>(); };
    form->CmdInputRoom();
    EXPECT_EQ(form->curCmd, 2);
    RoomPalette* p = &form->RoomSelectForm.get();
    EXPECT_TRUE(p->Visible());
    form->CmdInputRoomBox();
    // The same address shows that the change of tool kept the palette loaded rather than building
    // another.
    EXPECT_EQ(&form->RoomSelectForm.get(), p);
    form->cmdSelect();
    EXPECT_FALSE(form->RoomSelectForm.loaded());
}

// ---- snapping ------------------------------------------------------------------------------

struct SnapCase {
    float v;
    int32_t module;
    double pitch;
    // Origin of the x axis; the test puts the y origin 100 further on.
    int32_t origin;
    int32_t expected;
};

class SnapTest : public CanvasInputTest, public ::testing::WithParamInterface<SnapCase> {};

// The same coordinate goes in on both axes while their origins differ by 100, so an axis using the
// other's origin would show. Only x has a figure in the table; y is held against OnYGrid.
TEST_P(SnapTest, GridSnapOfOneCoordinate)
{
    const SnapCase& c = GetParam();
    gModule = c.module;
    gGridPitch = c.pitch;
    gGridOriginX = c.origin;
    gGridOriginY = c.origin + 100;
    PlanPoint p;
    form->SnapToGridOrAux(c.v, c.v, p, 0);
    EXPECT_EQ(p.x, c.expected);
    EXPECT_EQ(p.y, form->OnYGrid(c.v));
    EXPECT_EQ(form->snapHit, 0);
}

// The change from 0 to 910 falls between 454.5 and 454.6, just short of half the pitch, as when
// the pointer is first rounded to whole millimetres. With origin 100, 1000 lies 900 along and
// snaps to 910, giving 1010. At a pitch of a third of 910, 455 is one and a half steps and goes up
// to two, 606.67, stored as 607.
INSTANTIATE_TEST_SUITE_P(Grid, SnapTest,
                         ::testing::Values(SnapCase{454.5f, 910, 910, 0, 0}, SnapCase{454.6f, 910, 910, 0, 910},
                                           SnapCase{-1.0f, 910, 910, 0, 0}, SnapCase{1000.0f, 910, 910, 100, 1010},
                                           SnapCase{455.0f, 910, 910.0 / 3, 0, 607},
                                           SnapCase{303.0f, 910, 910.0 / 3, 0, 303}));

// On x, 1000 is 900 from the origin and snaps to 910 + 100 = 1010; on y it is 800 away and snaps
// to 910 + 200 = 1110.
TEST_F(CanvasInputTest, GridBasePointShiftsBothAxes)
{
    gGridOriginX = 100;
    gGridOriginY = 200;
    PlanPoint p;
    form->SnapToGridOrAux(1000, 1000, p, 0);
    EXPECT_EQ(p, (PlanPoint{1010, 1110}));
}

TEST_F(CanvasInputTest, AuxiliarySnapWithoutLinesLeavesThePointerFree)
{
    form->CmdInputRoomBox();
    form->snapMode = 1;
    move(500, 300);
    // Rounded pointer, not a grid point; the point mark turns green.
    EXPECT_LT(std::abs(form->inputPt1.x - 500), 20);
    EXPECT_NE(form->inputPt1.x % 910, 0);
    EXPECT_EQ(form->snapHit, 0);
    EXPECT_EQ(form->mainCanvas->Shape(QStringLiteral("rectShape")).BorderColor, 0xFF00u);
    form->snapMode = 0;
    // The same point again: the fixture's move goes by way of a point off the canvas, otherwise no
    // move would arrive and inputPt1 would keep its free value.
    move(500, 300);
    EXPECT_EQ(form->inputPt1, (PlanPoint{910, 0}));
    EXPECT_EQ(form->mainCanvas->Shape(QStringLiteral("rectShape")).BorderColor, 0xFFFFu);
}

// ---- area zoom -------------------------------------------------------------------------------

TEST_F(CommandEngineTest, AreaZoomByTwoClicksOverTheRunningCommand)
{
    form->CmdInputRoomBox();
    form->BeginAreaZoom();
    const double before = gViewScaleX;
    // The zoom takes this click ahead of the room command: areaZoomMode goes to 2, waiting for the
    // opposite corner, and returns to 1 after the second click, ready for another rectangle.
    click(-2000, -2000);
    EXPECT_EQ(form->areaZoomMode, 2);
    move(2000, 1000);
    EXPECT_TRUE(form->mainCanvas->Shape(QStringLiteral("ZoomShape")).Visible);
    click(2000, 1000);
    EXPECT_EQ(form->areaZoomMode, 1);
    // Zooming in makes gViewScaleX smaller.
    EXPECT_LT(gViewScaleX, before);
    // The command underneath kept its step; a right click leaves the zoom.
    EXPECT_EQ(form->curCmd, 1);
    EXPECT_EQ(form->cmdStep, 0);
    click(0, 0, Qt::RightButton);
    EXPECT_EQ(form->areaZoomMode, 0);
    EXPECT_TRUE(nodesOf(1, ObjKind::Room).empty());
}

TEST_F(CommandEngineTest, CanvasEventsDuringAHandlersEventLoopAreDropped)
{
    // An operation whose press runs an event loop (as a dialog does) while
    // another press reaches the canvas.
    struct Nested : OperationObject {
        std::function<void()> inner;
        int downs = 0;
        void MouseDown(int, int, float, float) override
        {
            ++downs;
            // Only the first press nests. The count goes up before the inner click, so a nested
            // press that got through would be counted as a second one instead of nesting without
            // end.
            if (downs == 1)
                inner();
        }
    };
    auto op = std::make_shared<Nested>();
    op->inner = [this] { click(500, 500); };
    // Hands out the one object the test holds, so its count can be read from here.
    form->makeSunpouOp = [op] { return op; };
    form->CmdInputSunpou();
    click(100, 100);
    // The inner click at (500, 500) came while the first press was still being handled and must
    // not have reached the object.
    EXPECT_EQ(op->downs, 1);
    click(100, 100);
    EXPECT_EQ(op->downs, 2);   // the next press after it is taken
}

TEST_F(CommandEngineTest, DebugModeReportsASelectionChainAtOddsWithTheSelectedBits)
{
    gDebug = -1;
    form->CmdInputRoomBox();
    click(0, 0);
    // With chain and bits in agreement, debug mode stays silent; this makes the message below the
    // work of the added room alone.
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 0);
    const int16_t n = add(1, int16_t(ObjKind::Room | KindFlag::Selected));   // selected, not on the chain
    press(910, 910, Qt::RightButton);
    // Switched off between press and release, so that the release cannot report the same mismatch
    // again and exactly one message is expected.
    gDebug = 0;
    release(910, 910, Qt::RightButton);
    EXPECT_EQ(ui->msgBoxPrompts(), QStringList{QStringLiteral("Select chain missmatch(1)")});
    // Takes the Selected bit off again, so the room is not left at odds with the chain when the
    // fixture is torn down.
    gDrawNode[n].Kind = ObjKind::Room;
}

// The ribbon toggles snapMode between -1 and 0. The same pointer position is tried in both states:
// free it stays near 500, on the grid it lands on (910, 0).
TEST_F(CanvasInputTest, SnapRibbonSwitchesAuxiliarySnapping)
{
    form->CmdInputRoomBox();
    EXPECT_USER_CLICK(form->SSRibbon1);
    EXPECT_EQ(form->snapMode, -1);
    move(500, 300);
    EXPECT_NE(form->inputPt1.x % 910, 0);   // free: no auxiliary line to land on
    EXPECT_USER_CLICK(form->SSRibbon1);
    EXPECT_EQ(form->snapMode, 0);
    move(500, 300);
    EXPECT_EQ(form->inputPt1, (PlanPoint{910, 0}));
}
