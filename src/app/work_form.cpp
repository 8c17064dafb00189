#include "app/work_form.h"

#include "app/vozur_form.h"
#include "platform/draw/picturebox.h"
#include "platform/sys/single_instance.h"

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
    if (message.kind == QLatin1String("activate")) {
        if (VozurForm* f = VozurForm::existing(); f && f->isVisible()) {
            if (f->isMinimized())
                f->showNormal();
            f->raise();
            f->activateWindow();
        }
    }
}
