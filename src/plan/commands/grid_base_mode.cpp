// The grid-origin mode (command 26): while the grid dialog shows its base
// point page, a left click on the canvas hands the snapped point to it.
#include "app/vozur_form.h"
#include "plan/editing/grid_form.h"
#include "platform/draw/picturebox.h"

void VozurForm::GridBaseModeStart()
{
    // A second start would save 26 as the command to return to, and the mode could no longer be
    // left for the earlier one.
    if (curCmd == 26)
        return;
    gridBaseSavedCmd = curCmd;
    gridBaseSavedStep = cmdStep;
    curCmd = 26;
    gridBaseSubMode = 0;
    gridBaseMode = true;
    DrawVozur();
}

void VozurForm::GridBaseModeCancel()
{
    // Outside the mode the saved command and step are stale, so nothing is restored.
    if (curCmd != 26)
        return;
    curCmd = gridBaseSavedCmd;
    cmdStep = gridBaseSavedStep;
    gridBaseMode = false;
    gridBaseSubMode = 0;
    DrawVozur();
}

void VozurForm::CmdInputGridBase(int16_t grid)
{
    // Submode 1 marks input and 2 a change; both keep the grid for the redraw and leave curCmd
    // alone.
    gridBaseSubMode = 1;
    gridBaseEntry = grid;
    DrawVozur();
}

void VozurForm::CmdChangeGridBase(int16_t grid)
{
    gridBaseSubMode = 2;
    gridBaseEntry = grid;
    DrawVozur();
}

void VozurForm::CancelGridBase()
{
    if (curCmd == 26) {
        // Unlike GridBaseModeCancel, this cancels the saved command as well and restarts it at
        // step 0 instead of its saved step.
        const int16_t saved = gridBaseSavedCmd;
        CancelCommand(saved);
        curCmd = saved;
        cmdStep = 0;
        gridBaseMode = false;
        gridBaseSubMode = 0;
        DrawVozur();
    }
}

void VozurForm::GridBaseMouseDown(int button, int shift, float x, float y)
{
    if (button != platform::vbLeftButton)
        return;
    PlanPoint p;
    SnapToGridOrAux(x, y, p, shift);
    // The dialog is looked up at each click, so once it is closed a click changes no base point.
    if (GridForm* dlg = GridForm::existing(); dlg && dlg->isLoaded())
        dlg->SetNewBase(p.x, p.y);
}
