// The plan window's openers of the finish schedule and the per-room estimate.
#include "app/vozur_form.h"
#include "estimate/finish/preview_heya_dat.h"
#include "plan/model/storey_extents.h"

void VozurForm::OnMnuPrintSiagehyouClick() { PreviewHeyaDat::Open(1, this, FileDialogFolder()); }

void VozurForm::OnMnuPrintHeyabetuMitumoriClick()
{
    // Nothing to estimate without a room on any storey.
    PrinterModule::CalcStoreyExtents();
    if (gStoreyRoomMask != 0)
        PreviewHeyaDat::Open(2, this, FileDialogFolder());
}
