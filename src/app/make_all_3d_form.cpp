/*
 * Puts a progress bar in front of a model build that runs on the same thread. MakeAllData hangs
 * this window's handlers on a new TDClass and starts the check; the window shows itself only when
 * Begin arrives, and Progress fills the bar. OnFormLoad and OnFormUnload must come as a pair,
 * since the second enables again what the first disabled.
 */
#include "app/make_all_3d_form.h"

#include <QApplication>

#include "app/work_form.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/td_class.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "print/printer_module.h"

namespace {
const QString kBuilding = QStringLiteral("３次元データ作成中．．．");
}

MakeAll3DForm::MakeAll3DForm()
{
    setBorderStyle(platform::vbBSNone);
    setControlBox(false);
    setWindowFlag(Qt::Tool, true);
    // Sizes are written in twips, 15 to a pixel: the window is 300 by 101 pixels.
    resize(4500 / 15, 1515 / 15);
    SSPanel1 = new platform::SSPanel(this);
    SSPanel1->setGeometry(0, 0, 4500 / 15, 1515 / 15);
    SSPanel1->setBevelOuter(platform::ssRaised);
    SSPanel2 = new platform::SSPanel(SSPanel1);
    SSPanel2->setGeometry(510 / 15, 870 / 15, 3495 / 15, 285 / 15);
    SSPanel2->setBevelOuter(platform::ssInset);
    SSPanel2->setFloodType(platform::ssFloodLeftToRight);
    Label1 = new platform::Label(SSPanel1);
    Label1->setGeometry(60 / 15, 420 / 15, 4365 / 15, 255 / 15);
    Label1->setAlignment(platform::vbCenter);
    Label1->setFontName(QStringLiteral("ＭＳ Ｐゴシック"));
    Label1->setFontSize(9);
    Label1->setFontBold(true);
    Label1->setStyleSheet(QStringLiteral("background: transparent;"));
}

void MakeAll3DForm::SetMessage(const QString& text)
{
    mMessage = text;
    Label1->setCaption(text);
}

// Call this after the window has loaded, because OnFormLoad sets the flag back to 0.
void MakeAll3DForm::GaikanOnly() { mGaikanOnly = -1; }

bool MakeAll3DForm::MakeAllData(int16_t& all)
{
    g3D = std::make_shared<TDClass>();
    g3D->Begin = [this] { OnG3DBegin(); };
    g3D->Progress = [this](int16_t& p) { OnG3DProgress(p); };
    g3D->Done = [this](bool& ok) { OnG3DDone(ok); };
    PrinterModule::SetTDClass(g3D);
    g3D->setGaikanOnly(mGaikanOnly);
    PrinterModule::EnsureModel3D(all);
    // The registered driver outlives this window: its events go nowhere.
    g3D->Begin = nullptr;
    g3D->Progress = nullptr;
    g3D->Done = nullptr;
    g3D.reset();
    return gModelBuilt != 0;
}

void MakeAll3DForm::OnFormLoad()
{
    EnableAllForms(false);
    QWidget* owner = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->objectName() == QLatin1String("VozurForm"))
            owner = w;
    if (!owner)
        owner = &WorkForm::instance();
    // The flags are passed along because setParent without them would turn this window into an
    // embedded child.
    setParent(owner, windowFlags());
    centerOnScreen();
    mGaikanOnly = 0;
    SetMessage(kBuilding);
}

void MakeAll3DForm::OnFormUnload(int&)
{
    // Detached first, so that the owner's destruction cannot take this window with it.
    setParent(nullptr, windowFlags());
    EnableAllForms(true);
}

void MakeAll3DForm::OnG3DBegin()
{
    Label1->setCaption(mMessage);
    show();
}

void MakeAll3DForm::OnG3DProgress(int16_t& percent)
{
    SSPanel2->setFloodPercent(percent);
    // Painted at once, as the build keeps this thread from returning to the event loop.
    SSPanel2->repaint();
    QCoreApplication::processEvents();
}

void MakeAll3DForm::OnG3DDone(bool& ok)
{
    if (!ok)
        vb::MsgBox(QStringLiteral("エラーにより中断しました。"), vb::vbCritical);
}

void MakeAll3DForm::EnableAllForms(bool enabled)
{
    if (!enabled) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // A window that was already disabled is not recorded, so unloading leaves it disabled.
            if (w == this || !w->isEnabled())
                continue;
            w->setEnabled(false);
            mDisabled.append(w);
        }
        return;
    }
    // A window destroyed in the meantime has become a null QPointer and is skipped.
    for (const QPointer<QWidget>& w : std::as_const(mDisabled))
        if (w)
            w->setEnabled(true);
    mDisabled.clear();
}
