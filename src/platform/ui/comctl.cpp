/*
 * Implements ActiveX-style controls on Qt widgets: picture list, toolbar, status bar, tree, list,
 * slider, up-down and tab strip, with 1-based indexes, keys compared without letter case and
 * measurements in twips. A control with a collection owns small wrapper objects in a vector and
 * keeps them in step with Qt widgets, tree items, model rows or tabs; a wrapper reaches its Qt
 * counterpart through a back pointer to its control. User actions come in as Qt signals or
 * filtered events, update the kept state and then call the matching event member if one is set.
 * Where a change made by code would set off the same signal, a quiet_ flag holds the event back.
 * Adding to a collection checks key and index first, so a thrown vb::RuntimeError leaves the
 * collection as it was.
 */
#include "platform/ui/comctl.h"
#include "platform/sys/handler_errors.h"

#include <algorithm>

#include <QBitmap>
#include <QBoxLayout>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyleOptionFrame>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include "platform/ui/controls.h"
#include "platform/ui/event_wiring.h"
#include "platform/ui/twips.h"
#include "platform/vb/error.h"

namespace platform {

namespace {

// Marked noreturn so that lookups returning a value or a reference can end with this call and need
// no dummy return after it.
[[noreturn]] void notFound() { throw vb::RuntimeError(ErrElementNotFound); }

// The rule for comparing keys in the linear searches below. TreeView looks keys up in a table
// instead and gets the same effect by storing them in lower case.
bool sameKey(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Label editing with the original's two events: BeforeLabelEdit may refuse to
// open the editor, AfterLabelEdit may refuse or change the new text.
class LabelEditDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Points at the control's event member and does not copy it, so a handler assigned long after
    // the control was built is still found. A null pointer or an empty function means no event.
    std::function<void(int& cancel)>* before = nullptr;
    std::function<void(int& cancel, QString& text)>* after = nullptr;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (before && *before) {
            // The handler refuses by setting cancel to anything but 0. Returning no editor is how
            // a delegate tells Qt that editing does not start.
            int cancel = 0;
            (*before)(cancel);
            if (cancel)
                return nullptr;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        auto* line = qobject_cast<QLineEdit*>(editor);
        // Without a handler, or with an editor that is not a line edit, Qt's own way of writing
        // the value back applies.
        if (!line || !after || !*after) {
            QStyledItemDelegate::setModelData(editor, model, index);
            return;
        }
        // The text goes to the handler by reference, so what is stored is whatever the handler
        // left in it. On cancel nothing is written and the item keeps its old text.
        QString text = line->text();
        int cancel = 0;
        (*after)(cancel, text);
        if (!cancel)
            model->setData(index, text, Qt::EditRole);
    }
};

// Marks a tree item whose children are kept sorted. It must differ from Qt::UserRole + 1, where
// the tree keeps the check state last reported to the program.
constexpr int kSortedRole = Qt::UserRole + 2;

// Tree items order by text without regard to letter case, as the original.
class TreeItem : public QTreeWidgetItem {
public:
    // sortChildren calls this to compare items, which is why the tree has to be filled with
    // TreeItem and not with plain QTreeWidgetItem.
    bool operator<(const QTreeWidgetItem& other) const override
    {
        return QString::compare(text(0), other.text(0), Qt::CaseInsensitive) < 0;
    }
};

// Shared picture lookup for toolbar, tree and list. No list, an unknown key or an index out of
// range gives an empty icon and no error.
QIcon iconFrom(const ImageList* list, const QString& key, int index)
{
    if (!list)
        return {};
    // A key wins over an index. An empty key with index 0 means no picture was asked for.
    const QPixmap* p = !key.isEmpty() ? list->findPicture(key) : index > 0 ? list->findPicture(index) : nullptr;
    return p ? QIcon(*p) : QIcon();
}

} // namespace

// ---- ImageList ----------------------------------------------------------------
ImageList::ImageList(QObject* parent) : QObject(parent) {}

// Gives a 0-based position or -1. An empty key matches nothing, so many pictures may go without a
// key and still pass the uniqueness check in Add.
int ImageList::indexOf(const QString& key) const
{
    if (key.isEmpty())
        return -1;
    for (std::size_t i = 0; i < images_.size(); ++i)
        if (sameKey(images_[i].key, key))
            return int(i);
    return -1;
}

// Inserts before the 1-based index, or appends for index 0, and returns the 1-based place taken.
// With 3 pictures, index 2 gives at = 1 and returns 2; index 4 is still allowed and appends just
// like 0.
int ImageList::Add(const QPixmap& picture, const QString& key, int index)
{
    if (indexOf(key) >= 0)
        throw vb::RuntimeError(ErrKeyNotUnique);
    if (index < 0 || index > Count() + 1)
        throw vb::RuntimeError(ErrInvalidListIndex);
    // The mask goes on a local copy, so the caller's pixmap is not altered. Pixels in maskColor_
    // become transparent, and the result is stored that way.
    QPixmap pic = picture;
    if (useMask_ && !pic.isNull())
        pic.setMask(pic.createMaskFromColor(maskColor_, Qt::MaskInColor));
    const int at = index == 0 ? Count() : index - 1;
    images_.insert(images_.begin() + at, Entry{key, pic});
    // Called once the vector is complete, so a listener that looks pictures up again sees the new
    // numbering.
    if (changed)
        changed();
    return at + 1;
}

// Pictures after the removed one move down by one, so indexes kept elsewhere then mean a different
// picture; keys are not affected.
void ImageList::Remove(int index)
{
    if (index < 1 || index > Count())
        notFound();
    images_.erase(images_.begin() + (index - 1));
    if (changed)
        changed();
}

void ImageList::Remove(const QString& key)
{
    const int i = indexOf(key);
    if (i < 0)
        notFound();
    // Goes through the index version, which does the erase and the single call of changed; hence
    // the step from 0-based to 1-based.
    Remove(i + 1);
}

void ImageList::Clear()
{
    images_.clear();
    if (changed)
        changed();
}

// The quiet counterpart of Picture: null when nothing fits. The pointer leads into images_, so it
// must not be kept across Add, Remove or Clear.
const QPixmap* ImageList::findPicture(int index) const
{
    return index >= 1 && index <= Count() ? &images_[std::size_t(index - 1)].picture : nullptr;
}

const QPixmap* ImageList::findPicture(const QString& key) const
{
    const int i = indexOf(key);
    return i >= 0 ? &images_[std::size_t(i)].picture : nullptr;
}

// Returns a copy that outlives later changes to the list, and throws where findPicture would give
// null.
QPixmap ImageList::Picture(int index) const
{
    if (const QPixmap* p = findPicture(index))
        return *p;
    notFound();
}

QPixmap ImageList::Picture(const QString& key) const
{
    if (const QPixmap* p = findPicture(key))
        return *p;
    notFound();
}

QString ImageList::Key(int index) const
{
    if (index < 1 || index > Count())
        notFound();
    return images_[std::size_t(index - 1)].key;
}

// ---- Toolbar ----------------------------------------------------------------------
ToolbarButton::ToolbarButton(Toolbar* bar, const QString& key, int style) : bar_(bar), key_(key), style_(style)
{
    // Placeholders and separators get a plain widget in separator_, the other styles a real button
    // in button_. The methods below test button_ to tell the two kinds apart.
    if (style == tbrPlaceholder) {
        // Empty room for a control the window lays over the bar.
        separator_ = new QWidget(bar);
        // Starting width in pixels until setWidth gives the placeholder its real one.
        separator_->setFixedWidth(8);
        return;
    }
    if (style == tbrSeparator) {
        auto* line = new QFrame(bar);
        // The line stands across the direction of the bar: upright in a horizontal bar, lying in a
        // vertical one.
        line->setFrameShape(bar->orientation_ == Qt::Horizontal ? QFrame::VLine : QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        separator_ = line;
        return;
    }
    button_ = new QToolButton(bar);
    button_->setAutoRaise(true);
    button_->setCheckable(style == tbrCheck || style == tbrButtonGroup);
    // Without this a click could take the keyboard focus away from the field the user is working
    // in.
    button_->setFocusPolicy(Qt::NoFocus);
    // The lambda holds this wrapper, so wrapper and widget have to go together, as they do in
    // RemoveButton.
    QObject::connect(button_, &QToolButton::clicked, bar, [this] { bar_->clickButton(*this); });
}

void ToolbarButton::setKey(const QString& key)
{
    // A button may take its own key again in other letter case, and an empty key is accepted any
    // number of times.
    if (!sameKey(key, key_) && !key.isEmpty() && bar_->findButton(key))
        throw vb::RuntimeError(ErrKeyNotUnique);
    key_ = key;
}

// Searched for at each call, so the number follows insertions and removals before this button. A
// button not in the bar would give 0.
int ToolbarButton::Index() const { return bar_->indexOf(this) + 1; }
QWidget* ToolbarButton::widget() const { return button_ ? static_cast<QWidget*>(button_) : separator_; }
QString ToolbarButton::Caption() const { return button_ ? button_->text() : QString(); }

// Separators and placeholders ignore a caption. For a button, sync must run before relayout,
// because text appearing or vanishing changes the button style and with it the size to lay out.
void ToolbarButton::setCaption(const QString& caption)
{
    if (button_) {
        button_->setText(caption);
        sync();
        bar_->relayout();
    }
}

QString ToolbarButton::ToolTipText() const { return widget()->toolTip(); }
void ToolbarButton::setToolTipText(const QString& text) { widget()->setToolTip(text); }

// Sets the state from code without raising ButtonClick: only Qt's clicked signal is connected, and
// setChecked does not emit it. Values other than tbrPressed count as unpressed.
void ToolbarButton::setValue(int value)
{
    value_ = value == tbrPressed ? tbrPressed : tbrUnpressed;
    if (value_ == tbrPressed && style_ == tbrButtonGroup)
        bar_->releaseGroupOf(*this);
    sync();
}

void ToolbarButton::setEnabled(bool on) { enabled_ = on; sync(); }

void ToolbarButton::setVisible(bool on)
{
    visible_ = on;
    widget()->setVisible(on);
    // The buttons after it close up (or make room) at once.
    bar_->relayout();
}

void ToolbarButton::setImage(const QString& key)
{
    // Key and index exclude each other: setting one clears the other, so the picture set last is
    // the one shown.
    imageKey_ = key;
    imageIndex_ = 0;
    sync();
    bar_->relayout();
}

// Only a placeholder has a width of its own; other styles ignore the call. Negative widths become
// 0.
void ToolbarButton::setWidth(int twips)
{
    if (style_ != tbrPlaceholder)
        return;
    separator_->setFixedWidth(std::max(0, twipsToPixels(twips)));
    bar_->relayout();
}

// Position within the bar. It is current right after a change, because relayout places the buttons
// at once and does not wait for the bar to be shown.
int ToolbarButton::Left() const { return int(pixelsToTwips(widget()->x())); }
int ToolbarButton::Top() const { return int(pixelsToTwips(widget()->y())); }
int ToolbarButton::Width() const { return int(pixelsToTwips(widget()->width())); }
int ToolbarButton::Height() const { return int(pixelsToTwips(widget()->height())); }
void ToolbarButton::setImage(int index)
{
    // The key has to go, since the lookup prefers a key and would otherwise ignore the new index.
    imageKey_.clear();
    imageIndex_ = index;
    sync();
    bar_->relayout();
}

// Copies the kept state to the Qt button. It raises no events, so it may be called after any
// change and also to undo what Qt did on its own.
void ToolbarButton::sync()
{
    if (!button_)
        return;
    button_->setEnabled(enabled_);
    // Qt flips a checkable button by itself on a click. Writing value_ back here keeps a pressed
    // group button down when it is clicked again.
    if (button_->isCheckable())
        button_->setChecked(value_ == tbrPressed);
    const QIcon icon = iconFrom(bar_->images_.data(), imageKey_, imageIndex_);
    button_->setIcon(icon);
    // Uses the picture's own size as icon size, so Qt does not shrink it to the style's default. A
    // non-null icon also means that images_ is set, so it may be used without a test.
    if (!icon.isNull())
        if (const QPixmap* p = !imageKey_.isEmpty() ? bar_->images_->findPicture(imageKey_) : bar_->images_->findPicture(imageIndex_))
            button_->setIconSize(p->size());
    // No picture shows text alone, a picture without caption shows the icon alone, and both
    // together put the text below the icon.
    button_->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly
                                : button_->text().isEmpty() ? Qt::ToolButtonIconOnly
                                                            : Qt::ToolButtonTextUnderIcon);
}

Toolbar::Toolbar(QWidget* parent, Qt::Orientation orientation)
    : QWidget(parent), Control(this), orientation_(orientation)
{
    layout_ = new QBoxLayout(orientation == Qt::Horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, this);
    layout_->setContentsMargins(1, 1, 1, 1);
    layout_->setSpacing(0);
    layout_->addStretch(1);
}

Toolbar::~Toolbar() = default;

// Compares addresses, not keys, since buttons may lack a key. Returns a 0-based position or -1.
int Toolbar::indexOf(const ToolbarButton* b) const
{
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i].get() == b)
            return int(i);
    return -1;
}

