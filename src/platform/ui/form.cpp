#include "platform/ui/form.h"
#include "platform/ui/scroll_thumb_style.h"
#include "platform/sys/handler_errors.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QMenuBar>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

#include "platform/draw/fonts.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "platform/ui/twips.h"

namespace platform {

namespace {

std::vector<Form*>& allForms()
{
    static std::vector<Form*> forms;
    return forms;
}

int gScreenPointer = 0;

// A key event no widget takes travels up from the focused widget to its
// window, and a form may watch a control of its own as well as the whole
// application: the form sees one key at several places. It previews it at
// the first. The same event object with the same type, key and time met
// again at the same widget or further up is that key on its way; presses
// and releases alternate, so a new key differs at least in its type.
struct SeenKey {
    const QEvent* event = nullptr;
    QEvent::Type type = QEvent::None;
    int key = 0;
    quint64 time = 0;
    QPointer<QWidget> at;
} gSeenKey;

bool firstSight(QEvent* e, QWidget* receiver)
{
    const auto* k = static_cast<const QKeyEvent*>(e);
    if (gSeenKey.event == e && gSeenKey.type == e->type() && gSeenKey.key == k->key()
        && gSeenKey.time == k->timestamp() && gSeenKey.at
        && (gSeenKey.at == receiver || receiver->isAncestorOf(gSeenKey.at)))
        return false;
    gSeenKey = {e, e->type(), k->key(), k->timestamp(), receiver};
    return true;
}

} // namespace

void ensureUiFont()
{
    static bool done = false;
    if (done || !qApp)
        return;
    done = true;
    const QString face = SubstituteFaceName(QStringLiteral("ＭＳ Ｐゴシック"));
    if (IsFontInstalled(face)) {
        QFont f(face);
        f.setPointSizeF(9);
        QApplication::setFont(f);
    }
}

QList<Form*> loadedForms()
{
    QList<Form*> r;
    for (Form* f : allForms())
        if (f->isLoaded())
            r.append(f);
    return r;
}

int screenWidth()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? pixelsToTwips(s->geometry().width()) : 0;
}

int screenHeight()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? pixelsToTwips(s->geometry().height()) : 0;
}

int screenTwipsPerPixelX() { return kTwipsPerPixel; }
int screenTwipsPerPixelY() { return kTwipsPerPixel; }

Form* activeForm()
{
    for (QWidget* w = QApplication::activeWindow(); w; w = w->parentWidget())
        if (auto* f = qobject_cast<Form*>(w))
            return f;
    return nullptr;
}

void setScreenMousePointer(int pointer)
{
    if (gScreenPointer != vbDefault)
        QApplication::restoreOverrideCursor();
    gScreenPointer = pointer;
    if (pointer != vbDefault)
        QApplication::setOverrideCursor(cursorForMousePointer(pointer));
}

int screenMousePointer() { return gScreenPointer; }

Form::Form(QWidget* parent) : QWidget(parent, Qt::Window)
{
    ensureUiFont();
    ensureScrollThumbStyle();
    allForms().push_back(this);
}

Form::~Form()
{
    auto& v = allForms();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    if (modalLoop_)
        modalLoop_->quit();
    if (qApp)
        qApp->removeEventFilter(this);
}

void Form::load()
{
    if (loaded_)
        return;
    loaded_ = true;
    qApp->installEventFilter(this); // key preview and Enter/Escape buttons
    OnFormLoad();
}

bool Form::unloadForm(int unloadMode)
{
    if (!loaded_ || unloading_)
        return true;
    unloading_ = true;
    int cancel = 0;
    OnFormQueryUnload(cancel, unloadMode);
    if (cancel == 0)
        OnFormUnload(cancel);
    unloading_ = false;
    if (cancel != 0)
        return false;
    loaded_ = false;
    if (qApp)
        qApp->removeEventFilter(this);
    hide();
    return true;
}

