// The plan window's command engine: ending the running command
// (CancelCommand) and the command starters that palettes, menus and the
// toolbar call.
#include <initializer_list>

#include "app/plan_services.h"
#include "app/vozur_form.h"
#include "elements/structure/framing/kiso_module.h"
#include "elements/structure/gridlines/hojyo_module.h"
#include "plan/model/object_store.h"
#include "plan/model/undo.h"
#include "platform/draw/picturebox.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "plan/model/backup.h"
#include "elements/structure/dimensions/op_sunpou.h"
#include "elements/fixtures/shitazu_form.h"
#include "elements/fixtures/bihin_select_form.h"
#include "elements/fixtures/op_shikichi.h"

namespace {
bool isOneOf(int16_t v, std::initializer_list<int16_t> set)
{
    for (int16_t s : set)
        if (s == v)
            return true;
    return false;
}

// Every loaded rubber-band line but item 0 goes.
void unloadLinesAboveZero(platform::PictureBox& c)
{
    for (int i = 1; c.hasOverlay(QStringLiteral("LineShape"), i); ++i)
        c.UnloadOverlay(QStringLiteral("LineShape"), i);
}

// Clears just the Hidden bit and keeps the rest of Kind. A node number that find() cannot resolve
// is ignored, so the caller need not test the selection first.
void showHiddenNode(int16_t node)
{
    if (DrawNode* n = gDrawNode.find(node))
        n->Kind = int16_t(n->Kind & ~KindFlag::Hidden);
}
} // namespace