// Index works as in ImageList::Add: 0 appends, otherwise the button goes before that 1-based
// place. The checks come before construction, because the constructor already creates a child
// widget on the bar.
ToolbarButton& Toolbar::AddButton(const QString& key, const QString& caption, int style, int index)
{
    if (!key.isEmpty() && findButton(key))
        throw vb::RuntimeError(ErrKeyNotUnique);
    if (index < 0 || index > ButtonCount() + 1)
        throw vb::RuntimeError(ErrInvalidListIndex);
    if (style < tbrDefault || style > tbrDropdown)
        throw vb::RuntimeError(ErrInvalidPropertyValue);
    auto b = std::unique_ptr<ToolbarButton>(new ToolbarButton(this, key, style));
    // The vector holds pointers, so the button itself stays put when the vector grows or shifts.
    // The reference returned is good until the button is removed.
    ToolbarButton& ref = *b;
    const int at = index == 0 ? ButtonCount() : index - 1;
    buttons_.insert(buttons_.begin() + at, std::move(b));
    ref.setCaption(caption);
    ref.sync();
    // setCaption lays out the bar only for real buttons, so this call is what places a new
    // separator or placeholder.
    relayout();
    return ref;
}

void Toolbar::RemoveButton(int index)
{
    if (index < 1 || index > ButtonCount())
        notFound();
    // The widget must be fetched before the erase, which destroys the wrapper that knows it. The
    // widget is a child of the bar and is deleted separately afterwards.
    QWidget* w = buttons_[std::size_t(index - 1)]->widget();
    buttons_.erase(buttons_.begin() + (index - 1));
    delete w;
    relayout();
}

void Toolbar::RemoveButton(const QString& key)
{
    ToolbarButton* b = findButton(key);
    if (!b)
        notFound();
    RemoveButton(b->Index());
}

void Toolbar::ClearButtons()
{
    // Removes from the end, so no remaining button has to move up in the vector.
    while (!buttons_.empty())
        RemoveButton(ButtonCount());
}

// Returns null for an empty key, so buttons without a key are reached by index alone.
ToolbarButton* Toolbar::findButton(const QString& key) const
{
    if (key.isEmpty())
        return nullptr;
    for (auto& b : buttons_)
        if (sameKey(b->key_, key))
            return b.get();
    return nullptr;
}

ToolbarButton* Toolbar::findButton(int index) const
{
    return index >= 1 && index <= ButtonCount() ? buttons_[std::size_t(index - 1)].get() : nullptr;
}

ToolbarButton& Toolbar::Buttons(int index) const
{
    if (ToolbarButton* b = findButton(index))
        return *b;
    notFound();
}

ToolbarButton& Toolbar::Buttons(const QString& key) const
{
    if (ToolbarButton* b = findButton(key))
        return *b;
    notFound();
}

