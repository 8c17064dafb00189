// Manual drag and drop between controls.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include "platform/ui/controls.h"
#include "platform/ui/drag.h"
#include "platform/ui/form.h"
#include "platform/ui/threed.h"

using namespace platform;

namespace {

// Checks manual drag and drop on a small form with a label as the source and a panel as the drop
// target. The target's two callbacks append what they receive to a log, and send() plays the mouse
// by delivering events to the source. A test starts a drag, moves, releases or cancels, then
// compares the log and the global drag state, meaning dragSource() and the override cursor. The
// form must be shown first, because targets are found by screen position.
struct UiDrag : ::testing::Test {
    Form form;
    Label* source = nullptr;
    SSPanel* target = nullptr;
    QStringList log;

    void SetUp() override
    {
        form.setGeometry(100, 100, 400, 300);
        source = new Label(&form, QStringLiteral("和室"));
        source->setGeometry(10, 10, 80, 20);
        target = new SSPanel(&form);
        target->setGeometry(200, 100, 100, 100);
        form.show();
        setDropTarget(
            target,
            [this](QWidget* src, double x, double y, int state) {
                log << QStringLiteral("over %1 %2,%3 %4").arg(src == source).arg(x).arg(y).arg(state);
            },
            [this](QWidget* src, double x, double y) {
                log << QStringLiteral("drop %1 %2,%3").arg(src == source).arg(x).arg(y);
            });
    }
    // The drag outlives any single call, so it is cancelled here in case a test ends early with
    // one still running.
    void TearDown() override { Drag(source, vbDragCancel); }

    // The source holds the mouse while dragging: events arrive there.
    void send(QEvent::Type type, QWidget* over, QPoint at)
    {
        const QPointF global = over->mapToGlobal(QPointF(at));
        // The over widget only fixes the screen point; the local position is converted to the
        // source's coordinates. A release carries no held buttons, as Qt reports the state after
        // the event.
        QMouseEvent e(type, source->mapFromGlobal(global), global, Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(source, &e);
    }
};

} // namespace

TEST_F(UiDrag, OverEnterLeaveAndDropOnTheTarget)
{
    if (QApplication::widgetAt(target->mapToGlobal(QPoint(5, 5))) != target)
        GTEST_SKIP() << "this platform cannot find widgets by position";
    int sourceUps = 0;
    source->MouseUp = [&](int, int, float, float) { ++sourceUps; };
    Drag(source, vbBeginDrag);
    EXPECT_EQ(dragSource(), source);
    send(QEvent::MouseMove, target, {10, 20});
    send(QEvent::MouseMove, target, {11, 21});
    send(QEvent::MouseMove, &form, {5, 5});
    send(QEvent::MouseMove, target, {50, 50});
    send(QEvent::MouseButtonRelease, target, {50, 60});
    // Leaving reports where the pointer now is, outside the target.
    EXPECT_EQ(log, (QStringList{"over 1 10,20 0", "over 1 11,21 2", "over 1 -195,-95 1", "over 1 50,50 0",
                                "drop 1 50,60"}));
    EXPECT_EQ(dragSource(), nullptr);
    EXPECT_EQ(sourceUps, 0) << "the drag takes the mouse";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(UiDrag, EscapeCancelsAndOutsideDropsNothing)
{
    if (QApplication::widgetAt(target->mapToGlobal(QPoint(5, 5))) != target)
        GTEST_SKIP() << "this platform cannot find widgets by position";
    Drag(source, vbBeginDrag);
    send(QEvent::MouseMove, target, {10, 10});
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Cancelling sends the target a leave call at the last position, 10,10, and no drop.
    QApplication::sendEvent(source, &esc);
    EXPECT_EQ(dragSource(), nullptr);
    EXPECT_EQ(log, (QStringList{"over 1 10,10 0", "over 1 10,10 1"}));

    log.clear();
    Drag(source, vbBeginDrag);
    send(QEvent::MouseButtonRelease, &form, {5, 5});
    EXPECT_TRUE(log.isEmpty());

    // A "no drop" pointer on the source shows while dragging.
    Drag(source, vbBeginDrag);
    // The pointer is changed after the drag has begun, so the running drag must pick it up at
    // once.
    source->setMousePointer(vbNoDrop);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ForbiddenCursor);
    Drag(source, vbEndDrag);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
