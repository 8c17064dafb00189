#pragma once
// The question icon of the texture prompts.
#include <QApplication>
#include <QStyle>

#include "platform/ui/controls.h"

inline platform::Label* promptIcon(QWidget* parent)
{
    auto* icon = new platform::Label(parent);
    icon->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    icon->Move(240, 240, 480, 480);
    return icon;
}