void Toolbar::setImageList(ImageList* images)
{
    images_ = images;
    refreshImages();
}

// Buttons hold copies of their icons, so a changed picture list shows up only after they look
// their key or index up again. Picture sizes may differ, hence the new layout.
void Toolbar::refreshImages()
{
    for (auto& b : buttons_)
        b->sync();
    relayout();
}

// Rebuilds the layout from buttons_, which sets the order on screen. It has to run after any
// change to the number, order, size or visibility of the buttons.
void Toolbar::relayout()
{
    // takeAt hands over the layout item, which must be deleted here. The widgets behind the items
    // live on and are added again below.
    while (layout_->count() > 0)
        delete layout_->takeAt(0);
    for (auto& b : buttons_)
        layout_->addWidget(b->widget());
    layout_->addStretch(1);
    if (!layout_->isEnabled())
        return;   // the window places the buttons itself (a wrapping bar)
    // A free-standing bar takes the size of its buttons both ways, so none
    // is squeezed or cut off; a bar aligned to an edge keeps the length its
    // form gives it and takes only its thickness.
    layout_->invalidate();
    layout_->activate();
    // Example: the buttons need 210 by 26 pixels. A free bar becomes 210 by 26, while a bar
    // aligned to the top of a form and 800 wide becomes 800 by 26.
    QSize size = sizeHint();
    if (Align() == vbAlignTop || Align() == vbAlignBottom)
        size.setWidth(width());
    else if (Align() == vbAlignLeft || Align() == vbAlignRight)
        size.setHeight(height());
    resize(size);
    // Place the buttons now: a hidden bar gets its resize event only when shown.
    layout_->setGeometry(QRect(QPoint(0, 0), size));
}

// A group is an unbroken run of neighbouring tbrButtonGroup buttons; any other style ends it. With
// group, group, separator, group, pressing the first button releases the second and leaves the
// fourth alone.
void Toolbar::releaseGroupOf(ToolbarButton& button)
{
    const int i = indexOf(&button);
    if (i < 0)
        return;
    auto release = [&](int j) {
        ToolbarButton& o = *buttons_[std::size_t(j)];
        // Buttons that are already up are skipped. Released buttons raise no event of their own.
        if (o.value_ != tbrUnpressed) {
            o.value_ = tbrUnpressed;
            o.sync();
        }
    };
    for (int j = i - 1; j >= 0 && buttons_[std::size_t(j)]->style_ == tbrButtonGroup; --j)
        release(j);
    for (int j = i + 1; j < ButtonCount() && buttons_[std::size_t(j)]->style_ == tbrButtonGroup; ++j)
        release(j);
}

// Handles a click from the user: brings the state up to date, then the widget, then raises the
// event.
void Toolbar::clickButton(ToolbarButton& button)
{
    // Qt may already have flipped a checkable button when the click is turned down here, so sync
    // puts it back to value_.
    if (!Enabled() || !isEnabled() || !button.enabled_ || !button.visible_ || !button.button_) {
        button.sync();
        return;
    }
    switch (button.style_) {
    case tbrCheck: button.value_ = button.value_ == tbrPressed ? tbrUnpressed : tbrPressed; break;
    case tbrButtonGroup:
        button.value_ = tbrPressed;
        releaseGroupOf(button);
        break;
    default: break;
    }
    // Comes before the event, so a handler reading the button finds its new value and the screen
    // agrees with it.
    button.sync();
    if (ButtonClick)
        RunHandler([&] { ButtonClick(button); });
}

// ---- StatusBar ------------------------------------------------------------------------
StatusPanel::StatusPanel(StatusBar* bar, const QString& key) : bar_(bar), key_(key)
{
    label_ = new QLabel(bar);
    label_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Panel text is shown as it stands; text that looks like HTML is not interpreted.
    label_->setTextFormat(Qt::PlainText);
    // A QLabel has no click signal for this, so the bar watches the label's mouse events and turns
    // them into panel events in eventFilter.
    label_->installEventFilter(bar);
    sync();
}

int StatusPanel::Index() const
{
    for (int i = 0; i < bar_->PanelCount(); ++i)
        if (bar_->panels_[std::size_t(i)].get() == this)
            return i + 1;
    return 0;
}

QWidget* StatusPanel::widget() const { return label_; }
void StatusPanel::setText(const QString& text) { text_ = text; sync(); }
// A fixed panel reports the width that was asked for, which holds even before a layout has run.
// The other modes report what the label has at the moment.
int StatusPanel::Width() const { return pixelsToTwips(autoSize_ == sbrNoAutoSize ? widthPx_ : label_->width()); }
void StatusPanel::setWidth(int twips) { widthPx_ = std::max(0, twipsToPixels(twips)); sync(); }
// Needs relayout and not just sync, because the stretch that lets a spring panel grow is given
// when its label is added to the layout.
void StatusPanel::setAutoSize(int mode) { autoSize_ = std::clamp(mode, 0, 2); bar_->relayout(); }
void StatusPanel::setAlignment(int alignment) { alignment_ = alignment; sync(); }
// The wish is kept in visible_ even while the bar shows its simple text; relayout applies it once
// the normal style is back.
void StatusPanel::setVisible(bool on) { visible_ = on; label_->setVisible(on && bar_->style_ == sbrNormal); }
void StatusPanel::setPicture(const QPixmap& picture) { label_->setPixmap(picture); }
QString StatusPanel::ToolTipText() const { return label_->toolTip(); }
void StatusPanel::setToolTipText(const QString& text) { label_->setToolTip(text); }

