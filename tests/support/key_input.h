#pragma once
// Keys as a user types them: into the active window through the window
// system, so they reach the widget that has the focus there (and a form that
// sees its controls' keys first), not a widget the test picked. A window
// that is hidden or not the active one gets no keys; the helper says why.
#include <QApplication>
#include <QGuiApplication>
#include <QString>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "support/focus_input.h"

namespace userinput {

// Why a user's keys would not reach `window` (any widget of it); empty when
// they would.
inline QString whyNoKeys(QWidget* window)
{
    if (!window)
        return QStringLiteral("no window");
    QWidget* top = window->window();
    if (!top->isVisible())
        return focusName(top) + QStringLiteral(" is hidden");
    if (!top->windowHandle())
        return focusName(top) + QStringLiteral(" has no window-system window");
    // The window system's word on it: a dialog shown again after a hide can
    // be the window that has the keyboard before the application's own
    // record of its active window catches up.
    if (QApplication::activeWindow() != top && QGuiApplication::focusWindow() != top->windowHandle())
        return focusName(top) + QStringLiteral(" is not the active window (")
               + focusName(QApplication::activeWindow()) + QStringLiteral(" is)");
    return {};
}

// Waits (a window shown a moment ago is activated by the window system
// after it shows) until the user's keys would reach `window`; why not when
// they still would not after `ms`.
inline QString waitForKeys(QWidget* window, int ms = 2000)
{
    (void)QTest::qWaitFor([window] { return whyNoKeys(window).isEmpty(); }, ms);
    return whyNoKeys(window);
}

// Presses and lets go `key` in `window`'s top-level window, for whatever
// control holds its focus (focus_input.h's keyTo() is for one control);
// empty when sent, else why not (and nothing is sent).
inline QString keyToWindow(QWidget* window, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    const QString why = whyNoKeys(window);
    if (why.isEmpty())
        QTest::keyClick(window->window()->windowHandle(), key, mods);
    return why;
}

// Types `text` there, a key for each character (keyboard characters only:
// kana and kanji come whole from the input method, not key by key).
inline QString typeToWindow(QWidget* window, const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() < 32 || c.unicode() > 126)
            return QStringLiteral("no key types \"") + c + QStringLiteral("\"");
    const QString why = whyNoKeys(window);
    if (why.isEmpty())
        for (const QChar c : text)
            QTest::keyClick(window->window()->windowHandle(), c.toLatin1());
    return why;
}

} // namespace userinput

#define EXPECT_WINDOW_KEY(window, ...) EXPECT_EQ(userinput::keyToWindow(window, __VA_ARGS__).toStdString(), "")
