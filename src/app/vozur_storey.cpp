// The storey switch, the status-bar tools (storey buttons, grid pitch, snap
// ribbon) and the status-line guidance of the commands.
#include <algorithm>
#include <array>

#include <QScreen>
#include <QStyle>

#include "app/app_globals.h"
#include "app/plan_services.h"
#include "app/vozur_form.h"
#include "elements/fixtures/shitazu_module.h"
#include "plan/geometry/layer_codes.h"
#include "app/dialogs/grid_form.h"
#include "plan/model/grid_table.h"
#include "plan/model/object_store.h"
#include "platform/io/registry.h"
#include "plan/model/storeys.h"
#include "sheets/tools/cad_info_form.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/threed.h"
#include "platform/vb/numeric.h"

using platform::MenuItem;

// Switches the plan window between storeys 1 to 3 and their layers, and keeps the storey buttons,
// menu checks, snap mode, display flags and status text in step. Storey buttons and storey menu
// items both end in CmdChangeKai, which cancels the running command, sets curKai and gCurLayer and
// redraws. The snap menu works through the ribbon's caption, which ApplySnapCaption turns into
// snapMode. The display switches flip global flags held as 0 or -1, and two of them are also
// written to the settings. State is changed before DrawVozur is called, so the redraw finds the
// new values.
int16_t VozurForm::GetCurFL() const { return CommonVozurModule::GetCurrentLayerList(-1); }

void VozurForm::CmdChangeKai(int16_t k, int16_t flindex)
{
    // A flindex of -1 means that no layer was asked for. On storey 2, layer 1, the call (2, -1)
    // skips this block, (2, 0) moves to layer 0, and (3, -1) moves to storey 3 and falls back to
    // layer 0.
    if (curKai != k || (flindex != -1 && flindex != gCurLayer)) {
        // The running command starts over on the new storey or layer.
        CancelCommand(curCmd);
        cmdStep = 0;
        curKai = k;
        // Commands that work with an open selection form pass the new storey on to it. The
        // loaded() test comes first so that a storey switch does not reach for a form that is not
        // up.
        switch (curCmd) {
        case 23: case 28: case 29: case 38: case 39:
            if (YaneSelectForm.loaded())
                YaneSelectForm.get().ChangeKai(curKai);
            break;
        case 30:
            if (KabeSelectForm.loaded())
                KabeSelectForm.get().ChangeKai(curKai);
            break;
        default:
            break;
        }
        // gDrawLevel is lowered while the layer and ribbon are set and raised again before
        // DrawVozur. The two steps must stay paired, or the level drifts with each storey switch.
        --gDrawLevel;
        gCurLayer = flindex != -1 ? flindex : 0;
        if (SSRibbon2)
            SSRibbon2->setValue(false);
        ++gDrawLevel;
        gDispChangeFlag = -1;
        NoUndoPoint();
        DrawVozur();
    }
    // The storey buttons follow the storey however it was chosen; pressing
    // the current one again changes nothing.
    if (k >= 1 && k <= 3 && curKai == k && KaisuBtn[size_t(k - 1)])
        KaisuBtn[size_t(k - 1)]->setValue(true);
    static const char* const items[] = {"mnuInput1Kai", "mnuInput2Kai", "mnuInput3Kai"};
    // Runs even when the storey did not change, so the three checks always end up matching curKai.
    // A menu item that is not found is skipped.
    for (int i = 0; i < 3; ++i)
        if (MenuItem* m = findMenu(QString::fromLatin1(items[i])))
            m->setChecked(curKai == i + 1);
    if (MenuItem* m = findMenu(QStringLiteral("mnuDispShitazu"))) {
        m->setChecked(ShitazuModule::IsShitazuVisible(curKai, GetCurFL()));
        m->setEnabled(ShitazuModule::ExistShitazu(curKai, GetCurFL()));
    }
}

