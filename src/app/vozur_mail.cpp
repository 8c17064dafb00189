// 送信: hands a copy of the drawing to the user's mail client (xdg-email)
// with subject, body and attachment filled in; the user adds the recipients
// and sends from the client.
#include <QDir>
#include <QTemporaryDir>

#include "app/vozur_form.h"
#include "plan/model/design_outline.h"
#include "plan/model/file_io.h"
#include "platform/io/folders.h"
#include "platform/sys/process.h"
#include "platform/sys/uihooks.h"
#include "platform/vb/error.h"
#include "program/change_stamps.h"

namespace {

// Exit code of xdg-email for "a required tool could not be found"; a missing
// xdg-email itself is reported as 127, as a shell would.
constexpr int32_t kXdgToolMissing = 3;
constexpr int32_t kNotFound = 127;

QString projectName() { return gGaiyou.Text[0]; }

// The project name as a file-name part: no folder separators, no control
// characters, so the copy stays in its own folder.
QString fileNamePart(const QString& name)
{
    QString out;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            continue;
        out += c;
    }
    return out;
}

void showError(const QString& head, int32_t code)
{
    vb::MsgBox(head + QString::number(code) + QStringLiteral("が発生しました。"), vb::vbCritical);
}

} // namespace

QString VozurForm::MailHeaderText()
{
    const QString nl = QStringLiteral("\n");
    return nl + QStringLiteral("工事名称：") + gGaiyou.Text[0] + nl + QStringLiteral("建築場所：") + gGaiyou.Text[1] + nl;
}

void VozurForm::OnMnuNetworkClick() { CmdSendMail(); }

void VozurForm::CmdSendMail()
{
    if (platform::FindInPath(QStringLiteral("xdg-email")).isEmpty()) {
        showError(QStringLiteral("通信機能でエラー："), kNotFound);
        return;
    }
    SendMailSub();
}

void VozurForm::SendMailSub()
{
    // A fresh private folder per mail: the client may read the attachment
    // after xdg-email has returned, and no other user may see it.
    QString folder;
    try {
        QTemporaryDir dir(platform::privateTempFolder() + QStringLiteral("/mail-XXXXXX"));
        if (!dir.isValid())
            throw vb::RuntimeError(vb::ErrPathFileAccess);
        dir.setAutoRemove(false);
        folder = dir.path();
    } catch (const vb::RuntimeError& e) {
        vb::MsgBox(QStringLiteral("書き込みに失敗しました。") + QLatin1Char('\n') + e.description(), vb::vbCritical);
        return;
    }
    const QString path = folder + QLatin1Char('/') + fileNamePart(projectName()) + QStringLiteral("図面.qsz");

    // The copy is no save of the drawing: unsaved edits still ask to be saved.
    const vb::Array<int32_t> savedStamps = gChangeStampSaved;
    const int32_t written = FileIOModule::WriteDrawingFile(path, false);
    gChangeStampSaved = savedStamps;
    if (written != 0) {
        QDir(folder).removeRecursively();
        return;
    }

    const QStringList args{QStringLiteral("--subject"), projectName() + QStringLiteral("平面図"),
                           QStringLiteral("--body"), MailHeaderText(), QStringLiteral("--attach"), path};
    QString error;
    const int32_t code = platform::RunAndWait(QStringLiteral("xdg-email"), args, QString(), -1, &error);
    if (code == 0)
        return;  // handed to the client; whether it was sent is not known
    if (code == kXdgToolMissing)
        showError(QStringLiteral("通信機能でエラー："), code);
    else
        showError(QStringLiteral("送信中にエラー："), code);
}
