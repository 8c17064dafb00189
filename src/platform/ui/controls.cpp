/*
 * Implements the basic VB-style controls on top of Qt widgets, giving each the property values,
 * argument checks and event timing of the VB originals. User actions arrive as Qt signals or
 * overridden mouse events and are turned into the Click, Change and similar callbacks, which are
 * checked for being set before a direct call. Properties set from code go through the setters,
 * which check their range where one applies and mostly return early when nothing changes. Since Qt
 * often signals during internal edits too, the text, list and scroll controls hold a flag (quiet_
 * or settingText_) while they rearrange themselves, then raise at most one event by hand.
 */
#include "platform/ui/controls.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/ui/event_wiring.h"
#include "platform/vb/error.h"

namespace platform {

namespace {

// The three codes split as follows: 380 for a value a property cannot take, including a bad
// ListIndex or AddItem position, 381 for touching an entry that is not in the list, and 383 for
// giving a dropdown list a text it does not contain.
constexpr int kErrInvalidProperty = 380;
constexpr int kErrInvalidListIndex = 381;
constexpr int kErrPropertyReadOnly = 383;

// Covers the horizontal part only, so callers add the vertical flag themselves. Any value other
// than right or centre falls back to left instead of raising an error.
Qt::Alignment hAlign(int a)
{
    switch (a) {
    case vbRightJustify: return Qt::AlignRight;
    case vbCenter: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
    }
}

} // namespace

// ---- Label -------------------------------------------------------------------
Label::Label(QWidget* parent, const QString& caption) : QLabel(caption, parent), Control(this)
{
    QLabel::setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWordWrap(true);
}

// The text has to be in place before adjustSize(), which measures the current caption.
void Label::setCaption(const QString& caption)
{
    setText(caption);
    if (autoSize_)
        adjustSize();
}

// Wrapping and automatic size exclude each other here: with wrapping off, the label grows to the
// full width of its caption, while with it on the caption folds inside the width the label was
// given. Switching AutoSize off keeps the last size.
void Label::setAutoSize(bool on)
{
    autoSize_ = on;
    setWordWrap(!on);
    if (on)
        adjustSize();
}

// Reads the value back from Qt's flags, so there is no separate field to keep in step. The
// vertical flag set by setAlignment() is ignored.
int Label::Alignment() const
{
    const Qt::Alignment a = alignment();
    if (a & Qt::AlignRight)
        return vbRightJustify;
    if (a & Qt::AlignHCenter)
        return vbCenter;
    return vbLeftJustify;
}

void Label::setAlignment(int alignment) { QLabel::setAlignment(hAlign(alignment) | Qt::AlignTop); }

void Label::setBorderStyle(int style)
{
    setFrameStyle(style == 1 ? (QFrame::Box | QFrame::Plain) : QFrame::NoFrame);
}

// pressed_ carries the state of the press over to mouseReleaseEvent(), which decides there whether
// the pair makes a click.
void Label::mousePressEvent(QMouseEvent* e)
{
    ui_detail::notePress(*e, pressed_);
    QLabel::mousePressEvent(e);
    e->accept(); // a label's click is its own, not its container's
}

void Label::mouseReleaseEvent(QMouseEvent* e)
{
    // Decided before the base class handles the release. Click itself comes last, once the event
    // is accepted, so no member is used after the caller's handler has run.
    const bool click = ui_detail::releaseMakesClick(*this, *e, pressed_);
    QLabel::mouseReleaseEvent(e);
    e->accept();
    if (click && Click)
        Click();
}

void Label::mouseDoubleClickEvent(QMouseEvent* e)
{
    QLabel::mouseDoubleClickEvent(e);
    e->accept();
    if (e->button() == Qt::LeftButton && DblClick)
        DblClick();
}

// ---- CommandButton -------------------------------------------------------------
CommandButton::CommandButton(QWidget* parent, const QString& caption) : QPushButton(caption, parent), Control(this)
{
    // Otherwise a push button inside a dialog becomes its default button when focused, and Enter
    // would press it.
    setAutoDefault(false);
    ui_detail::connectClicked(this, Click);
}

void CommandButton::setPicture(const QPixmap& picture)
{
    ui_detail::setButtonPicture(this, picture);
}

// Setting Value to True acts as a click: the handler runs directly, without a pressed look and
// without a check of Enabled. False does nothing.
void CommandButton::setValue(bool on)
{
    if (on && Click)
        Click();
}

// ---- CheckBox --------------------------------------------------------------------
CheckBox::CheckBox(QWidget* parent, const QString& caption) : QCheckBox(caption, parent), Control(this)
{
    setTristate(false);
}

int CheckBox::Value() const
{
    switch (checkState()) {
    case Qt::Checked: return vbChecked;
    case Qt::PartiallyChecked: return vbGrayed;
    default: return vbUnchecked;
    }
}

// Accepts 0 to 2 (clear, checked, grayed); anything else raises 380 and leaves the box as it was.
void CheckBox::setValue(int value)
{
    if (value < vbUnchecked || value > vbGrayed)
        throw vb::RuntimeError(kErrInvalidProperty);
    applyValue(value, true);
}

// The one place where the state changes, shared by setValue() and the user's click in
// nextCheckState(). An unchanged value returns before Click, and the new state is set before
// Click, so the handler reads the new Value.
void CheckBox::applyValue(int value, bool raise)
{
    if (value == Value())
        return;
    // Qt needs the third state allowed to show a grayed box. It stays allowed afterwards, but
    // clicks cannot reach it because nextCheckState() only picks checked or clear.
    if (value == vbGrayed)
        setTristate(true);
    setCheckState(value == vbChecked ? Qt::Checked : value == vbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
    if (raise && Click)
        Click();
}

// A user click goes from grayed or clear to checked, from checked to clear.
void CheckBox::nextCheckState() { applyValue(Value() == vbChecked ? vbUnchecked : vbChecked, true); }

// ---- OptionButton ---------------------------------------------------------------
OptionButton::OptionButton(QWidget* parent, const QString& caption) : QRadioButton(caption, parent), Control(this)
{
    // The clicked signal comes from user clicks and not from setChecked(), so setValue() can raise
    // Click itself without a second one arriving here. Clicking an option that is already on
    // raises Click again.
    connect(this, &QRadioButton::clicked, this, [this] {
        if (isChecked() && Click)
            Click();
    });
}

void OptionButton::mouseDoubleClickEvent(QMouseEvent* e)
{
    QRadioButton::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton && DblClick)
        DblClick();
}

// Raises Click only when the option goes from off to on. The siblings that Qt switches off as a
// result raise nothing, since their clicked signal is not involved.
void OptionButton::setValue(bool on)
{
    if (on == isChecked())
        return;
    // While auto-exclusive, Qt refuses to uncheck the selected button of a group, so the order
    // off, uncheck, on is needed. Afterwards the group may have no option selected.
    if (!on) {
        // Clearing one option of an exclusive group needs the exclusivity off.
        setAutoExclusive(false);
        setChecked(false);
        setAutoExclusive(true);
        return;
    }
    setChecked(true);
    if (Click)
        Click();
}

// ---- TextBox -----------------------------------------------------------------------
TextBox::TextBox(QWidget* parent, bool multiLine) : QWidget(parent), Control(this)
{
    // The control is a bare wrapper around one editor: exactly one of line_ and plain_ is set, and
    // the other methods branch on that. With zero margins the editor covers the wrapper
    // completely.
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    QWidget* inner;
    if (multiLine) {
        plain_ = new QPlainTextEdit(this);
        inner = plain_;
        connect(plain_, &QPlainTextEdit::textChanged, this, [this] {
            // Runs after the edit has already happened, and the cut is made at the end of the
            // text. With a limit of 5 and "abcde", typing X after the a gives "aXbcde", which is
            // cut to "aXbcd" with the caret still at 2.
            if (maxLength_ > 0 && !settingText_ && plain_->toPlainText().size() > maxLength_) {
                // Typing past the limit: drop what does not fit.
                settingText_ = true;
                QTextCursor c = plain_->textCursor();
                const int pos = c.position();
                // This emits textChanged again. The nested call finds settingText_ set and does
                // nothing, so the whole edit ends in a single Change. It also moves the caret to
                // the start, which is why pos was saved.
                plain_->setPlainText(plain_->toPlainText().left(maxLength_));
                c = plain_->textCursor();
                c.setPosition(std::min(pos, maxLength_));
                plain_->setTextCursor(c);
                settingText_ = false;
            }
            if (!settingText_ && Change)
                Change();
        });
    } else {
        line_ = new QLineEdit(this);
        inner = line_;
        connect(line_, &QLineEdit::textChanged, this, [this] {
            if (!settingText_ && Change)
                Change();
        });
    }
    lay->addWidget(inner);
    // The inner editor is the widget that receives focus, keys and mouse, so focus is passed on to
    // it and its events are hooked in place of the wrapper's.
    setFocusProxy(inner);
    hookEvents(inner);
}

// Lines end in CR LF for the caller, while QPlainTextEdit holds a bare LF; setText() converts the
// other way.
QString TextBox::Text() const
{
    if (line_)
        return line_->text();
    QString t = plain_->toPlainText();
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t;
}

// Cuts to MaxLength first and compares afterwards, so a text that differs only beyond the limit
// counts as unchanged and raises no Change.
void TextBox::setText(const QString& text)
{
    const QString t = maxLength_ > 0 ? text.left(maxLength_) : text;
    if (t == Text())
        return;
    QString plain = t;
    if (plain_)
        plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Keeps the editor's own signals quiet, so Change is raised once below, after the flag is
    // cleared and with the new text already readable.
    settingText_ = true;
    if (line_)
        line_->setText(t);
    else
        plain_->setPlainText(plain);
    settingText_ = false;
    if (Change)
        Change();
}

// Without a selection this is the caret position. The line editor needs the check because its
// selectionStart() is -1 when nothing is selected; the text cursor gives the caret by itself.
int TextBox::SelStart() const
{
    if (line_)
        return line_->hasSelectedText() ? line_->selectionStart() : line_->cursorPosition();
    const QTextCursor c = plain_->textCursor();
    return c.selectionStart();
}

// Drops any selection and places the caret, so SelStart has to be set before SelLength.
// Out-of-range values are clamped, not refused.
void TextBox::setSelStart(int start)
{
    // A QTextDocument counts a closing paragraph separator, so an empty one reports 1 character;
    // taking 1 off gives the last valid caret position.
    const int n = int(line_ ? line_->text().size() : plain_->document()->characterCount() - 1);
    start = std::clamp(start, 0, n);
    if (line_)
        line_->setCursorPosition(start);
    else {
        QTextCursor c = plain_->textCursor();
        c.setPosition(start);
        plain_->setTextCursor(c);
    }
}

int TextBox::SelLength() const
{
    if (line_)
        return int(line_->selectedText().size());
    const QTextCursor c = plain_->textCursor();
    return c.selectionEnd() - c.selectionStart();
}

// Selects forward from the present SelStart and stops at the end: in a 10-character text with
// SelStart 7, a length of 5 becomes 3. Negative lengths become 0.
void TextBox::setSelLength(int length)
{
    const int start = SelStart();
    const int n = int(line_ ? line_->text().size() : plain_->document()->characterCount() - 1);
    length = std::clamp(length, 0, n - start);
    if (line_)
        line_->setSelection(start, length);
    else {
        QTextCursor c = plain_->textCursor();
        c.setPosition(start);
        // KeepAnchor leaves the anchor at start while the caret moves, which is what makes the
        // range a selection.
        c.setPosition(start + length, QTextCursor::KeepAnchor);
        plain_->setTextCursor(c);
    }
}

QString TextBox::SelText() const
{
    // QTextCursor separates the lines of a selection with U+2029 and not with a newline, so that
    // character is what becomes CR LF.
    return line_ ? line_->selectedText() : plain_->textCursor().selectedText().replace(QChar(0x2029), QStringLiteral("\r\n"));
}

void TextBox::setSelText(const QString& text)
{
    if (line_) {
        line_->insert(text); // replaces the selection
        return;
    }
    // textCursor() returns a copy, but inserting through it edits the shared document and replaces
    // the selection. settingText_ is not set, so the length limit and Change apply as they do for
    // typing.
    plain_->textCursor().insertText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// Zero or less means no limit. QLineEdit has no such value, so it gets 32767, its own default
// maximum.
void TextBox::setMaxLength(int length)
{
    maxLength_ = std::max(0, length);
    if (line_)
        line_->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
    if (maxLength_ > 0 && Text().size() > maxLength_)
        setText(Text());
}

void TextBox::setLocked(bool on)
{
    locked_ = on;
    if (line_)
        line_->setReadOnly(on);
    else
        plain_->setReadOnly(on);
}

void TextBox::setAlignment(int alignment)
{
    alignment_ = alignment;
    if (line_)
        line_->setAlignment(hAlign(alignment) | Qt::AlignVCenter);
}

// Only whether the string is empty matters; the character itself is not used and Qt shows its own
// mask.
void TextBox::setPasswordChar(const QString& ch)
{
    if (line_)
        line_->setEchoMode(ch.isEmpty() ? QLineEdit::Normal : QLineEdit::Password);
}

// The palette goes to the inner editor because it paints over the whole wrapper; Base is the role
// text fields use for their background.
void TextBox::setBackColor(const QColor& c)
{
    QWidget* inner = line_ ? static_cast<QWidget*>(line_) : static_cast<QWidget*>(plain_);
    QPalette p = inner->palette();
    p.setColor(QPalette::Base, c);
    inner->setPalette(p);
}

// ---- ComboBox ------------------------------------------------------------------------
ComboBox::ComboBox(QWidget* parent, int style) : QComboBox(parent), Control(this), style_(style)
{
    setEditable(style != vbComboDropdownList);
    // Without this, pressing Enter in the edit field would add the typed text to the list.
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(8);
    // Fires for the user's choice and for setCurrentIndex() alike, so setListIndex() needs no
    // Click call of its own. Operations that shift the current index as a side effect set quiet_
    // first.
    connect(this, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!quiet_ && Click)
            Click();
    });
    if (isEditable()) {
        connect(this, &QComboBox::editTextChanged, this, [this](const QString&) {
            if (!quiet_ && Change)
                Change();
        });
    }
}

