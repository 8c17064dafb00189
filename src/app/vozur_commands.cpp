// The status-line guidance of the commands, the storey switch, the menu open
// handlers and the file commands the window's lifecycle uses.
#include <QDir>
#include <QFileInfo>

#include "app/app_globals.h"
#include "elements/fixtures/shitazu_module.h"
#include "plan/draw/plan_draw.h"
#include "app/menu_rules.h"
#include "app/plan_services.h"
#include "app/vozur_form.h"
#include "plan/model/area_table.h"
#include "plan/model/backup.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/file_io.h"
#include "plan/model/undo.h"
#include "plan/model/grid_table.h"
#include "plan/model/object_store.h"
#include "plan/model/settings_files.h"
#include "plan/model/storeys.h"
#include "plan/geometry/layer_codes.h"
#include "platform/draw/picturebox.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/comctl.h"
#include "platform/ui/menu.h"
#include "platform/ui/threed.h"
#include "platform/vb/error.h"
#include "elements/structure/dimensions/op_sunpou.h"

void VozurForm::GuideMessage(int16_t cmd)
{
    if (!StatusBar1 || StatusBar1->PanelCount() < 2)
        return;
    QString text;
    if (areaZoomMode != 0)
        text = QStringLiteral("拡大する範囲をマウスで指定してください。右ボタンで終了します。");
    else if (cmd == 0)
        text = QStringLiteral("要素を選択してください。");
    else if (cmd == 1)
        text = QStringLiteral("部屋の対角の２点を指定してください。");
    else if (cmd == 5 && curTateguInputMode != 0)
        text = QStringLiteral("建具：種類などを設定後、建具の幅と方向を指定してください");
    else if (cmd == 5)
        text = QStringLiteral("建具：種類などを設定後、壁の上をクリックし方向を指定してください");
    else if (cmd == 21)
        text = QStringLiteral("部屋分割：分割線を指定してください");
    StatusBar1->Panels(2).setText(text);
}

void VozurForm::CmdChangeKai(int16_t storey, int16_t layer)
{
    (void)layer;
    if (storey < 1 || storey > 3)
        return;
    curKai = storey;
    for (int k = 1; k <= 3; ++k)
        if (KaisuBtn[size_t(k)] && KaisuBtn[size_t(k)]->Value() != (k == storey))
            KaisuBtn[size_t(k)]->setValue(k == storey);
    if (curCmd == 30)
        KabeSelectForm.get().ChangeKai(storey);
    gDispChangeFlag = -1;
    DrawVozur();
}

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
    if (fileName.isEmpty())
        return CmdFileSaveAs();
    return planServices().WriteDrawingFile(fileName, false) == 0;
}

bool VozurForm::CmdFileSaveAs()
{
    platform::CommonDialog dlg;
    dlg.Filter = QStringLiteral("図面データ (*.qsz)|*.qsz");
    dlg.InitDir = initDir.isEmpty() ? gVozurFolder : initDir;
    dlg.FileName = fileName;
    dlg.DefaultExt = QStringLiteral("qsz");
    dlg.Flags = platform::OFN_OVERWRITEPROMPT | platform::OFN_HIDEREADONLY;
    if (!dlg.ShowSave() || dlg.FileName.isEmpty())
        return false;
    const platform::FileDialogResult res{true, dlg.FileName, {}, 1};
    if (planServices().WriteDrawingFile(res.fileName, false) != 0)
        return false;
    fileName = res.fileName;
    SetCaptionFromFile();
    return true;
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
    NotePendingService("BihinModule::LoadBihinTxt");
    if (KaisuBtn[1])
        KaisuBtn[1]->setValue(true);
    if (curKai != 1)
        CmdChangeKai(1, -1);
    for (int16_t storey = 1; storey <= 3; ++storey)
        ShitazuModule::ShowShitazu(storey, 0, false);
    gDispChangeFlag = -1;
    DrawVozur();
    fileName.clear();
    SetCaptionFromFile();
    CommonETCModule::ApplyCurrentGrid();
    InitScreen();
    refreshAreaTable();
    DrawVozur();
}

bool VozurForm::OpenDrawingFile(const QString& name, const QString& prefix, const QString& title)
{
    if (SaveIfNeed(prefix))
        return false;
    if (!name.isEmpty()) {
        fileName = name;
    } else {
        platform::CommonDialog dlg;
        dlg.DialogTitle = title;
        dlg.Filter = QStringLiteral("図面データ (*.qsz)|*.qsz");
        dlg.InitDir = initDir.isEmpty() ? gVozurFolder : initDir;
        dlg.FileName = fileName;
        dlg.Flags = platform::OFN_HIDEREADONLY;
        if (!dlg.ShowOpen() || dlg.FileName.isEmpty())
            return false;
        fileName = dlg.FileName;
    }
    try {
        CancelCommand(curCmd);
        PressButton(QStringLiteral("kSelect"));
        if (planServices().ReadDrawingFile(fileName, true)) {
            CheckVersion();
            NotePendingService("Gaiyo::SaveDefaultSheets");
            NotePendingService("PrinterModule::CalcStoreyExtents");
        } else {
            // The store was emptied or kept: either way it is not the file's
            // drawing, so a save must not go to that name.
            fileName.clear();
            setCaption(gAppTitle + QStringLiteral(" - 新規"));
            try {
                CommonModule::RefreshDesignSummary();
            } catch (const vb::RuntimeError&) {
            }
        }
        CommonETCModule::ApplyCurrentGrid();
        gDispChangeFlag = -1;
        CmdDispFit();
        refreshAreaTable();
    } catch (const vb::RuntimeError&) {
    }
    return true;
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
