#pragma once
// A run-time error raised while a handler of the user's input runs (a menu
// item, a button or toolbar click, a mouse event of a form or a picture) is
// reported in a message box and the window goes on with its drawing, as the
// original runtime's error box let it. Unreported, the error would leave
// through the toolkit's event loop and end the program. Every dispatch of
// such an event in the platform runs its handler through RunHandler.
#include <exception>
#include <functional>

#include <QString>

namespace platform {

// Runs handler; a vb::RuntimeError or std::exception it raises is reported
// and false is returned.
bool RunHandler(const std::function<void()>& handler);

// The report's text: "実行時エラー 'N':" with the description.
QString HandlerErrorText(const std::exception& error);

// Sees every report before its message box (the tests fail on one they do
// not expect); returns the previous watcher.
using HandlerErrorWatcher = std::function<void(const QString&)>;
HandlerErrorWatcher SetHandlerErrorWatcher(HandlerErrorWatcher watcher);

} // namespace platform
