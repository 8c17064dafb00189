// The print items of the File menu that open the plan print preview: the
// page of storey plans and the area table, and the fitting and fixture lists
// of the current storey.
#include "app/vozur_form.h"
#include "estimate/areas/area_table.h"
#include "plan/model/file_io.h"
#include "print/lists/list_print_module.h"
#include "print/lists/plan_list_rows.h"
#include "print/preview/preview_vozur_form.h"

void VozurForm::OnMnuPrintHeimenClick()
{
    // Areas and storey outlines made again, a page looked at: a saved drawing stays saved.
    const FileIOModule::SameDrawingStaysSaved unchanged(RoomModule::CalcAreaTable);
    // The plan page has no elevation or perspective item to switch on, so
    // it does not wait for a 3D build.
    CancelCommand(curCmd);
    DrawVozur();
    // The area table of the page copies the design outline's areas when the
    // window loads: they are brought up to the plan first (fixed ones stay).
    RoomModule::CalcAreaTable();
    PreviewVozurForm& f = PreviewVozurForm::instance();
    f.SetMode(0);
    f.showModal();
    PreviewVozurForm::unload();
}

void VozurForm::OnMnuDispTateguClick()
{
    CancelCommand(curCmd);
    DrawVozur();
    const int16_t kai = curKai;
    PreviewVozurForm& f = PreviewVozurForm::instance();
    f.SetMode(3);
    // The rows are in place before the storey makes the pages.
    ListPrintModule::SetTateguListRows(ListPrintModule::MakeTateguListRows(kai));
    f.SetKai(kai);
    f.showModal();
    PreviewVozurForm::unload();
}

void VozurForm::OnMnuPrintBihinListClick()
{
    CancelCommand(curCmd);
    DrawVozur();
    const int16_t kai = curKai;
    PreviewVozurForm& f = PreviewVozurForm::instance();
    f.SetMode(4);
    ListPrintModule::SetBihinListRows(ListPrintModule::MakeBihinListRows(kai));
    f.SetKai(kai);
    f.showModal();
    PreviewVozurForm::unload();
}