int Form::showModal()
{
    load();
    if (!loaded_)
        return 0;
    if (modalLoop_) // already shown modally: nothing more to wait for
        return 0;
    if (isVisible())
        hide(); // modality only takes effect when the window is shown
    setWindowModality(Qt::ApplicationModal);
    // A dialog its code never placed opens over the window it was opened from.
    if (!testAttribute(Qt::WA_Moved))
        centerOnOwner(QApplication::activeWindow());
    show();
    activateWindow();
    QPointer<Form> self(this);
    QEventLoop loop;
    modalLoop_ = &loop;
    if (isVisible())
        loop.exec(QEventLoop::DialogExec);
    if (self) {
        modalLoop_ = nullptr;
        setWindowModality(Qt::NonModal);
    }
    return 0;
}

void Form::showModeless(QWidget* owner)
{
    load();
    if (!loaded_)
        return;
    if (owner && parentWidget() != owner) {
        const bool wasVisible = isVisible();
        setParent(owner, Qt::Tool);
        if (wasVisible)
            show();
    }
    show();
    raise();
}

int Form::Left() const { return pixelsToTwips(pendingPos_ ? pendingPos_->x() : frameGeometry().x()); }
int Form::Top() const { return pixelsToTwips(pendingPos_ ? pendingPos_->y() : frameGeometry().y()); }
int Form::Width() const { return pixelsToTwips(frameGeometry().width()); }
int Form::Height() const { return pixelsToTwips(frameGeometry().height()); }
int Form::ScaleWidth() const { return pixelsToTwips(width()); }
int Form::ScaleHeight() const { return pixelsToTwips(height()); }

void Form::setLeft(int twips) { Move(twips, Top()); }
void Form::setTop(int twips) { Move(Left(), twips); }
// A size alone leaves the window unplaced: a dialog sized in its design
// still opens where its start-up position puts it.
void Form::setWidth(int twips) { resizeOuter(twips, -1); }
void Form::setHeight(int twips) { resizeOuter(-1, twips); }

void Form::Move(int left, int top, int w, int h)
{
    placeAt(QPoint(twipsToPixels(left), twipsToPixels(top)));
    resizeOuter(w, h);
}

void Form::resizeOuter(int w, int h)
{
    // The outer size includes the frame; the client gets what is left.
    const QRect frame = frameGeometry();
    const int extraW = frame.width() - width();
    const int extraH = frame.height() - height();
    const int cw = w < 0 ? width() : std::max(0, twipsToPixels(w) - extraW);
    const int ch = h < 0 ? height() : std::max(0, twipsToPixels(h) - extraH);
    resize(cw, ch);
}

void Form::placeAt(QPoint at)
{
    move(at);
    // Before the window is shown its frame is unknown, and the position may
    // end up as the client's: it is placed again once shown.
    if (isVisible())
        pendingPos_.reset();
    else
        pendingPos_ = at;
}

void Form::centerOnScreen()
{
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QRect area = s->availableGeometry();
    const QRect frame = frameGeometry();
    placeAt(QPoint(area.x() + (area.width() - frame.width()) / 2, area.y() + (area.height() - frame.height()) / 2));
}

void Form::centerOnOwner(QWidget* owner)
{
    if (owner)
        owner = owner->window();
    if (!owner || owner == this || !owner->isVisible()) {
        centerOnScreen();
        return;
    }
    // Over the owner, kept on the owner's screen, title bar first.
    const QRect o = owner->frameGeometry();
    QRect frame = frameGeometry();
    frame.moveCenter(o.center());
    if (QScreen* s = owner->screen()) {
        const QRect area = s->availableGeometry();
        frame.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() - frame.width() + 1)));
        frame.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() - frame.height() + 1)));
    }
    placeAt(frame.topLeft());
}

QWidget* Form::ActiveControl() const
{
    QWidget* f = QApplication::focusWidget();
    return f && f->window() == this ? f : nullptr;
}

void Form::setFormFont(const QString& face, double points, bool bold)
{
    QFont f(SubstituteFaceName(face));
    if (points > 0 && points <= 2048)
        f.setPointSizeF(points);
    f.setBold(bold);
    setFont(f);
}

bool Form::Enabled() const { return !testAttribute(Qt::WA_ForceDisabled); }

int Form::WindowState() const
{
    const Qt::WindowStates s = windowState();
    if (s & Qt::WindowMinimized)
        return vbMinimized;
    if (s & Qt::WindowMaximized)
        return vbMaximized;
    return vbNormal;
}