// Ends the command in curCmd on behalf of next. It runs in two passes: the first switch finishes
// or discards the old command's pending work, the second unloads palettes that next does not
// share. curCmd must still hold the old command on entry, so starters assign it afterwards.
// Passing the running command restarts it, and -1 matches no palette group.
void VozurForm::CancelCommand(int16_t next)
{
    platform::PictureBox& c = *mainCanvas;
    const int16_t old = curCmd;

    grabbedHandle = -1;
    c.setToolTip(QString());
    // An element hidden by an unfinished change comes back first: the commit
    // deletes every recorded element that is hidden, a pasted one included.
    if ((old == 0 && (cmdStep == 2 || cmdStep == 3)) || ((old == 59 || old == 63) && cmdStep == 16)) {
        showHiddenNode(selectNode);
        UndoModule::HoldNode(-1);
    }
    // Has to follow the unhiding above, since the commit would otherwise take the hidden element
    // for a deleted one.
    UndoModule::CommitUndo();
    if (next == old)
        gDispChangeFlag = -1;
    if (shitazuSetMode) {
        ShitazuForm::unload();
        shitazuSetMode = false;
        c.Shape(QStringLiteral("ZoomShape")).Visible = false;
    }

    // Pending work of the old command.
    switch (old) {
    case 0:
        ClearAllSelect();
        break;
    case 1: case 2: case 53:
        // Label 2 must go here, because the common clean-up at the end hides labels 0 and 1 only.
        // The lines would be unloaded there anyway.
        if (cmdStep != 0) {
            unloadLinesAboveZero(c);
            HideSizeLabels(2);
        }
        break;
    case 4:
        // The selection is cleared one draw level lower, and the level is restored straight after.
        // The two steps must stay paired, or each end of command 4 would shift the level for good.
        --gDrawLevel;
        ClearAllSelect();
        ++gDrawLevel;
        break;
    case 5:
        SizeLabel(0).Visible = false;
        break;
    case 6: case 7: case 21: case 28: case 29: case 38: case 39: case 46:
        if (cmdStep != 0)
            unloadLinesAboveZero(c);
        break;
    case 8:
        if (selectNode != -1)
            DrawKabesiyouHenkouSelect(-1);
        break;
    case 10: case 65:
        // A change still pending for the selected element is applied before the selection is
        // dropped. The palette is asked for its mode only if it is loaded, so ending the command
        // does not open it; the second switch may unload it, so this cannot move below.
        if (selectNode != -1) {
            const int16_t mode = YaneSelectForm.loaded() ? YaneSelectForm.get().GetChangeMode() : int16_t(0);
            if (mode == 1)
                ChangeNokiBaseInfo();
            else if (mode == 2)
                ChangeYaneInfo();
            selectNode = -1;
        }
        ClearAllSelect();
        break;
    case 14: case 23: case 24:
        // The roof window's preview goes too, or it would stay on the canvas.
        if (cmdStep == 1)
            DrawRoofPartPreview();
        hoverYane = -1;
        break;
    case 17: case 48: case 49: case 60:
        // Draw mode 7 is the XOR pen in Visual Basic's numbering, so drawing the outline again at
        // the same place erases it. At step 0 there is no second point yet, and inputPt1 serves
        // for both ends.
        c.setDrawMode(7);
        DrawCurBihinOutline(inputPt1, cmdStep == 0 ? inputPt1 : inputPt2);
        break;
    case 20:
        ClearAllSelect();
        break;
    case 25: case 32:
        SizeLabel(0).Visible = false;
        selectNode = -1;
        break;
    case 27:
        unloadLinesAboveZero(c);
        break;
    case 33:
        // The pending change needs selectNode, so it is applied before the reset below. On a
        // restart of 33 the loaded palette goes back to mode 0.
        if (selectNode != -1)
            ChangeGaikouInfo();
        if (next == 33 && GaikouSelectForm.loaded())
            GaikouSelectForm.get().SetMode(0);
        selectNode = -1;
        ClearAllSelect();
        break;
    case 34:
        movePtCount = 0;
        break;
    case 35: case 36: case 37:
        SSRibbon1->setEnabled(true);
        HojyoModule::ClearHojyoSelection();
        break;
    case 59: case 63:
        ClearAllSelect();
        break;
    case 68:
        EndTenjyouEdit();
        ClearAllSelect();
        break;
    // The empty case keeps command 16 out of the default branch, which would cancel or drop
    // opObject.
    case 16:
        break;
    default:
        // Commands run by an operation object end here. A restart does not cancel the object, and
        // a next command of 69 or above keeps it, so going from 75 to 73 cancels it but leaves it
        // for the starter to examine. Going from 75 to 0 cancels and releases it.
        if (opObject) {
            if (next != old)
                opObject->CancelCommand();
            if (next < 69)
                opObject.reset();
        }
        break;
    }

    // Sits between the two switches on purpose: the first still reads the old step, and the second
    // may set a new one when command 5 restarts.
    cmdStep = 0;

    // Palettes the next command does not share.
    switch (old) {
    // These palettes go whatever comes next, even if next uses one of them. Starters therefore
    // call get() and Show() after CancelCommand, not before.
    case 0:
        RoomSelectForm.unload();
        TateguSelectForm.unload();
        BihinSelectForm.unload();
        KabeSelectForm.unload();
        break;
    case 1: case 2: case 4: case 21: case 53:
        if (!isOneOf(next, {1, 2, 4, 21, 53}))
            RoomSelectForm.unload();
        break;
    case 5:
        // A restart of command 5 is completed here: the palette is kept and unlocked, and
        // curTateguInputMode is put back. Input mode 1 resumes at step 2, which nothing further
        // down resets.
        if (next == 5) {
            if (curTateguInputMode == 1)
                cmdStep = 2;
            curCmd = 5;
            gridDispFlag = true;
            TateguPalette& t = TateguSelectForm.get();
            t.Show();
            t.LockSize(0);
            t.LockPanel(0);
            t.SetModifyMode(0);
            t.InputMode(curTateguInputMode);
        } else {
            TateguSelectForm.unload();
        }
        break;
    case 10: case 14: case 15: case 23: case 24: case 28: case 29: case 38: case 39:
        if (!isOneOf(next, {10, 14, 15, 23, 24, 28, 29, 38, 39}))
            YaneSelectForm.unload();
        break;
    case 16: case 20: case 30:
        if (!isOneOf(next, {16, 20, 30}))
            KabeSelectForm.unload();
        break;
    case 17:
        if (next != 17)
            BihinSelectForm.unload();
        break;
    case 22:
        // The sheet palette belongs to the sheet display alone.
        if (next != 22) {
            SiyouSetForm.unload();
            UnloadSheetLabels();
        }
        break;
    case 25:
        if (next != 25) {
            KisoSelectForm.unload();
            miniToolOnStatusBar->show();
        }
        break;
    case 27:
        if (next != 27)
            PatternSelectForm.unload();
        break;
    case 32: case 33: case 45: case 46: case 48: case 49: case 73: case 74:
        if (!isOneOf(next, {32, 33, 45, 46, 48, 49, 73, 74})) {
            GaikouSelectForm.unload();
            miniToolOnStatusBar->show();
        }
        break;
    case 35: case 36: case 37:
        // Moving among 35, 36 and 37 keeps the palette and locks the ribbon again, undoing the
        // enabling in the first switch. Any other command, -1 included, gets the ribbon back with
        // snapMode 1.
        if (next < 35 || next > 37) {
            SSRibbon1->setEnabled(true);
            SSRibbon1->setCaption(QStringLiteral("補"));
            snapMode = 1;
            HojyoForm.unload();
        } else {
            SSRibbon1->setEnabled(false);
            snapMode = -1;
        }
        break;
    default:
        break;
    }

    UnloadLineShapes();
    c.OverlayLineItem(QStringLiteral("LineShape"), 0).Visible = false;
    c.Shape(QStringLiteral("rectShape")).Visible = false;
    HideSizeLabels(1);
    // Cleared this late because several cases above still need the selected node.
    selectNode = -1;
    if (next == 22)
        Label1->setEnabled(false);
    // The backup is written after the commit and the pending changes, so it includes their
    // results.
    if (CommonModule::IsModifiedSinceBackup())
        CommonVozurModule::WriteBackup();
    // Uses next because curCmd is still the old command; OnSSRibbon1Click repeats the same mapping
    // with curCmd, and the two must agree. For example, 28 gives 1, 32 gives 3 and 30 gives 0.
    // With snapMode 0 the former target stays.
    if (snapMode != 0)
        snapTarget = (next == 28 || next == 29) ? 1 : (next == 32 || next == 33) ? 3 : 0;
    GuideMessage(next);
}

