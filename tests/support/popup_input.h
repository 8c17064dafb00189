#pragma once
// Chooses an item of an open pop-up menu as a user does: points at each
// submenu's item until it opens, then clicks the item, all by position.
#include <QApplication>
#include <QMenu>
#include <QStringList>

#include "support/user_input.h"

namespace userinput {

// path: the item's text, after the texts of the submenus leading to it.
// Empty when the item was clicked, else what stood in the way; the pop-up
// is closed when nothing was chosen.
inline QString choosePopup(QMenu* menu, const QStringList& path)
{
    QMenu* const top = menu;
    auto fail = [top](const QString& why) {
        if (top->isVisible())
            top->close();
        return why;
    };
    if (!menu || !menu->isVisible())
        return QStringLiteral("no pop-up menu is open");
    for (int i = 0; i < path.size(); ++i) {
        QAction* item = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == path[i] && a->isVisible())
                item = a;
        if (!item)
            return fail(QStringLiteral("no item ") + path[i]);
        if (!item->isEnabled())
            return fail(path[i] + QStringLiteral(" is disabled"));
        const QPoint at = menu->actionGeometry(item).center();
        if (i + 1 == path.size())
            return click(menu, Qt::LeftButton, Qt::NoModifier, at);
        if (QWindow* w = menu->windowHandle())
            QTest::mouseMove(w, at);
        else
            QTest::mouseMove(menu, at);
        QMenu* sub = item->menu();
        if (!sub || !QTest::qWaitFor([&] { return sub->isVisible(); }, 2000))
            return fail(QStringLiteral("the submenu ") + path[i] + QStringLiteral(" did not open"));
        menu = sub;
    }
    return fail(QStringLiteral("no item given"));
}

// The pop-up menu open now, if any.
inline QMenu* openPopup() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

} // namespace userinput
