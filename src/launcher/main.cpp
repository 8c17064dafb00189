// Portalon: the launcher that lists the user's drawings and starts the
// programs on them.
#include <memory>

#include <QApplication>
#include <QTimer>

#include "launcher/main_module.h"
#include "platform/sys/translations.h"
#include "platform/sys/uihooks.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    platform::InstallQtTranslations();
    platform::ScopedUiHandler ui(std::make_shared<platform::GuiUiHandler>());
    MainModule::gOnEnd = [] { QTimer::singleShot(0, qApp, &QCoreApplication::quit); };
    const int code = MainModule::Main();
    if (code >= 0)
        return code;
    return app.exec();
}
