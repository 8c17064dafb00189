#pragma once
// The parts of controls a user clicks (a tab of the program's tab strip, a
// row of a list), clicked by position through their window as user_input.h
// clicks a control: refused with the reason when the part is hidden,
// disabled, covered or outside the window.
#include <QListWidget>
#include <QTabBar>

#include "platform/ui/comctl.h"
#include "support/user_input.h"

namespace userinput {

// Clicks the tab of `strip` whose key is `key`.
inline QString clickTab(platform::TabStrip* strip, const QString& key)
{
    if (!strip)
        return QStringLiteral("no tab strip");
    const platform::Tab* tab = strip->findTab(key);
    if (!tab)
        return QStringLiteral("no tab ") + key;
    QTabBar* bar = strip->tabBar();
    const int i = tab->Index() - 1;
    if (!bar->isTabVisible(i) || !bar->isTabEnabled(i))
        return QStringLiteral("the tab ") + key + QStringLiteral(" is hidden or disabled");
    return click(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(i).center());
}

// Clicks (or double-clicks) row `row` of a list, scrolled into view first as
// the user scrolls to it.
inline QString clickRow(QListWidget* list, int row, bool twice = false)
{
    if (!list)
        return QStringLiteral("no list");
    QListWidgetItem* item = list->item(row);
    if (!item)
        return QStringLiteral("no row %1").arg(row);
    list->scrollToItem(item);
    const QPoint at = list->visualItemRect(item).center();
    return twice ? doubleClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at)
                 : click(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

} // namespace userinput