void ComboBox::AddItem(const QString& item, int index)
{
    const int n = count();
    if (index > n || index < -1)
        throw vb::RuntimeError(kErrInvalidProperty);
    int at = index < 0 ? n : index;
    // A sorted list places the entry after all that compare less or equal, ignoring case: adding
    // "berry" to "apple", "Berry" gives index 2. An explicit index is obeyed even when the list is
    // sorted.
    if (sorted_ && index < 0) {
        at = 0;
        while (at < n && QString::compare(itemText(at), item, Qt::CaseInsensitive) <= 0)
            ++at;
    }
    quiet_ = true;
    // Inserting into an empty QComboBox selects the new entry and overwrites the edit text, so
    // both the text and the lack of a selection are remembered and put back.
    const QString keep = isEditable() ? currentText() : QString();
    const bool none = currentIndex() < 0;
    insertItem(at, item);
    // Adding entries selects nothing, unlike a bare QComboBox.
    if (none)
        setCurrentIndex(-1);
    if (isEditable())
        setEditText(keep);
    quiet_ = false;
    newIndex_ = at;
}

void ComboBox::RemoveItem(int index)
{
    if (index < 0 || index >= count())
        throw vb::RuntimeError(kErrInvalidListIndex);
    // Removing the current entry makes Qt pick another one; that change is not to be reported as a
    // Click.
    quiet_ = true;
    removeItem(index);
    quiet_ = false;
}

