/*
 * Shows a small fixed dialog that moves the whole drawing through the plan window. Both move
 * buttons share one method and give it a mode number and the text to report; the third button only
 * hides the form. The dialog keeps no choice between clicks.
 */
#include "app/dialogs/all_move_form.h"

#include <QPainter>

#include "app/vozur_form.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/controls.h"
#include "platform/ui/twips.h"

namespace {
int px(double twips) { return platform::twipsToPixels(twips); }
} // namespace

AllMoveForm::AllMoveForm()
{
    setWindowTitle(QStringLiteral("全階層移動"));
    resize(px(3990), px(1350));
    setBorderStyle(platform::vbFixedDialog);
    setControlBox(false);
    Label1 = new platform::Label(this, QStringLiteral("全階層を"));
    Label1->setGeometry(px(90), px(300), px(840), px(240));
    cmdTopLeft = new platform::CommandButton(this, QStringLiteral("作画領域の左上へ移動"));
    cmdTopLeft->setGeometry(px(1200), px(90), px(2640), px(330));
    cmdTopLeft->Click = [this] { move(1, QStringLiteral("左上へ移動しました。")); };
    cmdCentre = new platform::CommandButton(this, QStringLiteral("作画領域の中心に移動"));
    cmdCentre->setGeometry(px(1200), px(480), px(2640), px(330));
    cmdCentre->Click = [this] { move(0, QStringLiteral("中心へ移動しました。")); };
    cmdCancel = new platform::CommandButton(this, QStringLiteral("ｷｬﾝｾﾙ"));
    cmdCancel->setGeometry(px(2640), px(900), px(1200), px(330));
    cmdCancel->setCancel(true);
    cmdCancel->Click = [this] { hide(); };
}

// Mode 1 is the top left and 0 the centre. The form is hidden first, so only the message is left
// to answer.
void AllMoveForm::move(int16_t mode, const QString& done)
{
    VozurForm::instance().CmdAllMove(mode);
    hide();
    vb::MsgBox(done, vb::vbOKOnly);
}

void AllMoveForm::paintEvent(QPaintEvent* e)
{
    platform::DefaultForm<AllMoveForm>::paintEvent(e);
    // The bracket joining the label to the two buttons.
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    // The x positions are fixed and leave gaps of 30 twips: the label ends at 930, the arms stop
    // at 1170 and the buttons begin at 1200. The heights follow the controls.
    const int x0 = px(960), x1 = px(1170);
    const int y0 = cmdTopLeft->geometry().center().y(), y1 = cmdCentre->geometry().center().y();
    const int ym = Label1->geometry().center().y();
    p.drawLine(x0, ym, px(1060), ym);
    p.drawLine(px(1060), y0, px(1060), y1);
    p.drawLine(px(1060), y0, x1, y0);
    p.drawLine(px(1060), y1, x1, y1);
}