void Form::setWindowState(int state)
{
    switch (state) {
    case vbMinimized: QWidget::setWindowState(Qt::WindowMinimized); break;
    case vbMaximized: QWidget::setWindowState(Qt::WindowMaximized); break;
    default: QWidget::setWindowState(Qt::WindowNoState); break;
    }
}

void Form::setBorderStyle(int style)
{
    Qt::WindowFlags f = windowFlags() & ~(Qt::FramelessWindowHint | Qt::Tool | Qt::Dialog);
    f |= Qt::Window;
    switch (style) {
    case vbBSNone: f |= Qt::FramelessWindowHint; break;
    case vbFixedSingle:
    case vbFixedDialog: f |= Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint; break;
    case vbFixedToolWindow:
    case vbSizableToolWindow: f |= Qt::Tool; break;
    default: break;
    }
    setWindowFlags(f);
    fixedBorder_ = style == vbFixedSingle || style == vbFixedDialog || style == vbFixedToolWindow;
    if (fixedBorder_) {
        setFixedSize(size());
    } else {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

void Form::resize(int w, int h)
{
    // A fixed border pins the size the user sees; the code's size is the new pin.
    if (fixedBorder_)
        setFixedSize(std::max(0, w), std::max(0, h));
    else
        QWidget::resize(w, h);
}

void Form::setControlBox(bool on)
{
    Qt::WindowFlags f = windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (on)
        f |= Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint;
    else
        f &= ~(Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint);
    setWindowFlags(f);
}

void Form::setMousePointer(int pointer)
{
    mousePointer_ = pointer;
    if (pointer == vbDefault)
        unsetCursor();
    else
        setCursor(cursorForMousePointer(pointer, mouseIcon_));
}

void Form::setMouseIcon(const QCursor& icon)
{
    mouseIcon_ = icon;
    if (mousePointer_ == vbCustom)
        setCursor(icon);
}

void Form::ZOrder(int position)
{
    if (position == 0)
        raise();
    else
        lower();
}

namespace {
void growToHoldControls(QWidget& form)
{
    // A layout in twips was made for a caption and borders of another size:
    // a control that starts inside the window but ends a little past its
    // edge would be cut off, so the window grows to hold it. A control
    // parked far outside on purpose, and a maximised window, are left as
    // they are.
    if (form.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    int needW = form.width(), needH = form.height();
    for (QObject* o : form.children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow() || w->isHidden())
            continue;
        const QRect g = w->geometry();
        if (g.right() < 0 || g.bottom() < 0)
            continue;
        // Past the edge by a little: cut off by mistake. Far past: parked.
        const int overH = g.bottom() + 1 - form.height(), overW = g.right() + 1 - form.width();
        const bool parked = overH > std::max(60, form.height() * 3 / 10) || overW > std::max(60, form.width() * 3 / 10);
        if (parked)
            continue;
        if (overH > 0)
            needH = std::max(needH, g.bottom() + 1 + 6);
        if (overW > 0)
            needW = std::max(needW, g.right() + 1 + 6);
    }
    if (needW != form.width() || needH != form.height())
        form.resize(needW, needH);
}
} // namespace

void Form::setVisible(bool visible)
{
    if (visible && !loaded_) {
        load();
        if (!loaded_)
            return;
    }
    if (visible && !isVisible())
        growToHoldControls(*this);
    QWidget::setVisible(visible);
}

bool Form::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::KeyRelease:
        // Seen here too, so that the next press is a new key. A key let go
        // on the form itself (no control has the focus) reaches KeyUp as
        // its press reached KeyDown.
        if (firstSight(e, this))
            previewKey(static_cast<QKeyEvent*>(e), false, nullptr);
        break;
    case QEvent::WindowActivate:
        if (loaded_)
            OnFormActivate();
        break;
    case QEvent::WindowDeactivate:
        if (loaded_)
            OnFormDeactivate();
        break;
    default: break;
    }
    return QWidget::event(e);
}

// Sees the keys of every widget of this window before they do.
bool Form::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease)
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w == this || w->window() != this || resending_ || !firstSight(e, w))
        return false;
    return previewKey(static_cast<QKeyEvent*>(e), e->type() == QEvent::KeyPress, w);
}

