// The colour panel (left: the fill colour in the colour dialog; right: the
// fill menu "塗りつぶし"/"透明") and the line-style panel of the main tool
// bar. Each sets the current style and carries it to the selection.
#include <QHBoxLayout>
#include <QMenu>

#include "plan/draw/room_style_sample.h"
#include "platform/ui/menu.h"
#include "platform/ui/threed.h"
#include "platform/ui/twips.h"
#include "platform/vb/error.h"
#include "sheets/document/cad_module.h"
#include "sheets/editor/cad_form.h"
#include "sheets/tools/line_sample.h"
#include "sheets/tools/sensyu_form.h"

using namespace CADModule;

void CADForm::buildStylePanels(QWidget* gap)
{
    using platform::twipsToPixels;
    // The panels share the toolbar's gap for them, so they move with it
    // when buttons before it are hidden.
    SSPanel2 = new platform::SSPanel(gap);
    SSPanel2->setToolTipText(QStringLiteral("線種設定"));
    SSPanel2->setFixedSize(twipsToPixels(585), twipsToPixels(345));
    SSPanel15 = new platform::SSPanel(gap);
    SSPanel15->setToolTipText(QStringLiteral("色設定"));
    SSPanel15->setFixedSize(twipsToPixels(480), twipsToPixels(345));
    auto* gapLayout = new QHBoxLayout(gap);
    gapLayout->setContentsMargins(1, 1, 1, 1);
    gapLayout->setSpacing(2);
    gapLayout->addWidget(SSPanel2);
    gapLayout->addWidget(SSPanel15);

    // The samples only show; a click on them is a click on their panel.
    Line2 = new SheetDialogs::LineSample(SSPanel2);
    Line2->setAttribute(Qt::WA_TransparentForMouseEvents);
    Line2->setDrawMode(9);
    // From (90, 150) to (465, 150) twips, with room for the widest pen.
    const int lineY = twipsToPixels(150);
    Line2->setGeometry(twipsToPixels(90), lineY - 4, twipsToPixels(465) - twipsToPixels(90), 9);
    Shape3 = new RoomStyleSample(SSPanel15, 1);   // solid when filled
    Shape3->setAttribute(Qt::WA_TransparentForMouseEvents);
    const int w = twipsToPixels(240), h = twipsToPixels(255);
    Shape3->setGeometry((SSPanel15->width() - w) / 2, (SSPanel15->height() - h) / 2, w, h);
    ModifyLineStyle();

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
        CommonDialog1.Color = Shape3->FillColor();
        CommonDialog1.ShowColor();
        Shape3->setOpen(false);
        Shape3->setFillColor(CommonDialog1.Color & 0xFFFFFF);
        CurFillOn = -1;
        CurFillColor = int32_t(Shape3->FillColor());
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