void StatusPanel::sync()
{
    label_->setText(text_);
    // Here 1 means centred and 2 right. ListView column headers use the same two numbers the other
    // way round.
    label_->setAlignment((alignment_ == 1 ? Qt::AlignHCenter : alignment_ == 2 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    switch (autoSize_) {
    case sbrNoAutoSize: label_->setFixedWidth(widthPx_); break;
    // widthPx_ is the least width, and the panel takes up spare room. The upper limit has to be
    // lifted because an earlier fixed width would still hold the panel at its size.
    case sbrSpring:
        label_->setMinimumWidth(widthPx_);
        label_->setMaximumWidth(QWIDGETSIZE_MAX);
        break;
    default:
        // Fits the panel to its contents but not below widthPx_: with widthPx_ 60, text needing 85
        // pixels gives 85, and text needing 40 gives 60. Equal limits stop the layout from
        // stretching it.
        label_->setMinimumWidth(std::max(widthPx_, label_->sizeHint().width()));
        label_->setMaximumWidth(std::max(widthPx_, label_->sizeHint().width()));
        break;
    }
}

StatusBar::StatusBar(QWidget* parent) : QWidget(parent), Control(this)
{
    layout_ = new QHBoxLayout(this);
    layout_->setContentsMargins(1, 2, 1, 1);
    layout_->setSpacing(2);
    simple_ = new QLabel(this);
    simple_->hide();
    // Its own height, which the window may change (banner set-up does).
    resize(width(), std::max(20, fontMetrics().height() + 8));
    // A new bar starts with one empty panel, so Panels(1) can be used without adding one.
    AddPanel();
}

StatusBar::~StatusBar() = default;

// An index of 0 appends; otherwise the panel goes before that 1-based place. As with the toolbar,
// the returned reference survives later insertions.
StatusPanel& StatusBar::AddPanel(const QString& key, const QString& text, int index)
{
    if (!key.isEmpty())
        for (auto& p : panels_)
            if (sameKey(p->key_, key))
                throw vb::RuntimeError(ErrKeyNotUnique);
    if (index < 0 || index > PanelCount() + 1)
        throw vb::RuntimeError(ErrInvalidListIndex);
    auto p = std::unique_ptr<StatusPanel>(new StatusPanel(this, key));
    StatusPanel& ref = *p;
    panels_.insert(panels_.begin() + (index == 0 ? PanelCount() : index - 1), std::move(p));
    ref.setText(text);
    relayout();
    return ref;
}

void StatusBar::RemovePanel(int index)
{
    if (index < 1 || index > PanelCount())
        notFound();
    // The label is reached through the panel, so it has to be deleted before the erase destroys
    // the panel.
    delete panels_[std::size_t(index - 1)]->label_;
    panels_.erase(panels_.begin() + (index - 1));
    relayout();
}

void StatusBar::ClearPanels()
{
    while (!panels_.empty())
        RemovePanel(PanelCount());
}

StatusPanel* StatusBar::findPanel(int index) const
{
    return index >= 1 && index <= PanelCount() ? panels_[std::size_t(index - 1)].get() : nullptr;
}

StatusPanel& StatusBar::Panels(int index) const
{
    if (StatusPanel* p = findPanel(index))
        return *p;
    notFound();
}

StatusPanel& StatusBar::Panels(const QString& key) const
{
    for (auto& p : panels_)
        if (!key.isEmpty() && sameKey(p->key_, key))
            return *p;
    notFound();
}

// Values other than sbrSimple give the normal style.
void StatusBar::setStyle(int style)
{
    style_ = style == sbrSimple ? sbrSimple : sbrNormal;
    relayout();
}

QString StatusBar::SimpleText() const { return simple_->text(); }
void StatusBar::setSimpleText(const QString& text) { simple_->setText(text); }

// Rebuilds the row either as the one simple label or as the panels. Panels are hidden in simple
// style but keep their text and settings.
void StatusBar::relayout()
{
    while (layout_->count() > 0)
        delete layout_->takeAt(0);
    const bool simple = style_ == sbrSimple;
    simple_->setVisible(simple);
    if (simple)
        layout_->addWidget(simple_, 1);
    bool spring = false;
    for (auto& p : panels_) {
        p->label_->setVisible(!simple && p->visible_);
        if (simple)
            continue;
        // Width limits depend on text and mode, so they are refreshed before the label joins the
        // layout.
        p->sync();
        layout_->addWidget(p->label_, p->autoSize_ == sbrSpring ? 1 : 0);
        spring = spring || p->autoSize_ == sbrSpring;
    }
    // Without a spring panel the empty stretch takes the spare room and keeps the panels to the
    // left. With one it must be left out, or the two would share that room.
    if (!simple && !spring)
        layout_->addStretch(1);
}

// Turns mouse events on a panel's label into PanelClick and PanelDblClick. Qt sends press,
// release, double-click, release for a double click, so PanelClick comes both before and after
// PanelDblClick.
bool StatusBar::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonRelease || e->type() == QEvent::MouseButtonDblClick) {
        for (auto& p : panels_) {
            if (p->label_ != watched)
                continue;
            auto& handler = e->type() == QEvent::MouseButtonRelease ? PanelClick : PanelDblClick;
            if (handler)
                handler(*p);
            // The loop ends right after the handler, which may have added or removed panels and so
            // upset the iteration.
            break;
        }
    }
    return QWidget::eventFilter(watched, e);
}

// ---- TreeView ----------------------------------------------------------------------------
int Node::Index() const
{
    // Nodes are numbered in the order they were added, not by their place in the tree; sorting or
    // inserting between siblings does not change the numbers. Removing a node lowers those added
    // after it.
    for (std::size_t i = 0; i < tree_->nodes_.size(); ++i)
        if (tree_->nodes_[i].get() == this)
            return int(i) + 1;
    return 0;
}

QString Node::Text() const { return item_->text(0); }
// This sets off Qt's itemChanged too, but the check state is unchanged, so no NodeCheck comes of
// it.
void Node::setText(const QString& text) { item_->setText(0, text); }
bool Node::Expanded() const { return item_->isExpanded(); }
void Node::setExpanded(bool on) { item_->setExpanded(on); }
bool Node::Checked() const { return item_->checkState(0) == Qt::Checked; }

void Node::setChecked(bool on)
{
    // Holds back NodeCheck while code sets the state; the itemChanged handler returns at once as
    // long as quiet_ is set.
    tree_->quiet_ = true;
    item_->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    // The state the user's next click is compared with: a check set here
    // raises no event, the user's first change afterwards does.
    item_->setData(0, Qt::UserRole + 1, on);
    tree_->quiet_ = false;
}

bool Node::Selected() const { return tree_->tree_->currentItem() == item_; }

// Turning the selection off has an effect only if this node is the selected one, so it cannot
// clear another node's selection.
void Node::setSelected(bool on)
{
    if (on)
        tree_->setSelectedItem(this);
    else if (Selected())
        tree_->setSelectedItem(nullptr);
}

void Node::setImage(const QString& key) { tree_->applyIcon(*this, key, 0); }
void Node::setImage(int index) { tree_->applyIcon(*this, {}, index); }
int Node::Children() const { return item_->childCount(); }
Node* Node::Parent() const { return tree_->nodeOf(item_->parent()); }
Node* Node::Child() const { return item_->childCount() > 0 ? tree_->nodeOf(item_->child(0)) : nullptr; }

Node* Node::Next() const
{
    QTreeWidgetItem* p = item_->parent();
    const int i = p ? p->indexOfChild(item_) : tree_->tree_->indexOfTopLevelItem(item_);
    // Past the last sibling Qt returns null, and nodeOf passes that on as "no next node".
    QTreeWidgetItem* n = p ? p->child(i + 1) : tree_->tree_->topLevelItem(i + 1);
    return tree_->nodeOf(n);
}

Node* Node::Previous() const
{
    QTreeWidgetItem* p = item_->parent();
    const int i = p ? p->indexOfChild(item_) : tree_->tree_->indexOfTopLevelItem(item_);
    if (i <= 0)
        return nullptr;
    return tree_->nodeOf(p ? p->child(i - 1) : tree_->tree_->topLevelItem(i - 1));
}

// A top-level node is its own root.
Node* Node::Root() const
{
    QTreeWidgetItem* r = item_;
    while (r->parent())
        r = r->parent();
    return tree_->nodeOf(r);
}

// Walks up from the node and puts each text in front: C under B under A gives A, B, C joined by
// separator_.
QString Node::FullPath() const
{
    QStringList parts;
    for (QTreeWidgetItem* r = item_; r; r = r->parent())
        parts.prepend(r->text(0));
    return parts.join(tree_->separator_);
}

void Node::EnsureVisible()
{
    // Opens every ancestor first, since a row inside a closed branch cannot be scrolled to.
    // Ancestors that were closed raise Expand on the way.
    for (QTreeWidgetItem* p = item_->parent(); p; p = p->parent())
        p->setExpanded(true);
    tree_->tree_->scrollToItem(item_);
}

bool Node::Sorted() const { return item_->data(0, kSortedRole).toBool(); }

// Sorts the direct children now and leaves a mark that insert reads to keep later children in
// order. Switching it off leaves the present order; deeper levels have their own mark.
void Node::setSorted(bool on)
{
    item_->setData(0, kSortedRole, on);
    if (on)
        item_->sortChildren(0, Qt::AscendingOrder);
}

TreeView::TreeView(QWidget* parent) : QWidget(parent), Control(this)
{
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    tree_ = new QTreeWidget(this);
    tree_->setHeaderHidden(true);
    tree_->setColumnCount(1);
    // Editing by click or key stays off until setLabelEdit(0) turns it on; StartLabelEdit works
    // without it.
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* d = new LabelEditDelegate(tree_);
    // Hands over addresses of the event members, so handlers the program assigns later take
    // effect.
    d->before = &BeforeLabelEdit;
    d->after = &AfterLabelEdit;
    tree_->setItemDelegate(d);
    lay->addWidget(tree_);
    setFocusProxy(tree_);
    // Both are needed: the keyboard focus is on the tree itself, while mouse events arrive at its
    // viewport.
    hookEvents(tree_);
    hookEvents(tree_->viewport());

    // Raises NodeClick for the node first and the general Click after it.
    connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
        if (Node* n = nodeOf(item); n && NodeClick)
            NodeClick(*n);
        if (Click)
            Click();
    });
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) {
        if (DblClick)
            DblClick();
    });
    // Qt emits this for any change to an item, such as text, icon or flags, so a real check change
    // has to be told apart by comparing with the state last reported.
    connect(tree_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        if (quiet_ || !checkboxes_)
            return;
        Node* n = nodeOf(item);
        if (!n)
            return;
        const bool now = item->checkState(0) == Qt::Checked;
        const bool before = item->data(0, Qt::UserRole + 1).toBool();
        if (now == before)
            return;
        // Stored before the event and before anything else can look. This setData emits
        // itemChanged again at once; the nested call finds now equal to before and returns, so
        // NodeCheck is raised a single time.
        item->setData(0, Qt::UserRole + 1, now);
        if (NodeCheck)
            NodeCheck(*n);
    });
    connect(tree_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        if (Node* n = nodeOf(item); n && Expand)
            Expand(*n);
    });
    connect(tree_, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
        if (Node* n = nodeOf(item); n && Collapse)
            Collapse(*n);
    });
}

