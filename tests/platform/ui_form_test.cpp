// Forms: twips, the modal protocol, default instances, key handling.
#include <climits>
#include <cmath>

#include <QApplication>
#include <QFontInfo>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTest>
#include <QMenuBar>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/threed.h"
#include "platform/ui/twips.h"
#include "support/face_names.h"
#include "support/modal_guard.h"

using namespace platform;

namespace {

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// A dialog in the shape the windows use: preset, OK/Cancel hide, getters.
class NameDialog : public DefaultForm<NameDialog> {
public:
    NameDialog()
    {
        Text1 = new TextBox(this);
        cmdOK = new CommandButton(this, QStringLiteral("OK"));
        cmdOK->setDefault(true);
        cmdCancel = new CommandButton(this, QStringLiteral("ｷｬﾝｾﾙ"));
        cmdCancel->setCancel(true);
        cmdOK->Click = [this] { ok_ = true; result_ = Text1->Text(); hide(); };
        cmdCancel->Click = [this] { ok_ = false; hide(); };
    }
    void preset(const QString& name) { Text1->setText(name); }
    bool OK() const { return ok_; }
    QString result() const { return result_; }
    int loads = 0;
    int unloads = 0;
    int lastUnloadMode = -1;
    bool refuseUnload = false;

    TextBox* Text1;
    CommandButton* cmdOK;
    CommandButton* cmdCancel;

protected:
    void OnFormLoad() override { ++loads; }
    void OnFormQueryUnload(int& cancel, int mode) override
    {
        lastUnloadMode = mode;
        if (refuseUnload)
            cancel = -1;
    }
    void OnFormUnload(int&) override { ++unloads; }

private:
    bool ok_ = false;
    QString result_;
};

// Hides a modal dialog that a key failed to close, so that the test fails
// rather than waits for ever.
class ModalWatchdog {
public:
    explicit ModalWatchdog(QWidget& dlg)
    {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [&dlg] {
            if (dlg.isVisible()) {
                ADD_FAILURE() << "the dialog stayed open";
                dlg.hide();
            }
        });
        timer_.start(5000);
    }

private:
    QTimer timer_;
};

void sendKey(QWidget* w, int key, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QCoreApplication::sendEvent(w, &release);
}

} // namespace

TEST(UiTwips, ConvertsAtFifteenPerPixelRoundingAndClamping)
{
    struct Case { double twips; int pixels; };
    const Case cases[] = {
        {0, 0}, {15, 1}, {7, 0}, {8, 1}, {22, 1}, {23, 2}, {-15, -1}, {-23, -2},
        {4500, 300}, {1e12, INT_MAX}, {-1e12, INT_MIN}, {std::nan(""), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(twipsToPixels(c.twips), c.pixels) << c.twips;
    EXPECT_EQ(pixelsToTwips(300), 4500);
    EXPECT_EQ(pixelsToTwips(INT_MAX), INT_MAX);
    EXPECT_EQ(pixelsToTwips(INT_MIN), INT_MIN);
}

TEST(UiForm, GeometryIsInTwips)
{
    Form f;
    f.Move(1500, 3000, 4500, 1500);
    f.load();
    EXPECT_EQ(f.Left(), 1500);
    EXPECT_EQ(f.Top(), 3000);
    // Not shown yet: the outer size is the client size.
    EXPECT_EQ(f.ScaleWidth(), 4500);
    EXPECT_EQ(f.ScaleHeight(), 1500);
    TextBox t(&f);
    t.Move(150, 300, 1500, 315);
    EXPECT_EQ(t.geometry(), QRect(10, 20, 100, 21));
    EXPECT_EQ(t.Width(), 1500);
}

TEST(UiForm, ModalProtocolPresetShowGettersUnload)
{
    NameDialog& d = NameDialog::instance();
    EXPECT_EQ(d.loads, 1);
    d.preset(QStringLiteral("和室"));
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(d.inModalLoop());
        d.Text1->setText(d.Text1->Text() + QStringLiteral("１"));
        d.cmdOK->click();
    });
    d.showModal();
    // Hidden, not unloaded: the caller reads the results.
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(d.isLoaded());
    EXPECT_TRUE(d.OK());
    EXPECT_EQ(d.result(), QStringLiteral("和室１"));
    EXPECT_EQ(&NameDialog::instance(), &d);
    EXPECT_EQ(d.loads, 1);

    QPointer<NameDialog> old(&d);
    NameDialog::unload();
    EXPECT_EQ(old->unloads, 1);
    EXPECT_EQ(old->lastUnloadMode, vbFormCode);
    flushDeletes();
    EXPECT_TRUE(old.isNull());
    EXPECT_FALSE(NameDialog::isInstanceLoaded());

    NameDialog& fresh = NameDialog::instance();
    EXPECT_FALSE(fresh.OK());
    EXPECT_TRUE(fresh.Text1->Text().isEmpty());
    EXPECT_EQ(fresh.loads, 1);
    NameDialog::unload();
    flushDeletes();
}

