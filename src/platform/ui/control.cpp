/*
 * Gives a Qt widget the properties and events of a VB control. Control's setters act directly on
 * the widget, converting twips to pixels, while an EventBridge installed as event filter turns the
 * widget's key, mouse, focus and input method events into calls of the control's handlers.
 * Handlers receive codes by reference, and what they leave there decides whether the widget still
 * sees the key. A bridge belongs to the widget it watches but points back at the Control, so the
 * Control deletes its bridges before it goes.
 */
#include "platform/ui/control.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include "platform/draw/fonts.h"
#include "platform/ui/drag.h"
#include "platform/ui/form.h"
#include "platform/ui/twips.h"

namespace platform {

// Returns 0 for a key without a code here; the bridge then raises neither KeyDown nor KeyUp,
// though KeyPress can still follow if the key carries text.
int vbKeyCode(const QKeyEvent& e)
{
    const int k = e.key();
    const bool keypad = e.modifiers() & Qt::KeypadModifier;
    // Must come before the plain digit test below, which would also match: 7 on the keypad gives
    // vbKeyNumpad0 + 7, 7 on the main row gives Key_7 itself.
    if (keypad && k >= Qt::Key_0 && k <= Qt::Key_9)
        return vbKeyNumpad0 + (k - Qt::Key_0);
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return k; // same codes
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return k;
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return vbKeyF1 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace: return vbKeyBack;
    // Qt reports Shift+Tab as a key of its own, Backtab; both give the Tab code, and the shift
    // state tells them apart.
    case Qt::Key_Tab: case Qt::Key_Backtab: return vbKeyTab;
    case Qt::Key_Return: case Qt::Key_Enter: return vbKeyReturn;
    case Qt::Key_Shift: return vbKeyShift;
    case Qt::Key_Control: return vbKeyControl;
    case Qt::Key_Alt: return vbKeyMenu;
    case Qt::Key_Pause: return vbKeyPause;
    case Qt::Key_Escape: return vbKeyEscape;
    case Qt::Key_Space: return vbKeySpace;
    case Qt::Key_PageUp: return vbKeyPageUp;
    case Qt::Key_PageDown: return vbKeyPageDown;
    case Qt::Key_End: return vbKeyEnd;
    case Qt::Key_Home: return vbKeyHome;
    case Qt::Key_Left: return vbKeyLeft;
    case Qt::Key_Up: return vbKeyUp;
    case Qt::Key_Right: return vbKeyRight;
    case Qt::Key_Down: return vbKeyDown;
    case Qt::Key_Insert: return vbKeyInsert;
    case Qt::Key_Delete: return vbKeyDelete;
    case Qt::Key_Asterisk: return keypad ? vbKeyMultiply : 0;
    case Qt::Key_Plus: return keypad ? vbKeyAdd : 187;
    case Qt::Key_Minus: return keypad ? vbKeySubtract : 189;
    case Qt::Key_Period: return keypad ? vbKeyDecimal : 190;
    case Qt::Key_Slash: return keypad ? vbKeyDivide : 191;
    case Qt::Key_Comma: return 188;
    case Qt::Key_Semicolon: return 186;
    default: return 0;
    }
}

// customIcon matters only for vbCustom. Unknown values fall back to the arrow; setMousePointer
// handles vbDefault itself and does not come here for it.
QCursor cursorForMousePointer(int pointer, const QCursor& customIcon)
{
    switch (pointer) {
    case vbArrow: return QCursor(Qt::ArrowCursor);
    case vbCrosshair: return QCursor(Qt::CrossCursor);
    case vbIbeam: return QCursor(Qt::IBeamCursor);
    case vbSizePointer: case vbSizeAll: return QCursor(Qt::SizeAllCursor);
    case vbSizeNESW: return QCursor(Qt::SizeBDiagCursor);
    case vbSizeNS: return QCursor(Qt::SizeVerCursor);
    case vbSizeNWSE: return QCursor(Qt::SizeFDiagCursor);
    case vbSizeWE: return QCursor(Qt::SizeHorCursor);
    case vbUpArrow: return QCursor(Qt::UpArrowCursor);
    case vbHourglass: return QCursor(Qt::WaitCursor);
    case vbNoDrop: return QCursor(Qt::ForbiddenCursor);
    case vbArrowHourglass: return QCursor(Qt::BusyCursor);
    case vbArrowQuestion: return QCursor(Qt::WhatsThisCursor);
    case vbCustom: return customIcon;
    default: return QCursor(Qt::ArrowCursor);
    }
}

