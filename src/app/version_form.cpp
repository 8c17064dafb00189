#include "app/version_form.h"

#include <QVBoxLayout>

#include "app/app_globals.h"
#include "platform/ui/controls.h"

VersionForm::VersionForm()
{
    setWindowTitle(QStringLiteral("バージョン情報"));
    setBorderStyle(platform::vbFixedDialog);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    resize(6720 / 15, 5025 / 15);
    auto* title = new platform::Label(this, kProgramTitle);
    QFont f = title->font();
    f.setPointSize(20);
    f.setBold(true);
    title->setFont(f);
    title->setGeometry(30, 40, 380, 50);
    Label3 = new platform::Label(this, QStringLiteral("平面図ﾊﾞｰｼﾞｮﾝ："));
    Label3->setGeometry(30, 110, 120, 24);
    Label1 = new platform::Label(this);
    Label1->setGeometry(150, 110, 200, 24);
    Text1 = new platform::TextBox(this, true);
    Text1->setGeometry(30, 150, 388, 130);
    // A transparent label over the whole window: any click closes it.
    Label4 = new platform::Label(this);
    Label4->setGeometry(0, 0, width(), height());
    Label4->raise();
    Label4->Click = [this] { hide(); };
}

QString VersionForm::VersionText(int major, int minor, int revision)
{
    return QString::number(major) + QLatin1Char('.') + QString::number(minor) + QLatin1Char('.')
           + QString::number(revision);
}

void VersionForm::OnFormLoad()
{
    Label1->setCaption(VersionText(kVersionMajor, kVersionMinor, kVersionRevision));
    Text1->setText(QStringLiteral(
        "このソフトウェアは著作権法および国際条約により保護されています。"
        "このソフトウェアの全部または一部を無断で複製したり、第三者に譲渡・貸与することは禁じられています。"));
    centerOnScreen();
}