// A dialog its code does not place opens centred over the active window,
// not at the screen's corner; one that its code placed stays where it was put.
TEST(UiForm, UnplacedModalDialogOpensOverTheActiveWindow)
{
    QWidget owner;
    owner.setGeometry(300, 200, 640, 480);
    owner.show();
    owner.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
    NameDialog& d = NameDialog::instance();
    d.resize(200, 100);
    ModalWatchdog dog(d);
    QPoint centre, ownerCentre;
    QTimer::singleShot(0, [&] {
        centre = d.frameGeometry().center();
        ownerCentre = owner.frameGeometry().center();
        d.cmdCancel->click();
    });
    d.showModal();
    EXPECT_LE((centre - ownerCentre).manhattanLength(), 4) << centre.x() << "," << centre.y();
    NameDialog::unload();
    flushDeletes();

    NameDialog& placed = NameDialog::instance();
    placed.move(10, 20);
    ModalWatchdog dog2(placed);
    QPoint at;
    QTimer::singleShot(0, [&] {
        at = placed.pos();
        placed.cmdCancel->click();
    });
    placed.showModal();
    EXPECT_EQ(at, QPoint(10, 20));
    NameDialog::unload();
    flushDeletes();
}

TEST(UiForm, EscapeClicksTheCancelButtonAndEnterTheDefault)
{
    NameDialog& d = NameDialog::instance();
    d.preset(QStringLiteral("x"));
    QTimer::singleShot(0, [&] { sendKey(d.Text1->lineEdit(), Qt::Key_Escape, QStringLiteral("\x1b")); });
    d.showModal();
    EXPECT_FALSE(d.OK());

    QTimer::singleShot(0, [&] { sendKey(d.Text1->lineEdit(), Qt::Key_Return, QStringLiteral("\r")); });
    d.showModal();
    EXPECT_TRUE(d.OK());
    EXPECT_EQ(d.result(), QStringLiteral("x"));
    NameDialog::unload();
    flushDeletes();
}

