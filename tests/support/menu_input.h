#pragma once
// Chooses an item of a window's menu bar as a user does: clicks the menu's
// title in the bar, then the item in the menu that opens, both by position.
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>
#include <functional>
#include <memory>

#include <QPointer>
#include <QTimer>

#include "support/user_input.h"

namespace userinput {

inline QAction* actionNamed(const QWidget* w, const QString& text)
{
    for (QAction* a : w->actions())
        if (a->text() == text && a->isVisible())
            return a;
    return nullptr;
}

// Walks the open `menu` along `items` as a user does: the pointer onto each
// submenu's item until it opens, then a click on the last item, all by
// position. Empty when clicked, else what stood in the way (the menu is then
// closed).
inline QString chooseInMenu(QMenu* menu, const QStringList& items)
{
    QMenu* const top = menu;
    auto fail = [top](const QString& why) {
        if (top->isVisible())
            top->close();
        return why;
    };
    for (int i = 0; i < items.size(); ++i) {
        QAction* item = actionNamed(menu, items[i]);
        if (!item)
            return fail(QStringLiteral("no item ") + items[i]);
        if (!item->isEnabled())
            return fail(items[i] + QStringLiteral(" is disabled"));
        const QPoint at = menu->actionGeometry(item).center();
        if (!menu->rect().contains(at))
            return fail(items[i] + QStringLiteral(" lies outside the shown menu"));
        // Through the menu's window, so the move arrives even when the
        // pointer already stood there at an earlier opening.
        if (QWindow* w = menu->windowHandle())
            QTest::mouseMove(w, at);
        else
            QTest::mouseMove(menu, at);
        if (i + 1 == items.size())
            return click(menu, Qt::LeftButton, Qt::NoModifier, at);
        QMenu* sub = item->menu();
        if (!sub || !QTest::qWaitFor([&] { return sub->isVisible(); }, 2000))
            return fail(QStringLiteral("the submenu ") + items[i] + QStringLiteral(" did not open"));
        menu = sub;
    }
    return fail(QStringLiteral("no item given"));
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
    if (path.size() == 1)
        return {};   // the menu is left open
    return chooseInMenu(menu, path.mid(1));
}

// Chooses an item of the open pop-up `menu` as a user does. path: the
// item's text, after the texts of the submenus leading to it. Empty when
// clicked, else what stood in the way (the menu is then closed).
inline QString choosePopup(QMenu* menu, const QStringList& path)
{
    if (!menu)
        return QStringLiteral("no pop-up menu");
    if (!menu->isVisible())
        return QStringLiteral("the pop-up menu is not open");
    return chooseInMenu(menu, path);
}

inline QString choosePopupItem(QMenu* menu, const QString& text) { return choosePopup(menu, {text}); }

// The pop-up menu open now, if any.
inline QMenu* openPopup() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

// A right click on `control` at `local` (its centre when not given) that
// opens a pop-up menu on the press, then the item along `path` chosen by
// position. The button is let go over the open pop-up before the choice, as
// the user lets it go, so a window the item opens sees no button held.
// Empty when chosen, else what stood in the way.
inline QString rightClickChoose(QWidget* control, const QStringList& path, QPoint local = QPoint(-1, -1))
{
    const QString blocked = whyNotClickable(control, local);
    if (!blocked.isEmpty())
        return blocked;
    if (local == QPoint(-1, -1))
        local = control->rect().center();
    struct State {
        bool fired = false, released = false;
        QString why = QStringLiteral("no pop-up menu opened");
    };
    auto state = std::make_shared<State>();
    QPointer<QWidget> target(control);
    QTimer::singleShot(0, [state, target, local, path] {
        state->fired = true;
        if (!target)
            return;
        if (!state->released) {
            state->released = true;
            release(target, Qt::RightButton, {}, local);
        }
        if (QMenu* menu = openPopup())
            state->why = choosePopup(menu, path);
    });
    const QString why = press(control, Qt::RightButton, {}, local);
    if (!why.isEmpty())
        return why;
    if (!state->fired) {
        // No pop-up ran its loop on the press: the button comes up, and the
        // queued step finds what opened on the release, if anything.
        state->released = true;
        if (target)
            release(target, Qt::RightButton, {}, local);
        QCoreApplication::processEvents();
    }
    return state->why;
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
