// The menu open
// handlers and the file commands the window's lifecycle uses.
#include <cstdio>

#include <QDir>
#include <QFileInfo>

#include "app/make_all_3d_form.h"
#include "app/app_globals.h"
#include "elements/fixtures/shitazu_module.h"
#include "plan/draw/plan_draw.h"
#include "app/menu_rules.h"
#include "app/plan_services.h"
#include "app/start_module.h"
#include "app/vozur_form.h"
#include "estimate/outline/design_summary.h"
#include "estimate/outline/sekkei_gaiyo_model.h"
#include "plan/model/area_table.h"
#include "plan/model/backup.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/file_io.h"
#include "plan/model/undo.h"
#include "app/dialogs/grid_form.h"
#include "plan/model/grid_table.h"
#include "plan/model/object_store.h"
#include "program/settings_files.h"
#include "plan/model/storeys.h"
#include "plan/geometry/layer_codes.h"
#include "platform/draw/picturebox.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/comctl.h"
#include "platform/ui/menu.h"
#include "platform/ui/threed.h"
#include "platform/vb/error.h"
#include "elements/structure/dimensions/op_sunpou.h"
#include "views/frm_kabe_buhin.h"
#include "elements/fixtures/bihin_module.h"
#include "plan/model/gaiyo.h"
#include "print/printer_module.h"

int16_t VozurForm::GetRoomType() const { return CommonETCModule::ClampStorey(curKai); }
int16_t VozurForm::GetTateguType() const { return CommonETCModule::GetTateguListOfStorey(curKai); }
int16_t VozurForm::GetKabeType() const { return CommonETCModule::GetKabeListOfStorey(curKai); }

// ---- menus ----------------------------------------------------------------------

int VozurForm::CountSelectedOfKind(int16_t list, int16_t kind) const
{
    const DrawLink* chain = gSelectChain.find(list);
    if (!chain)
        return 0;
    int count = 0;
    int16_t n = chain->First;
    for (int guard = 0; n != -1 && guard <= gDrawNode.ubound(); ++guard) {
        const DrawNode* node = gDrawNode.find(n);
        if (!node)
            break;
        if (IsKindOf(*node, kind))
            ++count;
        n = node->SelectNext;
    }
    return count;
}

void VozurForm::OnMnuEditClick()
{
    EditMenuCounts c;
    const int16_t r = GetRoomType();
    c.rooms = CountSelectedOfKind(r, ObjKind::Room);
    c.fittings = CountSelectedOfKind(GetTateguType(), ObjKind::Tategu);
    c.fixtures = CountSelectedOfKind(r, ObjKind::Bihin);
    for (int16_t k = 7; k <= 9; ++k)
        c.walls += CountSelectedOfKind(k, ObjKind::Kabe);
    c.walls += CountSelectedOfKind(r, ObjKind::Polygon) + CountSelectedOfKind(r, ObjKind::Sunpou);
    c.stairs = CountSelectedOfKind(r, ObjKind::Kaidan);
    const int16_t north = planServices().NorthMarkCode();
    if (north != -1) {
        for (int16_t n = Drawlinks[11].First, guard = 0; n != -1 && guard <= gDrawNode.ubound(); ++guard) {
            const DrawNode* node = gDrawNode.find(n);
            if (!node)
                break;
            if ((node->Kind & ~int16_t(0xA0) & 0xFF) == ObjKind::Bihin && node->Code == north) {
                c.northMark = true;
                break;
            }
            n = node->Next;
        }
    }
    c.canUndo = planServices().CanUndo();
    c.hasCopyData = planServices().HasCopyData();
    c.curCmd = curCmd;
    const EditMenuState s = ComputeEditMenuState(c);
    mnu(QStringLiteral("mnuDelete1")).setEnabled(s.delete1);
    mnu(QStringLiteral("mnuCopy2")).setEnabled(s.copy2);
    mnu(QStringLiteral("mnuCopy1")).setEnabled(s.copy1);
    mnu(QStringLiteral("mnuRoomConnect")).setEnabled(s.roomConnect);
    mnu(QStringLiteral("mnuTateguChange")).setEnabled(s.tateguChange);
    mnu(QStringLiteral("mnuBihinChange")).setEnabled(s.bihinChange);
    mnu(QStringLiteral("mnuChangeColor")).setEnabled(s.changeColor);
    mnu(QStringLiteral("mnuEditRoomName")).setEnabled(s.editRoomName);
    mnu(QStringLiteral("mnuUndo1")).setEnabled(s.undo1);
    mnu(QStringLiteral("mnuAllSelect")).setEnabled(s.allSelect);
    mnu(QStringLiteral("mnuPointMove")).setEnabled(s.pointMove);
    mnu(QStringLiteral("mnuPaste")).setEnabled(s.paste);
}