// Without a cancel button Escape closes a modal dialog as its close box does;
// without a default button Enter clicks the command button with the focus.
TEST(UiForm, EscapeWithoutACancelButtonClosesAndEnterClicksTheFocusedButton)
{
    NameDialog& d = NameDialog::instance();
    ModalWatchdog dog(d);
    d.cmdCancel->setCancel(false);
    d.cmdOK->setDefault(false);
    QTimer::singleShot(0, [&] { sendKey(d.Text1->lineEdit(), Qt::Key_Escape, QStringLiteral("\x1b")); });
    d.showModal();
    EXPECT_EQ(d.lastUnloadMode, vbFormControlMenu);
    EXPECT_FALSE(d.isLoaded());
    EXPECT_FALSE(d.OK());
    NameDialog::unload();
    flushDeletes();

    NameDialog& e = NameDialog::instance();
    ModalWatchdog dogE(e);
    e.cmdOK->setDefault(false);
    bool beforeClick = true;
    QTimer::singleShot(0, [&] {
        modalguard::answerActiveModal([&] {
            ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
            // Enter in the text box does nothing without a default button.
            sendKey(e.Text1->lineEdit(), Qt::Key_Return, QStringLiteral("\r"));
            beforeClick = e.isVisible();
            e.cmdOK->setFocus();
            sendKey(e.cmdOK, Qt::Key_Enter, QStringLiteral("\r"), Qt::KeypadModifier);
        }, false);
    });
    e.showModal();
    EXPECT_TRUE(beforeClick);
    EXPECT_TRUE(e.OK());
    NameDialog::unload();
    flushDeletes();
}

// Enter gives the default button the focus before its click, as a mouse
// click would: a box checks its text on losing the focus, and a box that
// keeps the focus keeps the dialog open.
TEST(UiForm, TheDefaultButtonTakesTheFocusBeforeItsClick)
{
    NameDialog& d = NameDialog::instance();
    ModalWatchdog dog(d);
    std::vector<QString> order;
    bool refuse = true;
    d.Text1->LostFocus = [&] {
        order.push_back(QStringLiteral("lost"));
        if (refuse)
            d.Text1->setFocus();
    };
    const auto ok = d.cmdOK->Click;
    d.cmdOK->Click = [&, ok] {
        order.push_back(QStringLiteral("ok"));
        ok();
    };
    bool openAfterRefusal = false;
    QTimer::singleShot(0, [&] {
        modalguard::answerActiveModal([&] {
            ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
            d.Text1->setFocus();
            sendKey(d.Text1->lineEdit(), Qt::Key_Return, QStringLiteral("\r"));
            openAfterRefusal = d.isVisible();
            refuse = false;
            sendKey(d.Text1->lineEdit(), Qt::Key_Return, QStringLiteral("\r"));
        }, false);
    });
    d.showModal();
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("lost"), QStringLiteral("lost"), QStringLiteral("ok")}));
    EXPECT_TRUE(d.OK());
    NameDialog::unload();
    flushDeletes();
}

// The editor of a table cell keeps Enter and Escape: they end or undo the
// edit, the dialog stays.
TEST(UiForm, AWindowThatKeepsEscapeStaysOpenAndItsFocusedBoxGetsTheKey)
{
    NameDialog& d = NameDialog::instance();
    ModalWatchdog dog(d);
    d.cmdCancel->setCancel(false);
    d.setEscapeCloses(false);
    int boxGot = 0;
    d.Text1->KeyPress = [&](int& key) {
        if (key == 27)
            ++boxGot;
    };
    bool openAfterEsc = false;
    QTimer::singleShot(0, [&] {
        sendKey(d.Text1->lineEdit(), Qt::Key_Escape, QStringLiteral("\x1b"));
        openAfterEsc = d.isVisible();
        d.hide();
    });
    d.showModal();
    EXPECT_TRUE(openAfterEsc);
    EXPECT_EQ(boxGot, 1);
    EXPECT_EQ(d.lastUnloadMode, -1) << "no unload was asked";
    NameDialog::unload();
    flushDeletes();
}