TreeView::~TreeView() = default;

// Null in, null out, so callers can pass on whatever Qt returns for a missing parent, sibling or
// hit.
Node* TreeView::nodeOf(const QTreeWidgetItem* item) const { return item ? byItem_.value(item, nullptr) : nullptr; }

// byKey_ holds keys in lower case, so whatever reads or writes it has to lower the key first.
Node* TreeView::findNode(const QString& key) const
{
    return key.isEmpty() ? nullptr : byKey_.value(key.toLower(), nullptr);
}

void TreeView::setNodeKey(Node& node, const QString& key)
{
    // A node may keep its own key in other letter case; only a key held by another node is
    // refused.
    const Node* holder = findNode(key);
    if (holder && holder != &node)
        throw vb::RuntimeError(ErrKeyNotUnique);
    // The old entry has to go before the new one comes in. Changing "abc" to "ABC" uses the same
    // table entry, and removing last would lose the node.
    if (!node.key_.isEmpty())
        byKey_.remove(node.key_.toLower());
    node.key_ = key;
    if (!key.isEmpty())
        byKey_.insert(key.toLower(), &node);
}

Node& TreeView::Nodes(const QString& key) const
{
    if (Node* n = findNode(key))
        return *n;
    notFound();
}

// Uses the order of adding, the same numbering as Node::Index.
Node& TreeView::Nodes(int index) const
{
    if (index < 1 || index > NodeCount())
        notFound();
    return *nodes_[std::size_t(index - 1)];
}

// Common end of the AddNode calls, which have checked the key by now. A parent of null means the
// top level, and at is 0-based.
Node& TreeView::insert(QTreeWidgetItem* parent, int at, const QString& key, const QString& text, const QString& image)
{
    auto* item = new TreeItem;
    item->setText(0, text);
    // Items may be edited in principle; whether a click opens the editor is decided by the tree's
    // edit triggers.
    Qt::ItemFlags flags = item->flags() | Qt::ItemIsEditable;
    if (checkboxes_) {
        flags |= Qt::ItemIsUserCheckable;
        item->setCheckState(0, Qt::Unchecked);
    }
    item->setFlags(flags);
    quiet_ = true;
    if (parent)
        parent->insertChild(at, item);
    else
        tree_->insertTopLevelItem(at, item);
    quiet_ = false;
    auto node = std::unique_ptr<Node>(new Node(this, item, key));
    Node& ref = *node;
    // A node is listed in nodes_, in byItem_ and, if it has a key, in byKey_. The three must
    // change together, as forget and ClearNodes also do.
    nodes_.push_back(std::move(node));
    byItem_.insert(item, &ref);
    if (!key.isEmpty())
        byKey_.insert(key.toLower(), &ref);
    if (!image.isEmpty())
        applyIcon(ref, image, 0);
    // In a sorted branch the place asked for does not count: the children are sorted again after
    // the insert. The top level follows the tree's own sorted_, other levels the mark on the
    // parent.
    if (parent ? parent->data(0, kSortedRole).toBool() : sorted_)
        (parent ? parent : tree_->invisibleRootItem())->sortChildren(0, Qt::AscendingOrder);
    return ref;
}

Node& TreeView::AddNode(const QString& relative, int relationship, const QString& key, const QString& text,
                        const QString& image)
{
    Node* rel = nullptr;
    // An empty relative means none was given; a key that is given but unknown is an error and does
    // not fall back to the top level.
    if (!relative.isEmpty()) {
        rel = findNode(relative);
        if (!rel)
            notFound();
    }
    return AddNode(rel, relationship, key, text, image);
}

Node& TreeView::AddNode(Node* rel, int relationship, const QString& key, const QString& text, const QString& image)
{
    if (!key.isEmpty() && findNode(key))
        throw vb::RuntimeError(ErrKeyNotUnique);
    if (relationship < tvwFirst || relationship > tvwChild)
        throw vb::RuntimeError(ErrInvalidPropertyValue);
    // Without a relative the node goes to the top level: in front for tvwFirst, at the end for the
    // other relationships, tvwChild included.
    if (!rel)
        return insert(nullptr, relationship == tvwFirst ? 0 : tree_->topLevelItemCount(), key, text, image);
    QTreeWidgetItem* r = rel->item_;
    if (relationship == tvwChild)
        return insert(r, r->childCount(), key, text, image);
    QTreeWidgetItem* p = r->parent();
    const int i = p ? p->indexOfChild(r) : tree_->indexOfTopLevelItem(r);
    const int n = p ? p->childCount() : tree_->topLevelItemCount();
    // Places the node among the siblings of r. With r at i = 2 of n = 5, tvwFirst gives 0, tvwLast
    // 5 and tvwNext 3; the remaining case gives 2, which takes r's place and moves r down.
    const int at = relationship == tvwFirst ? 0 : relationship == tvwLast ? n : relationship == tvwNext ? i + 1 : i;
    return insert(p, at, key, text, image);
}

// Drops the wrappers of an item and of everything below it, children first. The Qt items are left
// alone and must still exist while this runs.
void TreeView::forget(QTreeWidgetItem* item)
{
    for (int i = 0; i < item->childCount(); ++i)
        forget(item->child(i));
    Node* n = byItem_.take(item);
    if (!n)
        return;
    // The key is read from the node, so this has to come before the erase that destroys it.
    if (!n->key_.isEmpty())
        byKey_.remove(n->key_.toLower());
    nodes_.erase(std::find_if(nodes_.begin(), nodes_.end(), [n](const auto& p) { return p.get() == n; }));
}

void TreeView::RemoveNode(Node& node)
{
    // Kept aside because forget destroys the node, after which the reference must not be used.
    // Deleting the item then takes its children with it, and their wrappers are gone already.
    QTreeWidgetItem* item = node.item_;
    forget(item);
    quiet_ = true;
    delete item;
    quiet_ = false;
}

void TreeView::RemoveNode(const QString& key) { RemoveNode(Nodes(key)); }

void TreeView::ClearNodes()
{
    quiet_ = true;
    // Qt deletes the items in one go, so the tables can simply be emptied without walking the
    // branches.
    tree_->clear();
    quiet_ = false;
    nodes_.clear();
    byKey_.clear();
    byItem_.clear();
}

Node* TreeView::SelectedItem() const { return nodeOf(tree_->currentItem()); }

void TreeView::setSelectedItem(Node* node)
{
    if (node) {
        tree_->setCurrentItem(node->item_);
    } else {
        // The current item and the highlighted selection are separate in Qt. SelectedItem reads
        // the first and the user sees the second, so both are cleared.
        tree_->setCurrentItem(nullptr);
        tree_->clearSelection();
    }
}

Node* TreeView::HitTest(float x, float y) const
{
    // x and y are twips relative to the control, whereas itemAt wants pixels relative to the
    // viewport. A point below the last node gives null.
    const QPoint p = tree_->viewport()->mapFrom(this, QPoint(twipsToPixels(x), twipsToPixels(y)));
    return nodeOf(tree_->itemAt(p));
}

