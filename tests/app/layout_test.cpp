#include "plan_window_fixture.h"

#include <QApplication>
#include <QRect>

#include "platform/ui/controls.h"

namespace {
// The bars lie over the right and bottom edges of the canvas, the corner box
// closes the gap between them.
void expectBarsPlaced(VozurForm& f)
{
    const QRect canvas = f.mainCanvas->geometry();
    const QRect v = f.VScroll1->geometry();
    const QRect h = f.HScroll1->geometry();
    const QRect corner = f.Picture3->geometry();
    EXPECT_TRUE(f.VScroll1->isVisible());
    EXPECT_TRUE(f.HScroll1->isVisible());
    EXPECT_TRUE(f.Picture3->isVisible());
    EXPECT_GT(v.height(), 0);
    EXPECT_GT(h.width(), 0);
    EXPECT_TRUE(canvas.contains(v)) << canvas.width() << "x" << canvas.height();
    EXPECT_TRUE(canvas.contains(h));
    EXPECT_TRUE(canvas.contains(corner));
    EXPECT_EQ(v.right(), canvas.right() - 2);
    EXPECT_EQ(h.bottom(), canvas.bottom() - 2);
    EXPECT_EQ(corner.left(), h.right() + 1);
    EXPECT_EQ(corner.top(), v.bottom() + 1);
    EXPECT_EQ(corner.width(), v.width());
    EXPECT_EQ(corner.height(), h.height());
    EXPECT_TRUE(f.rect().contains(canvas));
}
} // namespace

// Scroll bars and their corner box show with the window, before it is first
// activated (a window shown behind another, or never focused offscreen).
TEST_F(PlanWindowTest, ScrollBarsShowWithTheWindow)
{
    form->resize(900, 600);
    form->show();
    ASSERT_FALSE(form->isActiveWindow());
    expectBarsPlaced(*form);

    // A later size takes them along.
    form->resize(700, 500);
    QCoreApplication::sendPostedEvents();
    expectBarsPlaced(*form);
    EXPECT_EQ(form->VScroll1->geometry().right(), form->mainCanvas->geometry().right() - 2);
}

// Start-up shows the window maximised: the first layout is on the final size.
TEST_F(PlanWindowTest, ScrollBarsShowWithTheMaximisedWindow)
{
    form->showMaximized();
    expectBarsPlaced(*form);
    QCoreApplication::processEvents();
    expectBarsPlaced(*form);
}