TEST(UiForm, ATableCellEditorKeepsEnterAndEscape)
{
    NameDialog& d = NameDialog::instance();
    ModalWatchdog dog(d);
    auto* table = new QTableWidget(1, 1, &d);
    table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("和室")));
    bool open = false;
    QString text;
    QTimer::singleShot(0, [&] {
        modalguard::answerActiveModal([&] {
            ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
            table->setFocus();
            table->setCurrentCell(0, 0);
            table->editItem(table->item(0, 0));
            QWidget* editor = QApplication::focusWidget();
            ASSERT_NE(editor, nullptr);
            ASSERT_NE(editor, static_cast<QWidget*>(table));
            QTest::keyClick(editor, Qt::Key_Escape);
            table->editItem(table->item(0, 0));
            editor = QApplication::focusWidget();
            ASSERT_NE(editor, nullptr);
            auto* line = qobject_cast<QLineEdit*>(editor);
            ASSERT_NE(line, nullptr);
            line->setText(QStringLiteral("洋室"));
            QTest::keyClick(editor, Qt::Key_Return);
            QCoreApplication::processEvents();   // the cell takes the text after the key
            open = d.isVisible();
            text = table->item(0, 0)->text();
            d.cmdCancel->click();
        }, false);
    });
    d.showModal();
    EXPECT_TRUE(open);
    EXPECT_EQ(text, QStringLiteral("洋室"));
    EXPECT_FALSE(d.OK());
    NameDialog::unload();
    flushDeletes();
}

// A window owned by another closes on Escape as by its close box; one that
// refuses (a palette) passes the key on to its owner. A main window is left
// as it is.
TEST(UiForm, EscapeInAnOwnedWindowClosesItOrReachesItsOwner)
{
    struct Owner : Form {
        std::vector<int> codes;
        void OnFormKeyDown(int& code, int) override { codes.push_back(code); }
    } owner;
    owner.setKeyPreview(true);
    owner.load();
    owner.show();
    struct Palette : Form {
        bool refuse = true;
        void OnFormQueryUnload(int& cancel, int mode) override
        {
            if (refuse && mode == vbFormControlMenu)
                cancel = 1;
        }
    } palette;
    TextBox box(&palette);
    palette.showModeless(&owner);
    sendKey(box.lineEdit(), Qt::Key_Escape, QStringLiteral("\x1b"));
    EXPECT_TRUE(palette.isVisible());
    EXPECT_EQ(owner.codes, std::vector<int>{vbKeyEscape});
    palette.refuse = false;
    sendKey(box.lineEdit(), Qt::Key_Escape, QStringLiteral("\x1b"));
    EXPECT_FALSE(palette.isVisible());
    EXPECT_FALSE(palette.isLoaded());
    EXPECT_EQ(owner.codes.size(), 1u);
    // The owner itself, a main window, stays.
    TextBox own(&owner);
    sendKey(own.lineEdit(), Qt::Key_Escape, QStringLiteral("\x1b"));
    EXPECT_TRUE(owner.isVisible());
    EXPECT_TRUE(owner.isLoaded());
}

TEST(UiForm, QueryUnloadCancelKeepsTheFormAndCloseBoxUnloads)
{
    NameDialog& d = NameDialog::instance();
    d.refuseUnload = true;
    NameDialog::unload();
    flushDeletes();
    EXPECT_EQ(NameDialog::existing(), &d);
    EXPECT_TRUE(d.isLoaded());
    EXPECT_EQ(d.unloads, 0);

    // The close box while shown modally: QueryUnload sees the user's close,
    // the modal call returns, the object is still readable.
    d.refuseUnload = false;
    QTimer::singleShot(0, [&] { d.close(); });
    d.showModal();
    EXPECT_EQ(d.lastUnloadMode, vbFormControlMenu);
    EXPECT_EQ(d.unloads, 1);
    EXPECT_FALSE(d.isLoaded());
    EXPECT_FALSE(d.OK());

    // Next use makes a fresh window, as after Unload.
    QPointer<NameDialog> old(&d);
    NameDialog& again = NameDialog::instance();
    flushDeletes();
    EXPECT_TRUE(old.isNull());
    EXPECT_TRUE(again.isLoaded());
    NameDialog::unload();
    flushDeletes();
}

TEST(UiForm, UnloadFromItsOwnButtonHandlerIsSafe)
{
    NameDialog& d = NameDialog::instance();
    QPointer<NameDialog> p(&d);
    d.cmdOK->Click = [] { NameDialog::unload(); };
    QTimer::singleShot(0, [&] { d.cmdOK->click(); });
    d.showModal(); // returns: unloading hides the window
    flushDeletes();
    EXPECT_TRUE(p.isNull());
}

