#pragma once
// The perspective window opened on a small model (a box on the ground and a
// slab), as the plan window's "パース" opens it: shown, activated, then
// driven with the keyboard and the mouse.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <QWheelEvent>

#include "model3d/render/scene_fixture.h"
#include "model3d/store/pers_view_module.h"
#include "model3d/store/render_values.h"
#include "plan/model/user_settings.h"
#include "platform/draw/picturebox.h"
#include "platform/io/registry.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/comctl.h"
#include "support/key_input.h"
#include "support/user_input.h"
#include "views/pers_form.h"

class PersFormTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        ui = std::make_shared<platform::RecordingUiHandler>();
        scoped = std::make_unique<platform::ScopedUiHandler>(ui);
        vb::DeleteSetting(QStringLiteral("TAMRIX2"), QStringLiteral("Vozur"));
        QFile::remove(UserHeimenIniPath());
        PersViewModule::InitPersViews();
        gAmbientFactor = 1.0f;
    }
    void TearDown() override
    {
        PersForm::unload();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        scoped.reset();
        QFile::remove(UserHeimenIniPath());
        SceneTest::TearDown();
    }
    // The model: a 4 m box standing on a 10 m slab.
    void buildModel()
    {
        faces = box(-2000, 0, -2000, 2000, 4000, 2000);
        quad({{-5000, 0, -5000}, {-5000, 0, 5000}, {5000, 0, 5000}, {5000, 0, -5000}});
    }
    PersForm& open()
    {
        PersForm& f = PersForm::instance();
        f.show();
        f.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        QCoreApplication::processEvents();
        return f;
    }
    // A bar button clicked where the user clicks it, on the window; a hidden,
    // covered or off-window button fails the test with the reason.
    static void clickKey(platform::Toolbar* bar, const char* key)
    {
        QWidget* w = bar->Buttons(QString::fromLatin1(key)).widget();
        ASSERT_NE(w, nullptr) << key;
        EXPECT_EQ(userinput::click(w).toStdString(), "") << key;
        QCoreApplication::processEvents();
    }
    // A control the window keeps hidden (a twin that holds state) has no
    // user's path: its own click handler is run from code, as its click
    // would run it.
    static void runHiddenClickHandler(QAbstractButton* b)
    {
        ASSERT_NE(b, nullptr);
        ASSERT_FALSE(b->isVisible()) << "a visible control is clicked by position";
        b->click();
        QCoreApplication::processEvents();
    }
    QRgb at(PersForm& f, int x, int y) { return f.Picture2->Image().pixel(x, y) & 0xFFFFFFu; }
    // A key pressed (or let go) in the active window: it goes where the
    // window system sends it, to the control that has the focus (the window
    // sees it first); each event a new moment, as the window system stamps
    // them.
    void key(PersForm& f, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier, bool press = true)
    {
        // A dialog that has closed leaves no window active here; the window
        // manager gives the activation back to the window below it.
        if (!QApplication::activeWindow() && f.isVisible()) {
            f.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        }
        ASSERT_EQ(userinput::whyNoKeys(&f).toStdString(), "");
        QString text;
        if (k == Qt::Key_Space)
            text = QStringLiteral(" ");
        else if (k >= Qt::Key_A && k <= Qt::Key_Z)
            text = QString(QChar(char16_t((m & Qt::ControlModifier) ? k - Qt::Key_A + 1 : k - Qt::Key_A + 'a')));
        QKeyEvent e(press ? QEvent::KeyPress : QEvent::KeyRelease, k, m, text);
        e.setTimestamp(++stamp);
        QCoreApplication::sendEvent(f.focusWidget() ? f.focusWidget() : &f, &e);
    }
    void keyUp(PersForm& f, Qt::Key k) { key(f, k, Qt::NoModifier, false); }
    TDViewSettings view0() { return PersViewModule::GetPersViewCamera(0); }
    QPoint centre(PersForm& f) { return QPoint(f.Picture2->width() / 2, f.Picture2->height() / 2); }
    // A drag on the view picture with one button, by position through the
    // window as the user's hand makes it.
    void drag(PersForm& f, QPoint from, QPoint to, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        EXPECT_EQ(userinput::press(f.Picture2, b, m, from).toStdString(), "");
        EXPECT_EQ(userinput::move(f.Picture2, to, m).toStdString(), "");
    }
    // A wheel step (+120 away from the user) with the pointer at `p` of the
    // view picture: it goes to the widget under the pointer and on up to the
    // window as far as none takes it, as the window system sends it.
    void wheel(PersForm& f, QPoint p, int dy)
    {
        const QPoint inWindow = f.Picture2->mapTo(&f, p);
        QWidget* under = f.childAt(inWindow);
        ASSERT_NE(under, nullptr);
        const QPoint local = under->mapFrom(&f, inWindow);
        QWheelEvent e(QPointF(local), QPointF(under->mapToGlobal(local)), QPoint(), QPoint(0, dy), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        // Marked as the window system's and handed over without sendEvent
        // (which takes the mark off): only such a wheel goes on to the parents.
        QSpontaneKeyEvent::setSpontaneous(&e);
        qApp->notify(under, &e);
    }
    void release(PersForm& f, QPoint p, Qt::MouseButton b = Qt::LeftButton)
    {
        EXPECT_EQ(userinput::release(f.Picture2, b, {}, p).toStdString(), "");
    }

    std::shared_ptr<platform::RecordingUiHandler> ui;
    std::unique_ptr<platform::ScopedUiHandler> scoped;
    std::vector<int32_t> faces;
    quint64 stamp = 1000;
};