void VozurForm::OnKaisuBtnClick(int16_t index, int value)
{
    // A value of 0 is ignored, so a button that comes up while another goes down does not select
    // its own storey.
    if (value == 0)
        return;
    // Button indexes 0 to 2 stand for storeys 1 to 3. The -1 asks for no particular layer, so
    // pressing the current storey's button leaves gCurLayer alone.
    if (index >= 0 && index <= 2)
        CmdChangeKai(int16_t(index + 1), -1);
    if (SSRibbon3 && SSRibbon3->isVisible())
        SSRibbon3->setCaption(QString::number(FileIOModule::GetStoreyTableValue(curKai, gCurLayer)));
}

// Goes through the storey button where there is one, so menu and button share one path into
// CmdChangeKai. The index is used unchecked and must be 0 to 2, as the three callers pass it.
void VozurForm::pressStoreyMenu(int16_t index, const QString& item)
{
    if (KaisuBtn[size_t(index)]) {
        if (KaisuBtn[size_t(index)]->Value())
            OnKaisuBtnClick(index, -1);   // already down: the click still refreshes
        else
            KaisuBtn[size_t(index)]->setValue(true);
    }
    mnu(item).setChecked(true);
}

void VozurForm::OnMnuInput1KaiClick() { pressStoreyMenu(0, QStringLiteral("mnuInput1Kai")); }
void VozurForm::OnMnuInput2KaiClick() { pressStoreyMenu(1, QStringLiteral("mnuInput2Kai")); }
void VozurForm::OnMnuInput3KaiClick() { pressStoreyMenu(2, QStringLiteral("mnuInput3Kai")); }

void VozurForm::OnLabel1Click()
{
    // A dialog already on screen stays where the user has put it and keeps its contents.
    if (GridForm* shown = GridForm::existing(); shown && shown->isLoaded() && shown->Visible())
        return;
    GridForm& dlg = GridForm::instance();
    dlg.SetCurGrid(gCurGrid);
    dlg.showModeless(this);
    // Just above the small tool panel of the status line, on its left edge:
    // the storey buttons and the pitch box stay in sight. The frame's height
    // is known once the window system has framed the window; until then a
    // title bar is allowed for.
    if (!miniToolOnStatusBar)
        return;
    const QPoint panel = miniToolOnStatusBar->mapToGlobal(QPoint(0, 0));
    int frameH = dlg.frameGeometry().height();
    // A frame no taller than the dialog itself has not been added yet. With a dialog height of 200
    // and a title bar of 30, frameH becomes 230, and a panel at y = 700 gives a top of 700 - 1 -
    // 230 = 469.
    if (frameH <= dlg.height())
        frameH = dlg.height() + dlg.style()->pixelMetric(QStyle::PM_TitleBarHeight);
    int top = panel.y() - 1 - frameH;
    // On a low screen the dialog may cover the panel rather than have its title bar pushed off the
    // top edge.
    if (const QScreen* s = screen())
        top = std::max(top, s->availableGeometry().top());
    dlg.move(panel.x(), top);
}

void VozurForm::showGridPitch()
{
    Label1->setCaption(vb::Format(gGridPitch, QStringLiteral("#.#")));
    DrawVozur();
}

void VozurForm::StepGridDivisionDown()
{
    // The division changes first, because showGridPitch reads gGridPitch for the caption and then
    // redraws.
    CommonETCModule::PrevGridDivision();
    showGridPitch();
}

void VozurForm::StepGridDivisionUp()
{
    CommonETCModule::NextGridDivision();
    showGridPitch();
}

void VozurForm::OnUpDown1DownClick() { StepGridDivisionDown(); }
void VozurForm::OnUpDown1UpClick() { StepGridDivisionUp(); }