namespace {

// Translates the Qt events of one widget into the control's VB events.
class EventBridge : public QObject {
public:
    EventBridge(Control* control, QWidget* source) : QObject(source), control_(control) {}

    // Returning true keeps the event from the widget. Only key() does so, for a cancelled or
    // replaced key; everything else is observed and passed on.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        auto* w = qobject_cast<QWidget*>(watched);
        // While a replacement character is being resent, its event runs through this same filter;
        // without the flag KeyPress would be raised again for it.
        if (!w || resending_)
            return false;
        switch (e->type()) {
        case QEvent::KeyPress: return key(static_cast<QKeyEvent*>(e), w, true);
        case QEvent::KeyRelease: return key(static_cast<QKeyEvent*>(e), w, false);
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove: return mouse(static_cast<QMouseEvent*>(e), w);
        // An aligned control that appears, disappears or changes size alters the room left for the
        // others, so the form lays them out again. This applies only to the control's own widget
        // when it sits directly on a Form.
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Resize:
            if (w == control_->controlWidget() && control_->Align() != vbAlignNone)
                if (auto* f = qobject_cast<Form*>(w->parentWidget()))
                    f->arrangeAligned();
            return false;
        case QEvent::InputMethod: return composed(static_cast<QInputMethodEvent*>(e));
        case QEvent::FocusIn:
            if (control_->GotFocus)
                control_->GotFocus();
            return false;
        case QEvent::FocusOut:
            if (control_->LostFocus)
                control_->LostFocus();
            return false;
        default: return false;
        }
    }

private:
    bool key(QKeyEvent* e, QWidget* w, bool press)
    {
        // Only the press repeats while a key is held; the release events Qt generates between
        // repeats are dropped so that KeyUp comes once.
        if (e->isAutoRepeat() && !press)
            return false;
        // Keys reach a container only when the focused control inside did not
        // use them; the original gave them to that control alone.
        QWidget* focus = QApplication::focusWidget();
        if (w->focusProxy() || (focus && focus != w && w->isAncestorOf(focus)))
            return false;
        int code = vbKeyCode(*e);
        const int shift = vbShiftState(e->modifiers());
        auto& handler = press ? control_->KeyDown : control_->KeyUp;
        // A handler that sets the code to 0 stops the key here only if it has no text, such as an
        // arrow key. A key with text goes on to KeyPress, which has its own way to cancel.
        if (handler && code != 0) {
            handler(code, shift);
            if (code == 0 && e->text().isEmpty())
                return true; // swallowed
        }
        if (!press || !control_->KeyPress || e->text().isEmpty())
            return false;
        const QString text = e->text();
        int ascii = text.at(0).unicode();
        const int before = ascii;
        control_->KeyPress(ascii);
        // An untouched code lets the original event continue, so the widget handles it as usual.
        if (ascii == before)
            return false;
        if (ascii <= 0 || ascii > 0xFFFF)
            return true; // cancelled
        // The handler asked for another character: type that one instead.
        const QString replaced = QString(QChar(char16_t(ascii)));
        // If the handler turns 97 (a) into 65 (A), the widget gets a new press with the text "A"
        // and the original is swallowed by the return below. Key_unknown keeps the widget from
        // acting on the old key.
        QKeyEvent other(QEvent::KeyPress, Qt::Key_unknown, e->modifiers(), replaced, e->isAutoRepeat(), ushort(e->count()));
        resending_ = true;
        QCoreApplication::sendEvent(w, &other);
        resending_ = false;
        return true;
    }