TEST(UiForm, ModelessPaletteStaysWithItsOwner)
{
    Form owner;
    owner.load();
    owner.show();
    Form palette;
    palette.showModeless(&owner);
    EXPECT_TRUE(palette.isVisible());
    EXPECT_EQ(palette.parentWidget(), &owner);
    EXPECT_TRUE(palette.windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(palette.isWindow());
    EXPECT_TRUE(loadedForms().contains(&palette));
    palette.unloadForm();
    EXPECT_FALSE(loadedForms().contains(&palette));
}

TEST(UiForm, HourglassPointer)
{
    Form f;
    f.setMousePointer(vbHourglass);
    EXPECT_EQ(f.cursor().shape(), Qt::WaitCursor);
    f.setMousePointer(vbDefault);
    EXPECT_EQ(f.MousePointer(), vbDefault);
    setScreenMousePointer(vbHourglass);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    setScreenMousePointer(vbDefault);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(UiKeys, KeyPressCanCancelOrReplaceTheCharacter)
{
    Form f;
    f.load();
    TextBox t(&f);
    // Digits only; lower-case letters typed as upper case; the rest dropped.
    t.KeyPress = [](int& k) {
        if (k >= 'a' && k <= 'z')
            k -= 32;
        else if ((k < '0' || k > '9') && k != 8)
            k = 0;
    };
    int changes = 0;
    t.Change = [&] { ++changes; };
    for (const char* s : {"1", "x", "2", "-", "b"})
        sendKey(t.lineEdit(), Qt::Key_unknown, QString::fromLatin1(s));
    EXPECT_EQ(t.Text(), QStringLiteral("1X2B"));
    EXPECT_EQ(changes, 4);
    sendKey(t.lineEdit(), Qt::Key_Backspace, QStringLiteral("\b"));
    EXPECT_EQ(t.Text(), QStringLiteral("1X2"));
}

TEST(UiKeys, InputMethodTextPassesThroughKeyPress)
{
    TextBox t;
    // A numbers-only field: converted Japanese text must not get in either.
    t.KeyPress = [](int& k) {
        if (k < '0' || k > '9')
            k = 0;
    };
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("12寸法3"));
    QCoreApplication::sendEvent(t.lineEdit(), &commit);
    EXPECT_EQ(t.Text(), QStringLiteral("123"));
}

TEST(UiKeys, KeyPreviewSeesKeysFirstAndCanSwallowThem)
{
    struct Preview : Form {
        std::vector<int> codes;
        void OnFormKeyDown(int& code, int shift) override
        {
            codes.push_back(code * 10 + shift);
            if (code == vbKeyF1)
                code = 0;
        }
    } f;
    f.setKeyPreview(true);
    f.load();
    TextBox t(&f);
    std::vector<int> seen;
    t.KeyDown = [&](int& code, int) { seen.push_back(code); };
    sendKey(t.lineEdit(), Qt::Key_F1, {});
    sendKey(t.lineEdit(), Qt::Key_Left, {}, Qt::ShiftModifier);
    EXPECT_EQ(f.codes, (std::vector<int>{vbKeyF1 * 10, vbKeyLeft * 10 + vbShiftMask}));
    EXPECT_EQ(seen, std::vector<int>{vbKeyLeft});
}

// A key no control takes travels up to the window; the window also watches
// a control of its own: its preview still sees the key once.
TEST(UiKeys, KeyPreviewSeesAKeyOnceOnItsWayUp)
{
    struct Preview : Form {
        int downs = 0;
        void OnFormKeyDown(int&, int) override { ++downs; }
    } f;
    f.setKeyPreview(true);
    f.load();
    QWidget canvas(&f);
    canvas.installEventFilter(&f);
    for (int i = 1; i <= 2; ++i) {
        sendKey(&canvas, Qt::Key_Escape, QStringLiteral("\x1b"));
        EXPECT_EQ(f.downs, i);
    }
}

TEST(UiForm, DefaultFontIsJapaneseCapable)
{
    Form f;
    const QFontInfo info(QApplication::font());
    EXPECT_TRUE(facenames::isFace(info.family(), QStringLiteral("IPAPGothic")));
    Label l(&f, QStringLiteral("寸法"));
    const QFontMetrics fm(l.font());
    EXPECT_TRUE(fm.inFont(QChar(0x5BF8)));
}

TEST(UiForm, DeclaredFontReachesTheControlsWithoutAFontOfTheirOwn)
{
    Form f;
    Label plain(&f, QStringLiteral("高さ"));
    TextBox box(&f);
    Label own(&f, QStringLiteral("名前"));
    own.setFontName(QStringLiteral("ＭＳ ゴシック"));
    own.setFontSize(9);
    f.setFormFont(QStringLiteral("ＭＳ 明朝"), 6);
    for (QWidget* w : {static_cast<QWidget*>(&plain), static_cast<QWidget*>(box.lineEdit())}) {
        EXPECT_TRUE(facenames::isFace(QFontInfo(w->font()).family(), QStringLiteral("IPAMincho")));
        EXPECT_DOUBLE_EQ(w->font().pointSizeF(), 6);
    }
    // A control that declares its own font keeps it.
    EXPECT_TRUE(facenames::isFace(QFontInfo(own.font()).family(), QStringLiteral("IPAGothic")));
    EXPECT_DOUBLE_EQ(own.font().pointSizeF(), 9);
    // Controls made after the form's font was set take it as well.
    Label later(&f, QStringLiteral("幅"));
    EXPECT_DOUBLE_EQ(later.font().pointSizeF(), 6);
}

TEST(UiKeys, FormKeyPressCanChangeTheCharacterTheControlGets)
{
    struct Upper : Form {
        void OnFormKeyPress(int& k) override
        {
            if (k >= 'a' && k <= 'z')
                k -= 32;
            if (k == '!')
                k = 0;
        }
    } f;
    f.setKeyPreview(true);
    f.load();
    TextBox t(&f);
    QString seenByControl;
    t.KeyPress = [&](int& k) { seenByControl += QChar(k); };
    for (const char* s : {"a", "!", "b", "1"})
        sendKey(t.lineEdit(), Qt::Key_unknown, QString::fromLatin1(s));
    EXPECT_EQ(t.Text(), QStringLiteral("AB1"));
    EXPECT_EQ(seenByControl, QStringLiteral("AB1"));
}

TEST(UiForm, AlignedControlsStackAlongTheEdges)
{
    Form f;
    f.load();
    f.resize(600, 400);
    // Created in this order: the earlier control takes its edge first.
    SSPanel top(&f), row(&f);
    StatusBar status(&f);
    SSPanel left(&f);
    f.show();
    top.resize(10, 28);
    row.resize(10, 21);
    left.resize(50, 10);
    top.setAlign(vbAlignTop);
    row.setAlign(vbAlignTop);
    status.setAlign(vbAlignBottom);
    left.setAlign(vbAlignLeft);
    const int sh = status.height();
    EXPECT_EQ(top.geometry(), QRect(0, 0, 600, 28));
    EXPECT_EQ(row.geometry(), QRect(0, 28, 600, 21));
    EXPECT_EQ(status.geometry(), QRect(0, 400 - sh, 600, sh));
    EXPECT_EQ(left.geometry(), QRect(0, 49, 50, 400 - sh - 49));

    // A hidden row gives its place up; the form's resize follows.
    row.hide();
    f.resize(800, 500);
    EXPECT_EQ(top.geometry(), QRect(0, 0, 800, 28));
    EXPECT_EQ(status.geometry(), QRect(0, 500 - sh, 800, sh));
    EXPECT_EQ(left.geometry(), QRect(0, 28, 50, 500 - sh - 28));
    // The client size is the whole inner area, aligned controls included.
    EXPECT_EQ(f.ScaleHeight(), 500 * 15);
}

TEST(UiForm, AlignedBarsGoBelowTheMenuBar)
{
    Form f;
    f.load();
    auto* bar = new QMenuBar(&f);
    bar->addMenu(QStringLiteral("ファイル(&F)"));
    SSPanel top(&f);
    StatusBar status(&f);
    f.resize(600, 400);
    f.show();
    top.resize(10, 28);
    top.setAlign(vbAlignTop);
    status.setAlign(vbAlignBottom);
    for (const QSize size : {QSize(600, 400), QSize(900, 300)}) {
        f.resize(size);
        const int mb = bar->sizeHint().height();
        ASSERT_GT(mb, 0);
        EXPECT_EQ(bar->geometry(), QRect(0, 0, size.width(), mb));
        EXPECT_EQ(top.geometry(), QRect(0, mb, size.width(), 28)) << "the toolbar does not cover the menu";
        EXPECT_FALSE(top.geometry().intersects(bar->geometry()));
    }
}

TEST(UiForm, AWindowGrowsToHoldControlsThatEndPastItsEdgeButNotParkedOnes)
{
    Form f;
    f.load();
    f.resize(596, 401);
    CommandButton ok(&f), parked(&f);
    ok.setGeometry(300, 404, 81, 25);       // starts past the bottom edge by 3 px
    parked.setGeometry(5000, 10, 81, 25);   // kept out of sight on purpose
    CommandButton wide(&f);
    wide.setGeometry(560, 10, 60, 25);      // ends 24 px past the right edge
    f.show();
    EXPECT_GE(f.height(), 404 + 25) << "the button below the edge is inside now";
    EXPECT_GE(f.width(), 620);
    EXPECT_LT(f.width(), 700) << "the parked control does not stretch the window";
    EXPECT_TRUE(f.rect().contains(ok.geometry()));
}

TEST(UiForm, ShowLoadsAndModalAfterModelessWorks)
{
    NameDialog* d = new NameDialog; // not the default instance
    d->show();
    EXPECT_EQ(d->loads, 1);
    EXPECT_TRUE(d->isLoaded());
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(d->windowModality(), Qt::ApplicationModal);
        d->cmdCancel->click();
    });
    d->showModal();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->loads, 1);
    delete d;
}

