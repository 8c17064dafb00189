#pragma once
// Keys as a user types them into one control of the window in front: sent
// through that window after checking that it is the active window, that no
// pop-up takes the keys, and that the control holds the focus, so a key never
// reaches a box the user did not click or tab into, nor a window behind
// another. A window itself takes keys while its focus is anywhere inside.
// Also: typing over a box's text, a click into a box to type there, a window
// brought to front.
#include <QApplication>
#include <QString>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "support/user_input.h"

namespace userinput {

inline QString focusName(const QWidget* w)
{
    if (!w)
        return QStringLiteral("nothing");
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// Why keys typed now would not reach `control`; empty when they would.
inline QString whyNoKeysTo(QWidget* control)
{
    if (!control)
        return QStringLiteral("no control");
    if (!control->isVisible())
        return focusName(control) + QStringLiteral(" is hidden");
    if (!control->isEnabled())
        return focusName(control) + QStringLiteral(" is disabled");
    if (QWidget* popup = QApplication::activePopupWidget(); popup && popup != control && !popup->isAncestorOf(control))
        return QStringLiteral("the pop-up ") + focusName(popup) + QStringLiteral(" takes the keys");
    if (!control->window()->isActiveWindow())
        return QStringLiteral("the window of ") + focusName(control) + QStringLiteral(" is not active (")
               + focusName(QApplication::activeWindow()) + QStringLiteral(" is)");
    // A window with nothing focused inside takes the keys itself.
    QWidget* focus = QApplication::focusWidget();
    if (control->isWindow() && !focus)
        return {};
    if (!control->hasFocus() && !(focus && control->isAncestorOf(focus)))
        return focusName(control) + QStringLiteral(" has no focus (") + focusName(focus) + QStringLiteral(" has)");
    return {};
}

// Sends a key press and release to the focus of `control`'s window. Returns
// an empty string when sent, else why not (and sends nothing).
inline QString keyTo(QWidget* control, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    const QString why = whyNoKeysTo(control);
    if (!why.isEmpty())
        return why;
    if (QWindow* w = control->window()->windowHandle())
        QTest::keyClick(w, k, mods);
    else
        QTest::keyClick(QApplication::focusWidget(), k, mods);
    return {};
}

// Types `text` (Latin characters, as a keyboard gives them) into `control`.
inline QString typeTo(QWidget* control, const QString& text)
{
    const QString why = whyNoKeysTo(control);
    if (!why.isEmpty())
        return why;
    for (const QChar c : text) {
        if (QWindow* w = control->window()->windowHandle())
            QTest::keyClick(w, c.toLatin1());
        else
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
    return {};
}

// The window of `control` in front, as the window system puts a window the
// user clicks or a dialog that opens: waits for it a moment, then asks for
// it (the offscreen platform has no window manager).
inline QString bringToFront(QWidget* control)
{
    QWidget* top = control->window();
    if (!top->isVisible())
        return focusName(top) + QStringLiteral(" is hidden");
    if (top->isActiveWindow() || QTest::qWaitFor([top] { return top->isActiveWindow(); }, 200))
        return {};
    top->activateWindow();
    if (QTest::qWaitFor([top] { return top->isActiveWindow(); }, 2000))
        return {};
    return QStringLiteral("the window of ") + focusName(control) + QStringLiteral(" cannot be activated");
}

// Types `text` over the whole text of the focused box: the text marked
// from its end to its start with the keys, then typed over.
inline QString typeOver(QWidget* control, const QString& text)
{
    QString why = keyTo(control, Qt::Key_End);
    if (why.isEmpty())
        why = keyTo(control, Qt::Key_Home, Qt::ShiftModifier);
    if (why.isEmpty() && text.isEmpty())
        why = keyTo(control, Qt::Key_Delete);
    if (why.isEmpty())
        why = typeTo(control, text);
    return why;
}

// A click into a box to type there: the window system brings the clicked
// window to the front (the offscreen platform has no window manager to do
// it), and the click gives the box the focus if its focus policy lets it.
inline QString clickToType(QWidget* control)
{
    const QString why = click(control);
    if (!why.isEmpty())
        return why;
    const QString front = bringToFront(control);
    return front.isEmpty() ? whyNoKeysTo(control) : front;
}

} // namespace userinput

#define EXPECT_USER_KEY_TO(control, ...) EXPECT_EQ(userinput::keyTo(control, __VA_ARGS__).toStdString(), "")
#define EXPECT_USER_TYPE_TO(control, text) EXPECT_EQ(userinput::typeTo(control, text).toStdString(), "")
#define EXPECT_USER_CLICK_TO_TYPE(control) EXPECT_EQ(userinput::clickToType(control).toStdString(), "")
#define EXPECT_USER_TYPE_OVER(control, text) EXPECT_EQ(userinput::typeOver(control, text).toStdString(), "")
#define EXPECT_USER_FRONT(control) EXPECT_EQ(userinput::bringToFront(control).toStdString(), "")
