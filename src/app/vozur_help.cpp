// The Help menu, web links, the banner on the status bar and the version
// window. Pages open through the desktop (xdg-open, http and https only);
// files the project does not ship are reported as missing.
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QUrl>

#include "app/app_globals.h"
#include "app/version_form.h"
#include "app/vozur_form.h"
#include "program/settings_files.h"
#include "platform/sys/process.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/comctl.h"
#include "platform/ui/menu.h"
#include "platform/ui/threed.h"
#include "platform/vb/numeric.h"

namespace {

// The banner the service last sent is kept in the user's copy of the data
// folder and read before the installed one.
QString loadIni() { return DataFileToRead(QStringLiteral("load.ini")); }

QString orva(const QString& key, const QString& def)
{
    return CommonModule::GetIniString(QStringLiteral("ORVA"), key, def, loadIni());
}

// The desktop opener stands in for the browser found by file association.
bool browserFound() { return !platform::FindInPath(QStringLiteral("xdg-open")).isEmpty(); }

bool isWebAddress(const QString& url)
{
    const QUrl u(url, QUrl::StrictMode);
    return u.isValid() && (u.scheme() == QLatin1String("http") || u.scheme() == QLatin1String("https"))
           && !u.host().isEmpty();
}

void reportMissing(const QString& path)
{
    vb::MsgBox(QStringLiteral("「") + path + QStringLiteral("」が見つかりません。"), vb::vbExclamation, gAppTitle);
}

void openFile(const QString& path)
{
    if (!QFileInfo::exists(path)) {
        reportMissing(path);
        return;
    }
    QString error;
    if (!platform::OpenWithDesktop(path, &error))
        vb::MsgBox(QStringLiteral("「") + path + QStringLiteral("」を開くことができません。\r\n") + error,
                   vb::vbExclamation, gAppTitle);
}

} // namespace

QString VozurForm::ModifyString(const QString& text)
{
    const int nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

void VozurForm::OpenWebPage(const QString& url)
{
    if (!browserFound() || !isWebAddress(url))
        return;
    platform::OpenWithDesktop(url);
}

void VozurForm::OnMnuHelpClick()
{
    const QString home = orva(QStringLiteral("HOMEURL"), QString());
    if (browserFound() && isWebAddress(home))
        mnu(QStringLiteral("mnuToQorvelHome")).setEnabled(true);
}

void VozurForm::OnMneHelpMokujiClick()
{
    const QString manual = gDataFolder + QStringLiteral("/domiraplan2010_users_guide.pdf");
    if (!QFileInfo::exists(manual)) {
        reportMissing(manual);
        return;
    }
    if (platform::FindExecutableForDocument(manual).isEmpty() && !browserFound()) {
        vb::MsgBox(QStringLiteral("マニュアルの表示にはAdobe Acrobat Readerをインストールしてください。"), vb::vbOKOnly,
                   gAppTitle);
        return;
    }
    openFile(manual);
}

void VozurForm::OnMnuHelpKeywordClick()
{
    // The keyword search of the old help format has no viewer here.
    reportMissing(gDataFolder + QStringLiteral("/Help.hlp"));
}

void VozurForm::OnMnuHelpCmdClick()
{
    if (!browserFound())
        return;
    openFile(gDataFolder + QStringLiteral("/help.html"));
}

void VozurForm::OnMnuToQorvelHomeClick() { OpenWebPage(orva(QStringLiteral("HOMEURL"), QString())); }

void VozurForm::OnMnuVersionClick()
{
    VersionForm::instance().showModal();
    VersionForm::unload();
}

void VozurForm::LoadBanner()
{
    auto* timer = SSPanel1->findChild<QTimer*>(QStringLiteral("bannerTimer"));
    if (timer)
        timer->stop();
    const int n = int(vb::Val(orva(QStringLiteral("FILES"), QStringLiteral("0"))));
    if (n <= 0)
        return;
    const int w = std::clamp(int(vb::Val(orva(QStringLiteral("WIDTH"), QStringLiteral("10")))), 1, 4000);
    const int h = std::clamp(int(vb::Val(orva(QStringLiteral("HEIGHT"), QString::number(StatusBar1->height())))),
                             1, 400);
    const QString ext = orva(QStringLiteral("EXT"), QStringLiteral("jpg"));
    const int delay = std::clamp(int(vb::Val(orva(QStringLiteral("DELAY"), QStringLiteral("2000")))), 50, 600000);
    SSPanel1->resize(w + 1, h + 2);
    StatusBar1->Panels(1).setWidth((w + 1) * 15);
    StatusBar1->setFixedHeight(h + 2 + 3);
    SSPanel1->move(1, StatusBar1->y() + 2);
    QPixmap strip;
    if (!strip.load(DataFileToRead(QStringLiteral("banner.") + ext)))
        return;
    auto* label = SSPanel1->findChild<QLabel*>(QStringLiteral("bannerFrame"));
    if (!label) {
        label = new QLabel(SSPanel1);
        label->setObjectName(QStringLiteral("bannerFrame"));
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    label->setGeometry(0, 0, SSPanel1->width(), SSPanel1->height());
    // The picture is a strip of n equal frames side by side.
    const int fw = std::max(1, strip.width() / n);
    auto frame = std::make_shared<int>(0);
    auto show = [label, strip, fw, n, frame] {
        label->setPixmap(strip.copy((*frame % n) * fw, 0, fw, strip.height()));
        *frame = (*frame + 1) % n;
    };
    show();
    if (!timer) {
        timer = new QTimer(SSPanel1);
        timer->setObjectName(QStringLiteral("bannerTimer"));
    }
    QObject::disconnect(timer, nullptr, nullptr, nullptr);
    QObject::connect(timer, &QTimer::timeout, SSPanel1, show);
    timer->start(delay);
    SSPanel1->show();
    SSPanel1->raise();
    QCoreApplication::processEvents();
    update();
}

void VozurForm::OnSSPanel1Click()
{
    const QString url = orva(QStringLiteral("URL"), QString());
    if (url.isEmpty())
        return;
    if (!isWebAddress(url)) {
        vb::MsgBox(QStringLiteral("「") + url + QStringLiteral("」は開くことができません。"), vb::vbExclamation, gAppTitle);
        return;
    }
    OpenWebPage(url);
}

void VozurForm::OnStatusBar1PanelClick(platform::StatusPanel& panel)
{
    if (panel.Index() != 1)
        return;
    const QString url = orva(QStringLiteral("URL"), QString());
    if (url.isEmpty())
        return;
    // The desktop's opener stands in for the browser registered for
    // "index.html"; it gets the address as one argument, no shell between.
    OpenWebPage(url);
}