// The ribbon's caption is the source of the mode: 補 gives 1, G gives 0, G補 gives 2 and S gives 5.
// The two captions with a G also turn the grid display on; nothing here turns it off. An unknown
// caption leaves mode and grid as they were.
void VozurForm::ApplySnapCaption()
{
    const QString c = SSRibbon1->Caption();
    if (c == QStringLiteral("補")) {
        snapMode = 1;
    } else if (c == QLatin1String("G")) {
        snapMode = 0;
        gridDispFlag = true;
    } else if (c == QStringLiteral("G補")) {
        snapMode = 2;
        gridDispFlag = true;
    } else if (c == QLatin1String("S")) {
        snapMode = 5;
    }
}

void VozurForm::OnMnuSnapListClick(int16_t index)
{
    // The order follows the menu index, and the texts must match the comparisons in
    // ApplySnapCaption. Index 2 sets "G補", which yields snapMode 2 with the grid shown.
    static const char* const captions[] = {"G", "補", "G補", "S"};
    if (index < 0 || index > 3)
        return;
    SSRibbon1->setCaption(QString::fromUtf8(captions[index]));
    ApplySnapCaption();
    // The target follows the running command: 1 for 28 and 29, 3 for 32 and 33, otherwise 0. With
    // plain grid snap the previous target is kept.
    if (snapMode != 0)
        snapTarget = (curCmd == 28 || curCmd == 29) ? 1 : (curCmd == 32 || curCmd == 33) ? 3 : 0;
    gDispChangeFlag = -1;
    DrawVozur();
}

// ---- guidance ---------------------------------------------------------------------

QString VozurForm::GuideText(int16_t cmd) const
{
    // Steps 11 to 13 pick marks 0 to 2, so step 12 asks for ②. Outside that range the text is
    // empty, which also keeps the array index in bounds.
    const auto numbered = [this]() -> QString {
        static const char* const marks[] = {"①", "②", "③"};
        if (cmdStep >= 11 && cmdStep <= 13)
            return QString::fromUtf8(marks[cmdStep - 11]) + QStringLiteral("を指定してください");
        return {};
    };
    switch (cmd) {
    case 0:
        if (cmdStep == 14)
            return QStringLiteral("端点を範囲選択してください。右クリックでメニュー");
        if (cmdStep == 15)
            return QStringLiteral("Shiftキーを押して指定で選択が反転します");
        return QStringLiteral("部屋や建具などを指定してドラッグで移動、右クリックでメニュー");
    case 1: return QStringLiteral("部屋入力：部屋名を選択して、対角の２点を指定してください");
    case 2: return QStringLiteral("部屋入力：部屋名を選択して、部屋の形を指定してください");
    case 53: return QStringLiteral("部屋入力：部屋名を選択して、２点を指定後、ふくらみを指定してください");
    case 5:
        return GetTateguInputMode() == 0 ? QStringLiteral("建具：種類などを設定後、壁の上をクリックし方向を指定してください")
                                         : QStringLiteral("建具：種類などを設定後、建具の幅と方向を指定してください");
    case 10: return numbered();
    case 14: return QStringLiteral("ドーマ入力：");
    case 15: return QStringLiteral("ケラバ指定：軒の一辺を指定してください");
    case 16: return QStringLiteral("壁・手摺入力：高さを設定して２点を指定してください");
    case 17: return QStringLiteral("備品入力：種類などを設定後、基準となる線を入力してください");
    case 21: return QStringLiteral("部屋分割：分割線を指定してください");
    case 23: return QStringLiteral("煙突入力：高さを設定して位置を指定してください");
    case 24: return QStringLiteral("天窓：建具の幅、高さを設定して位置を指定してください");
    case 27: return QStringLiteral("階段：");
    case 28: case 29: return QStringLiteral("軒：外壁上を指定してください");
    case 30: return QStringLiteral("ポーチ柱：柱の中心と柱の向きを決める点を指定してください");
    case 32: return QStringLiteral("外構：リストから選択後、２点を指定してください");
    case 33:
        // The range is tested here as well, so that steps without a number get the general text
        // instead of the empty string from numbered().
        if (cmdStep >= 11 && cmdStep <= 13)
            return numbered();
        return QStringLiteral("外構部品を指定してドラッグで移動、右クリックでメニュー");
    default:
        return {};
    }
}