    // Text committed by an input method (Japanese conversion) passes through
    // KeyPress character by character, as typed characters do.
    bool composed(QInputMethodEvent* e)
    {
        // The commit string is empty while the user is still composing, so KeyPress waits for the
        // finished text.
        if (!control_->KeyPress || e->commitString().isEmpty())
            return false;
        const QString in = e->commitString();
        QString out;
        for (QChar c : in) {
            int k = c.unicode();
            control_->KeyPress(k);
            // A character set to 0 or out of range is left out: with "ab" committed and a handler
            // that zeroes the a, only "b" remains.
            if (k > 0 && k <= 0xFFFF)
                out += QChar(char16_t(k));
        }
        // The event is changed in place and then goes on to the widget, which inserts the new
        // text. The replacement range is handed over again because setCommitString would otherwise
        // reset it to 0.
        if (out != in)
            e->setCommitString(out, e->replacementStart(), e->replacementLength());
        return false;
    }

    bool mouse(QMouseEvent* e, QWidget* w)
    {
        auto& handler = e->type() == QEvent::MouseButtonPress ? control_->MouseDown
                        : e->type() == QEvent::MouseButtonRelease ? control_->MouseUp
                                                                  : control_->MouseMove;
        if (!handler)
            return false;
        // A press a child did not take travels up to its container: the
        // original reported it to the child only.
        if (QWidget* child = w->childAt(e->position().toPoint()); child && !child->testAttribute(Qt::WA_TransparentForMouseEvents))
            return false;
        // The source may be an inner widget, but handlers expect positions relative to the whole
        // control. mapTo needs the control's widget to be the source itself or one of its
        // ancestors.
        const QPointF p = w->mapTo(control_->controlWidget(), e->position().toPoint());
        // A move reports all the buttons held down, a press or release only the one that changed.
        const int button = e->type() == QEvent::MouseMove ? vbMouseButtons(e->buttons()) : vbMouseButtons(e->button());
        handler(button, vbShiftState(e->modifiers()), float(pixelsToTwips(p.x())), float(pixelsToTwips(p.y())));
        return false;
    }

    Control* control_;
    bool resending_ = false;
};

} // namespace

Control::Control(QWidget* self) : self_(self) { hookEvents(self); }

// The widget part outlives this part by a moment: silence it, so nothing it
// emits or receives while it is torn down reaches the events above.
Control::~Control()
{
    // The bridges hold a pointer to this object, so they go first. A bridge is also a child of its
    // source and may have died with it; the QPointer is then null and the delete does nothing.
    for (const QPointer<QObject>& b : bridges_)
        delete b.data();
    self_->blockSignals(true);
    for (QObject* o : self_->findChildren<QObject*>())
        o->blockSignals(true);
}

// Can be called for further widgets inside the control, whose events then reach the same handlers.
// The source owns the bridge.
void Control::hookEvents(QWidget* source)
{
    auto* bridge = new EventBridge(this, source);
    source->installEventFilter(bridge);
    bridges_.emplace_back(bridge);
}

QWidget* Control::Container() const { return self_->parentWidget(); }

void Control::setContainer(QWidget* container)
{
    if (!container || container == self_->parentWidget())
        return;
    // setParent hides the widget and moves it to the new parent's origin, so visibility and
    // position are read first and restored afterwards.
    const bool visible = !self_->isHidden();
    const QPoint at = self_->pos();
    self_->setParent(container);
    self_->move(at);
    self_->setVisible(visible);
}

// Geometry is stored only as the widget's whole pixels, so a value read back can differ slightly
// from the twips that were set.
int Control::Left() const { return pixelsToTwips(self_->x()); }
int Control::Top() const { return pixelsToTwips(self_->y()); }
int Control::Width() const { return pixelsToTwips(self_->width()); }
int Control::Height() const { return pixelsToTwips(self_->height()); }
void Control::setLeft(int twips) { self_->move(twipsToPixels(twips), self_->y()); }
void Control::setTop(int twips) { self_->move(self_->x(), twipsToPixels(twips)); }
void Control::setWidth(int twips) { self_->resize(std::max(0, twipsToPixels(twips)), self_->height()); }
void Control::setHeight(int twips) { self_->resize(self_->width(), std::max(0, twipsToPixels(twips))); }

