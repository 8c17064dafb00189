/*
 * Checks that a control class registered under a name with a maker function is created inside a
 * chosen container, and that an unknown name or a container outside the window raises a run-time
 * error.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QWidget>

#include "plan/model/project_controls.h"
#include "platform/vb/error.h"

namespace {

TEST(ProjectControls, RegisteredClassIsMadeHiddenInItsContainer)
{
    VozurModule::RegisterProjectControl(QStringLiteral("TestThumbs"), [](QWidget* p) { return new QLabel(p); });
    QWidget window;
    QWidget* picture4 = new QWidget(&window);
    // A child of a hidden window is never visible, so the window is shown first to make the
    // isVisible check below meaningful.
    window.show();
    QWidget* c = VozurModule::AddProjectControl(&window, QStringLiteral("TestThumbs"), QStringLiteral("SumbnailControl1"),
                                                picture4);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->parentWidget(), picture4);
    EXPECT_EQ(c->objectName(), QStringLiteral("SumbnailControl1"));
    EXPECT_FALSE(c->isVisible());
    EXPECT_NE(qobject_cast<QLabel*>(c), nullptr);
}

TEST(ProjectControls, UnknownClassOrForeignContainerRaises)
{
    QWidget window, other;
    QWidget* picture4 = new QWidget(&window);
    try {
        VozurModule::AddProjectControl(&window, QStringLiteral("NoSuchControl"), QStringLiteral("x"), picture4);
        FAIL() << "no error";
    } catch (const vb::RuntimeError& e) {
        EXPECT_EQ(e.number(), 711);
    }
    VozurModule::RegisterProjectControl(QStringLiteral("TestThumbs2"), [](QWidget* p) { return new QWidget(p); });
    EXPECT_THROW(VozurModule::AddProjectControl(&window, QStringLiteral("TestThumbs2"), QStringLiteral("x"), &other),
                 vb::RuntimeError);
    // A refused request must not leave a half-made control in the window's container.
    EXPECT_TRUE(picture4->children().isEmpty());
}

} // namespace
