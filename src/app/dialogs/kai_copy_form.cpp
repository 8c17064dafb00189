/*
 * Offers the two storeys beside the current one and has the plan window exchange the chosen
 * drawing with the current one. SetCurKai has to run before the dialog is used, because it fills
 * the captions and the Tags that the run button reads; the constructor sets neither.
 */
#include "app/dialogs/kai_copy_form.h"

#include "app/vozur_form.h"
#include "platform/ui/controls.h"
#include "platform/ui/twips.h"

namespace {
int px(double twips) { return platform::twipsToPixels(twips); }
} // namespace

KaiCopyForm::KaiCopyForm()
{
    setWindowTitle(QStringLiteral("階層変更"));
    resize(px(4680), px(1995));
    setBorderStyle(platform::vbSizable);
    setControlBox(false);
    Label1 = new platform::Label(this);
    Label1->setGeometry(px(120), px(330), px(1320), px(240));
    for (int i = 0; i < 2; ++i) {
        Option1[size_t(i)] = new platform::OptionButton(this);
        Option1[size_t(i)]->setIndex(i);
        Option1[size_t(i)]->setGeometry(px(1500), px(180 + 330 * i), px(900), px(270));
    }
    Option1[0]->setValue(true);
    Label2 = new platform::Label(this, QStringLiteral("の図面を交換します。"));
    Label2->setGeometry(px(2460), px(330), px(2100), px(240));
    cmdRun = new platform::CommandButton(this, QStringLiteral("実行"));
    cmdRun->setIndex(0);
    cmdRun->setGeometry(px(1500), px(1080), px(1320), px(390));
    cmdRun->Click = [this] { run(); };
    cmdCancel = new platform::CommandButton(this, QStringLiteral("ｷｬﾝｾﾙ"));
    cmdCancel->setIndex(1);
    cmdCancel->setGeometry(px(3000), px(1080), px(1320), px(390));
    // Enter and Escape both press this button, so an exchange needs a deliberate press of the
    // other one.
    cmdCancel->setDefault(true);
    cmdCancel->setCancel(true);
    cmdCancel->Click = [this] { hide(); };
}

void KaiCopyForm::SetCurKai(int16_t kai)
{
    kai_ = kai;
    MakeMessage();
}

void KaiCopyForm::MakeMessage()
{
    int i = 0;
    // With kai_ 2 the options get storeys 1 and 3. The test on i stops at two options even if kai_
    // lies outside 1 to 3.
    for (int16_t k = 1; k <= 3 && i < 2; ++k) {
        if (k == kai_)
            continue;
        Option1[size_t(i)]->setCaption(QString::number(k) + QStringLiteral("階"));
        Option1[size_t(i)]->Tag = QString::number(k);
        ++i;
    }
    Label1->setCaption(QString::number(kai_) + QStringLiteral("階の図面と"));
}

void KaiCopyForm::run()
{
    // Without a choice of the second option the first one counts.
    const int which = Option1[1]->Value() ? 1 : 0;
    const int16_t target = int16_t(Option1[size_t(which)]->Tag.toInt());
    VozurForm::instance().CmdExchangeKai(kai_, target);
    hide();
}
