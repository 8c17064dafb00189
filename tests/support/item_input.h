#pragma once
// The parts of controls a user clicks (a tab of the program's tab strip, a
// row of a list, a line of a combo box's list), clicked by position through their window as user_input.h
// clicks a control: refused with the reason when the part is hidden,
// disabled, covered or outside the window.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QTabBar>
#include <QTest>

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

// Opens `box`'s list by its arrow and clicks line `row` in it.
inline QString chooseComboRow(QComboBox* box, int row)
{
    if (!box)
        return QStringLiteral("no combo box");
    if (row < 0 || row >= box->count())
        return QStringLiteral("no line %1").arg(row);
    QString why = click(box, Qt::LeftButton, Qt::NoModifier, QPoint(box->width() - 6, box->height() / 2));
    if (!why.isEmpty())
        return why;
    QAbstractItemView* list = box->view();
    if (!QTest::qWaitFor([&] { return list->isVisible(); }, 2000))
        return QStringLiteral("the list did not open");
    // A release soon after the list opened is taken as the end of the
    // opening click; the user's hand takes longer to reach the line.
    QTest::qWait(QApplication::doubleClickInterval());
    const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
    why = move(list->viewport(), at);
    return why.isEmpty() ? click(list->viewport(), Qt::LeftButton, Qt::NoModifier, at) : why;
}

} // namespace userinput