void VozurForm::OnMnuDispClick()
{
    const ViewMenuState s = ComputeViewMenuState(gViewScaleX, curCmd);
    mnu(QStringLiteral("mnuZoomOut")).setEnabled(s.zoomOut);
    mnu(QStringLiteral("mnuZoomIn")).setEnabled(s.zoomIn);
    mnu(QStringLiteral("mnuInputKai")).setEnabled(s.inputKai);
    mnu(QStringLiteral("mnuDispSunpou")).setChecked(gDispSunpouFlag != 0);
    mnu(QStringLiteral("mnuTateguKosyou")).setChecked(gDispTateguKosyouFlag != 0);
}

void VozurForm::OnMnuInputClick()
{
    mnu(QStringLiteral("mnuInput1Kai")).setChecked(curKai == 1);
    mnu(QStringLiteral("mnuInput2Kai")).setChecked(curKai == 2);
    mnu(QStringLiteral("mnuInput3Kai")).setChecked(curKai == 3);
}

// ---- file commands ------------------------------------------------------------

namespace {
const QString kDrawingFilter = QStringLiteral("図面データ (*.qsz)|*.qsz");
} // namespace

void VozurForm::SetCaptionFromFile()
{
    if (fileName.isEmpty())
        setCaption(gAppTitle + QStringLiteral(" - 新規"));
    else
        setCaption(gAppTitle + QStringLiteral(" - ") + QFileInfo(fileName).fileName());
}

void VozurForm::CheckVersion()
{
    // A drawing of a newer format would lose what this program does not know
    // when it is saved over: offer to treat it as a new, unnamed drawing.
    if (gFileVersion > kDrawingFileVersion) {
        const int answer = vb::MsgBox(QStringLiteral("新しい") + QStringLiteral("バージョンの図面ファイルです。")
                                          + QStringLiteral("\r\n")
                                          + QStringLiteral("誤って上書きしてしまわないために、新規ファイルとして扱いますか？"),
                                      vb::vbExclamation | vb::vbYesNo, gAppTitle);
        if (answer == vb::vbYes) {
            setCaption(gAppTitle + QStringLiteral(" - ") + QStringLiteral("新規（") + QFileInfo(fileName).fileName()
                       + QStringLiteral("）"));
            fileName.clear();
            return;
        }
    }
    SetCaptionFromFile();
}

bool VozurForm::CmdFileSave()
{
    CancelCommand(curCmd);
    if (!fileName.isEmpty()) {
        const int32_t r = planServices().WriteDrawingFile(fileName, false);
        DrawVozur();
        return r == 0;
    }
    const int32_t r = CmdFileSaveAs();
    DrawVozur();
    return r == 0;
}

QString VozurForm::SuggestedSaveName(const QString& name)
{
    QStringList parts = name.split(QLatin1Char('.'));
    if (parts.size() >= 2 && (parts.last() == QLatin1String("qsz") || parts.last() == QLatin1String("zpp"))) {
        parts.removeLast();
        return parts.join(QLatin1Char('.'));
    }
    return name;
}

QString VozurForm::SuggestedOrvaName(const QString& name)
{
    const QString lower = name.toLower();
    if (lower.endsWith(QLatin1String(".orva.qsz")))
        return name.left(name.size() - 9);
    if (lower.endsWith(QLatin1String(".qsz")))
        return name.left(name.size() - 4);
    return name;
}

QString VozurForm::FileDialogFolder() const
{
    if (!fileName.isEmpty()) {
        const QFileInfo drawing(fileName);
        if (drawing.absoluteDir().exists())
            return drawing.absolutePath();
    }
    if (!initDir.isEmpty())
        return initDir;
    // Not the folder the program happened to be started in.
    const QString drawings = StartModule::DrawingsFolder();
    return drawings.isEmpty() ? gVozurFolder : drawings;
}

int32_t VozurForm::CmdFileSaveAs()
{
    platform::CommonDialog dlg;
    dlg.Filter = kDrawingFilter;
    dlg.InitDir = FileDialogFolder();
    dlg.FileName = fileName.isEmpty() ? QString() : SuggestedSaveName(fileName);
    // A name typed without the drawing extension gets it: 開く lists only
    // ".qsz" files, and a drawing saved under another name would be lost to it.
    dlg.DefaultExt = QStringLiteral("qsz");
    dlg.Flags = platform::OFN_OVERWRITEPROMPT | platform::OFN_HIDEREADONLY | platform::OFN_PATHMUSTEXIST;
    if (!dlg.ShowSave() || dlg.FileName.isEmpty())
        return vb::ErrCancel;
    CancelCommand(curCmd);
    const int32_t result = planServices().WriteDrawingFile(dlg.FileName, false);
    // The drawing takes the new name only once it is there: after a failed
    // write the writer has told the user, and the name and caption stay, so
    // the next save does not go to a file that was never written.
    if (result != 0)
        return result;
    fileName = dlg.FileName;
    setCaption(gAppTitle + QStringLiteral(" - ")
               + (dlg.FileTitle.isEmpty() ? QFileInfo(dlg.FileName).fileName() : dlg.FileTitle));
    return result;
}

