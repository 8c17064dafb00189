#pragma once
// Drag and drop as a user makes it, by position on the shown window.
//
// A drag inside the program: the pointer onto the source control, the left
// button pressed there (the source's own press handler starts the drag),
// moved in steps with the button held to the point of the target, let go
// there. The events go through the window system, so the widget under each
// point is the one that gets it. A drag from another program (files from a
// file manager): the window gets the drag's enter, move and drop at the
// point, and Qt hands them to the widget under that point that takes drops,
// as it does for a drag the window system brings in.
//
// Both ends must be reachable: visible, enabled, on the window, on the
// screen and not covered by another widget; a helper says why not instead of
// sending.
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <functional>

#include "support/user_input.h"

namespace userinput {

namespace detail {
// Why `local` of `w` lies where no pointer goes: off the screen. The
// program's own drag finds its target by screen position, and the window
// system brings a drag only to points of the screen.
inline QString whyOffScreen(QWidget* w, QPoint local)
{
    const QPoint global = w->mapToGlobal(local == QPoint(-1, -1) ? w->rect().center() : local);
    QScreen* screen = w->screen();
    if (!screen || screen->geometry().contains(global))
        return {};
    return QStringLiteral("(%1,%2) lies off the screen of %3x%4")
        .arg(global.x())
        .arg(global.y())
        .arg(screen->geometry().width())
        .arg(screen->geometry().height());
}

// The drag being held: the window that took the press and the last point.
struct HeldDrag {
    QPointer<QWidget> window;
    QPoint last;
    bool held = false;
};
inline HeldDrag& heldDrag()
{
    static HeldDrag d;
    return d;
}
} // namespace detail

// The pointer onto `from` of `source` (its centre when null), then the left
// button pressed there. Empty when done, else why not (and nothing is sent).
inline QString beginDrag(QWidget* source, QPoint from = QPoint(-1, -1))
{
    QString why = whyNotClickable(source, from);
    if (why.isEmpty())
        why = detail::whyOffScreen(source, from);
    if (!why.isEmpty())
        return QStringLiteral("drag start: ") + why;
    if (from == QPoint(-1, -1))
        from = source->rect().center();
    QWidget* top = source->window();
    if (!top->windowHandle())
        return QStringLiteral("the window has no window-system window");
    const QPoint at = source->mapTo(top, from);
    QTest::mouseEvent(QTest::MouseMove, top->windowHandle(), Qt::NoButton, Qt::NoModifier, at);
    QTest::mousePress(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    detail::heldDrag() = {top, at, true};
    return {};
}

// Moves the held pointer in `steps` steps to `to` of `target` (its centre
// when null), which must be reachable there. The moves go to the window that
// took the press, which keeps the pointer while the button is held.
inline QString dragOver(QWidget* target, QPoint to = QPoint(-1, -1), int steps = 3)
{
    detail::HeldDrag& d = detail::heldDrag();
    if (!d.held || !d.window)
        return QStringLiteral("no drag is held");
    QString why = whyNotClickable(target, to);
    if (why.isEmpty())
        why = detail::whyOffScreen(target, to);
    if (!why.isEmpty())
        return QStringLiteral("drag over: ") + why;
    if (to == QPoint(-1, -1))
        to = target->rect().center();
    const QPoint end = d.window->mapFromGlobal(target->mapToGlobal(to));
    const QPoint start = d.last;
    for (int i = 1; i <= std::max(1, steps); ++i) {
        const QPoint at = start + (end - start) * i / std::max(1, steps);
        QTest::mouseEvent(QTest::MouseMove, d.window->windowHandle(), Qt::NoButton, Qt::NoModifier, at);
    }
    d.last = end;
    return {};
}

// Lets the button go where the pointer is.
inline QString endDrag()
{
    detail::HeldDrag& d = detail::heldDrag();
    if (!d.held || !d.window)
        return QStringLiteral("no drag is held");
    d.held = false;
    QTest::mouseRelease(d.window->windowHandle(), Qt::LeftButton, Qt::NoModifier, d.last);
    return {};
}

// The whole drag: begun on `source` at `from`, carried to `to` of `target`,
// `whileOver` run there with the button still held, let go there.
inline QString dragTo(QWidget* source, QPoint from, QWidget* target, QPoint to,
                      const std::function<void()>& whileOver = {})
{
    QString why = whyNotClickable(target, to);
    if (why.isEmpty())
        why = detail::whyOffScreen(target, to);
    if (!why.isEmpty())
        return QStringLiteral("drag over: ") + why;
    why = beginDrag(source, from);
    if (!why.isEmpty())
        return why;
    why = dragOver(target, to);
    if (!why.isEmpty()) {
        endDrag();
        return why;
    }
    if (whileOver)
        whileOver();
    return endDrag();
}

// What a drop from another program came to.
struct OutsideDrop {
    QString why;             // empty when the drag reached the point
    bool entered = false;    // the widget there took the drag in
    bool dropped = false;    // and took the drop
};

// Files or data from another program dragged onto `at` of `target` (its
// centre when null) and let go there. The enter, the move and the drop go to
// the window at that point, which hands them on as Qt does (to the widget
// there or its nearest ancestor that takes drops); a drag the widget did not
// take over is not dropped but leaves, as the window system ends it.
inline OutsideDrop dropFromOutside(QWidget* target, QPoint at, const QMimeData& data,
                                   Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction)
{
    OutsideDrop r;
    r.why = whyNotClickable(target, at);
    if (r.why.isEmpty())
        r.why = detail::whyOffScreen(target, at);
    if (!r.why.isEmpty())
        return r;
    if (at == QPoint(-1, -1))
        at = target->rect().center();
    QWidget* top = target->window();
    QWindow* w = top->windowHandle();
    if (!w) {
        r.why = QStringLiteral("the window has no window-system window");
        return r;
    }
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != top) {
        r.why = QStringLiteral("the window waits behind ") + modal->windowTitle();
        return r;
    }
    const QPoint p = target->mapTo(top, at);
    QDragEnterEvent enter(p, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &enter);
    r.entered = enter.isAccepted();
    Qt::DropAction taken = enter.isAccepted() ? enter.dropAction() : Qt::IgnoreAction;
    QDragMoveEvent move(p, actions, &data, Qt::LeftButton, Qt::NoModifier);
    if (taken != Qt::IgnoreAction && (actions & taken)) {
        move.setDropAction(taken);
        move.accept();
    }
    QCoreApplication::sendEvent(w, &move);
    taken = move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
    if (taken == Qt::IgnoreAction) {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(w, &leave);
        return r;
    }
    QDropEvent drop(QPointF(p), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &drop);
    r.dropped = drop.isAccepted() && drop.dropAction() != Qt::IgnoreAction;
    return r;
}

} // namespace userinput

#define EXPECT_USER_DRAG(...) EXPECT_EQ(userinput::dragTo(__VA_ARGS__).toStdString(), "")
