#pragma once
// A box's text selected with the keys as a user does, and a page of a tab
// widget chosen by clicking its tab. Keys go through focus_input.h.
#include <QString>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "support/focus_input.h"
#include "support/user_input.h"

namespace userinput {

// Selects the whole text of the focused box as a user does, with Home and
// Shift+End, so that what is typed next replaces it.
inline QString selectText(QWidget* box)
{
    QString why = keyTo(box, Qt::Key_Home);
    if (why.isEmpty())
        why = keyTo(box, Qt::Key_End, Qt::ShiftModifier);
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

// Clicks an arrow of an up-down (spin) control by position: the up (or
// right) arrow when `up`, else the down (or left) one. Empty when clicked.
inline QString clickArrow(QWidget* spin, bool up)
{
    if (!spin)
        return QStringLiteral("no up-down control");
    for (QToolButton* b : spin->findChildren<QToolButton*>()) {
        const Qt::ArrowType t = b->arrowType();
        if (up ? (t == Qt::UpArrow || t == Qt::RightArrow) : (t == Qt::DownArrow || t == Qt::LeftArrow))
            return click(b);
    }
    return QStringLiteral("no arrow on the up-down control");
}

} // namespace userinput

#define EXPECT_USER_TAB(tabs, index) EXPECT_EQ(userinput::chooseTab(tabs, index).toStdString(), "")
#define ASSERT_USER_TAB(tabs, index) ASSERT_EQ(userinput::chooseTab(tabs, index).toStdString(), "")
