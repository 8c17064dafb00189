// From the plan to the 3D side and the export, picture and print items of
// the File menu: the perspective and interior keys, the elevations, the
// plan picture, the tab-separated export and the sheet preview.
#include <QCoreApplication>

#include "app/house_model_build.h"
#include "exchange/qsx_write_form.h"
#include "app/make_all_3d_form.h"
#include "app/vozur_form.h"
#include "plan/model/file_io.h"
#include "model3d/builders/interior_model.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/shape_readers.h"
#include "model3d/store/td_class.h"
#include "plan/derived/rebuild.h"
#include "plan/model/storey_extents.h"
#include "program/program_globals.h"
#include "platform/sys/uihooks.h"
#include "sheets/document/printer_access.h"
#include "sheets/editor/cad_form.h"
#include "plan/geometry/layer_codes.h"
#include "plan/model/storeys.h"
#include "views/pers_save_form.h"
#include "views/ritumen_form.h"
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
    // The house and its interior are one build: one report of what could not be read.
    const TDXModule::UnreadableModelsReport unreadable;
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
    RitumenForm::instance().showModal();
    RitumenForm::unload();
}

void VozurForm::CmdBMPWriteToFile()
{
    CommonVozurModule::RebuildStoreyWalls();
    PersSaveForm& f = PersSaveForm::instance();
    // The plan window's layer filter: every layer unless the storey has its
    // layer table set.
    const int16_t layer = FileIOModule::IsStoreyTableSet(curKai, -1) != 0 ? gCurLayer : int16_t(-1);
    f.HeimenMode(curKai, layer, gDispSunpouFlag);
    f.showModal();
    PersSaveForm::unload();
}

void VozurForm::CmdChoukanWriteToFile()
{
    // The bird's-eye plan is a render of the house model: it needs rooms and
    // a model built from the plan as it is now.
    if (!prepare3D())
        return;
    build3DModel();
    PersSaveForm& f = PersSaveForm::instance();
    f.ChoukanMode(curKai);
    f.showModal();
    PersSaveForm::unload();
}

void VozurForm::OnMnuDataoutClick()
{
    QSXWriteForm& w = QSXWriteForm::instance();
    w.SetDispSunpou(gDispSunpouFlag);
    w.show();
    w.SetMessage(QStringLiteral("ファイル出力中です..."));
    w.WriteData();
    while (!w.IsDone())
        QCoreApplication::processEvents();
    const bool ok = w.Succeeded();
    const QString failure = w.Failure();
    QSXWriteForm::unload();
    // A file that could not be written is not passed over in silence.
    if (!ok)
        vb::MsgBox(failure, vb::vbExclamation, gAppTitle);
}

void VozurForm::CmdPreview(int16_t style)
{
    CancelCommand(curCmd);
    DrawVozur();
    if (!PrinterModule::CheckPrinterReady())
        return;
    // Opened and closed without a change, a saved drawing stays saved: the
    // book and page the style finds or makes are the window's own set-up.
    const FileIOModule::SameDrawingStaysSaved unchanged;
    CADForm& sheet = CADForm::instance();
    sheet.ChangeFormStyle(style);
    FileIOModule::SameDrawingStaysSaved::WindowOpened();
    sheet.showModal();
    CADForm::unload();
}