namespace {

QAbstractButton* asCommandButton(QWidget* w)
{
    if (auto* c = dynamic_cast<CommandButton*>(w))
        return c;
    if (auto* s = dynamic_cast<SSCommand*>(w))
        return s;
    return nullptr;
}

// The editor of a list or table cell takes its own Enter and Escape (they
// end or undo the edit).
bool inItemEditor(const QWidget* w)
{
    for (const QWidget* p = w ? w->parentWidget() : nullptr; p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(p))
            return true;
    return false;
}

} // namespace

bool Form::previewKey(QKeyEvent* e, bool press, QWidget* target)
{
    if (keyPreview_) {
        int code = vbKeyCode(*e);
        const int shift = vbShiftState(e->modifiers());
        if (code != 0) {
            RunHandler([&] {
                if (press)
                    OnFormKeyDown(code, shift);
                else
                    OnFormKeyUp(code, shift);
            });
            if (code == 0 && e->text().isEmpty())
                return true;
        }
        if (press && !e->text().isEmpty()) {
            int ascii = e->text().at(0).unicode();
            const int before = ascii;
            RunHandler([&] { OnFormKeyPress(ascii); });
            if (ascii <= 0 || ascii > 0xFFFF)
                return true;
            if (ascii != before && target) {
                // The form asked for another character: the control gets that.
                QKeyEvent other(QEvent::KeyPress, Qt::Key_unknown, e->modifiers(),
                                QString(QChar(char16_t(ascii))), e->isAutoRepeat(), ushort(e->count()));
                resending_ = true;
                QCoreApplication::sendEvent(target, &other);
                resending_ = false;
                return true;
            }
        }
    }
    // Enter clicks the Default button, or without one the command button that
    // has the focus; Escape clicks the Cancel button, or without one closes a
    // modal dialog or an owned window as its close box would (one that
    // refuses, like a palette, passes Escape on to its owner).
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (!press || !(enter || e->key() == Qt::Key_Escape) || (e->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    const bool cancel = !enter;
    // The widget the key is for: the one it was sent to, else the focus.
    QWidget* focus = target ? target : QApplication::focusWidget();
    if (focus && focus->window() == this) {
        if (inItemEditor(focus))
            return false;
        // A multi-line text box keeps its Enter.
        if (!cancel && (focus->inherits("QPlainTextEdit") || focus->inherits("QTextEdit")))
            return false;
    }
    for (QAbstractButton* b : findChildren<QAbstractButton*>()) {
        bool match = false;
        if (auto* c = dynamic_cast<CommandButton*>(b))
            match = cancel ? c->Cancel() : c->Default();
        else if (auto* s = dynamic_cast<SSCommand*>(b))
            match = cancel ? s->Cancel() : s->Default();
        if (match && b->isVisible() && b->isEnabled() && b->window() == this) {
            // The default button takes the focus first, as a click with the
            // mouse does: a box that checks its text when it loses the focus
            // does so, and may keep the focus to refuse the click.
            if (!cancel && b->focusPolicy() != Qt::NoFocus && isActiveWindow()) {
                b->setFocus(Qt::OtherFocusReason);
                if (QApplication::focusWidget() != b || !b->isVisible() || !b->isEnabled())
                    return true;
            }
            b->click();
            return true;
        }
    }
    if (!cancel) {
        // Without a default button Enter clicks the command button that has
        // the focus.
        QAbstractButton* b = focus && focus->window() == this ? asCommandButton(focus) : nullptr;
        if (b && b->isVisible() && b->isEnabled()) {
            b->click();
            return true;
        }
        return false;
    }
    // Escape without a cancel button: a dialog shown modally and a window
    // owned by another close as by their close box. A window that refuses
    // (a palette lives with its command) hands the key to its owner, whose
    // own key handling then sees it. A main window keeps Escape to itself.
    const bool owned = isWindow() && parentWidget();
    if (!escapeCloses_ || !isVisible() || (!modalLoop_ && !owned))
        return false;
    QPointer<Form> self(this);
    close();
    if (!self || !isVisible())
        return true;
    if (auto* owner = owned ? qobject_cast<Form*>(parentWidget()->window()) : nullptr)
        owner->previewKey(e, true, nullptr);
    return true;
}

bool Form::focusNextPrevChild(bool next)
{
    QWidget* const start = QApplication::focusWidget();
    // Bounded: a chain of parked controls only ends where it started.
    for (int step = 0; step < 1024; ++step) {
        if (!QWidget::focusNextPrevChild(next))
            return false;
        QWidget* f = QApplication::focusWidget();
        if (!f || f == start || f->window() != this)
            return true;
        if (QRect(f->mapTo(this, QPoint(0, 0)), f->size()).intersects(rect()))
            return true;
    }
    return true;
}

void Form::keyPressEvent(QKeyEvent* e)
{
    if (firstSight(e, this) && previewKey(e, true, nullptr))
        return;
    QWidget::keyPressEvent(e);
}

void Form::closeEvent(QCloseEvent* e)
{
    if (unloading_ || !loaded_) {
        e->accept();
        return;
    }
    if (unloadForm(vbFormControlMenu))
        e->accept();
    else
        e->ignore();
}

void Form::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    if (modalLoop_ && !e->spontaneous())
        modalLoop_->quit();
}

void Form::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!pendingPos_)
        return;
    const QPoint at = *pendingPos_;
    pendingPos_.reset();
    if (frameGeometry().topLeft() != at)
        move(at);
}

