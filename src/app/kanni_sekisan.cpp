// The simple estimate from the toolbar: the user confirms which areas stay
// fixed, the area table is computed, then the estimate shows it. The loan
// calculation that "ローン計算へ" leads to is outside the system, so the
// estimate's results are not taken further.
#include "app/vozur_form.h"
#include "estimate/areas/area_table.h"
#include "estimate/areas/kanni_form.h"
#include "estimate/areas/menseki_form.h"
#include "plan/model/file_io.h"

void VozurForm::CmdKanniSekisan()
{
    MensekiForm& basis = MensekiForm::instance();
    basis.showModal();
    const bool go = basis.OK();
    MensekiForm::unload();
    if (!go)
        return;
    // The areas are made from the plan and the fixed areas the basis kept
    // (the fixes are not part of the drawing): that is no change of the
    // user's, so a saved drawing stays saved unless the estimate changes it.
    const FileIOModule::SameDrawingStaysSaved unchanged(RoomModule::CalcAreaTable);
    KanniForm::instance().showModal();
    KanniForm::unload();
}
