// The sheet display (command 22): the plan labels, for one kind of element
// chosen in the sheet palette, the estimate sheet each element is linked to.
#include "app/vozur_form.h"

void VozurForm::SetChangeFlowType()
{
    gridDispFlag = false;
    // Inside the display only the settings change: no restart.
    if (curCmd != 22) {
        CancelCommand(22);
        curCmd = 22;
    }
    const QString mode = SiyouSetForm.get().GetMode();
    if (mode == QLatin1String("kTategu")) {
        gFlowType = GetTateguType();
        gFlowDrawType = 2;
    } else if (mode == QLatin1String("kRoom")) {
        gFlowType = GetRoomType();
        gFlowDrawType = 1;
    } else if (mode == QLatin1String("kBihin")) {
        gFlowType = GetRoomType();
        gFlowDrawType = 5;
    } else if (mode == QLatin1String("kKabe")) {
        gFlowType = GetGaisyuType();
        gFlowDrawType = 3;
    } else if (mode == QLatin1String("kYaneFuzoku")) {
        gFlowType = 12;
    }
    gDispChangeFlag = -1;
}
