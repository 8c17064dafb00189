#pragma once
// Clicks and keys as a user makes them: by position on the top-level window,
// through the window system, so the widget that receives the event is the one
// under the pointer. A control that is hidden, disabled, outside the window or
// covered by another widget cannot be clicked; the helper says why instead.
#include <QApplication>
#include <QPoint>
#include <QString>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace userinput {

// Why a user could not click `control` at `local` (its centre when null);
// empty when the click would reach it.
inline QString whyNotClickable(QWidget* control, QPoint local = QPoint(-1, -1))
{
    if (!control)
        return QStringLiteral("no control");
    if (local == QPoint(-1, -1))
        local = control->rect().center();
    const QString name = control->objectName().isEmpty() ? QString::fromLatin1(control->metaObject()->className())
                                                         : control->objectName();
    if (!control->isVisible())
        return name + QStringLiteral(" is hidden");
    if (!control->isEnabled())
        return name + QStringLiteral(" is disabled");
    QWidget* top = control->window();
    const QPoint inTop = control->mapTo(top, local);
    if (!top->rect().contains(inTop))
        return name + QStringLiteral(" lies outside its window at (%1,%2), window %3x%4")
                          .arg(inTop.x())
                          .arg(inTop.y())
                          .arg(top->width())
                          .arg(top->height());
    QWidget* hit = top->childAt(inTop);
    if (!hit)
        hit = top;
    if (hit != control && !control->isAncestorOf(hit)) {
        const QString by = hit->objectName().isEmpty() ? QString::fromLatin1(hit->metaObject()->className())
                                                       : hit->objectName();
        return name + QStringLiteral(" is covered by ") + by;
    }
    return {};
}

inline bool clickable(QWidget* control, QPoint local = QPoint(-1, -1))
{
    return whyNotClickable(control, local).isEmpty();
}

namespace detail {
// Checks that a user could reach `local` of `control` (its centre when null)
// and sends `event` there through the top-level window; returns why not.
template <typename WindowEvent, typename WidgetEvent>
QString sendAt(QWidget* control, QPoint local, WindowEvent toWindow, WidgetEvent toWidget)
{
    const QString why = whyNotClickable(control, local);
    if (!why.isEmpty())
        return why;
    if (local == QPoint(-1, -1))
        local = control->rect().center();
    QWidget* top = control->window();
    const QPoint inTop = control->mapTo(top, local);
    if (QWindow* w = top->windowHandle()) {
        toWindow(w, inTop);
    } else {
        QWidget* hit = top->childAt(inTop) ? top->childAt(inTop) : top;
        toWidget(hit, hit->mapFrom(top, inTop));
    }
    return {};
}
} // namespace detail

// Sends a click at `local` of `control` through its top-level window. Returns
// an empty string when sent, else why it was not (and sends nothing).
inline QString click(QWidget* control, Qt::MouseButton button = Qt::LeftButton,
                     Qt::KeyboardModifiers mods = Qt::NoModifier, QPoint local = QPoint(-1, -1))
{
    return detail::sendAt(
        control, local, [&](QWindow* w, QPoint at) { QTest::mouseClick(w, button, mods, at); },
        [&](QWidget* w, QPoint at) { QTest::mouseClick(w, button, mods, at); });
}

inline QString doubleClick(QWidget* control, Qt::MouseButton button = Qt::LeftButton,
                           Qt::KeyboardModifiers mods = Qt::NoModifier, QPoint local = QPoint(-1, -1))
{
    return detail::sendAt(
        control, local, [&](QWindow* w, QPoint at) { QTest::mouseDClick(w, button, mods, at); },
        [&](QWidget* w, QPoint at) { QTest::mouseDClick(w, button, mods, at); });
}

// The steps of a drag. The press must reach the control, as a click must; a
// move or a release goes to the window at that point, where the window system
// sends it (the widget that took the press keeps the mouse while a button is
// held), so it needs only a shown control.
inline QString press(QWidget* control, Qt::MouseButton button = Qt::LeftButton,
                     Qt::KeyboardModifiers mods = Qt::NoModifier, QPoint local = QPoint(-1, -1))
{
    return detail::sendAt(
        control, local, [&](QWindow* w, QPoint at) { QTest::mousePress(w, button, mods, at); },
        [&](QWidget* w, QPoint at) { QTest::mousePress(w, button, mods, at); });
}

namespace detail {
template <typename WindowEvent>
QString sendHeld(QWidget* control, QPoint local, WindowEvent toWindow)
{
    if (!control)
        return QStringLiteral("no control");
    if (!control->isVisible())
        return control->objectName() + QStringLiteral(" is hidden");
    QWidget* top = control->window();
    QWindow* w = top->windowHandle();
    if (!w)
        return QStringLiteral("the window has no window-system window");
    toWindow(w, control->mapTo(top, local == QPoint(-1, -1) ? control->rect().center() : local));
    return {};
}
} // namespace detail

inline QString release(QWidget* control, Qt::MouseButton button = Qt::LeftButton,
                       Qt::KeyboardModifiers mods = Qt::NoModifier, QPoint local = QPoint(-1, -1))
{
    return detail::sendHeld(control, local,
                            [&](QWindow* w, QPoint at) { QTest::mouseRelease(w, button, mods, at); });
}

// A move carries the buttons held since the last press (none after a release).
inline QString move(QWidget* control, QPoint local = QPoint(-1, -1), Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    return detail::sendHeld(control, local, [&](QWindow* w, QPoint at) {
        QTest::mouseEvent(QTest::MouseMove, w, Qt::NoButton, mods, at);
    });
}

} // namespace userinput

namespace userinput {

// A click on a greyed-out `control` at its position, as a user may click a
// disabled key: sent through the window like any click, where it must reach
// nothing. Empty when sent; says why not when the control is enabled or a
// user could not point at it (hidden, covered, outside the window).
inline QString clickGreyed(QWidget* control, Qt::MouseButton button = Qt::LeftButton, QPoint local = QPoint(-1, -1))
{
    if (!control)
        return QStringLiteral("no control");
    if (control->isEnabled())
        return QStringLiteral("the control is enabled");
    if (!control->isVisible())
        return QStringLiteral("the control is hidden");
    if (local == QPoint(-1, -1))
        local = control->rect().center();
    QWidget* top = control->window();
    const QPoint inTop = control->mapTo(top, local);
    if (!top->rect().contains(inTop))
        return QStringLiteral("the control lies outside its window");
    QWidget* hit = top->childAt(inTop);
    if (hit != control && !control->isAncestorOf(hit))
        return QStringLiteral("the control is covered");
    if (QWindow* w = top->windowHandle())
        QTest::mouseClick(w, button, Qt::NoModifier, inTop);
    else
        QTest::mouseClick(hit, button, Qt::NoModifier, hit->mapFrom(top, inTop));
    return {};
}

} // namespace userinput

// In a test: EXPECT_USER_CLICK(button) fails with the name of what covers it.
#define EXPECT_USER_CLICK(control) EXPECT_EQ(userinput::click(control).toStdString(), "")
#define ASSERT_USER_CLICK(control) ASSERT_EQ(userinput::click(control).toStdString(), "")
#define EXPECT_USER_DOUBLE_CLICK(control) EXPECT_EQ(userinput::doubleClick(control).toStdString(), "")