TEST(UiForm, PlacedBeforeItIsShownTheOuterCornerLandsThere)
{
    Form f;
    f.Move(153 * kTwipsPerPixel, 154 * kTwipsPerPixel, 100 * kTwipsPerPixel, 80 * kTwipsPerPixel);
    f.winId(); // made, with its frame, before it is shown
    EXPECT_EQ(f.Left(), 153 * kTwipsPerPixel);
    // Resizing in place, as a window's load code does, keeps the place.
    f.Move(f.Left(), f.Top(), 120 * kTwipsPerPixel);
    f.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.frameGeometry().topLeft(), QPoint(153, 154));
    EXPECT_EQ(f.Top(), 154 * kTwipsPerPixel);
}

TEST(UiForm, FixedBorderWindowsAreStillSizedByCode)
{
    Form f;
    f.setBorderStyle(vbFixedDialog);
    f.resize(200, 100);
    EXPECT_EQ(f.size(), QSize(200, 100));
    f.setWidth(3000);
    EXPECT_EQ(f.Width(), 3000);
    // The user cannot drag it larger or smaller.
    EXPECT_EQ(f.minimumSize(), f.maximumSize());
    f.setBorderStyle(vbSizable);
    f.resize(300, 120);
    EXPECT_EQ(f.size(), QSize(300, 120));
    EXPECT_NE(f.minimumSize(), f.maximumSize());
}
