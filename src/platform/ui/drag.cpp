/*
 * Runs one mouse drag at a time for the whole application. A single controller filters the events
 * of qApp while a drag is active, turns moves into enter, over and leave calls on the target under
 * the mouse, and ends with a drop or a cancel. Targets are found through a handler object stored
 * as a child of the widget, so no separate registry has to be kept in step with widget lifetimes.
 * The free functions at the end forward to that controller, setDropTarget() apart.
 */
#include "platform/ui/drag.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include "platform/ui/control.h"

namespace platform {

namespace {

// Handlers of one drop target, kept as a child of the target.
class DropHandlers : public QObject {
public:
    // The class has no Q_OBJECT, so the object name is what tells it apart from the target's other
    // children in handlersOf().
    explicit DropHandlers(QWidget* target) : QObject(target) { setObjectName(QStringLiteral("vozur_drop_target")); }
    DragOverHandler over;
    DragDropHandler drop;
};

DropHandlers* handlersOf(QWidget* w)
{
    // Direct children only: a deeper search would take the handlers of a nested target for those
    // of its container.
    return w ? w->findChild<DropHandlers*>(QStringLiteral("vozur_drop_target"), Qt::FindDirectChildrenOnly) : nullptr;
}

// The target at a global point: the widget there or its nearest registered
// ancestor.
QWidget* targetAt(const QPoint& global)
{
    for (QWidget* w = QApplication::widgetAt(global); w; w = w->parentWidget())
        if (handlersOf(w))
            return w;
    return nullptr;
}

class DragController : public QObject {
public:
    static DragController& get()
    {
        // Created on first use with qApp as parent, so the QApplication must already exist.
        static DragController* c = new DragController(qApp);
        return *c;
    }

    void begin(QWidget* source, const QPixmap& icon)
    {
        // The old target gets its vbLeave before the state of the new drag overwrites it.
        if (source_)
            finish(false, lastGlobal_);
        source_ = source;
        icon_ = icon;
        target_ = nullptr;
        lastGlobal_ = QCursor::pos();
        qApp->installEventFilter(this);
        active_ = true;
        applyCursor();
    }

    void end(bool drop) { finish(drop, QCursor::pos()); }

    QWidget* source() const { return active_ ? source_.data() : nullptr; }

    void applyCursor()
    {
        if (!active_)
            return;
        QCursor c(Qt::DragMoveCursor);
        auto* ctl = dynamic_cast<Control*>(source_.data());
        if (ctl && ctl->MousePointer() != 0)
            c = cursorForMousePointer(ctl->MousePointer());
        else if (!icon_.isNull())
            c = QCursor(icon_);
        // Override cursors form a stack. Replacing the top entry after the first call keeps one
        // entry per drag, which the single restore in finish() removes.
        if (cursorSet_)
            QApplication::changeOverrideCursor(c);
        else
            QApplication::setOverrideCursor(c);
        cursorSet_ = true;
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseMove: {
            const QPoint g = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
            // A repeated position is skipped while a target is known; with none, the lookup runs
            // again, so the first move after begin() can enter a target without a change of
            // position.
            if (g != lastGlobal_ || !target_)
                moveTo(g);
            return true;
        }
        case QEvent::MouseButtonRelease:
            finish(true, static_cast<QMouseEvent*>(e)->globalPosition().toPoint());
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // Further presses are swallowed, so no widget reacts to a second button during the
            // drag.
            return true;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
                finish(false, lastGlobal_);
                return true;
            }
            return false;
        default:
            return false;
        }
    }

private:
    using QObject::QObject;

    void moveTo(const QPoint& global)
    {
        lastGlobal_ = global;
        QWidget* t = targetAt(global);
        QWidget* src = source_.data();
        if (target_ && target_ != t) {
            QWidget* old = target_.data();
            // Cleared before the call: if the vbLeave handler ends the drag, finish() does not
            // send this widget a second vbLeave.
            target_ = nullptr;
            notify(old, global, vbLeave, src);
        }
        if (!t)
            return;
        const int state = target_ == t ? vbOver : vbEnter;
        target_ = t;
        notify(t, global, state, src);
    }

    static void notify(QWidget* t, const QPoint& global, int state, QWidget* src)
    {
        DropHandlers* h = handlersOf(t);
        if (!h || !h->over)
            return;
        const QPointF p = t->mapFromGlobal(QPointF(global));
        h->over(src, p.x(), p.y(), state);
    }

    // Ends the drag, with a drop when asked. All state is reset before a handler runs, so
    // dragSource() is already null inside them and a handler may start a new drag.
    void finish(bool drop, const QPoint& global)
    {
        if (!active_)
            return;
        active_ = false;
        qApp->removeEventFilter(this);
        if (cursorSet_) {
            QApplication::restoreOverrideCursor();
            cursorSet_ = false;
        }
        QWidget* src = source_.data();
        QWidget* t = drop ? targetAt(global) : nullptr;
        QPointer<QWidget> previous = target_;
        target_ = nullptr;
        source_ = nullptr;
        // A target that receives the drop gets no vbLeave, just the drop call.
        if (previous && previous != t)
            notify(previous, global, vbLeave, src);
        if (t) {
            if (DropHandlers* h = handlersOf(t); h && h->drop) {
                const QPointF p = t->mapFromGlobal(QPointF(global));
                h->drop(src, p.x(), p.y());
            }
        }
    }

    // Guarded pointers: a widget destroyed during the drag reads as null, so handlers can be
    // passed a null source.
    QPointer<QWidget> source_;
    QPointer<QWidget> target_;
    QPixmap icon_;
    QPoint lastGlobal_;
    bool active_ = false;
    bool cursorSet_ = false;
};

} // namespace

void setDropTarget(QWidget* target, DragOverHandler over, DragDropHandler drop)
{
    if (!target)
        return;
    DropHandlers* h = handlersOf(target);
    if (!over && !drop) {
        delete h;
        return;
    }
    if (!h)
        h = new DropHandlers(target);
    h->over = std::move(over);
    h->drop = std::move(drop);
}

void Drag(QWidget* source, int action, const QPixmap& dragIcon)
{
    DragController& c = DragController::get();
    switch (action) {
    case vbBeginDrag:
        if (source)
            c.begin(source, dragIcon);
        break;
    case vbEndDrag:
        // A call for a widget other than the one being dragged leaves the running drag alone.
        if (c.source() == source)
            c.end(true);
        break;
    default:
        if (c.source() == source)
            c.end(false);
        break;
    }
}

QWidget* dragSource() { return DragController::get().source(); }

void updateDragCursor() { DragController::get().applyCursor(); }

} // namespace platform
