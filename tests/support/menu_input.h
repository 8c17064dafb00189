#pragma once
// Chooses an item of a window's menu bar as a user does: clicks the menu's
// title in the bar, then the item in the menu that opens, both by position.
#include <QMenu>
#include <QMenuBar>
#include <QStringList>
#include <functional>

#include "support/user_input.h"

namespace userinput {

inline QAction* actionNamed(const QWidget* w, const QString& text)
{
    for (QAction* a : w->actions())
        if (a->text() == text && a->isVisible())
            return a;
    return nullptr;
}

// path: the bar's title, then the item (and items of submenus). Empty when
// the item was clicked, else what stood in the way.
inline QString chooseMenu(QWidget* window, const QStringList& path)
{
    auto* bar = window->findChild<QMenuBar*>();
    if (!bar)
        return QStringLiteral("no menu bar");
    QAction* title = actionNamed(bar, path.value(0));
    if (!title || (!title->menu() && path.size() > 1))
        return QStringLiteral("no menu ") + path.value(0);
    if (!title->isEnabled())
        return path.value(0) + QStringLiteral(" is disabled");
    const QString why = click(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(title).center());
    if (!why.isEmpty() || !title->menu())
        return why;   // an item of the bar itself is chosen by its click
    QMenu* menu = title->menu();
    if (!QTest::qWaitFor([&] { return menu->isVisible(); }, 2000))
        return QStringLiteral("the menu ") + path.value(0) + QStringLiteral(" did not open");
    for (int i = 1; i < path.size(); ++i) {
        QAction* item = actionNamed(menu, path[i]);
        if (!item) {
            menu->close();
            return QStringLiteral("no item ") + path[i];
        }
        if (!item->isEnabled()) {
            menu->close();
            return path[i] + QStringLiteral(" is disabled");
        }
        const QPoint at = menu->actionGeometry(item).center();
        if (i + 1 < path.size()) {
            // Through the menu's window, so the move arrives even when the
            // pointer already stood there at an earlier opening.
            if (QWindow* w = menu->windowHandle())
                QTest::mouseMove(w, at);
            else
                QTest::mouseMove(menu, at);
            QMenu* sub = item->menu();
            if (!sub || !QTest::qWaitFor([&] { return sub->isVisible(); }, 2000))
                return QStringLiteral("the submenu ") + path[i] + QStringLiteral(" did not open");
            menu = sub;
            continue;
        }
        return click(menu, Qt::LeftButton, Qt::NoModifier, at);
    }
    return {};
}

// Chooses the item `text` of the open pop-up `menu` as a user does: the
// pointer onto the item, then a click there, by position on the menu. Empty
// when clicked, else what stood in the way (the menu is then closed).
inline QString choosePopupItem(QMenu* menu, const QString& text)
{
    if (!menu)
        return QStringLiteral("no pop-up menu");
    if (!menu->isVisible())
        return QStringLiteral("the pop-up menu is not open");
    QAction* item = actionNamed(menu, text);
    QString why;
    if (!item)
        why = QStringLiteral("no item ") + text;
    else if (!item->isEnabled())
        why = text + QStringLiteral(" is disabled");
    else if (!menu->rect().contains(menu->actionGeometry(item).center()))
        why = text + QStringLiteral(" lies outside the shown menu");
    if (!why.isEmpty()) {
        menu->close();
        return why;
    }
    const QPoint at = menu->actionGeometry(item).center();
    if (QWindow* w = menu->windowHandle())
        QTest::mouseMove(w, at);
    else
        QTest::mouseMove(menu, at);
    return click(menu, Qt::LeftButton, Qt::NoModifier, at);
}

// The texts leading from the window's menu bar to `item`; empty when no
// menu of the bar holds it.
inline QStringList menuPath(QWidget* window, const QAction* item)
{
    QStringList path;
    std::function<bool(const QList<QAction*>&)> walk = [&](const QList<QAction*>& actions) {
        for (QAction* a : actions) {
            path << a->text();
            if (a == item || (a->menu() && walk(a->menu()->actions())))
                return true;
            path.removeLast();
        }
        return false;
    };
    if (auto* bar = window->findChild<QMenuBar*>())
        walk(bar->actions());
    return path;
}

// Chooses `item` through the bar and its menus, as chooseMenu does.
inline QString chooseMenuItem(QWidget* window, const QAction* item)
{
    const QStringList path = menuPath(window, item);
    if (path.isEmpty())
        return QStringLiteral("no menu of the bar holds ") + (item ? item->text() : QString());
    return chooseMenu(window, path);
}

} // namespace userinput

#define EXPECT_USER_MENU(window, ...) EXPECT_EQ(userinput::chooseMenu(window, QStringList{__VA_ARGS__}), QString())
