// Operations of the plan window beside the canvas commands: the loan program
// run on a file while every window of the program waits hidden, the
// ventilation-route commands of the operation object, and the plan tool
// buttons switched on and off together.
#include <utility>
#include <vector>

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

#include "program/program_globals.h"
#include "app/vozur_form.h"
#include "platform/sys/process.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/comctl.h"
#include "platform/vb/error.h"

namespace {
const QString kNoKeiro = QStringLiteral("現在の操作には換気経路の機能がありません。");
} // namespace

// ---- loan program -------------------------------------------------------------

void VozurForm::ExecLoanCalc(const QString& fname)
{
    const QString program = gDataFolder + QStringLiteral("/Lorvant.exe");
    platform::Process loan;
    if (!QFileInfo(program).isFile() || !loan.start(program, {fname}, gDataFolder)) {
        const int err = QFileInfo::exists(program) ? vb::ErrPermissionDenied : vb::ErrFileNotFound;
        vb::MsgBox(vb::errorDescription(err) + QStringLiteral("\r\n") + program, vb::vbCritical, gAppTitle);
        return;
    }
    // Every other window keeps whether it was shown, so a window hidden now
    // stays hidden afterwards.
    std::vector<std::pair<QPointer<QWidget>, bool>> others;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == this || (w->windowType() != Qt::Window && w->windowType() != Qt::Dialog
                          && w->windowType() != Qt::Tool))
            continue;
        others.emplace_back(w, w->isVisible());
        w->hide();
    }
    hide();
    // The windows of the program are hidden but keep painting and answering
    // the window system while it waits.
    loan.waitForFinished(-1);
    show();
    for (const auto& [w, shown] : others)
        if (w)
            w->setVisible(shown);
}

void VozurForm::OnMnuLoanCalcClick()
{
    platform::CommonDialog dlg;
    dlg.DialogTitle = QStringLiteral("ローン計算");
    dlg.Filter = QStringLiteral("ローン計画(*.etd)|*.etd");
    dlg.DefaultExt = QStringLiteral("etd");
    dlg.InitDir = fileName.isEmpty() ? initDir : QFileInfo(fileName).absolutePath();
    // A new name starts a new loan plan.
    dlg.Flags = platform::OFN_PATHMUSTEXIST | platform::OFN_HIDEREADONLY;
    if (dlg.ShowOpen())
        ExecLoanCalc(dlg.FileName);
}

// ---- ventilation routes ---------------------------------------------------------

OperationObject* VozurForm::KankiKeiroOp()
{
    if (opObject && opObject->HasKankiKeiro())
        return opObject.get();
    vb::MsgBox(kNoKeiro, vb::vbExclamation, gAppTitle);
    return nullptr;
}

void VozurForm::CmdSetKeiro()
{
    if (OperationObject* op = KankiKeiroOp()) {
        op->SetKankiKeiro();
        DrawVozur();
    }
}

void VozurForm::CmdResetKeiro()
{
    if (OperationObject* op = KankiKeiroOp()) {
        op->ResetKankiKeiro();
        DrawVozur();
    }
}

void VozurForm::CmdDeleteKeiro(int16_t kn)
{
    (void)kn;   // the whole route goes
    CmdResetKeiro();
}

void VozurForm::CmdModifyKeiro(int16_t kn)
{
    if (OperationObject* op = KankiKeiroOp()) {
        op->ModifyMode(kn);
        DrawVozur();
    }
}

void VozurForm::CmdChangeKankiMark(const QString& bname, const QString& fname)
{
    if (OperationObject* op = KankiKeiroOp()) {
        QString b = bname, f = fname;
        op->ChangeMark(b, f);
        DrawVozur();
    }
}

int16_t VozurForm::GetKankiMark()
{
    OperationObject* op = KankiKeiroOp();
    return op ? op->GetMarkID() : int16_t(0);
}

void VozurForm::OnMnuChangeKankiMarkClick()
{
    if (!KankiKeiroOp())
        return;
    platform::CommonDialog dlg;
    dlg.DialogTitle = QStringLiteral("換気マークを選択してください");
    dlg.Filter = QStringLiteral("シンボル(*.qsp)|*.qsp");
    dlg.InitDir = gDataFolder + QStringLiteral("/シンボル");
    dlg.Flags = platform::OFN_PATHMUSTEXIST | platform::OFN_FILEMUSTEXIST;
    if (dlg.ShowOpen())
        CmdChangeKankiMark(QFileInfo(dlg.FileName).completeBaseName(), dlg.FileName);
}

// ---- plan tool buttons ----------------------------------------------------------

void VozurForm::HeimenToolButtons(int16_t ef)
{
    const platform::ToolbarButton* first = SSPanelTop->findButton(QStringLiteral("kSelect"));
    if (!first)
        return;
    for (int i = first->Index(); i <= SSPanelTop->ButtonCount(); ++i) {
        platform::ToolbarButton& b = SSPanelTop->Buttons(i);
        if (b.Style() == platform::tbrSeparator)
            break;
        if (b.Visible())
            b.setEnabled(ef != 0);
    }
}