void VozurForm::SaveAsOrvaFile()
{
    platform::CommonDialog dlg;
    dlg.Filter = QStringLiteral("図面データ (*.orva.qsz)|*.orva.qsz");
    dlg.InitDir = FileDialogFolder();
    dlg.FileName = SuggestedOrvaName(fileName);
    dlg.Flags = platform::OFN_OVERWRITEPROMPT | platform::OFN_HIDEREADONLY;
    if (!dlg.ShowSave() || dlg.FileName.isEmpty())
        return;
    CancelCommand(curCmd);
    planServices().WriteDrawingFile(dlg.FileName, false);
}

void VozurForm::CmdNewFile()
{
    if (SaveIfNeed(QString()))
        return;
    PressButton(QStringLiteral("kInputRoom"));
    // Everything of the previous drawing goes, its design outline, grid and
    // settings sections included, as before a read.
    FileIOModule::ResetFileSections();
    FileIOModule::InitDrawingData();
    FileIOModule::ClearSheetRowsForNewDrawing();
    BihinModule::LoadBihinTxt();
    BihinSelectForm.unload();
    if (KaisuBtn[0])
        KaisuBtn[0]->setValue(true);
    if (curKai != 1)
        CmdChangeKai(1, -1);
    for (int16_t k = 1; k <= 3; ++k)
        ShitazuModule::ShowShitazu(k, 0, false);
    gDispChangeFlag = -1;
    DrawVozur();
    fileName.clear();
    SetCaptionFromFile();
    // The design outline was cleared with the file sections above.
    SekkeiGaiyoModel::RunNewDrawing();
    CommonETCModule::ApplyCurrentGrid();
    InitScreen();
    refreshAreaTable();
    DrawVozur();
}

bool VozurForm::OpenDrawingFile(const QString& name, const QString& prefix, const QString& title)
{
    if (SaveIfNeed(prefix))
        return false;
    // The grid dialog applies its choice before another drawing comes in.
    GridForm::unload();
    QString chosen = name;
    if (chosen.isEmpty()) {
        platform::CommonDialog dlg;
        dlg.DialogTitle = title;
        dlg.Filter = kDrawingFilter;
        // In the drawing's folder, with no name taken for the user.
        dlg.InitDir = FileDialogFolder();
        dlg.Flags = platform::OFN_HIDEREADONLY;
        if (!dlg.ShowOpen() || dlg.FileName.isEmpty())
            return false;
        chosen = dlg.FileName;
    }
    bool read = false;
    try {
        CancelCommand(curCmd);
        PressButton(QStringLiteral("kSelect"));
        // A file that does not read as a drawing leaves the drawing on the
        // screen, its name and its changed state as they were; the reader
        // has said which file and why.
        read = planServices().ReadDrawingFile(chosen, true);
        if (!read) {
            // What shows the drawing is made again from the drawing put back;
            // the view stays where it was.
            // A drawing kept in memory keeps its outline and its rows.
            if (!FileIOModule::LastReadKeptDrawing()) {
                try {
                    CommonModule::RefreshDesignSummary();
                } catch (const vb::RuntimeError&) {
                }
            }
            CommonETCModule::ApplyCurrentGrid();
            gDispChangeFlag = -1;
            refreshAreaTable();
            DrawVozur();
            return false;
        }
        fileName = chosen;
        CheckVersion();
        gBukkenSheetLoaded = -1;
        // The estimate lists take the drawing's default sheets; lists
        // that cannot be written do not keep the drawing from opening.
        try {
            Gaiyo::SaveDefaultSheets();
        } catch (const vb::RuntimeError& e) {
            std::fprintf(stderr, "vozur: default sheets not written: %s\n", qPrintable(e.description()));
        }
        PrinterModule::CalcStoreyExtents();
        CommonETCModule::ApplyCurrentGrid();
        gDispChangeFlag = -1;
        CmdDispFit();
        refreshAreaTable();
    } catch (const vb::RuntimeError&) {
    }
    // A failed read is no success: the caller must not go on as if the file
    // were open.
    return read;
}

void VozurForm::CmdOpenFileByName(const QString& name)
{
    OpenDrawingFile(name, QStringLiteral("読み込む前に"), QString());
}

void VozurForm::refreshAreaTable()
{
    try {
        QString area = QStringLiteral("0.00");
        CommonVozurModule::UpdateAreaTable(area);
    } catch (const vb::RuntimeError&) {
    }
}

void VozurForm::OnMnuInputKabeBuhinClick()
{
    MakeAll3DForm& progress = MakeAll3DForm::instance();
    progress.show();
    progress.GaikanOnly();
    int16_t all = 0;
    progress.MakeAllData(all);
    MakeAll3DForm::unload();
    frmKabeBuhin::OpenFromPlanWindow();
}