void ComboBox::Clear()
{
    quiet_ = true;
    clear();
    if (isEditable())
        setEditText(QString());
    quiet_ = false;
    newIndex_ = -1;
}

QString ComboBox::List(int index) const
{
    // Reading past the end gives an empty text, as the original did.
    if (index < 0 || index >= count())
        return {};
    return itemText(index);
}

void ComboBox::setList(int index, const QString& text)
{
    if (index < 0 || index >= count())
        throw vb::RuntimeError(kErrInvalidListIndex);
    setItemText(index, text);
}

int ComboBox::ItemData(int index) const
{
    if (index < 0 || index >= count())
        throw vb::RuntimeError(kErrInvalidListIndex);
    return itemData(index).toInt();
}

void ComboBox::setItemData(int index, int data)
{
    if (index < 0 || index >= count())
        throw vb::RuntimeError(kErrInvalidListIndex);
    QComboBox::setItemData(index, data);
}

// An index of -1 clears the selection. Out of range raises 380, not the 381 of the entry methods.
void ComboBox::setListIndex(int index)
{
    if (index < -1 || index >= count())
        throw vb::RuntimeError(kErrInvalidProperty);
    if (index == currentIndex()) {
        // The entry chosen again shows its text over what was typed or set
        // meanwhile; it raises no event, as the choice is unchanged.
        if (index >= 0 && isEditable() && currentText() != itemText(index)) {
            // The previous value is restored rather than false, so a caller that is already quiet
            // stays quiet.
            const bool wasQuiet = quiet_;
            quiet_ = true;
            setEditText(itemText(index));
            quiet_ = wasQuiet;
        }
        return;
    }
    setCurrentIndex(index); // raises Click
}