// Nodes look their picture up once, in applyIcon, so the list has to be set before nodes are given
// images.
void TreeView::setImageList(ImageList* images) { images_ = images; }

void TreeView::applyIcon(Node& node, const QString& key, int index)
{
    node.item_->setIcon(0, iconFrom(images_.data(), key, index));
}

// Concerns the top level alone; branches are sorted through Node::setSorted.
void TreeView::setSorted(bool on)
{
    sorted_ = on;
    if (on)
        tree_->invisibleRootItem()->sortChildren(0, Qt::AscendingOrder);
}

void TreeView::setCheckboxes(bool on)
{
    checkboxes_ = on;
    // Changing flags and check states emits itemChanged for the nodes, which must not reach the
    // program as NodeCheck.
    quiet_ = true;
    for (auto& n : nodes_) {
        Qt::ItemFlags f = n->item_->flags();
        n->item_->setFlags(on ? f | Qt::ItemIsUserCheckable : f & ~Qt::ItemIsUserCheckable);
        // Qt draws a box only where the check state role holds a value. Writing back the state
        // just read, unchecked when there was none, makes the box appear; the empty value below
        // removes it.
        if (on)
            n->item_->setCheckState(0, n->item_->checkState(0));
        else
            n->item_->setData(0, Qt::CheckStateRole, QVariant());
    }
    quiet_ = false;
}

// Mode 0 lets a click on the selected node or the edit key open the editor. In other modes editing
// starts only through StartLabelEdit.
void TreeView::setLabelEdit(int mode)
{
    labelEdit_ = mode;
    tree_->setEditTriggers(mode == 0 ? QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                                     : QAbstractItemView::NoEditTriggers);
}

void TreeView::StartLabelEdit()
{
    if (QTreeWidgetItem* it = tree_->currentItem())
        tree_->editItem(it, 0);
}

// ---- ListView ---------------------------------------------------------------------------------
int ListItem::Index() const { return view_->rowOf(this) + 1; }

// An item stores no row. items_ and the model rows are kept in the same order, so its position in
// items_ is its row.
QString ListItem::Text() const { return view_->model_->item(view_->rowOf(this), 0)->text(); }
void ListItem::setText(const QString& text) { view_->model_->item(view_->rowOf(this), 0)->setText(text); }

QString ListItem::SubItems(int index) const
{
    // Sub-items start at 1, since column 0 is the item's own text. With 3 headers 1 and 2 are
    // valid; without headers the limit is 1 and any index is refused.
    if (index < 1 || index >= std::max(1, view_->ColumnHeaderCount()))
        throw vb::RuntimeError(ErrInvalidPropertyValue);
    QStandardItem* it = view_->model_->item(view_->rowOf(this), index);
    return it ? it->text() : QString();
}

void ListItem::setSubItems(int index, const QString& text)
{
    if (index < 1 || index >= std::max(1, view_->ColumnHeaderCount()))
        throw vb::RuntimeError(ErrInvalidPropertyValue);
    const int row = view_->rowOf(this);
    QStandardItem* it = view_->model_->item(row, index);
    // Cells are created on the first write, which is why SubItems reads a missing cell as empty
    // text. They are not editable, so label editing stays in the first column.
    if (!it) {
        it = new QStandardItem;
        it->setEditable(false);
        view_->model_->setItem(row, index, it);
    }
    it->setText(text);
}

bool ListItem::Selected() const
{
    return view_->current()->selectionModel()->isRowSelected(view_->rowOf(this), QModelIndex());
}

void ListItem::setSelected(bool on)
{
    const QModelIndex idx = view_->model_->index(view_->rowOf(this), 0);
    auto* sel = view_->current()->selectionModel();
    // With single selection the row replaces the old one and becomes current as well. With
    // multiple selection it is added or taken away and the other rows keep their state.
    if (on && !view_->multiSelect_)
        sel->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        sel->select(idx, (on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) | QItemSelectionModel::Rows);
}

// Large and small icon names are kept side by side; applyIcons shows the one that suits the
// present view.
void ListItem::setIcon(const QString& key) { icon_ = key; view_->applyIcons(view_->rowOf(this)); }
void ListItem::setSmallIcon(const QString& key) { smallIcon_ = key; view_->applyIcons(view_->rowOf(this)); }
void ListItem::EnsureVisible() { view_->current()->scrollTo(view_->model_->index(view_->rowOf(this), 0)); }

ListView::ListView(QWidget* parent) : QWidget(parent), Control(this)
{
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    // One column exists from the start, because the item text needs it even when there are no
    // headers. ColumnHeaderCount allows for this.
    model_ = new QStandardItemModel(0, 1, this);
    stack_ = new QStackedWidget(this);
    iconView_ = new QListView(stack_);
    iconView_->setModel(model_);
    iconView_->setViewMode(QListView::IconMode);
    iconView_->setResizeMode(QListView::Adjust);
    iconView_->setMovement(QListView::Static);
    iconView_->setWordWrap(true);
    reportView_ = new QTreeView(stack_);
    reportView_->setModel(model_);
    reportView_->setRootIsDecorated(false);
    // Both views share one selection, so it survives a change of view. This has to follow both
    // setModel calls, as setModel gives a view a new selection model.
    reportView_->setSelectionModel(iconView_->selectionModel());
    reportView_->setAllColumnsShowFocus(true);
    stack_->addWidget(iconView_);
    stack_->addWidget(reportView_);
    lay->addWidget(stack_);
    auto* d = new LabelEditDelegate(this);
    d->before = &BeforeLabelEdit;
    d->after = &AfterLabelEdit;
    for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(iconView_), static_cast<QAbstractItemView*>(reportView_)}) {
        v->setItemDelegate(d);
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        v->setSelectionMode(QAbstractItemView::SingleSelection);
        hookEvents(v);
        hookEvents(v->viewport());
        connect(v, &QAbstractItemView::clicked, this, [this](const QModelIndex& idx) {
            if (ListItem* it = itemAtRow(idx.row()); it && ItemClick)
                ItemClick(*it);
            if (Click)
                Click();
        });
        connect(v, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) {
            if (DblClick)
                DblClick();
        });
    }
    connect(reportView_->header(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (ColumnClick)
            ColumnClick(section + 1);
    });
    // Goes through the full switch once, so that the visible page, icon flow and focus proxy agree
    // with view_.
    setView(lvwIcon);
}

ListView::~ListView() = default;

QAbstractItemView* ListView::current() const
{
    return view_ == lvwReport ? static_cast<QAbstractItemView*>(reportView_) : static_cast<QAbstractItemView*>(iconView_);
}

int ListView::rowOf(const ListItem* item) const
{
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item)
            return int(i);
    return -1;
}

// Takes a 0-based row, as the Qt model does, and gives null outside the list.
ListItem* ListView::itemAtRow(int row) const
{
    return row >= 0 && row < ItemCount() ? items_[std::size_t(row)].get() : nullptr;
}

ListItem& ListView::AddItem(const QString& key, const QString& text, const QString& icon, const QString& smallIcon, int index)
{
    if (!key.isEmpty() && findItem(key))
        throw vb::RuntimeError(ErrKeyNotUnique);
    if (index < 0 || index > ItemCount() + 1)
        throw vb::RuntimeError(ErrInvalidListIndex);
    const int row = index == 0 ? ItemCount() : index - 1;
    auto* it = new QStandardItem(text);
    it->setEditable(true);
    // The model row and the entry in items_ must go in at the same place, or later lookups by row
    // would give the wrong item.
    model_->insertRow(row, QList<QStandardItem*>{it});
    auto li = std::unique_ptr<ListItem>(new ListItem(this, key));
    li->icon_ = icon;
    li->smallIcon_ = smallIcon;
    ListItem& ref = *li;
    items_.insert(items_.begin() + row, std::move(li));
    // Runs last because it needs both the model row and the ListItem with its icon names.
    applyIcons(row);
    return ref;
}

void ListView::RemoveItem(int index)
{
    if (index < 1 || index > ItemCount())
        notFound();
    model_->removeRow(index - 1);
    items_.erase(items_.begin() + (index - 1));
}

