#include "app/work_form.h"

#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include "app/app_globals.h"
#include "app/vozur_form.h"
#include "platform/draw/picturebox.h"
#include "platform/io/safe_file.h"
#include "platform/sys/images.h"
#include "platform/sys/single_instance.h"
#include "platform/sys/uihooks.h"
#include "platform/vb/error.h"

WorkForm::WorkForm()
{
    setWindowTitle(QStringLiteral("WorkForm"));
    resize(320, 240);
    Picture1 = new platform::PictureBox(this);
    Picture1->setGeometry(0, 0, 320, 240);
    Picture1->setAutoRedraw(true);
}

void WorkForm::OnLocalMessage(const platform::LocalMessage& message)
{
    const bool open = message.kind == QLatin1String("open");
    if (!open && message.kind != QLatin1String("activate"))
        return;
    // The user started the program: the answer (the drawing, a question or
    // why it cannot open) shows in the window already running. A question or
    // dialog that waits for an answer comes forward, not the window it
    // belongs to (raised, that window could cover it).
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    } else if (VozurForm* f = VozurForm::existing(); f && f->isVisible()) {
        if (f->isMinimized())
            f->showNormal();
        f->raise();
        f->activateWindow();
    }
    if (open)
        OnLabel1Change(QString::fromUtf8(message.payload));
}

namespace {
// A regular file that exists: a FIFO or a device would block the reader.
bool isRegularFile(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}
} // namespace

void WorkForm::OnLabel1Change(const QString& text)
{
    if (text.isEmpty())
        return;
    if (QApplication::activeModalWidget()) {
        // A question or dialog waits for its answer (the save question of
        // the quit among them): a box shown now would stand over it with a
        // loop of its own. The drawing is refused, and told once the
        // question is answered, if the plan window is still there.
        RefuseWhenAnswered();
        return;
    }
    VozurForm* plan = VozurForm::existing();
    bool busy = false;
    // The input palettes float over the plan window as part of it; any other
    // window shown means the user is at work there.
    for (platform::Form* f : platform::loadedForms())
        if (f != this && f != plan && f->isVisible() && !(plan && f->parentWidget() == plan))
            busy = true;
    if (busy || !plan || !plan->isLoaded()) {
        vb::MsgBox(QStringLiteral("作業中のため図面読み込みはできません。"), vb::vbExclamation, gAppTitle);
        return;
    }
    // The path comes from another program: only a full path to an existing
    // regular file is read.
    int why = 0;
    if (text.contains(QChar(0)) || !QDir::isAbsolutePath(text))
        why = vb::ErrBadFileNameOrNumber;
    else if (!QFileInfo::exists(text))
        why = vb::ErrFileNotFound;
    else if (!isRegularFile(text))
        why = vb::ErrPathFileAccess;
    if (why != 0) {
        vb::MsgBox(QStringLiteral("「") + text + QStringLiteral("」を開くことができません") + QLatin1Char('\n')
                       + vb::errorDescription(why),
                   vb::vbExclamation, gAppTitle);
        return;
    }
    plan->CmdOpenFileByName(QDir::cleanPath(text));
}

void WorkForm::RefuseWhenAnswered()
{
    if (!refusalWait_) {
        refusalWait_ = new QTimer(this);
        refusalWait_->setInterval(100);
        QObject::connect(refusalWait_, &QTimer::timeout, this, [this] {
            // While the quit saves and closes, the answer is not final yet:
            // a quit that goes on says nothing, one called off says it then.
            VozurForm* plan = VozurForm::existing();
            if (QApplication::activeModalWidget() || (plan && plan->Quitting()))
                return;
            refusalWait_->stop();
            // Several drawings handed over meanwhile get one message.
            if (plan && plan->isLoaded() && plan->isVisible())
                vb::MsgBox(QStringLiteral("作業中のため図面読み込みはできません。"), vb::vbExclamation, gAppTitle);
        });
    }
    refusalWait_->start();
}

QString WorkForm::UnixPath(const QString& path)
{
    QString out;
    qsizetype start = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (path[i] != QLatin1Char('\\'))
            continue;
        if (i > start)
            out += path.mid(start, i - start) + QLatin1Char('/');
        start = i + 1;
    }
    return out + path.mid(start);
}

bool WorkForm::WWWLoadBitmap(const QString& host, const QString& path)
{
    const QString target = UnixPath(path);
    QUrl url(QStringLiteral("http://") + host + QLatin1Char('/') + target);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.port() == -1)
        url.setPort(80);
    QFile::remove(QStringLiteral("temp.dat"));
    QNetworkAccessManager net;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // 30 s without data ends the fetch; 600 s is the most a fetch may take.
    request.setTransferTimeout(30000);
    QNetworkReply* reply = net.get(request);
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    deadline.start(600000);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool ok = reply->error() == QNetworkReply::NoError && status == 200;
    const QByteArray body = ok ? reply->readAll() : QByteArray();
    reply->deleteLater();
    if (!ok)
        return false;
    return platform::WriteWholeFile(QStringLiteral("temp.dat"), body) == 0;
}

bool WorkForm::SaveLead1ToFile(const QString& fileName)
{
    QImage img = lead1.convertToFormat(QImage::Format_RGB888);
    const int dpm = int(96 / 0.0254 + 0.5);
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    return platform::SaveImage(img, fileName, platform::ImageFormat::Jpeg, 50);
}

bool WorkForm::LoadLead1FromFile(const QString& fileName) { return lead1.load(fileName); }
