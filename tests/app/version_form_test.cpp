#include <gtest/gtest.h>

#include <functional>

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTimer>

#include "app/version_form.h"
#include "platform/ui/controls.h"

namespace {
// Share of pixels in a band of the image that are not white.
double inkIn(const QImage& img, int top, int bottom)
{
    int ink = 0, all = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < img.width(); ++x, ++all)
            if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                ++ink;
    return all ? double(ink) / all : 0;
}

// Shows the window modally, runs the user's action from inside the modal
// loop and reports whether the window closed itself (a guard closes it
// after a while so a failing test does not hang).
bool closesOn(VersionForm& v, const std::function<void()>& action)
{
    bool guard = false;
    QTimer::singleShot(0, &v, [&] {
        action();
        QCoreApplication::processEvents();
        if (v.isVisible()) {
            guard = true;
            v.hide();
        }
    });
    v.showModal();
    return !guard && !v.isVisible();
}

void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// A left click at a point of the window, delivered to the widget under it as
// the window system's click is.
void clickAt(QWidget& window, QPoint p)
{
    QWidget* target = window.childAt(p);
    if (!target)
        target = &window;
    const QPointF local = target->mapFrom(&window, p);
    const QPointF global = target->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

void typeKey(QWidget* w, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &release);
}
} // namespace

// The window is the picture: its size, white and drawn over its whole area;
// the text controls lie below its visible height, the picture carries them.
TEST(VersionWindow, PictureFillsTheWindow)
{
    VersionForm& v = VersionForm::instance();
    EXPECT_EQ(v.size(), QSize(6720 / 15, 5025 / 15));
    for (QWidget* w : {static_cast<QWidget*>(v.Label1), static_cast<QWidget*>(v.Label3),
                       static_cast<QWidget*>(v.Text1)})
        EXPECT_GE(w->geometry().top(), v.height());
    EXPECT_TRUE(v.Label4->geometry().contains(v.rect()));

    v.show();
    const QImage shot = v.grab().toImage().convertToFormat(QImage::Format_RGB32);
    v.hide();
    ASSERT_EQ(shot.size(), v.size());
    // White background at the corners, artwork over the whole height.
    EXPECT_EQ(shot.pixel(1, 1) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(shot.pixel(shot.width() - 2, shot.height() - 2) & 0xFFFFFF, 0xFFFFFFu);
    for (int band = 0; band < 3; ++band) {
        const int top = shot.height() * band / 3;
        EXPECT_GT(inkIn(shot, top, top + shot.height() / 3), 0.01) << "band " << band;
    }

    // The picture shows the version and the notice of the controls.
    const QImage a = VersionForm::MakePicture(QStringLiteral("4.0.241"), v.Text1->Text());
    const QImage b = VersionForm::MakePicture(QStringLiteral("4.0.242"), v.Text1->Text());
    const QImage c = VersionForm::MakePicture(QStringLiteral("4.0.241"), QStringLiteral("別の文"));
    EXPECT_EQ(a.size(), v.size());
    EXPECT_NE(a, b);
    EXPECT_NE(a, c);
    VersionForm::unload();
    flushDeletes();
}

TEST(VersionWindow, AClickAnywhereClosesIt)
{
    VersionForm& v = VersionForm::instance();
    const QPoint points[] = {{1, 1}, {v.width() / 2, v.height() / 2}, {v.width() - 2, v.height() - 2},
                             {40, 120}, {v.width() - 40, 40}};
    for (const QPoint& p : points) {
        EXPECT_TRUE(closesOn(v, [&] { clickAt(v, p); })) << p.x() << "," << p.y();
    }
    VersionForm::unload();
    flushDeletes();
}

TEST(VersionWindow, EscapeOrEnterClosesItAndTheTextIsReadOnly)
{
    VersionForm& v = VersionForm::instance();
    QPlainTextEdit* edit = v.Text1->plainTextEdit();
    ASSERT_NE(edit, nullptr);
    const QString notice = v.Text1->Text();
    EXPECT_TRUE(closesOn(v, [&] {
        for (const char* ch : {"a", "b", "c"})
            typeKey(edit, Qt::Key_unknown, QString::fromLatin1(ch));
        typeKey(edit, Qt::Key_Delete, QString());
        typeKey(edit, Qt::Key_Backspace, QStringLiteral("\b"));
        v.hide();
    }));
    EXPECT_EQ(v.Text1->Text(), notice);

    struct Case {
        Qt::Key key;
        const char* text;
        bool onText;   // the key goes to the text box (focused) or to the window
    } cases[] = {{Qt::Key_Escape, "\x1b", false}, {Qt::Key_Return, "\r", false}, {Qt::Key_Enter, "\r", false},
                 {Qt::Key_Escape, "\x1b", true},  {Qt::Key_Return, "\r", true},  {Qt::Key_Enter, "\r", true}};
    for (const Case& c : cases) {
        EXPECT_TRUE(closesOn(v, [&] {
            typeKey(c.onText ? static_cast<QWidget*>(edit) : &v, c.key, QString::fromLatin1(c.text));
        })) << c.key << " " << c.onText;
        // Enter in the text box closes the window and adds no line.
        EXPECT_EQ(v.Text1->Text(), notice);
    }
    VersionForm::unload();
    flushDeletes();
}