QString ComboBox::Text() const { return currentText(); }

// An editable combo takes any text and keeps its ListIndex. A dropdown list can only select an
// existing entry; the match covers the whole text but ignores case, and a failed search raises
// 383.
void ComboBox::setText(const QString& text)
{
    if (isEditable()) {
        setEditText(text);
        return;
    }
    const int i = findText(text, Qt::MatchFixedString);
    if (i < 0)
        throw vb::RuntimeError(kErrPropertyReadOnly);
    setListIndex(i);
}

void ComboBox::setLocked(bool on)
{
    if (lineEdit())
        lineEdit()->setReadOnly(on);
}

// DropDown runs before the list opens, so its handler can still fill or change the entries that
// are about to be shown.
void ComboBox::showPopup()
{
    if (DropDown)
        DropDown();
    QComboBox::showPopup();
}

// ---- ListBox ---------------------------------------------------------------------------
ListBox::ListBox(QWidget* parent, int multiSelect) : QListWidget(parent), Control(this), multiSelect_(multiSelect)
{
    setSelectionMode(multiSelect == 1 ? QAbstractItemView::MultiSelection
                     : multiSelect == 2 ? QAbstractItemView::ExtendedSelection
                                        : QAbstractItemView::SingleSelection);
    ui_detail::connectListEvents(this, quiet_, Click, DblClick);
    // An item view receives its mouse events on the viewport, not on the list widget itself.
    hookEvents(viewport());
}