void ListView::ClearItems()
{
    // Removes rows only; clearing the whole model would take the column headers too.
    model_->removeRows(0, model_->rowCount());
    items_.clear();
}

ListItem& ListView::ListItems(int index) const
{
    if (ListItem* it = itemAtRow(index - 1))
        return *it;
    notFound();
}

ListItem& ListView::ListItems(const QString& key) const
{
    if (ListItem* it = findItem(key))
        return *it;
    notFound();
}

// Searches by key. FindItem below, which differs by one letter's case, searches by the displayed
// text.
ListItem* ListView::findItem(const QString& key) const
{
    if (key.isEmpty())
        return nullptr;
    for (auto& it : items_)
        if (sameKey(it->key_, key))
            return it.get();
    return nullptr;
}

// Compares the whole text of the first column without letter case and returns the topmost match,
// or null.
ListItem* ListView::FindItem(const QString& text) const
{
    for (int r = 0; r < ItemCount(); ++r)
        if (sameKey(model_->item(r, 0)->text(), text))
            return items_[std::size_t(r)].get();
    return nullptr;
}

void ListView::AddColumnHeader(const QString& key, const QString& text, int width, int alignment)
{
    (void)key;
    const int col = ColumnHeaderCount();
    // The first header goes on the column that already exists; later ones widen the model. First
    // call: col = 0, no widening, header at 0. Second call: col = 1, two columns, header at 1.
    if (col > 0 || model_->horizontalHeaderItem(0))
        model_->setColumnCount(col + 1);
    auto* h = new QStandardItem(text);
    // Here 1 means right and 2 centred, unlike the status panel's alignment.
    h->setTextAlignment((alignment == 1 ? Qt::AlignRight : alignment == 2 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
    model_->setHorizontalHeaderItem(col, h);
    reportView_->setColumnWidth(col, std::max(0, twipsToPixels(width)));
}

void ListView::ClearColumnHeaders()
{
    // Going back to one column also discards the sub-item texts. Taking the header off column 0 is
    // what makes ColumnHeaderCount return 0 again.
    model_->setColumnCount(1);
    model_->setHorizontalHeaderItem(0, nullptr);
}

int ListView::ColumnHeaderCount() const
{
    // The model has at least its first column, so the header item on column 0 tells whether any
    // header was added.
    return model_->horizontalHeaderItem(0) ? model_->columnCount() : 0;
}

void ListView::setView(int view)
{
    // Out-of-range views go to the nearest end. Only lvwReport uses the tree view; the other three
    // are settings of the one icon view.
    view_ = std::clamp(view, 0, 3);
    stack_->setCurrentWidget(view_ == lvwReport ? static_cast<QWidget*>(reportView_) : static_cast<QWidget*>(iconView_));
    if (view_ != lvwReport) {
        iconView_->setViewMode(view_ == lvwIcon ? QListView::IconMode : QListView::ListMode);
        iconView_->setFlow(view_ == lvwList ? QListView::TopToBottom : QListView::LeftToRight);
        iconView_->setWrapping(true);
    }
    // Large and small icons come from different lists, so a change of view may need other
    // pictures.
    for (int r = 0; r < ItemCount(); ++r)
        applyIcons(r);
    setFocusProxy(current());
}

void ListView::setMultiSelect(bool on)
{
    multiSelect_ = on;
    const auto mode = on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection;
    iconView_->setSelectionMode(mode);
    reportView_->setSelectionMode(mode);
}

ListItem* ListView::SelectedItem() const
{
    const QModelIndex c = current()->selectionModel()->currentIndex();
    // The current row can stay behind after its selection was cleared, so it counts only while
    // selected. Otherwise the first selected row is taken, or null if there is none.
    if (c.isValid() && current()->selectionModel()->isRowSelected(c.row(), QModelIndex()))
        return itemAtRow(c.row());
    const QModelIndexList rows = current()->selectionModel()->selectedRows();
    return rows.isEmpty() ? nullptr : itemAtRow(rows.first().row());
}

void ListView::setSelectedItem(ListItem* item)
{
    if (!item) {
        current()->selectionModel()->clearSelection();
        return;
    }
    item->setSelected(true);
}

ListItem* ListView::HitTest(float x, float y) const
{
    QAbstractItemView* v = current();
    const QPoint p = v->viewport()->mapFrom(this, QPoint(twipsToPixels(x), twipsToPixels(y)));
    const QModelIndex idx = v->indexAt(p);
    return idx.isValid() ? itemAtRow(idx.row()) : nullptr;
}

void ListView::setIcons(ImageList* images)
{
    icons_ = images;
    for (int r = 0; r < ItemCount(); ++r)
        applyIcons(r);
}

void ListView::setSmallIcons(ImageList* images)
{
    smallIcons_ = images;
    for (int r = 0; r < ItemCount(); ++r)
        applyIcons(r);
}

void ListView::applyIcons(int row)
{
    ListItem* it = itemAtRow(row);
    if (!it)
        return;
    // Large icons belong to lvwIcon; the other views use the small list and the small icon name.
    const bool large = view_ == lvwIcon;
    const QIcon icon = large ? iconFrom(icons_.data(), it->icon_, 0) : iconFrom(smallIcons_.data(), it->smallIcon_, 0);
    model_->item(row, 0)->setIcon(icon);
}

void ListView::setLabelEdit(int mode)
{
    labelEdit_ = mode;
    const auto triggers = mode == 0 ? QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                                    : QAbstractItemView::NoEditTriggers;
    iconView_->setEditTriggers(triggers);
    reportView_->setEditTriggers(triggers);
}

void ListView::StartLabelEdit()
{
    const QModelIndex c = current()->selectionModel()->currentIndex();
    // Edits the first column of the current row even if another cell is current, since that is
    // where the label is.
    if (c.isValid())
        current()->edit(model_->index(c.row(), 0));
}

// ---- Slider -----------------------------------------------------------------------------------------
Slider::Slider(QWidget* parent, Qt::Orientation orientation) : QSlider(orientation, parent), Control(this)
{
    setRange(0, 10);
    setTickPosition(QSlider::TicksBelow);
    setTickInterval(1);
    setPageStep(5);
    // Connected after the default range and steps are set, so the set-up above raises no events.
    ui_detail::connectScrollEvents(this, quiet_, Scroll, Change);
}

void Slider::setValue(int v)
{
    // QSlider would quietly pull the value into range; here a value outside is an error for the
    // caller.
    if (v < minimum() || v > maximum())
        throw vb::RuntimeError(ErrInvalidPropertyValue);
    QSlider::setValue(v);
}

void Slider::setTickStyle(int style)
{
    switch (style) {
    case 1: setTickPosition(QSlider::TicksAbove); break;
    case 2: setTickPosition(QSlider::TicksBothSides); break;
    case 3: setTickPosition(QSlider::NoTicks); break;
    default: setTickPosition(QSlider::TicksBelow); break;
    }
}

// ---- UpDown ------------------------------------------------------------------------------------------
UpDown::UpDown(QWidget* parent, Qt::Orientation orientation) : QWidget(parent), Control(this)
{
    // The up button is added first, so it sits on top in a vertical control; the right-to-left
    // direction puts it on the right in a horizontal one.
    QBoxLayout* lay = new QBoxLayout(orientation == Qt::Vertical ? QBoxLayout::TopToBottom : QBoxLayout::RightToLeft, this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    up_ = new QToolButton(this);
    down_ = new QToolButton(this);
    up_->setArrowType(orientation == Qt::Vertical ? Qt::UpArrow : Qt::RightArrow);
    down_->setArrowType(orientation == Qt::Vertical ? Qt::DownArrow : Qt::LeftArrow);
    for (QToolButton* b : {up_, down_}) {
        // While a button is held down its click repeats, and each repeat goes through step and
        // raises the events again.
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        lay->addWidget(b);
    }
    connect(up_, &QToolButton::clicked, this, [this] { clickUp(); });
    connect(down_, &QToolButton::clicked, this, [this] { clickDown(); });
}

void UpDown::setMin(int v) { min_ = v; if (value_ < std::min(min_, max_)) setValue(std::min(min_, max_)); }
void UpDown::setMax(int v) { max_ = v; if (value_ > std::max(min_, max_)) setValue(std::max(min_, max_)); }

void UpDown::setValue(int v)
{
    // Min may be greater than Max, so the bounds are ordered first. A value outside is pulled in,
    // where Slider::setValue throws.
    v = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
    // Setting the present value again raises no Change, which also ends a loop of handlers that
    // set each other's value.
    if (v == value_)
        return;
    value_ = v;
    // The buddy is written before Change, so a handler finds the new number there.
    syncBuddy();
    if (Change)
        Change();
}

void UpDown::setBuddyControl(QWidget* buddy, bool syncBuddy)
{
    buddy_ = buddy;
    sync_ = syncBuddy;
    // Written with this-> because the parameter of the same name hides the method. The buddy shows
    // the current value at once and need not wait for the next change.
    this->syncBuddy();
}

// Writes the number into a text box, label or line edit; a buddy of another class is left as it
// is.
void UpDown::syncBuddy()
{
    if (!sync_ || !buddy_)
        return;
    const QString text = QString::number(value_);
    if (auto* t = dynamic_cast<TextBox*>(buddy_))
        t->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(buddy_))
        l->setText(text);
    else if (auto* e = qobject_cast<QLineEdit*>(buddy_))
        e->setText(text);
}

void UpDown::step(int direction)
{
    // Arrows count from Min towards Max; an inverted range counts down.
    const int sign = min_ <= max_ ? 1 : -1;
    const int lo = std::min(min_, max_), hi = std::max(min_, max_);
    // Worked out in 64 bits, so a value near the limits of int cannot overflow. With Min 10, Max 0
    // and increment 3, an up click takes 4 to 1.
    const int64_t next = int64_t(value_) + int64_t(direction) * sign * increment_;
    int v;
    // Passing an end goes to the opposite end with wrap, with no remainder carried over, or stops
    // at the end without it. In 0 to 10, 9 plus 5 gives 0 with wrap and 10 without.
    if (next > hi)
        v = wrap_ ? lo : hi;
    else if (next < lo)
        v = wrap_ ? hi : lo;
    else
        v = int(next);
    setValue(v);
}

void UpDown::clickUp()
{
    if (!isEnabled())
        return;
    // Any Change is raised inside step, so it comes before UpClick. At the end of the range
    // without wrap the value stays, yet UpClick is still raised.
    step(1);
    if (UpClick)
        UpClick();
}

void UpDown::clickDown()
{
    if (!isEnabled())
        return;
    step(-1);
    if (DownClick)
        DownClick();
}

// ---- TabStrip --------------------------------------------------------------------------------------------
int Tab::Index() const { return strip_->indexOf(this) + 1; }
// Captions and tips live in the tab bar. They are found by position, so tabs_ and the bar have to
// keep the same order.
QString Tab::Caption() const { return strip_->bar_->tabText(strip_->indexOf(this)); }
void Tab::setCaption(const QString& caption) { strip_->bar_->setTabText(strip_->indexOf(this), caption); }
QString Tab::ToolTipText() const { return strip_->bar_->tabToolTip(strip_->indexOf(this)); }
void Tab::setToolTipText(const QString& text) { strip_->bar_->setTabToolTip(strip_->indexOf(this), text); }
bool Tab::Selected() const { return strip_->bar_->currentIndex() == strip_->indexOf(this); }
void Tab::setSelected(bool on)
{
    // Only selecting has an effect; a tab is deselected by selecting another one.
    if (on)
        strip_->setSelectedItem(this);
}

TabStrip::TabStrip(QWidget* parent) : QWidget(parent), Control(this)
{
    bar_ = new QTabBar(this);
    bar_->setDrawBase(false);
    bar_->setExpanding(false);
    connect(bar_, &QTabBar::currentChanged, this, [this](int) {
        if (!quiet_ && Click)
            Click();
    });
}

TabStrip::~TabStrip() = default;

int TabStrip::indexOf(const Tab* t) const
{
    for (std::size_t i = 0; i < tabs_.size(); ++i)
        if (tabs_[i].get() == t)
            return int(i);
    return -1;
}

Tab& TabStrip::AddTab(const QString& key, const QString& caption, int index)
{
    if (!key.isEmpty() && findTab(key))
        throw vb::RuntimeError(ErrKeyNotUnique);
    if (index < 0 || index > TabCount() + 1)
        throw vb::RuntimeError(ErrInvalidListIndex);
    const int at = index == 0 ? TabCount() : index - 1;
    auto t = std::unique_ptr<Tab>(new Tab(this, key));
    Tab& ref = *t;
    tabs_.insert(tabs_.begin() + at, std::move(t));
    // The first tab added becomes current by itself, and Qt reports that as a change. It is held
    // back because the user did not click.
    quiet_ = true;
    bar_->insertTab(at, caption);
    quiet_ = false;
    bar_->resize(width(), bar_->sizeHint().height());
    return ref;
}

void TabStrip::RemoveTab(int index)
{
    if (index < 1 || index > TabCount())
        notFound();
    // Removing the current tab makes Qt choose another one; that too raises no Click.
    quiet_ = true;
    bar_->removeTab(index - 1);
    quiet_ = false;
    tabs_.erase(tabs_.begin() + (index - 1));
}

void TabStrip::ClearTabs()
{
    quiet_ = true;
    while (bar_->count() > 0)
        bar_->removeTab(0);
    quiet_ = false;
    tabs_.clear();
}

Tab& TabStrip::Tabs(int index) const
{
    if (index < 1 || index > TabCount())
        notFound();
    return *tabs_[std::size_t(index - 1)];
}

Tab& TabStrip::Tabs(const QString& key) const
{
    if (Tab* t = findTab(key))
        return *t;
    notFound();
}

Tab* TabStrip::findTab(const QString& key) const
{
    if (key.isEmpty())
        return nullptr;
    for (auto& t : tabs_)
        if (sameKey(t->key_, key))
            return t.get();
    return nullptr;
}

Tab* TabStrip::SelectedItem() const
{
    const int i = bar_->currentIndex();
    return i >= 0 && i < TabCount() ? tabs_[std::size_t(i)].get() : nullptr;
}

void TabStrip::setSelectedItem(Tab* tab)
{
    const int i = indexOf(tab);
    // Covers null as well as a tab of another strip; both are ignored.
    if (i < 0)
        return;
    if (i == bar_->currentIndex()) {
        // Selecting the selected tab again still raises Click, as code relies
        // on it to refill the page.
        if (Click)
            Click();
        return;
    }
    // Click is raised here through the currentChanged signal, so it must not be called directly as
    // in the branch above.
    bar_->setCurrentIndex(i);
}

// The client area is given in the coordinates of the strip's parent, which is why x() and y() are
// added; it lies 2 pixels inside the frame.
int TabStrip::ClientLeft() const { return pixelsToTwips(x() + 2); }
int TabStrip::ClientTop() const { return pixelsToTwips(y() + bar_->height() + 2); }
int TabStrip::ClientWidth() const { return pixelsToTwips(std::max(0, width() - 4)); }
// Example: a strip 300 by 200 pixels with a tab bar 24 high leaves 296 by 172. A strip too small
// for its frame gives 0 and no negative size.
int TabStrip::ClientHeight() const { return pixelsToTwips(std::max(0, height() - bar_->height() - 4)); }

void TabStrip::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    bar_->setGeometry(0, 0, width(), bar_->sizeHint().height());
}

void TabStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QStyleOptionFrame opt;
    opt.initFrom(this);
    // The frame starts in the last pixel row of the tab bar, so tabs and page join without a gap.
    opt.rect = rect().adjusted(0, bar_->height() - 1, 0, 0);
    opt.frameShape = QFrame::StyledPanel;
    opt.lineWidth = 1;
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &opt, &p, this);
}

} // namespace platform