void Form::arrangeAligned()
{
    if (arranging_)
        return;
    arranging_ = true;
    QRect free = rect();
    // A window's menu bar sits at its top: aligned bars go below it.
    for (QObject* o : children()) {
        auto* bar = qobject_cast<QMenuBar*>(o);
        if (!bar || bar->isHidden())
            continue;
        const int h = bar->sizeHint().height();
        bar->setGeometry(0, 0, width(), h);
        free.setTop(h);
        break;
    }
    for (QObject* o : children()) {
        auto* c = dynamic_cast<Control*>(o);
        if (!c || c->Align() == vbAlignNone || c->controlWidget()->isHidden())
            continue;
        QWidget* w = c->controlWidget();
        const int h = std::min(w->height(), std::max(0, free.height()));
        const int wd = std::min(w->width(), std::max(0, free.width()));
        switch (c->Align()) {
        case vbAlignTop:
            w->setGeometry(free.left(), free.top(), free.width(), w->height());
            free.setTop(free.top() + h);
            break;
        case vbAlignBottom:
            w->setGeometry(free.left(), free.bottom() + 1 - w->height(), free.width(), w->height());
            free.setBottom(free.bottom() - h);
            break;
        case vbAlignLeft:
            w->setGeometry(free.left(), free.top(), w->width(), free.height());
            free.setLeft(free.left() + wd);
            break;
        case vbAlignRight:
            w->setGeometry(free.right() + 1 - w->width(), free.top(), w->width(), free.height());
            free.setRight(free.right() - wd);
            break;
        default: break;
        }
    }
    arranging_ = false;
}

void Form::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    arrangeAligned();
    if (loaded_)
        OnFormResize();
}

void Form::mousePressEvent(QMouseEvent* e)
{
    const int button = e->button() == Qt::LeftButton ? vbLeftButton : e->button() == Qt::RightButton ? vbRightButton : vbMiddleButton;
    RunHandler([&] {
        OnFormMouseDown(button, vbShiftState(e->modifiers()), float(pixelsToTwips(e->position().x())),
                        float(pixelsToTwips(e->position().y())));
    });
}

void Form::mouseMoveEvent(QMouseEvent* e)
{
    RunHandler([&] {
        OnFormMouseMove(vbMouseButtons(e->buttons()), vbShiftState(e->modifiers()),
                        float(pixelsToTwips(e->position().x())), float(pixelsToTwips(e->position().y())));
    });
}

void Form::mouseReleaseEvent(QMouseEvent* e)
{
    const int button = e->button() == Qt::LeftButton ? vbLeftButton : e->button() == Qt::RightButton ? vbRightButton : vbMiddleButton;
    RunHandler([&] {
        OnFormMouseUp(button, vbShiftState(e->modifiers()), float(pixelsToTwips(e->position().x())),
                      float(pixelsToTwips(e->position().y())));
    });
}

} // namespace platform