void ListBox::AddItem(const QString& item, int index)
{
    const int n = count();
    if (index > n || index < -1)
        throw vb::RuntimeError(kErrInvalidProperty);
    int at = index < 0 ? n : index;
    if (sorted_ && index < 0) {
        at = 0;
        while (at < n && QString::compare(this->item(at)->text(), item, Qt::CaseInsensitive) <= 0)
            ++at;
    }
    quiet_ = true;
    insertItem(at, item);
    quiet_ = false;
    newIndex_ = at;
}

void ListBox::RemoveItem(int index)
{
    if (index < 0 || index >= count())
        throw vb::RuntimeError(kErrInvalidListIndex);
    quiet_ = true;
    // takeItem() hands ownership of the item to the caller, so it must be deleted here.
    delete takeItem(index);
    quiet_ = false;
}

void ListBox::Clear()
{
    quiet_ = true;
    clear();
    quiet_ = false;
    newIndex_ = -1;
}

QString ListBox::List(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return item(index)->text();
}

void ListBox::setList(int index, const QString& text)
{
    if (index < 0 || index >= count())
        throw vb::RuntimeError(kErrInvalidListIndex);
    item(index)->setText(text);
}

int ListBox::ItemData(int index) const
{
    if (index < 0 || index >= count())
        throw vb::RuntimeError(kErrInvalidListIndex);
    return item(index)->data(Qt::UserRole).toInt();
}