// Callers that show a palette pass redraw as false and draw once themselves, after the palette is
// up.
void VozurForm::startCommand(int16_t cmd, bool redraw)
{
    CancelCommand(cmd);
    curCmd = cmd;
    gridDispFlag = true;
    if (redraw)
        DrawVozur();
}

// Leaves no command running. As -1 is below 69 and in no palette group, an operation object or
// palette of the old command is released; the plan is not redrawn.
void VozurForm::CmdNoop()
{
    CancelCommand(-1);
    curCmd = -1;
}

void VozurForm::cmdSelect() { startCommand(0); }

// Drops the selected node without ending the command, so cmdStep and the undo state stay as they
// are.
void VozurForm::SelectClear()
{
    selectNode = -1;
    DrawVozur();
}

void VozurForm::CmdInputRoom()
{
    // The mode must be read before CancelCommand, which can unload this palette, for instance when
    // command 0 was running. An empty or unknown mode leaves cmd at 0.
    const QString mode = RoomSelectForm.get().GetMode();
    int16_t cmd = 0;
    if (mode == QLatin1String("select"))
        cmd = 4;
    else if (mode == QLatin1String("polygon"))
        cmd = 2;
    else if (mode == QLatin1String("box"))
        cmd = 1;
    else if (mode == QLatin1String("arc"))
        cmd = 53;
    else if (mode == QLatin1String("divide"))
        cmd = 21;
    else if (mode == QLatin1String("delkabe")) {
        CmdDelKabe();
        return;
    }
    CancelCommand(cmd);
    // Fetched afresh, since the palette read above may be gone. Its mode is cleared so that the
    // same choice is not acted on twice.
    RoomPalette& palette = RoomSelectForm.get();
    palette.SetMode(QString());
    palette.Show();
    curCmd = cmd;
    gridDispFlag = true;
    DrawVozur();
}

namespace {
// The room tools started from the palette's buttons.
void startRoomTool(VozurForm& f, int16_t cmd)
{
    f.CancelCommand(cmd);
    f.RoomSelectForm.get().Show();
    f.curCmd = cmd;
    f.gridDispFlag = true;
    f.DrawVozur();
}
} // namespace

void VozurForm::CmdInputRoomBox() { startRoomTool(*this, 1); }
void VozurForm::CmdInputRoomPolygon() { startRoomTool(*this, 2); }
void VozurForm::CmdInputRoomArc() { startRoomTool(*this, 53); }
void VozurForm::CmdDivideRoom() { startRoomTool(*this, 21); }

void VozurForm::CmdInputKabe()
{
    startCommand(16, false);
    KabeSelectForm.get().Show();
    DrawVozur();
}

void VozurForm::CmdInputHasira()
{
    startCommand(30, false);
    KabeSelectForm.get().Show();
    DrawVozur();
}

void VozurForm::CmdSelectKabe() { startCommand(20); }

void VozurForm::CmdInputKaidanPattern()
{
    startCommand(27, false);
    PatternSelectForm.get().Show();
    DrawVozur();
}

