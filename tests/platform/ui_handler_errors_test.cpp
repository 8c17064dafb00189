// An error raised by a handler of the user's input is reported in a message
// box and the window goes on working.
#include <QMenuBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "platform/draw/picturebox.h"
#include "platform/sys/uihooks.h"
#include "platform/sys/handler_errors.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/menu.h"
#include "platform/vb/error.h"
#include "support/user_input.h"

using namespace platform;

namespace {

// Records message boxes through ui and the watcher's texts in reports, so a test can compare what
// the user was shown with what was reported.
class HandlerErrors : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui = std::make_shared<RecordingUiHandler>();
        scoped = std::make_unique<ScopedUiHandler>(ui);
        // The watcher captures this, so it must not outlive the fixture. The call returns the
        // watcher set before, which TearDown puts back.
        previous = SetHandlerErrorWatcher([this](const QString& t) { reports << t; });
    }
    void TearDown() override { SetHandlerErrorWatcher(previous); }

    std::shared_ptr<RecordingUiHandler> ui;
    std::unique_ptr<ScopedUiHandler> scoped;
    HandlerErrorWatcher previous;
    QStringList reports;
};

} // namespace

TEST_F(HandlerErrors, AButtonMenuItemOrPictureThatRaisesIsReportedAndTheWindowGoesOn)
{
    Form w;
    auto* bar = new QMenuBar(&w);
    MenuItem file(QStringLiteral("ファイル"));
    MenuItem& item = file.AddItem(QStringLiteral("開く"));
    file.attachTo(bar);
    auto* button = new CommandButton(&w, QStringLiteral("実行"));
    auto* picture = new PictureBox(&w);
    auto* layout = new QVBoxLayout(&w);
    // The layout keeps room for the bar above its widgets, so the bar does not cover the button.
    layout->setMenuBar(bar);
    layout->addWidget(button);
    layout->addWidget(picture);
    w.resize(300, 240);
    int clicks = 0, presses = 0;
    button->Click = [&] {
        // Only the first click raises: a second one that counts shows that the button still works
        // and adds no box.
        if (++clicks == 1)
            throw vb::RuntimeError(vb::ErrOverflow);
    };
    // Raises on every click, and with a standard exception instead of a VB error, so the expected
    // text below has no error number.
    item.Click = [] { throw std::out_of_range("index 7"); };
    picture->onMouseDown = [&](int, int, double, double) {
        if (++presses == 1)
            throw vb::RuntimeError(vb::ErrSubscript, QStringLiteral("ページがありません"));
    };
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // A test before may have left a button down: the user lets go of it.
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
        if (QGuiApplication::mouseButtons() & b)
            QTest::mouseRelease(w.windowHandle(), b, {}, QPoint(1, 1));

    EXPECT_USER_CLICK(button);
    // Stops the test here on a wrong count, because back() on an empty list is undefined.
    ASSERT_EQ(ui->msgBoxPrompts().size(), 1);
    EXPECT_EQ(ui->msgBoxPrompts().back(),
              QStringLiteral("実行時エラー '6':\n\n") + vb::errorDescription(vb::ErrOverflow));
    // The mask drops the low four bits, which hold the choice of buttons, and leaves the icon to
    // compare.
    EXPECT_EQ(ui->calls.back().msgBox.buttons & 0xF0, int(vb::vbCritical));
    EXPECT_USER_CLICK(button);
    EXPECT_EQ(clicks, 2) << "the button works after the error";
    EXPECT_EQ(ui->msgBoxPrompts().size(), 1);

    EXPECT_EQ(userinput::click(picture, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10)), QString());
    ASSERT_EQ(ui->msgBoxPrompts().size(), 2);
    // The description given with the error is shown in place of the standard one for its number.
    EXPECT_EQ(ui->msgBoxPrompts().back(), QStringLiteral("実行時エラー '9':\n\nページがありません"));
    EXPECT_EQ(userinput::click(picture, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10)), QString());
    // The second press raises nothing, so the count of boxes stays at 2, which the loop below
    // builds on.
    EXPECT_EQ(presses, 2);

    QAction* title = bar->actions().value(0);
    ASSERT_TRUE(title);
    // The item raises in both rounds, so the second shows that the menu opens and clicks again
    // after an error. The boxes number 3, then 4.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(userinput::click(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(title).center()), QString());
        QMenu* menu = file.menu();
        // The menu has to be on screen before an item's place in it can be clicked.
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000));
        ASSERT_EQ(userinput::click(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(item.action()).center()),
                  QString());
        ASSERT_EQ(ui->msgBoxPrompts().size(), 3 + round) << "round " << round;
        EXPECT_EQ(ui->msgBoxPrompts().back(), QStringLiteral("実行時エラー:\n\nindex 7"));
    }
    // Both lists hold the same four texts in the same order: one from the button, one from the
    // picture and two from the menu item.
    EXPECT_EQ(reports, ui->msgBoxPrompts());
    EXPECT_TRUE(w.isVisible());
}

