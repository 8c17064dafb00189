// vozur: the plan-drawing program.
#include <memory>

#include <QApplication>

#include "app/command_line.h"
#include "app/start_module.h"
#include "plan/model/sheet_rows.h"
#include "platform/sys/translations.h"
#include "platform/sys/uihooks.h"

// Joins the arguments after the program name into one string for StartModule::Main. A negative
// result starts the event loop, whose exit code replaces it; zero or more ends the program with
// that code.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    platform::InstallQtTranslations();
    platform::ScopedUiHandler ui(std::make_shared<platform::GuiUiHandler>());
    const QStringList args = QCoreApplication::arguments().mid(1);
    int code = StartModule::Main(StartModule::JoinArguments(args));
    if (code < 0)
        code = app.exec();
    // Before the application and Qt's connection registry go.
    SheetModule::CloseSheetDatabase();
    return code;
}