void ListBox::setItemData(int index, int data)
{
    if (index < 0 || index >= count())
        throw vb::RuntimeError(kErrInvalidListIndex);
    item(index)->setData(Qt::UserRole, data);
}

void ListBox::setListIndex(int index)
{
    if (index < -1 || index >= count())
        throw vb::RuntimeError(kErrInvalidProperty);
    if (index == currentRow())
        return;
    // Clearing takes two Qt calls, since the current row and the selection are separate. Both run
    // quietly and a single Click follows.
    if (index < 0) {
        quiet_ = true;
        setCurrentRow(-1);
        clearSelection();
        quiet_ = false;
        if (Click)
            Click();
        return;
    }
    setCurrentRow(index); // raises Click
    if (multiSelect_ == 0)
        item(index)->setSelected(true);
}

QString ListBox::Text() const
{
    const int r = currentRow();
    return r >= 0 ? item(r)->text() : QString();
}

bool ListBox::Selected(int index) const
{
    if (index < 0 || index >= count())
        throw vb::RuntimeError(kErrInvalidListIndex);
    return item(index)->isSelected();
}

void ListBox::setSelected(int index, bool on)
{
    if (index < 0 || index >= count())
        throw vb::RuntimeError(kErrInvalidListIndex);
    item(index)->setSelected(on);
}

int ListBox::SelCount() const { return int(selectedItems().size()); }

// Looks up the item under the viewport's top-left pixel; an empty list has none and gives 0.
int ListBox::TopIndex() const
{
    QListWidgetItem* it = itemAt(0, 0);
    return it ? row(it) : 0;
}

void ListBox::setTopIndex(int index)
{
    if (index < 0 || index >= count())
        return;
    scrollToItem(item(index), QAbstractItemView::PositionAtTop);
}

// ---- ScrollBar ---------------------------------------------------------------------------
ScrollBar::ScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent), Control(this)
{
    applyRange();
    setSingleStep(1);
    setPageStep(1);
    ui_detail::connectScrollEvents(this, quiet_, Scroll, Change);
}

// Min and Max are kept as given, because Qt would not accept a minimum above the maximum. With Min
// 100 and Max 0 the Qt range is 0 to 100 and only the appearance is turned round, so Value needs
// no conversion.
void ScrollBar::applyRange()
{
    quiet_ = true;
    // Max below Min puts Min at the bottom (right). The wheel and the keys
    // move the box the way they turn either way: a scroll bar's controls are
    // inverted against its values (down is more) unless its appearance is.
    setInvertedAppearance(min_ > max_);
    setInvertedControls(min_ <= max_);
    setRange(std::min(min_, max_), std::max(min_, max_));
    quiet_ = false;
}

// Narrowing the range can push the value to the new limit. applyRange() is quiet, so the value is
// compared before and after: with Min 0 and Value 80, lowering Max from 100 to 50 gives Value 50
// and one Change. setMax() works the same way.
void ScrollBar::setMin(int v)
{
    const int before = Value();
    min_ = v;
    applyRange();
    if (Value() != before && Change)
        Change();
}

void ScrollBar::setMax(int v)
{
    const int before = Value();
    max_ = v;
    applyRange();
    if (Value() != before && Change)
        Change();
}

int ScrollBar::Value() const { return value(); }

void ScrollBar::setValue(int v)
{
    // Checked against the ordered pair, as Min may be the larger one. QScrollBar alone would clamp
    // silently.
    if (v < std::min(min_, max_) || v > std::max(min_, max_))
        throw vb::RuntimeError(kErrInvalidProperty);
    QScrollBar::setValue(v);
}

// ---- Timer -------------------------------------------------------------------------------
Timer::Timer(QObject* parent) : QObject(parent), timer_(new QTimer(this))
{
    connect(timer_, &QTimer::timeout, this, [this] {
        if (TimerEvent)
            TimerEvent();
    });
}

