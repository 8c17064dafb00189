// The link to the estimate program: its per-user socket "nabrel" in the
// private runtime folder (mode 0700, so only this user's programs can have
// made it). "R<n>" lines go out; "S<n>" (done) or "E<n>" (busy) come back on
// the same connection.
#include <QEventLoop>
#include <QLocalSocket>
#include <QTimer>

#include "app/vozur_form.h"
#include "platform/io/folders.h"
#include "platform/sys/uihooks.h"
#include "platform/vb/error.h"

namespace {

constexpr int kConnectMs = 20000;
// Run-time errors of a link that did not come up or timed out.
constexpr int32_t kErrNoLink = 282;
constexpr int32_t kErrLinkTimeout = 286;

QString linkPath() { return platform::privateTempFolder() + QStringLiteral("/nabrel"); }

} // namespace

int16_t& VozurForm::mitumoriSequence()
{
    static int16_t seq = 0;
    return seq;
}

int32_t VozurForm::SendMessageToMitumori(const QString& message)
{
    QString path;
    try {
        path = linkPath();
    } catch (const vb::RuntimeError&) {
        return kErrNoLink;
    }
    if (!mitumoriLink_ || mitumoriLink_->state() != QLocalSocket::ConnectedState) {
        mitumoriLink_ = std::make_unique<QLocalSocket>();
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(mitumoriLink_.get(), &QLocalSocket::connected, &loop, &QEventLoop::quit);
        QObject::connect(mitumoriLink_.get(), &QLocalSocket::errorOccurred, &loop, &QEventLoop::quit);
        mitumoriLink_->connectToServer(path);
        if (mitumoriLink_->state() == QLocalSocket::ConnectingState) {
            timer.start(kConnectMs);
            loop.exec();
        }
        if (mitumoriLink_->state() != QLocalSocket::ConnectedState) {
            const bool timedOut = mitumoriLink_->state() == QLocalSocket::ConnectingState;
            mitumoriLink_.reset();
            return timedOut ? kErrLinkTimeout : kErrNoLink;
        }
    }
    mitumoriLink_->write((message + QLatin1Char('\n')).toUtf8());
    mitumoriLink_->flush();
    return 0;
}

bool VozurForm::waitForMitumoriReply(int16_t seq)
{
    const QString number = QString::number(seq);
    while (mitumoriLink_) {
        while (mitumoriLink_->canReadLine()) {
            const QString line = QString::fromUtf8(mitumoriLink_->readLine()).trimmed();
            if (line.isEmpty())
                continue;
            mitumoriReply_ = line;
            const QString rest = line.mid(1);
            if (line.startsWith(QLatin1Char('S')) && rest == number)
                return true;
            if (line.startsWith(QLatin1Char('E')) && rest == number) {
                vb::MsgBox(QStringLiteral("見積書が処理中のため積算結果を渡すことができません。") + QStringLiteral("\r\n")
                               + QStringLiteral("見積書の処理が終わった後に再度実行してください。"),
                           vb::vbExclamation);
                return true;
            }
            // Another request's answer: keep waiting for ours.
        }
        if (mitumoriLink_->state() != QLocalSocket::ConnectedState)
            return false;
        // No time limit: the wait ends with an answer or the program's end.
        QEventLoop loop;
        QObject::connect(mitumoriLink_.get(), &QLocalSocket::readyRead, &loop, &QEventLoop::quit);
        QObject::connect(mitumoriLink_.get(), &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
        QObject::connect(mitumoriLink_.get(), &QLocalSocket::errorOccurred, &loop, &QEventLoop::quit);
        if (!mitumoriLink_->canReadLine() && mitumoriLink_->state() == QLocalSocket::ConnectedState)
            loop.exec();
    }
    return false;
}

int16_t VozurForm::SendReadCommandToMitumori()
{
    int16_t& seq = mitumoriSequence();
    seq = int16_t((seq + 1) % 32000);
    if (seq == 0)
        seq = 1;
    mitumoriReply_.clear();
    bool ok = false;
    if (SendMessageToMitumori(QStringLiteral("R") + QString::number(seq)) == 0)
        ok = waitForMitumoriReply(seq);
    if (mitumoriLink_) {
        mitumoriLink_->abort();
        mitumoriLink_.reset();
    }
    if (!ok)
        vb::MsgBox(QStringLiteral("見積書が応答しません。"), vb::vbCritical);
    return ok ? -1 : 0;
}