void Control::Move(int left, int top, int width, int height)
{
    // A negative width or height means "keep the present one"; left and top are always applied.
    const int w = width < 0 ? self_->width() : twipsToPixels(width);
    const int h = height < 0 ? self_->height() : twipsToPixels(height);
    self_->setGeometry(twipsToPixels(left), twipsToPixels(top), w, h);
}

// Tells whether the control itself was hidden, so it stays true while only its container is
// hidden. Enabled likewise looks at the control's own setting and not at a disabled container.
bool Control::Visible() const { return !self_->isHidden(); }
bool Control::Enabled() const { return !self_->testAttribute(Qt::WA_ForceDisabled); }

QString Control::ToolTipText() const { return self_->toolTip(); }
void Control::setToolTipText(const QString& text) { self_->setToolTip(text); }

void Control::setMousePointer(int pointer)
{
    mousePointer_ = pointer;
    // Unsetting the cursor lets the container's cursor show through, which an explicit arrow would
    // not.
    if (pointer == vbDefault)
        self_->unsetCursor();
    else
        self_->setCursor(cursorForMousePointer(pointer, mouseIcon_));
    if (dragSource() == self_)
        updateDragCursor(); // drag-over feedback ("no drop") shows at once
}

void Control::setMouseIcon(const QCursor& icon)
{
    mouseIcon_ = icon;
    // With another pointer active the icon is only stored; setMousePointer(vbCustom) picks it up
    // later.
    if (mousePointer_ == vbCustom)
        self_->setCursor(icon);
}

QColor Control::ForeColor() const { return self_->palette().color(QPalette::WindowText); }

void Control::setForeColor(const QColor& c)
{
    QPalette p = self_->palette();
    // Widgets draw their text with different palette roles, so all three are kept equal; ForeColor
    // reads back just WindowText.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(role, c);
    self_->setPalette(p);
}

QColor Control::BackColor() const { return self_->palette().color(QPalette::Window); }

void Control::setBackColor(const QColor& c)
{
    QPalette p = self_->palette();
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
        p.setColor(role, c);
    self_->setPalette(p);
    // A plain child widget does not paint its Window colour unless it fills its background.
    self_->setAutoFillBackground(true);
}

// Returns the name that was asked for, even where setFontName put a substitute face on the widget.
QString Control::FontName() const { return fontName_.isEmpty() ? self_->font().family() : fontName_; }

void Control::setFontName(const QString& face)
{
    fontName_ = face;
    QFont f = self_->font();
    f.setFamily(SubstituteFaceName(face));
    self_->setFont(f);
}

double Control::FontSize() const { return self_->font().pointSizeF(); }

void Control::setFontSize(double points)
{
    // Written as a negation so that NaN is refused too; a refused size leaves the font unchanged.
    if (!(points > 0) || points > 2048)
        return;
    QFont f = self_->font();
    f.setPointSizeF(points);
    self_->setFont(f);
}

bool Control::FontBold() const { return self_->font().bold(); }
void Control::setFontBold(bool on) { QFont f = self_->font(); f.setBold(on); self_->setFont(f); }
bool Control::FontItalic() const { return self_->font().italic(); }
void Control::setFontItalic(bool on) { QFont f = self_->font(); f.setItalic(on); self_->setFont(f); }
bool Control::FontUnderline() const { return self_->font().underline(); }
void Control::setFontUnderline(bool on) { QFont f = self_->font(); f.setUnderline(on); self_->setFont(f); }

void Control::setAlign(int align)
{
    // Values outside the known range count as no alignment. The form is asked to arrange even
    // then, so that space the control had taken can be given up.
    align_ = align >= vbAlignNone && align <= vbAlignRight ? align : vbAlignNone;
    if (auto* f = qobject_cast<Form*>(self_->parentWidget()))
        f->arrangeAligned();
}

void Control::SetFocus() { self_->setFocus(Qt::OtherFocusReason); }

// 0 brings the control to the front of its siblings, any other value sends it to the back.
void Control::ZOrder(int position)
{
    if (position == 0)
        self_->raise();
    else
        self_->lower();
}

// repaint() draws before it returns, where update() would wait for the event loop.
void Control::Refresh() { self_->repaint(); }

} // namespace platform