// Accepts 0 to 65535 milliseconds. Zero stops the ticking without touching Enabled, so a later
// nonzero interval starts an enabled timer again.
void Timer::setInterval(int ms)
{
    if (ms < 0 || ms > 65535)
        throw vb::RuntimeError(kErrInvalidProperty);
    interval_ = ms;
    apply();
}

void Timer::setEnabled(bool on)
{
    enabled_ = on;
    apply();
}

void Timer::apply()
{
    // Setting Enabled or Interval restarts the count, as the original.
    timer_->stop();
    if (enabled_ && interval_ > 0)
        timer_->start(interval_);
}

// ---- Frame --------------------------------------------------------------------------------
Frame::Frame(QWidget* parent, const QString& caption) : QGroupBox(caption, parent), Control(this) {}

// The property has to be set before the style sheet, since Qt evaluates property selectors when
// the sheet is applied. Any other style removes the sheet and brings the line back.
void Frame::setBorderStyle(int style)
{
    setFlat(style == 0);
    // A style sheet reaches the frames inside this one too: the rule names
    // this frame by a property of its own, so they keep their lines.
    setProperty("vbNoBorder", style == 0);
    setStyleSheet(style == 0 ? QStringLiteral("QGroupBox[vbNoBorder=\"true\"]{border:0;margin:0;padding:0}") : QString());
}

// ---- ImageBox --------------------------------------------------------------------------------
ImageBox::ImageBox(QWidget* parent) : QWidget(parent), Control(this) {}

// Drops the cached shrunken copy, and without Stretch the box takes the picture's size. An empty
// picture leaves the size alone.
void ImageBox::setPicture(const QPixmap& picture)
{
    picture_ = picture;
    shrunk_ = QPixmap();
    if (!stretch_ && !picture_.isNull())
        resize(picture_.size());
    update();
}

void ImageBox::setPicture(const QImage& picture) { setPicture(QPixmap::fromImage(picture)); }

void ImageBox::setStretch(bool on)
{
    stretch_ = on;
    if (!stretch_ && !picture_.isNull())
        resize(picture_.size());
    update();
}

void ImageBox::paintEvent(QPaintEvent*)
{
    if (picture_.isNull())
        return;
    QPainter p(this);
    if (!stretch_) {
        p.drawPixmap(0, 0, picture_);
        return;
    }
    // A picture shrunk into the box (a photograph, a texture) is averaged:
    // sampled, its grain and thin lines break up. Enlarged, it keeps its
    // pixels.
    const qreal ratio = devicePixelRatioF();
    // Size in device pixels: a box of 100 by 50 at ratio 1.5 has 150 by 75. A picture of 300 by
    // 150 is then averaged, while one of 120 by 60 is simply enlarged.
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (pixels.isEmpty() || (picture_.width() <= pixels.width() && picture_.height() <= pixels.height())) {
        p.drawPixmap(rect(), picture_);
        return;
    }
    // The averaged copy is kept between paints and rebuilt only when the box's pixel size or the
    // picture changes; cacheKey() identifies the picture's contents.
    if (shrunk_.size() != pixels || shrunkFrom_ != picture_.cacheKey()) {
        shrunk_ = QPixmap::fromImage(
            picture_.toImage().scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        // Tells the painter that these are device pixels, so the 150-pixel copy covers 100 units
        // and is not scaled a second time.
        shrunk_.setDevicePixelRatio(ratio);
        shrunkFrom_ = picture_.cacheKey();
    }
    p.drawPixmap(0, 0, shrunk_);
}

void ImageBox::mousePressEvent(QMouseEvent* e)
{
    ui_detail::notePress(*e, pressed_);
    // QWidget's own handler would ignore the press and let it pass to the container, so the base
    // class is not called here.
    e->accept();
}

void ImageBox::mouseReleaseEvent(QMouseEvent* e)
{
    const bool click = ui_detail::releaseMakesClick(*this, *e, pressed_);
    if (click && Click)
        Click();
}

void ImageBox::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && DblClick)
        DblClick();
}

} // namespace platform
