// The design outline from the toolbar key and the menu: the window shows the
// drawing's outline, and an accepted one marks the drawing modified when it
// changed anything the drawing holds.
#include "app/vozur_form.h"
#include "estimate/outline/sekkei_gaiyo_form.h"
#include "estimate/outline/sekkei_gaiyo_model.h"
#include "plan/model/file_io.h"
#include "program/change_stamps.h"

void VozurForm::CmdSekkeiGaiyou()
{
    // The window shows the outline in its own form and OK stores that form:
    // storing it is no change of the user's.
    const FileIOModule::SameDrawingStaysSaved unchanged(SekkeiGaiyoModel::StoreShownTexts);
    SekkeiGaiyoForm& f = SekkeiGaiyoForm::instance();
    f.DataLoad();
    f.showModal();
    if (f.OK())
        CommonModule::BumpChangeStamp(StampTag::Gaiyou);
    SekkeiGaiyoForm::unload();
}
