#pragma once
// The mouse wheel as a user turns it: with the pointer over a control that a
// click could reach (see user_input.h), delivered to the widget under the
// pointer, which passes it to its parent when it takes no wheel.
#include <QApplication>
#include <QWheelEvent>

#include "support/user_input.h"

namespace userinput {

// Turns the wheel by `notches` (negative: towards the user, so a page goes
// down) at `local` of `control` (its centre when null). Returns why the
// pointer could not be there, or an empty string.
inline QString wheel(QWidget* control, int notches, QPoint local = QPoint(-1, -1))
{
    const auto turn = [notches](QWidget* w, QPoint at) {
        QWheelEvent e(QPointF(at), w->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
    };
    return detail::sendAt(
        control, local,
        [&](QWindow*, QPoint at) {
            QWidget* top = control->window();
            QWidget* hit = top->childAt(at) ? top->childAt(at) : top;
            turn(hit, hit->mapFrom(top, at));
        },
        turn);
}

} // namespace userinput
