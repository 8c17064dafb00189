// The colour panel (left: the fill colour in the colour dialog; right: the
// fill menu "塗りつぶし"/"透明") and the line-style panel of the main tool
// bar. Each sets the current style and carries it to the selection.
#include <QMenu>

#include "platform/ui/menu.h"
#include "platform/ui/threed.h"
#include "platform/vb/error.h"
#include "sheets/document/cad_module.h"
#include "sheets/editor/cad_form.h"
#include "sheets/tools/sensyu_form.h"

using namespace CADModule;

void CADForm::buildFillMenu()
{
    platform::MenuItem& fill = addMenu(nullptr, QStringLiteral("mnuPopupFillMenu"), QStringLiteral("PopupFillMenu"));
    fill.setVisible(false);
    addMenu(&fill, QStringLiteral("mnuFillOn"), QStringLiteral("塗りつぶし")).Click = [this] { OnMnuFillOnClick(); };
    addMenu(&fill, QStringLiteral("mnuFillOff"), QStringLiteral("透明")).Click = [this] { OnMnuFillOffClick(); };
    if (fill.menu())
        QObject::connect(fill.menu(), &QMenu::aboutToShow, this, [this] { OnMnuPopupFillMenuClick(); });
    SSPanel15->MouseDown = [this](int button, int shift, float x, float y) {
        OnSSPanel15Press(int16_t(button), int16_t(shift), x, y);
    };
    SSPanel15->Click = [this] { OnSSPanel15Click(); };
    SSPanel2->Click = [this] { OnSSPanel2Click(); };
}

void CADForm::OnSSPanel15Press(int16_t button, int16_t, float, float)
{
    if (button & 1) {
        SSPanel15->Tag = QStringLiteral("left");
    } else if (button & 2) {
        SSPanel15->Tag = QStringLiteral("right");
        fillChosen_ = false;
        platform::PopupMenu(mnu(QStringLiteral("mnuPopupFillMenu")));
        // Closed without a choice: nothing to apply.
        if (!fillChosen_)
            return;
        if (CountSelectedElements() > 0)
            SaveUndo();
        ModifyLineStyle();
        ModifySelectPoly();
    } else {
        SSPanel15->Tag.clear();
    }
}

void CADForm::OnSSPanel15Click()
{
    if (SSPanel15->Tag != QLatin1String("left"))
        return;
    try {
        CommonDialog1.CancelError = true;
        CommonDialog1.Flags = 1;
        CommonDialog1.Color = uint32_t(Shape3.FillColor);
        CommonDialog1.ShowColor();
        Shape3.FillStyle = 0;
        Shape3.FillColor = int32_t(CommonDialog1.Color & 0xFFFFFF);
        CurFillOn = -1;
        CurFillColor = Shape3.FillColor;
        if (CountSelectedElements() > 0)
            SaveUndo();
        ModifyLineStyle();
        ModifySelectPoly();
    } catch (const vb::RuntimeError&) {
        // Cancelled, or a step failed: the handler ends quietly.
    }
}

void CADForm::OnMnuPopupFillMenuClick()
{
    mnu(QStringLiteral("mnuFillOn")).setChecked(CurFillOn != 0);
    mnu(QStringLiteral("mnuFillOff")).setChecked(CurFillOn == 0);
}

void CADForm::OnMnuFillOnClick()
{
    CurFillOn = -1;
    fillChosen_ = true;
}

void CADForm::OnMnuFillOffClick()
{
    CurFillOn = 0;
    fillChosen_ = true;
}

void CADForm::OnSSPanel2Click()
{
    SensyuForm& dlg = SensyuForm::instance();
    dlg.load();
    dlg.SetColor(CurLineColor);
    dlg.SetSensyu(CurLineStyle, CurLineWidth);
    dlg.showModal();
    CurLineColor = dlg.GetColor();
    CurLineStyle = dlg.GetSensyu();
    CurLineWidth = dlg.GetWidth();
    if (CountSelectedElements() > 0)
        SaveUndo();
    ModifyLineStyle();
    ModifySelectLine();
}