void VozurForm::GuideMessage(int16_t cmd)
{
    if (!StatusBar1 || StatusBar1->PanelCount() < 2)
        return;
    // A running area zoom takes precedence over the guidance of the command beneath it.
    if (areaZoomMode == 1 || areaZoomMode == 2) {
        StatusBar1->Panels(1).setText(QStringLiteral("ズーム：２点を指定するとそれを対角とした範囲を拡大表示します"));
        return;
    }
    const QString text = GuideText(cmd);
    StatusBar1->Panels(2).setText(text);
    StatusBar1->Panels(2).setToolTipText(text);
}

// ---- display switches ----------------------------------------------------------

namespace {
void storeSwitch(const char* key, int16_t value)
{
    // The switches share one section of the settings, and the value is stored as decimal text, "0"
    // or "-1".
    vb::SaveSetting(QStringLiteral("TAMRIX2"), QStringLiteral("Vozur"), QString::fromLatin1(key),
                    QString::number(value));
}
} // namespace

void VozurForm::OnMnuDispSunpouClick()
{
    gDispSunpouFlag = gDispSunpouFlag == 0 ? -1 : 0;
    mnu(QStringLiteral("mnuDispSunpou")).setChecked(gDispSunpouFlag != 0);
    storeSwitch("DispHeimenSunpou", gDispSunpouFlag);
    DrawVozur();
}

void VozurForm::OnMnuTateguKosyouClick()
{
    gDispTateguKosyouFlag = gDispTateguKosyouFlag == 0 ? -1 : 0;
    mnu(QStringLiteral("mnuTateguKosyou")).setChecked(gDispTateguKosyouFlag != 0);
    storeSwitch("DispTateguKosyou", gDispTateguKosyouFlag);
    DrawVozur();
}

// The menu item's own check mark holds the state being toggled. Switching on fits the view, since
// CmdDispFit counts the shitazu extent into its box; that path ends in ZoomToBox, which does the
// redraw.
void VozurForm::OnMnuDispShitazuClick()
{
    MenuItem& m = mnu(QStringLiteral("mnuDispShitazu"));
    m.setChecked(!m.Checked());
    ShitazuModule::ShowShitazu(curKai, GetCurFL(), m.Checked());
    if (m.Checked())
        CmdDispFit();
    else
        DrawVozur();
}

void VozurForm::OnMnuDispUnderFloorClick()
{
    // The complement swaps 0 and -1. It is computed as int, hence the cast back to int16_t.
    gDispUnderFloorFlag = int16_t(~gDispUnderFloorFlag);
    DrawVozur();
}

void VozurForm::OnMnuGrayColorClick()
{
    MenuItem& item = mnu(QStringLiteral("mnuGrayColor"));
    item.setChecked(!item.Checked());
    const int16_t m = item.Checked() ? -1 : 0;
    // Walks the selection chain of the current room type and writes the menu's new state into the
    // Bihin nodes on it. With no chain, n starts at -1 and the walk has nothing to visit.
    const DrawLink* chain = gSelectChain.find(GetRoomType());
    int16_t n = chain ? chain->First : -1;
    // A damaged chain (a cycle or a link outside the table) ends the walk.
    for (int guard = 0; IsNodeIndex(n) && guard <= gDrawNode.ubound(); ++guard) {
        DrawNode& node = gDrawNode[n];
        if ((node.Kind & KindFlag::TestMask) == ObjKind::Bihin) {
            node.Generated = m;
            CommonModule::BumpChangeStamp(29);
        }
        n = node.SelectNext;
    }
    DrawVozur();
}

void VozurForm::OnMnuDebugCadClick()
{
    CADInfoForm& f = CADInfoForm::instance();
    f.showModal();
    CADInfoForm::unload();
}
