#pragma once
// Keys as a user types them: through the top-level window to the widget that
// holds its focus, which the user gave it by clicking it or tabbing to it. A
// key meant for a widget that does not hold the focus is refused with the name
// of the one that does. And a page of a tab widget chosen by clicking its tab.
#include <QString>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "support/user_input.h"

namespace userinput {

// Why a key typed now would not reach `control`; empty when it would.
inline QString whyNotFocused(QWidget* control)
{
    if (!control)
        return QStringLiteral("no control");
    const QString name = control->objectName().isEmpty() ? QString::fromLatin1(control->metaObject()->className())
                                                         : control->objectName();
    if (!control->isVisible())
        return name + QStringLiteral(" is hidden");
    if (!control->isEnabled())
        return name + QStringLiteral(" is disabled");
    QWidget* focus = control->window()->focusWidget();
    if (focus != control && !(focus && focus->focusProxy() == control) && control->focusProxy() != focus) {
        const QString by = !focus                         ? QStringLiteral("no widget")
                           : focus->objectName().isEmpty() ? QString::fromLatin1(focus->metaObject()->className())
                                                           : focus->objectName();
        return name + QStringLiteral(" does not hold the focus (") + by + QStringLiteral(" does)");
    }
    return {};
}

// Types `key` into `control` through its window; empty when sent, else why not
// (and sends nothing).
inline QString key(QWidget* control, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    const QString why = whyNotFocused(control);
    if (!why.isEmpty())
        return why;
    if (QWindow* w = control->window()->windowHandle())
        QTest::keyClick(w, k, mods);
    else
        QTest::keyClick(control, k, mods);
    return {};
}

// Selects the whole text of the focused box as a user does, with Home and
// Shift+End, so that what is typed next replaces it.
inline QString selectText(QWidget* box)
{
    QString why = key(box, Qt::Key_Home);
    if (why.isEmpty())
        why = key(box, Qt::Key_End, Qt::ShiftModifier);
    return why;
}

// Clicks the tab of page `index` by position; empty when clicked.
inline QString chooseTab(QTabBar* bar, int index)
{
    if (!bar)
        return QStringLiteral("no tab bar");
    if (index < 0 || index >= bar->count())
        return QStringLiteral("no tab %1").arg(index);
    if (!bar->isTabVisible(index))
        return QStringLiteral("tab %1 is hidden").arg(index);
    if (!bar->isTabEnabled(index))
        return QStringLiteral("tab %1 is disabled").arg(index);
    return click(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
}

inline QString chooseTab(QTabWidget* tabs, int index)
{
    return tabs ? chooseTab(tabs->tabBar(), index) : QStringLiteral("no tab widget");
}

} // namespace userinput

#define EXPECT_USER_KEY(control, ...) EXPECT_EQ(userinput::key(control, __VA_ARGS__).toStdString(), "")
#define EXPECT_USER_TAB(tabs, index) EXPECT_EQ(userinput::chooseTab(tabs, index).toStdString(), "")
#define ASSERT_USER_TAB(tabs, index) ASSERT_EQ(userinput::chooseTab(tabs, index).toStdString(), "")
