// From the plan to the 3D side and the export, picture and print items of
// the File menu: the perspective and interior keys, the elevations, the
// plan picture, the tab-separated export and the sheet preview.
#include <QCoreApplication>

#include "app/house_model_build.h"
#include "app/make_all_3d_form.h"
#include "app/vozur_form.h"
#include "model3d/builders/interior_model.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/td_class.h"
#include "plan/derived/rebuild.h"
#include "plan/model/storey_extents.h"
#include "program/pending.h"
#include "sheets/document/printer_access.h"
#include "sheets/editor/cad_form.h"
#include "views/pers_form.h"

bool VozurForm::prepare3D()
{
    // The command itself stays chosen; only its input state ends.
    CancelCommand(curCmd);
    gDispChangeFlag = -1;
    DrawVozur();
    ClearAllSelect();
    QCoreApplication::processEvents();
    PrinterModule::CalcStoreyExtents();
    return gStoreyRoomMask != 0;
}

void VozurForm::build3DModel()
{
    MakeAll3DForm& progress = MakeAll3DForm::instance();
    progress.show();
    int16_t all = 0;
    progress.MakeAllData(all);
    MakeAll3DForm::unload();
}

void VozurForm::PersShow()
{
    if (!prepare3D())
        return;
    build3DModel();
    PersForm::instance().showModal();
    PersForm::unload();
}

void VozurForm::NaikanShow()
{
    if (!prepare3D())
        return;
    TDModule::BuildHouseModel();
    // The interior goes only into a whole house model.
    if (!gHouseModelReady)
        return;
    TDClass driver;  // no events: nothing listens to the interior's progress
    NaikanModule::MakeNaikan3D(driver);
}

void VozurForm::OnMnuPrintRitumenClick()
{
    if (!prepare3D())
        return;
    build3DModel();
    // pending: the elevation window is not built yet.
    ReportPendingCommand(QStringLiteral("立面図"));
    NotePendingService("RitumenForm");
}

void VozurForm::CmdBMPWriteToFile()
{
    CommonVozurModule::RebuildStoreyWalls();
    // pending: the image-save dialog, prepared for this storey and layer.
    ReportPendingCommand(QStringLiteral("画像に書き出し"));
    NotePendingService("PersSaveForm::HeimenMode");
}

void VozurForm::OnMnuDataoutClick()
{
    // pending: the tab-separated 3D text export window is not built yet.
    ReportPendingCommand(QStringLiteral("データ書き出し"));
    NotePendingService("QSXWriteForm");
}

void VozurForm::CmdPreview(int16_t style)
{
    CancelCommand(curCmd);
    DrawVozur();
    if (!PrinterModule::CheckPrinterReady())
        return;
    CADForm& sheet = CADForm::instance();
    sheet.ChangeFormStyle(style);
    sheet.showModal();
    CADForm::unload();
}
