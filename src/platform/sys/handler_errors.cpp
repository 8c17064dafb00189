/*
 * Runs input handlers so that a std::exception ends in a message box and a false return instead of
 * travelling on. The text goes to the process-wide watcher, if one is set, before the box is
 * shown.
 */
#include "platform/sys/handler_errors.h"

#include "platform/sys/uihooks.h"
#include "platform/vb/error.h"

namespace platform {

namespace {

HandlerErrorWatcher& watcherStore()
{
    static HandlerErrorWatcher watcher;
    return watcher;
}

} // namespace

QString HandlerErrorText(const std::exception& error)
{
    if (const auto* e = dynamic_cast<const vb::RuntimeError*>(&error)) {
        // An error raised without its own description gets the general text for its number.
        const QString description = e->description().isEmpty() ? vb::errorDescription(e->number()) : e->description();
        return QStringLiteral("実行時エラー '%1':\n\n%2").arg(e->number()).arg(description);
    }
    return QStringLiteral("実行時エラー:\n\n") + QString::fromLocal8Bit(error.what());
}

bool RunHandler(const std::function<void()>& handler)
{
    // An empty function counts as a success, so callers may pass on a handler that was not set.
    if (!handler)
        return true;
    QString text;
    try {
        handler();
        return true;
    } catch (const std::exception& e) {
        text = HandlerErrorText(e);
    }
    if (const HandlerErrorWatcher& w = watcherStore())
        w(text);
    try {
        // Shown after the catch block has ended, from the text copied there.
        vb::MsgBox(text, vb::vbCritical);
    } catch (const std::exception&) {
        // Nothing is left to say it with; the window still goes on.
    }
    return false;
}

HandlerErrorWatcher SetHandlerErrorWatcher(HandlerErrorWatcher watcher)
{
    HandlerErrorWatcher previous = std::move(watcherStore());
    watcherStore() = std::move(watcher);
    return previous;
}

} // namespace platform
