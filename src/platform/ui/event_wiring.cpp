/*
 * Connects Qt signals to handlers that belong to the control, and decides when a press and release
 * make a click. Handlers and quiet flags are captured by reference and looked up at each signal,
 * so they must stay at the same address for as long as the control can emit.
 */
#include "platform/ui/event_wiring.h"
#include "platform/sys/handler_errors.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QListWidget>
#include <QMouseEvent>
#include <QPixmap>

namespace platform::ui_detail {

void connectClicked(QAbstractButton* button, const Handler& click)
{
    QObject::connect(button, &QAbstractButton::clicked, button, [&click] { RunHandler(click); });
}

void setButtonPicture(QAbstractButton* button, const QPixmap& picture)
{
    button->setIcon(QIcon(picture));
    button->setIconSize(picture.size());
}

void connectListEvents(QListWidget* list, const bool& quiet, const Handler& click, const Handler& dblClick)
{
    QObject::connect(list, &QListWidget::currentRowChanged, list, [&quiet, &click](int) {
        if (!quiet && click)
            click();
    });
    QObject::connect(list, &QListWidget::itemDoubleClicked, list, [&dblClick](QListWidgetItem*) {
        if (dblClick)
            dblClick();
    });
}

// Dragging the thumb from 0 over 10 to 20 raises Scroll twice, then Change once on release. With
// the thumb up, each new value raises Change directly.
void connectScrollEvents(QAbstractSlider* slider, const bool& quiet, const Handler& scroll, const Handler& change)
{
    QObject::connect(slider, &QAbstractSlider::valueChanged, slider, [slider, &quiet, &scroll, &change](int) {
        if (quiet)
            return;
        if (slider->isSliderDown()) {
            if (scroll)
                scroll();
        } else if (change) {
            change();
        }
    });
    QObject::connect(slider, &QAbstractSlider::sliderReleased, slider, [&change] {
        if (change)
            change();
    });
}

// Pressing another button clears the flag, which cancels a pending left click.
void notePress(const QMouseEvent& e, bool& pressed) { pressed = e.button() == Qt::LeftButton; }

bool releaseMakesClick(const QWidget& widget, const QMouseEvent& e, bool& pressed)
{
    const bool click = pressed && e.button() == Qt::LeftButton && widget.rect().contains(e.position().toPoint());
    // Reset on every release, so one press yields at most one click.
    pressed = false;
    return click;
}

} // namespace platform::ui_detail