void VozurForm::cmdInputBihin(int16_t exterior)
{
    (void)exterior;
    // Calling this while 17 already runs keeps the step, the points and the chosen type, and just
    // takes over the size again. Otherwise both points start equal, so no second point of an
    // earlier command is used.
    const bool running = curCmd == 17;
    if (!running) {
        CancelCommand(17);
        curCmd = 17;
        gridDispFlag = true;
        inputPt2 = inputPt1;
    }
    InstallBihinHost();
    // A factory set beforehand is respected. It has to be in place before get() asks for the
    // palette.
    if (!BihinSelectForm.factory)
        BihinSelectForm.factory = [] { return std::make_unique<BihinPaletteWindow>(); };
    InputPalette& slot = BihinSelectForm.get();
    // With another kind of palette in the slot the cast fails and the current type and size stay.
    // The leading :: is needed because the member BihinSelectForm hides the class of that name.
    if (auto* w = dynamic_cast<BihinPaletteWindow*>(&slot)) {
        ::BihinSelectForm& palette = w->form();
        palette.GetMode();
        if (!running) {
            curBihin = palette.GetBihinType();
            curBihinKijyun = palette.GetKijyun();
        }
        palette.GetBihinSize(curBihinWidth, curBihinDepth, curBihinHeight);
    }
    slot.Show();
    DrawVozur();
}

void VozurForm::CmdKisoInput()
{
    CancelCommand(25);
    curCmd = 25;
    gridDispFlag = true;
    // A drawing without foundation lines (switched-off ones do not count)
    // gets them laid out afresh.
    if (!KisoModule::HasKiso())
        KisoModule::MakeKisoAuto(true);
    KisoPalette& p = KisoSelectForm.get();
    // Set after CancelCommand, which resets cmdStep to 0.
    cmdStep = p.GetInputMode() == 1 ? 1 : 0;
    curKisoType = p.GetMode();
    p.Show();
    DrawVozur();
}

// Commands 6 and 7 are outside the roof palette's group in CancelCommand, so coming from 10
// unloads that palette.
void VozurForm::CmdInputYaneBox() { startCommand(6, false); }
void VozurForm::CmdInputYanePolygon() { startCommand(7, false); }

void VozurForm::CmdGaikouInput()
{
    startCommand(32, false);
    curBuhin.PartName.clear();
    inputPt2 = inputPt1;
    GaikouSelectForm.get().Show();
    DrawVozur();
}

void VozurForm::CmdGaikouBoxInput() { startCommand(45); }
void VozurForm::CmdGaikouPolyInput() { startCommand(46); }

void VozurForm::CmdShikichiKaiten()
{
    CancelCommand(73);
    curCmd = 73;
    // An object left by CancelCommand is reused if it is of the right kind, as on a restart; one
    // of another kind is replaced. The maker may return null, hence the second test.
    if (!opObject || !opObject->IsShikichi()) {
        opObject = makeShikichiOp ? makeShikichiOp() : std::make_shared<OpShikichiClass>(planHost());
    }
    if (opObject)
        opObject->InitCommand();
    gridDispFlag = true;
    DrawVozur();
}

void VozurForm::CmdInputSunpou()
{
    CancelCommand(75);
    curCmd = 75;
    if (!opObject || !opObject->IsSunpou()) {
        opObject = makeSunpouOp ? makeSunpouOp() : std::make_shared<OpSunpouClass>(planHost());
    }
    if (opObject)
        opObject->InitCommand();
    gridDispFlag = true;
    DrawVozur();
}

void VozurForm::CmdPointMove()
{
    CancelCommand(34);
    curCmd = 34;
    gridDispFlag = true;
    movePts.redim(1);
    movePtCount = 0;
    DrawVozur();
}

namespace {
// The auxiliary-line commands snap to the lines themselves.
void startHojyo(VozurForm& f, int16_t cmd)
{
    f.CancelCommand(cmd);
    f.curCmd = cmd;
    // Unlike the other starters, this one switches the grid display flag off.
    f.gridDispFlag = false;
    f.SSRibbon1->setValue(true);
    f.SSRibbon1->setEnabled(false);
    HojyoPalette& p = f.HojyoForm.get();
    p.Show();
    p.PressTool(cmd == 35 ? QStringLiteral("select") : cmd == 36 ? QStringLiteral("point2") : QStringLiteral("para"),
                true);
    f.DrawVozur();
}
} // namespace

void VozurForm::CmdHojyoSelect() { startHojyo(*this, 35); }
void VozurForm::CmdHojyoInput2() { startHojyo(*this, 36); }
void VozurForm::CmdHojyoOffset() { startHojyo(*this, 37); }

void VozurForm::CmdHojyoAuto()
{
    platform::setScreenMousePointer(platform::vbHourglass);
    // Cancelling with the command's own number restarts it, so its palette group is kept while
    // unfinished input is dropped before the lines are added.
    const int16_t cmd = curCmd;
    CancelCommand(cmd);
    HojyoModule::AddHojyoLinesFromElements(curKai);
    DrawVozur();
    platform::setScreenMousePointer(platform::vbDefault);
    if (HojyoForm.loaded())
        HojyoForm.get().PressTool(QStringLiteral("auto"), false);
}
